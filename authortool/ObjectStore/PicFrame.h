// CPicFrame: a keyframe span. It is the child of a layer and the parent of
// the objects drawn during its span; it begins a run of frames that lasts
// until the next keyframe. It carries the span's duration, its key mode word
// (span type and tween options), its label and its tween settings.
//
// Key mode word: low byte the span type (0 static, 1 classic tween, 2 shape
// tween, 3 motion tween span, 4 pose); 0x100 orient to path, 0x200 scale,
// 0x400 rotate, 0x800 sync graphic symbols, 0x1000 snap to guide, 0x2000
// in-between frames selectable one by one, 0x4000 editing an in-between
// frame makes a keyframe. The last two bits follow from the type whenever
// the word is set.
//
// Each setter records the frame's state for undo once per transaction (a
// saved flag cleared when the frame's update record is collected).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "ObjectStore/PicShape.h"
#include "ObjectStore/CustomEase.h"
#include "ObjectStore/BetweenInfo.h"
#include "ObjectStore/MotionObjectFrameData.h"
#include "ObjectStore/SoundFrameData.h"

class ThreeDInstance;
#include "ObjectStore/ActionContainer.h"
#include "History/Undo.h"
#include "mivrel/String.h"

class CMediaSound;
class CAuthorSoundChannel;
class CMorphHintItem;
class CPicMorphShape;
class CDraw;
class CObList;
class CPicFrameUndoItem;
class CPicLayer;
class CFrameSelection;
class ColorTransformExtended;
class ITextBehavior;
namespace KestoMotion {
class CKestoAnimationCore;
}
// Motion path shape
class CBezierCurveList;
class CMotionPathShape;
namespace KestoMotion {
struct Kesto2DPathPoint;
}
namespace AnimationCore::Properties {
class AnimationPropertyBase;
}

namespace wadr {
class CXKFrameAttributes;
class CXKSoundEnvelopePointAttrs;
}

class CPicFrame : public CPicShape
{
    DECLARE_SERIAL(CPicFrame)
public:
    enum SpanType : int {
        kStatic = 0,
        kClassicTween = 1,
        kShapeTween = 2,
        kMotionSpan = 3,
        kPose = 4,
    };
    enum KeyModeBit : int32_t {
        kOrientToPath = 0x100,
        kScale = 0x200,
        kRotate = 0x400,
        kSyncSymbols = 0x800,
        kSnapToGuide = 0x1000,
        kBetweenSelectable = 0x2000,
        kAutoKeyframe = 0x4000,
    };
    static constexpr int32_t kDefaultKeyMode = 0x2600;
    enum LabelType : uint8_t {
        kLabelName = 0,
        kLabelComment = 1,
    };

    CPicFrame();
    ~CPicFrame() override;

    void Accept(ksadocmodel::IVisitor& visitor) override;
    void Accept(ksadocmodel::IConstVisitor& visitor) const override;
    CPicFrame* GetCPicFramePtr() override { return this; }
    using IAcceptVisitor::GetCPicFramePtr;
    bool IsPicFrame() const override { return true; }
    int CalcLocalFrameNum(int frame) override;
    // The frame's update record covers the span's own frames (timeline
    // numbers); an emptiness change of the frame adds its first frame.
    void CalcUpdateSelf() override;
    // The span at an in-between frame of a classic tween shows its key object
    // through the frame's in-between record, a shape tween its tween at the
    // frame's ratio: drawing, movie export, hit testing, lasso comparison
    // and snapping (PicFrameExport.cpp), bounds over the frames of a query's
    // window (PicFrameBounds.cpp).
    void Draw(CDraw* draw) override;
    void DrawMovie(IMovieBuilder* builder) override;
    bool HitTest(CPicHitTest* probe) override;
    int PathCompare(PATH* path, int frame, bool flag) override;
    void Snap(SnapRecord* record) override;
    void GetBounds(CPicBounds* bounds, bool noCenters = false, bool allLayers = true) override;
    void GetRawBounds(CPicBounds* bounds) override;
    // Whether local frame `local` of the span shows its key object through
    // an in-between record (`record`: that record, when there is one).
    bool InBetween(int local, CBetweenInfo*& record);
    // Whether the span is in 3D at `record`'s frame: the key object's
    // placement there is the record's 3D matrix, the record's flat matrix
    // acting inside it.
    bool InBetween3D(CPicObj* key, const CBetweenInfo& record);
    // For its lifetime a key object of a span in 3D holds the in-between's
    // placement as its own (its matrix followed by the record's, then the
    // record's 3D matrix), so that it draws and frames itself there as one
    // placement; it gets its own back at the end, with the 3D centre it
    // had stored (one worked out meanwhile would be the in-between's).
    // Nothing happens elsewhere (`placed` false).
    class KeyPlacedInBetween
    {
    public:
        KeyPlacedInBetween(CPicFrame* span, CPicObj* key, const CBetweenInfo* record);
        ~KeyPlacedInBetween();
        KeyPlacedInBetween(const KeyPlacedInBetween&) = delete;
        KeyPlacedInBetween& operator=(const KeyPlacedInBetween&) = delete;

        bool placed = false;

    private:
        CPicObj* m_key = nullptr;
        ThreeDInstance* m_threeD = nullptr;
        MATRIX m_matrix{};
        Matrix3D m_matrix3D;
        SPOINT3D m_center3D{};
        SPOINT m_center{};
    };
    // The key object of a span lent the in-between placement at the span's
    // playhead, as KeyPlacedInBetween lends it; nothing at a keyframe or for
    // an object that keys no span. The 3D handles and their drags are worked
    // out inside it, so that they stand where the in-between shows the key.
    class KeyPlacedAtPlayhead
    {
    public:
        explicit KeyPlacedAtPlayhead(CPicObj* key);
        // The in-between at the playhead (null at a keyframe or off a span)
        // and whether the key was lent its placement there.
        const CBetweenInfo* Record() const { return m_record; }
        bool Placed() const { return m_inside.placed; }

    private:
        static CPicFrame* SpanKeyedBy(CPicObj* key);
        static CBetweenInfo* RecordAtPlayhead(CPicFrame* span);

