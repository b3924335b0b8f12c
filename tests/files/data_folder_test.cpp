/*
 * Tests how DataFolder picks its root folder, which file names it gives, and how ensureExists
 * creates the folder. sourcesOf builds DataFolderSources from a map and an account home, so most
 * cases never touch the process environment. On POSIX, ScopedEnv sets real variables for the calls
 * to fromEnvironment() with no arguments and restores them after each case. A folder with no root
 * gives empty file paths, and ensureExists fails on it with an error message.
 */
#include "files/data_folder.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <map>
#include <optional>

#include "support/temp_dir.h"

namespace plorvane {
namespace {

// Sources with the given variables (nullptr: not set) and home folder in
// the password database (nullptr: the user has no entry).
DataFolderSources sourcesOf(std::map<std::string, const char*> variables, const char* accountHome) {
    DataFolderSources s;
    // The lambda holds its own copy of the map, so the sources still work after sourcesOf returns.
    // A nullptr value reads as unset, the same as a missing name.
    s.variable = [variables](const char* name) -> std::optional<std::string> {
        const auto it = variables.find(name);
        if (it == variables.end() || !it->second) return std::nullopt;
        return std::string(it->second);
    };
    s.accountHome = [accountHome]() -> std::optional<std::string> {
        if (!accountHome) return std::nullopt;
        return std::string(accountHome);
    };
    return s;
}

#ifndef _WIN32
// The POSIX rule: PLORVANE_HOME, XDG_CONFIG_HOME, HOME, the password database.

// Sets (or unsets) an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied into a string, because later setenv or unsetenv calls may change
        // what getenv returned.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1); else ::unsetenv(name);
    }
    ~ScopedEnv() {
        // The old value is put back, or the variable unset if there was none. name_ is only
        // pointed to, so the name must outlive the object.
        if (old_) ::setenv(name_, old_->c_str(), 1); else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// An empty PLORVANE_HOME counts as unset, and a relative XDG_CONFIG_HOME is passed over in favour
// of HOME.
TEST(DataFolder, LocationFromTheEnvironment) {
    struct Case {
        const char* plorvaneHome;
        const char* xdg;
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"/p/home", "/x", "/h", "/p/home"},
        {nullptr, "/x", "/h", "/x/plorvane"},
        {"", "/x", "/h", "/x/plorvane"},
        {nullptr, nullptr, "/h", "/h/.config/plorvane"},
        {nullptr, "relative", "/h", "/h/.config/plorvane"},
    };
    for (const Case& c : cases) {
        // The three guards end with each loop pass, so every case starts from the variables as
        // they were.
        ScopedEnv a("PLORVANE_HOME", c.plorvaneHome), b("XDG_CONFIG_HOME", c.xdg), h("HOME", c.home);
        EXPECT_EQ(DataFolder::fromEnvironment().root(), c.expected);
    }
    const DataFolder folder("/d");
    EXPECT_EQ(folder.settingsFile(), "/d/Plorvane.settings");
    EXPECT_EQ(folder.markerFile(), "/d/Plorvane.tempfile");
    EXPECT_EQ(folder.paletteFolder(), "/d/Plorvane-palettes");
}

// HOME that is unset, empty or relative falls through to the account home. An account home that is
// missing, empty or relative leaves no data folder.
TEST(DataFolder, WithoutAnAbsoluteHomeThePasswordDatabaseGivesIt) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* account;
        const char* expected;  // "": no data folder
    };
    const Case cases[] = {
        {nullptr, "/h", "/acct", "/h/.config/plorvane"},
        {nullptr, nullptr, "/acct", "/acct/.config/plorvane"},
        {nullptr, "", "/acct", "/acct/.config/plorvane"},
        {nullptr, "relative", "/acct", "/acct/.config/plorvane"},
        {"relative", nullptr, "/acct", "/acct/.config/plorvane"},
        {nullptr, nullptr, nullptr, ""},
        {nullptr, nullptr, "", ""},
        {nullptr, ".", "relative", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.home ? c.home : "(unset)") + " " + (c.account ? c.account : "(none)"));
        const DataFolder folder =
            DataFolder::fromEnvironment(sourcesOf({{"XDG_CONFIG_HOME", c.xdg}, {"HOME", c.home}}, c.account));
        EXPECT_EQ(folder.root(), c.expected);
        EXPECT_EQ(folder.isNone(), std::string(c.expected).empty());
    }
}

