/*
 * Edits the settings a keyframe span keeps for itself (length, tween type, label, easing,
 * rotation) and passes symbol settings along a chain of synchronised keyframes. The setters call
 * SaveUndo before they write a field, because the undo record must hold the old value. A change of
 * tween type runs through SetKeyMode, which first swaps the data the type needs and then stores
 * the word. The position in the timeline belongs to the layer: FrameNum asks it to refresh, while
 * m_frameNum read directly is the number from the last refresh.
 */
#include "ObjectStore/PicFrame.h"

#include "Geometry/ChangeClock.h"
#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "AnimationCore/src/utilities/TimeUtilities.h"

#include <algorithm>

#include "ObjectStore/MorphShape.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/DocumentModel.h"
#include "mivrel/Collections.h"

IMPLEMENT_SERIAL(CPicFrame, CPicShape, 1)

CPicFrame::CPicFrame() : CPicShape(true)
{
    m_actions.SetFrame(this);
}

CPicFrame::~CPicFrame()
{
    CleanUpInStagePlayerForDestructor();
    ReleaseSoundData();
    DeleteHints();
    // DeleteHints deals with the hints; the list is held by a plain owning pointer, so it has to
    // be deleted here, and a null one does no harm.
    delete m_hints;
}

void CPicFrame::Accept(ksadocmodel::IVisitor& visitor)
{
    visitor.VisitCPicFrame(this);
}

void CPicFrame::Accept(ksadocmodel::IConstVisitor& visitor) const
{
    visitor.VisitCPicFrame(this);
}

CPicLayer* CPicFrame::Layer() const
{
    return m_parent ? m_parent->GetCPicLayerPtr() : nullptr;
}

// Not a plain getter: the layer renumbers its frames first, so the result holds after earlier
// spans changed length. A frame without a layer counts as frame 0.
int CPicFrame::FrameNum()
{
    if (CPicLayer* layer = Layer())
        layer->UpdateFrames();
    else
        m_frameNum = 0;
    return m_frameNum;
}

bool CPicFrame::IsFrameIndexWithinSpan(unsigned index)
{
    const auto first = static_cast<unsigned>(FrameNum());
    // The last frame is inclusive: a span starting at 10 with duration 5 covers 10 to 14.
    return index >= first && index <= first + static_cast<unsigned>(m_duration) - 1;
}

// The layer first maps the frame to its own numbering, then the span's start is taken off, so the
// span's first frame gives 0. Without a layer the number comes back unchanged.
int CPicFrame::CalcLocalFrameNum(int frame)
{
    CPicLayer* layer = Layer();
    if (!layer)
        return frame;
    return layer->CalcLocalFrameNum(frame) - FrameNum();
}

// This is the page's current frame, not an offset into the span; it is 0 when the frame has no
// layer or page.
int CPicFrame::GetPlayheadFrame() const
{
    CPicLayer* layer = Layer();
    CPicPage* page = layer ? layer->Page() : nullptr;
    return page ? page->GetCurrentFrame() : 0;
}

bool CPicFrame::IsBlankKeyFrame() const
{
    // Actions, sounds and extents belong to the frame's later parts; a frame
    // without them is blank when it shows nothing and has no label.
    return m_frameEmpty && !GetFirstChild() && !HasShapeEdges() && m_label.IsEmpty();
}

int CPicFrame::GetNumObjectsInFrame() const
{
    int count = 0;
    for (CPicObj* child = GetFirstChild(); child; child = child->GetNext())
        ++count;
    return count;
}


void CPicFrame::SetDuration(int n, bool keepMotionPath)
{
    if (n == m_duration)
        return;
    // Invalidation comes before the new length is stored, so it still works with the old extent of
    // the span.
    CPicObj::Invalidate(kInvalidateSelf);
    InvalidateBetween();
    SaveUndo();
    m_duration = n;
    // A motion tween span's motion lasts as long as the span.
    if (n > 0 && GetSpanType() == kMotionSpan) {
        // The flag doubles as the stretch argument: keeping the path also scales the motion's
        // keyframes to the new length, and otherwise the cached path shape is dropped.
        SyncMotionObjectWithDuration(keepMotionPath);
        if (!keepMotionPath)
            ClearMotionPathShape();
        DeleteBetweenFrameData();
        // DeleteBetweenFrameData acts only on a count above 0, so this also marks a count of 0 as
        // not calculated.
        m_betweenCount = -1;
    }
    if (CPicLayer* layer = Layer()) {
        layer->FrameChanged();
        layer->InvalFrames();
        // A new length shifts the spans that follow, so the layer renumbers them before the stage
        // player manager hears of the change.
        layer->UpdateFrames();
        if (CDocumentModel* doc = OwnerModel())
            doc->GetStagePlayerManager().CacheChangedLayer(layer);
    }
}

