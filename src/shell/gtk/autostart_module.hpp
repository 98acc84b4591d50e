#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "shell/app_context.hpp"
#include "shell/gtk/module_call.hpp"

namespace quillmet::shell::gtk {

// `autostart:*`: starting with the session through the program's XDG
// autostart entry `$XDG_CONFIG_HOME/autostart/<file name>`, whose `Exec` is
// the running binary (absolute, from /proc/self/exe). The entry is written
// atomically, so a session never finds a half-written one. The entry's file
// is read and written through `file_work`, off the main thread where the
// program gives a thread for it, and the page is answered back on the main
// thread.
class AutostartModule final : public BuiltinModule {
  public:
    // Runs one piece of file work, at once or on another thread.
    using FileWork = std::function<void(std::move_only_function<void()>)>;

    // The entry's texts must outlive the module. Folder and binary default to
    // the user's configuration folder and the running executable; tests give
    // their own. Without `file_work` the files are handled on the main thread.
    explicit AutostartModule(const AutostartEntry& entry,
                             std::optional<std::filesystem::path> autostart_folder = std::nullopt,
                             std::optional<std::filesystem::path> executable = std::nullopt,
                             FileWork file_work = {});

    std::string_view name() const override { return "autostart"; }
    void handle(std::string_view operation, const nlohmann::json& args, ModuleCall call) override;

    std::filesystem::path entry_path() const;

    Result<void> enable() const;
    Result<void> disable() const;
    Result<bool> is_enabled() const;
    // One operation's answer (enable, disable or is_enabled); file work.
    Result<nlohmann::json> run(std::string_view operation) const;

  private:
    AutostartEntry m_entry;
    std::filesystem::path m_folder;
    std::optional<std::filesystem::path> m_executable;
    FileWork m_file_work;
};

}  // namespace quillmet::shell::gtk
