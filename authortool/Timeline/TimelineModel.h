// TimelineModel: the timeline's command layer for one page (a scene or a
// symbol being edited). Each command turns into one undoable edit of the
// page's layers, frames, keyframes and tweens, opened on the document page,
// and then adjusts the timeline view (the track control of the Timeline
// panel, when there is one) so that the result is selected and visible. The
// enablers and check marks answer the same commands' menu questions.
//
// The model is a small value made afresh for every command, menu question
// or gesture; it keeps no state between calls. Operations check the
// pointers they need and do nothing (or answer disabled) without them, and
// a null frame selection means nothing to act on. A class-library exception
// raised inside a step rolls the step back; it is not passed on.
#pragma once

#include <cstdint>
#include <vector>

#include "mivrel/String.h"
#include "playerengine/Geometry.h"

class CDocumentPage;
class CFrameSelection;
class CFrameSelectionList;
class CPicFrame;
class CPicLayer;
class CPicObj;
class CPicPage;
class ITextBehavior;
class TVectorOfPicObj;

// What a copy of motion properties keeps for a later paste.
struct MotionPropertiesClipboardData
{
    CString xml;  // empty: the clipboard is empty
    uint32_t frameOffset = 0;
    uint32_t frameCount = 0;
    SPOINT3D center3D{};
    SPOINT center2D{};
    bool is3D = false;
    bool hasFilters = false;
    bool hasColorChanges = false;
};

class TimelineModel
{
public:
    // The property groups of a motion tween span (one bit per animated
    // property, as the property keyframe operations take them).
    enum PropertyGroup : uint32_t {
        kPositionGroup = 0x7,
        kScaleGroup = 0x18,
        kSkewGroup = 0x60,
        kRotationGroup = 0x380,
        kColorGroup = 0x3C00,
        kFilterGroup = 0x1FC000,
        kAllGroups = 0xFFFFFFFF,
    };

    TimelineModel(CDocumentPage* docPage, CPicPage* page) : m_docPage(docPage), m_page(page) {}

    CDocumentPage* GetDocPage() const { return m_docPage; }
    CPicPage* GetPage() const { return m_page; }

    // The page's current layer.
    CPicLayer* ActiveLayer() const;
    // The layer the timeline considers selected: the track control's clicked
    // layer, else (with a bound view) the page's current layer; null without
    // a timeline.
    CPicLayer* SelectedLayer() const;

    // ----- Layers and folders
    CPicLayer* MakeNewLayer(bool folder);
    void OnLayerClip(CFrameSelectionList* sel);
    void OnLayerGuide(CFrameSelectionList* sel);
    void OnLayeroptionsAddmotionguide();
    void OnLayeroptionsShowMasking();
    void OnLayerCollapse(CFrameSelectionList* sel);
    void OnLayerExpand(CFrameSelectionList* sel);
    void OnLayerCollapseAll();
    void OnLayerExpandAll();
    void OnLayerDelete(CFrameSelectionList* sel);
    void OnLayerOptionsHideOthers(CFrameSelectionList* sel);
    void OnLayerOptionsLockOthers(CFrameSelectionList* sel);
    void OnLayerOptionsShowAll();
    // The hide, lock and outline forms: every layer (all), the others of the
    // selected layer (others), or the others of the selection (sel given,
    // hide and lock only). Without `valueAsGiven` the all form toggles the
    // selected layer's own flag.
    void HideLayerCommand(bool all, bool others, bool value, bool valueAsGiven, CFrameSelectionList* sel);
    void LockLayerCommand(bool all, bool others, bool value, bool valueAsGiven, CFrameSelectionList* sel);
    void OutlineLayerCommand(bool all, bool others, bool value, bool valueAsGiven);
    void OnCutLayer(CFrameSelectionList* sel);
    void OnCopyLayer(CFrameSelectionList* sel);
    void OnPasteLayer();
    void OnDuplicateLayer(CFrameSelectionList* sel);
    void UpdateSelectionForPastedLayers(TVectorOfPicObj& layers);
    // Asks before a folder with contents is deleted (or cut); true to go on.
    bool DisplayDeleteFolderWarning(CFrameSelectionList* sel, bool deleting);

