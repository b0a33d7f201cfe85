// Bold text has clearly more ink than regular at every scale, on either backend: a bold made
// from a regular face gains a fixed amount, which at 200% is no bold at all.
#include "text_scale.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace {

using namespace forms;
using namespace forms::testing;

TEST(TextAtScale, BoldHasClearlyMoreInkThanRegular) {
    const Text texts[] = {
        {"result digits", "38 01 90", -16},
        {"title caption", "رقم کنترلي شناسه واريز کننده", -11},
        {"result caption", "رقم کنترلي", -11},
    };
    for (const Text& t : texts) {
        for (double scale : kScales) {
            const TSize box{240, 40};
            const double bold = InkOf(t.text, t.height, fsBold, scale, box).Total();
            const double regular = InkOf(t.text, t.height, 0, scale, box).Total();
            ASSERT_GT(regular, 0) << t.what;
            std::printf("%s at %.1f: bold/regular ink %.2f\n", t.what, scale, bold / regular);
            EXPECT_GE(bold / regular, 1.3)
                << t.what << " at " << scale << ": bold " << bold << ", regular " << regular;
        }
    }
}

} // namespace