        CPicFrame* m_span;
        const CBetweenInfo* m_record;
        const KeyPlacedInBetween m_inside;
    };
    // `placement` (a 3D placement, twips) followed by an in-between's flat
    // matrix in the parent's space: where a classic tween's in-between
    // shows a key object placed in 3D.
    static void ThenInBetween(Matrix3D& placement, const MATRIX& between);
    // Moves key object `key` (placed in 3D by `threeD`) from the keyframe's
    // placement to an in-between's: its flat matrix followed by `between`'s,
    // and `between`'s 3D matrix as well when `with3D`. Its 3D centre, a point
    // of the key's own space, is carried there with it. Returns the key's
    // centre point carried the same way (in the parent's space, not yet
    // lent), or nothing when the key has no centre point or the keyframe's
    // placement cannot be undone (the 3D centre then stays as it was).
    static std::optional<SPOINT3D> PlaceKeyInBetween(CPicObj* key, ThreeDInstance* threeD,
                                                     const CBetweenInfo& between, bool with3D);
    // A key object placed in 3D at a classic tween's in-between, for its
    // lifetime: lent its 3D matrix followed by the in-between's matrix in
    // the parent's space, so that it is projected (drawn, compared, framed)
    // where the in-between shows it. Its own 3D matrix and stored 3D centre
    // are given back. Nothing happens for a key not placed in 3D or without
    // a record (`placed` false).
    class KeyTurnedInBetween
    {
    public:
        KeyTurnedInBetween(CPicObj* key, const CBetweenInfo* record);
        ~KeyTurnedInBetween();
        KeyTurnedInBetween(const KeyTurnedInBetween&) = delete;
        KeyTurnedInBetween& operator=(const KeyTurnedInBetween&) = delete;

        bool placed = false;

    private:
        ThreeDInstance* m_threeD = nullptr;
        Matrix3D m_matrix3D;
        SPOINT3D m_center3D{};
    };

    // Position on the layer (refreshing the layer's span table first).
    CPicLayer* Layer() const;
    int FrameNum();
    void SetFrameNum(int n) { m_frameNum = n; }
    int stageStartPosition() { return FrameNum(); }
    int stageEndPosition() { return FrameNum() + m_duration - 1; }
    bool IsFrameIndexWithinSpan(unsigned index);
    int GetPlayheadFrame() const;

    int GetDuration() const { return m_duration; }
    int32_t GetKeyMode() const { return m_keyMode; }
    int GetSpanType() const { return m_keyMode & 0xFF; }
    bool IsMotionObject() const { return GetSpanType() == kMotionSpan; }
    int GetAcceleration() const { return m_acceleration; }
    bool HasCustomEase() const { return m_hasCustomEase; }
    bool UsesSingleEaseCurve() const { return m_useSingleEaseCurve; }
    int GetMorphType() const { return m_morphType; }
    const CString& GetLabel() const { return m_label; }
    int GetLabelType() const { return m_labelType; }
    int GetRotateKind() const { return m_rotateKind; }
    int GetRotateTimes() const { return m_rotateTimes; }
    bool IsBookmark() const { return m_bookmark; }
    bool HasLabel() const { return !m_label.IsEmpty(); }
    bool IsFrameEmpty() const { return m_frameEmpty; }
    bool IsTweenBroken() const { return m_tweenBroken; }
    bool IsBlankKeyFrame() const;
    int GetNumObjectsInFrame() const;
    bool AllowBetweenFrameSelection() const { return (m_keyMode & kBetweenSelectable) != 0; }
    bool AllowAutoKeyframeCreation() const { return (m_keyMode & kAutoKeyframe) != 0; }

    // Undoable setters; each does nothing when the value is unchanged.
    void SetDuration(int n, bool keepMotionPath = false);
    void SetMorphType(int type);
    void SetKeyMode(int32_t word);
    void SetLabel(const CString& text, int type);
    void SetRotation(int kind, int times);
    void SetBookmark(bool bookmark);
    void SetAcceleration(int acceleration);
    void SetToStatic();
    // The label with its type written as a "//" prefix.
    void SetTypePrefixedLabel(const CString& text);
    void GetTypePrefixedLabel(CString& out) const;

    // The in-between state of the span is out of date: the records go (or,
    // for a motion span with its motion, are redrawn), the count becomes -1
    // and the broken-tween mark is cleared.
    void InvalidateBetween();
    // The frame changed: its in-between state goes, then the object's own
    // invalidation.
    void Invalidate(int kind) override;

    // The data a span type needs, made and freed by
    // AdjustMembersForKeyModechange before a new key mode word is stored:
    // the six custom ease curves exist exactly while the span is a classic
    // tween, the motion data while it is a motion tween span; classic tweens
    // and motion tween spans keep in-between data, static spans and shape
    // tweens none.
    void AdjustMembersForKeyModechange(int32_t word);
    CBetweenInfoCollection* GetBetweenInfo() const { return m_betweenInfo.get(); }
    CMotionObjectFrameData* GetMotionData() const { return m_motionData.get(); }
    // Drops the cached motion path shape of a motion tween span.
    void ClearMotionPathShape();

    // The key mode word with its selection bits derived from its type.
    static int32_t NormalizeKeyMode(int32_t word);
    // Whether two frame objects drawn as placements export identically: a
    // frame's placement is written from its content, so always.
    static bool EqualForExport(CPicFrame* a, CPicFrame* b) { return true; }

    // Records the frame's state in the open transaction, once per
    // transaction: `item` when given (a state captured earlier, see
    // GetUndoItem), else the state now. An item not taken stays the
    // caller's.
    void SaveUndo(CPicFrameUndoItem* item = nullptr);
    // Forgets that the frame has recorded itself in this transaction: the
    // next SaveUndo records a fresh item.
    void ClearUndoSaved() { m_undoSaved = false; }
    // The frame's state now, for an edit that must record the state from
    // before it started (a drag): hand it to SaveUndo when the edit ends,
    // or to FreeUndoItem when it is abandoned or was not taken.
    CPicFrameUndoItem* GetUndoItem();
    static void FreeUndoItem(CPicFrameUndoItem*& item);
    // Records the shape hints in the open transaction, each call anew.
    void SaveHintUndo();

    // The binary record (after the shape's record).
    void Serialize(CArchive& ar) override;
    // A keyframe a pose span was turned into names what a save in an
    // older format loses with the rest.
    bool GetSerializeWarning(int version, CStringArray& warnings) override;
    static void SerializeCString(CArchive& ar, int schema, CString& text);

    // Sound. Without a sound the queries answer the defaults of new
    // settings (and a null envelope).
    bool HasSound() const { return m_soundData && m_soundData->m_sound; }
    CMediaSound* GetSound() const { return m_soundData ? m_soundData->m_sound : nullptr; }
    const CSoundFrameData* GetSoundData() const { return m_soundData.get(); }
    uint16_t GetSoundID() const { return HasSound() ? m_soundData->m_soundId : 0; }
    int GetSoundSyncMode() const { return HasSound() ? m_soundData->m_syncMode : 0; }
    SoundEnvelope* GetSoundEnvelope() { return HasSound() ? &m_soundData->m_envelope : nullptr; }
    int GetSoundInPoint44() const { return HasSound() ? m_soundData->m_inPoint44 : 0; }
    int GetSoundOutPoint44() const { return HasSound() ? m_soundData->m_outPoint44 : CSoundFrameData::kWholeSound; }
    int GetSoundLoops() const { return HasSound() ? m_soundData->m_loops : 1; }
    int GetSoundZoomLevel() const { return HasSound() ? m_soundData->m_zoomLevel : -1; }
    int GetSoundEffect() const { return HasSound() ? m_soundData->m_effect : 0; }
    // The player's sync flags: event 0, start 1, stop 2, stream 0.
    int SyncFlags() const;
    // Attaches, replaces or removes (null) the sound; motion tween spans
    // take none.
    void SetSound(CMediaSound* sound);
    void SetSoundSyncMode(int mode);
    void SetSoundLoops(int loops);
    void SetSoundEffect(int effect);
    // Ignored without a sound or with more than eight points.
    void SetSoundEnvelope(const SoundEnvelope& envelope);
    void SetSoundInPoint44(int n);
    void SetSoundOutPoint44(int n);
    void SetSoundZoomLevel(int n);
    // Records undo and redraws after the effect changed; the envelope
    // belongs to the effect's model.
    void RecalcEnvelope();
    // A new sound channel for playing the keyframe's sound with its settings
    // (the caller owns the one reference); null without settings or when the
    // sound item is not loaded. A stream sound ends with its span.
    CAuthorSoundChannel* CreateSound() const;
    // Appends one point read from the document folder; points beyond eight
    // are dropped. False when dropped or when the frame has no sound.
    bool AppendSoundEnvelopePoint(const SoundEnvelopePoint& point);

