#include "storage/data_folder.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/system_error_text.hpp"
#include "files/atomic_write.hpp"

namespace quillmet::storage {

using files::create_unique_file;
using files::CreatedFile;
using files::SystemResult;

Result<void> check_folder_writable(FileOperations& files, const std::filesystem::path& folder) {
    if (auto created = files.create_directories(folder); !created) {
        return fail(system_error_text(created.error()));
    }
    SystemResult<CreatedFile> probe =
        create_unique_file(files, folder, ".quillmet-write-test-", "", 0600);
    if (!probe) {
        return fail(system_error_text(probe.error()));
    }
    SystemResult<void> written = files.write_all(probe->descriptor, "test");
    SystemResult<void> closed = files.close(probe->descriptor);
    if (written && !closed) {
        written = closed;
    }
    SystemResult<void> removed = files.remove_file(probe->path);
    if (!written) {
        return fail(system_error_text(written.error()));
    }
    if (!removed) {
        return fail(system_error_text(removed.error()));
    }
    return {};
}

Result<std::filesystem::path> executable_folder() {
    std::error_code error;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return fail(system_error_text(error.value()));
    }
    return program.parent_path();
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

Result<std::filesystem::path> fallback_data_folder_from_environment() {
    Result<std::filesystem::path> base = user_data_home_from_environment();
    if (!base) {
        return base;
    }
    return *base / application_identifier / "data";
}

Result<DataFolderCandidates> data_folder_candidates(
    const std::filesystem::path& executable_folder) {
    Result<std::filesystem::path> fallback = fallback_data_folder_from_environment();
    if (!fallback) {
        return std::unexpected(fallback.error());
    }
    return DataFolderCandidates{primary_data_folder(executable_folder), std::move(*fallback)};
}

}  // namespace quillmet::storage
