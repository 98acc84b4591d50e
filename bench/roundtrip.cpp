// Cost of a page's command round trip (page -> host -> page) in the real
// webview, through the program's hooks: the no-op `get_app_version`, and
// `get_storage_data` answering a document of 10,000 sessions (first call
// reads the file, later calls come from the cache), and the heartbeat save of
// a running timer at 10,000 sessions three ways: answered with the document
// and parsed whole; answered with it and read as the storage bridge reads a
// full answer (renderer/host/bridges/storageReply.ts: the document is left as
// text until someone reads it); and as the timer sends it, asking for the
// answer without the document (`includeData: false`). Each with the CPU of
// the web process's main thread (the page's) and of the host's main thread
// per call. Needs a display: run it through bench/roundtrip.sh, which starts
// the private test desktop.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "functional/lib/gtk/commands_support.hpp"
#include "functional/shell/gtk/parked_reply_script.hpp"

namespace {

using nlohmann::json;
using namespace quillmet;

constexpr int session_count = 10000;

std::string document_with_sessions(int count) {
    json sessions = json::array();
    for (int index = 0; index < count; ++index) {
        const int day = 1 + index % 28;
        const int hour = 8 + index % 10;
        char started[32];
        char ended[32];
        std::snprintf(started, sizeof started, "2026-%02d-%02dT%02d:00:00.000Z", 1 + index % 12,
                      day, hour);
        std::snprintf(ended, sizeof ended, "2026-%02d-%02dT%02d:25:00.000Z", 1 + index % 12, day,
                      hour);
        sessions.push_back({{"id", "sess_" + std::to_string(1760000000000LL + index) + "_ab12c"},
                            {"projectId", "proj-deepwork"},
                            {"startedAt", started},
                            {"endedAt", ended},
                            {"durationSec", 1500},
                            {"type", "pomodoro"},
                            {"note", "Sesión de trabajo número " + std::to_string(index)},
                            {"distractions", json::array({{{"id", "d" + std::to_string(index)},
                                                           {"category", "móvil"},
                                                           {"at", started}}})},
                            {"blockerWarnings", index % 3},
                            {"focusRating", 1 + index % 5}});
    }
    return json{{"schemaVersion", 2}, {"sessions", sessions}}.dump();
}

// CPU time (ns) of the main threads of this process's web processes: the
// thread the page's script runs on.
long long page_thread_ns() {
    long long total = 0;
    const std::string self = std::to_string(getpid());
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        const auto close = line.rfind(')');
        if (close == std::string::npos || line.find("WebKitWebProces") == std::string::npos)
            continue;
        std::istringstream fields(line.substr(close + 2));
        std::string state, parent;
        fields >> state >> parent;
        if (parent != self) continue;
        std::ifstream schedstat(entry.path() / "task" / pid / "schedstat");
        long long ns = 0;
        if (schedstat >> ns) total += ns;
    }
    return total;
}

// CPU time (ns) of this process's main thread: the host's, which runs the
// commands.
long long host_thread_ns() {
    std::ifstream schedstat("/proc/self/task/" + std::to_string(getpid()) + "/schedstat");
    long long ns = 0;
    schedstat >> ns;
    return ns;
}

// How the answer is read in the page, after it arrives.
constexpr std::string_view parse_whole = "JSON.parse(reply)";
// What the storage bridge does for an answer nobody reads the document of.
constexpr std::string_view parse_without_document = R"((() => {
  const end = reply.lastIndexOf(',"isFallback":');
  const rest = JSON.parse('{"ok":true,"value":{"success":true' + reply.slice(end));
  rest.value.documentText = reply.slice(42, end);
  return rest;
})())";

