#pragma once
// A stand-in for a media player: a shell script of the player's name (mpv by default) in a
// folder of its own, put first in PATH for the length of a test, so that the program and any
// child of the test find it before a real one. Each run appends its arguments, one a line, and
// then an empty line to the file that ORVINTA_STAND_IN_LOG names, and exits 0.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class StandInPlayer
{
public:
    explicit StandInPlayer(const QString &name = QStringLiteral("mpv"))
        : m_oldPath(qgetenv("PATH")), m_oldLog(qgetenv("ORVINTA_STAND_IN_LOG"))
    {
        QDir(m_dir.path()).mkdir(QStringLiteral("bin"));
        m_program = m_dir.filePath(QStringLiteral("bin/") + name);
        QFile script(m_program);
        const QByteArray text = "#!/bin/sh\nprintf '%s\\n' \"$@\" '' >> \"$ORVINTA_STAND_IN_LOG\"\n";
        m_ready = m_dir.isValid() && script.open(QIODevice::WriteOnly) && script.write(text) == text.size()
            && script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                     | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        qputenv("PATH", QFile::encodeName(m_dir.filePath(QStringLiteral("bin"))) + ':' + m_oldPath);
        qputenv("ORVINTA_STAND_IN_LOG", QFile::encodeName(logPath()));
    }
    ~StandInPlayer()
    {
        qputenv("PATH", m_oldPath);
        if (m_oldLog.isNull())
            qunsetenv("ORVINTA_STAND_IN_LOG");
        else
            qputenv("ORVINTA_STAND_IN_LOG", m_oldLog);
    }
    StandInPlayer(const StandInPlayer &) = delete;
    StandInPlayer &operator=(const StandInPlayer &) = delete;

    bool isValid() const { return m_ready; }
    // The script's path, as a finder should give it.
    QString program() const { return m_program; }
    QString logPath() const { return m_dir.filePath(QStringLiteral("arguments.log")); }

    // The argument lists of the runs that have ended, in order; an empty argument cannot be told
    // from a run's end, so none of a test's may be empty.
    QList<QStringList> runs() const
    {
        QFile log(logPath());
        if (!log.open(QIODevice::ReadOnly))
            return {};
        QList<QStringList> runs;
        QStringList current;
        const QList<QByteArray> lines = log.readAll().split('\n');
        // The last piece follows the last line break: empty, or a run still being written.
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            if (!lines[i].isEmpty()) {
                current << QString::fromUtf8(lines[i]);
                continue;
            }
            runs << current;
            current.clear();
        }
        return runs;
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_oldPath, m_oldLog;
    QString m_program;
    bool m_ready = false;
};
