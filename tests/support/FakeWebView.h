#pragma once
#include "web/WebView.h"
#include "platform/Failure.h"

#include <QStringList>
#include <QWidget>
#include <QPointer>
#include <optional>

// Records what the program asks of the web view; can be told to refuse.
class FakeWebView final : public WebView
{
public:
    explicit FakeWebView(QWidget *parent = nullptr) : WebView(parent), m_widget(new QWidget(parent))
    {
        // The control widget carries the name the program gives its web control, so a lookup by
        // that name finds it.
        m_widget->setObjectName(QStringLiteral("WebBrowser1"));
    }

    void Navigate(const QString &address) override
    {
        // A refused navigation throws before it is recorded, so `navigations` lists only the
        // accepted addresses.
        if (refuse)
            throw *refuse;
        navigations << address;
    }
    void GoBack() override { calls << QStringLiteral("GoBack"); }
    void GoForward() override { calls << QStringLiteral("GoForward"); }
    void Stop() override { calls << QStringLiteral("Stop"); }
    void Refresh() override { calls << QStringLiteral("Refresh"); }
    void ExecWB(int command, int option) override
    {
        // The command is recorded before a refusal throws, so refused commands still show up in
        // `calls`.
        calls << QStringLiteral("ExecWB %1 %2").arg(command).arg(option);
        if (refuseCommands)
            throw *refuseCommands;
    }
    QString LocationName() const override { return name; }
    QString LocationURL() const override { return url; }
    bool Busy() const override { return busy; }
    QWidget *widget() override { return m_widget; }
    double zoomFactor() const override { return zoom; }
    void setZoomFactor(double factor) override { zoom = factor; }

    void setBusy(bool b)
    {
        busy = b;
        emit busyChanged(b);
    }
    void complete(const QString &newUrl)
    {
        // The url is set before the signal, so handlers that call LocationURL see the new address.
        url = newUrl;
        emit NavigateComplete2();
    }

    QStringList navigations;
    QStringList calls;
    QString name;
    QString url;
    bool busy = false;
    double zoom = 1.0;
    std::optional<Failure> refuse;
    std::optional<Failure> refuseCommands;

private:
    // QPointer goes null if the widget's parent deletes the widget first, so widget() then returns
    // null and does not dangle.
    QPointer<QWidget> m_widget;
};
