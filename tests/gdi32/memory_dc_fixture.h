// A memory DC for each test, and a check that the test freed every GDI object it made.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include "testing/gdi32_testing.h"

class MemoryDCTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        baseline = win32::testing::LiveGdiObjects();
        dc = CreateCompatibleDC(nullptr);
        ASSERT_NE(dc, nullptr);
    }
    void TearDown() override
    {
        EXPECT_TRUE(DeleteDC(dc));
        EXPECT_EQ(win32::testing::LiveGdiObjects(), baseline) << "every object is freed";
    }
    size_t baseline = 0;
    HDC dc = nullptr;
};
