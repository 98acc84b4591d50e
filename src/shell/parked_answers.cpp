#include "shell/parked_answers.hpp"

#include <malloc.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <system_error>
#include <thread>

#include <nlohmann/json.hpp>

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
        malloc_trim(0);
    });
}

std::optional<std::string> compressed_slice(std::string_view slice) {
    try {
        return raw_deflate(slice, parked_answer_compression_level);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

// Starts compressing a slice of the text in a thread that holds the text
// until done: nobody waits for the thread, and an answer dropped unread
// leaves it to end on its own. With no thread to be had, here and now.
ParkedAnswers::Compressed compress_aside(SharedText text, std::string_view slice) {
    auto promise = std::make_shared<std::promise<std::optional<std::string>>>();
    ParkedAnswers::Compressed compressed = promise->get_future().share();
    try {
        std::thread([promise, text, slice]() mutable {
            std::optional<std::string> bytes = compressed_slice(slice);
            text.reset();
            promise->set_value(std::move(bytes));
        }).detach();
    } catch (const std::system_error&) {
        promise->set_value(compressed_slice(slice));
    }
    return compressed;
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
    return keep(view_label, compress_aside(text, *text));
}

std::vector<std::string> ParkedAnswers::park_in_parts(std::string_view view_label,
                                                      std::string envelope) {
    // The parts are slices of the one text, which is never copied.
    SharedText text = share(std::move(envelope));
    std::vector<std::string> paths;
    for (std::string_view part : split_between_characters(*text, parked_part_count(text->size()))) {
        paths.push_back(keep(view_label, compress_aside(text, part)));
    }
    return paths;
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
    return std::clamp<std::size_t>((size + parked_part_size - 1) / parked_part_size, 1,
                                   max_parked_parts);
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

std::string parked_envelope(const std::vector<std::string>& paths) {
    if (paths.size() == 1) return parked_envelope(paths.front());
    return nlohmann::json{{"fetch", paths}}.dump();
}

}  // namespace quillmet::shell
