#pragma once
#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>

class QKeyEvent;
class QWidget;
typedef struct _GtkWidget GtkWidget;
typedef struct _GdkEventKey GdkEventKey;
typedef struct _XDisplay Display;

// The embedder of the page's GtkPlug. GTK treats an embedded window as active and focused only
// when its embedder says so over XEmbed, and its input method (XIM, fcitx, ibus) follows that:
// without it the page never activates an input method. The X input focus stays with Qt's
// window, as XEmbed has it; keys reach the page through this class when the page has Qt's focus,
// and the X server's keys that land in the page while Qt's focus is elsewhere go back to Qt.
class PageEmbedder final : public QObject, public QAbstractNativeEventFilter
{
public:
    PageEmbedder(GtkWidget *plug, QWidget *container);
    ~PageEmbedder() override;

    bool pageHasFocus() const;

protected:
    bool eventFilter(QObject *, QEvent *event) override;
    // What the plug asks of its embedder: the focus (a click into the page), or the next or
    // previous of Qt's widgets (Tab past the page's last field).
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override;

private:
    unsigned long plugParent() const;
    void send(long message, long detail = 0);
    void sendFocusChange(bool in);
    void moveFocusOut(bool forward);
    void forwardKey(const QKeyEvent &key);
    static int onGtkKey(GtkWidget *, GdkEventKey *key, void *self);
    void returnKeyToQt(const GdkEventKey &key);

    GtkWidget *m_plug;
    QPointer<QWidget> m_container;
    Display *m_display = nullptr;
    unsigned long m_plugId = 0; // the plug's X window
    unsigned long m_xembed = 0; // the _XEMBED atom
};
