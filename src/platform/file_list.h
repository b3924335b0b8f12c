#pragma once
// The file list control: the names of the files in one folder that match a
// pattern ("*.palette"), in a stable order (byte order of the names).

#include <filesystem>
#include <string>
#include <vector>

namespace plorvane {

class FileList {
public:
    // Sets the folder and refreshes. False, keeping the old folder, when
    // `folder` is not an existing folder.
    bool setPath(const std::filesystem::path& folder);
    const std::filesystem::path& path() const { return path_; }

    // A pattern "*" or "*.EXT" (the extension compared exactly); refreshes.
    void setPattern(std::string pattern);
    const std::string& pattern() const { return pattern_; }

    // Reads the folder again; an unreadable or missing folder lists nothing.
    void refresh();

    int count() const { return static_cast<int>(entries_.size()); }
    // Entry i (from 0): a file name with its extension, no folder.
    const std::string& entry(int i) const { return entries_.at(static_cast<std::size_t>(i)); }
    const std::vector<std::string>& entries() const { return entries_; }

    int selectedIndex() const { return selected_; }
    void setSelectedIndex(int i) { selected_ = (i >= 0 && i < count()) ? i : -1; }

private:
    bool matches(const std::string& name) const;

    std::filesystem::path path_;
    std::string pattern_ = "*";
    std::vector<std::string> entries_;
    int selected_ = -1;
};

}  // namespace plorvane
