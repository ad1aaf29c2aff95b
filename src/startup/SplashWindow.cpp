#include "startup/SplashWindow.h"

#include "platform/Twips.h"
#include "skin/Skin.h"
#include "skin/Version.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {
// A label one character wide: the text runs down it one character per line, a run of blanks
// leaving half an empty line.
class VerticalLabel : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStringList lines;
        bool lastBlank = false;
        for (const QChar ch : text()) {
            const bool blank = ch.isSpace();
            if (!blank || !lastBlank)
                lines << (blank ? QString() : QString(ch));
            lastBlank = blank;
        }
        if (lines.isEmpty())
            return;
        // A blank line is half a line high. Where the column is too short for the lines at the
        // font's size, the letters are made smaller rather than run into one another.
        const int blanks = int(lines.count(QString()));
        const double units = lines.size() - blanks / 2.0;
        const int step = std::min(fontMetrics().height(), int(height() / units));
        QFont letters = font();
        if (step < fontMetrics().height())
            letters.setPixelSize(std::max(1, step - 1));
        QPainter painter(this);
        painter.setFont(letters);
        // White letters keep a dark rim, so that they stay legible where the picture is light.
        const QColor rim = skin::colour().darker(180);
        int top = 0;
        for (const QString &line : std::as_const(lines)) {
            if (line.isEmpty()) {
                top += step / 2;
                continue;
            }
            const QRect cell(0, top, width(), step);
            painter.setPen(rim);
            for (const QPoint offset : {QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1)})
                painter.drawText(cell.translated(offset), Qt::AlignCenter, line);
            painter.setPen(palette().color(QPalette::WindowText));
            painter.drawText(cell, Qt::AlignCenter, line);
            top += step;
        }
    }
};

// Stands in when the start-up picture is missing from the resources.
QPixmap plainPicture(const QSize &size)
{
    QPixmap pixmap(size);
    QPainter painter(&pixmap);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, skin::colour().lighter(130));
    gradient.setColorAt(1, skin::colour().darker(130));
    painter.fillRect(pixmap.rect(), gradient);
    return pixmap;
}

QIcon closeCross()
{
    QPixmap pixmap(9, 9);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1.6));
    painter.drawLine(QPointF(1, 1), QPointF(8, 8));
    painter.drawLine(QPointF(8, 1), QPointF(1, 8));
    return QIcon(pixmap);
}
} // namespace

SplashWindow::SplashWindow(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Splash"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(twips::size(4680, 3090));

    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("Image1"));
    m_picture->setScaledContents(true);
    m_picture->setGeometry(twips::rect(0, 0, 4725, 3210));
    QPixmap picture(QStringLiteral(":/splash.png"));
    m_picture->setPixmap(picture.isNull() ? plainPicture(m_picture->size()) : picture);

    m_welcome = new VerticalLabel(QStringLiteral("欢迎使用       Orvinta"), this);
    m_welcome->setObjectName(QStringLiteral("Label1"));
    m_welcome->setFont(skin::songti(12, true));
    skin::setWhiteText(m_welcome);

    m_version = new QLabel(this);
    m_version->setObjectName(QStringLiteral("Label2"));
    m_version->setAlignment(Qt::AlignCenter);
    // The design's label reaches 120 twips below the window: it is lifted to end at the window's
    // bottom and made as tall as a line, and the title column ends above the light strip
    // of the picture behind it.
    const int versionHeight = std::max(twips::toPx(255), m_version->fontMetrics().height() + 2);
    const int versionTop = std::min(twips::toPx(2880), height() - versionHeight);
    m_version->setGeometry(0, versionTop, std::min(twips::toPx(4695), width()), versionHeight);
    m_version->setAutoFillBackground(false);
    const QRect welcome = twips::rect(120, 120, 375, 2895);
    // The picture's light strip under the version line starts a little above it.
    const int titleBottom = versionTop - 10;
    m_welcome->setGeometry(welcome.x(), welcome.y(), welcome.width(), std::min(welcome.height(), titleBottom - welcome.y()));

    m_closeButton = new QPushButton(this);
    m_closeButton->setObjectName(QStringLiteral("Command1"));
    m_closeButton->setIcon(closeCross());
    m_closeButton->setIconSize(QSize(9, 9));
    m_closeButton->setGeometry(twips::rect(4440, 0, 255, 255));
    m_closeButton->setFocusPolicy(Qt::NoFocus);
    m_closeButton->setAccessibleName(QStringLiteral("关闭"));
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &SplashWindow::tick);
}

QString SplashWindow::versionCaption(int major, int minor, int revision)
{
    return QStringLiteral("正在启动,稍候....当前版本：") + version::withRevision(major, minor, revision);
}

void SplashWindow::load()
{
    m_version->setText(versionCaption(version::majorNumber, version::minorNumber, version::revisionNumber));
    m_ticks = 0;
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    m_timer->start();
}

void SplashWindow::tick()
{
    if (m_ticks == 5)
        close();
    else
        ++m_ticks;
}

void SplashWindow::closeEvent(QCloseEvent *event)
{
    m_timer->stop();
    QWidget::closeEvent(event);
}
