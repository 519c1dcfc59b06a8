// The item attributes of a Collection parameter fetched from its item class
// as the active document's script compiler describes it.
#pragma once

#include <string>

#include "mivrel/String.h"

class ValueInfo;

// The compiler's description of the class (UTF-8 XML); empty for an empty
// name, script version 2 or lower, without an active document or compiler,
// or when the compiler fails.
std::string GetXMLFromClassPath(const CString& className, int actionScriptVersion);
// Fills the value's item attributes from its item class unless it has some
// already. False when the description was not well-formed.
bool FetchCollectionDefinition(ValueInfo& value);
