// SHA-256 (FIPS 180-4) of a byte string, for recognising the exact bytes the
// program wrote when it later meets the file again.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace core {

/// The 32-byte digest of `bytes`.
std::array<std::uint8_t, 32> Sha256(std::string_view bytes);
/// The digest of the pieces one after the other.
std::array<std::uint8_t, 32> Sha256(std::span<const std::string_view> pieces);

/// The same digest from the portable rounds alone, whatever the CPU offers,
/// so the tests check both ways on any machine.
std::array<std::uint8_t, 32> Sha256Portable(std::span<const std::string_view> pieces);

/// The digest as 64 lower-case hexadecimal digits.
std::string Sha256Hex(std::string_view bytes);
std::string Sha256Hex(std::span<const std::string_view> pieces);

}  // namespace core
