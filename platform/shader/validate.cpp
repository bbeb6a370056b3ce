/*
 * Parses a shader model 1 token stream into a ParsedShader and checks it against the rules of its
 * version, gathering messages where it can instead of stopping at the first broken rule. Control
 * enters through CheckShader (ValidateShader wraps it), which builds a Checker; Parse walks the
 * tokens and decodes operands, then CheckVertex or CheckPixel goes over the decoded instructions
 * in order. Parse must come first, because it sets the version bit and the instruction list that
 * the later checks rely on. Register state is tracked as four-bit component masks, so a read can
 * be compared with what earlier instructions wrote.
 */
#include "shader/validate.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace sm1 {

// Register type 3 is the address register in vertex shaders and a texture register in pixel
// shaders, which is why the caller has to say which kind it has. An unlisted type yields "?", so a
// message can still be built for a malformed operand.
const char* RegisterPrefix(uint32_t type, bool vertex)
{
    switch (type) {
    case kRegTemp:
        return "r";
    case kRegInput:
        return "v";
    case kRegConst:
        return "c";
    case kRegAddr:
        return vertex ? "a" : "t";
    case kRegRastOut:
        return "o";
    case kRegAttrOut:
        return "oD";
    case kRegTexCrdOut:
        return "oT";
    default:
        return "?";
    }
}

std::string MaskText(uint8_t mask)
{
    if (mask == 0xF)
        return std::string();
    std::string s = ".";
    for (int c = 0; c < 4; ++c)
        if (mask & (1 << c))
            s += "xyzw"[c];
    return s;
}

namespace {

constexpr uint32_t kReservedParamBits = 0x0000C000u; // bits 14 and 15
constexpr size_t kMaxInstructions = 1024;            // far above every model-1 limit
constexpr uint8_t kSwzXyzz = 0xA4;                   // .xyz as a source selector
constexpr uint8_t kSwzXyww = 0xF4;                   // .xyw

// Reads a four-bit two's complement field: values with bit 3 set have 16 taken off. 2 stays 2
// (x4), 15 becomes -1 (d2) and 13 becomes -3 (d8).
int SignExtend4(uint32_t v) { return (v & 8) ? int(v) - 16 : int(v); }

std::string Format(const char* fmt, va_list args)
{
    char buf[512];
    vsnprintf(buf, sizeof buf, fmt, args);
    return buf;
}

std::string RegName(uint32_t type, uint32_t num, bool vertex)
{
    if (vertex && type == kRegRastOut) {
        static const char* const names[] = {"oPos", "oFog", "oPts"};
        return num < 3 ? names[num] : "o" + std::to_string(num);
    }
    return RegisterPrefix(type, vertex) + std::to_string(num);
}

bool IsReplicate(uint8_t swz)
{
    // Multiplying by 0x55 copies a two-bit selector into all four pairs, so the swizzle is a
    // replicate exactly when it equals its lowest pair times 0x55. Selector 2 gives 0xAA (.zzzz);
    // 0xE4 has lowest pair 0 and differs from 0x00.
    int c = swz & 3;
    return swz == uint8_t(c * 0x55);
}

// The register components an operand reads when the operation uses the logical components in
// 'used' (bit c: component c after the swizzle).
uint8_t RegisterComponents(const SrcOperand& s, uint8_t used)
{
    // With swizzle 0xFF (.wwww) and used 0x7, three lookups land on component 3 and the result is
    // 0x8. The checks for reading before writing need this register-side mask, because the used
    // mask speaks of positions after the swizzle.
    uint8_t m = 0;
    for (int c = 0; c < 4; ++c)
        if (used & (1 << c))
            m |= uint8_t(1 << s.Component(c));
    return m;
}

std::string ComponentText(uint8_t mask)
{
    std::string s;
    for (int c = 0; c < 4; ++c)
        if (mask & (1 << c))
            s += "xyzw"[c];
    return s;
}

// Logical components that an instruction uses of source i.
uint8_t UsedComponents(const Instruction& in, int i, bool vertex)
{
    // An opcode needs its own case when its reads do not follow its write mask. dp3 with the mask
    // .x still reads x, y and z of both sources, whereas a component-wise add with .x needs x
    // alone, which is what the default returns.
    switch (in.info->opcode) {
    case kOpDp3:
        return 0x7;
    case kOpDp4:
        return 0xF;
    case kOpRcp:
    case kOpRsq:
    case kOpExp:
    case kOpLog:
    case kOpExpP:
    case kOpLogP:
        return 0x1;
    case kOpLit:
        return 0xB; // x, y, w
    case kOpDst:
        return i == 0 ? 0x6 : 0xA; // src0 y z, src1 y w
    case kOpM4x4:
    case kOpM4x3:
        return 0xF;
    case kOpM3x4:
    case kOpM3x3:
    case kOpM3x2:
        return 0x7;
    case kOpMov:
        return vertex && in.dst.type == kRegAddr ? 0x1 : in.dst.mask; // mov a0.x reads one value
    case kOpBem:
        return 0x3;
    case kOpTexBem:
        return 0x3;
    case kOpTexBemL:
        return 0x7;
    case kOpTexReg2AR:
        return 0x9; // a, r
    case kOpTexReg2GB:
        return 0x6; // g, b
    case kOpTexReg2RGB:
        return 0x7;
    case kOpTexM3x2Pad:
    case kOpTexM3x2Tex:
    case kOpTexM3x3Pad:
    case kOpTexM3x3Tex:
    case kOpTexM3x3Spec:
    case kOpTexM3x3VSpec:
    case kOpTexDp3Tex:
    case kOpTexM3x2Depth:
    case kOpTexDp3:
    case kOpTexM3x3:
        return 0x7;
    case kOpTex:
    case kOpTexCoord:
        return 0x7; // ps_1_4 texld / texcrd sources
    default:
        return in.dst.mask; // component-wise
    }
}

// The row count is how many consecutive registers src1 covers: m4x3 with src1 c4 reads c4, c5 and
// c6. Other opcodes count as a single row.
int MatrixRows(uint32_t opcode)
{
    switch (opcode) {
    case kOpM4x4:
    case kOpM3x4:
        return 4;
    case kOpM4x3:
    case kOpM3x3:
        return 3;
    case kOpM3x2:
        return 2;
    default:
        return 1;
    }
}

// Holds one validation pass. It borrows the token array, the limits, the output shader and the
// message list, so they must outlive it. Most broken rules add a message and let the pass go on;
// Parse returns false where the walk cannot continue.
class Checker {
public:
    Checker(const uint32_t* tokens, size_t maxTokens, const Sm1Limits& caps, ParsedShader& sh,
            std::vector<Diagnostic>& diags)
        : tokens_(tokens), max_(maxTokens), caps_(caps), sh_(sh), diags_(diags)
    {
    }

