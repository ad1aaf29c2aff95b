#pragma once
#include <QString>

// Qt WebEngine will not start its sandbox as root and ends the process with only Chromium's log
// line. Empty when the engine can start; otherwise one sentence saying what to do.
QString webEngineSandboxProblem();
