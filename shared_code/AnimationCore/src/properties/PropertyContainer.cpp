/*
 * Implements a tree node that owns properties and child containers and carries edits, queries and
 * XML reading and writing through its subtree. Properties are allocated by the object behind
 * m_core, so a container without one can take children but no properties; a new child receives its
 * parent's pointer. FindPropertyById, a linear scan, underlies the lookups by id as well as the
 * add and remove methods. Keyframe edits are delegated to the properties, after which some methods
 * ask m_core, if the caller wants it, to validate path keyframes and recalculate roving times.
 */
#include "AnimationCore/src/properties/PropertyContainer.h"

#include "AnimationCore/src/core/AnimationCore.h"
#include "AnimationCore/src/properties/CubicBezierProperty.h"
#include "AnimationCore/src/properties/PropertyTypes.h"
#include "AnimationCore/src/xml/XercesXmlReaderWrapper.h"
#include "AnimationCore/src/xml/XercesXmlWriterWrapper.h"

#include <algorithm>
#include <unordered_set>

namespace AnimationCore::Properties {

CPropertyContainer::CPropertyContainer() = default;

// Defined here because destroying the owning vectors needs the complete AnimationPropertyBase
// type, which the header only declares.
CPropertyContainer::~CPropertyContainer()
{
    RemoveAllProperties();
    RemoveAllChildContainers();
}

// ---------------------------------------------------------------- own properties

bool CPropertyContainer::AddProperty(const UTF16String& id, const UTF16String& type)
{
    // Ids are kept unique among a container's own properties; a child container may use the same
    // id, since PropertyExists looks at this level only.
    if (!m_core || PropertyExists(id))
        return false;
    return AppendNewProperty(id, type) != nullptr;
}

// Leaves the uniqueness of id to its callers: AddProperty scans the list first, ReadXml consults
// its set of taken ids. Returns null, with the list unchanged, when there is no core or the core
// yields no property.
AnimationPropertyBase* CPropertyContainer::AppendNewProperty(const UTF16String& id, const UTF16String& type)
{
    if (!m_core)
        return nullptr;
    std::unique_ptr<AnimationPropertyBase> property = m_core->AllocateProperty(id, type);
    if (!property)
        return nullptr;
    if (!type.empty())
        property->SetIsUserProperty(true);
    m_properties.push_back(std::move(property));
    // The pointer survives growth of the vector, because only the owning unique_ptr moves.
    return m_properties.back().get();
}

bool CPropertyContainer::AddPropertyAfterId(const UTF16String& id, const UTF16String& afterId,
                                            const UTF16String& type)
{
    unsigned int after = 0;
    // The refusals come before the allocation, and the last test also fills after with the
    // position of afterId. An unknown afterId fails the call instead of appending.
    if (!m_core || PropertyExists(id) || !FindPropertyById(afterId, after))
        return false;
    std::unique_ptr<AnimationPropertyBase> property = m_core->AllocateProperty(id, type);
    if (!property)
        return false;
    if (!type.empty())
        property->SetIsUserProperty(true);
    // With afterId at index 1 the new property lands at index 2 and later ones shift up; with
    // afterId last, the position equals end() and this appends.
    m_properties.insert(m_properties.begin() + after + 1, std::move(property));
    return true;
}

// Uses the caller's index as the loop counter. After a failed search it equals the property count,
// so it is meaningful only when the result is true.
bool CPropertyContainer::FindPropertyById(const UTF16String& id, unsigned int& index) const
{
    for (index = 0; index < m_properties.size(); ++index)
        if (m_properties[index]->MatchesId(id))
            return true;
    return false;
}

bool CPropertyContainer::PropertyExists(const UTF16String& id) const
{
    unsigned int index = 0;
    return FindPropertyById(id, index);
}

AnimationPropertyBase* CPropertyContainer::GetProperty(const UTF16String& id) const
{
    unsigned int index = 0;
    return FindPropertyById(id, index) ? m_properties[index].get() : nullptr;
}

AnimationPropertyBase* CPropertyContainer::GetProperty(unsigned int index) const
{
    return index < m_properties.size() ? m_properties[index].get() : nullptr;
}

// For this getter and the four typed ones after it, null covers two cases: no property has the id,
// or the one found is of another kind. dynamic_cast turns a null pointer into null, so the lookup
// needs no test of its own.
CubicBezierProperty* CPropertyContainer::GetPropertyAsCubicBezier(const UTF16String& id) const
{
    return dynamic_cast<CubicBezierProperty*>(GetProperty(id));
}

BasicColorProperty* CPropertyContainer::GetPropertyAsColor(const UTF16String& id) const
{
    // BasicColorProperty is the keyframed kind, so a ConstantColorProperty under this id gives
    // null.
    return dynamic_cast<BasicColorProperty*>(GetProperty(id));
}

BasicGradientProperty* CPropertyContainer::GetPropertyAsGradient(const UTF16String& id) const
{
    return dynamic_cast<BasicGradientProperty*>(GetProperty(id));
}

ConstantUIntProperty* CPropertyContainer::GetPropertyAsConstantUInt(const UTF16String& id) const
{
    return dynamic_cast<ConstantUIntProperty*>(GetProperty(id));
}

ConstantBoolProperty* CPropertyContainer::GetPropertyAsConstantBool(const UTF16String& id) const
{
    return dynamic_cast<ConstantBoolProperty*>(GetProperty(id));
}

bool CPropertyContainer::RemoveProperty(const UTF16String& id)
{
    unsigned int index = 0;
    if (!FindPropertyById(id, index))
        return false;
    // Destroys the property: pointers obtained earlier from the getters dangle, and the indices of
    // later properties drop by one.
    m_properties.erase(m_properties.begin() + index);
    return true;
}

void CPropertyContainer::RemoveAllProperties()
{
    m_properties.clear();
}

// Looks at this container's own properties only, and is true when there are none.
bool CPropertyContainer::AllPropertiesAreEnabled() const
{
    return std::all_of(m_properties.begin(), m_properties.end(), [](const auto& p) { return p->GetIsEnabled(); });
}

void CPropertyContainer::SetPropertiesEnabled(bool enabled)
{
    for (auto& p : m_properties)
        p->SetIsEnabled(enabled);
}

bool CPropertyContainer::PropertyHasKeyframeAtTime(const UTF16String& id, const CRationalTime& time, bool flag) const
{
    AnimationPropertyBase* p = GetProperty(id);
    return p && p->KeyframeExistsAtTime(time, flag);
}

// ---------------------------------------------------------------- child containers

std::unique_ptr<CPropertyContainer> CPropertyContainer::MakeChild(const UTF16String& id)
{
    auto child = std::make_unique<CPropertyContainer>();
    child->SetId(id);
    child->SetCorePointer(m_core);
    return child;
}

// Does not compare id with those of the siblings, so duplicates can occur, and
// GetFirstContainerWithId then finds the earliest.
CPropertyContainer* CPropertyContainer::AddPropertyContainer(const UTF16String& id)
{
    m_children.push_back(MakeChild(id));
    return m_children.back().get();
}

// index is input and output. With three children, index 1 inserts before the second and stays 1,
// while index 9 appends and is rewritten to 3.
CPropertyContainer* CPropertyContainer::InsertPropertyContainer(const UTF16String& id, unsigned int& index)
{
    if (index < m_children.size()) {
        m_children.insert(m_children.begin() + index, MakeChild(id));
        return m_children[index].get();
    }
    m_children.push_back(MakeChild(id));
    index = static_cast<unsigned int>(m_children.size() - 1);
    return m_children.back().get();
}

// The argument to names a gap in the list as it stands before the move, so the child count itself
// is valid and means the end. For [A, B, C], moving 0 to 2 takes A out, lowers 2 to 1 and gives
// [B, A, C]; without the lowering A would end up last. Moving to from or from + 1 keeps the order.
bool CPropertyContainer::MovePropertyContainer(unsigned int from, unsigned int to)
{
    if (from >= m_children.size() || to > m_children.size())
        return false;
    std::unique_ptr<CPropertyContainer> child = std::move(m_children[from]);
    m_children.erase(m_children.begin() + from);
    const unsigned int at = from < to ? to - 1 : to;
    m_children.insert(m_children.begin() + at, std::move(child));
    return true;
}

// Compares addresses among direct children only, so a deeper descendant is not found. After true,
// the child and its subtree are destroyed and the caller's pointer dangles.
bool CPropertyContainer::RemovePropertyContainer(CPropertyContainer* child)
{
    for (std::size_t i = 0; i < m_children.size(); ++i)
        if (m_children[i].get() == child) {
            m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    return false;
}

bool CPropertyContainer::RemovePropertyContainer(unsigned int index)
{
    if (index >= m_children.size())
        return false;
    m_children.erase(m_children.begin() + index);
    return true;
}

void CPropertyContainer::RemoveAllChildContainers()
{
    m_children.clear();
}

CPropertyContainer* CPropertyContainer::GetChildContainer(unsigned int index) const
{
    return index < m_children.size() ? m_children[index].get() : nullptr;
}

CPropertyContainer* CPropertyContainer::GetFirstContainerWithId(const UTF16String& id) const
{
    for (const auto& c : m_children)
        if (c->MatchesId(id))
            return c.get();
    return nullptr;
}

// ---------------------------------------------------------------- numbering

unsigned int CPropertyContainer::GetTotalChildren() const
{
    // The container itself is not counted: two own properties and one child holding three give 2 +
    // 1 + 3 = 6. Nothing is cached, so a call walks the whole subtree.
    unsigned int total = static_cast<unsigned int>(m_children.size() + m_properties.size());
    for (const auto& c : m_children)
        total += c->GetTotalChildren();
    return total;
}

// first is this container's own number and target the one sought. A number that belongs to a
// property gives null.
CPropertyContainer* CPropertyContainer::GetChildContainerFromIndex(unsigned int first, unsigned int target)
{
    if (target < first)
        return nullptr;
    if (target == first)
        return this;
    // Widened to 64 bits so that a large first cannot make the sum wrap and reject or admit the
    // wrong targets.
    if (static_cast<unsigned long long>(target) > static_cast<unsigned long long>(first) + GetTotalChildren())
        return nullptr;
    unsigned long long next = static_cast<unsigned long long>(first) + 1;
    for (const auto& c : m_children) {
        const unsigned int t = c->GetTotalChildren();
        // A child numbered next covers next to next + t. With first 0 and a first child holding
        // two properties, targets 1 to 3 lead into that child, and its next sibling is numbered 4.
        if (target <= next + t)
            return c->GetChildContainerFromIndex(static_cast<unsigned int>(next), target);
        next += t + 1;
    }
    return nullptr;
}

AnimationPropertyBase* CPropertyContainer::GetPropertyFromPropIndex(unsigned int first, unsigned int target) const
{
    // A target equal to first is the container's own number, not a property. This also ends the
    // recursion with null when the target names a nested container.
    if (target <= first)
        return nullptr;
    if (static_cast<unsigned long long>(target) > static_cast<unsigned long long>(first) + GetTotalChildren())
        return nullptr;
    unsigned long long next = static_cast<unsigned long long>(first) + 1;
    for (const auto& c : m_children) {
        const unsigned int t = c->GetTotalChildren();
        if (target <= next + t)
            return c->GetPropertyFromPropIndex(static_cast<unsigned int>(next), target);
        next += t + 1;
    }
    // Own properties start right after the last child's subtree, and target cannot be below next
    // here, so the subtraction does not wrap. For container 0 with one own property and one child
    // holding two, next ends at 4 and target 4 gives index 0.
    const unsigned long long index = target - next;
    return index < m_properties.size() ? m_properties[index].get() : nullptr;
}

// ---------------------------------------------------------------- subtree walks

bool CPropertyContainer::ChangeTimeScale(std::uint64_t scale)
{
    // Zero is refused before anything changes. Children get the same non-zero scale, so their
    // results need no check.
    if (scale == 0)
        return false;
    for (auto& c : m_children)
        c->ChangeTimeScale(scale);
    for (auto& p : m_properties)
        if (p->GetSupportsKeyframes())
            p->ChangeTimeScale(scale);
    return true;
}

// Covers this container's own properties as well as its descendants'; those that are not both
// keyframed and tweenable keep their index.
void CPropertyContainer::SetTimeMapIndexForChildren(int index)
{
    for (auto& c : m_children)
        c->SetTimeMapIndexForChildren(index);
    for (auto& p : m_properties)
        if (p->GetSupportsKeyframes() && p->GetIsTweenable())
            p->SetTimeMapIndex(index);
}

void CPropertyContainer::TimeMapChangeNotify(unsigned int index, bool& touched)
{
    bool any = false;
    for (auto& c : m_children) {
        // A fresh flag is needed because the call overwrites its argument. The call also stands
        // apart from the || below, so that it still runs for later children once any is true.
        bool childTouched = false;
        c->TimeMapChangeNotify(index, childTouched);
        any = any || childTouched;
    }
    // The sign test has to precede the cast: with a 32-bit int, -1 would become 4294967295 and
    // could equal an unsigned index.
    for (auto& p : m_properties)
        if (p->GetSupportsKeyframes() && p->GetIsTweenable() && p->GetTimeMapIndex() >= 0 &&
            static_cast<unsigned int>(p->GetTimeMapIndex()) == index) {
            p->TouchLastChangeTime();
            any = true;
        }
    touched = any;
}

// Properties that are not both keyframed and tweenable are passed over, so a subtree without
// eligible properties yields true.
bool CPropertyContainer::AllPropertiesHaveTimeMap() const
{
    for (const auto& c : m_children)
        if (!c->AllPropertiesHaveTimeMap())
            return false;
    for (const auto& p : m_properties)
        if (p->GetSupportsKeyframes() && p->GetIsTweenable() && !p->IsUsingTimeMap())
            return false;
    return true;
}

bool CPropertyContainer::AreAllPropertiesUsingTimeMap(unsigned int index) const
{
    for (const auto& c : m_children)
        if (!c->AreAllPropertiesUsingTimeMap(index))
            return false;
    // For index 2, a single eligible property on map 1 is enough for false. IsUsingTimeMap is
    // tested first, so the index of a property without a map is not cast.
    for (const auto& p : m_properties)
        if (p->GetSupportsKeyframes() && p->GetIsTweenable() &&
            !(p->IsUsingTimeMap() && static_cast<unsigned int>(p->GetTimeMapIndex()) == index))
            return false;
    return true;
}

bool CPropertyContainer::ScaleKeyframeTimes(CRationalTime factor)
{
    for (auto& c : m_children)
        c->ScaleKeyframeTimes(factor);
    for (auto& p : m_properties)
        if (p->GetSupportsKeyframes())
            p->ScaleKeyframeTimes(factor);
    return true;
}

bool CPropertyContainer::TrimKeyframesAfterTime(CRationalTime time)
{
    for (auto& c : m_children)
        c->TrimKeyframesAfterTime(time);
    for (auto& p : m_properties)
        if (p->GetSupportsKeyframes())
            p->TrimKeyframesAfterTime(time);
    return true;
}

// ---------------------------------------------------------------- keyframe operations

void CPropertyContainer::InsertKeyframeOnAllProperties(const CRationalTime& time)
{
    for (auto& p : m_properties)
        p->InsertKeyframe(time);
}

void CPropertyContainer::RemoveKeyframeOnAllProperties(const CRationalTime& time, bool validate)
{
    for (auto& p : m_properties)
        p->RemoveKeyframeAtTime(time, false);
    if (validate && m_core)
        m_core->ValidatePathKeyframes();
}

void CPropertyContainer::RemoveKeyframesOnAllProperties(const CRationalTime& from, const CRationalTime& to,
                                                        bool recurse, bool validate)
{
    // validate travels down unchanged, so a child with a core makes its own validation call after
    // its own removals.
    if (recurse)
        for (auto& c : m_children)
            c->RemoveKeyframesOnAllProperties(from, to, true, validate);
    for (auto& p : m_properties)
        p->RemoveKeyframesBetweenTimes(from, to);
    if (validate && m_core)
        m_core->ValidatePathKeyframes();
}

// Gives a keyframe at time to properties that still have a later one. With time 4, a property
// keyframed at 0 and 10 gains one at 4, while one keyframed at 0 and 3 is left alone.
void CPropertyContainer::LockChangingPropertiesValuesAtTime(const CRationalTime& time)
{
    for (auto& p : m_properties)
        if (p->KeyframeExistsAfterTime(time))
            p->InsertKeyframe(time);
}

bool CPropertyContainer::OffsetKeyframeTimes(const CRationalTime& time, const CRationalTime& offset, bool recurse,
                                             bool validate, bool recalc)
{
    if (recurse)
        for (auto& c : m_children)
            c->OffsetKeyframeTimes(time, offset, true, validate, recalc);
    for (auto& p : m_properties)
        if (p->GetSupportsKeyframes())
            p->OffsetKeyframeTimes(time, offset);
    // Both core calls wait until the own properties have been shifted, and validation precedes the
    // roving times, the same order as in ReverseKeyframes.
    if (validate && m_core)
        m_core->ValidatePathKeyframes();
    if (recalc && m_core)
        m_core->RecalcRovingKeyframeTimes();
    return true;
}

bool CPropertyContainer::MoveKeyframes(const CRationalTime& from, const CRationalTime& to,
                                       const CRationalTime& destination, bool flag, bool recurse)
{
    if (recurse)
        for (auto& c : m_children)
            c->MoveKeyframes(from, to, destination, flag, true);
    for (auto& p : m_properties)
        if (p->GetSupportsKeyframes())
            p->MoveKeyframes(from, to, destination, flag);
    return true;
}

bool CPropertyContainer::ReverseKeyframes(bool recurse, bool finish)
{
    // Children get finish as false, so the two core passes run once, from the outermost call,
    // after the whole subtree has been reversed.
    if (recurse)
        for (auto& c : m_children)
            c->ReverseKeyframes(true, false);
    for (auto& p : m_properties)
        if (p->GetSupportsKeyframes())
            p->ReverseKeyframes();
    if (finish && m_core) {
        m_core->ValidatePathKeyframes();
        m_core->RecalcRovingKeyframeTimes();
    }
    return true;
}

// ---------------------------------------------------------------- comparison and appending

bool CPropertyContainer::PropertyContainerMatches(const CPropertyContainer& other) const
{
    // Compares shape: the counts at each level, then property ids position by position. Container
    // ids and property values play no part, and the same ids in another order do not match.
    if (m_children.size() != other.m_children.size() || m_properties.size() != other.m_properties.size())
        return false;
    for (std::size_t i = 0; i < m_children.size(); ++i)
        if (!m_children[i]->PropertyContainerMatches(*other.m_children[i]))
            return false;
    for (std::size_t j = 0; j < m_properties.size(); ++j)
        if (!other.m_properties[j]->MatchesId(m_properties[j]->GetId()))
            return false;
    return true;
}

// Pairs the two trees by position. Counts are checked level by level on the way down, so a false
// result can come after some keyframes have already been appended.
bool CPropertyContainer::AppendProperties(CPropertyContainer& other, const CRationalTime& offset)
{
    if (m_children.size() != other.m_children.size() || m_properties.size() != other.m_properties.size())
        return false;
    for (std::size_t i = 0; i < m_children.size(); ++i)
        if (!m_children[i]->AppendProperties(*other.m_children[i], offset))
            return false;
    for (std::size_t j = 0; j < m_properties.size(); ++j) {
        AnimationPropertyBase* mine = m_properties[j].get();
        AnimationPropertyBase* theirs = other.m_properties[j].get();
        // A pair with differing ids, or with a side that lacks keyframe support, is skipped
        // without failing the call.
        if (!mine->GetSupportsKeyframes() || !theirs->GetSupportsKeyframes() || !theirs->MatchesId(mine->GetId()))
            continue;
        if (!mine->AppendKeyframes(theirs, offset))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------- XML

bool CPropertyContainer::WriteXml(XML::CAnimCoreXmlWriter& writer, XML::DOMElement* parent) const
{
    if (!parent)
        return false;
    XML::DOMElement* element = writer.CreateElement(u"PropertyContainer");
    if (!element)
        return false;
    writer.SetElementAttribute(element, u"id", m_id);
    // ReadXml fetches containers and properties separately by tag name, so only the order within
    // each kind matters to it.
    for (const auto& c : m_children)
        c->WriteXml(writer, element);
    for (const auto& p : m_properties)
        p->WriteXml(writer, element);
    return writer.AppendChild(parent, element);
}

// Adds to what the container already holds instead of clearing it. When a nested ReadXml fails,
// the read stops with false and what was added so far stays.
bool CPropertyContainer::ReadXml(XML::CAnimCoreXmlNode& node, unsigned int version)
{
    // Ids already taken, kept in a set so that a long list reads in linear time.
    std::unordered_set<UTF16String> taken;
    for (const auto& p : m_properties)
        taken.insert(p->GetId());
    const unsigned int propertyCount = node.GetTotalChildren(u"Property");
    for (unsigned int i = 0; i < propertyCount; ++i) {
        XML::CAnimCoreXmlNode* element = node.GetChildNode(u"Property", i);
        UTF16String id;
        // An element without an id cannot be addressed: it is skipped.
        if (!element || !element->GetElementAttrValue(u"id", id))
            continue;
        // Filled only for elements marked userProperty. Otherwise it stays empty, and
        // AppendNewProperty then does not set the user flag.
        UTF16String type;
        bool userProperty = false;
        if (element->GetElementAttrValue(u"userProperty", userProperty) && userProperty)
            element->GetElementAttrValue(u"type", type);
        // The first element with a given id wins, and a property present before the read wins over
        // the element.
        if (taken.count(id))
            continue;
        AnimationPropertyBase* property = AppendNewProperty(id, type);
        if (!property)
            continue;
        // Recorded only after a successful allocation, so an id that yielded no property stays
        // open to a later element.
        taken.insert(id);
        if (!property->ReadXml(*element, version))
            return false;
    }
    const unsigned int containerCount = node.GetTotalChildren(u"PropertyContainer");
    for (unsigned int i = 0; i < containerCount; ++i) {
        XML::CAnimCoreXmlNode* element = node.GetChildNode(u"PropertyContainer", i);
        UTF16String id;
        if (!element || !element->GetElementAttrValue(u"id", id))
            continue;
        CPropertyContainer* child = AddPropertyContainer(id);
        if (!child->ReadXml(*element, version))
            return false;
    }
    return true;
}

} // namespace AnimationCore::Properties