    // The frame's script.
    CActionContainer& Actions() { return m_actions; }
    const CActionContainer& Actions() const { return m_actions; }

    // Custom eases of a classic tween: six curves (CustomEase::Target), kept
    // while the span is a classic tween.
    bool HasCustomEaseArray() const { return m_easeArray != nullptr; }
    const CustomEase* GetCustomEase(int slot) const;
    // Gives the keyframe its curves, once; each starts as the default ease.
    void AllocateCustomEaseArray();
    // False unless the keyframe is a classic tween with its curves and the
    // target is 0 to 5. Setting empties a curve that is the default ease.
    bool GetCustomEase(unsigned target, CustomEase& out) const;
    bool SetCustomEase(unsigned target, const CustomEase& curve);
    void FreeCustomEaseArray() { m_easeArray.reset(); }
    void SetHasCustomEase(bool on) { m_hasCustomEase = on; }
    void SetUseSingleEaseCurve(bool on) { m_useSingleEaseCurve = on; }

    // Shape hints (owned); null until the first.
    CObList* GetHints() const { return m_hints; }
    void AddHint(CMorphHintItem* hint);
    void DeleteHints();

    // ----- Shape tween of the span (PicFrameMorph.cpp).
    // At most this many hints per keyframe.
    static constexpr int kMaxShapeHints = 26;
    // The tween built from this keyframe and the next one; null until built.
    CPicMorphShape* GetMorphShape() const { return m_morphShape.get(); }
    // Takes a tween read from a document; the span rebuilds it when next needed.
    void SetMorphShape(CPicMorphShape* tween);
    bool IsMorphDirty() const { return m_morphDirty; }
    void SetMorphDirty() { m_morphDirty = true; }
    // Shape content (own edges, drawing objects or groups with edges) and
    // no symbol instance, or a single drawing-object one.
    bool CanShapeTween();
    // Rebuilds the tween when it is marked dirty: from this keyframe's
    // shape, the next keyframe's and the hints; none without a next keyframe.
    void BuildMorphShape();
    // The ratio (0 to 0x10000) of a frame offset within the span.
    int32_t MorphRatio(int frameOffset) const;
    // Live stage: a shape tween rebuilds a dirty tween and answers true when
    // it still has none (the stage then caches the span as a bitmap); false
    // for other spans.
    bool stageCacheAsBitmap();
    // Live stage: the keyframe drawn at a frame of its span. A drawing under
    // the same parent that shows what the frame shows (not forced, the same
    // outline mode) is taken as it is; otherwise the content is drawn at
    // the local frame, which the display object records.
    StageDisplayObject* stageDraw(DrawContext* ctx) override;
    // Live stage, by the span's type (the context's frame local to the span
    // for the call): a shape tween's later frames as one display shape that
    // draws the tween at the frame, a pose's and a tween's later frames with
    // the in-between state, a motion span's path shown by a path shape in
    // the keyframe's display object while the layer is current (or always,
    // by preference).
    StageDisplayObject* stageDrawMorph(DrawContext* ctx, StageDisplayObject* d);
    StageDisplayObject* stageDrawIK(DrawContext* ctx, StageDisplayObject* d);
    StageDisplayObject* stageDrawMotion(DrawContext* ctx, StageDisplayObject* d);
    // A classic tween's display object at a later frame: the key object's
    // display object inside it takes the frame's in-between record.
    void ApplyBetweenToKeyObject(StageDisplayObject* d, IStagePlayer* player);
    // A classic tween's or a motion tween span's display object at an
    // in-between frame shows the key object alone, as the tween draws
    // there: the keyframe's own drawing and its other objects are left out
    // (all of it past the tween's in-betweens or without a key object).
    void ShowKeyObjectAlone(StageDisplayObject* d, IStagePlayer* player);
    bool ShowsKeyObjectAlone(const StageDisplayObject* d);
    // Pushes the span's in-between state to its display objects: a
    // classic tween's record onto its key object, a motion span's key
    // object alone and its path bounds, a shape tween's bounds at each
    // frame shown.
    bool UpdateSelf(IStagePlayer* player) override;
    // A motion span's path shown again on its display objects as the
    // current layer, the preference and the view's dimmed levels say (none
    // on a level dimmed around an edit in place).
    void ShowMotionPathOnStage();
    // The edges the player asks of the span: a shape tween at a frame (the
    // low 16 bits) as the tween at that frame's ratio, the motion path
    // (0x400000), else the content.
    bool BuildEdges(IStagePlayer* player, uint32_t bits, void* target, SRECT* rect) override;
    // A keyframe is not one of the player's children: its layer's frame
    // sprites hold it, so it records nothing.
    void RecordSelf(IStagePlayer*) override {}
    // The tab-order walk sets the labels of the span's objects once, however
    // many instances of its timeline the walk passes through.
    void stageUpdateTabOrderMode(std::vector<CPicObj*>& seen) override;
    // The frame markers of the span's motion path, inside the player's
    // request for the path's geometry (none where the player cannot say
    // where the shape is painted).
    bool BuildMotionPathMarkers(IStagePlayer* player);
    // The shape showing the span's motion path in one of the keyframe's
    // display objects (its last child, so the path lies over the children
    // while the keyframe's own drawing stays under them); 0 where that
    // display object shows no path.
    std::int64_t MotionPathShapeOn(const StageDisplayObject* d) const;
    // The path shapes leave with the display objects they lie in: a display
    // object forgotten takes its path shape off the stage and frees it; all
    // forgotten at once (the player going) lets them go with the player.
    void ForgetStageDisplays() override;
    void ForgetStageDisplay(StageDisplayObject* d) override;
    int stageType() override { return 3; }
    int stageFrameType() const { return GetSpanType(); }
    // Marks the tween dirty and tells the layer the span's content changed.
    void ShapeChanged() override;
    // 1 for a shape tween, -1 when the previous keyframe is one, else 0.
    int IsShapeHintAvail();
    // Appends a hint at the centres of both keyframes' bounds; refuses the
    // 27th (limitReached). Nothing without a next keyframe.
    void AddNewShapeHint(bool& limitReached);
    // Hints whose point lies within radius tolerance units of `point`
    // (start points here, end points of the previous keyframe's hints) are
    // selected; with replace the others are deselected. True when any was.
    bool SetSelectedHint(int radius, const SPOINT* point, bool replace);
    void RemoveAllShapeHints();
    void RemoveSelectedHints();
    void GetHintsBounds(SRECT* rect);
    bool HitHintHandles(int radius, const SPOINT* point);
    // The hint handles: end points of the previous keyframe's hints, start
    // points of this keyframe's.
    void ShowShapeHints(CDraw* draw);
    // Both points hit the content of their keyframes.
    static bool IsValidShapeHint(CPicFrame* a, CPicFrame* b, const SPOINT& startPoint, const SPOINT& endPoint);
    // The tween in the binary record: a shape tween writes its tween (built
    // first when dirty or missing), other spans none. Reading takes only a
    // tween made by this read; the span rebuilds it when it is next needed.
    void StoreMorphShape(CArchive& ar);
    void LoadMorphShape(CArchive& ar);

