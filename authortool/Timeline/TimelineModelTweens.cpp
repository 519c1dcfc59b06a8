// The timeline model's tween and motion commands.
#include <cstdio>
#include "Preferences/PemblyHelper.h"
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "AppFramework/SketchDocVersions.h"
#include "SketchView/SketchView.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MorphShape.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/TextBehavior.h"
#include "FrameMotion/FrameMotion.h"
#include "Timeline/TimelineModel.h"
#include "FrameMotion/TimelineStep_p.h"
#include "Alerts/Alerts.h"
#include "Timeline/TimelineDialogHost.h"
#include "Timeline/TrackControl.h"
#include "Utility/MotionPresetsMessages.h"
#include "Utility/CStringZ.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/MasterHandlers.h"
#include "Utility/PathUtilities.h"
#include "ksadocmodel/messaging/src/Messages.h"

using namespace timelinestep;
using kestopro::GetFrameMotion;
using tarvel::FindTimelineTrackControl;
using tarvel::TarvelTrackControl;

namespace {


// The groups that OnViewKeyAll and OnViewKeyNone go through. A group left out of this table would
// be skipped by both.
constexpr uint32_t kGroups[] = {
    TimelineModel::kPositionGroup, TimelineModel::kScaleGroup, TimelineModel::kSkewGroup,
    TimelineModel::kRotationGroup, TimelineModel::kColorGroup, TimelineModel::kFilterGroup,
};

// The control is looked up at each call and not kept, and callers must expect null when there is
// none.
CSketchView* TimelineView()
{
    TarvelTrackControl* tc = FindTimelineTrackControl();
    return tc ? tc->GetView() : nullptr;
}

// The spans an item touches on each layer it covers: the span at its first
// frame and each following span that starts before its end.
template <class Visit>
void ForEachSpanOfSelection(CFrameSelectionList* sel, Visit visit)
{
    // A local copy that GetItem refills for each index until it reports that there are no more
    // items.
    CFrameSelection item;
    for (int i = 0; sel->GetItem(i, &item); ++i)
        ForEachItemLayer(item, [&](CPicLayer* layer) {
            const int end = item.firstFrame + std::max(1, item.frameCount);
            // The next span is looked up after visit returns, so a visitor must not remove or
            // replace the span it is given. OnConvertFrameByFrame gathers its spans first for that
            // reason.
            for (CPicFrame* span = layer->FindFrame(item.firstFrame); span && span->FrameNum() < end;
                 span = NextSpan(span))
                visit(span);
        });
}

// The object test of pasting a motion: a single shape kept in the
// keyframe itself (or marked 8 in its object bits) takes a motion only when
// it is an oval or rectangle primitive; every other object takes one.
bool AcceptsPastedMotion(CPicObj* obj)
{
    if (!obj)
        return false;
    if (obj->IsPicShape() && !obj->GetMultiPicObj()) {
        // A shape whose parent is something other than a keyframe, and which lacks the marking
        // bit, skips the primitive test and is accepted.
        const bool inFrame = obj->GetParent() && obj->GetParent()->IsPicFrame();
        if (inFrame || (obj->GetObjectBits() & 8))
            return (obj->GetObjectBits() & (CPicShape::kOvalObject | CPicShape::kRectangleObject)) != 0;
    }
    return true;
}

bool CanApplyMotionObjectToSelection(CFrameSelectionList* sel, ITextBehavior* text)
{
    // all begins as true, so any is needed to refuse a selection that touches no span. Once one
    // span has refused, the remaining ones are no longer asked.
    bool any = false;
    bool all = true;
    ForEachSpanOfSelection(sel, [&](CPicFrame* span) {
        any = true;
        // The content is checked when the tween is made (loose drawing is
        // offered a conversion to a symbol then); here the keyframe must be
        // able to take a motion at all.
        all = all && span->CanApplyMotionObject(false, text);
    });
    return any && all;
}

// While this is empty, MotionPresetsFolder answers with the user's configuration folder.
CString s_presetsFolderForTesting;

} // namespace

// The entry check of the commands that work on one motion span. It gives null for a missing
// selection, for one that is not a single motion object, and for a span that fails the motion
// test. A result that is not null therefore also tells callers that sel is not null.
CPicFrame* TimelineModel::SingleMotionSpan(CFrameSelectionList* sel) const
{
    if (!sel)
        return nullptr;
    bool whole = false;
    CPicFrame* span = sel->GetSingleSelectedMotionObjFrame(&whole);
    return span && GetFrameMotion().IsMotionObject(span, false) ? span : nullptr;
}

