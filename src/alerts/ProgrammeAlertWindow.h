#pragma once
#include <QUrl>
#include <QWidget>

class QLabel;

// The program's own reminder window, for desktops without a notification service: the title
// (即将播出 or 错过的提醒), the programmes, 打开节目单 and 关闭. It appears near the panel and
// takes no focus from what the user is doing.
class ProgrammeAlertWindow : public QWidget
{
    Q_OBJECT
public:
    ProgrammeAlertWindow(const QString &title, const QString &text, const QUrl &page);

    // Below `anchor` (the panel), right-aligned with it, `offset` further down; inside the screen.
    void placeNear(const QRect &anchor, int offset);
    QUrl page() const { return m_page; }

signals:
    void openRequested(const QUrl &page);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QUrl m_page;
};
