#include "base/json_depth.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quillmet {
namespace {

TEST(JsonDepth, FindsTheFirstBracketBeyondTheLimit) {
    struct Case {
        std::string text;
        std::size_t depth;
        std::size_t expected;
    };
    const Case cases[] = {
        {R"({"a":[1]})", 2, 9},               // exactly at the limit: nothing beyond
        {R"({"a":[[1]]})", 2, 6},             // the third level opens at offset 6
        {R"({"a":"[[[[{{{{"})", 1, 16},       // brackets inside strings do not count
        {R"({"a":"\"[[","b":[[]]})", 2, 17},  // nor after an escaped quote
        {"]]]]][[", 1, 6},                    // stray closers never count below zero
        {std::string(200000, '['), 128, 128},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(offset_beyond_depth(c.text, c.depth), c.expected) << c.text.substr(0, 40);
    }
}

TEST(JsonString, EndsPastTheQuoteThatNoBackslashEscapes) {
    struct Case {
        std::string text;
        std::size_t begin;
        std::size_t expected;
    };
    const Case cases[] = {
        {R"("abc",1)", 0, 5},
        {R"("",1)", 0, 2},
        {R"(["x","y"])", 5, 8},    // a string that does not start the text
        {R"("a\"b",1)", 0, 6},     // an escaped quote goes on
        {R"("a\\",1)", 0, 5},      // an escaped backslash does not escape the quote
        {R"("a\\\"b",1)", 0, 8},   // three backslashes: the quote is escaped
        {R"("\\\\")", 0, 6},       // two escaped backslashes, then the close
        {R"("\u0022x",1)", 0, 9},  // a quote written as \u0022 is text
        {R"("open)", 0, 5},        // never closed: the text's size
        {R"("open\")", 0, 7},      // closed only by an escaped quote: never closed
        {"\"", 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(end_of_json_string(c.text, c.begin), c.expected) << c.text;
    }
}

}  // namespace
}  // namespace quillmet
