// The demonstration program: a short animation of how the launcher panel is used.
#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {
// Panel fill and its darker shade, used for the panel's border and for the caption and page
// headings.
const QColor Skin(0x52, 0x65, 0x92);
const QColor SkinDark(0x3b, 0x4a, 0x70);

// Each scene lasts 3200 ms, so with the five captions below the whole loop runs 16000 ms before it
// starts over.
constexpr int SceneLength = 3200; // ms
// One caption per scene: the size of this list sets the scene count used by paintEvent's modulo
// and is indexed by scene, while the per-scene drawing branches only handle scenes 0 to 4.
const QStringList SceneTexts = {
    QStringLiteral("这是 Orvinta 的工具窗口，它停在屏幕右上角。"),
    QStringLiteral("单击“电视节目预告”，下方弹出电台菜单。"),
    QStringLiteral("选择电视台和频道，例如“中央电视台”的一个频道。"),
    QStringLiteral("今天的节目表随即在浏览器窗口中打开。"),
    QStringLiteral("按住工具窗口的空白处拖动，可以把它移到别处。"),
};
// Drawn top to bottom on the panel; index 0 is the button pressed in scene 1 and the one the
// pointer travels to.
const QStringList PanelButtons = {QStringLiteral("电视节目预告"), QStringLiteral("节目预告下载"),
                                  QStringLiteral("广播节目预告"), QStringLiteral("关于＆帮助"),
                                  QStringLiteral("公 共 信 息")};

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
double ease(double v) { v = clamp01(v); return v * v * (3 - 2 * v); }
// t at or below 0 gives a, at or above 1 gives b, eased in between.
QPointF lerp(QPointF a, QPointF b, double t) { return a + (b - a) * ease(t); }

