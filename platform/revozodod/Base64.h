// Base64 text of bytes (the standard alphabet with "=" padding, no line
// breaks) and back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace revozodod {

std::string EncodeBase64(const std::uint8_t* bytes, std::size_t size);
std::string EncodeBase64(std::string_view bytes);
std::string EncodeBase64(const std::vector<std::uint8_t>& bytes);

// Reads base64 text, skipping spaces, tabs and line breaks. False, with out
// unspecified, when the text is not whole groups of four of the alphabet or
// has padding anywhere but in the last two places of the last group.
bool DecodeBase64(std::string_view text, std::vector<std::uint8_t>& out);

} // namespace revozodod
