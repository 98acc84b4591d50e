#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "base/result.hpp"
#include "lib/blocker_monitor.hpp"
#include "lib/counting_title.hpp"
#include "storage/list_changes.hpp"

namespace quillmet {

// A body the bridge carried as raw bytes instead of JSON; the page never
// sends one, but every argument refuses it with a clear reason.
struct RawBytesBody {};

using CommandBody = std::variant<nlohmann::json, RawBytesBody>;

// "invalid args `<key>` for command `<command>`: <reason>"
Error invalid_arguments(std::string_view key, std::string_view command, std::string_view reason);

// The one reader of the page's named arguments. A body that is not a JSON
// object counts as an object without keys; keys the command does not name
// are ignored; names are compared exactly.
class ArgumentReader {
  public:
    ArgumentReader(std::string_view command, CommandBody& body)
        : m_command(command), m_body(body) {}

    // A JSON string, taken unchanged (empty allowed).
    Result<std::string> text(std::string_view key) const;
    // Any JSON value, null included, moved out of the body: a document saved
    // whole is hundreds of thousands of values, too many to copy on the main
    // thread. So each key is read this way once.
    Result<nlohmann::json> any(std::string_view key);
    // true or false; a missing key or null means not given.
    Result<std::optional<bool>> optional_flag(std::string_view key) const;
    // A BlockerWarningPayload, as an object or an array of its three values.
    Result<BlockerWarningPayload> blocker_payload(std::string_view key) const;
    // A CountingTitle; a missing key or null means not given.
    Result<std::optional<CountingTitle>> optional_counting_title(std::string_view key) const;
    // A save's changes: an object whose members are `{base, revision, steps}`
    // (two texts and a list of `{removed, added}`: `removed` a list of
    // positions, `added` a list of `[position, record]`), positions whole
    // numbers from 0, records any value; other members of these objects are
    // ignored. A missing key or null means none. Only the shape is read
    // here; whether the changes fit the lists is the storage's to say.
    Result<storage::ListChanges> optional_list_changes(std::string_view key) const;
    // An object of texts; a missing key or null means none.
    Result<storage::ListRevisions> optional_revisions(std::string_view key) const;

  private:
    // The value under the key: null pointer when missing (only allowed when
    // not required), an error for a raw body or a missing required key.
    Result<const nlohmann::json*> lookup(std::string_view key, bool required) const;
    std::unexpected<Error> refuse(std::string_view key, std::string_view reason) const;

    std::string_view m_command;
    CommandBody& m_body;
};

}  // namespace quillmet
