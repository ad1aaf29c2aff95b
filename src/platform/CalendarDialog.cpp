/*
 * Builds a fixed-size dialog with a Chinese calendar above OK and Cancel buttons, starting on the
 * given date.
 */
#include "platform/CalendarDialog.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

CalendarDialog::CalendarDialog(const QDate &start, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CalendarBox"));
    setWindowTitle(QStringLiteral("其他日期"));

    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(QStringLiteral("Calendar"));
    // Chinese month and day names whatever the system's language.
    m_calendar->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    // Weeks start on Monday, with no week-number column and a grid between the days.
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setGridVisible(true);
    m_calendar->setSelectedDate(start);
    // activated fires on a double-click or Enter on a day, and closes the dialog as accepted.
    connect(m_calendar, &QCalendarWidget::activated, this, &QDialog::accept);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_calendar);
    layout->addWidget(buttons);
    // The dialog takes the size its contents ask for, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QDate CalendarDialog::selectedDate() const
{
    // Gives the calendar's current selection even after Cancel; callers tell the two apart by the
    // dialog's result.
    return m_calendar->selectedDate();
}
