/*
 * Edits the ordered list of guide sources and each source's time correction in minutes, storing
 * them through ListingsSources at every change. The list widget's rows and m_offsets are kept
 * aligned index by index. Each edit builds a new list and offsets and saves them first. Only a
 * successful save updates the widget and m_offsets and emits changed, so after a failed save the
 * dialog still shows what is stored. offerGuides is static, so it can ask about a playlist's
 * guides without the dialog open.
 */
#include "browser/ListingsSourcesDialog.h"

#include "listings/playlists/PlaylistReader.h"
#include "listings/updating/ListingsSources.h"
#include "platform/Dialogs.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

ListingsSourcesDialog::ListingsSourcesDialog(ListingsSources &sources, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent), m_sources(sources), m_dialogs(dialogs), m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("ListingsSources"));
    setWindowTitle(QStringLiteral("节目单来源"));
    m_list->setObjectName(QStringLiteral("sourceList"));
    m_list->addItems(m_sources.list());
    // m_offsets holds one offset per row, in minutes, in the same order as the rows.
    m_offsets = m_sources.offsets();
    m_list->setMinimumWidth(480);

    auto *addAddressButton = new QPushButton(QStringLiteral("添加网址…"), this);
    addAddressButton->setObjectName(QStringLiteral("addAddress"));
    auto *addFileButton = new QPushButton(QStringLiteral("添加文件…"), this);
    addFileButton->setObjectName(QStringLiteral("addFile"));
    m_remove = new QPushButton(QStringLiteral("删除"), this);
    m_remove->setObjectName(QStringLiteral("remove"));
    connect(addAddressButton, &QPushButton::clicked, this, &ListingsSourcesDialog::addAddress);
    connect(addFileButton, &QPushButton::clicked, this, &ListingsSourcesDialog::addFile);
    connect(m_remove, &QPushButton::clicked, this, &ListingsSourcesDialog::removeSelected);
    m_up = new QPushButton(QStringLiteral("上移"), this);
    m_up->setObjectName(QStringLiteral("moveUp"));
    m_down = new QPushButton(QStringLiteral("下移"), this);
    m_down->setObjectName(QStringLiteral("moveDown"));
    connect(m_up, &QPushButton::clicked, this, [this] { moveSelected(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { moveSelected(1); });
    m_offset = new QDoubleSpinBox(this);
    m_offset->setObjectName(QStringLiteral("offset"));
    // In hours, from −24 to 24 in half-hour steps, which becomes −1440 to 1440 minutes.
    m_offset->setRange(-24, 24);
    m_offset->setSingleStep(0.5);
    m_offset->setDecimals(1);
    m_offset->setSuffix(QStringLiteral(" 小时"));
    // The hours are rounded to half hours and turned into minutes. For example, 1.5 gives
    // lround(3.0) = 3, which is 90 minutes, and 1.3 gives lround(2.6) = 3, also 90.
    connect(m_offset, &QDoubleSpinBox::valueChanged, this, [this](double hours) { setSelectedOffset(int(std::lround(hours * 2)) * 30); });
    connect(m_list, &QListWidget::currentRowChanged, this, &ListingsSourcesDialog::selectionChanged);
    auto *close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button's rejected signal ends the dialog as accepted.
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::accept);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(addAddressButton);
    buttons->addWidget(addFileButton);
    buttons->addWidget(m_remove);
    buttons->addWidget(m_up);
    buttons->addWidget(m_down);
    auto *offsetLabel = new QLabel(QStringLiteral("时间校正："), this);
    offsetLabel->setBuddy(m_offset);
    buttons->addWidget(offsetLabel);
    buttons->addWidget(m_offset);
    buttons->addStretch();
    auto *row = new QHBoxLayout;
    row->addWidget(m_list, 1);
    row->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("XMLTV 节目单或播放列表（M3U、TXT）的网址或文件，"
                                                "或按频道和日期询问的 JSON 节目单网址（含 {name} 和 {date}）："), this));
    layout->addLayout(row);
    layout->addWidget(new QLabel(QStringLiteral("排在前面的来源优先：同一频道同一时间的节目取自最前面的来源。"), this));
    layout->addWidget(close);
    // No row is current yet, so the row buttons and the offset start disabled.
    selectionChanged();
}

