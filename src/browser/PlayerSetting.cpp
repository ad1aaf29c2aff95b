#include "browser/PlayerSetting.h"

#include "platform/StreamHeaders.h"
#include "profile/ProfileFile.h"

#include <QDir>

namespace {
const QString File = QStringLiteral("\\UserSettings.dat");
const QString Section = QStringLiteral("PLAYER");
const QString Key = QStringLiteral("PROGRAM");
} // namespace

PlayerSetting::PlayerSetting(QString programDir) : m_programDir(std::move(programDir)) {}

QString PlayerSetting::program() const
{
    // A value edited by hand into something unusable falls back to the first player found.
    return normalised(ProfileFile(m_programDir, File).ReadValue(Section, Key, QString()));
}

bool PlayerSetting::store(const QString &program, QString *why) const
{
    const QString value = normalised(program);
    if (value.isEmpty() && !program.trimmed().isEmpty()) {
        if (why)
            *why = QStringLiteral("“%1”不是程序名，也不是完整路径（以 / 开头）。").arg(program.trimmed());
        return false;
    }
    ProfileFile::WriteFailure failure = ProfileFile::WriteFailure::None;
    if (ProfileFile(m_programDir, File).WriteValue(Section, Key, value, &failure))
        return true;
    if (why)
        *why = ProfileFile::describe(failure);
    return false;
}

QString PlayerSetting::normalised(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || hasControlCharacter(trimmed))
        return {};
    if (QDir::isAbsolutePath(trimmed)) {
        const QString clean = QDir::cleanPath(trimmed);
        return clean == u"/" ? QString() : clean;
    }
    // A name alone: no folder in it, nothing that a program would take for an option.
    if (trimmed.contains(u'/') || trimmed.startsWith(u'-') || trimmed == u"." || trimmed == u"..")
        return {};
    return trimmed;
}
