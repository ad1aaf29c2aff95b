#pragma once
#include <QPoint>
#include <QRect>
#include <QSize>
#include <cmath>

// Layout numbers stay in twips so they read like the design values; 15 twips per logical pixel.
namespace twips {
constexpr int perPixel = 15;
constexpr int toPx(double tw) { return int(tw >= 0 ? tw / perPixel + 0.5 : tw / perPixel - 0.5); }
constexpr int fromPx(int px) { return px * perPixel; }
inline QPoint point(int x, int y) { return {toPx(x), toPx(y)}; }
inline QSize size(int w, int h) { return {toPx(w), toPx(h)}; }
inline QRect rect(int x, int y, int w, int h) { return {toPx(x), toPx(y), toPx(w), toPx(h)}; }
} // namespace twips
