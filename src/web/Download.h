#pragma once
#include <QString>
#include <QUrl>

class QWidget;
class WebView;

// One download as the user sees it, the same under every engine: a save dialog in the user's
// download folder proposes a plain file name, nothing is written before the user has chosen where,
// and its progress, failure or end shows on the status bar.
class Download
{
public:
    Download(WebView &view, const QUrl &source) : m_view(view), m_source(source) {}

    // Asks the user where to save it, proposing the name the server suggests (else the last part
    // of the address): the path chosen, or empty when they cancelled (said on the status bar).
    QString chooseDestination(QWidget *parent, const QString &suggestedName);
    void progress(int percent);
    void failed(const QString &reason);
    // Ended by the user, or by the view going: nothing more to say.
    void cancelled() { m_failed = true; }
    void finished();

    const QString &name() const { return m_name; }
    // Only a plain file name: no folders, no hidden file, no control characters.
    static QString fileName(const QString &suggested, const QUrl &source);

private:
    void say(const QString &text);

    WebView &m_view;
    QUrl m_source;
    QString m_name;
    QString m_path;
    int m_percent = -1;
    bool m_failed = false;
};
