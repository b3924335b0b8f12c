/*
 * Picks the program's data folder from the environment values and account lookup handed in through
 * DataFolderSources, and creates that folder on request. Each fromEnvironment takes the first
 * usable candidate for its platform and otherwise returns an empty path, which isNone() reports.
 * ensureExists() then fails with kNoFolderReason for that empty path, and otherwise creates the
 * folder and checks that it is one. The overload without arguments uses
 * DataFolderSources::system().
 */
#include "files/data_folder.h"

#include <optional>
#include <system_error>

#include "platform/file_system.h"
#include "platform/utf8_text.h"

namespace plorvane {

#ifdef _WIN32

const char* const DataFolder::kNoFolderReason = "no data folder: APPDATA is not an absolute path";

// Environment values are UTF-8 inside the program; a path made from one must
// not go through the ANSI code page.
DataFolder DataFolder::fromEnvironment(const DataFolderSources& sources) {
    // PLORVANE_HOME is taken even when it is relative; only the APPDATA path is checked for being
    // absolute.
    if (const auto own = sources.variable("PLORVANE_HOME"); own && !own->empty())
        return DataFolder(pathFromUtf8(*own));
    if (const auto appData = sources.variable("APPDATA"); appData && !appData->empty()) {
        const std::filesystem::path folder = pathFromUtf8(*appData);
        // A relative folder would follow wherever the program is started.
        if (folder.is_absolute()) return DataFolder(folder / "Plorvane");
    }
    // An empty path stands for no data folder, so every file path built from it is empty too.
    return DataFolder(std::filesystem::path());
}

#else

const char* const DataFolder::kNoFolderReason =
    "no data folder: HOME is not an absolute path and the user has no home folder";

namespace {

// An absolute path, or nothing.
std::optional<std::filesystem::path> absoluteFolder(const std::optional<std::string>& value) {
    // Only a leading '/' counts as absolute, so HOME="home/u" is skipped just like an unset or
    // empty value, and the next source is tried.
    if (!value || value->empty() || (*value)[0] != '/') return std::nullopt;
    return std::filesystem::path(*value);
}

}  // namespace

DataFolder DataFolder::fromEnvironment(const DataFolderSources& sources) {
    if (const auto own = sources.variable("PLORVANE_HOME"); own && !own->empty()) return DataFolder(*own);
    if (const auto xdg = absoluteFolder(sources.variable("XDG_CONFIG_HOME"))) return DataFolder(*xdg / "plorvane");
    std::optional<std::filesystem::path> home = absoluteFolder(sources.variable("HOME"));
    // The account's home folder is asked for only when HOME gave nothing, and only if that lookup
    // was supplied.
    if (!home && sources.accountHome) home = absoluteFolder(sources.accountHome());
    if (!home) return DataFolder(std::filesystem::path());
    return DataFolder(*home / ".config" / "plorvane");
}

#endif

DataFolder DataFolder::fromEnvironment() { return fromEnvironment(DataFolderSources::system()); }

bool DataFolder::ensureExists(std::string* error) const {
    if (isNone()) {
        if (error) *error = kNoFolderReason;
        return false;
    }
    std::error_code ec;
    // A folder that already exists is accepted as it is.
    if (std::filesystem::is_directory(root_, ec)) return true;
    if (root_.has_parent_path()) {
        std::filesystem::create_directories(root_.parent_path(), ec);
        // An error shows up in the folder's own creation below.
    }
    std::string reason;
    // The reason filled in by makePrivateFolder goes after the path in the error message.
    if (!makePrivateFolder(root_, reason)) {
        if (error) *error = pathText(root_) + ": cannot create the folder: " + reason;
        return false;
    }
    // Even after a successful creation the path must now be a directory; if it is not, the error
    // says so.
    if (!std::filesystem::is_directory(root_, ec)) {
        if (error) *error = pathText(root_) + ": exists and is not a folder";
        return false;
    }
    return true;
}

}  // namespace plorvane
