// Device enumeration over replaced adapter descriptions: the mode scan, the behaviour ladder, the
// depth-stencil choice, the limits and the starting choice with its reference-device warnings.
#include "shell_test_app.h"

#include <cstring>

namespace {

using d3d9::testing::AdapterDescription;

// Enumeration runs straight on the fixture's app, without Create, a window or a device. A case
// describes its adapters, calls Enumerate and then reads the app's adapter table, the recorded
// caps questions and the message boxes.
class EnumerationTest : public ShellTest {
protected:
    // Enumerates the given adapters (as Create does, before any window exists).
    HRESULT Enumerate(const std::vector<AdapterDescription>& adapters)
    {
        // The descriptions are replaced before the Direct3D object is created, so nothing can be
        // read from the previous ones through it. The object goes into the app's own member
        // because EnumerateDevices takes no argument.
        d3d9::testing::SetAdapters(adapters);
        app->pDirect3D = Direct3DCreate9(D3D_SDK_VERSION);
        if (!app->pDirect3D)
            return E_FAIL;
        return app->EnumerateDevices();
    }

    // Both indices are positions in the app's tables, not adapter ordinals: a dropped adapter
    // leaves no gap. Nothing is checked against the counts, so call this only after an Enumerate
    // that succeeded.
    const DeviceEntry& Device(UINT adapter, UINT device) { return app->adapterTable[adapter].deviceTable[device]; }

