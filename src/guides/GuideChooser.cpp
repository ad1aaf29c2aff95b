#include "guides/GuideChooser.h"

#include "browser/WebView.h"
#include "guides/CalendarTokens.h"
#include "guides/GuideEntry.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "profile/ProfileFile.h"

GuideChooser::GuideChooser(const QString &programDir, WebView &webView, Dialogs &dialogs, const Clock &clock)
    : m_programDir(programDir), m_webView(webView), m_dialogs(dialogs), m_clock(clock)
{
}

QString GuideChooser::address(const GuideEntry &entry) const
{
    const QString value = ProfileFile(m_programDir, entry.fileName).ReadValue(entry.section, entry.key, QString());
    return composeAddress(entry.rule, entry.parameter, value, CalendarTokens::forDate(m_clock.now().date()));
}

void GuideChooser::choose(const GuideEntry &entry)
{
    try {
        m_webView.Navigate(address(entry));
    } catch (const Failure &failure) {
        showFailureBox(m_dialogs, failure);
    }
}
