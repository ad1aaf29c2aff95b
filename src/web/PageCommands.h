#pragma once
#include "web/WebView.h"

#include <QString>

#include <functional>
#include <memory>

class QPrinter;

// The commands of ExecWB, the same under every engine: saving the page under a clean name in the
// user's documents folder, printing through Qt's print dialog (one at a time, modal to the
// browser window), the print preview, page setup kept for the next print, and finding text. The
// engine does only the part that touches the page.
class PageCommands
{
public:
    // What the engine does for the commands.
    class Page
    {
    public:
        virtual ~Page() = default;
        virtual void edit(WebView::Command command) = 0; // Cut, Copy or Paste
        // The kinds of file the page can be saved as, for the save dialog's filter.
        virtual QString saveFormats() const = 0;
        virtual void save(const QString &path) = 0;
        virtual void print(QPrinter &printer) = 0;
        // Shows the preview of the page on the printer's paper, whose print command runs print;
        // false when it could not be made.
        virtual bool preview(QPrinter &printer, const std::function<void()> &print) = 0;
        // again: the same text as the last time, to be found further on.
        virtual void find(const QString &text, bool again) = 0;
    };

    PageCommands(WebView &view, Page &page);
    ~PageCommands();

    // Throws Failure for a command it does not know or could not carry out.
    void exec(int command, int option);

    // The page's title as a file name: without the characters file systems refuse.
    static QString saveName(const QString &title);

private:
    QPrinter &printer();
    QWidget *dialogParent() const;
    void saveAs();
    void print(bool promptUser);
    void printPreview();
    void pageSetup();
    void find();

    WebView &m_view;
    Page &m_page;
    std::unique_ptr<QPrinter> m_printer; // page setup kept for the next print and preview
    bool m_printing = false;             // the print dialog is up
    QString m_lastFind;
};