void ListingsSourcesDialog::selectionChanged()
{
    const int row = m_list->currentRow();
    m_remove->setEnabled(row >= 0);
    m_up->setEnabled(row > 0);
    // Down is only enabled when a row lies below the current one.
    m_down->setEnabled(row >= 0 && row + 1 < m_list->count());
    m_offset->setEnabled(row >= 0);
    // The blocker stops the shown value from emitting valueChanged, which would store it again. A
    // stored 90 minutes shows as 1.5 hours; with no row, or a missing entry, the box shows 0.
    const QSignalBlocker quiet(m_offset);
    m_offset->setValue(row >= 0 ? m_offsets.value(row) / 60.0 : 0);
}

void ListingsSourcesDialog::moveSelected(int by)
{
    const int row = m_list->currentRow();
    const int to = row + by;
    // A move past either end of the list, or one with no current row, does nothing.
    if (row < 0 || to < 0 || to >= m_list->count())
        return;
    QStringList list = sources();
    QList<int> offsets = m_offsets;
    list.move(row, to);
    // The offset moves with its source, so the priority order keeps each source's correction.
    offsets.move(row, to);
    if (!save(list, offsets))
        return;
    m_offsets = offsets;
    // The item itself is moved; setting the current row brings selectionChanged, which updates the
    // buttons for the new place.
    m_list->insertItem(to, m_list->takeItem(row));
    m_list->setCurrentRow(to);
    emit changed();
}

void ListingsSourcesDialog::setSelectedOffset(int minutes)
{
    const int row = m_list->currentRow();
    // With no current row, or the same value, nothing is saved and changed is not emitted.
    if (row < 0 || m_offsets.value(row) == minutes)
        return;
    QList<int> offsets = m_offsets;
    offsets[row] = minutes;
    if (!save(sources(), offsets)) {
        // After a failed save the spin box goes back to the stored offset.
        selectionChanged();
        return;
    }
    m_offsets = offsets;
    emit changed();
}

QStringList ListingsSourcesDialog::sources() const
{
    QStringList list;
    // The widget's texts in row order are the list as it stands, and every save starts from them.
    for (int i = 0; i < m_list->count(); ++i)
        list << m_list->item(i)->text();
    return list;
}

bool ListingsSourcesDialog::save(const QStringList &list, const QList<int> &offsets)
{
    QString why;
    // On failure store fills in why, which is shown in the message.
    if (m_sources.store(list, offsets, &why))
        return true;
    m_dialogs.messageBox(QStringLiteral("无法保存节目单来源：%1").arg(why), MessageIcon::Critical, QStringLiteral("节目单来源"));
    return false;
}

bool ListingsSourcesDialog::addSource(const QString &text)
{
    const QString source = ListingsSources::normalised(text);
    // normalised gives an empty string for text it cannot use; text containing {name} gets the
    // JSON-specific explanation.
    if (source.isEmpty() && text.contains(QStringLiteral("{name}"))) {
        m_dialogs.messageBox(QStringLiteral("“%1”不是可用的 JSON 节目单网址：要以 http:// 或 https:// 开头，"
                                            "{name} 和 {date} 只能在网址的路径或查询部分。").arg(text.trimmed()),
                             MessageIcon::Exclamation, QStringLiteral("节目单来源"));
        return false;
    }
    if (source.isEmpty()) {
        m_dialogs.messageBox(QStringLiteral("“%1”不是 http:// 或 https:// 网址，也不是文件。").arg(text.trimmed()),
                             MessageIcon::Exclamation, QStringLiteral("节目单来源"));
        return false;
    }
    QStringList list = sources();
    // A source that is already listed counts as added, with nothing saved and no changed signal.
    if (list.contains(source))
        return true;
    list << source;
    // A new source goes last, so it has the lowest priority, and it starts with no correction.
    if (!save(list, m_offsets + QList<int>{0}))
        return false;
    m_offsets << 0;
    m_list->addItem(source);
    emit changed();
    // A playlist file names its guides in its header: offered at once. A web playlist's are
    // offered once the update has read it.
    QFile file(source);
    // Only a local file that opens is examined. peek reads its first 8192 bytes without consuming
    // them, so guideAddresses still reads the file from the start.
    if (!ListingsSources::isWebAddress(source) && file.open(QIODevice::ReadOnly)
        && PlaylistReader::looksLikePlaylist(file.peek(8192)) && offerGuides(m_sources, m_dialogs, source, PlaylistReader::guideAddresses(file))) {
        // offerGuides has stored the guides after the existing sources, so each entry past the
        // widget's row count is shown here with a zero offset.
        const QStringList now = m_sources.list();
        for (qsizetype i = m_list->count(); i < now.size(); ++i) {
            m_list->addItem(now[i]);
            m_offsets << 0;
        }
    }
    return true;
}

