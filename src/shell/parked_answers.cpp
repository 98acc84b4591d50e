#include "shell/parked_answers.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <span>
#include <system_error>
#include <thread>

#include <nlohmann/json.hpp>

#include "base/freed_memory.hpp"
#include "shell/json_array_split.hpp"
#include "shell/raw_deflate.hpp"

namespace quillmet::shell {
namespace {

// The number of a path that `park` made, or none for any other text.
std::optional<unsigned long long> number_of(std::string_view path) {
    if (!path.starts_with(parked_answer_prefix)) return std::nullopt;
    const std::string_view digits = path.substr(parked_answer_prefix.size());
    unsigned long long number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    // Only the one spelling park gives: no sign, no leading zero.
    if (digits != std::to_string(number)) return std::nullopt;
    return number;
}

// A parked text, shared by the threads that compress its parts. The last of
// them to let go frees it, and then gives the heap back what it held: it is
// megabytes, from the main thread's heap, which keeps what is freed at its
// top.
using SharedText = std::shared_ptr<const std::string>;

SharedText share(std::string text) {
    return SharedText(new const std::string(std::move(text)), [](const std::string* freed) {
        delete freed;
        give_back_freed_memory();
    });
}

std::optional<std::string> compressed_pieces(std::span<const std::string_view> pieces) {
    try {
        return raw_deflate(pieces, parked_answer_compression_level);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

// Starts compressing the pieces, one after the other, in a thread that
// holds the texts they lie in until done: nobody waits for the thread, and
// an answer dropped unread leaves it to end on its own. With no thread to be
// had, here and now.
ParkedAnswers::Compressed compress_aside(std::vector<std::string_view> pieces,
                                         std::vector<SharedText> owners) {
    auto promise = std::make_shared<std::promise<std::optional<std::string>>>();
    ParkedAnswers::Compressed compressed = promise->get_future().share();
    try {
        std::thread([promise, pieces, owners]() mutable {
            std::optional<std::string> bytes = compressed_pieces(pieces);
            owners.clear();
            promise->set_value(std::move(bytes));
        }).detach();
    } catch (const std::system_error&) {
        promise->set_value(compressed_pieces(pieces));
    }
    return compressed;
}

// A marker no text could hold by chance: a NUL character and 64 random bits.
std::string new_splice_marker() {
    std::random_device random;
    const std::uint64_t bits = (std::uint64_t{random()} << 32) | random();
    char digits[17] = {};
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(bits));
    return std::string(1, '\0') + "parked:" + digits;
}

}  // namespace

std::string ParkedAnswers::keep(std::string_view view_label, Compressed compressed) {
    const unsigned long long number = ++m_last_number;
    m_answers.emplace(number, Answer{std::string(view_label), std::move(compressed)});
    // Pages read their answers at once, so this many unread means some page
    // is gone without its view saying so; the oldest are dropped.
    while (m_answers.size() > max_unread) m_answers.erase(m_answers.begin());
    return std::string(parked_answer_prefix) + std::to_string(number);
}

std::string ParkedAnswers::park(std::string_view view_label, std::string envelope) {
    SharedText text = share(std::move(envelope));
    return keep(view_label, compress_aside({*text}, {text}));
}

ParkedParts ParkedAnswers::park_in_parts(std::string_view view_label, std::string envelope) {
    // The parts are slices of the one text, which is never copied.
    SharedText text = share(std::move(envelope));
    const std::string_view whole = *text;
    const std::size_t count = parked_part_count(whole.size());
    ParkedParts parked;
    // Most of a long answer is one list. Its elements are cut into parts
    // that are lists of their own, and the rest of the answer, with a marker
    // where the list stood, is the first part: the page parses each part as
    // it comes and puts the lists together in the marker's place, and never
    // has to join the texts into one.
    if (std::optional<ArraySplit> split =
            count > 1 ? split_largest_array(whole, count) : std::nullopt;
        split && !split->commas.empty() && 2 * (split->close - split->open) >= whole.size()) {
        const std::string marker = new_splice_marker();
        auto marker_text = std::make_shared<const std::string>(nlohmann::json(marker).dump());
        const std::string_view before = whole.substr(0, split->open);
        const std::string_view after = whole.substr(split->close + 1);
        const std::string_view searched = std::string_view(*marker_text).substr(1);
        if (before.find(searched) == std::string_view::npos &&
            after.find(searched) == std::string_view::npos) {
            parked.splice = marker;
            parked.paths.push_back(keep(
                view_label, compress_aside({before, *marker_text, after}, {text, marker_text})));
            std::size_t from = split->open + 1;
            split->commas.push_back(split->close);
            for (std::size_t to : split->commas) {
                parked.paths.push_back(keep(
                    view_label, compress_aside({"[", whole.substr(from, to - from), "]"}, {text})));
                from = to + 1;
            }
            return parked;
        }
    }
    for (std::string_view part : split_between_characters(whole, count)) {
        parked.paths.push_back(keep(view_label, compress_aside({part}, {text})));
    }
    return parked;
}

std::optional<ParkedAnswers::Compressed> ParkedAnswers::take(std::string_view path,
                                                             std::string_view view_label) {
    const auto number = number_of(path);
    if (!number) return std::nullopt;
    auto found = m_answers.find(*number);
    if (found == m_answers.end() || found->second.view_label != view_label) return std::nullopt;
    Compressed compressed = std::move(found->second.compressed);
    m_answers.erase(found);
    return compressed;
}

void ParkedAnswers::drop_view(std::string_view view_label) {
    std::erase_if(m_answers,
                  [&](const auto& entry) { return entry.second.view_label == view_label; });
}

std::size_t parked_part_count(std::size_t size) {
    return std::clamp<std::size_t>(size / parked_part_size, 1, max_parked_parts);
}

std::vector<std::string_view> split_between_characters(std::string_view text, std::size_t parts) {
    std::vector<std::string_view> pieces;
    parts = std::max<std::size_t>(parts, 1);
    std::size_t from = 0;
    for (std::size_t piece = 1; piece <= parts && from < text.size(); ++piece) {
        std::size_t to = piece == parts ? text.size() : text.size() * piece / parts;
        // A continuation byte (10xxxxxx) never starts a piece.
        while (to < text.size() && (static_cast<unsigned char>(text[to]) & 0xC0) == 0x80) ++to;
        if (to > from) pieces.emplace_back(text.substr(from, to - from));
        from = to;
    }
    if (pieces.empty()) pieces.emplace_back();
    return pieces;
}

std::string parked_envelope(std::string_view path) {
    return nlohmann::json{{"fetch", std::string(path)}}.dump();
}

std::string parked_envelope(const ParkedParts& parts) {
    if (parts.paths.size() == 1) return parked_envelope(parts.paths.front());
    nlohmann::json envelope{{"fetch", parts.paths}};
    if (parts.splice) envelope["splice"] = *parts.splice;
    return envelope.dump();
}

}  // namespace quillmet::shell
