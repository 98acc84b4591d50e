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

}  // namespace
}  // namespace quillmet
