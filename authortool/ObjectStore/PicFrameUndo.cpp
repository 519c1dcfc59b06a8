// The keyframe's undo records: a snapshot of its settings (duration, key
// mode, script, sound, label, tween settings, eases, motion description) and
// copies of its shape hints.
#include <algorithm>

#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/MorphHint.h"
#include "mivrel/Collections.h"

// Call this before changing the frame. The first call in a step records the whole frame and later
// calls return early while m_undoSaved is set, so the record holds the state from before the first
// change. The early return neither adds nor deletes an item that was passed in.
void CPicFrame::SaveUndo(CPicFrameUndoItem* item)
{
    if (m_undoSaved || !CUndoTransaction::theUndo || CUndoTransaction::m_undoDisabled)
        return;
    CUndoTransaction::theUndo->AddItem(item ? item : new CPicFrameUndoItem(this));
    m_undoId = CUndoTransaction::theUndoId;
    m_undoSaved = true;
}

// Takes a snapshot without adding it to a transaction, so a caller can capture the state first, go
// on changing the frame, and hand the earlier snapshot to SaveUndo afterwards.
CPicFrameUndoItem* CPicFrame::GetUndoItem()
{
    return new CPicFrameUndoItem(this);
}

void CPicFrame::FreeUndoItem(CPicFrameUndoItem*& item)
{
    delete item;
    item = nullptr;
}

// Unlike SaveUndo, this has no once-per-step mark: a further call in the same step adds a further
// copy of the hints.
void CPicFrame::SaveHintUndo()
{
    if (CUndoTransaction::theUndo && !CUndoTransaction::m_undoDisabled)
        CUndoTransaction::theUndo->AddItem(new CHintsUndoItem(this));
}

CPicFrameUndoItem::CPicFrameUndoItem(CPicFrame* frame)
    : m_frame(frame), m_duration(frame->m_duration), m_acceleration(frame->m_acceleration),
      m_morphType(frame->m_morphType), m_keyMode(frame->m_keyMode),
      m_actionText(frame->m_actions.GetActionText()), m_label(frame->m_label), m_labelType(frame->m_labelType),
      m_bookmark(frame->m_bookmark), m_rotateKind(frame->m_rotateKind), m_rotateTimes(frame->m_rotateTimes),
      m_useSingleEaseCurve(frame->m_useSingleEaseCurve), m_hasCustomEase(frame->m_hasCustomEase),
      m_motionXml(frame->IsMotionObject() ? frame->GetMotionObjectXML() : CString()), m_motionFlags(frame->m_motionFlags),
      m_tweenInstanceName(frame->m_tweenInstanceName)
{
    // Comparing and restoring read the sound id and the settings of this copy, not its sound
    // pointer; the sound itself is looked up again by id.
    if (frame->m_soundData)
        m_sound = std::make_unique<CSoundFrameData>(CSoundFrameData::SnapshotOf(*frame->m_soundData));
    // The curves are kept whether or not the frame uses them now: a script
    // may set them before it turns the custom ease on.
    if (frame->m_easeArray) {
        m_eases = *frame->m_easeArray;
        m_easesCaptured = true;
    }
}

// Sound data without a sound item counts as no sound on the frame's side, so a frame that was
// saved without sound data doesn't differ from one holding an empty record.
bool CPicFrameUndoItem::SoundDiffers() const
{
    const CSoundFrameData* now = m_frame->m_soundData.get();
    const bool nowHasItem = now && now->m_sound;
    if (!m_sound)
        return nowHasItem;
    if (!nowHasItem)
        return true;
    const CSoundFrameData& was = *m_sound;
    if (was.m_soundId != now->m_soundId || was.m_envelope.nPoints != now->m_envelope.nPoints ||
        was.m_loops != now->m_loops || was.m_syncMode != now->m_syncMode || was.m_effect != now->m_effect ||
        was.m_inPoint44 != now->m_inPoint44 || was.m_outPoint44 != now->m_outPoint44)
        return true;
    // The counts are equal by now, so one clamp serves both arrays and keeps a damaged count from
    // reading past the points. With nPoints 2, points 0 and 1 are compared.
    const int count = std::clamp(was.m_envelope.nPoints, 0, int{SoundEnvelope::kMaxPoints});
    for (int i = 0; i < count; ++i)
        if (!(was.m_envelope.points[i] == now->m_envelope.points[i]))
            return true;
    return false;
}

bool CPicFrameUndoItem::EasesDiffer() const
{
    if (m_hasCustomEase != m_frame->m_hasCustomEase || m_useSingleEaseCurve != m_frame->m_useSingleEaseCurve)
        return true;
    if (m_easesCaptured && m_frame->m_easeArray)
        return !(m_eases == *m_frame->m_easeArray);
    return false;
}

void CPicFrameUndoItem::RestoreSound()
{
    CPicFrame* f = m_frame;
    if (!m_sound) {
        if (f->m_soundData && f->m_soundData->m_sound)
            f->ReleaseSoundData();
        return;
    }
    CSoundFrameData& data = f->SoundData();
    // With the same id and a live item the lookup is skipped and the reference count stays as it
    // is. Otherwise the held reference is released before the pointer is replaced, and the sound
    // that is found gets a new one. If the document no longer has the sound, the frame keeps the
    // id with a null item.
    if (data.m_soundId != m_sound->m_soundId || !data.m_sound) {
        data.m_soundId = m_sound->m_soundId;
        if (data.m_sound)
            data.m_sound->Release();
        data.m_sound = nullptr;
        if (CDocumentModel* doc = f->OwnerModel()) {
            if (CMediaSound* sound = CMediaSound::FindSound(doc, m_sound->m_soundId)) {
                data.m_sound = sound;
                sound->AddRef();
            }
        }
    }
    data.m_envelope = m_sound->m_envelope;
    data.m_loops = m_sound->m_loops;
    data.m_syncMode = m_sound->m_syncMode;
    data.m_effect = m_sound->m_effect;
    data.m_inPoint44 = m_sound->m_inPoint44;
    data.m_outPoint44 = m_sound->m_outPoint44;
}

