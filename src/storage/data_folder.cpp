#include "storage/data_folder.hpp"

#include <pwd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/system_error_text.hpp"
#include "files/atomic_write.hpp"
#include "storage/data_file.hpp"
#include "storage/timer_file.hpp"

namespace quillmet::storage {

using files::create_unique_file;
using files::CreatedFile;
using files::exists;
using files::SystemResult;
using files::write_new_file;

namespace {

bool holds_data_file(FileOperations& files, const std::filesystem::path& folder) {
    return exists(files, folder / data_file_name);
}

bool holds_document(FileOperations& files, const std::filesystem::path& folder) {
    return holds_data_file(files, folder) || exists(files, folder / backup_file_name);
}

// Limits of the process or the system (descriptors, memory), not of the
// folder: like a full disk they pass by themselves.
bool passes_by_itself(int error) { return error == EMFILE || error == ENFILE || error == ENOMEM; }

// Whether a folder that failed its write test is used all the same: the
// user's data file is in it and what failed will pass once there is room,
// so the load reads it and the saves say why they fail until then.
bool kept_without_room(FileOperations& files, const std::filesystem::path& folder, int error) {
    return (write_failure_of(error) == WriteFailure::no_room || passes_by_itself(error)) &&
           holds_data_file(files, folder);
}

struct CopyOutcome {
    // The file the copy began from; empty when nothing beside the
    // executable could be read.
    std::optional<std::filesystem::path> copied_from;
    std::optional<std::string> error;
    // The file beside the executable that could not be read, when that is
    // what stopped the copy.
    std::optional<std::filesystem::path> unreadable;
};

// Makes `to`/`name` hold `bytes`, or nothing when there are none. What a
// copy cut short left there, or the folder's own file, is taken only when it
// holds those very bytes; otherwise a timer file goes (it means nothing beside
// another data file, and an older one could name this one) and a backup is
// kept aside (it may be the only copy of a history). Answers whether a file
// was written.
SystemResult<bool> place_copy(FileOperations& files, const std::filesystem::path& to,
                              std::string_view name, std::size_t limit,
                              const std::optional<std::string>& bytes) {
    const std::filesystem::path path = to / name;
    if (exists(files, path)) {
        SystemResult<std::string> there = files.read_file(path, limit);
        if (bytes && there && *there == *bytes) {
            return false;
        }
        SystemResult<void> cleared = name == timer_file_name
                                         ? files.remove_file(path)
                                         : set_aside(files, to, name, "quillmet.bak-");
        if (!cleared) {
            return std::unexpected(cleared.error());
        }
    }
    if (!bytes) {
        return false;
    }
    if (SystemResult<void> written = write_new_file(files, path, *bytes); !written) {
        return std::unexpected(written.error());
    }
    return true;
}

// Copies the running timer's file, the backup and the data file found in
// `from` into `to`, byte for byte, so the load there sees what it would
// have seen beside the executable (a data file that does not read valid
// still falls back to the backup; the timer file holds the digest of the
// data file's bytes, which the copy shares), and nothing else: what a copy cut short
// or the folder itself holds under those names gives way (`place_copy`).
// A file that is there but cannot be read (another owner's, a failing
// disk) stops the copy: starting from part of the document, or from none,
// would put in the user's folder a document that stops every later copy.
// The data file goes last: once it is there the copy is whole, and a start
// cut short before it copies again. When any write fails, what this copy
// made is removed again, so the folder beside the executable stays the
// one shown.
CopyOutcome copy_document(FileOperations& files, const std::filesystem::path& from,
                          const std::filesystem::path& to) {
    CopyOutcome outcome;
    std::vector<std::filesystem::path> made;
    auto undo = [&](CopyOutcome failed) {
        for (const std::filesystem::path& path : made) {
            (void)files.remove_file(path);
        }
        return failed;
    };
    for (std::string_view name : std::array{timer_file_name, backup_file_name, data_file_name}) {
        const std::size_t limit =
            name == timer_file_name ? max_timer_file_size : max_data_file_size;
        SystemResult<std::string> read = files.read_file(from / name, limit);
        // Nothing there, or a folder in its place, which the load beside the
        // executable would pass over just the same.
        const bool absent = !read && (read.error() == ENOENT || read.error() == EISDIR);
        if (!read && !absent) {
            return undo(CopyOutcome{std::nullopt, system_error_text(read.error()), from / name});
        }
        std::optional<std::string> bytes;
        if (read) {
            bytes = std::move(*read);
        }
        SystemResult<bool> placed = place_copy(files, to, name, limit, bytes);
        if (!placed) {
            return undo(CopyOutcome{std::nullopt, system_error_text(placed.error()), std::nullopt});
        }
        if (*placed) {
            made.push_back(to / name);
        }
        if (bytes && name != timer_file_name) {
            outcome.copied_from = from / name;
        }
    }
    return outcome;
}

const char* mode_name(DataFolderMode mode) {
    switch (mode) {
        case DataFolderMode::fallback:
            return "fallback";
        case DataFolderMode::installed:
            return "installed";
        case DataFolderMode::portable:
        default:
            return "portable";
    }
}

const char* reason_name(WriteFailure failure) {
    switch (failure) {
        case WriteFailure::no_room:
            return "noRoom";
        case WriteFailure::denied:
            return "denied";
        case WriteFailure::read_only:
            return "readOnly";
        case WriteFailure::unwritable:
        default:
            return "unwritable";
    }
}

Result<DataFolderChoice> choose_installed(FileOperations& files, const DataFolderPlan& plan) {
    DataFolderNote note;
    note.mode = DataFolderMode::installed;
    SystemResult<void> probed = probe_folder(files, plan.user_folder);
    if (!probed && !kept_without_room(files, plan.user_folder, probed.error())) {
        return fail(system_error_text(probed.error()));
    }
    return DataFolderChoice{plan.user_folder, note};
}

Result<DataFolderChoice> choose_portable(FileOperations& files, const DataFolderPlan& plan) {
    const std::filesystem::path& primary = *plan.beside_executable;
    SystemResult<void> primary_probe = probe_folder(files, primary);
    if (primary_probe) {
        return DataFolderChoice{primary, {}};
    }
    DataFolderNote note;
    note.primary_failure = write_failure_of(primary_probe.error());
    if (kept_without_room(files, primary, primary_probe.error())) {
        return DataFolderChoice{primary, note};
    }

    // The user's document beside the executable is shown from there when the
    // user's folder cannot take it; without one, the user's folder must do.
    const bool document_beside = holds_document(files, primary);
    auto kept_beside = [&](std::string error,
                           std::optional<std::filesystem::path> unreadable = std::nullopt) {
        DataFolderNote kept;
        kept.primary_failure = note.primary_failure;
        kept.copy_error = std::move(error);
        kept.unreadable = std::move(unreadable);
        return DataFolderChoice{primary, std::move(kept)};
    };

    const std::filesystem::path& user = plan.user_folder;
    SystemResult<void> user_probe = probe_folder(files, user);
    if (!user_probe && !kept_without_room(files, user, user_probe.error())) {
        if (document_beside) {
            return kept_beside(system_error_text(user_probe.error()));
        }
        return fail(system_error_text(user_probe.error()));
    }
    note.mode = DataFolderMode::fallback;
    DataFolderChoice choice{user, note};
    if (document_beside && !holds_data_file(files, user)) {
        CopyOutcome copied = copy_document(files, primary, user);
        if (copied.error) {
            return kept_beside(std::move(*copied.error), std::move(copied.unreadable));
        }
        choice.note.copied_from = std::move(copied.copied_from);
    }
    return choice;
}

}  // namespace

SystemResult<void> probe_folder(FileOperations& files, const std::filesystem::path& folder) {
    if (SystemResult<void> created = files.create_directories(folder); !created) {
        return created;
    }
    SystemResult<CreatedFile> probe =
        create_unique_file(files, folder, files::TemporaryKind::probe, 0600);
    if (!probe) {
        return std::unexpected(probe.error());
    }
    constexpr std::string_view probe_text = "test";
    SystemResult<void> written = files.write_all(probe->descriptor, std::span(&probe_text, 1));
    SystemResult<void> closed = files.close(probe->descriptor);
    if (written && !closed) {
        written = closed;
    }
    SystemResult<void> removed = files.remove_file(probe->path);
    if (!written) {
        return written;
    }
    return removed;
}

Result<void> check_folder_writable(FileOperations& files, const std::filesystem::path& folder) {
    if (SystemResult<void> probed = probe_folder(files, folder); !probed) {
        return fail(system_error_text(probed.error()));
    }
    return {};
}

WriteFailure write_failure_of(int error_number) {
    switch (error_number) {
        case ENOSPC:
        case EDQUOT:
            return WriteFailure::no_room;
        case EACCES:
        case EPERM:
            return WriteFailure::denied;
        case EROFS:
            return WriteFailure::read_only;
        default:
            return WriteFailure::unwritable;
    }
}

std::filesystem::path primary_data_folder(const std::filesystem::path& executable_folder) {
    return executable_folder / "data";
}

Result<std::filesystem::path> user_data_home(std::optional<std::string_view> xdg_data_home,
                                             std::optional<std::string_view> home) {
    if (xdg_data_home && !xdg_data_home->empty() && xdg_data_home->front() == '/') {
        return std::filesystem::path(*xdg_data_home);
    }
    if (home && !home->empty()) {
        return std::filesystem::path(*home) / ".local" / "share";
    }
    return fail(std::string(no_home_folder_text));
}

Result<std::filesystem::path> user_data_home_from_environment() {
    std::optional<std::string_view> xdg_data_home;
    if (const char* value = std::getenv("XDG_DATA_HOME")) {
        xdg_data_home = value;
    }
    std::optional<std::string> home;
    if (const char* value = std::getenv("HOME"); value && value[0] == '/') {
        home = value;
    } else {
        long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
        std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
        struct passwd entry {};
        struct passwd* found = nullptr;
        if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
            found->pw_dir && found->pw_dir[0] == '/') {
            home = found->pw_dir;
        }
    }
    return user_data_home(xdg_data_home, home ? std::optional<std::string_view>(*home)
                                              : std::optional<std::string_view>());
}

Result<std::filesystem::path> fallback_data_folder(std::optional<std::string_view> xdg_data_home,
                                                   std::optional<std::string_view> home) {
    Result<std::filesystem::path> base = user_data_home(xdg_data_home, home);
    if (!base) {
        return base;
    }
    return *base / application_identifier / "data";
}

std::string data_folder_note_json(const DataFolderNote& note) {
    nlohmann::ordered_json value = nlohmann::ordered_json::object();
    value["mode"] = mode_name(note.mode);
    if (note.primary_failure) {
        value["reason"] = reason_name(*note.primary_failure);
    }
    if (note.copied_from) {
        value["copiedFrom"] = note.copied_from->string();
    }
    if (note.copy_error) {
        value["copyError"] = *note.copy_error;
    }
    if (note.unreadable) {
        value["unreadable"] = note.unreadable->string();
    }
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

Result<DataFolderChoice> choose_data_folder(FileOperations& files, const DataFolderPlan& plan) {
    if (!plan.beside_executable) {
        return choose_installed(files, plan);
    }
    return choose_portable(files, plan);
}

}  // namespace quillmet::storage
