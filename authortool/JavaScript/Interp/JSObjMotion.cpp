// The Frame's items and motion: moving a shape element onto the keyframe,
// turning a tween into keyframes, and the motion of a motion tween span:
// its XML form, 2D or 3D, its path and its length. Each change is one step
// on the frame's page.
#include <algorithm>
#include <optional>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Interp/JSObjEase.h"
#include "JavaScript/Interp/JSObjMotion.h"
#include "JavaScript/Interp/JSObjTimeline.h"
#include "JavaScript/Interp/JSObjTimelineGuides.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MotionPathShape.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicPage.h"
#include "Utility/Language.h"
#include "mivrel/Exceptions.h"

namespace JSObjFrame {

namespace {

constexpr EDIT_TYPE kEditConvertToKeyframes = 114;
constexpr EDIT_TYPE kEditMotionAttributes = 353;
constexpr EDIT_TYPE kEditSelectPath = 13;

// The frame when it is a motion tween with its motion.
CPicFrame* MotionTweenOf(ScriptCall& call)
{
    // Null covers both no frame and a frame without a motion tween. Most callers then fail, while
    // is3DMotionObject answers false.
    CPicFrame* frame = ScriptFrameOf(call);
    return frame && frame->IsMotionObject(true) ? frame : nullptr;
}

// Runs `change` as one step of `type` on the frame's page; false when a
// model exception aborted it.
template <class Change>
bool MotionStep(CPicFrame* frame, EDIT_TYPE type, Change change)
{
    // The change runs between the start and the end of one transaction. Model exceptions are
    // caught both as pointers and as references, since a handler for one form does not catch the
    // other; exceptions of other types pass through to the caller.
    TransactionBlock block(frame->OwnerPage());
    block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(type));
    bool done = true;
    try {
        change();
    } catch (CException* e) {
        block.AbortTransaction(e);
        done = false;
    } catch (CException& e) {
        block.AbortTransaction(&e);
        done = false;
    }
    block.EndTransaction();
    return done;
}

}  // namespace

bool AddItem(ScriptCall& call)
{
    CSketchDoc* doc = JSUtility::JSObjectToSketchDoc(call.cx, call.obj);
    CPicFrame* frame = ScriptFrameOf(call);
    if (!doc || !JSUtility::GetSketchView(doc) || !frame)
        return false;
    JS::RootedObject itemObj(call.cx);
    if (!JSUtility::ReadArgs(call.cx, call.args, u"addItem", u"%O", itemObj))
        return false;
    CPicObj* item = itemObj ? JSInterp::JSObjectToPicObj(itemObj) : nullptr;
    // Tested before the shape check, which would also refuse the frame but only with the general
    // message about argument 1.
    if (item == frame) {
        JSUtility::ReportText(call.cx, JSUtility::FormatText("$$$/IDS_JS_INVALID_ADDITEM=The item that you are trying "
                                                             "to add already exists."));
        return false;
    }
    // Another frame (or its own drawing) would leave its layer broken.
    if (!item || !item->IsPicShape() || item->IsPicFrame()) {
        JSUtility::ReportInvalidArgument(call.cx, u"addItem", 1);
        return false;
    }
    // The item must leave its present parent before it gets a new one, or two parents would list
    // the same child.
    item->Orphan();
    frame->AddChild(item, CPicObj::kLast);
    return true;
}

bool ConvertToFrameByFrameAnimation(ScriptCall& call)
{
    CPicFrame* frame = ScriptFrameOf(call);
    if (!frame)
        return false;
    // A frame that has no tween of the three kinds keeps this false result, and the call still
    // succeeds.
    call.args.rval().setBoolean(false);
    if (frame->IsMotionObject(true))
        MotionStep(frame, kEditConvertToKeyframes, [&] { frame->ConvertMotionObjectToFrameByFrameAnimation(); });
    else if (frame->GetSpanType() == CPicFrame::kClassicTween || frame->GetSpanType() == CPicFrame::kShapeTween)
        MotionStep(frame, kEditConvertToKeyframes, [&] { frame->ConvertTweenToFrameByFrameAnimation(); });
    else
        return true;
    call.args.rval().setBoolean(true);
    return true;
}

bool IsMotionObject(ScriptCall& call)
{
    CPicFrame* frame = ScriptFrameOf(call);
    // Never fails: an object that leads to no frame simply answers false.
    call.args.rval().setBoolean(frame && frame->IsMotionObject(true));
    return true;
}