    // The motion of a motion tween span as its description (motion XML),
    // written afresh from the motion when the span has one. Setting it
    // replaces the span's motion, which is read from the description when
    // next needed.
    const CString& GetMotionObjectXML() const;
    void SetMotionObjectXML(const CString& xml);
    uint32_t GetVisibleAnimationKeyframes() const { return m_motionFlags; }
    void SetVisibleAnimationKeyframes(uint32_t flags) { m_motionFlags = flags; }
    // The name of the span's tween for exported code: null on a frame that
    // is not a motion tween with its motion, where setting changes nothing
    // (null empties it). No undo: callers record the frame first.
    const char16_t* GetTweenInstanceName();
    void SetTweenInstanceName(const char16_t* name);

    // The posed object's matrix per frame of a pose span, one list per
    // in-between array.
    std::vector<std::vector<MATRIX>>& PoseMatrices() { return m_ikPoseMatrices; }
    // Set on the keyframes a pose span was turned into when its document
    // was opened.
    uint8_t GetConvertedFromPose() const { return m_convertedFromPose; }
    void SetConvertedFromPose(uint8_t mark) { m_convertedFromPose = mark; }

    // The frame element of the document folder; false when a writer call
    // failed fatally or a child failed.
    void WriteXKS(wadr::IXKSHandler* handler, wadr::CXKSFile* file, int index) override;
    bool WriteXKSFrame(wadr::IXKSHandler* handler, wadr::CXKSFile* file, int index);
    static bool WriteXKSCustomEase(wadr::IXKSHandler* handler, const CustomEase& curve, int target);
    // Takes the frame element's values; `sound` (may be null) is the item
    // the reader found by name.
    bool ReadXKS(const wadr::CXKFrameAttributes& attributes, CMediaSound* sound);
    // The motion description at the element's end.
    bool ReadXKS2(const char16_t* xml);

    // The frame's own link to its script object, apart from the general one
    // every object has; storing one destroys the one before.
    JSLinkRecord* GetJSPicObjDataForFrame() const { return m_jsFrameLink.Get(); }
    void SetJSPicObjDataForFrame(JSLinkRecord* data) { m_jsFrameLink.Set(data); }

private:
    friend class CPicFrameUndoItem;
    friend class CPicLayer;

    void LoadRecord(CArchive& ar);
    void StoreRecord(CArchive& ar);
    void LoadSound(CArchive& ar, uint8_t schema);
    void LoadHints(CArchive& ar);
    void AttachSoundItem(CMediaSound* sound);
    void ReleaseSoundData();
    CSoundFrameData& SoundData();
    void RecomputeHasCustomEase();

    void StoreKeyMode(int32_t word);

    // Whether `d`, drawn with the drawing flags given, shows the span's path:
    // on the current layer (or every layer, by preference), in a drawing
    // that shows the selection, not on a level dimmed around an edit.
    bool MotionPathShownIn(StageDisplayObject* d, uint32_t flags);
    // Shows the span's path over what `d` shows, or shows none there.
    void ShowMotionPath(StageDisplayObject* d, CMotionPathShape* path, bool shown);
    // Takes the path shape out of `d` and frees it, when it still lies
    // there (a view's removal may have released it to the player already).
    void DropMotionPathShape(StageDisplayObject* d);

    int32_t m_duration = 1;
    int32_t m_frameNum = 0;
    int8_t m_acceleration = 0;
    bool m_useSingleEaseCurve = true;
    bool m_hasCustomEase = false;
    uint8_t m_morphType = 0;
    bool m_frameEmpty = true;
    bool m_tweenBroken = false;
    CString m_label;
    uint8_t m_labelType = kLabelName;
    uint8_t m_rotateKind = 0;
    uint16_t m_rotateTimes = 0;
    bool m_bookmark = false;
    int16_t m_betweenCount = -1;
    bool m_morphDirty = false;
    bool m_undoSaved = false;
    int32_t m_keyMode = kDefaultKeyMode;
    int32_t m_undoId = 0;
    std::unique_ptr<CBetweenInfoCollection> m_betweenInfo;
    std::unique_ptr<CMotionObjectFrameData> m_motionData;
    std::unique_ptr<CSoundFrameData> m_soundData;
    CFrameActionContainer m_actions;
    std::unique_ptr<std::array<CustomEase, CustomEase::kTargetCount>> m_easeArray;
    CObList* m_hints = nullptr;
    std::unique_ptr<CPicMorphShape> m_morphShape;
    mutable CString m_motionXml;
    uint32_t m_motionFlags = 0;
    CString m_tweenInstanceName;
    std::vector<std::vector<MATRIX>> m_ikPoseMatrices;
    uint8_t m_convertedFromPose = 0;
    // The live stage's path shapes, by the keyframe display object they lie in.
    std::map<StageDisplayObject*, std::int64_t> m_pathShapes;

public:
    // ----- In-between records (see BetweenInfo.h)

    // Deletes the records, then gives the span `arrays` arrays of one record
    // per frame and sets the between count to the duration; nothing for a
    // span of no frames.
    void AllocateBetweenFrameData(unsigned arrays);
    // When the count is above 0: every record goes, the count becomes -1 and
    // the live stage hears of the frame.
    void DeleteBetweenFrameData();
    void DeallocateBetweenInfoCollection();
    // The record of a frame of the span (offset from its first frame) in an
    // array, or null.
    CBetweenInfo* GetBetweenInfo(unsigned frameIndex, unsigned arrayIndex) const;
    // Whether a keyframe of a shown property group lies on frame `i` of a
    // motion tween span (offset from its first frame): the keyframe flag of
    // that frame's in-between record. Without the record, the motion's.
    bool MotionKeyframeVisible(int i) const;
    int GetBetweenFrameCount() const { return m_betweenCount; }
    // Computes the span's in-between state by its type.
    void CalcBetween();
    // Adds the in-between frames' areas to the frame's update record.
    void DoInvalidateBetween();
    // The object the span's tween animates: among the keyframe's child
    // objects that are not drawing objects, the first with the largest
    // bounds; null when there is none. Cached until the children change.
    CPicObj* GetKeyObject();
    void ChildAdded(CPicObj* child) override;
    void ChildRemoved(CPicObj* child) override;

