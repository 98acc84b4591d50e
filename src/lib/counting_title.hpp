#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/result.hpp"

namespace quillmet {

// A window title with a running clock in it, which the host moves on by
// itself each second. The page hands it over once per change of what the
// title says (start, pause, another project); a page nobody looks at then
// need not wake every second only to rename its window.
//
// The clock is "MM:SS" with minutes not folded into hours, the same form the
// page writes: a countdown shows the seconds left, counted down to 00:00 and
// held there; a stopwatch shows the seconds elapsed.
struct CountingTitle {
    std::string before;  // text before the clock
    std::string after;   // text after it
    // Wall-clock milliseconds since the Unix epoch when the running stretch
    // started, and the whole seconds of the phase before that stretch.
    std::int64_t started_at_ms = 0;
    std::int64_t elapsed_before_sec = 0;
    // The length of a countdown in seconds; none for a stopwatch.
    std::optional<std::int64_t> target_sec;

    friend bool operator==(const CountingTitle&, const CountingTitle&) = default;
};

// "MM:SS"; 125 minutes read "125:00", a negative count reads "00:00".
std::string clock_text(std::int64_t seconds);

// The seconds the clock shows at `now_ms`. A wall clock set back before the
// stretch's start counts the stretch as nothing, as the page does.
std::int64_t shown_seconds(const CountingTitle& title, std::int64_t now_ms);

std::string title_text_at(const CountingTitle& title, std::int64_t now_ms);

// Milliseconds from `now_ms` until the clock's text changes next, never more
// than a second (a wall clock set back is looked at again soon); none once a
// countdown shows 00:00, since it stays there.
std::optional<std::int64_t> ms_until_next_change(const CountingTitle& title, std::int64_t now_ms);

// Reads the page's form: {"before": string, "after": string, "startedAt":
// epoch milliseconds, "elapsedBefore": whole seconds >= 0, "target": whole
// seconds > 0 or null for a stopwatch}. Every field is required.
Result<CountingTitle> read_counting_title(const nlohmann::json& value);

}  // namespace quillmet
