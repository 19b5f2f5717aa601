// The sheet JSON's reader: what the standard allows is read, everything else refused with where, and
// the limits hold.

#include "convert/json_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvin::convert {
namespace {

TEST(JsonReader, ReadsTheValuesOfTheStandard)
{
    const JsonValue v = parseJson(
        " {\"n\": -0.5e+2, \"t\": true, \"f\": false, \"z\": null, \"s\": "
        "\"a\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\\ud83d\\ude00\","
        " \"a\": [1, [], {}], \"big\": 2147483648, \"least\": -2147483648, \"half\": 1.5, \"d\": 1, \"d\": 2}\r\n");
    EXPECT_EQ(v["n"].toInt(0), -50);
    EXPECT_TRUE(v["t"].toBool(false));
    EXPECT_FALSE(v["f"].toBool(true));
    EXPECT_EQ(v["z"].type(), JsonValue::Type::Null);
    EXPECT_EQ(v["s"].toString(), "a\"\\/\b\f\n\r\t\xC3\xA9\xF0\x9F\x98\x80");
    ASSERT_EQ(v["a"].items().size(), 3u);
    EXPECT_EQ(v["a"].items()[2].type(), JsonValue::Type::Object);
    // Only whole numbers within int's range are ints; a name given twice means its last value.
    EXPECT_EQ(v["big"].toInt(7), 7);
    EXPECT_EQ(v["least"].toInt(7), -2147483647 - 1);
    EXPECT_EQ(v["half"].toInt(7), 7);
    EXPECT_EQ(v["d"].toInt(0), 2);
    // A value of another type, or a name not there, gives the fallback.
    EXPECT_EQ(v["s"].toInt(3), 3);
    EXPECT_TRUE(v["missing"].toBool(true));
    EXPECT_EQ(v["a"]["n"].type(), JsonValue::Type::Null);
    EXPECT_EQ(parseJson("\"\xE2\x82\xAC\"").toString(), "\xE2\x82\xAC");
}

TEST(JsonReader, RefusesWhatIsNoJson)
{
    const char* const refused[] = {
        "",
        "{",
        "[1,]",
        "{\"a\":1,}",
        "{\"a\" 1}",
        "{a:1}",
        "[1 2]",
        "01",
        "1.",
        ".5",
        "+1",
        "-",
        "1e",
        "1e400",
        "NaN",
        "nul",
        "true false",
        "/*c*/1",
        "'a'",
        "\"abc",
        "\"\\x\"",
        "\"\x01\"",
        "\"\\u12\"",
        "\"\\ud800\"",
        "\"\\udc00x\"",
        "\xFF",
        "\"\xC0\xAF\"",
        "\"\xED\xA0\x80\"",
        "\"\xF4\x90\x80\x80\"",
        "\"\xE2\x82\"",
        "{\"a\":1}}",
    };
    for (const char* text : refused)
        EXPECT_THROW(parseJson(text), JsonError) << text;
    try {
        parseJson("[1, 2,, 3]");
        ADD_FAILURE();
    } catch (const JsonError& e) {
        EXPECT_STREQ(e.what(), "not a JSON value at byte 7");
    }
}

TEST(JsonReader, KeepsWithinItsLimits)
{
    const auto nested = [](int depth) {
        return std::string(std::size_t(depth), '[') + std::string(std::size_t(depth), ']');
    };
    EXPECT_NO_THROW(parseJson(nested(64)));
    EXPECT_THROW(parseJson(nested(65)), JsonError);
    // Far past the limit, refused before the stack is at risk.
    EXPECT_THROW(parseJson(nested(1000000)), JsonError);
    const JsonLimits few{.maxDepth = 2, .maxValues = 4};
    EXPECT_NO_THROW(parseJson("[1, 2, 3]", few));
    EXPECT_THROW(parseJson("[1, 2, 3, 4]", few), JsonError);
    EXPECT_THROW(parseJson("{\"a\": {\"b\": []}}", few), JsonError);
}

}  // namespace
}  // namespace tarvin::convert
