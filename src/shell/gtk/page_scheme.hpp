#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <webkit2/webkit2.h>

#include "shell/asset_table.hpp"
#include "shell/parked_answers.hpp"

namespace quillmet::shell::gtk {

// Answers `<scheme>://localhost/...` from the embedded page, decompressed on
// each request and never read from disk; registers the scheme as secure and
// CORS-enabled so the page is a secure context with its own origin. Under
// `parked_answer_prefix` it serves each parked answer once instead, and only
// to the view it was parked for, which `label_of` names. The table and the
// answers must outlive the context.
using ViewLabelOf = std::function<std::optional<std::string>(WebKitWebView*)>;
void register_page_scheme(WebKitWebContext* context, std::string_view scheme,
                          const PageAssetTable& table, ParkedAnswers& answers,
                          ViewLabelOf label_of);

}  // namespace quillmet::shell::gtk