    bool Run()
    {
        // The list may already hold messages from the caller, so success is judged by whether this
        // run added some. The count also catches non-fatal errors, for which Parse still returns
        // true.
        size_t before = diags_.size();
        if (!Parse())
            return false;
        if (sh_.versionBit == kVerVs11)
            CheckVertex();
        else
            CheckPixel();
        return diags_.size() == before;
    }

private:
    // The format attribute counts the implicit this as argument 1, hence fmt is 3 and its values
    // start at 4. The instruction's name and token offset are taken from in, so in->info must be
    // set before the call; a null in gives offset 0.
    void Error(const Instruction* in, const char* fmt, ...) __attribute__((format(printf, 3, 4)))
    {
        va_list args;
        va_start(args, fmt);
        std::string text = Format(fmt, args);
        va_end(args);
        if (in)
            text = std::string(in->info->name) + ": " + text;
        diags_.push_back({in ? in->offset : 0u, text});
    }
    void ErrorAt(uint32_t offset, const char* fmt, ...) __attribute__((format(printf, 3, 4)))
    {
        va_list args;
        va_start(args, fmt);
        diags_.push_back({offset, Format(fmt, args)});
        va_end(args);
    }

    bool Vertex() const { return sh_.versionBit == kVerVs11; }
    std::string Name(uint32_t type, uint32_t num) const { return RegName(type, num, Vertex()); }

    // ---- structure -------------------------------------------------------------------------
    bool Parse()
    {
        if (!tokens_ || max_ == 0) {
            ErrorAt(0, "the stream is empty");
            return false;
        }
        const uint32_t version = tokens_[0];
        sh_.version = version;
        sh_.versionBit = VersionBit(version);
        if (!sh_.versionBit) {
            if (IsVertexVersion(version) || IsPixelVersion(version))
                ErrorAt(0, "%s shader version %d.%d is not supported (vs_1_1 and ps_1_1 to ps_1_4 are)",
                        IsVertexVersion(version) ? "vertex" : "pixel", VersionMajor(version), VersionMinor(version));
            else
                ErrorAt(0, "the stream does not start with a version token (0x%08X)", version);
            return false;
        }
        const uint32_t cap = Vertex() ? caps_.vertexShaderVersion : caps_.pixelShaderVersion;
        // The limit must carry the tag of the same shader kind, so a limit of 0 refuses that kind
        // altogether. Once the high halves agree, comparing whole tokens compares major and then
        // minor: 0xFFFF0104 (ps_1_4) is above a limit of 0xFFFF0101.
        const bool capOk = Vertex() ? IsVertexVersion(cap) : IsPixelVersion(cap);
        if (!capOk || version > cap) {
            ErrorAt(0, "%s is above the device's %s shader version", VersionName(version),
                    Vertex() ? "vertex" : "pixel");
            return false;
        }

        size_t pos = 1;
        for (;;) {
            if (pos >= max_) {
                ErrorAt(0, "no end token within %zu tokens", max_);
                return false;
            }
            const uint32_t t = tokens_[pos];
            if (t == kEndToken) {
                sh_.length = pos + 1;
                return true;
            }
            if ((t & (kOpcodeMask | kParamBit)) == kOpComment) {
                const size_t n = (t & kCommentSizeMask) >> kCommentSizeShift;
                // pos is below max_ here, so the subtraction cannot wrap. With max_ 10 and pos 3,
                // six tokens follow (4 to 9): a size of 6 passes and 7 is refused. Comparing this
                // way also avoids adding an unchecked size from the stream to pos.
                if (n > max_ - pos - 1) {
                    ErrorAt(uint32_t(pos), "a comment of %zu tokens at token %zu runs past the end of the stream", n,
                            pos);
                    return false;
                }
                pos += 1 + n;
                continue;
            }
            // From here the walk cannot tell where the next instruction starts, so parsing ends.
            // The comment test has to come earlier, because a comment's contents may hold any bits
            // and are skipped unread.
            if (t & kParamBit) {
                ErrorAt(uint32_t(pos), "token %zu (0x%08X) is an operand where an instruction was expected", pos, t);
                return false;
            }
            const uint32_t opcode = t & kOpcodeMask;
            const OpInfo* info = FindOp(opcode, sh_.versionBit);
            if (!info) {
                const OpInfo* other = nullptr;
                for (size_t i = 0; i < kOpTableSize && !other; ++i)
                    if (kOpTable[i].opcode == opcode)
                        other = &kOpTable[i];
                if (other)
                    ErrorAt(uint32_t(pos), "instruction %s (token %zu) is not available in %s", other->name, pos,
                            VersionName(version));
                else
                    ErrorAt(uint32_t(pos), "unknown opcode %u at token %zu", opcode, pos);
                return false;
            }
            if (sh_.code.size() >= kMaxInstructions) {
                ErrorAt(uint32_t(pos), "more than %zu instructions", kMaxInstructions);
                return false;
            }
            Instruction in;
            in.info = info;
            in.offset = uint32_t(pos);
            in.numSrc = info->numSrc;
            // The operand count comes from the table, not from the token's length field. It has to
            // be checked against the tokens left before p[] is read below.
            const size_t count = size_t(ParamCount(*info));
            if (count > max_ - pos - 1) {
                Error(&in, "the instruction at token %zu is cut off by the end of the stream", pos);
                return false;
            }
            const uint32_t length = (t & kInstLengthMask) >> kInstLengthShift;
            if (length != 0 && length != count)
                Error(&in, "length field %u does not match its %zu operand tokens", length, count);
            if (t & (kOpcodeSpecificMask | kPredicatedBit | 0x20000000u))
                Error(&in, "reserved bits are set in the instruction token 0x%08X", t);
            in.coissue = (t & kCoIssueBit) != 0;

            const uint32_t* p = tokens_ + pos + 1;
            // The values of def are raw floats, and a negative float has bit 31 set just as an
            // operand token does. Testing that bit makes sense for def's destination alone.
            const size_t paramTokens = info->cls == OpClass::Def ? 1 : count;
            for (size_t i = 0; i < paramTokens; ++i) {
                if (!(p[i] & kParamBit)) {
                    Error(&in, "operand %zu (0x%08X) is not an operand token", i + 1, p[i]);
                    return false;
                }
            }
            if (info->cls == OpClass::Dcl) {
                in.usage = p[0] & kDclUsageMask;
                in.usageIndex = (p[0] & kDclUsageIndexMask) >> kDclUsageIndexShift;
                if (p[0] & ~(kParamBit | kDclUsageMask | kDclUsageIndexMask))
                    Error(&in, "reserved bits are set in the usage token 0x%08X", p[0]);
                DecodeDst(in, p[1]);
            } else if (info->cls == OpClass::Def) {
                DecodeDst(in, p[0]);
                std::memcpy(in.def, p + 1, sizeof in.def);
            } else {
                if (info->hasDst)
                    DecodeDst(in, p[0]);
                for (int i = 0; i < info->numSrc; ++i)
                    DecodeSrc(in, in.src[i], p[info->hasDst + i]);
            }
            sh_.code.push_back(in);
            pos += 1 + count;
        }
    }

