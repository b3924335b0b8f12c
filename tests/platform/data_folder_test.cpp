/*
 * Tests how DataFolder picks its root directory from the environment, what it names the files
 * under that root, and how ensureExists creates that root or fails. The expected roots show the
 * order: PLORVANE_HOME if it is non-empty, then an absolute XDG_CONFIG_HOME plus "plorvane", then
 * HOME plus ".config/plorvane". ScopedEnv puts each variable back when it goes out of scope, so no
 * case sees another's environment.
 */
#include "platform/data_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>

#include "support/temp_dir.h"

namespace plorvane {
namespace {

// Sets (or unsets) an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied into a std::string, because the pointer getenv returns may not
        // survive the setenv that follows.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1); else ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1); else ::unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the string literals used here
    // do.
    const char* name_;
    std::optional<std::string> old_;
};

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
        // The three are destroyed in reverse order at the end of each pass, which restores all
        // three variables before the next case sets them.
        ScopedEnv a("PLORVANE_HOME", c.plorvaneHome), b("XDG_CONFIG_HOME", c.xdg), h("HOME", c.home);
        EXPECT_EQ(DataFolder::fromEnvironment().root(), c.expected);
    }
    const DataFolder folder("/d");
    EXPECT_EQ(folder.settingsFile(), "/d/Plorvane.settings");
    EXPECT_EQ(folder.markerFile(), "/d/Plorvane.tempfile");
    EXPECT_EQ(folder.paletteFolder(), "/d/Plorvane-palettes");
}

TEST(DataFolder, EnsureExistsCreatesAPrivateFolder) {
    testing::TempDir dir;
    const DataFolder folder(dir / "config" / "plorvane");
    ASSERT_TRUE(folder.ensureExists());
    struct stat st {};
    ASSERT_EQ(::stat(folder.root().c_str(), &st), 0);
    // Only the permission bits are compared, so the file-type bits of the mode do not matter.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(folder.ensureExists());  // already there

    testing::writeFile(dir / "file", "x");
    std::string error;
    // A path that is a regular file fails and fills in the error text, and so does a path beneath
    // such a file.
    EXPECT_FALSE(DataFolder(dir / "file").ensureExists(&error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(DataFolder(dir / "file" / "sub").ensureExists(&error));
}

}  // namespace
}  // namespace plorvane
