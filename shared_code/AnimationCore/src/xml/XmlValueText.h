#pragma once
// Text forms of the values in motion XML, and their strict readers. Readers accept
// exactly the whole text: no spaces, no trailing characters, nothing out of range
// and no infinities or NaNs; anything else is refused with false and the output
// left alone. Doubles are written in the shortest form that reads back exactly.

#include "AnimationCore/src/utilities/GeneralUtilities.h"

#include <cstdint>

namespace AnimationCore::DataTypes {
struct BasicRGBAColor;
}

namespace AnimationCore::XML {

using Utilities::UTF16String;

UTF16String FormatInt64(std::int64_t value);
UTF16String FormatUInt64(std::uint64_t value);
UTF16String FormatDouble(double value);
// "0x" and eight lowercase hex digits, red in the highest byte.
UTF16String FormatColor(const DataTypes::BasicRGBAColor& color);

bool ParseInt64(const UTF16String& text, std::int64_t& value);
bool ParseUInt64(const UTF16String& text, std::uint64_t& value);
bool ParseInt32(const UTF16String& text, std::int32_t& value);
bool ParseUInt32(const UTF16String& text, std::uint32_t& value);
bool ParseDouble(const UTF16String& text, double& value);
// Up to eight hex digits, with or without a leading "0x".
bool ParseHexUInt32(const UTF16String& text, std::uint32_t& value);
bool ParseColor(const UTF16String& text, DataTypes::BasicRGBAColor& color);

} // namespace AnimationCore::XML
