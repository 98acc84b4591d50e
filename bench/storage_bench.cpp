// Cost of the storage commands against the floor that no implementation can
// go below: writing the same bytes of data file and backup with write + fsync.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <malloc.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "shell/bridge.hpp"
#include "storage/data_file.hpp"
#include "storage/document.hpp"
#include "storage/json_reader.hpp"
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

// A document shaped like a long-used one: N sessions with notes,
// distractions and ratings, a few dozen tasks and projects.
json document_with_sessions(std::int64_t count) {
    json document = default_storage_data();
    json& sessions = document["sessions"];
    for (std::int64_t i = 0; i < count; ++i) {
        std::string stamp = "2025-03-" + std::to_string(10 + i % 18) +
                            "T09:" + std::to_string(10 + i % 50) + ":00.000Z";
        sessions.push_back(
            {{"id", "sess_17000000" + std::to_string(i) + "_k3j9a"},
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
             {"focusRating", 4u}});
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

}  // namespace

BENCHMARK_MAIN();
