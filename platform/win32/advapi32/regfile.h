// The registry tree and its text file.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace win32::reg {

struct Value {
    std::string name;   // empty: the key's default value
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

struct Key {
    std::string name;
    std::vector<Value> values;
    std::vector<std::unique_ptr<Key>> subkeys;

    Key* FindSubkey(const std::string& n) const;
    Key& AddSubkey(const std::string& n);   // the existing one when present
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
// Parses a whole file; on failure leaves `out` untouched and says why (with the line number).
bool Parse(const std::string& text, Tree& out, std::string& why);

}  // namespace win32::reg
