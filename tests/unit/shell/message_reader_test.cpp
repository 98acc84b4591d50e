/*
 * Drives a MessageReader from the test's thread while OwnerQueue stands for its owner's thread, so
 * what the reader posts waits until a test runs it. Small messages with nothing waiting go
 * straight to their handover. A message over the test threshold is read away from the taking
 * thread, and each message taken after it waits behind it in its order. HandedOver keeps commands
 * and refusals in one list in the order they come, which is what the tests compare. MessageParts,
 * last, joins marked parts into one message.
 */
#include "shell/message_reader.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quillmet::shell {
namespace {

// The owner's thread as the test runs it: tasks posted from the reading
// thread wait here until the test runs them.
class OwnerQueue {
  public:
    MessageReader::PostToOwner poster() {
        // Keeps the task under the lock and wakes waiters only after letting the lock go, so a
        // woken run_next can take it at once.
        return [this](std::move_only_function<void()> task) {
            {
                std::lock_guard lock(m_mutex);
                m_tasks.push_back(std::move(task));
            }
            m_posted.notify_all();
        };
    }

    // Runs the next posted task, waiting for it to be posted.
    void run_next() {
        std::unique_lock lock(m_mutex);
        m_posted.wait(lock, [this] { return !m_tasks.empty(); });
        auto task = std::move(m_tasks.front());
        m_tasks.pop_front();
        // The lock is let go before the task runs, since a task may post again through poster and
        // would then block on this same mutex.
        lock.unlock();
        task();
    }

    // Waits as run_next does but leaves the task queued, so a test knows a result was posted
    // without running it.
    void wait_for_posted() {
        std::unique_lock lock(m_mutex);
        m_posted.wait(lock, [this] { return !m_tasks.empty(); });
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<std::move_only_function<void()>> m_tasks;
};

// A message the reader counts as large at the test's small threshold.
constexpr std::size_t test_large_size = 64;

// Builds {"cmd":"<command>","args":{"pad":"<padding>"}} with no escaping, so neither part may hold
// a quote or backslash. Without padding it is 28 bytes plus the command, 33 for "first"; with the
// 64-byte padding it is 97.
std::string message(std::string_view command, std::string_view padding = "") {
    return R"({"cmd":")" + std::string(command) + R"(","args":{"pad":")" + std::string(padding) +
           R"("}})";
}

const std::string padding(test_large_size, 'x');

struct HandedOver {
    std::vector<std::string> commands;

    MessageReader::Handover record() {
        return [this](Result<BridgeRequest> read) {
            // Refusals go into the same list as commands, with a prefix, so one vector shows the
            // order of both.
            commands.push_back(read ? read->command : "refused: " + read.error().message);
        };
    }
};

TEST(MessageReader, SmallMessagesWithNothingWaitingAreHandedOverAtOnce) {
    OwnerQueue owner;
    MessageReader reader(owner.poster(), test_large_size);
    HandedOver handed;
    reader.take(MessageText::of(message("first")), handed.record());
    reader.take(MessageText::of("not json"), handed.record());
    // Both were handed over inside take itself: nothing was posted and run_next is never called,
    // yet the count is two.
    EXPECT_EQ(handed.commands.size(), 2u);
    EXPECT_EQ(handed.commands[0], "first");
    EXPECT_TRUE(handed.commands[1].starts_with("refused: invalid bridge message: "));
    EXPECT_EQ(reader.waiting(), 0u);
}

TEST(MessageReader, MessagesBehindALargeOneWaitForItAndKeepTheirOrder) {
    OwnerQueue owner;
    MessageReader reader(owner.poster(), test_large_size);
    HandedOver handed;
    std::string large_arguments;
    reader.take(MessageText::of(message("large", padding)), [&](Result<BridgeRequest> read) {
        ASSERT_TRUE(read);
        handed.commands.push_back(read->command);
        large_arguments = read->args.at("pad").get<std::string>();
    });
    // Though small, this and each later message wait, because a large one taken before them is
    // still being read.
    reader.take(MessageText::of(message("small")), handed.record());
    reader.take(MessageText::of(message("second large", padding)), handed.record());
    // A cut-off message is refused, but only in its turn, after the second large one.
    reader.take(MessageText::of(R"({"cmd":)"), handed.record());
    reader.take(MessageText::of(message("last")), handed.record());
    EXPECT_TRUE(handed.commands.empty()) << "nothing overtakes the large message being read";
    // All five count as waiting, the large one being read among them.
    EXPECT_EQ(reader.waiting(), 5u);

    // Running the first posted result hands over the large message and then the small one behind
    // it, stopping at the next large one, which gets its own posted task.
    owner.run_next();  // the first large message read
    EXPECT_EQ(large_arguments, padding);
    ASSERT_EQ(handed.commands.size(), 2u);
    EXPECT_EQ(handed.commands[1], "small");

    owner.run_next();  // the second
    ASSERT_EQ(handed.commands.size(), 5u);
    EXPECT_EQ(handed.commands[2], "second large");
    EXPECT_TRUE(handed.commands[3].starts_with("refused: invalid bridge message: "));
    EXPECT_EQ(handed.commands[4], "last");
    EXPECT_EQ(reader.waiting(), 0u);

    // With nothing waiting again, a small message goes at once.
    reader.take(MessageText::of(message("after")), handed.record());
    EXPECT_EQ(handed.commands.back(), "after");
}

