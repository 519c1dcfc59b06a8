/*
 * Holds one parameter value as a type tag plus the storage that the type uses: m_values for single
 * texts, choices and named elements, m_items with m_itemAttributes for collections. The type
 * decides how reads and writes behave: a writer called on a type it does not serve does nothing,
 * and SetValue normalises the text before storing it. SetType therefore comes before filling,
 * since it empties the value first. Copies share one reference-counted binary block, and the last
 * holder to let go also deletes the temporary files listed in it. The two name tables turn types
 * into text, and the first one is also searched to turn text back into a type.
 */
#include "Components/ValueInfo.h"

#include "Components/CommaText_p.h"
#include "Utility/CStringZ.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/FileOperations.h"
#include "playerengine/NumberConversion.h"

// Indexed by ValueType, so the entries must stay in the order of the enumeration. GetValueType
// searches the same table and returns the index it finds, so a moved entry would change both
// directions at once. Entry 0 doubles as the name for out-of-range types.
const char16_t* const ValueInfo::s_typeNames[kValueTypeCount] = {
    u"???",
    u"Default",
    u"Array",
    u"Object",
    u"List",
    u"String",
    u"Number",
    u"Boolean",
    u"Font Name",
    u"Color",
    u"Web Service Url",
    u"Web Service Operation",
    u"Collection Item",
    u"Collection",
    u"Category",
    u"Class",
    u"Video Cue Points",
    u"Video Skin",
    u"Video Content Path",
    u"Video Preview",
    u"?",
};

// Runs parallel to s_typeNames and must keep the same order. The mapping loses detail: Color goes
// out as "number", and List, Font Name and Collection all go out as "string", so the type cannot
// be recovered from this name.
const char16_t* const ValueInfo::s_Player8XmlTypeNames[kValueTypeCount] = {
    u"string", u"string", u"array",  u"object", u"string", u"string", u"number",
    u"boolean", u"string", u"number", u"string", u"string", u"string", u"string",
    u"string", u"string", u"string", u"string", u"string", u"string", u"string",
};

namespace {

// Only the ASCII ranges count, whatever the locale, so a full-width digit is refused.
bool IsCLocaleHexDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool IsCLocaleDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// "#" and six hexadecimal digits, cut there; "#000000" for anything else.
CString NormalisedColor(CString text)
{
    // A missing "#" is supplied rather than refused: "FF8800" becomes "#FF8800". An empty text
    // becomes a lone "#", which the loop below then turns into "#000000".
    if (text.IsEmpty() || text[0] != u'#')
        text.Insert(0, u'#');
    for (int i = 1; i <= 6; ++i) {
        // The length test comes first, so a short text is never indexed past its end. Short forms
        // are not expanded: "#FFF" fails at i = 4 and gives "#000000".
        if (i >= text.GetLength() || !IsCLocaleHexDigit(text[i]))
            return CString(u"#000000");
    }
    // Whatever follows the six digits is dropped without being checked: "#11223344" gives
    // "#112233".
    if (text.GetLength() >= 8)
        text = text.Left(7);
    return text;
}

} // namespace

// ----- Construction, copy and the binary block

ValueInfo::ValueInfo(const ValueInfo& other)
    : m_valueType(other.m_valueType), m_listIndex(other.m_listIndex), m_values(other.m_values),
      m_collectionClass(other.m_collectionClass), m_collectionItem(other.m_collectionItem),
      m_identifier(other.m_identifier), m_itemAttributes(other.m_itemAttributes), m_items(other.m_items),
      m_binaryData(other.m_binaryData)
{
    // The copy points to the same block as the source, so it must be counted as a holder, or the
    // first of the two to be destroyed would free the block under the other.
    if (m_binaryData)
        ++m_binaryData->refCount;
}

ValueInfo& ValueInfo::operator=(const ValueInfo& other)
{
    if (this == &other)
        return *this;
    // The block held before is let go once, before the other's is shared
    // (which may be the same block).
    if (other.m_binaryData)
        ++other.m_binaryData->refCount;
    ReleaseBinaryData();
    m_binaryData = other.m_binaryData;
    m_valueType = other.m_valueType;
    m_listIndex = other.m_listIndex;
    m_values = other.m_values;
    m_items = other.m_items;
    m_itemAttributes = other.m_itemAttributes;
    m_collectionClass = other.m_collectionClass;
    m_collectionItem = other.m_collectionItem;
    m_identifier = other.m_identifier;
    return *this;
}

