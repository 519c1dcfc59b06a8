// What pages, layers and keyframes hand to the document folder's writer,
// and what they take from its reader.
//
// The page writes its layers (property 20) top row first; a layer element
// carries the layer's values and its frames (property 18); a frame element
// carries the span's values, then its motion description (26), script,
// sound envelope, custom eases (44), hints (24) and elements (10).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "Geometry/ChangeClock.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/ClipContext.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/MorphHint.h"
#include "XKS/XKSHandler.h"
#include "mivrel/Collections.h"
#include "wadrel/QELTError.h"

namespace {

constexpr int kPropertyLayers = 20;
constexpr int kPropertyFrames = 18;
constexpr int kPropertyMotion = 26;
constexpr int kPropertyEases = 44;
constexpr int kPropertyHints = 24;
constexpr int kPropertyElements = 10;

// Takes the plain numbers above so that a start and its matching end name the same property
// through one constant.
wadr::CXKSPropertyType Property(int kind)
{
    return static_cast<wadr::CXKSPropertyType>(kind);
}

// Layer kinds in the folder's numbering.
int FolderLayerType(int type)
{
    // CPicLayer::ReadXKS holds the inverse of this table, so a kind added here needs its case
    // there too. Any kind not listed is written as 0, which reads back as a normal layer.
    switch (type) {
    case CPicLayer::folderType:
        return 1;
    case CPicLayer::maskType:
        return 2;
    case CPicLayer::guideType:
        return 3;
    default:
        return 0;
    }
}

// Commas with no spaces and none at the end: {3, -1, 12} gives "3,-1,12", and an empty list gives
// an empty string. The pose loop in CPicLayer::ReadXKS takes one comma after each number, so the
// separator must stay the same in both.
std::string JoinInts(const std::vector<int32_t>& values)
{
    std::string out;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            out += ',';
        out += std::to_string(values[i]);
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------------------
// Page

void CPicPage::WriteXKS(wadr::IXKSHandler* handler, wadr::CXKSFile* file, int index)
{
    WriteXKSLayers(handler, file, index);
}

// Walks the rows from the last child back to the first. WriteXKSHelper counts parent indexes in
// that same direction, so the two walks must change together. A layer that answers false stops the
// walk, but the property is still closed; an exception from any step also becomes false.
bool CPicPage::WriteXKSLayers(wadr::IXKSHandler* handler, wadr::CXKSFile* file, int index)
{
    try {
        CheckXKSResult(handler->startProperty(Property(kPropertyLayers)));
        bool result = true;
        for (CPicObj* row = GetLastChild(); row && result; row = row->GetPrev())
            if (CPicLayer* layer = row->GetCPicLayerPtr())
                result = layer->WriteXKSLayer(handler, file, index);
        CheckXKSResult(handler->endProperty(Property(kPropertyLayers)));
        return result;
    } catch (...) {
        return false;
    }
}

// ---------------------------------------------------------------------------
// Layer

void CPicLayer::WriteXKS(wadr::IXKSHandler* handler, wadr::CXKSFile* file, int index)
{
    WriteXKSLayer(handler, file, index);
}

// The null selection makes the helper write the layer's frames from first to last. Neither this
// nor the helper catches anything, so an exception from the handler goes up to the page's catch.
bool CPicLayer::WriteXKSLayer(wadr::IXKSHandler* handler, wadr::CXKSFile* file, int argument)
{
    return WriteXKSHelper(handler, file, nullptr, argument);
}

// There is no catch on this path: a caller must be ready for an exception as well as for false.
bool CPicLayer::WriteXKSForFrameSelection(wadr::IXKSHandler* handler, wadr::CXKSFile* file,
    const CFrameSelection* selection)
{
    return WriteXKSHelper(handler, file, selection, -1);
}

// Writes one layer element: the parent's index, the layer's values, then its frames unless it is a
// folder. A false from a frame ends the frame loop, but the property and the layer element are
// still closed before false is returned.
bool CPicLayer::WriteXKSHelper(wadr::IXKSHandler* handler, wadr::CXKSFile* file, const CFrameSelection* selection,
    int argument)
{
    // -1 stands for no parent. Otherwise the index counts layers from the page's last child,
    // skipping rows that are not layers: with A on top, folder B next and C inside B, the walk
    // passes A (index 1) and meets B, so C is written with 1. A parent that is not among the
    // page's rows gives the layer count, one past the last index.
    int parentIndex = -1;
    if (m_parentLayer) {
        CPicPage* page = Page();
        int index = 0;
        bool found = false;
        for (CPicObj* row = page ? page->GetLastChild() : nullptr; row; row = row->GetPrev()) {
            if (!row->GetCPicLayerPtr())
                continue;
            if (row == m_parentLayer) {
                found = true;
                break;
            }
            ++index;
        }
        parentIndex = found ? index : (page ? page->GetNumLayers() : 0);
    }
    const std::string name = m_name.ToUtf8();
    // Red, green and blue come from bits 16-23, 8-15 and 0-7: 0xFF4F80FF gives 79, 128, 255. The
    // top byte is not written; the reader sets it to 0xFF.
    const wadr::CKSColor color(static_cast<uint16_t>((m_layerColor >> 16) & 0xFF),
                               static_cast<uint16_t>((m_layerColor >> 8) & 0xFF),
                               static_cast<uint16_t>(m_layerColor & 0xFF));
    const int animation = m_animationType >= 0 && m_animationType <= 2 ? m_animationType : 0;
    const std::string poses = JoinInts(m_poseList);
    const bool outline = m_outlineView != 0;
    // The current and outline values are passed twice, and the reader lets the second of each pair
    // decide, so both must carry the same value. An empty pose list is passed as null. The text
    // pointers reach into local strings, which therefore have to live until this call returns.
    CheckXKSResult(handler->startDOMLayer(name.c_str(), color, parentIndex, m_autoNamed,
                                          static_cast<wadr::CXKLayerType>(FolderLayerType(m_layerType)),
                                          static_cast<wadr::CXKAnimationType>(animation), !m_hidden, m_locked,
                                          outline, m_current, wadr::CKSReal(m_heightMultiplier),
                                          wadr::CKSReal(m_height), m_open, m_poseList.empty() ? nullptr : poses.c_str(),
                                          m_current, outline));
    bool result = true;
    if (!IsFolder()) {
        CheckXKSResult(handler->startProperty(Property(kPropertyFrames)));
        if (selection) {
            // The last frame is inclusive and a count below 1 is taken as 1: first frame 10 with
            // count 5 looks up 14. Keyframes are written with their own index and full duration,
            // not trimmed to the selection. If no first keyframe is found nothing is written; if
            // no last one is found, writing runs to the layer's end.
            CPicFrame* first = FindFrame(selection->firstFrame);
            CPicFrame* last = FindFrame(selection->firstFrame + std::max(selection->frameCount, 1) - 1);
            bool writing = false;
            for (CPicObj* child = GetFirstChild(); child && result; child = child->GetNext()) {
                CPicFrame* frame = child->GetCPicFramePtr();
                if (!frame)
                    continue;
                // Once the first keyframe is reached this stays true. The test for the last one
                // comes after the write, so that keyframe is included, and a selection within a
                // single keyframe still writes it.
                writing = writing || frame == first;
                if (writing)
                    result = frame->WriteXKSFrame(handler, file, -1);
                if (frame == last)
                    break;
            }
        } else {
            for (CPicObj* child = GetFirstChild(); child && result; child = child->GetNext())
                if (CPicFrame* frame = child->GetCPicFramePtr())
                    result = frame->WriteXKSFrame(handler, file, argument);
        }
        CheckXKSResult(handler->endProperty(Property(kPropertyFrames)));
    }
    CheckXKSResult(handler->endDOMLayer());
    return result;
}

// Takes over the values of a layer element; ReadXKS2 has to follow once the page's layers are in
// place. A null name keeps the present one, and a layer or animation type outside the known
// numbers leaves that member as it was.
bool CPicLayer::ReadXKS(const char* name, const wadr::CKSColor& color, int parentIndex, bool autoNamed,
    int layerType, int animationType, bool visible, bool locked, bool outline, bool current, double heightMultiplier,
    double height, bool open, const char* poseText, bool current2, bool outline2)
{
    if (name)
        m_name = CString::FromUtf8(name);
    // The casts keep the low eight bits of each component, so a larger value cannot spill into its
    // neighbour; the top byte is set to 0xFF.
    m_layerColor = 0xFF000000u | (uint32_t{static_cast<uint8_t>(color.m_red)} << 16) |
                   (uint32_t{static_cast<uint8_t>(color.m_green)} << 8) | static_cast<uint8_t>(color.m_blue);
    m_autoNamed = autoNamed;
    switch (layerType) {
    case 0:
        m_layerType = normalType;
        break;
    case 1:
        m_layerType = folderType;
        break;
    case 2:
        m_layerType = maskType;
        break;
    case 3:
        m_layerType = guideType;
        break;
    default:
        break;
    }
    if (animationType >= 0 && animationType <= 2)
        m_animationType = animationType;
    m_hidden = !visible;
    m_locked = locked;
    changeclock::Tick();
    m_outlineView = outline ? 1 : 0;
    m_current = current;
    // Clamps before the cast because converting an out-of-range double to an integer is undefined
    // in C++. The fraction is dropped towards zero: 1.9 gives 1, -1.9 gives -1, 1e12 gives
    // 2147483647, and NaN or infinity gives 0.
    auto truncated = [](double v) {
        return std::isfinite(v) ? static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0)) : 0;
    };
    m_heightMultiplier = truncated(heightMultiplier);
    m_height = truncated(height);
    m_open = open;
    m_current = current2;
    m_outlineView = outline2 ? 1 : 0;
    // Kept as a number for now, since the parent may be a layer that has not been read yet;
    // ReadXKS2 turns it into a pointer.
    m_pendingParentIndex = parentIndex;
    if (poseText && *poseText) {
        const char* p = poseText;
        while (*p) {
            char* end = nullptr;
            const long value = std::strtol(p, &end, 10);
            // No number starts here, so reading stops and what was read before is kept. This also
            // guarantees that the loop moves forward: "3,,7" gives 3 alone, as the second comma is
            // no number.
            if (end == p)
                break;
            m_poseList.push_back(static_cast<int32_t>(value));
            p = *end == ',' ? end + 1 : end;
        }
    }
    return true;
}

