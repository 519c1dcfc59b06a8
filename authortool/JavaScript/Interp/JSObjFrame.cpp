// The script class "Frame": a keyframe span of a layer, with its label,
// frame script, elements, position and length, tween settings and sound.
// Each write is one step of its own ("Frame Property", replayable as the
// timeline's setFrameProperty with the property's name and the value's
// text) on the frame's page, nested in the step that is open.
#include <cmath>

#include <js/Array.h>
#include <js/Conversions.h>
#include <js/Object.h>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Interp/JSObjShapeEdit.h"
#include "JavaScript/Interp/JSObjDocument.h"
#include "JavaScript/Interp/JSObjEase.h"
#include "JavaScript/Interp/JSObjMotion.h"
#include "JavaScript/Interp/JSObjTimeline.h"
#include "JavaScript/Utility/JSPropertyNames.h"
#include "JavaScript/Utility/JSScriptUtilities.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/PicFrame.h"
#include "mivrel/Exceptions.h"

namespace JSObjFrame {

namespace {

// A name a script adds to an object of the model is refused: the script
// stops. (The prototype, which has no window, takes the class's members.)
bool RefuseAddedProperty(JSContext*, JS::HandleObject obj, JS::HandleId, JS::HandleValue)
{
    // The window slot acts as the switch: while it is undefined, members can be added; once it is
    // filled, every new name fails. Returning false without reporting an error ends the script in
    // a way its own try and catch cannot intercept.
    return JS::GetReservedSlot(obj, jsslots::kWindowSlot).isUndefined();
}
const JSClassOps s_classOps = {.addProperty = RefuseAddedProperty};
const JSClass s_class = {"Frame", JSCLASS_HAS_RESERVED_SLOTS(2) | JSCLASS_FOREGROUND_FINALIZE, &s_classOps};

// These numbers arrive as the tinyid in GetProperty and SetProperty and go unchanged to
// frame_getPropertyName, so the property table and that lookup must use the same numbering.
enum PropertyId {
    kName = 0, kLabelType = 1, kActionScript = 2, kElements = 3, kStartFrame = 4, kDuration = 5, kTweenType = 6,
    kTweenEasing = 7, kMotionTweenScale = 8, kMotionTweenRotate = 9, kMotionTweenRotateTimes = 10,
    kMotionTweenOrientToPath = 11, kMotionTweenSync = 12, kMotionTweenSnap = 13, kShapeTweenBlend = 14,
    kHasCustomEase = 15, kUseSingleEaseCurve = 16, kSoundName = 17, kSoundLibraryItem = 18, kSoundEffect = 19,
    kSoundSync = 20, kSoundLoopMode = 21, kSoundLoop = 22, kTweenInstanceName = 23, kIsEmpty = 24,
};

// The loop mode has no field of its own; this count stands for it. Writing 32767 to the sound loop
// count therefore also switches the mode that is read back, and in loop mode the count reads
// 32767.
constexpr int kLoopForever = 32767;

// Both the frame and its document must be found, or the error is reported here and the caller just
// returns false. The document pointer may be set even when the answer is null, so callers test the
// frame.
CPicFrame* FrameOf(ScriptCall& call, CSketchDoc*& doc)
{
    CPicObj* obj = JSInterp::JSObjectToPicObj(call.obj);
    doc = JSUtility::JSObjectToSketchDoc(call.cx, call.obj);
    if (!obj || !obj->IsPicFrame() || !doc) {
        JSUtility::ReportInvalidObject(call.cx);
        return nullptr;
    }
    return static_cast<CPicFrame*>(obj);
}

// Decides which of two stores a tween property uses: the motion object for such a frame, or the
// key mode word, acceleration and rotation fields for the others. Both conditions must hold.
bool IsMotionTweenFrame(CPicFrame* frame)
{
    return frame->GetSpanType() == CPicFrame::kMotionSpan && frame->IsMotionObject(true);
}

bool SetString(JSContext* cx, const CString& text, JS::MutableHandleValue value)
{
    JSString* str = JSUtility::NewString(cx, text);
    if (!str)
        return false;
    value.setString(str);
    return true;
}

// A drawing in a script's edit mode holds its edges in the edit structure.
bool HasEdges(CPicFrame* frame)
{
    // An open edit counts as edges even while nEdges is 0.
    return frame->shape.nEdges > 0 || jsshapeedit::EditOf(frame);
}

// Selected parts of drawings become drawing objects of their own before a
// frame's contents are listed.
void ExtractStageSelection(CSketchDoc* doc)
{
    // This makes reading a property able to change the document: Elements and IsEmpty both call
    // it. It has to run before they look at the edges and children, since it turns parts of the
    // one into the other.
    if (!JSObjDocument::m_doShapeMerge)
        return;
    if (CSketchView* view = JSUtility::GetSketchView(doc))
        view->ExtractSelection(true, nullptr, false);
}

// The frame's own drawing first (when it has edges), then every object on
// the frame but fonts.
bool Elements(ScriptCall& call, CPicFrame* frame, CSketchDoc* doc, JS::MutableHandleValue value)
{
    ExtractStageSelection(doc);
    // The rooted vector keeps the objects already made alive while the next is created. A single
    // object that cannot be made fails the whole read, so a script does not get a shortened list.
    JS::RootedValueVector values(call.cx);
    if (HasEdges(frame)) {
        JSObject* own = JSInterp::PicShapeObjToJSObject(frame, doc);
        if (!own || !values.append(JS::ObjectValue(*own)))
            return false;
    }
    // With edges, one font and two other children the array has three entries: the frame's own
    // drawing at index 0, then the two children in their sibling order.
    for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext()) {
        if (child->IsPicFont())
            continue;
        JSObject* obj = JSInterp::PicObjToJSObject(child, doc);
        if (!obj || !values.append(JS::ObjectValue(*obj)))
            return false;
    }
    JSObject* array = JS::NewArrayObject(call.cx, values);
    if (!array)
        return false;
    value.setObject(*array);
    return true;
}

// Follows the same rules as Elements without building script objects: it is true exactly when that
// list would have no entries, so a frame holding nothing but fonts is empty.
bool IsEmpty(CPicFrame* frame, CSketchDoc* doc)
{
    ExtractStageSelection(doc);
    if (HasEdges(frame))
        return false;
    for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
        if (!child->IsPicFont())
            return false;
    return true;
}

bool GetProperty(ScriptCall& call, int tinyid, JS::MutableHandleValue value)
{
    CSketchDoc* doc = nullptr;
    CPicFrame* frame = FrameOf(call, doc);
    if (!frame)
        return false;
    const bool motion = IsMotionTweenFrame(frame);
    const int32_t keyMode = frame->GetKeyMode();
    switch (tinyid) {
    case kName: return SetString(call.cx, frame->GetLabel(), value);
    // The index is derived from three facts, in this order: a bookmark gives 3 even without text,
    // an empty label gives 0, and otherwise the label type gives 2 for a comment or 1 for a name.
    case kLabelType: {
        int index = 0;
        if (frame->IsBookmark())
            index = 3;
        else if (!frame->GetLabel().IsEmpty())
            index = frame->GetLabelType() == CPicFrame::kLabelComment ? 2 : 1;
        return JSUtility::GetStringFromStringArray(call.cx, frame_labelTypeStringArray, index, value);
    }
    case kActionScript: return SetString(call.cx, frame->Actions().GetActionText(), value);
    case kElements: return Elements(call, frame, doc, value);
    case kStartFrame: value.setInt32(frame->FrameNum()); return true;
    case kDuration: value.setInt32(frame->GetDuration()); return true;
    // The low byte of the key mode word holds the tween type and the bits above it hold flags, so
    // the mask is needed before the number can serve as an index.
    case kTweenType: return JSUtility::GetStringFromStringArray(call.cx, frame_tweenTypeStringArray, keyMode & 0xFF, value);
    case kTweenEasing: {
        int strength = 0;
        // A motion span reports 0 unless it uses a simple ease whose value can be read. Other
        // frames store the opposite sign: an acceleration of -50 reads as 50, and Apply negates it
        // again when writing.
        if (motion)
            value.setInt32(frame->IsUsingSimpleEaseForMotion() && frame->GetSimpleEaseValue(strength) ? strength : 0);
        else
            value.setInt32(-frame->GetAcceleration());
        return true;
    }
    // A motion span answers false whatever its flag bit says; snap below does the same, while sync
    // reads its bit for both kinds.
    case kMotionTweenScale: value.setBoolean(!motion && (keyMode & CPicFrame::kScale)); return true;
    // Index 0 means no rotation. Other frames shift their stored kind by one, so kinds 0, 1 and 2
    // become 1, 2 and 3; a motion span knows only the direction and gives 2 or 3, never 1.
    case kMotionTweenRotate: {
        int index = 0;
        if (motion) {
            bool clockwise = false;
            unsigned turns = 0, degrees = 0;
            if (frame->GetSimpleMotionObjectLinearRotation(clockwise, turns, degrees))
                index = clockwise ? 2 : 3;
        } else if (keyMode & CPicFrame::kRotate) {
            index = frame->GetRotateKind() + 1;
        }
        return JSUtility::GetStringFromStringArray(call.cx, frame_rotateTypeStringArray, index, value);
    }
    case kMotionTweenRotateTimes: {
        if (motion) {
            bool clockwise = false;
            unsigned turns = 0, degrees = 0;
            // Only whole turns are reported: a rotation of 2 turns and 90 degrees reads as 2.
            value.setInt32(frame->GetSimpleMotionObjectLinearRotation(clockwise, turns, degrees) ? static_cast<int>(turns) : 0);
        } else {
            value.setInt32(frame->GetRotateTimes());
        }
        return true;
    }
    case kMotionTweenOrientToPath:
        value.setBoolean(motion ? frame->GetMotionObjectOrientToPath() : (keyMode & CPicFrame::kOrientToPath) != 0);
        return true;
    case kMotionTweenSync: value.setBoolean((keyMode & CPicFrame::kSyncSymbols) != 0); return true;
    case kMotionTweenSnap: value.setBoolean(!motion && (keyMode & CPicFrame::kSnapToGuide)); return true;
    case kShapeTweenBlend:
        return JSUtility::GetStringFromStringArray(call.cx, frame_shapeTweenBlendStringArray, frame->GetMorphType(), value);
    case kHasCustomEase: value.setBoolean(frame->HasCustomEase()); return true;
    case kUseSingleEaseCurve: value.setBoolean(frame->UsesSingleEaseCurve()); return true;
    // Frames without a motion tween, or without a name for it, give an empty text and no error,
    // although writing the property to such a frame is refused.
    case kTweenInstanceName: {
        CString name;
        if (motion && frame->HasTweenInstanceName())
            frame->GetMotionTargetInstanceName(name, false);
        return SetString(call.cx, name, value);
    }
    case kSoundName: {
        CString name;
        if (CMediaSound* sound = frame->GetSound())
            sound->GetNameForLibrary(name);
        return SetString(call.cx, name, value);
    }
    // No sound gives null here but an empty text for the sound's name, so scripts have to test the
    // two properties differently.
    case kSoundLibraryItem: {
        CMediaSound* sound = frame->GetSound();
        if (!sound) {
            value.setNull();
            return true;
        }
        JSObject* item = JSInterp::LibItemToJSObject(sound, doc);
        if (!item)
            return false;
        value.setObject(*item);
        return true;
    }
    case kSoundEffect:
        return JSUtility::GetStringFromStringArray(call.cx, frame_soundEffectStringArray, frame->GetSoundEffect(), value);
    case kSoundSync:
        return JSUtility::GetStringFromStringArray(call.cx, frame_soundSyncModeStringArray, frame->GetSoundSyncMode(), value);
    case kSoundLoopMode:
        return JSUtility::GetStringFromStringArray(call.cx, frame_soundLoopModeStringArray,
                                                   frame->GetSoundLoops() == kLoopForever ? 1 : 0, value);
    case kSoundLoop: value.setInt32(frame->GetSoundLoops()); return true;
    case kIsEmpty: value.setBoolean(IsEmpty(frame, doc)); return true;
    default: return true;
    }
}

// Fractions are cut towards zero: 12.9 gives 12 and -3.7 gives -3. Null converts to 0 and true to
// 1, while undefined becomes NaN and is refused. The range test has to come before the cast, which
// is undefined for a double that an int cannot hold.
bool ToInteger(JSContext* cx, JS::HandleValue value, int& out)
{
    double number = 0;
    if (!JS::ToNumber(cx, value, &number) || !std::isfinite(number) || number < -2147483648.0 || number > 2147483647.0)
        return false;
    out = static_cast<int>(number);
    return true;
}

// Changes a single flag and leaves the tween type in the low byte alone: with word 0101 and bit
// 0100, off gives 0001, and on leaves 0101.
void SetFlag(CPicFrame* frame, int32_t bit, bool on)
{
    const int32_t word = frame->GetKeyMode();
    frame->SetKeyMode(on ? (word | bit) : (word & ~bit));
}

// Applies one value; the result of the assignment.
bool Apply(ScriptCall& call, CPicFrame* frame, CSketchDoc* doc, int tinyid, JS::HandleValue value)
{
    // Taken once before anything changes, so the whole assignment follows the kind of tween the
    // frame had at the start.
    const bool motion = IsMotionTweenFrame(frame);
    switch (tinyid) {
    case kName: {
        CString text;
        if (!JSUtility::JSValToCString(call.cx, value, text))
            return false;
        frame->SetTypePrefixedLabel(text);
        return true;
    }
    case kLabelType: {
        const int index = JSUtility::GetIndexFromStringArray(call.cx, value, frame_labelTypeStringArray);
        if (index < 0)
            return false;
        // Index 0 removes the text, while the others keep it and only change how it is marked.
        // Since the getter works from the text, index 1 on a frame without a label still reads
        // back as 0.
        const CString text = index == 0 ? CString() : frame->GetLabel();
        frame->SetLabel(text, index == 2 ? CPicFrame::kLabelComment : CPicFrame::kLabelName);
        frame->SetBookmark(index == 3);
        return true;
    }
    case kActionScript:
        // The script is changed in place through the reference Actions() returns, so the old state
        // has to be saved before the conversion writes into it.
        frame->SaveUndo();
        // An Actions panel showing the script shows the new one.
        return JSUtility::JSValToActionScript(call.cx, value, frame->Actions());
    case kTweenType: {
        const int index = JSUtility::GetIndexFromStringArray(call.cx, value, frame_tweenTypeStringArray);
        if (index < 0)
            return false;
        // A motion tween is neither made nor removed by this property. Both attempts are accepted
        // without effect, and the script runs on.
        if (motion || index == CPicFrame::kMotionSpan)
            return true;
        // Only the low byte is replaced, so the scale, rotate, sync and snap flags survive a
        // change of tween type.
        frame->SetKeyMode((frame->GetKeyMode() & ~0xFF) | index);
        return true;
    }
    case kTweenEasing: {
        int amount = 0;
        if (!ToInteger(call.cx, value, amount))
            return jstimelineclasses::ReportBadValue(call.cx, call.name);
        // The sign flips only for the acceleration: 50 is stored as -50 there but goes to a motion
        // span's simple ease as 50.
        if (motion)
            frame->SetSimpleEaseForMotion(amount);
        else
            frame->SetAcceleration(-amount);
        return true;
    }
    // For the flags, isTrue accepts the boolean true alone; 1 or the text "true" switches a flag
    // off. On a motion span these two are ignored without an error, in line with the getter's
    // constant false.
    case kMotionTweenScale:
    case kMotionTweenSnap:
        if (!motion)
            SetFlag(frame, tinyid == kMotionTweenScale ? CPicFrame::kScale : CPicFrame::kSnapToGuide, value.isTrue());
        return true;
    case kMotionTweenOrientToPath:
        if (motion) {
            // The motion object is written only when the value really changes; other frames simply
            // get their flag bit set or cleared.
            if (frame->GetMotionObjectOrientToPath() != value.isTrue())
                frame->SetMotionObjectOrientToPath(value.isTrue());
        } else {
            SetFlag(frame, CPicFrame::kOrientToPath, value.isTrue());
        }
        return true;
    case kMotionTweenSync: SetFlag(frame, CPicFrame::kSyncSymbols, value.isTrue()); return true;
    case kMotionTweenRotate: {
        const int index = JSUtility::GetIndexFromStringArray(call.cx, value, frame_rotateTypeStringArray);
        if (index < 0)
            return false;
        // A motion span keeps its amount when the direction changes: 3 turns clockwise become 3
        // turns the other way for index 3. Without a rotation it starts at 1 turn and 0 degrees.
        // Index 1 changes nothing, and index 0 acts only when there is a rotation to clear.
        if (motion) {
            bool clockwise = false;
            unsigned turns = 0, degrees = 0;
            const bool has = frame->GetSimpleMotionObjectLinearRotation(clockwise, turns, degrees);
            if (index == 0 && has)
                frame->SetSimpleMotionObjectLinearRotation(clockwise, 0, 0);
            else if (index >= 2)
                frame->SetSimpleMotionObjectLinearRotation(index == 2, has ? turns : 1, has ? degrees : 0);
            return true;
        }
        // Indexes 0 and 1 carry no count, while 2 and 3 need at least one turn. Index 3 on a frame
        // with 0 times stores kind 2 with 1 time; index - 1 undoes the shift the getter adds.
        int times = frame->GetRotateTimes();
        if (index <= 1)
            times = 0;
        else if (times == 0)
            times = 1;
        SetFlag(frame, CPicFrame::kRotate, index != 0);
        frame->SetRotation(index == 0 ? 0 : index - 1, times);
        return true;
    }
    case kMotionTweenRotateTimes: {
        int times = 0;
        if (!ToInteger(call.cx, value, times))
            return jstimelineclasses::ReportBadValue(call.cx, call.name);
        // The direction already in use is kept, and clockwise is the default when there is none. A
        // negative count becomes 0, and extra degrees are dropped: 2 turns and 90 degrees set to 3
        // become exactly 3 turns.
        if (motion) {
            bool clockwise = true;
            unsigned turns = 0, degrees = 0;
            if (!frame->GetSimpleMotionObjectLinearRotation(clockwise, turns, degrees))
                clockwise = true;
            frame->SetSimpleMotionObjectLinearRotation(clockwise, static_cast<unsigned>(times < 0 ? 0 : times), 0);
        } else {
            frame->SetRotation(frame->GetRotateKind(), static_cast<uint16_t>(times));
        }
        return true;
    }
    case kShapeTweenBlend: {
        const int index = JSUtility::GetIndexFromStringArray(call.cx, value, frame_shapeTweenBlendStringArray);
        if (index < 0)
            return false;
        frame->SetMorphType(index);
        return true;
    }
    case kHasCustomEase:
    case kUseSingleEaseCurve:
        // The undo state must be saved before either flag changes, or the saved state would
        // already hold the new value.
        frame->SaveUndo();
        if (tinyid == kHasCustomEase)
            frame->SetHasCustomEase(value.isTrue());
        else
            frame->SetUseSingleEaseCurve(value.isTrue());
        return true;
    case kTweenInstanceName: {
        // The name belongs to the motion tween's target, so other frames get a message naming the
        // property and the assignment fails.
        if (!motion) {
            JSUtility::ReportText(call.cx, JSUtility::FormatText("$$$/IDS_JS_MOTIN_FRAME_ONLY=Can only set @0 on a motion "
                                                                 "tween frame",
                                                                 CString(call.name)));
            return false;
        }
        CString name;
        if (!JSUtility::JSValToCString(call.cx, value, name))
            return false;
        frame->SetTweenInstanceName(name.Str().c_str());
        return true;
    }
    case kSoundName: {
        CString name;
        if (!JSUtility::JSValToCString(call.cx, value, name))
            return false;
        // An empty text takes the sound off the frame; any other text is looked up among the
        // document's sounds by name.
        frame->SetSound(name.IsEmpty() ? nullptr : CMediaSound::FindSound(doc, name.Str().c_str()));
        return true;
    }
    case kSoundLibraryItem: {
        // Null is accepted but leaves the current sound in place; a script removes the sound by
        // writing an empty sound name.
        if (value.isNull())
            return true;
        CLibraryItem* item = value.isObject() ? JSInterp::JSObjectToLibItem(&value.toObject()) : nullptr;
        // A dynamic_cast of null gives null, so the one test below catches a value that is no
        // object, an object that is no library item and an item that is no sound.
        auto* sound = dynamic_cast<CMediaSound*>(item);
        if (!sound)
            return jstimelineclasses::ReportBadValue(call.cx, call.name);
        frame->SetSound(sound);
        return true;
    }
    case kSoundEffect: {
        const int index = JSUtility::GetIndexFromStringArray(call.cx, value, frame_soundEffectStringArray);
        if (index < 0)
            return false;
        frame->SetSoundEffect(index);
        return true;
    }
    case kSoundSync: {
        const int index = JSUtility::GetIndexFromStringArray(call.cx, value, frame_soundSyncModeStringArray);
        if (index < 0)
            return false;
        frame->SetSoundSyncMode(index);
        return true;
    }
    case kSoundLoopMode: {
        const int index = JSUtility::GetIndexFromStringArray(call.cx, value, frame_soundLoopModeStringArray);
        if (index < 0)
            return false;
        // Leaving loop mode sets the count to 1; a count set before loop mode was switched on is
        // not remembered.
        frame->SetSoundLoops(index == 1 ? kLoopForever : 1);
        return true;
    }
    case kSoundLoop: {
        int loops = 0;
        if (!ToInteger(call.cx, value, loops))
            return jstimelineclasses::ReportBadValue(call.cx, call.name);
        frame->SetSoundLoops(loops);
        return true;
    }
    default: return true;
    }
}

// Builds the undo step around Apply. A false answer from Apply does not abort the step: it is
// closed in the normal way and only the result tells the script. Only a caught exception aborts
// it, and result then stays false.
bool SetProperty(ScriptCall& call, int tinyid, JS::HandleValue value)
{
    CSketchDoc* doc = nullptr;
    CPicFrame* frame = FrameOf(call, doc);
    if (!frame)
        return false;
    // The general edit type is the fallback; the replayable one replaces it only when both the
    // property's name and the value's text are available, because these are its two arguments.
    TransactionDescriptor descriptor{EDIT_TYPE(1)};
    CString name, text;
    if (frame_getPropertyName(tinyid, name) && JSUtility::JSValToCString(call.cx, value, text)) {
        descriptor = TransactionDescriptor(EDIT_TYPE(111));
        descriptor.SetArguments(2, name, text);
    }
    CDocumentPage* page = frame->OwnerPage();
    TransactionBlock block(page);
    block.BeginTransaction(CDocumentPage::kTransEdit, descriptor);
    bool result = false;
    try {
        result = Apply(call, frame, doc, tinyid, value);
    } catch (CException* e) {
        block.AbortTransaction(e);
    } catch (CException& e) {
        block.AbortTransaction(&e);
    }
    block.EndTransaction();
    return result;
}

bool Constructor(JSContext* cx, unsigned argc, JS::Value* vp)
{
    return jsbinding::ConstructWithoutModel(cx, argc, vp, &s_class);
}

}  // namespace

