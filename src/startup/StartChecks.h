#pragma once
#include <QString>

// What keeps the program from starting on this machine, in one sentence, or empty. Checked before
// the toolkit starts, which would otherwise abort with a text of its own or none.
QString startProblem();
