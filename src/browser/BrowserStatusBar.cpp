#include "browser/BrowserStatusBar.h"

#include "browser/StatusCell.h"
#include "guides/GuideDay.h"
#include "platform/AppServices.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/MenuPopper.h"
#include "platform/Twips.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QLayout>
#include <QMenu>

#include <algorithm>
#include <optional>

namespace {
constexpr int HeightTwips = 255;
constexpr int NewsSeconds = 15;
const QString Busy = QStringLiteral("忙...");
} // namespace

BrowserStatusBar::BrowserStatusBar(const AppServices &services, QWidget *client)
    : QStatusBar(client), m_services(services)
{
    setObjectName(QStringLiteral("StatusBar1"));
    setSizeGripEnabled(false);
    setToolTip(QStringLiteral("双击可以输入URL（网址），右击开启菜单。"));
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
    setPalette(palette);
    // A right-click on the status bar or a cell opens its menu; a double-click on a cell asks for an address.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QStatusBar::customContextMenuRequested, this, [this](const QPoint &pos) { popUpMenu(mapToGlobal(pos)); });
    const int widths[3] = {2500, 2850, 1440};
    for (int i = 0; i < 3; ++i) {
        auto *cell = new StatusCell(QStringLiteral("Panel%1").arg(i + 1), this);
        cell->setFixedWidth(twips::toPx(widths[i]));
        if (i == 1) {
            // The design width fits 宋体; a stand-in font may need more for the widest date and time.
            cell->setText(dateTimeText(QDateTime(QDate(2000, 12, 28), QTime(22, 58, 58))));
            cell->setFixedWidth(std::max(cell->width(), cell->sizeHint().width()));
            cell->clear();
        }
        connect(cell, &StatusCell::doubleClicked, this, &BrowserStatusBar::addressRequested);
        connect(cell, &StatusCell::menuRequested, this, &BrowserStatusBar::popUpMenu);
        addWidget(cell);
        m_cells[i] = cell;
    }
    setGeometry(0, 0, twips::toPx(11745), twips::toPx(HeightTwips));
    m_webLine = new QLabel(this);
    m_webLine->setObjectName(QStringLiteral("WebStatus"));
    addPermanentWidget(m_webLine, 1);
    m_zoom = new QLabel(this);
    m_zoom->setObjectName(QStringLiteral("ZoomLevel"));
    addPermanentWidget(m_zoom);
    m_zoom->hide();
    // Tab reaches Panel1, which a screen reader names by the bar's tip.
    m_cells[0]->setFocusPolicy(Qt::TabFocus);
    m_cells[0]->setAccessibleName(toolTip());
    createMenu();
}

QLabel *BrowserStatusBar::titleCell() const
{
    return m_cells[0];
}

QList<QLabel *> BrowserStatusBar::cells() const
{
    return {m_cells[0], m_cells[1], m_cells[2]};
}

void BrowserStatusBar::refresh(const QString &pageTitle, bool busy, const QDateTime &now)
{
    const bool news = !m_news.isEmpty() && ((m_newsLasts && m_newsLasts()) || now < m_newsUntil);
    m_busy = busy;
    m_cells[0]->setText(busy ? Busy : news ? m_news : pageTitle);
    m_cells[1]->setText(dateTimeText(now));
    showGuideDay();
}

void BrowserStatusBar::showNews(const QString &text)
{
    m_news = text;
    m_newsUntil = m_services.clock.now().addSecs(NewsSeconds);
    if (!m_busy)
        m_cells[0]->setText(text);
}

void BrowserStatusBar::showLastUpdate(const QString &text)
{
    const QString said = QStringLiteral("上次更新节目单：%1。%2")
                             .arg(QLocale(QLocale::Chinese, QLocale::China).toString(m_services.clock.now(), QStringLiteral("M月d日 HH:mm")), text);
    m_cells[0]->setToolTip(said);
    m_cells[0]->setAccessibleDescription(said);
}

void BrowserStatusBar::showWebLine(const QString &text)
{
    m_webLine->setText(text);
}

void BrowserStatusBar::showZoom(int percent)
{
    m_zoom->setText(QStringLiteral("缩放 %1%").arg(percent));
    m_zoom->setAccessibleName(m_zoom->text());
    m_zoom->setVisible(percent != 100);
}

void BrowserStatusBar::setTitleCellWidth(int px)
{
    m_cells[0]->setFixedWidth(px);
}

void BrowserStatusBar::placeAtBottomOf(const QSize &client)
{
    // The design height fits 宋体 at 9 points; a CJK font of today needs more, or the cells'
    // text is cut off at the window's bottom edge.
    const int height = std::max(twips::toPx(HeightTwips), neededHeight());
    setGeometry(0, client.height() - height, client.width(), height);
    fixCellHeights();
}

