/*
 * Runs one download's user side: it picks a plain file name, asks for a destination, and reports
 * progress, failure or completion through the view's statusMessage signal.
 */
#include "web/Download.h"

#include "web/WebView.h"
#include "platform/UserFolder.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

QString Download::fileName(const QString &suggested, const QUrl &source)
{
    QString name = QFileInfo(suggested).fileName();
    // Drops control characters, DEL and both slash kinds; then "../../.profile" keeps only
    // ".profile", and the loop below leaves "profile".
    name.remove(QRegularExpression(QStringLiteral("[\\x00-\\x1f\\x7f/\\\\]")));
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    // Only if nothing is left does the address's last path part stand in.
    if (name.isEmpty())
        name = QFileInfo(source.path()).fileName();
    return name.isEmpty() ? QStringLiteral("下载") : name;
}

void Download::say(const QString &text)
{
    Q_EMIT m_view.statusMessage(text);
}

QString Download::chooseDestination(QWidget *parent, const QString &suggestedName)
{
    m_name = fileName(suggestedName, m_source);
    const QString folder = userFolder(QStandardPaths::DownloadLocation);
    m_path = QFileDialog::getSaveFileName(parent, QStringLiteral("保存下载的文件"), folder + u'/' + m_name);
    say(m_path.isEmpty() ? QStringLiteral("已取消下载：%1").arg(m_name) : QStringLiteral("正在下载 %1…").arg(m_name));
    return m_path;
}

void Download::progress(int percent)
{
    // An empty path means the user cancelled, so nothing is reported; a repeated percentage is not
    // announced twice.
    if (m_path.isEmpty() || percent == m_percent)
        return;
    m_percent = percent;
    say(QStringLiteral("正在下载 %1：%2%").arg(m_name).arg(percent));
}

void Download::failed(const QString &reason)
{
    m_failed = true;
    say(QStringLiteral("下载失败：%1（%2）").arg(m_name, reason));
}

void Download::finished()
{
    // A failure or cancellation has already spoken, so there is no success line.
    if (!m_failed)
        say(QStringLiteral("已下载到 %1").arg(QDir::toNativeSeparators(m_path)));
}