void CPicFrameUndoItem::Apply()
{
    CPicFrame* f = m_frame;
    // Records the present state for redo, so it has to run before the first setter below.
    f->SaveUndo();

    f->SetDuration(m_duration, false);
    if (m_morphType != f->m_morphType)
        f->SetMorphType(m_morphType);
    f->SetKeyMode(m_keyMode);
    // An editor showing the script shows the restored one.
    f->m_actions.ReplaceActionText(m_actionText);

    const bool labelDiffers = m_label != f->m_label || m_labelType != f->m_labelType;
    // The comparisons need the frame's present values, so they come before RestoreSound and
    // SetLabel overwrite them. One difference is enough to run the whole group.
    if (SoundDiffers() || labelDiffers || EasesDiffer()) {
        f->CPicObj::Invalidate(CPicObj::kInvalidateSelf);
        f->InvalidateBetween();
        f->InvalidateFlag(2);
        RestoreSound();
        f->SetLabel(m_label, m_labelType);
    }

    f->SetRotation(m_rotateKind, m_rotateTimes);
    f->SetBookmark(m_bookmark);
    f->SetAcceleration(m_acceleration);
    // If the setter leaves a value other than the saved one, the field is written directly, so
    // that the snapshot wins.
    if (m_acceleration != f->m_acceleration)
        f->m_acceleration = m_acceleration;
    f->m_hasCustomEase = m_hasCustomEase;
    f->m_useSingleEaseCurve = m_useSingleEaseCurve;
    // The span type is asked after the morph type and key mode are back, so the test sees the
    // restored kind of frame and not the one being undone.
    if (m_easesCaptured && f->m_easeArray && f->GetSpanType() == CPicFrame::kClassicTween) {
        *f->m_easeArray = m_eases;
        for (CustomEase& curve : *f->m_easeArray)
            if (curve.IsDefaultEase())
                curve.Reset();
    }

    // The motion is kept as its description: restoring it restores the
    // motion.
    bool motionChanged = false;
    if (m_motionFlags != f->m_motionFlags) {
        f->m_motionFlags = m_motionFlags;
        motionChanged = true;
    }
    f->m_tweenInstanceName = m_tweenInstanceName;
    // This also runs when the saved description is empty but the frame now has a motion: the empty
    // text then stands for a frame without one.
    if (!m_motionXml.IsEmpty() || f->IsMotionObject()) {
        // Taken before ApplyUndoMotionXml, which may change the description being compared.
        const bool differs = m_motionXml != f->GetMotionObjectXML();
        bool applied = false, propertiesChanged = false, createdOrRemoved = false;
        f->ApplyUndoMotionXml(m_motionXml.GetString(), applied, propertiesChanged, createdOrRemoved);
        if (differs || createdOrRemoved) {
            f->m_motionXml = m_motionXml;
            motionChanged = true;
        }
    }
    if (motionChanged) {
        f->CPicObj::Invalidate(CPicObj::kInvalidateSelf);
        f->InvalidateFlag(2);
        f->InvalidateBetween();
    }
    if (CPicLayer* layer = f->Layer()) {
        layer->FrameChanged();
        layer->InvalFrames();
    }
}

CHintsUndoItem::CHintsUndoItem(CPicFrame* frame) : m_frame(frame)
{
    if (CObList* hints = frame->GetHints())
        for (POSITION pos = hints->GetHeadPosition(); pos;) {
            const auto* hint = static_cast<CMorphHintItem*>(hints->GetNext(pos));
            // The item owns deep copies, so later edits of the frame's hints don't reach them. The
            // two fields below are set by hand and thus don't depend on what the constructor takes
            // over.
            auto* saved = new CMorphHintItem(hint);
            saved->usable = hint->usable;
            saved->tag = hint->tag;
            m_hints.push_back(saved);
        }
}

CHintsUndoItem::~CHintsUndoItem()
{
    for (CMorphHintItem* hint : m_hints)
        delete hint;
}

void CHintsUndoItem::Apply()
{
    // Saves the present hints first, which makes the step redoable.
    m_frame->SaveHintUndo();
    // As many hints as were saved: the saved values go back into them, so
    // that whoever holds a hint (a drag moving the hints of its edges
    // through its trial steps) keeps a live one.
    CObList* hints = m_frame->GetHints();
    if (hints && static_cast<std::size_t>(hints->GetCount()) == m_hints.size()) {
        POSITION pos = hints->GetHeadPosition();
        for (const CMorphHintItem* saved : m_hints) {
            auto* hint = static_cast<CMorphHintItem*>(hints->GetNext(pos));
            hint->startPoint = saved->startPoint;
            hint->endPoint = saved->endPoint;
            hint->selected = saved->selected;
            hint->usable = saved->usable;
            hint->tag = saved->tag;
        }
        return;
    }
    // The counts differ, so the list is rebuilt. The frame gets fresh copies because the
    // destructor deletes the ones held here.
    m_frame->DeleteHints();
    for (CMorphHintItem* hint : m_hints) {
        auto* copy = new CMorphHintItem(hint);
        copy->usable = hint->usable;
        copy->tag = hint->tag;
        m_frame->AddHint(copy);
    }
}
