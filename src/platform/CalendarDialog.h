#pragma once
#include <QDate>
#include <QDialog>

class QCalendarWidget;

// A month calendar in Chinese with OK and Cancel; a double-click or Enter on a day is OK.
class CalendarDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CalendarDialog(const QDate &start, QWidget *parent = nullptr);

    QDate selectedDate() const;

private:
    QCalendarWidget *m_calendar;
};
