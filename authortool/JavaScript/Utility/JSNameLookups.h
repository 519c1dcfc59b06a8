// Name and id look-ups in the extended tables of the script classes: the
// property rows (a name and a small signed id a row) and the method rows
// (a name and a native a row), each ending with a row without name. Linear
// searches; names compare exactly; the first of two matching rows wins.
#pragma once

#include "JavaScript/Utility/JSDOMReflection.h"
#include "mivrel/String.h"

// The id of the first row named `name`; -1 when none is.
int getJSPropertyID(const JSPropertyExtraSpec* table, const CString& name);
// The name of the first row with `id` (ids outside -128..127 match none);
// empty when none has it.
CString getJSPropertyName(const JSPropertyExtraSpec* table, int id);
// The name of the first method row whose native is `native`; empty when
// none.
CString getJSFunctionName(const JSFunctionExtraSpec* table, ScriptNative native);
