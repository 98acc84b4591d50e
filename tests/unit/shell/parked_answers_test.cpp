/*
 * Checks how large answers are parked for a page to fetch: each is kept under a path of its own
 * for one view, compressed as raw deflate, and taken away by its first read. The inflated and read
 * helpers play the page's side, inflating with zlib what take hands back. A long answer is cut
 * into parts, between whole UTF-8 characters or, when one list is most of it, between that list's
 * elements. The envelope tells the page which paths to fetch and, for a list, which marker string
 * to put the joined elements in place of.
 */
#include "shell/parked_answers.hpp"

#include <zlib.h>

#include <gtest/gtest.h>

#include <functional>

#include <nlohmann/json.hpp>

#include "shell/json_array_split.hpp"
#include "shell/raw_deflate.hpp"

namespace quillmet::shell {
namespace {

// Raw deflate inflated back, as the page does; none for bytes that are not.
std::optional<std::string> inflated(std::string_view bytes) {
    z_stream stream{};
    // A window size of -15 makes zlib read raw deflate, with no header or checksum around it.
    if (inflateInit2(&stream, -15) != Z_OK) return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    std::string out;
    int status = Z_OK;
    // Inflates 16 KiB at a time while zlib reports progress; a data error, or input that ends
    // before the stream's last block, leaves the loop without Z_STREAM_END and gives nothing.
    while (status == Z_OK) {
        char buffer[1 << 14];
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - stream.avail_out);
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END) return std::nullopt;
    return out;
}

// What the page reads at a path: the answer taken, its compression awaited
// and inflated.
std::optional<std::string> read(ParkedAnswers& answers, std::string_view path,
                                std::string_view view) {
    std::optional<ParkedAnswers::Compressed> compressed = answers.take(path, view);
    // take removes the answer, so a second read of the same path finds nothing.
    if (!compressed || !compressed->get()) return std::nullopt;
    return inflated(*compressed->get());
}

TEST(RawDeflate, InflatesBackToTheText) {
    std::string varied;
    for (int i = 0; varied.size() < 300000; ++i)
        varied += "nota " + std::to_string(i * 7919) + " \xC3\xB3\xF0\x9F\x8D\x85";
    for (const std::string& text :
         {std::string(), std::string("x"), std::string(1 << 20, 'a'), varied}) {
        // Level 0 stores without compressing, 1 and 9 are zlib's fastest and strongest levels; at
        // each the bytes must inflate back exactly.
        for (int level : {0, 1, 9}) {
            const std::optional<std::string> bytes = raw_deflate(text, level);
            ASSERT_TRUE(bytes) << text.size() << " at " << level;
            EXPECT_EQ(inflated(*bytes), text) << text.size() << " at " << level;
        }
    }
    // Even at level 1 the varied text must shrink below a third of its size.
    EXPECT_LT(raw_deflate(varied, 1)->size(), varied.size() / 3);
    EXPECT_EQ(raw_deflate("x", 42), std::nullopt);  // no such level

    // Pieces, empty ones anywhere among them, inflate to the texts joined.
    const std::string_view large = varied;
    for (const std::vector<std::string_view>& pieces : std::vector<std::vector<std::string_view>>{
             {},
             {"", ""},
             {"[", large, "]"},
             {"", large.substr(0, 5000), "", large.substr(5000), ""},
             {large, ""}}) {
        std::string joined;
        for (std::string_view piece : pieces) joined += piece;
        // Deflated from the list as it is, the pieces must inflate to the same text as their
        // concatenation, empty pieces adding nothing.
        const std::optional<std::string> bytes = raw_deflate(pieces, 1);
        ASSERT_TRUE(bytes) << pieces.size();
        EXPECT_EQ(inflated(*bytes), joined) << pieces.size();
    }
}

TEST(ParkedAnswers, ServesEachAnswerOnceAtItsOwnPath) {
    ParkedAnswers answers;
    const std::string first = answers.park("main", "uno");
    const std::string second = answers.park("main", "dos");
    EXPECT_TRUE(first.starts_with(parked_answer_prefix));
    // Two answers for the same view get different paths, and reading the later one first shows the
    // order of reads does not matter.
    EXPECT_NE(first, second);

    EXPECT_EQ(read(answers, second, "main"), "dos");
    EXPECT_EQ(read(answers, second, "main"), std::nullopt);
    EXPECT_EQ(read(answers, first, "main"), "uno");
    EXPECT_EQ(answers.size(), 0u);
}

TEST(ParkedAnswers, TakesNoOtherSpellingOfAPathNorAnotherViewsAnswer) {
    ParkedAnswers answers;
    const std::string path = answers.park("main", "texto");
    const std::string number = path.substr(parked_answer_prefix.size());
    // Each near spelling is refused: no number, a leading zero or plus sign, a trailing slash,
    // query or encoded NUL, another prefix, the bare number and an empty path.
    for (const std::string& other :
         {std::string(parked_answer_prefix), std::string(parked_answer_prefix) + "0" + number,
          std::string(parked_answer_prefix) + "+" + number, path + "/", path + "?x", path + "%00",
          "/answer/" + number, number, std::string()}) {
        EXPECT_EQ(read(answers, other, "main"), std::nullopt) << other;
    }
    // Nor another view's answer: a page reads only what was parked for it.
    EXPECT_EQ(read(answers, path, "mini"), std::nullopt);
    EXPECT_EQ(read(answers, path, "main"), "texto");
}

TEST(ParkedAnswers, DropsWhatAViewLeftAndTheOldestBeyondTheLimit) {
    ParkedAnswers answers;
    const std::string mains = answers.park("main", "a");
    const std::string minis = answers.park("mini", "b");
    // Only the answers parked for that view go.
    answers.drop_view("main");
    EXPECT_EQ(read(answers, mains, "main"), std::nullopt);
    EXPECT_EQ(read(answers, minis, "mini"), "b");

    std::vector<std::string> paths;
    // The mini answer was read above, so the store starts empty; parking max_unread + 1 answers
    // drops the first one parked to keep max_unread.
    for (std::size_t i = 0; i <= ParkedAnswers::max_unread; ++i) {
        paths.push_back(answers.park("main", std::to_string(i)));
    }
    EXPECT_EQ(answers.size(), ParkedAnswers::max_unread);
    EXPECT_EQ(read(answers, paths.front(), "main"), std::nullopt);
    EXPECT_EQ(read(answers, paths.back(), "main"), std::to_string(ParkedAnswers::max_unread));
}

TEST(ParkedAnswers, StandsInWithAnEnvelopeWithoutOk) {
    // The envelope carries fetch, and splice for a list, with no ok field.
    const auto envelope = nlohmann::json::parse(parked_envelope("/.answer/12"));
    EXPECT_EQ(envelope, nlohmann::json({{"fetch", "/.answer/12"}}));
    // With a single path fetch is a plain string; with several it is an array in part order.
    EXPECT_EQ(nlohmann::json::parse(parked_envelope(ParkedParts{{"/.answer/3"}, std::nullopt})),
              nlohmann::json({{"fetch", "/.answer/3"}}));
    EXPECT_EQ(nlohmann::json::parse(
                  parked_envelope(ParkedParts{{"/.answer/3", "/.answer/4"}, std::nullopt})),
              nlohmann::json({{"fetch", {"/.answer/3", "/.answer/4"}}}));
    // The splice marker, which starts with a NUL byte, goes into the envelope as it is.
    EXPECT_EQ(nlohmann::json::parse(parked_envelope(
                  ParkedParts{{"/.answer/3", "/.answer/4"}, std::string("\0m", 2)})),
              nlohmann::json(
                  {{"fetch", {"/.answer/3", "/.answer/4"}}, {"splice", std::string("\0m", 2)}}));
}

TEST(ParkedAnswers, ParksALargeEnvelopeInPartsOfWholeCharacters) {
    // The table matches the size divided by parked_part_size rounded down, at least one and at
    // most max_parked_parts: 3 * parked_part_size + 7 gives 3, and just under twice the part size
    // still gives 1.
    for (const auto& [size, parts] : std::vector<std::pair<std::size_t, std::size_t>>{
             {0, 1},
             {parked_part_size - 1, 1},
             {parked_part_size, 1},
             {2 * parked_part_size - 1, 1},
             {2 * parked_part_size, 2},
             {3 * parked_part_size + 7, 3},
             {max_parked_parts * parked_part_size, max_parked_parts},
             {100 * parked_part_size, max_parked_parts}}) {
        EXPECT_EQ(parked_part_count(size), parts) << size;
    }

    // Two-, three- and four-byte characters wherever a cut could fall.
    std::string text;
    while (text.size() < 4000) text += "a\xC3\xB3\xE6\xBC\xA2\xF0\x9F\x8D\x85";
    for (std::size_t parts : {1u, 2u, 3u, 4u, 7u}) {
        const std::vector<std::string_view> pieces = split_between_characters(text, parts);
        EXPECT_EQ(pieces.size(), parts);
        std::string joined;
        for (std::string_view piece : pieces) {
            ASSERT_FALSE(piece.empty());
            // A byte of the form 10xxxxxx continues a UTF-8 character, so no piece may begin with
            // one.
            EXPECT_NE(static_cast<unsigned char>(piece.front()) & 0xC0, 0x80) << parts;
            joined += piece;
        }
        EXPECT_EQ(joined, text) << parts;
    }
    // Too short for that many cuts: fewer pieces, the text whole all the same.
    EXPECT_EQ(split_between_characters("\xF0\x9F\x8D\x85", 3),
              std::vector<std::string_view>{"\xF0\x9F\x8D\x85"});
    // An empty text gives one empty piece, not none.
    EXPECT_EQ(split_between_characters("", 4), std::vector<std::string_view>{""});

    std::string large;
    while (large.size() < 3 * parked_part_size + 10)
        large += "a\xC3\xB3\xE6\xBC\xA2\xF0\x9F\x8D\x85";
    ParkedAnswers answers;
    // 3 * parked_part_size + 10 bytes rounds down to three parts; each is read and inflated on its
    // own and the texts joined.
    const ParkedParts parked = answers.park_in_parts("main", large);
    const std::vector<std::string>& paths = parked.paths;
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(parked.splice, std::nullopt);  // no list in it
    std::string whole;
    for (const std::string& path : paths) whole += read(answers, path, "main").value_or("");
    EXPECT_EQ(whole, large);
}

// Parts are compressed in threads of their own: an answer dropped or left
// while they run ends with them, and what is read is still whole.
TEST(ParkedAnswers, AnswersDroppedWhileCompressedEndOnTheirOwn) {
    const std::string large(4 * parked_part_size, 'y');
    std::string kept_path;
    {
        ParkedAnswers answers;
        // Dropping and letting the store go happen while part threads may still run; a new store
        // afterwards must still park and read back whole.
        answers.park_in_parts("main", large);
        answers.drop_view("main");
        EXPECT_EQ(answers.size(), 0u);
        answers.park_in_parts("mini", large);  // left unread when the answers go
    }
    ParkedAnswers answers;
    const std::vector<std::string> paths = answers.park_in_parts("main", large).paths;
    std::string whole;
    for (const std::string& path : paths) whole += read(answers, path, "main").value_or("");
    EXPECT_EQ(whole, large);
}

TEST(JsonArraySplit, FindsTheLargestListAndCutsBetweenItsElements) {
    struct Case {
        std::string json;
        std::size_t parts;
        std::optional<std::size_t> open;  // none: no list found
        std::vector<std::size_t> commas;
    };
    // open and close are the offsets of the chosen list's brackets, commas the offsets of its own
    // separators where cuts go. For [1,2,...,8] opening at 5, four parts cut at 9, 13 and 17,
    // after every second element.
    const std::vector<Case> cases = {
        {R"({"a":[1,2],"b":[10,20,30,40]})", 2, 15, {21}},
        {R"({"a":[[1,2],[3,4]]})", 2, 5, {11}},            // the outer list is larger
        {R"({"a":["],[,,,,","x",",","y"]})", 2, 5, {19}},  // brackets and commas in strings
        {R"({"a":["\"],[,,\\",{"k":[1,2,3]},"z"]})", 3, 5, {17, 31}},  // escapes, nested commas
        {R"({"a":[1,2,3,4,5,6,7,8]})", 4, 5, {9, 13, 17}},
        {R"({"a":[123456789]})", 4, 5, {}},           // one element: no cut
        {R"({"a":"[1,2,3]"})", 2, std::nullopt, {}},  // only a string
        {R"({"a":[1,2})", 2, std::nullopt, {}},       // brackets that do not match
        {R"([1,2]])", 2, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        const std::optional<ArraySplit> split = split_largest_array(c.json, c.parts);
        ASSERT_EQ(split.has_value(), c.open.has_value()) << c.json;
        if (!split) continue;
        EXPECT_EQ(split->open, *c.open) << c.json;
        EXPECT_EQ(c.json[split->close], ']') << c.json;
        EXPECT_EQ(split->commas, c.commas) << c.json;
    }
}

