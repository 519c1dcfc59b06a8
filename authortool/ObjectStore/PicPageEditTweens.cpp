// Tweens on a page: which keyframes a tween command touches, what it
// prepares and which span type and bits it sets.
#include "ObjectStore/PicPage.h"

#include <algorithm>
#include <vector>

#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObjVector.h"
#include "ObjectStore/PicPageEdit_p.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/DocumentModel.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeSelect.h"
#include "History/Undo.h"
#include "ObjectStore/FolderBindingProcs.h"
#include "Utility/MasterHandlers.h"
#include "Preferences/KSPreferences.h"
#include "Utility/CStringZ.h"

using namespace picpageedit;

namespace {

CPicFrame* TweenFrameOf(CPicObj* object)
{
    return object ? object->GetCPicFramePtr() : nullptr;
}

// Calls `visit(keyframe, spanInRange)` for each layer of each item, on the
// keyframes from the one holding the item's first frame while they start
// before the item's end; with `throughEnd` the walk goes on until at least
// two keyframes of the layer were seen, so that the keyframe ending a tween
// is included. A keyframe's span is in the range when it shares a frame
// with the item: a frame chosen in the middle of a span tweens that span.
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
                CPicFrame* next = TweenFrameOf(key->GetNext());
                const int start = key->FrameNum();
                if (start >= end && (!throughEnd || seen >= 2))
                    break;
                ++seen;
                visit(key, start < end && start + std::max(key->GetDuration(), 1) > first);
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
    if (key->IsMotionObject(true)) {
        key->RemoveMotionObject();
        return;
    }
    key->SetToStatic();
    if (CPicLayer* layer = key->Layer())
        layer->MotionObjectRemovedNotify(key);
}

// Whether a keyframe's content tweens as it stands: nothing at all, or one
// object and no loose drawing beside it, the object a symbol instance, a
// compiled clip, a text with filters or a tweenable script object. An
// instance exported as a bitmap stops being one first.
bool TweensAsItStands(CPicFrame* key)
{
    CPicObj* only = key->GetFirstChild();
    if (!only)
        return !HasRawShape(key);
    if (only->GetNext() || HasRawShape(key))
        return false;
    if (only->IsPicSymbol()) {
        CPicSymbol* instance = only->GetCPicSymbolPtr();
        if (instance->ExportsAsBitmap()) {
            instance->SaveUndo();
            instance->SetBitmapMode(0);
        }
        return true;
    }
    if (only->IsPicSwf())
        return true;
    if (only->IsPicText()) {
        const CObList* filters = static_cast<CPicText*>(only)->GetFilters();
        return filters && !filters->IsEmpty();
    }
    return only->IsPicASObj() && only->IsTweenable();
}

// Undo recording off while it lives (the tween's symbol is filled outside
// the step, which records only what changes on the keyframe).
class NoRecording {
public:
    NoRecording() : m_undo(CUndoTransaction::theUndo), m_page(CUndoTransaction::theCurrentPage)
    {
        CUndoTransaction::theUndo = nullptr;
        CUndoTransaction::theCurrentPage = nullptr;
    }
    ~NoRecording()
    {
        CUndoTransaction::theUndo = m_undo;
        CUndoTransaction::theCurrentPage = m_page;
    }
    NoRecording(const NoRecording&) = delete;
    NoRecording& operator=(const NoRecording&) = delete;

private:
    CUndoTransaction* m_undo;
    CDocumentPage* m_page;
};

