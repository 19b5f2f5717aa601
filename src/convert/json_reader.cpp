#include "convert/json_reader.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "document/utf8.h"

namespace tarvin::convert {

const JsonValue& JsonValue::operator[](std::string_view name) const
{
    static const JsonValue none;
    for (auto it = members_.rbegin(); it != members_.rend(); ++it)
        if (it->first == name)
            return it->second;
    return none;
}

int JsonValue::toInt(int fallback) const
{
    if (type_ != Type::Number || std::trunc(number_) != number_ || number_ < std::numeric_limits<int>::min()
        || number_ > std::numeric_limits<int>::max())
        return fallback;
    return static_cast<int>(number_);
}

class JsonParser {
public:
    JsonParser(std::string_view text, const JsonLimits& limits) : text_(text), limits_(limits) { }

    JsonValue document()
    {
        JsonValue value = parseValue(0);
        skipSpace();
        if (at_ != text_.size())
            fail("text after the value");
        return value;
    }

private:
    [[noreturn]] void fail(const std::string& why) const
    {
        throw JsonError(why + " at byte " + std::to_string(at_ + 1));
    }

    void skipSpace()
    {
        while (at_ < text_.size()
               && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
            ++at_;
    }

    bool take(char c)
    {
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    void expectWord(std::string_view word)
    {
        if (text_.substr(at_, word.size()) != word)
            fail("not a JSON value");
        at_ += word.size();
    }

    JsonValue parseValue(int depth)
    {
        if (++values_ > limits_.maxValues)
            fail("more than " + std::to_string(limits_.maxValues) + " values");
        skipSpace();
        if (at_ >= text_.size())
            fail("the text ends before a value");
        JsonValue value;
        const char c = text_[at_];
        if (c == '{' || c == '[') {
            if (depth >= limits_.maxDepth)
                fail("arrays and objects nested deeper than " + std::to_string(limits_.maxDepth));
            ++at_;
            if (c == '{')
                parseObject(value, depth + 1);
            else
                parseArray(value, depth + 1);
        } else if (c == '"') {
            value.type_ = JsonValue::Type::String;
            value.text_ = parseString();
        } else if (c == 't' || c == 'f') {
            value.type_ = JsonValue::Type::Bool;
            value.boolean_ = c == 't';
            expectWord(c == 't' ? "true" : "false");
        } else if (c == 'n') {
            expectWord("null");
        } else {
            value.type_ = JsonValue::Type::Number;
            value.number_ = parseNumber();
        }
        return value;
    }

    void parseObject(JsonValue& value, int depth)
    {
        value.type_ = JsonValue::Type::Object;
        skipSpace();
        if (take('}'))
            return;
        for (;;) {
            skipSpace();
            if (at_ >= text_.size() || text_[at_] != '"')
                fail("a member without a name in quotes");
            std::string name = parseString();
            skipSpace();
            if (!take(':'))
                fail("a member's name without a colon");
            JsonValue member = parseValue(depth);
            value.members_.emplace_back(std::move(name), std::move(member));
            skipSpace();
            if (take('}'))
                return;
            if (!take(','))
                fail("members without a comma between them");
        }
    }

    void parseArray(JsonValue& value, int depth)
    {
        value.type_ = JsonValue::Type::Array;
        skipSpace();
        if (take(']'))
            return;
        for (;;) {
            value.items_.push_back(parseValue(depth));
            skipSpace();
            if (take(']'))
                return;
            if (!take(','))
                fail("elements without a comma between them");
        }
    }

    double parseNumber()
    {
        const std::size_t start = at_;
        const auto digits = [&] {
            const std::size_t from = at_;
            while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9')
                ++at_;
            return at_ - from;
        };
        take('-');
        if (take('0')) {
            // No leading zeros.
        } else if (digits() == 0) {
            fail("not a JSON value");
        }
        if (take('.') && digits() == 0)
            fail("a number without digits after its point");
        if (take('e') || take('E')) {
            if (!take('+'))
                take('-');
            if (digits() == 0)
                fail("a number without digits in its exponent");
        }
        double number = 0;
        const auto [end, error] = std::from_chars(text_.data() + start, text_.data() + at_, number);
        if (error != std::errc() || end != text_.data() + at_ || !std::isfinite(number))
            fail("a number out of range");
        return number;
    }

    unsigned hex4()
    {
        if (text_.size() - at_ < 4)
            fail("a \\u escape without four hex digits");
        unsigned v = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[at_++];
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= static_cast<unsigned>(c - 'A' + 10);
            else
                fail("a \\u escape without four hex digits");
        }
        return v;
    }

    static void appendUtf8(std::string& out, unsigned code)
    {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    // The bytes of one UTF-8 character from at_, checked.
    void copyUtf8(std::string& out)
    {
        const std::size_t length = utf8Length(text_, at_);
        if (length == 0)
            fail("a string that is not UTF-8");
        out.append(text_.substr(at_, length));
        at_ += length;
    }

    std::string parseString()
    {
        ++at_;  // the opening quote
        std::string out;
        for (;;) {
            if (at_ >= text_.size())
                fail("a string without its closing quote");
            const auto c = static_cast<unsigned char>(text_[at_]);
            if (c == '"') {
                ++at_;
                return out;
            }
            if (c < 0x20)
                fail("a control character in a string");
            if (c >= 0x80) {
                copyUtf8(out);
                continue;
            }
            ++at_;
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            if (at_ >= text_.size())
                fail("a string without its closing quote");
            const char e = text_[at_++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                unsigned code = hex4();
                if (code >= 0xDC00 && code <= 0xDFFF)
                    fail("a lone surrogate in a \\u escape");
                if (code >= 0xD800 && code <= 0xDBFF) {
                    if (!take('\\') || !take('u'))
                        fail("a lone surrogate in a \\u escape");
                    const unsigned low = hex4();
                    if (low < 0xDC00 || low > 0xDFFF)
                        fail("a lone surrogate in a \\u escape");
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                appendUtf8(out, code);
                break;
            }
            default: fail("an unknown escape in a string");
            }
        }
    }

    std::string_view text_;
    JsonLimits limits_;
    std::size_t at_ = 0;
    std::size_t values_ = 0;
};

JsonValue parseJson(std::string_view text, const JsonLimits& limits)
{
    return JsonParser(text, limits).document();
}

}  // namespace tarvin::convert
