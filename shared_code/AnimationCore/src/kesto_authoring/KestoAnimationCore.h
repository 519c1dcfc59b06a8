/*
 * Keeps the animated values of a span in a property tree and reads or edits them at a given time.
 * Callers reach a value by a typed getter, by a position in the path or filter list, or by a bit
 * set of property groups; bool results report failure and values come back through reference
 * parameters. The path manager is a member of the motion object, while the base class reaches back
 * through virtual overrides for path checks, time recalculation and XML. Property pointers handed
 * out are borrowed from the tree, so do not keep them across calls that remove or rebuild
 * containers.
 */
#pragma once
// The application's own motion: the motion behind one motion tween span. Its tree
// is fixed: "Basic_Motion" (position and rotation), "Transformation" (skew and
// scale), "Colors" (at most one colour effect) and "Filters" (an ordered list of
// filters). Position forms a motion path kept by an embedded path manager; the z
// rotation may follow the direction of the path. Units: pixels from the target's
// position at the start of the span, degrees, percent.
//
// Failures are false or null answers; nothing throws and nothing is shown.

#include "AnimationCore/src/Path/SpatialPathManager.h"
#include "AnimationCore/src/core/AnimationCore.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace AnimationCore::DataTypes {
// Forward declarations are enough here and in the next block, because these types appear below
// just in pointers, references and function signatures, including BasicRGBAColor passed by value.
// Code that calls such a function or uses such a pointer has to include the defining header
// itself.
struct BasicRGBAColor;
class BasicColorGradient;
} // namespace AnimationCore::DataTypes
namespace AnimationCore::Properties {
class BasicColorProperty;
class BasicGradientProperty;
class ConstantBoolProperty;
class ConstantUIntProperty;
} // namespace AnimationCore::Properties

namespace KestoMotion {

using AnimationCore::DataTypes::BasicColorGradient;
using AnimationCore::DataTypes::BasicRGBAColor;
using AnimationCore::Properties::AnimationPropertyBase;
using AnimationCore::Properties::BasicColorProperty;
using AnimationCore::Properties::BasicGradientProperty;
using AnimationCore::Properties::ConstantBoolProperty;
using AnimationCore::Properties::ConstantUIntProperty;
using AnimationCore::Properties::CPropertyContainer;
using AnimationCore::Properties::CubicBezierProperty;
using AnimationCore::Utilities::CRationalTime;
using AnimationCore::Utilities::UTF16String;

// One point of a motion path as the timeline hands it in, in pixels.
struct Kesto2DPathPoint {
    // Member order matters for brace initialisation: {0, 0, 10, 5, 20, 5} gives prev (0, 0),
    // anchor (10, 5) and next (20, 5). Trailing values left out become zero.
    double prevX = 0.0;
    double prevY = 0.0;
    double anchorX = 0.0;
    double anchorY = 0.0;
    double nextX = 0.0;
    double nextY = 0.0;
};

// A 3D point: the six values of the 2D point, then the three z values.
struct Kesto3DPathPoint {
    // With z last, a list of six values fills this struct just as it fills the 2D one and leaves
    // the three z values at zero. Set3DBezierPointData orders its arguments differently, as x, y,
    // z for each point: its third coordinate is prevZ, while the third member here is anchorX.
    // Copy by name, not by position.
    double prevX = 0.0;
    double prevY = 0.0;
    double anchorX = 0.0;
    double anchorY = 0.0;
    double nextX = 0.0;
    double nextY = 0.0;
    double prevZ = 0.0;
    double anchorZ = 0.0;
    double nextZ = 0.0;
};

// Property groups, selected by one bit set.
enum MotionGroup : std::uint32_t {
    // Single bits, so groups combine with |: kMotionGroupPositionX | kMotionGroupAlpha is 0x1 +
    // 0x400 = 0x401. The enum is unscoped, so the result is a plain integer and fits the
    // std::uint32_t parameters of the group methods without a cast.
    kMotionGroupPositionX = 0x1,
    kMotionGroupPositionY = 0x2,
    kMotionGroupPositionZ = 0x4,
    kMotionGroupScaleX = 0x8,
    kMotionGroupScaleY = 0x10,
    kMotionGroupSkewX = 0x20,
    kMotionGroupSkewY = 0x40,
    kMotionGroupRotationX = 0x80,
    kMotionGroupRotationY = 0x100,
    kMotionGroupRotationZ = 0x200,
    kMotionGroupAlpha = 0x400,
    kMotionGroupTint = 0x800,
    kMotionGroupBrightness = 0x1000,
    kMotionGroupAdvancedColor = 0x2000,
    kMotionGroupDropShadow = 0x4000,
    kMotionGroupBlur = 0x8000,
    kMotionGroupGlow = 0x10000,
    kMotionGroupBevel = 0x20000,
    kMotionGroupGradientGlow = 0x40000,
    kMotionGroupGradientBevel = 0x80000,
    kMotionGroupAdjustColor = 0x100000,

