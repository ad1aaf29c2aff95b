// Draws the program's pictures into resources/. Not part of the build: the PNGs are committed.
// Build and run (from the repository root):
//   g++ -std=c++20 -fPIC resources/artwork/draw_artwork.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw_artwork
//   QT_QPA_PLATFORM=offscreen /tmp/draw_artwork resources
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {
// Palette shared by the pictures; Skin is also the background of the opaque pieces, so their
// anti-aliased edges blend into it.
const QColor Skin(0x52, 0x65, 0x92);
const QColor Ink(0x1b, 0x24, 0x40);      // outer lines
const QColor Dark(0x2e, 0x3b, 0x63);
const QColor Light(0x8b, 0x9d, 0xcb);    // bevel highlight
const QColor Paper(0xf4, 0xf6, 0xfb);
// Set once in main before any picture is written; save prefixes every file name with it.
QString outDir;

// Premultiplied ARGB; the transparent default is what icons use, and opaque pieces pass Skin.
QImage canvas(int w, int h, QColor fill = Qt::transparent)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(fill);
    return img;
}

// Parent folders such as skin/ or icons/16x16/ are created first; opaque pictures are converted to
// RGB888, which drops the alpha channel.
void save(const QImage &img, const QString &name, bool opaque = false)
{
    const QString path = outDir + "/" + name;
    QDir().mkpath(QFileInfo(path).absolutePath());
    (opaque ? img.convertToFormat(QImage::Format_RGB888) : img).save(path);
}

// A top-to-bottom gradient in the painter's coordinates, so under a scale or translate it follows
// the transformed drawing; stop positions run from 0 to 1.
QLinearGradient vertical(double top, double bottom, std::initializer_list<std::pair<double, QColor>> stops)
{
    QLinearGradient g(0, top, 0, bottom);
    for (auto [at, c] : stops)
        g.setColorAt(at, c);
    return g;
}

// ---- button skin: normal, hover, pressed ----
void skinButton(const QString &name, std::initializer_list<std::pair<double, QColor>> fill, QColor border, QColor inner)
{
    // 105 by 20 on Skin, so the pixels outside the rounded corners show the panel colour.
    QImage img = canvas(105, 20, Skin);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel offset centres the 1 pixel pen on pixel rows and columns, keeping the border
    // crisp out to x 104.5 and y 19.5.
    QRectF r(0.5, 0.5, 104, 19);
    p.setPen(QPen(border, 1));
    p.setBrush(vertical(0, 20, fill));
    p.drawRoundedRect(r, 6, 6);
    p.setPen(QPen(inner, 1));
    p.setBrush(Qt::NoBrush);
    // The inner line sits one pixel in, with a radius one smaller so it follows the outer curve.
    p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 5, 5);
    p.end();
    save(img, "skin/" + name + ".png", true);
}

// ---- frame ----
// Title strip, 19 pixels high, stretched sideways.
void titleStrip(QPainter &p, int w)
{
    // Gradient first, then single rows on top: ink at 0 and 17, highlights at 1 and 18.
    p.fillRect(0, 0, w, 19, vertical(0, 19, {{0, QColor(0x47, 0x58, 0x8a)}, {0.5, QColor(0x36, 0x45, 0x73)}, {1, Dark}}));
    p.fillRect(0, 0, w, 1, Ink);
    p.fillRect(0, 1, w, 1, QColor(0x6f, 0x82, 0xb6));
    p.fillRect(0, 17, w, 1, Ink);
    p.fillRect(0, 18, w, 1, Light);
}

// Side border columns from the outside in: ink, bevel, band, groove; the rest is skin.
void sideColumns(QPainter &p, int h, bool right, int outer)
{
    // Column i counts from x = 0 for the left side, or leftwards from outer for the right; for
    // example right with outer 17 paints columns 17 down to 12.
    auto col = [&](int i, QColor c) { p.fillRect(right ? outer - i : i, 0, 1, h, c); };
    col(0, Ink);
    col(1, Light);
    col(2, QColor(0x66, 0x78, 0xa8));
    col(3, QColor(0x5c, 0x6e, 0x9e));
    col(4, Dark);
    col(5, QColor(0x6a, 0x7c, 0xab));
}

