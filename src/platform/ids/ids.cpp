#include "platform/ids/ids.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/random.h>
#include <system_error>

#include "platform/hex.hpp"

namespace kivo::ids {

std::string format_uuid_v4(std::array<std::uint8_t, 16> bytes) {
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    // Filled in place, two digits per byte from a table: an import formats one id per cue.
    static constexpr auto pairs = [] {
        std::array<std::array<char, 2>, 256> table{};
        for (std::size_t b = 0; b < table.size(); ++b) table[b] = {hex::DIGITS[b >> 4], hex::DIGITS[b & 0x0F]};
        return table;
    }();
    static constexpr std::array<std::uint8_t, 16> at = {0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};
    std::string out(36, '-');
    for (std::size_t i = 0; i < bytes.size(); ++i) std::memcpy(out.data() + at[i], pairs[bytes[i]].data(), 2);
    return out;
}

namespace {

void fill(RandomSource source, std::uint8_t* out, std::size_t size) {
    std::size_t filled = 0;
    while (filled < size) {
        const ssize_t got = source(out + filled, size - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category(), "the system's random source failed");
        }
        if (got == 0) {
            throw std::system_error(std::make_error_code(std::errc::io_error),
                                    "the system's random source gave no bytes");
        }
        filled += static_cast<std::size_t>(got);
    }
}

// An import makes one id per cue; drawing them 256 at a time from the kernel spares a
// system call per id. Each thread keeps its own unused bytes, and no byte is used twice.
struct RandomPool {
    std::array<std::uint8_t, 16 * 256> bytes{};
    std::size_t used = bytes.size();
};

}  // namespace

std::string new_uuid_v4(RandomSource source) {
    std::array<std::uint8_t, 16> bytes{};
    fill(source, bytes.data(), bytes.size());
    return format_uuid_v4(bytes);
}

std::string new_uuid_v4() {
    thread_local RandomPool pool;
    if (pool.used == pool.bytes.size()) {
        fill(&::getrandom, pool.bytes.data(), pool.bytes.size());
        pool.used = 0;
    }
    std::array<std::uint8_t, 16> bytes{};
    std::copy_n(pool.bytes.begin() + static_cast<std::ptrdiff_t>(pool.used), bytes.size(), bytes.begin());
    pool.used += bytes.size();
    return format_uuid_v4(bytes);
}

}  // namespace kivo::ids
