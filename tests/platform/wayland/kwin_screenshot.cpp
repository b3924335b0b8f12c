// Screenshots for the end-to-end tests on KWin, which has no screencopy
// protocol: its D-Bus method org.kde.KWin.ScreenShot2.CaptureWorkspace
// writes the whole workspace, in the screens' own pixels, into a pipe whose
// end the call passes; the reply says how to read it. Run in KWin's session
// (its session bus in DBUS_SESSION_BUS_ADDRESS); KWin must run with
// KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1, as it answers only its own
// trusted programs otherwise.
//
//   kwin_screenshot FILE.ppm
//
// Writes a binary PPM and exits 0; on failure says why in one line and
// exits 1.

#include <dbus/dbus.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "kwin_screenshot: %s\n", why.c_str());
    std::exit(1);
}

// Appends the option `key` = boolean `value` to the a{sv} being written.
void appendBoolOption(DBusMessageIter* dict, const char* key, bool value) {
    DBusMessageIter entry, variant;
    const dbus_bool_t b = value;
    dbus_message_iter_open_container(dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
    dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, DBUS_TYPE_BOOLEAN_AS_STRING, &variant);
    dbus_message_iter_append_basic(&variant, DBUS_TYPE_BOOLEAN, &b);
    dbus_message_iter_close_container(&entry, &variant);
    dbus_message_iter_close_container(dict, &entry);
}

// The reply's a{sv}: its numbers as such, its strings as text.
struct Results {
    std::map<std::string, std::uint64_t> numbers;
    std::map<std::string, std::string> strings;
};

Results readResults(DBusMessage* reply) {
    Results r;
    DBusMessageIter it, dict;
    if (!dbus_message_iter_init(reply, &it) || dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_ARRAY)
        fail("the reply holds no a{sv}");
    dbus_message_iter_recurse(&it, &dict);
    while (dbus_message_iter_get_arg_type(&dict) == DBUS_TYPE_DICT_ENTRY) {
        DBusMessageIter entry, variant;
        dbus_message_iter_recurse(&dict, &entry);
        const char* key = nullptr;
        dbus_message_iter_get_basic(&entry, &key);
        dbus_message_iter_next(&entry);
        dbus_message_iter_recurse(&entry, &variant);
        switch (dbus_message_iter_get_arg_type(&variant)) {
            case DBUS_TYPE_UINT32:
            case DBUS_TYPE_INT32: {
                dbus_uint32_t v = 0;
                dbus_message_iter_get_basic(&variant, &v);
                r.numbers[key] = v;
                break;
            }
            case DBUS_TYPE_STRING: {
                const char* v = nullptr;
                dbus_message_iter_get_basic(&variant, &v);
                r.strings[key] = v;
                break;
            }
            default:
                break;
        }
        dbus_message_iter_next(&dict);
    }
    return r;
}

std::uint64_t number(const Results& r, const char* key) {
    const auto it = r.numbers.find(key);
    if (it == r.numbers.end()) fail(std::string("the reply does not say the ") + key);
    return it->second;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kwin_screenshot FILE.ppm\n");
        return 2;
    }
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* bus = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
    if (!bus) fail(std::string("no session bus: ") + error.message);

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) fail(std::string("pipe: ") + std::strerror(errno));

    DBusMessage* call = dbus_message_new_method_call("org.kde.KWin", "/org/kde/KWin/ScreenShot2",
                                                     "org.kde.KWin.ScreenShot2", "CaptureWorkspace");
    DBusMessageIter args, dict;
    dbus_message_iter_init_append(call, &args);
    dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &dict);
    // One picture pixel a screen pixel on a scaled output too; no pointer.
    appendBoolOption(&dict, "native-resolution", true);
    appendBoolOption(&dict, "include-cursor", false);
    dbus_message_iter_close_container(&args, &dict);
    dbus_message_iter_append_basic(&args, DBUS_TYPE_UNIX_FD, &fds[1]);  // the message holds a copy
    ::close(fds[1]);

    // KWin writes the picture after it replies, and may fill the pipe
    // before the reply is read: read it meanwhile.
    std::vector<unsigned char> data;
    std::thread reader([&] {
        unsigned char buf[65536];
        for (;;) {
            const ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n > 0) {
                data.insert(data.end(), buf, buf + n);
            } else if (n == 0 || errno != EINTR) {
                break;
            }
        }
    });
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, call, 10000, &error);
    dbus_message_unref(call);
    if (!reply) {
        // With no reply KWin never writes: end the reader.
        const std::string why = std::string("CaptureWorkspace failed: ") + error.name + ": " + error.message;
        ::close(fds[0]);
        reader.detach();
        fail(why);
    }
    const Results r = readResults(reply);
    dbus_message_unref(reply);
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
    reader.join();
    ::close(fds[0]);

    const auto type = r.strings.find("type");
    if (type != r.strings.end() && type->second != "raw") fail("a picture of type " + type->second);
    const std::uint64_t width = number(r, "width");
    const std::uint64_t height = number(r, "height");
    const std::uint64_t stride = number(r, "stride");
    const std::uint64_t format = number(r, "format");
    // QImage's formats: 4, 5, 6 are 32-bit 0xAARRGGBB words (RGB32, ARGB32
    // and premultiplied), 16, 17, 18 bytes R, G, B, A (RGBX8888, RGBA8888
    // and premultiplied).
    const bool words = format == 4 || format == 5 || format == 6;
    const bool bytes = format == 16 || format == 17 || format == 18;
    if (!words && !bytes) fail("a picture of QImage format " + std::to_string(format));
    if (width == 0 || height == 0 || stride < width * 4 || data.size() < stride * height)
        fail("a picture of " + std::to_string(width) + " x " + std::to_string(height) + ", stride " +
             std::to_string(stride) + ", of which " + std::to_string(data.size()) + " bytes came");

    FILE* out = std::fopen(argv[1], "wb");
    if (!out) fail(std::string(argv[1]) + ": " + std::strerror(errno));
    std::fprintf(out, "P6\n%llu %llu\n255\n", static_cast<unsigned long long>(width),
                 static_cast<unsigned long long>(height));
    std::vector<unsigned char> row(width * 3);
    for (std::uint64_t y = 0; y < height; ++y) {
        const unsigned char* in = data.data() + y * stride;
        for (std::uint64_t x = 0; x < width; ++x) {
            if (words) {
                std::uint32_t v;
                std::memcpy(&v, in + 4 * x, 4);
                row[3 * x] = static_cast<unsigned char>(v >> 16);
                row[3 * x + 1] = static_cast<unsigned char>(v >> 8);
                row[3 * x + 2] = static_cast<unsigned char>(v);
            } else {
                std::memcpy(&row[3 * x], in + 4 * x, 3);
            }
        }
        std::fwrite(row.data(), 1, row.size(), out);
    }
    if (std::fclose(out) != 0) fail(std::string(argv[1]) + ": " + std::strerror(errno));
    return 0;
}
