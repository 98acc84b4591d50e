#include "config/app_config.hpp"

#include <array>
#include <utility>

#include "config/app_version.hpp"
#include "config/permissions.hpp"
#include "config/shell_texts.hpp"

namespace quillmet::config {
namespace {

using shell::AppContext;
using shell::AppIdentity;
using shell::Colour;
using shell::Size;
using shell::WindowDefinition;
using shell::WindowIcon;

constexpr AppIdentity identity{
    .product_name = "Quillmet",
    .version = app_version,
    .version_major = version_major,
    .version_minor = version_minor,
    .version_patch = version_patch,
    .identifier = "app.quillmet.Quillmet",
    .description = "Quillmet - Temporizadores y productividad",
    .executable_name = "quillmet",
    .authors = "El equipo de Quillmet",
};

constexpr std::array<WindowDefinition, 2> windows{{
    {
        .label = "main",
        .title = "Quillmet",
        .page = "index.html",
        .size = {1100, 720},
        .minimum_size = std::nullopt,
        .centred = true,
        .decorated = false,
        .visible = true,
        .focused = true,
        .transparent = false,
        .background = Colour{9, 13, 22, 255},
        .always_on_top = false,
        .skip_taskbar = false,
        .resizable = true,
    },
    {
        .label = "mini",
        .title = "Quillmet Mini",
        .page = "index.html",
        .size = {320, 190},
        .minimum_size = Size{260, 150},
        .centred = true,
        .decorated = false,
        .visible = false,
        .focused = false,
        .transparent = true,
        .background = std::nullopt,
        .always_on_top = true,
        .skip_taskbar = true,
        .resizable = true,
    },
}};

}  // namespace

const shell::AppIdentity& app_identity() { return identity; }

std::span<const shell::WindowDefinition> window_definitions() { return windows; }

shell::AppContext build_app_context(shell::PageAssetTable assets, shell::WindowIcon icon) {
    return AppContext{
        .identity = identity,
        .windows = windows,
        .assets = std::move(assets),
        .permissions = build_permission_table(),
        .icon = icon,
        .start_address = start_address,
        .texts = &shell_texts(),
    };
}

}  // namespace quillmet::config
