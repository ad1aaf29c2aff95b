/*
 * Carries out the browser commands of one web view on its Page. Dialogs are parented to the view's
 * widget. One QPrinter is made on first use and kept, so page setup choices carry over to print
 * and preview. The last search text is remembered between Find commands.
 */
#include "web/PageCommands.h"

#include "web/CommandFailure.h"
#include "platform/Failure.h"
#include "platform/UserFolder.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QScopeGuard>

PageCommands::PageCommands(WebView &view, Page &page) : m_view(view), m_page(page) {}

PageCommands::~PageCommands() = default;

void PageCommands::exec(int command, int option)
{
    // Cut, Copy and Paste go to the page unchanged; any command not listed throws Failure with
    // CommandFailure.
    switch (command) {
    case WebView::SaveAs: saveAs(); return;
    case WebView::Print: print(option == WebView::PromptUser); return;
    case WebView::PrintPreview: printPreview(); return;
    case WebView::PageSetup: pageSetup(); return;
    case WebView::Cut:
    case WebView::Copy:
    case WebView::Paste: m_page.edit(WebView::Command(command)); return;
    case WebView::Find: find(); return;
    default:
        throw Failure{CommandFailure, QStringLiteral("不支持的命令：%1").arg(command)};
    }
}

QString PageCommands::saveName(const QString &title)
{
    QString name = title.trimmed();
    // Characters forbidden in file names become underscores, so "a/b: c?" becomes "a_b_ c_"; an
    // empty or blank title gives "page".
    name.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")), QStringLiteral("_"));
    return name.isEmpty() ? QStringLiteral("page") : name;
}

QWidget *PageCommands::dialogParent() const
{
    return m_view.widget();
}

QPrinter &PageCommands::printer()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

void PageCommands::saveAs()
{
    const QString dir = userFolder(QStandardPaths::DocumentsLocation);
    const QString path = QFileDialog::getSaveFileName(dialogParent(), QStringLiteral("保存网页"),
                                                      dir + u'/' + saveName(m_view.LocationName()) + QStringLiteral(".mhtml"),
                                                      m_page.saveFormats());
    if (!path.isEmpty())
        m_page.save(path);
}

void PageCommands::print(bool promptUser)
{
    // One print at a time: a second command while the dialog is up does nothing.
    if (m_printing)
        return;
    m_printing = true;
    // Clears the printing flag on every way out, including a cancelled dialog.
    const auto done = qScopeGuard([this] { m_printing = false; });
    if (promptUser) {
        // Qt's dialog, in the program's language and modal to the browser window; the engine gets
        // its choices and shows no dialog of its own.
        QWidget *parent = dialogParent();
        QPrintDialog dialog(&printer(), parent ? parent->window() : nullptr);
        dialog.setWindowTitle(QStringLiteral("打印"));
        dialog.setWindowModality(Qt::ApplicationModal);
        // A cancelled dialog prints nothing; without a prompt the page prints with the printer's
        // current settings.
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    m_page.print(printer());
}

void PageCommands::printPreview()
{
    // The preview's print action reopens the print dialog; a false result from the page becomes a
    // CommandFailure.
    if (!m_page.preview(printer(), [this] { print(true); }))
        throw Failure{CommandFailure, QStringLiteral("无法为此网页生成打印预览。")};
}

void PageCommands::pageSetup()
{
    QPageSetupDialog dialog(&printer(), dialogParent());
    dialog.exec();
}

void PageCommands::find()
{
    bool ok = false;
    const QString text = QInputDialog::getText(dialogParent(), QStringLiteral("查找"), QStringLiteral("查找内容："),
                                               QLineEdit::Normal, m_lastFind, &ok);
    // Cancelling or entering nothing leaves the remembered text unchanged.
    if (!ok || text.isEmpty())
        return;
    // std::exchange stores the new text and returns the old one, so the flag is true when the same
    // text is searched again.
    m_page.find(text, text == std::exchange(m_lastFind, text));
}
