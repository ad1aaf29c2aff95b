#pragma once
#include <QByteArray>
#include <QString>

#include <optional>

// A fetched channel logo made safe to show: the body is decoded as one of a few raster formats
// (never SVG, which can carry script), refused when its stated size is too large to decode, and
// written again as a small PNG, so that what the pages show is always a picture the program drew.
class LogoImage
{
public:
    static constexpr int MaxSourceSide = 4096; // a larger picture is refused before decoding
    static constexpr int MaxSide = 128;        // the stored logo's longer side at most

    // The PNG to keep, or nothing with the reason in `why`.
    static std::optional<QByteArray> toPng(const QByteArray &body, QString *why = nullptr);
};