    // ----- Classic tweens

    // Fills the span's in-between records when they are invalid; marks the
    // tween broken when the span cannot tween.
    void CalcMotionBetween();
    // Whether the keyframe's content can carry a classic tween: at most one
    // symbol or compiled-clip instance, not empty, no loose shape.
    bool CanMotionTween();

private:
    CPicObj* m_keyObject = nullptr;
    bool m_keyObjectValid = false;

public:
    // ----- Tween spans (PicFrameSpans.cpp).

    // The first frame number after `frame` at which the span shows
    // something else: the span's first frame before it, 16000 after it,
    // the next frame inside a tween, else the content's next change (at
    // most one past the span).
    int NextChange(int frame) override;
    // Synchronised graphic symbols first (a tween span with the sync bit
    // whose key object is a plain symbol instance carries its symbol, loop
    // mode and running first frame into the synchronised keyframes after
    // it); then a classic tween with snapping moves its key object onto the
    // nearest edge of the guide layer's keyframe; then the children resolve.
    void Resolve() override;
    // Puts into `destination` what the span shows at timeline frame
    // `frameNumber`. Until in-betweens are computed, an in-between frame of
    // a classic tween shows the keyframe's first object as it stands.
    void ExtractFrame(int frameNumber, CPicShape* destination, ksadocmodel::IBreakApartManager* manager);
    // Makes every frame of a classic or shape tween a static keyframe
    // holding what it showed.
    void ConvertTweenToFrameByFrameAnimation();
    // Takes a shape made by ExtractFrame as the keyframe's content: added
    // on top, broken apart, merged into the drawing, all deselected.
    void AddExtractedContent(CPicShape* shape);

private:
    void SyncGraphicSymbols();

public:
    // ----- Motion tween spans (PicFrameMotion*.cpp). A motion tween span
    // animates its key object (the target) by the span's motion: keyframed
    // position (pixels from the target's first-frame position), scale
    // (percent), skew and rotation (degrees), at the span time of each frame.
    // Each operation does nothing and answers false, 0 or null unless the
    // span is a motion tween with a motion, except where it says otherwise.

    // With `withMotion`, the span's motion data also holds a motion.
    bool IsMotionObject(bool withMotion);
    // The motion, read from the stored description when it is not yet made.
    KestoMotion::CKestoAnimationCore* GetAnimationCore();
    bool HasMotionTargetObject();
    CPicObj* GetMotionTargetObject();
    // Whether a motion may be put on this keyframe: it is not empty, it is
    // static or a motion tween with a motion, and (with `checkContent`) it
    // holds exactly one tweenable object and no loose drawing. `editedText`
    // (may be null) is the text being edited on the stage.
    bool CanApplyMotionObject(bool checkContent, ITextBehavior* editedText);
    void AllocateMotionObjectData();
    void DeallocateMotionObjectData();
    // The record holds a motion (made with its host, the document frame
    // rate, its property tree, the language id, "en_US" for none, and its
    // simple ease); false when it cannot be made.
    bool AllocateAnimationCore(const char16_t* languageId);
    void DeleteAnimationCore();
    // Makes the keyframe a motion tween span from its target's current
    // state. `lastFrame` is the new span's last frame when the span was
    // lengthened (-1 otherwise), `selection` then its frames. False for a
    // span that already has a motion and for a keyframe with a script.
    bool CreateNewMotionObject(const char16_t* languageId, int& lastFrame, CFrameSelection& selection);
    // Replaces the span's motion by a motion description (`text`, or the
    // file `text` names); `frames` < 1 gives the span the motion's length;
    // `endAtCurrentPosition` moves the path to end where the target stands
    // at the playhead. `propertiesRemoved` (may be null) tells whether
    // properties the target cannot carry were dropped.
    bool ApplyMotionObject(const char16_t* text, bool isFilePath, int frames, bool endAtCurrentPosition,
        bool* propertiesRemoved, const char16_t* languageId);
    // The span becomes static; the target keeps its first-frame state.
    void RemoveMotionObject();
    // Writes the target's scale, skew and rotation into the motion at time 0.
    void SetInitalMotionObjectXformProps();
    unsigned GetTotalMotionObjectFrames();
    bool SetTotalMotionObjectFrames(unsigned frames, bool stretch);
    bool SetSimpleEaseForMotion(int strength);
    bool IsUsingSimpleEaseForMotion();
    bool GetSimpleEaseValue(int& strength);
    bool IsSimpleMotionObjectLinearZRotation();
    bool GetSimpleMotionObjectLinearRotation(bool& direction, unsigned& turns, unsigned& degrees);
    bool SetSimpleMotionObjectLinearRotation(bool direction, unsigned turns, unsigned degrees);
    bool RemoveSimpleMotionObjectLinearRotation();
    bool GetMotionObjectOrientToPath();
    bool SetMotionObjectOrientToPath(bool on);
    // The document frame rate, 16.16 frames a second (24 without a document).
    int32_t GetCurrentFrameRate() const;
    // The motion time of frame `index` of the span.
    AnimationCore::Utilities::CRationalTime MotionTimeOfFrame(unsigned index) const;

    // Evaluation (PicFrameMotionEval.cpp). Fills the in-between records of
    // frames `first` to `last` (-1: the end) from the motion; the first frame
    // applies the motion's time-0 state to the target itself. A record's
    // matrix maps the target's own placement to its placement at its frame.
    void CalcMotionObjectBetween(int first, int last);
    void CalcMotionObjStartFrame();
    void CalcMotionObjectStartFrameMatrix(MATRIX* matrix, Matrix3D* matrix3D, ColorTransformExtended* colour,
        double offsetX, double offsetY, double offsetZ, double extraX, double extraY, double extraZ);
    void CalcMotionObjectBetweenFrameMatrix(unsigned frame, MATRIX* matrix, Matrix3D* matrix3D,
        ColorTransformExtended* colour, double offsetX, double offsetY, double offsetZ, double extraX,
        double extraY, double extraZ);

