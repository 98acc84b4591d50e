/*
 * Decodes one UTF-8 sequence, checking each byte against the ranges of well-formed UTF-8. Overlong
 * forms, surrogates and values past U+10FFFF are refused.
 */
#include "shell/utf8.hpp"

namespace quillmet::shell {

Utf8Step utf8_step(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return {lead, 1};
    std::size_t length = 0;
    char32_t value = 0;
    // The second byte's range: narrower after the leads whose full range
    // would allow overlong forms, surrogates or values beyond U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    }
    // Continuation bytes and the leads C0, C1 and F5 to FF start no sequence, so each counts as
    // one bad byte.
    if (length == 0) return {std::nullopt, 1};
    std::size_t read = 1;
    for (; read < length && at + read < text.size(); ++read) {
        const auto next = static_cast<unsigned char>(text[at + read]);
        if (next < (read == 1 ? low : 0x80) || next > (read == 1 ? high : 0xBF)) break;
        value = (value << 6) | (next & 0x3F);
    }
    // Only the accepted bytes are reported: E0 80 stops at the second byte with length 1, and so
    // does a sequence cut off at the end.
    if (read < length) return {std::nullopt, read};
    return {value, length};
}

}  // namespace quillmet::shell
