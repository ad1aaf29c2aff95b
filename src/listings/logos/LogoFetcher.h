#pragma once
#include <QObject>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QThreadPool>
#include <QUrl>

class QNetworkAccessManager;

// Fetches channel logos over HTTP(S) in the background, a few at once: only http and https
// addresses, redirects followed by hand (a few, only to http or https, never from https down to
// http), a body cut off past its cap, and the picture decoded and re-encoded away from the
// user-interface thread. Every host, the redirects' too, is looked up first and fetched only when
// all its addresses are public (publicaddress), unless the guide or playlist that names the logo
// came from that same host or a local file; a plain-http logo is then fetched from the address
// that was checked, so that a second answer of the name server cannot send it elsewhere (https
// is bound to its name by its certificate).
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
    // Fetches the logo of this address once; the answer is fetched() or failed(). The origin is
    // the address of the guide or playlist that names it (a web address or a file's path).
    void fetch(const QString &address, const QString &origin = {});

signals:
    void fetched(const QString &address, const QByteArray &png);
    void failed(const QString &address, const QString &why);

private:
    struct Job
    {
        QString address;
        QString origin;
    };
    void startNext();
    void lookUp(const Job &job, const QUrl &url, int redirects);
    // Fetches the address as named; from the checked address when one is given.
    void request(const Job &job, const QUrl &url, int redirects, const QHostAddress &checked = {});
    void done(const QString &address, const QString &why, const QByteArray &png = {});

    QNetworkAccessManager *m_network = nullptr;
    QList<Job> m_queue;
    int m_running = 0;
    QThreadPool m_decoding; // last: its end waits for the decoding still running
};
