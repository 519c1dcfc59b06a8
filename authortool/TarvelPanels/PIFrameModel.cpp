/*
 * Reads the frames selected on the timeline into plain fields and writes edited fields back as
 * undoable changes. UpdateModel walks the selection, keeps the first frame as the reference, flags
 * each property on which frames differ, and then copies the reference frame's values. An edit
 * changes a field, names it in pendingChange and calls Apply, which opens a transaction and writes
 * the fields to the selected frames. Properties flagged as mixed are skipped, so differing values
 * survive an edit to something else. Without a reference frame nothing is written, so UpdateModel
 * has to come before Apply.
 */
#include "TarvelPanels/PIFrameModel.h"

#include "Sound/SndEnvelopeModel.h"

#include <algorithm>
#include <array>

#include "SketchView/SketchView.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "mivrel/Exceptions.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "Preferences/KSPreferences.h"
#include "Utility/Localizer.h"
#include "Utility/MasterHandlers.h"
#include "playerengine/Sound.h"

namespace tarvel {

namespace {

constexpr const char* kNoSoundKey = "$$$/IDS_NOSOUND=None";
constexpr const char* kNoSoundSelectedKey = "$$$/IDS_NOSOUNDSELECTED=No sound selected";
constexpr const char* kSoundNotLoadedKey = "$$$/IDS_SOUND_NOTLOADED=Sound not loaded";

// The frame properties the sections change; their script names are the
// Frame class's (JSPropertyNames.h).
struct FramePropertyRow {
    // The key that FramePropertyRowOf searches for; the order of the rows does not matter.
    int id;
    // Becomes the type of the transaction descriptor in Apply, so it must suit the argument passed
    // there: text, integer or Boolean.
    int editType;
    // The value table of a text property (null for integers and Booleans).
    const char16_t* const* values;
};

// The section lists only the three kinds a label can have.
const char16_t* const kLabelTypeNames[] = {u"name", u"comment", u"anchor", nullptr};

constexpr int kText = PIFrameModel::kEditFramePropertyText;
constexpr int kInteger = PIFrameModel::kEditFramePropertyInteger;
constexpr int kBoolean = PIFrameModel::kEditFramePropertyBoolean;

// A property needs a row here as well as a case in Apply. Without the row its edit is still
// written, but the transaction keeps the undefined edit type.
const FramePropertyRow kFrameProperties[] = {
    {kFramePropName, kText, nullptr},
    {kFramePropLabelType, kText, kLabelTypeNames},
    {kFramePropTweenType, kText, frame_tweenTypeStringArray},
    {kFramePropTweenEasing, kInteger, nullptr},
    {kFramePropScale, kBoolean, nullptr},
    {kFramePropRotate, kText, frame_rotateTypeStringArray},
    {kFramePropRotateTimes, kInteger, nullptr},
    {kFramePropOrientToPath, kBoolean, nullptr},
    {kFramePropSync, kBoolean, nullptr},
    {kFramePropSnap, kBoolean, nullptr},
    {kFramePropBlend, kText, frame_shapeTweenBlendStringArray},
    {kFramePropSoundName, kText, nullptr},
    {kFramePropSoundEffect, kText, frame_soundEffectStringArray},
    {kFramePropSoundSync, kText, frame_soundSyncModeStringArray},
    {kFramePropSoundLoopMode, kText, frame_soundLoopModeStringArray},
    {kFramePropSoundLoop, kInteger, nullptr},
};

const FramePropertyRow* FramePropertyRowOf(int id)
{
    for (const FramePropertyRow& row : kFrameProperties)
        if (row.id == id)
            return &row;
    return nullptr;
}

CString FrameIndexToString(const char16_t* const* table, int index)
{
    if (!table || index < 0)
        return {};
    // Walking to the null end marker keeps an index past the table from being read: in a table of
    // three names, index 3 gives an empty string.
    for (int i = 0; table[i]; ++i)
        if (i == index)
            return CString(table[i]);
    return {};
}

CPicLayer* FrameLayerBelow(CPicLayer* layer)
{
    // Layers are siblings, and the previous sibling is taken as the one below. Null comes back at
    // the end of the list or when that sibling is not a layer, which ends the walk in
    // ForEachSelectedFrame.
    CPicObj* below = layer ? layer->GetPrev() : nullptr;
    return below ? below->GetCPicLayerPtr() : nullptr;
}

CPicFrame* FrameAfter(CPicFrame* frame)
{
    // Siblings that are not frames are passed over, so null means that no later frame exists on
    // the layer.
    for (CPicObj* next = frame ? frame->GetNext() : nullptr; next; next = next->GetNext())
        if (CPicFrame* f = next->GetCPicFramePtr())
            return f;
    return nullptr;
}

int FrameLabelTypeOf(const CPicFrame* frame)
{
    // The comment test comes first, so a comment frame that is also a bookmark counts as a
    // comment. The results are 1 for a comment, 2 for an anchor and 0 for a plain name.
    if (frame->GetLabelType() == CPicFrame::kLabelComment)
        return 1;
    return frame->IsBookmark() ? 2 : 0;
}

int FrameRotationKindOf(const CPicFrame* frame)
{
    // Without the rotate bit the stored direction is ignored and the kind is 0. Otherwise the kind
    // is the direction plus one: 0, 1 and 2 become 1, 2 and 3. PutSettingsToFrame does the
    // reverse.
    if (!(frame->GetKeyMode() & CPicFrame::kRotate))
        return 0;
    switch (frame->GetRotateKind()) {
    case 2: return 3;
    case 1: return 2;
    default: return 1;
    }
}

void FrameSetKeyBit(int32_t& word, int32_t bit, bool on)
{
    word = on ? (word | bit) : (word & ~bit);
}

std::u16string FrameModelText(const char* key) { return LoadLocalizedText(key); }

} // namespace

CString FrameValueName(int property, int index)
{
    const FramePropertyRow* row = FramePropertyRowOf(property);
    // Empty for an unknown property, for one without a value table and for an index outside the
    // table.
    return row ? FrameIndexToString(row->values, index) : CString();
}

// Visits each frame object that overlaps the selected ranges, layer by layer downwards and from
// left to right. A frame spanning several timeline positions is visited once per selection item.
// Without a view or a selection list, visit is not called.
void ForEachSelectedFrame(CSketchView* view, const std::function<void(CPicFrame*)>& visit)
{
    CFrameSelectionList* list = view ? view->GetFrameSelectionList() : nullptr;
    if (!list)
        return;
    CFrameSelectionIter iter(*list);
    while (CFrameSelection* item = iter.GetNext()) {
        const int first = item->firstFrame;
        // The last position is inclusive: first 5 with a count of 3 ends at 7. A count below 1 is
        // treated as 1.
        const int last = first + std::max(item->frameCount, 1) - 1;
        CPicLayer* layer = item->layer;
        for (int row = 0; row < std::max(item->layerCount, 1) && layer; ++row, layer = FrameLayerBelow(layer)) {
            CPicFrame* frame = layer->FindFrame(first);
            // A layer that has no frame at the first position is skipped, and the walk goes on
            // with the layer below.
            if (!frame)
                continue;
            // The frame found may begin before the selection. If it starts at 4 and lasts 4
            // positions, start moves from 4 to 8, which ends the loop for a range of 5 to 7.
            int start = frame->FrameNum();
            while (frame && start <= last) {
                // At least 1, so that start advances on each pass.
                const int duration = std::max(frame->GetDuration(), 1);
                // The next frame is fetched before visit runs, so the walk does not depend on the
                // current frame's links afterwards.
                CPicFrame* next = FrameAfter(frame);
                visit(frame);
                start += duration;
                frame = next;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Reading

void PIFrameModel::UpdateModel()
{
    // Must run first, because it picks the referenceFrame that GetSettingsFromSelection reads.
    // Without a manager or a view the reference and the flags are cleared but the values keep
    // their last state.
    CalcMixedStates();
    if (GetManager() && GetSketchView())
        GetSettingsFromSelection();
}

void PIFrameModel::CalcMixedStates()
{
    // Cleared before the early return, so that no pointer from an earlier selection remains when
    // the view is gone.
    referenceFrame = nullptr;
    labelMixed = tweenTypeMixed = blendMixed = rotationKindMixed = rotationCountMixed = orientMixed = easeMixed =
        scaleMixed = snapMixed = syncMixed = false;
    soundMixed = effectMixed = loopCountMixed = syncModeMixed = labelTypeMixed = false;
    CSketchView* view = GetManager() ? GetSketchView() : nullptr;
    if (!view)
        return;
    CPicFrame* previous = nullptr;
    // Comparing neighbours is enough: if any two frames of the selection differ in a property,
    // some adjacent pair on the way between them differs too.
    ForEachSelectedFrame(view, [&](CPicFrame* frame) {
        CalcMixedStatesForFrame(frame, previous);
        previous = frame;
    });
}

void PIFrameModel::CalcMixedStatesForFrame(CPicFrame* frame, CPicFrame* previous)
{
    if (!frame)
        return;
    if (!referenceFrame) {
        referenceFrame = frame;
        // A custom ease on the reference frame counts as mixed, which stops PutSettingsToFrame
        // from writing a single acceleration over it.
        easeMixed = frame->HasCustomEase();
    }
    if (!previous)
        return;
    const uint16_t a = frame->GetSoundID(), b = previous->GetSoundID();
    // A sound on one side only, two different non-zero IDs or two different sound objects each
    // make the property mixed.
    if ((a == 0) != (b == 0) || (a != 0 && b != 0 && a != b) || frame->GetSound() != previous->GetSound())
        soundMixed = true;
    if (frame->GetSoundLoops() != previous->GetSoundLoops())
        loopCountMixed = true;
    if (frame->GetSoundSyncMode() != previous->GetSoundSyncMode())
        syncModeMixed = true;
    if (frame->GetSoundEffect() != previous->GetSoundEffect())
        effectMixed = true;
    // The label's stored type is compared along with its text, so equal texts of different types
    // are mixed as well.
    if (frame->GetLabelType() != previous->GetLabelType() || frame->GetLabel().Str() != previous->GetLabel().Str())
        labelMixed = true;
    if (FrameLabelTypeOf(frame) != FrameLabelTypeOf(previous))
        labelTypeMixed = true;
    if (frame->GetMorphType() != previous->GetMorphType())
        blendMixed = true;
    if (FrameRotationKindOf(frame) != FrameRotationKindOf(previous))
        rotationKindMixed = true;
    if (frame->GetRotateTimes() != previous->GetRotateTimes())
        rotationCountMixed = true;
    if (frame->GetAcceleration() != previous->GetAcceleration())
        easeMixed = true;
    // XOR leaves just the bits in which the two frames differ, so one value answers all the key
    // mode tests below.
    const int32_t differ = frame->GetKeyMode() ^ previous->GetKeyMode();
    if (differ & CPicFrame::kOrientToPath)
        orientMixed = true;
    if (differ & CPicFrame::kScale)
        scaleMixed = true;
    if (differ & CPicFrame::kSyncSymbols)
        syncMixed = true;
    if (differ & CPicFrame::kSnapToGuide)
        snapMixed = true;
    // The low byte of the key mode holds the tween type.
    if (differ & 0xFF)
        tweenTypeMixed = true;
}

void PIFrameModel::GetSettingsFromSelection()
{
    CPicFrame* frame = referenceFrame;
    if (!frame) {
        SetDefaultInfo();
        return;
    }
    CMediaSound* sound = frame->GetSound();
    if (!sound) {
        soundName = CString(FrameModelText(kNoSoundKey));
        soundInfo = CString(FrameModelText(kNoSoundSelectedKey));
    } else {
        soundName = sound->GetLabel();
        // The format is asked for only when the sound is loaded; otherwise a fixed message takes
        // its place.
        if (!sound->Loaded())
            soundInfo = CString(FrameModelText(kSoundNotLoadedKey));
        else
            sound->GetSourceFileFormat(soundInfo);
    }
    labelType = FrameLabelTypeOf(frame);
    loopCount = frame->GetSoundLoops();
    // The mode is derived from the count and not stored separately: the special count kLoopForever
    // gives 1, any other count 0.
    loopMode = loopCount == kLoopForever ? 1 : 0;
    syncMode = frame->GetSoundSyncMode();
    // The effect shown is worked out from the envelope, not taken from the frame's stored effect
    // number.
    effect = sound ? CalcEnvelope(frame) : 0;
    frame->GetTypePrefixedLabel(label);
    // Read as a signed byte, so a low byte of 0xCE means -50. The ease shown has the opposite
    // sign, here 50.
    acceleration = static_cast<int8_t>(frame->GetAcceleration());
    ease = -acceleration;
    blend = frame->GetMorphType();
    const int32_t keyMode = frame->GetKeyMode();
    orientToPath = (keyMode & CPicFrame::kOrientToPath) != 0;
    scale = (keyMode & CPicFrame::kScale) != 0;
    sync = (keyMode & CPicFrame::kSyncSymbols) != 0;
    snap = (keyMode & CPicFrame::kSnapToGuide) != 0;
    tweenType = keyMode & 0xFF;
    anchor = frame->IsBookmark();
    rotationKind = FrameRotationKindOf(frame);
    rotationCount = frame->GetRotateTimes();
    // Runs only with a reference frame, and walks the whole selection again.
    PreflightTweenability();
}

// Values for an empty selection. They are for display only: with referenceFrame null,
// PutSettingsToSelection returns before writing.
void PIFrameModel::SetDefaultInfo()
{
    referenceFrame = nullptr;
    label = CString();
    acceleration = ease = 0;
    blend = 0;
    scale = sync = snap = orientToPath = anchor = false;
    tweenType = 0;
    rotationKind = rotationCount = 0;
    soundName = CString(FrameModelText(kNoSoundKey));
    soundInfo = CString(FrameModelText(kNoSoundSelectedKey));
    effect = 0;
    // The sync mode is the one default that comes from the user's preferences; 0 is used if
    // nothing is stored.
    syncMode = kestoprocore::KSPreferences::GetProfileInt(u"Settings", u"SoundSync", 0);
    loopCount = 1;
    loopMode = 0;
    labelType = 0;
}

void PIFrameModel::PreflightTweenability()
{
    // Both start true and can only be cleared, so a single unsuitable frame decides for the whole
    // selection.
    shapeTweenable = motionTweenable = true;
    ForEachSelectedFrame(GetManager() ? GetSketchView() : nullptr, [&](CPicFrame* frame) {
        // A tween needs a frame to end on, so the last frame of a layer clears both flags.
        CPicFrame* next = FrameAfter(frame);
        if (!frame->CanShapeTween() || !next || !next->CanShapeTween())
            shapeTweenable = false;
        if (!frame->CanMotionTween() || !next || !next->CanMotionTween())
            motionTweenable = false;
    });
}

int PIFrameModel::CalcEnvelope(CPicFrame* frame)
{
    // Shown only: a frame's stored effect changes in an undoable edit, never
    // while the panel reads it.
    if (!frame)
        return 0;
    CMediaSound* sound = frame->GetSound();
    SoundEnvelope* envelope = frame->GetSoundEnvelope();
    if (!sound || !envelope)
        return 0;
    // An envelope without points plays at full volume: no effect.
    if (envelope->Count() == 0)
        return 0;
    // Only this local copy is adjusted. The special whole-sound value, a negative point and one
    // past the end all become the sound's length: with a length of 88200, 100000 turns into 88200
    // while 44100 stays.
    int64_t out44 = frame->GetSoundOutPoint44();
    const int64_t whole = static_cast<int64_t>(sound->sound.GetDuration44());
    if (out44 == CSoundFrameData::kWholeSound || out44 < 0 || out44 > whole)
        out44 = whole;
    SndEnvelopeModel model({0, 0, 600, 320});
    // The sound and the out point are given to the model before it is asked to match the envelope
    // to an effect.
    model.SetSound(&sound->sound, &sound->cacheSound);
    model.soundOut = static_cast<int>(out44);
    return model.GetEffectFromEnvelope(*envelope);
}

// ---------------------------------------------------------------------------
// Writing

bool PIFrameModel::Apply()
{
    // Without a page there is nothing to record a transaction on, so nothing is written. The
    // result is true here too.
    CSketchView* view = GetManager() ? GetSketchView() : nullptr;
    CDocumentPage* page = view ? view->GetPage() : nullptr;
    if (!page)
        return true;
    TransactionDescriptor descriptor(kEditUndefined);
    // pendingChange only decides how the transaction is described. With -1 the edit type stays
    // undefined, but the fields are written all the same.
    if (pendingChange != -1 && GetDocument()) {
        CString name;
        const FramePropertyRow* row = FramePropertyRowOf(pendingChange);
        if (row && frame_getPropertyName(pendingChange, name)) {
            descriptor.SetType(row->editType);
            switch (pendingChange) {
            case kFramePropName: descriptor.SetArguments(2, name, label); break;
            case kFramePropLabelType: descriptor.SetArguments(2, name, FrameValueName(row->id, labelType + 1)); break;
            case kFramePropTweenType: descriptor.SetArguments(2, name, FrameValueName(row->id, tweenType)); break;
            case kFramePropTweenEasing: descriptor.SetArguments(2, name, ease); break;
            case kFramePropScale: descriptor.SetArguments(2, name, scale); break;
            case kFramePropRotate: descriptor.SetArguments(2, name, FrameValueName(row->id, rotationKind)); break;
            case kFramePropRotateTimes: descriptor.SetArguments(2, name, rotationCount); break;
            case kFramePropOrientToPath: descriptor.SetArguments(2, name, orientToPath); break;
            case kFramePropSync: descriptor.SetArguments(2, name, sync); break;
            case kFramePropSnap: descriptor.SetArguments(2, name, snap); break;
            case kFramePropBlend: descriptor.SetArguments(2, name, FrameValueName(row->id, blend)); break;
            case kFramePropSoundName: descriptor.SetArguments(2, name, soundName); break;
            case kFramePropSoundEffect: descriptor.SetArguments(2, name, FrameValueName(row->id, effect)); break;
            case kFramePropSoundSync: descriptor.SetArguments(2, name, FrameValueName(row->id, syncMode)); break;
            case kFramePropSoundLoopMode: descriptor.SetArguments(2, name, FrameValueName(row->id, loopMode)); break;
            case kFramePropSoundLoop: descriptor.SetArguments(2, name, loopCount); break;
            default: descriptor.SetType(kEditUndefined); break;
            }
        }
        // Reset so that a later Apply without a named property is not described as this one.
        pendingChange = -1;
    }
    TransactionBlock block(page);
    block.BeginTransaction(CDocumentPage::kTransEdit, descriptor);
    try {
        // Any exception from the writes rolls back the frames already changed, so the selection is
        // not left half edited. A CException ends here, whether thrown as a pointer or as an
        // object; anything else is passed on to the caller.
        PutSettingsToSelection();
        block.EndTransaction();
    } catch (CException* e) {
        // Rolled back and closed; the handler never sees it.
        block.AbortTransaction(e);
    } catch (CException& e) {
        block.AbortTransaction(&e);
    } catch (...) {
        block.AbortTransaction(nullptr);
        throw;
    }
    return true;
}

void PIFrameModel::PutSettingsToSelection()
{
    // UpdateModel sets the reference. Without it the fields do not come from a frame and must not
    // be written to one.
    if (!referenceFrame)
        return;
    ForEachSelectedFrame(GetManager() ? GetSketchView() : nullptr, [&](CPicFrame* frame) { PutSettingsToFrame(frame); });
}

void PIFrameModel::PutSettingsToFrame(CPicFrame* frame)
{
    if (!frame)
        return;
    // The sound is looked up by its label. A name that matches none gives null, which takes the
    // sound off a frame that had one.
    CMediaSound* sound = CMediaSound::FindSound(GetDocument(), soundName.Str().c_str());
    // Keeps the sound alive while the frames' references change; Release at the end balances it.
    if (sound)
        sound->AddRef();
    // With mixed sounds each frame keeps its own, whatever soundName holds.
    const bool soundDiffers = !soundMixed && sound != frame->GetSound();
    if ((!loopCountMixed && loopCount != frame->GetSoundLoops()) ||
        (!syncModeMixed && syncMode != frame->GetSoundSyncMode()) ||
        (!effectMixed && effect != frame->GetSoundEffect()) || soundDiffers) {
        // Set before the effect, so that a preset envelope below is built for the frame's new
        // sound and not the old one.
        if (soundDiffers)
            frame->SetSound(sound);
        if (!loopCountMixed)
            frame->SetSoundLoops(loopCount);
        if (!syncModeMixed)
            frame->SetSoundSyncMode(syncMode);
        if (!effectMixed && effect != frame->GetSoundEffect()) {
            frame->SetSoundEffect(effect);
            // A preset effect is its envelope; a custom one keeps the
            // frame's own.
            CMediaSound* played = frame->GetSound();
            if (played && effect >= SndEnvelopeModel::kNone && effect < SndEnvelopeModel::kCustom) {
                SndEnvelopeModel model({0, 0, 600, 320});
                model.SetSound(&played->sound, &played->cacheSound);
                // The in and out points shape the preset, so they are passed before the envelope
                // is requested.
                model.SetInOut(frame->GetSoundInPoint44(), frame->GetSoundOutPoint44());
                SoundEnvelope envelope;
                model.GetEnvelopeFromEffect(effect, &envelope);
                frame->SetSoundEnvelope(envelope);
            }
        }
    }
    if (!labelMixed)
        frame->SetTypePrefixedLabel(label);
    if (!easeMixed)
        frame->SetAcceleration(acceleration);
    if (!blendMixed)
        frame->SetMorphType(blend);
    // The bits are collected in a local copy and stored once. A mixed property leaves its bits as
    // this frame had them.
    int32_t keyMode = frame->GetKeyMode();
    // Only the low byte is replaced: 0x1201 with tween type 2 becomes 0x1202.
    if (!tweenTypeMixed)
        keyMode = (keyMode & ~0xFF) | (tweenType & 0xFF);
    if (!orientMixed)
        FrameSetKeyBit(keyMode, CPicFrame::kOrientToPath, orientToPath);
    if (!scaleMixed)
        FrameSetKeyBit(keyMode, CPicFrame::kScale, scale);
    // The rotate bit follows from the kind, so that FrameRotationKindOf reads the same kind back.
    if (!rotationKindMixed)
        FrameSetKeyBit(keyMode, CPicFrame::kRotate, rotationKind != 0);
    if (!syncMixed)
        FrameSetKeyBit(keyMode, CPicFrame::kSyncSymbols, sync);
    if (!snapMixed)
        FrameSetKeyBit(keyMode, CPicFrame::kSnapToGuide, snap);
    frame->SetKeyMode(keyMode);
    // Kind and count are mixed independently. If only the kind differs across the selection, each
    // frame keeps its direction and still receives the common count.
    int count = rotationCountMixed ? frame->GetRotateTimes() : rotationCount;
    int direction = frame->GetRotateKind();
    if (!rotationKindMixed) {
        switch (rotationKind) {
        case 3: direction = 2; break;
        case 2: direction = 1; break;
        case 1: direction = 0; break;
        // Kind 0 means no rotation and also drops the count, even a mixed one.
        default:
            direction = 0;
            count = 0;
            break;
        }
    }
    // The count is limited to 16 bits: -1 becomes 0 and 70000 becomes 65535.
    frame->SetRotation(direction, std::clamp(count, 0, 0xFFFF));
    if (!labelTypeMixed)
        frame->SetBookmark(anchor);
    if (sound)
        sound->Release();
}

// ---------------------------------------------------------------------------
// Labels and the tween warning

bool PIFrameModel::AnchorAllowed() const
{
    CSketchView* view = GetManager() ? GetSketchView() : nullptr;
    CDocumentPage* page = view ? view->GetPage() : nullptr;
    // An anchor needs a page whose symbol type is 0 and a label that is not empty.
    return page && page->GetSymbolType() == 0 && !label.IsEmpty();
}

void PIFrameModel::OnLabelTextChange(const CString& text)
{
    // Typing a label gives the selection one common text, so it is no longer mixed and will be
    // written to each selected frame.
    label = text;
    labelMixed = false;
    if (text.GetLength() >= 2 && text.Str().starts_with(u"//")) {
        labelType = 1;
        label = text.Mid(2);
    } else if (labelType != 2) {
        labelType = 0;
    }
    if (!AnchorAllowed()) {
        if (labelType == 2)
            labelType = 0;
        if (label.IsEmpty()) {
            labelType = 0;
            anchor = false;
        }
    }
    // With labelType at -1 the call below cannot see an unchanged type and return early, so the
    // anchor flag and the prefix are always worked out afresh.
    const int wanted = labelType;
    labelType = -1;
    OnChangeLabelMode(wanted);
    // OnChangeLabelMode has already applied the change of type, so this second Apply is described
    // as a change of name.
    pendingChange = kFramePropName;
    Apply();
}

void PIFrameModel::OnChangeLabelMode(int newType)
{
    // Cleared before the early return, so choosing the type already shown still makes it the
    // common one; it reaches the frames with the next Apply.
    labelTypeMixed = false;
    const int old = labelType;
    labelType = newType;
    if (old == newType)
        return;
    anchor = newType == 2;
    if (newType == 1)
        label = CString(u"//" + label.Str());
    // Leaving the comment type removes the prefix it had added: "//intro" becomes "intro". Changes
    // between a name and an anchor leave the text as it is.
    if (old == 1 && newType != 1 && label.GetLength() >= 2 && label.Str().starts_with(u"//"))
        label = label.Mid(2);
    pendingChange = kFramePropLabelType;
    Apply();
}

void PIFrameModel::OnWarnClick()
{
    // Tween type 1 is motion and 2 is shape; for other types no message appears.
    if (tweenType == 1)
        SketchUtilities::DisplayMessageBox("$$$/IDS_TWEEN_WARN_MOTION=Motion tweening will not occur on layers with "
                                           "ungrouped shapes or on layers with more than one group or symbol.",
                                           0, false);
    else if (tweenType == 2)
        SketchUtilities::DisplayMessageBox("$$$/IDS_TWEEN_WARN_SHAPE=Shape tweening will not occur on layers "
                                           "containing symbols or grouped objects.",
                                           0, false);
}

// The stored pointer may outlive its frame, so it is compared with the frames now selected and not
// dereferenced. Null means the reference is no longer part of the selection.
CPicFrame* PIFrameModel::FindReferenceFrame() const
{
    if (!referenceFrame)
        return nullptr;
    CPicFrame* found = nullptr;
    ForEachSelectedFrame(GetManager() ? GetSketchView() : nullptr, [&](CPicFrame* frame) {
        if (frame == referenceFrame)
            found = frame;
    });
    return found;
}

} // namespace tarvel
