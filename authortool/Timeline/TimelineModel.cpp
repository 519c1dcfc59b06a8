// The timeline model's layer and folder commands.
#include "Timeline/TimelineModel.h"
#include "Preferences/PemblyHelper.h"

#include <algorithm>
#include <memory>

#include "SketchView/SketchView.h"
#include "ObjectStore/PicObjVector.h"
#include "ObjectStore/PicPage.h"
#include "FrameMotion/TimelineStep_p.h"
#include "Timeline/TrackControl.h"
#include "Utility/MasterHandlers.h"

using namespace timelinestep;
using tarvel::FindTimelineTrackControl;
using tarvel::TarvelTrackControl;

namespace {

// Carries out the layer and folder commands in a shared pattern: find the target layers from the
// frame selection or, failing that, the timeline's selected layer, then change them inside Run on
// the document page. The model itself holds only two page pointers; what commands share lives in
// the page and in the track control, chiefly its mTopLayer and mClickedLayer. View updates such as
// scrolling and reselecting come after the layer change, so values they compare against are read
// before it. The enablers and check marks in the second half judge layers with predicates built on
// the ones here and open no step.
bool CanBeMask(const CPicLayer* l)
{
    return !l->IsGuide() && !l->IsFolder() && !l->IsAttachedToGuide() && !l->IsAttachedToMask();
}

// A layer that is already a guide passes, as an existing mask passes CanBeMask, because the same
// command also turns the kind off again. The two kinds exclude each other: a mask has to become
// normal before it can be a guide, and the reverse.
bool CanBeGuide(const CPicLayer* l)
{
    return !l->IsFolder() && !l->IsClipper() && !l->IsAttachedToGuide() && !l->IsAttachedToMask();
}

// A null list, an empty one and a single item all answer false; the toggles and folder commands
// then act on SelectedLayer() and not on the item.
bool Several(const CFrameSelectionList* sel)
{
    return sel && sel->GetCount() > 1;
}

bool Contains(const std::vector<CPicLayer*>& layers, const CPicLayer* layer)
{
    return std::find(layers.begin(), layers.end(), layer) != layers.end();
}

// Travels through SetLayerFlags as a plain int, since the class declaration cannot name an enum
// local to this unnamed namespace; it is cast back there.
enum LayerFlag { kHidden, kLocked, kOutline };

bool GetFlag(CPicLayer* l, LayerFlag which)
{
    switch (which) {
    case kHidden:
        return l->IsHidden();
    case kLocked:
        return l->IsLayerLocked();
    case kOutline:
        return l->OutlineViewMode() != 0;
    }
    return false;
}

void SetFlag(CPicLayer* l, LayerFlag which, bool value)
{
    switch (which) {
    case kHidden:
        l->SetHidden(value, true);
        break;
    case kLocked:
        l->SetLocked(value, true);
        break;
    case kOutline:
        l->SetOutlineViewMode(value);
        break;
    }
}

// The first layers of the items that are folders, for the keep test.
bool KeptBySelection(CPicLayer* layer, const std::vector<CPicLayer*>& items)
{
    // A folder item stands for everything nested in it. With the items {folder F, layer B}, a
    // layer inside F is kept through F although it is no item itself.
    for (CPicLayer* item : items)
        if (item == layer || (item->IsFolder() && item->IsAncestor(layer)))
            return true;
    return false;
}

} // namespace

// Static because a model lives for one command only: the copied properties must outlast the model
// that copied them.
MotionPropertiesClipboardData TimelineModel::m_motionPropertiesClipboardData;

CPicLayer* TimelineModel::ActiveLayer() const
{
    return m_page ? m_page->GetCurrentLayer() : nullptr;
}

CPicLayer* TimelineModel::SelectedLayer() const
{
    TarvelTrackControl* tc = FindTimelineTrackControl();
    if (!tc)
        return nullptr;
    // The clicked layer wins over the page's current layer. OnPasteLayer and OnDuplicateLayer
    // overwrite this field while they run, so they ask for the selected layer before doing so.
    if (tc->mClickedLayer)
        return tc->mClickedLayer;
    if (tc->GetView())
        return ActiveLayer();
    return nullptr;
}

