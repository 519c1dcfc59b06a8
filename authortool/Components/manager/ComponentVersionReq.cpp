/*
 * Decides whether a component may be used with a document's player and script version. A required
 * player name, when set, replaces the numeric player check; the script check follows in both
 * cases.
 */
#include "Components/manager/ComponentVersionReq.h"

#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/SwfPage.h"

namespace {

bool ScriptVersionAccepted(int required, int scriptVersion)
{
    if (required == 3)
        return scriptVersion == 3;
    // Requirement 1 accepts versions 1 and 2, requirement 2 just 2. Version 3 is refused for both,
    // as it is no superset of the older ones.
    if (required == 1 || required == 2)
        return scriptVersion >= required && scriptVersion <= 2;
    return true;
}

} // namespace

bool DoesDocPageMatchVersionReq(CDocumentPage* page, int playerVersion, const CString& playerName,
                                int scriptVersion)
{
    if (!page)
        return false;
    const CPropertySymbol& definition = page->GetPropertySymbol();
    if (!definition.GetMinPlayerVersionName().IsEmpty()) {
        if (definition.GetMinPlayerVersionName() != playerName)
            return false;
    } else if (definition.GetMinPlayerVersion() > 0 && playerVersion < definition.GetMinPlayerVersion()) {
        return false;
    }
    return ScriptVersionAccepted(definition.GetMinActionScriptVersion(), scriptVersion);
}

bool DoesSwfPageMatchVersionReq(CSwfPage* page, int playerVersion, const CString& playerName, int scriptVersion)
{
    if (!page)
        return false;
    const CPropertySymbol& definition = *page;
    if (!definition.GetMinPlayerVersionName().IsEmpty()) {
        if (definition.GetMinPlayerVersionName() != playerName)
            return false;
    } else {
        int required = definition.GetMinPlayerVersion();
        // The stricter minimum counts: definition 7 and clip 8 require 8, definition 0 and clip 6
        // require 6.
        if (page->GetMinimumPlayerVersion() > required || required < 1)
            required = page->GetMinimumPlayerVersion();
        if (required >= 1 && playerVersion < required)
            return false;
    }
    // A compiled clip must match exactly, unlike a document page; a script version below 1 skips
    // the check.
    if (scriptVersion >= 1 && page->GetActionScriptVersion() != scriptVersion)
        return false;
    return true;
}
