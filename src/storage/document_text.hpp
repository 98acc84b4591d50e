#pragma once

#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace quillmet::storage {

// The text of a document, file layout and compact, built from the text of
// each top-level member, which is kept between calls. A save that changes
// only the active timer then writes out that member alone instead of every
// recorded session, while the result is byte for byte what dumping the whole
// document gives. The owner says which members changed (`forget`) or that
// the document is a new one (`reset`); a member it forgets to name would keep
// stale text, so every change goes through those two calls.
// Whether two values are written as the same text: equal, and every number
// of the same kind (240 and 240.0, 0.0 and -0.0 are equal values but read
// differently in the file).
bool same_written_form(const nlohmann::json& left, const nlohmann::json& right);

class DocumentText {
  public:
    void reset();
    void forget(const std::string& key);

    // The data file's bytes: two-space indent, sorted keys, no final newline.
    std::string pretty(const nlohmann::json& document);
    // Compact text, as in an answer to the page.
    std::string compact(const nlohmann::json& document);

  private:
    struct Member {
        std::string pretty;  // as it stands after "key": inside the document
        std::string compact;
        bool has_pretty = false;
        bool has_compact = false;
    };

    Member& member(const std::string& key);
    // Drops members that the document no longer has.
    void prune(const nlohmann::json& document);

    std::map<std::string, Member> m_members;
};

}  // namespace quillmet::storage
