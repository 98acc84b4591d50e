#include "storage/data_file.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "storage/document.hpp"
#include "storage/json_reader.hpp"
#include "storage/stored_document.hpp"
#include "storage_test_support.hpp"

namespace quillmet::storage {
namespace {

using files::system_file_operations;
using nlohmann::json;
using testing::data_file_text;
using testing::folder_entries;
using testing::read_text;
using testing::TemporaryFolder;
using testing::write_text;

// A data file read and checked as the storage reads it.
Result<StoredDocument> read_document(const std::filesystem::path& path) {
    Result<DataBytes> read = read_data_bytes(system_file_operations(), path);
    if (!read) {
        return std::unexpected(read.error());
    }
    return StoredDocument::read(read->bytes, read->bytes.capacity() - read->bytes.size());
}

Result<WrittenDataFile> write_document(FileOperations& files, const std::filesystem::path& folder,
                                       const json& document,
                                       std::optional<FileIdentity> known = {}) {
    // Known by its identity alone: no bytes match an empty digest.
    std::optional<KnownDataFile> known_file;
    if (known) {
        known_file = KnownDataFile{*known, DocumentDigest{}};
    }
    return write_data_bytes(files, folder, data_file_text(document), known_file);
}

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
        Result<StoredDocument> read = read_document(path);
        if (test.error_part.empty()) {
            EXPECT_TRUE(read) << test.name << ": " << read.error().message;
        } else {
            ASSERT_FALSE(read) << test.name;
            EXPECT_NE(read.error().message.find(test.error_part), std::string::npos)
                << test.name << ": " << read.error().message;
        }
    }
}

TEST(ReadDataFile, KeepsNumberFormsAndReportsSystemErrors) {
    TemporaryFolder folder;
    const auto path = folder.path() / "quillmet.json";
    write_text(path, R"({"u": 240, "n": -3, "f": 0.8, "w": 25.0, "big": 1e400})");
    ASSERT_FALSE(read_document(path));  // 1e400 does not fit a double: the reader refuses it

    write_text(path, R"({"u": 240, "n": -3, "f": 0.8, "w": 25.0, "z": -0.0})");
    Result<StoredDocument> read = read_document(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->pretty(),
              "{\n  \"f\": 0.8,\n  \"n\": -3,\n  \"u\": 240,\n  \"w\": 25.0,\n  \"z\": -0.0\n}");

    Result<StoredDocument> missing = read_document(folder.path() / "none.json");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, "No such file or directory (os error 2)");
    Result<StoredDocument> directory = read_document(folder.path());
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
    EXPECT_EQ(StoredDocument::from_value(document).pretty(),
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
    EXPECT_EQ(StoredDocument::from_value(json{{"bad", "\xFF"}}).pretty(),
              "{\n  \"bad\": \"\xEF\xBF\xBD\"\n}");
}

// Timer files of every version hold the data file's digest as zlib's
// CRC-32 made it: the digest stays that very function, however the bytes
// are split.
TEST(DocumentDigest, IsTheCrc32TimerFilesHoldWhateverThePieces) {
    struct Case {
        std::vector<std::string_view> pieces;
        DocumentDigest expected;
    };
    const Case cases[] = {
        {{}, {0, 0}},
        {{"123456789"}, {9, 0xCBF43926u}},
        {{"1", "", "2345", "6789"}, {9, 0xCBF43926u}},
        {{"{}"}, {2, 0xA3A6BF43u}},
    };
    for (const Case& test_case : cases) {
        EXPECT_EQ(digest_of(test_case.pieces), test_case.expected);
        std::string joined;
        for (const std::string_view piece : test_case.pieces) joined += piece;
        EXPECT_EQ(digest_of(joined), test_case.expected);
    }
}

