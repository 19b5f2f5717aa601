#pragma once

// The texts of texts/ are shown by tarvin-cli as they are written and by the window in the user's
// language, without this folder needing Qt: each is marked for lupdate (which reads TARVIN_TEXT as it
// reads QT_TRANSLATE_NOOP), and the functions that compose a text take the window's translation.

#include <initializer_list>
#include <string>
#include <string_view>

// A text in its context, left as it is; lupdate collects it for the translations.
#define TARVIN_TEXT(context, text) text

namespace tarvin {

// Gives the text in the user's language, as UTF-8. The window passes Qt's; English is the default.
using Translate = std::string (*)(const char* context, const char* text);

inline std::string english(const char* /*context*/, const char* text)
{
    return text;
}

// The pattern with %1 ... %9 replaced by the arguments, in one pass: an argument that holds "%2" stays
// as it is. A translation may put the arguments in another order.
inline std::string fill(std::string_view pattern, std::initializer_list<std::string_view> args)
{
    std::string text;
    text.reserve(pattern.size());
    for (std::size_t k = 0; k < pattern.size(); ++k) {
        const char c = pattern[k];
        if (c == '%' && k + 1 < pattern.size() && pattern[k + 1] >= '1' && pattern[k + 1] <= '9') {
            const auto index = static_cast<std::size_t>(pattern[k + 1] - '1');
            if (index < args.size()) {
                text += *(args.begin() + index);
                ++k;
                continue;
            }
        }
        text += c;
    }
    return text;
}

}  // namespace tarvin
