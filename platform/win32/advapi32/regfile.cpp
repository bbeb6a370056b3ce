// The registry file: one "[ROOT\key\subkey]" line per key that holds values or has no subkeys, each
// followed by its values as
//   "name"=sz:"text"          REG_SZ whose bytes end with their one terminator
//   "name"=dword:0000000a     REG_DWORD of exactly four bytes
//   "name"=hex:01,02,ff       REG_BINARY
//   "name"=hex(7):61,00,00    any other type, or data that the forms above cannot hold exactly
// "@" names the default value. Quoted text escapes \\, \", \n, \r, \t and other bytes outside
// printable ASCII as \xHH; key names escape '%', ']' and such bytes as %HH. Lines starting with '#'
// and empty lines are ignored.
#include "win32/advapi32/regfile.h"

#include <cstdio>
#include <unordered_map>

namespace win32::reg {

namespace {

// Folds ASCII letters only and ignores the locale, so bytes from 0x80 up compare exactly.
// NamesEqual and ParseIndex both rely on it. If they folded differently, a file could load two
// keys that later lookups take for one.
char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

const char kHex[] = "0123456789abcdef";

// Returns -1 for anything that is not a hex digit, which callers use as their end or error test.
// Upper case is accepted for files edited by hand, although kHex writes lower case.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Takes an unsigned char because bytes from 0x80 up may be negative as plain char.
bool Printable(unsigned char c) { return c >= 0x20 && c < 0x7F; }

// Takes a length, so zero bytes in the middle are written as \x00 instead of ending the text.
// Escaping line breaks keeps each value on one line, which Parse depends on. The bytes 'a', 0x0A,
// 0xE9 become "a\n\xe9".
void AppendQuoted(std::string& out, const char* p, size_t n)
{
    out += '"';
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = (unsigned char)p[i];
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (Printable(c)) {
                out += char(c);
            } else {
                // Always two digits, the number ParseQuoted reads, so a digit that follows as text
                // is not swallowed: byte 0x01 before '2' gives \x012.
                out += "\\x";
                out += kHex[c >> 4];
                out += kHex[c & 15];
            }
        }
    }
    out += '"';
}

