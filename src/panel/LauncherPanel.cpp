#include "panel/LauncherPanel.h"

#include "platform/AppServices.h"

#include <QCloseEvent>

// Placeholder until the panel is built: a plain window that reports its closing.
LauncherPanel::LauncherPanel(const AppServices &services, WebView &webView, QWidget *owner)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint), m_services(services), m_webView(webView)
{
    setObjectName(QStringLiteral("Form1"));
    resize(216, 267);
}

void LauncherPanel::load()
{
    show();
}

void LauncherPanel::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    emit closed();
}
