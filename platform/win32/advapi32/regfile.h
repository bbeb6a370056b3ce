// The registry tree and its text file.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace win32::reg {

struct Value {
    std::string name; // empty: the key's default value
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

struct Key {
    std::string name;
    std::vector<Value> values;
    std::vector<std::unique_ptr<Key>> subkeys;

    Key* FindSubkey(const std::string& n) const;
    Key& AddSubkey(const std::string& n); // the existing one when present
    Value* FindValue(const std::string& n);
    void SetValue(const std::string& n, DWORD type, std::vector<BYTE> data);
    bool DeleteValue(const std::string& n);
};

// The roots the layer keeps, in file order.
enum Root { LocalMachine, CurrentUser, RootCount };
const char* RootName(int root);

struct Tree {
    Key roots[RootCount];
    Tree();
};

// The registry's documented depth: keys below a root nest at most this deep.
constexpr size_t kMaxKeyDepth = 512;

// Registry names compare without regard to ASCII case.
bool NamesEqual(const std::string& a, const std::string& b);

std::string Serialize(const Tree& tree);

// The lines of a file that did not parse: how many, and the first kDescribed of them as "line N: why".
struct Faults {
    static constexpr size_t kDescribed = 20;
    size_t lines = 0;
    std::vector<std::string> described;
};
// Reads a whole file into `out`: every key line and value line that parses. A line that does not
// is left out and counted in `faults`, and so are the value lines below a key line that does not
// parse. True when every line parsed.
bool Parse(const std::string& text, Tree& out, Faults& faults);

} // namespace win32::reg
