/*
 * Turns OBJ text into a triangle mesh in two stages. Parser::run() first reads line by line,
 * collecting positions, uv, normals and face corners into flat lists, with every reference made
 * 0-based. Then build() checks the references, turns corners into vertices and cuts faces into
 * triangles; it has to wait for the last line because a face may name vertices defined after it.
 * Errors tied to a line go through fail(), which puts file and line in front of the message.
 */
#include "engine/assets/ObjMesh.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace kb {
namespace {

// Corners with the same three indices share one vertex in the mesh; a difference in any of them
// can force a second vertex at the same position.
struct Corner {
    int v = -1, vt = -1, vn = -1;  // 0-based; -1 when the reference is absent
    bool operator==(const Corner&) const = default;
};

struct CornerHash {
    std::size_t operator()(const Corner& c) const {
        // Going through unsigned keeps an absent index (-1) at 0xFFFFFFFF instead of spreading its
        // sign over all 64 bits.
        std::size_t h = static_cast<std::size_t>(static_cast<unsigned>(c.v));
        h = h * 0x9E3779B97F4A7C15ull + static_cast<unsigned>(c.vt);
        h = h * 0x9E3779B97F4A7C15ull + static_cast<unsigned>(c.vn);
        return h ^ (h >> 29);
    }
};

// A run of `count` entries in corners_ starting at `first`. The line is kept because range errors
// are found only after reading, when line_ no longer points at the face.
struct Face {
    std::size_t first, count;
    int line;
};

// Good for one run: the lists grow while reading and build() may move them out. The text and the
// file name are held by view and reference, so both must outlive the parser.
class Parser {
public:
    Parser(std::string_view text, const std::string& file) : text_(text), file_(file) {}

    MeshPtr run() {
        std::size_t pos = 0;
        // The `<=` gives text ending in a newline one last empty line, which parseLine skips.
        // "f\n" has size 2: the first round ends at 1 and sets pos to 2, the second reads "" and
        // sets pos to 3, which stops the loop.
        while (pos <= text_.size()) {
            std::size_t end = text_.find('\n', pos);
            if (end == std::string_view::npos) end = text_.size();
            ++line_;
            parseLine(text_.substr(pos, end - pos));
            pos = end + 1;
        }
        return build();
    }

private:
    [[noreturn]] void fail(const std::string& what, int line = 0) const {
        throw std::runtime_error(file_ + ":" + std::to_string(line ? line : line_) + ": " + what);
    }

    // '\r' counts as space, so files with CRLF line ends parse like those with LF.
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

    // Splits the line (comment removed) into whitespace-separated tokens.
    void tokenize(std::string_view s) {
        tokens_.clear();
        if (const auto hash = s.find('#'); hash != std::string_view::npos) s = s.substr(0, hash);
        std::size_t i = 0;
        while (i < s.size()) {
            while (i < s.size() && isSpace(s[i])) ++i;
            const std::size_t start = i;
            while (i < s.size() && !isSpace(s[i])) ++i;
            // Tokens are views into the text, not copies; parseLine relies on this to find where a
            // name starts.
            if (i > start) tokens_.push_back(s.substr(start, i - start));
        }
    }

    float number(std::string_view token) const {
        std::string_view digits = token;
        // std::from_chars accepts a minus but no leading plus, so a plus is dropped here.
        if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
        float value = 0;
        const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // The whole token must be used up: "1.5x" stops at the x and is refused, not read as 1.5.
        if (ec != std::errc() || ptr != digits.data() + digits.size() || digits.empty()) {
            fail("expected a number, found '" + std::string(token) + "'");
        }
        if (!std::isfinite(value)) fail("expected a finite number, found '" + std::string(token) + "'");
        return value;
    }

    // The keyword is itself a token, hence the - 1; tokens_ must not be empty, which parseLine
    // ensures. Surplus values on a line are accepted and ignored.
    void needNumbers(const char* keyword, std::size_t minimum, const char* what) const {
        if (tokens_.size() - 1 < minimum) {
            fail(std::string("expected ") + what + " after '" + keyword + "', found " +
                 std::to_string(tokens_.size() - 1) + " number" + (tokens_.size() == 2 ? "" : "s"));
        }
    }

    // One reference of a face corner: 1-based, or negative counting back from the latest definition.
    int reference(std::string_view digits, std::string_view token, std::size_t defined, const char* kind) const {
        int value = 0;
        const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (ec != std::errc() || ptr != digits.data() + digits.size() || digits.empty()) {
            fail("expected a vertex reference like 1, 1/2, 1//3 or 1/2/3, found '" + std::string(token) + "'");
        }
        if (value == 0) fail(std::string("expected a non-zero ") + kind + " index in '" + std::string(token) + "'");
        if (value > 0) return value - 1;  // checked once the whole file is read (forward references)
        // With 5 defined so far, -1 gives 4, the latest, and -5 gives 0; -6 gives -1 and is
        // refused. The count is the one at this line, so later definitions do not shift the
        // result.
        const long long resolved = static_cast<long long>(defined) + value;
        if (resolved < 0) {
            fail(std::string("relative ") + kind + " index " + std::to_string(value) + " in '" + std::string(token) +
                 "' reaches before the first " + kind + " (" + std::to_string(defined) + " defined so far)");
        }
        return static_cast<int>(resolved);
    }