void AppendKeyName(std::string& out, const std::string& name)
{
    for (unsigned char c : name) {
        // The backslash is escaped too, because a bare one separates levels in a key line. A key
        // named a\b is written as a%5cb and stays one level when read back.
        if (Printable(c) && c != '%' && c != ']' && c != '\\') {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
}

void AppendHexBytes(std::string& out, const std::vector<BYTE>& data)
{
    for (size_t i = 0; i < data.size(); ++i) {
        if (i)
            out += ',';
        out += kHex[data[i] >> 4];
        out += kHex[data[i] & 15];
    }
}

// True only when the one zero byte is the last. The sz form drops that byte and the parser adds
// exactly one, so other data would come back changed: 61 00 can be sz:"a", but 61 00 00 has to be
// written as hex(1):61,00,00.
bool IsPlainString(const std::vector<BYTE>& data)
{
    if (data.empty() || data.back() != 0)
        return false;
    for (size_t i = 0; i + 1 < data.size(); ++i)
        if (data[i] == 0)
            return false;
    return true;
}

void AppendValue(std::string& out, const Value& v)
{
    // The bare @ stands for the empty name. A value really named "@" is written in quotes, so the
    // two stay distinct.
    if (v.name.empty())
        out += '@';
    else
        AppendQuoted(out, v.name.data(), v.name.size());
    out += '=';
    if (v.type == REG_SZ && IsPlainString(v.data)) {
        out += "sz:";
        AppendQuoted(out, (const char*)v.data.data(), v.data.size() - 1);
    } else if (v.type == REG_DWORD && v.data.size() == 4) {
        // The bytes are stored lowest first: 0a 00 00 00 gives dword:0000000a.
        const DWORD d = DWORD(v.data[0]) | DWORD(v.data[1]) << 8 | DWORD(v.data[2]) << 16 | DWORD(v.data[3]) << 24;
        char buf[16];
        std::snprintf(buf, sizeof buf, "dword:%08x", (unsigned)d);
        out += buf;
    } else if (v.type == REG_BINARY) {
        out += "hex:";
        AppendHexBytes(out, v.data);
    } else {
        char buf[24];
        // A REG_DWORD that is not four bytes long also ends here, as hex(4). The longest prefix,
        // "hex(ffffffff):", fits the buffer.
        std::snprintf(buf, sizeof buf, "hex(%x):", (unsigned)v.type);
        out += buf;
        AppendHexBytes(out, v.data);
    }
    out += '\n';
}

// The path arrives already escaped, and each level appends its own escaped name. A key skipped
// here, having subkeys but no values, is recreated on reading from the paths of its subkeys.
// Values are written before the recursion because a value line belongs to the nearest key line
// above it.
void AppendKey(std::string& out, const std::string& path, const Key& key)
{
    // Keys that carry values, and leaves (so that empty keys survive), get a line of their own.
    if (!key.values.empty() || key.subkeys.empty()) {
        out += '[';
        out += path;
        out += "]\n";
        for (const Value& v : key.values)
            AppendValue(out, v);
    }
    for (const auto& sub : key.subkeys) {
        std::string subPath = path + '\\';
        AppendKeyName(subPath, sub->name);
        AppendKey(out, subPath, *sub);
    }
}

// ---- Parsing ----

// Lookups while a file is read go through an index, so that a file of many keys or values reads in
// time proportional to its size (the tree's own lookups scan their lists).
class ParseIndex {
public:
    // Finds or creates a child. The index does not look at children already in the parent, so
    // while a file is read every key must be added through it, starting from an empty tree. Keys
    // are held by unique_ptr, so the stored pointers survive growth of the subkeys list.
    Key& Subkey(Key& parent, const std::string& name)
    {
        auto& known = subkeys_[&parent];
        auto [it, added] = known.emplace(Fold(name), nullptr);
        if (added) {
            parent.subkeys.push_back(std::make_unique<Key>());
            // The first spelling in the file is kept. Later lines that differ only in case reach
            // the same key.
            parent.subkeys.back()->name = name;
            it->second = parent.subkeys.back().get();
        }
        return *it->second;
    }

    void SetValue(Key& key, const std::string& name, DWORD type, std::vector<BYTE> data)
    {
        // Stores a position, not a pointer, since the values vector moves its elements as it
        // grows. The size before the push is the position of the new value.
        auto [it, added] = values_[&key].emplace(Fold(name), key.values.size());
        if (added)
            key.values.push_back(Value{name, type, {}});
        Value& v = key.values[it->second];
        // A repeated name replaces type and data but keeps its place and first spelling, so the
        // last line wins.
        v.type = type;
        v.data = std::move(data);
    }

private:
    static std::string Fold(std::string s)
    {
        for (char& c : s)
            c = FoldCase(c);
        return s;
    }

    std::unordered_map<const Key*, std::unordered_map<std::string, Key*>> subkeys_;
    std::unordered_map<const Key*, std::unordered_map<std::string, size_t>> values_;
};

// A read position in one line. It refers to the line without copying it, so the line must outlive
// it. Code that advances pos checks the bounds first, which keeps pos at or below the line's
// length.
struct Cursor {
    const std::string& line;
    size_t pos = 0;
    bool AtEnd() const { return pos >= line.size(); }
    char Peek() const { return AtEnd() ? '\0' : line[pos]; }
    bool Eat(char c)
    {
        // Peek returns zero at the end as well as for a real zero byte, so the end needs its own
        // test.
        if (Peek() != c || AtEnd())
            return false;
        ++pos;
        return true;
    }
    bool EatWord(const char* w)
    {
        size_t n = 0;
        while (w[n])
            ++n;
        // A remainder shorter than the word compares unequal, so no length check is needed. On a
        // mismatch pos stays put and the next word can be tried.
        if (line.compare(pos, n, w) != 0)
            return false;
        pos += n;
        return true;
    }
};

// Reverses AppendQuoted and leaves the position just after the closing quote. On failure the
// output may hold part of the text, so callers must discard it.
bool ParseQuoted(Cursor& c, std::string& out, std::string& why)
{
    if (!c.Eat('"')) {
        why = "expected '\"'";
        return false;
    }
    out.clear();
    for (;;) {
        if (c.AtEnd()) {
            why = "unterminated quoted text";
            return false;
        }
        const char ch = c.line[c.pos++];
        if (ch == '"')
            return true;
        if (ch != '\\') {
            out += ch;
            continue;
        }
        if (c.AtEnd()) {
            why = "unterminated escape";
            return false;
        }
        const char e = c.line[c.pos++];
        switch (e) {
        case '\\':
            out += '\\';
            break;
        case '"':
            out += '"';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'x': {
            // Both digits are checked against the line's length before use: \x41 gives 4 * 16 + 1
            // = 65, 'A'.
            const int hi = c.pos < c.line.size() ? HexDigit(c.line[c.pos]) : -1;
            const int lo = c.pos + 1 < c.line.size() ? HexDigit(c.line[c.pos + 1]) : -1;
            if (hi < 0 || lo < 0) {
                why = "bad \\x escape";
                return false;
            }
            out += char(hi * 16 + lo);
            c.pos += 2;
            break;
        }
        default:
            why = "unknown escape";
            return false;
        }
    }
}

bool ParseHexBytes(Cursor& c, std::vector<BYTE>& out, std::string& why)
{
    out.clear();
    // No bytes at all is valid: this is how empty data is written.
    if (c.AtEnd())
        return true;
    for (;;) {
        const int hi = c.pos < c.line.size() ? HexDigit(c.line[c.pos]) : -1;
        const int lo = c.pos + 1 < c.line.size() ? HexDigit(c.line[c.pos + 1]) : -1;
        if (hi < 0 || lo < 0) {
            why = "bad hex byte";
            return false;
        }
        out.push_back(BYTE(hi * 16 + lo));
        c.pos += 2;
        // The list must run to the end of the line. A trailing comma fails, because the next round
        // finds no digits after it.
        if (c.AtEnd())
            return true;
        if (!c.Eat(',')) {
            why = "expected ',' between hex bytes";
            return false;
        }
    }
}

// The callers allow 8 digits, which fill a DWORD exactly, so the sum cannot overflow.
bool ParseHexNumber(Cursor& c, size_t maxDigits, DWORD& out)
{
    out = 0;
    size_t n = 0;
    while (n < maxDigits && HexDigit(c.Peek()) >= 0) {
        out = out * 16 + DWORD(HexDigit(c.Peek()));
        ++c.pos;
        ++n;
    }
    // A further digit means the number is too long, and it is refused instead of being cut. Fewer
    // digits are fine: dword:a reads as 10.
    return n > 0 && HexDigit(c.Peek()) < 0;
}

bool ParseKeyLine(const std::string& line, Tree& tree, ParseIndex& index, Key*& current, std::string& why)
{
    // Also rejects a lone "[", so the line has at least two characters when 2 is subtracted from
    // its size below.
    if (line.back() != ']') {
        why = "key line does not end with ']'";
        return false;
    }
    const std::string body = line.substr(1, line.size() - 2);
    std::vector<std::string> parts;
    std::string part;
    // Runs one step past the end, so the last name is closed by the same branch as those before a
    // backslash. Separators are recognized before escapes are decoded, so %5c yields a backslash
    // inside a name.
    for (size_t i = 0; i <= body.size(); ++i) {
        if (i == body.size() || body[i] == '\\') {
            if (part.empty()) {
                why = "empty key name";
                return false;
            }
            parts.push_back(part);
            part.clear();
            // The extra one is for the root, which is the first part but not counted as a level.
            if (parts.size() > kMaxKeyDepth + 1) { // a file asking for deeper keys is corrupt
                why = "key nested deeper than " + std::to_string(kMaxKeyDepth) + " levels";
                return false;
            }
        } else if (body[i] == '%') {
            const int hi = i + 1 < body.size() ? HexDigit(body[i + 1]) : -1;
            const int lo = i + 2 < body.size() ? HexDigit(body[i + 2]) : -1;
            if (hi < 0 || lo < 0) {
                why = "bad %HH escape in key name";
                return false;
            }
            part += char(hi * 16 + lo);
            i += 2;
        } else if (body[i] == ']') {
            why = "']' inside a key name";
            return false;
        } else {
            part += body[i];
        }
    }
    int root = -1;
    for (int r = 0; r < RootCount; ++r)
        if (NamesEqual(parts[0], RootName(r)))
            root = r;
    if (root < 0) {
        why = "unknown root key '" + parts[0] + "'";
        return false;
    }
    Key* key = &tree.roots[root];
    for (size_t i = 1; i < parts.size(); ++i) {
        if (parts[i].find('\0') != std::string::npos) {
            why = "key name holds a zero byte";
            return false;
        }
        key = &index.Subkey(*key, parts[i]);
    }
    // Set only on success, so the value lines that follow go to this key.
    current = key;
    return true;
}

bool ParseValueLine(const std::string& line, ParseIndex& index, Key* current, std::string& why)
{
    // Tested before the missing key, so that a junk line is reported as junk wherever it stands.
    if (line[0] != '@' && line[0] != '"') {
        why = "neither a key line nor a value line";
        return false;
    }
    if (!current) {
        why = "value before any key";
        return false;
    }
    Cursor c{line};
    std::string name;
    if (!c.Eat('@')) {
        if (!ParseQuoted(c, name, why))
            return false;
        // An empty quoted name is refused, which leaves @ as the only spelling of the default
        // value.
        if (name.empty() || name.find('\0') != std::string::npos) {
            why = "bad value name";
            return false;
        }
    }
    if (!c.Eat('=')) {
        why = "expected '=' after the value name";
        return false;
    }
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    if (c.EatWord("sz:")) {
        std::string text;
        if (!ParseQuoted(c, text, why))
            return false;
        type = REG_SZ;
        data.assign(text.begin(), text.end());
        // Puts back the terminator that AppendValue left out.
        data.push_back(0);
    } else if (c.EatWord("dword:")) {
        DWORD d = 0;
        if (!ParseHexNumber(c, 8, d)) {
            why = "bad dword";
            return false;
        }
        type = REG_DWORD;
        data = {BYTE(d), BYTE(d >> 8), BYTE(d >> 16), BYTE(d >> 24)};
    } else if (c.EatWord("hex:")) {
        type = REG_BINARY;
        if (!ParseHexBytes(c, data, why))
            return false;
    } else if (c.EatWord("hex(")) {
        // The order of the tests is the order of the text: each one consumes its part only if
        // those before it succeeded.
        if (!ParseHexNumber(c, 8, type) || !c.Eat(')') || !c.Eat(':')) {
            why = "bad hex(type)";
            return false;
        }
        if (!ParseHexBytes(c, data, why))
            return false;
    } else {
        why = "unknown value form";
        return false;
    }
    if (!c.AtEnd()) {
        why = "unexpected text after the value";
        return false;
    }
    // The tree changes only here, once the whole line has parsed, so a bad line leaves an earlier
    // value of that name intact.
    index.SetValue(*current, name, type, std::move(data));
    return true;
}

} // namespace

// The position in the table is the root's index in Tree::roots. The names are also written to the
// file, so changing one makes existing files fail with an unknown root key. An index out of range
// gives an empty string.
const char* RootName(int root)
{
    static const char* const names[RootCount] = {"HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER"};
    return (root >= 0 && root < RootCount) ? names[root] : "";
}

Tree::Tree()
{
    for (int r = 0; r < RootCount; ++r)
        roots[r].name = RootName(r);
}

bool NamesEqual(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldCase(a[i]) != FoldCase(b[i]))
            return false;
    return true;
}

