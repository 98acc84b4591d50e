// Cost of the storage commands against the floor that no implementation can
// go below: writing the same bytes of data file and backup with write + fsync.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <malloc.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "lib/command_arguments.hpp"

#include "shell/bridge.hpp"
#include "storage/data_file.hpp"
#include "storage/document.hpp"
#include "storage/json_reader.hpp"
#include "storage/list_changes.hpp"
#include "storage/member_reader.hpp"
#include "storage/storage_commands.hpp"
#include "storage/stored_document.hpp"

namespace {

using nlohmann::json;
using namespace quillmet::storage;

// A folder on the same disk as the build (not a memory file system), so that
// fsync costs what it costs for a user.
class BenchFolder {
  public:
    BenchFolder() {
        std::string pattern =
            (std::filesystem::current_path() / "quillmet-storage-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        m_path = pattern;
    }
    ~BenchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    const std::filesystem::path& path() const { return m_path; }

  private:
    std::filesystem::path m_path;
};

// A session of a long-used history, with a note, distractions and a rating.
json session(std::int64_t i) {
    std::string stamp = "2025-03-" + std::to_string(10 + i % 18) +
                        "T09:" + std::to_string(10 + i % 50) + ":00.000Z";
    return {{"id", "sess_17000000" + std::to_string(i) + "_k3j9a"},
            {"projectId", "proj-deepwork"},
            {"taskId", "task_1700000000000_" + std::to_string(i % 40)},
            {"startedAt", stamp},
            {"endedAt", stamp},
            {"durationSec", 1500u},
            {"type", "pomodoro"},
            {"note", "Revisión del capítulo y notas de la reunión"},
            {"distractions",
             {{{"at", stamp}, {"category", "móvil"}}, {{"at", stamp}, {"category", "otra"}}}},
            {"blockerWarnings", 1u},
            {"focusRating", 4u}};
}

// A document shaped like a long-used one: N sessions, a few dozen tasks and
// projects.
json document_with_sessions(std::int64_t count) {
    json document = default_storage_data();
    json& sessions = document["sessions"];
    for (std::int64_t i = 0; i < count; ++i) {
        sessions.push_back(session(i));
    }
    for (int i = 0; i < 40; ++i) {
        document["tasks"].push_back({{"id", "task_1700000000000_" + std::to_string(i)},
                                     {"title", "Tarea número " + std::to_string(i)},
                                     {"status", "pendiente"},
                                     {"createdAt", "2025-01-01T00:00:00.000Z"},
                                     {"completedAt", nullptr},
                                     {"order", static_cast<std::uint64_t>(i)}});
    }
    return document;
}

json page_document(std::int64_t count) {
    json document = document_with_sessions(count);
    document.erase("schemaVersion");
    return document;
}

json heartbeat(std::int64_t beat) {
    return {{"activeTimer",
             {{"type", "pomodoro"},
              {"status", "running"},
              {"startedTimestamp", 1700000000000u + static_cast<std::uint64_t>(beat)},
              {"accumulatedElapsedSec", 0u},
              {"targetDurationSec", 1500u},
              {"projectId", "proj-deepwork"},
              {"distractions", json::array()},
              {"blockerWarnings", 0u},
              {"blockerSessionKey", "1b4e28ba-2fa1-11d2-883f-0016d3cca427"},
              {"presetId", "preset-classic"},
              {"currentCycle", 1u},
              {"note", ""},
              {"lastHeartbeat", 1700000000000u + static_cast<std::uint64_t>(beat)}}}};
}

// A state whose cache holds the document, as after the page's first load.
void warm_up(StorageState& state, std::int64_t sessions) {
    if (!save_storage_data(state, page_document(sessions)).success ||
        !get_storage_data(state).success) {
        throw std::runtime_error("storage set-up failed");
    }
}

// The least a durable write of these bytes can cost: a new file, written and
// flushed (rewriting a file in place costs more on ext4, not less).
void write_and_sync(const std::filesystem::path& path, const std::string& bytes) {
    int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0 ||
        ::write(descriptor, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::fsync(descriptor) != 0) {
        throw std::runtime_error("floor write failed");
    }
    ::close(descriptor);
}

void BM_WriteFloor(benchmark::State& state) {
    BenchFolder folder;
    std::string bytes = StoredDocument::from_value(document_with_sessions(state.range(0))).pretty();
    for (auto _ : state) {
        write_and_sync(folder.path() / "data", bytes);
        write_and_sync(folder.path() / "backup", bytes);
        state.PauseTiming();
        std::filesystem::remove(folder.path() / "data");
        std::filesystem::remove(folder.path() / "backup");
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()) * 2);
}

void BM_SaveWhole(benchmark::State& state) {
    BenchFolder folder;
    StorageState storage(folder.path(), DataFolderKind::primary);
    warm_up(storage, state.range(0));
    const json document = page_document(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        json data = document;  // the page's argument, parsed by the bridge
        state.ResumeTiming();
        StorageResponse response = save_storage_data(storage, std::move(data));
        if (!response.success) {
            state.SkipWithError(response.error.c_str());
        }
    }
}

void BM_SaveHeartbeat(benchmark::State& state) {
    BenchFolder folder;
    StorageState storage(folder.path(), DataFolderKind::primary);
    warm_up(storage, state.range(0));
    std::int64_t beat = 0;
    for (auto _ : state) {
        StorageResponse response = save_storage_data(storage, heartbeat(++beat));
        if (!response.success) {
            state.SkipWithError(response.error.c_str());
        }
    }
}

// What the bridge adds to every storage answer: the reply text.
void BM_ResponseText(benchmark::State& state) {
    BenchFolder folder;
    StorageState storage(folder.path(), DataFolderKind::primary);
    warm_up(storage, state.range(0));
    StorageResponse response = get_storage_data(storage);
    for (auto _ : state) {
        benchmark::DoNotOptimize(storage_response_text(response));
    }
}

void BM_LoadFromCache(benchmark::State& state) {
    BenchFolder folder;
    StorageState storage(folder.path(), DataFolderKind::primary);
    warm_up(storage, state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(get_storage_data(storage));
    }
}

void BM_LoadFromDisk(benchmark::State& state) {
    BenchFolder folder;
    {
        StorageState storage(folder.path(), DataFolderKind::primary);
        warm_up(storage, state.range(0));
    }
    for (auto _ : state) {
        StorageState storage(folder.path(), DataFolderKind::primary);
        StorageResponse response = get_storage_data(storage);
        if (!response.success) {
            state.SkipWithError(response.error.c_str());
        }
    }
}

// What start-up costs the host at a long history, phase by phase: a new run
// reads the data file, checks it and answers the page's first load with the
// text that crosses to the page. The heap the answered state keeps (its cache)
// and what the process holds besides are counted after the answer is gone.
void BM_ColdLoadAndAnswer(benchmark::State& state) {
    BenchFolder folder;
    {
        StorageState storage(folder.path(), DataFolderKind::primary);
        warm_up(storage, state.range(0));
    }
    double kept_mib = 0;
    double answer_mib = 0;
    for (auto _ : state) {
        StorageState storage(folder.path(), DataFolderKind::primary);
        std::string envelope =
            quillmet::shell::success_envelope(storage_response_text(get_storage_data(storage)));
        answer_mib = static_cast<double>(envelope.size()) / (1 << 20);
        benchmark::DoNotOptimize(envelope);
        state.PauseTiming();
        envelope = std::string();
        ::malloc_trim(0);
        kept_mib = static_cast<double>(::mallinfo2().uordblks) / (1 << 20);
        state.ResumeTiming();
    }
    state.counters["answer_MiB"] = answer_mib;
    state.counters["heap_in_use_MiB"] = kept_mib;
}

// The cold load's phases one by one, on the data file of a long history.
class LoadPhases {
  public:
    explicit LoadPhases(std::int64_t sessions) {
        StorageState storage(m_folder.path(), DataFolderKind::primary);
        warm_up(storage, sessions);
    }
    std::filesystem::path file() const { return m_folder.path() / data_file_name; }
    std::string bytes() const {
        return read_data_bytes(quillmet::files::system_file_operations(), file())->bytes;
    }

