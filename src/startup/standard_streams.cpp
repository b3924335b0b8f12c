/*
 * Output streams over the C stdout and stderr, so text written through them shares stdio's buffer
 * and order with printf and fprintf on the same stream.
 */
#include "startup/standard_streams.h"

#include <cstdio>
#include <ostream>
#include <streambuf>

namespace plorvane {

namespace {

// It holds no buffer of its own: each write goes to the FILE at once, and a flush of the ostream
// reaches fflush through sync.
class FileBuffer final : public std::streambuf {
public:
    explicit FileBuffer(std::FILE* file) : file_(file) {}

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        return std::fputc(traits_type::to_char_type(c), file_) == EOF ? traits_type::eof() : c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        return static_cast<std::streamsize>(std::fwrite(s, 1, static_cast<std::size_t>(n), file_));
    }
    int sync() override { return std::fflush(file_) == 0 ? 0 : -1; }

private:
    std::FILE* file_;
};

}  // namespace

std::ostream& standardOutput() {
    static FileBuffer buffer(stdout);
    static std::ostream stream(&buffer);
    return stream;
}

std::ostream& standardError() {
    static FileBuffer buffer(stderr);
    static std::ostream stream(&buffer);
    return stream;
}

}  // namespace plorvane
