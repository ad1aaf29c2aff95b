#include "listings/pages/PageShell.h"

namespace {
// CJK faces first, so that Chinese never falls to a face without it.
const QString Fonts = QStringLiteral("'Noto Sans CJK SC','WenQuanYi Zen Hei',sans-serif");
} // namespace

QString pageShell(const QString &title, const QString &policy, const QString &style, const QString &body)
{
    return QStringLiteral("<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
                          "<meta http-equiv=\"Content-Security-Policy\" content=\"%1\">"
                          "<title>%2</title><style>body{font-family:%3}%4</style></head><body>%5</body></html>")
        .arg(policy.toHtmlEscaped(), title.toHtmlEscaped(), Fonts, style, body);
}
