#pragma once

#include <span>
#include <string_view>

#include "shell/app_context.hpp"
#include "shell/asset_table.hpp"

namespace quillmet::config {

// Quillmet's values for the shell's configuration types (shell/app_context.hpp).

const shell::AppIdentity& app_identity();

// Which program this build is: a portable copy, which keeps its data beside
// the executable where it can, or the installed program (the Debian
// package, built with QUILLMET_INSTALLED), which keeps it in the user's data
// folder.
enum class Distribution { portable, installed };
Distribution distribution();

// `main` first, then `mini`: the order in which they are created.
std::span<const shell::WindowDefinition> window_definitions();

// The start page both windows load.
inline constexpr std::string_view start_address = "quillmet://localhost/";

shell::AppContext build_app_context(shell::PageAssetTable assets, shell::WindowIcon icon);

}  // namespace quillmet::config
