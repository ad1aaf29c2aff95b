#pragma once
#include <QObject>

class GoButton;
class QLineEdit;
class QWidget;
class SkinPalette;

// The browser window's address row: the address box (Text2) and 转 到 (Label1 over the go
// picture Image1), made on the window's client area at their design places. Enter in the box or
// a press of 转 到 asks to open what the box says.
class AddressRow : public QObject
{
    Q_OBJECT
public:
    explicit AddressRow(QWidget *client);

    QLineEdit *box() const { return m_box; }
    GoButton *goButton() const { return m_goButton; }
    // 转 到's three pictures, from the panel's skin once it exists.
    void setPictures(const SkinPalette &skin);
    // Pointer moves over the widget give the go picture its normal look again.
    void restoreGoPictureOnMovesOver(QWidget *widget);

    // The address of a completed navigation, shown from its start.
    void showAddress(const QString &address);
    // Ctrl+L: the keyboard to the box, its text selected.
    void takeKeyboard();
    // The box takes the client's width but the go picture's, which goes to the right edge;
    // false, and nothing moves, when the client is narrower than the go picture.
    bool fitWidth(int clientWidthTwips);

signals:
    void openRequested(const QString &address);

private:
    QLineEdit *m_box;
    GoButton *m_goButton;
};
