// A motion tween span's motion: making it, replacing it from a motion
// description, removing it, its length and its span-wide settings, and the
// motion description the documents store.
#include "ObjectStore/PicFrame.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "AnimationCore/src/utilities/TimeUtilities.h"
#include "ObjectStore/DocumentModel.h"
#include "Geometry/BezierCurveList.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/MotionTweenValues.h"
#include "ObjectStore/MotionTweenEffects.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/TextBehavior.h"
#include "ObjectStore/ThreeDInstance.h"
#include "Utility/RPoint2.h"

namespace AU = AnimationCore::Utilities;
using KestoMotion::CKestoAnimationCore;

namespace {

// The motion's simple ease: the first time map, a plain ease of strength 0.
void AddMotionSimpleEase(CKestoAnimationCore* motion)
{
    // The ease is added only to a new motion or to one that has no time maps, so it becomes map 0.
    // SetSimpleEaseForMotion, IsUsingSimpleEaseForMotion and GetSimpleEaseValue all address it by
    // that fixed index.
    unsigned index = 0;
    motion->AddSimpleTimeMap(AnimationCore::Core::kSimpleEaseQuadratic, false, 0, index);
}

// Clears the frame's own Bezier curves (the motion path keeps none there).
void ClearFrameCurves(CPicFrame* frame)
{
    if (CBezierCurveList* curves = frame->shape.bezierList)
        if (curves->GetNumCurves() > 0)
            curves->DeleteAllBezierCurves();
}

// Stores the target's current centre point when it has none.
void StoreTargetCentre(CPicObj* target)
{
    if (target->HasCenter())
        return;
    SPOINT centre;
    target->GetCenter(&centre);
    target->SetCenter(&centre);
}

} // namespace

// The rate is 16.16 fixed point, so callers divide by 65536.0 to get frames per second. A frame
// without a document answers 24 << 16, which reads as 24.0.
int32_t CPicFrame::GetCurrentFrameRate() const
{
    if (CDocumentModel* doc = OwnerModel())
        return doc->GetFrameRate();
    return 24 << 16;
}

// The index counts from the span's first frame, not from the start of the document. Callers with a
// document frame subtract FrameNum() first: in a span starting at 10, frame 12 is index 2.
AU::CRationalTime CPicFrame::MotionTimeOfFrame(unsigned index) const
{
    return AU::ConvertFrameIndexToRationalTime(index, GetCurrentFrameRate() / 65536.0);
}

// While a motion is live, it is the authority and m_motionXml only a copy, refreshed here at each
// call. If the motion cannot be written out, or none has been built yet, the last stored
// description is returned. The reference is to the member, so a later call can change the text
// behind it.
const CString& CPicFrame::GetMotionObjectXML() const
{
    if (m_motionData && m_motionData->motion && GetSpanType() == kMotionSpan) {
        AU::UTF16String xml;
        if (m_motionData->motion->GetXmlDescription(xml))
            m_motionXml = CString(xml.c_str());
    }
    return m_motionXml;
}

// Only the text is stored here. Dropping the live motion makes the next GetAnimationCore parse the
// new text, and without that step GetMotionObjectXML would overwrite it with the old motion's
// description. Clearing descriptionRefused gives the new text its own attempt even if the previous
// one was rejected.
void CPicFrame::SetMotionObjectXML(const CString& xml)
{
    m_motionXml = xml;
    if (m_motionData) {
        DeleteAnimationCore();
        m_motionData->descriptionRefused = false;
    }
    // Between frames already computed belong to the former motion, so they go as well.
    if (m_betweenCount > 0)
        DeleteBetweenFrameData();
    m_betweenCount = -1;
}

// With withMotion false this tests the span type alone. With true it also needs a usable motion,
// and asking for it may parse the stored description, so the call can build state as well as read
// it.
bool CPicFrame::IsMotionObject(bool withMotion)
{
    if (GetSpanType() != kMotionSpan)
        return false;
    return !withMotion || GetAnimationCore() != nullptr;
}

