/*
 * Holds one replaceable callback for each of two warnings and forwards every request to the one
 * installed at that moment. The Install functions swap a slot's content and hand back what was
 * there, and the Post functions copy the slot, then call the copy. The two slots are independent,
 * so replacing one handler leaves the other in place.
 */
#include "Utility/PlayerDisableWarning.h"

#include <utility>

namespace kestoprocore::alerts {

namespace {

PlayerDisableWarningHandler& PlayerWarningHandlerSlot()
{
    // Constructed on the first call, so a handler can be installed even from another file's static
    // initialiser.
    static PlayerDisableWarningHandler handler;
    return handler;
}

AlternatePlayerDisableWarningHandler& AlternateWarningHandlerSlot()
{
    static AlternatePlayerDisableWarningHandler handler;
    return handler;
}

} // namespace

PlayerDisableWarningHandler InstallPlayerDisableWarning(PlayerDisableWarningHandler handler)
{
    return std::exchange(PlayerWarningHandlerSlot(), std::move(handler));
}

AlternatePlayerDisableWarningHandler InstallAlternatePlayerDisableWarning(AlternatePlayerDisableWarningHandler handler)
{
    return std::exchange(AlternateWarningHandlerSlot(), std::move(handler));
}

} // namespace kestoprocore::alerts

bool PostPlayerDisableWarning(int minPlayer, int maxPlayer, bool playerMet, int minScript, int maxScript,
                              bool scriptMet, const CString& featureName, bool showSettingsButton, bool queryFeature,
                              bool runtimeTarget, bool nameFeature)
{
    // A copy: the warning may install another handler while it runs.
    const auto handler = kestoprocore::alerts::PlayerWarningHandlerSlot();
    // The empty test must come first, because calling an empty std::function throws.
    return !handler || handler(minPlayer, maxPlayer, playerMet, minScript, maxScript, scriptMet, featureName,
                               showSettingsButton, queryFeature, runtimeTarget, nameFeature);
}

bool PostAlternatePlayerDisableWarning(int minPlayer, bool playerMet, int minScript, bool scriptMet,
                                       const char* featureKey, const char* messageKey, bool showSettingsButton,
                                       int mode, CSketchDoc* doc)
{
    // Copied as well, since assigning the slot during the call would destroy the callable being
    // run.
    const auto handler = kestoprocore::alerts::AlternateWarningHandlerSlot();
    return !handler ||
           handler(minPlayer, playerMet, minScript, scriptMet, featureKey, messageKey, showSettingsButton, mode, doc);
}
