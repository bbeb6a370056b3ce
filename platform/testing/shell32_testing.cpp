/*
 * Records documents instead of opening them by installing an openDocument hook, which shares one
 * State with the functions that tests call.
 */
#include "testing/shell32_testing.h"

#include <shellapi.h>

#include "win32/hooks.h"

namespace win32::testing {

namespace {

struct State {
    std::vector<OpenedDocument> opened;
    std::function<bool(const OpenedDocument&)> refuse;
};

State& S()
{
    static State* s = new State;
    return *s;
}

} // namespace

void ResetDocumentOpener()
{
    RecordDocumentOpens(false);
    S().refuse = nullptr;
    SetDocumentOpener("");
}

void RecordDocumentOpens(bool on)
{
    // Runs for off as well as on, so the record must be read before recording is switched off.
    S().opened.clear();
    if (!on) {
        TheHooks().openDocument = nullptr;
        return;
    }
    TheHooks().openDocument = [](HWND owner, const std::string& verb, const std::string& file,
                                 const std::string& parameters, const std::string& directory, int show) -> INT_PTR {
        OpenedDocument record{owner, verb, file, parameters, directory, show};
        // The refusal function is looked up at each call, so it can be set before or after
        // recording starts; a refused document never reaches the record.
        if (S().refuse && S().refuse(record))
            return SE_ERR_NOASSOC;
        S().opened.push_back(std::move(record));
        return kDocumentOpened;
    };
}

std::vector<OpenedDocument> OpenedDocuments() { return S().opened; }
void SetDocumentRefusal(std::function<bool(const OpenedDocument&)> refuse) { S().refuse = std::move(refuse); }
void SetDocumentOpener(const std::string& program) { TheHooks().documentOpener = program; }

} // namespace win32::testing
