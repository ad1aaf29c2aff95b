#pragma once
#include <QWidget>

class QLabel;
class QPushButton;
class QTimer;

// The start-up picture (object name Splash): top-most, version caption, gone on the sixth tick.
class SplashWindow : public QWidget
{
    Q_OBJECT
public:
    explicit SplashWindow(QWidget *parent = nullptr);

    // Version caption, tick count reset, top-most, centred on the screen.
    void load();
    qint16 ticks() const { return m_ticks; }
    // One tick of Timer1: closes the splash when five ticks have passed.
    void tick();

    // "正在启动,稍候....当前版本：" then major "." minor and revision run together.
    static QString versionCaption(int major, int minor, int revision);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *m_picture;       // Image1
    QLabel *m_welcome;       // Label1
    QLabel *m_version;       // Label2
    QPushButton *m_closeButton; // Command1
    QTimer *m_timer;         // Timer1
    qint16 m_ticks = 0;
};
