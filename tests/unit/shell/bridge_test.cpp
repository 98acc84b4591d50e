/*
 * Covers the pieces the web view bridge is built from: parsing incoming messages into a command
 * and an argument object, and wrapping results in JSON success or error envelopes. It also covers
 * rewriting JSON text as pure ASCII, deciding whether an address belongs to the application's own
 * origin, validating event and command names, and the default permission check. The remaining
 * tests cover a per-type shared state registry and recognising software renderers from a renderer
 * string. Each piece is tested on its own with tables of accepted and refused inputs.
 */
#include "shell/bridge.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "shell/gl_renderer.hpp"
#include "shell/shared_state.hpp"

namespace quillmet::shell {
namespace {

// A valid message gives the cmd string and the args object exactly as parsed.
TEST(BridgeMessage, ReadsCommandAndArguments) {
    auto request = read_bridge_message(R"({"cmd":"save_storage_data","args":{"data":{"a":1}}})");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->command, "save_storage_data");
    EXPECT_EQ(request->args, nlohmann::json::parse(R"({"data":{"a":1}})"));

    // Arguments of any other type count as an object without keys: the
    // permission check and the command's own reader decide, with their texts.
    for (std::string_view without_args :
         {R"({"cmd":"x"})", R"({"cmd":"x","args":null})", R"({"cmd":"x","args":[1]})",
          R"({"cmd":"x","args":"text"})", R"({"cmd":"x","args":7})",
          R"({"cmd":"x","args":false})"}) {
        auto read = read_bridge_message(without_args);
        ASSERT_TRUE(read) << without_args;
        EXPECT_EQ(read->args, nlohmann::json::object());
    }
}

// Refused are empty or non-JSON text, a top level that is not an object, and a missing, empty or
// non-string cmd. Nesting 200 levels deep is refused as well, and every error starts with the same
// prefix.
TEST(BridgeMessage, RefusesMalformedMessages) {
    const std::string deep = std::string(200, '[') + std::string(200, ']');
    const std::string_view cases[] = {
        "", "not json", "[]", "null", R"({"args":{}})", R"({"cmd":""})", R"({"cmd":7})", deep,
    };
    for (std::string_view text : cases) {
        auto read = read_bridge_message(text);
        ASSERT_FALSE(read) << text;
        EXPECT_TRUE(read.error().message.starts_with("invalid bridge message: ")) << text;
    }
}

// Brackets inside a string value do not count toward the nesting depth, so 500 of them in a text
// argument still parse.
TEST(BridgeMessage, DepthLimitIgnoresBracketsInsideStrings) {
    const std::string text = R"({"cmd":"x","args":{"t":")" + std::string(500, '[') + R"("}})";
    EXPECT_TRUE(read_bridge_message(text));
}

// A success envelope embeds the value text as JSON. An error envelope escapes quotes and
// backslashes and replaces a byte that is not UTF-8 with U+FFFD, so both always parse.
TEST(Envelope, IsValidJsonForAnyText) {
    auto ok = nlohmann::json::parse(success_envelope(R"({"a":[1,2]})"));
    EXPECT_EQ(ok["ok"], true);
    EXPECT_EQ(ok["value"]["a"][1], 2);

    const std::string hostile = "quote \" backslash \\ </script> \u2028 \xF0\x9F\x8D\x85 \xFF";
    auto error = nlohmann::json::parse(error_envelope(hostile));
    EXPECT_EQ(error["ok"], false);
    EXPECT_EQ(error["error"],
              "quote \" backslash \\ </script> \u2028 \xF0\x9F\x8D\x85 \xEF\xBF\xBD");
}

TEST(AsciiJsonText, WritesEveryOtherCharacterAsItsEscape) {
    struct Case {
        std::string_view text;
        std::string_view ascii;
    };
    const Case cases[] = {
        {R"({"a":"plain"})", R"({"a":"plain"})"},
        {"", ""},
        {"\"Sesi\xC3\xB3n\"", R"("Sesi\u00f3n")"},
        {"\"\xE2\x80\xA8\"", R"("\u2028")"},
        {"\"\xEF\xBF\xBF\"", R"("\uffff")"},
        {"\"\xF0\x9F\x8D\x85\"", R"("\ud83c\udf45")"},
        {"\"\xF4\x8F\xBF\xBF\"", R"("\udbff\udfff")"},
        // What no decoder may read as a character, each part it stops at one
        // U+FFFD: a stray continuation byte, a cut sequence (one, however much
        // of it is there), an overlong form, a surrogate, beyond U+10FFFF.
        {"\"\x80\"", R"("\ufffd")"},
        {"\"\xC3\"", R"("\ufffd")"},
        {"\"\xE2\x82\"", R"("\ufffd")"},
        {"\"\xC0\xAF\"", R"("\ufffd\ufffd")"},
        {"\"\xED\xA0\x80\"", R"("\ufffd\ufffd\ufffd")"},
        {"\"\xF4\x90\x80\x80\"", R"("\ufffd\ufffd\ufffd\ufffd")"},
        {"\"\xFF\"", R"("\ufffd")"},
    };
    for (const auto& [text, ascii] : cases) {
        EXPECT_EQ(ascii_json_text(std::string(text)), ascii) << text;
    }

    // The same value as the text it came from, read back by a JSON reader.
    const std::string document = R"({"note":"Concentraci\u00f3n","n":"\u00e1\u00e9 \u6f22 )"
                                 "\xC3\xB1 \xE6\xBC\xA2 \xF0\x9F\x8D\x85"
                                 R"(","escaped":"\\u00f3 \"q\""})";
    EXPECT_EQ(nlohmann::json::parse(ascii_json_text(document)), nlohmann::json::parse(document));
}