void TimelineModel::CreateClassicMotionTween(int, CFrameSelectionList* sel)
{
    if (!sel || !m_docPage || !m_page)
        return;
    // The command is a toggle: a selection made up wholly of tweens loses them, and anything else
    // gets classic tweens. Only the creation is logged.
    if (sel->HasAllTweenSelection()) {
        m_page->RemoveTween(sel);
    } else {
        m_page->CreateMotionTween(sel);
        PemblyHelper::LogPemblyEvent(u"Sketch Command", nullptr, u"CreateClassicMotionTween", nullptr);
    }
}

void TimelineModel::OnFrameCreateShapetween(int, CFrameSelectionList* sel)
{
    // No toggle here: a selection that is already all tweens is left as it is.
    if (sel && m_page && !sel->HasAllTweenSelection())
        m_page->CreateShapeTween(sel);
}

void TimelineModel::OnCopyMotion()
{
    if (CSketchView* view = TimelineView())
        view->CopyMotion();
}

void TimelineModel::OnPasteMotion()
{
    if (CSketchView* view = TimelineView())
        view->PasteMotion();
}

void TimelineModel::OnConvertFrameByFrame(CFrameSelectionList* sel)
{
    if (!sel || !m_docPage || !m_page)
        return;
    // The spans are listed before the first conversion, because converting splits a span into new
    // keyframes and would disturb a walk still in progress.
    std::vector<CPicFrame*> spans;
    ForEachSpanOfSelection(sel, [&](CPicFrame* span) { spans.push_back(span); });
    Run(m_docPage, kCommand, edit::kConvertToKeyframes, [&] {
        for (CPicFrame* span : spans) {
            // The motion test comes first, as motion objects have their own conversion. Spans that
            // are neither motion objects nor classic or shape tweens stay unchanged.
            if (GetFrameMotion().IsMotionObject(span, false))
                GetFrameMotion().ConvertMotionObjectToFrameByFrameAnimation(span);
            else if (span->GetSpanType() == CPicFrame::kClassicTween || span->GetSpanType() == CPicFrame::kShapeTween)
                span->ConvertTweenToFrameByFrameAnimation();
        }
    });
}

// Switches a motion span between 2D and 3D, in whichever direction its present properties call
// for.
void TimelineModel::On3DTween(CFrameSelectionList* sel)
{
    CPicFrame* span = SingleMotionSpan(sel);
    if (!span || !m_docPage)
        return;
    kestopro::FrameMotion& motion = GetFrameMotion();
    CPicObj* target = motion.GetMotionTargetObject(span);
    if (!target)
        return;
    Run(m_docPage, kCommand, edit::kSetMotionAttributes, [&] {
        // A target that cannot be placed in 3D leaves the span as it was.
        if (!motion.Has3DPlacement(target))
            return;
        // The span and, if the target is a symbol, the symbol too save their undo state before the
        // conversion alters them.
        span->SaveUndo();
        if (target->IsPicSymbol())
            static_cast<CPicSymbol*>(target)->SaveUndo();
        if (motion.Has3DMotionProperties(span))
            motion.ConvertMotionObject3Dto2D(span);
        else
            motion.ConvertMotionObject2Dto3D(span);
        // The frames are worked out again last, from the properties the conversion has just
        // written.
        motion.RecalculateMotionObjectFrames(span);
    });
    // Sent after the step has ended, and also when the target had no 3D placement and nothing was
    // converted.
    ksadocmodel::messaging::GetViewDraw3DBoundMessageBroadcaster().BroadcastMessage({true});
}

CString TimelineModel::MotionPresetsFolder()
{
    // A folder set for tests wins over the user's configuration folder.
    if (!s_presetsFolderForTesting.IsEmpty())
        return s_presetsFolderForTesting;
    return SketchUtilities::GetConfigurationPath(false, SketchUtilities::kUserConfig, true) +
           CString(u"Motion Presets");
}

// Stays in force until the next call; an empty string brings back the user's folder.
void TimelineModel::SetMotionPresetsFolderForTesting(const CString& folder)
{
    s_presetsFolderForTesting = folder;
}

