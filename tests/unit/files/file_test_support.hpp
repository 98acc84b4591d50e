/*
 * Test helpers for file-handling code: a temporary folder that removes itself, whole-file text
 * read and write, a sorted folder listing, and a FileOperations subclass that forwards each call
 * to the real base implementation after logging it and checking for an injected fault. Each
 * override goes through enter, which counts calls per Step, records a Call, runs the before hook,
 * and then consults the single Rule stored for that Step. Rules are set with fail_at or throw_at
 * before the call they target. A later rule for the same Step replaces the earlier one, while the
 * counts keep running from the first call.
 */
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "files/file_operations.hpp"

namespace quillmet::files::testing {

// A fresh folder under the system's temporary folder, removed with its
// content when the test ends.
class TemporaryFolder {
  public:
    TemporaryFolder() {
        // mkdtemp needs a writable buffer ending in six X characters, which it rewrites in place
        // with a unique suffix; converting the path to std::string gives that buffer through
        // data().
        std::string pattern = (std::filesystem::temp_directory_path() / "quillmet-files-XXXXXX");
        // mkdtemp returns null and sets errno on failure; throwing here means no TemporaryFolder
        // exists without a real folder behind it.
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        // pattern now holds the created folder's name, because mkdtemp rewrote the X characters.
        m_path = pattern;
    }
    // Copying is deleted so that only one object ever removes the folder; a copy's destructor
    // would delete it while the other still used it.
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    ~TemporaryFolder() {
        // The error_code overload of remove_all is used so that a failed removal cannot throw out
        // of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    const std::filesystem::path& path() const { return m_path; }

  private:
    std::filesystem::path m_path;
};

inline void write_text(const std::filesystem::path& path, const std::string& text) {
    // Binary mode keeps the bytes exactly as given, and trunc replaces any earlier content; the
    // stream flushes and closes when it leaves scope.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
}

inline std::string read_text(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    // Streaming rdbuf copies the whole file in one step, and binary mode means no newline
    // translation happens.
    content << file.rdbuf();
    return content.str();
}

// Names in a folder, sorted, so a test can say exactly what was left behind.
inline std::vector<std::string> folder_entries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    // directory_iterator lists a single level, skips . and .., returns entries in no set order,
    // and throws if the folder cannot be opened.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // Sorting makes the result independent of the order in which the file system returned the
    // entries.
    std::sort(names.begin(), names.end());
    return names;
}

// One value per overridden FileOperations method, used as the key for counts, rules and the call
// log.
enum class Step {
    read_file,
    status,
    read_link,
    create_directories,
    create_exclusive,
    write_all,
    set_mode,
    sync,
    close,
    rename,
    is_symbolic_link,
    folder_names,
    link,
    remove_file,
    sync_directory,
};

// The real file system with faults on demand: a chosen call of a chosen step
// fails with an errno value or throws, and every call is logged.
class FaultyFileOperations : public FileOperations {
  public:
    // One log entry per intercepted call, recorded before any fault is applied, so calls that fail
    // or throw appear in the log too.
    struct Call {
        Step step;
        std::string detail;  // the path(s) involved, or the descriptor
    };

    // Fails the `occurrence`-th call of `step` (counted from 1), or every
    // call from then on when `and_later` is set.
    void fail_at(Step step, int error, int occurrence = 1, bool and_later = false) {
        // Example: fail_at(Step::sync, EIO, 2) makes the second sync return EIO, while the first
        // and third reach the real file system.
        m_rules[step] = Rule{error, occurrence, and_later, false};
    }
    void throw_at(Step step, int occurrence = 1) {
        // A throwing rule carries error 0 and never covers later calls; the throw comes from
        // enter, before the real operation runs.
        m_rules[step] = Rule{0, occurrence, false, true};
    }
    // Runs before every call, after the fault check; a crash test stops the
    // process here.
    std::function<void(Step, const std::string&)> before;

    // Counts every call of the step, including those that failed or threw, because enter
    // increments the count before it checks the rule.
    int count(Step step) const {
        auto found = m_counts.find(step);
        return found == m_counts.end() ? 0 : found->second;
    }
    const std::vector<Call>& calls() const { return m_calls; }
    // Only the order of steps, for comparing against an expected sequence.
    std::vector<Step> steps() const {
        std::vector<Step> result;
        for (const Call& call : m_calls) {
            result.push_back(call.step);
        }
        return result;
    }

