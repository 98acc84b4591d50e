/*
 * Checks read_announcement, which takes a command name and its JSON arguments and returns the text
 * field cleaned for speech, or an error naming the field and the command.
 */
#include "shell/announcement.hpp"

#include <gtest/gtest.h>

namespace quillmet::shell {
namespace {

using nlohmann::json;

// Each case goes through the same command name. Cleaning only drops or replaces characters and
// never adds any, and an empty text stays an empty success.
TEST(ReadAnnouncement, KeepsWhatAVoiceCanSay) {
    struct Case {
        std::string text;
        std::string kept;
    };
    const Case cases[] = {
        {"Enfoque iniciado.", "Enfoque iniciado."},
        {"", ""},
        {"Descanso ☕ — ñ", "Descanso ☕ — ñ"},
        // Line breaks and tabs read as spaces; other controls, C1 ones
        // included, are dropped.
        {"Fase\nterminada\t.\r", "Fase terminada . "},
        {"a\x01\x1b[31mb\x7f\xc2\x80\xc2\x9f", "a[31mb"},
        // Bytes that are no UTF-8 never reach the toolkit.
        {"ok\xff\xc3", "ok"},
    };
    for (const auto& test_case : cases) {
        const auto text =
            read_announcement("accessibility:announce", json{{"text", test_case.text}});
        ASSERT_TRUE(text.has_value()) << text.error().message;
        EXPECT_EQ(*text, test_case.kept) << test_case.text;
    }
}

// The input is longest_announcement + 10 copies of a two-byte character. The result is the first
// longest_announcement characters, twice as many bytes, so the limit counts characters and a cut
// never splits one.
TEST(ReadAnnouncement, CutsALongTextBetweenCharacters) {
    std::string long_text;
    for (std::size_t i = 0; i < longest_announcement + 10; ++i) long_text += "ñ";
    const auto text = read_announcement("accessibility:announce", json{{"text", long_text}});
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, long_text.substr(0, longest_announcement * 2));
}

// An object without text, a null text and a non-object argument all read as a missing field. Any
// non-string value, including an object with a toString key, is a type error. Every message
// carries the same prefix.
TEST(ReadAnnouncement, RefusesAnythingButAString) {
    const std::string prefix = "invalid args `text` for command `accessibility:announce`: ";
    const std::pair<json, std::string> cases[] = {
        {json::object(), "missing field `text`"},
        {json{{"text", nullptr}}, "missing field `text`"},
        {json::array({"Enfoque iniciado."}), "missing field `text`"},
        {json{{"text", 5}}, "expected a string"},
        {json{{"text", json::array({"a"})}}, "expected a string"},
        {json{{"text", json{{"toString", "a"}}}}, "expected a string"},
    };
    for (const auto& [args, reason] : cases) {
        const auto text = read_announcement("accessibility:announce", args);
        ASSERT_FALSE(text.has_value()) << args.dump();
        EXPECT_EQ(text.error().message, prefix + reason) << args.dump();
    }
}

}  // namespace
}  // namespace quillmet::shell