    // Masks written out by hand from the bits above: position is 0x1 + 0x2 + 0x4 = 0x7 and
    // rotation is 0x80 + 0x100 + 0x200 = 0x380. A new bit does not enter a mask by itself, so
    // extend the matching mask along with it.
    kMotionGroupPosition = 0x7,
    kMotionGroupScale = 0x18,
    kMotionGroupSkew = 0x60,
    kMotionGroupRotation = 0x380,
    kMotionGroupColorEffect = 0x3C00,
    // Seven consecutive bits, from 0x4000 for the drop shadow to 0x100000 for adjust colour. The
    // next free bit is 0x200000; a filter group added there would make this mask 0x3FC000.
    kMotionGroupFilters = 0x1FC000,
};

// Decides the kind of each of the application's property ids.
class CKestoPropertyFactory final : public AnimationCore::Core::CPropertyFactory {
public:
    ~CKestoPropertyFactory() override = default;
    // The caller owns the returned property. The id alone selects what is allocated, so an id used
    // in the tree has to be known here as well as to the code that later looks it up by type.
    std::unique_ptr<AnimationPropertyBase> AllocateProperty(const UTF16String& id) override;
};

// Cannot be copied, because the unique_ptr member deletes the implicit copy, and cannot be moved
// either, because the declared destructor suppresses the implicit move. Hold it by pointer or
// reference.
class CKestoAnimationCore : public AnimationCore::Core::CAnimationCore {
public:
    CKestoAnimationCore();
    ~CKestoAnimationCore() override;

    // ------------------------------------------------------------ tree, ranges, resets
    bool SetFrameRate(double rate);
    // These getters are const yet hand out pointers through which the property can be changed, so
    // a const motion does not mean frozen values. The ten properties they name have one slot each
    // in CacheSlot.
    CubicBezierProperty* GetXProperty() const;
    CubicBezierProperty* GetYProperty() const;
    CubicBezierProperty* GetZProperty() const;
    CubicBezierProperty* GetRotationXProperty() const;
    CubicBezierProperty* GetRotationYProperty() const;
    CubicBezierProperty* GetRotationZProperty() const;
    CubicBezierProperty* GetSkewXProperty() const;
    CubicBezierProperty* GetSkewYProperty() const;
    CubicBezierProperty* GetScaleXProperty() const;
    CubicBezierProperty* GetScaleYProperty() const;
    CubicBezierProperty* GetBezierPropertyHelper(const UTF16String& containerId, const UTF16String& propertyId) const;
    void InitializePropertyTree();
    void SetBasicMotionMinMaxValues();
    void SetTransformMinMaxValues();
    bool Has3DProperties() const;
    void ResetAllProperties(bool keepValueAtZero);
    // The position resets take no keepValueAtZero flag, unlike those for rotation, skew and scale;
    // only the latter kind can be told through the flag how to treat the value at time zero.
    void ResetX();
    void ResetY();
    void ResetZ();
    void ResetRotationX(bool keepValueAtZero);
    void ResetRotationY(bool keepValueAtZero);
    void ResetRotationZ(bool keepValueAtZero);
    void ResetSkewX(bool keepValueAtZero);
    void ResetSkewY(bool keepValueAtZero);
    void ResetScaleX(bool keepValueAtZero);
    void ResetScaleY(bool keepValueAtZero);
    // Taken by value and moved into the member, so a temporary is not copied and a named string is
    // copied once.
    void SetLanguageId(UTF16String id) { m_languageId = std::move(id); }
    const UTF16String& GetLanguageId() const { return m_languageId; }
    // Gives write access to the same manager the path methods of this class use. An edit made
    // through this reference does not pass through those methods, so whatever they do around an
    // edit is left to the caller.
    AnimationCore::SpatialPath::SpatialPathManager& GetPathManager() { return m_path; }