    bool OnUpdateLayerClip(CFrameSelectionList* sel) const;
    bool OnCheckmarkLayerClip(CFrameSelectionList* sel) const;
    bool OnUpdateLayerGuide(CFrameSelectionList* sel) const;
    bool OnCheckmarkLayerGuide(CFrameSelectionList* sel) const;
    bool OnUpdateLayeroptionsAddmotionguide(CFrameSelectionList* sel) const;
    bool OnUpdateLayeroptionsShowMasking() const;
    bool OnUpdateLayerCollapse(CFrameSelectionList* sel) const;
    bool OnUpdateLayerExpand(CFrameSelectionList* sel) const;
    bool OnUpdateLayerCollapseAll() const;
    bool OnUpdateLayerExpandAll() const;
    bool OnUpdateLayerDelete() const;
    bool OnUpdateLayerProperties() const;
    bool OnUpdateDeleteLayerFolder() const;
    bool OnUpdateInsertLayerFolder() const;
    bool OnUpdateLayerOptionsHideOthers(CFrameSelectionList* sel) const;
    bool OnUpdateLayerOptionsLockOthers(CFrameSelectionList* sel) const;
    bool OnUpdateLayerOptionsShowAll() const;
    bool OnUpdateCutLayer() const;
    bool OnUpdateCopyLayer() const;
    bool OnUpdatePasteLayer() const;
    bool OnUpdateDuplicateLayer() const;

    // ----- Frames and keyframes (f: the view's current frame)
    void MakeKeyFrame(int f, CFrameSelectionList* sel, bool insert, bool blank);
    void OnFrameMakeKey(int f, CFrameSelectionList* sel);
    void OnFrameMakeblankkey(int f, CFrameSelectionList* sel);
    void OnFrameConvertToKeyFrame(int f, CFrameSelectionList* sel);
    void OnFrameConvertToBlankKey(int f, CFrameSelectionList* sel);
    void OnFrameClearKey(int f, CFrameSelectionList* sel);
    void OnFrameInsert(int f, CFrameSelectionList* sel);
    void OnFrameRemove(int f, CFrameSelectionList* sel);
    void OnFrameDelete(int f, CFrameSelectionList* sel);
    void OnFrameCopy(CFrameSelectionList* sel, const SRECT& paperBounds);
    void OnFrameCut(int f, CFrameSelectionList* sel, const SRECT& paperBounds);
    void OnFramePaste(int f, CFrameSelectionList* sel, const SRECT& paperBounds);
    void OnFrameReverseframes(CFrameSelectionList* sel);
    void OnFrameSelectAll();
    void OnFrameSynchronizesymbols(CFrameSelectionList* sel);
    void F4_DoDropFrames(CFrameSelection* src, CFrameSelection* dst, bool copy);
    void F5_DoDropFrames(CFrameSelection* src, CFrameSelection* dst, bool copy, bool fit, bool keepKeys);

    bool OnUpdateFrameMakeKey(CFrameSelectionList* sel) const;
    bool OnUpdateFrameMakeblankkey(CFrameSelectionList* sel) const;
    bool OnUpdateFrameConvertToBlankKey(CFrameSelectionList* sel) const;
    bool OnUpdateFrameClearKey(CFrameSelectionList* sel) const;
    bool OnUpdateFrameInsert() const;
    bool OnUpdateFrameRemove(CFrameSelectionList* sel) const;
    bool OnUpdateFrameDelete(CFrameSelectionList* sel) const;
    bool OnUpdateFrameCopy(CFrameSelectionList* sel) const;
    bool OnUpdateFramePaste(CFrameSelectionList* sel) const;
    bool OnUpdateFrameReverseframes(CFrameSelectionList* sel) const;
    bool OnUpdateFrameSynchronizesymbols(CFrameSelectionList* sel) const;

    // ----- Tweens and motion
    void CreateClassicMotionTween(int f, CFrameSelectionList* sel);
    void OnFrameCreateShapetween(int f, CFrameSelectionList* sel);
    void OnCopyMotion();
    void OnPasteMotion();
    void OnConvertFrameByFrame(CFrameSelectionList* sel);
    void On3DTween(CFrameSelectionList* sel);
    void OnSaveMotion(CFrameSelectionList* sel);
    // Property keyframes of the groups in `mask` (the group operations of
    // the menus call these with their group's mask).
    void OnInsertPropertyKey(CFrameSelectionList* sel, uint32_t mask);
    void OnClearPropertyKey(CFrameSelectionList* sel, uint32_t mask);
    // Flips the visibility of one group's keyframes (a single group mask)
    // of the single selected motion span; OnViewKeyAll / None set all six.
    void OnViewKey(CFrameSelectionList* sel, uint32_t group);
    void OnViewKeyAll(CFrameSelectionList* sel);
    void OnViewKeyNone(CFrameSelectionList* sel);
    void OnCopyMotionProperties(CFrameSelectionList* sel);
    void OnPasteMotionProperties(CFrameSelectionList* sel);
    void OnPasteMotionPropertiesSpecial(CFrameSelectionList* sel);
    void OnSplitMotionObject(CFrameSelectionList* sel);
    void OnJoinMotionObjects(CFrameSelectionList* sel);
    void OnMakeMotionKeyframesRoving(CFrameSelectionList* sel);
    void OnMakeMotionKeyframesNonRoving(CFrameSelectionList* sel);
    void OnReverseMotion(CFrameSelectionList* sel);
    void OnReverseMotionPath(CFrameSelectionList* sel);

