#include "shell/parked_answers.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace quillmet::shell {
namespace {

TEST(ParkedAnswers, ServesEachAnswerOnceAtItsOwnPath) {
    ParkedAnswers answers;
    const std::string first = answers.park("main", "uno");
    const std::string second = answers.park("main", "dos");
    EXPECT_TRUE(first.starts_with(parked_answer_prefix));
    EXPECT_NE(first, second);

    EXPECT_EQ(answers.take(second, "main"), "dos");
    EXPECT_EQ(answers.take(second, "main"), std::nullopt);
    EXPECT_EQ(answers.take(first, "main"), "uno");
    EXPECT_EQ(answers.size(), 0u);
}

TEST(ParkedAnswers, TakesNoOtherSpellingOfAPathNorAnotherViewsAnswer) {
    ParkedAnswers answers;
    const std::string path = answers.park("main", "texto");
    const std::string number = path.substr(parked_answer_prefix.size());
    for (const std::string& other :
         {std::string(parked_answer_prefix), std::string(parked_answer_prefix) + "0" + number,
          std::string(parked_answer_prefix) + "+" + number, path + "/", path + "?x", path + "%00",
          "/answer/" + number, number, std::string()}) {
        EXPECT_EQ(answers.take(other, "main"), std::nullopt) << other;
    }
    // Nor another view's answer: a page reads only what was parked for it.
    EXPECT_EQ(answers.take(path, "mini"), std::nullopt);
    EXPECT_EQ(answers.take(path, "main"), "texto");
}

TEST(ParkedAnswers, DropsWhatAViewLeftAndTheOldestBeyondTheLimit) {
    ParkedAnswers answers;
    const std::string mains = answers.park("main", "a");
    const std::string minis = answers.park("mini", "b");
    answers.drop_view("main");
    EXPECT_EQ(answers.take(mains, "main"), std::nullopt);
    EXPECT_EQ(answers.take(minis, "mini"), "b");

    std::vector<std::string> paths;
    for (std::size_t i = 0; i <= ParkedAnswers::max_unread; ++i) {
        paths.push_back(answers.park("main", std::to_string(i)));
    }
    EXPECT_EQ(answers.size(), ParkedAnswers::max_unread);
    EXPECT_EQ(answers.take(paths.front(), "main"), std::nullopt);
    EXPECT_EQ(answers.take(paths.back(), "main"), std::to_string(ParkedAnswers::max_unread));
}

TEST(ParkedAnswers, StandsInWithAnEnvelopeWithoutOk) {
    const auto envelope = nlohmann::json::parse(parked_envelope("/.answer/12"));
    EXPECT_EQ(envelope, nlohmann::json({{"fetch", "/.answer/12"}}));
    EXPECT_EQ(nlohmann::json::parse(parked_envelope(std::vector<std::string>{"/.answer/3"})),
              nlohmann::json({{"fetch", "/.answer/3"}}));
    EXPECT_EQ(nlohmann::json::parse(parked_envelope(std::vector<std::string>{"/.answer/3", "/.answer/4"})),
              nlohmann::json({{"fetch", {"/.answer/3", "/.answer/4"}}}));
}

TEST(ParkedAnswers, ParksALargeEnvelopeInPartsOfWholeCharacters) {
    for (const auto& [size, parts] : std::vector<std::pair<std::size_t, std::size_t>>{
             {0, 1},
             {parked_part_size, 1},
             {parked_part_size + 1, 2},
             {3 * parked_part_size, 3},
             {100 * parked_part_size, max_parked_parts}}) {
        EXPECT_EQ(parked_part_count(size), parts) << size;
    }

    // Two-, three- and four-byte characters wherever a cut could fall.
    std::string text;
    while (text.size() < 4000) text += "a\xC3\xB3\xE6\xBC\xA2\xF0\x9F\x8D\x85";
    for (std::size_t parts : {1u, 2u, 3u, 4u, 7u}) {
        const std::vector<std::string> pieces = split_between_characters(text, parts);
        EXPECT_EQ(pieces.size(), parts);
        std::string joined;
        for (const std::string& piece : pieces) {
            ASSERT_FALSE(piece.empty());
            EXPECT_NE(static_cast<unsigned char>(piece.front()) & 0xC0, 0x80) << parts;
            joined += piece;
        }
        EXPECT_EQ(joined, text) << parts;
    }
    // Too short for that many cuts: fewer pieces, the text whole all the same.
    EXPECT_EQ(split_between_characters("\xF0\x9F\x8D\x85", 3),
              std::vector<std::string>{"\xF0\x9F\x8D\x85"});
    EXPECT_EQ(split_between_characters("", 4), std::vector<std::string>{""});

    ParkedAnswers answers;
    const std::vector<std::string> paths =
        answers.park_in_parts("main", std::string(2 * parked_part_size + 10, 'x'));
    ASSERT_EQ(paths.size(), 3u);
    std::string read;
    for (const std::string& path : paths) read += answers.take(path, "main").value_or("");
    EXPECT_EQ(read, std::string(2 * parked_part_size + 10, 'x'));
}

}  // namespace
}  // namespace quillmet::shell
