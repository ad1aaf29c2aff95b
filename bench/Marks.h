#pragma once
#include <QEvent>
#include <QObject>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <functional>

// Prints "MARK <name> <monotonic ns>" lines for the benchmark runner, which compares them with
// the moment it started the process (the same clock).
inline void mark(const char *name)
{
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
    std::printf("MARK %s %lld\n", name, static_cast<long long>(ns));
    std::fflush(stdout);
}

// Watches the whole application for a window of a given object name being shown or hidden.
class WindowWatcher : public QObject
{
public:
    using QObject::QObject;
    std::function<void(QWidget *)> onShown;
    std::function<void(QWidget *)> onHidden;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (auto *w = qobject_cast<QWidget *>(watched); w && w->isWindow()) {
            if (event->type() == QEvent::Show && onShown)
                onShown(w);
            else if (event->type() == QEvent::Hide && onHidden)
                onHidden(w);
        }
        return false;
    }
};
