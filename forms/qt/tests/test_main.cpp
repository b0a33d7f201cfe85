// main() of the tests that drive real widgets: the application is brought up once for all tests
// and taken down, forms first, after them.
#include "forms/application.h"
#include "forms/qt/testing.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

namespace {
class EndOfTest : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override { forms::qt::CancelModalWatches(); }
};
} // namespace

int main(int argc, char** argv) {
    bool listing = false;
    for (int i = 1; i < argc; ++i) {
        listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    }
    testing::InitGoogleTest(&argc, argv);
    // The window system starts threads of its own: children must re-run the binary.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (listing) {
        return RUN_ALL_TESTS(); // listing needs no window system
    }
    setenv("FORMS_SILENT", "1", 0); // count beeps without sounding them
    forms::Application->Initialize();
    testing::UnitTest::GetInstance()->listeners().Append(new EndOfTest);
    const int result = RUN_ALL_TESTS();
    forms::Application->Finalize();
    return result;
}
