#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "files/file_operations.hpp"

namespace quillmet::storage {

using files::FileOperations;

inline constexpr std::string_view application_identifier = "app.quillmet.Quillmet";
inline constexpr std::string_view no_home_folder_text =
    "No se encontró la carpeta personal del usuario";

// The write test: creates the folder (and its parents), writes "test" to a new
// probe file ".quillmet-write-test-<stem>" and removes it. The first failure
// is returned as its errno value; no probe is left behind.
files::SystemResult<void> probe_folder(FileOperations& files, const std::filesystem::path& folder);

// The same with the failure as "<message> (os error N)".
Result<void> check_folder_writable(FileOperations& files, const std::filesystem::path& folder);

// Why a folder failed its write test, as far as choosing the data folder
// goes. Only `no_room` says nothing against the folder itself: it is
// writable again once there is space, so a folder that holds the user's
// document is kept rather than left for an empty one. The limits of the
// process or the system (EMFILE, ENFILE, ENOMEM) keep such a folder too,
// but are told as `unwritable`, since they are no lack of room.
enum class WriteFailure {
    // ENOSPC, EDQUOT.
    no_room,
    // EACCES, EPERM: the user may not write there.
    denied,
    // EROFS: read-only media or mount.
    read_only,
    // Every other reason: a file named `data` in the folder's place (ENOTDIR,
    // EEXIST), a failing disk (EIO), a path that cannot be used (ENAMETOOLONG,
    // ELOOP), and whatever else the system answers.
    unwritable,
};

WriteFailure write_failure_of(int error_number);

// `data` beside the program: a copy of the program in a writable folder
// carries its data with it.
std::filesystem::path primary_data_folder(const std::filesystem::path& executable_folder);

// The user's data home: `$XDG_DATA_HOME`, or `~/.local/share` when the
// variable is unset, empty or not an absolute path (as the base-directory
// rules ask). Without a home folder there is none.
Result<std::filesystem::path> user_data_home(std::optional<std::string_view> xdg_data_home,
                                             std::optional<std::string_view> home);

// The same from this process's environment, with the password database's
// home folder when HOME is unset or not an absolute path.
Result<std::filesystem::path> user_data_home_from_environment();

// `app.quillmet.Quillmet/data` in the user's data home.
Result<std::filesystem::path> fallback_data_folder(std::optional<std::string_view> xdg_data_home,
                                                   std::optional<std::string_view> home);

// Where the data of one start may live. A portable program tries the folder
// beside it first and falls back to the user's folder; an installed one has
// no folder beside it (it lives under /usr) and uses the user's folder from
// the start.
struct DataFolderPlan {
    std::optional<std::filesystem::path> beside_executable;
    std::filesystem::path user_folder;
};

enum class DataFolderMode { portable, fallback, installed };

// What the page is told about the folder chosen at this start.
struct DataFolderNote {
    DataFolderMode mode = DataFolderMode::portable;
    // Why the folder beside the executable is not written: for the fallback,
    // the reason it was left; for a portable folder, the reason its saves
    // will fail (it is kept because it holds the user's document).
    std::optional<WriteFailure> primary_failure;
    // The file beside the executable that the user's folder began from at
    // this start.
    std::optional<std::filesystem::path> copied_from;
    // Why the user's folder could not take the document beside the
    // executable, which is then shown from where it is.
    std::optional<std::string> copy_error;
    // The file beside the executable that could not be read, when that is
    // why: nothing was copied, and the next start tries again.
    std::optional<std::filesystem::path> unreadable;

    bool operator==(const DataFolderNote&) const = default;
};

// The note as the compact JSON object of the answers' `dataFolder` field:
// `mode` ("portable", "fallback", "installed"), then `reason` ("noRoom",
// "denied", "readOnly", "unwritable"), `copiedFrom`, `copyError` and
// `unreadable` when set. Paths that are not UTF-8 get U+FFFD, so this never fails.
std::string data_folder_note_json(const DataFolderNote& note);

// The folder chosen for this start and what to tell about it.
struct DataFolderChoice {
    std::filesystem::path folder;
    DataFolderNote note;
};

// Chooses the data folder:
// - installed: the user's folder, which must pass the write test;
// - portable: the folder beside the executable when it passes the write
//   test, or when it fails only for lack of room and already holds a data
//   file; otherwise the user's folder, which, when it holds no data file
//   yet, first receives a copy of the timer file, the backup and the data
//   file found beside the executable (a backup of its own that differs is
//   kept aside, never written over). A file there that cannot be read stops
//   the copy, which the next start tries again.
// A user's folder that fails for lack of room but holds a data file is kept
// too. When the user's folder cannot be used or cannot take the copy while
// the folder beside the executable holds a document, that folder is kept:
// the document shows and each save reports why it failed. Otherwise the
// user's folder's error is returned. The document is not parsed here.
Result<DataFolderChoice> choose_data_folder(FileOperations& files, const DataFolderPlan& plan);

}  // namespace quillmet::storage