// Second pass, to be run when the layers are in the page and their frames are read: the parent is
// looked up by its place among the layers, and RepairSpans comes after CPicFrame::ReadXKS has had
// its chance to call SetRepairSpans.
bool CPicLayer::ReadXKS2()
{
    if (m_pendingParentIndex != -1) {
        CPicPage* page = Page();
        CPicLayer* parent = page ? page->GetLayerFromIndex(m_pendingParentIndex) : nullptr;
        // An index that names this very layer, or a layer CanHaveParent refuses, leaves the parent
        // as it was.
        if (parent && parent != m_parentLayer && parent != this && CanHaveParent(parent))
            m_parentLayer = parent;
    }
    // Cleared so that a second call does not apply the index again.
    m_pendingParentIndex = -1;
    RepairSpans();
    return true;
}

// ---------------------------------------------------------------------------
// Keyframe

void CPicFrame::WriteXKS(wadr::IXKSHandler* handler, wadr::CXKSFile* file, int index)
{
    WriteXKSFrame(handler, file, index);
}

// A curve without points writes no element and counts as success, so callers may pass slots
// without checking them. Other exceptions than QELTError pointers pass through to the catch in
// WriteXKSFrame.
bool CPicFrame::WriteXKSCustomEase(wadr::IXKSHandler* handler, const CustomEase& curve, int target)
{
    if (curve.GetNumPoints() == 0)
        return true;
    try {
        CheckXKSResult(handler->startCustomEase(static_cast<wadr::CXKCustomEaseTarget>(target)));
        for (const RPoint2& p : curve.ToPairs())
            CheckXKSResult(handler->addPoint(wadr::CKSReal(p.x), wadr::CKSReal(p.y)));
        CheckXKSResult(handler->endCustomEase());
    } catch (xqelt::QELTError*) {
        return false;
    }
    return true;
}

