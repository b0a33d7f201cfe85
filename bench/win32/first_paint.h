// The moment a Win32 program's windows have been painted for the first time, for start-up
// benchmarks: once a top-level window has had its first paint and no paint is pending on the
// thread any more, prints "first-paint <Unix time in nanoseconds>" and exits with code 0.
#pragma once

namespace bench {

void ExitAtFirstPaint();

} // namespace bench
