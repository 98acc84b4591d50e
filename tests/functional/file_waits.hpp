#pragma once

// Reads of files that the program, or a program it started, writes on its
// own time: a save after a window event, a stand-in tool's record. One read
// can come before the write, or between the file's creation and its text,
// so a test waits for the content it expects, with a deadline, turning the
// main loop meanwhile (the program under test may be this process).

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include <glib.h>
#include <gtest/gtest.h>

namespace quillmet::functional_test {

// The file's whole text, or nothing when it cannot be opened.
inline std::optional<std::string> read_file_text(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Waits until the file's text meets `expected` and answers that text. At
// the deadline it answers nothing and adds a failure that names the file,
// what was awaited (`what`) and the last text read.
inline std::optional<std::string> wait_for_file(
    const std::filesystem::path& path, std::string_view what,
    const std::function<bool(const std::string&)>& expected,
    std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
    using clock = std::chrono::steady_clock;
    // Between two reads the loop turns for a while: `expected` may ask the
    // desktop (a tool started per call) where a window stands.
    constexpr auto pause = std::chrono::milliseconds(20);
    const auto deadline = clock::now() + timeout;
    std::optional<std::string> text;
    for (;;) {
        text = read_file_text(path);
        if (text && expected(*text)) return text;
        if (clock::now() > deadline) break;
        for (const auto next = clock::now() + pause; clock::now() < next;) {
            if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(2000);
        }
    }
    ADD_FAILURE() << "gave up waiting for " << what << " in " << path << " after "
                  << timeout.count() << " ms; last read: "
                  << (text ? "\"" + *text + "\"" : std::string("no such file"));
    return std::nullopt;
}

// Waits until the file holds exactly `text`.
inline bool wait_for_file_text(const std::filesystem::path& path, const std::string& text,
                               std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
    return wait_for_file(
               path, "\"" + text + "\"", [&](const std::string& now) { return now == text; },
               timeout)
        .has_value();
}

}  // namespace quillmet::functional_test
