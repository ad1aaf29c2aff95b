#pragma once
#include <QString>
#include <QStringList>

class Dialogs;
class WebView;

// The ten user-defined guide entries kept in CUSTOM.dat. A slot's only state in memory is the
// caption of its menu item, which the panel keeps: these functions take the caption and give
// back the caption the item should show afterwards.
class CustomSlots
{
public:
    static constexpr int Count = 10;

    CustomSlots(const QString &programDir, WebView &webView, Dialogs &dialogs);

    // The captions of slots 1 to 10 at start: the stored title, or the slot's number.
    QStringList loadCaptions() const;

    // A slot whose caption is still its number has not been defined yet.
    static bool isDefined(int n, const QString &caption);

    // Slot n chosen from its menu item: a defined slot opens its stored address, an undefined one
    // asks for a title and an address and stores them. Returns the item's new caption.
    QString choose(int n, const QString &caption);

private:
    void open(int n);
    QString define(int n, const QString &caption);

    QString m_programDir;
    WebView &m_webView;
    Dialogs &m_dialogs;
};
