/*
 * Keeps named, typed values in a set keyed by name and converts them to and from a binary archive
 * record and a text form. In the archive the set writes each type code and the item writes its
 * name and value; on reading, the code picks the class to create before the item reads itself. The
 * text form pairs XKSType and XKSValue for writing with CreateFromXKS for reading. Stage objects
 * and library items change their sets through shared helpers that record undo items, and applying
 * such an item calls the owner's add or remove method again.
 */
#include "ObjectStore/PersistentData.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Library/LibraryItem.h"
#include "ObjectStore/PicObj.h"
#include "Utility/HexDigit.h"
#include "ObjectStore/PersistentDataUndo.h"
#include "XKS/XKSHandler.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "wadrel/QELTError.h"

namespace {

constexpr int kXKSPropertyPersistentData = 29;

// Empty or null text gives no parts, so an empty array comes back empty and not as one zero.
// Otherwise there is one part more than there are commas: "1,,2" gives "1", "" and "2".
std::vector<std::string> SplitList(const char* text)
{
    std::vector<std::string> parts;
    if (!text || !*text)
        return parts;
    std::string current;
    for (const char* p = text; *p; ++p) {
        if (*p == ',') {
            parts.push_back(current);
            current.clear();
        } else {
            current += *p;
        }
    }
    parts.push_back(current);
    return parts;
}

} // namespace

// ---------------------------------------------------------------------------
// Items

void CPersistentDataItem::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_name;
    else
        ar >> m_name;
    SerializeValue(ar);
}

// Values are compared as their text, which serves every kind with one method. For doubles this
// differs from ==: 0.0 and -0.0 are unequal, and a NaN equals the same NaN.
bool CPersistentDataItem::Equals(const CPersistentDataItem& other) const
{
    return m_type == other.m_type && m_name == other.m_name && XKSValue() == other.XKSValue();
}

// The item made has an empty name and a default value; CPersistentData::Serialize then lets it
// read both. The caller owns it.
CPersistentDataItem* CPersistentDataItem::Create(int32_t type)
{
    switch (type) {
    case kInteger:
        return new CIntegerPersistentData;
    case kIntegerArray:
        return new CIntegerArrayPersistentData;
    case kDouble:
        return new CDoublePersistentData;
    case kDoubleArray:
        return new CDoubleArrayPersistentData;
    case kString:
        return new CStringPersistentData;
    case kByteArray:
        return new CByteArrayPersistentData;
    default:
        return nullptr;
    }
}

std::string CPersistentDataItem::DoubleText(double value)
{
    // The longest "%f" text of a double is 317 characters (sign, 309 digits, point, six decimals),
    // so the buffer cannot truncate it.
    char fixed[400];
    std::snprintf(fixed, sizeof fixed, "%f", value);
    // 0.5 gives "0.500000", which reads back equal and is kept. 1e-7 gives "0.000000", which reads
    // back as 0, so the shortest form "1e-07" is used instead.
    if (std::strtod(fixed, nullptr) == value)
        return fixed;
    char shortest[64];
    const auto result = std::to_chars(shortest, shortest + sizeof shortest, value);
    return std::string(shortest, result.ptr);
}

// The inverse of XKSType and XKSValue; the caller owns the result. Null text counts as empty.
// Numbers are read as far as they parse, so "12x" gives 12 and text without a number gives 0.
CPersistentDataItem* CPersistentDataItem::CreateFromXKS(const CString& name, int xksType, const char* value)
{
    const char* text = value ? value : "";
    switch (xksType) {
    case 0:
        return new CStringPersistentData(name, CString::FromUtf8(text));
    case 1:
        return new CIntegerPersistentData(name, static_cast<int32_t>(std::strtol(text, nullptr, 10)));
    case 2:
        return new CDoublePersistentData(name, std::strtod(text, nullptr));
    case 3: {
        auto* item = new CIntegerArrayPersistentData(name);
        std::vector<int32_t> values;
        for (const std::string& part : SplitList(text))
            values.push_back(static_cast<int32_t>(std::strtol(part.c_str(), nullptr, 10)));
        item->AddData(std::move(values));
        return item;
    }
    case 4: {
        auto* item = new CDoubleArrayPersistentData(name);
        std::vector<double> values;
        for (const std::string& part : SplitList(text))
            values.push_back(std::strtod(part.c_str(), nullptr));
        item->AddData(std::move(values));
        return item;
    }
    case 5: {
        auto* item = new CByteArrayPersistentData(name);
        std::vector<uint8_t> values;
        // Takes two digits per byte: "0AFF" gives 10 and 255. An odd digit at the end is dropped,
        // and the first pair that is not hexadecimal ends the loop with the bytes before it kept.
        for (size_t i = 0; text[i] && text[i + 1]; i += 2) {
            const int high = HexDigitValue(text[i]);
            const int low = HexDigitValue(text[i + 1]);
            if (high < 0 || low < 0)
                break;
            values.push_back(static_cast<uint8_t>(high * 16 + low));
        }
        item->AddData(std::move(values));
        return item;
    }
    default:
        return nullptr;
    }
}

