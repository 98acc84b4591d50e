/*
 * Checks how notification arguments become a request: the escaping of text into markup, which keys
 * are read, and how each bad value is refused with the key and the command named.
 */
#include "shell/notification_request.hpp"

#include <gtest/gtest.h>

namespace quillmet::shell {
namespace {

using nlohmann::json;

TEST(EscapeMarkup, EscapesWhatServersWouldReadAsMarkup) {
    struct Case {
        std::string text;
        std::string escaped;
    };
    // &, <, >, double and single quotes become named entities, and an entity already in the text
    // is escaped again, as "&amp;" shows. Control characters become lower-case hex references
    // without leading zeros, so 0x01 gives &#x1; and 0x7f gives &#x7f;.
    const Case cases[] = {
        {"Fase terminada", "Fase terminada"},
        {"<b>5 & 6</b>", "&lt;b&gt;5 &amp; 6&lt;/b&gt;"},
        {"\"it's\"", "&quot;it&apos;s&quot;"},
        {"&amp;", "&amp;amp;"},
        // Control characters become references; newline and tab stay.
        {"a\x01z\nb\tc\x7f", "a&#x1;z\nb\tc&#x7f;"},
        // C1 controls too, except NEL; other non-ASCII text is left alone.
        {"x\xc2\x80y\xc2\x85z", "x&#x80;y\xc2\x85z"},
        {"Pausa ☕ — ñ", "Pausa ☕ — ñ"},
    };
    for (const auto& test_case : cases) {
        EXPECT_EQ(escape_markup(test_case.text), test_case.escaped) << test_case.text;
    }
}

TEST(ReadNotificationRequest, TakesTitleBodyAndSilentFlag) {
    const auto request = read_notification_request(
        "notification:notify",
        json{{"title", "¡Fase completada!"}, {"body", "<i>Descanso</i> & café"}, {"silent", true}});
    ASSERT_TRUE(request.has_value()) << request.error().message;
    EXPECT_EQ(request->summary, "¡Fase completada!");
    // The title goes into summary as it is, while the body is escaped, its accented letters left
    // alone.
    EXPECT_EQ(request->body_markup, "&lt;i&gt;Descanso&lt;/i&gt; &amp; café");
    EXPECT_TRUE(request->silent);
}

TEST(ReadNotificationRequest, BodyAndSilentAreOptional) {
    // A null body or silent flag is read the same as one left out.
    for (const json& args :
         {json{{"title", "T"}}, json{{"title", "T"}, {"body", nullptr}, {"silent", nullptr}}}) {
        const auto request = read_notification_request("notification:show", args);
        ASSERT_TRUE(request.has_value()) << request.error().message;
        EXPECT_EQ(request->body_markup, "");
        EXPECT_FALSE(request->silent);
    }
}

TEST(ReadNotificationRequest, RefusesWrongTypesNamingTheKey) {
    struct Case {
        json args;
        std::string error;
    };
    // Errors follow "invalid args `key` for command `command`: reason"; an array in place of an
    // object reads as a missing title rather than as a wrong type for the arguments.
    const Case cases[] = {
        {json::object(),
         "invalid args `title` for command `notification:notify`: missing field `title`"},
        {json::array(),
         "invalid args `title` for command `notification:notify`: missing field `title`"},
        {json{{"title", 3}},
         "invalid args `title` for command `notification:notify`: expected a string"},
        {json{{"title", "T"}, {"body", json::array()}},
         "invalid args `body` for command `notification:notify`: expected a string"},
        {json{{"title", "T"}, {"silent", "yes"}},
         "invalid args `silent` for command `notification:notify`: expected a boolean"},
    };
    for (const auto& test_case : cases) {
        const auto request = read_notification_request("notification:notify", test_case.args);
        ASSERT_FALSE(request.has_value()) << test_case.args.dump();
        EXPECT_EQ(request.error().message, test_case.error);
    }
}

}  // namespace
}  // namespace quillmet::shell
