#pragma once
#include "panel/SkinPalette.h"

#include <QPointF>
#include <QWidget>

struct AppServices;
class PanelLabel;
class PanelMenus;
class PictureBox;
class WebView;

// The skinned launcher panel (object name Form1). Owned by the browser window.
class LauncherPanel : public QWidget
{
    Q_OBJECT
public:
    // Dragging the panel by its background or its title: the grabbed point stays under the pointer.
    struct DragState
    {
        short DragOn = 0;  // -1 while a drag is under way
        float GrabX = 0;   // twips, in the coordinates of the object pressed
        float GrabY = 0;
        float NewLeft = 0; // twips, the position of the last move step
        float NewTop = 0;
    };

    LauncherPanel(const AppServices &services, WebView &webView, QWidget *owner = nullptr);

    // Places the panel, loads the custom slot titles and shows it.
    void load();
    const SkinPalette &skin() const { return m_skin; }
    PanelMenus &menus() const { return *m_menus; }
    const DragState &drag() const { return m_drag; }

signals:
    // The panel was closed, for whatever reason: the quit protocol starts.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void createControls();
    void connectControls();
    template <class Control>
    void showHoverAndNormal(Control *control, PictureBox *button);

    void startDrag(Qt::MouseButton button, QPointF pos);
    void moveStep(QPointF pos);
    void endDrag();
    void popUp(PictureBox *button, const QString &menuName);
    void openAboutPage();
    void minimise();
    void showVersion();

    const AppServices &m_services;
    WebView &m_webView;
    SkinPalette m_skin;
    DragState m_drag;
    PanelMenus *m_menus = nullptr;

    PictureBox *m_command1 = nullptr, *m_command2 = nullptr, *m_command3 = nullptr;
    PictureBox *m_command4 = nullptr, *m_command5 = nullptr, *m_popInfo = nullptr;
    PictureBox *m_image5 = nullptr;
    QList<PictureBox *> m_icons;
    PanelLabel *m_label1 = nullptr, *m_label2 = nullptr, *m_label3 = nullptr, *m_label4 = nullptr;
    PanelLabel *m_label5 = nullptr, *m_label6 = nullptr, *m_label7 = nullptr;
};
