/*
 * Declares a tree container whose nodes own what hangs below them: removing a node frees its whole
 * subtree, and the raw pointers handed out are borrowed. Creating properties needs the core
 * pointer, which should be set on the root before children are added, because a child receives it
 * once, when it is made. Lookups by id or position answer with null when nothing matches. The
 * flattened-index methods take the container's own number as first, so the caller picks the base,
 * for example 0 for the root.
 */
#pragma once
// One node of a motion's property tree: an ordered list of owned properties and an
// ordered list of owned child containers. Operations over a whole subtree visit
// the children first, in order, then the container's own properties.
//
// Flattened numbering: a container numbered s is followed by each child container
// and its subtree in order, then by its own properties.

#include "AnimationCore/src/utilities/GeneralUtilities.h"
#include "AnimationCore/src/utilities/RationalTime.h"

#include <xercesc/util/XercesDefs.hpp>

#include <memory>
#include <vector>

// The Xerces macros open the library's own versioned namespace, so the declaration names its real
// DOMElement without including the DOM headers.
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

// Incomplete types are enough for the pointers below, as long as the constructor and destructor,
// which may destroy vector elements, stay defined in the .cpp file.
class AnimationPropertyBase;
class CubicBezierProperty;
class BasicColorProperty;
class BasicGradientProperty;
class ConstantUIntProperty;
class ConstantBoolProperty;

using Utilities::CRationalTime;
using Utilities::UTF16String;

class CPropertyContainer {
public:
    CPropertyContainer();
    virtual ~CPropertyContainer();
    // Declaring these also leaves the class without implicit moves, so a node changes place only
    // through the unique_ptr that owns it.
    CPropertyContainer(const CPropertyContainer&) = delete;
    CPropertyContainer& operator=(const CPropertyContainer&) = delete;

    void SetId(const UTF16String& id) { m_id = id; }
    UTF16String GetId() const { return m_id; }
    void GetId(UTF16String& out) const { out = m_id; }
    bool MatchesId(const UTF16String& id) const { return id == m_id; }
    // A null argument is ignored, so a core once set can be replaced but not cleared. Children
    // that already exist keep the pointer they have.
    void SetCorePointer(Core::CAnimationCore* core)
    {
        if (core)
            m_core = core;
    }

    // Properties of this container.
    bool AddProperty(const UTF16String& id, const UTF16String& type);
    bool AddPropertyAfterId(const UTF16String& id, const UTF16String& afterId, const UTF16String& type);
    bool FindPropertyById(const UTF16String& id, unsigned int& index) const;
    bool PropertyExists(const UTF16String& id) const;
    AnimationPropertyBase* GetProperty(const UTF16String& id) const;
    AnimationPropertyBase* GetProperty(unsigned int index) const;
    CubicBezierProperty* GetPropertyAsCubicBezier(const UTF16String& id) const;
    BasicColorProperty* GetPropertyAsColor(const UTF16String& id) const;
    BasicGradientProperty* GetPropertyAsGradient(const UTF16String& id) const;
    ConstantUIntProperty* GetPropertyAsConstantUInt(const UTF16String& id) const;
    ConstantBoolProperty* GetPropertyAsConstantBool(const UTF16String& id) const;
    bool RemoveProperty(const UTF16String& id);
    void RemoveAllProperties();
    unsigned int GetTotalProperties() const { return static_cast<unsigned int>(m_properties.size()); }
    bool HasProperties() const { return !m_properties.empty(); }
    bool AllPropertiesAreEnabled() const;
    void SetPropertiesEnabled(bool enabled);
    bool PropertyHasKeyframeAtTime(const UTF16String& id, const CRationalTime& time, bool flag) const;

    // Child containers.
    CPropertyContainer* AddPropertyContainer(const UTF16String& id);
    CPropertyContainer* InsertPropertyContainer(const UTF16String& id, unsigned int& index);
    bool MovePropertyContainer(unsigned int from, unsigned int to);
    bool RemovePropertyContainer(CPropertyContainer* child);
    bool RemovePropertyContainer(unsigned int index);
    void RemoveAllChildContainers();
    CPropertyContainer* GetChildContainer(unsigned int index) const;
    unsigned int GetTotalChildContainers() const { return static_cast<unsigned int>(m_children.size()); }
    bool HasChildContainers() const { return !m_children.empty(); }
    CPropertyContainer* GetFirstContainerWithId(const UTF16String& id) const;

    // Flattened numbering.
    unsigned int GetTotalChildren() const;
    CPropertyContainer* GetChildContainerFromIndex(unsigned int first, unsigned int target);
    AnimationPropertyBase* GetPropertyFromPropIndex(unsigned int first, unsigned int target) const;

    // Over the whole subtree.
    bool ChangeTimeScale(std::uint64_t scale);
    void SetTimeMapIndexForChildren(int index);
    // touched is overwritten with the result for this subtree, not combined with its earlier
    // value.
    void TimeMapChangeNotify(unsigned int index, bool& touched);
    bool AllPropertiesHaveTimeMap() const;
    bool AreAllPropertiesUsingTimeMap(unsigned int index) const;
    bool ScaleKeyframeTimes(CRationalTime factor);
    bool TrimKeyframesAfterTime(CRationalTime time);

    // Keyframe operations.
    void InsertKeyframeOnAllProperties(const CRationalTime& time);
    // Without a recurse parameter, as here and in InsertKeyframeOnAllProperties and
    // LockChangingPropertiesValuesAtTime, the work stays on this container's own properties.
    void RemoveKeyframeOnAllProperties(const CRationalTime& time, bool validate);
    void RemoveKeyframesOnAllProperties(const CRationalTime& from, const CRationalTime& to, bool recurse,
                                        bool validate);
    void LockChangingPropertiesValuesAtTime(const CRationalTime& time);
    bool OffsetKeyframeTimes(const CRationalTime& time, const CRationalTime& offset, bool recurse, bool validate,
                             bool recalc);
    bool MoveKeyframes(const CRationalTime& from, const CRationalTime& to, const CRationalTime& destination,
                       bool flag, bool recurse);
    bool ReverseKeyframes(bool recurse, bool finish);

    bool PropertyContainerMatches(const CPropertyContainer& other) const;
    bool AppendProperties(CPropertyContainer& other, const CRationalTime& offset);

    bool WriteXml(XML::CAnimCoreXmlWriter& writer, XERCES_CPP_NAMESPACE::DOMElement* parent) const;
    bool ReadXml(XML::CAnimCoreXmlNode& node, unsigned int version);

private:
    // Builds a child that carries the id and this container's core but is not yet attached; the
    // caller places it in m_children.
    std::unique_ptr<CPropertyContainer> MakeChild(const UTF16String& id);
    // Allocates through the motion and appends, without the duplicate test.
    AnimationPropertyBase* AppendNewProperty(const UTF16String& id, const UTF16String& type);

    // Holds no null entries: a failed allocation is dropped before insertion, and the loops
    // dereference without a check. Order matters, since positions feed the flattened numbering and
    // AppendProperties pairs properties by them.
    std::vector<std::unique_ptr<AnimationPropertyBase>> m_properties;
    // Free of nulls too, except inside MovePropertyContainer between taking a child out and
    // erasing its slot.
    std::vector<std::unique_ptr<CPropertyContainer>> m_children;
    UTF16String m_id;
    // Not owned: the container never deletes it, so the core must outlive the calls that use it.
    // While it is null, adding a property fails.
    Core::CAnimationCore* m_core = nullptr;
};

} // namespace AnimationCore::Properties
