#include "shell/gtk/page_scheme.hpp"

#include <libsoup/soup.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "base/freed_memory.hpp"
#include "shell/bridge.hpp"
#include "shell/gtk/module_handles.hpp"

namespace quillmet::shell::gtk {
namespace {

void free_buffer(gpointer data) { delete static_cast<std::vector<unsigned char>*>(data); }

void free_compressed(gpointer data) {
    delete static_cast<ParkedAnswers::Compressed*>(data);
    // The bytes were made in the heaps of the threads that compressed them,
    // which keep what is freed at their tops: give it back now.
    give_back_freed_memory();
}

// What the scheme's handler serves, owned by the web context's registration.
struct PageSource {
    const PageAssetTable* table = nullptr;
    ParkedAnswers* answers = nullptr;
    ViewLabelOf label_of;
    std::string scheme;
    std::string origin;
};

void free_page_source(gpointer data) { delete static_cast<PageSource*>(data); }

void finish_with_error(WebKitURISchemeRequest* request, const char* message) {
    GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, message));
    webkit_uri_scheme_request_finish_error(request, error.get());
}

// Finishes the request with the `size` bytes the stream gives.
void finish_with_stream(WebKitURISchemeRequest* request, const std::string& origin,
                        GInputStream* stream, gint64 size, const char* content_type) {
    GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream, size));
    webkit_uri_scheme_response_set_content_type(response.get(), content_type);
    webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", origin.c_str());
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// Finishes the request with the bytes, which the stream keeps.
void finish_with_bytes(WebKitURISchemeRequest* request, const std::string& origin, GBytes* bytes,
                       const char* content_type) {
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
    finish_with_stream(request, origin, stream.get(), static_cast<gint64>(g_bytes_get_size(bytes)),
                       content_type);
}

// A parked answer's request once its bytes are compressed.
struct ParkedRequest {
    GObjectPtr<WebKitURISchemeRequest> request;
    ParkedAnswers::Compressed compressed;
    std::string origin;
};

// Serves the compressed bytes, which the stream keeps alive by a copy of
// their future rather than a copy of the bytes.
void finish_compressed(WebKitURISchemeRequest* request, const std::string& origin,
                       const ParkedAnswers::Compressed& compressed) {
    const std::optional<std::string>& bytes = compressed.get();
    if (!bytes) {
        finish_with_error(request, "the answer could not be compressed");
        return;
    }
    auto* owner = new ParkedAnswers::Compressed(compressed);
    GBytesPtr served(
        g_bytes_new_with_free_func(bytes->data(), bytes->size(), free_compressed, owner));
    finish_with_bytes(request, origin, served.get(), "application/octet-stream");
}

void wait_for_compression(GTask* task, gpointer /*source*/, gpointer data,
                          GCancellable* /*cancellable*/) {
    static_cast<ParkedRequest*>(data)->compressed.wait();
    g_task_return_boolean(task, TRUE);
}

void finish_when_compressed(GObject* /*source*/, GAsyncResult* result, gpointer /*data*/) {
    const auto* parked = static_cast<ParkedRequest*>(g_task_get_task_data(G_TASK(result)));
    finish_compressed(parked->request.get(), parked->origin, parked->compressed);
}

void free_parked_request(gpointer data) { delete static_cast<ParkedRequest*>(data); }

// A parked answer goes out compressed (raw deflate, the fastest level),
// compressed in threads of its own since it was parked. WebKit reads a
// scheme's stream 8 KiB at a time and hands each piece to the web process
// on its own, and with a long history those thousand-odd pieces, not the
// bytes, were what the page waited for at start-up (8.4 MB: about 300 ms).
// Compressed, a history is a fifteenth of its size. Bytes not ready yet are
// waited for in a thread of GLib's pool, and served from the main loop.
void answer_parked(WebKitURISchemeRequest* request, const PageSource& source,
                   std::string_view path) {
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    const std::optional<std::string> label = view ? source.label_of(view) : std::nullopt;
    std::optional<ParkedAnswers::Compressed> compressed =
        label ? source.answers->take(path, *label) : std::nullopt;
    if (!compressed) {
        finish_with_error(request, "no answer waits at this address");
        return;
    }
    if (compressed->wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        finish_compressed(request, source.origin, *compressed);
        return;
    }
    auto* parked = new ParkedRequest{
        GObjectPtr<WebKitURISchemeRequest>(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))),
        std::move(*compressed), source.origin};
    GObjectPtr<GTask> task(g_task_new(nullptr, nullptr, finish_when_compressed, nullptr));
    g_task_set_task_data(task.get(), parked, free_parked_request);
    g_task_run_in_thread(task.get(), wait_for_compression);
}

void answer_request(WebKitURISchemeRequest* request, gpointer user_data) {
    const auto& source = *static_cast<const PageSource*>(user_data);
    try {
        // Only the application's own host is served; anything else under the
        // scheme is no address of ours. The path is taken as the address has
        // it, so the lookup's decoding is the only one.
        const char* address = webkit_uri_scheme_request_get_uri(request);
        std::optional<std::string_view> path =
            application_request_path(source.scheme, address ? address : "");
        if (!path) {
            finish_with_error(request, "unknown address");
            return;
        }
        if (path->starts_with(parked_answer_prefix)) {
            answer_parked(request, source, *path);
            return;
        }
        auto served = resolve_asset_request(*source.table, *path);
        if (!served) {
            finish_with_error(request, "the page is missing from the program");
            return;
        }
        auto* buffer = new std::vector<unsigned char>(std::move(served->bytes));
        GBytesPtr bytes(
            g_bytes_new_with_free_func(buffer->data(), buffer->size(), free_buffer, buffer));
        const std::string content_type(served->content_type);
        finish_with_bytes(request, source.origin, bytes.get(), content_type.c_str());
    } catch (...) {
        finish_with_error(request, "the page could not be served");
    }
}

}  // namespace

void register_page_scheme(WebKitWebContext* context, std::string_view scheme,
                          const PageAssetTable& table, ParkedAnswers& answers,
                          ViewLabelOf label_of) {
    auto* source = new PageSource{&table, &answers, std::move(label_of), std::string(scheme),
                                  application_origin(scheme)};
    const std::string name(scheme);
    webkit_web_context_register_uri_scheme(context, name.c_str(), answer_request, source,
                                           free_page_source);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, name.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, name.c_str());
}

}  // namespace quillmet::shell::gtk