bool GetMotionObjectXML(ScriptCall& call)
{
    CPicFrame* frame = MotionTweenOf(call);
    CString xml;
    // Without a motion tween the call fails; the script does not get an empty string.
    if (!frame || !frame->GetMotionObjectXML(xml, nullptr))
        return false;
    JSString* text = JSUtility::NewString(call.cx, xml);
    if (!text)
        return false;
    call.args.rval().setString(text);
    return true;
}

bool SetMotionObjectXML(ScriptCall& call)
{
    CString xml;
    bool toCurrentPosition = false;
    if (!JSUtility::ReadArgs(call.cx, call.args, u"setMotionObjectXML", u"%S%*B", xml, JSUtility::opt(toCurrentPosition)))
        return false;
    CPicFrame* frame = MotionTweenOf(call);
    if (!frame)
        return false;
    const CString language = LangPicker::GetInstance().first;
    // There are two ways to fail: an exception, which makes `done` false, and a refusal by
    // ApplyMotionObject, which is carried out of the lambda in this variable. The call succeeds
    // only when neither happens.
    bool applied = false;
    const bool done = MotionStep(frame, kEditMotionAttributes, [&] {
        // Saved before the change, so that undo has the earlier state to go back to.
        frame->SaveUndo();
        applied = frame->ApplyMotionObject(xml.Str().c_str(), false, -1, toCurrentPosition, nullptr,
                                           language.Str().c_str());
    });
    return done && applied;
}

bool Is3DMotionObject(ScriptCall& call)
{
    CPicFrame* frame = MotionTweenOf(call);
    // Answers false for a frame without a motion tween, where hasMotionPath fails the call.
    call.args.rval().setBoolean(frame && frame->Has3DMotionProperties());
    return true;
}

// One body serves both directions. A frame already in the wanted form is refused: To3D is true and
// Has3DMotionProperties is true, so they are equal and the call fails before a transaction begins.
template <bool To3D>
bool ConvertMotion(ScriptCall& call)
{
    CPicFrame* frame = MotionTweenOf(call);
    if (!frame || frame->Has3DMotionProperties() == To3D)
        return false;
    MotionStep(frame, kEditMotionAttributes, [&] {
        frame->SaveUndo();
        if (To3D)
            frame->ConvertMotionObject2Dto3D(true);
        else
            frame->ConvertMotionObject3Dto2D(true);
        // The frames are worked out again after the conversion and inside the same step, so one
        // undo covers both.
        frame->RecalculateMotionObjectFrames(true);
    });
    return true;
}

bool ConvertMotionObjectTo3D(ScriptCall& call)
{
    return ConvertMotion<true>(call);
}

bool ConvertMotionObjectTo2D(ScriptCall& call)
{
    return ConvertMotion<false>(call);
}

bool HasMotionPath(ScriptCall& call)
{
    CPicFrame* frame = MotionTweenOf(call);
    if (!frame)
        return false;
    call.args.rval().setBoolean(frame->HasAMotionPath());
    return true;
}

bool SelectMotionPath(ScriptCall& call)
{
    // With no argument this stays false, and false is what the path's Select receives.
    bool select = false;
    if (!JSUtility::ReadArgs(call.cx, call.args, u"selectMotionPath", u"%*B", JSUtility::opt(select)))
        return false;
    CPicFrame* frame = MotionTweenOf(call);
    // A motion tween can lack a path; the call then fails and no step is recorded.
    CMotionPathShape* path = frame ? frame->GetMotionPathShape() : nullptr;
    if (!path)
        return false;
    MotionStep(frame, kEditSelectPath, [&] { path->Select(select, false); });
    return true;
}

bool SetMotionObjectDuration(ScriptCall& call)
{
    int duration = 0;
    bool stretch = false;
    if (!JSUtility::ReadArgs(call.cx, call.args, u"setMotionObjectDuration", u"%*d%*B", JSUtility::opt(duration),
                             JSUtility::opt(stretch)))
        return false;
    // The shortest duration is 1: an omitted argument, 0 and -5 all become 1, while 24 stays 24.
    duration = std::max(duration, 1);
    CPicFrame* frame = MotionTweenOf(call);
    if (!frame)
        return false;
    MotionStep(frame, kEditMotionAttributes, [&] {
        frame->SaveUndo();
        frame->SetDuration(duration, stretch);
        frame->RecalculateMotionObjectFrames(true);
    });
    return true;
}

}  // namespace JSObjFrame

