// The moment a window has been painted for the first time, for start-up benchmarks: the probe
// prints it and ends the process, so that nothing after it is counted.
#pragma once

class QWidget;

namespace bench {

// At the first paint of `window` or of a widget in it, once that paint pass is over: prints
// "first-paint <CLOCK_MONOTONIC nanoseconds>" on standard output and exits with code 0.
void ExitAtFirstPaint(QWidget* window);

} // namespace bench
