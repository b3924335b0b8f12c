/*
 * Tests changeScreenSaverPassword with an injected export finder. The fake finder records each
 * library and export it is asked for and returns recordCall, which logs its arguments, so a test
 * can check the provider, the owner and the two zeros passed. The last test uses systemExports for
 * real lookups.
 */
#include "platform/win32/password_change.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plorvane {
namespace {

struct Call {
    std::string provider;
    void* owner;
    unsigned long first, second;
};
// Shared by every test through recordCall, so each test clears it first to keep earlier calls out.
std::vector<Call> calls;

unsigned long __stdcall recordCall(const char* provider, void* owner, unsigned long first, unsigned long second) {
    calls.push_back({provider, owner, first, second});
    return 0;
}

TEST(PasswordChange, CallsTheRoutersExportWithTheScreensaverProviderAndTheOwner) {
    calls.clear();
    std::vector<std::string> asked;
    const SystemExportFinder find = [&](const char* library, const char* name) -> void* {
        asked.push_back(std::string(library) + "!" + name);
        return reinterpret_cast<void*>(&recordCall);
    };
    EXPECT_TRUE(changeScreenSaverPassword(0x12345678u, find));
    EXPECT_EQ(asked, std::vector<std::string>{"mpr.dll!PwdChangePasswordA"});
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].provider, "SCRSAVE");
    // The owner number comes through as a pointer-sized value, so it is compared via uintptr_t.
    EXPECT_EQ(calls[0].owner, reinterpret_cast<void*>(std::uintptr_t{0x12345678u}));
    EXPECT_EQ(calls[0].first, 0u);
    EXPECT_EQ(calls[0].second, 0u);
}

TEST(PasswordChange, AMissingExportOrLibraryIsNoError) {
    calls.clear();
    EXPECT_FALSE(changeScreenSaverPassword(55, [](const char*, const char*) -> void* { return nullptr; }));
    // An empty finder counts as one that finds nothing: false, and no call is made.
    EXPECT_FALSE(changeScreenSaverPassword(55, SystemExportFinder()));
    EXPECT_TRUE(calls.empty());
}

TEST(PasswordChange, SystemLookupFindsKernelExportsAndMissesAbsentOnes) {
    const SystemExportFinder find = systemExports();
    EXPECT_NE(find("kernel32.dll", "GetTickCount"), nullptr);
    EXPECT_EQ(find("kernel32.dll", "NoSuchExportAnywhere"), nullptr);
    EXPECT_EQ(find("no-such-library-plorvane.dll", "GetTickCount"), nullptr);
}

}  // namespace
}  // namespace plorvane