namespace JSObjTimeline {

namespace {

// Serves as a template argument, so the four script methods share one body and differ only in the
// command.
enum class MotionCommand { Copy, Paste, PasteSpecial, CopyAsCode };

CSketchView* MotionViewOf(ScriptCall& call)
{
    CSketchDoc* doc = JSUtility::JSObjectToSketchDoc(call.cx, call.obj);
    return doc ? JSUtility::GetSketchView(doc) : nullptr;
}

template <MotionCommand Command>
bool MotionClipboard(ScriptCall& call)
{
    // The default answer for the early exits that return true: no timeline content, or a frame
    // selection that could not be made.
    call.args.rval().setBoolean(false);
    CDocumentPage* page = JSInterp::JSObjectToDocumentPage(call.obj);
    TimelinePageUse use(page);
    if (!use.Content())
        return true;
    CSketchView* view = MotionViewOf(call);
    // Optional so that the view can be made active under a condition and still stay so until the
    // function returns. PasteSpecial runs without it.
    std::optional<JSInterp::stForceActiveSketchView> active;
    if (Command != MotionCommand::PasteSpecial)
        active.emplace(view);
    StTimeline timeline(page, view);
    // The script's arguments choose the frames the command works on. A failure here does not end
    // the call yet, because the active timeline is checked first.
    const bool selected =
        timeline.SetupFrameSelectionFromArgs(call.name, call.cx, call.args.length(), call.args.array(), false, 0);
    if (!selected)
        PendingAsNotice(call.cx);
    // Checked even when the selection failed, so a timeline that is not the one shown gives an
    // error, not just a false result.
    if (!timeline.ViewShowsPage()) {
        JSUtility::ReportText(call.cx, JSUtility::FormatText("$$$/IDS_JS_NOT_ACTIVE_TIMELINE=@0: Timeline object needs "
                                                             "to be the active timeline.",
                                                             CString(call.name)));
        return false;
    }
    if (!selected)
        return true;
    bool result = false;
    switch (Command) {
    case MotionCommand::Copy: result = view->CopyMotion(); break;
    case MotionCommand::Paste: result = view->PasteMotion(); break;
    case MotionCommand::PasteSpecial: result = view->PasteMotionSpecial(); break;
    case MotionCommand::CopyAsCode: result = view->CopyAsActionScript(); break;
    }
    call.args.rval().setBoolean(result);
    return true;
}

}  // namespace

bool CopyMotion(ScriptCall& call)
{
    return MotionClipboard<MotionCommand::Copy>(call);
}

bool PasteMotion(ScriptCall& call)
{
    return MotionClipboard<MotionCommand::Paste>(call);
}

bool PasteMotionSpecial(ScriptCall& call)
{
    return MotionClipboard<MotionCommand::PasteSpecial>(call);
}

bool CopyMotionAsAS3(ScriptCall& call)
{
    return MotionClipboard<MotionCommand::CopyAsCode>(call);
}

bool CreateMotionObject(ScriptCall& call)
{
    CDocumentPage* page = JSInterp::JSObjectToDocumentPage(call.obj);
    CSketchView* view = MotionViewOf(call);
    // Tested before the page and timeline helpers are set up, since the work below goes through
    // the view.
    if (!view)
        return false;
    TimelinePageUse use(page);
    StTimeline timeline(page, view);
    // A bad frame selection fails the call here, while the clipboard commands turn it into a
    // notice and answer false.
    if (!timeline.SetupFrameSelectionFromArgs(call.name, call.cx, call.args.length(), call.args.array(), false, 0))
        return false;
    // The document is brought in line with the timeline only if the script passed arguments to
    // choose frames, and only if the view shows this page.
    if (call.args.length() > 0 && timeline.ViewShowsPage())
        view->SyncDocToTimeline();
    view->CreateMotionObjectForJSKS();
    return true;
}

bool RemoveMotionObject(ScriptCall& call)
{
    CDocumentPage* page = JSInterp::JSObjectToDocumentPage(call.obj);
    TimelinePageUse use(page);
    CPicPage* content = use.Content();
    if (!content)
        return false;
    CSketchView* view = MotionViewOf(call);
    // Keeps the view active until the function returns, so the removal below runs with it in
    // place.
    JSInterp::stForceActiveSketchView active(view);
    StTimeline timeline(page, view);
    if (!timeline.SetupFrameSelectionFromArgs(call.name, call.cx, call.args.length(), call.args.array(), false, 0))
        return false;
    if (call.args.length() > 0 && timeline.ViewShowsPage())
        view->SyncDocToTimeline();
    // The removal works on the page content with the list of selected frames. Without a list
    // nothing is removed, and the call still succeeds.
    if (CFrameSelectionList* list = timeline.SelectionList())
        content->RemoveMotionObject(list);
    return true;
}

}  // namespace JSObjTimeline
