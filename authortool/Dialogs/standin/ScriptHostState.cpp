/*
 * Holds one flag; the setter returns the previous value so a caller can restore it.
 */
#include "Dialogs/standin/ScriptHostState.h"

namespace JSInterp {
namespace {
bool s_noInteraction = false;
}

bool GetNoInteraction()
{
    return s_noInteraction;
}

bool SetNoInteraction(bool on)
{
    const bool previous = s_noInteraction;
    s_noInteraction = on;
    return previous;
}
} // namespace JSInterp