int BrowserStatusBar::neededHeight() const
{
    int cells = 0;
    for (const QLabel *cell : m_cells)
        cells = std::max(cells, cell->fontMetrics().height() + 2 * cell->frameWidth());
    // The status bar's own layout keeps a few pixels above its widgets.
    const int below = layout() ? layout()->contentsMargins().bottom() : 0;
    return cells + 3 + below;
}

void BrowserStatusBar::fixCellHeights()
{
    // A label of free height asks the status bar to lay out and repaint all of itself whenever
    // its text changes; with its height fixed to what the status bar gives it, it repaints alone.
    for (QLabel *cell : m_cells) {
        cell->setMinimumHeight(0);
        cell->setMaximumHeight(QWIDGETSIZE_MAX);
    }
    if (QLayout *layout = this->layout())
        layout->activate();
    for (QLabel *cell : m_cells)
        if (cell->height() > 0)
            cell->setFixedHeight(cell->height());
}

void BrowserStatusBar::popUpMenu(const QPoint &globalPos)
{
    m_services.menus.popup(m_menu, globalPos);
}

void BrowserStatusBar::popUpMenuAtTitle()
{
    popUpMenu(mapToGlobal(QPoint(m_cells[0]->x(), 0)));
}

void BrowserStatusBar::createMenu()
{
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("StatusBarMenu"));
    auto add = [this](const QString &name, const QString &caption, auto operation) {
        QAction *action = m_menu->addAction(caption);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, operation);
    };
    GuideDay &day = m_services.guideDay;
    // The page open now stays; the next dated entry asks for the day chosen here.
    add(QStringLiteral("今天的节目"), QStringLiteral("今天的节目"), [this, &day] {
        day.followCalendar();
        showGuideDay();
    });
    add(QStringLiteral("明天的节目"), QStringLiteral("明天的节目"), [this, &day] {
        day.setDaysAhead(1);
        showGuideDay();
    });
    add(QStringLiteral("后天的节目"), QStringLiteral("后天的节目"), [this, &day] {
        day.setDaysAhead(2);
        showGuideDay();
    });
    add(QStringLiteral("其他日期"), QStringLiteral("其他日期…"), [this] { chooseOtherDate(); });
    m_menu->addSeparator();
    add(QStringLiteral("输入网址"), QStringLiteral("输入网址…"), [this] { emit addressRequested(); });
}

void BrowserStatusBar::chooseOtherDate()
{
    if (const std::optional<QDate> date = m_services.dialogs.calendarBox(m_services.guideDay.date())) {
        m_services.guideDay.setDate(*date);
        showGuideDay();
    }
}

void BrowserStatusBar::showGuideDay()
{
    const GuideDay &day = m_services.guideDay;
    // Following the calendar is today by definition: no reading of the clock for it.
    const QDate date = day.followsCalendar() ? QDate() : day.date();
    const QString text = !date.isValid() || date == day.today() ? QString() : guideDayText(date);
    QLabel *cell = m_cells[2];
    if (cell->text() == text)
        return;
    cell->setText(text);
    // The design width holds no date; the cell grows to show it whole. A fixed width bounds the
    // label's own size hint, so it is measured unbounded.
    cell->setMinimumWidth(0);
    cell->setMaximumWidth(QWIDGETSIZE_MAX);
    cell->setFixedWidth(std::max(twips::toPx(1440), cell->sizeHint().width()));
}

QString BrowserStatusBar::dateTimeText(const QDateTime &when)
{
    const QDate d = when.date();
    const QTime t = when.time();
    // The designators of a Chinese system, whatever the process locale says.
    const QString designator = t.hour() < 12 ? QStringLiteral("上午") : QStringLiteral("下午");
    const int hour12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    return QStringLiteral("%1 年 %2月 %3日  ").arg(d.year()).arg(d.month()).arg(d.day())
        + QStringLiteral("%1 %2:%3:%4")
              .arg(designator)
              .arg(hour12)
              .arg(t.minute(), 2, 10, QLatin1Char('0'))
              .arg(t.second(), 2, 10, QLatin1Char('0'));
}

QString BrowserStatusBar::guideDayText(const QDate &day)
{
    // Chinese day names whatever the process locale says.
    static const char16_t *const names[] = {u"星期一", u"星期二", u"星期三", u"星期四",
                                            u"星期五", u"星期六", u"星期日"};
    return QStringLiteral("节目日期：%1月%2日 ").arg(day.month()).arg(day.day())
        + QString::fromUtf16(names[day.dayOfWeek() - 1]);
}
