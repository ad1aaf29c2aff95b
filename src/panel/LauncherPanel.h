#pragma once
#include "skin/SkinPalette.h"

#include <QPoint>
#include <QPointF>
#include <QWidget>

struct AppServices;
class PanelControl;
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
        bool dragging = false;
        float grabX = 0;   // twips, in the coordinates of the object pressed
        float grabY = 0;
        float newLeft = 0; // twips, the position of the last move step
        float newTop = 0;
        QPoint from;       // the panel's place when the drag began
    };

    LauncherPanel(const AppServices &services, WebView &webView, QWidget *owner = nullptr);

    // Places the panel, loads the custom slot titles and shows it.
    void load();
    const SkinPalette &skin() const { return m_skin; }
    PanelMenus &menus() const { return *m_menus; }
    const DragState &drag() const { return m_drag; }
    // The keyboard comes to the panel (F6 from its owner): shown, in front, active, and the
    // focus on the button that had it last, the guide button at first.
    void takeKeyboard();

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
    void connectKeyboard();
    void showHoverAndNormal(PanelControl *control, PictureBox *button);

    void startDrag(Qt::MouseButton button, QPointF pos);
    void moveStep(QPointF pos);
    void endDrag();
    void popUp(PictureBox *button, const QString &menuName);
    void popUpFromKeyboard(PictureBox *button, const QString &menuName);
    void openAboutPage();
    void minimise();
    void showVersion();

    const AppServices &m_services;
    WebView &m_webView;
    SkinPalette m_skin;
    DragState m_drag;
    PanelMenus *m_menus = nullptr;

    // The picture buttons and the caption labels over them.
    PictureBox *m_guideButton = nullptr, *m_downloadButton = nullptr, *m_radioButton = nullptr;
    PictureBox *m_aboutButton = nullptr, *m_minimiseButton = nullptr, *m_sitesButton = nullptr;
    PanelLabel *m_guideLabel = nullptr, *m_downloadLabel = nullptr, *m_radioLabel = nullptr;
    PanelLabel *m_aboutLabel = nullptr, *m_minimiseLabel = nullptr, *m_sitesLabel = nullptr;
    PanelLabel *m_titleLabel = nullptr; // drags the panel
    PictureBox *m_rightFrame = nullptr; // its height sets the panel's
    QList<PictureBox *> m_icons;
};