// The reference to the block passes over without touching the count. The source must lose its
// pointer, or its destructor would release a reference it no longer owns.
ValueInfo::ValueInfo(ValueInfo&& other) noexcept
    : m_valueType(other.m_valueType), m_listIndex(other.m_listIndex), m_values(std::move(other.m_values)),
      m_collectionClass(std::move(other.m_collectionClass)), m_collectionItem(std::move(other.m_collectionItem)),
      m_identifier(std::move(other.m_identifier)), m_itemAttributes(std::move(other.m_itemAttributes)),
      m_items(std::move(other.m_items)), m_binaryData(other.m_binaryData)
{
    other.m_binaryData = nullptr;
    other.m_valueType = kValueTypeDefault;
    other.m_listIndex = 0;
}

ValueInfo& ValueInfo::operator=(ValueInfo&& other) noexcept
{
    if (this == &other)
        return *this;
    // Letting go first is fine even when both values share a block: the count is then at least
    // two, and the source's reference, taken over next, keeps the block alive.
    ReleaseBinaryData();
    m_binaryData = other.m_binaryData;
    other.m_binaryData = nullptr;
    m_valueType = other.m_valueType;
    m_listIndex = other.m_listIndex;
    m_values = std::move(other.m_values);
    m_items = std::move(other.m_items);
    m_itemAttributes = std::move(other.m_itemAttributes);
    m_collectionClass = std::move(other.m_collectionClass);
    m_collectionItem = std::move(other.m_collectionItem);
    m_identifier = std::move(other.m_identifier);
    other.m_valueType = kValueTypeDefault;
    other.m_listIndex = 0;
    return *this;
}

ValueInfo::~ValueInfo()
{
    Clear();
}

void ValueInfo::ReleaseBinaryData()
{
    BinaryData* block = m_binaryData;
    // The member is nulled before anything else, so a second call, such as the destructor's after
    // an explicit Clear, finds nothing to release.
    m_binaryData = nullptr;
    if (!block)
        return;
    if (--block->refCount > 0)
        return;
    // Only the files this block's values wrote, and only in the temporary
    // folder: an element's text read from a document names no file to
    // delete.
    for (const CString& file : block->files) {
        if (SketchUtilities::IsTemporaryFilename(file) && SketchUtilities::FileExists(file))
            SketchUtilities::FileDelete(file, true);
    }
    delete[] block->bytes;
    delete block;
}

// ----- Type and clearing

void ValueInfo::SetType(ValueType type)
{
    // Clear resets the type to Default, so the new type has to be set after it.
    Clear();
    m_valueType = type;
}

// Leaves m_itemAttributes and the collection class, item and identifier texts in place, so they
// also survive SetType.
void ValueInfo::Clear()
{
    ReleaseBinaryData();
    m_values.Clear();
    m_items.Clear();
    m_valueType = kValueTypeDefault;
    m_listIndex = 0;
}

// Not the same split as in GetValue and SetValue: Video Skin and Video Preview count as multiple
// here, yet those two methods still read and write their first element as a single text.
bool ValueInfo::IsMultipleValue() const
{
    switch (m_valueType) {
    case kValueTypeArray:
    case kValueTypeObject:
    case kValueTypeList:
    case kValueTypeCollection:
    case kValueTypeVideoCuePoints:
    case kValueTypeVideoSkin:
    case kValueTypeVideoPreview:
        return true;
    default:
        return false;
    }
}

bool ValueInfo::HasNames() const
{
    return m_valueType == kValueTypeObject;
}

// ----- Single text

CString ValueInfo::GetValue() const
{
    switch (m_valueType) {
    case kValueTypeArray:
    case kValueTypeObject:
    case kValueTypeCollection:
    case kValueTypeVideoCuePoints:
        return CString();
    case kValueTypeList: {
        // With no valid selection, as in a list without choices, the caller gets a loaded display
        // text, not an empty string.
        if (ValidElement(m_listIndex))
            return m_values[m_listIndex].value;
        CStringZ empty;
        empty.LoadString("$$$/IDS_EMPTY_VALUE=#{lsaquo}empty#{rsaquo}");
        return empty;
    }
    default:
        return m_values.m_count > 0 ? m_values[0].value : CString();
    }
}