    // Recalculation (PicFrameMotionRecalc.cpp).
    void RecalculateMotionObjectFrames(bool refreshPath);
    void RecalculateMotionObjectFrameRange(unsigned first, unsigned last);
    void RecalcInvalidMotionObjectFrames(bool refreshPath);
    void InvalidateAffectedMotionObjectFrames(AnimationCore::Properties::AnimationPropertyBase* property,
        AnimationCore::Utilities::CRationalTime time);
    void SetMotionObjectBetweenFramesInvalidState(bool state);
    void UpdateMotionObjectForNewFrameRate(int oldRate, int newRate, bool defer);
    void SaveRecalcMotionObjectFramesUndo();
    void NotifyKeyframeEditorOfChangeOnNextRecalc();
    void NotifyKeyframeEditorOfPropAddRemoveOnNextRecalc();
    void NotifyKeyframeEditorOfChange() {}
    // A stage edit of the target: a move at a later frame of the span
    // writes a position keyframe there; at the span's first frame the
    // target moves and the rest of the path stays where it was. Scale,
    // rotation and skew become keyframes at the edited frame; with
    // `moveTarget` the target itself (and the whole span) moves.
    void ApplyTransformToMotionObject(MATRIX* transform, bool preTransform, bool moveTarget, bool recalculate,
        int frameIndex, bool saveUndo, bool clampToSpan, bool onlyWithSubselection);
    bool IsApplyingMotionObjectTransform() const { return m_motionData && m_motionData->applyingTransform; }
    // Queries for the script export of the motion (PicFrameMotionQueries.cpp):
    // values from the span's first frame to its last, one a frame, joined by
    // ",". Transform and colour effect properties by id ("Motion_X" ...;
    // scales and colour percentages as fractions), filter properties of the
    // filter at an index (strengths as fractions, flags and kinds as words),
    // filter colours as "0xRRGGBB" with their alphas apart, gradients one
    // bracketed list of stops a frame.
    void MotionGetPropertyValues(const CString& name, CString& out);
    void MotionGetFilterPropertyValues(int filterIndex, const CString& name, CString& out);
    void MotionGetFilterColorValues(int filterIndex, const CString& name, CString& alphas, CString& colours);
    void MotionGetFilterGradientValues(int filterIndex, const CString& name, CString& alphas, CString& colours,
        CString& ratios, int& stopCount);
    // The target's settings: blend mode (255 for none), caching, opaque
    // background (0 for none), visibility.
    unsigned char MotionGetBlendMode();
    bool MotionGetCacheAsBitmap();
    int MotionGetCacheAsBitmapOpaqueBackground();
    bool MotionGetVisible();
    // 0 none, 1 brightness, 2 tint, 3 alpha, 4 advanced.
    int MotionGetColorTransformMode();
    int MotionGetNumberOfFilters();
    // The filter kind at the index (the SWF filter id), -1 for none.
    int MotionGetFilterType(int filterIndex);
    bool HasTweenInstanceName() const;
    // The name under which exported code addresses the target: a movie clip,
    // button or text its own (with `assign`, one made up from its library
    // name or "Text" and the document's name counter when it has none, and
    // given to it), a graphic instance its library name. With `assign` the
    // counter moves on. False without a target.
    bool GetMotionTargetInstanceName(CString& name, bool assign);
    // Writes the ActionScript 3 code that plays the span's motion on its
    // target (the script export's motion exporter on a temporary script
    // map); installed by the script export subsystem, null until then.
    using MotionScriptWriter = bool (*)(CPicFrame* span, CString& script);
    static inline MotionScriptWriter s_motionScriptWriter = nullptr;
    // Transforming the keyframe moves a motion tween span's target itself
    // (with the whole span), adding no keyframe.
    void Transform(MATRIX* m, bool a = false, bool b = false, bool c = false) override;

    // Motion path shape (PicFrameMotionPath.cpp, PicFrameMotionPathEdit.cpp).
    // The span's path as a stage shape: built from the motion's Bezier
    // points, kept in the motion data, drawn over the stage in the layer's
    // colour with a marker for each in-between frame, and carried back into
    // the motion after the curve tools edited it. Positions are pixels.

    // Rebuilds the path shape from the motion; without `force`, nothing
    // happens while the shape still matches the motion within 0.75 pixel,
    // or while it shows a move being dragged (UpdateMotionPathForMove).
    // `keepSelection` keeps the selection of the shape and of its curves.
    void UpdateMotionPathFromMotionObject(bool force, bool keepSelection, int unused = 0);
    // Asks for a rebuild at the next in-between calculation (needs only the
    // motion data).
    void RefreshMotionObjectPath(bool refresh);
    CMotionPathShape* GetMotionPathShape() override;
    // The motion's position changes, in 2D or in 3D.
    bool HasAMotionPath();
    // Removes the motion's path: the target stays where it starts.
    void DeleteMotionPath();
    // The path and its frame markers, when the span's layer is the current
    // one or "Always Show Motion Paths" is on.
    void DrawMotionPath(CDraw* draw);
    // Where the target's reference point is at frame `index` of the span
    // (twips on the stage); (0, 0) without a target or a position.
    SPOINT GetFramePositionMarker(unsigned index);
    // The path shape and the in-betweens' frame markers as a 3D move `move`
    // of the target at the playhead would leave them, built from a copy of
    // the motion that takes the move: the span's own motion and its target
    // stay as they are. The path then stays as shown until the next call;
    // a move that is not a plain translation (or none) builds them from the
    // span's own motion again.
    void UpdateMotionPathForMove(const Matrix3D& move);
    // The keyframe groups the timeline shows (the visible-keyframe mask).
    void SetPositionKeyframesVisible(bool on);
    void SetScaleKeyframesVisible(bool on);
    void SetSkewKeyframesVisible(bool on);
    void SetRotationKeyframesVisible(bool on);
    void SetColorXformKeyframesVisible(bool on);
    void SetFilterKeyframesVisible(bool on);
    bool GetPositionKeyframesVisible() const;
    bool GetScaleKeyframesVisible() const;
    bool GetSkewKeyframesVisible() const;
    bool GetRotationKeyframesVisible() const;
    bool GetColorXformKeyframesVisible() const;
    bool GetFilterKeyframesVisible() const;
    // Shows or hides the groups of `mask` (undoable; refreshes the keyframe
    // bytes of the in-between records).
    void SetKeyframeGroupsVisible(uint32_t mask, bool on);
    // Refreshes the keyframe byte of every in-between record: bit 0 a
    // keyframe of a shown group, bit 1 a position keyframe.
    void UpdateMotionObjKeyframeExistsBitfields();
    // Whether every inner keyframe of the path has that roving state (true
    // when there are none).
    bool GetAllMotionPathKeyframesRovingStatus(bool roving);
    void SetMotionPathKeyframesRovingStatus(bool roving);