// Only the exact scheme, then "://localhost", then the end or a "/", "?" or "#" counts. A longer
// host, a port, user info, other schemes and empty text do not.
TEST(ApplicationAddress, OnlyTheOwnOriginCounts) {
    struct Case {
        std::string_view uri;
        bool own;
    };
    const Case cases[] = {
        {"quillmet://localhost/", true},
        {"quillmet://localhost", true},
        {"quillmet://localhost/settings?x=1", true},
        {"quillmet://localhost#top", true},
        {"quillmet://localhost.evil.example/", false},
        {"quillmet://localhost:8080/", false},
        {"quillmet://user@localhost/", false},
        {"quillmet://other/", false},
        {"https://localhost/", false},
        {"file:///tmp/x.html", false},
        {"about:blank", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_application_address("quillmet", c.uri), c.own) << c.uri;
    }
}

// The scheme is compared whole, not as a prefix in either direction, and an empty scheme never
// matches.
TEST(ApplicationAddress, TheSchemeIsTheOneGivenMatchedWhole) {
    struct Case {
        std::string_view scheme;
        std::string_view uri;
        bool own;
    };
    const Case cases[] = {
        {"app", "app://localhost/", true},
        {"app", "quillmet://localhost/", false},
        {"quill", "quillmet://localhost/", false},
        {"quillmet", "quill://localhost/", false},
        {"app", "app2://localhost/", false},
        {"", "://localhost/", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_application_address(c.scheme, c.uri), c.own) << c.scheme << " " << c.uri;
    }
    // The origin is the scheme followed by "://localhost".
    EXPECT_EQ(application_origin("app"), "app://localhost");
}

// Letters, digits, ":", "-", "/" and "_" are accepted. Empty names, spaces, quotes and parentheses
// are refused, and 257 characters is too long.
TEST(EventNames, AllowTheSafeCharacterSet) {
    EXPECT_TRUE(is_valid_event_name("quillmet:mini-snapshot"));
    EXPECT_TRUE(is_valid_event_name("window/resized_2"));
    EXPECT_FALSE(is_valid_event_name(""));
    EXPECT_FALSE(is_valid_event_name("a b"));
    EXPECT_FALSE(is_valid_event_name("x');alert(1)//"));
    EXPECT_FALSE(is_valid_event_name(std::string(257, 'a')));
}

// A name with a colon splits at it; a name without one gives an empty module and an empty
// operation alike.
TEST(CommandNames, SplitIntoModuleAndOperation) {
    EXPECT_EQ(module_of("event:emit_to"), "event");
    EXPECT_EQ(operation_of("event:emit_to"), "emit_to");
    EXPECT_EQ(module_of("get_storage_data"), "");
    EXPECT_EQ(operation_of("get_storage_data"), "");
}

// Commands of the event module are allowed for any window label. Others are refused with an ACL
// message that names the command.
TEST(DefaultPermissionCheck, AllowsOnlyTheEventModule) {
    EXPECT_TRUE(allow_event_module_only("main", "event:listen"));
    auto refused = allow_event_module_only("mini", "window:minimize");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "Command window:minimize not allowed by ACL");
}

// The first value managed for a type stays. A second registration returns false and does not
// replace it, and a lookup of an unregistered type gives null.
TEST(SharedState, KeepsOneValuePerTypeAndTheFirstRegistration) {
    struct Counter {
        int value = 0;
    };
    SharedStateRegistry registry;
    EXPECT_EQ(registry.get<Counter>(), nullptr);
    EXPECT_TRUE(registry.manage(std::make_shared<Counter>(Counter{1})));
    EXPECT_FALSE(registry.manage(std::make_shared<Counter>(Counter{2})));
    ASSERT_NE(registry.get<Counter>(), nullptr);
    EXPECT_EQ(registry.get<Counter>()->value, 1);
    EXPECT_EQ(registry.get<int>(), nullptr);
}

// The three software rasteriser strings are recognised, and the two hardware renderer strings are
// not.
TEST(GlRenderer, RecognisesSoftwareRasterisers) {
    EXPECT_TRUE(is_software_renderer("llvmpipe (LLVM 15.0.6, 256 bits)"));
    EXPECT_TRUE(is_software_renderer("Gallium 0.4 on softpipe"));
    EXPECT_TRUE(is_software_renderer("Software Rasterizer (SWRast)"));
    EXPECT_FALSE(is_software_renderer("Mesa Intel(R) UHD Graphics 620 (KBL GT2)"));
    EXPECT_FALSE(is_software_renderer("AMD Radeon RX 6600 (radeonsi, navi23)"));
}

}  // namespace
}  // namespace quillmet::shell
