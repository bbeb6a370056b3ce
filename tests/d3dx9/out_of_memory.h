// Tests of D3DX calls that run out of memory on purpose, each in a child process under an address
// space limit (address_space.h).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "address_space.h"
#include "testing/win32_testing.h"

namespace out_of_memory {

// The child's checks: a failed one is printed with the debugger output so far; Exit ends the child,
// with the line InChild waits for when every check passed.
struct Checks {
    bool ok = true;
    void operator()(bool condition, const char* what)
    {
        if (!condition)
            std::fprintf(stderr, "failed: %s\n%s\n", what, win32::testing::DebugOutput().c_str());
        ok = ok && condition;
    }
    [[noreturn]] void Exit() const
    {
        std::fprintf(stderr, ok ? "out of memory reported\n" : "out of memory mishandled\n");
        std::exit(ok ? 0 : 1);
    }
};

// Runs child() in a child process, which ends with Checks::Exit; the test's last statement, since
// under AddressSanitizer (which ends the process when operator new fails) it skips the test.
template <class Child>
void InChild(Child child)
{
    if (!address_space::kNewThrows)
        GTEST_SKIP() << "AddressSanitizer ends the process when operator new fails; it never throws";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "out of memory reported");
}

} // namespace out_of_memory