    // Editing: the path shape's curves in path order (1-based indices,
    // negative for a curve run backwards), optionally through the cached
    // order; false without curves.
    bool GetMotionPathCurvesInOrder(CBezierCurveList* list, std::vector<int32_t>& order, bool useCache);
    // The path shape as motion path points (pixels, relative to the
    // target's centre in 2D); their number.
    unsigned GetMotionPathPointsInOrder(std::vector<KestoMotion::Kesto2DPathPoint>& points);
    // Replaces the points by a simpler path fitted through their anchors.
    static void OptimizeMotionPathHelper(std::vector<KestoMotion::Kesto2DPathPoint>& points);
    // Carries the edited path shape into the motion: anchors deleted on the
    // shape (twips, may be null) go, moved points change, added anchors
    // become roving keyframes; `replace` takes the shape's points as the
    // whole new path.
    void UpdateMotionObjectFromMotionPath(const std::vector<SPOINT>* deleted, bool replace);
    // Makes a shape (a pasted stroke) the motion's new path; false when it
    // has no connected run of curves or the author cancelled.
    bool UpdateMotionObjectWithNewPath(SHAPE* path, bool moveToStart, bool* cancelled);
    // Moves the target and its whole path (pixels).
    void MoveMotionPath(double dx, double dy, double dz);
    // The target travels the path the other way round.
    bool ReverseMotionPath();
    // Motion tween transforms and 3D (PicFrameMotionTransform.cpp,
    // PicFrameMotion3D.cpp). Stage edits of the target become keyframe values
    // at the edited frame (the playhead, or `frameIndex` when it lies within
    // the span; with `clampToSpan` a frame outside the span is the first).
    // Positions are pixels from the target's starting position.
    void ApplyTransform3DToMotionObject(Matrix3D& transform, bool clampToSpan, bool preTransform, bool moveTarget,
        bool recalculate, int frameIndex, bool saveUndo);
    void Handle3DRotationChangeForMotionObject(double rotationX, double rotationY, double rotationZ,
        bool valuesAreChanges, bool recalculate, int frameIndex, bool clampToSpan);
    // The transform panel's values (null: leave that value); `relative`
    // multiplies the scales and adds the angles. The matrices (may be null)
    // receive the target's placement afterwards. True when a value was set.
    bool SetTransformPanelValuesForMotionObject(double* scaleX, double* scaleY, double* rotation, double* skewX,
        double* skewY, bool recalculate, bool unused, bool relative, MATRIX* matrix, Matrix3D* matrix3D,
        bool atFirstFrame);
    bool GetTransformPanelValuesForMotionObject(double& scaleX, double& scaleY, double& rotationX, double& rotationY,
        double& rotationZ, double& skewX, double& skewY);
    void RemoveTransformOnMotionObject(bool clampToSpan);
    // Sets "Motion_X", "Motion_Y" or "Motion_Z" to an absolute stage value
    // (pixels) at `time`; at time 0 the target itself moves.
    bool SetValueForSpatialPathProperty(AnimationCore::Properties::AnimationPropertyBase* property,
        const AnimationCore::Utilities::CRationalTime& time, double value, bool saveUndo);
    bool GetTargetObjStartingPosition(double& x, double& y, double& z);
    // False (outputs the starting position) unless the playhead lies within
    // the span.
    bool GetCurrentObjPosition(double& x, double& y, double& z);
    bool Has3DMotionProperties();
    bool PropertyBelongsToSpatialPath(const AnimationCore::Properties::AnimationPropertyBase* property);
    bool IsApplying3DMotionObjectTransform();
    void SetNextTransformIsForNewTarget(bool on);
    // The target's transformation point as fractions of its raw bounds (z
    // in pixels), and that point put back on the target from the motion.
    bool GetMotionTargetsTransformPtData(double& x, double& y, double& z);
    bool SetMotionTargetsTransformPt();
    // 2D and 3D motion: adding the 3D properties (documents of script
    // version 3 or later, targets with 3D placement) and removing them with
    // the target's 3D matrix.
    void ConvertMotionObject2Dto3D(bool unused);
    void ConvertMotionObject3Dto2D(bool unused);
    void Remove3DMatrixFromMotionTarget();
    void Move2DMatrixPropertiesTo3DMatrix();
    // Drops from the motion the colour effect, filters and 3D that the
    // target (null: the span's) cannot carry; true when something went.
    bool RemoveIncompatibleMotionObjectProperties(bool unused, CPicObj* target);
    // The span's target was replaced: the same, for the span's target.
    bool NotifyMotionObjectOfTargetObjectChange(signed char unused);
    // The span's 3D matrix at a frame with offsets, for the 3D tools'
    // previews; false (the identity) for a 2D motion.
    bool Calculate3DMatrixFor3DTools(Matrix3D* matrix, double offsetX, double offsetY, double offsetZ,
        double rotationX, double rotationY, double rotationZ, unsigned frameIndex, bool usePlayhead,
        bool clampToSpan);
    // Motion tween colour effects and filters (PicFrameMotionColor.cpp,
    // PicFrameMotionFilters.cpp). The span's motion holds at most one colour
    // effect and an ordered list of filters; edits of the target's effect
    // and filter list at the playhead are carried into it (an edit with the
    // playhead outside the span lands on its first frame).
    bool HasColorChanges();
    bool IsApplyingMotionObjectColorTransform() const;
    bool ShouldIgnoreApplyColorTransformCalls() const;
    // Writes the target's colour effect (its kind, amount and tint; the
    // advanced terms from `transform`) at the playhead and recomputes.
    void ApplyColorTransformToMotionObject(const ColorTransform* transform, bool clampToSpan);
    // Writes it at `time`; `kindChanged` is set when the motion's effect
    // was replaced or removed. False when nothing could be written.
    bool ApplyColorXformToMotionObjHelper(const ColorTransform* transform,
        AnimationCore::Utilities::CRationalTime& time, signed char& kindChanged);
    // The target's colour effect at time 0 of a new span.
    void SetupInitialMotionObjColorXform();
    // The effect's kind (ColorTransformExtended's), amount and tint at a
    // frame; false without an effect or for a frame outside the span.
    bool GetColorTransformSettingsForMotionObject(unsigned frameIndex, bool usePlayhead, int& kind, int& amount,
        SRGB& tint);
    // The amount of the effect of `kind` (brightness, tint, alpha) at the
    // playhead; `value` is untouched for another kind.
    void MotionGetColorTransformPercent(CPicObj* object, int kind, double& value, bool clampToSpan);
    void InvalidateAffectedFramesForColorXFormChange(AnimationCore::Utilities::CRationalTime time);
    bool HasFilterProperties();
    // Carries a change of the target's filter list into the motion: both
    // indexes set, a filter moved; only `fromIndex`, it was removed; both
    // -1, any other change, compared with the list at the playhead.
    void ApplyFilterChangeToMotionObject(const CObList* newList, int fromIndex, int toIndex, signed char stayInSpan);
    // Writes `effect` into the motion's filter at the index at a frame of
    // the span (marking the frames it affects on spans of 20 frames or
    // more); true when the motion took every value.
    bool SetFilterPropsFromGraphicEffect(unsigned filterIndex, unsigned frameOffset, class CGraphicEffect* effect);
    // Every value of `effect` equals the motion's at the frame.
    bool CompareFilterPropsWithGraphicEffect(unsigned filterIndex, unsigned frameOffset,
        class CGraphicEffect* effect);
    void InvalidateAffectedFramesForFilterChange(unsigned filterIndex, AnimationCore::Utilities::CRationalTime time);

