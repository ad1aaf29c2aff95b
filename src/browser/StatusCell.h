#pragma once
#include <QLabel>

// A panel of the browser window's status bar: a double-click and a right-click are its signals;
// with the focus on it, Enter stands for the double-click.
class StatusCell : public QLabel
{
    Q_OBJECT
public:
    StatusCell(const QString &objectName, QWidget *parent);

signals:
    void doubleClicked();
    void menuRequested(const QPoint &globalPos);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
