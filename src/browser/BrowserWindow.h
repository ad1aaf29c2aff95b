#pragma once
#include <QMainWindow>
#include <QPointer>

#include "panel/LauncherPanel.h"

struct AppServices;
class AddressRow;
class BrowserStatusBar;
class PageZoom;
class WebView;

class QLineEdit;
class QTimer;

// The program's browser window (object name Browser): address row, web view, status bar and
// menu bar, its keys and layout. Its close box only minimises it; it really closes once the quit
// mark "Quit" stands in its hidden text box Text1.
class BrowserWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit BrowserWindow(const AppServices &services, QWidget *parent = nullptr);
    ~BrowserWindow() override;

    // The opening steps: maximise, load and own the panel, welcome page, place the view, caption.
    void load();

    WebView &webView() const { return *m_webView; }
    LauncherPanel *panel() const { return m_panel; }
    QString quitMark() const;
    void setQuitMark(const QString &text);

    // Brings the window up from wherever it is and opens one of the program's own pages there.
    void showOwnPage(const QUrl &page);

    // Triggers the menu command of this control name, a hidden one too.
    void runCommand(const QString &name);
    // The 500 ms tick: title, date and time, caption, busy mark.
    void refreshStatus();
    // The layout of every resize and state change.
    void layoutControls();

signals:
    // The exit command has written the quit mark: end the program at once.
    void exitRequested();
    // The date entry window is asked for, with this window as its owner.
    void dateEntryRequested();
    // The quit mark let the window close; the splash goes with it.
    void closingForGood();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void createTimers();
    void createKeyboard();
    void navigateTo(const QString &address);
    void placeWebViewAtOpening();
    void askForAddress();
    void startDemo();
    void togglePanel();
    void onPanelClosed();

    const AppServices &m_services;
    QWidget *m_client;
    AddressRow *m_addressRow;
    WebView *m_webView;
    BrowserStatusBar *m_statusBar;
    PageZoom *m_zoom;
    QLineEdit *m_quitMark;   // Text1
    QTimer *m_statusTimer;   // Timer1
    QTimer *m_repaintTimer;  // Timer2
    QPointer<LauncherPanel> m_panel;
};
