#pragma once
#include <QString>
#include <functional>

class Dialogs;
class ProcessLauncher;
class Clock;
class MenuPopper;
class WebView;
class QWidget;

// What the windows are given instead of reaching for globals; built in main.cpp, faked in tests.
struct AppServices
{
    QString programDir;
    Dialogs &dialogs;
    ProcessLauncher &processes;
    Clock &clock;
    MenuPopper &menus;
    std::function<WebView *(QWidget *parent)> createWebView;
};
