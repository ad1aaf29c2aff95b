#pragma once
#include <QPoint>
#include <QString>

#include <optional>

// Where the user last dragged the launcher panel, kept in UserSettings.dat, section PANEL (LEFT
// and TOP, in twips), so that it opens there again rather than over a page's right-hand
// controls. Until the user drags it the panel opens at its usual place.
namespace panelplace {
// The kept top-left corner in pixels, when there is one and a panel of `width` placed there
// would have its whole top edge on one of the screens as they are now.
std::optional<QPoint> stored(const QString &programDir, int width);
// False when the file could not take it; the panel stays where it was dragged for this run.
bool store(const QString &programDir, QPoint topLeft);
} // namespace panelplace
