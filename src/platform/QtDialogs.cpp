#include "platform/QtDialogs.h"

#include "platform/CalendarDialog.h"
#include "platform/EmptyTitle.h"

#include <QApplication>
#include <QEvent>
#include <QInputDialog>
#include <QLineEdit>
#include <QScreen>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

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

// The input box selects its text as it is shown, which scrolls to the text's end; once shown,
// the same selection is made from the end back to the start, which shows the start.
class SelectFromStart : public QObject
{
public:
    explicit SelectFromStart(QLineEdit *edit) : QObject(edit), m_edit(edit) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            const auto length = int(m_edit->text().size());
            m_edit->setSelection(length, -length);
        }
        return false;
    }

private:
    QLineEdit *m_edit;
};
} // namespace

QWidget *QtDialogs::owner()
{
    if (QWidget *active = QApplication::activeWindow())
        m_lastOwner = active;
    if (m_lastOwner && (!m_lastOwner->isVisible() || m_lastOwner->isMinimized()))
        return nullptr; // nothing to centre on: the screen's centre
    return m_lastOwner;
}

void QtDialogs::messageBox(const QString &text, MessageIcon icon, const std::optional<QString> &title)
{
    QMessageBox box(qtIcon(icon), title.value_or(QApplication::applicationName()), displayText(text),
                    QMessageBox::Ok, owner());
    box.setObjectName(QStringLiteral("MessageBox"));
    if (title && title->isEmpty())
        emptytitle::keep(&box);
    box.exec();
}

bool QtDialogs::question(const QString &text, const QString &title)
{
    QMessageBox box(QMessageBox::Question, title, displayText(text), QMessageBox::Yes | QMessageBox::No, owner());
    box.setObjectName(QStringLiteral("QuestionBox"));
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否"));
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

QString QtDialogs::inputBox(const QString &prompt, const QString &title, const QString &defaultText)
{
    QInputDialog dialog(owner());
    dialog.setObjectName(QStringLiteral("InputBox"));
    dialog.setWindowTitle(title);
    if (title.isEmpty())
        emptytitle::keep(&dialog);
    (void)dialog.sizeHint(); // the box makes its text field here at the latest
    if (auto *edit = dialog.findChild<QLineEdit *>()) {
        // Wide enough for an address of 60 characters, or for the text given, up to most of the
        // screen; the text shows from its start, selected so that typing replaces it.
        const int charWidth = edit->fontMetrics().horizontalAdvance(u'0');
        int width = std::max(60 * charWidth, edit->fontMetrics().horizontalAdvance(defaultText) + 2 * charWidth);
        if (QScreen *screen = dialog.screen())
            width = std::min(width, screen->availableGeometry().width() * 3 / 4);
        edit->setMinimumWidth(width);
        dialog.installEventFilter(new SelectFromStart(edit));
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
