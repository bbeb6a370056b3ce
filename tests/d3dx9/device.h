// A small windowed device without a window for the D3DX tests that need textures and buffers.
#pragma once

#include <unistd.h>

#include <d3dx9.h>

#include <gtest/gtest.h>

#include <string>

#include "sphere_scene.h"
#include "testing/win32_testing.h"

struct D3dxDeviceTest : ::testing::Test {
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* dev = nullptr;

    void SetUp() override
    {
        win32::testing::Reset();
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        D3DPRESENT_PARAMETERS p = scene::Params(16, 16, nullptr, D3DFMT_UNKNOWN); // no depth buffer
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &dev), S_OK);
    }
    void TearDown() override
    {
        if (dev) {
            EXPECT_EQ(dev->Release(), 0u) << "a D3DX object kept a device reference";
        }
        if (d3d)
            d3d->Release();
        win32::testing::Reset();
    }

    // One name per process: ctest runs the tests of this program side by side.
    static std::string Path(const char* name)
    {
        return ::testing::TempDir() + "d3dx" + std::to_string(getpid()) + "_" + name;
    }
    static std::string Debug() { return win32::testing::DebugOutput(); }
};