// Keeps the order of the items and skips those without a layer. Repeats are not removed: a layer
// named by two items comes back twice, so loops over the result must tolerate that.
std::vector<CPicLayer*> TimelineModel::ItemLayers(CFrameSelectionList* sel) const
{
    std::vector<CPicLayer*> layers;
    if (!sel)
        return layers;
    for (const CFrameSelection& item : sel->GetItems())
        if (item.layer)
            layers.push_back(item.layer);
    return layers;
}

// Walks the page's children from last to first, which is top row to bottom row since GetNext()
// leads to the row above. Children that are not layers are left out, and without a page the list
// is empty. The result is a copy, so callers may change layers while looping over it.
std::vector<CPicLayer*> TimelineModel::AllLayers() const
{
    std::vector<CPicLayer*> layers;
    if (!m_page)
        return layers;
    for (CPicObj* row = m_page->GetLastChild(); row; row = row->GetPrev())
        if (CPicLayer* layer = row->GetCPicLayerPtr())
            layers.push_back(layer);
    return layers;
}

namespace {

// A rolled-back step can leave the page without its current layer, or with
// another one: the layer that was current before comes back when it is
// still one of the page's rows.
void RestoreCurrentLayerAfterRollback(CPicPage* page, CPicLayer* before)
{
    if (!page || !before || page->GetCurrentLayer() == before)
        return;
    // Until a row of the page matches, `before` is only compared and not dereferenced, because the
    // rollback may have removed that layer. If no row matches, the page keeps the current layer it
    // has.
    for (CPicObj* row = page->GetFirstChild(); row; row = row->GetNext())
        if (row->GetCPicLayerPtr() == before) {
            before->SetCurrent();
            return;
        }
}

} // namespace

CPicLayer* TimelineModel::MakeNewLayer(bool folder)
{
    if (!m_docPage || !m_page)
        return nullptr;
    TarvelTrackControl* tc = FindTimelineTrackControl();
    if (tc)
        tc->FinishEditBox(true);
    // The outermost closed folder holding the current layer, or the layer.
    CPicLayer* reference = m_page->GetCurrentLayer();
    // The walk goes on after a hit, so the outermost closed folder wins. With a layer in open
    // folder B, itself in closed folder A, B is passed over and A becomes the reference; otherwise
    // the new layer would be placed relative to a row that is out of sight. The folder test is
    // needed because a parent can also be a guide or a mask.
    for (CPicLayer* parent = reference ? reference->GetParentLayer() : nullptr; parent;
         parent = parent->GetParentLayer())
        if (parent->IsFolder() && !parent->IsFolderOpen())
            reference = parent;

    TransactionDescriptor descriptor(edit::kNewLayer);
    if (folder)
        descriptor.SetArguments(2, u"", "folder");
    else
        descriptor.SetArguments(0);
    CPicLayer* made = nullptr;
    CPicLayer* current = m_page->GetCurrentLayer();
    // Captures by reference so that `made` can be read after the step. `current` was saved
    // beforehand for the case that Run reports failure.
    const bool ran = Run(m_docPage, kCommand, descriptor, [&] {
        // Taken before the page changes, so the comparison is with the old current and selected
        // layers. It can only be true when there is a track control, which is why the use below
        // needs no check of its own.
        const bool topWasSelected =
            tc && tc->mTopLayer && (tc->mTopLayer == m_page->GetCurrentLayer() || tc->mTopLayer == tc->SelectedLayer());
        made = m_page->AddNewLayer(reference, true, folder, CString());
        if (!made)
            return;
        if (topWasSelected)
            tc->SetFirstVisibleLayer(made);
        if (tc)
            Run(m_docPage, kViewChange, edit::kUndefinedEdit, [&] {
                tc->F4_ClearSelection();
                tc->MakeSureLayerIsVisible(made);
            });
    });
    if (!ran)
        RestoreCurrentLayerAfterRollback(m_page, current);
    // A step rolled back leaves no new layer.
    if (made && made->GetParent() != m_page)
        made = nullptr;
    return made;
}

