// Test control of the document opener (shell32): documents recorded instead of opened, refusals,
// and the program that opens them.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace win32::testing {

// Back to the real document opener, with nothing recorded.
void ResetDocumentOpener();

struct OpenedDocument {
    HWND owner;
    std::string verb; // as passed; empty for NULL
    std::string file; // the path the opener would be given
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

} // namespace win32::testing
