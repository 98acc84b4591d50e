// Costs of the host logic that runs on the main thread per event or per
// command, and of one blocker scan on the monitor thread.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>

#include "lib/blocker_thread.hpp"
#include "lib/command_table.hpp"
#include "lib/process_scan.hpp"
#include "lib/window_bounds.hpp"
#include "unit/lib/fake_host.hpp"

namespace {

using namespace quillmet;

std::filesystem::path bench_folder() {
    auto folder =
        std::filesystem::temp_directory_path() / ("quillmet-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    return folder;
}

// One configure event of a dragged window: read, parse, change and replace
// window-bounds.json.
void window_bounds_save_per_event(benchmark::State& state) {
    auto folder = bench_folder();
    WindowBoundsStore store{folder / "window-bounds.json"};
    (void)write_window_bounds(store, "mini", {0, 0, 320, 190, false});
    std::int32_t x = 0;
    for (auto _ : state) {
        auto written = write_window_bounds(store, "main", {x++, 10, 1100, 720, false});
        benchmark::DoNotOptimize(written);
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(window_bounds_save_per_event);

// The host's share of a no-op round trip: name lookup, argument reading,
// reply text.
void dispatch_get_app_version(benchmark::State& state) {
    testing::FakeHost host;
    HostState host_state(host);
    CommandContext context{host_state, "main"};
    const CommandBody body = nlohmann::json::object();
    for (auto _ : state) {
        auto reply = dispatch_command(context, "get_app_version", body);
        benchmark::DoNotOptimize(reply);
    }
}
BENCHMARK(dispatch_get_app_version);

void dispatch_set_window_title(benchmark::State& state) {
    testing::FakeHost host;
    HostState host_state(host);
    CommandContext context{host_state, "main"};
    const CommandBody body = nlohmann::json{{"title", "24:59 · Trabajo profundo - Quillmet"}};
    for (auto _ : state) {
        auto reply = dispatch_command(context, "set_window_title", body);
        benchmark::DoNotOptimize(reply);
        host.calls.clear();
    }
}
BENCHMARK(dispatch_set_window_title);

void normalize_one_name(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(normalize_process_name("  \"C:\\Program Files\\Discord.EXE\" "));
    }
}
BENCHMARK(normalize_one_name);

// Reading /proc of this machine, as each scan does while a phase is watched.
void list_live_processes(benchmark::State& state) {
    std::size_t names = 0;
    for (auto _ : state) {
        names = list_running_processes().size();
        benchmark::DoNotOptimize(names);
    }
    state.counters["names"] = static_cast<double>(names);
}
BENCHMARK(list_live_processes)->Unit(benchmark::kMillisecond);

// Matching twenty listed applications against 400 running names.
void blocker_scan_matching(benchmark::State& state) {
    std::set<std::string> running;
    for (int i = 0; i < 400; ++i) running.insert("process-" + std::to_string(i) + ".exe");
    std::vector<std::string> listed;
    for (int i = 0; i < 20; ++i) listed.push_back("Application " + std::to_string(i));
    BlockerMonitor monitor = new_blocker_monitor();
    sync_blocker_monitor(monitor, {true, "phase", listed});
    for (auto _ : state) {
        auto warned = run_blocker_scan(
            *monitor.shared_state, [&] { return running; }, [](const std::string&) {});
        benchmark::DoNotOptimize(warned);
    }
}
BENCHMARK(blocker_scan_matching);

}  // namespace

BENCHMARK_MAIN();
