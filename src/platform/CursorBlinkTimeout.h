#pragma once
#include <QObject>
#include <QTimer>

// The text cursor of the program's fields stops blinking, and stays shown, after a while without
// a key or a click, as GTK's does (gtk-cursor-blink-timeout): a field left with the focus would
// otherwise wake the program twice a second for as long as it runs. Any key or click lets it
// blink again.
class CursorBlinkTimeout : public QObject
{
public:
    static constexpr int DefaultTimeoutMs = 10000;

    explicit CursorBlinkTimeout(QObject *parent = nullptr, int timeoutMs = DefaultTimeoutMs);
    ~CursorBlinkTimeout() override;

    bool blinking() const { return !m_stopped; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void stopBlinking();
    void blinkAgain();

    QTimer m_quiet;
    int m_flashTime;
    bool m_stopped = false;
};
