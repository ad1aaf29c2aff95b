#pragma once
#include "support/XDesktop.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

// A session bus of a test's own with the accessibility bus on it, as a desktop session has, and
// the test as the screen reader: a python AT-SPI client (pyatspi) beside the tests reads the
// program through it.
class AccessibilityBus
{
public:
    ~AccessibilityBus() { stop(); }

    void stop()
    {
        for (QProcess *p : {&m_accessibilityBus, &m_sessionBus}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(5000))
                    p->kill();
                p->waitForFinished(5000);
            }
        }
    }

    // What the machine lacks for it; empty when nothing.
    static QString missing()
    {
        QProcess probe;
        probe.start(Python, {QStringLiteral("-c"), QStringLiteral("import pyatspi")});
        if (!QFile::exists(Launcher) || !probe.waitForFinished(20000) || probe.exitCode() != 0)
            return QStringLiteral("needs at-spi2-core and python3-pyatspi (scripts/install-deps.sh installs them)");
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            return QStringLiteral("needs dbus-daemon");
        return {};
    }

    bool start()
    {
        m_sessionBus.start(QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")),
                           {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!m_sessionBus.waitForStarted(10000) || !xdesktop::waitUntil([&] { return m_sessionBus.canReadLine(); }, 10000))
            return false;
        const QString address = QString::fromUtf8(m_sessionBus.readLine()).trimmed();
        if (address.isEmpty())
            return false;
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        m_environment.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
        m_accessibilityBus.setProcessEnvironment(m_environment);
        m_accessibilityBus.start(Launcher, {QStringLiteral("--launch-immediately")});
        return m_accessibilityBus.waitForStarted(10000);
    }

    // The program's environment: Qt speaks to the bus when a screen reader asks for it, and the
    // test is the reader.
    QProcessEnvironment programEnvironment() const
    {
        QProcessEnvironment environment = m_environment;
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        return environment;
    }

    // Runs a reader script of the tests' folder to its end, the test's event loop running
    // meanwhile (a page server of the test answers from it); its output lines and exit code.
    struct Reading { QList<QByteArray> lines; int exitCode = -1; };
    Reading read(const QString &script, const QStringList &arguments, int timeoutMs = 120000) const
    {
        QProcess reader;
        reader.setProcessEnvironment(m_environment);
        reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        reader.start(Python, QStringList{QStringLiteral(ORVINTA_FIXTURES "/../e2e/") + script} + arguments);
        if (!reader.waitForStarted(10000)
            || !xdesktop::waitUntil([&] { return reader.state() == QProcess::NotRunning; }, timeoutMs)) {
            reader.kill();
            reader.waitForFinished(5000);
            return {reader.readAllStandardOutput().split('\n'), -1};
        }
        return {reader.readAllStandardOutput().split('\n'), reader.exitStatus() == QProcess::NormalExit ? reader.exitCode() : -1};
    }

private:
    static inline const QString Python = QStringLiteral("/usr/bin/python3");
    static inline const QString Launcher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");

    QProcess m_sessionBus, m_accessibilityBus;
    QProcessEnvironment m_environment;
};
