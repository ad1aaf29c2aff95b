#pragma once
#include <QMainWindow>
#include <QDateTime>
#include <QPointer>

#include "panel/LauncherPanel.h"

struct AppServices;
class WebView;

class GoButton;
class QLabel;
class QLineEdit;
class QMenu;
class QStatusBar;
class QTimer;

// The program's browser window (object name Browser): address row, web view, status bar and
// menu bar. Its close box only minimises it; it really closes once the quit mark "Quit" stands
// in its hidden text box Text1.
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

    // "yyyy 年 m月 d日  " then the time as "上午 9:04:05" / "下午 3:04:05".
    static QString statusDateTime(const QDateTime &when);
    // Panel 3's text for a guide day other than today: "节目日期：12月13日 星期日".
    static QString guideDayText(const QDate &day);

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
    void createMenus();
    void createStatusMenu();
    void createGuideMenu();
    void showGuideStatus(const QString &text);
    void showGuideDay();
    void chooseOtherDate();
    void navigateTo(const QString &address);
    void placeWebViewAtOpening();
    void fixStatusCellHeights();
    void askForAddress();
    void startDemo();
    void togglePanel();
    void printPreview();
    void onPanelClosed();
    void popUpStatusMenu(const QPoint &globalPos);
    void createKeyboard();

    const AppServices &m_services;
    QWidget *m_client;
    WebView *m_webView;
    QLineEdit *m_address;    // Text2
    GoButton *m_goButton;    // Label1 over Image1
    QStatusBar *m_statusBar; // StatusBar1
    QLabel *m_statusCells[3]; // Panel1 to Panel3
    QMenu *m_statusMenu;     // the status bar's right-click menu
    QLineEdit *m_quitMark;   // Text1
    QTimer *m_statusTimer;   // Timer1
    QTimer *m_repaintTimer;  // Timer2
    QPointer<LauncherPanel> m_panel;
    QString m_guideStatus;   // the guide update's progress or outcome, shown in Panel1 a while
    QDateTime m_guideStatusUntil;
};