// The same six colours as sideColumns, counted upwards from row outer.
void bottomRows(QPainter &p, int w, int outer)
{
    auto row = [&](int i, QColor c) { p.fillRect(0, outer - i, w, 1, c); };
    row(0, Ink);
    row(1, Light);
    row(2, QColor(0x66, 0x78, 0xa8));
    row(3, QColor(0x5c, 0x6e, 0x9e));
    row(4, Dark);
    row(5, QColor(0x6a, 0x7c, 0xab));
}

// Writes four edge pieces and four corners into panel/, each opaque on Skin.
void frame()
{
    {
        QImage img = canvas(32, 19, Skin);
        QPainter p(&img);
        titleStrip(p, 32);
        p.end();
        save(img, "panel/frame-top.png", true);
    }
    {
        QImage img = canvas(19, 32, Skin);
        QPainter p(&img);
        sideColumns(p, 32, false, 0);
        p.end();
        save(img, "panel/frame-left.png", true);
    }
    {
        // The panel ends one pixel before this piece does.
        QImage img = canvas(19, 32, Skin);
        QPainter p(&img);
        // With outer 17 the border columns fill 12 to 17, and the extra ink column at 18 matches
        // the note above.
        sideColumns(p, 32, true, 17);
        p.fillRect(18, 0, 1, 32, Ink);
        p.end();
        save(img, "panel/frame-right.png", true);
    }
    {
        QImage img = canvas(32, 19, Skin);
        QPainter p(&img);
        // Row 18 shows below the corners too, which end a row higher.
        bottomRows(p, 32, 17);
        // Row 18 is ink under the bevel rows 12 to 17.
        p.fillRect(0, 18, 32, 1, Ink);
        p.end();
        save(img, "panel/frame-bottom.png", true);
    }
    // Corners: the title strip or the bottom border meeting the side border.
    auto corner = [](const QString &name, int w, int h, bool right, bool bottom) {
        // Corners draw the same strips as the edge pieces but clipped to their own size.
        QImage img = canvas(w, h, Skin);
        QPainter p(&img);
        // Outermost column: 17 for the 18 wide right corners, 0 for the left.
        const int outer = right ? w - 1 : 0;
        // Top corners reuse the title strip, add the ink edge, and a highlight column one pixel in
        // over rows 1 to 16, between the strip's ink rows.
        if (!bottom) {
            titleStrip(p, w);
            p.fillRect(outer, 0, 1, h, Ink);
            p.fillRect(right ? outer - 1 : 1, 1, 1, 16, QColor(0x6f, 0x82, 0xb6));
        } else {
            sideColumns(p, h, right, outer);
            // Mitre: the bottom rows overwrite the columns below the diagonal.
            for (int i = 0; i <= 5; ++i) {
                // Row i counts up from the bottom edge, matching bottomRows.
                const int y = h - 1 - i;
                // Left corners start row i at column i and right ones end it at outer − i, leaving
                // the side columns in the triangle; for example left with i = 2 keeps columns 0
                // and 1 as ink and light.
                const int from = right ? 0 : i, to = right ? outer - i : w - 1;
                // Same six colours as bottomRows; static so the array is built once.
                static const QColor rows[] = {Ink, Light, QColor(0x66, 0x78, 0xa8), QColor(0x5c, 0x6e, 0x9e), Dark,
                                              QColor(0x6a, 0x7c, 0xab)};
                p.fillRect(from, y, to - from + 1, 1, rows[i]);
            }
            // Redrawing the ink column after the mitre keeps the outer edge unbroken down to the
            // bottom row.
            p.fillRect(outer, 0, 1, h, Ink);
        }
        p.end();
        save(img, "panel/" + name + ".png", true);
    };
    // At 17 rows the top-left corner clips the strip's last row, which is light at row 18, while
    // the top-right at 18 rows keeps the ink at row 17.
    corner("corner-top-left", 18, 17, false, false);
    corner("corner-top-right", 18, 18, true, false);
    corner("corner-bottom-left", 18, 18, false, true);
    corner("corner-bottom-right", 18, 18, true, true);
}

