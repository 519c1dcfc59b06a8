// The keyframe's binary record, its sound settings, custom eases and shape
// hints.
//
// Record, after the shape's record (S the schema written):
//   schema u8; duration u16; key mode u16; acceleration u16 (signed);
//   sound id u16; envelope count u16 and count x (u32, u16, u16);
//   loops u16; sync u8; in point u32; out point u32; zoom u16;
//   label (string); actions; rotate kind i32; rotate times i32;
//   label type i32; morph shape (object, null); morph type i32;
//   hints (object list or null); spare string (empty); spare i32 (1);
//   sound effect i32; bookmark i32 (S >= 22); single ease i32 and custom
//   ease i32 (S >= 24) with, when custom ease is on, six curves of
//   (count i32, count x 6 f64); from S = 29 a motion tween span's
//   description (string), flags u32 and tween instance name, and a pose
//   span's matrices (count i32, then per array one matrix per frame).
//
// Reading trusts nothing: surplus envelope points are consumed and
// dropped, inverted or negative in and out points become the whole sound,
// counts read elements one at a time (a damaged count ends at the end of
// the data), and the hint list must consist of hints read with it.
#include "ObjectStore/PicFrame.h"

#include <algorithm>
#include <unordered_set>

#include "ObjectStore/ColorEffect.h"
#include "ObjectStore/GeometryArchive.h"
#include "ObjectStore/KsaVersion.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/MorphHint.h"
#include "ObjectStore/DocumentModel.h"
#include "Preferences/KSPreferences.h"
#include "Utility/MasterHandlers.h"
#include "playerengine/AuthorSound.h"
#include "mivrel/Archive.h"
#include "mivrel/Collections.h"
#include "mivrel/Exceptions.h"