    // ------------------------------------------------------------ transforms
    bool Get2DPosition(const CRationalTime& time, double& x, double& y) const;
    bool Get3DPosition(const CRationalTime& time, double& x, double& y, double& z) const;
    bool Get2DRotation(const CRationalTime& time, double& rotation) const;
    bool Get3DRotation(const CRationalTime& time, double& x, double& y, double& z) const;
    bool GetSkew(const CRationalTime& time, double& x, double& y) const;
    bool GetScale(const CRationalTime& time, double& x, double& y) const;
    // Position is set for the three axes in one call; there is no setter for a single axis as
    // there is for rotation, skew and scale. To move along x alone, read the current values with
    // Get3DPosition at the same time and pass y and z back unchanged.
    bool SetPosition(const CRationalTime& time, double x, double y, double z);
    bool SetRotationX(const CRationalTime& time, double degrees);
    bool SetRotationY(const CRationalTime& time, double degrees);
    bool SetRotationZ(const CRationalTime& time, double degrees);
    bool Set3DRotation(const CRationalTime& time, double x, double y, double z);
    bool SetSkewX(const CRationalTime& time, double value);
    bool SetSkewY(const CRationalTime& time, double value);
    bool SetScaleX(const CRationalTime& time, double value);
    bool SetScaleY(const CRationalTime& time, double value);
    bool GrowScaleValues(double xFactor, double yFactor);
    // Direction is a separate flag because turns and degrees are unsigned and cannot carry a sign.
    // Passing a negative number would convert to a huge positive one instead of turning the other
    // way.
    bool SetSimpleLinearRotation(bool increasing, unsigned int turns, unsigned int degrees);
    bool GetSimpleLinearRotation(bool& increasing, unsigned int& turns, unsigned int& degrees) const;
    bool IsSimpleLinearZRotation() const;
    void SetOrientToPath(bool orient);
    // Reports the stored switch and nothing about the z rotation curve; whether the curve is up to
    // date with the path is a separate matter handled by the recalculating methods.
    bool GetOrientToPath() const { return m_orientToPath; }
    void CalculateRotationForOrientToPath();
    bool RecalculateRotationforOrientToPath();
    bool Has2DPositionChanges() const;
    bool Has3DPositionChanges() const;
    bool Add3DProperties();
    bool Remove3DProperties();
    void SetOptimalXFormPointOffsets(double x, double y, double z);
    bool GetOptimalXFormPointOffsets(double& x, double& y, double& z) const;

    // ------------------------------------------------------------ motion path editing
    unsigned int GetTotalPathBezierPoints() const { return m_path.GetTotalPathBezierPoints(); }
    bool Get2DBezierPointData(unsigned int index, double& prevX, double& prevY, double& anchorX, double& anchorY,
                              double& nextX, double& nextY) const;
    bool Get3DBezierPointData(unsigned int index, double& prevX, double& prevY, double& prevZ, double& anchorX,
                              double& anchorY, double& anchorZ, double& nextX, double& nextY, double& nextZ) const;
    bool Set2DBezierPointData(unsigned int index, double prevX, double prevY, double anchorX, double anchorY,
                              double nextX, double nextY);
    bool Set3DBezierPointData(unsigned int index, double prevX, double prevY, double prevZ, double anchorX,
                              double anchorY, double anchorZ, double nextX, double nextY, double nextZ);
    bool RemoveBezierPoint(unsigned int index);
    void ClearBezierPath();
    void SetNew2DBezierPath(const std::vector<Kesto2DPathPoint>& points);
    void SetNew3DBezierPath(const std::vector<Kesto3DPathPoint>& points);
    void BeginBatchSpatialPathChange();
    void EndBatchSpatialPathChange();
    void Insert2DRovingPathSegment(unsigned int index, const std::vector<Kesto2DPathPoint>& points);
    void Insert3DRovingPathSegment(unsigned int index, const std::vector<Kesto3DPathPoint>& points);
    void OffsetPathPoints(double dx, double dy, double dz, bool skipFirst);
    bool OffsetPathPointsInRange(double dx, double dy, double dz, unsigned int first, unsigned int last);
    void ValidatePathKeyframes() override;
    bool PropertyIsSpatial(const AnimationPropertyBase* property) const override;
    // Forwards the index as it stands, with no range check at this level. Compare it with
    // GetTotalPathBezierPoints first if it comes from outside.
    bool GetPathKeyframeRovingStatus(unsigned int index) const { return m_path.GetPathKeyframeRovingStatus(index); }
    void SetPathKeyframesRovingStatus(bool roving);

