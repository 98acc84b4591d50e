/*
 * Tests how request addresses are turned into embedded page assets. application_request_path
 * strips the scheme's own origin from a full address, drops the query and fragment, and refuses
 * other origins. resolve_asset_request then decodes and normalises the path and looks it up in a
 * PageAssetTable of Brotli-compressed files, falling back to the start page for anything that
 * names no readable file. The fixture builds such a table from strings compressed here, plus one
 * entry cut in half so that decompression fails. Separate tests cover exact-key lookup, strict
 * decompression and percent decoding.
 */
#include "shell/asset_table.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmet::shell {
namespace {

// Compresses with default settings into a buffer sized from the encoder's upper bound plus some
// slack, then shrinks it to the size the encoder writes back through the size argument.
std::vector<unsigned char> compress(std::string_view text) {
    std::size_t size = BrotliEncoderMaxCompressedSize(text.size()) + 64;
    std::vector<unsigned char> out(size);
    EXPECT_TRUE(BrotliEncoderCompress(
        BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
        reinterpret_cast<const uint8_t*>(text.data()), &size, out.data()));
    out.resize(size);
    return out;
}

// Copies the bytes as chars so results compare directly with string literals.
std::string text_of(const std::vector<unsigned char>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// A page build as small as the real one in shape: the start page, a hashed
// script and stylesheet, the logo, and one damaged entry.
class PageTable : public ::testing::Test {
  protected:
    void SetUp() override {
        m_bytes = {compress("<html>start</html>"),
                   compress("console.log(1)"),
                   compress("body{}"),
                   compress("<svg/>"),
                   compress("<html>docs</html>"),
                   compress("<html>nested</html>")};
        // A 5000-byte run compresses to a complete stream, and keeping only its first half gives a
        // truncated stream that the table must treat as missing.
        m_damaged = compress(std::string(5000, 'x'));
        m_damaged.resize(m_damaged.size() / 2);
        m_assets = {
            {"/index.html", m_bytes[0]},
            {"/assets/index-abc.js", m_bytes[1]},
            {"/assets/index-def.css", m_bytes[2]},
            {"/quillmet-logo.svg", m_bytes[3]},
            {"/docs.html", m_bytes[4]},
            {"/guide/index.html", m_bytes[5]},
            {"/broken.js", m_damaged},
        };
        m_table = PageAssetTable(m_assets);
    }

    std::vector<std::vector<unsigned char>> m_bytes;
    std::vector<unsigned char> m_damaged;
    std::vector<EmbeddedAsset> m_assets;
    PageAssetTable m_table;
};

// An empty or root path, and any path that names no readable file, serves index.html. Keys match
// by case, so "/Index.html" falls back too. An extensionless path can resolve to its ".html" file
// or its "/index.html". Repeated slashes, "." segments and backslashes are normalised, and
// climbing with ".." gets the start page.
TEST_F(PageTable, RequestPathsResolveByTheLookupRules) {
    struct Case {
        std::string_view path;
        std::string_view served_key;
        std::string_view content_type;
    };
    const Case cases[] = {
        {"/", "/index.html", "text/html"},
        {"", "/index.html", "text/html"},
        {"/index.html", "/index.html", "text/html"},
        {"/assets/index-abc.js", "/assets/index-abc.js", "text/javascript"},
        {"/assets/index-def.css", "/assets/index-def.css", "text/css"},
        {"/quillmet-logo.svg", "/quillmet-logo.svg", "image/svg+xml"},
        {"/quillmet%2Dlogo.svg", "/quillmet-logo.svg", "image/svg+xml"},
        {"/quillmet-logo.svg?v=2#top", "/quillmet-logo.svg", "image/svg+xml"},
        {"/settings", "/index.html", "text/html"},
        {"/assets/missing.png", "/index.html", "text/html"},
        {"/assets/", "/index.html", "text/html"},
        {"/Index.html", "/index.html", "text/html"},
        {"/docs", "/docs.html", "text/html"},
        {"/guide", "/guide/index.html", "text/html"},
        {"/guide/", "/guide/index.html", "text/html"},
        {"//assets/./index-abc.js", "/assets/index-abc.js", "text/javascript"},
        {"/assets\\index-abc.js", "/assets/index-abc.js", "text/javascript"},
        {"/broken.js", "/index.html", "text/html"},
        {"/../../etc/passwd", "/index.html", "text/html"},
        // Decoded once: a bad escape or bytes that are no UTF-8 name no
        // file, and an escaped "%" stays a "%".
        {"/%zz", "/index.html", "text/html"},
        {"/%FF", "/index.html", "text/html"},
        {"/quillmet%252Dlogo.svg", "/index.html", "text/html"},
    };
    for (const Case& c : cases) {
        // As the view asks for it: the whole address of the page.
        auto path =
            application_request_path("quillmet", "quillmet://localhost" + std::string(c.path));
        ASSERT_TRUE(path) << c.path;
        auto served = resolve_asset_request(m_table, *path);
        ASSERT_TRUE(served) << c.path;
        EXPECT_EQ(served->key, c.served_key) << c.path;
        EXPECT_EQ(served->content_type, c.content_type) << c.path;
    }
}

// The result is the raw path: escapes stay encoded, the query and fragment are cut, and nothing
// after the host gives an empty path. A port, another host, user info or another scheme gives
// nothing.
TEST(ApplicationRequestPath, IsThePathAsTheAddressHasIt) {
    EXPECT_EQ(application_request_path("quillmet", "quillmet://localhost"), "");
    EXPECT_EQ(application_request_path("quillmet", "quillmet://localhost/a%252D?q=%zz#f"),
              "/a%252D");
    EXPECT_EQ(application_request_path("quillmet", "quillmet://localhost#top"), "");
    for (std::string_view other : {"quillmet://localhost:1/", "quillmet://evil/",
                                   "quillmet://user@localhost/", "https://localhost/"}) {
        EXPECT_FALSE(application_request_path("quillmet", other)) << other;
    }
    // The path starts after the origin of the scheme given, whatever its length.
    EXPECT_EQ(application_request_path("a", "a://localhost/index.html"), "/index.html");
    EXPECT_EQ(application_request_path("app", "app://localhost/x?y"), "/x");
    EXPECT_FALSE(application_request_path("app", "quillmet://localhost/"));
}

// Bytes served through a request and bytes fetched with get are both the decompressed originals.
TEST_F(PageTable, ServedBytesAreTheDecompressedFile) {
    auto script = resolve_asset_request(m_table, "/assets/index-abc.js");
    ASSERT_TRUE(script);
    EXPECT_EQ(text_of(script->bytes), "console.log(1)");
    EXPECT_EQ(text_of(*m_table.get("/index.html")), "<html>start</html>");
}

// get does no normalisation: only the exact stored key answers, and an entry whose bytes fail to
// decompress answers nothing.
TEST_F(PageTable, KeysMatchExactlyAndDamagedBytesCountAsMissing) {
    EXPECT_FALSE(m_table.get("/Index.html"));
    EXPECT_FALSE(m_table.get("index.html"));
    EXPECT_FALSE(m_table.get("/broken.js"));
    EXPECT_TRUE(m_table.get("/quillmet-logo.svg"));
}

// Without "/index.html" there is no fallback, so even the root gives nothing.
TEST(PageTableWithoutStartPage, AnswersNothing) {
    PageAssetTable empty;
    EXPECT_FALSE(resolve_asset_request(empty, "/"));
}

// Decompression must finish the stream and use up the whole input. Dropping the last byte fails,
// appending one fails, and so do arbitrary bytes and empty input.
TEST(BrotliDecompress, RefusesDamagedStreams) {
    const std::string text(20000, 'q');
    auto good = compress(text);
    ASSERT_EQ(text_of(*brotli_decompress(good)), text);

    auto truncated = good;
    truncated.pop_back();
    EXPECT_FALSE(brotli_decompress(truncated));

    auto trailing = good;
    trailing.push_back(0);
    EXPECT_FALSE(brotli_decompress(trailing));

    const std::vector<unsigned char> garbage{0xff, 0xff, 0xff, 0xff, 0x00, 0x12};
    EXPECT_FALSE(brotli_decompress(garbage));
    EXPECT_FALSE(brotli_decompress({}));
}

// A valid %XX pair is decoded, with hex letters of either case. A lone "%", a bad hex pair or a
// cut escape stays literal. Decoded bytes that are not valid UTF-8 are replaced with replacement
// characters.
TEST(PercentDecode, DecodesAndReplacesInvalidUtf8) {
    struct Case {
        std::string_view in;
        std::string_view out;
    };
    const Case cases[] = {
        {"/a%2Db", "/a-b"},
        {"/a%2db", "/a-b"},
        {"%C3%A1", "\xC3\xA1"},
        {"/100%", "/100%"},
        {"/%zz", "/%zz"},
        {"/%4", "/%4"},
        {"/%FF", "/\xEF\xBF\xBD"},
        {"/%C3", "/\xEF\xBF\xBD"},
        {"/%ED%A0%80", "/\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) EXPECT_EQ(percent_decode(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace quillmet::shell
