/*
 * Lists a folder's regular files whose names match a simple pattern, and keeps that sorted list
 * with a selection in FileList. setPath and setPattern each store their value and call refresh.
 * refresh clears the selection and rebuilds the entries through listFiles, so any change of folder
 * or pattern drops the selected index.
 */
#include "files/file_list.h"

#include <algorithm>
#include <system_error>

#include "platform/utf8_text.h"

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

namespace {

// "*" and "*.*" match every name. Any other pattern starting with "*" is a suffix test that needs
// at least one byte before the suffix, so "*.palette" matches "a.palette" but not ".palette".
// Anything else must equal the name.
bool matches(std::string_view pattern, std::string_view name) {
    if (pattern == "*" || pattern == "*.*") return true;
    if (pattern.size() >= 2 && pattern[0] == '*') {
        const std::string_view tail = pattern.substr(1);
        return name.size() > tail.size() && name.substr(name.size() - tail.size()) == tail;
    }
    return name == pattern;
}

}  // namespace

std::vector<std::string> listFiles(const std::filesystem::path& folder, std::string_view pattern) {
    std::vector<std::string> names;
    if (folder.empty()) return names;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::optional<std::string> text = utf8FromPath(it->path().filename());
        if (!text) continue;
        std::string name = std::move(*text);
        // Hidden files are no entries: a file list does not show them, and
        // a list that did would shift every index after them.
        if (name.empty() || name.front() == '.' || !matches(pattern, name)) continue;
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

void FileList::refresh() {
    selected_ = -1;
    entries_ = listFiles(path_, pattern_);
}

}  // namespace plorvane
