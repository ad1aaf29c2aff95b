#pragma once

class QApplication;

// The whole program as main() runs it; the benchmark runs the same.
namespace program {
// What must be set before the QApplication exists.
void prepare();
// Wires the real services and runs the start-up chain and the event loop.
int run(QApplication &app);
} // namespace program
