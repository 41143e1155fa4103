#include "engine/core/JsonFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unordered_set>

#include "platform/FieldCodec.h"

namespace kb {
namespace {

nlohmann::ordered_json toJson(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Null: return nullptr;
        case Value::Kind::Bool: return v.asBool();
        case Value::Kind::Number: {
            // A whole number below 1e15 in size is written as an integer, so 3.0 comes out as 3,
            // while 2.5 and 1e20 stay doubles. NaN fails the comparison, stays a double and is
            // dumped as null.
            const double d = v.asNumber();
            // Range first: converting a double beyond long long is undefined.
            if (std::fabs(d) < 1e15 && d == static_cast<double>(static_cast<long long>(d)))
                return static_cast<long long>(d);
            return d;
        }
        case Value::Kind::String: return v.asString();
        case Value::Kind::Array: {
            auto a = nlohmann::ordered_json::array();
            for (const Value& e : v.asArray()) a.push_back(toJson(e));
            return a;
        }
        case Value::Kind::Object: {
            auto o = nlohmann::ordered_json::object();
            for (const auto& [k, e] : v.members()) o[k] = toJson(e);
            return o;
        }
    }
    return nullptr;
}

// The byte (1-based) of the bracket that goes one level deeper than the limit, or 0; strings are skipped.
std::size_t tooDeepAt(std::string_view text) {
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) return i + 1;
        } else if (c == ']' || c == '}') {
            if (depth > 0) --depth;
        }
    }
    return 0;
}

std::string tooDeepMessage() { return "JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels"; }

// Throws the error at byte `at` (1-based) of `text`, as a line and a column.
[[noreturn]] void failAt(std::string_view text, std::size_t at, const std::string& name, const std::string& what) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i + 1 < at && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    throw SceneFileError(name, "line " + std::to_string(line) + ", column " + std::to_string(column), what);
}

// Builds the Value tree straight from the parser's events, keeping member order (sibling order in scene files
// relies on it). A key repeated in one object is refused: which of the two a reader takes is a guess.
class TreeBuilder {
public:
    explicit TreeBuilder(std::string_view text) : text_(text) {}

    bool null() { return add(Value()); }
    bool boolean(bool b) { return add(Value(b)); }
    bool number_integer(std::int64_t n) { return add(Value(static_cast<double>(n))); }
    bool number_unsigned(std::uint64_t n) { return add(Value(static_cast<double>(n))); }
    bool number_float(double n, const std::string&) { return add(Value(n)); }
    bool string(std::string& s) { return add(Value(std::move(s))); }
    bool binary(std::vector<std::uint8_t>&) { return add(Value()); }
    bool start_object(std::size_t) { return open(true); }
    bool start_array(std::size_t) { return open(false); }
    bool key(std::string& k) {
        Open& top = open_.back();
        if (!top.keys.insert(k).second) {
            duplicate_ = pathHere() + (pathHere().empty() ? "" : ".") + k;
            error_ = "duplicate key \"" + k + "\"";
            return false;
        }
        top.key = std::move(k);
        return true;
    }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t position, const std::string& token, const nlohmann::json::exception& e) {
        errorAt_ = position;
        std::string what = e.what();
        if (const auto pos = what.find("] "); pos != std::string::npos) what = what.substr(pos + 2);
        // Numbers beyond double range are valid JSON text; say what is wrong with them.
        error_ = e.id == 406 ? "number " + token + " is out of range" : "malformed JSON: " + what;
        return false;
    }

    Value take() { return std::move(root_); }
    // The JSON path of a key met twice in one object, or empty.
    const std::string& duplicatePath() const { return duplicate_; }
    // Where the parse stopped and why; a nesting too deep is found by the scan below.
    std::pair<std::size_t, std::string> error() const {
        if (!tooDeep_) return {errorAt_, error_};
        const std::size_t at = tooDeepAt(text_);
        return {at ? at : text_.size(), tooDeepMessage()};
    }

private:
    struct Open {
        bool object;
        Value::Array items;
        Value::Members members;
        std::string key;
        std::unordered_set<std::string> keys;  // met so far: a key twice is an error
    };
    // Where the parser is, as a JSON path ("objects[2].components").
    std::string pathHere() const {
        std::string path;
        for (size_t i = 0; i + 1 < open_.size(); ++i) {
            const Open& o = open_[i];
            if (o.object)
                path += (path.empty() ? "" : ".") + o.key;
            else
                path += "[" + std::to_string(o.items.size()) + "]";
        }
        return path;
    }
    bool open(bool object) {
        if (open_.size() >= kMaxJsonDepth) {
            tooDeep_ = true;
            return false;
        }
        open_.push_back({object, {}, {}, {}, {}});
        return true;
    }
    bool close() {
        Open done = std::move(open_.back());
        open_.pop_back();
        return add(done.object ? Value(std::move(done.members)) : Value(std::move(done.items)));
    }
    bool add(Value v) {
        if (open_.empty()) {
            root_ = std::move(v);
        } else if (Open& top = open_.back(); !top.object) {
            top.items.push_back(std::move(v));
        } else {
            top.members.emplace_back(std::move(top.key), std::move(v));
        }
        return true;
    }
    std::string_view text_;
    std::vector<Open> open_;
    Value root_;
    bool tooDeep_ = false;
    std::string duplicate_;
    std::size_t errorAt_ = 0;
    std::string error_ = "malformed JSON";
};

Value parse(std::string_view text, const std::string& name) {
    TreeBuilder builder(text);
    if (nlohmann::ordered_json::sax_parse(text.begin(), text.end(), &builder)) return builder.take();
    if (!builder.duplicatePath().empty()) throw SceneFileError(name, builder.duplicatePath(), builder.error().second);
    const auto [at, what] = builder.error();
    failAt(text, at, name, what);
}

}  // namespace

Value parseJsonText(std::string_view text, const std::string& name) { return parse(text, name); }

void checkJsonDepth(std::string_view text, const std::string& name) {
    if (const std::size_t at = tooDeepAt(text)) failAt(text, at, name, tooDeepMessage());
}

std::string readJsonFileText(const std::filesystem::path& file, InputKind kind, const std::filesystem::path& folder) {
    try {
        return readInputFile(file, kind, folder);
    } catch (const InputFileError& e) {
        throw SceneFileError(file.string(), "", e.missing() ? "cannot open the file" : e.detail());
    }
}

Value parseJsonFile(const std::filesystem::path& file, InputKind kind, const std::filesystem::path& folder) {
    return parse(readJsonFileText(file, kind, folder), file.string());
}

// A negative indent puts everything on one line. The dump throws when a string is not valid UTF-8.
std::string toJsonText(const Value& value, int indent) { return toJson(value).dump(indent); }

}  // namespace kb
