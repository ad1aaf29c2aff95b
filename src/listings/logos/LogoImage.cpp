#include "listings/logos/LogoImage.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

namespace {
// Raster formats only: the picture is read by the format its bytes show, never by a name or a
// content type the server gave.
bool allowedFormat(const QByteArray &format)
{
    return format == "png" || format == "jpeg" || format == "jpg" || format == "gif" || format == "webp";
}

std::optional<QByteArray> refuse(QString *why, const QString &reason)
{
    if (why)
        *why = reason;
    return std::nullopt;
}
} // namespace

std::optional<QByteArray> LogoImage::toPng(const QByteArray &body, QString *why)
{
    QByteArray bytes = body;
    QBuffer input(&bytes);
    input.open(QIODevice::ReadOnly);
    QImageReader reader(&input);
    reader.setDecideFormatFromContent(true);
    // A second guard behind the size check: what a decoder may allocate, in MiB.
    reader.setAllocationLimit(MaxSourceSide * MaxSourceSide * 4 / (1024 * 1024));
    if (!reader.canRead() || !allowedFormat(reader.format()))
        return refuse(why, QStringLiteral("不是图片"));
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return refuse(why, QStringLiteral("图片大小不明"));
    if (size.width() > MaxSourceSide || size.height() > MaxSourceSide)
        return refuse(why, QStringLiteral("图片太大"));
    // Scaled while decoding where the format allows it, so a large picture is never held whole.
    const QSize scaled = size.width() > MaxSide || size.height() > MaxSide ? size.scaled(MaxSide, MaxSide, Qt::KeepAspectRatio)
                                                                           : size;
    reader.setScaledSize(scaled.expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    if (image.isNull())
        return refuse(why, QStringLiteral("图片无法解码"));
    image = image.convertToFormat(QImage::Format_ARGB32);
    QByteArray png;
    QBuffer output(&png);
    output.open(QIODevice::WriteOnly);
    if (!image.save(&output, "PNG"))
        return refuse(why, QStringLiteral("图片无法保存"));
    return png;
}
