#pragma once
// The file list control: the names of the files in one folder that match a
// pattern ("*.palette"), in a stable order (byte order of the names).
//
// listFiles() is the one listing behind every list of palette files: the
// display's, the render command's and the dialog's. They must agree entry for
// entry, since a random pick is an index into the list and a seed must pick
// the same file wherever the list is read.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace plorvane {

// The names of the files in `folder` that match `pattern` ("*" or "*.EXT",
// the extension compared exactly), sorted by the bytes of their names.
// Only regular files count (a symbolic link counts as what it points to);
// hidden files, whose names begin with ".", are left out, and "*.EXT" needs a
// name before the extension (".palette" alone never matches). Empty when
// the folder is missing or cannot be read; a read error part way through ends
// the list with the names found so far. The names are UTF-8 on Windows (a
// name that cannot be is left out) and the file system's own bytes elsewhere.
std::vector<std::string> listFiles(const std::filesystem::path& folder, std::string_view pattern);

class FileList {
public:
    // Sets the folder and refreshes. False, keeping the old folder, when
    // `folder` is not an existing folder.
    bool setPath(const std::filesystem::path& folder);
    const std::filesystem::path& path() const { return path_; }

    // A pattern "*" or "*.EXT" (the extension compared exactly); refreshes.
    void setPattern(std::string pattern);
    const std::string& pattern() const { return pattern_; }

    // Reads the folder again with listFiles(); an unreadable or missing
    // folder lists nothing.
    void refresh();

    int count() const { return static_cast<int>(entries_.size()); }
    // Entry i (from 0): a file name with its extension, no folder.
    const std::string& entry(int i) const { return entries_.at(static_cast<std::size_t>(i)); }
    const std::vector<std::string>& entries() const { return entries_; }

    int selectedIndex() const { return selected_; }
    void setSelectedIndex(int i) { selected_ = (i >= 0 && i < count()) ? i : -1; }

private:
    std::filesystem::path path_;
    std::string pattern_ = "*";
    std::vector<std::string> entries_;
    int selected_ = -1;
};

}  // namespace plorvane