  private:
    BenchFolder m_folder;
};

void BM_PhaseRead(benchmark::State& state) {
    LoadPhases phases(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(phases.bytes());
    }
}

void BM_PhaseUtf8(benchmark::State& state) {
    const std::string bytes = LoadPhases(state.range(0)).bytes();
    for (auto _ : state) {
        benchmark::DoNotOptimize(is_valid_utf8(bytes));
    }
}

void BM_PhaseMemberTexts(benchmark::State& state) {
    const std::string bytes = LoadPhases(state.range(0)).bytes();
    for (auto _ : state) {
        benchmark::DoNotOptimize(read_member_texts(bytes));
    }
}

void BM_PhaseNormalize(benchmark::State& state) {
    const StoredDocument read = *StoredDocument::read(LoadPhases(state.range(0)).bytes());
    for (auto _ : state) {
        StoredDocument document = read;
        document.normalize();
        benchmark::DoNotOptimize(document);
    }
}

void BM_PhaseAnswerText(benchmark::State& state) {
    LoadPhases phases(state.range(0));
    StorageState storage(phases.file().parent_path(), DataFolderKind::primary);
    StorageResponse response = get_storage_data(storage);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            quillmet::shell::success_envelope(storage_response_text(response)));
    }
}

void BM_PhaseFileText(benchmark::State& state) {
    const StoredDocument read = *StoredDocument::read(LoadPhases(state.range(0)).bytes());
    for (auto _ : state) {
        benchmark::DoNotOptimize(read.pretty());
    }
}

