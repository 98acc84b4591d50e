/*
 * Unit tests for the blocker monitor: name normalization, display names, reading the warning
 * payload in object or array form, syncing a payload into the shared state, single scans, and the
 * background loop and thread. The tests build a monitor with new_blocker_monitor and feed it
 * payloads with sync_blocker_monitor. They then drive run_blocker_scan or run_blocker_monitor with
 * injected lister, sink and sleeper callbacks, so no real processes are listed and no real time
 * passes. State is inspected by copying it out under the shared lock.
 */
#include "lib/blocker_monitor.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "lib/blocker_thread.hpp"

namespace quillmet {
namespace {

using nlohmann::json;

// The expected results show lower-casing, trimming of outer whitespace, keeping only the part
// after the last slash or backslash, and appending .exe only when the name has no dot. A name
// ending in a separator yields an empty string, and the quoted case shows that one pair of
// surrounding quotes is stripped while the spaces inside it are kept.
TEST(NormalizeProcessName, FollowsTheNameRules) {
    const std::pair<const char*, const char*> cases[] = {
        {"Discord", "discord.exe"},
        {"Slack.EXE", "slack.exe"},
        {"  \" C:\\Tools\\Code.exe\"  ", "code.exe"},
        {"my.tool", "my.tool"},
        {"/usr/bin/firefox-esr", "firefox-esr.exe"},
        {"ends/with/slash/", ""},
        {"ends\\", ""},
        {"  \"\"  ", ""},
        {"", ""},
        {"\xC2\xA0\xE2\x80\x83Steam\xE3\x80\x80", "steam.exe"},  // NBSP, em space, ideographic
        {"ÉDITEUR", "éditeur.exe"},
        {"İSTANBUL", "i̇stanbul.exe"},    // full mapping, not the Turkish locale's
        {"ΣΊΣΥΦΟΣ.app", "σίσυφοσ.app"},  // a letter follows: no final form
        {"ΣΊΣΥΦΟΣ", "σίσυφος.exe"},      // final form by context
        {"\" \"quoted\" \"", " \"quoted\" .exe"},
    };
    // The input is streamed into the failure message so that a failing case identifies itself.
    for (auto [input, expected] : cases) {
        EXPECT_EQ(normalize_process_name(input), expected) << input;
    }
}

// The expected results show a trailing .exe removed repeatedly and hyphens, underscores and dots
// turned into spaces. When nothing but a separator or nothing at all would remain, the input comes
// back unchanged.
TEST(BlockerDisplayName, DropsExeAndSeparatorsButNeverGoesBlank) {
    const std::pair<const char*, const char*> cases[] = {
        {"discord.exe", "discord"},
        {"ms-teams.exe", "ms teams"},
        {"steam_webhelper.exe", "steam webhelper"},
        {"game.launcher.exe", "game launcher"},
        {"app.exe.exe", "app"},
        {".exe", ".exe"},
        {"-.exe", "-.exe"},
    };
    for (auto [input, expected] : cases) {
        EXPECT_EQ(blocker_display_name(input), expected) << input;
    }
}

// A valid case sets expected to the payload; an invalid case leaves it empty and gives the exact
// error text in reason.
struct PayloadCase {
    const char* text;
    std::optional<BlockerWarningPayload> expected;
    const char* reason = "";
};

// Test names show the input, not the bytes of the case.
void PrintTo(const PayloadCase& test_case, std::ostream* out) { *out << test_case.text; }

class BlockerPayloadReader : public ::testing::TestWithParam<PayloadCase> {};

TEST_P(BlockerPayloadReader, ReadsObjectAndArrayForms) {
    // json::parse throws on malformed text, so every case text must itself be valid JSON.
    auto result = read_blocker_payload(json::parse(GetParam().text));
    if (GetParam().expected) {
        // The error message is printed only if the read fails unexpectedly.
        ASSERT_TRUE(result) << result.error().message;
        EXPECT_EQ(*result, *GetParam().expected);
    } else {
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().message, GetParam().reason);
    }
}

// The cases show that unknown keys are ignored and that sessionKey may be missing or null. The
// array form needs exactly three values, in the order active, sessionKey, processNames. Errors
// name the offending field, including the array index.
INSTANTIATE_TEST_SUITE_P(
    Forms, BlockerPayloadReader,
    ::testing::Values(
        PayloadCase{R"({"active":true,"sessionKey":"k","processNames":["a"],"extra":1})",
                    BlockerWarningPayload{true, "k", {"a"}}},
        PayloadCase{R"({"active":false,"processNames":[]})", BlockerWarningPayload{false, {}, {}}},
        PayloadCase{R"({"active":true,"sessionKey":null,"processNames":[]})",
                    BlockerWarningPayload{true, {}, {}}},
        PayloadCase{R"([true,"k",["a","b"]])", BlockerWarningPayload{true, "k", {"a", "b"}}},
        PayloadCase{R"([true,"k"])", std::nullopt,
                    "invalid length 2, expected an array of 3 values"},
        PayloadCase{R"([true,"k",[],4])", std::nullopt,
                    "invalid length 4, expected an array of 3 values"},
        PayloadCase{R"({"processNames":["a",3],"active":true})", std::nullopt,
                    "field 'processNames[1]': type must be string, but is number"},
        // Types are examined in sorted key order before missing keys.
        PayloadCase{R"({"sessionKey":5})", std::nullopt,
                    "field 'sessionKey': type must be string or null, but is number"},
        PayloadCase{R"({"sessionKey":"k"})", std::nullopt, "key 'active' not found"},
        PayloadCase{R"({"active":true})", std::nullopt, "key 'processNames' not found"},
        PayloadCase{R"({"active":"yes","processNames":7})", std::nullopt,
                    "field 'active': type must be boolean, but is string"},
        PayloadCase{R"("text")", std::nullopt,
                    "type must be BlockerWarningPayload (an object or an array), but is "
                    "string"}));

// Copies the state inside with_state, so the test reads it under the monitor's lock instead of
// keeping a reference past it.
BlockerMonitorState state_of(BlockerMonitor& monitor) {
    BlockerMonitorState copy;
    monitor.shared_state->with_state([&](BlockerMonitorState& state) { copy = state; });
    return copy;
}

// Marks a name as already warned, as a scan that warned about it would.
void mark_warned(BlockerMonitor& monitor, const std::string& name) {
    monitor.shared_state->with_state(
        [&](BlockerMonitorState& state) { state.warned_names.insert(name); });
}

TEST(SyncBlockerMonitor, KeepsWarnedNamesOnlyForTheSameKey) {
    BlockerMonitor monitor = new_blocker_monitor();
    // The three spellings of chrome all normalize to chrome.exe and are kept once, while the lone
    // slash normalizes to empty and is dropped.
    sync_blocker_monitor(monitor, {true, "phase-1", {"Chrome", "chrome.exe", "  CHROME ", "/"}});
    auto state = state_of(monitor);
    EXPECT_TRUE(state.is_active);
    EXPECT_EQ(state.blocked_names, std::vector<std::string>{"chrome.exe"});

    mark_warned(monitor, "chrome.exe");
    sync_blocker_monitor(monitor, {false, "phase-1", {"chrome"}});  // paused
    EXPECT_FALSE(state_of(monitor).is_active);
    sync_blocker_monitor(monitor, {true, "phase-1", {"chrome"}});  // resumed
    // A pause and resume under the same key keep the warned set, so the warning is not repeated.
    EXPECT_EQ(state_of(monitor).warned_names.size(), 1u);

    // A different key clears the warned names.
    sync_blocker_monitor(monitor, {true, "phase-2", {"chrome"}});
    EXPECT_TRUE(state_of(monitor).warned_names.empty());

    mark_warned(monitor, "chrome.exe");
    // A missing session key makes the monitor inactive and clears the key and the warned names,
    // even though active is true.
    sync_blocker_monitor(monitor, {true, std::nullopt, {"chrome"}});
    state = state_of(monitor);
    EXPECT_FALSE(state.is_active);
    EXPECT_TRUE(state.warned_names.empty());
    EXPECT_FALSE(state.current_session_key);

    sync_blocker_monitor(monitor, {true, "", {}});  // an empty key is still a key
    EXPECT_TRUE(state_of(monitor).is_active);
}

// A throw inside with_state leaves the shared state broken; from then on with_state returns false,
// and sync drops the payload without throwing.
TEST(SyncBlockerMonitor, ABrokenLockDropsThePayload) {
    BlockerMonitor monitor = new_blocker_monitor();
    monitor.shared_state->with_state([](BlockerMonitorState&) { throw std::runtime_error("x"); });
    EXPECT_TRUE(monitor.shared_state->is_broken());
    sync_blocker_monitor(monitor, {true, "k", {"a"}});
    EXPECT_FALSE(monitor.shared_state->with_state([](BlockerMonitorState&) {}));
}

// A scan over a fixed listing that counts how often processes were listed.
struct FakeListing {
    // The lister and the sink capture this, so the FakeListing must outlive every scan that uses
    // them; running can be changed between scans.
    explicit FakeListing(std::set<std::string> names) : running(std::move(names)) {}
    std::set<std::string> running;
    int listings = 0;
    std::vector<std::string> warnings;
    ProcessLister lister() {
        return [this] {
            ++listings;
            return running;
        };
    }
    WarningSink sink() {
        return [this](const std::string& name) { warnings.push_back(name); };
    }
};

// Names are matched after normalization, and warnings carry the display name. Each name is warned
// once per key, and a new key warns again: two warnings in the first scan, none in the second,
// slack in the third, then all three again for k2, six in all.
TEST(BlockerScan, WarnsOncePerApplicationAndSessionKey) {
    BlockerMonitor monitor = new_blocker_monitor();
    FakeListing listing({"discord.exe", "ms-teams.exe", "bash.exe"});
    sync_blocker_monitor(monitor, {true, "k1", {"Discord", "MS-Teams", "slack"}});

    run_blocker_scan(*monitor.shared_state, listing.lister(), listing.sink());
    EXPECT_EQ(listing.warnings, (std::vector<std::string>{"discord", "ms teams"}));
    run_blocker_scan(*monitor.shared_state, listing.lister(), listing.sink());
    EXPECT_EQ(listing.warnings.size(), 2u);

    listing.running.insert("slack.exe");
    run_blocker_scan(*monitor.shared_state, listing.lister(), listing.sink());
    EXPECT_EQ(listing.warnings.back(), "slack");

    sync_blocker_monitor(monitor, {true, "k2", {"Discord", "MS-Teams", "slack"}});
    run_blocker_scan(*monitor.shared_state, listing.lister(), listing.sink());
    EXPECT_EQ(listing.warnings.size(), 6u);
}

// Three scans run: before any sync, while active with no names, and while inactive with names.
// None of them calls the lister, so the scan checks the state before it lists processes.
TEST(BlockerScan, ListsNothingWhileInactiveOrWithAnEmptyList) {
    BlockerMonitor monitor = new_blocker_monitor();
    FakeListing listing({"discord.exe"});
    run_blocker_scan(*monitor.shared_state, listing.lister(), listing.sink());
    sync_blocker_monitor(monitor, {true, "k", {}});
    run_blocker_scan(*monitor.shared_state, listing.lister(), listing.sink());
    sync_blocker_monitor(monitor, {false, "k", {"discord"}});
    run_blocker_scan(*monitor.shared_state, listing.lister(), listing.sink());
    EXPECT_EQ(listing.listings, 0);
    EXPECT_TRUE(listing.warnings.empty());
}

// The lister pauses the monitor mid-scan, and the scan checks the state again after listing, so
// nothing is warned or marked. Once resumed, the same process is warned normally.
TEST(BlockerScan, APauseDuringTheListingDropsItsMatchesUntilResumed) {
    BlockerMonitor monitor = new_blocker_monitor();
    sync_blocker_monitor(monitor, {true, "k", {"discord"}});
    std::vector<std::string> warnings;
    auto sink = [&](const std::string& name) { warnings.push_back(name); };
    auto pausing_lister = [&] {
        sync_blocker_monitor(monitor, {false, "k", {"discord"}});
        return std::set<std::string>{"discord.exe"};
    };
    run_blocker_scan(*monitor.shared_state, pausing_lister, sink);
    EXPECT_TRUE(warnings.empty());
    EXPECT_TRUE(state_of(monitor).warned_names.empty());

    sync_blocker_monitor(monitor, {true, "k", {"discord"}});
    run_blocker_scan(
        *monitor.shared_state, [] { return std::set<std::string>{"discord.exe"}; }, sink);
    EXPECT_EQ(warnings, std::vector<std::string>{"discord"});
}

// The sleeper sets the stop flag on its 61st call, so the loop lists processes after the 20th,
// 40th and 60th sleeps and exits after the 61st; discord is warned only at the first listing.
TEST(BlockerThread, ScansAfterEveryTwentiethSleepAndStopsOnTheFlag) {
    BlockerMonitor monitor = new_blocker_monitor();
    sync_blocker_monitor(monitor, {true, "k", {"discord"}});
    FakeListing listing({"discord.exe"});
    int sleeps = 0;
    std::vector<int> sleeps_at_listing;
    ProcessLister lister = [&] {
        sleeps_at_listing.push_back(sleeps);
        return listing.running;
    };
    Sleeper sleeper = [&] {
        if (++sleeps == 61) monitor.stop_flag->store(true);
    };
    // This runs on the test thread and returns only after the loop sees the stop flag.
    run_blocker_monitor(monitor.shared_state, monitor.stop_flag, lister, listing.sink(), sleeper);
    EXPECT_EQ(sleeps, 61);
    EXPECT_EQ(sleeps_at_listing, (std::vector<int>{20, 40, 60}));
    EXPECT_EQ(listing.warnings, std::vector<std::string>{"discord"});
}

// The first scan would come only after twenty sleeps, so stopping at once means the lister is
// never called.
TEST(BlockerThread, RealThreadWakesAndJoinsWhenStopped) {
    BlockerMonitor monitor = new_blocker_monitor();
    BlockerMonitorThread thread;
    std::atomic<int> listings{0};
    ASSERT_TRUE(thread.start(
        monitor, [&] { return ++listings, std::set<std::string>{}; }, [](const std::string&) {}));
    EXPECT_TRUE(thread.running());
    EXPECT_FALSE(thread.start(monitor, {}, {}));  // one thread only
    thread.request_stop();
    thread.join();
    EXPECT_FALSE(thread.running());
    // The stop request is visible through the monitor's own stop flag.
    EXPECT_TRUE(monitor.stop_flag->load());
    EXPECT_EQ(listings.load(), 0);
}

}  // namespace
}  // namespace quillmet
