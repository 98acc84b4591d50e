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
}

}  // namespace
}  // namespace quillmet::shell
