// MessageBoxA: a real modal box on a display. Without a display, or while a test's handler is
// installed, the box is recorded and printed to standard error, and it answers at once.
#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "win32/user32/internal.h"

namespace win32 {
namespace {

constexpr size_t kLogLimit = 100000;

struct Boxes {
    std::vector<MessageBoxEntry> log;
    std::function<int(const MessageBoxEntry&)> hook;
};

Boxes& B()
{
    static Boxes* b = new Boxes;
    return *b;
}

void Print(const MessageBoxEntry& e)
{
    std::fprintf(stderr, "[message box \"%s\" type 0x%X]\n%s\n", e.caption.c_str(), e.type, e.text.c_str());
    std::fflush(stderr);
}

} // namespace

std::vector<MessageBoxEntry>& MessageBoxLog() { return B().log; }
void SetMessageBoxHook(std::function<int(const MessageBoxEntry&)> hook) { B().hook = std::move(hook); }

} // namespace win32

using namespace win32;

int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType)
{
    if (hWnd && !FindLiveWindow(hWnd)) hWnd = NULL;
    const MessageBoxEntry entry{hWnd, lpText ? lpText : "", lpCaption ? lpCaption : "Error", uType};
    Boxes& b = B();
    if (b.log.size() < kLogLimit) b.log.push_back(entry);
    if (b.hook) {
        Print(entry);
        // Copy the handler: it may replace itself while it runs.
        auto hook = b.hook;
        return hook(entry);
    }
    // The owner is disabled while its box is open, as in a modal loop.
    const bool disable = hWnd && IsWindowEnabled(hWnd);
    if (disable) EnableWindow(hWnd, FALSE);
    int result = backend::ShowMessageBox(entry.text.c_str(), entry.caption.c_str(), uType);
    if (disable && FindLiveWindow(hWnd)) EnableWindow(hWnd, TRUE);
    if (result < 0) {
        Print(entry);
        result = IDOK;
    }
    return result;
}
