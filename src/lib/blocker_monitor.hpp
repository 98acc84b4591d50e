#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.hpp"

namespace quillmet {

// What the page sends to switch the monitor: whether a work phase is being
// watched, that phase's key, and the user's applications to avoid.
struct BlockerWarningPayload {
    bool active = false;
    std::optional<std::string> session_key;
    std::vector<std::string> process_names;
    bool operator==(const BlockerWarningPayload&) const = default;
};

// Reads the payload from an object with `active`, `sessionKey` (text or null,
// may be absent) and `processNames`, or from an array of exactly those three
// values in that order. The error is the reason, as the JSON reader words it.
Result<BlockerWarningPayload> read_blocker_payload(const nlohmann::json& value);

struct BlockerMonitorState {
    std::vector<std::string> blocked_names;
    std::optional<std::string> current_session_key;
    std::set<std::string> warned_names;
    bool is_active = false;
};

// The monitor state behind one lock. A holder whose work ends in an exception
// marks the lock broken for good; every later holder sees the mark and skips
// its work, so a half-made change is never built upon.
class GuardedBlockerState {
  public:
    // Runs `work` under the lock; false when the lock is (or becomes) broken.
    bool with_state(const std::function<void(BlockerMonitorState&)>& work);
    bool is_broken() const;

  private:
    mutable std::mutex m_mutex;
    BlockerMonitorState m_state;
    bool m_broken = false;
};

// The shared record: the registered value and the monitor thread hold the
// same state and the same stop flag.
struct BlockerMonitor {
    std::shared_ptr<GuardedBlockerState> shared_state;
    std::shared_ptr<std::atomic<bool>> stop_flag;
};

BlockerMonitor new_blocker_monitor();

// Trimmed of white space and surrounding quotes, cut to the part after the
// last slash or backslash, lower-cased with the full Unicode mapping (root
// locale, so the user's locale changes nothing), and given ".exe" when it
// holds no dot. Empty means no name.
std::string normalize_process_name(std::string_view name);

// The name the user sees in a warning: ".exe" dropped from the end (as often
// as it is there), hyphens, underscores and dots turned into spaces. Falls back
// to the normalised name rather than sending a blank warning.
std::string blocker_display_name(std::string_view normalized_name);

// Hands the page's running state and list to the monitor. Names already
// warned about are kept only while the session key stays the same. A broken
// lock drops the payload without a word.
void sync_blocker_monitor(BlockerMonitor& monitor, const BlockerWarningPayload& payload);

}  // namespace quillmet
