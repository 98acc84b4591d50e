/*
 * Tests three placement helpers. `place_inside` shrinks a window's size and then moves it into one
 * work area. `monitor_at_point` finds the monitor whose area holds a point.
 * `keep_window_on_screen` combines the two through the host, and the tests use `FakeHost`'s call
 * log, injected failures and delayed geometry to check it. With a `GeometryRequests` tracker, it
 * asks a slow window manager for a move only once until the move is seen or the request counts as
 * ignored.
 */
#include "lib/screen_placement.hpp"

#include <gtest/gtest.h>

#include "fake_host.hpp"

namespace quillmet {
namespace {

constexpr WorkArea first_area{0, 0, 1920, 1040};
// Lies directly right of `first_area`, so x 1920 is its left edge.
constexpr WorkArea second_area{1920, 0, 1280, 984};

struct PlacementCase {
    Placement window;
    Placement expected;
};

class PlaceInside : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PlaceInside, ShrinksThenMovesIntoTheWorkArea) {
    EXPECT_EQ(place_inside(first_area, GetParam().window), GetParam().expected);
}

// Worked cases: x 1500 with width 800 ends past 1920, so x becomes 1920 - 800 = 1120. y 900 with
// height 600 becomes 1040 - 600 = 440. An oversized window shrinks to 1920 by 1040, and a zero
// size grows to 1 by 1. Extreme coordinates clamp to 1910 and 0 without overflow.
INSTANTIATE_TEST_SUITE_P(
    OneMonitor, PlaceInside,
    ::testing::Values(PlacementCase{{{100, 100}, {800, 600}}, {{100, 100}, {800, 600}}},
                      PlacementCase{{{1500, 100}, {800, 600}}, {{1120, 100}, {800, 600}}},
                      PlacementCase{{{-300, 50}, {800, 600}}, {{0, 50}, {800, 600}}},
                      PlacementCase{{{100, 900}, {800, 600}}, {{100, 440}, {800, 600}}},
                      PlacementCase{{{0, 0}, {2500, 1200}}, {{0, 0}, {1920, 1040}}},
                      PlacementCase{{{5, 5}, {0, 0}}, {{5, 5}, {1, 1}}},
                      PlacementCase{{{INT32_MAX, INT32_MIN}, {10, 10}}, {{1910, 0}, {10, 10}}}));

TEST(PlaceInside, AnAreaWithNoExtentLeavesThatAxisAlone) {
    Placement window{{-50, 2000}, {300, 200}};
    // A zero width leaves x at -50, while y is pulled in to 1000 - 200 = 800.
    EXPECT_EQ(place_inside(WorkArea{0, 0, 0, 1000}, window), (Placement{{-50, 800}, {300, 200}}));
    // Here the height exceeds the int32 range and leaves y at 2000, while x still moves from -50
    // to 0.
    EXPECT_EQ(place_inside(WorkArea{0, 0, 1000, 3000000000u}, window),
              (Placement{{0, 2000}, {300, 200}}));
}

// Areas are half-open: the last pixel inside is 1919,1039, and 1920 or 1040 is already outside.
TEST(MonitorAtPoint, LeftAndTopEdgesBelongRightAndBottomDoNot) {
    std::vector<MonitorInfo> one{{"a", first_area, 1.0}};
    EXPECT_EQ(monitor_at_point(one, 1919, 1039), 0u);
    EXPECT_EQ(monitor_at_point(one, 0, 0), 0u);
    EXPECT_FALSE(monitor_at_point(one, 1920, 0));
    EXPECT_FALSE(monitor_at_point(one, 0, 1040));
    EXPECT_FALSE(monitor_at_point(one, -1, 0));
    EXPECT_FALSE(monitor_at_point({}, 0, 0));

    std::vector<MonitorInfo> two{{"a", first_area, 1.0}, {"b", second_area, 1.0}};
    // x 1920 lies outside the first area and on the left edge of the second, so index 1 is
    // returned.
    EXPECT_EQ(monitor_at_point(two, 1920, 500), 1u);
}

TEST(MonitorAtPoint, EdgeSumsSaturateInsteadOfWrapping) {
    std::vector<MonitorInfo> far{{"far", WorkArea{INT32_MAX - 10, 0, 100, 100}, 1.0}};
    // INT32_MAX - 10 + 100 would overflow; with the right edge held at INT32_MAX, INT32_MAX - 1 is
    // still inside.
    EXPECT_EQ(monitor_at_point(far, INT32_MAX - 1, 5), 0u);
    EXPECT_FALSE(monitor_at_point(far, INT32_MAX - 11, 5));
    // A width of UINT32_MAX from 0 likewise stops at INT32_MAX, so the point is found.
    std::vector<MonitorInfo> huge{{"huge", WorkArea{0, 0, UINT32_MAX, 10}, 1.0}};
    EXPECT_EQ(monitor_at_point(huge, INT32_MAX - 1, 5), 0u);
}

// The width 2500 shrinks to 1920 before x -300 moves to 0; the position and size reads do not
// appear in the log.
TEST(KeepWindowOnScreen, ChangesOnlyWhatDiffersSizeFirst) {
    testing::FakeHost host;
    host.windows["mini"].position = {-300, 50};
    host.windows["mini"].size = {2500, 600};
    ASSERT_TRUE(keep_window_on_screen(host, "mini"));
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"monitors mini", "set_size mini", "set_position mini"}));
    EXPECT_EQ(host.windows["mini"].position, (WindowPosition{0, 50}));
    EXPECT_EQ(host.windows["mini"].size, (WindowSize{1920, 600}));

    host.calls.clear();
    // Once the window fits, only the monitor list is fetched and nothing is set.
    ASSERT_TRUE(keep_window_on_screen(host, "mini"));
    EXPECT_EQ(host.calls, std::vector<std::string>{"monitors mini"});
}