// One change of the sessions list as the page makes it, and the save that
// carries it: a session added in front (a phase's end, a session added in
// the calendar), one edited (a note), one removed. The host's part is timed
// from the message's text on: the bridge's parse, the command's reading of
// its arguments, the save with its write, the answer's text. Making the
// message (the page's work) is not. With no sessions, the edit and the
// removal work on a list of one.
enum class ChangeKind { add_in_front = 0, edit_one = 1, remove_one = 2 };

std::string dump_compact(const json& value) {
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// The sessions as the page holds them, newest first, each as its text.
class PageSessions {
  public:
    explicit PageSessions(std::int64_t count) {
        for (std::int64_t i = 0; i < count; ++i) {
            m_texts.push_back(dump_compact(session(i)));
        }
    }
    std::size_t size() const { return m_texts.size(); }
    // The position the change touches, and the record it puts there (null
    // for a removal). A removal from an empty list first adds a session,
    // as a change of its own.
    std::pair<std::size_t, json> change(ChangeKind kind) {
        ++m_changes;
        const std::size_t at = std::min<std::size_t>(5, m_texts.empty() ? 0 : m_texts.size() - 1);
        switch (kind) {
            case ChangeKind::add_in_front: {
                json added = session(10'000'000 + m_changes);
                m_texts.push_front(dump_compact(added));
                return {0, std::move(added)};
            }
            case ChangeKind::edit_one: {
                json edited = json::parse(m_texts[at]);
                edited["note"] = "Nota cambiada " + std::to_string(m_changes);
                m_texts[at] = dump_compact(edited);
                return {at, std::move(edited)};
            }
            case ChangeKind::remove_one:
                m_texts.erase(m_texts.begin() + static_cast<std::ptrdiff_t>(at));
                return {at, nullptr};
        }
        return {0, nullptr};
    }
    // The save of the whole list, as the page sends it when a change cannot
    // travel alone.
    std::string whole_message() const {
        std::string text = R"({"cmd":"save_storage_data","args":{"data":{"sessions":[)";
        for (std::size_t i = 0; i < m_texts.size(); ++i) {
            if (i > 0) text += ',';
            text += m_texts[i];
        }
        text += R"(]},"includeData":false}})";
        return text;
    }

  private:
    std::deque<std::string> m_texts;
    std::int64_t m_changes = 0;
};

// The host's part of one save message: what the bridge and the command do
// before the storage (the parse, the arguments' reading), then the save and
// its answer's text.
std::string host_save(StorageState& storage, const std::string& message, bool with_changes) {
    auto request = quillmet::shell::read_bridge_message(message);
    if (!request) {
        throw std::runtime_error(request.error().message);
    }
    quillmet::CommandBody body = std::move(request->args);
    quillmet::ArgumentReader arguments("save_storage_data", body);
    auto data = arguments.any("data");
    if (!data) {
        throw std::runtime_error(data.error().message);
    }
    if (!with_changes) {
        return storage_response_text(
            save_storage_data(storage, std::move(*data), SaveAnswer::without_document));
    }
    auto changes = arguments.optional_list_changes("changes");
    auto revisions = arguments.optional_revisions("revisions");
    if (!changes || !revisions) {
        throw std::runtime_error("unreadable changes");
    }
    return storage_response_text(save_storage_request(
        storage, SaveRequest{std::move(*data), std::move(*revisions), std::move(*changes)},
        SaveAnswer::without_document));
}

// A save of one step of the sessions list: `removed` left out, then
// `added` put in (a null record: none).
std::string changes_message(const std::string& base, const std::string& revision,
                            std::optional<std::size_t> removed,
                            std::optional<std::pair<std::size_t, json>> added) {
    json step = {{"removed", json::array()}, {"added", json::array()}};
    if (removed) step["removed"].push_back(*removed);
    if (added) step["added"].push_back({added->first, added->second});
    return dump_compact(
        {{"cmd", "save_storage_data"},
         {"args",
          {{"data", json::object()},
           {"includeData", false},
           {"changes",
            {{"sessions", {{"base", base}, {"revision", revision}, {"steps", {step}}}}}}}}});
}

void prepare_change_bench(benchmark::State& state, BenchFolder& folder, StorageState& storage,
                          PageSessions& page) {
    const std::int64_t count = state.range(0);
    const auto kind = static_cast<ChangeKind>(state.range(1));
    json document = page_document(count);
    if (count == 0 && kind != ChangeKind::add_in_front) {
        document["sessions"].push_back(session(0));
        page = PageSessions(1);
    }
    if (!save_storage_data(storage, std::move(document)).success) {
        throw std::runtime_error("storage set-up failed");
    }
    (void)folder;
}

// The list travels whole (as every change did before changes travelled).
void BM_ChangeSentWhole(benchmark::State& state) {
    BenchFolder folder;
    StorageState storage(folder.path(), DataFolderKind::primary);
    PageSessions page(state.range(0));
    prepare_change_bench(state, folder, storage, page);
    const auto kind = static_cast<ChangeKind>(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        if (kind == ChangeKind::remove_one && page.size() == 0) {
            (void)page.change(ChangeKind::add_in_front);
        }
        (void)page.change(kind);
        const std::string message = page.whole_message();
        state.ResumeTiming();
        benchmark::DoNotOptimize(host_save(storage, message, false));
    }
}

// The change travels as its step.
void BM_ChangeSentAsSteps(benchmark::State& state) {
    BenchFolder folder;
    StorageState storage(folder.path(), DataFolderKind::primary);
    PageSessions page(state.range(0));
    prepare_change_bench(state, folder, storage, page);
    const auto kind = static_cast<ChangeKind>(state.range(1));
    std::string revision = get_storage_data(storage).revisions.at("sessions");
    std::int64_t saves = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::string message;
        auto next = [&] { return "pbench-" + std::to_string(++saves); };
        if (kind == ChangeKind::remove_one && page.size() == 0) {
            auto [at, record] = page.change(ChangeKind::add_in_front);
            const std::string added = next();
            (void)host_save(
                storage,
                changes_message(revision, added, std::nullopt, std::pair(at, std::move(record))),
                true);
            revision = added;
        }
        auto [at, record] = page.change(kind);
        const std::string following = next();
        switch (kind) {
            case ChangeKind::add_in_front:
                message = changes_message(revision, following, std::nullopt,
                                          std::pair(at, std::move(record)));
                break;
            case ChangeKind::edit_one:
                message =
                    changes_message(revision, following, at, std::pair(at, std::move(record)));
                break;
            case ChangeKind::remove_one:
                message = changes_message(revision, following, at, std::nullopt);
                break;
        }
        revision = following;
        state.ResumeTiming();
        std::string answer = host_save(storage, message, true);
        if (answer.find("\"success\":true") == std::string::npos) {
            state.SkipWithError(answer.c_str());
            return;
        }
    }
}

