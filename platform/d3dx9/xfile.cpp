// Text .x files: tokeniser, data-object tree, and the Mesh, Frame and material templates.
#include "d3dx9/xfile.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <unordered_map>

namespace d3dx {
namespace {

// Reads a text .x file into one flat triangle mesh in three stages. Lexer cuts the text into
// tokens, Parser builds a Tree of data objects from them, and Builder walks that tree, applying
// frame transforms and appending each placed mesh to the shared output. ParseXFile checks the
// header and runs the stages in this order; Builder needs the complete tree, because references
// may name objects that come later. A failing step fills the shared XFault and returns false,
// which the callers pass straight up.
enum class Tok { Ident, Number, String, Guid, Open, Close, Bracket, End };

// text points into the input buffer and is not NUL-terminated, so it must be used with length. A
// String token leaves out its quotes, while a Guid token keeps its angle brackets.
struct Token {
    Tok kind;
    uint32_t line;
    const char* text;
    size_t length;
};

struct Value {
    enum Kind : uint8_t { Number, String, Ref, Child } kind;
    uint32_t line;
    double number;
    uint32_t index; // String / Ref: into Tree::strings; Child: into Tree::objects
};

// values keeps numbers, strings, references and nested objects mixed in file order; the Builder
// depends on that order.
struct Object {
    std::string type, name;
    uint32_t line = 0;
    std::vector<Value> values;
};

// Objects refer to each other by index, since pointers would dangle when the vector grows. A
// parent is stored before its children, and top lists the outermost objects in file order.
struct Tree {
    std::vector<Object> objects;
    std::vector<std::string> strings;
    std::vector<uint32_t> top;
};

// Arguments are widened to unsigned long long by the parameter types, so formats must use %llu.
// Text beyond 199 characters is cut.
std::string Printf(const char* f, unsigned long long a = 0, unsigned long long b = 0, unsigned long long c = 0)
{
    char text[200];
    std::snprintf(text, sizeof text, f, a, b, c);
    return text;
}

bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }
bool IsNumberStart(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.'; }
// Accepts signs and points anywhere, so '1-2' becomes a single token, which ParseNumber then
// refuses as a whole.
bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; }

class Lexer {
public:
    Lexer(const char* p, const char* end, uint32_t line) : p_(p), end_(end), line_(line) {}

    // Next significant token; separators (',' ';') are skipped.
    bool Next(Token& t, XFault& fault)
    {
        for (;;) {
            if (p_ >= end_) {
                // The position does not move at the end, so further calls keep returning End.
                t = {Tok::End, line_, p_, 0};
                return true;
            }
            const char c = *p_;
            if (c == '\n') {
                ++line_, ++p_;
            } else if (c == ' ' || c == '\t' || c == '\r' || c == ',' || c == ';' || c == '\f' || c == '\v') {
                ++p_;
            } else if (c == '#' || (c == '/' && p_ + 1 < end_ && p_[1] == '/')) {
                // Stops in front of the newline, so that the branch above counts the line.
                while (p_ < end_ && *p_ != '\n')
                    ++p_;
            } else {
                break;
            }
        }
        const char* start = p_;
        const char c = *p_;
        t.line = line_;
        t.text = start;
        if (c == '{' || c == '}') {
            t.kind = c == '{' ? Tok::Open : Tok::Close;
            t.length = 1;
            ++p_;
            return true;
        }
        if (c == '<') {
            // A GUID, like a string below, may not cross a line end. This reports a missing
            // terminator on its own line and keeps line_ right without counting inside tokens.
            while (p_ < end_ && *p_ != '>' && *p_ != '\n')
                ++p_;
            if (p_ >= end_ || *p_ != '>')
                return Fail(fault, "unterminated GUID");
            ++p_;
            t.kind = Tok::Guid;
            t.length = size_t(p_ - start);
            return true;
        }
        if (c == '"') {
            ++p_;
            while (p_ < end_ && *p_ != '"' && *p_ != '\n')
                ++p_;
            if (p_ >= end_ || *p_ != '"')
                return Fail(fault, "unterminated string");
            t.kind = Tok::String;
            t.text = start + 1;
            t.length = size_t(p_ - start - 1);
            ++p_;
            return true;
        }
        if (IsIdentStart(c)) {
            while (p_ < end_ && IsIdentChar(*p_))
                ++p_;
            t.kind = Tok::Ident;
            t.length = size_t(p_ - start);
            return true;
        }
        if (IsNumberStart(c)) {
            while (p_ < end_ && IsNumberChar(*p_))
                ++p_;
            t.kind = Tok::Number;
            t.length = size_t(p_ - start);
            return true;
        }
        if (c == '[' || c == ']') {
            t.kind = Tok::Bracket;
            t.length = 1;
            ++p_;
            return true;
        }
        char text[64];
        // A control or non-ASCII byte is shown as hex. The cast to unsigned char keeps a byte such
        // as 0xE9 from being sign-extended to 0xffffffe9 where char is signed.
        std::snprintf(text, sizeof text,
                      (unsigned char)c >= 32 && (unsigned char)c < 127 ? "unexpected character '%c'"
                                                                       : "unexpected byte 0x%02x",
                      (unsigned char)c);
        return Fail(fault, text);
    }

