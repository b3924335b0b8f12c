#pragma once
// The one folder that holds the program's files: the settings file, the
// run-state marker, the lock of a running display, and the palette folder.

#include <filesystem>
#include <string>

#include "platform/data_folder_sources.h"

namespace plorvane {

class DataFolder {
public:
    explicit DataFolder(std::filesystem::path root) : root_(std::move(root)) {}

    // The first of:
    //   - $PLORVANE_HOME, when set and not empty, as it stands;
    //   - $XDG_CONFIG_HOME/plorvane, when that is an absolute path;
    //   - $HOME/.config/plorvane, when $HOME is an absolute path;
    //   - HOME/.config/plorvane, HOME the user's home folder in the password
    //     database (when $HOME is unset, empty or relative), when absolute.
    // A relative home would put the folder wherever the program happens to
    // be started, so that starts from different folders share no marker, lock
    // or settings; with no absolute home at all there is no data folder (see
    // isNone()).
    // On Windows the first of:
    //   - %PLORVANE_HOME%, when set and not empty, as it stands;
    //   - %APPDATA%\Plorvane, when %APPDATA% is an absolute path;
    // and no data folder otherwise.
    static DataFolder fromEnvironment();
    static DataFolder fromEnvironment(const DataFolderSources& sources);

    // No data folder: no home folder was found. Every file path below is then
    // empty, so no file can be opened, and ensureExists() fails.
    bool isNone() const { return root_.empty(); }

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path settingsFile() const { return inside("Plorvane.settings"); }
    std::filesystem::path markerFile() const { return inside("Plorvane.tempfile"); }
    std::filesystem::path lockFile() const { return inside("Plorvane.lock"); }
    std::filesystem::path paletteFolder() const { return inside("Plorvane-palettes"); }

    // Creates the folder (mode 0700 where files have modes, parents as
    // needed) when it does not exist.
    // False with a reason when it cannot be created or is not a folder, or
    // when there is no data folder.
    bool ensureExists(std::string* error = nullptr) const;

private:
    // Why there is no data folder, in words for the user.
    static const char* const kNoFolderReason;

    std::filesystem::path inside(const char* name) const { return root_.empty() ? root_ : root_ / name; }

    std::filesystem::path root_;
};

}  // namespace plorvane
