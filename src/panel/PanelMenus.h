#pragma once
#include "guides/CustomSlots.h"
#include "guides/GuideChooser.h"

#include <QHash>
#include <QObject>

struct AppServices;
struct MenuItem;
class QAction;
class QMenu;
class QWidget;
class WebView;

// The panel's four pop-up menus, built from the menu tree. Each entry's action is connected to
// what it does as it is built: a guide entry, a custom slot or a site.
class Listings;

class PanelMenus : public QObject
{
    Q_OBJECT
public:
    PanelMenus(const AppServices &services, WebView &webView, QWidget *owner);

    // A top-level menu or submenu by control name, or nullptr.
    QMenu *menu(const QString &name) const;
    // The action of an entry, separator or submenu by control name, or nullptr.
    QAction *action(const QString &name) const;

    QString caption(const QString &name) const;

    // Puts the stored titles on the ten custom slot items.
    void loadCustomCaptions();

private:
    void connectEntry(QAction *action, const MenuItem &item);
    void openSite(const QString &address);
    void chooseGuide(const GuideEntry &entry);

    WebView &m_webView;
    GuideChooser m_guides;
    CustomSlots m_customSlots;
    Listings *m_listings; // none in tests without a guide
    QHash<QString, QMenu *> m_menus;
    QHash<QString, QAction *> m_actions;
    QHash<int, QAction *> m_customSlotActions; // by slot number
};