    // ------------------------------------------------------------ colour effects
    bool HasActiveColorTransform() const;
    // Null when "Colors" is absent or does not hold exactly one child. The const variant below
    // carries the lookup, and this one builds on it.
    CPropertyContainer* GetActiveColorXformContainer();
    const CPropertyContainer* GetActiveColorXformContainerConst() const;
    bool ActiveColorXformIsAlpha() const;
    bool ActiveColorXformIsBrightness() const;
    bool ActiveColorXformIsTint() const;
    bool ActiveColorXformIsAdvanced() const;
    // Looks inside the active colour effect, so the answer depends on which effect is chosen:
    // "Tint_Amount" is found under tint and gives null when there is no effect.
    CubicBezierProperty* GetColorTransformBezierProperty(UTF16String id) const;
    BasicColorProperty* GetColorTransformColorProperty(UTF16String id) const;
    // Discards the current effect before building the new one, even when the same kind is asked
    // for again, so keyframes of the old effect are lost.
    bool SetColorTransform(const UTF16String& containerId);
    bool RemoveColorTransform();
    void ResetColorTransform(bool onlyProperty, const UTF16String* propertyId);
    // These four apply limits just when their own effect is the active one and otherwise do
    // nothing, so calling the wrong one is not reported.
    void SetAlphaMinMaxValue();
    void SetBrightnessMinMaxValue();
    void SetTintMinMaxValues();
    void SetAdvancedColorMinMaxValues();
    // The colour getters answer false when a different effect is active. Those with several
    // outputs write them one after another, so after false an output may already hold a new value;
    // use the outputs only after true.
    bool GetAlphaValue(const CRationalTime& time, double& alpha) const;
    bool GetBrightnessValue(const CRationalTime& time, double& brightness) const;
    bool GetTintValues(const CRationalTime& time, double& amount, BasicRGBAColor& color) const;
    // Percent comes before offset for red, green, blue and alpha in turn. The eight values share
    // one type, so the compiler does not notice two arguments exchanged.
    bool GetAdvancedColorValues(const CRationalTime& time, double& redPct, double& redOffset, double& greenPct,
                                double& greenOffset, double& bluePct, double& blueOffset, double& alphaPct,
                                double& alphaOffset) const;
    bool SetAlphaValue(const CRationalTime& time, double alpha);
    bool SetBrightnessValue(const CRationalTime& time, double brightness);
    bool SetTintValues(const CRationalTime& time, double amount, BasicRGBAColor color);
    bool SetAdvancedColorValues(const CRationalTime& time, double redPct, double redOffset, double greenPct,
                                double greenOffset, double bluePct, double blueOffset, double alphaPct,
                                double alphaOffset);

    // ------------------------------------------------------------ filters
    CPropertyContainer* GetFiltersContainer();
    unsigned int GetTotalFilters() const;
    bool HasFilters() const;
    // A filter is addressed by its place in the ordered list. After an insert, move or removal the
    // same index may name another filter, so fetch it again rather than keeping it.
    CPropertyContainer* GetFilterChildContainer(unsigned int index);
    const CPropertyContainer* GetFilterChildContainerConst(unsigned int index) const;
    // The index is a non-const reference, so the caller must supply a variable, not a literal, and
    // should expect that it may be changed. MoveFilter and RemoveFilter take theirs by value.
    bool InsertFilter(const UTF16String& kindId, unsigned int& index);
    bool AddFilter(const UTF16String& kindId, unsigned int& index);
    bool MoveFilter(unsigned int from, unsigned int to);
    bool RemoveFilter(unsigned int index);
    bool RemoveAllFilters();
    void EnableFilter(unsigned int index, bool enable);
    bool FilterIsEnabled(unsigned int index);
    // Takes the container rather than an index, with the same pair of arguments as
    // ResetColorTransform: a flag for a single property and a pointer to its id, which may be
    // null.
    void ResetFilter(CPropertyContainer* filter, bool onlyProperty, const UTF16String* propertyId);
    void ResetAllFilters();
    void SetDropShadowFilterMinMaxValues(unsigned int index);
    void SetBlurFilterMinMaxValues(unsigned int index);
    void SetGlowFilterMinMaxValues(unsigned int index);
    void SetBevelFilterMinMaxValues(unsigned int index);
    void SetGradientGlowFilterMinMaxValues(unsigned int index);
    void SetGradientBevelFilterMinMaxValues(unsigned int index);
    void SetAdjustColorFilterMinMaxValues(unsigned int index);
    CubicBezierProperty* GetFilterBezierProperty(unsigned int index, UTF16String id) const;
    BasicColorProperty* GetFilterColorProperty(unsigned int index, UTF16String id) const;
    BasicGradientProperty* GetFilterGradientProperty(unsigned int index, UTF16String id) const;
    ConstantBoolProperty* GetFilterBoolProperty(unsigned int index, UTF16String id) const;
    ConstantUIntProperty* GetFilterUintProperty(unsigned int index, UTF16String id) const;