// Toggles masks. One target flips its own state; several are brought to a common state: if every
// eligible layer is a mask they all become normal, otherwise the ones that are not yet masks
// become masks. With A a mask and B normal, the first call changes only B and a second call turns
// both off.
void TimelineModel::OnLayerClip(CFrameSelectionList* sel)
{
    if (!m_docPage || !m_page)
        return;
    if (!Several(sel)) {
        CPicLayer* layer = SelectedLayer();
        if (!layer || !CanBeMask(layer))
            return;
        const bool isMask = layer->IsClipper();
        TransactionDescriptor descriptor(edit::kLayerProperty);
        // The recorded type is the one the layer will have, not the one it has now.
        descriptor.SetArguments(2, "layerType", isMask ? "normal" : "mask");
        Run(m_docPage, kCommand, descriptor, [&] { layer->SetClipper(!isMask, true); });
        return;
    }
    std::vector<CPicLayer*> layers;
    for (CPicLayer* layer : ItemLayers(sel))
        if (CanBeMask(layer))
            layers.push_back(layer);
    if (layers.empty())
        return;
    // Decided once before the loop; testing it inside would let the first changed layer alter the
    // decision for the rest.
    const bool allMasks = std::all_of(layers.begin(), layers.end(), [](CPicLayer* l) { return l->IsClipper(); });
    Run(m_docPage, kCommand, edit::kMultipleLayerProperties, [&] {
        for (CPicLayer* layer : layers) {
            if (allMasks) {
                layer->SetClipper(false, false);
            } else if (!layer->IsClipper()) {
                // The second argument is true only when the row below exists and is not one of the
                // toggled layers. With A above B above C and both A and B chosen, A passes false
                // because B is in the set, and B passes true because C is not.
                CPicLayer* below = LayerBelow(layer);
                layer->SetClipper(true, below && !Contains(layers, below));
            }
        }
    });
}

// Follows the same toggle rules as OnLayerClip, with CanBeGuide as the filter: a mixed set becomes
// all guides, and a set of guides becomes normal.
void TimelineModel::OnLayerGuide(CFrameSelectionList* sel)
{
    if (!m_docPage || !m_page)
        return;
    if (!Several(sel)) {
        CPicLayer* layer = SelectedLayer();
        if (!layer || !CanBeGuide(layer))
            return;
        const bool isGuide = layer->IsGuide();
        TransactionDescriptor descriptor(edit::kLayerProperty);
        descriptor.SetArguments(2, "layerType", isGuide ? "normal" : "guide");
        Run(m_docPage, kCommand, descriptor, [&] { layer->SetGuide(!isGuide); });
        return;
    }
    std::vector<CPicLayer*> layers;
    for (CPicLayer* layer : ItemLayers(sel))
        if (CanBeGuide(layer))
            layers.push_back(layer);
    if (layers.empty())
        return;
    const bool allGuides = std::all_of(layers.begin(), layers.end(), [](CPicLayer* l) { return l->IsGuide(); });
    Run(m_docPage, kCommand, edit::kMultipleLayerProperties, [&] {
        // Layers already in the wanted state are not touched.
        for (CPicLayer* layer : layers)
            if (allGuides || !layer->IsGuide())
                layer->SetGuide(!allGuides);
    });
}

void TimelineModel::OnLayeroptionsAddmotionguide()
{
    CPicLayer* current = ActiveLayer();
    TarvelTrackControl* tc = FindTimelineTrackControl();
    if (!current || !tc)
        return;
    const bool wasTop = tc->mTopLayer == current;
    // m_page needs no check here: ActiveLayer() answers null without a page, and that case has
    // returned.
    CPicLayer* guide = m_page->AddMotionGuide(current);
    if (guide && wasTop) {
        // If the current layer was the first visible row, a row added above it would be scrolled
        // out of view. The view therefore starts at the row now above the layer, or at the guide
        // when there is none.
        CPicObj* above = current->GetNext();
        tc->SetFirstVisibleLayer(above ? above->GetCPicLayerPtr() : guide);
        tc->F4_UpdateHorzScrollBar();
        tc->F4_UpdateVertScrollBar();
    }
}

void TimelineModel::OnLayeroptionsShowMasking()
{
    if (m_page)
        m_page->ShowLayerMasking(SelectedLayer());
}

void TimelineModel::OnLayerCollapse(CFrameSelectionList* sel)
{
    if (!m_page)
        return;
    if (!Several(sel)) {
        m_page->ExpandLayer(SelectedLayer(), false, false);
        return;
    }
    // One step around the loop lets a single undo take back all the items together.
    Run(m_docPage, kCommand, edit::kMultipleLayerProperties, [&] {
        for (CPicLayer* layer : ItemLayers(sel))
            m_page->ExpandLayer(layer, false, false);
    });
}

