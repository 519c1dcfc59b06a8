#pragma once
// A motion: a time scale, a duration, a tree of property containers under one head
// container, a list of eases (time maps) that properties may read their time
// through, a property factory, a host that supplies time stamps, and a changed
// mark with a strictly increasing change stamp. It writes itself as motion XML and
// rebuilds itself from it. Concrete motions fill in the roving-keyframe, spatial
// path and metadata operations.

#include "AnimationCore/src/TimeMap/TimeMap.h"
#include "AnimationCore/src/properties/PropertyContainer.h"
#include "AnimationCore/src/utilities/GeneralUtilities.h"
#include "AnimationCore/src/utilities/RationalTime.h"

#include <memory>
#include <vector>

namespace AnimationCore::Properties {
class AnimationPropertyBase;
}

namespace AnimationCore::Core {

using Utilities::CRationalTime;
using Utilities::UTF16String;

// The simple ease kinds, numbered as the time map's ease types minus one.
enum SimpleEaseTypes : int {
    kSimpleEaseQuadratic = 0,
    kSimpleEaseCubic,
    kSimpleEaseQuartic,
    kSimpleEaseQuintic,
    kSimpleEaseDualQuadratic,
    kSimpleEaseDualCubic,
    kSimpleEaseDualQuartic,
    kSimpleEaseDualQuintic,
    kSimpleEaseBounce,
    kSimpleEaseBounceIn,
    kSimpleEaseSpring,
    kSimpleEaseSineWave,
    kSimpleEaseSawtoothWave,
    kSimpleEaseSquareWave,
    kSimpleEaseRandomSquareWave,
    kSimpleEaseDampedWave,
};

// Creates the properties a concrete motion knows by id.
class CPropertyFactory {
public:
    virtual ~CPropertyFactory() = default;
    virtual std::unique_ptr<Properties::AnimationPropertyBase> AllocateProperty(const UTF16String& id) = 0;
};

// Supplies time stamps; the motion only compares them with earlier ones.
class AnimationCoreHost {
public:
    virtual std::uint64_t GetTimeStamp() = 0;

protected:
    ~AnimationCoreHost() = default;
};

class CAnimationCore {
public:
    CAnimationCore();
    virtual ~CAnimationCore();
    CAnimationCore(const CAnimationCore&) = delete;
    CAnimationCore& operator=(const CAnimationCore&) = delete;

    bool SetPropertyFactory(CPropertyFactory* factory);
    void SetHost(AnimationCoreHost* host) { m_host = host; }
    UTF16String GetName() const { return m_name; }
    void SetName(const UTF16String& name) { m_name = name; }
    std::uint64_t GetTimeScale() const { return m_timeScale; }
    CRationalTime GetZeroTime() const { return CRationalTime(0, m_timeScale); }
    CRationalTime GetDuration() const { return m_duration; }
    Properties::CPropertyContainer& GetHeadContainer() { return m_head; }
    const Properties::CPropertyContainer& GetHeadContainer() const { return m_head; }

    // A new property with its id and motion set, or null.
    std::unique_ptr<Properties::AnimationPropertyBase> AllocateProperty(const UTF16String& id,
                                                                        const UTF16String& type);
    Properties::AnimationPropertyBase* GetPropertyFromPath(const UTF16String& path) const;
    Properties::AnimationPropertyBase* GetProperty(const UTF16String& path) const { return GetPropertyFromPath(path); }
    Properties::AnimationPropertyBase* GetProperty(unsigned int index) const;
    Properties::CPropertyContainer* GetPropertyContainer(unsigned int index);
    virtual bool PropertyIsSpatial(const Properties::AnimationPropertyBase* property) const;

    void SetTimeScale(std::uint64_t scale);
    virtual void SetDuration(CRationalTime duration, bool scaleKeyframes);

    bool AddSimpleTimeMap(SimpleEaseTypes type, bool keepDefaultStrength, int strength, unsigned int& index);
    bool GetPropertyTime(unsigned int index, CRationalTime time, CRationalTime& result) const;
    unsigned int GetTotalTimeMaps() const { return static_cast<unsigned int>(m_timeMaps.size()); }
    const Easing::TimeMap* GetTimeMapConst(unsigned int index) const;
    bool SetTimeMapStrength(unsigned int index, int strength);
    void ApplyTimeMapToAllProperties(unsigned int index);
    bool AllPropertiesHaveTimeMap() const;
    bool AreAllPropertiesUsingTimeMap(unsigned int index) const;

    void SetHasChanges();
    bool HasChanges() const { return m_changed; }
    void ClearHasChanges() { m_changed = false; }
    std::uint64_t GetChangeStamp() const { return m_changeStamp; }
    std::uint64_t GetTimeStamp() const;

    virtual bool CanAppendAnimation(CAnimationCore* other) const;
    virtual bool AppendAnimation(CAnimationCore* other);
    // Writes the motion as one line of motion XML. Reentrant: every call builds its
    // document with a writer of its own.
    virtual bool GetXmlDescription(UTF16String& xml) const;
    // Rebuilds the motion from motion XML. Text that does not parse leaves the
    // motion unchanged, answers false and says why in GetLastXmlError().
    virtual bool SetXmlDescription(const UTF16String& xml, bool useTimeScale);
    const UTF16String& GetLastXmlError() const { return m_lastXmlError; }
    virtual void PreSetXmlNotify() {}
    virtual void PostSetXmlNotify() {}
    virtual void ValidatePathKeyframes() {}

    virtual void RecalcRovingKeyframeTimes() = 0;
    virtual void RecalcSpatialPathTimeMaps() = 0;
    virtual void WriteXmlMetadata(XML::CAnimCoreXmlWriter& writer, XERCES_CPP_NAMESPACE::DOMElement* element) const = 0;
    virtual bool ReadXmlMetadata(XML::CAnimCoreXmlNode& node) = 0;

private:
    UTF16String m_name;
    CPropertyFactory* m_factory = nullptr;
    Properties::CPropertyContainer m_head;
    std::uint64_t m_timeScale = 2400;
    CRationalTime m_duration{0, 2400};
    bool m_changed = false;
    std::uint64_t m_changeStamp = 0;
    std::vector<Easing::TimeMap> m_timeMaps;
    AnimationCoreHost* m_host = nullptr;
    UTF16String m_lastXmlError;
};

} // namespace AnimationCore::Core
