/*
 * Builds the set of running process names from a /proc-style tree. Each all-digit folder is read
 * into a ProcessRecord (exe link, cmdline, comm). process_candidate_names turns that record into
 * at most three normalised names, and the set merges the same name across processes. A read that
 * fails leaves its field empty, and empty normalised names are dropped, so one unreadable process
 * adds less but never stops the scan.
 */
#include "lib/process_scan.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "lib/blocker_monitor.hpp"

namespace quillmet {
namespace {

// An empty name is refused explicitly, because all_of is true on an empty range; entries such as
// self are skipped because they contain letters.
bool is_process_folder(std::string_view name) {
    return !name.empty() && std::ranges::all_of(name, [](char c) { return c >= '0' && c <= '9'; });
}

// Reads at most 64 KiB in one call; gcount then trims the buffer to what was actually read, so a
// short file gives its exact bytes and a file that cannot be opened gives an empty string.
std::string read_small_file(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        return {};
    }
    std::string content;
    // These files are a few bytes to a few kilobytes; cap what is read anyway.
    constexpr std::size_t limit = 64 * 1024;
    content.resize(limit);
    stream.read(content.data(), static_cast<std::streamsize>(limit));
    content.resize(static_cast<std::size_t>(stream.gcount()));
    return content;
}

// A linear search is enough for at most three names, and it keeps them in first-seen order.
void add_candidate(std::vector<std::string>& names, std::string_view raw) {
    std::string name = normalize_process_name(raw);
    if (!name.empty() && std::ranges::find(names, name) == names.end()) {
        names.push_back(std::move(name));
    }
}

}  // namespace

std::vector<std::string> process_candidate_names(const ProcessRecord& record) {
    std::vector<std::string> names;

    std::string_view executable = record.executable_link;
    // The kernel marks a replaced or removed executable this way.
    constexpr std::string_view deleted_mark = " (deleted)";
    if (executable.ends_with(deleted_mark)) {
        executable.remove_suffix(deleted_mark.size());
    }
    add_candidate(names, executable);

    std::string_view command_line = record.command_line;
    // When no NUL is present, find returns npos and substr keeps the whole string as the first
    // argument.
    add_candidate(names, command_line.substr(0, command_line.find('\0')));

    std::string_view command_name = record.command_name;
    // Only a single trailing newline is removed.
    if (command_name.ends_with('\n')) {
        command_name.remove_suffix(1);
    }
    add_candidate(names, command_name);
    return names;
}

std::set<std::string> list_running_processes(const std::filesystem::path& proc_root) {
    std::set<std::string> running;
    std::error_code error;
    std::filesystem::directory_iterator entries(proc_root, error);
    if (error) {
        return running;
    }
    // increment reports through `error` instead of throwing; a failed step ends the loop, and the
    // names gathered so far are still returned.
    for (auto entry = entries; entry != std::filesystem::directory_iterator();
         entry.increment(error)) {
        if (error) {
            break;
        }
        const std::filesystem::path& folder = entry->path();
        if (!is_process_folder(folder.filename().native())) {
            continue;
        }
        ProcessRecord record;
        std::error_code link_error;
        // A failed read_symlink returns an empty path, so executable_link stays empty and
        // link_error is not looked at again.
        record.executable_link = std::filesystem::read_symlink(folder / "exe", link_error).string();
        record.command_line = read_small_file(folder / "cmdline");
        record.command_name = read_small_file(folder / "comm");
        for (std::string& name : process_candidate_names(record)) {
            running.insert(std::move(name));
        }
    }
    return running;
}

}  // namespace quillmet