// The page's reading of parts made of a list: the first parsed, the marker's
// place found and the lists put there in order.
nlohmann::json spliced(ParkedAnswers& answers, const ParkedParts& parked) {
    // The first path holds the answer with the marker string in the list's place; each later path
    // holds a JSON array of elements that follow on.
    nlohmann::json frame =
        nlohmann::json::parse(read(answers, parked.paths.front(), "main").value());
    nlohmann::json list = nlohmann::json::array();
    for (std::size_t at = 1; at < parked.paths.size(); ++at) {
        for (auto& element :
             nlohmann::json::parse(read(answers, parked.paths[at], "main").value())) {
            list.push_back(std::move(element));
        }
    }
    std::size_t found = 0;
    // Walks every value and replaces each string equal to the marker; finding it exactly once
    // shows the marker does not clash with text in the answer.
    std::function<void(nlohmann::json&)> place = [&](nlohmann::json& value) {
        if (value.is_string() && value.get<std::string>() == *parked.splice) {
            value = list;
            ++found;
        } else if (value.is_structured()) {
            for (auto& inner : value) place(inner);
        }
    };
    place(frame);
    EXPECT_EQ(found, 1u);
    return frame;
}

TEST(ParkedAnswers, ParksTheLargestListOfALongAnswerInListsOfItsElements) {
    nlohmann::json sessions = nlohmann::json::array();
    for (int i = 0; i < 80000; ++i) {
        // Every third note is multi-byte text; the others hold quotes, brackets and commas that
        // must be skipped inside strings.
        sessions.push_back({{"id", "s" + std::to_string(i)},
                            {"note", i % 3 ? "nota \"],[\" número " + std::to_string(i) : "😀 漢"},
                            {"tags", {i, i + 1}}});
    }
    const nlohmann::json envelope = {
        {"ok", true},
        {"value",
         {{"data", {{"sessions", sessions}, {"tasks", {{{"id", "t"}}}}}}, {"path", "/x"}}}};
    const std::string text = envelope.dump();
    ASSERT_GT(parked_part_count(text.size()), 1u);

    ParkedAnswers answers;
    const ParkedParts parked = answers.park_in_parts("main", text);
    ASSERT_TRUE(parked.splice);
    EXPECT_EQ(parked.splice->front(), '\0');
    // The frame takes one path more than the part count for the whole text.
    EXPECT_EQ(parked.paths.size(), parked_part_count(text.size()) + 1);
    EXPECT_EQ(spliced(answers, parked), envelope);

    // A list that is not most of the answer, or a single element, is cut
    // between characters instead.
    const std::string mostly_text =
        nlohmann::json{{"ok", true},
                       {"value", {{"text", std::string(5 << 20, 'x')}, {"l", {1, 2, 3}}}}}
            .dump();
    const std::string one_element =
        nlohmann::json{{"ok", true}, {"value", {std::string(5 << 20, 'y')}}}.dump();
    // A 5 MiB string beside a three-element list, and a list of one 5 MiB string, both fall back
    // to cuts between characters and read back whole.
    for (const std::string& other : {mostly_text, one_element}) {
        const ParkedParts pieces = answers.park_in_parts("main", other);
        EXPECT_EQ(pieces.splice, std::nullopt);
        std::string whole;
        for (const std::string& path : pieces.paths)
            whole += read(answers, path, "main").value_or("");
        EXPECT_EQ(whole, other);
    }
}

}  // namespace
}  // namespace quillmet::shell