TEST(WriteDataFile, BacksUpOnlyAValidDataFile) {
    TemporaryFolder folder;
    const auto data = folder.path() / "quillmet.json";
    const auto backup = folder.path() / "quillmet.bak.json";
    FileOperations& files = system_file_operations();

    // No data file yet: no backup.
    ASSERT_TRUE(write_document(files, folder.path(), {{"n", 1u}}));
    EXPECT_EQ(folder_entries(folder.path()), std::vector<std::string>{"quillmet.json"});
    EXPECT_EQ(read_text(data), "{\n  \"n\": 1\n}");

    // Twice in a row: the backup is the data file as the first write left it.
    ASSERT_TRUE(write_document(files, folder.path(), {{"n", 2u}}));
    ASSERT_TRUE(write_document(files, folder.path(), {{"n", 3u}}));
    EXPECT_EQ(read_text(backup), "{\n  \"n\": 2\n}");
    EXPECT_EQ(read_text(data), "{\n  \"n\": 3\n}");

    // An unreadable data file is not kept as the backup; it is kept aside,
    // and the backup stays.
    write_text(data, "{broken");
    ASSERT_TRUE(write_document(files, folder.path(), {{"n", 4u}}));
    EXPECT_EQ(read_text(backup), "{\n  \"n\": 2\n}");
    EXPECT_EQ(read_text(data), "{\n  \"n\": 4\n}");
    std::vector<std::string> entries = folder_entries(folder.path());
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_TRUE(entries[1].starts_with("quillmet.corrupt-")) << entries[1];
    EXPECT_EQ(read_text(folder.path() / entries[1]), "{broken");
}

TEST(WriteDataFile, TheBackupIsThePreviousFileItselfAndOnlyAnUnknownFileIsRead) {
    TemporaryFolder folder;
    testing::FaultyFileOperations files;
    const auto data = folder.path() / "quillmet.json";
    const auto backup = folder.path() / "quillmet.bak.json";
    Result<WrittenDataFile> first = write_document(files, folder.path(), {{"n", 1u}});
    ASSERT_TRUE(first && first->identity);
    struct stat written {};
    ASSERT_EQ(::stat(data.c_str(), &written), 0);
    EXPECT_EQ(first->identity->inode, written.st_ino);

    // The file this program wrote is known by its status: it becomes the
    // backup under a second name, neither read nor copied.
    const int reads_before = files.count(testing::Step::read_file);
    ASSERT_TRUE(write_document(files, folder.path(), {{"n", 2u}}, first->identity));
    EXPECT_EQ(files.count(testing::Step::read_file), reads_before);
    struct stat kept {};
    ASSERT_EQ(::stat(backup.c_str(), &kept), 0);
    EXPECT_EQ(kept.st_ino, written.st_ino);
    EXPECT_EQ(read_text(backup), "{\n  \"n\": 1\n}");

    // A file that is not the known one is read and checked: here refused,
    // kept aside, and the backup stays as it was.
    write_text(data, "{\"schemaVersion\": 9}");
    ASSERT_TRUE(write_document(files, folder.path(), {{"n", 3u}}, first->identity));
    EXPECT_EQ(files.count(testing::Step::read_file), reads_before + 1);
    EXPECT_EQ(read_text(backup), "{\n  \"n\": 1\n}");
    EXPECT_EQ(read_text(data), "{\n  \"n\": 3\n}");
    for (const std::string& entry : folder_entries(folder.path())) {
        EXPECT_FALSE(entry.ends_with(".link") || entry.ends_with(".tmp")) << entry;
    }
}

TEST(WriteDataFile, AWriteThatFailedAfterTheBackupLeavesNoNameBehind) {
    TemporaryFolder folder;
    testing::FaultyFileOperations files;
    write_text(folder.path() / "quillmet.json", "{\"old\": 1}");
    // The data file's write fails twice after its backup step, so the backup
    // already is the data file when the next save makes it the backup again.
    files.fail_at(testing::Step::sync, ENOSPC, 1, true);
    ASSERT_FALSE(write_document(files, folder.path(), {{"new", 1u}}));
    ASSERT_FALSE(write_document(files, folder.path(), {{"new", 2u}}));
    files.fail_at(testing::Step::sync, ENOSPC, 1000);
    ASSERT_TRUE(write_document(files, folder.path(), {{"new", 3u}}));
    EXPECT_EQ(folder_entries(folder.path()),
              (std::vector<std::string>{"quillmet.bak.json", "quillmet.json"}));
    EXPECT_EQ(read_text(folder.path() / "quillmet.bak.json"), "{\"old\": 1}");
}

