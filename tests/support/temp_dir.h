/*
 * Creates a uniquely named folder under the system temporary directory when constructed and
 * deletes it with all its contents on destruction, so each test works in its own folder. On
 * Windows it tries up to 100 random names; elsewhere mkdtemp fills in the six X's. If no folder
 * can be made, the process aborts. writeFile and readFile move whole files byte for byte.
 */
#pragma once
// A fresh temporary folder for one test, removed with everything in it.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

namespace plorvane::testing {

class TempDir {
public:
    TempDir() {
#ifdef _WIN32
        // No mkdtemp: a random name that create_directory makes anew.
        std::random_device entropy;
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            const auto candidate =
                std::filesystem::temp_directory_path() / ("plorvane-test-" + std::to_string(entropy()));
            std::error_code ec;
            // create_directory returns false for a name that already exists, so a taken name is
            // skipped rather than shared; the error_code overload keeps failures from throwing.
            if (std::filesystem::create_directory(candidate, ec)) path_ = candidate;
        }
        if (path_.empty()) std::abort();
#else
        std::string tmpl = (std::filesystem::temp_directory_path() / "plorvane-test-XXXXXX").string();
        if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
        path_ = tmpl;
#endif
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload keeps the destructor from throwing when the folder is already
        // gone.
        std::filesystem::remove_all(path_, ec);
    }
    // Not copyable, so exactly one object removes the folder.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

inline void writeFile(const std::filesystem::path& p, std::string_view content) {
    // trunc replaces any earlier content, and binary keeps line endings unchanged on every
    // platform.
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace plorvane::testing
