/*
 * Reads the page's blocker payload from JSON and keeps the monitor state that payload feeds.
 * read_blocker_payload picks the object reader or the array reader, and both use the same
 * per-field readers, so a field's error reads the same in either form. sync_blocker_monitor
 * normalises and deduplicates the names, then replaces the shared state inside
 * GuardedBlockerState::with_state. That call is the only way to reach the state, and it turns any
 * exception thrown by the work into a permanent broken mark. The name helpers step through ICU
 * code points, so trimming never splits a surrogate pair.
 */
#include "lib/blocker_monitor.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>

#include "lib/json_reasons.hpp"

namespace quillmet {
namespace {

// Only a JSON boolean passes; 0, 1 or "true" are refused with the field named "active".
Result<bool> read_active(const nlohmann::json& value) {
    if (!value.is_boolean()) {
        return fail(field_reason("active", type_reason("boolean", value)));
    }
    return value.get<bool>();
}

// An explicit null is accepted here as "no key", which is distinct from a type error.
Result<std::optional<std::string>> read_session_key(const nlohmann::json& value) {
    if (value.is_null()) {
        return std::optional<std::string>{};
    }
    if (!value.is_string()) {
        return fail(field_reason("sessionKey", type_reason("string or null", value)));
    }
    return std::optional<std::string>{value.get<std::string>()};
}

// The first element that is not a string stops the read, and the error names its index, for
// example "processNames[2]".
Result<std::vector<std::string>> read_process_names(const nlohmann::json& value) {
    if (!value.is_array()) {
        return fail(field_reason("processNames", type_reason("array", value)));
    }
    std::vector<std::string> names;
    names.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (!value[i].is_string()) {
            return fail(field_reason("processNames[" + std::to_string(i) + "]",
                                     type_reason("string", value[i])));
        }
        names.push_back(value[i].get<std::string>());
    }
    return names;
}

Result<BlockerWarningPayload> read_object_form(const nlohmann::json& value) {
    BlockerWarningPayload payload;
    bool has_active = false;
    // These flags record presence, because a present `active` of false and a missing one would
    // otherwise look the same in the payload.
    bool has_names = false;
    // Keys are examined in sorted order, so the first problem reported does
    // not depend on how the page ordered them.
    if (auto found = value.find("active"); found != value.end()) {
        auto active = read_active(*found);
        if (!active) return std::unexpected(active.error());
        payload.active = *active;
        has_active = true;
    }
    if (auto found = value.find("processNames"); found != value.end()) {
        auto names = read_process_names(*found);
        if (!names) return std::unexpected(names.error());
        payload.process_names = std::move(*names);
        has_names = true;
    }
    if (auto found = value.find("sessionKey"); found != value.end()) {
        auto key = read_session_key(*found);
        if (!key) return std::unexpected(key.error());
        payload.session_key = std::move(*key);
    }
    // Missing-field errors come only after every present field has passed its type check, so a
    // wrong type is reported before an absence.
    if (!has_active) return fail(missing_field_reason("active"));
    if (!has_names) return fail(missing_field_reason("processNames"));
    return payload;
}

Result<BlockerWarningPayload> read_array_form(const nlohmann::json& value) {
    // Arity is checked first, so a 2- or 4-element array never reaches the field readers.
    if (value.size() != 3) {
        return fail("invalid length " + std::to_string(value.size()) +
                    ", expected an array of 3 values");
    }
    BlockerWarningPayload payload;
    auto active = read_active(value[0]);
    if (!active) return std::unexpected(active.error());
    auto key = read_session_key(value[1]);
    if (!key) return std::unexpected(key.error());
    auto names = read_process_names(value[2]);
    if (!names) return std::unexpected(names.error());
    payload.active = *active;
    payload.session_key = std::move(*key);
    payload.process_names = std::move(*names);
    return payload;
}

// Index just past the code point that starts at `index`.
int32_t next_index(const icu::UnicodeString& text, int32_t index) {
    return text.moveIndex32(index, 1);
}

int32_t previous_index(const icu::UnicodeString& text, int32_t index) {
    return text.moveIndex32(index, -1);
}

// Trims both ends by whole code points; an all-trimmed text ends with start == end and becomes
// empty.
void trim(icu::UnicodeString& text, bool (*is_trimmed)(UChar32)) {
    int32_t start = 0;
    int32_t end = text.length();
    while (start < end && is_trimmed(text.char32At(start))) {
        start = next_index(text, start);
    }
    // Walks backwards from the end one code point at a time and stops at the first one that is
    // kept.
    while (end > start) {
        int32_t last = previous_index(text, end);
        if (!is_trimmed(text.char32At(last))) break;
        end = last;
    }
    text = icu::UnicodeString(text, start, end - start);
}

bool is_white_space(UChar32 c) { return u_isUWhiteSpace(c) != 0; }

bool is_double_quote(UChar32 c) { return c == U'"'; }

}  // namespace

