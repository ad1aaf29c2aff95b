#pragma once
#include <QString>

// A failure of a step that a handler reports in its error box: a number and a description.
struct Failure
{
    int number = 0;
    QString description;
};
