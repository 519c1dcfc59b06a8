/*
 * Declares the interface through which the motion handles its properties without knowing their
 * value types. Keyframe operations are virtual with harmless defaults, while XML and the type name
 * are pure virtual, so a concrete property has to supply those. Time mapping is a fixed sequence
 * with two virtual hooks around the core's ease. The flags, id and ease index live here as plain
 * state that derived classes read directly, and m_core links the property to the motion it reports
 * to.
 */
#pragma once
// The animated property: an id, behaviour flags, an optional ease (an index into
// the motion's list of time maps) and a typed value that is keyframed or constant.
// The keyframe operations answer empty here; the keyframed family implements them.
// Failures are false answers; nothing throws.

#include "AnimationCore/src/utilities/GeneralUtilities.h"
#include "AnimationCore/src/utilities/RationalTime.h"

#include <xercesc/util/XercesDefs.hpp>

#include <cstdint>
#include <vector>

// Forward declarations are enough because the DOM element, the core and the XML classes appear
// here only as pointers or references; a source file that calls them includes the full headers.
XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
XERCES_CPP_NAMESPACE_END

namespace AnimationCore::Core {
class CAnimationCore;
}
namespace AnimationCore::XML {
class CAnimCoreXmlWriter;
class CAnimCoreXmlNode;
} // namespace AnimationCore::XML

namespace AnimationCore::Properties {

using Utilities::CRationalTime;
using Utilities::UTF16String;

// Derived classes override the keyframe virtuals they support. An operation left alone reports
// failure or emptiness instead of needing a cast or a type check by the caller.
class AnimationPropertyBase {
public:
    AnimationPropertyBase() = default;
    virtual ~AnimationPropertyBase();
    // Copying is disabled because a property has an identity: CoreSaysSpatial passes its address
    // to the core, and a copy would have a different one.
    AnimationPropertyBase(const AnimationPropertyBase&) = delete;
    AnimationPropertyBase& operator=(const AnimationPropertyBase&) = delete;

    virtual bool ChangeTimeScale(std::uint64_t newScale);
    virtual unsigned int GetTotalKeyframes() const;
    virtual bool ScaleKeyframeTimes(CRationalTime factor);
    virtual bool TrimKeyframesAfterTime(CRationalTime time);
    virtual bool InsertKeyframe(const CRationalTime& time);
    virtual bool RemoveKeyframeAtTime(const CRationalTime& time, bool wholeFrame);
    virtual bool OffsetKeyframeTimes(const CRationalTime& from, const CRationalTime& offset);
    virtual bool RemoveKeyframesBetweenTimes(const CRationalTime& start, const CRationalTime& end);
    virtual bool ReverseKeyframes();
    virtual bool AppendKeyframes(const AnimationPropertyBase* source, const CRationalTime& offset);
    virtual bool MoveKeyframes(const CRationalTime& start, const CRationalTime& end,
                               const CRationalTime& offset, bool removeSource);
    virtual bool KeyframeExistsAtTime(const CRationalTime& time, bool ignoreRoving) const;
    virtual bool KeyframeExistsAfterTime(const CRationalTime& time) const;
    virtual bool KeyframeExistsBeforeTime(const CRationalTime& time) const;
    virtual bool GetTimeOfKeyframePrior(const CRationalTime& time, CRationalTime& out) const;
    virtual bool GetTimeOfKeyframeAfter(const CRationalTime& time, CRationalTime& out) const;
    virtual bool GetKeyframeIndex(const CRationalTime& time, unsigned int& index) const;
    virtual bool GetTimeRangeOfKeyframes(CRationalTime& first, CRationalTime& last, bool selectedOnly) const;
    virtual bool KeyframeAtTimeIsSelected(const CRationalTime& time) const;
    virtual void SelectKeyframeAtTime(const CRationalTime& time, bool select);
    virtual void SelectAllKeyframes(bool select);
    virtual unsigned int GetNumSelectedKeyframes() const;
    virtual bool AnyKeyframesSelected() const;
    virtual void RemoveSelectedKeyframes();
    virtual bool GetKeyframeTime(unsigned int index, CRationalTime& out) const;
    // The two overloads differ in how they find the keyframe: this one by position in the list,
    // the next one by its present time.
    virtual bool SetKeyframeTime(unsigned int index, const CRationalTime& time, bool resort,
                                 bool failIfOccupied);
    virtual bool SetKeyframeTime(const CRationalTime& oldTime, const CRationalTime& newTime, bool resort,
                                 bool failIfOccupied);
    virtual void EnsureKeyframeTimeOrder();
    virtual bool KeyframeIsRoving(const CRationalTime& time) const;
    virtual bool SetKeyframeIsRoving(const CRationalTime& time, bool roving);
    virtual bool WriteXml(XML::CAnimCoreXmlWriter& writer, XERCES_CPP_NAMESPACE::DOMElement* parent) const = 0;
    virtual bool ReadXml(XML::CAnimCoreXmlNode& node, unsigned int version) = 0;
    virtual bool CanCopyGraphData() const;
    virtual bool CanPasteGraphData() const;
    virtual bool GetGraphData(std::vector<double>& data) const;
    virtual bool SetGraphData(std::vector<double>& data, bool scaleByHundred);
    // Hooks called by GetTimeAsAffectedByTimeMap before and after the core's ease. They change the
    // time in place, and the defaults leave it as it is.
    virtual void PreProcessTimeThroughTimeMap(CRationalTime& time) const;
    virtual void PostProcessTimeThroughTimeMap(CRationalTime& time) const;
    virtual void GetPropertyTypeString(UTF16String& out) const = 0;

