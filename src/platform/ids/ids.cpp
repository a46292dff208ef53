#include "platform/ids/ids.hpp"

#include <cerrno>
#include <sys/random.h>
#include <system_error>

namespace kivo::ids {

std::string format_uuid_v4(std::array<std::uint8_t, 16> bytes) {
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        out.push_back(hex[bytes[i] >> 4]);
        out.push_back(hex[bytes[i] & 0x0F]);
    }
    return out;
}

std::string new_uuid_v4(RandomSource source) {
    std::array<std::uint8_t, 16> bytes{};
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = source(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category(),
                                    "the system's random source failed");
        }
        if (got == 0) {
            throw std::system_error(std::make_error_code(std::errc::io_error),
                                    "the system's random source gave no bytes");
        }
        filled += static_cast<std::size_t>(got);
    }
    return format_uuid_v4(bytes);
}

std::string new_uuid_v4() { return new_uuid_v4(&::getrandom); }

}  // namespace kivo::ids