void BM_ChangeWriteFloor(benchmark::State& state) {
    BenchFolder folder;
    json document = document_with_sessions(state.range(0));
    const std::string bytes = StoredDocument::from_value(document).pretty();
    document = json();
    for (auto _ : state) {
        write_and_sync(folder.path() / "data", bytes);
        state.PauseTiming();
        std::filesystem::remove(folder.path() / "data");
        state.ResumeTiming();
    }
    state.counters["file_MiB"] = static_cast<double>(bytes.size()) / (1 << 20);
}

// The target: a change of one session at 100,000 replaces the data file
// within twice the floor, the same bytes written and flushed as a new file.
// The two alternate within one run, so the disk's drift from minute to
// minute reaches both alike; the figures are the medians of each.
constexpr double change_target_over_floor = 2.0;

void BM_ChangeAgainstFloor(benchmark::State& state) {
    BenchFolder folder;
    StorageState storage(folder.path(), DataFolderKind::primary);
    PageSessions page(state.range(0));
    prepare_change_bench(state, folder, storage, page);
    std::string revision = get_storage_data(storage).revisions.at("sessions");
    const std::filesystem::path floor_file = folder.path() / "floor";
    std::vector<double> change_ms;
    std::vector<double> floor_ms;
    auto since = [](std::chrono::steady_clock::time_point start) {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    };
    for (auto _ : state) {
        auto [at, record] = page.change(ChangeKind::edit_one);
        const std::string following = "pfloor-" + std::to_string(change_ms.size());
        const std::string message =
            changes_message(revision, following, at, std::pair(at, std::move(record)));
        revision = following;
        const auto saved = std::chrono::steady_clock::now();
        const std::string answer = host_save(storage, message, true);
        change_ms.push_back(since(saved));
        if (answer.find("\"success\":true") == std::string::npos) {
            state.SkipWithError(answer.c_str());
            return;
        }
        std::string bytes;
        if (std::ifstream file{folder.path() / data_file_name, std::ios::binary}) {
            bytes.assign(std::istreambuf_iterator<char>(file), {});
        }
        const auto written = std::chrono::steady_clock::now();
        write_and_sync(floor_file, bytes);
        floor_ms.push_back(since(written));
        std::filesystem::remove(floor_file);
        state.SetIterationTime(change_ms.back() / 1000);
    }
    auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0.0 : values[values.size() / 2];
    };
    const double change = median(change_ms);
    const double floor = median(floor_ms);
    state.counters["change_ms"] = change;
    state.counters["floor_ms"] = floor;
    state.counters["over_floor"] = floor > 0 ? change / floor : 0;
    state.counters["target"] = change_target_over_floor;
    state.counters["met"] = floor > 0 && change / floor <= change_target_over_floor ? 1 : 0;
}

