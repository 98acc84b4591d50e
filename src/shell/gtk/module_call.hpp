#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include <gtk/gtk.h>
#include <nlohmann/json.hpp>

#include "base/result.hpp"
#include "shell/shell_texts.hpp"

namespace quillmet::shell::gtk {

// The answer of a built-in operation: called exactly once, on the main thread.
// A reply dropped without an answer (a dialog destroyed with its window, a
// module torn down) answers with an error, so no page call is left waiting.
class ModuleReply {
  public:
    using Sink = std::function<void(Result<nlohmann::json>)>;

    ModuleReply() = default;
    explicit ModuleReply(Sink sink) : m_sink(std::move(sink)) {}
    ModuleReply(ModuleReply&& other) noexcept : m_sink(std::exchange(other.m_sink, nullptr)) {}
    ModuleReply& operator=(ModuleReply&& other) noexcept {
        if (this != &other) {
            drop();
            m_sink = std::exchange(other.m_sink, nullptr);
        }
        return *this;
    }
    ModuleReply(const ModuleReply&) = delete;
    ModuleReply& operator=(const ModuleReply&) = delete;
    ~ModuleReply() { drop(); }

    void operator()(Result<nlohmann::json> answer) {
        if (!m_sink) return;
        auto sink = std::exchange(m_sink, nullptr);
        try {
            sink(std::move(answer));
        } catch (...) {
            // The bridge's own failure to deliver is not the operation's.
        }
    }
    void value(nlohmann::json answer = nullptr) { (*this)(std::move(answer)); }
    void error(std::string text) { (*this)(fail(std::move(text))); }
    bool pending() const { return static_cast<bool>(m_sink); }

  private:
    void drop() {
        if (m_sink) error(std::string(shell_texts().no_answer));
    }
    Sink m_sink;
};

// One call of a built-in operation from a page.
struct ModuleCall {
    GtkWindow* window = nullptr;  // the window whose view sent the call
    std::string label;            // that window's label
    ModuleReply reply;
};

// Sends an event to the view of the window with this label, if that view
// listens to the event name (the shell's event delivery decides).
using ViewEventSink =
    std::function<void(std::string_view label, std::string_view event, const nlohmann::json&)>;

// A built-in module of the shell: the part of `<module>:<operation>` after
// the colon arrives as `operation`, the call's arguments as `args`. Every
// call is answered through `call.reply`, now or later; an operation the
// module does not have answers "Command <operation> not found".
class BuiltinModule {
  public:
    virtual ~BuiltinModule() = default;
    virtual std::string_view name() const = 0;
    virtual void handle(std::string_view operation, const nlohmann::json& args,
                        ModuleCall call) = 0;
};

// Answers a call with whatever escapes its handler as an error text, so a
// hostile argument never takes the host down.
template <typename Body>
void answer_guarded(ModuleCall& call, Body&& body) {
    try {
        body();
    } catch (const std::exception& error) {
        call.reply.error(fill(shell_texts().internal_error, {error.what()}));
    } catch (...) {
        call.reply.error(std::string(shell_texts().internal_error_unknown));
    }
}

}  // namespace quillmet::shell::gtk
