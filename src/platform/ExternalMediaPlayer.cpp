/*
 * Starts a network stream in an external player program. play first vets the address with
 * addressRefused and the headers with problem(). findPlayer then picks the program: the user's
 * choice, else the first of knownPlayers the finder resolves. kindOf classifies the program by
 * file name, and arguments builds that kind's options with the address last, which the launcher
 * starts detached. Every outcome is a Result with a status and a message for the user.
 */
#include "platform/ExternalMediaPlayer.h"

#include "platform/ProcessLauncher.h"
#include "platform/StreamSchemes.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

// Known kinds get their usual spelling; Other falls back to the program's file name, so
// /opt/x/myplayer shows as myplayer.
QString playerName(ExternalMediaPlayer::Kind kind, const QString &program)
{
    switch (kind) {
    case ExternalMediaPlayer::Kind::Mpv: return QStringLiteral("mpv");
    case ExternalMediaPlayer::Kind::Vlc: return QStringLiteral("VLC");
    case ExternalMediaPlayer::Kind::Celluloid: return QStringLiteral("Celluloid");
    case ExternalMediaPlayer::Kind::Totem: return QStringLiteral("Totem");
    case ExternalMediaPlayer::Kind::Other: break;
    }
    return QFileInfo(program).fileName();
}

// The last guard before a process starts: a network stream's address, whole, that no player could
// take for an option.
QString addressRefused(const QString &address)
{
    if (address.isEmpty())
        return QStringLiteral("没有播放地址。");
    if (hasControlCharacter(address))
        return QStringLiteral("播放地址含控制字符，不予播放。");
    // The scheme is what precedes the first colon, and "://" must follow it: ":x" has the colon at
    // 0 and "a.ts" has none (index -1), so both are refused. The address quoted back is cut to 200
    // characters.
    const qsizetype colon = address.indexOf(u':');
    if (colon <= 0 || !isStreamScheme(QStringView(address).left(colon)) || !address.mid(colon).startsWith(u"://"))
        return QStringLiteral("“%1”不是网络流的地址，不予播放。").arg(address.left(200));
    return {};
}

} // namespace

// The chosen name is trimmed, so a setting of blanks counts as none. An empty finder is replaced
// by a PATH lookup.
ExternalMediaPlayer::ExternalMediaPlayer(ProcessLauncher &launcher, QString chosenPlayer, Finder finder)
    : m_launcher(launcher), m_chosen(std::move(chosenPlayer).trimmed()), m_find(std::move(finder))
{
    if (!m_find)
        m_find = [](const QString &name) { return QStandardPaths::findExecutable(name); };
}

QStringList ExternalMediaPlayer::knownPlayers()
{
    return {QStringLiteral("mpv"), QStringLiteral("vlc"), QStringLiteral("celluloid"), QStringLiteral("totem")};
}

// Only the file name counts, ignoring case and directory: /usr/bin/CVLC is Vlc, gnome-mpv is
// Celluloid, anything unlisted is Other.
ExternalMediaPlayer::Kind ExternalMediaPlayer::kindOf(const QString &program)
{
    const QString name = QFileInfo(program).fileName().toLower();
    if (name == u"mpv")
        return Kind::Mpv;
    if (name == u"vlc" || name == u"cvlc" || name == u"qvlc")
        return Kind::Vlc;
    if (name == u"celluloid" || name == u"gnome-mpv")
        return Kind::Celluloid;
    if (name == u"totem")
        return Kind::Totem;
    return Kind::Other;
}

QString ExternalMediaPlayer::displayName(const QString &program)
{
    return playerName(kindOf(program), program);
}

QString ExternalMediaPlayer::findPlayer(QString *why) const
{
    // A set player is used or fails on its own; the known players are tried only when none is set.
    if (!m_chosen.isEmpty()) {
        // A relative path would depend on the folder the program happens to run in.
        if (m_chosen.contains(u'/') && !QDir::isAbsolutePath(m_chosen)) {
            if (why)
                *why = QStringLiteral("播放器“%1”要写完整路径（以 / 开头）或只写程序名。").arg(m_chosen);
            return {};
        }
        // A bare name goes through the finder's search, and an absolute path is handed to the
        // finder as it stands. The reason below is built only when the caller asked for one; the
        // empty result is returned either way.
        const QString found = m_find(m_chosen);
        if (found.isEmpty() && why) {
            // One of the known players by name: Debian's package has that name.
            const QString package = knownPlayers().contains(m_chosen) ? m_chosen : QStringLiteral("mpv");
            *why = QStringLiteral("找不到设定的播放器“%1”（或它不能执行）。请在“播放器…”中改设，"
                                  "或安装 %2（Debian 软件包 %2：sudo apt install %2）。也可以复制播放地址，在别的播放器中打开。")
                       .arg(m_chosen, package);
        }
        return found;
    }
    // The order of knownPlayers decides: with mpv and VLC both installed, mpv is taken.
    for (const QString &name : knownPlayers()) {
        const QString found = m_find(name);
        if (!found.isEmpty())
            return found;
    }
    if (why)
        *why = QStringLiteral("没有找到媒体播放器（mpv、VLC、Celluloid、Totem 都没有安装）。"
                              "请安装 mpv（Debian 软件包 mpv：sudo apt install mpv）。也可以复制播放地址，在别的播放器中打开。");
    return {};
}