// Fills the attributes first, then writes the element and its parts in a fixed order. The
// attributes hold bare pointers into local strings, which is why these, soundName included, are
// declared at function level and must outlive startDOMFrame. After a false the frame's element is
// incomplete.
bool CPicFrame::WriteXKSFrame(wadr::IXKSHandler* handler, wadr::CXKSFile* file, int index)
{
    EndScriptEdit();
    const int type = GetSpanType();
    const bool tween = type == kClassicTween || type == kMotionSpan;
    wadr::CXKFrameAttributes a;
    a.m_index = FrameNum();
    a.m_duration = m_duration;
    const std::string label = m_label.ToUtf8();
    a.m_label = label.c_str();
    // A bookmark wins over the label: 3 for a bookmark, 0 for no label, 2 for a comment, 1 for a
    // name.
    a.m_labelKind = m_bookmark ? 3 : m_label.IsEmpty() ? 0 : m_labelType == kLabelComment ? 2 : 1;
    a.m_hasMotion = IsMotionObject();
    a.m_visibleKeyframes = IsMotionObject() ? static_cast<int32_t>(m_motionFlags) : 0;
    const std::string instance = m_tweenInstanceName.ToUtf8();
    a.m_tweenInstanceName = instance.c_str();
    a.m_tweenType = type >= 0 && type <= 4 ? type : 0;
    a.m_tweenFlag1 = (m_keyMode & kScale) != 0;
    // Spans that are not tweens keep 1, and since that is not 0 the reader leaves them the kRotate
    // bit found in m_tweenFlags.
    a.m_easeKind = 1;
    if (tween) {
        // 0 says that kRotate is off. With it on, rotate kinds 1 and 2 are written as 2 and 3, and
        // any other kind as 1; ReadXKS maps them back.
        a.m_easeKind = (m_keyMode & kRotate) == 0 ? 0 : m_rotateKind == 2 ? 3 : m_rotateKind == 1 ? 2 : 1;
        a.m_easeAmount = wadr::CKSReal(m_rotateTimes);
        a.m_tweenFlag2 = (m_keyMode & kOrientToPath) != 0;
        a.m_tweenFlag3 = (m_keyMode & kSyncSymbols) != 0;
        a.m_tweenFlag4 = (m_keyMode & kSnapToGuide) != 0;
    }
    a.m_frameOption = m_morphType <= 1 ? m_morphType : 0;
    a.m_frameFlag1 = m_hasCustomEase;
    a.m_frameFlag2 = m_useSingleEaseCurve;
    a.m_frameFlag3 = m_bookmark;
    // The whole mode word goes out beside the separate members. ReadXKS takes bits it has no
    // member for from here, and rebuilds the type and the tween flags from their own members.
    a.m_tweenFlags = m_keyMode;
    a.m_frameValue = wadr::CKSReal(m_acceleration);
    std::string soundName;
    if (HasSound()) {
        const CSoundFrameData& s = *m_soundData;
        CString path;
        s.m_sound->GetLibraryPath(path);
        soundName = path.ToUtf8();
        a.m_soundValue = s.m_effect;
        a.m_soundName = soundName.c_str();
        a.m_soundSync = s.m_syncMode >= 0 && s.m_syncMode <= 3 ? s.m_syncMode : 0;
        // Derived from the loop count; ReadXKS restores the loops from m_soundLoopCount alone.
        a.m_soundLoopMode = s.m_loops == CSoundFrameData::kLoopForever ? 1 : 0;
        a.m_soundLoopCount = s.m_loops;
        a.m_soundInPoint = s.m_inPoint44;
        a.m_soundOutPoint = s.m_outPoint44;
        a.m_soundLastValue = s.m_zoomLevel;
    } else {
        a.m_soundLoopCount = 1;
    }

    try {
        CheckXKSResult(handler->startDOMFrame(a));
        if (IsMotionObject()) {
            const std::string xml = GetMotionObjectXML().ToUtf8();
            CheckXKSResult(handler->startProperty(Property(kPropertyMotion)));
            CheckXKSResult(handler->appendXML(xml.c_str(), -1));
            CheckXKSResult(handler->endProperty(Property(kPropertyMotion)));
        }
        if (!m_actions.WriteXKSActionscript(handler, file))
            return false;
        // A point count outside 1 to kMaxPoints writes no envelope at all, rather than a shortened
        // one.
        if (HasSound() && m_soundData->m_envelope.nPoints >= 1 &&
            m_soundData->m_envelope.nPoints <= SoundEnvelope::kMaxPoints) {
            CheckXKSResult(handler->startSoundEnvelope());
            for (int i = 0; i < m_soundData->m_envelope.nPoints; ++i) {
                const SoundEnvelopePoint& p = m_soundData->m_envelope.points[i];
                wadr::CXKSoundEnvelopePointAttrs point;
                point.m_position = p.mark44;
                point.m_leftLevel = p.level0;
                point.m_rightLevel = p.level1;
                CheckXKSResult(handler->addSoundEnvelopePoint(point));
            }
            CheckXKSResult(handler->endSoundEnvelope());
        }
        if (m_hasCustomEase && m_easeArray) {
            CheckXKSResult(handler->startProperty(Property(kPropertyEases)));
            // Slot 5 holds the single curve used for the whole tween, slots 0 to 4 the separate
            // ones, so the array needs six entries. Spans other than classic tweens pass a
            // default-made curve for the five slots, whatever the array holds.
            if (m_useSingleEaseCurve) {
                WriteXKSCustomEase(handler, (*m_easeArray)[5], 5);
            } else {
                const CustomEase plain;
                for (int slot = 0; slot < 5; ++slot) {
                    const CustomEase& curve = type == kClassicTween ? (*m_easeArray)[static_cast<size_t>(slot)] : plain;
                    if (!WriteXKSCustomEase(handler, curve, slot))
                        return false;
                }
            }
            CheckXKSResult(handler->endProperty(Property(kPropertyEases)));
        }
        if (m_hints) {
            CheckXKSResult(handler->startProperty(Property(kPropertyHints)));
            // GetNext both returns the hint and moves pos on, hence the empty third part of the
            // loop.
            for (POSITION pos = m_hints->GetHeadPosition(); pos;)
                if (!static_cast<CMorphHintItem*>(m_hints->GetNext(pos))->WriteXKS(handler))
                    return false;
            CheckXKSResult(handler->endProperty(Property(kPropertyHints)));
        }
        CheckXKSResult(handler->startProperty(Property(kPropertyElements)));
        // The frame's own edges come before its children. The call names CPicShape because a plain
        // WriteXKS would reach CPicFrame's own version, which starts WriteXKSFrame again without
        // end.
        if (HasShapeEdges())
            CPicShape::WriteXKS(handler, file, -1);
        for (CPicObj* child = GetFirstChild(); child; child = child->GetNext())
            child->WriteXKS(handler, nullptr, index);
        CheckXKSResult(handler->endProperty(Property(kPropertyElements)));
        CheckXKSResult(handler->endDOMFrame());
    } catch (...) {
        return false;
    }
    return true;
}

