// The rule of an instance name, which the instance name prompt and the
// Properties panel's name fields check: empty, or an identifier of the
// script language that is none of its keywords or functions.
#pragma once

#include <string>

#include "mivrel/String.h"

namespace tarvel {

// Checks an instance name. False with the refusal's message.
bool ValidInstanceName(const CString& name, std::u16string& message);

} // namespace tarvel
