/*
 * Saves the cursor flash time, sets it to 0 after a quiet spell, and restores it on input or on
 * destruction.
 */
#include "platform/CursorBlinkTimeout.h"

#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>

CursorBlinkTimeout::CursorBlinkTimeout(QObject *parent, int timeoutMs)
    : QObject(parent), m_flashTime(QGuiApplication::styleHints()->cursorFlashTime())
{
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(timeoutMs);
    connect(&m_quiet, &QTimer::timeout, this, &CursorBlinkTimeout::stopBlinking);
    m_quiet.start();
    // The filter is installed on the whole application, so input in any window restarts the wait.
    QCoreApplication::instance()->installEventFilter(this);
}

CursorBlinkTimeout::~CursorBlinkTimeout()
{
    blinkAgain();
}

bool CursorBlinkTimeout::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::InputMethod:
    case QEvent::Wheel:
        blinkAgain();
        m_quiet.start();
        break;
    default:
        break;
    }
    // Returning false lets every event go on to its target.
    return false;
}

void CursorBlinkTimeout::stopBlinking()
{
    // A flash time that is already 0 or below means there is no blinking, so there is nothing to
    // stop or restore.
    if (m_stopped || m_flashTime <= 0)
        return;
    m_stopped = true;
    // A flash time of 0 is Qt's "do not blink": the fields drop their blink timers and show the cursor.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
}

void CursorBlinkTimeout::blinkAgain()
{
    if (!m_stopped)
        return;
    m_stopped = false;
    QGuiApplication::styleHints()->setCursorFlashTime(m_flashTime);
}