    bool GetSupportsKeyframes() const { return m_supportsKeyframes; }
    // These inline setters only store the flag. They neither notify the core nor look at
    // m_readOnly, so a caller that needs the change recorded has to report it separately.
    void SetSupportsKeyframes(bool v) { m_supportsKeyframes = v; }
    bool GetIsTweenable() const { return m_tweenable; }
    void SetIsTweenable(bool v) { m_tweenable = v; }
    bool GetIsReadOnly() const { return m_readOnly; }
    // The flag is not enforced centrally; a method that changes the value has to test m_readOnly
    // itself, as SetTimeMapIndex does.
    void SetIsReadOnly(bool v) { m_readOnly = v; }
    bool GetIsEnabled() const { return m_enabled; }
    void SetIsEnabled(bool v) { m_enabled = v; }
    bool GetSupportsRovingKeyframes() const { return m_supportsRoving; }
    void SetSupportsRovingKeyframes(bool v) { m_supportsRoving = v; }
    bool GetIsEditableAsGraph() const { return m_editableAsGraph; }
    void SetIsEditableAsGraph(bool v) { m_editableAsGraph = v; }
    bool GetIsVisible() const { return m_visible; }
    bool GetIsUserProperty() const { return m_userProperty; }
    void SetIsUserProperty(bool v) { m_userProperty = v; }
    bool GetIgnoreTimeMap() const { return m_ignoreTimeMap; }

    UTF16String GetId() const { return m_id; }
    void GetId(UTF16String& out) const { out = m_id; }
    void SetId(const UTF16String& id) { m_id = id; }
    bool MatchesId(const UTF16String& id) const { return id == m_id; }

    int GetTimeMapIndex() const { return m_timeMapIndex; }
    // Tells only whether an index is assigned, and 0 is a valid one. The ease may still be
    // skipped, because GetTimeAsAffectedByTimeMap also requires m_ignoreTimeMap to be off and a
    // core to be present.
    bool IsUsingTimeMap() const { return m_timeMapIndex >= 0; }
    void SetTimeMapIndex(int index);
    void SetIgnoreTimeMap(bool ignore);
    void GetTimeAsAffectedByTimeMap(const CRationalTime& time, CRationalTime& out) const;

    void SetCorePointer(Core::CAnimationCore* core)
    {
        // Null is ignored, so a property can be moved to another core but not detached through
        // this call. The pointer is not owned: the destructor does not release it, and the core
        // has to stay alive as long as the property uses it.
        if (core)
            m_core = core;
    }
    Core::CAnimationCore* GetCorePtr() const { return m_core; }
    void NotifyCoreOfChanges();
    void TouchLastChangeTime();
    // Stays 0 until the first notification or touch made with a core attached.
    std::uint64_t GetLastChangeTime() const { return m_lastChange; }

protected:
    // The motion's time scale, 0 without a motion.
    std::uint64_t CoreTimeScale() const;
    bool CoreSaysSpatial() const;
    // Protected, unlike the other flag setters, so visibility is decided by the derived class.
    void SetIsVisible(bool v) { m_visible = v; }

    // Negative means no ease; other values are passed to the core as an unsigned index.
    int m_timeMapIndex = -1;
    bool m_editableAsGraph = false;
    bool m_supportsKeyframes = false;
    bool m_supportsRoving = false;
    bool m_tweenable = false;
    bool m_visible = true;
    bool m_readOnly = false;
    bool m_enabled = true;
    UTF16String m_id;
    bool m_userProperty = false;
    bool m_ignoreTimeMap = false;
    std::uint64_t m_lastChange = 0;
    Core::CAnimationCore* m_core = nullptr;
};

} // namespace AnimationCore::Properties
