// The item attributes of a Collection parameter, read from the description
// of its item class (XML of "property", "method" and "Inspectable"
// elements): every inspectable String, Number or Boolean member, the
// identifying one first.
#pragma once

#include <string>

#include "mivrel/String.h"

class ValueInfo;

// Appends the members of the class description to the value's item
// attributes; nothing for an empty text. False, with the attributes read so
// far, when the text is not well-formed.
bool ParseCollectionItem(ValueInfo& value, const std::string& xml, const CString& identifier);