// The returned pointer stays valid while siblings are added, since each key has its own
// allocation.
Key* Key::FindSubkey(const std::string& n) const
{
    for (const auto& k : subkeys)
        if (NamesEqual(k->name, n))
            return k.get();
    return nullptr;
}

Key& Key::AddSubkey(const std::string& n)
{
    if (Key* k = FindSubkey(n))
        return *k;
    subkeys.push_back(std::make_unique<Key>());
    subkeys.back()->name = n;
    return *subkeys.back();
}

// The pointer is into the vector itself, so adding or deleting a value can invalidate it.
Value* Key::FindValue(const std::string& n)
{
    for (Value& v : values)
        if (NamesEqual(v.name, n))
            return &v;
    return nullptr;
}

void Key::SetValue(const std::string& n, DWORD type, std::vector<BYTE> data)
{
    Value* v = FindValue(n);
    if (!v) {
        values.push_back(Value{n, type, {}});
        v = &values.back();
    }
    v->type = type;
    v->data = std::move(data);
}

// Stops at the first match, which is enough because SetValue keeps names unique apart from case.
// The order of the other values is preserved.
bool Key::DeleteValue(const std::string& n)
{
    for (size_t i = 0; i < values.size(); ++i) {
        if (NamesEqual(values[i].name, n)) {
            values.erase(values.begin() + long(i));
            return true;
        }
    }
    return false;
}