    uint32_t Line() const { return line_; }

private:
    bool Fail(XFault& fault, const std::string& text)
    {
        fault.line = line_;
        fault.text = text;
        return false;
    }

    const char* p_;
    const char* end_;
    uint32_t line_;
};

bool ParseNumber(const Token& t, double& value)
{
    const char* b = t.text;
    const char* e = t.text + t.length;
    // std::from_chars does not accept a leading plus sign, so it is stepped over.
    if (b < e && *b == '+')
        ++b;
    auto r = std::from_chars(b, e, value);
    // The whole token must be consumed: for '1-2' parsing stops at the minus sign and the token is
    // refused. An exponent too large for a double is reported through ec.
    return r.ec == std::errc() && r.ptr == e && std::isfinite(value);
}

class Parser {
public:
    Parser(Lexer& lex, Tree& tree, XFault& fault) : lex_(lex), tree_(tree), fault_(fault) {}

    // Top-level loop. Templates are skipped because the layouts are built into Builder; whatever
    // else starts with an identifier is read as a data object of that type, known or not.
    bool File()
    {
        for (;;) {
            Token t;
            if (!lex_.Next(t, fault_))
                return false;
            if (t.kind == Tok::End)
                return true;
            if (t.kind != Tok::Ident)
                return Fail(t.line, "expected a template or a data object");
            if (Is(t, "template")) {
                if (!SkipTemplate())
                    return false;
                continue;
            }
            uint32_t index;
            if (!Object(t, 1, index))
                return false;
            tree_.top.push_back(index);
        }
    }

private:
    static bool Is(const Token& t, const char* word)
    {
        // The length is compared first because the token has no terminator; this also keeps
        // 'templates' from matching 'template'.
        return t.length == std::strlen(word) && std::memcmp(t.text, word, t.length) == 0;
    }

    bool Fail(uint32_t line, const std::string& text)
    {
        fault_.line = line;
        fault_.text = text;
        return false;
    }

    // template Name { <guid> members and restrictions }: skipped with its nested braces. Brackets are
    // allowed here, so the body is skipped character-wise by the lexer's rules for everything else.
    bool SkipTemplate()
    {
        Token t;
        if (!lex_.Next(t, fault_))
            return false;
        if (t.kind != Tok::Ident)
            return Fail(t.line, "template without a name");
        if (!lex_.Next(t, fault_))
            return false;
        if (t.kind != Tok::Open)
            return Fail(t.line, "expected '{' after the template name");
        int depth = 1;
        while (depth > 0) {
            if (!lex_.Next(t, fault_))
                return false;
            if (t.kind == Tok::End)
                return Fail(t.line, "end of file inside a template");
            if (t.kind == Tok::Open) {
                if (++depth > int(kMaxXNesting))
                    return Fail(t.line, "templates nested too deeply");
            } else if (t.kind == Tok::Close) {
                --depth;
            }
        }
        return true;
    }

