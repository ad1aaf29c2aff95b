#pragma once
#include "web/WebEngine.h"

#include <QApplication>
#include <QtTest>

#include <functional>

// The main of a test that drives web views of its own under X: the engine prepared before the
// application exists, the program's scheme answered by `ownPages`; offscreen, and no engine,
// without a display (the tests skip then).
template <typename Test>
int runEngineTest(int argc, char *argv[], std::function<OwnReply(const QUrl &)> ownPages)
{
    const bool display = !qEnvironmentVariableIsEmpty("DISPLAY");
    if (!display)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    else
        webengine::prepare();
    QApplication app(argc, argv);
    if (display)
        webengine::serveOwnPages(std::move(ownPages));
    Test test;
    return QTest::qExec(&test, argc, argv);
}
