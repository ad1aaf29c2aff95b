#pragma once
#include <QDialog>

class Dialogs;
class ListingsSources;
class QListWidget;
class QPushButton;

// 节目单来源…: the user's XMLTV sources, web addresses and local files, added and removed here
// and stored at once; a source that cannot be kept is refused with a reason.
class ListingsSourcesDialog : public QDialog
{
    Q_OBJECT
public:
    ListingsSourcesDialog(ListingsSources &sources, Dialogs &dialogs, QWidget *parent);

    // Adds a source as the user typed or chose it; false, with a message, when it is not one.
    bool addSource(const QString &text);
    void removeSelected();
    QStringList sources() const;

signals:
    void changed();

private:
public:
    // 添加网址…: asks for the address in an input box.
    void addAddress();

private:
    void addFile();
    bool save(const QStringList &list);

    ListingsSources &m_sources;
    Dialogs &m_dialogs;
    QListWidget *m_list;
    QPushButton *m_remove;
};
