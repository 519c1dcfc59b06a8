// The actions of button and movie clip instances: their container, undo,
// and whether two instances can share one character of a movie.
#include <unordered_map>

#include "ObjectStore/ActionContainer.h"
#include "ObjectStore/PicSymbol.h"
#include "Components/PropertyInstance.h"

namespace {

// The scene-sensitivity of buttons found while a movie is exported.
std::unordered_map<const CPicSymbol*, bool>& FoundSceneActions()
{
    static std::unordered_map<const CPicSymbol*, bool> found;
    return found;
}

bool SamePageOf(CPicSymbol* a, CPicSymbol* b)
{
    return a->RefPage() == b->RefPage();
}

} // namespace

bool CInstanceActionContainer::IsActionContainerPicButton() const
{
    // Without an owner, both this and the sprite check answer false.
    return m_owner && m_owner->GetBehavior() == 1;
}

bool CInstanceActionContainer::IsActionContainerPicSprite() const
{
    return m_owner && m_owner->GetBehavior() == 2;
}

void CPicSymbol::SetActions(const CString& text)
{
    // Behavior 0 takes no actions, and unchanged text returns here so that it leaves no undo step.
    if (GetBehavior() == 0 || text == m_actions.GetActionText())
        return;
    // Must precede the replacement, while the instance still holds the old text.
    SaveUndo();
    m_actions.ReplaceActionText(text, false);
}

bool CPicSymbol::ContainsSceneSensitiveActions()
{
    // A stored answer wins over the button's current text until ClearFoundSceneActions runs.
    if (GetBehavior() == 1) {
        const auto found = FoundSceneActions().find(this);
        if (found != FoundSceneActions().end())
            return found->second;
    }
    return m_actions.ContainsSceneSensitiveGoto();
}

// Entries are keyed by raw pointer and SetActions does not drop them, so they hold only while the
// instances live unchanged.
void ClearFoundSceneActions()
{
    FoundSceneActions().clear();
}

bool ButtonsEqualForExport(CPicSymbol* a, CPicSymbol* b)
{
    // Two instances that both lack a library page count as different.
    if (!a || !b || !a->GetLibraryPage() || a->GetLibraryPage() != b->GetLibraryPage() ||
        a->GetTrackAsMenu() != b->GetTrackAsMenu() || a->ExportsAsBitmap() != b->ExportsAsBitmap() ||
        !ActionsEqual(a->Actions(), b->Actions()))
        return false;
    if (SamePageOf(a, b))
        return true;
    // The actions compared equal, so one answer serves both: two buttons on different pages with a
    // scene-sensitive goto each store true, and the result is false.
    const bool sensitive = a->ContainsSceneSensitiveActions();
    FoundSceneActions()[a] = sensitive;
    FoundSceneActions()[b] = sensitive;
    return !sensitive;
}

bool SpritesEqualForExport(CPicSymbol* a, CPicSymbol* b)
{
    if (!a || !b || !a->GetLibraryPage() || a->GetLibraryPage() != b->GetLibraryPage())
        return false;
    if (a->GetPropertyInstance().m_instanceProps != b->GetPropertyInstance().m_instanceProps)
        return false;
    if (!ActionsEqual(a->Actions(), b->Actions()))
        return false;
    // Sensitivity matters only across pages; unlike for buttons, nothing is stored.
    return SamePageOf(a, b) || !a->ContainsSceneSensitiveActions();
}
