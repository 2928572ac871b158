// SHA-256 of a byte string, as sha256sum prints it: the fingerprint by
// which a report names the banks it describes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// 64 lower-case hex digits.
std::string Sha256Hex(const std::uint8_t* data, std::size_t size);
