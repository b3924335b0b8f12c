#include "files/file_list.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace plorvane {
namespace {

using testing::TempDir;
using testing::writeFile;

// Names that differ only in case name one file on Windows: there a capital
// letter of its own stands for the second name, sorting in the same place.
#ifdef _WIN32
constexpr const char* kSecondName = "C.palette";
#else
constexpr const char* kSecondName = "a.palette";
#endif

TEST(FileList, ListsMatchingFilesInByteOrderAndRefuses) {
    TempDir dir;
    for (const char* name : {"b.palette", "A.palette", kSecondName, "notes.txt", "x.palette.bak", ".palette",
                             ".hidden.palette", ".a.palette"})
        writeFile(dir / name, "1\r\n");
    std::filesystem::create_directory(dir / "folder.palette");
    FileList list;
    list.setPattern("*.palette");
    ASSERT_TRUE(list.setPath(dir.path()));
    EXPECT_EQ(list.entries(), (std::vector<std::string>{"A.palette", kSecondName, "b.palette"}));
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(list.entry(2), "b.palette");

    // A folder that does not exist is refused; the old one stays.
    EXPECT_FALSE(list.setPath(dir / "missing"));
    EXPECT_EQ(list.path(), dir.path());
    EXPECT_EQ(listFiles(dir.path(), "*.palette"), list.entries());
    // A refresh sees files that came and went.
    std::filesystem::remove(dir / kSecondName);
    writeFile(dir / "c.palette", "");
    list.refresh();
    EXPECT_EQ(list.entries(), (std::vector<std::string>{"A.palette", "b.palette", "c.palette"}));
    list.setSelectedIndex(5);
    EXPECT_EQ(list.selectedIndex(), -1);
}

}  // namespace
}  // namespace plorvane
