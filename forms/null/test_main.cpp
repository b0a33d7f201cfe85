// main() of the tests on the headless backend: the application is brought up once for all tests
// and taken down, forms first, after them. After each test what it queued is forgotten; a modal
// loop that had to end itself (nothing answered it) fails the run, naming the test.
#include "forms/application.h"
#include "forms/null/testing.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace {
bool g_unended = false;

class EndOfTest : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo& info) override {
        for (const std::string& caption : forms::null::UnendedModalLoops()) {
            std::fprintf(stderr, "%s.%s: the modal loop of '%s' was left running\n",
                         info.test_suite_name(), info.name(), caption.c_str());
            g_unended = true;
        }
        forms::null::Reset();
    }
};
} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    forms::Application->Initialize();
    testing::UnitTest::GetInstance()->listeners().Append(new EndOfTest);
    const int result = RUN_ALL_TESTS();
    forms::Application->Finalize();
    return result != 0 || g_unended ? 1 : 0;
}
