// Tables of refused calls and the line each writes on the debugger output: "<layer>: <call>: <reason>".
#pragma once

#include <algorithm>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

// One case of a table of refusals: Run makes the refused call (and releases what it made first).
template <class Run>
struct RefusalCase {
    const char* name;   // the test's name
    const char* call;   // the call the line names
    const char* reason; // a part of the reason the line gives
    Run run;
};
template <class Run>
void PrintTo(const RefusalCase<Run>& c, std::ostream* os)
{
    *os << c.name;
}

// Output is exactly one line of the layer ("Direct3D9", "D3DX") that names the call, and its reason
// holds the given words.
inline void ExpectRefusalLine(const std::string& output, const std::string& layer, const char* call, const char* reason)
{
    const std::string head = layer + ": " + call + ": ";
    EXPECT_EQ(output.compare(0, head.size(), head), 0) << output;
    EXPECT_TRUE(output.find(reason, head.size()) != std::string::npos) << "no \"" << reason << "\" in " << output;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    EXPECT_TRUE(!output.empty() && output.back() == '\n') << output;
}
