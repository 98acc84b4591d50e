// The reply of a program command: answered once, kept for later by moving it,
// and never left without an answer when it is let go.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/command_reply.hpp"

namespace quillmet::shell {
namespace {

struct Sent {
    std::vector<Result<std::string>> answers;
    CommandReply reply() {
        return CommandReply([this](Result<std::string> answer) { answers.push_back(answer); });
    }
};

TEST(CommandReply, AnswersOnceWhereverItWasMovedTo) {
    Sent sent;
    CommandReply first = sent.reply();
    CommandReply kept = std::move(first);
    EXPECT_FALSE(first.pending());
    first(std::string("lost"));  // a moved-from reply holds nothing
    EXPECT_TRUE(kept.pending());
    kept(std::string("{}"));
    kept(std::string("again"));
    EXPECT_FALSE(kept.pending());
    ASSERT_EQ(sent.answers.size(), 1u);
    ASSERT_TRUE(sent.answers[0]);
    EXPECT_EQ(*sent.answers[0], "{}");
}

TEST(CommandReply, OneLetGoUnansweredSaysNoAnswerCame) {
    Sent sent;
    { CommandReply dropped = sent.reply(); }
    CommandReply replaced = sent.reply();
    replaced = sent.reply();  // the first one it held is let go
    ASSERT_EQ(sent.answers.size(), 2u);
    for (const Result<std::string>& answer : sent.answers) {
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error().message, shell_texts().no_answer);
    }
}

}  // namespace
}  // namespace quillmet::shell
