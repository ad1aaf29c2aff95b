#include "panel/PanelMenus.h"

#include "web/WebView.h"
#include "guides/GuideCatalogue.h"
#include "listings/Listings.h"
#include "panel/MenuTree.h"
#include "platform/AppServices.h"
#include "platform/Failure.h"

#include <QMenu>

using namespace Qt::StringLiterals;

namespace {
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
      m_customSlots(services.programDir, webView, services.dialogs),
      m_listings(services.listings)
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
            connectEntry(action, item);
        }
        action->setObjectName(item.name);
        m_actions.insert(item.name, action);
    }
}

void PanelMenus::connectEntry(QAction *action, const MenuItem &item)
{
    switch (item.action) {
    case MenuItem::Guide: {
        const GuideEntry *entry = GuideCatalogue::find(item.name);
        if (!entry)
            qFatal("menu item %s has no guide entry", qPrintable(item.name));
        connect(action, &QAction::triggered, this, [this, entry] { chooseGuide(*entry); });
        break;
    }
    case MenuItem::CustomSlot:
        m_customSlotActions.insert(item.slot, action);
        connect(action, &QAction::triggered, this, [this, action, slot = item.slot] {
            action->setText(menuText(m_customSlots.choose(slot, captionOf(action->text()))));
        });
        break;
    case MenuItem::Site:
        connect(action, &QAction::triggered, this, [this, address = item.address] { openSite(address); });
        break;
    case MenuItem::None:
        break;
    }
}

void PanelMenus::chooseGuide(const GuideEntry &entry)
{
    // With a guide that knows the entry's channel, its own page for the guide day, headed by a
    // link to the station's page; otherwise the station's page as ever.
    if (m_listings) {
        QString station;
        if (!failureOf([&] { station = m_guides.address(entry); })) {
            const QUrl local = m_listings->localPageFor(entry.controlName, station);
            if (!local.isEmpty()) {
                // The program's own address: nothing to refuse.
                (void)failureOf([&] { m_webView.Navigate(local.toString(QUrl::FullyEncoded)); });
                return;
            }
        }
    }
    m_guides.choose(entry);
}

void PanelMenus::openSite(const QString &address)
{
    // Ignored on purpose: site entries report nothing of their own, and the page stays as it was.
    (void)failureOf([&] { m_webView.Navigate(address); });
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

void PanelMenus::loadCustomCaptions()
{
    const QStringList captions = m_customSlots.loadCaptions();
    for (int n = 1; n <= captions.size(); ++n) {
        if (QAction *action = m_customSlotActions.value(n))
            action->setText(menuText(captions[n - 1]));
    }
}