    // The sizes come back in table order, so comparing the result with a list checks the sorting
    // as well as the content. Entries past dwModeCount are not read.
    std::vector<std::pair<UINT, UINT>> Sizes(const DeviceEntry& d)
    {
        std::vector<std::pair<UINT, UINT>> out;
        for (UINT i = 0; i < d.dwModeCount; i++)
            out.push_back({d.modeTable[i].dwWidth, d.modeTable[i].dwHeight});
        return out;
    }
};

TEST_F(EnumerationTest, DefaultPlatformGivesHalThenRefWithPureHardwareBehaviourAndD16)
{
    ASSERT_EQ(Enumerate(d3d9::testing::DefaultAdapters()), S_OK);
    ASSERT_EQ(app->dwAdapterCount, 1u);
    const AdapterEntry& a = app->adapterTable[0];
    EXPECT_STREQ(a.identifier.Description, DefaultAdapter().description.c_str());
    EXPECT_EQ(a.desktopMode.Format, D3DFMT_X8R8G8B8);
    ASSERT_EQ(a.dwDeviceCount, 2u);
    EXPECT_EQ(a.deviceTable[0].deviceType, D3DDEVTYPE_HAL);
    EXPECT_STREQ(a.deviceTable[0].strDescription, "HAL");
    EXPECT_EQ(a.deviceTable[1].deviceType, D3DDEVTYPE_REF);
    EXPECT_STREQ(a.deviceTable[1].strDescription, "REF");
    // The braced list holds copies of the two entries, which is enough for reading. Both device
    // types must come out alike.
    for (const DeviceEntry& d : {a.deviceTable[0], a.deviceTable[1]}) {
        EXPECT_TRUE(d.bWindowed);
        EXPECT_EQ(d.multiSampleType, D3DMULTISAMPLE_NONE);
        // With an empty mode table the loop below would check nothing and still pass.
        ASSERT_GT(d.dwModeCount, 0u);
        for (UINT i = 0; i < d.dwModeCount; i++) {
            EXPECT_EQ(d.modeTable[i].format, D3DFMT_X8R8G8B8);
            // The two flags together are 0x40 | 0x10 = 0x50, the first rung of the ladder. The
            // cast gives both sides of the comparison the same unsigned type.
            EXPECT_EQ(d.modeTable[i].dwBehavior, DWORD(D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE));
            EXPECT_EQ(d.modeTable[i].fmtDepthStencil, D3DFMT_D16);
        }
    }
    EXPECT_EQ(app->dwChosenAdapter, 0u);
    EXPECT_EQ(a.dwChosenDevice, 0u);
    EXPECT_TRUE(app->bWindowed);
    // The hardware device was chosen, so no reference-device warning may appear.
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(EnumerationTest, ModeScanDropsSmallModesAndRefreshDuplicatesAndSorts)
{
    // The size limits are inclusive: 640 x 400 stays, while 640 x 399 is one line too low and 639
    // x 480 one column too narrow. The second 800 x 600 and the second 1024 x 768 differ from the
    // first in refresh rate alone and fold into one entry each. Five sizes remain; sorted, 640 x
    // 480 follows 640 x 400 and so has index 1.
    AdapterDescription a = DefaultAdapter();
    a.modes = {Mode(1024, 768, 60), Mode(640, 399), Mode(639, 480), Mode(800, 600, 60), Mode(640, 400),
               Mode(800, 600, 75), Mode(1024, 768, 85), Mode(640, 480, 72), Mode(800, 480),
               // Modes of another format are not scanned.
               Mode(512, 384, 60, D3DFMT_R5G6B5)};
    ASSERT_EQ(Enumerate({a}), S_OK);
    std::vector<std::pair<UINT, UINT>> expected = {{640, 400}, {640, 480}, {800, 480}, {800, 600}, {1024, 768}};
    EXPECT_EQ(Sizes(Device(0, 0)), expected);
    // The hardware and the reference device get the same list from the adapter's modes.
    EXPECT_EQ(Sizes(Device(0, 1)), expected);
    // The preferred full-screen mode is 640 x 480.
    EXPECT_EQ(Device(0, 0).dwChosenMode, 1u);
}

TEST_F(EnumerationTest, WithoutA640x480ModeTheSmallestIsChosen)
{
    // The modes are reported out of order, with the smallest in the middle. Index 0 is therefore
    // 800 x 600 only because the table is sorted before the choice is made.
    AdapterDescription a = DefaultAdapter();
    a.modes = {Mode(1280, 1024), Mode(800, 600), Mode(1024, 768)};
    ASSERT_EQ(Enumerate({a}), S_OK);
    EXPECT_EQ(Device(0, 0).dwChosenMode, 0u);
    EXPECT_EQ(Device(0, 0).modeTable[0].dwWidth, 800u);
}

TEST_F(EnumerationTest, CompareDisplayModesOrdersFormatDescendingThenWidthThenHeight)
{
    // The sign is the expected order of a against b: negative puts a first, 0 makes them
    // duplicates. The last row guards against subtracting widths: 0xFFFFFFFF - 1 read as a signed
    // int is -2, which would sort the widest mode first.
    struct Case {
        D3DDISPLAYMODE a, b;
        int sign;
    } cases[] = {
        {Mode(800, 600), Mode(800, 600, 85), 0}, // refresh ignored
        {Mode(640, 480), Mode(800, 400), -1},    // width first
        {Mode(800, 480), Mode(800, 600), -1},    // then height
        {Mode(1600, 1200), Mode(640, 480), +1},
        {Mode(640, 480, 60, D3DFMT_X8R8G8B8), Mode(640, 480, 60, D3DFMT_R5G6B5), +1}, // 23 before 22
        {Mode(1600, 1200, 60, D3DFMT_R5G6B5), Mode(640, 480, 60, D3DFMT_X8R8G8B8), -1},
        {Mode(0xFFFFFFFFu, 1), Mode(1, 1), +1}, // unsigned widths
    };
    for (const Case& c : cases) {
        // Each pair is compared both ways, since a sort needs an order that reverses when its
        // arguments are swapped.
        int r = CD3DApplication::CompareDisplayModes(&c.a, &c.b);
        int back = CD3DApplication::CompareDisplayModes(&c.b, &c.a);
        // Only the sign of the result counts, so any positive or negative value is reduced to +1
        // or -1 before the comparison.
        EXPECT_EQ((r > 0) - (r < 0), c.sign)
            << c.a.Width << "x" << c.a.Height << " vs " << c.b.Width << "x" << c.b.Height;
        EXPECT_EQ((back > 0) - (back < 0), -c.sign);
    }
}

TEST_F(EnumerationTest, SixteenBitDesktopIsAskedFirstAndModesStayX8R8G8B8)
{
    AdapterDescription a = DefaultAdapter();
    a.desktopMode.Format = D3DFMT_R5G6B5;
    a.modes = {Mode(640, 480), Mode(800, 600)};
    ASSERT_EQ(Enumerate({a}), S_OK);
    // The HAL's ladder is asked about the desktop format first, then X8R8G8B8.
    ASSERT_GE(app->capsQuestions.size(), 2u);
    // No behaviour is rejected here, so each format ends its ladder after one question: entry 0
    // belongs to the desktop format and entry 1 to X8R8G8B8.
    EXPECT_EQ(app->capsQuestions[0].format, D3DFMT_R5G6B5);
    EXPECT_EQ(app->capsQuestions[0].deviceType, D3DDEVTYPE_HAL);
    EXPECT_EQ(app->capsQuestions[1].format, D3DFMT_X8R8G8B8);
    // The 16-bit desktop adds a format to ask about but must not leak into the full-screen mode
    // table.
    for (UINT i = 0; i < Device(0, 0).dwModeCount; i++)
        EXPECT_EQ(Device(0, 0).modeTable[i].format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(Device(0, 0).dwModeCount, 2u);
}

// The ladder asks the program about the behaviours the caps allow, in order, until one is
// accepted; here the program accepts only software vertex processing.
TEST_F(EnumerationTest, BehaviourLadderFollowsTheCaps)
{
    // The asked values are the creation flags: 0x50 hardware with pure device, 0x40 hardware, 0x80
    // mixed, 0x20 software. A pure-device cap without T&L adds no rung, so that row asks about
    // 0x20 alone, just like the row without caps.
    struct Case {
        const char* name;
        DWORD devCaps;
        std::vector<DWORD> asked;
    } cases[] = {
        {"pure T&L", D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE, {0x50, 0x40, 0x80, 0x20}},
        {"T&L only", D3DDEVCAPS_HWTRANSFORMANDLIGHT, {0x40, 0x80, 0x20}},
        {"pure without T&L", D3DDEVCAPS_PUREDEVICE, {0x20}},
        {"no T&L", 0, {0x20}},
    };
    for (const Case& c : cases) {
        // The whole list of questions is compared below, so each case needs its own set-up;
        // questions left from the case before would count as extra rungs.
        SetUp();
        AdapterDescription a = DefaultAdapter();
        // Both flags are cleared before the case's own are set, so the default caps cannot add a
        // rung. The other capability bits stay as they were.
        a.hal.caps.DevCaps =
            (a.hal.caps.DevCaps & ~(D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE)) | c.devCaps;
        // Without a reference device, the recorded questions are those of the hardware device
        // alone.
        a.ref.present = false;
        // Accepting only the last rung makes the ladder run to its end, so every behaviour the
        // caps allow is recorded.
        app->checkCaps = [](const D3DCAPS9&, DWORD b, D3DFORMAT) {
            return b == D3DCREATE_SOFTWARE_VERTEXPROCESSING ? S_OK : E_FAIL;
        };
        ASSERT_EQ(Enumerate({a}), S_OK) << c.name;
        std::vector<DWORD> asked;
        for (const auto& q : app->capsQuestions)
            asked.push_back(q.behavior);
        EXPECT_EQ(asked, c.asked) << c.name;
        EXPECT_EQ(Device(0, 0).modeTable[0].dwBehavior, DWORD(D3DCREATE_SOFTWARE_VERTEXPROCESSING)) << c.name;
        TearDown();
    }
}

TEST_F(EnumerationTest, AcceptedBehaviourEndsTheLadder)
{
    // Mixed processing is the third rung under the default caps: 0x50 and 0x40 are refused, 0x80
    // is accepted, and 0x20 must not be asked about any more.
    app->checkCaps = [](const D3DCAPS9&, DWORD b, D3DFORMAT) {
        return b == D3DCREATE_MIXED_VERTEXPROCESSING ? S_OK : E_FAIL;
    };
    AdapterDescription a = DefaultAdapter();
    a.ref.present = false;
    ASSERT_EQ(Enumerate({a}), S_OK);
    std::vector<DWORD> asked;
    for (const auto& q : app->capsQuestions)
        asked.push_back(q.behavior);
    EXPECT_EQ(asked, (std::vector<DWORD>{0x50, 0x40, 0x80}));
    EXPECT_EQ(Device(0, 0).modeTable[0].dwBehavior, DWORD(D3DCREATE_MIXED_VERTEXPROCESSING));
}

TEST_F(EnumerationTest, DepthStencilChoiceFollowsTheMinimums)
{
    const std::vector<D3DFORMAT> all = {D3DFMT_D16,   D3DFMT_D15S1,   D3DFMT_D24X8,
                                        D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D32};
    // Both minimums must be met, and a format without stencil bits is preferred when none are
    // asked for. With 16/1, D15S1 is too shallow, so D24S8 wins; with 15/1 D15S1 is enough. With
    // 16/5 the four stencil bits of D24X4S4 would not do, but the eight of D24S8 do. No format has
    // 9 stencil bits or 33 depth bits.
    struct Case {
        DWORD depthMin, stencilMin;
        std::vector<D3DFORMAT> available;
        D3DFORMAT expected; // D3DFMT_UNKNOWN: none
    } cases[] = {
        {16, 0, all, D3DFMT_D16},
        {16, 0, {D3DFMT_D15S1, D3DFMT_D32}, D3DFMT_D32}, // D15S1 only below 16 bits
        {15, 0, {D3DFMT_D15S1, D3DFMT_D32}, D3DFMT_D15S1},
        {16, 0, {D3DFMT_D24S8, D3DFMT_D24X8}, D3DFMT_D24X8},
        {16, 1, all, D3DFMT_D24S8},
        {16, 1, {D3DFMT_D24X4S4, D3DFMT_D16}, D3DFMT_D24X4S4},
        {15, 1, all, D3DFMT_D15S1},
        {32, 0, all, D3DFMT_D32},
        {32, 0, {D3DFMT_D16, D3DFMT_D24X8}, D3DFMT_UNKNOWN},
        {16, 5, all, D3DFMT_D24S8},
        {16, 9, all, D3DFMT_UNKNOWN},
        {33, 0, all, D3DFMT_UNKNOWN},
    };
    for (const Case& c : cases) {
        SetUp();
        AdapterDescription a = DefaultAdapter();
        a.hal.depthFormats = c.available;
        d3d9::testing::SetAdapters({a});
        // The choice is called directly, without an enumeration, so that its return value and its
        // output can be checked apart.
        app->pDirect3D = Direct3DCreate9(D3D_SDK_VERSION);
        app->dwDepthBitsMin = c.depthMin;
        app->dwStencilBitsMin = c.stencilMin;
        // The output starts with a marker that no case expects as a format, so a write on the
        // failing path shows up.
        D3DFORMAT out = (D3DFORMAT)12345;
        BOOL ok = app->PickDepthStencilFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, &out);
        if (c.expected == D3DFMT_UNKNOWN) {
            EXPECT_FALSE(ok) << c.depthMin << "/" << c.stencilMin;
            EXPECT_EQ(out, (D3DFORMAT)12345) << "the target is left unchanged";
        } else {
            EXPECT_TRUE(ok) << c.depthMin << "/" << c.stencilMin;
            EXPECT_EQ(out, c.expected) << c.depthMin << "/" << c.stencilMin;
        }
        TearDown();
    }
}

TEST_F(EnumerationTest, NoDepthFormatDropsEveryFormatAndNoDeviceRemains)
{
    // Nine stencil bits are more than any format offers. The failure climbs up: no depth format,
    // so no usable display format, no device, and in the end no adapter in the table.
    app->dwStencilBitsMin = 9;
    ASSERT_EQ(Enumerate(d3d9::testing::DefaultAdapters()), ErrNoCompatibleDevice);
    EXPECT_EQ(app->dwAdapterCount, 0u);
    EXPECT_TRUE(Boxes().empty()) << "the caller shows the error";
}

TEST_F(EnumerationTest, NoDeviceTypeYieldsAModeEntry)
{
    // The two adapters fail for opposite reasons: the first has devices, but both its modes are
    // below the size limit; the second has usable modes, but no device.
    AdapterDescription a = DefaultAdapter();
    a.modes = {Mode(639, 480), Mode(320, 240)};
    AdapterDescription b = DefaultAdapter();
    b.hal.present = false;
    b.ref.present = false;
    ASSERT_EQ(Enumerate({a, b}), ErrNoCompatibleDevice);
}

// Which warning precedes the reference device, from the flags of all adapters.
TEST_F(EnumerationTest, ReferenceDeviceWarnings)
{
    // Only the hardware device is refused. The reference device must still be accepted, or the
    // enumeration would end with an error instead of a warning.
    auto halRejectedByProgram = [](const D3DCAPS9& caps, DWORD, D3DFORMAT) {
        return caps.DeviceType == D3DDEVTYPE_HAL ? E_FAIL : S_OK;
    };
    struct Case {
        const char* name;
        std::function<std::vector<AdapterDescription>()> adapters;
        std::function<HRESULT(const D3DCAPS9&, DWORD, D3DFORMAT)> caps;
        HRESULT code;
        const char* textStart;
    } cases[] = {
        {"no HAL anywhere",
         [] {
             AdapterDescription a = DefaultAdapter();
             a.hal.present = false;
             return std::vector<AdapterDescription>{a};
         },
         nullptr, ErrNoHardwareDevice, "No hardware-accelerated Direct3D devices\nwere found."},
        {"HAL rejected by the program", [] { return std::vector<AdapterDescription>{DefaultAdapter()}; },
         halRejectedByProgram, ErrHardwareLacksFeatures,
         "This sample requires functionality that is\nnot available on your Direct3D hardware\naccelerator."},
        {"HAL without depth formats",
         [] {
             AdapterDescription a = DefaultAdapter();
             a.hal.depthFormats.clear();
             return std::vector<AdapterDescription>{a};
         },
         nullptr, ErrHardwareLacksFeatures, "This sample requires functionality"},
        {"REF-only adapter 0, HAL on adapter 1",
         [] {
             AdapterDescription a = DefaultAdapter();
             a.hal.present = false;
             AdapterDescription b = DefaultAdapter();
             b.description = "Second Adapter";
             return std::vector<AdapterDescription>{a, b};
         },
         nullptr, ErrHardwareLacksFeaturesOnDesktop,
         "This sample requires functionality that is\nnot available on your Direct3D hardware\naccelerator with "
         "the current desktop display\nsettings.\nPress F2 while the app is running to see a\nlist of available "
         "devices and modes."},
        {"REF-only adapter 0, HAL on adapter 1 not on its 16-bit desktop",
         [] {
             // The second adapter's hardware device supports X8R8G8B8 but not the R5G6B5 its
             // desktop is in. It can run full screen but not in a window, which is what sets this
             // text apart from the one in the case before.
             AdapterDescription a = DefaultAdapter();
             a.hal.present = false;
             AdapterDescription b = DefaultAdapter();
             b.desktopMode.Format = D3DFMT_R5G6B5;
             b.hal.adapterFormats = {D3DFMT_X8R8G8B8};
             return std::vector<AdapterDescription>{a, b};
         },
         nullptr, ErrHardwareCannotWindowOnDesktop,
         "Your Direct3D hardware accelerator cannot\nrender into a window with the current\ndesktop display "
         "settings.\nPress F2 while the app is running to see a\nlist of available devices and modes."},
    };
    // Every reference-device warning ends with this sentence, whatever its reason, so it is
    // checked apart from the start of the text.
    const std::string sentence = "\n\nSwitching to the reference rasterizer,\na software device that implements the "
                                 "entire\nDirect3D feature set, but runs very slowly.";
    for (const Case& c : cases) {
        SetUp();
        // A null entry leaves the callback empty, so in those cases the program itself refuses
        // nothing.
        app->checkCaps = c.caps;
        app->strCaption = "Enumeration";
        ASSERT_EQ(Enumerate(c.adapters()), S_OK) << c.name;
        EXPECT_EQ(app->dwChosenAdapter, 0u);
        // The index is read from the adapter entry because the reference device moves: it is entry
        // 1 behind a hardware device, but entry 0 where there is none.
        EXPECT_EQ(Device(0, app->adapterTable[0].dwChosenDevice).deviceType, D3DDEVTYPE_REF) << c.name;
        ASSERT_EQ(Boxes().size(), 1u) << c.name;
        const auto box = Boxes()[0];
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        EXPECT_EQ(box.text.rfind(c.textStart, 0), 0u) << c.name << ": " << box.text;
        EXPECT_EQ(box.text.substr(box.text.size() - sentence.size()), sentence) << c.name;
        EXPECT_EQ(box.caption, "Enumeration");
        EXPECT_EQ(box.type, UINT(MB_ICONWARNING));
        // Enumeration runs before any window exists here, so the box has no owner.
        EXPECT_EQ(box.owner, (HWND)NULL);
        TearDown();
    }
}

TEST_F(EnumerationTest, WarningTextOfTheDesktopCaseIsWhole)
{
    // Adapter 0 has only the reference device, while adapter 1 has hardware that works on its
    // desktop. Comparing the whole text also covers the join between the reason and the closing
    // sentence.
    AdapterDescription a = DefaultAdapter();
    a.hal.present = false;
    AdapterDescription b = DefaultAdapter();
    ASSERT_EQ(Enumerate({a, b}), S_OK);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text,
              "This sample requires functionality that is\nnot available on your Direct3D hardware\naccelerator with "
              "the current desktop display\nsettings.\nPress F2 while the app is running to see a\nlist of available "
              "devices and modes.\n\nSwitching to the reference rasterizer,\na software device that implements the "
              "entire\nDirect3D feature set, but runs very slowly.");
    // Both adapters are kept, in ordinal order.
    ASSERT_EQ(app->dwAdapterCount, 2u);
    // Adapter 0 keeps its reference device alone; adapter 1 keeps both device types.
    EXPECT_EQ(app->adapterTable[0].dwDeviceCount, 1u);
    EXPECT_EQ(app->adapterTable[1].dwDeviceCount, 2u);
}

TEST_F(EnumerationTest, DroppedAdaptersAreSkippedAndTheTableIsBounded)
{
    std::vector<AdapterDescription> adapters;
    for (int i = 0; i < 13; i++) {
        AdapterDescription a = DefaultAdapter();
        a.description = "Adapter " + std::to_string(i);
        // Ordinal 1 has no device at all and is dropped, which leaves twelve usable adapters for a
        // smaller table. Every later one moves up by one place, so entry 1 is "Adapter 2" and
        // entry 9 is "Adapter 10".
        if (i == 1) {
            a.hal.present = false;
            a.ref.present = false;
        }
        adapters.push_back(a);
    }
    ASSERT_EQ(Enumerate(adapters), S_OK);
    ASSERT_EQ(app->dwAdapterCount, UINT(kMaxAdapters));
    EXPECT_STREQ(app->adapterTable[0].identifier.Description, "Adapter 0");
    EXPECT_STREQ(app->adapterTable[1].identifier.Description, "Adapter 2");
    EXPECT_STREQ(app->adapterTable[9].identifier.Description, "Adapter 10");
}

TEST_F(EnumerationTest, ModeScanIsBoundedAtOneHundredModes)
{
    AdapterDescription a = DefaultAdapter();
    a.modes.clear();
    // The widths fall from 2000 to 1871, so the order of reporting is the reverse of the sorted
    // order. The first hundred are 2000 down to 1901. If the list were sorted before it was cut,
    // the narrowest modes would be kept instead.
    for (UINT i = 0; i < 130; i++)
        a.modes.push_back(Mode(2000 - i, 1000));
    // This is the 131st mode. It is never scanned, so the preferred size is not found and the
    // choice falls back to index 0.
    a.modes.push_back(Mode(640, 480));
    ASSERT_EQ(Enumerate({a}), S_OK);
    const DeviceEntry& d = Device(0, 0);
    ASSERT_EQ(d.dwModeCount, UINT(kMaxScannedModes));
    // The first hundred reported modes, sorted; the 640 x 480 mode came too late.
    EXPECT_EQ(d.modeTable[0].dwWidth, 1901u);
    EXPECT_EQ(d.modeTable[99].dwWidth, 2000u);
    EXPECT_EQ(d.dwChosenMode, 0u);
}

TEST_F(EnumerationTest, LongAdapterDescriptionStaysTerminated)
{
    AdapterDescription a = DefaultAdapter();
    a.description = std::string(600, 'x');
    ASSERT_EQ(Enumerate({a}), S_OK);
    const char* d = app->adapterTable[0].identifier.Description;
    // strnlen stops at the size of the array and returns that size when it finds no terminator.
    // The strict comparison then fails, without a read past the field.
    EXPECT_LT(strnlen(d, sizeof(app->adapterTable[0].identifier.Description)),
              sizeof(app->adapterTable[0].identifier.Description));
}

} // namespace