// The counterpart of OnLayerCollapse; only the second argument of ExpandLayer differs, true to
// open and false to close.
void TimelineModel::OnLayerExpand(CFrameSelectionList* sel)
{
    if (!m_page)
        return;
    if (!Several(sel)) {
        m_page->ExpandLayer(SelectedLayer(), true, false);
        return;
    }
    Run(m_docPage, kCommand, edit::kMultipleLayerProperties, [&] {
        for (CPicLayer* layer : ItemLayers(sel))
            m_page->ExpandLayer(layer, true, false);
    });
}

void TimelineModel::OnLayerCollapseAll()
{
    // With the last argument true the call addresses the whole page, so no layer is named.
    if (m_page)
        m_page->ExpandLayer(nullptr, false, true);
}

void TimelineModel::OnLayerExpandAll()
{
    if (m_page)
        m_page->ExpandLayer(nullptr, true, true);
}

bool TimelineModel::DisplayDeleteFolderWarning(CFrameSelectionList* sel, bool deleting)
{
    if (!sel)
        return true;
    bool found = false;
    // Only the row directly below is tested, because a folder's contents start there: if that row
    // is not nested in the folder, the folder is empty. Finding several such folders still leads
    // to a single question.
    for (CPicLayer* layer : ItemLayers(sel))
        if (layer->IsFolder() && layer->IsAncestor(LayerBelow(layer)))
            found = true;
    if (!found)
        return true;
    const char* key = deleting
        ? "$$$/IDS_CONFIRM_DELETE_LAYER_FOLDER=Deleting this layer folder will also delete the layers nested within "
          "it.  Are you sure you want to delete this layer folder?"
        : "$$$/IDS_CONFIRM_CUT_LAYER_FOLDER=Cutting this layer folder will also cut the layers nested within it.  "
          "Are you sure you want to cut this layer folder?";
    return SketchUtilities::DisplayMessageBox(key, alertstyle::kYesNo, false) == alertstyle::kAnswerYes;
}

void TimelineModel::OnLayerDelete(CFrameSelectionList* sel)
{
    // The question comes before the step is opened, so answering no leaves nothing to undo.
    if (!m_page || !m_docPage || !DisplayDeleteFolderWarning(sel, true))
        return;
    TarvelTrackControl* tc = FindTimelineTrackControl();
    CPicLayer* current = m_page->GetCurrentLayer();
    if (!Run(m_docPage, kCommand, edit::kDeleteLayer, [&] {
            // Stands in for a null selection, so DeleteLayers gets a list in either case.
            CFrameSelectionList none;
            m_page->DeleteLayers(sel ? sel : &none);
            // Selection items hold layer pointers, so they must not outlive the layers just
            // deleted.
            if (tc)
                tc->F4_ClearSelection();
        }))
        RestoreCurrentLayerAfterRollback(m_page, current);
}

// The forms are tried in the order all, others, selection, and the first that applies wins; `sel`
// is ignored when either flag is set. `value` and `valueAsGiven` matter to the all form alone.
void TimelineModel::SetLayerFlags(int which, bool all, bool others, bool value, bool valueAsGiven,
    CFrameSelectionList* sel)
{
    if (!m_page || !m_docPage)
        return;
    const auto flag = static_cast<LayerFlag>(which);
    const EDIT_TYPE type = flag == kHidden ? edit::kHideLayers : flag == kLocked ? edit::kLockLayers : edit::kOutlineLayers;
    const std::vector<CPicLayer*> layers = AllLayers();
    CPicLayer* selected = SelectedLayer();
    // Opens one step whose descriptor records the flag value and the form's name; the selection
    // form is recorded as "others" too.
    auto step = [&](bool argument, const char* form, auto body) {
        TransactionDescriptor descriptor(type);
        descriptor.SetArguments(2, argument, form);
        Run(m_docPage, kCommand, descriptor, body);
    };
    if (all) {
        // Fixed before the loop, which also changes the selected layer's own flag. Without
        // valueAsGiven, a visible selected layer gives true and every layer is hidden; the next
        // call finds it hidden and shows them all. With no selected layer, `value` is used as it
        // is.
        const bool v = selected && !valueAsGiven ? !GetFlag(selected, flag) : value;
        step(v, "all", [&] {
            for (CPicLayer* l : layers)
                SetFlag(l, flag, v);
        });
        return;
    }
    if (others) {
        if (!selected)
            return;
        // Makes the form a toggle for a plain layer. With B selected among A, B and C, a visible A
        // or C, or a hidden B, leads to A and C hidden and B shown. Once that state is reached,
        // the next call takes the other branch and shows all three.
        const bool otherWithout =
            std::any_of(layers.begin(), layers.end(), [&](CPicLayer* l) { return l != selected && !GetFlag(l, flag); });
        if (otherWithout || GetFlag(selected, flag)) {
            step(true, "others", [&] {
                for (CPicLayer* l : layers) {
                    const bool keep = selected->IsFolder() ? selected->IsAncestor(l) : l == selected;
                    // Sets the flag on the others and clears it on what is kept, so a kept layer
                    // that was hidden or locked is freed as well.
                    SetFlag(l, flag, !keep);
                }
            });
        } else {
            step(false, "all", [&] {
                for (CPicLayer* l : layers)
                    SetFlag(l, flag, false);
            });
        }
        return;
    }
    // Outline has no selection form, so that flag ends here when neither `all` nor `others` was
    // asked for.
    if (!sel || flag == kOutline)
        return;
    const std::vector<CPicLayer*> items = ItemLayers(sel);
    step(true, "others", [&] {
        // Unlike the others form above, this one does not toggle: repeating it with the same
        // selection gives the same result.
        for (CPicLayer* l : layers)
            SetFlag(l, flag, !KeptBySelection(l, items));
    });
}