// Saves the selected motion as a named preset. The name is asked for and checked first, then the
// XML is built, and only then is the disk touched, so the earlier exits leave no file behind. The
// file is written under a temporary name and put in place by a rename.
void TimelineModel::OnSaveMotion(CFrameSelectionList* sel)
{
    CPicFrame* span = SingleMotionSpan(sel);
    kestopro::FrameMotion& motion = GetFrameMotion();
    // SingleMotionSpan has already tested the span with false; saving also requires the test with
    // true.
    if (!span || !motion.IsMotionObject(span, true))
        return;
    tarvel::dialogs::TimelineDialogHost* dialogs = tarvel::dialogs::GetTimelineDialogHost();
    // Without a dialog host the name stays empty, which ends the command just as an empty answer
    // in the dialog does.
    const CString name = dialogs ? dialogs->PresetName(CString()) : CString();
    if (name.IsEmpty())
        return;
    // The name becomes a file name inside the presets folder: one that is
    // not a plain file name (separators, "..", control characters) would
    // write elsewhere.
    if (!SketchUtilities::IsValidFilename(name)) {
        CStringZ text;
        text.ReplaceInString("$$$/IDS_MP_INVALID_PRESET_NAME=The name '@0' cannot be used for a motion preset. "
                             "Please choose a name without slashes, colons or other special characters.",
            name);
        SketchUtilities::DisplayMessageBox(text.Str().c_str(), alertstyle::kOk | alertstyle::kIconWarning, false);
        return;
    }
    CString xml;
    if (!motion.GetMotionObjectXML(span, xml, &name))
        return;
    // Empty means there is nothing to clean up. It is set once the temporary file is open and
    // emptied after the rename, and the handler at the end goes by it.
    std::filesystem::path temporary;
    // The filesystem calls used here report failure by throwing, and all of them end in the one
    // handler below.
    try {
        const std::filesystem::path folder(MotionPresetsFolder().ToUtf8());
        std::filesystem::create_directories(folder);
        const std::filesystem::path file = folder / (name.ToUtf8() + ".xml");
        // The question comes before anything is written, and any answer other than yes leaves the
        // old preset in place.
        if (std::filesystem::exists(file)) {
            CStringZ question;
            question.ReplaceInString("$$$/IDS_MP_OVERWRITE_PRESET=A preset named '@0' already exists at this "
                                     "location. Do you want to replace it with the one you are saving?",
                name);
            if (SketchUtilities::DisplayMessageBox(question.Str().c_str(), alertstyle::kYesNo | alertstyle::kIconQuestion,
                    false) != alertstyle::kAnswerYes)
                return;
        }
        // Written beside the file and renamed over it, so that a failed write
        // leaves an old preset as it was.
        // The name is built by appends: GCC 12 at -O3 misreads the inlined
        // insert of `"." + text` as a huge copy.
        std::string siblingName = ".";
        siblingName += name.ToUtf8();
        siblingName += ".xml.saving";
        // For a preset named Bounce this is .Bounce.xml.saving, next to Bounce.xml. Staying in the
        // same folder lets the rename work without crossing to another volume.
        const std::filesystem::path sibling = folder / siblingName;
        const std::string bytes = xml.ToUtf8();
        {
            std::ofstream out(sibling, std::ios::binary | std::ios::trunc);
            // temporary is still empty at this point, so a file that could not be opened is not
            // removed either.
            if (!out.is_open())
                return;
            temporary = sibling;
            out.write(bytes.data(), std::streamsize(bytes.size()));
            // Closed before the test, because buffered bytes may reach the disk only now and a
            // failure then shows in the stream's state. Testing right after write could miss it.
            out.close();
            // Thrown so that a failed write takes the same way out as a filesystem error and the
            // partial file is removed.
            if (!out)
                throw std::runtime_error("the preset could not be written");
        }
        // The stream is closed by now, which matters on platforms that refuse to rename an open
        // file.
        std::filesystem::rename(temporary, file);
        // The temporary name no longer exists, so an exception from the message below must not
        // lead the handler to remove it.
        temporary.clear();
        // An open Motion Presets panel shows the new preset.
        kestopro::messaging::GetRefreshMotionPresetsMessageBroadcaster().BroadcastMessage({});
    } catch (...) {
        if (!temporary.empty()) {
            // The overload with an error code does not throw, so a failed removal cannot raise a
            // new exception out of the handler.
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
        }
    }
}

void TimelineModel::OnInsertPropertyKey(CFrameSelectionList* sel, uint32_t mask)
{
    // Filter keyframes need a selection; with any other mask a null selection is passed on to
    // InsertPropertyKeyframe.
    if (!m_page || !m_docPage || (mask == kFilterGroup && !sel))
        return;
    Run(m_docPage, kCommand, edit::kSetMotionAttributes,
        [&] { GetFrameMotion().InsertPropertyKeyframe(m_page, sel, mask); });
}

