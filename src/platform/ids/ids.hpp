#pragma once
// Fresh ids for sections and cues: random version-4 UUIDs, lower-case and hyphenated.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

namespace kivo::ids {

// Same shape as getrandom(2); lets tests stand in a failing source.
using RandomSource = ssize_t (*)(void* buffer, std::size_t length, unsigned int flags);

// 16 bytes from the system's random source with the version and variant bits set,
// as 8-4-4-4-12 lower-case hexadecimal. A source that fails is a broken invariant:
// it throws std::system_error, which ends the task that asked for the id.
std::string new_uuid_v4();
std::string new_uuid_v4(RandomSource source);

// Sets the version-4 and RFC 4122 variant bits on `bytes` and formats them.
std::string format_uuid_v4(std::array<std::uint8_t, 16> bytes);

}  // namespace kivo::ids
