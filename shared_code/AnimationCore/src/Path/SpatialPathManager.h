#pragma once
// The motion path: the x, y and (in 3D) z position curves of a motion read as one
// path in space. Keyframe i of each curve is path point i; its Bezier values are the
// anchor and handles of the path. The manager keeps the curves in step (the x curve
// leads), keeps the path starting at the origin at time zero with fixed ends,
// re-times roving inner keyframes by path length and builds the spatial time maps
// that give an even speed between fixed keyframes.
//
// The manager owns nothing: the curves belong to the motion's property tree and the
// motion to its creator. Failures are false answers or operations that do nothing.

#include "AnimationCore/src/utilities/RationalTime.h"

#include <cstdint>
#include <unordered_map>

#include <vector>

namespace AnimationCore::Core {
class CAnimationCore;
}
namespace AnimationCore::Properties {
class AnimationPropertyBase;
class CubicBezierProperty;
} // namespace AnimationCore::Properties

namespace AnimationCore::SpatialPath {

using Utilities::CRationalTime;

// The longest span a timeline holds (frame numbers 0 to 16000). Sampling the path
// and building time maps refuse spans longer than this, so that a motion with
// enormous keyframe times cannot make them loop or allocate without bound.
inline constexpr unsigned int kLongestSpanFrames = 16001;
inline constexpr std::int64_t kLastTimelineTick = static_cast<std::int64_t>(kLongestSpanFrames - 1) * 1000;

class SpatialPathManager {
public:
    SpatialPathManager() = default;
    virtual ~SpatialPathManager();
    SpatialPathManager(const SpatialPathManager&) = delete;
    SpatialPathManager& operator=(const SpatialPathManager&) = delete;

    // Re-times the roving keyframes of every span, then rebuilds the time maps.
    virtual void RecalcRovingKeyframeTimes();
    // Rebuilds the spatial time maps, one per span between fixed keyframes.
    virtual void RecalcSpatialPathTimeMaps();

    void SetXProperty(Properties::CubicBezierProperty* property) { m_x = property; }
    void SetYProperty(Properties::CubicBezierProperty* property) { m_y = property; }
    void SetZProperty(Properties::CubicBezierProperty* property) { m_z = property; }
    Properties::CubicBezierProperty* GetXProperty() const { return m_x; }
    Properties::CubicBezierProperty* GetYProperty() const { return m_y; }
    Properties::CubicBezierProperty* GetZProperty() const { return m_z; }
    void SetAnimationCore(Core::CAnimationCore* core) { m_core = core; }

    // While set, re-timing and the time map rebuild do nothing. A flag, not a count.
    bool suspendRecalculation = false;

    bool PropertyIsSpatial(const Properties::AnimationPropertyBase* property) const;
    unsigned int GetTotalPathBezierPoints() const;
    bool GetPathKeyframeRovingStatus(unsigned int index) const;

    bool Get2DPosition(const CRationalTime& time, double& x, double& y) const;
    bool Get3DPosition(const CRationalTime& time, double& x, double& y, double& z) const;
    bool SetPosition(const CRationalTime& time, double x, double y, double z);

    bool Get2DBezierPointData(unsigned int index, double& prevX, double& prevY, double& anchorX, double& anchorY,
                              double& nextX, double& nextY) const;
    bool Get3DBezierPointData(unsigned int index, double& prevX, double& prevY, double& prevZ, double& anchorX,
                              double& anchorY, double& anchorZ, double& nextX, double& nextY, double& nextZ) const;
    bool Set2DBezierPointData(unsigned int index, double prevX, double prevY, double anchorX, double anchorY,
                              double nextX, double nextY);
    bool Set3DBezierPointData(unsigned int index, double prevX, double prevY, double prevZ, double anchorX,
                              double anchorY, double anchorZ, double nextX, double nextY, double nextZ);
    bool RemoveBezierPoint(unsigned int index);
    bool OffsetPathPoints(double dx, double dy, double dz, bool skipFirst);
    bool OffsetPathPointsInRange(double dx, double dy, double dz, unsigned int first, unsigned int last);
    void ClearBezierPath();
    void ReverseMotionPath();

    bool SetPathKeyframeRovingStatus(unsigned int index, bool roving);
    void SetPathKeyframesRovingStatus(bool roving);
    void InsertKeyframeAtTime(const CRationalTime& time);
    void RemoveKeyframeAtTime(const CRationalTime& time, bool wholeFrame);
    void ValidatePathKeyframes();
    void ForcePropertyToBeInSync(const Properties::CubicBezierProperty* source,
                                 Properties::CubicBezierProperty* target) const;

    bool HasRovingKeyframes() const;
    bool GetNonRovingKeyframeIndexes(std::vector<unsigned int>& indexes) const;
    void ClearInternalSpatialTimeMaps();
    // Samples the path between two times: normalised times and the length covered
    // up to each. False without a motion, when end is not after start, or when the
    // span is longer than the longest timeline span.
    bool GetSpatialPathDistanceArrays(const CRationalTime& start, const CRationalTime& end,
                                      std::vector<double>& times, std::vector<double>& distances) const;

private:
    bool IsUsable() const;
    bool Is3D() const { return m_x && m_y && m_z; }
    void MarkChanged();
    // The position read for sampling: 3D on a 3D path, else 2D with z 0.
    bool ReadPosition(const CRationalTime& time, double& x, double& y, double& z) const;
    // Writes a point on the listed curves (x, y and, for three values, z).
    bool SetPointData(unsigned int index, const double* prev, const double* anchor, const double* next,
                      unsigned int axes);
    // The spatial length of segment j (point j to j + 1); false when unreadable.
    bool SegmentLength(unsigned int j, double& length) const;
    // Re-times the roving keyframes between fixed keyframes a and b; false abandons
    // the re-timing. moved tells whether a keyframe time changed, escaped whether one
    // left the span's time range (the curves then need sorting at once). at maps the
    // tick count of every x keyframe to its index while the keyframes are out of
    // order, so that finding a keyframe at a time costs no walk over the curve.
    bool RetimeSpan(unsigned int a, unsigned int b, bool& moved, bool& escaped,
                    std::unordered_map<std::int64_t, unsigned int>& at);

    Properties::CubicBezierProperty* m_x = nullptr;
    Properties::CubicBezierProperty* m_y = nullptr;
    Properties::CubicBezierProperty* m_z = nullptr;
    Core::CAnimationCore* m_core = nullptr;
};

} // namespace AnimationCore::SpatialPath