void TimelineModel::OnClearPropertyKey(CFrameSelectionList* sel, uint32_t mask)
{
    if (!m_page || !m_docPage)
        return;
    Run(m_docPage, kCommand, edit::kSetMotionAttributes,
        [&] { GetFrameMotion().ClearPropertyKeyframe(m_page, sel, mask); });
}

// Flips the visibility of the given group, reading the present state inside the step.
void TimelineModel::OnViewKey(CFrameSelectionList* sel, uint32_t group)
{
    CPicFrame* span = SingleMotionSpan(sel);
    if (!span || !m_docPage)
        return;
    Run(m_docPage, kCommand, edit::kSetMotionAttributes, [&] {
        kestopro::FrameMotion& motion = GetFrameMotion();
        motion.SetKeyframesVisible(span, group, !motion.GetKeyframesVisible(span, group));
    });
}

void TimelineModel::OnViewKeyAll(CFrameSelectionList* sel)
{
    CPicFrame* span = SingleMotionSpan(sel);
    if (!span || !m_docPage)
        return;
    Run(m_docPage, kCommand, edit::kSetMotionAttributes, [&] {
        // Sets each group to visible whatever its state was, unlike the flip in OnViewKey. All
        // groups change within one step.
        for (uint32_t group : kGroups)
            GetFrameMotion().SetKeyframesVisible(span, group, true);
    });
}

void TimelineModel::OnViewKeyNone(CFrameSelectionList* sel)
{
    CPicFrame* span = SingleMotionSpan(sel);
    if (!span || !m_docPage)
        return;
    Run(m_docPage, kCommand, edit::kSetMotionAttributes, [&] {
        for (uint32_t group : kGroups)
            GetFrameMotion().SetKeyframesVisible(span, group, false);
    });
}

// Takes the motion of the selected span into the model's own member, which the paste commands and
// their enablers read. It opens no edit step, since nothing in the document is changed.
void TimelineModel::OnCopyMotionProperties(CFrameSelectionList* sel)
{
    CPicFrame* span = SingleMotionSpan(sel);
    CFrameSelection item;
    if (!span || !sel->GetItem(0, &item))
        return;
    kestopro::FrameMotion& motion = GetFrameMotion();
    CString xml;
    if (!motion.GetMotionObjectXML(span, xml, nullptr))
        return;
    // Filled locally and stored at the very end, so a copy that stops early keeps what was copied
    // before.
    MotionPropertiesClipboardData data;
    data.xml = xml;
    data.is3D = motion.Has3DMotionProperties(span);
    data.hasColorChanges = motion.HasColorChanges(span);
    data.hasFilters = motion.HasFilterProperties(span);
    // Only the centre that matches the kind of motion is stored, and a 3D centre only if the key
    // object has a 3D placement. Otherwise the default stays.
    if (CPicObj* key = span->GetKeyObject()) {
        if (data.is3D) {
            if (motion.Has3DPlacement(key))
                data.center3D = motion.GetCenter3D(key);
        } else {
            data.center2D = motion.GetCenter(key);
        }
    }
    // Stored relative to the start of the span, so it can be applied to a span elsewhere: cell 25
    // in a span that starts at 20 gives 5.
    data.frameOffset = uint32_t(item.firstFrame - span->FrameNum());
    data.frameCount = uint32_t(item.frameCount);
    m_motionPropertiesClipboardData = data;
}

// Common end of both paste commands; mask selects the properties to apply. The result is false
// when there is no motion span or nothing has been copied, and otherwise whatever Run returns.
bool TimelineModel::PasteMotionPropertiesWithMask(CFrameSelectionList* sel, uint32_t mask)
{
    CPicFrame* span = SingleMotionSpan(sel);
    CFrameSelection item;
    const MotionPropertiesClipboardData& clip = m_motionPropertiesClipboardData;
    if (!span || !m_docPage || !sel->GetItem(0, &item) || clip.xml.IsEmpty())
        return false;
    return Run(m_docPage, kCommand, edit::kSetMotionAttributes, [&] {
        // The centre of the other kind is passed as a default value, so a 2D motion never carries
        // a 3D centre and the reverse. The target position is made relative to its own span, as
        // the copied one was.
        GetFrameMotion().PasteMotionProperties(span, clip.xml, clip.frameOffset, clip.frameCount, clip.is3D,
            clip.is3D ? clip.center3D : SPOINT3D{}, clip.is3D ? SPOINT{} : clip.center2D,
            uint32_t(item.firstFrame - span->FrameNum()), uint32_t(item.frameCount), mask);
    });
}