std::string CIntegerPersistentData::XKSValue() const
{
    // The longest value, "-2147483648", needs 12 bytes with its terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%i", m_value);
    return text;
}

void CIntegerPersistentData::SerializeValue(CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_value;
    else
        ar >> m_value;
}

void CDoublePersistentData::SerializeValue(CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_value;
    else
        ar >> m_value;
}

void CStringPersistentData::SerializeValue(CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_value;
    else
        ar >> m_value;
}

// The element type T selects the archive operator, and with it the width of each stored value, so
// changing T for a kind changes the binary record.
template <class T, int32_t Code, int XksType>
void CArrayPersistentData<T, Code, XksType>::SerializeValue(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<uint32_t>(m_values.size());
        for (T v : m_values)
            ar << v;
        return;
    }
    uint32_t count = 0;
    ar >> count;
    // One value at a time: a damaged count ends at the end of the data
    // instead of in a large allocation.
    m_values.clear();
    for (uint32_t i = 0; i < count; ++i) {
        T v{};
        ar >> v;
        m_values.push_back(v);
    }
}

// Bytes are joined without a separator, since each has exactly two digits: 10 and 255 give "0AFF",
// while the integers 3 and -4 give "3,-4". The choices are made at compile time so that each
// formatting call is compiled only for the element type it fits.
template <class T, int32_t Code, int XksType>
std::string CArrayPersistentData<T, Code, XksType>::XKSValue() const
{
    std::string out;
    for (size_t i = 0; i < m_values.size(); ++i) {
        if constexpr (Code == kByteArray) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02X", m_values[i]);
            out += hex;
        } else {
            if (i > 0)
                out += ',';
            if constexpr (Code == kDoubleArray) {
                out += DoubleText(m_values[i]);
            } else {
                char text[16];
                std::snprintf(text, sizeof text, "%d", m_values[i]);
                out += text;
            }
        }
    }
    return out;
}

// The member bodies above are visible only here, so each array kind used elsewhere must be
// instantiated here, with the same arguments as its alias in the header.
template class CArrayPersistentData<int32_t, CPersistentDataItem::kIntegerArray, 3>;
template class CArrayPersistentData<double, CPersistentDataItem::kDoubleArray, 4>;
template class CArrayPersistentData<uint8_t, CPersistentDataItem::kByteArray, 5>;

// ---------------------------------------------------------------------------
// The set

void CPersistentData::AddDataItem(CPersistentDataItem* item)
{
    if (!item)
        return;
    // An empty slot is made for a new name; for a known name, reset deletes the item held before.
    m_items[item->GetName().Str()].reset(item);
}

CPersistentDataItem* CPersistentData::RemoveDataItem(const CString& name, bool deleteItem)
{
    auto found = m_items.find(name.Str());
    if (found == m_items.end())
        return nullptr;
    // Releasing first leaves an empty pointer in the map, so erasing the entry does not delete the
    // item.
    CPersistentDataItem* item = found->second.release();
    m_items.erase(found);
    if (deleteItem) {
        delete item;
        return nullptr;
    }
    return item;
}

CPersistentDataItem* CPersistentData::GetDataItem(const CString& name) const
{
    auto found = m_items.find(name.Str());
    return found == m_items.end() ? nullptr : found->second.get();
}

// The pointers stay owned by the set and are valid only until their items are removed or replaced.
// The order is that of the map's keys, not the order of adding.
std::vector<const CPersistentDataItem*> CPersistentData::Items() const
{
    std::vector<const CPersistentDataItem*> items;
    for (const auto& [name, item] : m_items)
        items.push_back(item.get());
    return items;
}

void CPersistentData::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int32_t{1} << static_cast<int32_t>(m_items.size());
        for (const auto& [name, item] : m_items) {
            ar << static_cast<uint8_t>(item->GetType());
            item->Serialize(ar);
        }
        return;
    }
    // The version is read to get past it and does not alter how the items are read. The set is not
    // cleared first: items read join those present and replace any of the same name.
    int32_t version = 0;
    int32_t count = 0;
    ar >> version >> count;
    for (int32_t i = 0; i < count; ++i) {
        uint8_t type = 0;
        ar >> type;
        // The pointer owns the item until it is added, so an exception thrown while its content is
        // read does not leak it.
        std::unique_ptr<CPersistentDataItem> item(CPersistentDataItem::Create(type));
        // Without the item's length an unknown kind cannot be skipped.
        if (!item)
            AfxThrowArchiveException(3, nullptr);
        // The item must read itself before it is added, because the set files it under the name
        // obtained here.
        item->Serialize(ar);
        AddDataItem(item.release());
    }
}