    bool OnUpdateFrameCreateClassicTween(CFrameSelectionList* sel) const;
    bool OnUpdateFrameCreatemotiontween(CFrameSelectionList* sel, bool& isTween, ITextBehavior* text) const;
    bool OnUpdateFrameCreateShapetween(CFrameSelectionList* sel) const;
    bool OnUpdateCopyMotion(CFrameSelectionList* sel, bool single) const;
    bool OnUpdatePasteMotion(CFrameSelectionList* sel, CPicObj* obj, bool exists) const;
    bool OnUpdatePasteMotionSpecial(CFrameSelectionList* sel, CPicObj* obj, bool exists, bool tween) const;
    bool OnUpdateRemoveMotion(CFrameSelectionList* sel) const;
    bool OnUpdate3DTween(CFrameSelectionList* sel) const;
    bool OnUpdateConvertFrameByFrame(CFrameSelectionList* sel) const;
    bool OnUpdateSaveMotion(CFrameSelectionList* sel) const;
    bool OnUpdateInsertKeyColor(CFrameSelectionList* sel) const;
    bool OnUpdateInsertKeyFilter(CFrameSelectionList* sel) const;
    bool CanInsertMotionPropertyKeyframeOnSelection(CFrameSelectionList* sel, bool& colour, bool& filter) const;
    // The check mark is the group's visibility flag of `span`.
    bool OnUpdateViewKey(CPicFrame* span, uint32_t group, bool& checked) const;
    bool OnUpdateCopyMotionProperties(CFrameSelectionList* sel) const;
    bool OnUpdatePasteMotionProperties(CFrameSelectionList* sel) const;
    bool OnUpdatePasteMotionPropertiesSpecial(CFrameSelectionList* sel) const;
    bool OnUpdateSplitMotionObject(CFrameSelectionList* sel) const;
    bool OnUpdateJoinMotionObjects(CFrameSelectionList* sel) const;
    bool OnUpdateMakeMotionKeyframesRoving(CFrameSelectionList* sel) const;
    bool OnUpdateMakeMotionKeyframesNonRoving(CFrameSelectionList* sel) const;
    bool OnUpdateReverseMotion(CFrameSelectionList* sel) const;
    bool OnUpdateReverseMotionPath(CFrameSelectionList* sel) const;

    // The application's one motion properties clipboard.
    static MotionPropertiesClipboardData m_motionPropertiesClipboardData;

    // The folder motion presets are saved in (ends without a slash); the
    // user's configuration folder unless a test sets another.
    static CString MotionPresetsFolder();
    static void SetMotionPresetsFolderForTesting(const CString& folder);

private:
    // The layers of the selection's items (each item's first layer).
    std::vector<CPicLayer*> ItemLayers(CFrameSelectionList* sel) const;
    std::vector<CPicLayer*> AllLayers() const;
    // Enabler of a layer-kind toggle: some layer of the selection (or the
    // selected layer without one) can take the kind.
    bool AnyLayerCan(CFrameSelectionList* sel, bool (*can)(CPicLayer*)) const;
    // Check mark of a layer-kind toggle: with several items, every layer that
    // can take the kind has it; else the selected layer has it.
    bool LayersMarked(CFrameSelectionList* sel, bool (*can)(CPicLayer*), bool (*is)(CPicLayer*)) const;
    // The motion span the selection touches alone, or null.
    CPicFrame* SingleMotionSpan(CFrameSelectionList* sel) const;
    void SetLayerFlags(int which, bool all, bool others, bool value, bool valueAsGiven, CFrameSelectionList* sel);
    bool PasteMotionPropertiesWithMask(CFrameSelectionList* sel, uint32_t mask);

    CDocumentPage* m_docPage;
    CPicPage* m_page;
};