    void DecodeDst(Instruction& in, uint32_t t)
    {
        // Unpacks the fields and rejects some modifier and reserved bits; whether the register may
        // be written is left to CheckVertex and CheckPixel. Its number is still unchecked and must
        // be range tested before it indexes an array.
        DstOperand& d = in.dst;
        d.type = RegTypeOf(t);
        d.num = RegNumOf(t);
        d.mask = uint8_t((t & kWriteMaskMask) >> kWriteMaskShift);
        const uint32_t mod = (t & kResultModMask) >> kResultModShift;
        d.saturate = (mod & kResultSaturate) != 0;
        if (mod & ~kResultSaturate)
            Error(&in, "result modifier 0x%X is not available in shader model 1", mod);
        d.shift = SignExtend4((t & kDstShiftMask) >> kDstShiftShift);
        d.relative = (t & kAddrModeRelative) != 0;
        if (t & kReservedParamBits)
            Error(&in, "reserved bits are set in the destination token 0x%08X", t);
    }

    void DecodeSrc(Instruction& in, SrcOperand& s, uint32_t t)
    {
        s.type = RegTypeOf(t);
        s.num = RegNumOf(t);
        s.swizzle = uint8_t((t & kSwizzleMask) >> kSwizzleShift);
        s.mod = (t & kSrcModMask) >> kSrcModShift;
        s.relative = (t & kAddrModeRelative) != 0;
        if (t & kReservedParamBits)
            Error(&in, "reserved bits are set in the source token 0x%08X", t);
    }