void TimelineModel::HideLayerCommand(bool all, bool others, bool value, bool valueAsGiven, CFrameSelectionList* sel)
{
    SetLayerFlags(kHidden, all, others, value, valueAsGiven, sel);
}

void TimelineModel::LockLayerCommand(bool all, bool others, bool value, bool valueAsGiven, CFrameSelectionList* sel)
{
    SetLayerFlags(kLocked, all, others, value, valueAsGiven, sel);
}

void TimelineModel::OutlineLayerCommand(bool all, bool others, bool value, bool valueAsGiven)
{
    SetLayerFlags(kOutline, all, others, value, valueAsGiven, nullptr);
}

void TimelineModel::OnLayerOptionsHideOthers(CFrameSelectionList* sel)
{
    // A null selection chooses the others form around the selected layer, while a given one
    // chooses the selection form. The two trailing true values have no effect, since only the all
    // form reads them.
    HideLayerCommand(false, sel == nullptr, true, true, sel);
}

void TimelineModel::OnLayerOptionsLockOthers(CFrameSelectionList* sel)
{
    // Maps its selection to a form just as OnLayerOptionsHideOthers does.
    LockLayerCommand(false, sel == nullptr, true, true, sel);
}

// Clears the hidden and the locked flag together in one step; outline mode stays as it is.
void TimelineModel::OnLayerOptionsShowAll()
{
    if (!m_page || !m_docPage)
        return;
    const std::vector<CPicLayer*> layers = AllLayers();
    Run(m_docPage, kCommand, edit::kShowAllLayers, [&] {
        for (CPicLayer* l : layers) {
            l->SetHidden(false, true);
            l->SetLocked(false, true);
        }
    });
}

void TimelineModel::OnCutLayer(CFrameSelectionList* sel)
{
    if (m_page && m_docPage && DisplayDeleteFolderWarning(sel, false)) {
        TarvelTrackControl* tc = FindTimelineTrackControl();
        Run(m_docPage, kCommand, edit::kCutLayers, [&] {
            if (!sel)
                return;
            // Copying must come before deleting, while the layers are still on the page.
            // OnCopyLayer opens its own Run inside this step and logs its own copy event.
            OnCopyLayer(sel);
            m_page->DeleteLayers(sel);
            if (tc)
                tc->F4_ClearSelection();
        });
    }
    PemblyHelper::LogPemblyEvent(u"Sketch Command", nullptr, u"TimelineCopyPaste_CutLayer", nullptr);
}

void TimelineModel::OnCopyLayer(CFrameSelectionList* sel)
{
    if (!m_page || !m_docPage)
        return;
    Run(m_docPage, kCommand, edit::kCopyLayers, [&] {
        if (!sel)
            return;
        // A list without a selection stands for the current layer, wrapped here as a one-item
        // list. If there is no current layer either, the empty list is passed on.
        CFrameSelectionList current;
        if (!sel->HasSelection() && m_page->GetCurrentLayer())
            current.AddItem(CFrameSelection(m_page->GetCurrentLayer()));
        const char* document = nullptr;
        unsigned long length = 0;
        std::vector<int> parents;
        m_page->CopyLayers(sel->HasSelection() ? sel : &current, true, document, length, parents);
        m_docPage->SaveUndo();
    });
    PemblyHelper::LogPemblyEvent(u"Sketch Command", nullptr, u"TimelineCopyPaste_CopyLayer", nullptr);
}