// The custom ease and sound envelope methods are in JSObjEase.cpp, the item
// and motion tween methods in JSObjMotion.cpp.
const JSFunctionExtraSpec s_methods_extra[methodsNum] = {
    {"getCustomEase", GetCustomEase, 1, "Array", "property:String"},
    {"setCustomEase", SetCustomEase, 2, "void", "property:String objValue:Object"},
    {"getSoundEnvelope", GetSoundEnvelope, 1, "Object", ""},
    {"setSoundEnvelope", SetSoundEnvelope, 2, "void", "objValue:Object"},
    {"getSoundEnvelopeLimits", GetSoundEnvelopeLimits, 1, "Object", ""},
    {"setSoundEnvelopeLimits", SetSoundEnvelopeLimits, 2, "void", "objValue:Object"},
    {"addItem", AddItem, 1, "void", "itemToAdd:Object"},
    {"convertToFrameByFrameAnimation", ConvertToFrameByFrameAnimation, 0, "Boolean", ""},
    {"isMotionObject", IsMotionObject, 0, "Boolean", ""},
    {"getMotionObjectXML", GetMotionObjectXML, 0, "String", ""},
    {"setMotionObjectXML", SetMotionObjectXML, 2, "void", "theXmlParam:String applyTweenToCurrentPosition:Boolean:false"},
    {"is3DMotionObject", Is3DMotionObject, 0, "Boolean", ""},
    {"convertMotionObjectTo3D", ConvertMotionObjectTo3D, 0, "void", ""},
    {"convertMotionObjectTo2D", ConvertMotionObjectTo2D, 0, "void", ""},
    {"hasMotionPath", HasMotionPath, 0, "Boolean", ""},
    {"selectMotionPath", SelectMotionPath, 1, "void", "selectVal:Boolean:false"},
    {"setMotionObjectDuration", SetMotionObjectDuration, 2, "void", "duration:int:0 stretchExistingKeyframes:Boolean:false"},
    {nullptr, nullptr, 0, "", ""},
};

// The spec is built on the first call and then shared, so the returned reference stays valid for
// the rest of the run. It joins the property and method tables with the two accessors, whose
// tinyid switches must cover the table's entries.
const ScriptClassSpec& Spec()
{
    static const ScriptClassSpec spec{&s_class, JSObjFrame__s_props_extra, s_methods_extra, GetProperty, SetProperty,
                                      jstimelineclasses::IsAlive, nullptr};
    return spec;
}

JSObject* InitClass(JSContext* cx, JS::HandleObject window, JS::HandleObject parentProto)
{
    return jsbinding::InitScriptClass(cx, window, parentProto, Spec(), Constructor);
}

}  // namespace JSObjFrame
