#pragma once

// The pages' messages, read in the order they arrived, where a large one is
// read off the owner's thread.
//
// A message is its JSON text. Reading a document of many megabytes (an
// export's text, an import saved whole) takes a parser a second or more; on
// the main thread that second is a frozen window. A text of
// `large_message_size` bytes or more is therefore read on a thread of the
// reader's own, and the messages that arrive after it wait for it, read or
// not, so that every call still reaches its handler in arrival order (the
// program's storage commands rely on that). A small message that finds
// nothing waiting is read and handed over at once, as if there were no
// reader at all.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/result.hpp"
#include "shell/bridge.hpp"

namespace quillmet::shell {

inline constexpr std::size_t large_message_size = 1 << 20;

// A message's text where the web engine left it, and what keeps it there:
// copying tens of megabytes into a string of our own would hold the main
// thread up all by itself.
struct MessageText {
    std::shared_ptr<const void> owner;
    std::string_view text;

    static MessageText of(std::string text);
};

// A message the page sends in parts: each web engine message of tens of
// megabytes is decoded and converted on the main thread as it arrives, which
// no reading off that thread can spare. A part is the text's next piece
// after `more_parts_mark`, the last piece follows `last_part_mark`; neither
// byte can start a JSON text. A view's parts come one after another, and the
// last one's reply is the call's.
inline constexpr char more_parts_mark = '\x01';
inline constexpr char last_part_mark = '\x02';

class MessageParts {
  public:
    // The whole message once `text` completes it (a message sent whole
    // completes at once), nothing while more parts are to come.
    std::optional<MessageText> add(MessageText text);
    // Parts of a page that went are never joined to the next page's.
    void clear() {
        m_joined = std::string();
        m_underway = false;
    }
    // Whether a message's parts have begun to come and its last has not.
    bool underway() const { return m_underway; }

  private:
    std::string m_joined;
    bool m_underway = false;
};

class MessageReader {
  public:
    // Runs a task on the owner's thread later, never in the caller's stack
    // (the program's `run_on_main_thread`).
    using PostToOwner = std::function<void(std::move_only_function<void()>)>;
    // Takes the message as read (or the reason it is no message) on the
    // owner's thread.
    using Handover = std::move_only_function<void(Result<BridgeRequest>)>;

    explicit MessageReader(PostToOwner post, std::size_t large_size = large_message_size);
    // Waits for the message being read, if any; messages not yet handed over
    // are dropped with their handovers (a pending reply then answers that
    // there was no answer).
    ~MessageReader();
    MessageReader(const MessageReader&) = delete;
    MessageReader& operator=(const MessageReader&) = delete;

    // Owner's thread only.
    void take(MessageText text, Handover handover);

    // Messages taken and not yet handed over (owner's thread).
    std::size_t waiting() const { return m_waiting.size(); }

    // Runs `then` once every message taken so far has been handed over: at
    // once when none waits (owner's thread). What must follow what the pages
    // sent (the program's end after their last saves) waits so for a large
    // message still being read.
    void when_handed_over(std::move_only_function<void()> then);

  private:
    struct Waiting {
        std::uint64_t number;
        Handover handover;
        std::optional<Result<BridgeRequest>> read;
        // Run once this message and every one before it are handed over.
        std::vector<std::move_only_function<void()>> then;
    };
    struct Text {
        std::uint64_t number;
        MessageText text;
    };

    void read_off_thread();
    void read_done(std::uint64_t number, Result<BridgeRequest> read);
    void hand_over_ready();

    PostToOwner m_post;
    std::size_t m_large_size;
    // Owner's thread.
    std::deque<Waiting> m_waiting;
    std::uint64_t m_next_number = 0;
    bool m_handing_over = false;
    // Expires with the reader: a result posted back after it went is dropped.
    std::shared_ptr<MessageReader*> m_self = std::make_shared<MessageReader*>(this);

    // Shared with the reading thread.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Text> m_texts;
    bool m_stopping = false;
    std::thread m_thread;  // started with the first large message
};

}  // namespace quillmet::shell