namespace {

// Passed to both CKsaVersion::SchemaForStore and CKsaVersion::CheckSchema, so writing and reading
// work from the same set of frame schemas.
constexpr KsaSchemaTable kFrameSchemas = ksaschemas::kPicFrame;

// While a hint list is read: every object the archive makes is recorded
// here instead of being reported to the reader's own hook; anything but
// the list and hints ends the read.
struct HintListRead
{
    const CObject* list = nullptr;
    // Kept in the order of creation. The first entry is the list itself, which is why LoadHints
    // takes front() as the list and everything after it as hints.
    std::vector<CObject*> created;
    // The refused object. It never enters created, so DeleteCreated has to free it separately.
    CObject* foreign = nullptr;
};

// Runs for each object the archive makes during the hint list read, with the HintListRead as
// context. Throwing from here is what stops the read at the first object of another kind.
void NoteHintListObject(CObject* object, void* context)
{
    auto* read = static_cast<HintListRead*>(context);
    // A CObList is accepted only while nothing has been created yet, so a second list nested in
    // the first is refused like any other foreign object.
    const bool isList = read->created.empty() && object->IsKindOf(RUNTIME_CLASS(CObList));
    if (!isList && !object->IsKindOf(RUNTIME_CLASS(CMorphHintItem))) {
        // Must be noted before the throw, or DeleteCreated would have no way to reach the object.
        read->foreign = object;
        AfxThrowArchiveException(CArchiveException::badClass, nullptr);
    }
    read->created.push_back(object);
}

void DeleteCreated(HintListRead& read)
{
    // The list owns nothing; every hint is deleted on its own.
    for (CObject* object : read.created)
        delete object;
    delete read.foreign;
    read.created.clear();
    read.foreign = nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// Sound settings

CSoundFrameData::CSoundFrameData() : m_syncMode(PreferredSyncMode())
{
}

int CSoundFrameData::PreferredSyncMode()
{
    return kestoprocore::KSPreferences::GetProfileInt(u"Settings", u"SoundSync", 0);
}

// Leaves out the m_sound pointer and m_zoomLevel. The copy names its sound by m_soundId alone, so
// no reference is counted for it here.
CSoundFrameData CSoundFrameData::SnapshotOf(const CSoundFrameData& other)
{
    CSoundFrameData copy;
    copy.m_soundId = other.m_soundId;
    copy.m_envelope = other.m_envelope;
    copy.m_loops = other.m_loops;
    copy.m_syncMode = other.m_syncMode;
    copy.m_effect = other.m_effect;
    copy.m_inPoint44 = other.m_inPoint44;
    copy.m_outPoint44 = other.m_outPoint44;
    return copy;
}

// Creates the settings on first use. Setters that call this therefore leave a settings record
// behind even on a frame without a sound; code that must not do so tests m_soundData or HasSound()
// first.
CSoundFrameData& CPicFrame::SoundData()
{
    if (!m_soundData)
        m_soundData = std::make_unique<CSoundFrameData>();
    return *m_soundData;
}

// Gives back the reference taken by AttachSoundItem or SetSound, then drops all the sound settings
// with it.
void CPicFrame::ReleaseSoundData()
{
    if (m_soundData && m_soundData->m_sound)
        m_soundData->m_sound->Release();
    m_soundData.reset();
}

// The quiet way to set a sound, used while loading: it swaps the counted reference and the id but
// saves no undo state, invalidates nothing and keeps the sync mode. SetSound is the editing
// counterpart.
void CPicFrame::AttachSoundItem(CMediaSound* sound)
{
    CSoundFrameData& data = SoundData();
    if (data.m_sound == sound)
        return;
    if (data.m_sound)
        data.m_sound->Release();
    data.m_sound = sound;
    data.m_soundId = sound ? sound->mediaNumber : 0;
    if (sound)
        sound->AddRef();
}

// Modes 1 and 2 map to flags 1 and 2; modes 0 and 3, and anything out of range, give 0. Mode 3 is
// the stream mode, which CreateSound handles by shortening the out point instead.
int CPicFrame::SyncFlags() const
{
    static constexpr int kSyncTable[] = {0, 1, 2, 0};
    const int mode = GetSoundSyncMode();
    return mode >= 0 && mode < 4 ? kSyncTable[mode] : 0;
}

void CPicFrame::SetSound(CMediaSound* sound)
{
    if (IsMotionObject()) {
        SketchUtilities::DisplayMessageBox(
            "$$$/IDS_MOTIONOBJSPAN_WARN_SOUNDNOTSUPPORTED=Motion Object spans do not support sounds.", 0, false);
        return;
    }
    // Nothing to do when a null sound meets a frame without settings, or when the sound is already
    // the current one. Returning here avoids an empty undo step.
    if ((!sound && !m_soundData) || (m_soundData && m_soundData->m_sound == sound))
        return;
    // The undo state has to be saved before any field changes, so that it holds the old sound.
    SaveUndo();
    CPicObj::Invalidate(kInvalidateSelf);
    InvalidateBetween();
    InvalidateFlag(2);
    CSoundFrameData& data = SoundData();
    CMediaSound* old = data.m_sound;
    data.m_sound = sound;
    // A change of sound puts the sync mode back to the user's preference, while loops, effect,
    // envelope and in and out points carry over from the existing settings.
    data.m_syncMode = CSoundFrameData::PreferredSyncMode();
    data.m_soundId = sound ? sound->mediaNumber : 0;
    if (sound)
        sound->AddRef();
    RecalcEnvelope();
    if (sound)
        sound->BroadcastUsageChange();
    // The old sound is told of the change only after the frame has stopped pointing at it, and
    // released only after that call, since the release may free it.
    if (old) {
        old->BroadcastUsageChange();
        old->Release();
    }
    // Removing the sound discards the whole settings record, so the local reference data must not
    // be used after this.
    if (!data.m_sound)
        m_soundData.reset();
}

// Builds a playback channel from a copy of the settings. It is returned with one reference already
// added, which the caller has to release; null means there is no sound or it is not loaded.
CAuthorSoundChannel* CPicFrame::CreateSound() const
{
    if (!m_soundData || !m_soundData->m_sound || !m_soundData->m_sound->Loaded())
        return nullptr;
    const CSoundFrameData& data = *m_soundData;
    auto* channel = new CAuthorSoundChannel;
    channel->AddRef();
    channel->SetSound(data.m_sound->sound);
    channel->envelope = data.m_envelope;
    channel->inPoint44 = data.m_inPoint44;
    channel->outPoint44 = data.m_outPoint44;
    channel->loops = data.m_loops;
    channel->syncFlags = SyncFlags();
    // A stream sound plays no longer than its span.
    constexpr int kStream = 3;
    if (data.m_syncMode == kStream && OwnerPage()) {
        if (CDocumentModel* doc = OwnerModel(); doc && doc->GetFrameDelay44() > 0) {
            // Worked out in 64 bits because a long span overflows 32: 65535 frames at a delay of
            // 44100 come to 2890093500. With an in point of 1000, 10 frames and a delay of 2000,
            // the end is 21000.
            const int64_t end = int64_t{data.m_inPoint44} + int64_t{m_duration} * doc->GetFrameDelay44();
            // The span can only shorten the sound. An out point that already lies before the end
            // of the span is kept.
            if (end < channel->outPoint44)
                channel->outPoint44 = static_cast<int32_t>(end);
        }
    }
    return channel;
}

// An unchanged mode returns before SaveUndo, so setting the same value twice leaves one undo step.
// SetSoundLoops and SetSoundEffect follow the same pattern.
void CPicFrame::SetSoundSyncMode(int mode)
{
    CSoundFrameData& data = SoundData();
    if (data.m_syncMode == mode)
        return;
    SaveUndo();
    CPicObj::Invalidate(kInvalidateSelf);
    InvalidateBetween();
    InvalidateFlag(2);
    data.m_syncMode = mode;
}

void CPicFrame::SetSoundLoops(int loops)
{
    CSoundFrameData& data = SoundData();
    if (data.m_loops == loops)
        return;
    SaveUndo();
    CPicObj::Invalidate(kInvalidateSelf);
    InvalidateBetween();
    InvalidateFlag(2);
    data.m_loops = loops;
}

void CPicFrame::SetSoundEffect(int effect)
{
    CSoundFrameData& data = SoundData();
    if (data.m_effect == effect)
        return;
    SaveUndo();
    CPicObj::Invalidate(kInvalidateSelf);
    InvalidateBetween();
    InvalidateFlag(2);
    data.m_effect = effect;
    RecalcEnvelope();
}

// The point count is checked here because AppendSoundEnvelopePoint and StoreRecord use nPoints to
// index the fixed points array.
void CPicFrame::SetSoundEnvelope(const SoundEnvelope& envelope)
{
    if (!HasSound() || envelope.nPoints < 0 || envelope.nPoints > SoundEnvelope::kMaxPoints)
        return;
    // Called ahead of the assignment so that the undo state it saves still has the old envelope.
    RecalcEnvelope();
    m_soundData->m_envelope = envelope;
}

// Unlike the sync, loops and effect setters, this one and the out point and zoom setters save no
// undo state and invalidate nothing. Without a sound the value is dropped.
void CPicFrame::SetSoundInPoint44(int n)
{
    if (HasSound())
        m_soundData->m_inPoint44 = n;
}

void CPicFrame::SetSoundOutPoint44(int n)
{
    if (HasSound())
        m_soundData->m_outPoint44 = n;
}

void CPicFrame::SetSoundZoomLevel(int n)
{
    if (HasSound())
        m_soundData->m_zoomLevel = n;
}

// Calculates no points: it saves an undo state and marks the frame and its in-betweens as changed,
// leaving the envelope as it is.
void CPicFrame::RecalcEnvelope()
{
    if (!HasSound())
        return;
    SaveUndo();
    CPicObj::Invalidate(kInvalidateSelf);
    InvalidateBetween();
    InvalidateFlag(2);
}

// Returns false when there is no sound or the envelope is full, so a caller adding points in a
// loop can stop there.
bool CPicFrame::AppendSoundEnvelopePoint(const SoundEnvelopePoint& point)
{
    if (!HasSound())
        return false;
    SoundEnvelope& envelope = m_soundData->m_envelope;
    if (envelope.nPoints < 0 || envelope.nPoints >= SoundEnvelope::kMaxPoints)
        return false;
    envelope.points[envelope.nPoints++] = point;
    return true;
}

// ---------------------------------------------------------------------------
// Eases and hints

const CustomEase* CPicFrame::GetCustomEase(int slot) const
{
    // The pointer returned below leads into m_easeArray and goes stale when that array is
    // replaced, as LoadRecord does.
    if (!m_easeArray || slot < 0 || slot >= CustomEase::kTargetCount)
        return nullptr;
    return &(*m_easeArray)[static_cast<size_t>(slot)];
}

// Calling this again keeps the curves already there. SetCustomEase does not allocate by itself and
// returns false until this has been called.
void CPicFrame::AllocateCustomEaseArray()
{
    if (!m_easeArray)
        m_easeArray = std::make_unique<std::array<CustomEase, CustomEase::kTargetCount>>();
}

bool CPicFrame::GetCustomEase(unsigned target, CustomEase& out) const
{
    if (GetSpanType() != kClassicTween || !m_easeArray || target >= CustomEase::kTargetCount)
        return false;
    out = (*m_easeArray)[target];
    return true;
}

bool CPicFrame::SetCustomEase(unsigned target, const CustomEase& curve)
{
    if (GetSpanType() != kClassicTween || !m_easeArray || target >= CustomEase::kTargetCount)
        return false;
    CustomEase& slot = (*m_easeArray)[target];
    slot = curve;
    // A curve equal to the default is put back through Reset(), the same treatment LoadRecord
    // gives the curves it reads. m_hasCustomEase is not updated here; StoreRecord recomputes it
    // before writing.
    if (slot.IsDefaultEase())
        slot.Reset();
    return true;
}

// The flag can only come out true when m_easeArray exists, which lets StoreRecord dereference the
// array on the flag alone.
void CPicFrame::RecomputeHasCustomEase()
{
    m_hasCustomEase = m_easeArray && std::any_of(m_easeArray->begin(), m_easeArray->end(),
                                                 [](const CustomEase& c) { return !c.IsDefaultEase(); });
}

// The frame takes over the hint, since DeleteHints later deletes it. The same hint must not be
// added twice.
void CPicFrame::AddHint(CMorphHintItem* hint)
{
    if (!hint)
        return;
    if (!m_hints)
        m_hints = new CObList(10);
    m_hints->AddTail(hint);
}

// Deletes the hints but keeps the empty CObList, so a caller that replaces the list, such as
// LoadHints, must delete the list object as well.
void CPicFrame::DeleteHints()
{
    if (!m_hints)
        return;
    for (POSITION pos = m_hints->GetHeadPosition(); pos;)
        delete m_hints->GetNext(pos);
    m_hints->RemoveAll();
}

// ---------------------------------------------------------------------------
// Binary record

void CPicFrame::SerializeCString(CArchive& ar, int schema, CString& text)
{
    // The form of the string depends on the schema passed in, so it must be the schema of the
    // record being read or written.
    CKsaVersion::SerializeCString(ar, schema, text, kFrameSchemas, ksaschemas::kPicFrameUnicode);
}

void CPicFrame::Serialize(CArchive& ar)
{
    CPicShape::Serialize(ar);
    if (ar.IsStoring())
        StoreRecord(ar);
    else
        LoadRecord(ar);
}

void CPicFrame::StoreRecord(CArchive& ar)
{
    // Chosen for the version the archive is being saved for. The schema tests further down then
    // leave out the sections an older target does not have.
    const uint8_t schema = CKsaVersion::SchemaForStore(kFrameSchemas, ar);
    ar << schema << static_cast<uint16_t>(m_duration) << static_cast<uint16_t>(m_keyMode)
       << static_cast<int16_t>(m_acceleration);

    CSoundFrameData* sound = m_soundData.get();
    // The sound's media number can differ from the one noted when it was attached. The record
    // names the sound by this id alone, and LoadSound looks it up by it, so it is brought up to
    // date first.
    if (sound && sound->m_sound && sound->m_soundId != sound->m_sound->mediaNumber)
        sound->m_soundId = sound->m_sound->mediaNumber;
    if (sound) {
        const int count = std::clamp(sound->m_envelope.nPoints, 0, int{SoundEnvelope::kMaxPoints});
        ar << sound->m_soundId << static_cast<uint16_t>(count);
        for (int i = 0; i < count; ++i) {
            const SoundEnvelopePoint& p = sound->m_envelope.points[i];
            ar << p.mark44 << p.level0 << p.level1;
        }
        ar << static_cast<uint16_t>(sound->m_loops) << static_cast<uint8_t>(sound->m_syncMode)
           << static_cast<uint32_t>(sound->m_inPoint44) << static_cast<uint32_t>(sound->m_outPoint44)
           << static_cast<uint16_t>(sound->m_zoomLevel);
    } else {
        // Writes the same fields at the same widths as the branch above. The record has no mark
        // for a missing sound, so leaving out a field would shift everything after it.
        ar << uint16_t{0} << uint16_t{0} << uint16_t{1} << uint8_t{0} << uint32_t{0}
           << uint32_t{CSoundFrameData::kWholeSound} << uint16_t{0xFFFF};
    }

    SerializeCString(ar, schema, m_label);
    m_actions.SerializeActions(ar);
    ar << int32_t{m_rotateKind} << int32_t{m_rotateTimes} << int32_t{m_labelType};
    StoreMorphShape(ar);
    ar << int32_t{m_morphType};
    ar.WriteObject(m_hints);
    CString spare;
    SerializeCString(ar, schema, spare);
    ar << int32_t{1} << int32_t{sound ? sound->m_effect : 0};
    if (schema >= CKsaVersion::SchemaForVersion(kFrameSchemas, 6))
        ar << int32_t{m_bookmark ? 1 : 0};
    if (schema >= CKsaVersion::SchemaForVersion(kFrameSchemas, 8)) {
        // Done just before writing so that the flag in the record agrees with the curves that
        // follow it.
        RecomputeHasCustomEase();
        ar << int32_t{m_useSingleEaseCurve ? 1 : 0} << int32_t{m_hasCustomEase ? 1 : 0};
        if (m_hasCustomEase) {
            for (const CustomEase& curve : *m_easeArray) {
                ar << static_cast<int32_t>(curve.GetNumPoints());
                for (const EasePoint& p : curve.Points())
                    ar << p.inTangent.x << p.inTangent.y << p.anchor.x << p.anchor.y << p.outTangent.x
                       << p.outTangent.y;
            }
        }
    }
    if (schema >= CKsaVersion::SchemaForVersion(kFrameSchemas, 10)) {
        if (GetSpanType() == kMotionSpan) {
            CString motionXml = GetMotionObjectXML();
            SerializeCString(ar, schema, motionXml);
            ar << m_motionFlags << m_tweenInstanceName;
        } else if (GetSpanType() == kPose) {
            // Every array holds one matrix per frame of the span; a short
            // one is padded with its last matrix (or the identity), since a
            // reader cannot tell where a missing entry was.
            ar << static_cast<int32_t>(m_ikPoseMatrices.size());
            for (const std::vector<MATRIX>& array : m_ikPoseMatrices) {
                // Declared outside the frame loop so that it carries the last matrix forward. With
                // 4 frames, an array of A, B is written as A, B, B, B, and an empty one as four
                // identities. Matrices beyond the span are not written.
                MATRIX fill;
                MatrixIdentity(&fill);
                for (int i = 0; i < m_duration; ++i) {
                    if (static_cast<size_t>(i) < array.size())
                        fill = array[static_cast<size_t>(i)];
                    ar << fill;
                }
            }
        }
    }
}

// Each field is read whether or not the sound was found, and stored only if it was. Skipping a
// read would leave the archive in the wrong place for the label that follows.
void CPicFrame::LoadSound(CArchive& ar, uint8_t schema)
{
    if (schema >= 5) {
        uint16_t id = 0;
        ar >> id;
        CDocumentModel* doc = DocumentModelOf(ar);
        if (CMediaSound* sound = CMediaSound::FindSound(doc, id))
            AttachSoundItem(sound);
    }
    if (schema >= 6) {
        uint16_t count = 0;
        ar >> count;
        SoundEnvelope envelope;
        for (int i = 0; i < count; ++i) {
            SoundEnvelopePoint p;
            ar >> p.mark44 >> p.level0 >> p.level1;
            // At most eight points; the rest are consumed and dropped.
            if (i < SoundEnvelope::kMaxPoints)
                envelope.points[i] = p;
        }
        // A count of 10 consumes ten points, keeps the first eight and sets nPoints to 8.
        envelope.nPoints = std::min<int>(count, SoundEnvelope::kMaxPoints);
        if (HasSound())
            m_soundData->m_envelope = envelope;
    }
    if (schema >= 7) {
        uint16_t loops = 0;
        uint8_t sync = 0;
        uint32_t in = 0;
        uint32_t out = 0;
        ar >> loops >> sync >> in >> out;
        if (HasSound()) {
            CSoundFrameData& data = *m_soundData;
            data.m_loops = loops;
            data.m_syncMode = sync;
            data.m_inPoint44 = static_cast<int32_t>(in);
            data.m_outPoint44 = static_cast<int32_t>(out);
            // Stored values from 0x80000000 up turn negative in the casts and are caught here, as
            // is a pair such as in 500, out 200.
            if (data.m_outPoint44 < data.m_inPoint44 || data.m_inPoint44 < 0 || data.m_outPoint44 < 0) {
                data.m_inPoint44 = 0;
                data.m_outPoint44 = CSoundFrameData::kWholeSound;
            }
        }
    }
    if (schema >= 8) {
        uint16_t zoom = 0;
        ar >> zoom;
        if (HasSound())
            m_soundData->m_zoomLevel = zoom;
    }
}

void CPicFrame::LoadHints(CArchive& ar)
{
    HintListRead read;
    void* savedContext = nullptr;
    // The reader's own hook has to be put back on both the normal and the throwing path, because
    // the temporary one points at read, which lives on this stack frame.
    const CArchive::CreatedObjectHook savedHook = ar.GetCreatedObjectHook(&savedContext);
    ar.SetCreatedObjectHook(NoteHintListObject, &read);
    CObject* object = nullptr;
    try {
        object = ar.ReadObject(RUNTIME_CLASS(CObList));
    } catch (...) {
        ar.SetCreatedObjectHook(savedHook, savedContext);
        DeleteCreated(read);
        throw;
    }
    ar.SetCreatedObjectHook(savedHook, savedContext);
    // A null list is what StoreRecord writes for a frame without one; hints the frame already has
    // are left alone.
    if (!object)
        return;
    // The list must be the one just read, holding each hint read with it
    // once: a reference back to anything else would share or free objects
    // that belong elsewhere.
    bool valid = !read.created.empty() && read.created.front() == object;
    std::unordered_set<const CObject*> seen;
    if (valid) {
        // Leaves out the first entry, the list. Stepping past begin() is only allowed because
        // valid has shown that created is not empty.
        const std::unordered_set<const CObject*> made(read.created.begin() + 1, read.created.end());
        auto* list = static_cast<CObList*>(object);
        for (POSITION pos = list->GetHeadPosition(); pos && valid;) {
            const CObject* element = list->GetNext(pos);
            // Each element must be non-null, made during this read and not met before. If A and B
            // were made, a list of A, A fails at the second insert.
            valid = element && made.count(element) && seen.insert(element).second;
        }
        // Catches hints that were made but are not in the list: with A and B made and only A
        // listed, the sizes are 1 and 2.
        valid = valid && seen.size() == made.size();
    }
    if (!valid) {
        // Frees only what this read made. If object was a reference back to something older, it is
        // not in created and stays alive.
        DeleteCreated(read);
        AfxThrowArchiveException(CArchiveException::badIndex, nullptr);
    }
    // The old hints go only once the new list has passed every check, so a failed read leaves the
    // frame's hints unchanged.
    DeleteHints();
    delete m_hints;
    m_hints = static_cast<CObList*>(object);
}

// Reads the sections in record order, each behind the schema that introduced it. A section has to
// consume exactly what that schema wrote, even when its values are dropped, or everything after it
// is misread.
void CPicFrame::LoadRecord(CArchive& ar)
{
    uint8_t schema = 0;
    ar >> schema;
    uint16_t duration = 0;
    ar >> duration;
    m_duration = duration;

    // Records before schema 3 hold the key mode in one byte, later ones in two.
    if (schema < 3) {
        uint8_t mode = 0;
        ar >> mode;
        StoreKeyMode(mode);
    } else {
        uint16_t mode = 0;
        ar >> mode;
        StoreKeyMode(mode);
    }
    if (schema >= 2) {
        uint16_t acceleration = 0;
        ar >> acceleration;
        // Only the low byte counts, taken as signed: 0xFFCE gives 0xCE, which is -50. Zero is not
        // passed on to SetAcceleration.
        const auto value = static_cast<int8_t>(acceleration & 0xFF);
        if (value != 0)
            SetAcceleration(value);
    }
    LoadSound(ar, schema);
    CKsaVersion::CheckSchema(kFrameSchemas, schema);

    if (schema >= 9) {
        SerializeCString(ar, schema, m_label);
        if (schema >= 19)
            m_actions.SerializeActions(ar);
        else if (schema >= 10)
            m_actions.SerializePicActions(ar);
    }
    // Actions come in three forms: this one for schemas 4 to 9, SerializePicActions for 10 to 18
    // and SerializeActions from 19. At schema 9 the label comes before the old action.
    if (schema >= 4 && schema <= 9)
        m_actions.SerializeOldAction(ar);
    if (schema >= 11) {
        int32_t kind = 0;
        int32_t times = 0;
        ar >> kind >> times;
        m_rotateKind = static_cast<uint8_t>(kind);
        m_rotateTimes = static_cast<uint16_t>(times);
    }
    if (schema >= 12) {
        int32_t type = 0;
        ar >> type;
        const auto low = static_cast<uint8_t>(type);
        // A low byte above 1 is treated as a comment label, so m_labelType never takes an unknown
        // type from the record.
        m_labelType = low <= 1 ? low : uint8_t{kLabelComment};
    }
    if (schema >= 13) {
        LoadMorphShape(ar);
    }
    if (schema >= 14) {
        int32_t morph = 0;
        ar >> morph;
        m_morphType = static_cast<uint8_t>(morph);
    }
    if (schema >= 15)
        LoadHints(ar);
    if (schema >= 16) {
        CString spare;
        SerializeCString(ar, schema, spare);
    }
    // These fields exist in schema 17 alone. They are read into locals and dropped to reach the
    // data behind them.
    if (schema == 17) {
        uint16_t word = 0;
        MATRIX matrix;
        uint8_t byte = 0;
        ar >> word >> matrix >> byte;
        ColorTransformExtended retired;
        retired.Serialize(ar);
        ar >> byte;
    }
    if (schema >= 20) {
        int32_t spare = 0;
        ar >> spare;
    }
    if (schema >= 21) {
        int32_t effect = 0;
        ar >> effect;
        if (HasSound())
            m_soundData->m_effect = effect;
    }
    if (schema >= 22) {
        int32_t bookmark = 0;
        ar >> bookmark;
        m_bookmark = bookmark != 0;
    }
    CKsaVersion::CheckSchema(kFrameSchemas, schema);

    if (schema >= 24) {
        int32_t single = 0;
        int32_t custom = 0;
        ar >> single >> custom;
        m_useSingleEaseCurve = single != 0;
        m_hasCustomEase = custom != 0;
        if (m_hasCustomEase) {
            // Curves of a span that is not a classic tween are still read in full, because later
            // sections follow them, and are then discarded.
            const bool keep = GetSpanType() == kClassicTween;
            // Filled as a local so that m_easeArray is replaced only after all curves have been
            // read; an exception halfway leaves the old array in place.
            std::array<CustomEase, CustomEase::kTargetCount> curves;
            for (CustomEase& curve : curves) {
                int32_t count = 0;
                ar >> count;
                for (int32_t i = 0; i < count; ++i) {
                    EasePoint p;
                    ar >> p.inTangent.x >> p.inTangent.y >> p.anchor.x >> p.anchor.y >> p.outTangent.x >>
                        p.outTangent.y;
                    curve.AppendPoint(p);
                }
                if (curve.IsDefaultEase())
                    curve.Reset();
            }
            if (keep) {
                m_easeArray = std::make_unique<std::array<CustomEase, CustomEase::kTargetCount>>(std::move(curves));
            } else {
                m_easeArray.reset();
                // Cleared together with the array, since a set flag promises that m_easeArray
                // exists.
                m_hasCustomEase = false;
                m_useSingleEaseCurve = true;
            }
        }
    }

    const bool motion = GetSpanType() == kMotionSpan;
    // The span's description and flags are read from schema 27 and the instance name from 28, in
    // the order StoreRecord writes them.
    if (motion && schema >= 27) {
        CString motionXml;
        SerializeCString(ar, schema, motionXml);
        SetMotionObjectXML(motionXml);
        ar >> m_motionFlags;
    }
    if (motion && schema >= 28)
        ar >> m_tweenInstanceName;
    if (schema >= 29 && GetSpanType() == kPose) {
        int32_t arrays = 0;
        ar >> arrays;
        m_ikPoseMatrices.clear();
        // Arrays of a span without frames hold nothing; there is nothing to
        // keep of them.
        for (int32_t n = 0; n < arrays && m_duration > 0; ++n) {
            std::vector<MATRIX> array;
            // The record holds no length per array, so m_duration, read at the start, sets it: 2
            // arrays in a span of 3 frames take up 6 matrices.
            for (int i = 0; i < m_duration; ++i) {
                MATRIX m;
                ar >> m;
                array.push_back(m);
            }
            m_ikPoseMatrices.push_back(std::move(array));
        }
    }
}

bool CPicFrame::GetSerializeWarning(int version, CStringArray& warnings)
{
    bool added = false;
    if (m_convertedFromPose)
        added = CKsaVersion::AddSerializeString(warnings, "$$$/IDS_IK_KSA_WARN=Inverse Kinematics");
    // The base class call stands first so that it always runs and can add its own warnings; with
    // added in front, the short circuit would skip it.
    return CPicShape::GetSerializeWarning(version, warnings) || added;
}