// This test reads the real password database, so what it expects depends on the account. Either
// way, the root must be absolute or there is none.
TEST(DataFolder, HomeUnsetTakesTheUsersHomeFolder) {
    ScopedEnv a("PLORVANE_HOME", nullptr), b("XDG_CONFIG_HOME", nullptr), h("HOME", nullptr);
    const DataFolder folder = DataFolder::fromEnvironment();
    const passwd* entry = ::getpwuid(::getuid());
    if (entry && entry->pw_dir && entry->pw_dir[0] == '/') {
        EXPECT_EQ(folder.root(), std::filesystem::path(entry->pw_dir) / ".config" / "plorvane");
    } else {
        EXPECT_TRUE(folder.isNone());
    }
    EXPECT_TRUE(folder.isNone() || folder.root().is_absolute());
}

#endif  // !_WIN32

#ifdef _WIN32
// The Windows rule: PLORVANE_HOME as it stands, else APPDATA\Plorvane when
// APPDATA is an absolute path, else none.
TEST(DataFolder, WindowsLocationFromTheEnvironment) {
    struct Case {
        const char* plorvaneHome;
        const char* appData;
        const char* expected;  // empty: no data folder
    };
    const Case cases[] = {
        {"D:\\p\\home", "C:\\Users\\u\\AppData\\Roaming", "D:\\p\\home"},
        {nullptr, "C:\\Users\\u\\AppData\\Roaming", "C:\\Users\\u\\AppData\\Roaming\\Plorvane"},
        {"", "C:\\Roaming", "C:\\Roaming\\Plorvane"},
        {nullptr, "relative", ""},
        {nullptr, "", ""},
        {nullptr, nullptr, ""},
        // UTF-8 in, the same name out (not through the ANSI code page).
        {"C:\\D\xc3\xa9j\xc3\xa0", nullptr, "C:\\D\xc3\xa9j\xc3\xa0"},
    };
    for (const Case& c : cases) {
        const DataFolder folder =
            DataFolder::fromEnvironment(sourcesOf({{"PLORVANE_HOME", c.plorvaneHome}, {"APPDATA", c.appData}}, nullptr));
        // The expected path is built from UTF-8, so it holds the same characters on Windows.
        EXPECT_EQ(folder.root(), std::filesystem::path(std::u8string(
                                     reinterpret_cast<const char8_t*>(c.expected))))
            << (c.appData ? c.appData : "(unset)");
    }
    const DataFolder folder("C:\\d");
    EXPECT_EQ(folder.settingsFile(), "C:\\d\\Plorvane.settings");
    EXPECT_EQ(folder.markerFile(), "C:\\d\\Plorvane.tempfile");
    EXPECT_EQ(folder.paletteFolder(), "C:\\d\\Plorvane-palettes");
}
#endif

// The test moves to an empty temporary folder, so any relative path that a folder with no root
// created would show up in it. The working folder is restored before the check.
TEST(DataFolder, NoDataFolderNamesNoFileAndMakesNothing) {
    testing::TempDir dir;
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const DataFolder none = DataFolder::fromEnvironment(sourcesOf({}, nullptr));
    std::string error;
    EXPECT_FALSE(none.ensureExists(&error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(none.settingsFile().empty());
    EXPECT_TRUE(none.markerFile().empty());
    EXPECT_TRUE(none.lockFile().empty());
    EXPECT_TRUE(none.paletteFolder().empty());
    std::filesystem::current_path(before);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// ensureExists creates the missing parents too. A second call on an existing folder succeeds, and
// a plain file in the way, or a path beneath one, fails.
TEST(DataFolder, EnsureExistsCreatesAPrivateFolder) {
    testing::TempDir dir;
    const DataFolder folder(dir / "config" / "plorvane");
    ASSERT_TRUE(folder.ensureExists());
    EXPECT_TRUE(std::filesystem::is_directory(folder.root()));
#ifndef _WIN32  // (on Windows the folder takes its parent's access rules)
    struct stat st {};
    ASSERT_EQ(::stat(folder.root().c_str(), &st), 0);
    // Masking with 0777 drops the file-type bits from st_mode, leaving only the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
#endif
    EXPECT_TRUE(folder.ensureExists());  // already there

    testing::writeFile(dir / "file", "x");
    std::string error;
    EXPECT_FALSE(DataFolder(dir / "file").ensureExists(&error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(DataFolder(dir / "file" / "sub").ensureExists(&error));
}

}  // namespace
}  // namespace plorvane
