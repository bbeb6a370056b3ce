// The shader-model-1 assembler: one statement per line, comments after ';' or '//' and between
// '/*' and '*/'. Statements are turned into tokens line by line (every syntax error is reported),
// then the whole stream goes through the validator, whose findings are reported at the lines of
// the instructions they concern.
#include "shader/assembler.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "shader/isa.h"
#include "shader/tokens.h"
#include "shader/validate.h"

namespace sm1 {

namespace {

// Error numbers of the assembler's messages.
enum ErrorCode {
    kErrSyntax = 2000,
    kErrNoVersion = 2001,
    kErrUnknownInstruction = 2002,
    kErrNotInVersion = 2003,
    kErrRegister = 2004,
    kErrRegisterRange = 2005,
    kErrWriteMask = 2006,
    kErrSwizzle = 2007,
    kErrSourceModifier = 2008,
    kErrInstructionModifier = 2009,
    kErrOperandCount = 2010,
    kErrNumber = 2011,
    kErrUsage = 2012,
    kErrCoIssue = 2013,
    // Carries the findings of CheckShader, and also the case where the debug block would not fit
    // in one comment token.
    kErrValidation = 5000,
};

// Longer names are cut to this many bytes in the debug block only; error messages print the whole
// name.
constexpr size_t kMaxDebugFileName = 1024;

// One non-empty source line with its comments removed. The mnemonic still contains its suffixes,
// as in "mul_x2_sat" or "dcl_texcoord1", and AssembleStatement takes them apart. Operands are
// trimmed but keep their case, since ParseRegister and Letters do their own lower-casing.
struct Statement {
    int line = 0;
    bool coissue = false;
    std::string mnemonic; // lower case
    std::vector<std::string> operands;
};

std::string Lower(std::string_view s)
{
    std::string r(s);
    // The cast matters here and in the other character tests: passing a negative char to the
    // <cctype> functions is undefined, and shader text may hold bytes above 0x7F.
    for (char& c : r)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

std::string_view Trim(std::string_view s)
{
    // The result is a view into the argument, so it lives only as long as the caller's text. Blank
    // text gives an empty view. A carriage return counts as space, which is how CR LF line ends
    // disappear.
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

// Text for messages: printable characters only, cut when long.
std::string Shown(std::string_view s)
{
    std::string r;
    // At most 48 characters plus the dots reach a message, so quoted source text cannot crowd the
    // rest out of Error's 512-byte buffer.
    for (char c : s.substr(0, 48))
        r += (static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F) ? c : '?';
    if (s.size() > 48)
        r += "...";
    return r;
}

struct UsageName {
    const char* name;
    uint32_t usage;
};
// AssembleDcl compares whole names after cutting off trailing digits, so an entry must be lower
// case and must not end in a digit. Because the whole name has to match, "position" and
// "positiont" do not get mixed up.
const UsageName kUsages[] = {
    {"position", kUsagePosition},
    {"blendweight", kUsageBlendWeight},
    {"blendindices", kUsageBlendIndices},
    {"normal", kUsageNormal},
    {"psize", kUsagePSize},
    {"texcoord", kUsageTexCoord},
    {"tangent", kUsageTangent},
    {"binormal", kUsageBinormal},
    {"tessfactor", kUsageTessFactor},
    {"positiont", kUsagePositionT},
    {"color", kUsageColor},
    {"fog", kUsageFog},
    {"depth", kUsageDepth},
    {"sample", kUsageSample},
};

// Assembles one source per object. Run splits the text into statements_, turns each into tokens in
// body_ with its source line in lines_, and, if nothing failed, builds out_ from them and
// validates it. Errors pile up in errors_ on the way, and errorCount_ decides the outcome.
class Assembler {
    // The parameter tokens of one instruction, which Append writes after the instruction token.
    // Only AssembleDcl uses ok to report failure; the other paths in AssembleStatement return
    // before they reach Append.
    struct Encoded {
        int line = 0;
        bool ok = true;
        std::vector<uint32_t> params;
    };

public:
    // A null source is treated as empty text, which ends in the missing-version error. src_ does
    // not copy the text, so the caller's buffer must outlive Run; the file name is copied.
    Assembler(const char* source, size_t length, const char* fileName, bool debugInfo)
        : src_(source ? std::string_view(source, length) : std::string_view()), file_(fileName ? fileName : "memory"),
          debug_(debugInfo)
    {
    }

    bool Run(std::vector<uint32_t>& tokens, std::string& errors)
    {
        // Cleared up front so that a failed run leaves the caller with no tokens, not with those
        // of an earlier call.
        tokens.clear();
        SplitStatements();
        AssembleStatements();
        // Validation runs only on a complete token stream. A statement with a syntax error adds no
        // tokens, and checking what remains could report faults the source does not have.
        if (errorCount_ == 0)
            BuildAndValidate();
        errors = errors_;
        // Tested a second time because BuildAndValidate adds errors of its own; by then out_ is
        // already filled and must not be handed out.
        if (errorCount_ != 0)
            return false;
        tokens = std::move(out_);
        return true;
    }

private:
    // The format attribute counts the hidden this pointer as argument 1, which makes fmt number 4
    // and the variable arguments start at 5.
    void Error(int line, int code, const char* fmt, ...) __attribute__((format(printf, 4, 5)))
    {
        char msg[512];
        va_list args;
        va_start(args, fmt);
        // Text beyond 511 characters is cut. The file name is added outside this buffer, so its
        // length does not matter here.
        vsnprintf(msg, sizeof msg, fmt, args);
        va_end(args);
        errors_ += file_ + "(" + std::to_string(line) + "): error X" + std::to_string(code) + ": " + msg + "\n";
        ++errorCount_;
    }

    // ---- lines and statements ---------------------------------------------------------------
    void SplitStatements()
    {
        // Lives outside the line loop, so a block comment can span lines while line numbers keep
        // counting.
        bool inBlock = false;
        int line = 1;
        size_t pos = 0;
        // The <= lets an empty source, or the empty rest after a final newline, pass once as an
        // empty line. For "a\n" the second round has pos 2, finds no newline and ends the loop
        // with line at 2.
        while (pos <= src_.size()) {
            size_t end = src_.find('\n', pos);
            if (end == std::string_view::npos)
                end = src_.size();
            std::string text;
            std::string_view raw = src_.substr(pos, end - pos);
            // Strip comments, keeping the state of block comments across lines.
            for (size_t i = 0; i < raw.size(); ++i) {
                if (inBlock) {
                    // While inside a block, ';' and '//' have no meaning; only the closing pair is
                    // looked for, and the extra step skips its '/'.
                    if (raw[i] == '*' && i + 1 < raw.size() && raw[i + 1] == '/') {
                        inBlock = false;
                        ++i;
                    }
                    continue;
                }
                if (raw[i] == ';' || (raw[i] == '/' && i + 1 < raw.size() && raw[i + 1] == '/'))
                    break;
                if (raw[i] == '/' && i + 1 < raw.size() && raw[i + 1] == '*') {
                    inBlock = true;
                    ++i;
                    text += ' ';
                    continue;
                }
                text += raw[i];
            }
            // text dies at the end of this round; ParseStatement copies everything it keeps into
            // the strings of the Statement.
            ParseStatement(Trim(text), line);
            // A found newline always lies before src_.size(), so equality means that this was the
            // last line.
            if (end == src_.size())
                break;
            pos = end + 1;
            ++line;
        }
        lastLine_ = line;
    }

    void ParseStatement(std::string_view text, int line)
    {
        if (text.empty())
            return;
        Statement st;
        st.line = line;
        // Both "+mov" and "+ mov" are accepted. Whether co-issue is allowed depends on the version
        // and the instruction, which AssembleStatement checks.
        if (text[0] == '+') {
            st.coissue = true;
            text = Trim(text.substr(1));
        }
        if (!text.empty() && text[0] == '#') {
            Error(line, kErrSyntax, "preprocessor directives are not supported");
            return;
        }
        size_t i = 0;
        while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        st.mnemonic = Lower(text.substr(0, i));
        std::string_view rest = Trim(text.substr(i));
        if (!rest.empty()) {
            // Split at the commas outside brackets.
            int depth = 0;
            size_t start = 0;
            // k runs one past the last character to store the final operand. A trailing comma
            // therefore yields an empty operand, which AssembleStatement rejects, either by count
            // or as empty. Bracket depth keeps any comma inside c[...] from splitting an operand.
            for (size_t k = 0; k <= rest.size(); ++k) {
                if (k == rest.size() || (rest[k] == ',' && depth == 0)) {
                    st.operands.emplace_back(Trim(rest.substr(start, k - start)));
                    start = k + 1;
                } else if (rest[k] == '[') {
                    ++depth;
                } else if (rest[k] == ']') {
                    --depth;
                }
            }
        }
        statements_.push_back(std::move(st));
    }

    // Checks only the shape of the name, and both separators must match, so "vs_1.1" fails. Any
    // digits pass: "ps_9_9" is a well-formed version line, and the caller's VersionBit test then
    // decides whether it is supported.
    static bool ParseVersion(const std::string& m, uint32_t& version)
    {
        // vs_1_1, ps_1_4 and the dotted forms vs.1.1, ps.1.4
        if (m.size() != 6 || (m[2] != '_' && m[2] != '.') || m[4] != m[2])
            return false;
        const std::string kind = m.substr(0, 2);
        if ((kind != "vs" && kind != "ps") || !std::isdigit(static_cast<unsigned char>(m[3])) ||
            !std::isdigit(static_cast<unsigned char>(m[5])))
            return false;
        const int major = m[3] - '0', minor = m[5] - '0';
        version = kind == "vs" ? VertexVersion(major, minor) : PixelVersion(major, minor);
        return true;
    }

    // ---- statements into tokens -------------------------------------------------------------
    void AssembleStatements()
    {
        // Only the first statement is looked at, since each path through the loop body leaves the
        // loop. On success first is the index of the version line, and assembly goes on behind it.
        size_t first = 0;
        for (; first < statements_.size(); ++first) {
            const Statement& st = statements_[first];
            uint32_t version = 0;
            if (ParseVersion(st.mnemonic, version)) {
                if (!VersionBit(version)) {
                    Error(st.line, kErrNoVersion,
                          "shader version %s is not supported (vs_1_1 and ps_1_1 to ps_1_4 are)",
                          Shown(st.mnemonic).c_str());
                    return;
                }
                // Reported without returning, as the version itself is known and the remaining
                // lines can still be checked.
                if (!st.operands.empty() || st.coissue)
                    Error(st.line, kErrSyntax, "the version line takes no operands");
                version_ = version;
                vbit_ = VersionBit(version);
                versionLine_ = st.line;
                break;
            }
            Error(st.line, kErrNoVersion, "the shader must start with a version line (vs_1_1 or ps_1_1 to ps_1_4)");
            return;
        }
        // With no version bit set at this point, the source held no statements at all, for example
        // only comments.
        if (!vbit_) {
            Error(statements_.empty() ? 1 : statements_.back().line, kErrNoVersion,
                  "missing version line (vs_1_1 or ps_1_1 to ps_1_4)");
            return;
        }
        for (size_t k = first + 1; k < statements_.size(); ++k)
            AssembleStatement(statements_[k]);
    }

    // Vertex and Ps14 give a meaningful answer only once AssembleStatements has set vbit_, which
    // holds for all operand parsing.
    bool Vertex() const { return vbit_ == kVerVs11; }
    bool Ps14() const { return vbit_ == kVerPs14; }

    // Handles one statement from mnemonic to tokens. Each error returns before Append, so a bad
    // statement leaves body_ and lines_ untouched and the next one is still checked.
    void AssembleStatement(const Statement& st)
    {
        uint32_t v;
        if (ParseVersion(st.mnemonic, v)) {
            Error(st.line, kErrSyntax, "a second version line");
            return;
        }
        // Mnemonic: name, then _modifiers (or the usage of dcl).
        std::vector<std::string> parts;
        {
            size_t start = 0;
            const std::string& m = st.mnemonic;
            // Going up to and including m.size() pushes the last piece and guarantees at least
            // one, so parts[0] exists even for an empty mnemonic. "mul_x2_sat" becomes "mul",
            // "x2", "sat".
            for (size_t k = 0; k <= m.size(); ++k)
                if (k == m.size() || m[k] == '_') {
                    parts.push_back(m.substr(start, k - start));
                    start = k + 1;
                }
        }
        const std::string& name = parts[0];
        bool elsewhere = false;
        // elsewhere separates a name that exists in another shader version from one that is not
        // known at all, so that the message can say which.
        const OpInfo* op = FindOpByName(name, vbit_, &elsewhere);
        if (!op) {
            if (elsewhere)
                Error(st.line, kErrNotInVersion, "instruction '%s' is not available in %s", Shown(name).c_str(),
                      VersionName(version_));
            else
                Error(st.line, kErrUnknownInstruction, "unknown instruction '%s'", Shown(st.mnemonic).c_str());
            return;
        }
        if (st.coissue && (Vertex() || op->cls != OpClass::Arith)) {
            Error(st.line, kErrCoIssue, "'+' (co-issue) only goes before a pixel-shader arithmetic instruction");
            return;
        }

        Encoded enc;
        enc.line = st.line;
        uint32_t instr = op->opcode | (st.coissue ? kCoIssueBit : 0);

        // Must come before the modifier loop: the second part of dcl is a usage such as
        // "texcoord1", which that loop would refuse as an unknown modifier.
        if (op->cls == OpClass::Dcl) {
            AssembleDcl(st, parts, enc);
            if (enc.ok)
                Append(instr, enc);
            return;
        }

        // Instruction modifiers.
        int shift = 0;
        bool sat = false, shiftSeen = false;
        for (size_t k = 1; k < parts.size(); ++k) {
            const std::string& p = parts[k];
            // 99 means "not a shift"; real shifts run from -3 (_d8) to 3 (_x8) as powers of two.
            int s = 99;
            if (p == "x2")
                s = 1;
            else if (p == "x4")
                s = 2;
            else if (p == "x8")
                s = 3;
            else if (p == "d2")
                s = -1;
            else if (p == "d4")
                s = -2;
            else if (p == "d8")
                s = -3;
            // One _sat and one shift are allowed, in either order. "_x2_x4", "_sat_sat" and the
            // empty piece of "mul__x2" all end in the error branch.
            if (p == "sat" && !sat) {
                sat = true;
            } else if (s != 99 && !shiftSeen) {
                shift = s;
                shiftSeen = true;
            } else {
                Error(st.line, kErrInstructionModifier, "unknown or repeated instruction modifier '_%s'",
                      Shown(p).c_str());
                return;
            }
        }
        if ((sat || shiftSeen) && (Vertex() || op->cls != OpClass::Arith)) {
            Error(st.line, kErrInstructionModifier, "instruction modifiers are not available on %s in %s", op->name,
                  VersionName(version_));
            return;
        }
        // Before ps_1_4 this leaves _x2, _x4 and _d2, that is shifts 1, 2 and -1.
        if (shiftSeen && !Ps14() && (shift == 3 || shift < -1)) {
            Error(st.line, kErrInstructionModifier, "_%s is only available in ps_1_4", parts.back().c_str());
            return;
        }

        // def takes a destination and four numbers. For the rest, hasDst adds one to the number of
        // sources, so an instruction with a destination and two sources wants 3.
        const size_t want = op->cls == OpClass::Def ? 5 : size_t(op->hasDst + op->numSrc);
        if (st.operands.size() != want) {
            Error(st.line, kErrOperandCount, "%s takes %zu operand%s, not %zu", op->name, want, want == 1 ? "" : "s",
                  st.operands.size());
            return;
        }
        for (const std::string& o : st.operands)
            if (o.empty()) {
                Error(st.line, kErrSyntax, "empty operand");
                return;
            }

        // The numbers of def go into the stream as raw float bits, not as source tokens, so they
        // bypass ParseSrc. 1.0 is stored as 0x3F800000.
        if (op->cls == OpClass::Def) {
            uint32_t dst;
            if (!ParseDst(st.line, st.operands[0], dst))
                return;
            enc.params.push_back(dst);
            for (int k = 1; k <= 4; ++k) {
                float f;
                if (!ParseFloat(st.operands[size_t(k)], f)) {
                    Error(st.line, kErrNumber, "malformed number '%s'", Shown(st.operands[size_t(k)]).c_str());
                    return;
                }
                uint32_t bits;
                std::memcpy(&bits, &f, 4);
                enc.params.push_back(bits);
            }
            Append(instr, enc);
            return;
        }

        // Index of the first source operand: 0 for an instruction without a destination, 1 once
        // the destination has been taken.
        size_t k = 0;
        if (op->hasDst) {
            uint32_t dst;
            if (!ParseDst(st.line, st.operands[0], dst))
                return;
            // The shift is kept as a four-bit two's complement number: _x4 gives 2, _d2 (-1) gives
            // 0xF and _d8 (-3) gives 0xD. Without the mask a negative shift would set all the
            // higher bits of the token.
            dst |=
                (uint32_t(sat ? kResultSaturate : 0) << kResultModShift) | ((uint32_t(shift) & 0xF) << kDstShiftShift);
            enc.params.push_back(dst);
            k = 1;
        }
        for (; k < st.operands.size(); ++k) {
            uint32_t src;
            if (!ParseSrc(st.line, st.operands[k], *op, src))
                return;
            enc.params.push_back(src);
        }
        Append(instr, enc);
    }

    void AssembleDcl(const Statement& st, const std::vector<std::string>& parts, Encoded& enc);

    // ---- operands -----------------------------------------------------------------------------
    struct Reg {
        // relative is set only for the c[a0.x ...] forms; num is then the constant offset added to
        // the address register, 0 if none is written.
        uint32_t type = 0, num = 0;
        bool relative = false;
    };

    // A register name at the start of s; returns the characters used, 0 when there is none.
    size_t ParseRegister(int line, std::string_view s, Reg& reg, bool& failed)
    {
        // A return of 0 has two meanings. With failed set, the error has already been reported;
        // with failed clear, the text is simply no register and the caller reports it. Callers
        // test failed first so that one mistake gives one message.
        failed = false;
        // Lower-casing keeps every character in its place, so lengths measured in low are valid in
        // s as well.
        const std::string low = Lower(s.substr(0, std::min<size_t>(s.size(), 64)));
        // Reads at most five digits, which keeps the value within 99999 and free of overflow. A
        // sixth digit stays unread, and the check for a following letter or digit then refuses the
        // name.
        auto number = [&](size_t at, uint32_t& num) -> size_t {
            size_t e = at;
            uint32_t v = 0;
            while (e < low.size() && std::isdigit(static_cast<unsigned char>(low[e])) && e - at < 5)
                v = v * 10 + uint32_t(low[e++] - '0');
            num = v;
            return e - at;
        };
        struct Named {
            const char* text;
            uint32_t type, num;
            bool vertex;
        };
        static const Named kNamed[] = {
            {"opos", kRegRastOut, kRastOutPosition, true},
            {"ofog", kRegRastOut, kRastOutFog, true},
            {"opts", kRegRastOut, kRastOutPointSize, true},
        };
        for (const Named& n : kNamed) {
            const size_t len = std::strlen(n.text);
            // The character after the name must not be a letter or digit: "oPos.x" matches and
            // "oPosx" does not.
            if (low.compare(0, len, n.text) == 0 &&
                (low.size() == len || !std::isalnum(static_cast<unsigned char>(low[len])))) {
                if (!Vertex()) {
                    Error(line, kErrRegister, "register '%s' is not available in %s", n.text, VersionName(version_));
                    failed = true;
                    return 0;
                }
                reg.type = n.type;
                reg.num = n.num;
                return len;
            }
        }
        size_t prefix = 0;
        // The two-letter prefixes are tested before the single letters; an 'o' followed by
        // anything else matches no case and leaves prefix at 0.
        if (low.compare(0, 2, "od") == 0) {
            reg.type = kRegAttrOut;
            prefix = 2;
        } else if (low.compare(0, 2, "ot") == 0) {
            reg.type = kRegTexCrdOut;
            prefix = 2;
        } else if (!low.empty()) {
            switch (low[0]) {
            case 'r':
                reg.type = kRegTemp;
                prefix = 1;
                break;
            case 'v':
                reg.type = kRegInput;
                prefix = 1;
                break;
            case 'c':
                reg.type = kRegConst;
                prefix = 1;
                break;
            case 'a':
                reg.type = kRegAddr;
                prefix = 1;
                break;
            case 't':
                reg.type = kRegTexture;
                prefix = 1;
                break;
            default:
                break;
            }
        }
        if (!prefix)
            return 0;
        // t (pixel) and a (vertex) share one type number.
        if ((low[0] == 't' && Vertex()) || (low[0] == 'a' && !Vertex())) {
            // The letter has to decide here. CheckRegister sees only the shared type number, so it
            // would take t0 in a vertex shader for a0.
            Error(line, kErrRegister, "register '%s' is not available in %s", Shown(s.substr(0, 8)).c_str(),
                  VersionName(version_));
            failed = true;
            return 0;
        }
        if (reg.type == kRegConst && prefix < low.size() && low[prefix] == '[')
            return ParseBracketConst(line, low, reg, failed);
        uint32_t num = 0;
        const size_t digits = number(prefix, num);
        if (digits == 0)
            return 0;
        const size_t used = prefix + digits;
        // "r0x" is no register, while '.' or '_' ends the name and leaves the mask, swizzle or
        // modifier to the caller.
        if (used < low.size() && std::isalnum(static_cast<unsigned char>(low[used])))
            return 0;
        reg.num = num;
        if (!CheckRegister(line, reg, failed))
            return 0;
        return used;
    }

    // c[n], c[a0.x], c[a0.x + n], c[n + a0.x]
    size_t ParseBracketConst(int line, const std::string& low, Reg& reg, bool& failed)
    {
        // Expects low to start with "c[", which the caller has checked; the copy below therefore
        // begins at index 2.
        const size_t close = low.find(']');
        if (close == std::string::npos) {
            Error(line, kErrSyntax, "missing ']'");
            failed = true;
            return 0;
        }
        std::string inner;
        // Spaces are dropped before matching, so "c[ a0.x + 7 ]" and "c[a0.x+7]" both reduce to
        // "a0.x+7".
        for (size_t k = 2; k < close; ++k)
            if (!std::isspace(static_cast<unsigned char>(low[k])))
                inner += low[k];
        uint32_t num = 0;
        bool rel = false, ok = true;
        // Accepts one to five digits and nothing else, so the value cannot overflow. num stays 0
        // for a plain c[a0.x].
        auto parseNum = [&](std::string_view t) {
            if (t.empty() || t.size() > 5)
                return false;
            for (char c : t)
                if (!std::isdigit(static_cast<unsigned char>(c)))
                    return false;
            num = 0;
            for (char c : t)
                num = num * 10 + uint32_t(c - '0');
            return true;
        };
        if (inner == "a0.x") {
            rel = true;
        } else if (inner.compare(0, 5, "a0.x+") == 0) {
            rel = true;
            ok = parseNum(std::string_view(inner).substr(5));
        } else if (inner.size() > 5 && inner.compare(inner.size() - 5, 5, "+a0.x") == 0) {
            // With "7+a0.x" the last five characters are the "+a0.x" part and the "7" before them
            // is the offset. The size test leaves a bare "+a0.x" to parseNum, which refuses it for
            // its sign.
            rel = true;
            ok = parseNum(std::string_view(inner).substr(0, inner.size() - 5));
        } else {
            ok = parseNum(inner);
        }
        if (!ok) {
            Error(line, kErrRegister, "malformed constant address 'c[%s]' (use c[n], c[a0.x] or c[a0.x + n])",
                  Shown(inner).c_str());
            failed = true;
            return 0;
        }
        if (rel && !Vertex()) {
            Error(line, kErrRegister, "relative addressing is not available in %s", VersionName(version_));
            failed = true;
            return 0;
        }
        reg.num = num;
        reg.relative = rel;
        // For a relative address this bounds only the written offset; the value of a0.x is not
        // known until the shader runs.
        if (!CheckRegister(line, reg, failed))
            return 0;
        // close was found in low, not in the space-free inner, so it still counts the characters
        // of the operand as written.
        return close + 1;
    }

    // Checks a register number against the file size of the current version. count stays 0 for a
    // type the version does not have, such as oD0 in a pixel shader. oPos, oFog and oPts do not
    // come through here, as ParseRegister returns them directly.
    bool CheckRegister(int line, Reg& reg, bool& failed)
    {
        uint32_t count = 0;
        const char* name = "";
        const bool v14 = Ps14();
        if (Vertex()) {
            switch (reg.type) {
            case kRegTemp:
                count = kVertexTemps;
                name = "r";
                break;
            case kRegInput:
                count = kVertexInputs;
                name = "v";
                break;
            case kRegConst:
                // The same limit goes to the validator in BuildAndValidate; the two should change
                // together.
                count = kAssemblerMaxConst;
                name = "c";
                break;
            case kRegAddr:
                count = 1;
                name = "a";
                break;
            case kRegAttrOut:
                count = 2;
                name = "oD";
                break;
            case kRegTexCrdOut:
                count = 8;
                name = "oT";
                break;
            default:
                break;
            }
        } else {
            switch (reg.type) {
            case kRegTemp:
                // For r2 this means an error before ps_1_4, with the range shown as r0..r1, and a
                // valid register in ps_1_4.
                count = v14 ? 6 : 2;
                name = "r";
                break;
            case kRegInput:
                count = 2;
                name = "v";
                break;
            case kRegConst:
                count = kPixelConstants;
                name = "c";
                break;
            case kRegTexture:
                count = v14 ? 6 : 4;
                name = "t";
                break;
            default:
                break;
            }
        }
        if (count == 0) {
            Error(line, kErrRegister, "this register is not available in %s", VersionName(version_));
            failed = true;
            return false;
        }
        if (reg.num >= count) {
            Error(line, kErrRegisterRange, "register %s%u is out of range in %s (%s0..%s%u)", name, reg.num,
                  VersionName(version_), name, name, count - 1);
            failed = true;
            return false;
        }
        return true;
    }

    // The letters of a mask or swizzle: xyzw or rgba, returned as component numbers.
    static bool Letters(std::string_view s, std::vector<int>& comps)
    {
        // The first letter fixes the set, so "xg" fails although both letters are known. "zyx"
        // gives 2, 1, 0. Empty text and more than four letters are refused at the end.
        comps.clear();
        static const char* const sets[] = {"xyzw", "rgba"};
        int set = -1;
        for (char ch : s) {
            int found = -1;
            for (int k = 0; k < 2; ++k) {
                const char* p = std::strchr(sets[k], std::tolower(static_cast<unsigned char>(ch)));
                // The test of ch is needed because strchr also finds the terminating zero, which
                // would turn a zero byte in the source into component 4.
                if (ch && p && (set == -1 || set == k)) {
                    found = int(p - sets[k]);
                    set = k;
                    break;
                }
            }
            if (found < 0)
                return false;
            comps.push_back(found);
        }
        return !comps.empty() && comps.size() <= 4;
    }

    // Builds the register and write mask bits only; AssembleStatement adds saturation and shift
    // afterwards.
    bool ParseDst(int line, std::string_view text, uint32_t& token)
    {
        Reg reg;
        bool failed;
        const size_t used = ParseRegister(line, text, reg, failed);
        if (failed)
            return false;
        if (!used) {
            Error(line, kErrRegister, "'%s' is not a register", Shown(text).c_str());
            return false;
        }
        if (reg.relative) {
            Error(line, kErrRegister, "a destination cannot be addressed relatively");
            return false;
        }
        std::string_view rest = text.substr(used);
        uint8_t mask = 0xF;
        if (!rest.empty()) {
            std::vector<int> comps;
            if (rest[0] != '.' || !Letters(rest.substr(1), comps)) {
                Error(line, kErrWriteMask, "malformed write mask '%s'", Shown(rest).c_str());
                return false;
            }
            mask = 0;
            int last = -1;
            for (int c : comps) {
                // Refuses repeated as well as reversed components, since both fail to exceed the
                // last one. ".xz" sets bits 0 and 2 and gives mask 0x5; no mask at all means 0xF.
                if (c <= last) {
                    Error(line, kErrWriteMask, "the components of write mask '%s' must be in order",
                          Shown(rest).c_str());
                    return false;
                }
                last = c;
                mask |= uint8_t(1 << c);
            }
        }
        token = RegBits(reg.type, reg.num) | (uint32_t(mask) << kWriteMaskShift);
        return true;
    }

    // Works from the outside in: a leading '-' or "1-", the register, then suffixes in either
    // order. The prefix and the named modifier are then folded into one modifier code, and the
    // checks for version and instruction follow.
    bool ParseSrc(int line, std::string_view text, const OpInfo& op, uint32_t& token)
    {
        std::string_view s = text;
        bool neg = false, comp = false;
        if (!s.empty() && s[0] == '-') {
            neg = true;
            s = Trim(s.substr(1));
        }
        // Spaces around the minus are allowed, so "1 - r0" equals "1-r0". "-1-r0" sets both neg
        // and comp and is refused further down.
        if (s.size() >= 2 && s[0] == '1') {
            std::string_view after = Trim(s.substr(1));
            if (!after.empty() && after[0] == '-') {
                comp = true;
                s = Trim(after.substr(1));
            }
        }
        Reg reg;
        bool failed;
        const size_t used = ParseRegister(line, s, reg, failed);
        if (failed)
            return false;
        if (!used) {
            Error(line, kErrRegister, "'%s' is not a register", Shown(text).c_str());
            return false;
        }
        // Then any of _modifier and .swizzle, each once.
        std::string_view rest = s.substr(used);
        std::string modName;
        std::vector<int> swz;
        bool haveSwz = false;
        while (!rest.empty()) {
            // Starts behind the leading '_' or '.' and stops at the next one: "_bx2.a" splits into
            // "bx2" and "a". Since e is at least 1, each round shortens rest and the loop ends.
            size_t e = 1;
            while (e < rest.size() && rest[e] != '_' && rest[e] != '.')
                ++e;
            const std::string piece = Lower(rest.substr(1, e - 1));
            // An empty modName stands for "none seen yet", so an empty piece must not be stored; a
            // lone '_' goes to the error branch instead.
            if (rest[0] == '_' && modName.empty() && !piece.empty()) {
                modName = piece;
            } else if (rest[0] == '.' && !haveSwz) {
                if (!Letters(piece, swz)) {
                    Error(line, kErrSwizzle, "malformed swizzle '.%s'", Shown(piece).c_str());
                    return false;
                }
                haveSwz = true;
            } else {
                Error(line, kErrSyntax, "unexpected '%s' after the register", Shown(rest).c_str());
                return false;
            }
            rest = rest.substr(e);
        }

        uint32_t mod = kSrcNone;
        if (comp) {
            if (neg || !modName.empty()) {
                Error(line, kErrSourceModifier, "1- cannot be combined with another source modifier");
                return false;
            }
            mod = kSrcComp;
        } else if (modName.empty()) {
            mod = neg ? kSrcNeg : kSrcNone;
        } else if (modName == "bias") {
            mod = neg ? kSrcBiasNeg : kSrcBias;
        } else if (modName == "bx2") {
            // Negation has no bit of its own next to a modifier; each pair has its own code, so
            // "-r0_bx2" becomes kSrcSignNeg.
            mod = neg ? kSrcSignNeg : kSrcSign;
        } else if (modName == "x2") {
            mod = neg ? kSrcX2Neg : kSrcX2;
        } else if (modName == "dz" || modName == "db") {
            // neg is not looked at in this branch or the next; the _dz/_dw check below refuses the
            // negated forms.
            mod = kSrcDz;
        } else if (modName == "dw" || modName == "da") {
            mod = kSrcDw;
        } else {
            Error(line, kErrSourceModifier, "unknown source modifier '_%s'", Shown(modName).c_str());
            return false;
        }
        if (Vertex() && mod != kSrcNone && mod != kSrcNeg) {
            Error(line, kErrSourceModifier, "vs_1_1 sources take only negation");
            return false;
        }
        const bool texSel = Ps14() && (op.opcode == kOpTex || op.opcode == kOpTexCoord);
        if ((mod == kSrcX2 || mod == kSrcX2Neg) && !Ps14()) {
            Error(line, kErrSourceModifier, "the _x2 source modifier is only available in ps_1_4");
            return false;
        }
        if ((mod == kSrcDz || mod == kSrcDw) && (neg || !texSel)) {
            Error(line, kErrSourceModifier, "_dz and _dw only go on the source of texld and texcrd in ps_1_4");
            return false;
        }

        uint32_t swizzle = kSwizzleIdentity;
        if (haveSwz) {
            swizzle = 0;
            // A short swizzle repeats its last letter, two bits per component with x lowest. ".xy"
            // reads as x, y, y, y and gives 0x54; ".b" gives 0xAA.
            for (int c = 0; c < 4; ++c)
                swizzle |= uint32_t(swz[std::min<size_t>(size_t(c), swz.size() - 1)]) << (2 * c);
            if (!Vertex()) {
                const bool replicate = std::all_of(swz.begin(), swz.end(), [&](int c) { return c == swz[0]; });
                const bool identity = swizzle == kSwizzleIdentity;
                // ".xyz" is filled up to x, y, z, z, which is not the identity, so the
                // three-letter forms of texld and texcrd need this test on the letters as written.
                const bool selector =
                    texSel && swz.size() == 3 && swz[0] == 0 && swz[1] == 1 && (swz[2] == 2 || swz[2] == 3);
                // Before ps_1_4 only components 2 and 3 (.b and .a) may be replicated; ps_1_4
                // allows all four, but not on the source of texld or texcrd.
                const bool allowedReplicate = replicate && (Ps14() || swz[0] >= 2) && !texSel;
                if (!(identity || selector || allowedReplicate)) {
                    Error(line, kErrSwizzle, "source swizzle '.%s' is not available here in %s (%s)",
                          Shown(std::string_view(text).substr(text.find('.') + 1)).c_str(), VersionName(version_),
                          texSel   ? "use .xyz or .xyw"
                          : Ps14() ? "use .r, .g, .b or .a"
                                   : "use .b or .a");
                    return false;
                }
            }
        }
        // The scalar instructions of vs_1_1 name the component they read.
        const bool scalar = op.opcode == kOpRcp || op.opcode == kOpRsq || op.opcode == kOpExp || op.opcode == kOpLog ||
                            op.opcode == kOpExpP || op.opcode == kOpLogP;
        // Leaving the swizzle out is an error too: "rcp r0, r1" fails and "rcp r0, r1.w" passes.
        // haveSwz is tested first, so swz[0] exists when it is read.
        if (Vertex() && scalar &&
            !(haveSwz && std::all_of(swz.begin(), swz.end(), [&](int c) { return c == swz[0]; }))) {
            Error(line, kErrSwizzle, "the source of %s needs a replicate swizzle (.x, .y, .z or .w)", op.name);
            return false;
        }
        // Relative addressing adds just one flag bit: c[a0.x + 7] is register number 7 with
        // kAddrModeRelative, and no extra token names a0.
        token = RegBits(reg.type, reg.num) | (reg.relative ? kAddrModeRelative : 0) | (swizzle << kSwizzleShift) |
                (mod << kSrcModShift);
        return true;
    }

    static bool ParseFloat(std::string_view s, float& f)
    {
        s = Trim(s);
        if (!s.empty() && (s.back() == 'f' || s.back() == 'F'))
            s.remove_suffix(1);
        // std::from_chars does not accept a leading plus sign, so it is removed here.
        if (!s.empty() && s[0] == '+')
            s.remove_prefix(1);
        if (s.empty())
            return false;
        // Digits, one point, an exponent; no inf or nan spellings.
        for (char c : s)
            if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' ||
                  c == 'E'))
                return false;
        const auto r = std::from_chars(s.data(), s.data() + s.size(), f, std::chars_format::general);
        // The whole text must be used up, so "1-2" fails although "1" would parse. A value outside
        // the range of float, such as "1e99", comes back as an error as well.
        return r.ec == std::errc() && r.ptr == s.data() + s.size();
    }

    // ---- output -------------------------------------------------------------------------------
    void Append(uint32_t instr, const Encoded& enc)
    {
        body_.push_back(instr);
        body_.insert(body_.end(), enc.params.begin(), enc.params.end());
        // Records where the instruction token sits, computed after its parameters were added. With
        // an empty body, two parameters give 3 - 1 - 2 = 0; a following instruction with three
        // gives 7 - 1 - 3 = 3.
        lines_.push_back({uint32_t(body_.size() - 1 - enc.params.size()), uint32_t(enc.line)});
    }

    void BuildAndValidate()
    {
        // Version, the debug block, the instructions, the end token.
        out_.clear();
        out_.push_back(version_);
        // Index in out_ of the first instruction. The offsets in lines_ count from the start of
        // body_, so both the debug block and the mapping of findings add this value.
        uint32_t bodyStart = 1;
        if (debug_) {
            std::string name = file_.substr(0, kMaxDebugFileName);
            // Name bytes plus a terminating zero, rounded up to whole tokens: "memory" has 6
            // bytes, and (6 + 1 + 3) / 4 gives 2.
            const uint32_t nameTokens = uint32_t(name.size() + 1 + 3) / 4;
            // Tokens after the comment token: tag, layout version, line count and name length,
            // then a pair per instruction, then the name. Three instructions and "memory" give 4 +
            // 6 + 2 = 12, so the body starts at 14.
            const uint32_t size = 4 + 2 * uint32_t(lines_.size()) + nameTokens;
            // The size has to fit the comment token's size field. The error raised here makes Run
            // fail, so the half-built out_ is not returned.
            if (size > kMaxCommentTokens) {
                Error(lastLine_, kErrValidation, "too many instructions for the debug information");
                return;
            }
            bodyStart = 2 + size;
            out_.push_back(CommentToken(size));
            out_.push_back(kDebugInfoTag);
            out_.push_back(1); // layout version
            out_.push_back(uint32_t(lines_.size()));
            out_.push_back(uint32_t(name.size()));
            for (const auto& l : lines_) {
                // Stored relative to the whole stream, so a reader can compare it with a token
                // index without knowing the size of this block.
                out_.push_back(l.first + bodyStart);
                out_.push_back(l.second);
            }
            // Filled with zeros first, which supplies the terminator and the padding after the
            // copied name.
            std::vector<uint32_t> packed(nameTokens, 0);
            std::memcpy(packed.data(), name.data(), name.size());
            out_.insert(out_.end(), packed.begin(), packed.end());
        }
        out_.insert(out_.end(), body_.begin(), body_.end());
        out_.push_back(kEndToken);

        Sm1Limits caps;
        caps.maxVertexShaderConst = kAssemblerMaxConst;
        ParsedShader sh;
        std::vector<Diagnostic> diags;
        if (CheckShader(out_.data(), out_.size(), caps, sh, diags))
            return;
        for (const Diagnostic& d : diags) {
            // Findings that do not fall on the first token of an instruction, for instance on the
            // version or the end token, are reported at the version line.
            int line = versionLine_;
            if (d.offset >= bodyStart) {
                for (const auto& l : lines_)
                    if (l.first + bodyStart == d.offset)
                        line = int(l.second);
            }
            Error(line, kErrValidation, "%s", d.text.c_str());
        }
    }

    static constexpr uint32_t kAssemblerMaxConst = 256;

    // A view of the caller's text, not a copy.
    std::string_view src_;
    std::string file_;
    bool debug_;
    std::vector<Statement> statements_;
    uint32_t version_ = 0;
    // The bit of version_ used for instruction lookup; 0 until a supported version line has been
    // read.
    uint8_t vbit_ = 0;
    int versionLine_ = 1;
    int lastLine_ = 1;
    // Instructions without version, debug block or end token. They are kept apart because the
    // debug block precedes them and its size depends on how many there are.
    std::vector<uint32_t> body_;
    std::vector<std::pair<uint32_t, uint32_t>> lines_; // (offset in body, line)
    std::vector<uint32_t> out_;
    std::string errors_;
    int errorCount_ = 0;
};

void Assembler::AssembleDcl(const Statement& st, const std::vector<std::string>& parts, Encoded& enc)
{
    // Stays false on every early return, and AssembleStatement appends the declaration only when
    // it is true.
    enc.ok = false;
    // "dcl" alone has one part, "dcl_" has an empty second one and "dcl_texcoord_1" has three; all
    // are refused.
    if (parts.size() != 2 || parts[1].empty()) {
        Error(st.line, kErrUsage, "dcl needs a usage, as in dcl_position or dcl_texcoord1");
        return;
    }
    std::string usageText = parts[1];
    uint32_t index = 0;
    size_t digits = usageText.size();
    // Scans back from the end: for "texcoord1" digits stops at 8, leaving "texcoord" and index 1.
    // Without trailing digits the index stays 0.
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(usageText[digits - 1])))
        --digits;
    if (digits < usageText.size()) {
        // With at most two digits std::stoul cannot throw or overflow. Values from 16 to 99 get
        // past this test and are caught by the check against 15 below.
        if (usageText.size() - digits > 2) {
            Error(st.line, kErrUsage, "usage index '%s' is out of range (0..15)",
                  Shown(usageText.substr(digits)).c_str());
            return;
        }
        index = uint32_t(std::stoul(usageText.substr(digits)));
        usageText.resize(digits);
    }
    const UsageName* usage = nullptr;
    for (const UsageName& u : kUsages)
        if (usageText == u.name)
            usage = &u;
    if (!usage) {
        Error(st.line, kErrUsage, "unknown usage '%s'", Shown(usageText).c_str());
        return;
    }
    if (index > 15) {
        Error(st.line, kErrUsage, "usage index %u is out of range (0..15)", index);
        return;
    }
    if (st.operands.size() != 1) {
        Error(st.line, kErrOperandCount, "dcl takes one input register");
        return;
    }
    uint32_t dst;
    if (!ParseDst(st.line, st.operands[0], dst))
        return;
    // ParseDst accepts any writable or readable register of the version, so the restriction to
    // inputs has to be made here.
    if (RegTypeOf(dst) != kRegInput) {
        Error(st.line, kErrRegister, "dcl declares an input register v0..v15");
        return;
    }
    // The usage token goes before the register token. It is marked as a parameter by kParamBit and
    // carries the usage and its index.
    enc.params.push_back(kParamBit | usage->usage | (index << kDclUsageIndexShift));
    enc.params.push_back(dst);
    enc.ok = true;
}

} // namespace

