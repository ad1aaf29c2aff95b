/*
 * Answers the engine's questions about a page's navigations and downloads; allows records whether
 * the navigation under way came from the user, which allowsDownload reads later.
 */
#include "web/PagePolicy.h"

#include "web/WebView.h"
#include "listings/pages/OwnScheme.h"

#include <QTimer>

bool PagePolicy::allows(const Navigation &navigation)
{
    if (m_view.isOwnAction(navigation.target)) {
        if (navigation.from.scheme() == OwnScheme && navigation.linkClick && navigation.userGesture)
            QTimer::singleShot(0, &m_view, [view = &m_view, target = navigation.target] {
                Q_EMIT view->ownActionRequested(target);
            });
        return false;
    }
    // A redirect belongs to the navigation that led to it.
    if (!navigation.redirect)
        m_userAction = m_programNavigation || navigation.userGesture;
    // Cleared on every navigation, so one Navigate vouches only for the next one.
    m_programNavigation = false;
    return true;
}

bool PagePolicy::allowsNewWindow(const QUrl &target, bool userGesture)
{
    return userGesture && (target.scheme() == u"http" || target.scheme() == u"https") && !target.host().isEmpty();
}

bool PagePolicy::allowsDownload()
{
    if (m_userAction)
        return true;
    Q_EMIT m_view.statusMessage(QStringLiteral("已阻止网页自行开始的下载。"));
    return false;
}
