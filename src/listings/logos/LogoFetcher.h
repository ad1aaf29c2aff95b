#pragma once
#include <QObject>
#include <QStringList>
#include <QThreadPool>
#include <QUrl>

class QNetworkAccessManager;

// Fetches channel logos over HTTP(S) in the background, a few at once: only http and https
// addresses, redirects followed by hand (a few, only to http or https, never from https down to
// http), a body cut off past its cap, and the picture decoded and re-encoded away from the
// user-interface thread.
class LogoFetcher : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 MaxBody = 512 * 1024;
    static constexpr int MaxRunning = 4;
    static constexpr int MaxRedirects = 3;
    static constexpr int TransferTimeoutMs = 20000;

    explicit LogoFetcher(QObject *parent = nullptr);
    ~LogoFetcher() override;

    // An address a logo may come from: http or https, a host, no user name or password.
    static bool fetchable(const QUrl &url);
    // Fetches the logo of this address once; the answer is fetched() or failed().
    void fetch(const QString &address);

signals:
    void fetched(const QString &address, const QByteArray &png);
    void failed(const QString &address, const QString &why);

private:
    void startNext();
    void request(const QString &address, const QUrl &url, int redirects);
    void done(const QString &address, const QString &why, const QByteArray &png = {});

    QNetworkAccessManager *m_network = nullptr;
    QStringList m_queue;
    int m_running = 0;
    QThreadPool m_decoding; // last: its end waits for the decoding still running
};
