#pragma once
// A new account's home for the length of a test: HOME points at an empty folder, with the
// desktop's user-dirs.dirs when one is given; the old environment comes back at the end.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class FreshHome
{
public:
    explicit FreshHome(const QByteArray &userDirs = {})
        : m_oldHome(qgetenv("HOME")), m_oldConfig(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qunsetenv("XDG_CONFIG_HOME");
        if (userDirs.isEmpty())
            return;
        QDir(m_home.path()).mkpath(QStringLiteral(".config"));
        QFile file(m_home.filePath(QStringLiteral(".config/user-dirs.dirs")));
        m_written = file.open(QIODevice::WriteOnly) && file.write(userDirs) == userDirs.size();
    }
    ~FreshHome()
    {
        qputenv("HOME", m_oldHome);
        if (m_oldConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", m_oldConfig);
    }
    FreshHome(const FreshHome &) = delete;
    FreshHome &operator=(const FreshHome &) = delete;

    bool isValid() const { return m_home.isValid() && m_written; }
    QString filePath(const QString &name) const { return m_home.filePath(name); }

private:
    QTemporaryDir m_home;
    QByteArray m_oldHome, m_oldConfig;
    bool m_written = true;
};
