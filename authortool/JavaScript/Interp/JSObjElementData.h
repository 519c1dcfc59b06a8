// The Element's persistent data and transformation point methods
// (JSObjElementData.cpp).
#pragma once

#include "JavaScript/Utility/JSClassBinding.h"

namespace JSObjElement {
// False from these methods means the call itself failed. A negative answer, such as no data under
// that name, is a true return with the result left in call.args.rval().
bool SetPersistentData(ScriptCall& call);
bool GetPersistentData(ScriptCall& call);
bool HasPersistentData(ScriptCall& call);
bool RemovePersistentData(ScriptCall& call);
bool GetPersistentDataNames(ScriptCall& call);
bool GetPersistentDataType(ScriptCall& call);
bool SetPublishPersistentData(ScriptCall& call);
bool GetPublishPersistentData(ScriptCall& call);
bool GetTransformationPoint(ScriptCall& call);
bool SetTransformationPoint(ScriptCall& call);
}  // namespace JSObjElement