    // Motion span editing (PicFrameMotionSpan.cpp): the timeline's edits of a
    // motion tween span as a whole keep its motion in step. Frames are
    // absolute (layer) frames unless named relative (from the span's first).
    // Lengthens the span by `count` frames at `frame`; keyframes after it
    // move later with it.
    void InsertFramesInMotionObject(int frame, int count);
    // Shortens the span by the `count` frames from `frame`; their keyframes
    // go, later ones move earlier, and a span losing its first frames
    // starts where the motion had its new first frame.
    void RemoveFramesFromMotionObject(int frame, int count);
    // Splits the span at `frame` (the playhead with `atPlayhead`) into two
    // motion tween spans, the second starting as the first showed it there.
    int SplitMotionObject(unsigned frame, bool atPlayhead);
    // Appends the next span's motion to this one. True only for the first
    // refusal of an operation (`reported` is then set).
    bool JoinToNextMotion(signed char& reported);
    bool ReverseMotionObject();
    // One static keyframe per frame of the span, each holding what the span
    // showed there, broken apart; the span keeps its first frame.
    void ConvertMotionObjectToFrameByFrameAnimation();
    // Moves the keyframes of frames `first` to `last` by `offset` frames.
    bool MoveAllMotionPropertyKeyframes(int first, int last, int offset, bool removeSource);
    // Resizes the motion to the span's length (`stretch`: scaling its keyframes).
    void SyncMotionObjectWithDuration(bool stretch);
    // Adds or removes keyframes of the property groups in `mask` on `count`
    // relative frames from `frame` (the playhead's frame with `atPlayhead`).
    void InsertKeyframeOnMotionProperty(unsigned frame, unsigned count, bool atPlayhead, unsigned mask);
    void RemoveKeyframeFromMotionProperty(unsigned frame, unsigned count, bool atPlayhead, unsigned mask);
    // Writes the values that a copied motion (`xml`) has at its relative
    // frame `sourceFrame` into relative frame `destinationFrame` of this
    // span, for the property groups in `mask`. The copied target started at
    // `start3D` (3D copy) or `start2D`, in twips.
    void PasteMotionProperties(const CString& xml, unsigned sourceFrame, unsigned sourceCount, bool source3D,
        const SPOINT3D& start3D, const SPOINT& start2D, unsigned destinationFrame, unsigned destinationCount,
        unsigned mask);
    // The motion's XML, under `name` when one is given (the motion takes it).
    bool GetMotionObjectXML(CString& out, const char16_t* name);
    // Puts back the motion an undo record holds (null or empty: none).
    void ApplyUndoMotionXml(const char16_t* xml, bool& applied, bool& propertiesChanged, bool& createdOrRemoved);

    // ----- Motion as script code (PicFrameMotionQueries.cpp): the
    // ActionScript 3 code that plays the span's motion on its target (given
    // a name when it has none), from the motion script exporter; false on
    // a frame without motion or without an exporter. `version` is not read.
    bool GetMotionObjectActionScript(CString& script, int version);

    // ----- What a static keyframe's drawing can reach (PicFrameExport.cpp):
    // the stroke bounds of its own shape and of its plain shapes, ovals and
    // rectangles (groups of them too), in the layer's space. Kept until a
    // change message reaches the frame, and only trusted while no change is
    // pending (between an update's collection and the next change); a frame
    // holding anything else has no known reach and is always drawn.
    // True when drawing the frame into `draw` would paint nothing there.
    bool DrawMissesClip(CDraw* draw);
    // False when the frame holds an object whose reach is not known; else
    // the reach (empty: nothing drawn). Valid until the next change message.
    bool GetDrawReach(SRECT* reach);
    // What the static keyframe last gave the renderer (DrawEdgeCache.h),
    // when it holds only plain shapes, ovals and rectangles (groups of them
    // too) and is not being edited: dropped with the reach.
    const DrawEdgeCache& KeptTape() const { return m_drawTape; }

private:
    // Draws the static keyframe, through what it keeps when it can.
    void DrawStatic(CDraw* draw);
    // The path shape built afresh from `motion` (the span's own, or a copy
    // of it that a move being dragged changed) as it places `target`, and
    // the target's place at frame `index` by `motion`. Neither puts
    // `motion` in the span's motion data: what the span's own edits read
    // (its in-between records among them) stays the span's.
    void BuildMotionPathShape(KestoMotion::CKestoAnimationCore* motion, CPicObj* target, bool keepSelection);
    SPOINT FramePositionMarkerOf(KestoMotion::CKestoAnimationCore* motion, CPicObj* target, unsigned index);

    enum : uint8_t { kReachUnknown = 0, kReachKnown = 1, kReachUnbounded = 2 };
    SRECT m_drawReach{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
    uint8_t m_drawReachState = kReachUnknown;
    DrawEdgeCache m_drawTape;
    JSLinkSlot m_jsFrameLink;
};

// Recomputes a motion tween span whenever its transaction is undone or
// redone.
class CRecalcMotionObjectFramesUndoItem : public CUndoItem
{
public:
    explicit CRecalcMotionObjectFramesUndoItem(CPicFrame* frame) : m_frame(frame) {}
    void Apply() override;

private:
    CPicFrame* m_frame;
};

// The undo record of a keyframe's settings: duration, key mode, script,
// sound, label, tween settings, eases and motion description. Applying it
// records the frame's state first, so that the step can be redone.
class CPicFrameUndoItem : public CUndoItem
{
public:
    explicit CPicFrameUndoItem(CPicFrame* frame);
    void Apply() override;

private:
    bool SoundDiffers() const;
    bool EasesDiffer() const;
    void RestoreSound();

    CPicFrame* m_frame;
    int32_t m_duration;
    int8_t m_acceleration;
    uint8_t m_morphType;
    int32_t m_keyMode;
    CString m_actionText;
    std::unique_ptr<CSoundFrameData> m_sound;
    CString m_label;
    uint8_t m_labelType;
    bool m_bookmark;
    uint8_t m_rotateKind;
    uint16_t m_rotateTimes;
    std::array<CustomEase, CustomEase::kTargetCount> m_eases;
    bool m_useSingleEaseCurve;
    bool m_hasCustomEase;
    CString m_motionXml;
    uint32_t m_motionFlags;
    CString m_tweenInstanceName;
    bool m_easesCaptured = false;
};

// The undo record of a keyframe's shape hints: copies of them in order.
class CHintsUndoItem : public CUndoItem
{
public:
    explicit CHintsUndoItem(CPicFrame* frame);
    ~CHintsUndoItem() override;
    void Apply() override;

private:
    CPicFrame* m_frame;
    std::vector<CMorphHintItem*> m_hints;
};

// A vector of keyframes without duplicates.
class TVectorOfPicFrame : public std::vector<CPicFrame*>
{
public:
    void Add(CPicFrame* frame);
};