// A keyframe's loose drawing and objects move into a new graphic symbol
// ("Tween n"), whose one instance takes their place: its registration point
// at the centre of what it holds, so that it sits where the content was.
void WrapIntoTweenSymbol(CDocumentModel* doc, CPicFrame* key)
{
    CPicBounds bounds;
    key->CPicShape::GetBounds(&bounds);
    // Loose drawing becomes a drawing object behind the others.
    if (HasRawShape(key)) {
        auto* drawing = new CPicShape;
        key->AddChild(drawing, CPicObj::kFirst);
        drawing->Select(true, false);
        drawing->SetFloater(true);
        static_cast<CPicShape*>(key)->SaveUndo();
        ShapeSelectAll(&key->shape, 1);
        ShapeExtractSelected(&key->shape, &drawing->shape);
        ShapeClearSelected(&key->shape);
        ShapeSimplify(&key->shape);
        ShapeSimplify(&drawing->shape);
        key->Invalidate(CPicObj::kInvalidateSelf);
        if (drawing->shape.nEdges == 0)
            drawing->Clear();
    }
    // The objects travel as a clipboard document in memory, so that the
    // library items they use come along as in copy and paste.
    TVectorOfPicObj objects;
    for (CPicObj* child = key->GetFirstChild(); child; child = child->GetNext())
        objects.AddFast(child);
    std::vector<unsigned char> bytes;
    if (!objects.empty()) {
        const char* data = nullptr;
        uint64_t length = 0;
        {
            NoRecording quiet;
            if (!folderbinding::CopyObjectsToClipboard(doc, objects, data, length))
                return;
        }
        bytes.assign(data, data + length);
        delete[] data;
        for (CPicObj* object : std::vector<CPicObj*>(objects.begin(), objects.end()))
            object->Clear();
    }
    MATRIX place;
    MatrixIdentity(&place);
    place.tx = (bounds.m_rect.xmin + bounds.m_rect.xmax) / 2;
    place.ty = (bounds.m_rect.ymin + bounds.m_rect.ymax) / 2;
    auto* page = new CDocumentPage(doc);
    {
        NoRecording quiet;
        page->Create(doc, true);
        page->SetLabel(CPicPage::TweenSymbolName(doc).GetString());
        page->SetSymbolType(0);
        doc->AddSymbol(page, nullptr, true);
        TVectorOfPicObj copies;
        if (!bytes.empty() &&
            folderbinding::ReadObjectsFromClipboard(doc, page, kNoParentID, bytes, copies, false)) {
            MATRIX inverse;
            MatrixInvert(&place, &inverse);
            CPicFrame* inside = page->DefaultLayer();
            for (CPicObj* copy : copies) {
                if (!inside) {
                    delete copy;
                    continue;
                }
                copy->Transform(&inverse, true, false, false);
                copy->Select(true, true);
                inside->AddChild(copy, CPicObj::kLast);
            }
        }
    }
    auto* instance = new CPicSymbol;
    key->AddChild(instance, CPicObj::kLast);
    instance->Attach(page);
    instance->Select(true, false);
    const SPOINT origin{0, 0};
    instance->SetCenter(&origin);
    instance->Transform(&place, false, false, false);
    instance->SymbolChanged();
}

} // namespace

CString CPicPage::TweenSymbolName(CDocumentModel* doc)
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
            // Content other than one instance, one text with filters or
            // one tweenable script object is wrapped into a graphic symbol
            // of its own, which the tween moves. The span the chosen frames
            // touch is tweened.
            if (!TweensAsItStands(key))
                WrapIntoTweenSymbol(OwnerModel(), key);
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

bool CPicPage::CreateNewMotionObject(CFrameSelectionList* list, const char16_t* name, int& frames,
    CFrameSelection& newSpan, ITextBehavior* activeText)
{
    return Create_Apply_MotionObjectHelper(list, true, name, frames, newSpan, activeText);
}

bool CPicPage::ApplyMotionObject(CFrameSelectionList* list, const char16_t* motionXml, int& frames,
    CFrameSelection& newSpan, ITextBehavior* activeText, bool keepPosition)
{
    return Create_Apply_MotionObjectHelper(list, false, motionXml, frames, newSpan, activeText, keepPosition);
}

