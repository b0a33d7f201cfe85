// A plain, well-written scalar reading of the check-number rule, the yardstick for the
// library's eight-bytes-at-a-time path. Kept in its own translation unit so that the compiler
// cannot fold it into the benchmark loop.
#pragma once

#include <cstdint>
#include <string_view>

namespace bench {

// The check number, or -1 when a character among the first 15 is not a digit.
std::int32_t PlainCheckNumber(std::string_view identifier);

} // namespace bench