// Builds the motion on demand. The frame keeps ownership through m_motionData, so the returned
// pointer lasts only until DeleteAnimationCore or DeallocateMotionObjectData. Callers must be
// ready for null: another span type, no motion and no description, or a description that was
// refused.
CKestoAnimationCore* CPicFrame::GetAnimationCore()
{
    if (GetSpanType() != kMotionSpan)
        return nullptr;
    // A binary record sets the key mode as it stands, without the data.
    if (!m_motionData && !m_motionXml.IsEmpty())
        AllocateMotionObjectData();
    if (!m_motionData)
        return nullptr;
    // The refused flag stops a description that failed once from being parsed again at every
    // query. SetMotionObjectXML clears it.
    if (!m_motionData->motion && !m_motionXml.IsEmpty() && !m_motionData->descriptionRefused) {
        // A span read from a document, or whose step was undone, keeps its
        // motion as its description until the motion is needed.
        AllocateAnimationCore(nullptr);
        CKestoAnimationCore* motion = m_motionData->motion.get();
        const std::u16string text(m_motionXml.GetString());
        if (!motion || !motion->SetXmlDescription(text, false)) {
            // DeleteAnimationCore frees the motion and its host but leaves m_motionData in place,
            // so the flag can still be set on the next line.
            DeleteAnimationCore();
            m_motionData->descriptionRefused = true;
            return nullptr;
        }
        // Loading a description can leave the motion without time maps, even though
        // AllocateAnimationCore had added one. The simple ease is put back so that map 0 exists
        // for the ease methods.
        if (motion->GetTotalTimeMaps() == 0)
            AddMotionSimpleEase(motion);
        motion->SetHasChanges();
    }
    return m_motionData->motion.get();
}

bool CPicFrame::HasMotionTargetObject()
{
    return GetAnimationCore() && GetKeyObject();
}

// Null also when the frame holds an object but its motion cannot be had, so a non-null answer
// means both are present.
CPicObj* CPicFrame::GetMotionTargetObject()
{
    return GetAnimationCore() ? GetKeyObject() : nullptr;
}

// Says whether a motion can be put on this span: it must be static or already a motion span with a
// usable motion, and not empty. With checkContent it must also hold exactly one tweenable object
// and no loose shape edges. One tweenable child passes, while two children, or one child plus
// edges, do not.
bool CPicFrame::CanApplyMotionObject(bool checkContent, ITextBehavior* editedText)
{
    const int type = GetSpanType();
    // Empty: the frame's emptiness mark, unless content arrived since it
    // was last brought up to date.
    const bool empty = IsFrameEmpty() && !GetFirstChild() && !HasShapeEdges();
    if (empty || (type != kStatic && type != kMotionSpan) || (type == kMotionSpan && !GetAnimationCore()))
        return false;
    // Without the content check, the only further obstacle is a text being edited that is still
    // empty.
    if (!checkContent)
        return !(editedText && editedText->Empty());
    CPicObj* editedObject = editedText ? editedText->GetPicObj() : nullptr;
    int count = 0;
    bool lastTweenable = false;
    // Text under edit is judged by its editing state, not by its place among the children. It is
    // counted here if it has content and is tweenable, and the loop below skips its object so that
    // it is not counted twice.
    if (editedText && !editedText->Empty() && editedObject) {
        lastTweenable = editedObject->IsTweenable();
        if (lastTweenable)
            count = 1;
    }
    // Two objects, or one that is not tweenable, already settle the answer, so the walk stops
    // there.
    for (CPicObj* child = GetFirstChild(); child && count < 2; child = child->GetNext()) {
        if (child == editedObject)
            continue;
        ++count;
        lastTweenable = child->IsTweenable();
        if (!lastTweenable)
            break;
    }
    return count == 1 && lastTweenable && !HasShapeEdges();
}

void CPicFrame::AllocateMotionObjectData()
{
    if (!m_motionData)
        m_motionData = std::make_unique<CMotionObjectFrameData>();
}

