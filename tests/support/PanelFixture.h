/*
 * Builds a LauncherPanel over the fake services, with a web view of its own, then drives it by
 * sending made-up mouse events straight to named controls. pictureOf reads back which skin picture
 * a picture button shows. load() must run before control, send or pictureOf, because each of them
 * uses `panel`.
 */
#pragma once
#include "panel/LauncherPanel.h"
#include "panel/PictureBox.h"
#include "support/FakeServices.h"
#include "support/TempProgramDir.h"

#include <QApplication>
#include <QMouseEvent>
#include <QtTest>
#include <memory>

// A loaded panel over fakes, and mouse events delivered straight to a control.
struct PanelFixture
{
    TempProgramDir dir;
    FakeServiceSet fakes;
    // This is declared after dir and fakes, so both exist when the services are built from them.
    AppServices services = fakes.services(dir.path());
    FakeWebView web;
    std::unique_ptr<LauncherPanel> panel;

    void load()
    {
        panel = std::make_unique<LauncherPanel>(services, web);
        panel->load();
    }

    QWidget *control(const QString &name) const
    {
        // "Form1" names the panel itself, not a child control.
        if (name == u"Form1")
            return panel.get();
        auto *w = panel->findChild<QWidget *>(name);
        // A missing name ends the test at once, rather than returning null.
        if (!w)
            qFatal("no control %s", qPrintable(name));
        return w;
    }

    // Pixel positions in the control's own coordinates.
    void send(const QString &name, QEvent::Type type, QPointF pos = {3, 3}, Qt::MouseButton button = Qt::LeftButton)
    {
        QWidget *w = control(name);
        // Only press and double-click hold the button. For a left press, buttons is LeftButton;
        // for a release, it is NoButton, since the button is already up.
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick
            ? Qt::MouseButtons(button) : Qt::NoButton;
        QMouseEvent event(type, pos, w->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                          Qt::NoModifier);
        // sendEvent delivers the event right away, so its effects are visible when send returns.
        QApplication::sendEvent(w, &event);
    }
    void press(const QString &name, QPointF pos = {3, 3}, Qt::MouseButton b = Qt::LeftButton)
    {
        send(name, QEvent::MouseButtonPress, pos, b);
    }
    void release(const QString &name, QPointF pos = {3, 3}, Qt::MouseButton b = Qt::LeftButton)
    {
        send(name, QEvent::MouseButtonRelease, pos, b);
    }
    void move(const QString &name, QPointF pos = {3, 3}) { send(name, QEvent::MouseMove, pos); }
    void click(const QString &name, Qt::MouseButton b = Qt::LeftButton)
    {
        press(name, {3, 3}, b);
        release(name, {3, 3}, b);
    }

    // Which palette picture a picture button shows: "a", "b", "c", or "-" for anything else.
    QString pictureOf(const QString &button) const
    {
        // Pictures are compared by cache key, so only the palette's own pixmaps, or copies sharing
        // them, match. An equal-looking but separate image gives "-".
        const qint64 key = static_cast<PictureBox *>(control(button))->picture().cacheKey();
        const SkinPalette &skin = panel->skin();
        return key == skin.normal().cacheKey() ? QStringLiteral("a") : key == skin.hover().cacheKey() ? QStringLiteral("b")
             : key == skin.pressed().cacheKey() ? QStringLiteral("c") : QStringLiteral("-");
    }
};
