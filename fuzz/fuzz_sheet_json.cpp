// The sheet JSON's reader on any text: it refuses or gives values within its limits, tighter limits
// refuse no less, and a sheet read from it has a cell and a delay for each frame, each cell of some size.

#include <algorithm>
#include <string>
#include <string_view>

#include "convert/json_reader.h"
#include "convert/sheets.h"
#include "fuzz_check.h"

namespace {

using namespace tarvin;
using convert::JsonValue;

// Depth and number of values of the tree under value.
void measure(const JsonValue& value, int depth, int& deepest, std::size_t& count)
{
    ++count;
    if (value.type() == JsonValue::Type::Array || value.isObject())
        deepest = std::max(deepest, depth + 1);
    for (const JsonValue& item : value.items())
        measure(item, depth + 1, deepest, count);
    for (const auto& member : value.members())
        measure(member.second, depth + 1, deepest, count);
}

bool parses(std::string_view text, const convert::JsonLimits& limits, JsonValue* out = nullptr)
{
    try {
        JsonValue value = convert::parseJson(text, limits);
        if (out != nullptr)
            *out = std::move(value);
        return true;
    } catch (const convert::JsonError&) {
        return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const convert::JsonLimits tight{.maxDepth = 4, .maxValues = 64};
    JsonValue value;
    const bool whole = parses(text, convert::JsonLimits{}, &value);
    if (parses(text, tight)) {
        fuzz::check(whole, "text within tight limits refused under the default ones");
        int deepest = 0;
        std::size_t count = 0;
        measure(value, 0, deepest, count);
        fuzz::check(deepest <= tight.maxDepth, "a tree deeper than the limit");
        fuzz::check(count <= tight.maxValues, "more values than the limit");
    }
    // Blanks around a value change nothing.
    fuzz::check(parses(" \n" + std::string(text) + "\t ", convert::JsonLimits{}) == whole,
                "blanks changed the outcome");
    try {
        const convert::SheetCut cut = convert::sheetCutOf(text, "sheet.json");
        fuzz::check(whole, "a sheet from text that is no JSON");
        fuzz::check(!cut.cells.empty() && cut.cells.size() == cut.delays.size(), "cells and delays differ");
        for (std::size_t k = 0; k < cut.cells.size(); ++k)
            fuzz::check(cut.cells[k].width > 0 && cut.cells[k].height > 0 && cut.delays[k] >= 1, "an empty cell");
    } catch (const convert::PictureError&) {
    }
    return 0;
}