void TimelineModel::OnPasteLayer()
{
    TarvelTrackControl* tc = FindTimelineTrackControl();
    if (!m_page || !m_docPage || !tc)
        return;
    // Read before the step, because SelectedLayer() prefers mClickedLayer, which the step
    // overwrites with the current layer.
    CPicLayer* reference = SelectedLayer();
    Run(m_docPage, kCommand, edit::kPasteLayers, [&] {
        tc->mClickedLayer = m_page->GetCurrentLayer();
        TVectorOfPicObj pasted;
        if (m_page->PasteLayers(pasted, reference, true, nullptr, nullptr, nullptr))
            UpdateSelectionForPastedLayers(pasted);
    });
    // Reset outside the step so that it also happens after a rollback; otherwise SelectedLayer()
    // would go on answering with this layer.
    tc->mClickedLayer = nullptr;
    PemblyHelper::LogPemblyEvent(u"Sketch Command", nullptr, u"TimelineCopyPaste_PasteLayer", nullptr);
}

void TimelineModel::OnDuplicateLayer(CFrameSelectionList* sel)
{
    TarvelTrackControl* tc = FindTimelineTrackControl();
    if (!tc || !m_docPage)
        return;
    Run(m_docPage, kCommand, edit::kDuplicateLayers, [&] {
        if (!m_page || !sel)
            return;
        CFrameSelectionList current;
        // The same fallback to the current layer as in OnCopyLayer.
        if (!sel->HasSelection() && m_page->GetCurrentLayer())
            current.AddItem(CFrameSelection(m_page->GetCurrentLayer()));
        const char* document = nullptr;
        unsigned long length = 0;
        std::vector<int> parents;
        // With false as the second argument, the copied data comes back through the last three
        // arguments and goes straight into PasteLayers below.
        m_page->CopyLayers(sel->HasSelection() ? sel : &current, false, document, length, parents);
        // Takes ownership of the buffer at once, so every way out of the lambda, an exception
        // included, releases it with delete[]. It has to stay in scope until PasteLayers has read
        // `document`.
        const std::unique_ptr<const char[]> owned(document);
        if (!document)
            return;
        CPicLayer* reference = nullptr;
        CFrameSelection first;
        // The reference is the layer of the first item in the view's own selection, not in `sel`;
        // SelectedLayer() serves when the view has none. Either way it is settled before
        // mClickedLayer is overwritten.
        if (tc->GetView() && tc->GetView()->GetSelection(0, &first))
            reference = first.layer;
        else
            reference = SelectedLayer();
        tc->mClickedLayer = m_page->GetCurrentLayer();
        TVectorOfPicObj pasted;
        if (m_page->PasteLayers(pasted, reference, false, document, &length, &parents))
            UpdateSelectionForPastedLayers(pasted);
    });
    tc->mClickedLayer = nullptr;
    PemblyHelper::LogPemblyEvent(u"Sketch Command", nullptr, u"TimelineCopyPaste_DuplicateLayer", nullptr);
}

// Selects every pasted layer, makes the first one current and scrolls to it. Called from inside
// the paste and duplicate steps, so its view change runs nested in theirs.
void TimelineModel::UpdateSelectionForPastedLayers(TVectorOfPicObj& layers)
{
    TarvelTrackControl* tc = FindTimelineTrackControl();
    if (layers.empty() || !tc || !m_docPage)
        return;
    Run(m_docPage, kViewChange, edit::kUndefinedEdit, [&] {
        // Both are saved before the selection is cleared and the current layer changes, since the
        // comparison further down asks how the view stood before the paste.
        CPicLayer* selected = tc->SelectedLayer();
        CPicLayer* top = tc->mTopLayer;
        tc->ClearSelection(true);
        for (CPicObj* object : layers)
            if (CPicLayer* layer = object ? object->GetCPicLayerPtr() : nullptr)
                tc->SetSelection(CFrameSelection(layer));
        CPicLayer* first = layers.front() ? layers.front()->GetCPicLayerPtr() : nullptr;
        if (!first)
            return;
        if (CPicLayer* previous = m_page ? m_page->GetCurrentLayer() : nullptr)
            previous->SetActive();
        first->SetCurrent();
        // When the selected layer was the first visible row, the first pasted layer takes that
        // place; otherwise the view scrolls only as needed to show it.
        if (top == selected)
            tc->SetFirstVisibleLayer(first);
        tc->MakeSureLayerIsVisible(first);
    });
}

