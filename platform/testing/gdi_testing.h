// Test control of the GDI, registry and document-opener parts of the layer.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace gdi_testing {

// Back to the layer's own behaviour: the registry file from the layer's setting (reloaded at next
// use, every open key handle closed, no write interruption), the real document opener and no record.
// GDI objects are left as they are.
void Reset();

// ---- Registry ----
// The file the registry is kept in from now on (empty: the layer's setting again); the next call
// reads it.
void SetRegistryFile(const std::string& path);
std::string RegistryFile();
// Forgets what was read, so the next call reads the file again as a new process would.
void ReloadRegistry();
// Called in the middle of every registry write: after half of the temporary file is written and
// before it is flushed and renamed over the registry file. A test that ends its process here sees
// what an interrupted write leaves behind.
void SetRegistryWriteInterruption(std::function<void()> hook);
// How long a registry write waits for a lock that another process holds (5 s until Reset).
void SetRegistryLockWait(int milliseconds);

// ---- Document opener ----
struct OpenedDocument {
    HWND owner;
    std::string verb;        // as passed; empty for NULL
    std::string file;        // the path the opener would be given
    std::string parameters;
    std::string directory;
    int show;
};
// While recording, ShellExecuteA starts nothing: it records each document it would open and
// succeeds (the argument checks still apply).
void RecordDocumentOpens(bool on);
std::vector<OpenedDocument> OpenedDocuments();
// While recording, a document for which this returns true is refused as an opener without an
// association refuses it (SE_ERR_NOASSOC) and is not recorded. It sees every document offered, in
// order. An empty function accepts them all.
void SetDocumentRefusal(std::function<bool(const OpenedDocument&)> refuse);
// The program started with the document's path as its one argument (empty: xdg-open from PATH).
void SetDocumentOpener(const std::string& program);

// ---- GDI ----
// GDI objects created and not yet deleted (device contexts, bitmaps, fonts, brushes; stock
// objects are not counted).
size_t LiveGdiObjects();
// The family and the file a font's face name resolved to (empty for a handle that is not a font).
std::string FontFamily(HFONT font);
std::string FontFile(HFONT font);

}  // namespace gdi_testing
