#pragma once

#include <filesystem>
#include <optional>

#include "shell/app_context.hpp"
#include "shell/gtk/module_call.hpp"

namespace quillmet::shell::gtk {

// `autostart:*`: starting with the session through the program's XDG
// autostart entry `$XDG_CONFIG_HOME/autostart/<file name>`, whose `Exec` is
// the running binary (absolute, from /proc/self/exe). The entry is written
// atomically, so a session never finds a half-written one.
class AutostartModule final : public BuiltinModule {
  public:
    // The entry's texts must outlive the module. Folder and binary default to
    // the user's configuration folder and the running executable; tests give
    // their own.
    explicit AutostartModule(const AutostartEntry& entry,
                             std::optional<std::filesystem::path> autostart_folder = std::nullopt,
                             std::optional<std::filesystem::path> executable = std::nullopt);

    std::string_view name() const override { return "autostart"; }
    void handle(std::string_view operation, const nlohmann::json& args, ModuleCall call) override;

    std::filesystem::path entry_path() const;

    Result<void> enable() const;
    Result<void> disable() const;
    Result<bool> is_enabled() const;

  private:
    AutostartEntry m_entry;
    std::filesystem::path m_folder;
    std::optional<std::filesystem::path> m_executable;
};

}  // namespace quillmet::shell::gtk
