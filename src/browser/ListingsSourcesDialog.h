#pragma once
#include <QDialog>

class Dialogs;
class ListingsSources;
class QDoubleSpinBox;
class QListWidget;
class QPushButton;

// 节目单来源…: the user's XMLTV sources, web addresses and local files (and the address templates
// of guides asked per channel and day, with {name} and {date}), added, removed, put in
// order (the first is the highest: where sources overlap, its programmes are shown) and given a
// time correction here, stored at once; a source that cannot be kept is refused with a reason.
class ListingsSourcesDialog : public QDialog
{
    Q_OBJECT
public:
    ListingsSourcesDialog(ListingsSources &sources, Dialogs &dialogs, QWidget *parent);

    // Adds a source as the user typed or chose it; false, with a message, when it is not one.
    bool addSource(const QString &text);
    void removeSelected();
    // 上移 (-1) and 下移 (+1).
    void moveSelected(int by);
    // The selected source's correction, in minutes.
    void setSelectedOffset(int minutes);
    QStringList sources() const;

    // A playlist's header names these guides: asks whether to add those not yet sources and not
    // asked about before, adds them after the others when the user says yes, and keeps the answer
    // beside the playlist either way. True when the list changed.
    static bool offerGuides(ListingsSources &sources, Dialogs &dialogs, const QString &playlist, const QStringList &guides);

signals:
    void changed();

private:
public:
    // 添加网址…: asks for the address in an input box.
    void addAddress();

private:
    void addFile();
    bool save(const QStringList &list, const QList<int> &offsets);
    void selectionChanged();

    ListingsSources &m_sources;
    Dialogs &m_dialogs;
    QListWidget *m_list;
    QPushButton *m_remove;
    QPushButton *m_up;
    QPushButton *m_down;
    QDoubleSpinBox *m_offset;
    QList<int> m_offsets; // minutes, beside the list's rows
};