void TimelineModel::OnPasteMotionProperties(CFrameSelectionList* sel)
{
    // All bits set, so no property is left out.
    PasteMotionPropertiesWithMask(sel, 0xFFFFFFFF);
}

void TimelineModel::OnPasteMotionPropertiesSpecial(CFrameSelectionList* sel)
{
    CPicFrame* span = SingleMotionSpan(sel);
    const MotionPropertiesClipboardData& clip = m_motionPropertiesClipboardData;
    if (!span || clip.xml.IsEmpty())
        return;
    kestopro::FrameMotion& motion = GetFrameMotion();
    tarvel::dialogs::TimelineDialogHost* dialogs = tarvel::dialogs::GetTimelineDialogHost();
    uint32_t mask = 0xFFFFFFFF;
    // The dialog is told about filters and colour only when both the copied motion and the target
    // span have them. It writes the choice into mask, and a result of 1 leads to the paste;
    // without a dialog host nothing is pasted.
    if (dialogs && dialogs->PasteMotionPropsSpecial(clip.hasFilters && motion.HasFilterProperties(span),
                                                    clip.hasColorChanges && motion.HasColorChanges(span), mask) == 1)
        PasteMotionPropertiesWithMask(sel, mask);
}

void TimelineModel::OnSplitMotionObject(CFrameSelectionList* sel)
{
    if (!sel || !m_docPage)
        return;
    Run(m_docPage, kCommand, edit::kSplitMotion, [&] {
        CFrameSelection item;
        for (int i = 0; sel->GetItem(i, &item); ++i)
            ForEachItemLayer(item, [&](CPicLayer* layer) {
                CPicFrame* span = layer->FindFrame(item.firstFrame);
                // A split needs frames on both sides. In a span that starts at 10, cell 15 divides
                // it, while cell 10 is already its beginning and is skipped.
                if (span && span->FrameNum() != item.firstFrame)
                    GetFrameMotion().SplitMotionObject(span, item.firstFrame);
            });
    });
}

void TimelineModel::OnJoinMotionObjects(CFrameSelectionList* sel)
{
    if (!sel || !m_docPage)
        return;
    bool shown = false;
    // Keeps the caution to one per command, however many pairs on however many layers cannot be
    // joined.
    bool cautioned = false;
    Run(m_docPage, kCommand, edit::kJoinMotions, [&] {
        CFrameSelection item;
        for (int i = 0; sel->GetItem(i, &item); ++i)
            ForEachItemLayer(item, [&](CPicLayer* layer) {
                // The last selected cell, inclusive: first 10 with 5 cells gives 14, and a count
                // of 0 gives the first cell itself.
                const int last = item.firstFrame + std::max(1, item.frameCount) - 1;
                CPicFrame* span = layer->FindFrame(item.firstFrame);
                // The neighbour is looked up again after each attempt. With spans at 0, 10 and 20,
                // joining the first two leaves the span at 0 in place and 20 becomes its next
                // neighbour, so a whole row can merge into one.
                for (CPicFrame* next = NextSpan(span); span && next && next->FrameNum() <= last;
                     next = NextSpan(span)) {
                    if (GetFrameMotion().JoinToNextMotion(span, shown) && !cautioned) {
                        cautioned = true;
                        tarvel::alerts::ShowCaution(
                            "$$$/IDS_MOTION_OBJ_CANNOT_JOIN=Unable to join the selected motion objects. To join two "
                            "motions, both tweens must have matching properties, color transforms and filters.",
                            0);
                    }
                    // A pair that stayed apart: the next pair is tried.
                    if (NextSpan(span) == next)
                        span = next;
                }
            });
    });
}

// This command and the next differ only in the status they set for the keyframes of the motion
// path.
void TimelineModel::OnMakeMotionKeyframesRoving(CFrameSelectionList* sel)
{
    CPicFrame* span = SingleMotionSpan(sel);
    if (span && m_docPage)
        Run(m_docPage, kCommand, edit::kSetMotionAttributes,
            [&] { GetFrameMotion().SetMotionPathKeyframesRovingStatus(span, true); });
}

void TimelineModel::OnMakeMotionKeyframesNonRoving(CFrameSelectionList* sel)
{
    CPicFrame* span = SingleMotionSpan(sel);
    if (span && m_docPage)
        Run(m_docPage, kCommand, edit::kSetMotionAttributes,
            [&] { GetFrameMotion().SetMotionPathKeyframesRovingStatus(span, false); });
}

