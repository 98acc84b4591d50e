/*
 * Test helpers for files. TempFolder gives each instance its own folder under the temporary
 * folder, named from the process id and a shared counter. It clears any leftover with that name
 * first and removes the folder on destruction without throwing. write_text and read_text move
 * bytes unchanged.
 */
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace quillmet::testing {

// A fresh folder under the system's temporary folder, removed afterwards.
class TempFolder {
  public:
    TempFolder() {
        // Static and atomic, so folders made on different threads, or in the same test, never
        // share a name.
        static std::atomic<int> counter{0};
        m_path = std::filesystem::temp_directory_path() /
                 ("quillmet-lib-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        // Clears a folder left by an earlier process that had the same id.
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

  private:
    std::filesystem::path m_path;
};

inline void write_text(const std::filesystem::path& path, const std::string& text) {
    // Parent folders are created first, so tests can write to paths that do not exist yet.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string read_text(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    std::stringstream buffer;
    buffer << stream.rdbuf();
    return buffer.str();
}

}  // namespace quillmet::testing
