#include "storage/data_file.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "storage/document.hpp"
#include "storage/json_reader.hpp"
#include "storage_test_support.hpp"

namespace quillmet::storage {
namespace {

using files::system_file_operations;
using nlohmann::json;
using testing::folder_entries;
using testing::read_text;
using testing::TemporaryFolder;
using testing::write_text;

std::string nested_arrays(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

std::string nested_in_document(std::size_t depth) {
    // The document object itself is the first level.
    return "{\"deep\": " + nested_arrays(depth - 1) + "}";
}

struct ReaderCase {
    const char* name;
    std::string bytes;
    // Empty when the file must read valid; otherwise a part of the error text.
    std::string error_part;
};

TEST(ReadDataFile, AcceptsOnlyOneObjectOfAKnownSchema) {
    const std::vector<ReaderCase> cases = {
        {"plain object", "{\"a\": 1}", ""},
        {"blank lines after the object", "{}\n\n\r\n\t ", ""},
        {"byte-order mark", "\xEF\xBB\xBF{}", "line 1, column 1"},
        {"empty file", "", "unexpected end of input"},
        {"only blanks", " \n", "unexpected end of input"},
        {"second value", "{} {}", "expected end of input"},
        {"text after the object", "{}x", "expected end of input"},
        {"invalid UTF-8", "{\"a\": \"\xC3\x28\"}", "stream did not contain valid UTF-8"},
        {"overlong UTF-8 outside strings", "{}\xC0\xAF", "stream did not contain valid UTF-8"},
        {"array", "[]", "El archivo de datos no contiene un objeto JSON"},
        {"number", "5", "El archivo de datos no contiene un objeto JSON"},
        {"string", "\"x\"", "El archivo de datos no contiene un objeto JSON"},
        {"schema 3", "{\"schemaVersion\": 3}", "Versión de esquema no compatible: 3"},
        {"schema 2", "{\"schemaVersion\": 2}", ""},
        {"schema 3.0", "{\"schemaVersion\": 3.0}", ""},
        {"schema -1", "{\"schemaVersion\": -1}", ""},
        {"schema as text", "{\"schemaVersion\": \"3\"}", ""},
        {"nesting at the limit", nested_in_document(128), ""},
        {"nesting beyond the limit", nested_in_document(129), "nesting deeper than 128 levels"},
        {"very deep nesting", nested_in_document(200000), "line 1, column 137"},
        {"syntax error names the place", "{\n  \"a\": tru\n}", "at line 3"},
    };
    TemporaryFolder folder;
    for (const ReaderCase& test : cases) {
        const auto path = folder.path() / "quillmet.json";
        write_text(path, test.bytes);
        Result<json> read = read_data_file(system_file_operations(), path);
        if (test.error_part.empty()) {
            EXPECT_TRUE(read) << test.name << ": " << read.error().message;
        } else {
            ASSERT_FALSE(read) << test.name;
            EXPECT_NE(read.error().message.find(test.error_part), std::string::npos)
                << test.name << ": " << read.error().message;
        }
    }
}

TEST(ReadDataFile, KeepsNumberKindsAndReportsSystemErrors) {
    TemporaryFolder folder;
    const auto path = folder.path() / "quillmet.json";
    write_text(path, R"({"u": 240, "n": -3, "f": 0.8, "w": 25.0, "big": 1e400})");
    Result<json> read = read_data_file(system_file_operations(), path);
    ASSERT_FALSE(read);  // 1e400 does not fit a double: the reader refuses it

    write_text(path, R"({"u": 240, "n": -3, "f": 0.8, "w": 25.0})");
    read = read_data_file(system_file_operations(), path);
    ASSERT_TRUE(read);
    EXPECT_TRUE((*read)["u"].is_number_unsigned());
    EXPECT_TRUE((*read)["n"].is_number_integer() && !(*read)["n"].is_number_unsigned());
    EXPECT_TRUE((*read)["f"].is_number_float());
    EXPECT_TRUE((*read)["w"].is_number_float());
    EXPECT_EQ(data_file_text(*read),
              "{\n  \"f\": 0.8,\n  \"n\": -3,\n  \"u\": 240,\n  \"w\": 25.0\n}");

    Result<json> missing = read_data_file(system_file_operations(), folder.path() / "none.json");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, "No such file or directory (os error 2)");
    Result<json> directory = read_data_file(system_file_operations(), folder.path());
    ASSERT_FALSE(directory);
    EXPECT_EQ(directory.error().message, "Is a directory (os error 21)");
}

TEST(ParseJsonText, DeepNestingIsRefusedWithoutExhaustingTheStack) {
    // Far deeper than any recursive walk could survive.
    std::string text = std::string(2'000'000, '[');
    Result<json> parsed = parse_json_text(text);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error().message,
              "parse error at line 1, column 129: nesting deeper than 128 levels");

