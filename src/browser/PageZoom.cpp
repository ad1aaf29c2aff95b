#include "browser/PageZoom.h"

#include "listings/pages/OwnScheme.h"
#include "profile/ProfileFile.h"
#include "web/WebView.h"

#include <QUrl>

#include <algorithm>
#include <array>

namespace {
const QString File = QStringLiteral("\\UserSettings.dat");
const QString Section = QStringLiteral("ZOOM");
constexpr std::array<int, 13> Levels{30, 50, 67, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300};
} // namespace

PageZoom::PageZoom(QString programDir, WebView &view, QObject *parent)
    : QObject(parent), m_programDir(std::move(programDir)), m_view(view)
{
    // At the start of a load too, so that a page of another site is drawn at its own level.
    connect(&m_view, &WebView::busyChanged, this, [this](bool busy) {
        if (busy)
            followPage();
    });
    connect(&m_view, &WebView::NavigateComplete2, this, &PageZoom::followPage);
    connect(&m_view, &WebView::zoomWheel, this, &PageZoom::stepBy);
}

QString PageZoom::siteOf(const QUrl &address)
{
    if (address.scheme() == OwnScheme)
        return QStringLiteral("orvinta");
    if (address.isLocalFile())
        return QStringLiteral("file");
    // A host as the address has it on the wire (an IDN in its ASCII form): a name a key can take.
    const QString host = address.host(QUrl::FullyEncoded).toLower();
    return host.isEmpty() ? QString() : host;
}

void PageZoom::followPage()
{
    const QString site = siteOf(QUrl(m_view.LocationURL()));
    if (site != m_site) {
        m_site = site;
        m_percent = site.isEmpty() ? 100 : storedPercent(site);
        emit changed(m_percent);
    }
    m_view.setZoomFactor(m_percent / 100.0);
}

void PageZoom::stepBy(int steps)
{
    if (steps == 0)
        return;
    // From a level between two steps (edited by hand), the first step goes to the nearer one.
    const qsizetype index = steps > 0
        ? (std::upper_bound(Levels.begin(), Levels.end(), m_percent) - Levels.begin()) + steps - 1
        : (std::lower_bound(Levels.begin(), Levels.end(), m_percent) - Levels.begin()) + steps;
    setLevel(Levels[size_t(std::clamp<qsizetype>(index, 0, Levels.size() - 1))]);
}

void PageZoom::toActualSize()
{
    setLevel(100);
}

void PageZoom::setLevel(int percent)
{
    if (m_site.isEmpty())
        m_site = siteOf(QUrl(m_view.LocationURL()));
    m_view.setZoomFactor(percent / 100.0);
    if (percent == m_percent)
        return;
    m_percent = percent;
    emit changed(percent);
    if (m_site.isEmpty())
        return;
    m_known.insert(m_site, percent);
    // Kept at once: a level the user chose is not lost to a crash. A write that fails leaves the
    // page zoomed for this run.
    ProfileFile(m_programDir, File).WriteValue(Section, m_site, percent == 100 ? QString() : QString::number(percent));
}

int PageZoom::storedPercent(const QString &site)
{
    if (const auto known = m_known.constFind(site); known != m_known.cend())
        return *known;
    bool ok = false;
    const int stored = ProfileFile(m_programDir, File).ReadValue(Section, site, QString()).toInt(&ok);
    // A value edited by hand beyond the steps is held to them.
    const int percent = ok ? std::clamp(stored, Levels.front(), Levels.back()) : 100;
    m_known.insert(site, percent);
    return percent;
}
