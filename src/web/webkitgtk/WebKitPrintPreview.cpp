/*
 * Builds the preview from a PDF: makePages has the PrintToPdf callback write the file into the
 * temporary directory, Poppler loads it, and one Page widget per PDF page goes into the column at
 * the page's size scaled by the zoom. A Page asks the dialog for a picture from its paintEvent
 * whenever the one it holds does not match its size on the device. picture renders through Poppler
 * and records the page in m_recent, where the oldest pages beyond PicturesKept lose theirs.
 * setZoom resizes every page and drops all pictures, so each is rendered again at its next paint.
 */
#include "web/webkitgtk/WebKitPrintPreview.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

#include <poppler-qt6.h>

// One page of the column: its size from the PDF, its picture drawn when it is painted.
class WebKitPrintPreview::Page : public QWidget
{
public:
    Page(WebKitPrintPreview *owner, int index, QSizeF points)
        : QWidget(owner->m_column), m_owner(owner), m_index(index), m_points(points)
    {
        setObjectName(QStringLiteral("page"));
        // paintEvent covers every pixel itself, with the picture or with white, so Qt need not
        // clear the background first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    // PDF sizes are in points, 72 to the inch: a page 595 points wide at 96 dpi and zoom 1 becomes
    // qRound(595 * 96 / 72) = 793 pixels.
    void fit(double zoom)
    {
        const double dpi = logicalDpiX() * zoom;
        setFixedSize(qRound(m_points.width() * dpi / 72), qRound(m_points.height() * dpi / 72));
    }
    bool holdsPicture() const { return !m_picture.isNull(); }
    void dropPicture() { m_picture = QImage(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // A missing picture or one of another size is rendered again, as after a zoom or a move to
        // a screen of another pixel ratio; this call may take pictures from other pages.
        if (m_picture.size() != size() * devicePixelRatioF())
            m_picture = m_owner->picture(m_index, size() * devicePixelRatioF());
        // A null picture means Poppler gave nothing: the page stays white and pageShown is not
        // sent.
        if (m_picture.isNull()) {
            painter.fillRect(rect(), Qt::white);
            return;
        }
        m_picture.setDevicePixelRatio(devicePixelRatioF());
        painter.drawImage(0, 0, m_picture);
        // Sent on every paint that draws a picture, not only the first.
        Q_EMIT m_owner->pageShown(m_index);
    }

private:
    WebKitPrintPreview *m_owner;
    int m_index;
    QSizeF m_points;
    QImage m_picture;
};

WebKitPrintPreview::WebKitPrintPreview(QPrinter &printer, QWidget *parent, PrintToPdf printToPdf,
                                       std::function<void()> print)
    : QDialog(parent), m_printer(printer), m_printToPdf(std::move(printToPdf)), m_print(std::move(print))
{
    setObjectName(QStringLiteral("printPreview"));
    setWindowTitle(QStringLiteral("打印预览"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_tools = new QToolBar(this);
    m_tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_tools->addAction(QStringLiteral("打印…"), this, [this] {
        if (m_print)
            m_print();
    });
    m_tools->addAction(QStringLiteral("页面设置…"), this, &WebKitPrintPreview::pageSetup);
    m_tools->addSeparator();
    m_tools->addAction(QStringLiteral("放大"), this, [this] { setZoom(m_zoom * 1.25); });
    m_tools->addAction(QStringLiteral("缩小"), this, [this] { setZoom(m_zoom / 1.25); });
    m_tools->addAction(QStringLiteral("原始大小"), this, [this] { setZoom(1.0); });
    m_tools->addSeparator();
    m_count = new QLabel(m_tools);
    m_count->setContentsMargins(8, 0, 8, 0);
    m_tools->addWidget(m_count);
    m_tools->addSeparator();
    m_tools->addAction(QStringLiteral("关闭"), this, &QDialog::reject);
    layout->addWidget(m_tools);

    m_scroll = new QScrollArea(this);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setAlignment(Qt::AlignHCenter);
    m_column = new QWidget;
    m_layout = new QVBoxLayout(m_column);
    m_layout->setSpacing(12);
    m_layout->setContentsMargins(12, 12, 12, 12);
    m_layout->setAlignment(Qt::AlignHCenter);
    m_scroll->setWidget(m_column);
    m_scroll->setWidgetResizable(false);
    layout->addWidget(m_scroll, 1);

    // Wide enough for the whole toolbar and a page; most of the screen's height.
    const QRect screen = (parent ? parent->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    // The width of a 210 mm sheet, taking 25 mm to the inch, plus 60 pixels: at 96 dpi, 96 * 210 /
    // 25 + 60 = 866.
    const int width = std::max(m_tools->sizeHint().width(), logicalDpiX() * 210 / 25 + 60);
    resize(std::min(width, screen.width()), screen.height() * 9 / 10);
}

WebKitPrintPreview::~WebKitPrintPreview() = default;

bool WebKitPrintPreview::makePages()
{
    // Deleting a child widget takes it out of the layout; m_recent is cleared because it points at
    // the deleted pages.
    for (Page *page : m_pages)
        delete page;
    m_pages.clear();
    m_recent.clear();
    m_document.reset();
    // The temporary directory could not be made, so there is nowhere to write the PDF.
    if (!m_dir.isValid())
        return false;
    const QString pdf = m_dir.filePath(QStringLiteral("preview.pdf"));
    // The callback blocks until WebKit has written the file.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool printed = m_printToPdf(pdf, m_printer.pageLayout());
    QApplication::restoreOverrideCursor();
    if (!printed)
        return false;
    m_document = Poppler::Document::load(pdf);
    // A file that cannot be opened, is locked or has no pages gives no preview.
    if (!m_document || m_document->isLocked() || m_document->numPages() < 1) {
        m_document.reset();
        return false;
    }
    m_document->setRenderHint(Poppler::Document::Antialiasing);
    m_document->setRenderHint(Poppler::Document::TextAntialiasing);
    // Only the pages' sizes now; their pictures come when they are looked at.
    for (int i = 0; i < m_document->numPages(); ++i) {
        const std::unique_ptr<Poppler::Page> page = m_document->page(i);
        auto *widget = new Page(this, i, page ? page->pageSizeF() : QSizeF(595, 842));
        m_layout->addWidget(widget);
        m_pages.push_back(widget);
    }
    m_count->setText(QStringLiteral("共 %1 页").arg(m_pages.size()));
    // Gives the new pages their sizes at the current zoom and sizes the column to them.
    setZoom(m_zoom);
    return true;
}

int WebKitPrintPreview::pageCount() const
{
    return int(m_pages.size());
}

int WebKitPrintPreview::picturesHeld() const
{
    return int(std::count_if(m_pages.begin(), m_pages.end(), [](const Page *p) { return p->holdsPicture(); }));
}

QImage WebKitPrintPreview::picture(int index, const QSize &size)
{
    if (!m_document)
        return {};
    const std::unique_ptr<Poppler::Page> page = m_document->page(index);
    if (!page)
        return {};
    const QSizeF points = page->pageSizeF();
    // Poppler takes a resolution per axis: 793 pixels over 595 points is 72 * 793 / 595, about 96
    // dpi.
    QImage image = page->renderToImage(72.0 * size.width() / points.width(), 72.0 * size.height() / points.height());
    // This page is the latest drawn; the oldest beyond the few kept give their pictures back.
    Page *drawn = m_pages[std::size_t(index)];
    // An earlier entry for this page is removed so that each page appears once.
    m_recent.erase(std::remove(m_recent.begin(), m_recent.end(), drawn), m_recent.end());
    m_recent.push_back(drawn);
    // A page that gives its picture back stays in the column and renders again when it is next
    // painted.
    while (m_recent.size() > std::size_t(PicturesKept)) {
        m_recent.front()->dropPicture();
        m_recent.pop_front();
    }
    return image;
}

void WebKitPrintPreview::setZoom(double zoom)
{
    // Steps of 1.25 from 1 reach about 3.81 after six zooms in; the seventh is held at 4.
    m_zoom = std::clamp(zoom, 0.25, 4.0);
    for (Page *page : m_pages) {
        page->dropPicture();
        page->fit(m_zoom);
    }
    m_recent.clear();
    // The scroll area does not resize the column, so it must take the new size of its pages
    // itself.
    m_column->adjustSize();
}

void WebKitPrintPreview::pageSetup()
{
    QPageSetupDialog dialog(&m_printer, this);
    // makePages has already removed the old pages, so a failed reprint leaves nothing to show and
    // the dialog closes.
    if (dialog.exec() == QDialog::Accepted && !makePages())
        reject();
}
