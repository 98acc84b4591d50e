#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.hpp"
#include "lib/host_services.hpp"

namespace quillmet {

// The remembered outer bounds of one window, in physical pixels. While the
// window is maximized the position and size stay those it had before.
struct SavedWindowBounds {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool maximized = false;
    bool operator==(const SavedWindowBounds&) const = default;
};

// Where `window-bounds.json` lives for this run: beside the data file.
struct WindowBoundsStore {
    std::filesystem::path path;
};

inline constexpr std::string_view window_bounds_file_name = "window-bounds.json";

// Reads a record from an object with `x`, `y`, `width`, `height` and an
// optional `maximized`, or from an array of four or five values in that
// order. Numbers must be integers of their field's range, written without a
// fraction or exponent. The error names what was wrong.
Result<SavedWindowBounds> deserialize_saved_bounds(const nlohmann::json& value);

// The record as a JSON object (its members sort as the file writes them).
nlohmann::json serialize_saved_bounds_value(const SavedWindowBounds& bounds);

// Compact text with the members in declaration order, as the page receives it.
std::string serialize_saved_bounds(const SavedWindowBounds& bounds);

// The label's record, or none when the file is missing, unreadable, not JSON,
// or the record is missing, invalid or has a zero width or height. For
// `main`, a file of the older flat layout (the record at the top level) is
// read as main's record.
std::optional<SavedWindowBounds> load_window_bounds(const WindowBoundsStore& store,
                                                    std::string_view label);

// Puts the record into the file under the label, keeping the other members,
// and replaces the file atomically. A file that exists but cannot be read is
// left alone (its other records would be lost) and the read error returned.
Result<void> write_window_bounds(const WindowBoundsStore& store, std::string_view label,
                                 const SavedWindowBounds& bounds);

// What a save of a window's bounds records, read from the window (on the
// main thread): its bounds now, or none while it is maximized, which keeps
// the stored normal bounds with the flag set.
struct WindowBoundsUpdate {
    std::optional<SavedWindowBounds> normal;
    bool operator==(const WindowBoundsUpdate&) const = default;
};

// The update for the window as it stands; none when it cannot be read.
std::optional<WindowBoundsUpdate> read_window_bounds_update(HostServices& host,
                                                            std::string_view label);

// Writes the update into the file (nothing is written for a maximized window
// when no normal bounds are stored). A failed write is reported on standard
// error only. File work: the program runs it on its disk thread.
void write_window_bounds_update(const WindowBoundsStore& store, std::string_view label,
                                const WindowBoundsUpdate& update);

// Records the window's current bounds: the two steps above, here and now.
void save_window_bounds(HostServices& host, const WindowBoundsStore& store, std::string_view label);

}  // namespace quillmet