void TimelineModel::OnReverseMotion(CFrameSelectionList* sel)
{
    CPicFrame* span = SingleMotionSpan(sel);
    if (span && m_docPage)
        Run(m_docPage, kCommand, edit::kSetMotionAttributes, [&] { GetFrameMotion().ReverseMotionObject(span); });
}

void TimelineModel::OnReverseMotionPath(CFrameSelectionList* sel)
{
    CPicFrame* span = SingleMotionSpan(sel);
    if (span && m_docPage)
        Run(m_docPage, kCommand, edit::kSetMotionAttributes, [&] { GetFrameMotion().ReverseMotionPath(span); });
}

// ----- Enablers

bool TimelineModel::OnUpdateFrameCreateClassicTween(CFrameSelectionList* sel) const
{
    // A selection made up wholly of tweens is refused here; OnUpdateRemoveMotion is the one that
    // accepts it.
    if (!sel || sel->HasAllTweenSelection() || !sel->HasKeyFrameSelection())
        return false;
    // A 3D movie clip selected in the view rules out a classic tween; without a view this test is
    // passed over.
    if (CSketchView* view = TimelineView(); view && view->HasSelected3DMovieClip())
        return false;
    return !sel->HasAllTweenLayerSelection();
}

// Answers two questions: the result says whether the command is available, and isTween whether the
// selection already is a tween. isTween is not written when sel is null or the text is empty, so
// the caller has to initialise it.
bool TimelineModel::OnUpdateFrameCreatemotiontween(CFrameSelectionList* sel, bool& isTween, ITextBehavior* text) const
{
    if (!sel)
        return false;
    if (text && text->Empty())
        return false;
    // Motion objects are recognised separately from the tweens that HasAllTweenSelection reports,
    // yet both count as an existing tween here.
    if (sel->HasAllMotionObjectSelection()) {
        isTween = true;
        return true;
    }
    isTween = sel->HasAllTweenSelection();
    if (isTween)
        return true;
    // What is not a tween yet must pass the frame type test and be able to take a motion on each
    // span it touches.
    return sel->HasAllFrameTypeSelectedHelper(0) && CanApplyMotionObjectToSelection(sel, text);
}

bool TimelineModel::OnUpdateFrameCreateShapetween(CFrameSelectionList* sel) const
{
    return sel && sel->HasKeyFrameSelection() && !sel->HasAllTweenSelection() && sel->CanApplyShapeTweenToSelection();
}

bool TimelineModel::OnUpdateCopyMotion(CFrameSelectionList* sel, bool single) const
{
    if (!sel)
        return false;
    // Classic tweens copy their motion through the configuration's script.
    if (sel->HasAllTweenSelection())
        return CSketchView::CanRunMotionScript(u"CopyMotion.jsks");
    // Motion objects need no script, but the caller must have found the selection to be single.
    return sel->HasAllMotionObjectSelection() && single;
}

bool TimelineModel::OnUpdatePasteMotion(CFrameSelectionList* sel, CPicObj* obj, bool exists) const
{
    if (!exists)
        return false;
    CSketchView* view = TimelineView();
    // A motion tween on the clipboard is pasted onto spans, so the selection is tested and obj is
    // not looked at. Anything else goes through the script and depends on the object.
    if (view && view->MotionClipboardContainsNewTween())
        return sel && CanApplyMotionObjectToSelection(sel, nullptr);
    return AcceptsPastedMotion(obj) && CSketchView::CanRunMotionScript(u"PasteMotion.jsks");
}

bool TimelineModel::OnUpdatePasteMotionSpecial(CFrameSelectionList*, CPicObj* obj, bool exists, bool tween) const
{
    if (!obj || !exists)
        return false;
    CSketchView* view = TimelineView();
    // Special pasting works through the script alone, so a motion tween on the clipboard or at the
    // target rules it out.
    if ((view && view->MotionClipboardContainsNewTween()) || tween)
        return false;
    return AcceptsPastedMotion(obj) && CSketchView::CanRunMotionScript(u"PasteMotionSpecial.jsks");
}

bool TimelineModel::OnUpdateRemoveMotion(CFrameSelectionList* sel) const
{
    return sel && (sel->HasAllMotionObjectSelection() || sel->HasAllTweenSelection());
}