    // ---- vertex shaders --------------------------------------------------------------------
    void CheckVertex()
    {
        // A negative limit is taken as 0 before the cast; converted directly, -1 would become
        // 4294967295 and let every constant number through.
        const uint32_t maxConst = uint32_t(caps_.maxVertexShaderConst > 0 ? caps_.maxVertexShaderConst : 0);
        uint8_t declared[kVertexInputs] = {};
        // A usage is a five-bit field and can reach 31, so the accesses are guarded by in.usage <
        // 16. The index has four bits and fits the second dimension as it is.
        bool usageSeen[16][16] = {};
        uint8_t tempW[kVertexTemps] = {};
        bool a0Written = false, oPosWritten = false;
        bool declsOpen = true;
        int slots = 0;

        for (const Instruction& in : sh_.code) {
            const OpInfo& op = *in.info;
            const DstOperand& d = in.dst;
            if (in.coissue)
                Error(&in, "co-issue is not available in vertex shaders");
            if (op.cls == OpClass::Dcl || op.cls == OpClass::Def) {
                if (!declsOpen)
                    Error(&in, "%s must come before the first instruction", op.name);
                if (d.saturate || d.shift || d.relative)
                    Error(&in, "modifiers are not allowed here");
                if (op.cls == OpClass::Dcl) {
                    if (in.usage > kUsageSample)
                        Error(&in, "unknown usage %u", in.usage);
                    if (d.type != kRegInput || d.num >= kVertexInputs) {
                        Error(&in, "dcl needs an input register v0..v15, not %s", Name(d.type, d.num).c_str());
                        // Skips the rest because d.num may be as high as 2047 and would index past
                        // declared[].
                        continue;
                    }
                    if (d.mask == 0)
                        Error(&in, "empty write mask");
                    if (declared[d.num])
                        Error(&in, "v%u is declared twice", d.num);
                    if (in.usage < 16 && usageSeen[in.usage][in.usageIndex])
                        Error(&in, "usage %u index %u is declared twice", in.usage, in.usageIndex);
                    // An empty mask has been reported already; storing 0xF keeps the entry
                    // nonzero, so reads of this register do not raise a second message as
                    // undeclared.
                    declared[d.num] = d.mask ? d.mask : 0xF;
                    if (in.usage < 16)
                        usageSeen[in.usage][in.usageIndex] = true;
                } else {
                    if (d.type != kRegConst || d.num >= maxConst)
                        Error(&in, "def needs a constant register c0..c%u, not %s", maxConst ? maxConst - 1 : 0,
                              Name(d.type, d.num).c_str());
                }
                continue;
            }
            declsOpen = false;
            slots += op.slots;
            if (op.cls == OpClass::Nop)
                continue;

            // Destination.
            if (d.saturate || d.shift)
                Error(&in, "instruction modifiers are not available in vs_1_1");
            if (d.relative)
                Error(&in, "relative addressing is only available on constant sources");
            if (d.mask == 0)
                Error(&in, "empty write mask");
            switch (d.type) {
            case kRegTemp:
                if (d.num >= kVertexTemps)
                    Error(&in, "r%u is out of range (r0..r11)", d.num);
                break;
            case kRegAddr:
                if (d.num != 0)
                    Error(&in, "a%u is out of range (a0)", d.num);
                if (op.opcode != kOpMov)
                    Error(&in, "only mov can write a0");
                if (d.mask != 0x1)
                    Error(&in, "a0 is written with the mask .x");
                break;
            case kRegRastOut:
                if (d.num > kRastOutPointSize)
                    Error(&in, "rasteriser output %u does not exist", d.num);
                break;
            case kRegAttrOut:
                if (d.num >= 2)
                    Error(&in, "oD%u is out of range (oD0, oD1)", d.num);
                break;
            case kRegTexCrdOut:
                if (d.num >= 8)
                    Error(&in, "oT%u is out of range (oT0..oT7)", d.num);
                break;
            default:
                Error(&in, "%s cannot be written in vs_1_1", Name(d.type, d.num).c_str());
                break;
            }

            // Sources.
            const int rows = MatrixRows(op.opcode);
            // Counts distinct registers read by this instruction, not operands: mad r0, c1, c1, c1
            // counts one, while add r0, c1, c2 counts two and is refused after the loop. The same
            // number read once directly and once through a0 counts as two, because the addresses
            // can differ.
            int constReads = 0, inputReads = 0;
            uint32_t firstConst = ~0u, firstInput = ~0u;
            bool firstConstRel = false;
            for (int i = 0; i < in.numSrc; ++i) {
                const SrcOperand& s = in.src[i];
                const int n = (i == 1) ? rows : 1; // the matrix macros read rows of src1
                if (s.mod != kSrcNone && s.mod != kSrcNeg)
                    Error(&in, "source modifier %u is not available in vs_1_1 (only negation is)", s.mod);
                if (s.relative && s.type != kRegConst)
                    Error(&in, "relative addressing is only available on constant registers");
                const uint8_t comps = RegisterComponents(s, UsedComponents(in, i, Vertex()));
                switch (s.type) {
                case kRegTemp:
                    // The last row has to fit too: for a three-row matrix at r10 the sum is 13,
                    // above 12, and the message names r12. Leaving the switch here keeps the loop
                    // below from indexing past tempW.
                    if (s.num + n > kVertexTemps) {
                        Error(&in, "r%u is out of range (r0..r11)", s.num + n - 1);
                        break;
                    }
                    for (int r = 0; r < n; ++r)
                        if ((tempW[s.num + r] & comps) != comps)
                            Error(&in, "r%u.%s is read before it is written", s.num + r,
                                  ComponentText(uint8_t(comps & ~tempW[s.num + r])).c_str());
                    break;
                case kRegInput:
                    if (s.num + n > kVertexInputs) {
                        Error(&in, "v%u is out of range (v0..v15)", s.num + n - 1);
                        break;
                    }
                    for (int r = 0; r < n; ++r)
                        if (!declared[s.num + r])
                            Error(&in, "v%u is read but not declared", s.num + r);
                    if (inputReads == 0 || s.num != firstInput)
                        ++inputReads;
                    firstInput = s.num;
                    break;
                case kRegConst:
                    // For a relative operand this bounds the base number alone, as the value of a0
                    // is unknown until the program runs.
                    if (s.num + n > maxConst)
                        Error(&in, "c%u is out of range (c0..c%u)", s.num + n - 1, maxConst ? maxConst - 1 : 0);
                    if (s.relative && !a0Written)
                        Error(&in, "a0.x is used before it is written");
                    if (constReads == 0 || s.num != firstConst || s.relative != firstConstRel)
                        ++constReads;
                    firstConst = s.num;
                    firstConstRel = s.relative;
                    break;
                case kRegAddr:
                    Error(&in, "a0 can only be used as a relative address");
                    break;
                default:
                    Error(&in, "%s cannot be read in vs_1_1", Name(s.type, s.num).c_str());
                    break;
                }
                // The rows cover s.num to s.num + n - 1, so m3x3 r2, r0, r1 is refused: src1 takes
                // in r1, r2 and r3. Writing the destination could otherwise change a register that
                // a later row still reads.
                if (rows > 1 && s.type == d.type && d.num >= s.num && d.num < s.num + uint32_t(n))
                    Error(&in, "the destination of a matrix instruction cannot also be a source");
            }
            if (constReads > 1)
                Error(&in, "more than one constant register read");
            if (inputReads > 1)
                Error(&in, "more than one input register read");

            // Recorded after the source loop, so mov r0, r0 on a fresh r0 is reported instead of
            // satisfying itself. Masks accumulate: .xy and then .zw leave 0xF. The range test is
            // repeated because an out-of-range destination was only reported above.
            if (d.type == kRegTemp && d.num < kVertexTemps)
                tempW[d.num] |= d.mask;
            else if (d.type == kRegAddr)
                a0Written = true;
            else if (d.type == kRegRastOut && d.num == kRastOutPosition)
                oPosWritten = true;
        }
        if (!oPosWritten)
            ErrorAt(0, "oPos is never written");
        if (slots > 128)
            ErrorAt(0, "%d instruction slots used; vs_1_1 has 128", slots);
    }

    // ---- pixel shaders ---------------------------------------------------------------------
    enum { kExpectNone, kExpect3x2, kExpectPad, kExpect3x3 };

    // A register write held back until it may be seen. target points into a mask array local to
    // CheckPixel, or is null when there is nothing to record, and applyPending ORs mask into it.
    struct PendingWrite {
        uint8_t* target = nullptr;
        uint8_t mask = 0;
    };

