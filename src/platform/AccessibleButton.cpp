/*
 * Gives widgets of registered class names an accessible interface. By its focus policy, each
 * widget is reported as a button or as a picture, and a button offers one press action, which
 * queues a call to the widget's activate().
 */
#include "platform/AccessibleButton.h"

#include <QAccessibleWidget>
#include <QSet>
#include <QWidget>

namespace {
QSet<QString> &buttonClasses()
{
    static QSet<QString> classes;
    return classes;
}

class AccessibleButton : public QAccessibleWidget
{
public:
    explicit AccessibleButton(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Button) {}

    // Asked each time: the interface is made once, maybe before the widget takes the focus.
    bool isButton() const { return widget()->focusPolicy() != Qt::NoFocus; }

    // A widget with no focus policy is a graphic, with no actions and no focusable state.
    QAccessible::Role role() const override { return isButton() ? QAccessible::Button : QAccessible::Graphic; }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.focusable = isButton();
        s.focused = widget()->hasFocus();
        return s;
    }
    QStringList actionNames() const override { return isButton() ? QStringList{pressAction()} : QStringList(); }
    QString localizedActionDescription(const QString &name) const override
    {
        return name == pressAction() ? widget()->accessibleDescription() : QString();
    }
    void doAction(const QString &name) override
    {
        // A disabled widget, or one that has lost its focus policy, ignores the press; the queued
        // call needs an invokable activate on the widget.
        if (name == pressAction() && isButton() && widget()->isEnabled())
            QMetaObject::invokeMethod(widget(), "activate", Qt::QueuedConnection);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

QAccessibleInterface *buttonFactory(const QString &className, QObject *object)
{
    // Returning null leaves Qt to try its other factories and its built-in interfaces.
    if (!object || !object->isWidgetType() || !buttonClasses().contains(className))
        return nullptr;
    return new AccessibleButton(static_cast<QWidget *>(object));
}
} // namespace

void accessibility::registerButtonClass(const char *className)
{
    // The factory is installed only with the first name, so later calls just add names.
    if (buttonClasses().isEmpty())
        QAccessible::installFactory(buttonFactory);
    buttonClasses().insert(QString::fromLatin1(className));
}
