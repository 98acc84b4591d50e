#pragma once

#include <span>
#include <string_view>

#include "shell/app_context.hpp"
#include "shell/asset_table.hpp"

namespace quillmet::config {

// Quillmet's values for the shell's configuration types (shell/app_context.hpp).

const shell::AppIdentity& app_identity();

// `main` first, then `mini`: the order in which they are created.
std::span<const shell::WindowDefinition> window_definitions();

// The start page both windows load.
inline constexpr std::string_view start_address = "quillmet://localhost/";

shell::AppContext build_app_context(shell::PageAssetTable assets, shell::WindowIcon icon);

}  // namespace quillmet::config