    // Walks the code in order, tracking which components hold a value and how far the required
    // sequence of def, texture and arithmetic instructions has come. The texture checkers update
    // the same local arrays. For ps_1_4 the texture and arithmetic parts restart at the phase
    // marker.
    void CheckPixel()
    {
        const bool v14 = sh_.versionBit == kVerPs14;
        const uint32_t numTemps = v14 ? 6 : 2;
        const uint32_t numTex = v14 ? 6 : 4;
        const char* const ver = VersionName(sh_.version);

        // The marker has to be found beforehand: instructions ahead of it belong to phase 1, but a
        // shader without one is treated as phase 2 throughout.
        for (const Instruction& in : sh_.code)
            if (in.info->cls == OpClass::Phase)
                sh_.hasPhase = true;
        int phase = sh_.hasPhase ? 1 : 2;

        uint8_t tempW[6] = {};
        uint8_t texW[4] = {};        // ps_1_1..1_3: texture registers holding a value
        bool texDst[4] = {};         // ps_1_1..1_3: written by a texture instruction
        uint8_t phase1Temps[6] = {}; // ps_1_4: temps written when the phase marker came
        bool texDstPhase[6] = {};    // ps_1_4: written by texld/texcrd in this phase
        // Per t register: -1 not read yet, 0 read as .xyz, 1 read as .xyw. It is not reset at the
        // phase marker, so the choice holds for the whole shader.
        int selector[6] = {-1, -1, -1, -1, -1, -1};
        int dzCount = 0, bemCount = 0, phaseCount = 0;
        int texCount = 0, arithCount = 0;
        bool defsOpen = true, inTexBlock = true;
        PendingWrite pending[2];
        const Instruction* prev = nullptr;

        // Pairing of the texture matrix instructions (ps_1_1..1_3).
        int expect = kExpectNone;
        // What the next step of a matrix sequence must use; meaningful while expect is not
        // kExpectNone. expectFrom is the latest pad, so that a message can point at it.
        uint32_t expectReg = 0, expectSrc = 0;
        const Instruction* expectFrom = nullptr;

        auto applyPending = [&] {
            for (PendingWrite& p : pending) {
                if (p.target)
                    *p.target |= p.mask;
                p = PendingWrite();
            }
        };
        // Runs at the phase marker, before the counters return to 0, and again at the end. With a
        // marker each phase of ps_1_4 therefore gets its own six texture and eight arithmetic
        // instructions, a co-issued pair counting once.
        auto checkCounts = [&](uint32_t offset) {
            const int maxTex = v14 ? 6 : 4;
            if (texCount > maxTex)
                ErrorAt(offset, "%d texture instructions%s; %s has %d", texCount, v14 ? " in one phase" : "", ver,
                        maxTex);
            if (arithCount > 8)
                ErrorAt(offset, "%d arithmetic instructions%s; %s has 8", arithCount, v14 ? " in one phase" : "", ver);
        };
        // Blames the pad whose follow-up is absent, not the instruction that came instead.
        // Clearing expect stops the same sequence from being reported twice.
        auto pairingBroken = [&] {
            if (expect == kExpect3x2)
                Error(expectFrom,
                      "texm3x2pad must be followed by texm3x2tex or texm3x2depth on t%u with the same source",
                      expectReg);
            else if (expect == kExpectPad)
                Error(expectFrom, "texm3x3pad must be followed by a second texm3x3pad on t%u with the same source",
                      expectReg);
            else if (expect == kExpect3x3)
                Error(expectFrom,
                      "two texm3x3pad must be followed by texm3x3tex, texm3x3spec, texm3x3vspec or texm3x3 on t%u",
                      expectReg);
            expect = kExpectNone;
        };
        // An out-of-range number is passed over, since the caller reports it. The marker clears
        // alpha, so a failed phase 2 read that includes alpha gets the extra hint.
        auto readTemp = [&](const Instruction& in, uint32_t num, uint8_t comps) {
            if (num < numTemps && (tempW[num] & comps) != comps)
                Error(&in, "r%u.%s is read before it is written%s", num,
                      ComponentText(uint8_t(comps & ~tempW[num])).c_str(),
                      v14 && sh_.hasPhase && phase == 2 && (comps & 8) ? " (alpha does not survive the phase marker)"
                                                                       : "");
        };

        for (Instruction& in : sh_.code) {
            const OpInfo& op = *in.info;
            const DstOperand& d = in.dst;
            in.phase = phase;

            if (op.cls == OpClass::Def) {
                if (!defsOpen)
                    Error(&in, "def must come before the other instructions");
                if (d.type != kRegConst || d.num >= kPixelConstants)
                    Error(&in, "def needs a constant register c0..c7, not %s", Name(d.type, d.num).c_str());
                if (d.saturate || d.shift || d.relative || in.coissue)
                    Error(&in, "modifiers are not allowed here");
                continue;
            }
            defsOpen = false;
            // An instruction without the co-issue flag starts a new step, so earlier writes become
            // visible now. A co-issued one skips this and sees the state before its pair: after
            // mov r0.rgb, v0, a paired mov r1.a, r0.b is refused if r0 was unwritten.
            if (!in.coissue)
                applyPending();

            if (op.cls == OpClass::Phase) {
                if (expect != kExpectNone)
                    pairingBroken();
                if (++phaseCount > 1)
                    Error(&in, "more than one phase marker");
                checkCounts(in.offset);
                texCount = arithCount = 0;
                phase = 2;
                inTexBlock = true;
                // A full mask 0xF becomes 0x7 here. phase1Temps keeps this snapshot because tempW
                // goes on growing in phase 2, while texld may read only what phase 1 left behind.
                for (uint32_t r = 0; r < 6; ++r) {
                    tempW[r] &= 0x7; // alpha does not survive the phase marker
                    phase1Temps[r] = tempW[r];
                    texDstPhase[r] = false;
                }
                if (in.coissue)
                    Error(&in, "the phase marker cannot be co-issued");
                prev = &in;
                continue;
            }
            // nop leaves the texture block open and a matrix sequence unbroken, but it becomes
            // prev, so a co-issued instruction cannot follow it.
            if (op.cls == OpClass::Nop) {
                if (in.coissue)
                    Error(&in, "nop cannot be co-issued");
                prev = &in;
                continue;
            }

            if (op.cls == OpClass::Texture) {
                if (!inTexBlock)
                    Error(&in, "texture instructions must come before the arithmetic instructions%s",
                          v14 ? " of their phase" : "");
                if (in.coissue)
                    Error(&in, "texture instructions cannot be co-issued");
                ++texCount;
                if (v14)
                    CheckTexture14(in, phase, tempW, phase1Temps, texDstPhase, selector, dzCount);
                else
                    CheckTexture1x(in, texW, texDst, expect, expectReg, expectSrc, expectFrom, pairingBroken);
                prev = &in;
                continue;
            }

            // Arithmetic.
            if (expect != kExpectNone)
                pairingBroken();
            inTexBlock = false;
            if (in.coissue) {
                // Requiring that prev is not co-issued limits a group to two instructions. prev is
                // also set by texture, phase and nop instructions, which then fail the class test.
                if (!prev || prev->info->cls != OpClass::Arith || prev->coissue)
                    Error(&in, "'+' needs an arithmetic instruction before it that is not itself co-issued");
                else {
                    const uint8_t a = prev->dst.mask, b = d.mask;
                    // One mask must be exactly .a and the other nonempty without alpha, in either
                    // order. 0x7 with 0x8 passes, and so does 0x1 with 0x8; 0xF with 0x8 overlaps,
                    // and 0x3 with 0x4 has no alpha half.
                    const bool ok = (a & b) == 0 && ((a == 0x8 && b && !(b & 0x8)) || (b == 0x8 && a && !(a & 0x8)));
                    if (!ok)
                        Error(&in, "co-issued instructions must write the colour (.rgb) and the alpha (.a) separately");
                }
            } else {
                ++arithCount;
            }

            // Destination.
            if (d.relative)
                Error(&in, "relative addressing is not available in pixel shaders");
            if (v14) {
                if (d.type != kRegTemp || d.num >= numTemps)
                    Error(&in, "%s cannot be written by arithmetic in ps_1_4 (r0..r5 can)",
                          Name(d.type, d.num).c_str());
                if (d.mask == 0)
                    Error(&in, "empty write mask");
            } else {
                if (!((d.type == kRegTemp && d.num < numTemps) || (d.type == kRegTexture && d.num < numTex)))
                    Error(&in, "%s cannot be written in %s (r0, r1 and t0..t3 can)", Name(d.type, d.num).c_str(), ver);
                if (d.mask != 0xF && d.mask != 0x7 && d.mask != 0x8)
                    Error(&in, "write mask %s is not available in %s (use .rgba, .rgb or .a)", MaskText(d.mask).c_str(),
                          ver);
            }
            // The shift is a power of two: ps_1_4 allows d8 to x8, earlier versions d2 to x4. The
            // four-bit field can hold -8 to 7, so both ends need a test.
            const bool shiftOk = v14 ? (d.shift >= -3 && d.shift <= 3) : (d.shift >= -1 && d.shift <= 2);
            if (!shiftOk)
                Error(&in, "instruction modifier (shift %d) is not available in %s", d.shift, ver);
            if (op.opcode == kOpBem) {
                if (!sh_.hasPhase || phase != 1)
                    Error(&in, "bem is only available in phase 1");
                if (++bemCount > 1)
                    Error(&in, "bem can be used once per shader");
                if (d.mask != 0x3)
                    Error(&in, "bem writes the mask .rg");
                if (d.saturate || d.shift)
                    Error(&in, "bem takes no instruction modifier");
            }

            // Sources.
            for (int i = 0; i < in.numSrc; ++i) {
                const SrcOperand& s = in.src[i];
                if (s.relative)
                    Error(&in, "relative addressing is not available in pixel shaders");
                // A replicate has equal selectors, so Component(0) names the channel. Before
                // ps_1_4 it must be 2 or 3: 0xAA (.b) and 0xFF (.a) pass, 0x00 (.r) and 0x55 (.g)
                // do not. Mixed orders such as 0x1B fail in all these versions.
                const bool swzOk =
                    s.swizzle == kSwizzleIdentity || (IsReplicate(s.swizzle) && (v14 || s.Component(0) >= 2));
                if (!swzOk)
                    Error(&in, "source swizzle 0x%02X is not available in %s", s.swizzle, ver);
                // The comparison relies on the order of SrcMod, where none to complement are 0 to
                // 6. x2 and its negation are added for ps_1_4, while _dz and _dw (9 and 10) are
                // left to the texture instructions.
                const bool modOk = s.mod <= kSrcComp || (v14 && (s.mod == kSrcX2 || s.mod == kSrcX2Neg));
                if (!modOk)
                    Error(&in, "source modifier %u is not available on arithmetic sources in %s", s.mod, ver);
                const uint8_t comps = RegisterComponents(s, UsedComponents(in, i, Vertex()));
                switch (s.type) {
                case kRegTemp:
                    if (s.num >= numTemps)
                        Error(&in, "r%u is out of range (r0..r%u)", s.num, numTemps - 1);
                    else
                        readTemp(in, s.num, comps); // a co-issued partner's writes are still pending
                    break;
                case kRegConst:
                    if (s.num >= kPixelConstants)
                        Error(&in, "c%u is out of range (c0..c7)", s.num);
                    break;
                case kRegInput:
                    if (s.num >= 2)
                        Error(&in, "v%u is out of range (v0, v1)", s.num);
                    if (v14 && sh_.hasPhase && phase == 1)
                        Error(&in, "v%u is not available in phase 1", s.num);
                    if (op.opcode == kOpBem)
                        Error(&in, "bem reads r and c registers only");
                    break;
                case kRegTexture:
                    if (v14) {
                        Error(&in, "t%u can only be read by texld, texcrd and texkill in ps_1_4", s.num);
                    } else if (s.num >= numTex) {
                        Error(&in, "t%u is out of range (t0..t3)", s.num);
                    } else if ((texW[s.num] & comps) != comps) {
                        Error(&in, "t%u.%s is read before it is written", s.num,
                              ComponentText(uint8_t(comps & ~texW[s.num])).c_str());
                    }
                    break;
                default:
                    Error(&in, "%s cannot be read in %s", Name(s.type, s.num).c_str(), ver);
                    break;
                }
            }
            if (op.opcode == kOpCnd && !v14) {
                const SrcOperand& s = in.src[0];
                if (s.type != kRegTemp || s.num != 0 || s.swizzle != 0xFF || s.mod != kSrcNone)
                    Error(&in, "the condition of cnd in %s must be r0.a", ver);
            }

            // The writes land after a co-issued partner has read its sources.
            PendingWrite w;
            // target stays null for a destination already reported as invalid, so its number does
            // not reach the arrays and applyPending skips it.
            if (d.type == kRegTemp && d.num < numTemps)
                w.target = &tempW[d.num];
            else if (!v14 && d.type == kRegTexture && d.num < numTex)
                w.target = &texW[d.num];
            w.mask = d.mask;
            pending[in.coissue ? 1 : 0] = w;
            prev = &in;
        }
        // The last instruction has no successor to release its writes. Without this call a shader
        // whose only write to r0 is its final instruction would be reported as not writing r0.
        applyPending();
        if (expect != kExpectNone)
            pairingBroken();
        checkCounts(0);
        if (tempW[0] == 0)
            ErrorAt(0, "r0 is never written");
        sh_.finalR0Mask = tempW[0];
    }

