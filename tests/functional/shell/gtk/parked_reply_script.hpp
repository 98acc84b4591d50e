#pragma once

#include <string_view>

namespace quillmet::shell_test {

// Page script that defines `readParkedReply(parked)`: the reply a large
// answer's `{fetch, splice}` stands for, read as the page's own bridge reads
// it. Each part is fetched and inflated from raw deflate; without a splice
// marker the parts' texts are joined and the text is returned, with one the
// parts are parsed and the later ones' lists put, in order, where the first
// holds the marker, and that envelope is returned.
inline constexpr std::string_view parked_reply_script = R"(
const readParkedPart = async (address) => new Response((await fetch(address)).body
    .pipeThrough(new DecompressionStream("deflate-raw"))).text();
const readParkedReply = async (parked) => {
  const parts = await Promise.all([parked.fetch].flat().map(readParkedPart));
  if (parked.splice === undefined) return parts.join("");
  const [frame, ...lists] = parts.map((part) => JSON.parse(part));
  const place = (value) => {
    for (const key of Object.keys(value)) {
      if (value[key] === parked.splice) value[key] = lists.flat();
      else if (value[key] !== null && typeof value[key] === "object") place(value[key]);
    }
  };
  place(frame);
  return frame;
};
)";

}  // namespace quillmet::shell_test
