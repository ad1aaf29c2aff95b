#include "platform/QtDialogs.h"

#include "platform/CalendarDialog.h"

#include <QApplication>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QScreen>
#include <QMessageBox>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace {
// Two-line texts are joined by CR alone; a label only breaks at LF.
QString displayText(QString text)
{
    return text.replace(u'\r', u'\n');
}

QMessageBox::Icon qtIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Critical: return QMessageBox::Critical;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::Exclamation: return QMessageBox::Warning;
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}
xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply
        = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, false, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return result;
}
} // namespace

QWidget *QtDialogs::owner()
{
    if (QWidget *active = QApplication::activeWindow())
        m_lastOwner = active;
    if (m_lastOwner && (!m_lastOwner->isVisible() || m_lastOwner->isMinimized()))
        return nullptr; // nothing to centre on: the screen's centre
    return m_lastOwner;
}

void QtDialogs::keepTitleEmpty(QWidget *box)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    // Qt writes both names when it makes the window and not again unless the title changes.
    const auto window = xcb_window_t(box->winId());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, "");
    const xcb_atom_t netWmName = atom(connection, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(connection, "UTF8_STRING");
    if (netWmName != XCB_ATOM_NONE && utf8 != XCB_ATOM_NONE)
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, netWmName, utf8, 8, 0, "");
    xcb_flush(connection);
}

void QtDialogs::messageBox(const QString &text, MessageIcon icon, const std::optional<QString> &title)
{
    QMessageBox box(qtIcon(icon), title.value_or(QApplication::applicationName()), displayText(text),
                    QMessageBox::Ok, owner());
    box.setObjectName(QStringLiteral("MessageBox"));
    if (title && title->isEmpty())
        keepTitleEmpty(&box);
    box.exec();
}

QString QtDialogs::inputBox(const QString &prompt, const QString &title, const QString &defaultText)
{
    QInputDialog dialog(owner());
    dialog.setObjectName(QStringLiteral("InputBox"));
    dialog.setWindowTitle(title);
    if (title.isEmpty())
        keepTitleEmpty(&dialog);
    (void)dialog.sizeHint(); // the box makes its text field here at the latest
    if (auto *edit = dialog.findChild<QLineEdit *>()) {
        // Wide enough for an address of 60 characters, or for the text given, up to most of the
        // screen; the text shows from its start, selected so that typing replaces it.
        const int charWidth = edit->fontMetrics().horizontalAdvance(u'0');
        int width = std::max(60 * charWidth, edit->fontMetrics().horizontalAdvance(defaultText) + 2 * charWidth);
        if (QScreen *screen = dialog.screen())
            width = std::min(width, screen->availableGeometry().width() * 3 / 4);
        edit->setMinimumWidth(width);
        const auto length = int(defaultText.size());
        QMetaObject::invokeMethod(edit, [edit, length] { edit->setSelection(length, -length); }, Qt::QueuedConnection);
    }
    dialog.setLabelText(displayText(prompt));
    dialog.setTextValue(defaultText);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.textValue();
}

std::optional<QDate> QtDialogs::calendarBox(const QDate &start)
{
    CalendarDialog dialog(start, owner());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedDate();
}