// How a change of many new sessions goes: as one change of one step each
// (shape 1), as one change of a single step that puts them all in (shape 2,
// the floor: the new records' own texts), or as a change per step (shape 0),
// which is what each step cost when every step built its own list. The
// change of a long outage, on the disk thread under the storage lock. Only
// the apply is timed; the write that follows is the same for any change.
void BM_ApplySteps(benchmark::State& state) {
    const std::int64_t count = state.range(0);
    const std::int64_t steps = state.range(1);
    const std::int64_t shape = state.range(2);
    const StoredDocument document = StoredDocument::from_value(page_document(count));
    std::vector<ListChange> changes(shape == 0 ? static_cast<std::size_t>(steps) : 1);
    for (std::int64_t n = 0; n < steps; ++n) {
        ListChange& change = changes[shape == 0 ? static_cast<std::size_t>(n) : 0];
        change.revision = "p0-" + std::to_string(n + 1);
        if (shape == 2) {
            if (change.steps.empty()) {
                change.steps.emplace_back();
            }
            change.steps[0].added.emplace_back(n, session(10'000'000 + n));
        } else {
            change.steps.push_back(ListStep{{}, {{0, session(10'000'000 + n)}}});
        }
    }
    for (auto _ : state) {
        state.PauseTiming();
        StoredDocument changed = document;  // shares every record
        state.ResumeTiming();
        for (const ListChange& change : changes) {
            if (!changed.apply("sessions", change)) {
                state.SkipWithError("a step did not fit");
            }
        }
        benchmark::DoNotOptimize(changed);
        state.PauseTiming();
        { StoredDocument released = std::move(changed); }
        state.ResumeTiming();
    }
}

std::int64_t resident_bytes() {
    std::ifstream statm("/proc/self/statm");
    std::int64_t size = 0;
    std::int64_t resident = 0;
    statm >> size >> resident;
    return resident * ::sysconf(_SC_PAGESIZE);
}

