#pragma once
#include <QObject>
#include <QPointer>

class QWidget;

// An owned top-level window (the launcher panel of the browser window) follows its owner: in front
// of it whatever the user clicks, hidden while the owner is minimised and shown again when it comes
// back, unless the user minimised the owned window itself; it keeps a taskbar entry of its own.
// Under X11 the window manager learns the owner from WM_TRANSIENT_FOR, which Qt writes only for
// dialog-like windows and drops again at every show; so it is written each time the window is
// mapped or comes back to normal.
class OwnedWindow : public QObject
{
    Q_OBJECT
public:
    // Links the two for the owned window's life; the link belongs to the owned window.
    static OwnedWindow *attach(QWidget *owned, QWidget *owner);
    // Minimises the owned window alone: a window manager iconifies a transient window's owner with it.
    static void minimise(QWidget *owned);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    OwnedWindow(QWidget *owned, QWidget *owner);
    void writeOwner();
    void followOwnersState();
    void keepInFront();

    QWidget *m_owned;
    QPointer<QWidget> m_owner;
    bool m_hiddenWithOwner = false;
};