    // Reads one object after its type token, up to and including the closing brace, and gives its
    // index in the tree. It calls itself for nested objects, so the depth limit also bounds the
    // use of the stack.
    bool Object(const Token& typeTok, uint32_t depth, uint32_t& index)
    {
        if (depth > kMaxXNesting)
            return Fail(typeTok.line, "data objects nested too deeply");
        // The keyword struct is needed because inside this class the plain name Object means the
        // method.
        struct Object obj;
        obj.type.assign(typeTok.text, typeTok.length);
        obj.line = typeTok.line;
        Token t;
        if (!lex_.Next(t, fault_))
            return false;
        if (t.kind == Tok::Ident) {
            obj.name.assign(t.text, t.length);
            if (!lex_.Next(t, fault_))
                return false;
        }
        if (t.kind != Tok::Open)
            return Fail(t.line, "expected '{' to open the " + obj.type + " object");
        // From here on the object is reached through its index. A nested Object call appends to
        // the same vector and may move its elements, so a reference held across the loop would
        // dangle.
        index = uint32_t(tree_.objects.size());
        tree_.objects.push_back(std::move(obj));
        for (;;) {
            if (!lex_.Next(t, fault_))
                return false;
            switch (t.kind) {
            case Tok::End:
                return Fail(t.line, "end of file inside the " + tree_.objects[index].type + " object");
            case Tok::Close:
                return true;
            // An object's own GUID is accepted and dropped.
            case Tok::Guid:
                break;
            case Tok::Bracket:
                return Fail(t.line, "array brackets outside a template");
            case Tok::Number: {
                double v;
                if (!ParseNumber(t, v))
                    return Fail(t.line, "bad number '" + std::string(t.text, t.length) + "'");
                tree_.objects[index].values.push_back({Value::Number, t.line, v, 0});
                break;
            }
            case Tok::String:
                tree_.objects[index].values.push_back({Value::String, t.line, 0, uint32_t(tree_.strings.size())});
                tree_.strings.emplace_back(t.text, t.length);
                break;
            case Tok::Open: { // reference: { name } or { name <guid> } or { <guid> }
                Token r;
                if (!lex_.Next(r, fault_))
                    return false;
                // The name stays empty when the braces hold only a GUID. Objects are looked up by
                // name and unnamed ones are not registered, so such a reference does not resolve.
                std::string name;
                if (r.kind == Tok::Ident) {
                    name.assign(r.text, r.length);
                    if (!lex_.Next(r, fault_))
                        return false;
                }
                if (r.kind == Tok::Guid && !lex_.Next(r, fault_))
                    return false;
                if (r.kind != Tok::Close)
                    return Fail(r.line, "bad reference: expected '}'");
                tree_.objects[index].values.push_back({Value::Ref, t.line, 0, uint32_t(tree_.strings.size())});
                tree_.strings.push_back(std::move(name));
                break;
            }
            // Inside a body an identifier can only open a nested object, as references stand in
            // braces.
            case Tok::Ident: {
                uint32_t child;
                if (!Object(t, depth + 1, child))
                    return false;
                tree_.objects[index].values.push_back({Value::Child, t.line, 0, child});
                break;
            }
            }
        }
    }

    Lexer& lex_;
    Tree& tree_;
    XFault& fault_;
};

// Row-major 4 x 4 matrix for row vectors: a point p becomes p x M.
struct Matrix {
    double m[16];
    static Matrix Identity()
    {
        Matrix r{};
        r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1;
        return r;
    }
};

Matrix Multiply(const Matrix& a, const Matrix& b)
{
    // The zero initialisation matters, since the loop adds into r. With row vectors the product
    // applies a first and then b.
    Matrix r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                r.m[i * 4 + j] += a.m[i * 4 + k] * b.m[k * 4 + j];
    return r;
}

// Reads the numbers of one data object in order; child objects between them are stepped over.
class Numbers {
public:
    // Counting the numbers up front lets Remaining bound a declared count before memory is
    // reserved for it.
    Numbers(const Tree& tree, const Object& obj, XFault& fault) : obj_(obj), fault_(fault)
    {
        (void)tree;
        for (const Value& v : obj.values)
            if (v.kind == Value::Number)
                ++total_;
    }
    uint64_t Remaining() const { return total_ - used_; }
    // The line of the value read last, or of the object itself before the first read, so faults
    // point at the offending value.
    uint32_t Line() const { return line_ ? line_ : obj_.line; }

    bool Float(float& out, const char* what)
    {
        double v = 0;
        if (!Take(v, what))
            return false;
        // The limit is the largest finite float. Converting a double beyond the float range is
        // undefined, so the check must come before the cast.
        if (std::fabs(v) > 3.4028234663852886e38)
            return Fail(std::string(what) + " out of the float range");
        out = float(v);
        return true;
    }
    bool Count(uint32_t& out, const char* what)
    {
        double v = 0;
        if (!Take(v, what))
            return false;
        // A double holds every 32-bit integer exactly, so the comparison with floor is reliable:
        // 3.0 passes, 3.5 and -1 are refused.
        if (v < 0 || v > 4294967295.0 || v != std::floor(v))
            return Fail(std::string(what) + " is not a whole number from 0 to 4294967295");
        out = uint32_t(v);
        return true;
    }
    bool Fail(const std::string& text)
    {
        fault_.line = Line();
        fault_.text = obj_.type + ": " + text;
        return false;
    }

private:
    bool Take(double& v, const char* what)
    {
        // Only nested objects are skipped. A string or reference where a number is due is a fault,
        // and used_ grows for numbers alone, which keeps Remaining exact.
        while (pos_ < obj_.values.size() && obj_.values[pos_].kind == Value::Child)
            ++pos_;
        if (pos_ >= obj_.values.size())
            return Fail(std::string("data ends before the ") + what);
        const Value& value = obj_.values[pos_++];
        line_ = value.line;
        if (value.kind != Value::Number)
            return Fail(std::string("expected a number for the ") + what);
        v = value.number;
        ++used_;
        return true;
    }