// What the host holds of a long history after a start (the data file read
// and answered) and five saves of one change each, against the data file's
// size. Heap in use counts the allocator's live blocks; resident growth is
// what the process took from the system since before the start, freed
// blocks the allocator keeps included. Nothing of the page's side is alive
// when they are read.
void held_memory_after_five_saves(benchmark::State& state, bool with_changes) {
    BenchFolder folder;
    {
        StorageState storage(folder.path(), DataFolderKind::primary);
        warm_up(storage, state.range(0));
    }
    ::malloc_trim(0);
    const double mib = 1 << 20;
    for (auto _ : state) {
        const std::int64_t resident_before = resident_bytes();
        const std::size_t heap_before = ::mallinfo2().uordblks;
        StorageState storage(folder.path(), DataFolderKind::primary);
        StorageResponse loaded = get_storage_data(storage);
        std::string revision =
            loaded.revisions.contains("sessions") ? loaded.revisions.at("sessions") : std::string();
        (void)quillmet::shell::success_envelope(storage_response_text(loaded));
        loaded = StorageResponse();
        ::malloc_trim(0);  // as the host does once its first answer is out
        state.counters["resident_after_load_MiB"] =
            static_cast<double>(resident_bytes() - resident_before) / mib;
        std::vector<double> resident_after_each;
        for (int save = 0; save < 5; ++save) {
            bool saved = false;
            {
                // The page's side goes before the host's part starts, its
                // message once the save is answered.
                const std::string message = [&] {
                    if (!with_changes) {
                        PageSessions page(state.range(0));
                        for (int added = 0; added <= save; ++added) {
                            (void)page.change(ChangeKind::add_in_front);
                        }
                        return page.whole_message();
                    }
                    const std::string next = "pbench-" + std::to_string(save + 1);
                    std::string text =
                        changes_message(revision, next, std::nullopt,
                                        std::pair(std::size_t{0}, session(20'000'000 + save)));
                    revision = next;
                    return text;
                }();
                saved = host_save(storage, message, with_changes).find("\"success\":true") !=
                        std::string::npos;
            }
            if (!saved) {
                state.SkipWithError("a save failed");
                return;
            }
            resident_after_each.push_back(static_cast<double>(resident_bytes() - resident_before) /
                                          mib);
        }
        const std::filesystem::path data = folder.path() / data_file_name;
        state.counters["file_MiB"] = static_cast<double>(std::filesystem::file_size(data)) / mib;
        state.counters["heap_in_use_MiB"] =
            static_cast<double>(::mallinfo2().uordblks - heap_before) / mib;
        state.counters["resident_growth_MiB"] = resident_after_each.back();
        state.counters["resident_after_first_save_MiB"] = resident_after_each.front();
        ::malloc_trim(0);
        state.counters["resident_trimmed_MiB"] =
            static_cast<double>(resident_bytes() - resident_before) / mib;
    }
}

void BM_HeldMemoryAfterFiveWholeSaves(benchmark::State& state) {
    held_memory_after_five_saves(state, false);
}

void BM_HeldMemoryAfterFiveChanges(benchmark::State& state) {
    held_memory_after_five_saves(state, true);
}

#define QUILLMET_SESSION_COUNTS Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)

BENCHMARK(BM_WriteFloor)->QUILLMET_SESSION_COUNTS;
BENCHMARK(BM_SaveWhole)->QUILLMET_SESSION_COUNTS;
BENCHMARK(BM_SaveHeartbeat)->QUILLMET_SESSION_COUNTS;
BENCHMARK(BM_ResponseText)->QUILLMET_SESSION_COUNTS;
BENCHMARK(BM_LoadFromCache)->QUILLMET_SESSION_COUNTS;
BENCHMARK(BM_LoadFromDisk)->QUILLMET_SESSION_COUNTS;
BENCHMARK(BM_ColdLoadAndAnswer)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhaseRead)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhaseUtf8)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhaseMemberTexts)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhaseNormalize)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhaseAnswerText)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhaseFileText)->Arg(100000)->Unit(benchmark::kMillisecond);

#define QUILLMET_CHANGE_CASES                           \
    ArgsProduct({{0, 10000, 25000, 100000}, {0, 1, 2}}) \
        ->ArgNames({"sessions", "change"})              \
        ->Unit(benchmark::kMillisecond)
BENCHMARK(BM_ChangeSentWhole)->QUILLMET_CHANGE_CASES;
BENCHMARK(BM_ChangeSentAsSteps)->QUILLMET_CHANGE_CASES;
BENCHMARK(BM_ChangeWriteFloor)
    ->Arg(0)
    ->Arg(10000)
    ->Arg(25000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangeAgainstFloor)
    ->Arg(100000)
    ->Iterations(15)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplySteps)
    ->Args({100000, 1, 1})
    ->Args({100000, 5000, 1})
    ->Args({100000, 5000, 2})
    ->Args({100000, 5000, 0})
    ->ArgNames({"sessions", "steps", "shape"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeldMemoryAfterFiveWholeSaves)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeldMemoryAfterFiveChanges)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
