#include "platform/QtDialogs.h"

#include "platform/CalendarDialog.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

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
} // namespace

void QtDialogs::messageBox(const QString &text, MessageIcon icon, const std::optional<QString> &title)
{
    QMessageBox box(qtIcon(icon), title.value_or(QApplication::applicationName()), displayText(text),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.setObjectName(QStringLiteral("MessageBox"));
    box.exec();
}

QString QtDialogs::inputBox(const QString &prompt, const QString &title, const QString &defaultText)
{
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("InputBox"));
    dialog.setWindowTitle(title);
    dialog.setLabelText(displayText(prompt));
    dialog.setTextValue(defaultText);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.textValue();
}

std::optional<QDate> QtDialogs::calendarBox(const QDate &start)
{
    CalendarDialog dialog(start, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedDate();
}