    // Checks one texture instruction of ps_1_1 to ps_1_3. The reference parameters are
    // CheckPixel's pairing state, carried from call to call. A legal sequence is texm3x3pad t1,
    // t0; texm3x3pad t2, t0; texm3x3tex t3, t0: the register rises by one and the source stays the
    // same.
    template <class Broken>
    void CheckTexture1x(const Instruction& in, uint8_t* texW, bool* texDst, int& expectRef, uint32_t& expectReg,
                        uint32_t& expectSrc, const Instruction*& expectFrom, Broken&& pairingBroken)
    {
        const OpInfo& op = *in.info;
        const DstOperand& d = in.dst;
        const char* const ver = VersionName(sh_.version);
        const uint32_t opc = op.opcode;
        // Returns at once because m indexes texW and texDst, which have four entries. The pairing
        // state is left as it was.
        if (d.type != kRegTexture || d.num >= 4 || d.mask != 0xF || d.saturate || d.shift || d.relative) {
            Error(&in, "the destination must be a texture register t0..t3 with no mask or modifier");
            return;
        }
        const uint32_t m = d.num;

        // Pairing of the matrix instructions.
        const bool finishes3x2 = opc == kOpTexM3x2Tex || opc == kOpTexM3x2Depth;
        const bool finishes3x3 =
            opc == kOpTexM3x3Tex || opc == kOpTexM3x3Spec || opc == kOpTexM3x3VSpec || opc == kOpTexM3x3;
        const uint32_t srcNum = in.numSrc ? in.src[0].num : ~0u;
        bool matched = false;
        if (expectRef != kExpectNone) {
            const bool want3x2 = expectRef == kExpect3x2, wantPad = expectRef == kExpectPad,
                       want3x3 = expectRef == kExpect3x3;
            // Register, source and kind of instruction must fit the expectation together. After
            // texm3x2pad t1, t0 the expected register is 2 and the source 0, so texm3x2tex t3, t0
            // breaks the pair.
            matched = m == expectReg && srcNum == expectSrc &&
                      ((want3x2 && finishes3x2) || (wantPad && opc == kOpTexM3x3Pad) || (want3x3 && finishes3x3));
            if (!matched)
                pairingBroken();
        }
        if (opc == kOpTexM3x2Pad) {
            expectRef = kExpect3x2;
        } else if (opc == kOpTexM3x3Pad) {
            // A pad that matched is the second one and now waits for the finishing instruction; an
            // unmatched pad opens a new sequence, even when it has just broken another.
            expectRef = matched ? kExpect3x3 : kExpectPad;
        } else {
            if ((finishes3x2 || finishes3x3) && !matched)
                Error(&in, "%s must follow %s", op.name, finishes3x2 ? "texm3x2pad" : "two texm3x3pad");
            expectRef = kExpectNone;
        }
        if (expectRef != kExpectNone) {
            expectReg = m + 1;
            expectSrc = srcNum;
            expectFrom = &in;
        }

        if (opc != kOpTexKill) {
            if (texDst[m])
                Error(&in, "t%u is written by two texture instructions", m);
            texDst[m] = true;
        }

        if (in.numSrc >= 1) {
            const SrcOperand& s = in.src[0];
            const bool matrix = opc == kOpTexM3x2Pad || opc == kOpTexM3x2Tex || opc == kOpTexM3x2Depth ||
                                opc == kOpTexM3x3Pad || opc == kOpTexM3x3Tex || opc == kOpTexM3x3Spec ||
                                opc == kOpTexM3x3VSpec || opc == kOpTexM3x3 || opc == kOpTexDp3 || opc == kOpTexDp3Tex;
            const bool bem = opc == kOpTexBem || opc == kOpTexBemL;
            // The rule n < m makes sources come from lower registers and, as m is at most 3, also
            // keeps s.num inside texW. t0 can therefore not be the destination of an instruction
            // with a source.
            if (s.type != kRegTexture || s.num >= m) {
                Error(&in, "the source must be an earlier texture register t(n) with n < %u", m);
            } else {
                const uint8_t comps = RegisterComponents(s, UsedComponents(in, 0, false));
                if ((texW[s.num] & comps) != comps)
                    Error(&in, "t%u is read before a texture instruction writes it", s.num);
            }
            if (s.swizzle != kSwizzleIdentity || s.relative)
                Error(&in, "the source takes no swizzle");
            // _bx2 is the one modifier accepted: for the matrix and dot product instructions in
            // all three versions, for texbem and texbeml from ps_1_2 on.
            const bool modOk = s.mod == kSrcNone || (s.mod == kSrcSign && (matrix || (bem && sh_.version != kPs11)));
            if (!modOk)
                Error(&in, "source modifier %u is not allowed here in %s", s.mod, ver);
        }
        if (opc == kOpTexM3x3Spec) {
            const SrcOperand& c = in.src[1];
            if (c.type != kRegConst || c.num >= kPixelConstants || c.swizzle != kSwizzleIdentity || c.mod != kSrcNone ||
                c.relative)
                Error(&in, "the eye vector must be a constant register c0..c7 without modifiers");
        }

        // Pads and the depth instruction leave nothing readable in their register.
        if (opc != kOpTexKill && opc != kOpTexM3x2Pad && opc != kOpTexM3x3Pad && opc != kOpTexM3x2Depth)
            texW[m] = 0xF;
    }

