/*
 * Refuses to start when startProblem reports a problem, printing it and returning 1; otherwise it
 * prepares the program before QApplication exists, then runs it.
 */
#include "startup/Program.h"
#include "startup/StartChecks.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (const QString problem = startProblem(); !problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", problem.toLocal8Bit().constData());
        return 1;
    }
    program::prepare();
    QApplication app(argc, argv);
    return program::run(app);
}