    const Object& obj_;
    XFault& fault_;
    size_t pos_ = 0;
    uint64_t total_ = 0, used_ = 0;
    uint32_t line_ = 0;
};

class Builder {
public:
    Builder(const Tree& tree, XMeshData& out, XFault& fault, uint64_t maxPlaced)
        : tree_(tree), out_(out), fault_(fault), maxPlaced_(maxPlaced)
    {
    }

    bool Build()
    {
        for (uint32_t i = 0; i < tree_.objects.size(); ++i) {
            const Object& o = tree_.objects[i];
            // emplace keeps the first object of a name, whatever its type; a later one with the
            // same name is not reachable by reference.
            if (!o.name.empty())
                named_.emplace(o.name, i);
        }
        // A top-level mesh that some frame refers to is placed through that frame only. Without
        // this pass it would also appear a second time, untransformed.
        std::vector<bool> referenced(tree_.objects.size(), false);
        for (const Object& o : tree_.objects) {
            if (o.type != "Frame")
                continue;
            for (const Value& v : o.values) {
                uint32_t target;
                if (v.kind == Value::Ref && Find(tree_.strings[v.index], "Mesh", target))
                    referenced[target] = true;
            }
        }
        for (uint32_t index : tree_.top) {
            const Object& o = tree_.objects[index];
            if (o.type == "Frame") {
                if (!Frame(o, Matrix::Identity()))
                    return false;
            } else if (o.type == "Mesh" && !referenced[index]) {
                if (!Mesh(o, Matrix::Identity()))
                    return false;
            }
        }
        if (out_.indices.empty()) {
            fault_.line = 0;
            fault_.text = meshes_ ? "the file's meshes hold no faces" : "the file holds no Mesh";
            return false;
        }
        Finish();
        return true;
    }

private:
    // The type must match as well as the name. Frames look up only meshes and material lists only
    // materials, so references cannot form a cycle.
    bool Find(const std::string& name, const char* type, uint32_t& index) const
    {
        auto it = named_.find(name);
        if (it == named_.end() || tree_.objects[it->second].type != type)
            return false;
        index = it->second;
        return true;
    }

    // Looks at direct nested objects only and returns the first match; references are not
    // followed.
    const Object* FirstChild(const Object& o, const char* type) const
    {
        for (const Value& v : o.values)
            if (v.kind == Value::Child && tree_.objects[v.index].type == type)
                return &tree_.objects[v.index];
        return nullptr;
    }

    // References multiply what a file places, not what it holds: the budget bounds the work and the
    // mesh that a small file can make.
    bool Place(Numbers& n)
    {
        // Must be called before the first read, while Remaining is still the object's full count.
        // It runs for each placement, so a mesh with 1000 numbers referred to 50 times adds 50000.
        placed_ += n.Remaining();
        return placed_ <= maxPlaced_ ||
               n.Fail(Printf("the meshes the file places hold more than %llu numbers", maxPlaced_));
    }

    // Places the frame's meshes and nested frames in file order. A frame without a
    // FrameTransformMatrix uses the identity. Recursion follows nested objects only, so its depth
    // is limited by the parser's nesting limit.
    bool Frame(const Object& frame, const Matrix& parent)
    {
        Matrix local = Matrix::Identity();
        if (const Object* t = FirstChild(frame, "FrameTransformMatrix")) {
            Numbers n(tree_, *t, fault_);
            for (double& e : local.m) {
                float f = 0;
                if (!n.Float(f, "matrix element"))
                    return false;
                e = f;
            }
        }
        // Local comes first because points are row vectors: a point goes through its own frame and
        // then through the enclosing ones.
        const Matrix world = Multiply(local, parent);
        for (const Value& v : frame.values) {
            if (v.kind == Value::Child) {
                const Object& child = tree_.objects[v.index];
                if (child.type == "Frame" && !Frame(child, world))
                    return false;
                if (child.type == "Mesh" && !Mesh(child, world))
                    return false;
            } else if (v.kind == Value::Ref) {
                uint32_t target;
                if (Find(tree_.strings[v.index], "Mesh", target) && !Mesh(tree_.objects[target], world))
                    return false;
            }
        }
        return true;
    }

    // Takes the numbers in the order diffuse, power, specular, emissive. A material shared by
    // several meshes is read, counted against the budget and stored again for each use.
    bool Material(const Object& o, XMaterial& m)
    {
        Numbers n(tree_, o, fault_);
        if (!Place(n))
            return false;
        for (float& c : m.diffuse)
            if (!n.Float(c, "face colour"))
                return false;
        if (!n.Float(m.power, "specular power"))
            return false;
        for (float& c : m.specular)
            if (!n.Float(c, "specular colour"))
                return false;
        for (float& c : m.emissive)
            if (!n.Float(c, "emissive colour"))
                return false;
        // Two spellings of the texture object are accepted, the first one taking precedence. Its
        // first string is the file name; without one textureFile keeps its default.
        const Object* tex = FirstChild(o, "TextureFilename");
        if (!tex)
            tex = FirstChild(o, "TextureFileName");
        if (tex)
            for (const Value& v : tex->values)
                if (v.kind == Value::String) {
                    m.textureFile = tree_.strings[v.index];
                    break;
                }
        return true;
    }

