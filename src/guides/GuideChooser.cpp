/*
 * Turns a catalogue entry into an open page. At each choice, the entry's value is read afresh from
 * tv.dat and combined with the calendar tokens of the current guide day, so a changed file or a
 * newly chosen date takes effect on the next choice.
 */
#include "guides/GuideChooser.h"

#include "web/WebView.h"
#include "guides/CalendarTokens.h"
#include "guides/GuideDay.h"
#include "guides/GuideEntry.h"
#include "platform/Dialogs.h"
#include "profile/ProfileFile.h"

GuideChooser::GuideChooser(const QString &programDir, WebView &webView, Dialogs &dialogs, const GuideDay &guideDay)
    : m_programDir(programDir), m_webView(webView), m_dialogs(dialogs), m_guideDay(guideDay)
{
}

QString GuideChooser::address(const GuideEntry &entry) const
{
    const QString value = ProfileFile(m_programDir, entry.fileName).ReadValue(entry.section, entry.key, QString());
    return composeAddress(entry.rule, entry.parameter, value, CalendarTokens::forDate(m_guideDay.date()));
}

void GuideChooser::choose(const GuideEntry &entry)
{
    if (const auto failure = failureOf([&] { m_webView.Navigate(address(entry)); }))
        showFailureBox(m_dialogs, *failure);
}