// ---- icons ----
QPen outline(double w = 1.2) { return QPen(Ink, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

void drawTv(QPainter &p, QRectF box)
{
    // The icon is laid out on a 32 unit grid scaled by the box's width only, so a box that is not
    // square still gets a square set; save and restore keep the transform from reaching the
    // callers.
    const double s = box.width() / 32.0;
    p.save();
    p.translate(box.topLeft());
    p.scale(s, s);
    p.setPen(QPen(QColor(0xd8, 0xde, 0xee), 1.3, Qt::SolidLine, Qt::RoundCap));
    // Antenna drawn first so the cabinet covers where the two lines meet.
    p.drawLine(QPointF(16, 8), QPointF(10, 2));
    p.drawLine(QPointF(16, 8), QPointF(22, 1.5));
    p.setPen(outline());
    p.setBrush(vertical(7, 28, {{0, QColor(0x4a, 0x57, 0x7c)}, {1, QColor(0x22, 0x2b, 0x47)}}));
    p.drawRoundedRect(QRectF(2.5, 7.5, 27, 19), 3, 3);
    // An off-centre radial gradient puts the bright spot toward the screen's top left.
    QRadialGradient screen(12, 13, 16);
    screen.setColorAt(0, QColor(0xc8, 0xf0, 0xff));
    screen.setColorAt(0.6, QColor(0x4f, 0xa3, 0xe0));
    screen.setColorAt(1, QColor(0x1f, 0x5a, 0xa8));
    p.setBrush(screen);
    p.setPen(QPen(QColor(0x11, 0x18, 0x2c), 0.8));
    p.drawRoundedRect(QRectF(5, 10, 18, 14), 2.5, 2.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xd3, 0x5c));
    p.drawEllipse(QPointF(26.2, 12.5), 1.4, 1.4);
    p.setBrush(QColor(0x9f, 0xe0, 0x7a));
    p.drawEllipse(QPointF(26.2, 17), 1.4, 1.4);
    p.setBrush(QColor(0xd8, 0xde, 0xee));
    p.drawRect(QRectF(24.8, 20.5, 2.8, 0.8));
    p.drawRect(QRectF(24.8, 22.3, 2.8, 0.8));
    p.setBrush(Ink);
    // Two feet below the cabinet's bottom edge at 26.5.
    p.drawRect(QRectF(8, 26.5, 3, 2.5));
    p.drawRect(QRectF(21, 26.5, 3, 2.5));
    p.restore();
}

void tvIcon()
{
    QImage img = canvas(32, 32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    drawTv(p, QRectF(0, 0, 32, 32));
    p.end();
    save(img, "panel/tv.png");
}

void downloadIcon()
{
    QImage img = canvas(47, 37);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // A tray with a guide sheet, an arrow going down into it; the right edge lies under the
    // button, so the drawing keeps clear of it.
    p.translate(1, 0);
    // The drawing spans x 3 to 44; after the shift and squeeze its right edge lands at 1 + 44 × 40
    // / 44 = 41 of the 47 pixel width.
    p.scale(40.0 / 44.0, 1.0);
    p.setPen(outline());
    p.setBrush(vertical(22, 36, {{0, QColor(0x5a, 0x69, 0x94)}, {1, QColor(0x26, 0x31, 0x52)}}));
    QPainterPath tray;
    tray.moveTo(5, 23);
    tray.lineTo(13, 23);
    tray.lineTo(16, 28);
    tray.lineTo(31, 28);
    tray.lineTo(34, 23);
    tray.lineTo(42, 23);
    tray.lineTo(44, 35);
    tray.lineTo(3, 35);
    tray.closeSubpath();
    p.drawPath(tray);
    // Sheet drawn after the tray so it stands in front, with the arrow drawn last over both.
    p.setBrush(Paper);
    p.drawRect(QRectF(9.5, 3.5, 20, 22));
    p.setPen(QPen(QColor(0x8d, 0x9a, 0xbd), 1.2));
    for (double y : {8.5, 12.5, 16.5})
        p.drawLine(QPointF(13, y), QPointF(26, y));
    QPainterPath arrow;
    arrow.moveTo(32, 4);
    arrow.lineTo(38, 4);
    arrow.lineTo(38, 14);
    arrow.lineTo(43, 14);
    arrow.lineTo(35, 24);
    arrow.lineTo(27, 14);
    arrow.lineTo(32, 14);
    arrow.closeSubpath();
    p.setPen(QPen(QColor(0x1d, 0x5a, 0x1e), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(vertical(4, 24, {{0, QColor(0xa8, 0xe8, 0x7a)}, {1, QColor(0x3c, 0xa3, 0x3a)}}));
    p.drawPath(arrow);
    p.end();
    save(img, "panel/download.png");
}

void drawRadio(QPainter &p, QRectF box)
{
    // Same scheme as drawTv, on a 40 unit grid.
    const double s = box.width() / 40.0;
    p.save();
    p.translate(box.topLeft());
    p.scale(s, s);
    p.setPen(QPen(QColor(0xd8, 0xde, 0xee), 1.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(29, 13), QPointF(35, 2));
    p.setPen(outline(1.3));
    p.setBrush(vertical(12, 36, {{0, QColor(0xe0, 0x8a, 0x4a)}, {1, QColor(0x9c, 0x45, 0x1c)}}));
    p.drawRoundedRect(QRectF(3.5, 12.5, 33, 23), 4, 4);
    QRadialGradient grille(13, 24, 8);
    grille.setColorAt(0, QColor(0x5a, 0x64, 0x80));
    grille.setColorAt(1, QColor(0x24, 0x2b, 0x40));
    p.setBrush(grille);
    // Speaker grille, with three rings drawn over it.
    p.drawEllipse(QPointF(13.5, 24), 7, 7);
    p.setPen(QPen(QColor(0x8d, 0x98, 0xb8), 0.9));
    for (double r : {2.0, 4.0, 6.0})
        p.drawEllipse(QPointF(13.5, 24), r, r);
    p.setPen(outline(1.0));
    p.setBrush(QColor(0xf6, 0xe9, 0xc8));
    // Dial window with a needle line across it.
    p.drawRoundedRect(QRectF(23, 17, 10, 6), 1.5, 1.5);
    p.setPen(QPen(QColor(0xc0, 0x30, 0x20), 1.0));
    p.drawLine(QPointF(27, 17.5), QPointF(27, 22.5));
    p.setPen(outline(1.0));
    p.setBrush(QColor(0xee, 0xee, 0xee));
    p.drawEllipse(QPointF(25.5, 29.5), 2.4, 2.4);
    p.drawEllipse(QPointF(31, 29.5), 2.4, 2.4);
    p.restore();
}

void radioIcon()
{
    QImage img = canvas(40, 40);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    drawRadio(p, QRectF(0, 0, 40, 40));
    p.end();
    save(img, "panel/radio.png");
}

void helpIcon()
{
    QImage img = canvas(33, 33);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient g(12, 10, 20);
    g.setColorAt(0, QColor(0x9c, 0xd0, 0xff));
    g.setColorAt(0.5, QColor(0x3a, 0x86, 0xe0));
    g.setColorAt(1, QColor(0x1a, 0x4c, 0x9c));
    p.setPen(outline(1.2));
    p.setBrush(g);
    p.drawEllipse(QRectF(2, 2, 29, 29));
    // If DejaVu Sans is absent Qt substitutes another font, so the mark's shape can vary.
    QFont f("DejaVu Sans");
    f.setPixelSize(22);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(2, 2, 29, 29), Qt::AlignCenter, "?");
    p.end();
    save(img, "panel/help.png");
}

void globeIcon()
{
    // Globe: an inner ellipse for a meridian, two axes and two arcs for latitudes.
    QImage img = canvas(33, 33);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF ball(2, 2, 29, 29);
    QRadialGradient g(12, 11, 20);
    g.setColorAt(0, QColor(0xb8, 0xf0, 0xe8));
    g.setColorAt(0.55, QColor(0x32, 0xa8, 0xb0));
    g.setColorAt(1, QColor(0x15, 0x5c, 0x78));
    p.setPen(outline(1.2));
    p.setBrush(g);
    p.drawEllipse(ball);
    p.setPen(QPen(QColor(255, 255, 255, 170), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(10, 2, 13, 29));
    p.drawLine(QPointF(16.5, 2), QPointF(16.5, 31));
    p.drawLine(QPointF(2, 16.5), QPointF(31, 16.5));
    // Arc angles are in sixteenths of a degree: start at 200° and span 140°, the second arc
    // mirroring it from 20°.
    p.drawArc(QRectF(4, -6, 25, 18), 200 * 16, 140 * 16);
    p.drawArc(QRectF(4, 21, 25, 18), 20 * 16, 140 * 16);
    p.end();
    save(img, "panel/globe.png");
}

// ---- start-up picture ----
void splash()
{
    // Start-up picture, drawn opaque on Skin and then covered by the vertical gradient.
    const int W = 334, H = 230;
    QImage img = canvas(W, H, Skin);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(0, 0, W, H, vertical(0, H, {{0, QColor(0x2a, 0x36, 0x5c)}, {0.55, Skin}, {1, QColor(0x6d, 0x80, 0xb0)}}));
    // Soft rings going out from the set: the broadcast.
    for (int i = 0; i < 6; ++i) {
        // Ring alpha falls from 46 to 16 while the radius grows from 40 to 150, so outer rings
        // fade.
        p.setPen(QPen(QColor(255, 255, 255, 46 - i * 6), 2));
        p.setBrush(Qt::NoBrush);
        const double r = 40 + i * 22;
        p.drawEllipse(QPointF(240, 112), r, r);
    }
    // Left column for the vertical welcome text.
    p.fillRect(0, 0, 42, H, QColor(0x1b, 0x24, 0x40, 150));
    // A one pixel light line closes the dark left column.
    p.fillRect(42, 0, 1, H, QColor(0x8b, 0x9d, 0xcb, 160));
    // The radio drawn after the set overlaps its lower right corner.
    drawTv(p, QRectF(188, 52, 104, 104));
    drawRadio(p, QRectF(262, 112, 50, 50));
    // The name.
    QFont name("DejaVu Sans");
    name.setPixelSize(40);
    name.setBold(true);
    name.setItalic(true);
    p.setFont(name);
    // A dark copy offset by 2 pixels is drawn first and acts as the shadow of the white name.
    p.setPen(QColor(0, 0, 0, 110));
    p.drawText(QPointF(62, 60), "Orvinta");
    p.setPen(Qt::white);
    p.drawText(QPointF(60, 58), "Orvinta");
    QFont sub("WenQuanYi Zen Hei");
    sub.setPixelSize(14);
    p.setFont(sub);
    p.setPen(QColor(0xdd, 0xe6, 0xff));
    // Needs a CJK font; WenQuanYi Zen Hei is asked for by name.
    p.drawText(QPointF(62, 84), "电视 · 广播 节目指南");
    p.setPen(QPen(QColor(0xff, 0xd3, 0x5c), 2));
    p.drawLine(QPointF(62, 94), QPointF(176, 94));
    // Bottom row for the version caption, light so dark text reads on it.
    p.fillRect(0, H - 34, W, 34, vertical(H - 34, H, {{0, QColor(0xe6, 0xeb, 0xf6)}, {1, QColor(0xc6, 0xd0, 0xe8)}}));
    // An ink line one row above the light bottom band separates it from the gradient.
    p.fillRect(0, H - 35, W, 1, Ink);
    p.end();
    save(img, "splash.png", true);
}

// ---- small pictures of the reminder and date entry windows ----
void drawCalendar(QPainter &p, QRectF r, const QString &day)
{
    // Body first, then the red head over the top 30%, then the outline again, because the head
    // fill covers the first outline's top.
    p.setPen(outline(1.3));
    p.setBrush(Paper);
    p.drawRoundedRect(r, 3, 3);
    QPainterPath head;
    head.addRoundedRect(QRectF(r.left(), r.top(), r.width(), r.height() * 0.3), 3, 3);
    p.fillPath(head, vertical(r.top(), r.top() + r.height() * 0.3, {{0, QColor(0xe0, 0x4a, 0x3c)}, {1, QColor(0xa8, 0x22, 0x1a)}}));
    p.setPen(outline(1.3));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r, 3, 3);
    p.setBrush(QColor(0xd8, 0xde, 0xee));
    // Two binding rings at 28% in from each side, straddling the top edge.
    for (double x : {r.left() + r.width() * 0.28, r.right() - r.width() * 0.28})
        p.drawRoundedRect(QRectF(x - 2, r.top() - 4, 4, 8), 1.5, 1.5);
    QFont f("DejaVu Sans");
    // Digits are 48% of the page's height: 33 gives 15 pixels and 36 gives 17.
    f.setPixelSize(int(r.height() * 0.48));
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0x2e, 0x3b, 0x63));
    p.drawText(QRectF(r.left(), r.top() + r.height() * 0.3, r.width(), r.height() * 0.7), Qt::AlignCenter, day);
}

void reminder()
{
    QImage img = canvas(48, 48);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // A calendar page showing "5", with a clock added on top.
    drawCalendar(p, QRectF(2.5, 4.5, 32, 33), "5");
    // A clock in front of the page's corner.
    QRadialGradient g(34, 32, 14);
    g.setColorAt(0, Qt::white);
    g.setColorAt(1, QColor(0xd6, 0xe2, 0xf8));
    p.setPen(QPen(Ink, 1.4));
    p.setBrush(g);
    // Clock centred at (35, 35) with radius 11, covering the page's lower-right corner, which ends
    // at (34.5, 37.5).
    p.drawEllipse(QPointF(35, 35), 11, 11);
    p.setPen(QPen(QColor(0x3a, 0x86, 0xe0), 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(35, 35), 9.2, 9.2);
    p.setPen(QPen(Ink, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(35, 35), QPointF(35, 28.5));
    p.drawLine(QPointF(35, 35), QPointF(39.5, 37));
    p.end();
    save(img, "reminder.png");
}

void dateEntry()
{
    QImage img = canvas(48, 48);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    drawCalendar(p, QRectF(5.5, 7.5, 37, 36), "25");
    p.end();
    save(img, "dateentry.png");
}

void okPicture()
{
    QImage img = canvas(38, 34);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath tick;
    tick.moveTo(5, 18);
    tick.lineTo(15, 28);
    tick.lineTo(33, 6);
    // Drawn twice, wide and dark then narrower and bright, leaving a 1.5 pixel dark rim each side.
    p.setPen(QPen(QColor(0x1d, 0x5a, 0x1e), 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(tick);
    p.setPen(QPen(QColor(0x4c, 0xc0, 0x40), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(tick);
    p.end();
    save(img, "ok.png");
}

void cancelPicture()
{
    QImage img = canvas(32, 32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Same two-pass rim as the tick, for each of the cross's two strokes.
    for (auto [w, c] : {std::pair{8.0, QColor(0x7a, 0x14, 0x10)}, std::pair{5.0, QColor(0xe8, 0x45, 0x35)}}) {
        p.setPen(QPen(c, w, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(7, 7), QPointF(25, 25));
        p.drawLine(QPointF(25, 7), QPointF(7, 25));
    }
    p.end();
    save(img, "cancel.png");
}

// Laid out on a 64 unit design scaled to size, so at 16 everything, pen widths included, shrinks
// to a quarter.
QImage appIconImage(int size)
{
    QImage img = canvas(size, size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);
    p.setPen(QPen(Ink, 2));
    p.setBrush(vertical(0, 64, {{0, QColor(0x6d, 0x80, 0xb0)}, {1, QColor(0x2e, 0x3b, 0x63)}}));
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
    drawTv(p, QRectF(8, 6, 48, 48));
    p.end();
    return img;
}

void appIcon()
{
    // One 64 pixel copy at the top of the output folder.
    save(appIconImage(64), "orvinta.png");
    // The desktop's icon theme wants each size drawn, not scaled from one picture.
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        // Gives folders such as icons/16x16 and icons/256x256, each with the same file name.
        const QString dir = QStringLiteral("icons/%1x%1").arg(size);
        save(appIconImage(size), dir + "/org.orvinta.Orvinta.png");
    }
}
} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    // The first argument names the output folder; without it pictures go to resources under the
    // current directory.
    outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("resources");
    // Three button faces, a, b and c, each with its own gradient, border and inner line colour.
    skinButton("a", {{0, QColor(0xee, 0xf2, 0xfa)}, {0.5, QColor(0xcf, 0xd8, 0xec)}, {1, QColor(0xae, 0xbc, 0xdd)}},
               Ink, QColor(255, 255, 255, 150));
    skinButton("b", {{0, QColor(0xff, 0xff, 0xff)}, {0.5, QColor(0xe2, 0xec, 0xff)}, {1, QColor(0xbb, 0xd0, 0xf8)}},
               QColor(0x24, 0x4f, 0xa8), QColor(0xff, 0xd3, 0x5c, 220));
    skinButton("c", {{0, QColor(0x8f, 0x9e, 0xc6)}, {0.4, QColor(0xa9, 0xb6, 0xda)}, {1, QColor(0xc8, 0xd2, 0xeb)}},
               Ink, QColor(0x2e, 0x3b, 0x63, 120));
    // Each call writes its own files, so the order does not matter; only outDir has to be set
    // first.
    frame();
    tvIcon();
    downloadIcon();
    radioIcon();
    helpIcon();
    globeIcon();
    splash();
    reminder();
    dateEntry();
    okPicture();
    cancelPicture();
    appIcon();
    return 0;
}