bool TimelineModel::OnUpdate3DTween(CFrameSelectionList* sel) const
{
    if (!sel || !sel->HasAllMotionObjectSelection())
        return false;
    CPicFrame* span = SingleMotionSpan(sel);
    kestopro::FrameMotion& motion = GetFrameMotion();
    CPicObj* target = span ? motion.GetMotionTargetObject(span) : nullptr;
    if (!target || !motion.Has3DPlacement(target))
        return false;
    CSketchDoc* doc = m_docPage ? m_docPage->GetSketchDoc() : nullptr;
    if (!doc)
        return false;
    const int saveAs = VersionsOf(*doc).GetKsaVersionForSaveAs();
    // The version the document would be saved as serves as the default when the publish profile
    // has no player version.
    const int player = PublishProfilesOf(*doc).GetPublishProfileInt(u"Vector", u"Version", saveAs);
    // Both limits are exclusive: player 10 with script version 3 passes, while player 9 or script
    // version 2 does not.
    return player > 9 && VersionsOf(*doc).GetASVersion() > 2;
}

bool TimelineModel::OnUpdateConvertFrameByFrame(CFrameSelectionList* sel) const
{
    if (!sel)
        return false;
    bool found = false;
    ForEachSpanOfSelection(sel, [&](CPicFrame* span) {
        // These are the same span tests that OnConvertFrameByFrame applies, and the two must stay
        // in agreement, or the command would be offered with nothing to convert. One matching span
        // is enough.
        found = found || GetFrameMotion().IsMotionObject(span, false) ||
                span->GetSpanType() == CPicFrame::kClassicTween || span->GetSpanType() == CPicFrame::kShapeTween;
    });
    return found;
}

bool TimelineModel::OnUpdateSaveMotion(CFrameSelectionList* sel) const
{
    return sel && sel->HasAllMotionObjectSelection() && SingleMotionSpan(sel);
}

// Checks that the whole selection lies on motion spans of tween layers, and on the way notes
// whether any of them has colour changes or filters. A single cell that does not fit refuses the
// entire selection.
bool TimelineModel::CanInsertMotionPropertyKeyframeOnSelection(CFrameSelectionList* sel, bool& colour,
    bool& filter) const
{
    if (!sel)
        return false;
    kestopro::FrameMotion& motion = GetFrameMotion();
    bool ok = true;
    bool anyColour = false;
    bool anyFilter = false;
    CFrameSelectionIter iter(*sel);
    while (CFrameSelection* item = iter.GetNext()) {
        // As in OnUpdateFrameClearKey, a count of 0 is raised in the item itself, so that one cell
        // is tested.
        if (item->frameCount == 0)
            item->frameCount = 1;
        ForEachItemLayer(*item, [&](CPicLayer* layer) {
            // Once a layer has failed, the layers still to come are passed over.
            if (!ok)
                return;
            if (!layer->IsTweenLayer()) {
                ok = false;
                return;
            }
            const int end = item->firstFrame + item->frameCount;
            for (int frame = item->firstFrame; frame < end && ok;) {
                CPicFrame* span = layer->FindFrame(frame);
                if (!span) {
                    // Past the layer's end: accepted after a motion span.
                    CPicObj* lastChild = layer->GetLastChild();
                    CPicFrame* last = lastChild ? lastChild->GetCPicFramePtr() : nullptr;
                    // An empty layer has no last keyframe and is therefore refused.
                    ok = last && motion.IsMotionObject(last, false);
                    return;
                }
                if (!motion.IsMotionObject(span, false)) {
                    ok = false;
                    return;
                }
                anyColour = anyColour || motion.HasColorChanges(span);
                anyFilter = anyFilter || motion.HasFilterProperties(span);
                // Moves on by whole spans, not by cells: from cell 12 in a span that starts at 10
                // and lasts 15 frames, the next look is at 25.
                frame = span->FrameNum() + span->GetDuration();
            }
        });
        if (!ok)
            return false;
    }
    // Written only on success; after a refusal both arguments still hold what the caller put
    // there, which is why the callers below start them as false.
    colour = anyColour;
    filter = anyFilter;
    return true;
}

bool TimelineModel::OnUpdateInsertKeyColor(CFrameSelectionList* sel) const
{
    bool colour = false;
    bool filter = false;
    return CanInsertMotionPropertyKeyframeOnSelection(sel, colour, filter) && colour;
}

bool TimelineModel::OnUpdateInsertKeyFilter(CFrameSelectionList* sel) const
{
    bool colour = false;
    bool filter = false;
    return CanInsertMotionPropertyKeyframeOnSelection(sel, colour, filter) && filter;
}

bool TimelineModel::OnUpdateViewKey(CPicFrame* span, uint32_t group, bool& checked) const
{
    // checked is written even without a span, where it becomes false.
    checked = span && GetFrameMotion().GetKeyframesVisible(span, group);
    return span != nullptr;
}