// The source is taken by length and needs no terminating zero. On failure tokens is empty and
// errors holds one line per error; on success errors is empty.
bool Assemble(const char* source, size_t length, const char* fileName, bool debugInfo, std::vector<uint32_t>& tokens,
              std::string& errors)
{
    Assembler as(source, length, fileName, debugInfo);
    return as.Run(tokens, errors);
}

// Reads back the block that BuildAndValidate writes, and finds it only directly behind the version
// token. On false, info is left in its default state.
bool ReadDebugInfo(const uint32_t* tokens, size_t count, DebugInfo& info)
{
    info = DebugInfo();
    if (!tokens || count < 3)
        return false;
    const uint32_t c = tokens[1];
    // kParamBit is part of the mask so that a parameter token whose low bits happen to match is
    // not taken for a comment.
    if ((c & (kOpcodeMask | kParamBit)) != kOpComment)
        return false;
    const size_t size = (c & kCommentSizeMask) >> kCommentSizeShift;
    // The order counts: a size of at least 4 that fits in the stream implies six tokens or more,
    // which makes reading tokens[3] and the two counts after it valid.
    if (size < 4 || size > count - 2 || tokens[2] != kDebugInfoTag || tokens[3] != 1)
        return false;
    const uint32_t* p = tokens + 2;
    const size_t n = p[2], nameBytes = p[3];
    // Both counts come from the stream and must fit the block. n is compared by division so that
    // doubling it cannot overflow, and only then is 2 * n subtracted, which therefore cannot go
    // below zero.
    if (n > (size - 4) / 2 || (nameBytes + 1 + 3) / 4 > size - 4 - 2 * n)
        return false;
    for (size_t k = 0; k < n; ++k)
        info.lines.push_back({p[4 + 2 * k], p[5 + 2 * k]});
    const char* name = reinterpret_cast<const char*>(p + 4 + 2 * n);
    // Taken by its stored length, so the terminating zero and the padding stay out of the string.
    info.fileName.assign(name, nameBytes);
    return true;
}

} // namespace sm1
