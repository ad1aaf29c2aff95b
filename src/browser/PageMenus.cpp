/*
 * Builds the browser window's menu bar from local factory lambdas, each built on the one before:
 * add makes a named QAction on a widget and connects its trigger, addNamed reuses the name as the
 * caption, command wraps a web view operation so that any failure is ignored, and execCommand
 * turns an ExecWB command number and option into such a command. Each menu carries its name on
 * both the menu and its menu action. Only the print preview reports a failure, through a message
 * box.
 */
#include "browser/PageMenus.h"

#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "web/WebView.h"

#include <QMenu>
#include <QMenuBar>

namespace {

// Runs the web view's print preview; when it fails, the message shows the failure's description
// after a carriage return and puts its number in the box's title.
void printPreview(WebView &view, Dialogs &dialogs)
{
    if (const auto failure = failureOf([&view] { view.ExecWB(WebView::PrintPreview, WebView::PromptUser); }))
        dialogs.messageBox(QStringLiteral("打印预览发生错误，建议安装较高版本的IE浏览器。") + u'\r' + QStringLiteral("错误内容：")
                               + failure->description,
                           MessageIcon::Exclamation, QStringLiteral("Error: ") + QString::number(failure->number));
}

} // namespace

void addPageMenus(QMenuBar &bar, WebView &view, Dialogs &dialogs, const WindowCommands &window)
{
    // Each command's control name, caption and operation in one place.
    auto add = [](QWidget *where, const QString &name, const QString &caption, std::function<void()> operation) {
        // The action is parented to the widget it is added to, so that widget owns it and deletes
        // it.
        auto *action = new QAction(caption, where);
        action->setObjectName(name);
        where->addAction(action);
        // The action is the connection's context object, so the connection ends when the action is
        // destroyed.
        QObject::connect(action, &QAction::triggered, action, std::move(operation));
        return action;
    };
    // Most commands show their control name as their caption.
    auto addNamed = [add](QWidget *where, const QString &name, std::function<void()> operation) {
        return add(where, name, name, std::move(operation));
    };
    auto command = [&view, addNamed](QWidget *where, const QString &name, std::function<void(WebView &)> operation) {
        // The view is captured by reference, so these actions must not be triggered after the web
        // view is gone.
        return addNamed(where, name, [&view, operation] { ignoringFailure([&] { operation(view); }); });
    };
    auto execCommand = [command](QWidget *where, const QString &name, int commandNumber, int option) {
        return command(where, name, [commandNumber, option](WebView &v) { v.ExecWB(commandNumber, option); });
    };
    auto addMenu = [&bar](const QString &name) {
        QMenu *menu = bar.addMenu(name);
        menu->setObjectName(name);
        // Both the menu and its menu action carry the name, so a lookup by object name finds
        // either one.
        menu->menuAction()->setObjectName(name);
        return menu;
    };

    QMenu *page = addMenu(QStringLiteral("网页"));
    execCommand(page, QStringLiteral("打印"), WebView::Print, WebView::PromptUser);
    addNamed(page, QStringLiteral("打印预览"), [&view, &dialogs] { printPreview(view, dialogs); });
    execCommand(page, QStringLiteral("页面设置"), WebView::PageSetup, WebView::PromptUser);
    execCommand(page, QStringLiteral("保存网页"), WebView::SaveAs, WebView::PromptUser);
    addNamed(page, QStringLiteral("退出"), window.exit);
    // Back, forward, stop and refresh are actions on the bar itself, not inside a menu.
    command(&bar, QStringLiteral("后退"), [](WebView &v) { v.GoBack(); });
    command(&bar, QStringLiteral("前进"), [](WebView &v) { v.GoForward(); });
    command(&bar, QStringLiteral("停止"), [](WebView &v) { v.Stop(); });
    command(&bar, QStringLiteral("刷新"), [](WebView &v) { v.Refresh(); });
    QMenu *edit = addMenu(QStringLiteral("编辑"));
    execCommand(edit, QStringLiteral("剪切"), WebView::Cut, WebView::PromptUser);
    execCommand(edit, QStringLiteral("复制"), WebView::Copy, WebView::PromptUser);
    execCommand(edit, QStringLiteral("粘贴"), WebView::Paste, WebView::PromptUser);
    // Find and zoom exist as named actions but are not shown on the bar.
    execCommand(&bar, QStringLiteral("查找"), WebView::Find, WebView::DoDefault)->setVisible(false);
    addNamed(&bar, QStringLiteral("缩放"), [] {})->setVisible(false); // a command of no operation
    // These last three have captions that differ from their names and call the window's functions
    // directly, without the failure wrapping.
    add(&bar, QStringLiteral("播放Orvinta演示动画"), QStringLiteral("演示动画"), window.startDemo);
    add(&bar, QStringLiteral("显示隐藏工具窗口"), QStringLiteral("显示/隐藏工具窗口"), window.togglePanel);
    add(&bar, QStringLiteral("adjtime"), QStringLiteral("调整日期"), window.adjustDate);
}
