#pragma once

#include <functional>
#include <string>
#include <utility>

#include "base/result.hpp"
#include "shell/shell_texts.hpp"

namespace quillmet::shell {

// The answer to one call of the program's own commands: the result as compact
// JSON text, or the refusal text. Given once, on the main thread, at once or
// later (a command whose work waits for the disk answers when that work is
// done). A reply dropped without an answer answers that none came, so no page
// call is left waiting; it must be dropped on the main thread too, and a
// moved-from reply holds nothing.
class CommandReply {
  public:
    using Sink = std::function<void(Result<std::string>)>;

    CommandReply() = default;
    explicit CommandReply(Sink sink) : m_sink(std::move(sink)) {}
    CommandReply(CommandReply&& other) noexcept : m_sink(std::exchange(other.m_sink, nullptr)) {}
    CommandReply& operator=(CommandReply&& other) noexcept {
        if (this != &other) {
            drop();
            m_sink = std::exchange(other.m_sink, nullptr);
        }
        return *this;
    }
    CommandReply(const CommandReply&) = delete;
    CommandReply& operator=(const CommandReply&) = delete;
    ~CommandReply() { drop(); }

    void operator()(Result<std::string> answer) {
        if (!m_sink) return;
        auto sink = std::exchange(m_sink, nullptr);
        try {
            sink(std::move(answer));
        } catch (...) {
            // The bridge's own failure to deliver is not the command's.
        }
    }
    bool pending() const { return static_cast<bool>(m_sink); }

  private:
    void drop() {
        if (m_sink) (*this)(fail(std::string(shell_texts().no_answer)));
    }
    Sink m_sink;
};

}  // namespace quillmet::shell