// Asks for the family that main maps to installed fonts; the size is in pixels so the scene layout
// does not depend on point size conversion.
QFont songti(int pixels, bool bold = false)
{
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Every frame is worked out from elapsed wall time rather than counted frames, so a slow repaint
// skips ahead instead of slowing the animation.
class DemoView : public QWidget
{
public:
    DemoView()
    {
        setMinimumSize(640, 400);
        // qOverload picks the no-argument update(), since QWidget::update is overloaded.
        connect(&m_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
        restart();
    }
    // Starting the clock again puts the loop back at scene 0 with t = 0; the timer asks for a
    // repaint every 30 ms.
    void restart()
    {
        m_clock.start();
        m_timer.start(30);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Position within the loop; for example 20000 ms elapsed gives 20000 % 16000 = 4000, so
        // scene 1 and t = 800 / 3200 = 0.25.
        const qint64 total = m_clock.elapsed() % (SceneLength * SceneTexts.size());
        const int scene = int(total / SceneLength);
        const double t = double(total % SceneLength) / SceneLength;

        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient desk(0, 0, 0, height());
        desk.setColorAt(0, QColor(0xdf, 0xe6, 0xf3));
        desk.setColorAt(1, QColor(0xb9, 0xc4, 0xdc));
        p.fillRect(rect(), desk);

        // The browser window, behind the panel.
        const QRectF browser(20, 20, width() - 40, height() - 90);
        // The page stays blank until scene 3, fades in over that scene's first half (ease(t * 2)
        // reaches 1 at t = 0.5), and stays shown through scene 4.
        drawBrowser(p, browser, scene >= 3 ? (scene == 3 ? ease(t * 2) : 1.0) : 0.0);

        QPointF panelPos(width() - 200, 34);
        // In scene 4 the panel is dragged between t = 0.25 and 0.75 and holds still before and
        // after; the next loop snaps it back.
        if (scene == 4)
            panelPos = lerp(panelPos, QPointF(width() - 330, 90), (t - 0.25) / 0.5);
        // The panel fades in over the first half of scene 0 only.
        const double panelAlpha = scene == 0 ? ease(t * 2) : 1.0;
        int pressed = -1;
        // The press begins at t = 0.45, the same moment the pointer's t / 0.45 reaches 1 and it
        // arrives on the button.
        if (scene == 1 && t > 0.45)
            pressed = 0;
        drawPanel(p, panelPos, panelAlpha, pressed);

        // A point inside the first button, whose rectangle spans x 40 to 164 and y 28 to 58 from
        // the panel's corner.
        const QPointF button0 = panelPos + QPointF(90, 52);
        // Resting place near the bottom middle; scene 0 leaves the pointer here.
        QPointF pointer(width() / 2.0, height() - 120);
        if (scene == 1) {
            // The menu opens at t = 0.55, a little after the press shows.
            pointer = lerp(pointer, button0, t / 0.45);
            if (t > 0.55)
                drawMenu(p, panelPos + QPointF(16, 68), -1, false);
        } else if (scene == 2) {
            const QPointF menuAt = panelPos + QPointF(16, 68);
            const QPointF firstItem = menuAt + QPointF(60, 14);
            const QPointF subItem = menuAt + QPointF(-110, 44);
            // For t between 0.4 and 0.45 the second lerp gets a negative value and holds at the
            // first item; the pointer then reaches the channel submenu at t = 0.85.
            pointer = t < 0.4 ? lerp(button0, firstItem, t / 0.4) : lerp(firstItem, subItem, (t - 0.45) / 0.4);
            // The first station turns highlighted and its channel submenu opens at the same
            // moment, t = 0.4.
            drawMenu(p, menuAt, t < 0.4 ? -1 : 0, t >= 0.4);
        } else if (scene == 3) {
            // Scene 3 keeps the pointer still over the page while it fades in.
            pointer = QPointF(browser.center().x(), browser.top() + 120);
        } else if (scene == 4) {
            // The pointer rides along with the moving panel, over its top strip, so it looks like
            // the drag in the caption.
            pointer = panelPos + QPointF(150, 14);
        }
        drawPointer(p, pointer);

        // The caption of the scene.
        const QRectF captionBox(20, height() - 58, width() - 40, 40);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 220));
        p.drawRoundedRect(captionBox, 8, 8);
        p.setPen(SkinDark);
        p.setFont(songti(17, true));
        // Steps are shown counting from 1, so scene 0 reads as step 1.
        p.drawText(captionBox, Qt::AlignCenter,
                   QStringLiteral("第 %1 步：").arg(scene + 1) + SceneTexts.at(scene));
    }

private:
    // save and restore keep the opacity from leaking into the pointer and caption drawn
    // afterwards.
    void drawPanel(QPainter &p, QPointF at, double alpha, int pressed)
    {
        p.save();
        p.setOpacity(alpha);
        const QRectF frame(at, QSizeF(176, 236));
        p.setPen(QPen(SkinDark, 2));
        p.setBrush(Skin);
        p.drawRoundedRect(frame, 6, 6);
        p.setPen(Qt::white);
        p.setFont(songti(11));
        p.drawText(QRectF(at.x(), at.y() + 4, 110, 16), Qt::AlignCenter, QStringLiteral("O r v i n t a"));
        for (int i = 0; i < PanelButtons.size(); ++i) {
            // Buttons are 30 high on a 40 pixel pitch, so the fifth ends at 28 + 160 + 30 = 218,
            // inside the 236 high frame.
            const QRectF button(at.x() + 40, at.y() + 28 + i * 40, 124, 30);
            QLinearGradient face(button.topLeft(), button.bottomLeft());
            face.setColorAt(0, i == pressed ? QColor(0x9d, 0xab, 0xcf) : QColor(0xee, 0xf1, 0xf9));
            face.setColorAt(1, i == pressed ? QColor(0xc9, 0xd2, 0xea) : QColor(0xb4, 0xbf, 0xdc));
            p.setPen(QPen(SkinDark, 1));
            p.setBrush(face);
            p.drawRoundedRect(button, 4, 4);
            p.setPen(Qt::black);
            p.setFont(songti(14));
            p.drawText(button, Qt::AlignCenter, PanelButtons.at(i));
            p.setBrush(QColor(0xf5, 0xc8, 0x42));
            p.setPen(Qt::NoPen);
            // A round yellow marker in the left margin, centred on each button's height.
            p.drawEllipse(QPointF(at.x() + 20, button.center().y()), 9, 9);
        }
        p.restore();
    }

    void drawMenu(QPainter &p, QPointF at, int highlighted, bool submenu)
    {
        const QStringList items = {QStringLiteral("中央电视台"), QStringLiteral("上海电视台"),
                                   QStringLiteral("各地电视台"), QStringLiteral("用户自定义")};
        // Rows are 24 pixels plus 3 of padding at top and bottom, so four items give a box 102
        // high.
        drawMenuBox(p, QRectF(at, QSizeF(124, 24.0 * items.size() + 6)), items, highlighted);
        if (submenu) {
            const QStringList channels = {QStringLiteral("综合频道"), QStringLiteral("财经频道"),
                                          QStringLiteral("综艺频道"), QStringLiteral("体育频道")};
            // The submenu sits 126 to the left, its 124 width leaving a 2 pixel gap, and always
            // highlights the second channel.
            drawMenuBox(p, QRectF(at + QPointF(-126, 0), QSizeF(124, 24.0 * channels.size() + 6)), channels, 1);
        }
    }

    void drawMenuBox(QPainter &p, const QRectF &box, const QStringList &items, int highlighted)
    {
        p.setPen(QPen(QColor(0x88, 0x88, 0x99)));
        p.setBrush(QColor(0xfa, 0xfa, 0xfc));
        p.drawRect(box);
        p.setFont(songti(13));
        for (int i = 0; i < items.size(); ++i) {
            // Rows are inset 3 pixels inside the box's border, matching the padding counted in
            // drawMenu.
            const QRectF row(box.left() + 3, box.top() + 3 + i * 24, box.width() - 6, 24);
            if (i == highlighted)
                p.fillRect(row, QColor(0x31, 0x6a, 0xc5));
            p.setPen(i == highlighted ? Qt::white : Qt::black);
            p.drawText(row.adjusted(10, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, items.at(i));
        }
    }

    // pageShown is an opacity from 0 to 1; any value above 0 also switches the title text.
    void drawBrowser(QPainter &p, const QRectF &box, double pageShown)
    {
        p.setPen(QPen(QColor(0x70, 0x78, 0x90)));
        p.setBrush(QColor(0xf0, 0xf0, 0xf0));
        p.drawRect(box);
        p.fillRect(QRectF(box.left() + 1, box.top() + 1, box.width() - 1, 22), QColor(0x2f, 0x4a, 0x8a));
        p.setPen(Qt::white);
        p.setFont(songti(12));
        p.drawText(QRectF(box.left() + 8, box.top() + 1, 400, 22), Qt::AlignVCenter,
                   pageShown > 0 ? QStringLiteral("Browser - 今日节目表") : QStringLiteral("Browser - 欢迎使用 Orvinta"));
        p.fillRect(QRectF(box.left() + 1, box.top() + 23, box.width() - 1, 22), Skin);
        const QRectF page(box.left() + 6, box.top() + 50, box.width() - 12, box.height() - 56);
        p.fillRect(page, Qt::white);
        // At 0 the page stays a blank white area with no programme list.
        if (pageShown <= 0)
            return;
        p.save();
        p.setOpacity(pageShown);
        p.setPen(SkinDark);
        p.setFont(songti(18, true));
        p.drawText(page.adjusted(16, 10, 0, 0), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("综合频道 今日节目"));
        const QStringList rows = {QStringLiteral("07:00  朝闻天下"), QStringLiteral("09:00  电视剧"),
                                  QStringLiteral("12:00  新闻30分"), QStringLiteral("19:00  新闻联播"),
                                  QStringLiteral("19:38  焦点访谈")};
        p.setFont(songti(14));
        for (int i = 0; i < rows.size(); ++i) {
            p.setPen(i % 2 ? QColor(0x33, 0x33, 0x33) : QColor(0x00, 0x00, 0xc0));
            // drawText at a point places the baseline there, so rows sit 26 pixels apart below the
            // heading.
            p.drawText(QPointF(page.left() + 20, page.top() + 60 + i * 26), rows.at(i));
        }
        p.restore();
    }

    // The arrow's tip is exactly at the given point, so callers pass the spot the pointer should
    // touch.
    void drawPointer(QPainter &p, QPointF at)
    {
        QPainterPath arrow;
        arrow.moveTo(at);
        arrow.lineTo(at + QPointF(0, 18));
        arrow.lineTo(at + QPointF(5, 14));
        arrow.lineTo(at + QPointF(9, 22));
        arrow.lineTo(at + QPointF(12, 20));
        arrow.lineTo(at + QPointF(8, 13));
        arrow.lineTo(at + QPointF(14, 13));
        arrow.closeSubpath();
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        p.drawPath(arrow);
    }

    QElapsedTimer m_clock;
    QTimer m_timer;
};
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // When the requested family is missing, Qt tries these in turn, so the Chinese text still
    // renders on systems without it.
    QFont::insertSubstitutions(QStringLiteral("宋体"),
                               {QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Zen Hei"),
                                QStringLiteral("Noto Sans CJK SC"), QStringLiteral("AR PL UMing CN")});
    QWidget window;
    window.setWindowTitle(QStringLiteral("Orvinta 演示动画"));
    auto *view = new DemoView;
    auto *again = new QPushButton(QStringLiteral("重新播放"));
    auto *close = new QPushButton(QStringLiteral("关闭"));
    // Restarting only resets the view's clock; the timer keeps running.
    QObject::connect(again, &QPushButton::clicked, view, [view] { view->restart(); });
    QObject::connect(close, &QPushButton::clicked, &window, &QWidget::close);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(again);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(&window);
    // Stretch 1 gives the animation all the extra height, leaving the buttons at their natural
    // size.
    layout->addWidget(view, 1);
    layout->addLayout(buttons);
    window.resize(700, 480);
    window.show();
    return app.exec();
}
