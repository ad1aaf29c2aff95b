#pragma once
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <optional>

// The X display as the end-to-end tests see it: the program's visible windows (found with
// xdotool by the program's process id), clicks at window-relative points, and polling.
namespace xdesktop {

struct Window
{
    QString id;
    QString name;
    QRect geometry;
};

inline QString run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(10000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline bool available()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") && !run(QStringLiteral("xdotool"), {QStringLiteral("version")}).isEmpty();
}

inline QList<Window> visibleWindows(qint64 pid)
{
    QList<Window> windows;
    const QStringList ids = run(QStringLiteral("xdotool"),
                                {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                 QString::number(pid)})
                                .split(u'\n', Qt::SkipEmptyParts);
    for (const QString &id : ids) {
        Window w{id, run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), id}).trimmed(), {}};
        int x = 0, y = 0, width = 0, height = 0;
        const QStringList shell = run(QStringLiteral("xdotool"),
                                      {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id})
                                      .split(u'\n', Qt::SkipEmptyParts);
        for (const QString &line : shell) {
            const QString key = line.section(u'=', 0, 0), value = line.section(u'=', 1);
            if (key == u"X") x = value.toInt();
            else if (key == u"Y") y = value.toInt();
            else if (key == u"WIDTH") width = value.toInt();
            else if (key == u"HEIGHT") height = value.toInt();
        }
        w.geometry = QRect(x, y, width, height);
        if (width > 1 && height > 1)
            windows << w;
    }
    return windows;
}

inline std::optional<Window> find(const QList<Window> &windows, const std::function<bool(const Window &)> &match)
{
    for (const Window &w : windows)
        if (match(w))
            return w;
    return std::nullopt;
}

// Moves the pointer to the point as a person does, arriving from a little way off, and clicks.
// (Pressing twice at the same spot without moving makes a double-click of the second press.)
inline void click(const Window &window, const QPoint &at)
{
    const QPoint from = at + QPoint(at.x() > 40 ? -30 : 30, at.y() > 30 ? -20 : 20);
    run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), window.id,
                                    QString::number(from.x()), QString::number(from.y()), QStringLiteral("sleep"),
                                    QStringLiteral("0.1"), QStringLiteral("mousemove"), QStringLiteral("--window"),
                                    window.id, QString::number(at.x()), QString::number(at.y()),
                                    QStringLiteral("sleep"), QStringLiteral("0.1"), QStringLiteral("click"),
                                    QStringLiteral("1")});
}

// Presses and releases the left button again where the pointer is, without moving it.
inline void clickAgainWithoutMoving()
{
    run(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")});
}

// X window ids as xdotool gives them (decimal) from a root window property of window ids.
inline QStringList rootWindowList(const char *property)
{
    const QString out = run(QStringLiteral("xprop"), {QStringLiteral("-root"), QString::fromLatin1(property)});
    QStringList ids;
    const qsizetype hash = out.indexOf(u'#');
    if (hash < 0)
        return ids;
    for (const QString &hex : out.mid(hash + 1).split(u',', Qt::SkipEmptyParts))
        ids << QString::number(hex.trimmed().toULongLong(nullptr, 16));
    return ids;
}

// One property of a window as xprop prints it, e.g. "WM_TRANSIENT_FOR(WINDOW): window id # 0x40000a".
inline QString windowProperty(const QString &id, const char *property)
{
    return run(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QString::fromLatin1(property)}).trimmed();
}

// The window id of a window-valued property, in xdotool's decimal form, or empty.
inline QString windowOf(const QString &id, const char *property)
{
    const QString text = windowProperty(id, property);
    const qsizetype hash = text.indexOf(u'#');
    return hash < 0 ? QString() : QString::number(text.mid(hash + 1).trimmed().toULongLong(nullptr, 16));
}

// True when the window manager stacks `upper` above `lower` (both managed windows).
inline bool stackedAbove(const QString &upper, const QString &lower)
{
    const QStringList stacking = rootWindowList("_NET_CLIENT_LIST_STACKING");
    const qsizetype u = stacking.indexOf(upper), l = stacking.indexOf(lower);
    return u >= 0 && l >= 0 && u > l;
}

// A window manager runs in the display (scripts/run-tests.sh starts openbox in its own).
inline bool windowManagerRuns()
{
    return !rootWindowList("_NET_SUPPORTING_WM_CHECK").isEmpty();
}

inline QString focusedWindow()
{
    return run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}).trimmed();
}

inline void keys(const QStringList &names)
{
    run(QStringLiteral("xdotool"), QStringList{QStringLiteral("key")} + names);
}

// Gives the window the keyboard focus: through the window manager when one runs (as a click on
// the window would), else directly.
inline void focus(const Window &window)
{
    run(QStringLiteral("xdotool"), {windowManagerRuns() ? QStringLiteral("windowactivate") : QStringLiteral("windowfocus"),
                                    QStringLiteral("--sync"), window.id});
}

// Types the text into the window that has the keyboard focus.
inline void type(const QString &text)
{
    run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
}

// Polls until the condition holds or the deadline passes; the event loop keeps running.
inline bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(150);
    }
    return true;
}

// A program directory made from the build's: the executables and the shipped data files.
inline bool copyProgramDir(const QString &from, const QString &to)
{
    const QStringList names = {QStringLiteral("orvinta"), QStringLiteral("welcome"), QStringLiteral("tv.dat"), QStringLiteral("channels.dat"), QStringLiteral("channel-aliases.txt"),
                               QStringLiteral("welcome.htm"), QStringLiteral("aboutme.htm")};
    for (const QString &name : names) {
        const QString source = QDir(from).filePath(name);
        if (!QFile::exists(source))
            continue;
        if (!QFile::copy(source, QDir(to).filePath(name)))
            return false;
    }
    return QFile::exists(QDir(to).filePath(QStringLiteral("orvinta")));
}

} // namespace xdesktop
