#pragma once
#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>

// The platform makes any press that follows the previous one within the double-click interval a
// double-click, also when that previous press opened a pop-up menu or went to one. For a control
// of the panel only a real double-click on itself is a second press; every other one is a press.
class PressTracker
{
public:
    void pressed(const QMouseEvent *event)
    {
        m_pressed = true;
        m_pressTime = event->timestamp();
        m_popupsAtPress = s_popups;
    }

    // True when the control had the first press of this double-click and no pop-up came between.
    bool isSecondPress(const QMouseEvent *event) const
    {
        const auto interval = ulong(QGuiApplication::styleHints()->mouseDoubleClickInterval());
        return m_pressed && s_popups == m_popupsAtPress && event->timestamp() - m_pressTime < interval;
    }

    // The panel calls this before it drops a menu down.
    static void popupOpening() { ++s_popups; }

private:
    static inline quint64 s_popups = 0;
    bool m_pressed = false;
    ulong m_pressTime = 0;
    quint64 m_popupsAtPress = 0;
};