void ValueInfo::SetValue(const CString& textIn)
{
    // Works on its own copy, because the text may be normalised and because the caller may have
    // passed an element of m_values, which is cleared before the push below.
    CString text = textIn;
    switch (m_valueType) {
    case kValueTypeList:
        // For a List the text selects and is not stored: with choices "a", "b", "c", setting "b"
        // makes m_listIndex 1. A text that matches no choice leaves the selection as it was.
        for (int i = 0; i < m_values.m_count; ++i) {
            if (m_values[i].value == text) {
                m_listIndex = i;
                break;
            }
        }
        return;
    case kValueTypeArray:
    case kValueTypeObject:
    case kValueTypeCollection:
    case kValueTypeVideoCuePoints:
        return;
    case kValueTypeNumber:
        // Only checks that the text converts; a valid one is kept as written, so "0.85" stays
        // "0.85".
        if (!ConvertStringToDoubleW(text.GetString(), nullptr, 1))
            text = CString(u"0");
        break;
    case kValueTypeBoolean:
        if (text != CString(u"true") && text != CString(u"false"))
            text = CString(u"false");
        break;
    case kValueTypeColor:
        text = NormalisedColor(text);
        break;
    default:
        break;
    }
    // A single-text type ends up with exactly one unnamed element, the one GetValue returns.
    m_values.Clear();
    m_values.Push(SubValue(CString(), text, m_valueType));
}

bool ValueInfo::GetBoolean() const
{
    return m_valueType == kValueTypeBoolean && GetValue().CompareNoCase(u"true") == 0;
}

void ValueInfo::SetBoolean(signed char on)
{
    if (m_valueType == kValueTypeBoolean)
        SetValue(CString(on ? u"true" : u"false"));
}

// ----- Elements

CString ValueInfo::GetValue(int index) const
{
    return ValidElement(index) ? m_values[index].value : CString();
}

CString ValueInfo::GetName(int index) const
{
    return ValidElement(index) ? m_values[index].name : CString();
}

ValueInfo::ValueType ValueInfo::GetType(int index) const
{
    return ValidElement(index) ? m_values[index].type : kValueTypeDefault;
}

void ValueInfo::AddValue(const CString& name, const CString& value, ValueType type)
{
    if (m_valueType == kValueTypeObject || m_valueType == kValueTypeVideoCuePoints)
        m_values.Push(SubValue(name, value, type));
}

void ValueInfo::AddValue(const CString& value, ValueType type)
{
    // A List takes its choices through here, since SetValue with a text alone only selects among
    // those already present.
    if (m_valueType == kValueTypeArray || m_valueType == kValueTypeList)
        m_values.Push(SubValue(CString(), value, type));
}

void ValueInfo::SetValue(int index, const CString& name, const CString& value, ValueType type)
{
    if ((m_valueType != kValueTypeObject && m_valueType != kValueTypeVideoCuePoints) || !ValidElement(index))
        return;
    m_values[index] = SubValue(name, value, type);
    m_listIndex = index;
}

void ValueInfo::SetValue(int index, const CString& value, ValueType type)
{
    if ((m_valueType != kValueTypeArray && m_valueType != kValueTypeList) || !ValidElement(index))
        return;
    m_values[index] = SubValue(CString(), value, type);
    // In an Array the index follows the element last set. In a List it is the user's choice, so
    // rewording a choice must not move it.
    if (m_valueType == kValueTypeArray)
        m_listIndex = index;
}

void ValueInfo::CleanArrayItems()
{
    if (m_valueType != kValueTypeArray && m_valueType != kValueTypeList)
        return;
    SubValueArray old = std::move(m_values);
    m_values.Clear();
    for (const SubValue& element : old) {
        bool digits = true;
        for (int i = 0; i < element.name.GetLength() && digits; ++i)
            digits = IsCLocaleDigit(element.name[i]);
        // An empty name passes because the loop never runs. Of elements named "", "0" and "a1",
        // the first two stay, in order and with their names removed, and the third is dropped.
        if (digits)
            m_values.Push(SubValue(CString(), element.value, element.type));
    }
    if (m_listIndex > m_values.m_count)
        m_listIndex = m_values.m_count;
}

// ----- Collections

