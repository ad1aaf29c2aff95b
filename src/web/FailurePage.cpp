/*
 * Builds the page shown in place of one that failed to load. The LoadFailure kind gives the
 * user-facing reason and, for a crash, its own heading. Every caller-given text is HTML-escaped
 * before it is placed. The page's content policy allows nothing but inline styles.
 */
#include "web/FailurePage.h"

#include "listings/pages/OwnScheme.h"

#include <QUrl>

QString loadFailureReason(LoadFailure failure)
{
    // Other and any unlisted value fall through to the generic sentence after the switch.
    switch (failure) {
    case LoadFailure::NoSuchHost:
        return QStringLiteral("找不到该网站的服务器。请检查网址是否拼写正确，以及网络是否连通。");
    case LoadFailure::Refused:
        return QStringLiteral("网站的服务器拒绝了连接。该网站可能暂时关闭，或者网址中的端口不对。");
    case LoadFailure::TimedOut:
        return QStringLiteral("连接超时：网站的服务器长时间没有响应。请稍后再试。");
    case LoadFailure::Tls:
        return QStringLiteral("无法建立安全连接：网站的证书无效或不受信任，为了您的安全，网页没有打开。");
    case LoadFailure::BlockedPort:
        return QStringLiteral("出于安全原因，不允许访问该端口上的网址。");
    case LoadFailure::Crashed:
        return QStringLiteral("显示网页的进程意外终止。可以重新载入该网页。");
    case LoadFailure::Other:
        break;
    }
    return QStringLiteral("网页无法打开。");
}

QString failurePageHtml(LoadFailure failure, const QString &address, const QString &engineText, const QUrl &ownPage,
                        const QString &ownPageText)
{
    const QString heading = failure == LoadFailure::Crashed ? QStringLiteral("网页意外关闭…")
                                                            : QStringLiteral("无法打开网页");
    // Only a web or file address becomes a link; anything else (a script address) stays text.
    const QString scheme = QUrl(address).scheme();
    const bool linkable = scheme == u"http" || scheme == u"https" || scheme == u"file";
    const QString shown = address.toHtmlEscaped();
    // The reload link gets the percent-encoded address, then HTML-escaping, so quotes or angle
    // brackets cannot end the href attribute.
    const QString reload = linkable
        ? QStringLiteral("<p><a href=\"%1\">重新载入</a></p>").arg(QString::fromUtf8(QUrl(address).toEncoded()).toHtmlEscaped())
        : QString();
    // With no engine text the small grey paragraph is left out entirely.
    const QString detail = engineText.isEmpty()
        ? QString()
        : QStringLiteral("<p style=\"font-size:small;color:#666\">%1</p>").arg(engineText.toHtmlEscaped());
    // The link to the program's own page is offered only when that page uses OwnScheme; an empty
    // or foreign URL adds nothing.
    const QString offer = ownPage.scheme() == OwnScheme
        ? QStringLiteral("<p><a href=\"%1\">%2</a></p>")
              .arg(QString::fromUtf8(ownPage.toEncoded()).toHtmlEscaped(), ownPageText.toHtmlEscaped())
        : QString();
    // The arguments fill %1 to %6 in order, so the own-page offer (%6) sits between the reason and
    // the address. The reload link and engine detail follow the address. Under default-src 'none'
    // the page can load no scripts, images or frames.
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                          "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">"
                          "<title>%1</title></head>"
                          "<body style=\"font-family:'Noto Sans CJK SC',sans-serif;margin:2em\">"
                          "<h2>%1</h2><p>%2</p>%6<p>%3</p>%4%5</body></html>")
        .arg(heading, loadFailureReason(failure).toHtmlEscaped(), shown, reload, detail, offer);
}