    // Faces as offsets into one index array.
    struct Faces {
        // Has one entry more than there are faces. A triangle followed by a quad gives {0, 3, 7},
        // so the quad's corners are index[3] to index[6].
        std::vector<uint32_t> start; // face f: [start[f], start[f + 1])
        std::vector<uint32_t> index;
    };

    // Reads a face count and then, for each face, a corner count and that many indices below
    // limit. With shape given, each face must have as many corners as its counterpart there, so
    // both index arrays run in parallel corner by corner.
    static bool ReadFaces(Numbers& n, uint32_t limit, const char* what, const Faces* shape, Faces& faces)
    {
        uint32_t count;
        if (!n.Count(count, "face count"))
            return false;
        // Each face takes at least one number, so a larger count cannot be met. Checking before
        // the reserve keeps a huge declared count from asking for gigabytes.
        if (count > n.Remaining())
            return n.Fail(Printf("declares %llu faces but holds data for fewer", count));
        if (shape && count != shape->start.size() - 1)
            return n.Fail(Printf("has %llu faces, the mesh has %llu", count, shape->start.size() - 1));
        faces.start.reserve(size_t(count) + 1);
        faces.start.push_back(0);
        for (uint32_t f = 0; f < count; ++f) {
            uint32_t corners;
            if (!n.Count(corners, "face index count"))
                return false;
            if (corners < 3)
                return n.Fail(Printf("face %llu has %llu indices; a face needs at least 3", f, corners));
            if (corners > n.Remaining())
                return n.Fail(Printf("face %llu runs past the end of the data", f));
            if (shape && corners != shape->start[f + 1] - shape->start[f])
                return n.Fail(Printf("face %llu has %llu indices, the mesh's face has %llu", f, corners,
                                     shape->start[f + 1] - shape->start[f]));
            for (uint32_t k = 0; k < corners; ++k) {
                uint32_t i;
                if (!n.Count(i, "face index"))
                    return false;
                if (i >= limit)
                    return n.Fail(Printf("face %llu: index %llu is out of range (%llu ", f, i, limit) + what + ")");
                faces.index.push_back(i);
            }
            faces.start.push_back(uint32_t(faces.index.size()));
        }
        return true;
    }

    static bool ReadVectors(Numbers& n, uint32_t count, uint32_t dims, const char* what, std::vector<float>& v)
    {
        // The product is formed in 64 bits: 1431655766 entries of 3 would wrap to 2 in 32 bits and
        // pass. The resize below depends on this check.
        if (uint64_t(count) * dims > n.Remaining())
            return n.Fail(Printf("declares %llu entries but holds data for fewer", count));
        v.resize(size_t(count) * dims);
        for (float& f : v)
            if (!n.Float(f, what))
                return false;
        return true;
    }