void CPicFrame::SetMorphType(int type)
{
    if (type == m_morphType)
        return;
    SaveUndo();
    InvalidateBetween();
    m_morphType = static_cast<uint8_t>(type);
    // The tween is not rebuilt here; the mark makes BuildMorphShape do it when the shape is next
    // needed.
    m_morphDirty = true;
}

int32_t CPicFrame::NormalizeKeyMode(int32_t word)
{
    switch (word & 0xFF) {
    case kClassicTween:
    case kShapeTween:
        // The two selection bits exclude each other: 0x2601 becomes 0x4601, and 0x4600 becomes
        // 0x2600. Pose and unknown types keep their bits as given.
        return (word | kAutoKeyframe) & ~kBetweenSelectable;
    case kStatic:
    case kMotionSpan:
        return (word | kBetweenSelectable) & ~kAutoKeyframe;
    default:
        return word;
    }
}

// Records no undo and allocates nothing, so callers do both first. A tween turned static loses its
// easing and rotation, which would otherwise reappear with the next tween.
void CPicFrame::StoreKeyMode(int32_t word)
{
    const int oldType = GetSpanType();
    m_keyMode = NormalizeKeyMode(word);
    changeclock::Tick();
    if (oldType != kStatic && GetSpanType() == kStatic) {
        m_acceleration = 0;
        m_hasCustomEase = false;
        m_useSingleEaseCurve = true;
        m_rotateKind = 0;
        m_rotateTimes = 0;
    }
}

void CPicFrame::Invalidate(int kind)
{
    m_drawReachState = kReachUnknown;
    m_drawTape.Drop();
    // The drawing caches above go in any case, but while the motion is being calculated the
    // in-between state must survive, since that calculation is what fills it.
    if (m_motionData && m_motionData->calculating)
        return;
    InvalidateBetween();
    // The span before this keyframe tweens towards its content; a guide
    // layer's frames steer the spans of the layers it guides.
    if (CPicObj* previous = GetPrev())
        if (CPicFrame* before = previous->GetCPicFramePtr())
            before->InvalidateBetween();
    if (CPicLayer* layer = Layer())
        layer->GuideChanged(m_frameNum, m_frameNum + m_duration - 1);
    CPicShape::Invalidate(kind);
}

// Must run before StoreKeyMode, because it compares the new type with the one still in m_keyMode.
// A change of option bits alone leaves the data untouched.
void CPicFrame::AdjustMembersForKeyModechange(int32_t word)
{
    const int type = word & 0xFF;
    const int current = GetSpanType();
    if (type == current)
        return;
    if (current == kMotionSpan) {
        // The motion goes with its description (undo keeps its own copy).
        m_motionData.reset();
        m_motionXml = CString();
    } else if (current == kClassicTween)
        m_easeArray.reset();
    switch (type) {
    case kClassicTween:
        AllocateCustomEaseArray();
        if (!m_betweenInfo)
            m_betweenInfo = std::make_unique<CBetweenInfoCollection>();
        break;
    case kMotionSpan:
        if (!m_betweenInfo)
            m_betweenInfo = std::make_unique<CBetweenInfoCollection>();
        AllocateMotionObjectData();
        break;
    case kStatic:
    case kShapeTween:
        // Only these two types free the in-between collection; going from classic tween to motion
        // span reuses it.
        m_betweenInfo.reset();
        break;
    default:
        break;
    }
}

void CPicFrame::ClearMotionPathShape()
{
    if (!m_motionData)
        return;
    m_motionData->curveOrder.reset();
    if (m_motionData->pathShape) {
        // The area is invalidated while the path shape still exists, so that its extent can still
        // be taken into account.
        CPicObj::Invalidate(kInvalidateSelf);
        m_motionData->pathShape.reset();
    }
}

void CPicFrame::SetKeyMode(int32_t word)
{
    if (word == m_keyMode)
        return;
    Invalidate(kInvalidateSelf);
    InvalidateFlag(2);
    // The undo record must be taken here, since the next call may free the eases or the motion it
    // has to capture.
    SaveUndo();
    AdjustMembersForKeyModechange(word);
    StoreKeyMode(word);
    if (CDocumentModel* doc = OwnerModel()) {
        if (CPicLayer* layer = Layer())
            doc->GetStagePlayerManager().CacheChangedLayer(layer);
    }
}

void CPicFrame::SetLabel(const CString& text, int type)
{
    if (text == m_label && type == m_labelType)
        return;
    CPicObj::Invalidate(kInvalidateSelf);
    if (CPicLayer* layer = Layer()) {
        layer->FrameChanged();
        layer->InvalFrames();
    }
    SaveUndo();
    m_label = text;
    m_labelType = static_cast<uint8_t>(type);
}

