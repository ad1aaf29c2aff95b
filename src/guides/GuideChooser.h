#pragma once
#include <QString>

class Dialogs;
class GuideDay;
class WebView;
struct GuideEntry;

// Choosing a guide entry: read its value from tv.dat, compose the address for the guide day, navigate;
// a failure on the way shows the error box and ends the choice.
class GuideChooser
{
public:
    GuideChooser(const QString &programDir, WebView &webView, Dialogs &dialogs, const GuideDay &guideDay);

    void choose(const GuideEntry &entry);
    // The address the entry opens now.
    QString address(const GuideEntry &entry) const;

private:
    QString m_programDir;
    WebView &m_webView;
    Dialogs &m_dialogs;
    const GuideDay &m_guideDay;
};
