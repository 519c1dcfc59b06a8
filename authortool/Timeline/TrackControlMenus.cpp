// The context menus of the track control: the layer menu of a row and the
// frame menu of a cell, built anew for every click, their items enabled by
// the timeline command layer, the chosen command run through it.
#include <algorithm>
#include <utility>

#include "AppFramework/SketchDocStage.h"
#include "SketchView/SketchView.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicText.h"
#include "FrameMotion/FrameMotion.h"
#include "Timeline/TimelineModel.h"
#include "Timeline/TrackControl.h"
#include "Timeline/TimelineDialogHost.h"
#include "Utility/CStringZ.h"

namespace tarvel {

namespace {

// Turns a right click into one command on the current selection. F4_TrackContextMenu ends a name
// edit, hit-tests the point, lets the selection follow the click and only then opens a menu, so
// the items are judged against the selection the command will act on. Each popup makes one
// TimelineModel, has a Build method fill a list of items with ids, gives the list to the runner
// and hands the returned id to a Handle method. The ids are the only link between building and
// handling, so a number changed in one must change in the other; 0 stands for no choice.
std::u16string MenuText(const char* key)
{
    CStringZ text;
    text.LoadString(key);
    return text.Str();
}

// A disabled item loses its check mark: enabled false with checked true is stored as false and
// false. Items that should keep their mark while disabled are pushed onto the menu directly, as
// the 3D Tween and View Keyframes entries are.
void AddContextItem(TimelineMenu& menu, const char* key, int id, bool enabled, bool checked = false)
{
    menu.push_back({MenuText(key), id, enabled, checked && enabled});
}

void AddSeparator(TimelineMenu& menu)
{
    // A separator is a default-constructed item, so whatever draws the menu has to recognise it by
    // its missing text and id.
    menu.push_back({});
}

// A submenu parent: its items follow in `items`.
void AddSubmenu(TimelineMenu& menu, const char* key, int id, TimelineMenu items)
{
    // The parent is enabled even when every item below it is disabled, so the user can still open
    // the submenu and see what it holds. The list is taken by value and moved in; callers give
    // theirs up with std::move and must not use it afterwards.
    TimelineMenuItem parent{MenuText(key), id, true, false};
    parent.submenu = std::move(items);
    menu.push_back(std::move(parent));
}

// Shared by BuildFrameMenu and the switch in HandleFrameMenuCommands. It sits in the same number
// range as the literal frame ids, so no other frame item may take 158.
constexpr int kActionsItem = 158;

} // namespace

void TarvelTrackControl::SetContextMenuRunner(ContextMenuRunner runner)
{
    mContextMenuRunner = std::move(runner);
}

// With no runner set the answer is 0, the same as a menu closed without a choice. Both handlers
// ignore 0: the layer ids start at 1, and the frame switch has no case for it.
int TarvelTrackControl::RunContextMenu(const TimelineMenu& menu, TPoint at)
{
    return mContextMenuRunner ? mContextMenuRunner(menu, at) : 0;
}

// Returns true when the click was taken by a layer row or a cell, whether or not a command was
// chosen, and false when there is no view or page or when the point hits neither.
bool TarvelTrackControl::F4_TrackContextMenu(TPoint point)
{
    if (!mView || !mPage)
        return false;
    // A name being edited ends without renaming; the click selects first.
    FinishEditBox(false);
    TCHitTestInfo info;
    info.mode = TCHitTestInfo::kFull;
    // The result is not tested here because F4_TrackContextSelection repeats the hit test and
    // returns false on a miss. This call only fills info, which decides below which of the two
    // menus opens.
    HitTest(point, &info);
    if (!F4_TrackContextSelection(point))
        return false;
    if (info.hitKind == TCHitTestInfo::kLayer)
        PopupLayerMenu(point, 0, info);
    else if (info.hitKind == TCHitTestInfo::kFrame)
        PopupFrameMenu(point, 0, info);
    return true;
}

// Fills the menu with ids 1 to 20, the range PopupLayerMenu accepts and HandleLayerMenuCommand
// switches on. A new item needs a case there and, above 20, a wider range check. The tests that
// take sel look at the control's own selection, the others at what the model was built on.
void TarvelTrackControl::BuildLayerMenu(TimelineModel& m, TimelineMenu& menu)
{
    CFrameSelectionList* sel = &mSelection;
    AddContextItem(menu, "$$$/IDR_LAYEROPTIONS/ID_LAYEROPTIONS_SHOWALL=Show All", 1, m.OnUpdateLayerOptionsShowAll());
    AddContextItem(menu, "$$$/IDR_LAYEROPTIONS/ID_LAYEROPTIONS_LOCKOTHERS=Lock Others", 2,
                   m.OnUpdateLayerOptionsLockOthers(sel));
    AddContextItem(menu, "$$$/IDR_LAYEROPTIONS/ID_LAYEROPTIONS_HIDEOTHERS=Hide Others", 3,
                   m.OnUpdateLayerOptionsHideOthers(sel));
    AddSeparator(menu);
    // Inserting a layer needs no selection, so this item has no test and is always enabled.
    AddContextItem(menu, "$$$/IDR_LAYEROPTIONS/ID_LAYER_NEW=Insert Layer", 4, true);
    AddContextItem(menu, "$$$/IDR_LAYEROPTIONS/ID_LAYER_DELETE=Delete Layers", 5, m.OnUpdateLayerDelete());
    AddSeparator(menu);
    AddContextItem(menu, "$$$/IDR_LAYEROPTIONS/ID_LAYER_CUT=Cut Layers", 6, m.OnUpdateCutLayer());
    AddContextItem(menu, "$$$/IDR_LAYEROPTIONS/ID_LAYER_COPY=Copy Layers", 7, m.OnUpdateCopyLayer());
    AddContextItem(menu, "$$$/IDR_LAYEROPTIONS/ID_LAYER_PASTE=Paste Layers", 8, m.OnUpdatePasteLayer());
    AddContextItem(menu, "$$$/IDR_LAYEROPTIONS/ID_LAYER_DUPLICATE=Duplicate Layers", 9, m.OnUpdateDuplicateLayer());
    AddSeparator(menu);
    // The enabling and the check mark are separate questions to the model. The mark shows only
    // when both answers are true, since AddContextItem drops it from a disabled item.
    AddContextItem(menu, "$$$/IDR_LAYEROPTIONS/ID_LAYEROPTIONS_GUIDE=Guide", 10, m.OnUpdateLayerGuide(sel),
                   m.OnCheckmarkLayerGuide(sel));
    AddContextItem(menu, "$$$/IDR_LAYEROPTIONS/ID_LAYEROPTIONS_ADDMOTIONGUIDE=Add Classic Motion Guide", 11,
                   m.OnUpdateLayeroptionsAddmotionguide(sel));
    AddSeparator(menu);
    AddContextItem(menu, "$$$/IDR_LAYEROPTIONS/ID_LAYER_CLIP=Mask", 12, m.OnUpdateLayerClip(sel),
                   m.OnCheckmarkLayerClip(sel));
    AddContextItem(menu, "$$$/IDR_LAYEROPTIONS/ID_LAYEROPTIONS_SHOWMASKING=Show Masking", 13,
                   m.OnUpdateLayeroptionsShowMasking());
    AddSeparator(menu);
    AddContextItem(menu, "$$$/IDR_LAYEROPTIONS/ID_LAYER_NEW_FOLDER=Insert Folder", 14, m.OnUpdateInsertLayerFolder());
    AddContextItem(menu, "$$$/IDR_LAYEROPTIONS/ID_LAYER_DELETE_FOLDER=Delete Folders", 15,
                   m.OnUpdateDeleteLayerFolder());
    AddContextItem(menu, "$$$/IDR_LAYEROPTIONS/ID_LAYER_EXPAND=Expand Folders", 16, m.OnUpdateLayerExpand(sel));
    AddContextItem(menu, "$$$/IDR_LAYEROPTIONS/ID_LAYER_COLLAPSE=Collapse Folders", 17, m.OnUpdateLayerCollapse(sel));
    AddSeparator(menu);
    AddContextItem(menu, "$$$/IDR_LAYEROPTIONS/ID_LAYER_EXPAND_ALL=Expand All Folders", 18,
                   m.OnUpdateLayerExpandAll());
    AddContextItem(menu, "$$$/IDR_LAYEROPTIONS/ID_LAYER_COLLAPSE_ALL=Collapse All Folders", 19,
                   m.OnUpdateLayerCollapseAll());
    AddSeparator(menu);
    // The dialog comes from a host that may be absent. Without one the item is grey, which agrees
    // with OnLayerProperties, where a missing host ends the call with nothing shown.
    AddContextItem(menu, "$$$/IDR_LAYEROPTIONS/ID_LAYER_PROPERTIES=Properties...", 20,
                   m.OnUpdateLayerProperties() && dialogs::GetTimelineDialogHost());
}

// The cases follow the ids given in BuildLayerMenu. Nothing is tested again here: the method
// relies on the menu having offered only what the model had just allowed.
void TarvelTrackControl::HandleLayerMenuCommand(TimelineModel& m, int id)
{
    CFrameSelectionList* sel = &mSelection;
    switch (id) {
    case 1: m.OnLayerOptionsShowAll(); break;
    case 2: m.OnLayerOptionsLockOthers(sel); break;
    case 3: m.OnLayerOptionsHideOthers(sel); break;
    case 4: m.MakeNewLayer(false); break;
    // Delete Layers and Delete Folders run the same deletion of the selection. They differ only in
    // the test that enables them, so a mixed selection of layers and folders goes through one
    // path.
    case 5:
    case 15: m.OnLayerDelete(sel); break;
    case 6: m.OnCutLayer(sel); break;
    case 7: m.OnCopyLayer(sel); break;
    case 8: m.OnPasteLayer(); break;
    case 9: m.OnDuplicateLayer(sel); break;
    case 10: m.OnLayerGuide(sel); break;
    case 11: m.OnLayeroptionsAddmotionguide(); break;
    case 12: m.OnLayerClip(sel); break;
    case 13: m.OnLayeroptionsShowMasking(); break;
    // The flag separates the two insert commands: true makes a folder, false, as for id 4, an
    // ordinary layer.
    case 14: m.MakeNewLayer(true); break;
    case 16: m.OnLayerExpand(sel); break;
    case 17: m.OnLayerCollapse(sel); break;
    case 18: m.OnLayerExpandAll(); break;
    case 19: m.OnLayerCollapseAll(); break;
    case 20: OnLayerProperties(); break;
    default: break;
    }
}

// Opens the properties dialog for several layers together or for one. It serves the menu's last
// item and also the double click on a layer's icon or outline colour, so it checks the view and
// the host itself instead of relying on the menu's enabling.
void TarvelTrackControl::OnLayerProperties()
{
    if (!mView)
        return;
    // The layers selected as a whole, in selection order.
    std::vector<CPicLayer*> layers;
    CFrameSelectionIter iter(mSelection);
    // An item counts only if its layer is selected as a whole; a block of cells on a layer does
    // not bring that layer into the dialog.
    while (CFrameSelection* item = iter.GetNext())
        if (item->layer && mSelection.IsLayerSelected(item->layer))
            layers.push_back(item->layer);
    dialogs::TimelineDialogHost* host = dialogs::GetTimelineDialogHost();
    if (!host)
        return;
    // Two or more whole layers share one dialog. With one or none the list is dropped and
    // SelectedLayer decides, so a selection of cells alone can still open the dialog for a single
    // layer; if that gives null, nothing opens.
    if (layers.size() >= 2) {
        host->LayerProperties(mView, layers);
        return;
    }
    if (CPicLayer* layer = SelectedLayer())
        host->LayerProperties(mView, layer);
}

void TarvelTrackControl::PopupLayerMenu(TPoint point, unsigned, const TCHitTestInfo& info)
{
    mClickedLayer = info.hitKind == TCHitTestInfo::kLayer ? nullptr : info.layer;
    if (!mView)
        return;
    // The same model object answers the enabling questions and then runs the chosen command, so
    // both work on the page and page object that were current when the menu opened.
    TimelineModel m(mPage, mView->PageObj());
    TimelineMenu menu;
    BuildLayerMenu(m, menu);
    const int id = RunContextMenu(menu, point);
    // The view is tested a second time because the menu has run since the first test, and the
    // runner is outside code during which the control may lose its view. The range check drops 0
    // and any id that is no layer command.
    if (id >= 1 && id <= 20 && mView)
        HandleLayerMenuCommand(m, id);
}

// Builds the menu for cells that are not taken as motion spans. The ids it shares with
// BuildFrameMenuMotion, such as 140, 141, 143, 147 to 152, 154 and 162, mean the same command in
// both, which lets one handler serve the two menus.
void TarvelTrackControl::BuildFrameMenu(TimelineModel& m, TimelineMenu& menu)
{
    CFrameSelectionList* sel = &mSelection;
    CPicObj* edited = mView ? mView->ActiveText() : nullptr;
    // The cast to CPicText is made only after IsPicText has confirmed the kind of object. With no
    // text being edited, or another kind of object, the model gets null.
    ITextBehavior* text = edited && edited->IsPicText() ? static_cast<CPicText*>(edited) : nullptr;
    bool tweened = false;
    // Has to run before the item is added: besides the enabling it sets tweened, which picks the
    // label. Both labels carry id 137, so Create Motion Tween and Remove Tween end in the same
    // call.
    const bool motion = m.OnUpdateFrameCreatemotiontween(sel, tweened, text);
    AddContextItem(menu,
                   tweened ? "$$$/IDR_FRAMEOPTIONS/ID_FRAME_REMOVE_TWEEN=Remove Tween"
                           : "$$$/IDR_FRAMEOPTIONS/ID_FRAME_CREATEMOTIONTWEEN=Create Motion Tween",
                   137, motion);
    AddContextItem(menu, "$$$/IDR_FRAMEOPTIONS/ID_FRAME_CREATESHAPETWEEN=Create Shape Tween", 138,
                   m.OnUpdateFrameCreateShapetween(sel));
    AddContextItem(menu, "$$$/IDR_FRAMEOPTIONS/ID_FRAME_CREATECLASSICTWEEN=Create Classic Tween", 139,
                   m.OnUpdateFrameCreateClassicTween(sel));
    AddContextItem(menu,
                   "$$$/IDR_FRAMEOPTIONS/ID_FRAME_MOTIONOBJ_CONVERTFRAMEBYFRAME=Convert to Frame-by-Frame Animation",
                   162, m.OnUpdateConvertFrameByFrame(sel));
    AddSeparator(menu);
    AddContextItem(menu, "$$$/IDR_FRAMEOPTIONS/ID_FRAME_INSERT=Insert Frame", 140, m.OnUpdateFrameInsert());
    AddContextItem(menu, "$$$/IDR_FRAMEOPTIONS/ID_FRAME_DELETE=Remove Frames", 141, m.OnUpdateFrameRemove(sel));
    AddSeparator(menu);
    AddContextItem(menu, "$$$/IDR_FRAMEOPTIONS/ID_FRAME_MAKEKEY=Insert Keyframe", 142, m.OnUpdateFrameMakeKey(sel));
    AddContextItem(menu, "$$$/IDR_FRAMEOPTIONS/ID_FRAME_MAKEBLANKKEY=Insert Blank Keyframe", 143,
                   m.OnUpdateFrameMakeblankkey(sel));
    AddContextItem(menu, "$$$/IDR_FRAMEOPTIONS/ID_FRAME_CLEARKEY=Clear Keyframe", 144, m.OnUpdateFrameClearKey(sel));
    // Converting to keyframes is allowed under the same test as inserting one, but id 145 runs a
    // different command from id 142.
    AddContextItem(menu, "$$$/IDR_FRAMEOPTIONS/ID_FRAME_CONVERTTOKEY=Convert to Keyframes", 145,
                   m.OnUpdateFrameMakeKey(sel));
    AddContextItem(menu, "$$$/IDR_FRAMEOPTIONS/ID_FRAME_CONVERTTOBLANK=Convert to Blank Keyframes", 146,
                   m.OnUpdateFrameConvertToBlankKey(sel));
    AddSeparator(menu);
    // Cutting is enabled by the test for copying; there is no separate test for cut.
    AddContextItem(menu, "$$$/IDR_FRAMEOPTIONS/ID_EDIT_CUT_FRAMES=Cut Frames", 147, m.OnUpdateFrameCopy(sel));
    AddContextItem(menu, "$$$/IDR_FRAMEOPTIONS/ID_EDIT_COPY_FRAMES=Copy Frames", 148, m.OnUpdateFrameCopy(sel));
    AddContextItem(menu, "$$$/IDR_FRAMEOPTIONS/ID_EDIT_PASTE_FRAMES=Paste Frames", 149, m.OnUpdateFramePaste(sel));
    AddContextItem(menu, "$$$/IDR_FRAMEOPTIONS/ID_EDIT_CLEAR_FRAMES=Clear Frames", 150, m.OnUpdateFrameDelete(sel));
    AddContextItem(menu, "$$$/IDR_FRAMEOPTIONS/ID_FRAME_SELECTALL=Select All Frames", 151, true);
    AddSeparator(menu);
    // Only the out value is wanted here, for Copy Motion below, so the returned frame is ignored.
    // BuildFrameMenuMotion makes the same call and keeps both.
    bool single = false;
    sel->GetSingleSelectedMotionObjFrame(&single);
    CPicObj* object = mView ? mView->GetTheSingleSelectedObject(true) : nullptr;
    // Asked once and used for both paste items, so they cannot disagree about whether there is
    // motion to paste. Paste Motion Special also asks what kind of tween the clipboard holds.
    const bool exists = CSketchView::MotionClipboardFileExists();
    AddContextItem(menu, "$$$/IDR_FRAMEOPTIONS/ID_FRAME_COPYMOTION=Copy Motion", 152, m.OnUpdateCopyMotion(sel, single));
    AddContextItem(menu, "$$$/IDR_FRAMEOPTIONS/ID_FRAME_PASTEMOTION=Paste Motion", 154,
                   m.OnUpdatePasteMotion(sel, object, exists));
    AddContextItem(menu, "$$$/IDR_FRAMEOPTIONS/ID_FRAME_PASTEMOTION_SPECIAL=Paste Motion Special...", 155,
                   m.OnUpdatePasteMotionSpecial(sel, object, exists, CSketchView::MotionClipboardContainsNewTween()));
    AddSeparator(menu);
    AddContextItem(menu, "$$$/IDR_FRAMEOPTIONS/ID_FRAME_REVERSEFRAMES=Reverse Frames", 156,
                   m.OnUpdateFrameReverseframes(sel));
    AddContextItem(menu, "$$$/IDR_FRAMEOPTIONS/ID_FRAME_SYNCHRONIZESYMBOLS=Synchronize Symbols", 157,
                   m.OnUpdateFrameSynchronizesymbols(sel));
    AddSeparator(menu);
    // The Actions item is checked while the Actions panel is shown.
    const bool actions = static_cast<bool>(mActionsPanel.toggle);
    // Enabled when a toggle callback has been set. The check mark needs the shown callback too,
    // and it is tested before being called because the two can be set independently.
    AddContextItem(menu, "$$$/IDR_FRAMEOPTIONS/ID_SHOW_ACTIONS_INSPECTOR=Actions", kActionsItem, actions,
                   actions && mActionsPanel.shown && mActionsPanel.shown());
}

// Decides which of the two frame menus opens. A true flag refuses at once. Otherwise the selection
// must first pass as all motion objects or all tween layers, and then at least one keyframe must
// really be a motion object.
bool TarvelTrackControl::AllSelectedFramesAreMotionOrIK(bool flag)
{
    if (flag)
        return false;
    CFrameSelectionList* sel = &mSelection;
    const bool base = sel->HasAllMotionObjectSelection() || sel->HasAllTweenLayerSelection();
    // A failed first test is final. With an empty selection there are no keyframes to look at, so
    // the answer of the first test stands as it is.
    if (!base || sel->GetCount() == 0)
        return base;
    kestopro::FrameMotion& motion = kestopro::GetFrameMotion();
    TVectorOfPicFrame keys;
    sel->GetSelectedFrames(keys, false, 0);
    if (!keys.empty()) {
        // One motion keyframe is enough: keys of which only the third is a motion object give true
        // after three steps. That the rest of the selection fits was settled by the test above.
        for (CPicFrame* key : keys)
            if (motion.IsMotionObject(key, true))
                return true;
        return false;
    }
    // No keyframe in the selection: the first keyframe of a covered layer.
    CFrameSelection item;
    for (int i = 0; sel->GetItem(i, &item); ++i) {
        CPicLayer* layer = item.layer;
        // A count of 0 still stands for the item's own layer, hence the max with 1. With a count
        // of 3 the loop looks at the layer and the two reached from it through GetPrev, and ends
        // early when that chain gives null.
        for (int n = 0; layer && n < std::max(1, item.layerCount); ++n) {
            CPicFrame* first = layer->FindFrame(0);
            if (first && motion.IsMotionObject(first, true))
                return true;
            CPicObj* below = layer->GetPrev();
            layer = below ? below->GetCPicLayerPtr() : nullptr;
        }
    }
    return false;
}

// Builds the menu for motion spans. Items for which being all motion objects is condition enough
// use the flag all; the others ask the model. motionFrame may be null when no single motion span
// is selected, so each use has to allow for that.
void TarvelTrackControl::BuildFrameMenuMotion(TimelineModel& m, TimelineMenu& menu)
{
    CFrameSelectionList* sel = &mSelection;
    const bool all = sel->HasAllMotionObjectSelection();
    bool single = false;
    CPicFrame* motionFrame = sel->GetSingleSelectedMotionObjFrame(&single);
    AddContextItem(menu, "$$$/IDR_FRAMEOPTIONS/ID_FRAME_MOTIONOBJ_REMOVEMOTION=Remove Motion", 160,
                   m.OnUpdateRemoveMotion(sel));
    // Pushed directly rather than through AddContextItem, so a span that has 3D properties shows
    // its check mark even while the command is disabled.
    menu.push_back({MenuText("$$$/IDR_FRAMEOPTIONS/ID_FRAME_MOTIONOBJ_3DTWEEN=3D Tween"), 161,
                    m.OnUpdate3DTween(sel),
                    motionFrame && kestopro::GetFrameMotion().Has3DMotionProperties(motionFrame)});
    AddContextItem(menu,
                   "$$$/IDR_FRAMEOPTIONS/ID_FRAME_MOTIONOBJ_CONVERTFRAMEBYFRAME=Convert to Frame-by-Frame Animation",
                   162, all);
    AddContextItem(menu, "$$$/IDR_FRAMEOPTIONS/ID_FRAME_MOTIONOBJ_SAVEMOTION=Save as Motion Preset...", 163,
                   m.OnUpdateSaveMotion(sel) && dialogs::GetTimelineDialogHost());
    AddSeparator(menu);
    AddContextItem(menu, "$$$/IDR_FRAMEOPTIONS/ID_FRAME_INSERT=Insert Frame", 140, m.OnUpdateFrameInsert());
    AddContextItem(menu, "$$$/IDR_FRAMEOPTIONS/ID_FRAME_DELETE=Remove Frames", 141, m.OnUpdateFrameRemove(sel));
    AddSeparator(menu);

    bool colour = false, filter = false;
    // One answer covers position, scale, skew, rotation and all. Colour and filter keys depend on
    // more than that and have their own tests below.
    const bool insert = m.CanInsertMotionPropertyKeyframeOnSelection(sel, colour, filter);
    TimelineMenu inserts;
    AddContextItem(inserts, "$$$/IDR_FRAMEOPTIONS/ID_FRAME_MOTIONOBJ_INSERTKEYPOSITION=Position", 164, insert);
    AddContextItem(inserts, "$$$/IDR_FRAMEOPTIONS/ID_FRAME_MOTIONOBJ_INSERTKEYSCALE=Scale", 165, insert);
    AddContextItem(inserts, "$$$/IDR_FRAMEOPTIONS/ID_FRAME_MOTIONOBJ_INSERTKEYSKEW=Skew", 166, insert);
    AddContextItem(inserts, "$$$/IDR_FRAMEOPTIONS/ID_FRAME_MOTIONOBJ_INSERTKEYROTATION=Rotation", 167, insert);
    AddContextItem(inserts, "$$$/IDR_FRAMEOPTIONS/ID_FRAME_MOTIONOBJ_INSERTKEYCOLOR=Color", 168,
                   m.OnUpdateInsertKeyColor(sel));
    AddContextItem(inserts, "$$$/IDR_FRAMEOPTIONS/ID_FRAME_MOTIONOBJ_INSERTKEYFILTER=Filter", 169,
                   m.OnUpdateInsertKeyFilter(sel));
    AddContextItem(inserts, "$$$/IDR_FRAMEOPTIONS/ID_FRAME_MOTIONOBJ_INSERTKEYALL=All", 170, insert);
    // The ids 195 to 198 of the submenu parents have no case in HandleFrameMenuCommands, so a
    // runner that returned one would cause nothing to happen.
    AddSubmenu(menu, "$$$/IDR_FRAMEOPTIONS/ID_POPUP_INSERT_KEYFRAME=Insert Keyframe", 195, std::move(inserts));
    AddContextItem(menu, "$$$/IDR_FRAMEOPTIONS/ID_FRAME_MAKEBLANKKEY=Insert Blank Keyframe", 143,
                   m.OnUpdateFrameMakeblankkey(sel));
    TimelineMenu clears;
    // The ids 171 to 177 must run without a gap in the order position, scale, skew, rotation,
    // colour, filter, all, because the handler turns the id into a table index by subtraction. The
    // same holds for the insert ids 164 to 170.
    AddContextItem(clears, "$$$/IDR_FRAMEOPTIONS/ID_FRAME_MOTIONOBJ_CLEARKEYPOSITION=Position", 171, all);
    AddContextItem(clears, "$$$/IDR_FRAMEOPTIONS/ID_FRAME_MOTIONOBJ_CLEARKEYSCALE=Scale", 172, all);
    AddContextItem(clears, "$$$/IDR_FRAMEOPTIONS/ID_FRAME_MOTIONOBJ_CLEARKEYSKEW=Skew", 173, all);
    AddContextItem(clears, "$$$/IDR_FRAMEOPTIONS/ID_FRAME_MOTIONOBJ_CLEARKEYROTATION=Rotation", 174, all);
    AddContextItem(clears, "$$$/IDR_FRAMEOPTIONS/ID_FRAME_MOTIONOBJ_CLEARKEYCOLOR=Color", 175, all);
    AddContextItem(clears, "$$$/IDR_FRAMEOPTIONS/ID_FRAME_MOTIONOBJ_CLEARKEYFILTER=Filter", 176, all);
    AddContextItem(clears, "$$$/IDR_FRAMEOPTIONS/ID_FRAME_MOTIONOBJ_CLEARKEYALL=All", 177, all);
    AddSubmenu(menu, "$$$/IDR_FRAMEOPTIONS/ID_POPUP_CLEAR_KEYFRAME=Clear Keyframe", 196, std::move(clears));
    TimelineMenu views;
    // Here each id stands beside its property group, while the handler derives the group from the
    // id alone. The order of the rows therefore has to agree with kKeyGroups: 181 is rotation
    // here, and 181 - 178 = 3 is the rotation entry there.
    const struct {
        const char* key;
        int id;
        uint32_t group;
    } kViewItems[] = {
        {"$$$/IDR_FRAMEOPTIONS/ID_FRAME_MOTIONOBJ_VIEWKEYPOSITION=Position", 178, TimelineModel::kPositionGroup},
        {"$$$/IDR_FRAMEOPTIONS/ID_FRAME_MOTIONOBJ_VIEWKEYSCALE=Scale", 179, TimelineModel::kScaleGroup},
        {"$$$/IDR_FRAMEOPTIONS/ID_FRAME_MOTIONOBJ_VIEWKEYSKEW=Skew", 180, TimelineModel::kSkewGroup},
        {"$$$/IDR_FRAMEOPTIONS/ID_FRAME_MOTIONOBJ_VIEWKEYROTATION=Rotation", 181, TimelineModel::kRotationGroup},
        {"$$$/IDR_FRAMEOPTIONS/ID_FRAME_MOTIONOBJ_VIEWKEYCOLOR=Color", 182, TimelineModel::kColorGroup},
        {"$$$/IDR_FRAMEOPTIONS/ID_FRAME_MOTIONOBJ_VIEWKEYFILTER=Filter", 183, TimelineModel::kFilterGroup},
    };
    for (const auto& v : kViewItems) {
        // Reset for each row, so that a mark set for one property cannot carry over to the next if
        // the model leaves the value alone.
        bool checked = false;
        const bool enabled = m.OnUpdateViewKey(motionFrame, v.group, checked);
        views.push_back({MenuText(v.key), v.id, enabled, checked});
    }
    AddSeparator(views);
    // All and None lie outside the range 178 to 183 that is handled by index and have cases of
    // their own in the switch.
    AddContextItem(views, "$$$/IDR_FRAMEOPTIONS/ID_FRAME_MOTIONOBJ_VIEWKEYALL=All", 184, all);
    AddContextItem(views, "$$$/IDR_FRAMEOPTIONS/ID_FRAME_MOTIONOBJ_VIEWKEYNONE=None", 185, all);
    AddSubmenu(menu, "$$$/IDR_FRAMEOPTIONS/ID_POPUP_VIEW_KEYFRAME=View Keyframes", 197, std::move(views));
    AddSeparator(menu);
    AddContextItem(menu, "$$$/IDR_FRAMEOPTIONS/ID_EDIT_CUT_FRAMES=Cut Frames", 147, m.OnUpdateFrameCopy(sel));
    AddContextItem(menu, "$$$/IDR_FRAMEOPTIONS/ID_EDIT_COPY_FRAMES=Copy Frames", 148, m.OnUpdateFrameCopy(sel));
    AddContextItem(menu, "$$$/IDR_FRAMEOPTIONS/ID_EDIT_PASTE_FRAMES=Paste Frames", 149, m.OnUpdateFramePaste(sel));
    AddContextItem(menu, "$$$/IDR_FRAMEOPTIONS/ID_EDIT_CLEAR_FRAMES=Clear Frames", 150, m.OnUpdateFrameDelete(sel));
    AddContextItem(menu, "$$$/IDR_FRAMEOPTIONS/ID_FRAME_SELECTALL=Select All Frames", 151, true);
    AddSeparator(menu);
    CPicObj* object = mView ? mView->GetTheSingleSelectedObject(true) : nullptr;
    AddContextItem(menu, "$$$/IDR_FRAMEOPTIONS/ID_FRAME_COPYMOTION=Copy Motion", 152, m.OnUpdateCopyMotion(sel, single));
    AddContextItem(menu, "$$$/IDR_FRAMEOPTIONS/ID_FRAME_PASTEMOTION=Paste Motion", 154,
                   m.OnUpdatePasteMotion(sel, object, CSketchView::MotionClipboardFileExists()));
    AddSeparator(menu);
    AddContextItem(menu, "$$$/IDR_FRAMEOPTIONS/ID_FRAME_MOTIONOBJ_COPYPROPERTIES=Copy Properties", 186,
                   m.OnUpdateCopyMotionProperties(sel));
    AddContextItem(menu, "$$$/IDR_FRAMEOPTIONS/ID_FRAME_MOTIONOBJ_PASTEPROPERTIES=Paste Properties", 187,
                   m.OnUpdatePasteMotionProperties(sel));
    AddContextItem(menu, "$$$/IDR_FRAMEOPTIONS/ID_FRAME_MOTIONOBJ_PASTEPROPERTIESSPECIAL=Paste Properties Special...",
                   188, m.OnUpdatePasteMotionPropertiesSpecial(sel) && dialogs::GetTimelineDialogHost());
    AddSeparator(menu);
    AddContextItem(menu, "$$$/IDR_FRAMEOPTIONS/ID_FRAME_MOTIONOBJ_SPLIT=Split Motion", 189,
                   m.OnUpdateSplitMotionObject(sel));
    AddContextItem(menu, "$$$/IDR_FRAMEOPTIONS/ID_FRAME_MOTIONOBJ_JOIN=Join Motions", 190,
                   m.OnUpdateJoinMotionObjects(sel));
    AddContextItem(menu, "$$$/IDR_FRAMEOPTIONS/ID_FRAME_MOTIONOBJ_REVERSEMOTION=Reverse Keyframes", 191,
                   m.OnUpdateReverseMotion(sel));
    TimelineMenu path;
    AddContextItem(path, "$$$/IDR_FRAMEOPTIONS/ID_FRAME_MOTIONOBJ_MAKEKEYFRAMESROVING=Switch keyframes to roving", 192,
                   m.OnUpdateMakeMotionKeyframesRoving(sel));
    AddContextItem(path,
                   "$$$/IDR_FRAMEOPTIONS/ID_FRAME_MOTIONOBJ_MAKEKEYFRAMESNONROVING=Switch keyframes to non-roving", 193,
                   m.OnUpdateMakeMotionKeyframesNonRoving(sel));
    AddSeparator(path);
    AddContextItem(path, "$$$/IDR_FRAMEOPTIONS/ID_FRAME_MOTIONOBJ_REVERSEMOTIONPATH=Reverse Path", 194,
                   m.OnUpdateReverseMotionPath(sel));
    AddSubmenu(menu, "$$$/IDR_FRAMEOPTIONS/ID_POPUP_MOTION_PATH=Motion Path", 198, std::move(path));
}

// Runs the command chosen in either frame menu. The view is tested here, after the menu has
// closed, which is why PopupFrameMenu can pass the id on without a test of its own.
void TarvelTrackControl::HandleFrameMenuCommands(TimelineModel& m, int id)
{
    if (!mView)
        return;
    CFrameSelectionList* sel = &mSelection;
    // Read once before a command runs, so each command gets the frame that was active when the
    // item was chosen.
    const int f = mView->ActiveFrame();
    // The paper bounds go along with cutting, copying and pasting frames. Without a document they
    // stay an empty rectangle at the origin.
    SRECT paper{0, 0, 0, 0};
    if (CSketchDoc* doc = mView->GetDocument())
        paper = StageOf(*doc).PaperBounds();
    using Group = TimelineModel::PropertyGroup;
    // Indexed by id minus the first id of a range, so the order is part of the contract with the
    // menus. Insert 167 gives 167 - 164 = 3, rotation; clear 173 gives 173 - 171 = 2, skew. The
    // seventh entry, all groups, is reached by 170 and 177 only, since viewing stops at 183, index
    // 5.
    static constexpr Group kKeyGroups[] = {TimelineModel::kPositionGroup, TimelineModel::kScaleGroup,
                                           TimelineModel::kSkewGroup,     TimelineModel::kRotationGroup,
                                           TimelineModel::kColorGroup,    TimelineModel::kFilterGroup,
                                           TimelineModel::kAllGroups};
    if (id >= 164 && id <= 170) {
        m.OnInsertPropertyKey(sel, kKeyGroups[id - 164]);
        return;
    }
    if (id >= 171 && id <= 177) {
        m.OnClearPropertyKey(sel, kKeyGroups[id - 171]);
        return;
    }
    if (id >= 178 && id <= 183) {
        m.OnViewKey(sel, kKeyGroups[id - 178]);
        return;
    }
    switch (id) {
    // Create Motion Tween, Remove Tween and Remove Motion arrive here with the same arguments, so
    // the choice between making and removing is left to the view.
    case 137:
    case 160:
        mView->CreateNewMotionTween(false, true);
        // The repaint is left out while refreshing is switched off, here and after a classic
        // tween.
        if (!mRefreshDisabled)
            Invalidate();
        break;
    case 138: m.OnFrameCreateShapetween(f, sel); break;
    case 139:
        m.CreateClassicMotionTween(f, sel);
        if (!mRefreshDisabled)
            Invalidate();
        break;
    case 140: m.OnFrameInsert(f, sel); break;
    case 141: m.OnFrameRemove(f, sel); break;
    case 142: m.OnFrameMakeKey(f, sel); break;
    case 143: m.OnFrameMakeblankkey(f, sel); break;
    case 144: m.OnFrameClearKey(f, sel); break;
    case 145: m.OnFrameConvertToKeyFrame(f, sel); break;
    case 146: m.OnFrameConvertToBlankKey(f, sel); break;
    case 147: m.OnFrameCut(f, sel, paper); break;
    case 148: m.OnFrameCopy(sel, paper); break;
    case 149: m.OnFramePaste(f, sel, paper); break;
    case 150: m.OnFrameDelete(f, sel); break;
    case 151: m.OnFrameSelectAll(); break;
    case 152: m.OnCopyMotion(); break;
    case 154: m.OnPasteMotion(); break;
    case 155: mView->PasteMotionSpecial(); break;
    case 156: m.OnFrameReverseframes(sel); break;
    case 157: m.OnFrameSynchronizesymbols(sel); break;
    case kActionsItem:
        if (mActionsPanel.toggle)
            mActionsPanel.toggle();
        break;
    case 161: m.On3DTween(sel); break;
    case 162: m.OnConvertFrameByFrame(sel); break;
    case 163: m.OnSaveMotion(sel); break;
    case 184: m.OnViewKeyAll(sel); break;
    case 185: m.OnViewKeyNone(sel); break;
    case 186: m.OnCopyMotionProperties(sel); break;
    case 187: m.OnPasteMotionProperties(sel); break;
    case 188: m.OnPasteMotionPropertiesSpecial(sel); break;
    case 189: m.OnSplitMotionObject(sel); break;
    case 190: m.OnJoinMotionObjects(sel); break;
    case 191: m.OnReverseMotion(sel); break;
    case 192: m.OnMakeMotionKeyframesRoving(sel); break;
    case 193: m.OnMakeMotionKeyframesNonRoving(sel); break;
    case 194: m.OnReverseMotionPath(sel); break;
    // Reached by 0 when the menu was closed without a choice, and by the ids of the submenu
    // parents.
    default: break;
    }
}

void TarvelTrackControl::PopupFrameMenu(TPoint point, unsigned, const TCHitTestInfo&)
{
    if (!mView)
        return;
    const bool motion = AllSelectedFramesAreMotionOrIK(false);
    TimelineModel m(mPage, mView->PageObj());
    TimelineMenu menu;
    if (motion)
        BuildFrameMenuMotion(m, menu);
    else
        BuildFrameMenu(m, menu);
    // The menu runs while the argument is being evaluated, so the handler starts only after it has
    // closed. It uses the same model that enabled the items.
    HandleFrameMenuCommands(m, RunContextMenu(menu, point));
}

} // namespace tarvel