TEST(MessageReader, ALargeMalformedMessageIsRefusedInItsPlace) {
    OwnerQueue owner;
    MessageReader reader(owner.poster(), test_large_size);
    HandedOver handed;
    // 400 opening brackets then 400 closing: 800 bytes, so large and read away from the taking
    // thread, where its depth is refused.
    const std::string deep = std::string(400, '[') + std::string(400, ']');
    reader.take(MessageText::of(deep), handed.record());
    reader.take(MessageText::of(message("next")), handed.record());
    // One run hands over both the refusal and the small message that waited behind it.
    owner.run_next();
    ASSERT_EQ(handed.commands.size(), 2u);
    EXPECT_TRUE(handed.commands[0].starts_with("refused: invalid bridge message: nesting"));
    EXPECT_EQ(handed.commands[1], "next");
}

TEST(MessageReader, WhatFollowsTheMessagesWaitsForTheLastOneTaken) {
    OwnerQueue owner;
    MessageReader reader(owner.poster(), test_large_size);
    HandedOver handed;
    std::vector<std::string> seen;
    // With nothing waiting the callback runs inside when_handed_over.
    reader.when_handed_over([&] { seen.push_back("with nothing waiting"); });
    EXPECT_EQ(seen.size(), 1u) << "runs at once";

    reader.take(MessageText::of(message("large", padding)), handed.record());
    reader.take(MessageText::of(message("small")), handed.record());
    // Queued after "small" but before "later large", so it runs between them, when the back of
    // handed.commands is "small".
    reader.when_handed_over([&] { seen.push_back("after " + handed.commands.back()); });
    reader.take(MessageText::of(message("later large", padding)), handed.record());
    EXPECT_EQ(seen.size(), 1u);

    owner.run_next();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], "after small") << "once the messages taken before it are handed over";
    // The later large message had its own task; the callback did not wait for it.
    owner.run_next();
    EXPECT_EQ(handed.commands.back(), "later large");
}

TEST(MessageReader, AReaderThatGoesDropsWhatItHeldWithoutHandingItOver) {
    OwnerQueue owner;
    bool handed_over = false;
    // The use count of this pointer shows whether the handover that captured a copy still exists.
    auto dropped = std::make_shared<int>(0);
    {
        MessageReader reader(owner.poster(), test_large_size);
        // The handover owns what answers the page: dropping it is what tells
        // the page there will be no answer.
        reader.take(MessageText::of(message("large", padding)),
                    [&handed_over, owned = dropped](Result<BridgeRequest>) { handed_over = true; });
        // Waits until the reading thread has posted its result, so the reader goes while that
        // result sits unrun in the queue.
        owner.wait_for_posted();
    }
    EXPECT_EQ(dropped.use_count(), 1) << "the handover was released with the reader";
    // The result posted before the reader went finds no reader to take it.
    owner.run_next();
    EXPECT_FALSE(handed_over);
}

TEST(MessageParts, JoinsAViewsPartsIntoTheMessageTheyMake) {
    MessageParts parts;
    const auto text = [](std::optional<MessageText> whole) {
        return whole ? std::optional<std::string>(std::string(whole->text)) : std::nullopt;
    };
    // Sent whole, a message goes as it is.
    EXPECT_EQ(text(parts.add(MessageText::of(message("whole")))), message("whole"));
    // An empty text has no mark, so it comes back at once as an empty message.
    EXPECT_EQ(text(parts.add(MessageText::of(""))), "");

    const std::string full = message("in parts", "é, ü y 🙂");
    EXPECT_FALSE(parts.underway());
    // A part starting with more_parts_mark is kept and nothing comes back until a part starting
    // with last_part_mark ends the message; the cuts at bytes 10 and 30 fall in ASCII text before
    // the multi-byte characters.
    EXPECT_EQ(parts.add(MessageText::of(more_parts_mark + full.substr(0, 10))), std::nullopt);
    EXPECT_TRUE(parts.underway());
    // The mark with no text after it adds nothing but keeps the message underway.
    EXPECT_EQ(parts.add(MessageText::of(std::string(1, more_parts_mark))), std::nullopt);
    EXPECT_EQ(parts.add(MessageText::of(more_parts_mark + full.substr(10, 20))), std::nullopt);
    EXPECT_EQ(text(parts.add(MessageText::of(last_part_mark + full.substr(30)))), full);
    EXPECT_FALSE(parts.underway());

    // A new message starts from nothing, and so does one after a clear.
    EXPECT_EQ(text(parts.add(MessageText::of(last_part_mark + message("one part")))),
              message("one part"));
    // Leaves a message unfinished; clear throws it away so it is not joined to the next message.
    EXPECT_EQ(parts.add(MessageText::of(more_parts_mark + std::string("left over"))), std::nullopt);
    parts.clear();
    EXPECT_FALSE(parts.underway());
    EXPECT_EQ(text(parts.add(MessageText::of(last_part_mark + message("next page")))),
              message("next page"));
}

}  // namespace
}  // namespace quillmet::shell
