#pragma once

// A small, strict JSON reader for the files we read back (a sprite sheet's frames): the text as the
// standard has it (UTF-8, no comments, no trailing commas, nothing after the value), within limits of
// depth and of the number of values, so that a hostile file costs little memory and no deep recursion.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvin::convert {

class JsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct JsonLimits {
    int maxDepth = 64;                             // arrays and objects within each other
    std::size_t maxValues = std::size_t{1} << 20;  // values of every kind, the containers among them
};

class JsonValue {
public:
    enum class Type : std::uint8_t { Null, Bool, Number, String, Array, Object };

    Type type() const { return type_; }
    bool isObject() const { return type_ == Type::Object; }

    // The member of that name (the last one when a name repeats); a null value when there is none or
    // this is no object.
    const JsonValue& operator[](std::string_view name) const;
    // The elements of an array; none for any other value.
    const std::vector<JsonValue>& items() const { return items_; }
    // The members of an object in their order; none for any other value.
    const std::vector<std::pair<std::string, JsonValue>>& members() const { return members_; }

    // Each value as that type, or fallback when it is of another type. A number is an int only when it
    // is a whole number within int's range.
    bool toBool(bool fallback) const { return type_ == Type::Bool ? boolean_ : fallback; }
    int toInt(int fallback) const;
    std::string toString() const { return type_ == Type::String ? text_ : std::string(); }

private:
    friend class JsonParser;

    Type type_ = Type::Null;
    bool boolean_ = false;
    double number_ = 0;
    std::string text_;
    std::vector<JsonValue> items_;
    std::vector<std::pair<std::string, JsonValue>> members_;
};

// Throws JsonError, saying where and why, for text that is no JSON or goes past the limits.
JsonValue parseJson(std::string_view text, const JsonLimits& limits = {});

}  // namespace tarvin::convert