std::string Serialize(const Tree& tree)
{
    std::string out = "# Registry of the platform layer: keys in [..], their values below them.\n";
    for (int r = 0; r < RootCount; ++r) {
        const Key& root = tree.roots[r];
        // Without this test AppendKey would treat an empty root as a leaf and write a line for it.
        if (root.values.empty() && root.subkeys.empty())
            continue;
        AppendKey(out, RootName(r), root);
    }
    return out;
}

// Bad lines are counted and skipped, and the rest still loads. The result replaces the roots of
// out even when this returns false, so callers must look at faults to tell a partial load from a
// complete one.
bool Parse(const std::string& text, Tree& out, Faults& faults)
{
    Tree tree;
    ParseIndex index;
    Key* current = nullptr;
    size_t badKeyLine = 0; // the key line that did not parse, while its value lines follow
    size_t lineNo = 0;
    size_t start = 0;
    faults = Faults();
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // Counted before blank and comment lines are skipped, so the numbers match those of a text
        // editor.
        ++lineNo;
        // Accepts files saved with CRLF line ends.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        std::string why;
        bool ok;
        if (line[0] == '[') {
            ok = ParseKeyLine(line, tree, index, current, why);
            badKeyLine = ok ? 0 : lineNo;
            if (!ok)
                current = nullptr;
        } else if (badKeyLine) {
            // These lines must not fall to the previous good key. Each counts as a fault of its
            // own until the next key line.
            ok = false;
            why = "a value of the key on line " + std::to_string(badKeyLine) + ", which does not parse";
        } else {
            ok = ParseValueLine(line, index, current, why);
        }
        if (!ok) {
            // Counts every bad line, while the descriptions stop at a fixed number so that a badly
            // damaged file does not produce a huge report.
            ++faults.lines;
            if (faults.described.size() < Faults::kDescribed)
                faults.described.push_back("line " + std::to_string(lineNo) + ": " + why);
        }
    }
    for (int r = 0; r < RootCount; ++r)
        out.roots[r] = std::move(tree.roots[r]);
    return faults.lines == 0;
}

} // namespace win32::reg
