/*
 * Builds the data folder from the system's environment sources and creates it on disk when it is
 * missing, giving a one-line reason when it cannot.
 */
#include "platform/data_folder.h"

#include <system_error>

#include "platform/file_system.h"
#include "platform/utf8_text.h"

namespace plorvane {

DataFolder DataFolder::fromEnvironment() { return fromEnvironment(DataFolderSources::system()); }

bool DataFolder::ensureExists(std::string* error) const {
    if (isNone()) {
        if (error) *error = kNoFolderReason;
        return false;
    }
    std::error_code ec;
    // An existing folder is accepted as it stands; its mode is neither checked nor changed.
    if (std::filesystem::is_directory(root_, ec)) return true;
    if (root_.has_parent_path()) {
        std::filesystem::create_directories(root_.parent_path(), ec);
        // An error shows up in the folder's own creation below.
    }
    std::string reason;
    if (!makePrivateFolder(root_, reason)) {
        if (error) *error = pathText(root_) + ": cannot create the folder: " + reason;
        return false;
    }
    // makePrivateFolder also reports success when something that is not a folder already has this
    // name, so the kind of entry is checked again here.
    if (!std::filesystem::is_directory(root_, ec)) {
        if (error) *error = pathText(root_) + ": exists and is not a folder";
        return false;
    }
    return true;
}

}  // namespace plorvane
