/*
 * Lets the user choose which media program a stream is handed to, and stores the choice through
 * PlayerSetting. Each list row keeps its setting value under ValueRole: empty for the automatic
 * row, the names of known players that m_find locates, and any name or path added through
 * chooseProgram. m_find resolves a name or path to an executable path, and its results drive both
 * the row captions and the label below the list that says what would be started. accept stores the
 * selected value and keeps the dialog open when storing fails.
 */
#include "browser/PlayerDialog.h"

#include "browser/PlayerSetting.h"
#include "platform/Dialogs.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {
// The stored setting value lives in the item's data, apart from its displayed caption.
constexpr int ValueRole = Qt::UserRole;
const QString Title = QStringLiteral("播放器");
} // namespace

PlayerDialog::PlayerDialog(QString programDir, Dialogs &dialogs, QWidget *parent, ExternalMediaPlayer::Finder finder)
    : QDialog(parent), m_programDir(std::move(programDir)), m_dialogs(dialogs), m_find(std::move(finder)),
      m_list(new QListWidget(this)), m_found(new QLabel(this))
{
    // When no finder is given, names are looked up with QStandardPaths::findExecutable, which
    // searches PATH.
    if (!m_find)
        m_find = [](const QString &name) { return QStandardPaths::findExecutable(name); };
    setObjectName(QStringLiteral("PlayerDialog"));
    setWindowTitle(Title);
    m_list->setObjectName(QStringLiteral("playerList"));
    m_list->setAccessibleName(QStringLiteral("播放器"));
    m_list->setMinimumWidth(420);
    m_found->setObjectName(QStringLiteral("found"));
    m_found->setWordWrap(true);
    m_found->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // The automatic row is always row 0, and a known player gets a row only when it is found.
    addRow(rowCaption({}), {});
    for (const QString &name : ExternalMediaPlayer::knownPlayers())
        if (!m_find(name).isEmpty())
            addRow(rowCaption(name), name);
    // A stored choice that is not yet a row is added as its own row by chooseProgram; an empty
    // stored value selects the automatic row.
    const QString current = PlayerSetting(m_programDir).program();
    if (!current.isEmpty())
        chooseProgram(current);
    else
        m_list->setCurrentRow(0);
    // This is connected after the first selection, so the label is filled once by the explicit
    // call at the end of the constructor.
    connect(m_list, &QListWidget::currentRowChanged, this, &PlayerDialog::showWhetherFound);

    auto *other = new QPushButton(QStringLiteral("其他程序…"), this);
    other->setObjectName(QStringLiteral("chooseProgram"));
    other->setAccessibleDescription(QStringLiteral("选择一个播放程序文件"));
    connect(other, &QPushButton::clicked, this, &PlayerDialog::chooseFile);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    connect(buttons, &QDialogButtonBox::accepted, this, &PlayerDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *label = new QLabel(QStringLiteral("观看节目时，把播放地址交给："), this);
    label->setBuddy(m_list);
    auto *row = new QHBoxLayout;
    row->addWidget(m_list, 1);
    auto *side = new QVBoxLayout;
    side->addWidget(other);
    side->addStretch();
    row->addLayout(side);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addLayout(row);
    layout->addWidget(m_found);
    layout->addWidget(buttons);
    m_list->setFocus();
    showWhetherFound();
}

QString PlayerDialog::choice() const
{
    const QListWidgetItem *item = m_list->currentItem();
    return item ? item->data(ValueRole).toString() : QString();
}

// For an empty value, returns the path of the first known player found, which is what the
// automatic row would start; otherwise returns the finder's result for that name or path.
QString PlayerDialog::found(const QString &value) const
{
    if (!value.isEmpty())
        return m_find(value);
    for (const QString &name : ExternalMediaPlayer::knownPlayers())
        if (const QString path = m_find(name); !path.isEmpty())
            return path;
    return {};
}

QString PlayerDialog::rowCaption(const QString &value) const
{
    // The automatic caption names the player it currently resolves to; other rows show the name
    // with its path, or the value marked 找不到 when it is not found.
    const QString path = found(value);
    if (value.isEmpty())
        return path.isEmpty() ? QStringLiteral("自动（没有找到播放器）")
                              : QStringLiteral("自动（现在是 %1）").arg(ExternalMediaPlayer::displayName(path));
    const QString name = ExternalMediaPlayer::displayName(value);
    return path.isEmpty() ? QStringLiteral("%1（找不到：%2）").arg(name, value)
                          : QStringLiteral("%1　%2").arg(name, path);
}

void PlayerDialog::addRow(const QString &caption, const QString &value)
{
    auto *item = new QListWidgetItem(caption, m_list);
    item->setData(ValueRole, value);
}

bool PlayerDialog::chooseProgram(const QString &text)
{
    // normalised returns empty when the text is neither a bare name nor an absolute path; a
    // message is shown and the list is left unchanged.
    const QString value = PlayerSetting::normalised(text);
    if (value.isEmpty()) {
        m_dialogs.messageBox(QStringLiteral("“%1”不是程序名，也不是完整路径（以 / 开头）。").arg(text.trimmed()),
                             MessageIcon::Exclamation, Title);
        return false;
    }
    // Rows are compared on the normalised value, so a choice already listed is selected rather
    // than added twice.
    for (int row = 0; row < m_list->count(); ++row) {
        if (m_list->item(row)->data(ValueRole).toString() == value) {
            m_list->setCurrentRow(row);
            return true;
        }
    }
    // The new row is appended and selected; the currentRowChanged connection then updates the
    // label.
    addRow(rowCaption(value), value);
    m_list->setCurrentRow(m_list->count() - 1);
    return true;
}

void PlayerDialog::showWhetherFound()
{
    const QString value = choice();
    const QString path = found(value);
    if (!path.isEmpty())
        m_found->setText(QStringLiteral("将启动：%1").arg(path));
    else if (value.isEmpty())
        m_found->setText(QStringLiteral("没有找到 mpv、VLC、Celluloid 或 Totem。请安装 mpv："
                                        "sudo apt install mpv"));
    else
        m_found->setText(QStringLiteral("找不到“%1”，或它不能执行。").arg(value));
    // The accessible name follows the text, so the found status is announced along with it.
    m_found->setAccessibleName(m_found->text());
}

void PlayerDialog::chooseFile()
{
    // The file dialog opens in /usr/bin; cancelling returns an empty path, and nothing changes.
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("选择播放器"), QStringLiteral("/usr/bin"));
    if (!path.isEmpty())
        chooseProgram(path);
}

void PlayerDialog::accept()
{
    QString why;
    // On failure, the reason is shown and QDialog::accept is not reached, so the dialog stays
    // open.
    if (!PlayerSetting(m_programDir).store(choice(), &why)) {
        m_dialogs.messageBox(QStringLiteral("无法保存播放器的设置：%1").arg(why), MessageIcon::Critical, Title);
        return;
    }
    QDialog::accept();
}