// ----- Enablers and check marks

bool TimelineModel::AnyLayerCan(CFrameSelectionList* sel, bool (*can)(CPicLayer*)) const
{
    // The null test is for SelectedLayer(), which can answer null; ItemLayers leaves nulls out.
    auto eligible = [can](CPicLayer* l) { return l && can(l); };
    // A given list decides alone: if it has no items the answer is false, without falling back on
    // the selected layer.
    if (sel) {
        const std::vector<CPicLayer*> layers = ItemLayers(sel);
        return std::any_of(layers.begin(), layers.end(), eligible);
    }
    return eligible(SelectedLayer());
}

// Items that cannot take the kind are passed over and do not clear the mark: a folder and a mask
// chosen together show the mask mark. One eligible layer without the kind is enough to clear it.
bool TimelineModel::LayersMarked(CFrameSelectionList* sel, bool (*can)(CPicLayer*), bool (*is)(CPicLayer*)) const
{
    if (Several(sel)) {
        for (CPicLayer* l : ItemLayers(sel))
            if (can(l) && !is(l))
                return false;
        return true;
    }
    CPicLayer* layer = SelectedLayer();
    return layer && is(layer);
}

namespace {

// AnyLayerCan and LayersMarked take pointers to functions of a non-const CPicLayer*, and a
// function taking a const pointer does not convert to that type; hence these thin wrappers.
bool CanBeMaskLayer(CPicLayer* l)
{
    return CanBeMask(l);
}

// Adds a 3D content test for the enabler only. The check mark uses CanBeMaskLayer, so 3D content
// does not change which layers it counts.
bool CanBeClip(CPicLayer* l)
{
    return CanBeMask(l) && !l->Has3DInside(true, false);
}

bool IsClip(CPicLayer* l)
{
    return l->IsClipper();
}

bool CanBeGuideLayer(CPicLayer* l)
{
    return CanBeGuide(l);
}

bool IsGuideLayer(CPicLayer* l)
{
    return l->IsGuide();
}

}  // namespace

bool TimelineModel::OnUpdateLayerClip(CFrameSelectionList* sel) const
{
    return AnyLayerCan(sel, CanBeClip);
}

bool TimelineModel::OnCheckmarkLayerClip(CFrameSelectionList* sel) const
{
    return LayersMarked(sel, CanBeMaskLayer, IsClip);
}

bool TimelineModel::OnUpdateLayerGuide(CFrameSelectionList* sel) const
{
    return AnyLayerCan(sel, CanBeGuideLayer);
}

bool TimelineModel::OnCheckmarkLayerGuide(CFrameSelectionList* sel) const
{
    return LayersMarked(sel, CanBeGuideLayer, IsGuideLayer);
}

// Only a plain layer qualifies, one with no special kind, attachment or tween, and the selection
// must cover exactly one layer; a null selection disables the command.
bool TimelineModel::OnUpdateLayeroptionsAddmotionguide(CFrameSelectionList* sel) const
{
    CPicLayer* l = SelectedLayer();
    if (!l || l->IsFolder() || l->IsGuide() || l->IsClipper() || l->IsAttachedToMask() || l->IsAttachedToGuide() ||
        l->IsTweenLayer())
        return false;
    return sel && sel->GetSelectedLayerCount() == 1;
}

bool TimelineModel::OnUpdateLayeroptionsShowMasking() const
{
    // Either end of a masking relation will do: the mask itself or a layer clipped by one.
    CPicLayer* l = SelectedLayer();
    return l && (l->IsClipper() || l->ClippedBy());
}

bool TimelineModel::OnUpdateLayerCollapse(CFrameSelectionList* sel) const
{
    // A folder is judged by its own state alone, so a closed folder inside an open one answers
    // false. Another layer qualifies through an open ancestor that is a folder.
    auto closable = [](CPicLayer* l) {
        if (!l)
            return false;
        if (l->IsFolder())
            return l->IsFolderOpen();
        CPicLayer* open = l->FindOpenAncestor();
        return open && open->IsFolder();
    };
    if (sel) {
        const std::vector<CPicLayer*> layers = ItemLayers(sel);
        return std::any_of(layers.begin(), layers.end(), closable);
    }
    return closable(SelectedLayer());
}

