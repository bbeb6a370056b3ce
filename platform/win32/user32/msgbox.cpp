// MessageBoxA: a real modal box on a display. Without a display, or when a test answers it, the
// box is printed to standard error and answers at once.
#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>

#include "win32/hooks.h"
#include "win32/user32/internal.h"

namespace {

void Print(const std::string& text, const std::string& caption, UINT type)
{
    std::fprintf(stderr, "[message box \"%s\" type 0x%X]\n%s\n", caption.c_str(), type, text.c_str());
    std::fflush(stderr);
}

} // namespace

using namespace win32;

int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType)
{
    if (hWnd && !FindLiveWindow(hWnd))
        hWnd = NULL;
    const std::string text = lpText ? lpText : "";
    const std::string caption = lpCaption ? lpCaption : "Error";
    if (TheHooks().messageBox) {
        // Copy the hook: it may replace itself while it runs.
        const auto seen = TheHooks().messageBox;
        if (const std::optional<int> answer = seen(hWnd, text, caption, uType)) {
            Print(text, caption, uType);
            return *answer;
        }
    }
    // The owner is disabled while its box is open, as in a modal loop.
    const bool disable = hWnd && IsWindowEnabled(hWnd);
    if (disable)
        EnableWindow(hWnd, FALSE);
    int result = backend::ShowMessageBox(text.c_str(), caption.c_str(), uType);
    if (disable && FindLiveWindow(hWnd))
        EnableWindow(hWnd, TRUE);
    if (result < 0) {
        Print(text, caption, uType);
        result = IDOK;
    }
    return result;
}