bool ListingsSourcesDialog::offerGuides(ListingsSources &sources, Dialogs &dialogs, const QString &playlist,
                                        const QStringList &guides)
{
    const QStringList list = sources.list();
    const QStringList asked = sources.guidesAsked(playlist);
    QStringList missing;
    for (const QString &guide : guides) {
        const QString source = ListingsSources::normalised(guide);
        // Only web addresses are offered, and only those not yet listed, not yet asked about for
        // this playlist, and not already collected.
        if (ListingsSources::isWebAddress(source) && !list.contains(source) && !asked.contains(source) && !missing.contains(source))
            missing << source;
    }
    if (missing.isEmpty())
        return false;
    const bool yes = dialogs.question(QStringLiteral("这个播放列表指明了节目单：\r%1\r同时添加节目单来源？").arg(missing.join(u'\r')),
                                      QStringLiteral("节目单来源"));
    QString why;
    // No is kept as yes is: the question does not come back at the next start.
    if (!yes) {
        if (!sources.addGuidesAsked(playlist, missing, &why))
            dialogs.messageBox(QStringLiteral("无法保存节目单来源：%1").arg(why), MessageIcon::Critical, QStringLiteral("节目单来源"));
        return false;
    }
    // The accepted guides are appended after the existing sources, below them in priority.
    if (sources.store(list + missing, &why)) {
        // Added: the list keeps them, the answer only spares asking again once the user removes one.
        sources.addGuidesAsked(playlist, missing);
        return true;
    }
    dialogs.messageBox(QStringLiteral("无法保存节目单来源：%1").arg(why), MessageIcon::Critical, QStringLiteral("节目单来源"));
    return false;
}

void ListingsSourcesDialog::removeSelected()
{
    const int row = m_list->currentRow();
    if (row < 0)
        return;
    QStringList list = sources();
    QList<int> offsets = m_offsets;
    // The offset at the same index is removed, so the remaining rows keep their own corrections.
    list.removeAt(row);
    offsets.removeAt(row);
    if (!save(list, offsets))
        return;
    m_offsets = offsets;
    // takeItem hands the item back to the caller, so it is deleted here.
    delete m_list->takeItem(row);
    emit changed();
}

void ListingsSourcesDialog::addAddress()
{
    const QString text = m_dialogs.inputBox(QStringLiteral("XMLTV 节目单或播放列表的网址，\r"
                                                           "或按频道和日期询问的 JSON 节目单网址，如 http://host/epg?ch={name}&date={date}："),
                                            QStringLiteral("添加网址"),
                                            QStringLiteral("https://"));
    // Input that is blank after trimming adds nothing; other text is passed to addSource as typed.
    if (!text.trimmed().isEmpty())
        addSource(text);
}

void ListingsSourcesDialog::addFile()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("添加文件"), QString(),
                                                      QStringLiteral("节目单和播放列表 (*.xml *.xml.gz *.gz *.m3u *.m3u8 *.txt);;所有文件 (*)"));
    // A cancelled file dialog gives an empty path and adds nothing.
    if (!path.isEmpty())
        addSource(path);
}
