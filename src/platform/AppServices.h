#pragma once
#include <QString>
#include <functional>

class Dialogs;
class ProcessLauncher;
class Clock;
class GuideDay;
class MenuPopper;
class WebView;
class QWidget;
class Listings;

// What the windows are given instead of reaching for globals; built in main.cpp, faked in tests.
struct AppServices
{
    QString programDir;
    Dialogs &dialogs;
    ProcessLauncher &processes;
    Clock &clock;
    GuideDay &guideDay; // the day the dated entries ask for; the browser's status bar menu sets it
    MenuPopper &menus;
    std::function<WebView *(QWidget *parent)> createWebView;
    Listings *listings = nullptr; // the XMLTV guide; none in tests that do not need it
};
