#pragma once

#include <functional>
#include <string_view>

#include "shell/file_dialog.hpp"
#include "shell/gtk/module_call.hpp"

namespace quillmet::shell::gtk {

// `dialog:*`: the native message box and file dialogs, modal to the calling
// window and asynchronous (the call answers when the dialog closes).
// - `message` {message, title?, kind?: "info"|"warning"|"error",
//   buttons?: "ok"|"yes-no"|"ok-cancel"} -> bool: true for yes/ok.
// - `open` {filters, multiple?, directory?, title?, defaultPath?} -> path,
//   [paths] with `multiple`, or null when cancelled.
// - `save` {filters, defaultPath?, title?} -> path or null.
// Every path a file dialog returns is first recorded for the calling window
// with the dialog's kind, so the file commands can tell a path the user chose
// from one a page made up, and a file chosen to be read from one chosen to
// be written.
class DialogModule final : public BuiltinModule {
  public:
    using RecordPath = std::function<void(std::string_view window_label, FileDialogKind kind,
                                          std::string_view path)>;

    explicit DialogModule(RecordPath record_path) : m_record_path(std::move(record_path)) {}

    std::string_view name() const override { return "dialog"; }
    void handle(std::string_view operation, const nlohmann::json& args, ModuleCall call) override;

  private:
    RecordPath m_record_path;
};

}  // namespace quillmet::shell::gtk
