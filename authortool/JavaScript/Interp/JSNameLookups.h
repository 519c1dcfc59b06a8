// Name and id look-ups in the tables of the script classes: a class's
// extended property table (name and small signed id an entry, ending with
// an entry without name) and its method table (the engine's function
// entries). Linear searches; names compare exactly.
#pragma once

#include <cstdint>

#include <jsapi.h>

#include "mivrel/String.h"

struct JSPropertyExtraSpec {
    const char* name;  // UTF-8; null ends the table
    int8_t id;
};

// The id of the first entry named `name`; -1 when none is.
int getJSPropertyID(const JSPropertyExtraSpec* table, const CString& name);
// The name of the first entry with `id`; empty when none has it.
CString getJSPropertyName(const JSPropertyExtraSpec* table, int id);
// The name of the first method whose native is `native`; empty when none.
CString getJSFunctionName(const JSFunctionSpec* table, JSNative native);
