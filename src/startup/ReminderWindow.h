#pragma once
#include <QWidget>

struct AppServices;
class QCheckBox;
class QLabel;
class QPushButton;

// The system-date reminder (object name Form2), the program's start window.
class ReminderWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ReminderWindow(const AppServices &services, QWidget *parent = nullptr);

    // Reads the switch: off hands over at once, on shows today's date and waits.
    void load();
    // The hand-over has happened: closing from now on is not the user's dismissal.
    void markHandedOver() { m_handedOver = true; }

    // Whether the program directory's settings ask for the reminder at start.
    static bool switchedOn(const QString &programDir);
    // The switch value taken as a decimal number: zero is off; anything else, or no number, on.
    static bool reminderOn(const QString &value);
    // "您现在的系统日期是：" CR "yyyy年 m月 d日是否真确？"
    static QString reminderText(const QDate &today);

signals:
    void handOverRequested();
    void dateEntryRequested();
    // Closed through its close box before the hand-over: the program ends.
    void closedWithoutHandOver();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void writeSwitch(bool checked);

    const AppServices &m_services;
    QLabel *m_dateQuestion; // Label2
    QCheckBox *m_dontRemind; // Check1
    QPushButton *m_understood; // Command1
    bool m_handedOver = false;
};
