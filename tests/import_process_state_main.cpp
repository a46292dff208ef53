// The main of each process-state program: it runs only the scenario of import_process_state.cpp
// that the program is built for (KIVO_SCENARIO, the test's name), so no scenario finds a
// process-wide cell already filled by another.

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    GTEST_FLAG_SET(filter, "ProcessState." KIVO_SCENARIO);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