Result<BlockerWarningPayload> read_blocker_payload(const nlohmann::json& value) {
    if (value.is_object()) {
        return read_object_form(value);
    }
    if (value.is_array()) {
        return read_array_form(value);
    }
    return fail(type_reason("BlockerWarningPayload (an object or an array)", value));
}

// Once m_broken is set, every later call returns false without running its work. The flag is only
// ever cleared by making a new GuardedBlockerState.
bool GuardedBlockerState::with_state(const std::function<void(BlockerMonitorState&)>& work) {
    std::lock_guard lock(m_mutex);
    if (m_broken) {
        return false;
    }
    try {
        work(m_state);
    } catch (...) {
        m_broken = true;
        return false;
    }
    return true;
}

bool GuardedBlockerState::is_broken() const {
    std::lock_guard lock(m_mutex);
    return m_broken;
}

BlockerMonitor new_blocker_monitor() {
    return BlockerMonitor{std::make_shared<GuardedBlockerState>(),
                          std::make_shared<std::atomic<bool>>(false)};
}

// Whitespace is trimmed before quotes, so `  "C:\Tools\Slack"  ` loses its spaces, then its
// quotes, then everything up to the last backslash, and ends as "slack.exe".
std::string normalize_process_name(std::string_view name) {
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(
        icu::StringPiece(name.data(), static_cast<int32_t>(name.size())));
    trim(text, is_white_space);
    trim(text, is_double_quote);
    // Takes whichever separator comes later, so mixed paths such as "a\b/c" keep only "c".
    int32_t slash = std::max(text.lastIndexOf(u'/'), text.lastIndexOf(u'\\'));
    if (slash >= 0) {
        text.remove(0, slash + 1);
    }
    text.toLower(icu::Locale::getRoot());
    std::string result;
    text.toUTF8String(result);
    // An empty result is returned as is, so it never becomes ".exe"; a name that already has any
    // dot, such as "app.bin", gets no suffix.
    if (result.empty() || result.find('.') != std::string::npos) {
        return result;
    }
    return result + ".exe";
}

std::string blocker_display_name(std::string_view normalized_name) {
    std::string display(normalized_name);
    constexpr std::string_view suffix = ".exe";
    // Repeats the check, so "game.exe.exe" becomes "game" and "my-app.exe" then becomes "my app".
    while (display.size() >= suffix.size() &&
           display.compare(display.size() - suffix.size(), suffix.size(), suffix) == 0) {
        display.resize(display.size() - suffix.size());
    }
    std::ranges::replace_if(
        display, [](char c) { return c == '-' || c == '_' || c == '.'; }, ' ');
    // A name made only of the suffix or of separators, such as ".exe" or "--", would leave a blank
    // or all-space text, so the normalised name is shown instead.
    if (display.find_first_not_of(' ') == std::string::npos) {
        return std::string(normalized_name);
    }
    return display;
}

void sync_blocker_monitor(BlockerMonitor& monitor, const BlockerWarningPayload& payload) {
    std::vector<std::string> names;
    for (const std::string& raw : payload.process_names) {
        std::string name = normalize_process_name(raw);
        // Empty results are dropped, and later duplicates after normalisation are dropped too, so
        // "Slack" and "slack.exe" count once and the first one's position is kept.
        if (!name.empty() && std::ranges::find(names, name) == names.end()) {
            names.push_back(std::move(name));
        }
    }
    monitor.shared_state->with_state([&](BlockerMonitorState& state) {
        // A null key on either side counts as a new session, so a payload without a key always
        // clears the warned names.
        bool same_session = state.current_session_key && payload.session_key &&
                            *state.current_session_key == *payload.session_key;
        if (!same_session) {
            state.warned_names.clear();
        }
        // Watching needs both the active flag and a session key; an active payload with a null key
        // leaves the monitor idle.
        state.is_active = payload.active && payload.session_key.has_value();
        state.current_session_key = payload.session_key;
        state.blocked_names = std::move(names);
    });
}

}  // namespace quillmet
