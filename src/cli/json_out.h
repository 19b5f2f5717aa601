#pragma once

// JSON as the tool prints it: compact, each object's members in the order of their names, strings as
// UTF-8 (a byte that is none shows as U+FFFD), numbers in their shortest form.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tarvin::cli {

class JsonOut {
public:
    static JsonOut object() { return JsonOut(Type::Object); }
    static JsonOut array() { return JsonOut(Type::Array); }
    static JsonOut null() { return JsonOut(Type::Null); }
    JsonOut(bool value) : type_(Type::Bool), boolean_(value) { }                   // NOLINT: values read as JSON
    JsonOut(int value) : JsonOut(std::int64_t{value}) { }                          // NOLINT
    JsonOut(std::int64_t value) : type_(Type::Integer), integer_(value) { }        // NOLINT
    JsonOut(double value) : type_(Type::Number), number_(value) { }                // NOLINT
    JsonOut(std::string value) : type_(Type::String), text_(std::move(value)) { }  // NOLINT
    JsonOut(const char* value) : JsonOut(std::string(value)) { }                   // NOLINT

    // A member of an object, in place of one of that name.
    JsonOut& set(const std::string& name, JsonOut value);
    // An element at the end of an array.
    JsonOut& push(JsonOut value);
    std::size_t size() const { return type_ == Type::Object ? members_.size() : items_.size(); }

    std::string text() const;

private:
    enum class Type { Null, Bool, Integer, Number, String, Array, Object };
    explicit JsonOut(Type type) : type_(type) { }
    void write(std::string& out) const;

    Type type_;
    bool boolean_ = false;
    std::int64_t integer_ = 0;
    double number_ = 0;
    std::string text_;
    std::vector<JsonOut> items_;
    std::vector<std::pair<std::string, JsonOut>> members_;
};

}  // namespace tarvin::cli