void CPicFrame::DeallocateMotionObjectData()
{
    m_motionData.reset();
}

// Does nothing to a motion that already exists, in which case languageId is ignored. A new one is
// fully set up in a local pointer and stored in m_motionData only at the end. A null or empty
// language becomes en_US.
bool CPicFrame::AllocateAnimationCore(const char16_t* languageId)
{
    AllocateMotionObjectData();
    if (!m_motionData->motion) {
        auto motion = std::make_unique<CKestoAnimationCore>();
        m_motionData->host = std::make_unique<CKestoAnimationCoreHost>();
        // The motion is given a plain pointer to the host, which m_motionData owns. The host
        // therefore has to outlive the motion.
        motion->SetHost(m_motionData->host.get());
        motion->SetFrameRate(GetCurrentFrameRate() / 65536.0);
        motion->InitializePropertyTree();
        motion->SetLanguageId(languageId && *languageId ? std::u16string(languageId) : std::u16string(u"en_US"));
        // The span type must already be set when this runs: a motion made before the switch to
        // kMotionSpan would get no simple ease.
        if (GetSpanType() == kMotionSpan)
            AddMotionSimpleEase(motion.get());
        m_motionData->motion = std::move(motion);
    }
    return m_motionData->motion != nullptr;
}

// The motion goes before the host because it holds a pointer to it. The frame data itself and its
// flags stay, and so does m_motionXml, from which GetAnimationCore can build the motion again.
void CPicFrame::DeleteAnimationCore()
{
    if (!m_motionData)
        return;
    m_motionData->motion.reset();
    m_motionData->host.reset();
    ClearMotionPathShape();
}

