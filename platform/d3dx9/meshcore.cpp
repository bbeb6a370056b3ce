// Adjacency, point representatives, normals and tangents on plain arrays.
#include "d3dx9/meshcore.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace d3dx {
namespace {

// Works out which vertices are the same point, which faces share an edge, and the normals and
// tangents that follow, on caller-owned arrays with three indices per face. Functions that take
// indices check their range first and return false on a bad one. Sets merges vertices into points,
// found either from positions or from adjacency. The normal and tangent code then sums face
// contributions per point or group and gives each member the normalised result. Arithmetic runs in
// double and narrows to float on output.
struct V3 {
    double x, y, z;
};
// The index is widened before the multiplication, so 3 * i does not wrap at 32 bits.
V3 Load(const float* p, uint32_t i) { return {p[3 * size_t(i)], p[3 * size_t(i) + 1], p[3 * size_t(i) + 2]}; }
V3 Sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 Add(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 Scale(V3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Length(V3 a) { return std::sqrt(Dot(a, a)); }
bool Finite(V3 a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }

// Union-find whose roots are the smallest index of each set.
class Sets {
public:
    explicit Sets(size_t n) : parent_(n)
    {
        for (size_t i = 0; i < n; ++i)
            parent_[i] = uint32_t(i);
    }
    // Shortens the path as it walks by pointing visited nodes at their grandparents. A parent is
    // never larger than its child, so the walk ends.
    uint32_t Find(uint32_t v)
    {
        while (parent_[v] != v) {
            parent_[v] = parent_[parent_[v]];
            v = parent_[v];
        }
        return v;
    }
    void Join(uint32_t a, uint32_t b)
    {
        a = Find(a), b = Find(b);
        if (a == b)
            return;
        // The smaller root wins, which keeps each root the lowest index of its set. After Join(5,
        // 2) and Join(5, 1), 2 hangs under 1 and Find(5) gives 1.
        if (a < b)
            parent_[b] = a;
        else
            parent_[a] = b;
    }
    std::vector<uint32_t> Reps()
    {
        std::vector<uint32_t> r(parent_.size());
        for (size_t i = 0; i < r.size(); ++i)
            r[i] = Find(uint32_t(i));
        return r;
    }

private:
    std::vector<uint32_t> parent_;
};

// A grid cell in PointRepsFromPositions, and a plain key of three integers for the sharing groups
// in ComputeTangentFrames.
struct Cell {
    int64_t x, y, z;
    bool operator==(const Cell& o) const { return x == o.x && y == o.y && z == o.z; }
};
struct CellHash {
    size_t operator()(const Cell& c) const
    {
        // Unsigned arithmetic, so overflow simply wraps. Each step mixes in the earlier ones,
        // which makes the order of the coordinates count.
        uint64_t h = uint64_t(c.x) * 0x9E3779B97F4A7C15ull;
        h ^= uint64_t(c.y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
        h ^= uint64_t(c.z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
        return size_t(h);
    }
};

// Rounds down, not toward zero: -0.2 with size 0.5 is in cell -1. Values beyond the limits are
// clamped, since converting them to int64_t would be undefined. The clamps sit at half the range
// so that a neighbour search can still add or subtract 1.
int64_t CellOf(double v, double size)
{
    const double c = std::floor(v / size);
    if (!(c > -4.0e18))
        return INT64_MIN / 2; // also NaN
    if (c > 4.0e18)
        return INT64_MAX / 2;
    return int64_t(c);
}

// Angle at corner a between the edges to b and c.
double CornerAngle(V3 a, V3 b, V3 c)
{
    const V3 u = Sub(b, a), v = Sub(c, a);
    const double lu = Length(u), lv = Length(v);
    // Written as a negation so that NaN lengths are caught along with zero ones. Such a corner
    // gets no weight.
    if (!(lu > 0) || !(lv > 0))
        return 0;
    // Rounding can push the quotient just past 1, where acos would give NaN.
    const double cosine = std::clamp(Dot(u, v) / (lu * lv), -1.0, 1.0);
    const double angle = std::acos(cosine);
    return std::isfinite(angle) ? angle : 0;
}

std::vector<uint32_t> IdentityReps(size_t n)
{
    std::vector<uint32_t> r(n);
    for (size_t i = 0; i < n; ++i)
        r[i] = uint32_t(i);
    return r;
}

} // namespace

bool IndicesInRange(const uint32_t* indices, size_t faceCount, size_t vertexCount)
{
    for (size_t i = 0; i < faceCount * 3; ++i)
        if (indices[i] >= vertexCount)
            return false;
    return true;
}

// Returns for each vertex the lowest index of its point. An epsilon that is zero, negative or NaN
// selects the exact comparison; otherwise points within epsilon are joined through a grid.
std::vector<uint32_t> PointRepsFromPositions(const float* positions, size_t vertexCount, float epsilon)
{
    Sets sets(vertexCount);
    if (!(epsilon > 0)) {
        // Exact: equal coordinates (0 and -0 alike) are one point.
        struct Key {
            float v[3];
            bool operator==(const Key& o) const { return v[0] == o.v[0] && v[1] == o.v[1] && v[2] == o.v[2]; }
        };
        struct KeyHash {
            size_t operator()(const Key& k) const
            {
                uint32_t b[3];
                for (int i = 0; i < 3; ++i) {
                    // 0 and -0 compare equal but differ in their bits, so both must hash as 0 for
                    // the map to find them.
                    const float f = k.v[i] == 0.0f ? 0.0f : k.v[i];
                    std::memcpy(&b[i], &f, 4);
                }
                return size_t(b[0] * 73856093u ^ b[1] * 19349663u ^ b[2] * 83492791u);
            }
        };
        std::unordered_map<Key, uint32_t, KeyHash> first;
        first.reserve(vertexCount);
        for (size_t i = 0; i < vertexCount; ++i) {
            Key k{{positions[3 * i], positions[3 * i + 1], positions[3 * i + 2]}};
            auto [it, added] = first.emplace(k, uint32_t(i)); // NaN never compares equal: its own point
            if (!added)
                sets.Join(it->second, uint32_t(i));
        }
        return sets.Reps();
    }
    // Cells are epsilon wide, so points within epsilon lie at most one cell apart on each axis and
    // 27 cells cover the search. Joining is transitive: with epsilon 1, points at 0, 0.9 and 1.8
    // become one, though the outer two are 1.8 apart.
    const double size = epsilon, eps2 = double(epsilon) * double(epsilon);
    std::unordered_map<Cell, std::vector<uint32_t>, CellHash> grid;
    grid.reserve(vertexCount);
    for (size_t i = 0; i < vertexCount; ++i) {
        const V3 p = Load(positions, uint32_t(i));
        const Cell c{CellOf(p.x, size), CellOf(p.y, size), CellOf(p.z, size)};
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dz = -1; dz <= 1; ++dz) {
                    auto it = grid.find({c.x + dx, c.y + dy, c.z + dz});
                    if (it == grid.end())
                        continue;
                    for (uint32_t j : it->second) {
                        const V3 d = Sub(p, Load(positions, j));
                        // Fails for NaN distances, so clamped NaN points sharing a cell stay
                        // separate.
                        if (Dot(d, d) <= eps2)
                            sets.Join(j, uint32_t(i));
                    }
                }
        // Added after the search, so a point meets only earlier ones and each pair is tested once.
        grid[c].push_back(uint32_t(i));
    }
    return sets.Reps();
}

// Sorts edges by their merged end points and pairs those that run in opposite directions. In faces
// (0, 1, 2) and (0, 2, 3), edge 2 of the first runs 2 to 0 and edge 0 of the second runs 0 to 2,
// so adjacency[2] becomes 1 and adjacency[3] becomes 0.
bool GenerateAdjacency(const float* positions, size_t vertexCount, const uint32_t* indices, size_t faceCount,
                       float epsilon, uint32_t* adjacency)
{
    if (!IndicesInRange(indices, faceCount, vertexCount))
        return false;
    const std::vector<uint32_t> reps = PointRepsFromPositions(positions, vertexCount, epsilon);
    struct Edge {
        uint32_t lo, hi, slot;
        bool forward;
    };
    std::vector<Edge> edges;
    edges.reserve(faceCount * 3);
    for (size_t f = 0; f < faceCount; ++f) {
        for (uint32_t e = 0; e < 3; ++e) {
            adjacency[3 * f + e] = kNoNeighbour;
            const uint32_t a = reps[indices[3 * f + e]], b = reps[indices[3 * f + (e + 1) % 3]];
            // An edge whose ends merged into one point has no direction to match and keeps
            // kNoNeighbour.
            if (a != b)
                edges.push_back({std::min(a, b), std::max(a, b), uint32_t(3 * f + e), a < b});
        }
    }
    // The slot breaks ties, so when more than two faces meet at an edge the pairing follows face
    // order and does not depend on the sort.
    std::sort(edges.begin(), edges.end(), [](const Edge& x, const Edge& y) {
        return x.lo != y.lo ? x.lo < y.lo : (x.hi != y.hi ? x.hi < y.hi : x.slot < y.slot);
    });
    std::vector<bool> matched(edges.size(), false);
    for (size_t i = 0; i < edges.size();) {
        size_t end = i;
        while (end < edges.size() && edges[end].lo == edges[i].lo && edges[end].hi == edges[i].hi)
            ++end;
        for (size_t a = i; a < end; ++a) {
            if (matched[a])
                continue;
            for (size_t b = a + 1; b < end; ++b) {
                // Faces wound alike cross a shared edge in opposite directions. Two edges in the
                // same direction are not paired.
                if (matched[b] || edges[b].forward == edges[a].forward)
                    continue;
                const uint32_t fa = edges[a].slot / 3, fb = edges[b].slot / 3;
                // A face with two merged corners can hold the same edge both ways and would become
                // its own neighbour.
                if (fa == fb)
                    continue;
                matched[a] = matched[b] = true;
                adjacency[edges[a].slot] = fb;
                adjacency[edges[b].slot] = fa;
                break;
            }
        }
        i = end;
    }
    return true;
}

// Joins the end points of edges that adjacency links. For faces (0, 1, 2) and (3, 4, 5) with
// adjacency[2] = 1 and adjacency[3] = 0, edge 2 to 0 meets edge 3 to 4, so 2 joins 4 and 0 joins
// 3, giving 0, 1, 2, 0, 2, 5. fault is set only on failure.
bool PointRepsFromAdjacency(const float* positions, size_t vertexCount, const uint32_t* indices, size_t faceCount,
                            const uint32_t* adjacency, std::vector<uint32_t>& reps, std::string& fault)
{
    if (!IndicesInRange(indices, faceCount, vertexCount)) {
        fault = "an index lies outside the vertex range";
        return false;
    }
    for (size_t i = 0; i < faceCount * 3; ++i) {
        if (adjacency[i] != kNoNeighbour && adjacency[i] >= faceCount) {
            fault = "an adjacency entry names a face that does not exist";
            return false;
        }
    }
    Sets sets(vertexCount);
    for (size_t f = 0; f < faceCount; ++f) {
        for (uint32_t e = 0; e < 3; ++e) {
            const uint32_t g = adjacency[3 * f + e];
            if (g == kNoNeighbour || g == f)
                continue;
            const uint32_t v0 = indices[3 * f + e], v1 = indices[3 * f + (e + 1) % 3];
            // The neighbour's edge that points back here; its corners run the other way.
            int best = -1;
            double bestDistance = 0;
            for (uint32_t j = 0; j < 3; ++j) {
                if (adjacency[3 * size_t(g) + j] != f)
                    continue;
                const uint32_t w0 = indices[3 * size_t(g) + j], w1 = indices[3 * size_t(g) + (j + 1) % 3];
                const V3 d0 = Sub(Load(positions, v0), Load(positions, w1));
                const V3 d1 = Sub(Load(positions, v1), Load(positions, w0));
                const double d = Dot(d0, d0) + Dot(d1, d1);
                // Two faces may share more than one edge; the one whose ends lie closest is taken,
                // the first on a tie.
                if (best < 0 || d < bestDistance)
                    best = int(j), bestDistance = d;
            }
            // The neighbour does not point back, so nothing tells which of its edges is meant.
            if (best < 0)
                continue;
            sets.Join(v0, indices[3 * size_t(g) + (best + 1) % 3]);
            sets.Join(v1, indices[3 * size_t(g) + best]);
        }
    }
    reps = sets.Reps();
    return true;
}

bool ComputeNormals(const float* positions, size_t vertexCount, const uint32_t* indices, size_t faceCount,
                    const std::vector<uint32_t>& repsIn, float* normals)
{
    if (!IndicesInRange(indices, faceCount, vertexCount))
        return false;
    // An empty or wrongly sized list means no sharing: each vertex stands for itself.
    const std::vector<uint32_t> reps = repsIn.size() == vertexCount ? repsIn : IdentityReps(vertexCount);
    std::vector<V3> sum(vertexCount, V3{0, 0, 0});
    for (size_t f = 0; f < faceCount; ++f) {
        const uint32_t* t = indices + 3 * f;
        const V3 p[3] = {Load(positions, t[0]), Load(positions, t[1]), Load(positions, t[2])};
        V3 n = Cross(Sub(p[1], p[0]), Sub(p[2], p[0]));
        const double len = Length(n);
        // Faces without area, or with coordinates that are not finite, have no direction and would
        // spoil the sums.
        if (!(len > 0) || !Finite(n))
            continue;
        n = Scale(n, 1.0 / len);
        for (int k = 0; k < 3; ++k) {
            // Weighting by corner angle makes the result independent of how a flat side is cut:
            // two triangles with 45 degrees each at a corner count as much as one with 90.
            const double w = CornerAngle(p[k], p[(k + 1) % 3], p[(k + 2) % 3]);
            V3& s = sum[reps[t[k]]];
            s = Add(s, Scale(n, w));
        }
    }
    for (size_t v = 0; v < vertexCount; ++v) {
        const V3 s = sum[reps[v]];
        const double len = Length(s);
        // A vertex that no usable face touches, or whose normals cancel out, gets a zero normal.
        const V3 n = len > 0 && std::isfinite(len) ? Scale(s, 1.0 / len) : V3{0, 0, 0};
        normals[3 * v] = float(n.x), normals[3 * v + 1] = float(n.y), normals[3 * v + 2] = float(n.z);
    }
    return true;
}

bool ComputeTangentFrames(const float* positions, const float* texcoords, const float* normals, size_t vertexCount,
                          const uint32_t* indices, size_t faceCount, const std::vector<uint32_t>& repsIn, bool wrap,
                          float* tangents, float* binormals)
{
    if (!IndicesInRange(indices, faceCount, vertexCount))
        return false;
    const std::vector<uint32_t> reps = repsIn.size() == vertexCount ? repsIn : IdentityReps(vertexCount);

    // Sharing groups: one point, the same texture coordinate (to 1/4096, modulo 1 with wrap).
    auto quantise = [wrap](float c) -> int64_t {
        double v = c;
        // Keeps only the fraction, so with wrap 1.25 and 0.25 share a group.
        if (wrap)
            v -= std::floor(v);
        // Huge and non-finite coordinates share one bucket, which also keeps llround within its
        // range.
        if (!std::isfinite(v) || std::fabs(v) > 1.0e6)
            return INT64_MIN;
        int64_t q = std::llround(v * 4096.0);
        // Rounding can reach 4096: 0.9999 gives 4096, and the mask turns it into 0, the bucket of
        // coordinate 0.
        if (wrap)
            q &= 4095;
        return q;
    };
    std::vector<uint32_t> group(vertexCount);
    {
        std::unordered_map<Cell, uint32_t, CellHash> ids;
        ids.reserve(vertexCount);
        for (size_t v = 0; v < vertexCount; ++v) {
            const Cell key{int64_t(reps[v]), quantise(texcoords[2 * v]), quantise(texcoords[2 * v + 1])};
            // Ids count up from 0 and a known key keeps its first id, so they stay below
            // vertexCount and can index the sums.
            group[v] = ids.emplace(key, uint32_t(ids.size())).first->second;
        }
    }

    std::vector<V3> tsum(vertexCount, V3{0, 0, 0}), bsum(vertexCount, V3{0, 0, 0});
    for (size_t f = 0; f < faceCount; ++f) {
        const uint32_t* t = indices + 3 * f;
        const V3 p[3] = {Load(positions, t[0]), Load(positions, t[1]), Load(positions, t[2])};
        double du1 = double(texcoords[2 * t[1]]) - texcoords[2 * t[0]];
        double dv1 = double(texcoords[2 * t[1] + 1]) - texcoords[2 * t[0] + 1];
        double du2 = double(texcoords[2 * t[2]]) - texcoords[2 * t[0]];
        double dv2 = double(texcoords[2 * t[2] + 1]) - texcoords[2 * t[0] + 1];
        if (wrap) {
            for (double* d : {&du1, &dv1, &du2, &dv2})
                if (std::isfinite(*d))
                    *d -= std::round(*d);
        }
        // Each triangle side equals du * tangent + dv * binormal, and r is the determinant of that
        // pair of equations. When it is close to zero the texture coordinates span no area and the
        // face is skipped.
        const double r = du1 * dv2 - du2 * dv1;
        if (!(std::fabs(r) > 1e-20) || !std::isfinite(r))
            continue;
        const V3 e1 = Sub(p[1], p[0]), e2 = Sub(p[2], p[0]);
        V3 tan = Scale(Sub(Scale(e1, dv2), Scale(e2, dv1)), 1.0 / r);
        V3 bin = Scale(Sub(Scale(e2, du1), Scale(e1, du2)), 1.0 / r);
        const double lt = Length(tan), lb = Length(bin);
        if (!(lt > 0) || !(lb > 0) || !std::isfinite(lt) || !std::isfinite(lb))
            continue;
        // Scaled to unit length before weighting, so the amount of texture stretch on a face does
        // not affect its share.
        tan = Scale(tan, 1.0 / lt);
        bin = Scale(bin, 1.0 / lb);
        for (int k = 0; k < 3; ++k) {
            const double w = CornerAngle(p[k], p[(k + 1) % 3], p[(k + 2) % 3]);
            const uint32_t g = group[t[k]];
            tsum[g] = Add(tsum[g], Scale(tan, w));
            bsum[g] = Add(bsum[g], Scale(bin, w));
        }
    }
    auto finish = [](V3 v, const V3* n, float* out) {
        // Removes the part along the normal, leaving the vector in the surface plane. This needs n
        // at unit length, which the loop below provides.
        if (n)
            v = Sub(v, Scale(*n, Dot(*n, v)));
        const double len = Length(v);
        // Almost nothing left, for instance a sum parallel to the normal: zero is written instead
        // of amplified rounding noise.
        if (!(len > 1e-12) || !std::isfinite(len))
            v = V3{0, 0, 0};
        else
            v = Scale(v, 1.0 / len);
        out[0] = float(v.x), out[1] = float(v.y), out[2] = float(v.z);
    };
    // The sums are shared by the group but each vertex applies its own normal, so members with
    // different normals can end up with different tangents. A zero or non-finite normal leaves np
    // null and skips the projection.
    for (size_t v = 0; v < vertexCount; ++v) {
        V3 n{0, 0, 0};
        const V3* np = nullptr;
        if (normals) {
            n = Load(normals, uint32_t(v));
            const double len = Length(n);
            if (len > 0 && std::isfinite(len)) {
                n = Scale(n, 1.0 / len);
                np = &n;
            }
        }
        if (tangents)
            finish(tsum[group[v]], np, tangents + 3 * v);
        if (binormals)
            finish(bsum[group[v]], np, binormals + 3 * v);
    }
    return true;
}

} // namespace d3dx