// Takes over the values of a frame element. The caller has already found the sound; null means
// none, and the sound attributes are then ignored. Motion text follows separately through
// ReadXKS2.
bool CPicFrame::ReadXKS(const wadr::CXKFrameAttributes& a, CMediaSound* sound)
{
    m_duration = a.m_duration;
    if (a.m_label)
        m_label = CString::FromUtf8(a.m_label);
    switch (a.m_labelKind) {
    case 1:
        m_labelType = kLabelName;
        break;
    case 2:
        m_labelType = kLabelComment;
        break;
    case 3:
        // Undo is saved before the member changes, so that it records the old state. The final
        // value is set further down from m_frameFlag3, which the writer fills from the same
        // member.
        if (!m_bookmark) {
            CPicObj::Invalidate(kInvalidateSelf);
            SaveUndo();
            m_bookmark = true;
        }
        break;
    default:
        break;
    }
    if (a.m_index != m_frameNum)
        m_frameNum = a.m_index;

    // Bits 8, 9, 11, 12 and the low byte come from their own members; bit
    // 10 from the rotate member unless it says none.
    int32_t word = a.m_tweenFlags & ~(0xFF | kOrientToPath | kScale | kSyncSymbols | kSnapToGuide | kRotate);
    // The type replaces the low byte cleared above: flags ending in 0x22 with type 1 end in 0x01.
    // A type outside 1 to 4 leaves that byte 0.
    const int tweenType = a.m_tweenType >= 1 && a.m_tweenType <= 4 ? a.m_tweenType : 0;
    word |= tweenType;
    if (a.m_tweenFlag1)
        word |= kScale;
    // The bit is copied from the flags, not set: a nonzero kind lets through a kRotate that is
    // there and adds none.
    if (a.m_easeKind != 0)
        word |= a.m_tweenFlags & kRotate;
    // Undoes the writer's shift: 2 becomes 1, 3 becomes 2, and both 0 and 1 give 0.
    m_rotateKind = a.m_easeKind == 2 ? 1 : a.m_easeKind == 3 ? 2 : 0;
    if (a.m_tweenFlag2)
        word |= kOrientToPath;
    if (a.m_tweenFlag3)
        word |= kSyncSymbols;
    if (a.m_tweenFlag4)
        word |= kSnapToGuide;
    if (a.m_lastFlag)
        word |= kPose;
    // Has to come before the span type tests below, because the type is part of this word.
    SetKeyMode(word);

    if (IsMotionObject()) {
        m_motionFlags = static_cast<uint32_t>(a.m_visibleKeyframes);
        if (a.m_tweenInstanceName)
            m_tweenInstanceName = CString::FromUtf8(a.m_tweenInstanceName);
    }
    const double times = a.m_easeAmount.toDouble();
    // Goes through a clamped 32-bit integer because a direct cast of an out-of-range double is
    // undefined. The step to 16 bits then wraps: 3 stays 3, 65537 becomes 1, -1 becomes 65535.
    m_rotateTimes = std::isfinite(times) ? static_cast<uint16_t>(static_cast<int32_t>(std::clamp(times, -1e9, 1e9)))
                                         : 0;
    if (a.m_frameOption == 0 || a.m_frameOption == 1)
        m_morphType = static_cast<uint8_t>(a.m_frameOption);
    m_bookmark = a.m_frameFlag3;
    const double acceleration = a.m_frameValue.toDouble();
    // Limited to -128 to 127 with the fraction dropped, so 0.9 becomes 0. A zero, or a span that
    // is neither a classic nor a shape tween, leaves the present acceleration alone.
    const int accel = std::isfinite(acceleration) ? static_cast<int>(std::clamp(acceleration, -128.0, 127.0)) : 0;
    if (accel != 0 && (GetSpanType() == kClassicTween || GetSpanType() == kShapeTween))
        SetAcceleration(accel);
    m_hasCustomEase = a.m_frameFlag1;
    m_useSingleEaseCurve = a.m_frameFlag2;
    if (sound) {
        // The sound is attached first, so that the values below go into the data that belongs to
        // it. A sync mode outside 0 to 3 keeps the one that data has.
        AttachSoundItem(sound);
        CSoundFrameData& s = SoundData();
        s.m_effect = a.m_soundValue;
        if (a.m_soundSync >= 0 && a.m_soundSync <= 3)
            s.m_syncMode = a.m_soundSync;
        s.m_loops = a.m_soundLoopCount;
        s.m_inPoint44 = a.m_soundInPoint;
        s.m_outPoint44 = a.m_soundOutPoint;
        s.m_zoomLevel = a.m_soundLastValue;
    }
    // A zero duration marks the layer for repair, which needs the frame to be in its layer
    // already; without a layer nothing is marked.
    if (m_duration == 0)
        if (CPicLayer* layer = Layer())
            layer->SetRepairSpans();
    return true;
}

// Run after ReadXKS, which sets the span type tested here. For other spans, and for null or empty
// text, nothing changes and the answer is still true.
bool CPicFrame::ReadXKS2(const char16_t* xml)
{
    if (GetSpanType() == kMotionSpan && xml && *xml)
        SetMotionObjectXML(CString(xml));
    return true;
}