bool CPicPage::Create_Apply_MotionObjectHelper(CFrameSelectionList* list, bool create, const char16_t* text,
    int& frames, CFrameSelection& newSpan, ITextBehavior* activeText, bool keepPosition)
{
    newSpan.Clear();
    if (!list)
        return false;
    std::vector<CFrameSelection> items(list->GetItems().begin(), list->GetItems().end());
    int layers = 0;
    for (const CFrameSelection& item : items) {
        layers += item.layerCount;
        if (layers >= 3)
            break;
    }
    const bool several = layers > 1 || list->MultipleFrameSelection();
    bool lastGotMotion = false;
    bool notTweened = false;
    bool frameScript = false;
    bool objectScript = false;
    bool propertiesRemoved = false;

    RunEdit(m_owner, TransactionDescriptor(kApplyMotionTween), [&] {
        for (CFrameSelection& item : items) {
            if (!item.layer)
                continue;
            ForEachItemLayer(item, [&](CPicLayer* layer) {
                if (several && !layer->IsTweenLayer() && !layer->CanBecomTweenLayer(nullptr)) {
                    notTweened = true;
                    return;
                }
                CPicFrame* holding = layer->FindFrame(item.firstFrame);
                const int start = holding ? holding->FrameNum() : item.firstFrame;
                const int length = layer->GetNumFrames();
                if (item.firstFrame + std::max(item.frameCount, 1) > length)
                    item.frameCount = std::max(length - item.firstFrame, 0);
                const int last = item.firstFrame + std::max(item.frameCount, 1) - 1;
                for (CPicFrame* key = layer->FindFrame(last); key && key->FrameNum() >= start;) {
                    CPicFrame* before = TweenFrameOf(key->GetPrev());
                    if (several && (!key->CanApplyMotionObject(true, activeText) || key->HasSound() ||
                                       key->HasLabel())) {
                        notTweened = true;
                        key = before;
                        continue;
                    }
                    key->SaveUndo();
                    const int duration = key->GetDuration();
                    bool made = false;
                    if (create) {
                        made = key->CreateNewMotionObject(text, frames, newSpan);
                    } else {
                        bool removed = false;
                        // Only a span that is a motion tween already has
                        // a target standing somewhere to keep.
                        const bool keep = keepPosition && key->IsMotionObject();
                        made = key->ApplyMotionObject(text, false, 0, keep, &removed, nullptr);
                        propertiesRemoved = propertiesRemoved || removed;
                    }
                    if (made) {
                        if (!layer->IsTweenLayer())
                            layer->SetToTweenLayer();
                    } else {
                        frameScript = !key->Actions().IsEmpty();
                    }
                    if (!several && made && item.firstFrame == 0 && std::max(item.frameCount, 1) == 1 &&
                        key->GetDuration() != duration) {
                        newSpan = CFrameSelection(layer, key->FrameNum(), key->GetDuration());
                    }
                    lastGotMotion = made;
                    key = before;
                }
            });
        }
    });

    if (propertiesRemoved)
        SketchUtilities::DisplayMessageBox(
            "$$$/IDS_WARN_MOTION_INCOMPATIBLE_PROPS_REMOVED=The motion contained color, filter and/or 3D properties "
            "that cannot be applied the selected object(s). The unsupported properties were removed.",
            0, false);
    if (several && (notTweened || frameScript))
        SketchUtilities::DisplayMessageBox(
            "$$$/IDS_MOTION_OBJ_ALLSELECTION_NOT_TWEENED=The tween could not be applied to some of the selected "
            "frames. This could be because the frame contains ActionScript, sounds, labels, multiple or "
            "non-tweenable objects, or is on a layer that doesn't support tweens.",
            0x30, false);
    if (!several && frameScript)
        SketchUtilities::DisplayMessageBoxWithTitle(
            "$$$/IDS_CREATEMOTION_WARN_FRAMESCRIPT_EXISTS=The motion tween cannot be created because ActionScript "
            "exists on the selected frame. Please remove the frame script before creating the motion tween.",
            "$$$/IDS_CREATEMOTION_WARN_FRAMESCRIPT_EXISTS_TITLE=Frame script exists when creating motion tween", 0,
            false);
    if (objectScript)
        SketchUtilities::DisplayMessageBoxWithTitle(
            "$$$/IDS_CREATEMOTION_WARN_OBJECTSCRIPT_EXISTS=One or more of the selected objects contains contains "
            "ActionScript. This script will apply for the entire span.",
            "$$$/IDS_CREATEMOTION_WARN_OBJECTSCRIPT_EXISTS_TITLE=Object script exists on motion tween target", 0,
            false);
    return lastGotMotion;
}