void ValueInfo::AddCollectionItemAttribute(const CString& name, const CString& defaultValue, ValueType type,
                                           const CString& enumeration, bool atFront)
{
    // Other types are dropped without notice, so a caller cannot assume that the attribute count
    // grew.
    if (type != kValueTypeString && type != kValueTypeNumber && type != kValueTypeBoolean)
        return;
    SubValue attribute(name, defaultValue, type, enumeration);
    if (atFront)
        m_itemAttributes.Insert(0, std::move(attribute));
    else
        m_itemAttributes.Push(std::move(attribute));
}

CString ValueInfo::GetCollectionItemAttributeName(int attribute) const
{
    return ValidAttribute(attribute) ? m_itemAttributes[attribute].name : CString();
}

ValueInfo::ValueType ValueInfo::GetCollectionItemAttributeType(int attribute) const
{
    return ValidAttribute(attribute) ? m_itemAttributes[attribute].type : kValueTypeDefault;
}

CString ValueInfo::GetCollectionItemAttributeDefaultValue(int attribute) const
{
    return ValidAttribute(attribute) ? m_itemAttributes[attribute].value : CString();
}

ValueInfo::StringArray ValueInfo::GetCollectionItemAttributeEnumeration(int attribute) const
{
    StringArray choices;
    if (!ValidAttribute(attribute))
        return choices;
    // Blank choices are left out, so "red,,blue" gives two choices and "blue" has index 1 here,
    // not its position in the enumeration text.
    for (CString& choice : SplitAtCommas(m_itemAttributes[attribute].enumeration, true)) {
        if (!choice.IsEmpty())
            choices.Push(std::move(choice));
    }
    return choices;
}

void ValueInfo::AddCollectionItem()
{
    // The item must be started before its texts are appended. It receives one text per attribute
    // defined at this moment, in attribute order, which is why item texts are addressed by
    // attribute index.
    m_items.StartItem();
    for (const SubValue& attribute : m_itemAttributes)
        m_items.AppendText(attribute.value.View());
}

bool ValueInfo::ValidItemText(int item, int attribute) const
{
    // The item is checked before TextCount is asked about it. The limit is that item's own number
    // of texts, not the number of attributes defined.
    return item >= 0 && item < m_items.Count() && attribute >= 0 && attribute < m_items.TextCount(item);
}

CString ValueInfo::GetCollectionItemValue(int item, int attribute) const
{
    return ValidItemText(item, attribute) ? CString(m_items.Text(item, attribute)) : CString();
}

CString ValueInfo::GetCollectionItemAttributeValue(int item, int attribute) const
{
    return GetCollectionItemValue(item, attribute);
}

void ValueInfo::SetCollectionItemValue(int item, int attribute, const CString& text)
{
    if (ValidItemText(item, attribute))
        m_items.SetText(item, attribute, text.View());
}

// ----- Comparison and type names

bool ValueInfo::IsEqual(const ValueInfo& other) const
{
    // The selection is part of the value: two Lists with the same choices but different selected
    // ones are unequal.
    if (m_valueType != other.m_valueType || m_listIndex != other.m_listIndex)
        return false;
    if (m_values.m_count != other.m_values.m_count)
        return false;
    for (int i = 0; i < m_values.m_count; ++i) {
        if (m_values[i].name != other.m_values[i].name || m_values[i].value != other.m_values[i].value)
            return false;
    }
    // Attributes are compared by number only, items by content; the collection texts and the
    // binary block play no part.
    return m_itemAttributes.m_count == other.m_itemAttributes.m_count && m_items == other.m_items;
}

CString ValueInfo::GetTypeName(ValueType type)
{
    const int n = static_cast<int>(type);
    return CString(s_typeNames[n >= 0 && n < kValueTypeCount ? n : 0]);
}

CString ValueInfo::GetPlayer8XmlTypeName(ValueType type)
{
    const int n = static_cast<int>(type);
    return CString(s_Player8XmlTypeNames[n >= 0 && n < kValueTypeCount ? n : 0]);
}

ValueInfo::ValueType ValueInfo::GetValueType(const CString& name)
{
    for (int i = 0; i < kValueTypeCount; ++i) {
        if (name == CString(s_typeNames[i]))
            return static_cast<ValueType>(i);
    }
    // These two names have no entry in the table, so they are mapped by hand after the search
    // fails.
    if (name == CString(u"int") || name == CString(u"uint"))
        return kValueTypeNumber;
    return kValueTypeUnknown;
}