    bool GetDropShadowFilterValues(unsigned int index, const CRationalTime& time, double& blurX, double& blurY,
                                   double& strength, double& angle, double& distance, BasicRGBAColor& color,
                                   bool& knockout, bool& innerShadow, bool& hideObject, unsigned int& quality) const;
    // The three flags are followed by an unsigned quality, and bool converts to unsigned silently.
    // A call with these arguments shifted or exchanged still compiles, so check the order against
    // the declaration.
    bool SetDropShadowFilterValues(unsigned int index, const CRationalTime& time, double blurX, double blurY,
                                   double strength, double angle, double distance, BasicRGBAColor color,
                                   bool knockout, bool innerShadow, bool hideObject, unsigned int quality);
    bool GetBlurFilterValues(unsigned int index, const CRationalTime& time, double& blurX, double& blurY,
                             unsigned int& quality) const;
    bool SetBlurFilterValues(unsigned int index, const CRationalTime& time, double blurX, double blurY,
                             unsigned int quality);
    bool GetGlowFilterValues(unsigned int index, const CRationalTime& time, double& blurX, double& blurY,
                             double& strength, BasicRGBAColor& color, bool& knockout, bool& innerGlow,
                             unsigned int& quality) const;
    bool SetGlowFilterValues(unsigned int index, const CRationalTime& time, double blurX, double blurY,
                             double strength, BasicRGBAColor color, bool knockout, bool innerGlow,
                             unsigned int quality);
    // Type comes before quality here and in the setter. Both are unsigned, so exchanging them
    // compiles without a message.
    bool GetBevelFilterValues(unsigned int index, const CRationalTime& time, double& blurX, double& blurY,
                              double& strength, double& angle, double& distance, BasicRGBAColor& shadowColor,
                              BasicRGBAColor& highlightColor, bool& knockout, unsigned int& type,
                              unsigned int& quality) const;
    bool SetBevelFilterValues(unsigned int index, const CRationalTime& time, double blurX, double blurY,
                              double strength, double angle, double distance, BasicRGBAColor shadowColor,
                              BasicRGBAColor highlightColor, bool knockout, unsigned int type, unsigned int quality);
    // The output order differs from the setter's input order: here the gradient stands after
    // knockout and type, in the setter it stands before them. The gradient bevel pair below
    // differs in the same way.
    bool GetGradientGlowFilterValues(unsigned int index, const CRationalTime& time, double& blurX, double& blurY,
                                     double& strength, double& angle, double& distance, bool& knockout,
                                     unsigned int& type, BasicColorGradient& gradient, unsigned int& quality) const;
    bool SetGradientGlowFilterValues(unsigned int index, const CRationalTime& time, double blurX, double blurY,
                                     double strength, double angle, double distance,
                                     const BasicColorGradient& gradient, bool knockout, unsigned int type,
                                     unsigned int quality);
    bool GetGradientBevelFilterValues(unsigned int index, const CRationalTime& time, double& blurX, double& blurY,
                                      double& strength, double& angle, double& distance, bool& knockout,
                                      unsigned int& type, BasicColorGradient& gradient, unsigned int& quality) const;
    bool SetGradientBevelFilterValues(unsigned int index, const CRationalTime& time, double blurX, double blurY,
                                      double strength, double angle, double distance,
                                      const BasicColorGradient& gradient, bool knockout, unsigned int type,
                                      unsigned int quality);
    bool GetAdjustColorFilterValues(unsigned int index, const CRationalTime& time, double& brightness,
                                    double& contrast, double& saturation, double& hue) const;
    bool SetAdjustColorFilterValues(unsigned int index, const CRationalTime& time, double brightness,
                                    double contrast, double saturation, double hue);

