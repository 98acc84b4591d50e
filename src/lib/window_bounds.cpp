/*
 * Keeps each window's remembered bounds in one JSON file keyed by window label, and turns a
 * window's live state into a record. A load runs file text, UTF-8 check, limited JSON parse, label
 * lookup and field checks, and any failure ends in no record. A write reads the same file first so
 * other labels' records survive, then replaces it whole. A save is two steps:
 * read_window_bounds_update queries the window, then write_window_bounds_update writes, and for a
 * maximized window it reloads the stored normal bounds and only sets the flag.
 */
#include "lib/window_bounds.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <limits>
#include <system_error>

#include "base/system_error_text.hpp"
#include "files/file_operations.hpp"
#include "lib/file_io.hpp"
#include "lib/json_text.hpp"

namespace quillmet {

namespace {

// The members of the older flat layout, erased when main's record moves under its own "main" key.
constexpr std::string_view flat_members[] = {"x", "y", "width", "height", "maximized"};

// Only JSON integers pass, so 800.0 is rejected as a float; the range check uses the field's C++
// type, so the same number can fit one field and not another.
template <typename Integer>
Result<Integer> read_integer(const nlohmann::json& value, std::string_view field) {
    std::string name(field);
    if (!value.is_number_integer()) {
        return fail("`" + name + "` must be an integer, but is " + value.type_name());
    }
    // The parser stores non-negative integers as unsigned, so 1920 takes this branch; 3000000000
    // exceeds the int32 maximum 2147483647 and fails for `x`, yet fits a uint32 `width`.
    if (value.is_number_unsigned()) {
        auto number = value.get<std::uint64_t>();
        if (number > std::uint64_t{std::numeric_limits<Integer>::max()}) {
            return fail("`" + name + "` is out of range");
        }
        return static_cast<Integer>(number);
    }
    // Only negative numbers reach here: -5 passes for `x` but fails for `width`, whose minimum is
    // 0.
    auto number = value.get<std::int64_t>();
    if (number < std::int64_t{std::numeric_limits<Integer>::min()} ||
        number > std::int64_t{std::numeric_limits<Integer>::max()}) {
        return fail("`" + name + "` is out of range");
    }
    return static_cast<Integer>(number);
}

Result<bool> read_flag(const nlohmann::json& value) {
    if (!value.is_boolean()) {
        return fail(std::string("`maximized` must be a boolean, but is ") + value.type_name());
    }
    return value.get<bool>();
}

// All four numbers are read before any is assigned, and the first failure in the order x, y,
// width, height, maximized is the one returned; without `maximized` the flag stays false.
Result<SavedWindowBounds> read_fields(const nlohmann::json& x, const nlohmann::json& y,
                                      const nlohmann::json& width, const nlohmann::json& height,
                                      const nlohmann::json* maximized) {
    SavedWindowBounds bounds;
    auto read_x = read_integer<std::int32_t>(x, "x");
    if (!read_x) return std::unexpected(read_x.error());
    auto read_y = read_integer<std::int32_t>(y, "y");
    if (!read_y) return std::unexpected(read_y.error());
    auto read_width = read_integer<std::uint32_t>(width, "width");
    if (!read_width) return std::unexpected(read_width.error());
    auto read_height = read_integer<std::uint32_t>(height, "height");
    if (!read_height) return std::unexpected(read_height.error());
    bounds.x = *read_x;
    bounds.y = *read_y;
    bounds.width = *read_width;
    bounds.height = *read_height;
    if (maximized) {
        auto flag = read_flag(*maximized);
        if (!flag) return std::unexpected(flag.error());
        bounds.maximized = *flag;
    }
    return bounds;
}

std::optional<nlohmann::json> read_bounds_document(const std::filesystem::path& path) {
    auto text = read_whole_file(path);
    // A damaged or undecodable file reads the same as a missing one.
    if (!text || !is_valid_utf8(*text)) {
        return std::nullopt;
    }
    auto parsed = parse_json_limited(*text);
    if (!parsed) {
        return std::nullopt;
    }
    return std::move(*parsed);
}

}  // namespace

Result<SavedWindowBounds> deserialize_saved_bounds(const nlohmann::json& value) {
    if (value.is_object()) {
        // Presence is checked first because the const lookups below need each key to exist, and
        // the error can then name the missing field.
        for (const char* key : {"x", "y", "width", "height"}) {
            if (!value.contains(key)) {
                return fail(std::string("missing field `") + key + "`");
            }
        }
        auto maximized = value.find("maximized");
        return read_fields(value["x"], value["y"], value["width"], value["height"],
                           maximized == value.end() ? nullptr : &*maximized);
    }
    if (value.is_array()) {
        // For example [10, 20, 800, 600] reads with `maximized` false, while six values fail with
        // "an array of 6 values, expected 4 or 5".
        if (value.size() < 4 || value.size() > 5) {
            return fail("an array of " + std::to_string(value.size()) + " values, expected 4 or 5");
        }
        return read_fields(value[0], value[1], value[2], value[3],
                           value.size() == 5 ? &value[4] : nullptr);
    }
    return fail(std::string("expected an object or an array, but is ") + value.type_name());
}

nlohmann::json serialize_saved_bounds_value(const SavedWindowBounds& bounds) {
    return nlohmann::json{{"x", bounds.x},
                          {"y", bounds.y},
                          {"width", bounds.width},
                          {"height", bounds.height},
                          {"maximized", bounds.maximized}};
}

std::string serialize_saved_bounds(const SavedWindowBounds& bounds) {
    // For {10, -20, 800, 600, false} this gives
    // {"x":10,"y":-20,"width":800,"height":600,"maximized":false}.
    return "{\"x\":" + std::to_string(bounds.x) + ",\"y\":" + std::to_string(bounds.y) +
           ",\"width\":" + std::to_string(bounds.width) +
           ",\"height\":" + std::to_string(bounds.height) +
           ",\"maximized\":" + (bounds.maximized ? "true" : "false") + "}";
}

std::optional<SavedWindowBounds> load_window_bounds(const WindowBoundsStore& store,
                                                    std::string_view label) {
    auto document = read_bounds_document(store.path);
    // A top-level array or scalar holds no labelled records, so it counts as no record.
    if (!document || !document->is_object()) {
        return std::nullopt;
    }
    const nlohmann::json* record = nullptr;
    if (auto member = document->find(std::string(label)); member != document->end()) {
        record = &*member;
    } else if (label == "main" && document->contains("width")) {
        record = &*document;
    } else {
        return std::nullopt;
    }
    auto bounds = deserialize_saved_bounds(*record);
    if (!bounds || bounds->width == 0 || bounds->height == 0) {
        return std::nullopt;
    }
    return *bounds;
}

Result<void> write_window_bounds(const WindowBoundsStore& store, std::string_view label,
                                 const SavedWindowBounds& bounds) {
    const std::filesystem::path& target = store.path;
    // The parent folders are made first so the file replacement has a folder to write into.
    if (target.has_parent_path()) {
        if (auto made = files::create_private_folders(target.parent_path()); !made) {
            return fail(system_error_text(made.error()));
        }
    }

    nlohmann::json document = nlohmann::json::object();
    auto text = read_whole_file(target);
    // A file that reads but is not valid UTF-8, or whose JSON is not an object, is replaced by a
    // fresh object holding only this record.
    if (text) {
        if (is_valid_utf8(*text)) {
            if (auto parsed = parse_json_limited(*text); parsed && parsed->is_object()) {
                document = std::move(*parsed);
            }
        }
    } else if (text.error().code != ENOENT) {
        // Starting from an empty object here would drop the other window's record.
        return fail(text.error().message);
    }

    // Migration: saving main over a flat file removes the five flat members and adds "main",
    // leaving {"main":{...}}; a save of "mini" keeps them, so main's later load still finds its
    // record through the fallback.
    if (label == "main" && !document.contains("main") && document.contains("width")) {
        for (std::string_view member : flat_members) {
            document.erase(std::string(member));
        }
    }
    document[std::string(label)] = serialize_saved_bounds_value(bounds);

    // Two-space indent, and bytes that are not valid UTF-8 are replaced rather than making the
    // dump throw.
    std::string content = document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    return replace_file_with_side_copy(target, content);
}

std::optional<WindowBoundsUpdate> read_window_bounds_update(HostServices& host,
                                                            std::string_view label) {
    auto maximized = host.is_maximized(label);
    // A failed maximized query counts as not maximized and falls through to reading the geometry.
    if (maximized && *maximized) {
        return WindowBoundsUpdate{};
    }
    auto position = host.outer_position(label);
    if (!position) {
        return std::nullopt;
    }
    auto size = host.outer_size(label);
    if (!size) {
        return std::nullopt;
    }
    // Zero sizes are raised to 1 so that the later load, which rejects a zero width or height,
    // still returns the record.
    return WindowBoundsUpdate{SavedWindowBounds{position->x, position->y,
                                                size->width == 0 ? 1 : size->width,
                                                size->height == 0 ? 1 : size->height, false}};
}

void write_window_bounds_update(const WindowBoundsStore& store, std::string_view label,
                                const WindowBoundsUpdate& update) {
    Result<void> written;
    if (update.normal) {
        written = write_window_bounds(store, label, *update.normal);
    } else {
        // Maximized: the stored normal bounds are kept and only the flag is set; with none stored
        // nothing is written.
        auto stored = load_window_bounds(store, label);
        if (!stored) {
            return;
        }
        stored->maximized = true;
        written = write_window_bounds(store, label, *stored);
    }
    // Failure is only logged; the caller gets no result back.
    if (!written) {
        std::fprintf(stderr, "Quillmet: no se pudo guardar el estado de la ventana: %s\n",
                     written.error().message.c_str());
    }
}

void save_window_bounds(HostServices& host, const WindowBoundsStore& store,
                        std::string_view label) {
    if (auto update = read_window_bounds_update(host, label)) {
        write_window_bounds_update(store, label, *update);
    }
}

}  // namespace quillmet