    // Checks one ps_1_4 texture instruction and updates CheckPixel's masks directly, with no
    // pending step, as texture instructions cannot be co-issued. tempW is the current state and
    // phase1Temps the snapshot taken at the marker. One instruction can give several messages.
    void CheckTexture14(const Instruction& in, int phase, uint8_t* tempW, const uint8_t* phase1Temps, bool* texDstPhase,
                        int* selector, int& dzCount)
    {
        const OpInfo& op = *in.info;
        const DstOperand& d = in.dst;
        const uint32_t opc = op.opcode;
        if (d.saturate || d.shift || d.relative)
            Error(&in, "texture instructions take no instruction modifier");

        auto checkSelector = [&](const SrcOperand& s) {
            if (s.type != kRegTexture || s.num >= 6)
                return;
            // A selector other than .xyw counts as .xyz, the identity included. texld r0, t1
            // followed by texcrd r2.rg, t1.xyw is therefore refused.
            const int sel = s.swizzle == kSwzXyww ? 1 : 0;
            if (selector[s.num] == -1)
                selector[s.num] = sel;
            else if (selector[s.num] != sel)
                Error(&in, "t%u is read with both .xyz and .xyw", s.num);
        };
        // Takes three masks; a caller with fewer repeats one. It returns false only when the
        // register cannot index the arrays, so a wrong mask is reported but the write is still
        // tracked.
        auto checkDst = [&](uint8_t allowedMasks0, uint8_t allowedMasks1, uint8_t allowedMasks2) -> bool {
            if (d.type != kRegTemp || d.num >= 6) {
                Error(&in, "the destination must be r0..r5");
                return false;
            }
            if (d.mask != allowedMasks0 && d.mask != allowedMasks1 && d.mask != allowedMasks2)
                Error(&in, "write mask %s is not allowed here", MaskText(d.mask).c_str());
            if (texDstPhase[d.num])
                Error(&in, "r%u is written by two texture instructions in one phase", d.num);
            texDstPhase[d.num] = true;
            return true;
        };

        if (opc == kOpTex) { // texld
            const SrcOperand& s = in.src[0];
            const bool dstOk = checkDst(0xF, 0xF, 0xF);
            if (s.relative)
                Error(&in, "relative addressing is not available in pixel shaders");
            if (s.type == kRegTexture) {
                if (s.num >= 6)
                    Error(&in, "t%u is out of range (t0..t5)", s.num);
                if (s.swizzle != kSwizzleIdentity && s.swizzle != kSwzXyzz && s.swizzle != kSwzXyww)
                    Error(&in, "the source selector must be .xyz or .xyw");
                if (s.mod == kSrcDz)
                    Error(&in, "_dz is only available on an r register source");
                else if (s.mod == kSrcDw && s.swizzle != kSwzXyww)
                    Error(&in, "_dw needs the .xyw selector");
                else if (s.mod != kSrcNone && s.mod != kSrcDw)
                    Error(&in, "source modifier %u is not allowed on texld", s.mod);
                checkSelector(s);
            } else if (s.type == kRegTemp) {
                // The snapshot is consulted, not tempW, so a value written earlier in phase 2 does
                // not count: texld r1, r1 needs r1.xyz from before the marker.
                if (s.num >= 6)
                    Error(&in, "r%u is out of range (r0..r5)", s.num);
                else if (phase != 2 || !sh_.hasPhase)
                    Error(&in, "texld reads r registers only in phase 2");
                else if ((phase1Temps[s.num] & 0x7) != 0x7)
                    Error(&in, "r%u.xyz must be written in phase 1 before texld reads it", s.num);
                if (s.swizzle != kSwizzleIdentity && s.swizzle != kSwzXyzz)
                    Error(&in, "the selector of an r register source must be .xyz");
                if (s.mod == kSrcDz) {
                    if (++dzCount > 2)
                        Error(&in, "_dz can be used twice per shader");
                } else if (s.mod != kSrcNone) {
                    Error(&in, "source modifier %u is not allowed on texld", s.mod);
                }
            } else {
                Error(&in, "texld reads t or r registers");
            }
            if (dstOk)
                tempW[d.num] = 0xF;
        } else if (opc == kOpTexCoord) { // texcrd
            const SrcOperand& s = in.src[0];
            const bool dstOk = checkDst(0x7, 0x3, 0xF);
            if (s.type != kRegTexture || s.num >= 6 || s.relative)
                Error(&in, "texcrd reads t0..t5");
            if (s.swizzle != kSwizzleIdentity && s.swizzle != kSwzXyzz && s.swizzle != kSwzXyww)
                Error(&in, "the source selector must be .xyz or .xyw");
            if (s.mod == kSrcDw && s.swizzle != kSwzXyww)
                Error(&in, "_dw needs the .xyw selector");
            else if (s.mod != kSrcNone && s.mod != kSrcDw)
                Error(&in, "source modifier %u is not allowed on texcrd", s.mod);
            checkSelector(s);
            // texcrd does not mark the fourth component as written, and with _dw not the third
            // either: a .rgb write marks 0x7 without a modifier and 0x3 with _dw. A later read of
            // an unmarked component is then reported.
            if (dstOk)
                tempW[d.num] |= uint8_t(d.mask & (s.mod == kSrcDw ? 0x3 : 0x7));
        } else if (opc == kOpTexKill) {
            // texkill carries its register in the destination field but reads it, so an r register
            // must already hold x, y and z, and no write is recorded.
            if (d.type == kRegTemp) {
                if (d.num >= 6)
                    Error(&in, "r%u is out of range (r0..r5)", d.num);
                else if ((tempW[d.num] & 0x7) != 0x7)
                    Error(&in, "r%u.xyz is read before it is written", d.num);
            } else if (d.type == kRegTexture) {
                if (d.num >= 6)
                    Error(&in, "t%u is out of range (t0..t5)", d.num);
            } else {
                Error(&in, "texkill works on r or t registers");
            }
        } else if (opc == kOpTexDepth) {
            if (!(phase == 2))
                Error(&in, "texdepth is only available in phase 2");
            if (d.type != kRegTemp || d.num != 5)
                Error(&in, "texdepth works on r5 only");
            else if ((tempW[5] & 0x3) != 0x3)
                Error(&in, "r5.xy is read before it is written");
        }
    }

