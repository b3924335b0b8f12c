/*
 * Keeps the names of the matching files in one folder. setPath and setPattern both reread the
 * folder through refresh, which rebuilds the sorted list and drops the selection.
 */
#include "platform/file_list.h"

#include <algorithm>
#include <system_error>

namespace plorvane {

bool FileList::setPath(const std::filesystem::path& folder) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return false;
    path_ = folder;
    refresh();
    return true;
}

void FileList::setPattern(std::string pattern) {
    pattern_ = std::move(pattern);
    refresh();
}

bool FileList::matches(const std::string& name) const {
    // Both "*" and "*.*" match every name, including names that have no dot.
    if (pattern_ == "*" || pattern_ == "*.*") return true;
    // A leading star matches by suffix. With "*.palette", "a.palette" matches but ".palette" alone
    // does not, because the name must be longer than the tail.
    if (pattern_.size() >= 2 && pattern_[0] == '*') {
        const std::string tail = pattern_.substr(1);
        return name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
    }
    // Any other pattern must equal the name exactly, including a pattern with a star somewhere
    // other than the front.
    return name == pattern_;
}

void FileList::refresh() {
    entries_.clear();
    selected_ = -1;
    if (path_.empty()) return;
    std::error_code ec;
    std::filesystem::directory_iterator it(path_, ec), end;
    // A read error stops the listing and keeps the names gathered so far. An entry whose type
    // cannot be read counts as not a regular file and is skipped.
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code fileEc;
        if (!it->is_regular_file(fileEc)) continue;
        std::string name = it->path().filename().string();
        if (matches(name)) entries_.push_back(std::move(name));
    }
    std::sort(entries_.begin(), entries_.end());
}

}  // namespace plorvane
