/*
 * Puts the popup in its one state: no items, value -1 and disabled.
 */
#include "ActionscriptEditor/standin/TargetSelector.h"

namespace kestoauth {

ActionscriptFileTargetSelector::ActionscriptFileTargetSelector()
{
    Initialize();
}

void ActionscriptFileTargetSelector::Initialize()
{
    RemoveAllItems();
    SetValue(-1);
    SetEnabled(false);
}

} // namespace kestoauth
