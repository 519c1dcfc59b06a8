// Small helpers for writing XML text by hand.
#pragma once

#include "revozodod/UTF.h"

namespace revozodod::xml::utils {

// The text with the characters XML reserves replaced by entity references:
// "&" by "&amp;", "<" by "&lt;", ">" by "&gt;", the double quote by
// "&quot;" and the apostrophe by "&apos;", so that the result can stand in
// character data and in an attribute value of either quotation mark. Every
// other character stays as it is.
UTF16String EncodeReservedCharacters(const UTF16String& text);

} // namespace revozodod::xml::utils
