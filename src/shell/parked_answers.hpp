#pragma once

#include <cstddef>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmet::shell {

// An answer parked in parts: their paths, in order. With `splice`, the
// answer's largest list was cut between its elements: the first part is the
// rest of the answer with this marker string where the list stood, and each
// later part is a list of the elements in order, which go in its place.
// Without it, the parts are pieces of the answer's text, to be joined.
struct ParkedParts {
    std::vector<std::string> paths;
    std::optional<std::string> splice;
};

// Answers too large to cross to a page in one script message. A reply of
// megabytes makes WebKit copy it into a message buffer of its own, and its
// allocator keeps those pages for seconds after the reply is gone. So such
// an answer waits here and the page reads it from its own scheme, which
// WebKit streams to it in small pieces: the reply only says where. It is
// served compressed as raw deflate (RFC 1951), which the page inflates.
// Each answer is compressed in a thread of its own from the moment it is
// parked, so the parts of a large one are compressed side by side while the
// reply travels, and the host's main thread never spends its time on them.
//
// An answer is served once. The page that asked for it reads it at once;
// one whose view loads another page or closes first is dropped with it, and
// only a few are ever kept unread.
class ParkedAnswers {
  public:
    // An answer's compressed bytes, ready once its thread is done; none when
    // they could not be made.
    using Compressed = std::shared_future<std::optional<std::string>>;

    // Keeps the envelope for the view with this label; returns the path the
    // page reads it from, `parked_answer_prefix` followed by its number.
    std::string park(std::string_view view_label, std::string envelope);
    // Keeps the envelope in parts, each parked on its own: its largest list
    // cut into `parked_part_count` lists after the rest of it, or the text
    // split between characters into that many pieces (see `ParkedParts`).
    // The page reads the parts side by side.
    ParkedParts park_in_parts(std::string_view view_label, std::string envelope);
    // The compressed envelope at this path, removed, when it was parked for
    // this view; none for any other path, another view's answer or one
    // already read.
    std::optional<Compressed> take(std::string_view path, std::string_view view_label);
    // Drops whatever the view's page has left unread.
    void drop_view(std::string_view view_label);

    std::size_t size() const { return m_answers.size(); }

    // More unread than this and the oldest go: room for two answers in as
    // many parts as there can be.
    static constexpr std::size_t max_unread = 34;

  private:
    // Files the answer under a new number; returns its path.
    std::string keep(std::string_view view_label, Compressed compressed);

    struct Answer {
        std::string view_label;
        Compressed compressed;
    };
    // By number, so the first is the oldest.
    std::map<unsigned long long, Answer> m_answers;
    unsigned long long m_last_number = 0;
};

// The path under the application's own address where parked answers are
// read. No file of the page lies there: the page's own names never start
// with a dot.
inline constexpr std::string_view parked_answer_prefix = "/.answer/";

// Answers from this size on are parked.
inline constexpr std::size_t parked_answer_size = 1 << 20;

// zlib's fastest level: at it the host compresses faster than the page can
// inflate, and a long history still shrinks to about a fifteenth.
inline constexpr int parked_answer_compression_level = 1;

// A large envelope is parked in one part for each whole this many bytes, in
// at most `max_parked_parts` (so parts of 2 to 4 MiB, larger only past
// 32 MiB). The page inflates the parts in a few workers side by side, each
// one part after the other, and parses each as it comes: parts this small
// reach it soon after they are asked for, so that it parses the first while
// the workers inflate the rest, instead of waiting for a few large ones.
inline constexpr std::size_t parked_part_size = 2 << 20;
inline constexpr std::size_t max_parked_parts = 16;

// Parts of a list come after the rest of the answer: one more.
static_assert(ParkedAnswers::max_unread >= 2 * (max_parked_parts + 1));

// How many parts an envelope of this size is parked in (one at least).
std::size_t parked_part_count(std::size_t size);

// The text cut into `parts` slices of about the same size, each cut made
// before a byte that starts a UTF-8 sequence, so that every piece is whole
// characters; fewer pieces when the text is too short for that many.
std::vector<std::string_view> split_between_characters(std::string_view text, std::size_t parts);

// The small envelope that stands for a parked one: `{"fetch": "<path>"}`,
// or `{"fetch": ["<path>", ...]}` for one parked in parts, in their order,
// with `"splice": "<marker>"` for the parts of a list.
// It has no `ok`, so a page that does not know it cannot take it for a value.
std::string parked_envelope(std::string_view path);
std::string parked_envelope(const ParkedParts& parts);

}  // namespace quillmet::shell
