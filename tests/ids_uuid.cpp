/*
 * Checks the UUID helpers. Fresh ids from the default source match the lower-case version-4 layout
 * and do not repeat. format_uuid_v4 forces the version and variant bits over any sixteen bytes.
 * new_uuid_v4 with an injected read function turns a failed read into std::system_error and
 * completes interrupted or short reads.
 */
#include "platform/ids/ids.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <regex>
#include <set>
#include <system_error>

namespace {

using kivo::ids::format_uuid_v4;
using kivo::ids::new_uuid_v4;

TEST(Uuid, FreshIdsAreLowerCaseHyphenatedVersionFour) {
    const std::regex shape("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string id = new_uuid_v4();
        EXPECT_TRUE(std::regex_match(id, shape)) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 200U);
}

TEST(Uuid, VersionAndVariantBitsOverwriteTheRandomBytes) {
    std::array<std::uint8_t, 16> ones;
    ones.fill(0xFF);
    // Byte 6 keeps its low nibble under the 4, and byte 8 gets binary 10 over its low six bits, so
    // ff becomes bf and 00 becomes 80.
    EXPECT_EQ(format_uuid_v4(ones), "ffffffff-ffff-4fff-bfff-ffffffffffff");
    std::array<std::uint8_t, 16> zeros{};
    EXPECT_EQ(format_uuid_v4(zeros), "00000000-0000-4000-8000-000000000000");
}

ssize_t failing_source(void*, std::size_t, unsigned int) {
    errno = EIO;
    return -1;
}

TEST(Uuid, AFailingRandomSourceThrows) {
    try {
        new_uuid_v4(&failing_source);
        FAIL() << "no exception";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code().value(), EIO);
        EXPECT_NE(std::string(e.what()).find("random source"), std::string::npos) << e.what();
    }
}

// Hands out one byte per call, interrupted every other call, as a slow source might.
ssize_t trickling_source(void* buffer, std::size_t, unsigned int) {
    static int calls = 0;
    if (++calls % 2 == 0) {
        errno = EINTR;
        return -1;
    }
    std::memset(buffer, 0xAB, 1);
    return 1;
}

TEST(Uuid, ShortAndInterruptedReadsAreCompleted) {
    // Sixteen one-byte reads of 0xAB make byte 6 4b. Byte 8 stays ab, since 0xAB already starts
    // with the variant bits 10.
    EXPECT_EQ(new_uuid_v4(&trickling_source), "abababab-abab-4bab-abab-abababababab");
}

}  // namespace
