// A warning of the code model for the editors' status bars.
#pragma once

#include <string>

namespace kestoauth {

// Level 0 clears the warning, 1 the code-hint cache is being built, 2 it
// cannot be built.
struct CodeModelWarningMessage {
    int level = 0;
    std::u16string text;
    std::u16string tooltip;
};

} // namespace kestoauth