    const uint32_t* tokens_;
    size_t max_;
    const Sm1Limits& caps_;
    ParsedShader& sh_;
    std::vector<Diagnostic>& diags_;
};

} // namespace

bool CheckShader(const uint32_t* tokens, size_t maxTokens, const Sm1Limits& caps, ParsedShader& out,
                 std::vector<Diagnostic>& diagnostics)
{
    // Starting from an empty shader matters because Parse appends to code and CheckPixel sets
    // hasPhase without clearing it. On failure out keeps what was decoded so far; diagnostics is
    // added to, not cleared.
    out = ParsedShader();
    Checker checker(tokens, maxTokens, caps, out, diagnostics);
    return checker.Run();
}

bool ValidateShader(const uint32_t* tokens, size_t maxTokens, const Sm1Limits& caps, std::string* why,
                    size_t* lengthTokens)
{
    ParsedShader sh;
    std::vector<Diagnostic> diags;
    const bool ok = CheckShader(tokens, maxTokens, caps, sh, diags);
    // sh.length may be set even for a refused stream, since Parse reaches the end token before the
    // rule checks run, so 0 is given explicitly.
    if (lengthTokens)
        *lengthTokens = ok ? sh.length : 0;
    if (why)
        *why = Explain(diags);
    return ok;
}

std::string Explain(const std::vector<Diagnostic>& diagnostics)
{
    std::string text;
    // One line per message, in the order found. Offset 0 gets no prefix, as it stands for the
    // version token or the shader as a whole; an offset of 7 puts "token 7: " before the text.
    for (const Diagnostic& d : diagnostics)
        text += (d.offset ? "token " + std::to_string(d.offset) + ": " : std::string()) + d.text + "\n";
    return text;
}

} // namespace sm1