    // Reads one placed mesh completely and only then appends to the output arrays, apart from its
    // materials, which are added once their list is complete. It is called again for each
    // reference, with that frame's matrix.
    bool Mesh(const Object& mesh, const Matrix& world)
    {
        ++meshes_;
        Numbers n(tree_, mesh, fault_);
        if (!Place(n))
            return false;
        uint32_t nV;
        if (!n.Count(nV, "vertex count"))
            return false;
        std::vector<float> pos;
        if (uint64_t(nV) * 3 > n.Remaining())
            return n.Fail(Printf("declares %llu vertices but holds data for fewer", nV));
        if (!ReadVectors(n, nV, 3, "vertex coordinate", pos))
            return false;
        Faces faces;
        if (!ReadFaces(n, nV, "vertices", nullptr, faces))
            return false;
        // Nested objects do not count as numbers, so anything left here means that the counts and
        // the data disagree.
        if (n.Remaining())
            return n.Fail("unexpected numbers after the faces");
        const uint32_t nF = uint32_t(faces.start.size() - 1);

        std::vector<float> normals, tex;
        Faces normalFaces;
        bool hasNormals = false, hasTex = false;
        std::vector<uint32_t> faceMaterial;
        bool hasMaterials = false;
        // Face material indices are local to the mesh. This offset turns them into indices of the
        // material array shared by all placed meshes.
        const uint32_t materialBase = uint32_t(out_.materials.size());
        if (const Object* o = FirstChild(mesh, "MeshNormals")) {
            Numbers nn(tree_, *o, fault_);
            if (!Place(nn))
                return false;
            uint32_t count;
            if (!nn.Count(count, "normal count"))
                return false;
            if (uint64_t(count) * 3 > nn.Remaining())
                return nn.Fail(Printf("declares %llu normals but holds data for fewer", count));
            if (!ReadVectors(nn, count, 3, "normal coordinate", normals))
                return false;
            if (!ReadFaces(nn, count, "normals", &faces, normalFaces))
                return false;
            hasNormals = true;
        }
        if (const Object* o = FirstChild(mesh, "MeshTextureCoords")) {
            Numbers nt(tree_, *o, fault_);
            if (!Place(nt))
                return false;
            uint32_t count;
            if (!nt.Count(count, "coordinate count"))
                return false;
            // Coordinates belong to vertices, not to corners: the entry for vertex p is read at p,
            // so exactly one per vertex is required.
            if (count != nV)
                return nt.Fail(Printf("has %llu coordinates for %llu vertices", count, nV));
            if (uint64_t(count) * 2 > nt.Remaining())
                return nt.Fail(Printf("declares %llu coordinates but holds data for fewer", count));
            if (!ReadVectors(nt, count, 2, "texture coordinate", tex))
                return false;
            hasTex = true;
        }
        if (const Object* o = FirstChild(mesh, "MeshMaterialList")) {
            Numbers nm(tree_, *o, fault_);
            if (!Place(nm))
                return false;
            uint32_t count, indexed;
            if (!nm.Count(count, "material count") || !nm.Count(indexed, "face index count"))
                return false;
            if (indexed > nF)
                return nm.Fail(Printf("gives materials for %llu faces, the mesh has %llu", indexed, nF));
            if (indexed > nm.Remaining())
                return nm.Fail("face material indices run past the end of the data");
            faceMaterial.resize(nF, 0);
            for (uint32_t f = 0; f < indexed; ++f) {
                uint32_t m;
                if (!nm.Count(m, "face material index"))
                    return false;
                if (m >= count)
                    return nm.Fail(Printf("face %llu uses material %llu of %llu", f, m, count));
                faceMaterial[f] = m;
            }
            // Faces without an index repeat the last one given. A list with 1 index for a mesh of
            // 12 faces thus applies that material to all 12.
            for (uint32_t f = indexed; f < nF; ++f)
                faceMaterial[f] = indexed ? faceMaterial[indexed - 1] : 0;
            std::vector<XMaterial> list;
            // Nested materials and references count together in file order, since face indices
            // refer to that order. Other values are passed over, and entries beyond the declared
            // count are not read.
            for (const Value& v : o->values) {
                if (list.size() == count)
                    break;
                XMaterial m;
                if (v.kind == Value::Child && tree_.objects[v.index].type == "Material") {
                    if (!Material(tree_.objects[v.index], m))
                        return false;
                } else if (v.kind == Value::Ref) {
                    uint32_t target;
                    if (!Find(tree_.strings[v.index], "Material", target))
                        return nm.Fail("unknown material '" + tree_.strings[v.index] + "'");
                    if (!Material(tree_.objects[target], m))
                        return false;
                } else {
                    continue;
                }
                list.push_back(std::move(m));
            }
            if (list.size() < count)
                return nm.Fail(Printf("declares %llu materials, %llu given", count, list.size()));
            for (auto& m : list)
                out_.materials.push_back(std::move(m));
            hasMaterials = true;
        }

        // Output vertices: vertex i keeps the normal of its first corner; a corner with another normal
        // gets a split copy appended after the mesh's own vertices.
        const uint32_t base = uint32_t(out_.VertexCount());
        // UINT32_MAX means that no corner has used the vertex yet. It cannot be a real normal
        // index, because indices are below a count that is itself at most UINT32_MAX.
        std::vector<uint32_t> primary(hasNormals ? nV : 0, UINT32_MAX);
        std::vector<uint32_t> corner(faces.index.size());
        std::vector<std::pair<uint32_t, uint32_t>> extras; // (position, normal)
        std::unordered_map<uint64_t, uint32_t> extraIndex;
        for (size_t c = 0; c < faces.index.size(); ++c) {
            const uint32_t p = faces.index[c];
            if (!hasNormals) {
                corner[c] = p;
                continue;
            }
            const uint32_t nrm = normalFaces.index[c];
            // The first corner to use a vertex decides which normal stays with it. For a cube with
            // 8 vertices and 6 quads with one normal each, 8 corners settle the vertices and the
            // other 16 make copies, 24 in all.
            if (primary[p] == UINT32_MAX)
                primary[p] = nrm;
            if (primary[p] == nrm) {
                corner[c] = p;
                continue;
            }
            // Position in the upper and normal in the lower half make each pair unique, so corners
            // with the same pair share one copy. Normals are compared by index, not by value.
            const uint64_t key = (uint64_t(p) << 32) | nrm;
            // The proposed index is used only if the pair is new, and the pair is then appended at
            // once. This keeps extras[k] at vertex nV + k, the order in which the copies are
            // emitted below.
            auto [it, added] = extraIndex.emplace(key, nV + uint32_t(extras.size()));
            if (added)
                extras.emplace_back(p, nrm);
            corner[c] = it->second;
        }
        // Indices are 32-bit and offset by base, so the sum is checked in 64 bits before a vertex
        // is written.
        if (uint64_t(base) + nV + extras.size() > UINT32_MAX)
            return n.Fail("too many vertices");

        // Normals follow the inverse transpose of the frame's 3 x 3 part (its cofactors, sign-corrected).
        const double* m = world.m;
        double cof[9] = {m[5] * m[10] - m[6] * m[9], m[6] * m[8] - m[4] * m[10], m[4] * m[9] - m[5] * m[8],
                         m[2] * m[9] - m[1] * m[10], m[0] * m[10] - m[2] * m[8], m[1] * m[8] - m[0] * m[9],
                         m[1] * m[6] - m[2] * m[5],  m[2] * m[4] - m[0] * m[6],  m[0] * m[5] - m[1] * m[4]};
        const double det = m[0] * cof[0] + m[1] * cof[1] + m[2] * cof[2];
        // The inverse transpose is the cofactor matrix divided by the determinant. Normalising
        // later removes the size of the determinant but not its sign, so a mirroring frame needs
        // the flip. No division takes place, so a determinant of 0 is harmless here. Example:
        // scaling x by 2 gives cofactors 1, 2, 2 on the diagonal, and the normal (1, 1, 0) becomes
        // (1, 2, 0) before normalising.
        if (det < 0)
            for (double& c : cof)
                c = -c;
        // Appends one vertex to positions, normals and texcoords alike, with zeros for what the
        // mesh lacks. The arrays must stay parallel because a later mesh may bring normals or
        // coordinates.
        auto emit = [&](uint32_t p, uint32_t nrm) {
            const float* v = &pos[size_t(p) * 3];
            for (int j = 0; j < 3; ++j)
                out_.positions.push_back(float(v[0] * m[j] + v[1] * m[4 + j] + v[2] * m[8 + j] + m[12 + j]));
            double nx = 0, ny = 0, nz = 0;
            // A vertex that no face uses still has no normal assigned and gets a zero one.
            if (hasNormals && nrm != UINT32_MAX) {
                const float* s = &normals[size_t(nrm) * 3];
                // Row vector times the cofactor matrix transposed: cof[3 * j + k] is cofactor (j, k).
                nx = s[0] * cof[0] + s[1] * cof[3] + s[2] * cof[6];
                ny = s[0] * cof[1] + s[1] * cof[4] + s[2] * cof[7];
                nz = s[0] * cof[2] + s[1] * cof[5] + s[2] * cof[8];
                const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
                // A zero vector is left as it is, which avoids a division by zero.
                if (len > 0)
                    nx /= len, ny /= len, nz /= len;
            }
            out_.normals.push_back(float(nx));
            out_.normals.push_back(float(ny));
            out_.normals.push_back(float(nz));
            out_.texcoords.push_back(hasTex ? tex[size_t(p) * 2] : 0.0f);
            out_.texcoords.push_back(hasTex ? tex[size_t(p) * 2 + 1] : 0.0f);
        };
        // The mesh's own vertices come first and the copies after them, matching the numbers
        // stored in corner.
        for (uint32_t p = 0; p < nV; ++p)
            emit(p, hasNormals ? primary[p] : UINT32_MAX);
        for (const auto& e : extras)
            emit(e.first, e.second);
        out_.hasNormals |= hasNormals;
        out_.hasTexcoords |= hasTex;

        const size_t firstFace = out_.FaceCount();
        for (uint32_t f = 0; f < nF; ++f) {
            const uint32_t s = faces.start[f], e = faces.start[f + 1];
            // Splits each face into a fan around its first corner: corners 0 1 2 3 give (0, 1, 2)
            // and (0, 2, 3). A face of n corners makes n - 2 triangles, at least one since
            // ReadFaces demands 3 corners.
            for (uint32_t k = s + 1; k + 1 < e; ++k) {
                out_.indices.push_back(base + corner[s]);
                out_.indices.push_back(base + corner[k]);
                out_.indices.push_back(base + corner[k + 1]);
                // The 0 for a mesh without a list is provisional; Finish replaces it if the output
                // holds materials.
                out_.attributes.push_back(hasMaterials ? materialBase + faceMaterial[f] : 0);
            }
        }
        if (!hasMaterials)
            plain_.emplace_back(firstFace, out_.FaceCount());
        return true;
    }

