// Tweens on a page: which keyframes a tween command touches, what it
// prepares and which span type and bits it sets.
#include "ObjectStore/PicPage.h"

#include <algorithm>
#include <vector>

#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPageEdit_p.h"
#include "ObjectStore/standin/SketchDoc.h"
#include "Preferences/KSPreferences.h"
#include "Utility/CStringZ.h"

using namespace picpageedit;

namespace {

CPicFrame* AsFrame(CPicObj* object)
{
    return object ? object->GetCPicFramePtr() : nullptr;
}

// Calls `visit(keyframe, startsInRange)` for each layer of each item, on the
// keyframes from the one holding the item's first frame while they start
// before the item's end; with `throughEnd` the walk goes on until at least
// two keyframes of the layer were seen, so that the keyframe ending a tween
// is included.
template <class Visit>
void ForEachTweenKeyframe(const CFrameSelectionList& list, bool throughEnd, Visit visit)
{
    const std::vector<CFrameSelection> items(list.GetItems().begin(), list.GetItems().end());
    for (const CFrameSelection& item : items) {
        if (!item.layer)
            continue;
        const int first = item.firstFrame;
        const int end = first + std::max(item.frameCount, 1);
        ForEachItemLayer(item, [&](CPicLayer* layer) {
            int seen = 0;
            for (CPicFrame* key = layer->FindFrame(first); key;) {
                CPicFrame* next = AsFrame(key->GetNext());
                const int start = key->FrameNum();
                if (start >= end && (!throughEnd || seen >= 2))
                    break;
                ++seen;
                visit(key, start >= first && start < end);
                key = next;
            }
        });
    }
}

bool HasRawShape(CPicFrame* key)
{
    return key->shape.nEdges > 0;
}

// A motion tween span loses its motion and becomes static.
void DropMotion(CPicFrame* key)
{
    if (!key->IsMotionObject())
        return;
    key->SaveUndo();
    key->SetToStatic();
    if (CPicLayer* layer = key->Layer())
        layer->MotionObjectRemovedNotify(key);
}

} // namespace

CString CPicPage::TweenSymbolName(CSketchDoc* doc)
{
    for (int n = 1;; ++n) {
        CStringZ name;
        name.ReplaceInString("$$$/IDS_TWEEN_FORMAT=Tween @0", n);
        bool taken = false;
        for (CDocumentPage* symbol = doc ? doc->GetFirstSymbol() : nullptr; symbol && !taken;
             symbol = symbol->GetNextPage())
            taken = symbol->GetName() == name;
        if (!taken)
            return name;
    }
}

bool CPicPage::CreateShapeTween(CFrameSelectionList* list)
{
    if (!OwnerDoc())
        return false;
    if (!list)
        return true;
    RunEdit(m_owner, TransactionDescriptor(kCreateShapeTween), [&] {
        ForEachTweenKeyframe(*list, true, [&](CPicFrame* key, bool inRange) {
            key->MergeChildren(true);
            CPicObj* top = key->GetLastChild();
            const bool symbolOnTop = top && top->IsPicSymbol();
            if (!symbolOnTop && (HasRawShape(key) || (top && top->GetObjectBits() != 0)) && inRange)
                key->SetKeyMode((key->GetKeyMode() & ~0xFF) | CPicFrame::kShapeTween);
        });
    });
    return true;
}

bool CPicPage::CreateMotionTween(CFrameSelectionList* list)
{
    if (!OwnerDoc())
        return false;
    if (!list)
        return true;
    const bool sync = kestoprocore::KSPreferences::GetProfileInt(u"Settings", u"Classic Tween Sync On", 0) != 0;
    RunEdit(m_owner, TransactionDescriptor(kCreateClassicTween), [&] {
        ForEachTweenKeyframe(*list, true, [&](CPicFrame* key, bool inRange) {
            DropMotion(key);
            key->MergeChildren(true);
            // Content other than one instance, one text or one tweenable
            // script object is wrapped into a graphic symbol ("Tween n",
            // TweenSymbolName) once symbol instances exist; until then it
            // is tweened as it stands.
            if (inRange) {
                int32_t mode = (key->GetKeyMode() & static_cast<int32_t>(0xFFFFE700)) | 0x1001;
                if (sync)
                    mode |= CPicFrame::kSyncSymbols;
                key->SetKeyMode(mode);
            }
        });
    });
    return true;
}

bool CPicPage::RemoveTween(CFrameSelectionList* list)
{
    if (!list)
        return true;
    RunEdit(m_owner, TransactionDescriptor(kRemoveTween), [&] {
        ForEachTweenKeyframe(*list, false, [&](CPicFrame* key, bool) {
            key->SetKeyMode((key->GetKeyMode() & static_cast<int32_t>(0xFFFFE700)) | 0x1800);
        });
    });
    return true;
}

bool CPicPage::RemoveMotionObject(CFrameSelectionList* list)
{
    if (!list)
        return true;
    RunEdit(m_owner, TransactionDescriptor(kRemoveMotionTween), [&] {
        ForEachTweenKeyframe(*list, false, [&](CPicFrame* key, bool) { DropMotion(key); });
    });
    return true;
}