// Times `count` calls made one after another from inside the page, so the
// figure holds only the round trips, not the harness's script calls.
json time_calls(WebKitWebView* view, std::string_view command, int count,
                const json& args = json::object(), std::string_view read = parse_whole) {
    const std::string script = std::string(shell_test::parked_reply_script) + R"(
const times = [];
for (let i = 0; i < )" + std::to_string(count) +
                               R"(; i++) {
  const start = performance.now();
  let reply = await window.webkit.messageHandlers.quillmet.postMessage(
      { cmd: )" + json(std::string(command)).dump() +
                               R"(, args: )" + args.dump() + R"( });
  // Read as the page's own bridge does, so the figure is what a caller waits:
  // a large answer from the addresses its parts wait at, inflated and
  // joined, or parsed and its list put back in the marker's place.
  if (reply.startsWith('{"fetch":')) reply = await readParkedReply(JSON.parse(reply));
  const envelope = typeof reply === "string" ? )" +
                               std::string(read) +
                               R"( : reply;
  times.push(performance.now() - start);
  if (!envelope.ok) throw envelope.error;
}
times.sort((a, b) => a - b);
const sum = times.reduce((a, b) => a + b, 0);
return { count: times.length, mean: sum / times.length, p50: times[Math.floor(times.length / 2)],
         p99: times[Math.floor(times.length * 0.99)], max: times[times.length - 1] };)";
    auto result = shell_test::run_script(view, script, 600000);
    if (!result) {
        std::fprintf(stderr, "%s: %s\n", std::string(command).c_str(),
                     result.error().message.c_str());
        return nullptr;
    }
    return *result;
}

// A heartbeat's save (the running timer only) repeated `count` times, with
// the page's and the host's main-thread CPU per call.
json time_heartbeats(WebKitWebView* view, int count, std::string_view read, bool include_document) {
    const json timer = {{"status", "running"},
                        {"type", "pomodoro"},
                        {"startedAt", "2026-01-05T09:00:00.000Z"},
                        {"accumulatedElapsedSec", 0},
                        {"targetDurationSec", 1500},
                        {"projectId", "proj-deepwork"}};
    json args = {{"data", {{"activeTimer", timer}}}};
    if (!include_document) args["includeData"] = false;
    const long long page_before = page_thread_ns();
    const long long host_before = host_thread_ns();
    json figures = time_calls(view, "save_storage_data", count, args, read);
    const long long page_after = page_thread_ns();
    const long long host_after = host_thread_ns();
    if (!figures.is_null()) {
        figures["pageThreadMs"] = double(page_after - page_before) / 1e6 / count;
        figures["hostThreadMs"] = double(host_after - host_before) / 1e6 / count;
    }
    return figures;
}

void print(std::string_view what, const json& figures) {
    if (figures.is_null()) return;
    std::printf("%-44s n=%-5d mean %8.3f ms  p50 %8.3f ms  p99 %8.3f ms  max %8.3f ms\n",
                std::string(what).c_str(), figures.at("count").get<int>(),
                figures.at("mean").get<double>(), figures.at("p50").get<double>(),
                figures.at("p99").get<double>(), figures.at("max").get<double>());
    if (figures.contains("pageThreadMs")) {
        std::printf("%-44s main-thread CPU per call: page %8.3f ms, host %8.3f ms\n", "",
                    figures.at("pageThreadMs").get<double>(),
                    figures.at("hostThreadMs").get<double>());
    }
}

}  // namespace

int main() {
    program_test::ProgramFolder folder;
    const std::string document = document_with_sessions(session_count);
    folder.write_data("quillmet.json", document);
    std::printf("document: %d sessions, %zu bytes\n", session_count, document.size());

    int failures = 0;
    program_test::run_program(folder, [&](shell::gtk::DesktopShell& shell) {
        WebKitWebView* main = shell.view("main");
        json cold = time_calls(main, "get_storage_data", 1);
        json warm = time_calls(main, "get_storage_data", 30);
        time_calls(main, "get_app_version", 200);  // warm-up
        json version = time_calls(main, "get_app_version", 3000);
        json whole = time_heartbeats(main, 30, parse_whole, true);
        json lazy = time_heartbeats(main, 30, parse_without_document, true);
        json outcome = time_heartbeats(main, 30, parse_whole, false);
        failures = cold.is_null() + warm.is_null() + version.is_null() + whole.is_null() +
                   lazy.is_null() + outcome.is_null();
        print("get_app_version round trip", version);
        print("get_storage_data, 10,000 sessions, first", cold);
        print("get_storage_data, 10,000 sessions, cached", warm);
        print("heartbeat save, 10,000 sessions, parsed whole", whole);
        print("heartbeat save, document left unparsed", lazy);
        print("heartbeat save answered without document", outcome);
    });
    return failures == 0 ? 0 : 1;
}
