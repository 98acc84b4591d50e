/*
 * Checks the arithmetic behind a counting window title. clock_text formats whole seconds as
 * minutes and seconds, and shown_seconds derives the shown count from a CountingTitle and a
 * wall-clock time in milliseconds. ms_until_next_change gives the wait until that count next
 * changes, and read_counting_title parses the page's clock object. The helpers build countdowns
 * (with a target) and stopwatches (without one) that share a single start instant.
 */
#include "lib/counting_title.hpp"

#include <gtest/gtest.h>

namespace quillmet {
namespace {

// The fixed start in milliseconds; every case sets its now_ms as an offset from it.
constexpr std::int64_t start = 1'700'000'000'000LL;

CountingTitle countdown(std::int64_t target, std::int64_t elapsed_before = 0) {
    return CountingTitle{"", " - Enfoque | Quillmet", start, elapsed_before, target};
}

CountingTitle stopwatch(std::int64_t elapsed_before = 0) {
    return CountingTitle{"", " - Quillmet | Quillmet", start, elapsed_before, std::nullopt};
}

// Minutes are not folded into hours, so 7500 seconds shows as 125:00, and negative seconds show as
// 00:00.
TEST(CountingTitle, ClockTextKeepsMinutesUnfolded) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "00:00"},    {9, "00:09"},     {59, "00:59"}, {60, "01:00"},
        {1500, "25:00"}, {7500, "125:00"}, {-5, "00:00"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(clock_text(seconds), text) << seconds;
}

// The same whole seconds the page counts: earlier stretches plus the whole
// seconds of this one, a countdown held at zero.
TEST(CountingTitle, ShowsWhatThePageWouldShow) {
    struct Case {
        CountingTitle title;
        std::int64_t now_ms;
        std::int64_t shown;
    };
    // Traced example: countdown(1500, 100) at start + 2500 counts 100 earlier seconds plus 2 whole
    // seconds of this stretch, 102 in all, so 1500 - 102 = 1398 are shown. stopwatch(7) at start +
    // 3000 shows 7 + 3 = 10.
    const Case cases[] = {
        {countdown(1500), start, 1500},
        {countdown(1500), start + 999, 1500},
        {countdown(1500), start + 1000, 1499},
        {countdown(1500, 100), start + 2500, 1398},
        {countdown(60), start + 61'000, 0},
        {countdown(60), start + 3'600'000, 0},
        {stopwatch(), start + 59'999, 59},
        {stopwatch(7), start + 3000, 10},
        // A wall clock set back before the stretch's start counts it as nothing.
        {countdown(1500, 20), start - 5000, 1480},
        {stopwatch(20), start - 5000, 20},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shown_seconds(c.title, c.now_ms), c.shown) << c.now_ms - start;
    }
    EXPECT_EQ(title_text_at(countdown(1500), start + 1000), "24:59 - Enfoque | Quillmet");
    EXPECT_EQ(title_text_at(CountingTitle{"⏱ ", "", start, 0, std::nullopt}, start + 61'000),
              "⏱ 01:01");
}

// The wait is 1000 minus the milliseconds already into the current second; for example, 3,600,250
// ms in leaves 750. A countdown already at zero returns none because its text will not change
// again.
TEST(CountingTitle, WakesAtTheNextWholeSecondAndNotAfterAFinishedCountdown) {
    EXPECT_EQ(ms_until_next_change(countdown(1500), start), 1000);
    EXPECT_EQ(ms_until_next_change(countdown(1500), start + 1), 999);
    EXPECT_EQ(ms_until_next_change(countdown(1500), start + 1999), 1);
    EXPECT_EQ(ms_until_next_change(stopwatch(), start + 3'600'250), 750);
    // Set back: looked at again within a second.
    EXPECT_EQ(ms_until_next_change(stopwatch(), start - 90'000), 1000);
    EXPECT_EQ(ms_until_next_change(countdown(60), start + 59'500), 500);
    // countdown(60) reaches zero at 60,000 ms, and from then on nothing further is scheduled.
    EXPECT_EQ(ms_until_next_change(countdown(60), start + 60'000), std::nullopt);
    EXPECT_EQ(ms_until_next_change(countdown(60, 60), start), std::nullopt);
}

// A null target reads as a stopwatch; a target beyond the accepted range, or a missing key, is
// refused with a message naming that field.
TEST(CountingTitle, ReadsThePagesForm) {
    const nlohmann::json value = {{"before", "⏸ "},
                                  {"after", " - x | Quillmet"},
                                  {"startedAt", start},
                                  {"elapsedBefore", 12},
                                  {"target", nullptr}};
    auto read = read_counting_title(value);
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(*read, (CountingTitle{"⏸ ", " - x | Quillmet", start, 12, std::nullopt}));

    nlohmann::json too_late = value;
    too_late["target"] = 9'007'199'254'740'993LL;
    ASSERT_FALSE(read_counting_title(too_late));
    EXPECT_EQ(read_counting_title(too_late).error().message, "field 'target': out of range");
    nlohmann::json missing = value;
    missing.erase("before");
    EXPECT_EQ(read_counting_title(missing).error().message, "key 'before' not found");
}

}  // namespace
}  // namespace quillmet
