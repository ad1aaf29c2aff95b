#pragma once
#include "guides/CustomSlots.h"
#include "guides/GuideChooser.h"

#include <QHash>
#include <QObject>

struct AppServices;
class QAction;
class QMenu;
class QWidget;
class WebView;

// The panel's four pop-up menus, built from the menu tree. A choice dispatches on the chosen
// action's object name: guide entry, custom slot or site.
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
    void setCaption(const QString &name, const QString &caption);

    // Puts the stored titles on the ten custom slot items.
    void loadCustomCaptions();

private:
    void choose(const QString &name);
    void chooseCustomSlot(int n);

    WebView &m_webView;
    GuideChooser m_guides;
    CustomSlots m_customSlots;
    QHash<QString, QMenu *> m_menus;
    QHash<QString, QAction *> m_actions;
};
