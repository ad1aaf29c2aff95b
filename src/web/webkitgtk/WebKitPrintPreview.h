#pragma once
#include <QDialog>
#include <QPageLayout>
#include <QString>
#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QPrinter;
class QScrollArea;
class QToolBar;
class QVBoxLayout;
namespace Poppler { class Document; }

// The print preview of a WebKit page: WebKit prints the page into a PDF file (a busy cursor
// meanwhile), and the dialog shows that file's pages in a scrolling column. A page is drawn into
// a picture only when it comes into view, and only the few pages looked at last keep theirs, so
// a long page opens as fast as a short one and holds little; the file and the pictures go with
// the dialog.
class WebKitPrintPreview : public QDialog
{
    Q_OBJECT
public:
    // Writes the page into the PDF file at path on the given paper; false when it could not.
    using PrintToPdf = std::function<bool(const QString &path, const QPageLayout &layout)>;

    WebKitPrintPreview(QPrinter &printer, QWidget *parent, PrintToPdf printToPdf, std::function<void()> print);
    ~WebKitPrintPreview() override;

    // Prints the page on the printer's paper and lays out its pages; false when it could not.
    bool makePages();
    int pageCount() const;
    // How many pages hold a picture now.
    int picturesHeld() const;
    // The most pages that keep a picture at once.
    static constexpr int PicturesKept = 6;

Q_SIGNALS:
    // A page has been drawn on the screen (the first one: the preview is there).
    void pageShown(int index);

private:
    class Page;
    QImage picture(int index, const QSize &size);
    void setZoom(double zoom);
    void pageSetup();

    QPrinter &m_printer;
    PrintToPdf m_printToPdf;
    std::function<void()> m_print;
    QTemporaryDir m_dir;
    std::unique_ptr<Poppler::Document> m_document;
    std::vector<Page *> m_pages;
    std::deque<Page *> m_recent; // pages holding a picture, the latest drawn last
    double m_zoom = 1.0;         // 1: a page as wide as it is on paper at the screen's resolution
    QToolBar *m_tools;
    QLabel *m_count;
    QScrollArea *m_scroll;
    QWidget *m_column;
    QVBoxLayout *m_layout;
};
