#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "storage/storage_state.hpp"

namespace quillmet::storage {

inline constexpr std::string_view main_window_only_text =
    "Esta operación solo está disponible en la ventana principal";
inline constexpr std::string_view open_folder_failed_prefix =
    "No se pudo abrir la carpeta de datos: ";

// Starts a program from an argument vector (the program's name first, found
// on PATH), without a shell and without waiting for it. The error carries the
// system's text.
using Launcher = std::function<Result<void>(const std::vector<std::string>& arguments)>;

// Shows the data folder in the desktop's file manager: `xdg-open` with the
// folder as its one argument. Only the main window may ask.
Result<void> open_data_folder(std::string_view calling_window_label, StorageState& state,
                              const Launcher& launch);

}  // namespace quillmet::storage
