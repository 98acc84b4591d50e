/*
 * Joins messages sent in marked parts and hands parsed messages to their handovers in arrival
 * order. A small message with nothing waiting is parsed and handed over at once. Any other message
 * is queued with a sequence number: small ones are parsed on the spot, large ones on a lazily
 * started worker thread that posts each result back to the owner's thread. `hand_over_ready` then
 * drains the queue from its front while the front is parsed, running any `then` tasks attached to
 * each message. A weak pointer to `m_self` lets posted results that arrive after the reader is
 * gone do nothing.
 */
#include "shell/message_reader.hpp"

#include <exception>
#include <utility>

namespace quillmet::shell {

MessageText MessageText::of(std::string text) {
    auto owned = std::make_shared<const std::string>(std::move(text));
    // The view points into the shared string, which `owned` keeps alive.
    return MessageText{owned, *owned};
}

std::optional<MessageText> MessageParts::add(MessageText text) {
    // A text that starts with neither mark is a whole message and passes through unchanged.
    if (text.text.empty() ||
        (text.text.front() != more_parts_mark && text.text.front() != last_part_mark)) {
        return text;
    }
    m_joined.append(text.text.substr(1));
    m_underway = text.text.front() == more_parts_mark;
    if (m_underway) return std::nullopt;
    // The exchange leaves `m_joined` empty for the next message.
    return MessageText::of(std::exchange(m_joined, std::string()));
}

MessageReader::MessageReader(PostToOwner post, std::size_t large_size)
    : m_post(std::move(post)), m_large_size(large_size) {}

MessageReader::~MessageReader() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        // Queued texts are dropped; a read already underway finishes before `join` returns.
        m_texts.clear();
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

void MessageReader::take(MessageText text, Handover handover) {
    const bool large = text.text.size() >= m_large_size;
    if (!large && m_waiting.empty()) {
        handover(read_bridge_message(text.text));
        return;
    }
    const std::uint64_t number = m_next_number++;
    m_waiting.push_back(Waiting{number, std::move(handover), std::nullopt, {}});
    // A small message behind waiting ones is parsed now but held, so it cannot overtake them.
    if (!large) {
        m_waiting.back().read = read_bridge_message(text.text);
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_texts.push_back(Text{number, std::move(text)});
        if (!m_thread.joinable()) m_thread = std::thread([this] { read_off_thread(); });
    }
    m_wake.notify_one();
}

void MessageReader::when_handed_over(std::move_only_function<void()> then) {
    if (m_waiting.empty()) {
        then();
        return;
    }
    // Attached to the last waiting message, it runs once that one and every earlier one are handed
    // over.
    m_waiting.back().then.push_back(std::move(then));
}

void MessageReader::read_off_thread() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_texts.empty(); });
        if (m_stopping) return;
        Text next = std::move(m_texts.front());
        m_texts.pop_front();
        // Parsing runs unlocked, so `take` can queue more texts meanwhile.
        lock.unlock();
        Result<BridgeRequest> read = fail("invalid bridge message");
        try {
            read = read_bridge_message(next.text.text);
        } catch (const std::exception& error) {
            // Out of memory for a huge message: refused like any unreadable one.
            read = fail(std::string("invalid bridge message: ") + error.what());
        }
        // The text and the parser's leftovers are freed here, not on the
        // owner's thread.
        next.text = MessageText{};
        // If the reader is destroyed before this runs, `lock` fails and the result is dropped.
        m_post([self = std::weak_ptr<MessageReader*>(m_self), number = next.number,
                read = std::move(read)]() mutable {
            if (auto alive = self.lock()) (*alive)->read_done(number, std::move(read));
        });
        lock.lock();
    }
}

void MessageReader::read_done(std::uint64_t number, Result<BridgeRequest> read) {
    for (Waiting& waiting : m_waiting) {
        if (waiting.number == number) {
            waiting.read = std::move(read);
            break;
        }
    }
    hand_over_ready();
}

void MessageReader::hand_over_ready() {
    // A handover that takes another message lands here again: the loop
    // below goes on with it, in order.
    if (m_handing_over) return;
    m_handing_over = true;
    // An unparsed front message holds back every parsed one behind it.
    while (!m_waiting.empty() && m_waiting.front().read) {
        // It is popped before its handover runs, so a `take` made from inside that handover sees
        // the queue without it.
        Waiting ready = std::move(m_waiting.front());
        m_waiting.pop_front();
        try {
            ready.handover(std::move(*ready.read));
        } catch (...) {
            // The handover answers its own failures; nothing may stop the
            // messages behind it.
        }
        for (auto& then : ready.then) {
            try {
                then();
            } catch (...) {
                // Likewise.
            }
        }
    }
    m_handing_over = false;
}

}  // namespace quillmet::shell
