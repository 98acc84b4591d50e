#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "shell/result.hpp"
#include "storage/file_operations.hpp"

namespace quillmet::storage {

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

// `$XDG_DATA_HOME/app.quillmet.Quillmet/data`, with `~/.local/share` when the
// variable is unset, empty or not an absolute path (as the base-directory
// rules ask). Without a home folder there is no fallback.
Result<std::filesystem::path> fallback_data_folder(std::optional<std::string_view> xdg_data_home,
                                                   std::optional<std::string_view> home);

// The same from this process's environment (and the password database when
// HOME is unset).
Result<std::filesystem::path> fallback_data_folder_from_environment();

struct DataFolderCandidates {
    std::filesystem::path primary;
    std::filesystem::path fallback;
};

// Both candidates for a program that lives in `executable_folder`.
Result<DataFolderCandidates> data_folder_candidates(const std::filesystem::path& executable_folder);

}  // namespace quillmet::storage
