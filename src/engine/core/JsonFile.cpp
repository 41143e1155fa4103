#include "engine/core/JsonFile.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/FieldCodec.h"

namespace kb {
namespace {

Value fromJson(const nlohmann::ordered_json& j) {
    switch (j.type()) {
        case nlohmann::ordered_json::value_t::null: return Value();
        case nlohmann::ordered_json::value_t::boolean: return Value(j.get<bool>());
        case nlohmann::ordered_json::value_t::number_integer: return Value(static_cast<double>(j.get<long long>()));
        case nlohmann::ordered_json::value_t::number_unsigned: return Value(static_cast<double>(j.get<unsigned long long>()));
        case nlohmann::ordered_json::value_t::number_float: return Value(j.get<double>());
        case nlohmann::ordered_json::value_t::string: return Value(j.get<std::string>());
        case nlohmann::ordered_json::value_t::array: {
            Value::Array a;
            a.reserve(j.size());
            for (const auto& e : j) a.push_back(fromJson(e));
            return Value(std::move(a));
        }
        case nlohmann::ordered_json::value_t::object: {
            Value::Members m;
            m.reserve(j.size());
            for (auto it = j.begin(); it != j.end(); ++it) m.emplace_back(it.key(), fromJson(it.value()));
            return Value(std::move(m));
        }
        default: return Value();
    }
}

nlohmann::ordered_json toJson(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Null: return nullptr;
        case Value::Kind::Bool: return v.asBool();
        case Value::Kind::Number: {
            const double d = v.asNumber();
            if (d == static_cast<double>(static_cast<long long>(d)) && std::fabs(d) < 1e15)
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

// nlohmann's ordered parse keeps member order, which sibling order in scene files relies on.
Value parse(std::string_view text, const std::string& name) {
    try {
        return fromJson(nlohmann::ordered_json::parse(text.begin(), text.end()));
    } catch (const nlohmann::json::parse_error& e) {
        size_t line = 1, column = 1;
        for (size_t i = 0; i + 1 < e.byte && i < text.size(); ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        std::string what = e.what();
        const auto pos = what.find("parse error");
        if (pos != std::string::npos) what = what.substr(pos);
        throw SceneFileError(name, "line " + std::to_string(line) + ", column " + std::to_string(column),
                             "malformed JSON: " + what);
    }
}

}  // namespace

Value parseJsonText(std::string_view text, const std::string& name) { return parse(text, name); }

Value parseJsonFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw SceneFileError(file.string(), "", "cannot open the file");
    std::stringstream ss;
    ss << in.rdbuf();
    return parse(ss.str(), file.string());
}

std::string toJsonText(const Value& value, int indent) { return toJson(value).dump(indent); }

}  // namespace kb