void CPicFrame::SetRotation(int kind, int times)
{
    if (kind == m_rotateKind && times == m_rotateTimes)
        return;
    Invalidate(kInvalidateSelf);
    InvalidateBetween();
    InvalidateFlag(2);
    SaveUndo();
    m_rotateKind = static_cast<uint8_t>(kind);
    m_rotateTimes = static_cast<uint16_t>(times);
}

void CPicFrame::SetBookmark(bool bookmark)
{
    if (bookmark == m_bookmark)
        return;
    CPicObj::Invalidate(kInvalidateSelf);
    SaveUndo();
    m_bookmark = bookmark;
}

void CPicFrame::SetAcceleration(int acceleration)
{
    const int type = GetSpanType();
    if (type != kClassicTween && type != kShapeTween)
        return;
    if (acceleration != m_acceleration) {
        SaveUndo();
        InvalidateBetween();
        m_acceleration = static_cast<int8_t>(acceleration);
    }
    // For a classic tween this runs even when the value is unchanged: choosing a simple
    // acceleration switches custom easing off and resets the shared curve to match.
    if (type == kClassicTween) {
        m_hasCustomEase = false;
        m_useSingleEaseCurve = true;
        if (m_easeArray)
            (*m_easeArray)[CustomEase::kAll].ResetFromAcceleration(acceleration);
    }
}

void CPicFrame::SetToStatic()
{
    // Scale and rotate are switched on, while orient to path, sync and snap survive. A classic
    // tween's 0x4601 gives 0x4600, which is stored as 0x2600.
    SetKeyMode((m_keyMode & ~0x6FF) | 0x600);
}

void CPicFrame::SetTypePrefixedLabel(const CString& text)
{
    const int length = text.GetLength();
    if (length >= 2 && text[0] == u'/' && text[1] == u'/') {
        const bool name = length > 3 && text[2] == u'/' && text[3] == u'/';
        SetLabel(text.Mid(2), name ? kLabelName : kLabelComment);
    } else {
        SetLabel(text, kLabelName);
    }
}

// The counterpart of SetTypePrefixedLabel. A comment whose text starts with two slashes gets a
// space after the prefix, as four slashes in a row would read back as a name.
void CPicFrame::GetTypePrefixedLabel(CString& out) const
{
    const bool slashes = m_label.GetLength() >= 2 && m_label[0] == u'/' && m_label[1] == u'/';
    if (m_labelType == kLabelComment)
        out = (slashes ? CString(u"// ") : CString(u"//")) + m_label;
    else if (slashes)
        out = CString(u"//") + m_label;
    else
        out = m_label;
}

// Null and frames already present are ignored; the order of first insertion is kept. The search is
// linear.
void TVectorOfPicFrame::Add(CPicFrame* frame)
{
    if (frame && std::find(begin(), end(), frame) == end())
        push_back(frame);
}

void CPicFrame::SyncGraphicSymbols()
{
    const int span = GetSpanType();
    const bool due = (m_resolveBits & kNeedsResolve) != 0;
    // The key object is looked up only for a tween span that is due for resolving and has the sync
    // bit; otherwise the null key ends the work below.
    CPicObj* key = due && (span == kClassicTween || span == kMotionSpan) && (m_keyMode & kSyncSymbols)
                       ? GetKeyObject()
                       : nullptr;
    auto* start = IsPlainSymbolInstance(key) ? static_cast<CPicSymbol*>(key) : nullptr;
    if (start && start->GetLibraryPage()) {
        int offset = start->GetFrameOffset();
        for (CPicFrame* f = this;;) {
            // The offset is where the symbol has played to by the next keyframe: starting at 3
            // with spans of 10 and 5 frames, the next two keyframes get 13 and 18. A single-frame
            // symbol keeps the same offset throughout.
            if (start->GetSymMode() != CPicSymbol::kSingleFrame)
                offset += f->GetDuration();
            CPicFrame* next = f->GetNext() ? f->GetNext()->GetCPicFramePtr() : nullptr;
            // The chain ends at the first keyframe without the sync bit. Its span type is not
            // checked, so a static keyframe with the bit is updated too and passes the chain on.
            if (!next || !(next->m_keyMode & kSyncSymbols))
                break;
            CPicObj* nextKey = next->GetKeyObject();
            if (!IsPlainSymbolInstance(nextKey))
                break;
            auto* s = static_cast<CPicSymbol*>(nextKey);
            if (s->GetLibraryPage() != start->GetLibraryPage()) {
                s->Detach();
                s->Attach(start->GetLibraryPage());
            }
            if (s->GetSymMode() != start->GetSymMode())
                s->SetSymMode(start->GetSymMode());
            if (s->GetFrameOffset() != offset)
                s->SetFrameOffset(offset);
            f = next;
        }
    }
}
