#include "panel/PanelMenus.h"

#include "browser/WebView.h"
#include "guides/GuideCatalogue.h"
#include "panel/MenuTree.h"
#include "panel/SiteDirectory.h"
#include "platform/AppServices.h"

#include <QMenu>

using namespace Qt::StringLiterals;

namespace {
const QString CustomPrefix = u"CUSTOM"_s;

// Menu texts take '&' as a mnemonic marker; captions are shown as they are.
QString menuText(const QString &caption)
{
    return QString(caption).replace(u'&', u"&&"_s);
}
QString captionOf(const QString &menuText)
{
    return QString(menuText).replace(u"&&"_s, u"&"_s);
}
} // namespace

PanelMenus::PanelMenus(const AppServices &services, WebView &webView, QWidget *owner)
    : QObject(owner),
      m_webView(webView),
      m_guides(services.programDir, webView, services.dialogs, services.guideDay),
      m_customSlots(services.programDir, webView, services.dialogs)
{
    setObjectName(u"PanelMenus"_s);
    QList<QMenu *> open; // open[d] is the submenu that items of depth d + 1 go into
    for (const MenuItem &item : MenuTree::items()) {
        open.resize(item.depth);
        QMenu *parentMenu = open.isEmpty() ? nullptr : open.last();
        QAction *action = nullptr;
        if (item.kind == MenuItem::Submenu) {
            auto *menu = parentMenu ? parentMenu->addMenu(menuText(item.caption))
                                    : new QMenu(menuText(item.caption), owner);
            menu->setObjectName(item.name);
            m_menus.insert(item.name, menu);
            open.append(menu);
            action = menu->menuAction();
        } else if (item.kind == MenuItem::Separator) {
            action = parentMenu->addSeparator();
        } else {
            action = parentMenu->addAction(menuText(item.caption));
            const QString name = item.name;
            connect(action, &QAction::triggered, this, [this, name] {
                // Nothing may leave a slot: Qt cannot carry an exception through its event loop.
                try {
                    choose(name);
                } catch (...) {
                }
            });
        }
        action->setObjectName(item.name);
        m_actions.insert(item.name, action);
    }
}

QMenu *PanelMenus::menu(const QString &name) const
{
    return m_menus.value(name, nullptr);
}

QAction *PanelMenus::action(const QString &name) const
{
    return m_actions.value(name, nullptr);
}

QString PanelMenus::caption(const QString &name) const
{
    const QAction *a = action(name);
    return a ? captionOf(a->text()) : QString();
}

void PanelMenus::setCaption(const QString &name, const QString &caption)
{
    if (QAction *a = action(name))
        a->setText(menuText(caption));
}

void PanelMenus::loadCustomCaptions()
{
    const QStringList captions = m_customSlots.loadCaptions();
    for (int n = 1; n <= captions.size(); ++n)
        setCaption(CustomPrefix + QString::number(n), captions[n - 1]);
}

void PanelMenus::choose(const QString &name)
{
    if (const GuideEntry *entry = GuideCatalogue::find(name)) {
        m_guides.choose(*entry);
        return;
    }
    if (name.startsWith(CustomPrefix)) {
        bool ok = false;
        const int n = name.mid(CustomPrefix.size()).toInt(&ok);
        if (ok && n >= 1 && n <= CustomSlots::Count)
            chooseCustomSlot(n);
        return;
    }
    const QString site = SiteDirectory::address(name);
    if (!site.isEmpty())
        m_webView.Navigate(site); // site entries catch nothing of their own
}

void PanelMenus::chooseCustomSlot(int n)
{
    const QString name = CustomPrefix + QString::number(n);
    setCaption(name, m_customSlots.choose(n, caption(name)));
}