    SystemResult<std::string> read_file(const std::filesystem::path& path,
                                        std::size_t max_size) override {
        // A nonzero errno from enter becomes the unexpected result, and the real read is skipped.
        if (int error = enter(Step::read_file, path.string())) return std::unexpected(error);
        return FileOperations::read_file(path, max_size);
    }
    SystemResult<FileStatus> status(const std::filesystem::path& path) override {
        if (int error = enter(Step::status, path.string())) return std::unexpected(error);
        return FileOperations::status(path);
    }
    SystemResult<std::filesystem::path> read_link(const std::filesystem::path& path) override {
        if (int error = enter(Step::read_link, path.string())) return std::unexpected(error);
        return FileOperations::read_link(path);
    }
    SystemResult<void> create_directories(const std::filesystem::path& folder) override {
        if (int error = enter(Step::create_directories, folder.string())) {
            return std::unexpected(error);
        }
        return FileOperations::create_directories(folder);
    }
    SystemResult<int> create_exclusive(const std::filesystem::path& path, mode_t mode) override {
        if (int error = enter(Step::create_exclusive, path.string())) return std::unexpected(error);
        return FileOperations::create_exclusive(path, mode);
    }
    SystemResult<void> write_all(int descriptor,
                                 std::span<const std::string_view> pieces) override {
        // For calls that take a descriptor, the log detail is the descriptor number as text.
        if (int error = enter(Step::write_all, std::to_string(descriptor))) {
            return std::unexpected(error);
        }
        return FileOperations::write_all(descriptor, pieces);
    }
    SystemResult<void> set_mode(int descriptor, mode_t mode) override {
        if (int error = enter(Step::set_mode, std::to_string(descriptor))) {
            return std::unexpected(error);
        }
        return FileOperations::set_mode(descriptor, mode);
    }
    SystemResult<void> sync(int descriptor) override {
        if (int error = enter(Step::sync, std::to_string(descriptor)))
            return std::unexpected(error);
        return FileOperations::sync(descriptor);
    }
    SystemResult<void> close(int descriptor) override {
        // A failing close still closes, as the system's does.
        int error = enter(Step::close, std::to_string(descriptor));
        SystemResult<void> closed = FileOperations::close(descriptor);
        // The injected error takes precedence over whatever the real close returned.
        if (error) return std::unexpected(error);
        return closed;
    }
    SystemResult<void> rename(const std::filesystem::path& from,
                              const std::filesystem::path& to) override {
        // Rename and link log only the file names, as "from -> to", so that expected logs do not
        // depend on the temporary folder's path.
        if (int error =
                enter(Step::rename, from.filename().string() + " -> " + to.filename().string())) {
            return std::unexpected(error);
        }
        return FileOperations::rename(from, to);
    }
    SystemResult<bool> is_symbolic_link(const std::filesystem::path& path) override {
        if (int error = enter(Step::is_symbolic_link, path.string())) return std::unexpected(error);
        return FileOperations::is_symbolic_link(path);
    }
    SystemResult<std::vector<std::string>> folder_names(
        const std::filesystem::path& folder) override {
        if (int error = enter(Step::folder_names, folder.string())) return std::unexpected(error);
        return FileOperations::folder_names(folder);
    }
    SystemResult<void> link(const std::filesystem::path& existing,
                            const std::filesystem::path& link) override {
        if (int error = enter(Step::link,
                              existing.filename().string() + " -> " + link.filename().string())) {
            return std::unexpected(error);
        }
        return FileOperations::link(existing, link);
    }
    SystemResult<void> remove_file(const std::filesystem::path& path) override {
        // remove_file likewise logs only the file name.
        if (int error = enter(Step::remove_file, path.filename().string())) {
            return std::unexpected(error);
        }
        return FileOperations::remove_file(path);
    }
    SystemResult<void> sync_directory(const std::filesystem::path& folder) override {
        if (int error = enter(Step::sync_directory, folder.string())) return std::unexpected(error);
        return FileOperations::sync_directory(folder);
    }

  private:
    struct Rule {
        int error = 0;
        int occurrence = 1;
        bool and_later = false;
        bool throws = false;
    };

    // The shared entry point for every override: it returns 0 to let the real call proceed, or the
    // injected errno.
    int enter(Step step, std::string detail) {
        // The counter is kept per step and reaches 1 on the step's first call.
        int number = ++m_counts[step];
        m_calls.push_back({step, detail});
        // The hook runs before the rule is checked and before the real call, so a test stopping
        // here sees the call logged but not yet performed.
        if (before) {
            before(step, detail);
        }
        auto rule = m_rules.find(step);
        if (rule == m_rules.end()) {
            return 0;
        }
        // Example: occurrence 2 with and_later set hits calls 2, 3, 4 and onward; without
        // and_later it hits only call 2.
        bool hit = number == rule->second.occurrence ||
                   (rule->second.and_later && number > rule->second.occurrence);
        if (!hit) {
            return 0;
        }
        if (rule->second.throws) {
            throw std::runtime_error("fault injected by the test");
        }
        return rule->second.error;
    }

    std::map<Step, Rule> m_rules;
    std::map<Step, int> m_counts;
    std::vector<Call> m_calls;
};

}  // namespace quillmet::files::testing
