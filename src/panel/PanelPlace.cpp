/*
 * Reads and writes the panel's kept top-left corner in the user settings file, converting between
 * twips on disk and pixels on screen, and rejects a kept corner that no current screen could show.
 */
#include "panel/PanelPlace.h"

#include "platform/Twips.h"
#include "profile/ProfileFile.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
const QString File = QStringLiteral("\\UserSettings.dat");
const QString Section = QStringLiteral("PANEL");

// True when one screen's available area, which leaves out areas the desktop reserves for its own
// bars, holds both points; points split across two screens fail.
bool onOneScreen(QPoint left, QPoint right)
{
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        if (area.contains(left) && area.contains(right))
            return true;
    }
    return false;
}
} // namespace

std::optional<QPoint> panelplace::stored(const QString &programDir, int width)
{
    const ProfileFile file(programDir, File);
    bool leftOk = false, topOk = false;
    const int left = file.ReadValue(Section, QStringLiteral("LEFT"), QString()).toInt(&leftOk);
    const int top = file.ReadValue(Section, QStringLiteral("TOP"), QString()).toInt(&topOk);
    // A missing or non-numeric LEFT or TOP means there is no kept place.
    if (!leftOk || !topOk)
        return std::nullopt;
    // A screen unplugged or made smaller since: the usual place, not one out of reach.
    const QPoint place = twips::point(left, top);
    // A width of 300 at (100, 50) checks (100, 50) and (399, 50); a width of 0 or less checks the
    // corner alone.
    if (!onOneScreen(place, place + QPoint(std::max(width, 1) - 1, 0)))
        return std::nullopt;
    return place;
}

bool panelplace::store(const QString &programDir, QPoint topLeft)
{
    return ProfileFile(programDir, File)
        .WriteValues(Section, {{QStringLiteral("LEFT"), QString::number(twips::fromPx(topLeft.x()))},
                               {QStringLiteral("TOP"), QString::number(twips::fromPx(topLeft.y()))}});
}
