#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quillmet {

// What /proc tells about one process; a part that could not be read is empty.
struct ProcessRecord {
    std::string executable_link;  // target of `exe`
    std::string command_line;     // raw `cmdline`, arguments separated by NUL
    std::string command_name;     // raw `comm`
};

// Every name a user might know the process by, each normalised: the file
// name of its executable, of its first argument, and its short command name.
std::vector<std::string> process_candidate_names(const ProcessRecord& record);

// The normalised names of every running process under `proc_root`. Processes
// that vanish while they are read, or whose entries cannot be read, are
// skipped; a root that cannot be listed gives an empty set.
std::set<std::string> list_running_processes(const std::filesystem::path& proc_root = "/proc");

}  // namespace quillmet
