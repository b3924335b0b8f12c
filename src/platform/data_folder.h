#pragma once
// The one folder that holds the program's files: the settings file, the
// run-state marker, the lock of a running display, and the palette folder.

#include <filesystem>
#include <string>

namespace plorvane {

class DataFolder {
public:
    explicit DataFolder(std::filesystem::path root) : root_(std::move(root)) {}

    // $PLORVANE_HOME when set and not empty, else $XDG_CONFIG_HOME/plorvane
    // (when set to an absolute path), else $HOME/.config/plorvane.
    static DataFolder fromEnvironment();

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path settingsFile() const { return root_ / "Plorvane.settings"; }
    std::filesystem::path markerFile() const { return root_ / "Plorvane.tempfile"; }
    std::filesystem::path lockFile() const { return root_ / "Plorvane.lock"; }
    std::filesystem::path paletteFolder() const { return root_ / "Plorvane-palettes"; }

    // Creates the folder (mode 0700, parents as needed) when it does not exist.
    // False with a reason when it cannot be created or is not a folder.
    bool ensureExists(std::string* error = nullptr) const;

private:
    std::filesystem::path root_;
};

}  // namespace plorvane
