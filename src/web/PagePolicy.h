#pragma once
#include <QUrl>

class WebView;

// What a page may make the view do, the same under every engine: it never loads an address of
// the program's actions, and only a user's click on one in an own page hands it to the program; a
// request for a new window opens in this one only on a click and only for a web address (http,
// https), so that a page cannot show local files that way; a download is allowed only when the
// user asked for it (an address the program opened, or a click or key press in the page).
class PagePolicy
{
public:
    // A navigation the engine is about to make in the page.
    struct Navigation
    {
        QUrl target;
        QUrl from;        // the address of the page shown
        bool userGesture; // a click or key press in the page set it off
        bool linkClick;
        bool redirect;    // the server sent the page's load on to the target
    };

    explicit PagePolicy(WebView &view) : m_view(view) {}

    // Whether the engine may load the target.
    bool allows(const Navigation &navigation);
    // A page asks for a new window: whether the target may open in this one (else nowhere).
    static bool allowsNewWindow(const QUrl &target, bool userGesture);
    // The program's Navigate: what it loads the user asked for.
    void programNavigates() { m_programNavigation = true; }
    // Whether the navigation under way may download what it reaches; says on the status bar
    // when it may not.
    bool allowsDownload();

private:
    WebView &m_view;
    bool m_programNavigation = false; // Navigate came, the engine has not asked about it yet
    bool m_userAction = false;        // the navigation under way came from the user
};