    // ------------------------------------------------------------ groups, ranges, reversal, XML
    bool PropertiesHaveKeyframeAtTime(std::uint32_t groups, const CRationalTime& time) const;
    // A single call can serve several properties: groups is a combination of MotionGroup bits, for
    // example kMotionGroupScale | kMotionGroupSkew = 0x18 + 0x60 = 0x78.
    void InsertKeyframeAtTime(std::uint32_t groups, const CRationalTime& time);
    void RemoveKeyframeAtTime(std::uint32_t groups, const CRationalTime& time, bool wholeFrame);
    void LockChangingPropertiesValuesAtTime(std::uint32_t groups, const CRationalTime& time);
    void InsertRemoveLockHelper(std::uint32_t groups, const CRationalTime& time, int mode, bool wholeFrame);
    void SetAllPropertyMinMaxValues();
    void ReverseMotionPath();
    void ReverseAllProperties();
    // This method and the others marked override can be entered from base class code through
    // virtual dispatch, not just from callers of this class. Changing a signature here without the
    // base is rejected by the compiler because of the keyword.
    void RecalcRovingKeyframeTimes() override;
    void RecalcSpatialPathTimeMaps() override;
    void ForceRecalcOfRovingKeyframes();
    void TouchLastChangeTimeForSpatialProperties();
    void SetDuration(CRationalTime duration, bool scaleKeyframes) override;
    bool SetXmlDescription(const UTF16String& xml, bool useTimeScale) override;
    void WriteXmlMetadata(AnimationCore::XML::CAnimCoreXmlWriter& writer,
                          XERCES_CPP_NAMESPACE::DOMElement* element) const override;
    bool ReadXmlMetadata(AnimationCore::XML::CAnimCoreXmlNode& node) override;
    void PostSetXmlNotify() override;

private:
    // Values serve directly as indexes into m_cache, starting at 0 for kSlotX. kSlotCount must
    // stay last: with ten slots before it, it equals 10 and sizes the array. Add a new slot above
    // it.
    enum CacheSlot : unsigned int {
        kSlotX,
        kSlotY,
        kSlotZ,
        kSlotRotationX,
        kSlotRotationY,
        kSlotRotationZ,
        kSlotSkewX,
        kSlotSkewY,
        kSlotScaleX,
        kSlotScaleY,
        kSlotCount
    };
    CubicBezierProperty* CachedLookup(CacheSlot slot) const;
    // The cache holds plain pointers that do not follow the tree. Once cached properties are
    // destroyed, their slots must be emptied before the next lookup, or a getter could hand out a
    // dangling pointer.
    void ClearPropertyCache();
    // Null when there is no such container, which callers test before use. Though const, it
    // returns a container that can be modified, and SetColorTransform relies on that.
    CPropertyContainer* FindTopContainer(const UTF16String& id) const;
    void ResetByFlag(CubicBezierProperty* property, bool keepValueAtZero, double defaultValue);
    // The z rotation recomputed when orient to path is on.
    void OrientIfNeeded();
    // Replaces an older colour effect id after reading; true when it replaced one.
    bool ReplaceOlderColorEffectId();
    // Does not ask which effect is active; the public range setters make that test before calling
    // it.
    void ApplyActiveColorRanges();
    // The filter container at the index when its id is kindId.
    const CPropertyContainer* FilterOfKind(unsigned int index, const char16_t* kindId) const;
    CPropertyContainer* FilterOfKind(unsigned int index, const char16_t* kindId);

    // Mutable so that const getters can fill it. The empty braces start each slot as null.
    mutable CubicBezierProperty* m_cache[kSlotCount] = {};
    // Owned here, so it is destroyed with the other members, before the destructor of the base
    // class runs.
    std::unique_ptr<CKestoPropertyFactory> m_factory;
    bool m_orientToPath = false;
    // Held by value, so it lives exactly as long as the motion and the reference from
    // GetPathManager stays valid for that time. This is also why the header needs the full
    // definition of the manager.
    AnimationCore::SpatialPath::SpatialPathManager m_path;
    UTF16String m_languageId;
    double m_xformOffsetX = 0.0;
    double m_xformOffsetY = 0.0;
    double m_xformOffsetZ = 0.0;
    // Tells offsets that were set to (0, 0, 0) from offsets that were not set yet, since the three
    // values start at zero as well.
    bool m_xformOffsetsSet = false;
};

} // namespace KestoMotion
