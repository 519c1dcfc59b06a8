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

#include <cstdint>
#include <vector>

#include "ObjectStore/PicShape.h"
#include "ObjectStore/standin/Undo.h"
#include "mivrel/String.h"

class CPicLayer;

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
    void CalcUpdateSelf() override;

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

    // The in-between frames of the span must be computed again.
    void InvalidateBetween() { m_betweenCount = -1; }

    // The key mode word with its selection bits derived from its type.
    static int32_t NormalizeKeyMode(int32_t word);
    // Whether two frame objects drawn as placements export identically: a
    // frame's placement is written from its content, so always.
    static bool EqualForExport(CPicFrame* a, CPicFrame* b) { return true; }

    // Records the frame's state in the open transaction, once per
    // transaction.
    void SaveUndo();

private:
    friend class CPicFrameUndoItem;
    friend class CPicLayer;

    void StoreKeyMode(int32_t word);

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
};

// The undo record of a keyframe's settings: duration, key mode, label,
// tween settings.
class CPicFrameUndoItem : public CUndoItem
{
public:
    explicit CPicFrameUndoItem(CPicFrame* frame);
    void Apply() override;

private:
    CPicFrame* m_frame;
    int32_t m_duration;
    int32_t m_keyMode;
    int8_t m_acceleration;
    bool m_useSingleEaseCurve;
    bool m_hasCustomEase;
    uint8_t m_morphType;
    CString m_label;
    uint8_t m_labelType;
    uint8_t m_rotateKind;
    uint16_t m_rotateTimes;
    bool m_bookmark;
};

// A vector of keyframes without duplicates.
class TVectorOfPicFrame : public std::vector<CPicFrame*>
{
public:
    void Add(CPicFrame* frame);
};
