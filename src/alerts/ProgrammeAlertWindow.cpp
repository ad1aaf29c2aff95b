/*
 * Shows one reminder alert as a separate window that stays on top: a bold heading, the plain text
 * and two buttons. The open button and the Return or Enter key both emit openRequested with the
 * page given at construction, then close the window. Escape and the close button only close it.
 * The caller places it with placeNear before showing it. Because of WA_DeleteOnClose, any holder
 * should keep it through a guarded pointer.
 */
#include "alerts/ProgrammeAlertWindow.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

ProgrammeAlertWindow::ProgrammeAlertWindow(const QString &title, const QString &text, const QUrl &page)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint), m_page(page)
{
    setObjectName(QStringLiteral("ProgrammeAlert"));
    // Every close path here frees the window, so pointers kept by other objects go null rather
    // than dangling.
    setAttribute(Qt::WA_DeleteOnClose);
    // The alert appears without taking keyboard focus from the window the user is typing in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(title);

    auto *heading = new QLabel(title, this);
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    heading->setFont(bold);
    auto *body = new QLabel(text, this);
    body->setObjectName(QStringLiteral("Text"));
    // Programme titles are shown literally, even when they contain characters that rich text would
    // treat as markup.
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *open = new QPushButton(QStringLiteral("打开节目单"), this);
    open->setObjectName(QStringLiteral("Open"));
    open->setDefault(true);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("Close"));
    connect(open, &QPushButton::clicked, this, [this] {
        emit openRequested(m_page);
        this->close();
    });
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(open);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(body);
    layout->addLayout(buttons);
    setMinimumWidth(320);
    setMaximumWidth(480);
}

void ProgrammeAlertWindow::placeNear(const QRect &anchor, int offset)
{
    // The window is sized to its contents first, so the frameGeometry sizes used below are the
    // real ones.
    adjustSize();
    QScreen *screen = QGuiApplication::screenAt(anchor.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect room = screen->availableGeometry();
    // An invalid anchor (the panel hidden) becomes a 1x1 point 50 px left of the available area's
    // right edge, at its top.
    const QRect under = anchor.isValid() ? anchor : QRect(room.right() - 50, room.top(), 1, 1);
    // The right edges align: with anchor right 1000 and frame width 400, x = 1000 - 400 + 1 = 601.
    // The top sits 8 px below the anchor plus offset.
    QPoint at(under.right() - frameGeometry().width() + 1, under.bottom() + 8 + offset);
    // When the window is wider than the room, std::max keeps clamp's upper bound at or above its
    // lower bound, which std::clamp requires, and pins the window to the left edge.
    at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - frameGeometry().width() + 1)));
    at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() - frameGeometry().height() + 1)));
    move(at);
}

void ProgrammeAlertWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit openRequested(m_page);
        close();
        return;
    }
    // Other keys keep QWidget's default handling.
    QWidget::keyPressEvent(event);
}
