/*
 * Passes test requests on to the registry, document opener and GDI code of the layer and keeps no
 * state of its own. The opener's settings are changed in place, through the reference that
 * Opener() returns.
 */
#include "testing/gdi_testing.h"

#include "win32/advapi32_registry.h"
#include "win32/gdi32_internal.h"
#include "win32/shell32_opener.h"

namespace gdi_testing {

void Reset()
{
    win32::reg::ResetForTesting();
    // Assigning a fresh state resets the recording flag, the record, the refusal function and the
    // program in one step.
    win32::shell::Opener() = win32::shell::OpenerState();
}

void SetRegistryFile(const std::string& path) { win32::reg::SetFileOverride(path); }
std::string RegistryFile() { return win32::reg::FilePath(); }
void ReloadRegistry() { win32::reg::Forget(); }
void SetRegistryWriteInterruption(std::function<void()> hook) { win32::reg::SetWriteInterruption(std::move(hook)); }
void SetRegistryLockWait(int milliseconds) { win32::reg::SetLockWait(milliseconds); }

void RecordDocumentOpens(bool on)
{
    win32::shell::Opener().recording = on;
    // The record is emptied when recording is switched off as well, so OpenedDocuments has to be
    // read before that.
    win32::shell::Opener().opened.clear();
}
std::vector<OpenedDocument> OpenedDocuments() { return win32::shell::Opener().opened; }
void SetDocumentRefusal(std::function<bool(const OpenedDocument&)> refuse)
{
    win32::shell::Opener().refuse = std::move(refuse);
}
void SetDocumentOpener(const std::string& program) { win32::shell::Opener().program = program; }

size_t LiveGdiObjects() { return win32::gdi::LiveObjects(); }

std::string FontFamily(HFONT font)
{
    const win32::gdi::Font* f = win32::gdi::FindFont(font);
    return f && f->real ? win32::gdi::FamilyOf(*f->real) : std::string();
}

std::string FontFile(HFONT font)
{
    const win32::gdi::Font* f = win32::gdi::FindFont(font);
    return f && f->real ? win32::gdi::FileOf(*f->real) : std::string();
}

}  // namespace gdi_testing
