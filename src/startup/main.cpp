#include "startup/Program.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    program::prepare();
    QApplication app(argc, argv);
    return program::run(app);
}