    json deep = json::array();
    for (int level = 0; level < 200; ++level) {
        deep = json::array({std::move(deep)});
    }
    EXPECT_FALSE(nesting_within(deep));
    EXPECT_TRUE(nesting_within(json::parse(nested_arrays(128))));
    EXPECT_FALSE(nesting_within(json::parse(nested_arrays(129))));
}

TEST(DataFileText, HasTheFileLayout) {
    json document = {{"z", json::array()},
                     {"a", json::object()},
                     {"m", {{"y", {1u, "two"}}, {"b", nullptr}}},
                     {"text", "quote \" backslash \\ tab \t ñ \x01"}};
    EXPECT_EQ(data_file_text(document),
              "{\n"
              "  \"a\": {},\n"
              "  \"m\": {\n"
              "    \"b\": null,\n"
              "    \"y\": [\n"
              "      1,\n"
              "      \"two\"\n"
              "    ]\n"
              "  },\n"
              "  \"text\": \"quote \\\" backslash \\\\ tab \\t ñ \\u0001\",\n"
              "  \"z\": []\n"
              "}");
    // Text that is not UTF-8 cannot reach the file as it is.
    EXPECT_EQ(data_file_text(json{{"bad", "\xFF"}}), "{\n  \"bad\": \"\xEF\xBF\xBD\"\n}");
}

TEST(WriteDataFile, BacksUpOnlyAValidDataFile) {
    TemporaryFolder folder;
    const auto data = folder.path() / "quillmet.json";
    const auto backup = folder.path() / "quillmet.bak.json";
    FileOperations& files = system_file_operations();

    // No data file yet: no backup.
    ASSERT_TRUE(write_data_file(files, folder.path(), {{"n", 1u}}));
    EXPECT_EQ(folder_entries(folder.path()), std::vector<std::string>{"quillmet.json"});
    EXPECT_EQ(read_text(data), "{\n  \"n\": 1\n}");

    // Twice in a row: the backup is the data file as the first write left it.
    ASSERT_TRUE(write_data_file(files, folder.path(), {{"n", 2u}}));
    ASSERT_TRUE(write_data_file(files, folder.path(), {{"n", 3u}}));
    EXPECT_EQ(read_text(backup), "{\n  \"n\": 2\n}");
    EXPECT_EQ(read_text(data), "{\n  \"n\": 3\n}");

    // An unreadable data file is not copied; it is kept aside, the backup stays.
    write_text(data, "{broken");
    ASSERT_TRUE(write_data_file(files, folder.path(), {{"n", 4u}}));
    EXPECT_EQ(read_text(backup), "{\n  \"n\": 2\n}");
    EXPECT_EQ(read_text(data), "{\n  \"n\": 4\n}");
    std::vector<std::string> entries = folder_entries(folder.path());
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_TRUE(entries[1].starts_with("quillmet.corrupt-")) << entries[1];
    EXPECT_EQ(read_text(folder.path() / entries[1]), "{broken");
}

TEST(WriteDataFile, KnownBytesSkipTheParseButOthersAreChecked) {
    TemporaryFolder folder;
    testing::FaultyFileOperations files;
    const auto data = folder.path() / "quillmet.json";
    write_text(data, "{\"old\": 1}");
    // Bytes known to be valid are copied as they are...
    ASSERT_TRUE(write_data_bytes(files, folder.path(), "{\"new\": 1}", "{\"old\": 1}"));
    EXPECT_EQ(read_text(folder.path() / "quillmet.bak.json"), "{\"old\": 1}");
    // ...while a file that differs from them is parsed and, here, refused.
    write_text(data, "{\"schemaVersion\": 9}");
    ASSERT_TRUE(write_data_bytes(files, folder.path(), "{\"new\": 2}", "{\"new\": 1}"));
    EXPECT_EQ(read_text(folder.path() / "quillmet.bak.json"), "{\"old\": 1}");
}

TEST(WriteDataFile, AFailedBackupEndsTheWriteBeforeTheDataFile) {
    TemporaryFolder folder;
    testing::FaultyFileOperations files;
    const auto data = folder.path() / "quillmet.json";
    write_text(data, "{\"old\": 1}");
    files.fail_at(testing::Step::write_all, ENOSPC);  // the backup's temporary file
    Result<void> written = write_data_file(files, folder.path(), {{"new", 1u}});
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().message, "No space left on device (os error 28)");
    EXPECT_EQ(read_text(data), "{\"old\": 1}");
    EXPECT_EQ(folder_entries(folder.path()), std::vector<std::string>{"quillmet.json"});
}

TEST(WriteDataFile, NewFilesArePrivateAndRewrittenOnesKeepTheirMode) {
    TemporaryFolder folder;
    FileOperations& files = system_file_operations();
    const auto data = folder.path() / "quillmet.json";
    ASSERT_TRUE(write_data_file(files, folder.path(), {{"n", 1u}}));
    struct stat info {};
    ASSERT_EQ(::stat(data.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);

    ASSERT_EQ(::chmod(data.c_str(), 0640), 0);
    ASSERT_TRUE(write_data_file(files, folder.path(), {{"n", 2u}}));
    ASSERT_EQ(::stat(data.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // The backup is a new file of its own: private.
    ASSERT_EQ(::stat((folder.path() / "quillmet.bak.json").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

}  // namespace
}  // namespace quillmet::storage