    // Meshes without a material list get a default material of their own when others have lists;
    // then the faces are ordered by material (stable), so each material is one range of faces.
    void Finish()
    {
        // Must run before the sort, as plain_ refers to faces in the order they were emitted. If
        // the output has no materials, all attributes stay 0.
        if (!out_.materials.empty()) {
            for (const auto& [first, last] : plain_) {
                XMaterial m;
                m.diffuse[0] = m.diffuse[1] = m.diffuse[2] = 0.5f;
                // Taken before the push, so it is the index of the new material. If the lists gave
                // materials 0 and 1, the first plain mesh gets 2 and its faces move behind the
                // others.
                const uint32_t id = uint32_t(out_.materials.size());
                out_.materials.push_back(m);
                for (size_t f = first; f < last; ++f)
                    out_.attributes[f] = id;
            }
        }
        // Without normals in any mesh the array holds only the zeros that kept it parallel, so it
        // is emptied; texcoords are treated the same way.
        if (!out_.hasNormals)
            out_.normals.clear();
        if (!out_.hasTexcoords)
            out_.texcoords.clear();
        const size_t faces = out_.FaceCount();
        bool sorted = true;
        for (size_t f = 1; f < faces && sorted; ++f)
            sorted = out_.attributes[f - 1] <= out_.attributes[f];
        if (sorted)
            return;
        std::vector<uint32_t> order(faces);
        for (size_t f = 0; f < faces; ++f)
            order[f] = uint32_t(f);
        // Sorts face numbers rather than faces. Attributes 1 0 1 0 give the order 1 3 0 2, and
        // equal attributes keep their file order.
        std::stable_sort(order.begin(), order.end(),
                         [&](uint32_t a, uint32_t b) { return out_.attributes[a] < out_.attributes[b]; });
        // The reordered faces go into new arrays because the old ones are still read through
        // order. Vertices stay where they are; only index triples and attributes move.
        std::vector<uint32_t> indices(out_.indices.size()), attributes(faces);
        for (size_t f = 0; f < faces; ++f) {
            for (int k = 0; k < 3; ++k)
                indices[f * 3 + k] = out_.indices[size_t(order[f]) * 3 + k];
            attributes[f] = out_.attributes[order[f]];
        }
        out_.indices.swap(indices);
        out_.attributes.swap(attributes);
    }

