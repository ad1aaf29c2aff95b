#include "browser/AddressRow.h"

#include "browser/GoButton.h"
#include "platform/Twips.h"
#include "skin/Skin.h"

#include <QFocusEvent>
#include <QLineEdit>

#include <functional>

namespace {
// Design places and sizes, twips.
constexpr int GoPictureWidth = 1215;

// The address box: Tab brings the focus in without selecting the address, so that typing
// after a round of Tab adds to it; Ctrl+L selects it, as browsers do.
class AddressBox : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent *event) override
    {
        QLineEdit::focusInEvent(event);
        if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
            deselect();
    }
};

// Calls back on every mouse move over the widgets it watches; the moves go on to them.
class PointerMoves : public QObject
{
public:
    PointerMoves(QObject *parent, std::function<void()> moved) : QObject(parent), m_moved(std::move(moved)) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseMove)
            m_moved();
        return false;
    }

private:
    std::function<void()> m_moved;
};
} // namespace

AddressRow::AddressRow(QWidget *client) : QObject(client)
{
    m_box = new AddressBox(QStringLiteral("URL HERE"), client);
    m_box->setObjectName(QStringLiteral("Text2"));
    m_box->setFont(skin::songti(10.5));
    QPalette palette = m_box->palette();
    palette.setColor(QPalette::Base, skin::colour());
    palette.setColor(QPalette::Text, Qt::white);
    m_box->setPalette(palette);
    m_box->setMouseTracking(true);
    m_box->setGeometry(twips::rect(0, 50, 7455, 315));

    m_goButton = new GoButton(QStringLiteral("转 到"), client);
    m_goButton->picture()->setGeometry(twips::rect(7440, 0, GoPictureWidth, 345));
    m_goButton->setGeometry(twips::rect(7440, 60, GoPictureWidth, 315));
    // The go label opens the address box's text on every release.
    connect(m_goButton, &GoButton::clicked, this, [this] { emit openRequested(m_box->text()); });
    connect(m_box, &QLineEdit::returnPressed, this, [this] { emit openRequested(m_box->text()); });
    restoreGoPictureOnMovesOver(m_box);
}

void AddressRow::setPictures(const SkinPalette &skin)
{
    m_goButton->setPictures(skin);
}

void AddressRow::restoreGoPictureOnMovesOver(QWidget *widget)
{
    widget->installEventFilter(new PointerMoves(widget, [this] { m_goButton->showNormalPicture(); }));
}

void AddressRow::showAddress(const QString &address)
{
    m_box->setText(address);
    m_box->setCursorPosition(0); // a long address shows from its start
}

void AddressRow::takeKeyboard()
{
    m_box->setFocus(Qt::ShortcutFocusReason);
    m_box->selectAll();
}

bool AddressRow::fitWidth(int clientWidthTwips)
{
    QLabel *picture = m_goButton->picture();
    const int boxWidth = clientWidthTwips - twips::fromPx(picture->width());
    if (boxWidth < 0)
        return false;
    m_box->resize(twips::toPx(boxWidth), m_box->height());
    picture->move(twips::toPx(boxWidth), picture->y());
    m_goButton->move(twips::toPx(boxWidth), m_goButton->y());
    return true;
}