    // "7/2/5" becomes v 6, vt 1, vn 4, and "7//5" leaves vt at -1. "7/" is refused here, while
    // "7/2/" fails in reference() on its empty last part. A returned corner always has v at 0 or
    // above; only vt and vn can be absent.
    Corner corner(std::string_view token) const {
        Corner c;
        const std::size_t s1 = token.find('/');
        if (s1 == std::string_view::npos) {
            c.v = reference(token, token, positions_.size(), "v");
            return c;
        }
        c.v = reference(token.substr(0, s1), token, positions_.size(), "v");
        const std::string_view rest = token.substr(s1 + 1);
        const std::size_t s2 = rest.find('/');
        const std::string_view vt = s2 == std::string_view::npos ? rest : rest.substr(0, s2);
        if (s2 == std::string_view::npos && vt.empty()) {
            fail("expected a vertex reference like 1, 1/2, 1//3 or 1/2/3, found '" + std::string(token) + "'");
        }
        if (!vt.empty()) c.vt = reference(vt, token, texcoords_.size(), "vt");
        if (s2 != std::string_view::npos) {
            c.vn = reference(rest.substr(s2 + 1), token, normals_.size(), "vn");
        }
        return c;
    }

    void parseLine(std::string_view raw) {
        tokenize(raw);
        if (tokens_.empty()) return;
        const std::string_view key = tokens_[0];
        if (key == "v") {
            needNumbers("v", 3, "3 coordinates");
            // Right-handed file, left-handed engine: mirror x.
            positions_.push_back({0.0f - number(tokens_[1]), number(tokens_[2]), number(tokens_[3])});
        } else if (key == "vt") {
            needNumbers("vt", 1, "a texture coordinate");
            // A single coordinate is legal; the second is then 0.
            texcoords_.push_back({number(tokens_[1]), tokens_.size() > 2 ? number(tokens_[2]) : 0.0f});
        } else if (key == "vn") {
            needNumbers("vn", 3, "3 normal components");
            // Normals are mirrored in x exactly as positions are, or they would no longer match
            // the surface. Subtracting from 0 rather than negating turns a 0 into +0, not -0.
            normals_.push_back({0.0f - number(tokens_[1]), number(tokens_[2]), number(tokens_[3])});
        } else if (key == "f") {
            if (tokens_.size() < 4) {
                fail("expected at least 3 vertices after 'f', found " + std::to_string(tokens_.size() - 1));
            }
            const std::size_t first = corners_.size();
            for (std::size_t i = 1; i < tokens_.size(); ++i) corners_.push_back(corner(tokens_[i]));
            faces_.push_back({first, tokens_.size() - 1, line_});
        } else if (key == "o") {
            // The first named object gives the mesh its name; later ones are ignored, and their
            // faces join the same mesh.
            if (name_.empty() && tokens_.size() > 1) {
                // The name is the rest of the line and may hold spaces.
                std::string_view rest = raw.substr(static_cast<std::size_t>(tokens_[1].data() - raw.data()));
                if (const auto hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
                while (!rest.empty() && isSpace(rest.back())) rest.remove_suffix(1);
                name_ = std::string(rest);
            }
        }
        // Groups, smoothing, materials, lines, points and free-form data do not change the triangle mesh.
    }

    // The index is 0-based, and the message adds 1 to show it as the file counts. An absent one
    // (-1) passes. Only positive references can fail here, since relative ones were resolved below
    // the count at their line.
    void checkRange(int index, std::size_t defined, const char* kind, int line) const {
        if (index < 0) return;
        if (defined == 0)
            fail(
                std::string(kind) + " index " + std::to_string(index + 1) + " is out of range: no " + kind + " defined",
                line);
        if (static_cast<std::size_t>(index) >= defined) {
            fail(std::string(kind) + " index " + std::to_string(index + 1) + " is out of range: expected 1 to " +
                     std::to_string(defined) + " (or -" + std::to_string(defined) + " to -1)",
                 line);
        }
    }

    MeshPtr build() {
        // Random bytes or a text file hold no statement of the format: an empty mesh would make a car body or a
        // road surface vanish without a word.
        if (faces_.empty()) throw std::runtime_error(file_ + ": no faces ('f' lines): nothing to make a mesh of");
        bool hasUv = false, hasNormals = false;
        for (const Face& f : faces_) {
            for (std::size_t i = f.first; i < f.first + f.count; ++i) {
                const Corner& c = corners_[i];
                checkRange(c.v, positions_.size(), "v", f.line);
                checkRange(c.vt, texcoords_.size(), "vt", f.line);
                checkRange(c.vn, normals_.size(), "vn", f.line);
                // One corner with a uv or normal is enough to give the whole mesh that channel;
                // corners without one are filled in below.
                hasUv |= c.vt >= 0;
                hasNormals |= c.vn >= 0;
            }
        }

        // Files that number v, vt and vn alike keep their vertex order (and unused vertices), unless there
        // are too many to keep: then only the used ones are made, as for any other file.
        bool aligned = positions_.size() <= static_cast<std::size_t>(Mesh::MaxVertices) &&
                       (!hasUv || texcoords_.size() == positions_.size()) &&
                       (!hasNormals || normals_.size() == positions_.size());
        // A corner lacking a channel that others have holds -1 there, which never equals its v, so
        // such a file takes the merging path.
        for (std::size_t i = 0; aligned && i < corners_.size(); ++i) {
            const Corner& c = corners_[i];
            aligned = (!hasUv || c.vt == c.v) && (!hasNormals || c.vn == c.v);
        }

        MeshChannels out;
        std::vector<int> cornerVertex(corners_.size());
        if (aligned) {
            // The lists are moved, not copied, so from here on only `out` holds the vertex data.
            out.vertices = std::move(positions_);
            if (hasUv) out.uv = std::move(texcoords_);
            if (hasNormals) out.normals = std::move(normals_);
            for (std::size_t i = 0; i < corners_.size(); ++i) cornerVertex[i] = corners_[i].v;
        } else {
            std::unordered_map<Corner, int, CornerHash> made;
            for (const Face& f : faces_) {
                for (std::size_t i = f.first; i < f.first + f.count; ++i) {
                    const Corner& c = corners_[i];
                    // The next free vertex number is offered as the value. A new corner takes it
                    // and adds its vertex just below, so number and position in the list agree; a
                    // known corner gets the number it had before.
                    auto [it, inserted] = made.try_emplace(c, static_cast<int>(out.vertices.size()));
                    if (inserted) {
                        if (out.vertices.size() == static_cast<std::size_t>(Mesh::MaxVertices)) tooMany(f.line);
                        out.vertices.push_back(positions_[c.v]);
                        // Every channel in use grows with each vertex, default value or not, so
                        // that uv and normals stay as long as the vertices.
                        if (hasUv) out.uv.push_back(c.vt >= 0 ? texcoords_[c.vt] : Vector2());
                        if (hasNormals) out.normals.push_back(c.vn >= 0 ? normals_[c.vn] : Vector3());
                    }
                    cornerVertex[i] = it->second;
                }
            }
        }

        // A face of n corners yields n - 2 triangles: a quad 0 1 2 3 becomes (0, 2, 1) and (0, 3,
        // 2).
        for (const Face& f : faces_) {
            const int* c = cornerVertex.data() + f.first;
            // Fan from the first corner, reversed for the engine's clockwise front faces.
            for (std::size_t k = 1; k + 1 < f.count; ++k)
                out.triangles.insert(out.triangles.end(), {c[0], c[k + 1], c[k]});
        }

        // Without a usable 'o' line the name comes from the file: "parts/wheel.obj" gives "wheel".
        return Mesh::create(name_.empty() ? std::filesystem::path(file_).stem().string() : name_, std::move(out));
    }

    // Reports the face whose corner needed one vertex more than the limit.
    [[noreturn]] void tooMany(int line) const {
        fail("more than " + std::to_string(Mesh::MaxVertices) +
                 " vertices; a mesh holds at most that many (16-bit "
                 "indices)",
             line);
    }

    std::string_view text_;
    const std::string& file_;
    int line_ = 0;
    std::vector<std::string_view> tokens_;
    std::vector<Vector3> positions_, normals_;
    std::vector<Vector2> texcoords_;
    std::vector<Corner> corners_;
    std::vector<Face> faces_;
    std::string name_;
};

}  // namespace

// `fileName` serves error messages and the fallback mesh name; no file is opened here.
MeshPtr parseObj(std::string_view text, const std::string& fileName) {
    // A UTF-8 byte order mark is no part of the first line: read into it, the first vertex was lost.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    return Parser(text, fileName).run();
}

// Opened in binary so that the bytes arrive unaltered. An empty file is no read error: it goes on
// to the parser, which refuses it for having no faces.
MeshPtr loadObj(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path.string() + ": cannot open the file (missing or unreadable)");
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) throw std::runtime_error(path.string() + ": read error");
    return parseObj(content.str(), path.string());
}

}  // namespace kb