    const Tree& tree_;
    XMeshData& out_;
    XFault& fault_;
    std::unordered_map<std::string, uint32_t> named_;
    std::vector<std::pair<size_t, size_t>> plain_;
    uint32_t meshes_ = 0;
    uint64_t maxPlaced_;
    uint64_t placed_ = 0;
};

} // namespace

bool ParseXFile(const char* data, size_t size, XMeshData& mesh, XFault& fault, uint64_t maxPlacedNumbers)
{
    mesh = XMeshData{};
    // The fault must start out empty, since the header checks below use its text as their sign of
    // failure.
    fault = XFault{};
    // The header takes 16 bytes: 'xof ', a four-digit version, the format and the float size, as
    // in 'xof 0302txt 0032'. The size is tested first because all of these are read at fixed
    // offsets.
    if (size < 16 || std::memcmp(data, "xof ", 4) != 0) {
        fault.line = 1;
        fault.text = "not a .x file (no 'xof ' header)";
        return false;
    }
    // The format is judged before the version, so a binary or compressed file is named as such.
    // The float size is only checked for a known value; text numbers are parsed as doubles either
    // way.
    const std::string format(data + 8, 4), floats(data + 12, 4);
    if (format == "bin ")
        fault.text = "binary .x files are not supported (only text)";
    else if (format == "tzip" || format == "bzip")
        fault.text = "compressed .x files are not supported (only text)";
    else if (format != "txt ")
        fault.text = "unknown .x file format '" + format + "'";
    else if (floats != "0032" && floats != "0064")
        fault.text = "bad float size '" + floats + "' in the header";
    else if (data[4] != '0' || data[5] != '3' || data[6] < '0' || data[6] > '9' || data[7] < '0' || data[7] > '9')
        fault.text = "unsupported .x version '" + std::string(data + 4, 4) + "'";
    if (!fault.text.empty()) {
        fault.line = 1;
        return false;
    }
    Tree tree;
    Lexer lex(data + 16, data + size, 1);
    Parser parser(lex, tree, fault);
    if (!parser.File())
        return false;
    Builder builder(tree, mesh, fault, maxPlacedNumbers);
    if (!builder.Build()) {
        // Meshes placed before the fault are already in the output, so it is reset and the caller
        // gets an empty mesh. A parser fault needs no reset, as only Builder writes to mesh.
        mesh = XMeshData{};
        return false;
    }
    return true;
}

} // namespace d3dx