TEST(WriteDataFile, WithoutHardLinksTheBackupIsACopy) {
    TemporaryFolder folder;
    testing::FaultyFileOperations files;
    const auto data = folder.path() / "quillmet.json";
    write_text(data, "{\"old\": 1}");
    files.fail_at(testing::Step::link, EPERM);  // as FAT answers
    ASSERT_TRUE(write_document(files, folder.path(), {{"new", 1u}}));
    EXPECT_EQ(read_text(folder.path() / "quillmet.bak.json"), "{\"old\": 1}");
    EXPECT_EQ(read_text(data), "{\n  \"new\": 1\n}");
    EXPECT_EQ(folder_entries(folder.path()),
              (std::vector<std::string>{"quillmet.bak.json", "quillmet.json"}));
}

TEST(WriteDataFile, AFailedBackupEndsTheWriteBeforeTheDataFile) {
    // The backup's link, or its copy where there are no links, runs out of space.
    for (const bool links : {true, false}) {
        TemporaryFolder folder;
        testing::FaultyFileOperations files;
        const auto data = folder.path() / "quillmet.json";
        write_text(data, "{\"old\": 1}");
        files.fail_at(testing::Step::link, links ? ENOSPC : EPERM);
        files.fail_at(testing::Step::write_all, ENOSPC);
        Result<WrittenDataFile> written = write_document(files, folder.path(), {{"new", 1u}});
        ASSERT_FALSE(written) << links;
        EXPECT_EQ(written.error().message, "No space left on device (os error 28)");
        EXPECT_EQ(read_text(data), "{\"old\": 1}");
        EXPECT_EQ(folder_entries(folder.path()), std::vector<std::string>{"quillmet.json"});
    }
}

// The backup a write would replace is moved aside before the new one takes
// its name: when no new backup can be made it is back under its name, as it
// was, and nothing else is left in the folder; once one is made it is gone.
TEST(WriteDataFile, ABackupThatCannotBeReplacedStaysAsItWas) {
    struct Case {
        const char* what;
        bool links;
        bool fails;
    };
    for (const Case& test_case : {Case{"link fails", true, true}, Case{"copy fails", false, true},
                                  Case{"linked", true, false}, Case{"copied", false, false}}) {
        SCOPED_TRACE(test_case.what);
        TemporaryFolder folder;
        testing::FaultyFileOperations files;
        const auto data = folder.path() / "quillmet.json";
        const auto backup = folder.path() / "quillmet.bak.json";
        write_text(data, "{\"current\": 1}");
        write_text(backup, "{\"older\": 1}");
        if (test_case.fails) {
            files.fail_at(testing::Step::link, test_case.links ? ENOSPC : EPERM);
            files.fail_at(testing::Step::write_all, ENOSPC);
        } else if (!test_case.links) {
            files.fail_at(testing::Step::link, EPERM, 1, true);
        }
        Result<WrittenDataFile> written = write_document(files, folder.path(), {{"new", 1u}});
        EXPECT_EQ(written.has_value(), !test_case.fails);
        EXPECT_EQ(read_text(backup), test_case.fails ? "{\"older\": 1}" : "{\"current\": 1}");
        EXPECT_EQ(folder_entries(folder.path()),
                  (std::vector<std::string>{"quillmet.bak.json", "quillmet.json"}));
    }
}

TEST(WriteDataFile, NewFilesArePrivateAndRewrittenOnesKeepTheirMode) {
    TemporaryFolder folder;
    FileOperations& files = system_file_operations();
    const auto data = folder.path() / "quillmet.json";
    ASSERT_TRUE(write_document(files, folder.path(), {{"n", 1u}}));
    struct stat info {};
    ASSERT_EQ(::stat(data.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);

    ASSERT_EQ(::chmod(data.c_str(), 0640), 0);
    ASSERT_TRUE(write_document(files, folder.path(), {{"n", 2u}}));
    ASSERT_EQ(::stat(data.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // The backup is the previous file itself, with the mode it had.
    ASSERT_EQ(::stat((folder.path() / "quillmet.bak.json").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

}  // namespace
}  // namespace quillmet::storage
