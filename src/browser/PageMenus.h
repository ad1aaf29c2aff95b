#pragma once
#include <functional>

class Dialogs;
class QMenuBar;
class WebView;

// The window's own commands in the menu bar, beside those of the page.
struct WindowCommands
{
    std::function<void()> exit;        // 退出
    std::function<void()> startDemo;   // 演示动画
    std::function<void()> togglePanel; // 显示/隐藏工具窗口
    std::function<void()> adjustDate;  // 调整日期
};

// The menu bar as of old, each command made with its control name, caption and operation in
// one place: 网页 (打印, 打印预览, 页面设置, 保存网页, 退出), 后退, 前进, 停止, 刷新, 编辑 (剪切, 复制,
// 粘贴), the hidden 查找 and 缩放, 演示动画, 显示/隐藏工具窗口 and 调整日期. The page's commands go to
// the web view and report nothing when it refuses them, but for the print preview.
void addPageMenus(QMenuBar &bar, WebView &view, Dialogs &dialogs, const WindowCommands &window);
