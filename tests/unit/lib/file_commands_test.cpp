#include "lib/file_commands.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "fake_host.hpp"
#include "temp_folder.hpp"

namespace quillmet {
namespace {

using testing::read_text;
using testing::TempFolder;
using testing::write_text;

class FileCommands : public ::testing::Test {
  protected:
    TempFolder folder;
    testing::FakeHost host;
    HostState state{host};

    // A path as both an open and a save dialog of the window gave it.
    std::string chosen(const std::string& name, const char* window = "main") {
        std::string path = (folder / name).string();
        record_dialog_path(state, window, shell::FileDialogKind::open, path);
        record_dialog_path(state, window, shell::FileDialogKind::save, path);
        return path;
    }
};

TEST_F(FileCommands, OnlyMainAndOnlyPathsItsDialogsReturned) {
    std::string path = chosen("import.json");
    write_text(path, "{}");
    EXPECT_EQ(read_import_file(state, "mini", path).error().message,
              "Esta operación solo está disponible en la ventana principal");
    EXPECT_EQ(write_export_file(state, "mini", path, "x").error().message,
              "Esta operación solo está disponible en la ventana principal");

    std::string other = (folder / "other.json").string();
    write_text(other, "secret");
    EXPECT_EQ(read_import_file(state, "main", other).error().message,
              "No se pudo leer el archivo: ruta no elegida en el diálogo");
    EXPECT_EQ(write_export_file(state, "main", other, "x").error().message,
              "No se pudo guardar el archivo: ruta no elegida en el diálogo");
    EXPECT_EQ(read_text(other), "secret");

    // A path chosen in the mini window's dialog does not open main's door,
    // and the path must match as the dialog gave it.
    std::string mini_path = chosen("mini.json", "mini");
    write_text(mini_path, "{}");
    EXPECT_FALSE(read_import_file(state, "main", mini_path));
    EXPECT_FALSE(read_import_file(state, "main", (folder / "." / "import.json").string()));
    EXPECT_EQ(*read_import_file(state, "main", path), "{}");
}

TEST_F(FileCommands, EachPathServesOnlyWhatItsDialogChoseItFor) {
    // The file the user chose to import can be read, never written over by
    // the page; the file chosen for an export can be written, never read.
    const std::string imported = (folder / "import.json").string();
    const std::string exported = (folder / "export.json").string();
    write_text(imported, "{\"mine\":1}");
    write_text(exported, "old export");
    record_dialog_path(state, "main", shell::FileDialogKind::open, imported);
    record_dialog_path(state, "main", shell::FileDialogKind::save, exported);

    EXPECT_EQ(write_export_file(state, "main", imported, "overwritten").error().message,
              "No se pudo guardar el archivo: ruta no elegida en el diálogo");
    EXPECT_EQ(read_text(imported), "{\"mine\":1}");
    EXPECT_EQ(read_import_file(state, "main", exported).error().message,
              "No se pudo leer el archivo: ruta no elegida en el diálogo");

    EXPECT_EQ(*read_import_file(state, "main", imported), "{\"mine\":1}");
    EXPECT_TRUE(write_export_file(state, "main", exported, "new export"));
    EXPECT_EQ(read_text(exported), "new export");
}

TEST_F(FileCommands, ReadKeepsTheByteOrderMarkAndRefusesOtherEncodings) {
    std::string bom = chosen("bom.csv");
    write_text(bom, "\xEF\xBB\xBFid;name\n");
    EXPECT_EQ(*read_import_file(state, "main", bom), "\xEF\xBB\xBFid;name\n");

    std::string latin = chosen("latin.csv");
    write_text(latin, "caf\xE9");
    EXPECT_EQ(read_import_file(state, "main", latin).error().message,
              "No se pudo leer el archivo: stream did not contain valid UTF-8");

    std::string missing = chosen("missing.json");
    auto error = read_import_file(state, "main", missing).error().message;
    EXPECT_TRUE(error.starts_with("No se pudo leer el archivo: ")) << error;
    EXPECT_NE(error.find("(os error 2)"), std::string::npos) << error;
}

TEST_F(FileCommands, ImportsLargerThanTheLimitAreRefusedUnread) {
    std::string big = chosen("big.json");
    write_text(big, "");
    // Sparse: it costs no disk, and a read of it would take minutes.
    std::filesystem::resize_file(big, import_size_limit + 1);
    EXPECT_EQ(read_import_file(state, "main", big).error().message,
              "No se pudo leer el archivo: el archivo supera el límite de 6 GiB");
}

TEST_F(FileCommands, TheLimitIsWhatAPageStringHoldsSoEveryExportReadsBack) {
    // Far above the data file's 256 MiB: a CSV export repeats project names
    // and quotes every value, so it can be several times the document.
    EXPECT_GE(import_text_units, 4 * (std::uint64_t{256} << 20));

    // At the boundary, with the page's limit made small: "é" and "€" are one
    // unit each, "😀" two, a line break two as "\n", and the quotes two.
    const std::string text = "é€😀\r\n\"";
    ASSERT_EQ(json_string_units(text), 2u + 1 + 1 + 2 + 2 + 2 + 2);
    std::string path = chosen("export.csv");
    write_text(path, text);
    EXPECT_EQ(*read_import_file(state, "main", path, json_string_units(text)), text);
    EXPECT_EQ(read_import_file(state, "main", path, json_string_units(text) - 1).error().message,
              "No se pudo leer el archivo: el texto es más largo de lo que la página puede "
              "recibir");
}

TEST(JsonStringUnits, CountsEscapesAsThePageReceivesThem) {
    EXPECT_EQ(json_string_units(""), 2u);
    EXPECT_EQ(json_string_units("abc"), 5u);
    EXPECT_EQ(json_string_units("\\"), 4u);
    EXPECT_EQ(json_string_units(std::string(1, '\x01')), 8u);
    EXPECT_EQ(json_string_units("\xEF\xBB\xBF"), 3u);  // the byte-order mark, one unit
}

TEST_F(FileCommands, ExportReplacesTheWholeFileAndKeepsItsMode) {
    std::string path = chosen("export.csv");
    write_text(path, "a much longer old content that must not survive");
    ::chmod(path.c_str(), 0640);
    ASSERT_TRUE(write_export_file(state, "main", path, "new"));
    EXPECT_EQ(read_text(path), "new");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);

