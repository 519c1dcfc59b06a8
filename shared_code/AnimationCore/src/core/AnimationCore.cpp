/*
 * Ties a motion together: one time scale and duration, a list of time maps referred to by index,
 * and a tree of containers and properties under m_head. SetTimeScale and SetDuration carry the
 * keyframes along when time changes, and SetDuration also adjusts the custom eases.
 * SetXmlDescription rebuilds all of this from a document and GetXmlDescription writes it out.
 * AllocateProperty creates properties from a table of type names or through the factory, and
 * SetHasChanges marks the motion as changed and raises its stamp.
 */
#include "AnimationCore/src/core/AnimationCore.h"

#include "AnimationCore/src/properties/CubicBezierProperty.h"
#include "AnimationCore/src/properties/PropertyTypes.h"
#include "AnimationCore/src/utilities/TimeUtilities.h"
#include "AnimationCore/src/xml/XercesXmlReaderWrapper.h"
#include "AnimationCore/src/xml/XercesXmlWriterWrapper.h"

namespace AnimationCore::Core {

using namespace Properties;

namespace {

template <class Kind>
std::unique_ptr<AnimationPropertyBase> Make()
{
    return std::make_unique<Kind>();
}

struct KindEntry {
    const char16_t* name;
    std::unique_ptr<AnimationPropertyBase> (*make)();
};

constexpr KindEntry kKinds[] = {
    {TypeNames::kKeyframedInt, &Make<KeyframedIntProperty>},
    {TypeNames::kKeyframedUInt, &Make<KeyframedUIntProperty>},
    {TypeNames::kKeyframedDouble, &Make<KeyframedDoubleProperty>},
    {TypeNames::kKeyframedFloat, &Make<KeyframedFloatProperty>},
    {TypeNames::kKeyframedBool, &Make<KeyframedBoolProperty>},
    {TypeNames::kKeyframedColor, &Make<BasicColorProperty>},
    {TypeNames::kKeyframedGradient, &Make<BasicGradientProperty>},
    {TypeNames::kCubicBezier, &Make<CubicBezierProperty>},
    {TypeNames::kConstantInt, &Make<ConstantIntProperty>},
    {TypeNames::kConstantUInt, &Make<ConstantUIntProperty>},
    {TypeNames::kConstantDouble, &Make<ConstantDoubleProperty>},
    {TypeNames::kConstantFloat, &Make<ConstantFloatProperty>},
    {TypeNames::kConstantBool, &Make<ConstantBoolProperty>},
    {TypeNames::kConstantColor, &Make<ConstantColorProperty>},
    {TypeNames::kConstantGradient, &Make<ConstantColorGradientProperty>},
};

} // namespace

CAnimationCore::CAnimationCore()
{
    m_head.SetId(u"headContainer");
    m_head.SetCorePointer(this);
}

CAnimationCore::~CAnimationCore()
{
    // The body runs before the members are destroyed, so the tree is emptied while the rest of the
    // core still exists.
    m_head.RemoveAllProperties();
    m_head.RemoveAllChildContainers();
    m_factory = nullptr;
}

bool CAnimationCore::SetPropertyFactory(CPropertyFactory* factory)
{
    if (!factory)
        return false;
    m_factory = factory;
    return true;
}

// An empty type leaves the choice to the factory, by id; a named type is looked up in kKinds and
// the factory is not asked. An unknown name, or a missing factory when one is needed, gives null.
// Both ways meet below, where the id and core pointer are set.
std::unique_ptr<AnimationPropertyBase> CAnimationCore::AllocateProperty(const UTF16String& id,
                                                                        const UTF16String& type)
{
    std::unique_ptr<AnimationPropertyBase> property;
    if (type.empty()) {
        if (!m_factory)
            return nullptr;
        property = m_factory->AllocateProperty(id);
    } else {
        for (const KindEntry& kind : kKinds)
            if (type == kind.name) {
                property = kind.make();
                break;
            }
    }
    if (property) {
        property->SetId(id);
        property->SetCorePointer(this);
    }
    return property;
}

// The last token names a property, the ones before it nested containers. For a path of a, b and c
// the search goes from m_head to a, the loop runs once to reach b, and c is looked up there. A
// container that is not found ends the loop and gives null.
AnimationPropertyBase* CAnimationCore::GetPropertyFromPath(const UTF16String& path) const
{
    std::vector<UTF16String> tokens;
    if (path.empty() || !Utilities::ParseTokenizedString(path, u"\\", tokens) || tokens.size() < 2)
        return nullptr;
    CPropertyContainer* container = m_head.GetFirstContainerWithId(tokens[0]);
    for (std::size_t i = 1; container && i + 1 < tokens.size(); ++i)
        container = container->GetFirstContainerWithId(tokens[i]);
    return container ? container->GetProperty(tokens.back()) : nullptr;
}

AnimationPropertyBase* CAnimationCore::GetProperty(unsigned int index) const
{
    // For this value index + 1 would wrap round to 0.
    if (index == 0xFFFFFFFFu)
        return nullptr;
    return m_head.GetPropertyFromPropIndex(0, index + 1);
}

CPropertyContainer* CAnimationCore::GetPropertyContainer(unsigned int index)
{
    if (index == 0xFFFFFFFFu)
        return nullptr;
    return m_head.GetChildContainerFromIndex(0, index + 1);
}

bool CAnimationCore::PropertyIsSpatial(const AnimationPropertyBase*) const
{
    return false;
}

void CAnimationCore::SetTimeScale(std::uint64_t scale)
{
    if (scale == 0 || scale == m_timeScale)
        return;
    // The duration has to change scale along with m_timeScale: SetDuration refuses a duration
    // whose scale differs from that of m_duration, and subtracts a frame in m_timeScale from it.
    m_timeScale = scale;
    if (m_duration.GetScale() != scale)
        m_duration.SetScale(scale);
    m_head.ChangeTimeScale(scale);
    SetHasChanges();
    if (m_head.HasProperties() || m_head.HasChildContainers())
        RecalcRovingKeyframeTimes();
}

void CAnimationCore::SetDuration(CRationalTime duration, bool scaleKeyframes)
{
    if (duration.GetValue() == 0 || duration == m_duration || duration.GetScale() != m_duration.GetScale())
        return;
    const bool singleFrame = Utilities::DurationIsSingleFrame(duration);
    // The factor comes from the old and the new duration, so keyframes must be scaled before
    // m_duration is overwritten. For a single-frame motion they are not scaled, only trimmed after
    // time 0.
    if (!singleFrame && scaleKeyframes) {
        CRationalTime factor;
        if (Utilities::GetDurationScaleFactor(m_duration, duration, factor) && factor.GetValue() != 0)
            m_head.ScaleKeyframeTimes(factor);
    }
    m_duration = duration;
    // The last frame starts one frame before the end: with 10 frames, keyframes are kept up to the
    // start of frame 9, counted from 0.
    const CRationalTime lastFrame =
        singleFrame ? CRationalTime(0, m_timeScale) : duration - Utilities::GetFrameDuration(m_timeScale);
    m_head.TrimKeyframesAfterTime(lastFrame);
    for (Easing::TimeMap& map : m_timeMaps)
        if (map.IsCustom())
            map.AdjustCustomEasePointsForNewDuration(duration);
    RecalcRovingKeyframeTimes();
    SetHasChanges();
}

bool CAnimationCore::AddSimpleTimeMap(SimpleEaseTypes type, bool keepDefaultStrength, int strength,
                                      unsigned int& index)
{
    if (type < kSimpleEaseQuadratic || type > kSimpleEaseDampedWave)
        return false;
    Easing::TimeMap map;
    // The two enums are one apart: a type of 0 becomes 1, kEaseQuadratic. SetType comes first
    // because it installs the range to which SetStrength clamps.
    map.SetType(static_cast<Easing::TimeMap::TimeMapEaseTypes>(type + 1));
    if (!keepDefaultStrength)
        map.SetStrength(strength);
    m_timeMaps.push_back(map);
    index = static_cast<unsigned int>(m_timeMaps.size() - 1);
    SetHasChanges();
    return true;
}

bool CAnimationCore::GetPropertyTime(unsigned int index, CRationalTime time, CRationalTime& result) const
{
    result = time;
    if (index >= m_timeMaps.size())
        return false;
    return m_timeMaps[index].GetPropertyTime(time, m_duration, result);
}

const Easing::TimeMap* CAnimationCore::GetTimeMapConst(unsigned int index) const
{
    // The pointer leads into m_timeMaps, so it must not be kept across SetXmlDescription, which
    // clears the list, or across the adding of a map.
    return index < m_timeMaps.size() ? &m_timeMaps[index] : nullptr;
}

bool CAnimationCore::SetTimeMapStrength(unsigned int index, int strength)
{
    // Linear and custom maps are refused. For the others a strength outside the range is clamped
    // and the call still returns true.
    if (index >= m_timeMaps.size() || !m_timeMaps[index].IsSimpleType())
        return false;
    m_timeMaps[index].SetStrength(strength);
    bool touched = false;
    m_head.TimeMapChangeNotify(index, touched);
    SetHasChanges();
    return true;
}

void CAnimationCore::ApplyTimeMapToAllProperties(unsigned int index)
{
    m_head.SetTimeMapIndexForChildren(static_cast<int>(index));
}

bool CAnimationCore::AllPropertiesHaveTimeMap() const
{
    return m_head.AllPropertiesHaveTimeMap();
}

bool CAnimationCore::AreAllPropertiesUsingTimeMap(unsigned int index) const
{
    return m_head.AreAllPropertiesUsingTimeMap(index);
}

void CAnimationCore::SetHasChanges()
{
    m_changed = true;
    // The stamp has to rise even if the clock does not: after 100, a reading of 105 gives 105,
    // while 100 or less gives 101. Without a host the reading is 0 and the stamp simply counts up.
    const std::uint64_t stamp = GetTimeStamp();
    if (stamp > m_changeStamp)
        m_changeStamp = stamp;
    else
        ++m_changeStamp;
}

std::uint64_t CAnimationCore::GetTimeStamp() const
{
    return m_host ? m_host->GetTimeStamp() : 0;
}

bool CAnimationCore::CanAppendAnimation(CAnimationCore* other) const
{
    return other && m_head.PropertyContainerMatches(other->m_head);
}

bool CAnimationCore::AppendAnimation(CAnimationCore* other)
{
    if (!other || !CanAppendAnimation(other))
        return false;
    if (!m_head.AppendProperties(other->m_head, m_duration))
        return false;
    RecalcRovingKeyframeTimes();
    SetHasChanges();
    return true;
}

bool CAnimationCore::GetXmlDescription(UTF16String& xml) const
{
    XML::CAnimCoreXmlWriter writer;
    if (!writer.CreateDocument(nullptr, u"AnimationCore"))
        return false;
    XML::DOMElement* root = writer.GetDocumentElement();
    if (!root)
        return false;
    writer.SetElementAttribute(root, u"TimeScale", static_cast<unsigned long>(m_timeScale));
    writer.SetElementAttribute(root, u"duration", static_cast<long>(m_duration.GetValue()));
    writer.SetElementAttribute(root, u"Version", 1u);
    // Written in list order, since a map's place in the list is its index and SetXmlDescription
    // appends the maps in document order.
    for (const Easing::TimeMap& map : m_timeMaps)
        map.WriteXml(writer, root);
    if (XML::DOMElement* metadata = writer.CreateElement(u"metadata")) {
        WriteXmlMetadata(writer, metadata);
        writer.AppendChild(root, metadata);
    }
    m_head.WriteXml(writer, root);
    return writer.GetXmlString(xml, false);
}

bool CAnimationCore::SetXmlDescription(const UTF16String& xml, bool useTimeScale)
{
    m_lastXmlError.clear();
    if (xml.empty()) {
        m_lastXmlError = u"the motion XML is empty";
        return false;
    }
    XML::CAnimCoreXmlReader reader;
    if (!reader.Initialize(false)) {
        m_lastXmlError = u"the XML parser could not be set up";
        return false;
    }
    if (!reader.LoadXmlBuffer(xml.data(), xml.size())) {
        m_lastXmlError = reader.GetErrorText();
        return false;
    }
    // A failure before this point leaves the motion as it was and only sets the error text. From
    // here on nothing returns early, so the two notify calls stay paired.
    PreSetXmlNotify();
    if (XML::CAnimCoreXmlNode* root = reader.GetRootNode()) {
        unsigned long scale = 0;
        // The scale goes first because the duration is stored as a bare count, read below in units
        // of m_timeScale.
        if (useTimeScale && root->GetElementAttrValue(u"TimeScale", scale))
            SetTimeScale(scale);
        long duration = 0;
        if (root->GetElementAttrValue(u"duration", duration))
            SetDuration(CRationalTime(duration, m_timeScale), true);
        unsigned int version = 1;
        root->GetElementAttrValue(u"Version", version);

        m_timeMaps.clear();
        const unsigned int mapCount = root->GetTotalChildren(u"TimeMap");
        for (unsigned int i = 0; i < mapCount; ++i) {
            XML::CAnimCoreXmlNode* element = root->GetChildNode(u"TimeMap", i);
            if (!element)
                continue;
            // The result of ReadXml is not used: a map that fails to read is still added, so the
            // ones after it keep their index. SetToLinear leaves a strength of 0 for a document
            // that gives none.
            Easing::TimeMap map;
            map.SetToLinear();
            map.ReadXml(*element, version);
            m_timeMaps.push_back(map);
        }
        if (XML::CAnimCoreXmlNode* metadata = root->GetChildNode(u"metadata", 0))
            ReadXmlMetadata(*metadata);
        // The old tree is emptied even if the document has no container to replace it.
        m_head.RemoveAllProperties();
        m_head.RemoveAllChildContainers();
        if (XML::CAnimCoreXmlNode* head = root->GetChildNode(u"PropertyContainer", 0))
            m_head.ReadXml(*head, version);
    }
    PostSetXmlNotify();
    SetHasChanges();
    return true;
}

} // namespace AnimationCore::Core