// Writes the target's present placement into the motion at its first frame, so that the span
// starts out looking as the target does. The 2D matrix is split into scale and either skew or Z
// rotation. For a 3D motion the rotations come from the 3D matrix instead.
void CPicFrame::SetInitalMotionObjectXformProps()
{
    CKestoAnimationCore* motion = GetAnimationCore();
    CPicObj* target = motion ? GetKeyObject() : nullptr;
    if (!target)
        return;
    const AU::CRationalTime zero = MotionTimeOfFrame(0);
    MATRIX m;
    target->GetMatrix(&m);
    if (!MatrixIsIdentity(&m)) {
        SPOINT scale, angles;
        MatrixDecompose(&m, &scale, &angles);
        double sx = scale.x / 65536.0;
        double sy = scale.y / 65536.0;
        double r = angles.x / 65536.0;
        // These are the directions of the matrix's two axes in degrees. A pure turn of 30 degrees
        // gives 30 for both, so delta is 0. When the axes are skewed the two angles differ.
        double thetaX = _FPATan2(m.b, m.a) / 65536.0;
        double thetaY = _FPATan2(-m.c, m.d) / 65536.0;
        const double delta = std::fabs(thetaY - thetaX);
        const bool skewed = MatrixIsSkewed(&m, 0.001);
        // A half turn is treated as a mirror on both axes. With scales 1 and 1 and an angle of
        // 180, mirrored is true and rotatable false, so the motion gets scales of -100 and -100
        // percent and no rotation.
        const bool mirrored = MatrixIsFlipped(&m) || (m.a < 0 && m.d < 0 && FPCmp(r, 180.0) == 0);
        bool rotatable = false;
        if (angles.x != 0 && (delta < 0.01 || delta - 180.0 < 0.01))
            rotatable = FPCmp(r, 180.0) != 0;
        // The decomposed scales may come without a sign, so the mirror is put back from the signs
        // of a and d. A matrix that is both skewed and rotatable keeps the scales as decomposed.
        if (mirrored && !(skewed && rotatable)) {
            if (m.a <= 0 && sx >= 0)
                sx = -sx;
            if (m.d <= 0 && sy >= 0)
                sy = -sy;
            // With just one axis mirrored, the rotation is read from the other axis. When that is
            // the y axis, the angle is folded into -90 to 90: 150 becomes -30, and -150 becomes
            // 30.
            if (rotatable && !(thetaX == 0.0 && thetaY == 0.0) && delta - 180.0 < 0.01) {
                if (sx > 0 && sy < 0)
                    r = thetaX;
                else if (sx < 0 && sy > 0)
                    r = thetaY > 90 && thetaY <= 180 ? thetaY - 180 : thetaY >= -180 && thetaY < -90 ? thetaY + 180 : thetaY;
            }
            // A negative scale already turns its axis by half a circle, so that half turn is taken
            // out of the axis angle. With sy negative, a thetaY of 170 becomes -10.
            if (!rotatable && skewed) {
                auto towardsZero = [](double a) { return a > 0 ? a - 180 : a < 0 ? a + 180 : a; };
                if (sy < 0)
                    thetaY = towardsZero(thetaY);
                if (sx < 0)
                    thetaX = towardsZero(thetaX);
            }
        }
        // The motion holds scale in percent, so a fixed point scale of 98304 is 1.5 here and is
        // stored as 150.
        motion->SetScaleX(zero, sx * 100.0);
        motion->SetScaleY(zero, sy * 100.0);
        // The angles cross over: the lean of the y axis is the X skew, and that of the x axis the
        // Y skew. Skew and Z rotation exclude each other, because the two skew angles already
        // contain any turn.
        if (skewed) {
            motion->SetSkewX(zero, thetaY);
            motion->SetSkewY(zero, thetaX);
        } else if (rotatable && !motion->Has3DProperties()) {
            motion->SetRotationZ(zero, r);
        }
    }
    // A 3D target's rotations.
    if (motion->Has3DProperties() && target->GetThreeDInstance()) {
        Matrix3D m3;
        m3.init(1.0f);
        target->GetMatrix3D(&m3);
        double rx = 0, ry = 0, rz = 0;
        DecomposeMatrixToTRS(m3, &rx, &ry, &rz, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        if (rx != 0.0 || ry != 0.0 || rz != 0.0)
            motion->Set3DRotation(zero, rx, ry, rz);
    }
}

// Turns the span into a motion span with a default motion taken from its target. Refused when it
// already has a motion or the frame carries actions. lastFrame stays -1 and selection empty unless
// the span had to be lengthened.
bool CPicFrame::CreateNewMotionObject(const char16_t* languageId, int& lastFrame, CFrameSelection& selection)
{
    selection.Clear();
    lastFrame = -1;
    if ((GetSpanType() == kMotionSpan && GetAnimationCore()) || !Actions().IsEmpty())
        return false;
    ClearMotionPathShape();
    ClearFrameCurves(this);
    // The low byte of the key mode is the span type, and the higher bits are flags to keep. This
    // comes before the allocation, which adds the simple ease only to a motion span.
    SetKeyMode((m_keyMode & ~0xFF) | kMotionSpan);
    if (!AllocateAnimationCore(languageId))
        return false;
    const int first = FrameNum();
    const int duration = m_duration;
    CPicObj* next = GetNext();
    if (first != 0 || duration != 1) {
        SetTotalMotionObjectFrames(static_cast<unsigned>(duration), false);
    } else if (next && next->GetCPicFramePtr()) {
        SetTotalMotionObjectFrames(1, false);
    } else {
        // A lone frame at the very start with no frame after it has no length to tween over, so it
        // gets about one second, but at least 5 frames. At 24 frames per second that is 24 frames,
        // and lastFrame is 0 + 24 - 1 = 23.
        const int n = std::max(5, static_cast<int>(GetCurrentFrameRate() / 65536.0));
        SetDuration(n, false);
        lastFrame = first + n - 1;
    }
    CKestoAnimationCore* motion = m_motionData->motion.get();
    if (CPicObj* target = GetKeyObject()) {
        // The matrix is split and the 3D properties added before the initial values are written,
        // because SetInitalMotionObjectXformProps picks 2D or 3D rotation by what the motion has
        // at that moment.
        if (target->GetThreeDInstance() && target->HasMatrix3D()) {
            Move2DMatrixPropertiesTo3DMatrix();
            if (!motion->Has3DProperties())
                motion->Add3DProperties();
        }
        SetInitalMotionObjectXformProps();
        SetupInitialMotionObjColorXform();
        if (target->HasFilterInside())
            FilterHelper::PopulateAnimcoreWithFiltersHelper(motion, target);
        target->Select(true, true);
        StoreTargetCentre(target);
    }
    motion->SetHasChanges();
    SetVisibleAnimationKeyframes(m_motionFlags | KestoMotion::kMotionGroupPosition | KestoMotion::kMotionGroupScale |
                                 KestoMotion::kMotionGroupSkew | KestoMotion::kMotionGroupRotation |
                                 KestoMotion::kMotionGroupColorEffect | KestoMotion::kMotionGroupFilters);
    // The between frames are rebuilt only now, when length, placement, colour and filters are all
    // in the motion.
    DeleteBetweenFrameData();
    CalcMotionObjectBetween(0, -1);
    DoInvalidateBetween();
    if (lastFrame != -1)
        selection = CFrameSelection(Layer(), FrameNum(), m_duration);
    return true;
}

// Replaces or creates the span's motion from a description, given as text or as the path of a file
// holding it. With frames below 1 the span takes the motion's own length. With
// endAtCurrentPosition the path is shifted so that the last frame lands where the old motion had
// the target at the playhead.
bool CPicFrame::ApplyMotionObject(const char16_t* text, bool isFilePath, int frames, bool endAtCurrentPosition,
    bool* propertiesRemoved, const char16_t* languageId)
{
    if (propertiesRemoved)
        *propertiesRemoved = false;
    if (!text || !*text || !Actions().IsEmpty())
        return false;
    ClearMotionPathShape();
    ClearFrameCurves(this);
    const bool hadMotion = GetSpanType() == kMotionSpan && GetAnimationCore();
    // What is needed from the old motion, its 3D state and the position at the playhead, is read
    // before SetXmlDescription replaces its content in the same object.
    const bool was3D = hadMotion && m_motionData->motion->Has3DProperties();
    double px = 0, py = 0, pz = 0;
    if (endAtCurrentPosition && hadMotion) {
        CKestoAnimationCore* motion = m_motionData->motion.get();
        // A playhead before the span counts as its first frame, since the motion has no negative
        // time.
        const AU::CRationalTime t = MotionTimeOfFrame(static_cast<unsigned>(std::max(0, GetPlayheadFrame() - FrameNum())));
        if (motion->Has3DProperties())
            motion->Get3DPosition(t, px, py, pz);
        else
            motion->Get2DPosition(t, px, py);
    }
    if (!hadMotion) {
        // Only a static span is switched over. One of another type keeps its type and the call
        // ends below.
        if (GetSpanType() == kStatic)
            SetKeyMode((m_keyMode & ~0xFF) | kMotionSpan);
        AllocateAnimationCore(languageId);
        if (GetSpanType() != kMotionSpan)
            return false;
    }
    std::u16string description;
    if (isFilePath) {
        // The file is read whole as bytes and taken as UTF-8. If it cannot be opened, the
        // description stays empty and is refused below, just like an empty file.
        std::ifstream in(CString(text).ToUtf8(), std::ios::binary);
        if (in) {
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            description = CString::FromUtf8(bytes).GetString();
        }
    } else {
        description = text;
    }
    CKestoAnimationCore* motion = m_motionData->motion.get();
    if (description.empty() || !motion->SetXmlDescription(description, false))
        return false;
    m_motionXml = CString(description.c_str());
    // The target has to follow the new motion's kind. Going from 3D to 2D flattens its placement,
    // and going from 2D to 3D moves its rotation into the 3D matrix.
    CPicObj* placedTarget = GetKeyObject();
    ThreeDInstance* placement = placedTarget ? placedTarget->GetThreeDInstance() : nullptr;
    if (placement && was3D && !motion->Has3DProperties())
        ConvertMotionObject3Dto2D(true);
    else if (placement && !was3D && motion->Has3DProperties())
        Move2DMatrixPropertiesTo3DMatrix();
    if (motion->GetTotalTimeMaps() == 0)
        AddMotionSimpleEase(motion);
    // This also covers a span that had no motion before but whose target already carries a 3D
    // matrix: a 2D description flattens that target too.
    if ((was3D || (!hadMotion && placement && placedTarget->HasMatrix3D())) && !motion->Has3DProperties())
        ConvertMotionObject3Dto2D(true);
    if (frames < 1)
        SetDuration(static_cast<int>(GetTotalMotionObjectFrames()), false);
    else
        SetTotalMotionObjectFrames(static_cast<unsigned>(frames), false);
    SetVisibleAnimationKeyframes(m_motionFlags | KestoMotion::kMotionGroupPosition);
    if (CPicObj* target = GetKeyObject()) {
        StoreTargetCentre(target);
        if (endAtCurrentPosition && (motion->Has2DPositionChanges() || motion->Has3DPositionChanges())) {
            // The end position is read only after the length is settled, because the last frame
            // depends on m_duration. If p was 100 across and the new motion ends at 300, the path
            // moves by -200 and the last frame lands on 100.
            const AU::CRationalTime end = MotionTimeOfFrame(static_cast<unsigned>(std::max(0, m_duration - 1)));
            double ex = 0, ey = 0, ez = 0;
            if (motion->Has3DProperties())
                motion->Get3DPosition(end, ex, ey, ez);
            else
                motion->Get2DPosition(end, ex, ey);
            // The target moves with its whole path: the path still starts
            // where the target is, and the span ends at p.
            MoveMotionPath(px - ex, py - ey, pz - ez);
            motion->SetHasChanges();
        }
    }
    double ox = 0, oy = 0, oz = 0;
    // The motion brings its own transformation point. This step only marks that as pending and
    // does not move the target's point.
    if (motion->GetOptimalXFormPointOffsets(ox, oy, oz))
        m_motionData->transformPointPending = true;
    SetVisibleAnimationKeyframes(m_motionFlags | KestoMotion::kMotionGroupPosition | KestoMotion::kMotionGroupScale |
                                 KestoMotion::kMotionGroupSkew | KestoMotion::kMotionGroupRotation |
                                 KestoMotion::kMotionGroupColorEffect | KestoMotion::kMotionGroupFilters);
    // What the target cannot carry is dropped before the recomputation below, so that no between
    // frame is calculated with it.
    const bool removed = RemoveIncompatibleMotionObjectProperties(true, nullptr);
    if (propertiesRemoved)
        *propertiesRemoved = removed;
    motion->SetHasChanges();
    DeleteBetweenFrameData();
    CalcMotionObjectBetween(0, -1);
    DoInvalidateBetween();
    return true;
}

// Turns the span back into a static one. A span whose motion cannot be obtained is left as it is.
void CPicFrame::RemoveMotionObject()
{
    if (!IsMotionObject(true))
        return;
    Invalidate(kInvalidateSelf);
    SetToStatic();
    SetKeyMode(m_keyMode & ~kSyncSymbols);
    if (CPicLayer* layer = Layer())
        layer->MotionObjectRemovedNotify(this);
    DeleteAnimationCore();
    // The description must go too. Otherwise GetAnimationCore would bring the old motion back if
    // the frame became a motion span again.
    m_motionXml = CString();
}

unsigned CPicFrame::GetTotalMotionObjectFrames()
{
    CKestoAnimationCore* motion = GetAnimationCore();
    return motion ? AU::GetTotalFramesForDuration(motion->GetDuration()) : 0;
}

// Sets the motion's length and brings the frame's own duration into line. The stretch flag is
// passed on to the motion. Zero frames, no motion or an unchanged length give false and change
// nothing.
bool CPicFrame::SetTotalMotionObjectFrames(unsigned frames, bool stretch)
{
    CKestoAnimationCore* motion = GetAnimationCore();
    if (frames == 0 || !motion || GetTotalMotionObjectFrames() == frames)
        return false;
    if (FPSign(GetCurrentFrameRate() / 65536.0) <= 0)
        return true;
    // The length is expressed in the motion's own time scale and then snapped to a frame boundary,
    // so that converting it back yields whole frames.
    AU::CRationalTime duration = AU::ConvertTotalFramesToRationalTime(frames, motion->GetTimeScale());
    AU::SnapTimeToFrameBoundry(duration);
    motion->SetDuration(duration, stretch);
    if (m_duration != static_cast<int>(frames))
        SetDuration(static_cast<int>(frames), false);
    ClearMotionPathShape();
    return true;
}

namespace {

// Records undo, changes the motion, then recomputes the whole span.
template <typename Change>
bool ChangeMotionSetting(CPicFrame* frame, Change change)
{
    CKestoAnimationCore* motion = frame->GetAnimationCore();
    if (!motion)
        return false;
    // Undo is saved before the change, as it has to capture the motion as it was. Without a motion
    // nothing is recorded. The recomputation runs even when the change answers false, and that
    // answer is still what the caller gets.
    frame->SaveUndo();
    const bool answer = change(motion);
    frame->RecalculateMotionObjectFrames(true);
    return answer;
}

} // namespace

bool CPicFrame::SetSimpleEaseForMotion(int strength)
{
    return ChangeMotionSetting(this, [&](CKestoAnimationCore* motion) {
        if (motion->GetTotalTimeMaps() == 0)
            AddMotionSimpleEase(motion);
        // The strength is set on map 0, and that map is then applied to all properties. This is
        // the state IsUsingSimpleEaseForMotion tests for.
        const bool set = motion->SetTimeMapStrength(0, strength);
        motion->ApplyTimeMapToAllProperties(0);
        return set;
    });
}

bool CPicFrame::IsUsingSimpleEaseForMotion()
{
    CKestoAnimationCore* motion = GetAnimationCore();
    return motion && motion->AllPropertiesHaveTimeMap() && motion->AreAllPropertiesUsingTimeMap(0);
}

// strength is written only on success. The test above it has already obtained the motion, so
// m_motionData can be used directly.
bool CPicFrame::GetSimpleEaseValue(int& strength)
{
    if (!IsUsingSimpleEaseForMotion())
        return false;
    const AnimationCore::Easing::TimeMap* map = m_motionData->motion->GetTimeMapConst(0);
    if (!map)
        return false;
    strength = map->GetStrength();
    return true;
}

bool CPicFrame::IsSimpleMotionObjectLinearZRotation()
{
    CKestoAnimationCore* motion = GetAnimationCore();
    return motion && motion->IsSimpleLinearZRotation();
}

bool CPicFrame::GetSimpleMotionObjectLinearRotation(bool& direction, unsigned& turns, unsigned& degrees)
{
    CKestoAnimationCore* motion = GetAnimationCore();
    return motion && motion->GetSimpleLinearRotation(direction, turns, degrees);
}

bool CPicFrame::SetSimpleMotionObjectLinearRotation(bool direction, unsigned turns, unsigned degrees)
{
    return ChangeMotionSetting(this, [&](CKestoAnimationCore* motion) {
        return motion->SetSimpleLinearRotation(direction, turns, degrees);
    });
}

// Answers true whenever there is a motion, whether or not it had a rotation to reset.
bool CPicFrame::RemoveSimpleMotionObjectLinearRotation()
{
    return ChangeMotionSetting(this, [&](CKestoAnimationCore* motion) {
        motion->ResetRotationZ(true);
        return true;
    });
}

bool CPicFrame::GetMotionObjectOrientToPath()
{
    CKestoAnimationCore* motion = GetAnimationCore();
    return motion && motion->GetOrientToPath();
}

bool CPicFrame::SetMotionObjectOrientToPath(bool on)
{
    return ChangeMotionSetting(this, [&](CKestoAnimationCore* motion) {
        motion->SetOrientToPath(on);
        return true;
    });
}
