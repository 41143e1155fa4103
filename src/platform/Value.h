#pragma once
// A small JSON-like value tree. Scene and template files are parsed into it, and registered fields read from
// it, so that only the file reader needs a JSON library.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace kb {

class Value {
public:
    using Array = std::vector<Value>;
    using Members = std::vector<std::pair<std::string, Value>>;  // keeps the file's order
    enum class Kind { Null, Bool, Number, String, Array, Object };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : data_(b) {}
    Value(int n) : data_(static_cast<double>(n)) {}
    Value(double n) : data_(n) {}
    Value(float n) : data_(static_cast<double>(n)) {}
    Value(const char* s) : data_(std::string(s)) {}
    Value(std::string s) : data_(std::move(s)) {}
    Value(Array a) : data_(std::make_shared<Array>(std::move(a))) {}
    Value(Members m) : data_(std::make_shared<Members>(std::move(m))) {}
    static Value object() { return Value(Members{}); }
    static Value array() { return Value(Array{}); }

    Kind kind() const { return static_cast<Kind>(data_.index()); }
    bool isNull() const { return kind() == Kind::Null; }
    bool isBool() const { return kind() == Kind::Bool; }
    bool isNumber() const { return kind() == Kind::Number; }
    bool isString() const { return kind() == Kind::String; }
    bool isArray() const { return kind() == Kind::Array; }
    bool isObject() const { return kind() == Kind::Object; }
    static const char* kindName(Kind k);
    const char* kindName() const { return kindName(kind()); }

    bool asBool() const { return std::get<bool>(data_); }
    double asNumber() const { return std::get<double>(data_); }
    const std::string& asString() const { return std::get<std::string>(data_); }
    const Array& asArray() const { return *std::get<std::shared_ptr<Array>>(data_); }
    Array& asArray() { return *std::get<std::shared_ptr<Array>>(data_); }
    const Members& members() const { return *std::get<std::shared_ptr<Members>>(data_); }

    // Object member lookup; null when absent or when this is not an object.
    const Value* find(std::string_view key) const;
    bool has(std::string_view key) const { return find(key) != nullptr; }
    // Adds or replaces a member (this must be an object).
    void set(std::string key, Value v);
    void push(Value v) { asArray().push_back(std::move(v)); }
    size_t size() const;

private:
    std::variant<std::monostate, bool, double, std::string, std::shared_ptr<Array>, std::shared_ptr<Members>> data_;
};

}  // namespace kb
