// The text of a written scene: what equals the file it came from is copied from the file's text, so that an
// untouched object keeps its bytes (numbers as "6.0", key order, spacing); what changed is written in the
// same shape (", " and ": " between items, one object per line).
#include <optional>
#include <string_view>
#include <unordered_map>

#include "engine/core/JsonFile.h"
#include "engine/editor/SceneWriter.h"

namespace kb::editor {
namespace {

// Where the top-level values and the objects of a scene file's text lie.
struct FileSpans {
    // Each key with the exact slice of text its value takes up, "objects" included as one whole
    // array. The slices are views into the source's text, so that text must outlive them.
    std::vector<std::pair<std::string, std::string_view>> members;
    // One slice per element of "objects", in file order, so index i here is meant to match element
    // i of the parsed array.
    std::vector<std::string_view> objects;
};

// Finds where values begin and end without decoding them. A single cursor, at_, moves forward
// through the text and each helper leaves it just past what it consumed. It does not validate
// JSON: structure it can't follow ends the scan with no result, and the caller then writes from
// the values.
class SpanScanner {
public:
    explicit SpanScanner(std::string_view text) : text_(text) {}

    // Walks the top-level object key by key. For {"name": "A", "objects": [{}, {}]} it records the
    // member name with the slice "A", quotes included, the member objects with the whole array,
    // and two object slices of {}.
    std::optional<FileSpans> scan() {
        FileSpans out;
        if (!skipTo('{')) return std::nullopt;
        ++at_;
        skipSpace();
        if (peek() == '}') return out;
        while (true) {
            const std::optional<std::string> key = plainKey();
            if (!key || !skipTo(':')) return std::nullopt;
            ++at_;
            skipSpace();
            const size_t begin = at_;
            // The array is walked element by element to collect the object slices. An "objects"
            // value of another kind is skipped like any other value and leaves that list empty.
            if (*key == "objects" && peek() == '[') {
                if (!objects(out.objects)) return std::nullopt;
            } else if (!value()) {
                return std::nullopt;
            }
            out.members.emplace_back(*key, text_.substr(begin, at_ - begin));
            skipSpace();
            if (peek() == ',') {
                ++at_;
                skipSpace();
                continue;
            }
            return peek() == '}' ? std::optional<FileSpans>(std::move(out)) : std::nullopt;
        }
    }

private:
    // The end of the text reads as '\0', which equals none of the characters tested for, so
    // truncated input falls into the failure branches without separate bounds checks.
    char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
    void skipSpace() {
        while (at_ < text_.size() &&
               (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t'))
            ++at_;
    }
    bool skipTo(char c) {
        skipSpace();
        return peek() == c;
    }
    // A key without escapes (a scene's top-level keys are plain names).
    std::optional<std::string> plainKey() {
        if (peek() != '"') return std::nullopt;
        const size_t end = text_.find('"', at_ + 1);
        if (end == std::string_view::npos) return std::nullopt;
        std::string key(text_.substr(at_ + 1, end - at_ - 1));
        if (key.find('\\') != std::string::npos) return std::nullopt;
        at_ = end + 1;
        return key;
    }
    // Expects the cursor on the opening quote. The character after a backslash is stepped over, so
    // \" does not end the string; false means the text ran out first.
    bool string() {
        for (++at_; at_ < text_.size(); ++at_) {
            if (text_[at_] == '\\')
                ++at_;
            else if (text_[at_] == '"')
                return ++at_, true;
        }
        return false;
    }
    // One value of any kind; brackets are matched, strings skipped.
    bool value() {
        if (peek() == '"') return string();
        if (peek() != '{' && peek() != '[') {
            // Numbers, true, false and null run up to the next delimiter; their spelling is not
            // checked.
            while (at_ < text_.size() && std::string_view(",}] \n\r\t").find(text_[at_]) == std::string_view::npos)
                ++at_;
            return true;
        }
        // Both bracket kinds share one counter: {"a": [1]} goes 1, 2, 1, 0 and ends at the last
        // brace. Strings are skipped whole so that a bracket inside one is not counted.
        int depth = 0;
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == '"') {
                if (!string()) return false;
                continue;
            }
            if (c == '{' || c == '[') ++depth;
            if ((c == '}' || c == ']') && --depth == 0) return ++at_, true;
            ++at_;
        }
        return false;
    }
    bool objects(std::vector<std::string_view>& out) {
        ++at_;
        skipSpace();
        if (peek() == ']') return ++at_, true;
        while (true) {
            skipSpace();
            const size_t begin = at_;
            if (!value()) return false;
            // The slice excludes the spaces, line breaks and commas around the object, since
            // sceneText writes its own separators.
            out.push_back(text_.substr(begin, at_ - begin));
            skipSpace();
            if (peek() == ',') {
                ++at_;
                continue;
            }
            if (peek() != ']') return false;
            ++at_;
            return true;
        }
    }