    ASSERT_TRUE(write_export_file(state, "main", path, ""));
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    // Only the target is left in the folder: no temporary file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(FileCommands, ExportWorksForAFileNameOfTheLongestLength) {
    // The temporary file's name must fit the folder's limit of 255 bytes
    // however long the chosen name is.
    for (std::size_t length : {200u, 230u, 255u}) {
        std::string path = chosen(std::string(length - 4, 'e') + ".csv");
        ASSERT_TRUE(write_export_file(state, "main", path, "new")) << length;
        EXPECT_EQ(read_text(path), "new");
    }
}

TEST_F(FileCommands, ExportIntoAMissingFolderFailsAndCreatesNothing) {
    std::string path = chosen("absent/export.json");
    auto error = write_export_file(state, "main", path, "{}").error().message;
    EXPECT_TRUE(error.starts_with("No se pudo guardar el archivo: ")) << error;
    EXPECT_FALSE(std::filesystem::exists(folder / "absent"));
}

TEST_F(FileCommands, AFailedExportLeavesTheOldFileWhole) {
    // A folder cannot be renamed over; the old content must stay untouched
    // and no temporary file be left behind.
    std::string path = chosen("target");
    std::filesystem::create_directories(path);
    write_text(folder / "target" / "inside", "keep");
    EXPECT_FALSE(write_export_file(state, "main", path, "new"));
    EXPECT_EQ(read_text(folder / "target" / "inside"), "keep");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              1);
}

}  // namespace
}  // namespace quillmet
