#pragma once

#include <filesystem>
#include <optional>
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
// is returned as "<message> (os error N)"; no probe is left behind.
Result<void> check_folder_writable(FileOperations& files, const std::filesystem::path& folder);

// The folder of the running program, from /proc/self/exe.
Result<std::filesystem::path> executable_folder();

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

// The same from this process's environment.
Result<std::filesystem::path> fallback_data_folder_from_environment();

struct DataFolderCandidates {
    std::filesystem::path primary;
    std::filesystem::path fallback;
};

// Both candidates for a program that lives in `executable_folder`.
Result<DataFolderCandidates> data_folder_candidates(const std::filesystem::path& executable_folder);

}  // namespace quillmet::storage