    std::string_view text_;
    size_t at_ = 0;
};

// Containers are written here to get the ", " and ": " spacing at every depth, for instance {"a":
// [1, 2]}. Keys and scalars go through toJsonText, which takes care of quoting and escaping.
void writeText(const Value& v, std::string& out) {
    switch (v.kind()) {
        case Value::Kind::Array: {
            out += '[';
            for (size_t i = 0; i < v.size(); ++i) {
                if (i) out += ", ";
                writeText(v.asArray()[i], out);
            }
            out += ']';
            return;
        }
        case Value::Kind::Object: {
            out += '{';
            bool first = true;
            for (const auto& [k, e] : v.members()) {
                if (!first) out += ", ";
                first = false;
                out += toJsonText(Value(k), -1) + ": ";
                writeText(e, out);
            }
            out += '}';
            return;
        }
        default: out += toJsonText(v, -1);
    }
}

// The file's text for a written value equal to the file's, otherwise the value's own.
class FileCopy {
public:
    explicit FileCopy(const SceneSource* source) {
        if (!source || source->text.empty() || !source->file.isObject()) return;
        spans_ = SpanScanner(source->text).scan();
        const Value* objects = source->file.find("objects");
        // Spans and parsed objects are paired by index, so differing counts would copy the wrong
        // object's text. Dropping the spans turns copying off altogether.
        if (!spans_ || !objects || !objects->isArray() || objects->size() != spans_->objects.size()) {
            spans_.reset();
            return;
        }
        // Set only when the spans are kept, so a check of spans_ also guards file_. It points into
        // the source, which must outlive this object.
        file_ = &source->file;
        // For a repeated id emplace keeps the first index. Objects without a string id are not
        // indexed and get written out from their values.
        for (size_t i = 0; i < objects->size(); ++i)
            if (const Value* id = objects->asArray()[i].find("id"); id && id->isString())
                byId_.emplace(id->asString(), i);
    }

    void member(const std::string& key, const Value& v, std::string& out) const {
        if (spans_)
            if (const Value* was = file_->find(key); was && sameValue(*was, v))
                for (const auto& [k, span] : spans_->members)
                    if (k == key) return void(out += span);
        writeText(v, out);
    }

    // Matches by id rather than position, so an object that moved in the list still keeps its old
    // text. Equality is checked against the parsed file, and a single differing field means the
    // whole object is written anew.
    void object(const Value& o, std::string& out) const {
        const Value* id = o.find("id");
        if (spans_ && id && id->isString())
            if (auto it = byId_.find(id->asString()); it != byId_.end())
                if (sameValue(file_->find("objects")->asArray()[it->second], o))
                    return void(out += spans_->objects[it->second]);
        writeText(o, out);
    }

private:
    std::optional<FileSpans> spans_;
    const Value* file_ = nullptr;
    std::unordered_map<std::string, size_t> byId_;
};

}  // namespace

std::string sceneText(const Value& scene, const SceneSource* source) {
    // With nothing changed the whole text is returned, which also keeps the spacing between
    // members and objects that the code below would replace.
    if (source && !source->text.empty() && sameValue(scene, source->file)) return source->text;
    const FileCopy copy(source);
    std::string text = "{";
    bool first = true;
    for (const auto& [k, v] : scene.members()) {
        if (!first) text += ", ";
        first = false;
        text += toJsonText(Value(k), -1) + ": ";
        if (k == "objects" && v.isArray()) {
            text += "[";
            for (size_t i = 0; i < v.size(); ++i) {
                // Two objects A and B give "[", newline, A, comma, newline, B, newline, "]". An
                // empty list gives the brackets with one newline between them.
                text += i ? ",\n" : "\n";
                copy.object(v.asArray()[i], text);
            }
            text += "\n]";
        } else {
            copy.member(k, v, text);
        }
    }
    return text + "}\n";
}

}  // namespace kb::editor
