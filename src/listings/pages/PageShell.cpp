#include "listings/pages/PageShell.h"

namespace {
// CJK faces first, so that Chinese never falls to a face without it.
const QString Fonts = QStringLiteral("'Noto Sans CJK SC','WenQuanYi Zen Hei',sans-serif");
} // namespace

QString pageShell(const QString &title, const QString &policy, const QString &style, const QString &body)
{
    // The body goes in by one append: a long page's body is copied once, not scanned for markers.
    QString head = QStringLiteral("<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
                                  "<meta http-equiv=\"Content-Security-Policy\" content=\"%1\">"
                                  "<title>%2</title><style>body{font-family:%3}%4</style></head><body>")
                       .arg(policy.toHtmlEscaped(), title.toHtmlEscaped(), Fonts, style);
    const QLatin1StringView tail("</body></html>");
    head.reserve(head.size() + body.size() + tail.size());
    head += body;
    head += tail;
    return head;
}
