#pragma once
#include "panel/SkinPalette.h"

#include <QWidget>

struct AppServices;
class WebView;

// The skinned launcher panel (object name Form1). Owned by the browser window.
class LauncherPanel : public QWidget
{
    Q_OBJECT
public:
    LauncherPanel(const AppServices &services, WebView &webView, QWidget *owner = nullptr);

    // Places the panel, loads the custom slot titles and shows it.
    void load();
    const SkinPalette &skin() const { return m_skin; }

signals:
    // The panel was closed, for whatever reason: the quit protocol starts.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    const AppServices &m_services;
    WebView &m_webView;
    SkinPalette m_skin;
};