// Builds the kind's options, then appends the address as the last argument. Every kind but Other
// puts "--" just before it. lost holds the note about dropped headers and is written to
// *unsupported only at the end, so it is empty when nothing was dropped.
QStringList ExternalMediaPlayer::arguments(Kind kind, const QString &address, const StreamHeaders &headers,
                                           QString *unsupported)
{
    QStringList args;
    QString lost;
    switch (kind) {
    case Kind::Mpv:
        // Started from a window, mpv needs one of its own, also for radio, or it could not be stopped.
        args << QStringLiteral("--force-window=immediate");
        if (!headers.userAgent.isEmpty())
            args << u"--user-agent="_s + headers.userAgent;
        if (!headers.referrer.isEmpty())
            args << u"--referrer="_s + headers.referrer;
        // One header an argument, added to the list whole: -append reads no separators or escapes.
        for (const auto &[name, value] : headers.others)
            args << u"--http-header-fields-append="_s + name + u": "_s + value;
        args << QStringLiteral("--");
        break;
    case Kind::Vlc:
        if (!headers.userAgent.isEmpty())
            args << u"--http-user-agent="_s + headers.userAgent;
        if (!headers.referrer.isEmpty())
            args << u"--http-referrer="_s + headers.referrer;
        // Only the other fields are dropped; User-Agent and Referer still go to VLC.
        if (!headers.others.isEmpty())
            lost = QStringLiteral("VLC 只能设置 User-Agent 和 Referer，其余请求头没有交给它。");
        args << QStringLiteral("--");
        break;
    case Kind::Celluloid: {
        // Celluloid joins its --mpv- options into one line and splits that again as a shell does,
        // so each value goes in single quotes; a value they cannot hold (a quote, a backslash,
        // and in the header list mpv's comma) is left out and named, never passed.
        auto quotable = [](const QString &text) { return !text.contains(u'\'') && !text.contains(u'\\'); };
        auto quoted = [](const QString &text) { return u'\'' + text + u'\''; };
        QStringList left;
        // An empty value adds nothing. A value that cannot be quoted adds its header's name, not
        // the value, to the list of those left out.
        auto add = [&](const QString &option, const QString &header, const QString &value) {
            if (value.isEmpty())
                return;
            if (quotable(value))
                args << option + quoted(value);
            else
                left << header;
        };
        add(u"--mpv-user-agent="_s, QStringLiteral("User-Agent"), headers.userAgent);
        add(u"--mpv-referrer="_s, QStringLiteral("Referer"), headers.referrer);
        QStringList fields;
        // For example, others {X-A: "1", X-B: "a,b"} gives --mpv-http-header-fields='X-A: 1' and
        // names X-B as left out.
        for (const auto &[name, value] : headers.others) {
            if (quotable(name) && quotable(value) && !value.contains(u','))
                fields << name + u": "_s + value;
            else
                left << name;
        }
        if (!fields.isEmpty())
            args << u"--mpv-http-header-fields="_s + quoted(fields.join(u','));
        if (!left.isEmpty())
            lost = QStringLiteral("请求头 %1 含单引号、反斜杠或逗号，Celluloid 不能把它当作一个值接收，没有交给它；"
                                  "如果播放失败，请改用 mpv。").arg(left.join(u'、'));
        args << QStringLiteral("--");
        break;
    }
    case Kind::Totem:
        // headers.isEmpty() covers User-Agent and Referer too, so any header at all produces the
        // note.
        if (!headers.isEmpty())
            lost = QStringLiteral("Totem 没有设置请求头（User-Agent、Referer 等）的选项，只把地址交给了它；"
                                  "如果播放失败，请改用 mpv。");
        args << QStringLiteral("--");
        break;
    case Kind::Other:
        // Options unknown, "--" too: the address alone, which cannot start with "-".
        if (!headers.isEmpty())
            lost = QStringLiteral("不知道这个播放器设置请求头的选项，只把地址交给了它。");
        break;
    }
    // The address is always the final argument, after "--" wherever the kind has one.
    args << address;
    if (unsupported)
        *unsupported = lost;
    return args;
}

// Both refusals come before the player search, so a bad address or header list is reported even
// when no player is installed.
MediaPlayer::Result ExternalMediaPlayer::play(const QString &address, const StreamHeaders &headers)
{
    using Status = Result::Status;
    if (const QString why = addressRefused(address); !why.isEmpty())
        return {Status::Refused, why};
    if (const QString why = headers.problem(); !why.isEmpty())
        return {Status::Refused, QStringLiteral("播放列表给的请求头有误，不予播放：%1").arg(why)};
    QString why;
    const QString program = findPlayer(&why);
    if (program.isEmpty())
        return {Status::NoPlayer, why};
    // The kind comes from the path actually found, so a setting of "/usr/local/bin/vlc" gets VLC's
    // options.
    const Kind kind = kindOf(program);
    const QString name = playerName(kind, program);
    QString unsupported;
    const QStringList args = arguments(kind, address, headers, &unsupported);
    if (!m_launcher.startDetached(program, args))
        return {Status::Failed, QStringLiteral("播放器 %1（%2）无法启动。也可以复制播放地址，在别的播放器中打开。")
                                    .arg(name, program)};
    QString message = QStringLiteral("已交给 %1 播放。").arg(name);
    // The note follows a CR, which QtDialogs turns into a line break.
    if (!unsupported.isEmpty())
        message += u'\r' + unsupported;
    return {Status::Started, message};
}
