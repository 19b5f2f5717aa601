#include "cli/json_out.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "document/utf8.h"

namespace tarvin::cli {
namespace {

void writeString(std::string& out, const std::string& text)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const std::size_t length = utf8Length(text, i);
            if (length == 0) {
                out += "\xEF\xBF\xBD";
                ++i;
            } else {
                out.append(text, i, length);
                i += length;
            }
            continue;
        }
        ++i;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 0xF];
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

}  // namespace

JsonOut& JsonOut::set(const std::string& name, JsonOut value)
{
    for (auto& member : members_)
        if (member.first == name) {
            member.second = std::move(value);
            return *this;
        }
    members_.emplace_back(name, std::move(value));
    return *this;
}

JsonOut& JsonOut::push(JsonOut value)
{
    items_.push_back(std::move(value));
    return *this;
}

std::string JsonOut::text() const
{
    std::string out;
    write(out);
    return out;
}

void JsonOut::write(std::string& out) const
{
    switch (type_) {
    case Type::Null: out += "null"; break;
    case Type::Bool: out += boolean_ ? "true" : "false"; break;
    case Type::Integer: out += std::to_string(integer_); break;
    case Type::Number: {
        // No JSON form for infinity; zero without its sign.
        if (!std::isfinite(number_)) {
            out += "null";
        } else if (number_ == 0) {
            out += '0';
        } else {
            char digits[32];
            const auto end = std::to_chars(digits, digits + sizeof digits, number_).ptr;
            out.append(digits, end);
        }
        break;
    }
    case Type::String: writeString(out, text_); break;
    case Type::Array:
        out += '[';
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (i > 0)
                out += ',';
            items_[i].write(out);
        }
        out += ']';
        break;
    case Type::Object: {
        std::vector<const std::pair<std::string, JsonOut>*> sorted;
        for (const auto& member : members_)
            sorted.push_back(&member);
        std::sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
        out += '{';
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            if (i > 0)
                out += ',';
            writeString(out, sorted[i]->first);
            out += ':';
            sorted[i]->second.write(out);
        }
        out += '}';
        break;
    }
    }
}

}  // namespace tarvin::cli
