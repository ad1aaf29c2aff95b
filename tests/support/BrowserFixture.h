#pragma once
#include "browser/BrowserWindow.h"
#include "support/FakeServices.h"
#include "support/TempProgramDir.h"

#include <memory>

// A browser window over fakes, in a program directory of its own; what a test sets up in the
// directory or the fakes before load() is what the window loads with.
struct BrowserFixture
{
    void load()
    {
        browser = std::make_unique<BrowserWindow>(services);
        browser->load();
        view = fakes.webViews.first();
    }

    TempProgramDir dir;
    FakeServiceSet fakes;
    AppServices services = fakes.services(dir.path());
    std::unique_ptr<BrowserWindow> browser;
    FakeWebView *view = nullptr;
};
