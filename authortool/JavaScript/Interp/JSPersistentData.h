// The conversions between script arguments and the persistent data items
// that scripts attach to documents, elements and library items: a name, a
// type name ("string", "integer", "integerArray", "byteArray", "double",
// "doubleArray", in any letter case) and a value become an item; an item
// becomes a script value again.
#pragma once

#include <jsapi.h>

#include "mivrel/String.h"

class CPersistentData;
class CPersistentDataItem;

namespace JSPersistentData {

// A new item (the caller's) from the arguments name, type name and value;
// null when they make none (a bad argument is reported as the function's).
CPersistentDataItem* JSToItem(JSContext* cx, unsigned argc, const JS::Value* argv, const char16_t* function);
// Makes the item and adds it to the set (replacing one of the same name).
bool SetPersistentData(CPersistentData* data, JSContext* cx, unsigned argc, const JS::Value* argv,
                       const char16_t* function);
// The script value of an item (0 for an empty array or byte item).
bool ItemToJSVal(JSContext* cx, const CPersistentDataItem& item, JS::MutableHandleValue value);
// A data type's script name ("integer", "doublearray", ...); empty for none.
const char16_t* TypeName(int32_t type);
// The names of the set's items as a new array (empty for no set).
bool NamesToJSVal(JSContext* cx, const CPersistentData* data, JS::MutableHandleValue value);

// A script number as a 32-bit integer: rounded half up for the arrays,
// truncated for single values; NaN gives 0, values past the range saturate.
int32_t ToInt32Saturated(double value);

}  // namespace JSPersistentData