bool TimelineModel::OnUpdateLayerExpand(CFrameSelectionList* sel) const
{
    auto closed = [](CPicLayer* l) { return l && l->IsFolder() && !l->IsFolderOpen(); };
    if (sel) {
        const std::vector<CPicLayer*> layers = ItemLayers(sel);
        return std::any_of(layers.begin(), layers.end(), closed);
    }
    return closed(SelectedLayer());
}

bool TimelineModel::OnUpdateLayerCollapseAll() const
{
    const std::vector<CPicLayer*> layers = AllLayers();
    return std::any_of(layers.begin(), layers.end(), [](CPicLayer* l) { return l->IsFolder() && l->IsFolderOpen(); });
}

bool TimelineModel::OnUpdateLayerExpandAll() const
{
    const std::vector<CPicLayer*> layers = AllLayers();
    return std::any_of(layers.begin(), layers.end(), [](CPicLayer* l) { return l->IsFolder() && !l->IsFolderOpen(); });
}

bool TimelineModel::OnUpdateLayerDelete() const
{
    return SelectedLayer() != nullptr;
}

bool TimelineModel::OnUpdateLayerProperties() const
{
    return SelectedLayer() != nullptr;
}

bool TimelineModel::OnUpdateDeleteLayerFolder() const
{
    CPicLayer* l = SelectedLayer();
    // Needs at least one other row beside the folder, so the page's only row is not offered for
    // deletion.
    return l && l->IsFolder() && (l->GetNext() || l->GetPrev());
}

bool TimelineModel::OnUpdateInsertLayerFolder() const
{
    CPicLayer* current = ActiveLayer();
    if (!current)
        return false;
    // The top row and a layer without a parent pass at once. Below that the parent decides: a
    // folder is fine, but a guide or a mask is not.
    if (!current->GetNext() || !current->GetParentLayer())
        return true;
    if (current->GetParentLayer()->IsGuide())
        return false;
    return !current->GetParentLayer()->IsClipper();
}

bool TimelineModel::OnUpdateLayerOptionsHideOthers(CFrameSelectionList* sel) const
{
    if (!m_page || !sel)
        return false;
    const std::vector<CPicLayer*> items = ItemLayers(sel);
    // Enabled as soon as one layer differs from the wanted picture, items shown and the rest
    // hidden. With A as the only item, A visible and B hidden gives false; make B visible, or hide
    // A, and it gives true.
    for (CPicLayer* l : AllLayers())
        if (Contains(items, l) ? l->IsHidden() : !l->IsHidden())
            return true;
    return false;
}

bool TimelineModel::OnUpdateLayerOptionsLockOthers(CFrameSelectionList* sel) const
{
    if (!m_page || !sel)
        return false;
    const std::vector<CPicLayer*> items = ItemLayers(sel);
    // The same test as for hiding, with items expected unlocked and the rest locked.
    for (CPicLayer* l : AllLayers())
        if (Contains(items, l) ? l->IsLayerLocked() : !l->IsLayerLocked())
            return true;
    return false;
}

bool TimelineModel::OnUpdateLayerOptionsShowAll() const
{
    CPicLayer* selected = SelectedLayer();
    if (!m_page || !selected)
        return false;
    if (selected->IsHidden())
        return true;
    // Other layers count when hidden or locked, because the command clears both flags.
    for (CPicLayer* l : AllLayers())
        if (l != selected && (l->IsHidden() || l->IsLayerLocked()))
            return true;
    return false;
}

bool TimelineModel::OnUpdateCutLayer() const
{
    return ActiveLayer() != nullptr;
}

bool TimelineModel::OnUpdateCopyLayer() const
{
    // A current layer is enough, with no look at the selection, since copying falls back on that
    // layer when nothing is selected.
    return ActiveLayer() != nullptr;
}

bool TimelineModel::OnUpdatePasteLayer() const
{
    TarvelTrackControl* tc = FindTimelineTrackControl();
    // Asks for a page and a track control because OnPasteLayer returns early without them.
    return m_page && tc && CPicPage::CanPasteLayers(tc->GetFrameSelectionList());
}

bool TimelineModel::OnUpdateDuplicateLayer() const
{
    return ActiveLayer() != nullptr;
}