TEST(KeepWindowOnScreen, UsesTheMonitorUnderTheCornerOrTheFirst) {
    testing::FakeHost host;
    host.monitor_list.push_back(MonitorInfo{"b", second_area, 1.0});
    host.windows["mini"].position = {1920, 500};
    host.windows["mini"].size = {400, 300};
    ASSERT_TRUE(keep_window_on_screen(host, "mini"));
    EXPECT_EQ(host.windows["mini"].position, (WindowPosition{1920, 500}));

    // No monitor holds 5000,5000, so the first one is used: 1920 - 400 = 1520 and 1040 - 300 =
    // 740.
    host.windows["mini"].position = {5000, 5000};
    ASSERT_TRUE(keep_window_on_screen(host, "mini"));
    EXPECT_EQ(host.windows["mini"].position, (WindowPosition{1520, 740}));
}

TEST(KeepWindowOnScreen, NoMonitorsMeansNothingChanges) {
    testing::FakeHost host;
    host.monitor_list.clear();
    host.windows["mini"].position = {-5000, -5000};
    // With no monitors there is nothing to fit into, and the call still succeeds.
    ASSERT_TRUE(keep_window_on_screen(host, "mini"));
    EXPECT_EQ(host.windows["mini"].position, (WindowPosition{-5000, -5000}));
}

TEST(KeepWindowOnScreen, FailuresStopAtTheFirstAndKeepTheSizeSet) {
    testing::FakeHost host;
    host.windows["mini"].position = {-10, -10};
    host.windows["mini"].size = {3000, 100};
    host.failures["set_position mini"] = "no se mueve";
    auto result = keep_window_on_screen(host, "mini");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, "no se mueve");
    // The resize ran before the failing move and stays applied.
    EXPECT_EQ(host.windows["mini"].size.width, 1920u);

    host.failures = {{"monitors mini", "sin pantallas"}};
    EXPECT_EQ(keep_window_on_screen(host, "mini").error().message, "sin pantallas");
}

TEST(KeepWindowOnScreen, AWindowManagerThatAnswersLateIsNotAskedAgain) {
    testing::FakeHost host;
    host.delayed_geometry = true;
    GeometryRequests requests;
    host.windows["mini"].position = {1800, 100};
    host.windows["mini"].size = {320, 190};

    // 1800 + 320 passes 1920, so a move to x 1600 is queued but not applied.
    ASSERT_TRUE(keep_window_on_screen(host, "mini", &requests));
    // The events that arrive before the window manager applied the move still
    // report the old place; they must not start another request.
    for (int i = 0; i < 2; ++i) {
        // Stale events that still report the old position must not start a second move.
        requests.observe("mini", WindowPosition{1800, 100}, std::nullopt);
        ASSERT_TRUE(keep_window_on_screen(host, "mini", &requests));
    }
    EXPECT_EQ(host.calls_named("set_position").size(), 1u);

    host.apply_window_manager();
    // Seeing the requested position clears the pending request, and the window now fits, so
    // nothing is asked again.
    requests.observe("mini", WindowPosition{1600, 100}, std::nullopt);
    EXPECT_FALSE(requests.has_pending("mini"));
    ASSERT_TRUE(keep_window_on_screen(host, "mini", &requests));
    EXPECT_EQ(host.calls_named("set_position").size(), 1u);
}

TEST(KeepWindowOnScreen, ARequestTheWindowManagerIgnoredIsAskedAgainLater) {
    testing::FakeHost host;
    host.delayed_geometry = true;
    GeometryRequests requests;
    host.windows["mini"].position = {1800, 100};
    ASSERT_TRUE(keep_window_on_screen(host, "mini", &requests));
    // After `unanswered_event_limit` events without the requested position, the request counts as
    // ignored, and the next call sends the move again.
    for (int i = 0; i < GeometryRequests::unanswered_event_limit; ++i) {
        requests.observe("mini", WindowPosition{1800, 100}, std::nullopt);
    }
    ASSERT_TRUE(keep_window_on_screen(host, "mini", &requests));
    EXPECT_EQ(host.calls_named("set_position").size(), 2u);
}

}  // namespace
}  // namespace quillmet
