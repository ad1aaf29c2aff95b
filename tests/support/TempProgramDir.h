/*
 * Gives each test its own temporary program directory, removed with the object, and reads and
 * writes its files either as raw bytes or as text through the GB18030 codec. Text written and read
 * back therefore goes through the same encoding in both directions.
 */
#pragma once
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>

// A program directory of a test's own, with files written in code page 936.
class TempProgramDir
{
public:
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }

    void writeBytes(const QString &name, const QByteArray &bytes) const
    {
        QFile f(file(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    void writeText(const QString &name, const QString &text) const
    {
        writeBytes(name, QStringEncoder("GB18030").encode(text));
    }
    static void writeTextAt(const QString &path, const QString &text)
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QStringEncoder("GB18030").encode(text));
    }
    QByteArray readBytes(const QString &name) const
    {
        QFile f(file(name));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    QString readText(const QString &name) const
    {
        return QStringDecoder("GB18030").decode(readBytes(name));
    }
    void copyFixture(const QString &fixture, const QString &as) const
    {
        QFile::copy(QStringLiteral(ORVINTA_FIXTURES "/") + fixture, file(as));
        // The copy may carry the fixture's own permissions, so they are replaced with owner read
        // and write to let the test write over it. QFile::copy never overwrites, so copying onto a
        // name that already exists keeps the old file.
        QFile(file(as)).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }

private:
    QTemporaryDir m_dir;
};
