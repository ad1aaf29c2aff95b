#include "browser/ListingsSourcesDialog.h"

#include "listings/updating/ListingsSources.h"
#include "platform/Dialogs.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

ListingsSourcesDialog::ListingsSourcesDialog(ListingsSources &sources, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent), m_sources(sources), m_dialogs(dialogs), m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("ListingsSources"));
    setWindowTitle(QStringLiteral("节目单来源"));
    m_list->setObjectName(QStringLiteral("sourceList"));
    m_list->addItems(m_sources.list());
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
    auto *close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::accept);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(addAddressButton);
    buttons->addWidget(addFileButton);
    buttons->addWidget(m_remove);
    buttons->addStretch();
    auto *row = new QHBoxLayout;
    row->addWidget(m_list, 1);
    row->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("XMLTV 节目单的网址或文件（可以是 .xml 或 .xml.gz）："), this));
    layout->addLayout(row);
    layout->addWidget(close);
}

QStringList ListingsSourcesDialog::sources() const
{
    QStringList list;
    for (int i = 0; i < m_list->count(); ++i)
        list << m_list->item(i)->text();
    return list;
}

bool ListingsSourcesDialog::save(const QStringList &list)
{
    QString why;
    if (m_sources.store(list, &why))
        return true;
    m_dialogs.messageBox(QStringLiteral("无法保存节目单来源：%1").arg(why), MessageIcon::Critical, QStringLiteral("节目单来源"));
    return false;
}

bool ListingsSourcesDialog::addSource(const QString &text)
{
    const QString source = ListingsSources::normalised(text);
    if (source.isEmpty()) {
        m_dialogs.messageBox(QStringLiteral("“%1”不是 http:// 或 https:// 网址，也不是文件。").arg(text.trimmed()),
                             MessageIcon::Exclamation, QStringLiteral("节目单来源"));
        return false;
    }
    QStringList list = sources();
    if (list.contains(source))
        return true;
    list << source;
    if (!save(list))
        return false;
    m_list->addItem(source);
    emit changed();
    return true;
}

void ListingsSourcesDialog::removeSelected()
{
    const int row = m_list->currentRow();
    if (row < 0)
        return;
    QStringList list = sources();
    list.removeAt(row);
    if (!save(list))
        return;
    delete m_list->takeItem(row);
    emit changed();
}

void ListingsSourcesDialog::addAddress()
{
    const QString text = m_dialogs.inputBox(QStringLiteral("XMLTV 节目单的网址："), QStringLiteral("添加网址"),
                                            QStringLiteral("https://"));
    if (!text.trimmed().isEmpty())
        addSource(text);
}

void ListingsSourcesDialog::addFile()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("添加文件"), QString(),
                                                      QStringLiteral("XMLTV 节目单 (*.xml *.xml.gz *.gz);;所有文件 (*)"));
    if (!path.isEmpty())
        addSource(path);
}