bool TimelineModel::OnUpdateCopyMotionProperties(CFrameSelectionList* sel) const
{
    CFrameSelection item;
    CPicFrame* span = SingleMotionSpan(sel);
    // Exactly one cell has to be selected; a count of 0 does not pass. The span test stands first
    // because it also ensures that sel is not null.
    return span && sel->HasAllMotionObjectSelection() && GetFrameMotion().HasMotionTargetObject(span) &&
           sel->GetItem(0, &item) && item.frameCount == 1;
}

bool TimelineModel::OnUpdatePasteMotionPropertiesSpecial(CFrameSelectionList* sel) const
{
    // The target must meet the same conditions as a source would, and something must have been
    // copied.
    return OnUpdateCopyMotionProperties(sel) && !m_motionPropertiesClipboardData.xml.IsEmpty();
}

bool TimelineModel::OnUpdatePasteMotionProperties(CFrameSelectionList* sel) const
{
    // A plain paste also needs both motions to be 2D or both 3D, which the special paste does not
    // ask for. The first test has already established that there is a single motion span, so the
    // second lookup finds it again.
    return OnUpdatePasteMotionPropertiesSpecial(sel) &&
           m_motionPropertiesClipboardData.is3D == GetFrameMotion().Has3DMotionProperties(SingleMotionSpan(sel));
}

bool TimelineModel::OnUpdateSplitMotionObject(CFrameSelectionList* sel) const
{
    if (!sel || !sel->HasAllMotionObjectSelection())
        return false;
    for (const CFrameSelection& item : sel->GetItems()) {
        // A split takes place at one cell, so a wider item rules the command out.
        if (item.frameCount > 1)
            return false;
        bool starts = false;
        ForEachItemLayer(item, [&](CPicLayer* layer) {
            CPicFrame* span = layer->FindFrame(item.firstFrame);
            // One layer on which the cell begins a span is enough to refuse, even if the other
            // layers could be split there. A layer with no span at the cell does not count against
            // it.
            starts = starts || (span && span->FrameNum() == item.firstFrame);
        });
        if (starts)
            return false;
    }
    return true;
}

bool TimelineModel::OnUpdateJoinMotionObjects(CFrameSelectionList* sel) const
{
    if (!sel || !sel->HasAllMotionObjectSelection() || !sel->MultipleFrameSelection())
        return false;
    bool ok = true;
    for (const CFrameSelection& item : sel->GetItems())
        ForEachItemLayer(item, [&](CPicLayer* layer) {
            CPicFrame* first = layer->FindFrame(item.firstFrame);
            CPicFrame* last = layer->FindFrame(item.firstFrame + std::max(1, item.frameCount) - 1);
            // If the selection reaches past the layer's end, the last keyframe stands in for the
            // missing span.
            if (!last) {
                CPicObj* lastChild = layer->GetLastChild();
                last = lastChild ? lastChild->GetCPicFramePtr() : nullptr;
            }
            // Each covered layer needs at least two different spans, or there would be nothing to
            // join on it.
            ok = ok && first != last;
        });
    return ok;
}

bool TimelineModel::OnUpdateMakeMotionKeyframesRoving(CFrameSelectionList* sel) const
{
    CPicFrame* span = sel && sel->HasAllMotionObjectSelection() ? SingleMotionSpan(sel) : nullptr;
    // Offered until the keyframes of the path all report the status this command would set. The
    // non-roving counterpart below asks the same with false.
    return span && !GetFrameMotion().GetAllMotionPathKeyframesRovingStatus(span, true);
}

bool TimelineModel::OnUpdateMakeMotionKeyframesNonRoving(CFrameSelectionList* sel) const
{
    CPicFrame* span = sel && sel->HasAllMotionObjectSelection() ? SingleMotionSpan(sel) : nullptr;
    return span && !GetFrameMotion().GetAllMotionPathKeyframesRovingStatus(span, false);
}

bool TimelineModel::OnUpdateReverseMotion(CFrameSelectionList* sel) const
{
    return sel && sel->HasAllMotionObjectSelection() && !sel->MultipleFrameSelection();
}

bool TimelineModel::OnUpdateReverseMotionPath(CFrameSelectionList* sel) const
{
    if (!OnUpdateReverseMotion(sel))
        return false;
    CPicFrame* span = SingleMotionSpan(sel);
    // Reversing the path needs, beyond the conditions for reversing the motion, a span that has a
    // path at all.
    return span && GetFrameMotion().HasAMotionPath(span);
}