bool CPersistentData::WriteXKS(wadr::IXKSHandler* handler) const
{
    if (m_items.empty())
        return true;
    const auto property = static_cast<wadr::CXKSPropertyType>(kXKSPropertyPersistentData);
    // A true result from PrintWriterResult is taken as fatal: writing stops at once and the
    // property is not ended.
    if (xqelt::PrintWriterResult(handler->startProperty(property)))
        return false;
    for (const auto& [name, item] : m_items) {
        // Both strings are held in locals so that the pointers passed to the handler stay valid
        // during the call.
        const std::string utf8Name = item->GetName().ToUtf8();
        const std::string value = item->XKSValue();
        if (xqelt::PrintWriterResult(handler->addPersistentData(
                utf8Name.c_str(), static_cast<wadr::CXKPersistentDataType>(item->XKSType()), value.c_str())))
            return false;
    }
    return !xqelt::PrintWriterResult(handler->endProperty(property));
}

// ---------------------------------------------------------------------------
// Owners and undo

template class CAddDataUndoItemT<CPicObj>;
// The undo items call AddPersistentDataItem and RemovePersistentDataItem on their owner, so an
// owner type instantiated here must provide both.
template class CRemoveDataUndoItemT<CPicObj>;
template class CAddDataUndoItemT<CLibraryItem>;
template class CRemoveDataUndoItemT<CLibraryItem>;
template void AddPersistentDataWithUndo(CPicObj*, CPersistentData*&, CPersistentDataItem*);
template void RemovePersistentDataWithUndo(CPicObj*, CPersistentData*, const CString&);
template void AddPersistentDataWithUndo(CLibraryItem*, CPersistentData*&, CPersistentDataItem*);
template void RemovePersistentDataWithUndo(CLibraryItem*, CPersistentData*, const CString&);

// ---------------------------------------------------------------------------
// Stage objects

void CPicObj::AddPersistentDataItem(CPersistentDataItem* item)
{
    // An item refused here is not taken over, and nothing is recorded for undo.
    if (!item || !ObjSupportsPersistentData())
        return;
    CPersistentData* set = GetPersistentData();
    // The helper may make a set and store it in the local variable, so the object is told only
    // when the pointer has changed, which happens on the first add.
    CPersistentData* before = set;
    AddPersistentDataWithUndo(this, set, item);
    if (set != before)
        SetPersistentData(set);
}

void CPicObj::RemovePersistentDataItem(const CString& name)
{
    // An object without a set needs no check, since the helper returns on null.
    if (ObjSupportsPersistentData())
        RemovePersistentDataWithUndo(this, GetPersistentData(), name);
}

// ---------------------------------------------------------------------------
// Library items

void CLibraryItem::AddPersistentDataItem(CPersistentDataItem* item)
{
    // The member itself is passed by reference, so a set made on the first add lands in the item
    // directly.
    AddPersistentDataWithUndo(this, m_persistentData, item);
}

void CLibraryItem::RemovePersistentDataItem(const CString& name)
{
    RemovePersistentDataWithUndo(this, m_persistentData, name);
}

void CLibraryItem::SerializePersistentData(CArchive& ar)
{
    if (ar.IsStoring()) {
        // An empty set is stored as 0, just like no set, and so is not recreated on reading.
        const bool has = m_persistentData && !m_persistentData->IsEmpty();
        ar << uint8_t{has ? uint8_t{1} : uint8_t{0}};
        if (has)
            m_persistentData->Serialize(ar);
        return;
    }
    uint8_t has = 0;
    ar >> has;
    // A 0 leaves a set that already exists as it is; otherwise the stored items are read into it.
    if (has) {
        if (!m_persistentData)
            m_persistentData = new CPersistentData;
        m_persistentData->Serialize(ar);
    }
}

void CLibraryItem::FreePersistentData()
{
    // Clearing the pointer afterwards makes a second call harmless and lets a later add make a new
    // set.
    delete m_persistentData;
    m_persistentData = nullptr;
}

void CLibraryItem::SetPersistentData(CPersistentData* data)
{
    // The library item takes ownership of the set. Passing the set it already holds must not
    // delete it, and passing null drops the current one.
    if (data != m_persistentData)
        delete m_persistentData;
    m_persistentData = data;
}
