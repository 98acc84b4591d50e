/*
 * Computes the text of a window title with a running clock in it, and parses the page's JSON form
 * of that title. The clock's value is `elapsed_before_sec` plus the whole seconds since
 * `started_at_ms`, subtracted from `target_sec` when a countdown is set. `ms_until_next_change`
 * tells the caller how long to wait before the text changes. `read_counting_title` checks each
 * field's type and range before it fills in the struct.
 */
#include "lib/counting_title.hpp"

#include <algorithm>

#include "lib/json_reasons.hpp"

namespace quillmet {
namespace {

// The page's numbers are JavaScript numbers: only whole ones up to 2^53 are
// exact, and keeping to them leaves the sums below far from overflowing.
constexpr std::int64_t largest_exact = std::int64_t{1} << 53;

// Example: start at 1000 ms, now 3500 ms, so 2500 ms in, which counts as 2 seconds; a clock set
// back gives 0.
std::int64_t stretch_seconds(const CountingTitle& title, std::int64_t now_ms) {
    const std::int64_t into = now_ms - title.started_at_ms;
    return into <= 0 ? 0 : into / 1000;
}

Result<std::int64_t> read_whole(const nlohmann::json& object, const char* field,
                                std::int64_t lowest) {
    const auto found = object.find(field);
    if (found == object.end()) return fail(missing_field_reason(field));
    if (!found->is_number_integer()) {
        return fail(field_reason(field, type_reason("a whole number", *found)));
    }
    // Unsigned values above the limit are refused first, because converting one above the int64
    // range would wrap to a negative number.
    if (found->is_number_unsigned() && found->get<std::uint64_t>() > largest_exact) {
        return fail(field_reason(field, "out of range"));
    }
    const auto value = found->get<std::int64_t>();
    // Example: `elapsedBefore` = -1 fails against a lowest of 0; `startedAt` may go down to -2^53.
    if (value < lowest || value > largest_exact) return fail(field_reason(field, "out of range"));
    return value;
}

Result<std::string> read_text(const nlohmann::json& object, const char* field) {
    const auto found = object.find(field);
    if (found == object.end()) return fail(missing_field_reason(field));
    if (!found->is_string()) return fail(field_reason(field, type_reason("string", *found)));
    return found->get<std::string>();
}

}  // namespace

std::string clock_text(std::int64_t seconds) {
    const std::int64_t shown = std::max<std::int64_t>(0, seconds);
    const std::int64_t minutes = shown / 60;
    const std::int64_t rest = shown % 60;
    std::string text = std::to_string(minutes);
    // Minutes are padded to two digits only, so 5 s reads "00:05" and 7500 s reads "125:00".
    if (text.size() < 2) text.insert(0, 1, '0');
    text += ':';
    if (rest < 10) text += '0';
    text += std::to_string(rest);
    return text;
}

std::int64_t shown_seconds(const CountingTitle& title, std::int64_t now_ms) {
    const std::int64_t elapsed = title.elapsed_before_sec + stretch_seconds(title, now_ms);
    if (!title.target_sec) return elapsed;
    // Example: target 60, 10 s before this stretch, 5 s into it: 60 - 15 = 45 shown, floored at 0.
    return std::max<std::int64_t>(0, *title.target_sec - elapsed);
}

std::string title_text_at(const CountingTitle& title, std::int64_t now_ms) {
    return title.before + clock_text(shown_seconds(title, now_ms)) + title.after;
}

std::optional<std::int64_t> ms_until_next_change(const CountingTitle& title, std::int64_t now_ms) {
    // A finished countdown never changes again, so there is no next change.
    if (title.target_sec && shown_seconds(title, now_ms) == 0) return std::nullopt;
    const std::int64_t into = now_ms - title.started_at_ms;
    if (into < 0) return 1000;
    // Example: 2500 ms into the stretch, the next whole second comes in 1000 - 500 = 500 ms.
    return 1000 - into % 1000;
}

Result<CountingTitle> read_counting_title(const nlohmann::json& value) {
    if (!value.is_object()) return fail(type_reason("object", value));
    CountingTitle title;
    auto before = read_text(value, "before");
    if (!before) return std::unexpected(before.error());
    auto after = read_text(value, "after");
    if (!after) return std::unexpected(after.error());
    auto started = read_whole(value, "startedAt", -largest_exact);
    if (!started) return std::unexpected(started.error());
    auto elapsed = read_whole(value, "elapsedBefore", 0);
    if (!elapsed) return std::unexpected(elapsed.error());
    const auto target = value.find("target");
    if (target == value.end()) return fail(missing_field_reason("target"));
    // A null `target` leaves `target_sec` empty (a stopwatch); otherwise it must be a whole number
    // of at least 1.
    if (!target->is_null()) {
        auto length = read_whole(value, "target", 1);
        if (!length) return std::unexpected(length.error());
        title.target_sec = *length;
    }
    title.before = std::move(*before);
    title.after = std::move(*after);
    title.started_at_ms = *started;
    title.elapsed_before_sec = *elapsed;
    return title;
}

}  // namespace quillmet
