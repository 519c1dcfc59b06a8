// The binary record of a parameter value, and the text rule and count check
// the component records share.
#include <algorithm>
#include <bit>
#include <new>
#include <vector>

#include "Components/ComponentRecordText.h"
#include "Components/ValueInfo.h"
#include "ObjectStore/KsaRecordText.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/FileOperations.h"
#include "Utility/MultiByteText.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"

namespace {

constexpr KsaSchemaVersion kValueInfoSchemas[] = {{1, 5}, {2, 6}, {3, 7}, {4, 7}, {5, 7}, {6, 8}, {7, 8}, {8, 9}};
constexpr uint16_t kVideoSkinMarker = 3;

uint8_t ValueSchemaFor(int version)
{
    return CKsaVersion::SchemaForVersion(kValueInfoSchemas, version);
}

// The stored type of a value the schema knows: older schemas hold the typed
// single values as Default.
ValueInfo::ValueType StoredType(ValueInfo::ValueType type, int schema)
{
    const bool webService =
        type == ValueInfo::kValueTypeWebServiceURL || type == ValueInfo::kValueTypeWebServiceOperation;
    if (schema <= 1 && (webService || type == ValueInfo::kValueTypeString || type == ValueInfo::kValueTypeNumber ||
                        type == ValueInfo::kValueTypeBoolean || type == ValueInfo::kValueTypeFontName ||
                        type == ValueInfo::kValueTypeColor))
        return ValueInfo::kValueTypeDefault;
    if (schema == 2 && webService)
        return ValueInfo::kValueTypeDefault;
    return type;
}

// Types a schema does not know are stored as an empty Default value.
bool UnknownToSchema(ValueInfo::ValueType type, int schema)
{
    switch (type) {
    case ValueInfo::kValueTypeCollectionItem:
    case ValueInfo::kValueTypeCollection:
        return schema <= 2;
    case ValueInfo::kValueTypeVideoCuePoints:
    case ValueInfo::kValueTypeVideoSkin:
    case ValueInfo::kValueTypeVideoContentPath:
        return schema <= 6;
    case ValueInfo::kValueTypeVideoPreview:
        return schema <= 7;
    default:
        return false;
    }
}

// An item text in the archive's UTF-16 text form (as `ar << CString` writes
// it), from the table without a copy.
void WriteItemText(CArchive& ar, std::u16string_view text)
{
    ar.WriteStringLength(text.size(), true);
    if constexpr (std::endian::native == std::endian::little) {
        ar.Write(text.data(), text.size() * 2);
    } else {
        for (const char16_t c : text) {
            const uint8_t unit[2] = {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8)};
            ar.Write(unit, 2);
        }
    }
}

// An archive text (either of its forms, as `ar >> CString` reads them)
// appended to the table's block as a text of its last item. A damaged
// length costs no more memory than the data there: the characters are read
// in slices. The text is written at `w` of the block, which moves past it;
// the block is lengthened in steps (ItemTextTable::Grow), its end kept at
// `limit`.
void ReadItemText(CArchive& ar, components::ItemTextTable& table, size_t& w, size_t& limit)
{
    constexpr size_t kSlice = 32 * 1024;
    constexpr size_t kStep = 8192;
    bool wide = false;
    const size_t length = ar.ReadStringLength(wide);
    const size_t start = w;
    size_t remaining = length;
    uint8_t narrow[1024];
    while (remaining > 0) {
        const size_t units = std::min(remaining, wide ? kSlice : sizeof narrow);
        if (limit - w < units) {
            const size_t more = std::max(kStep, units - (limit - w));
            limit = table.Grow(more) + more;
        }
        char16_t* out = table.Block().data() + w;
        if (!wide) {
            // The 8-bit form is taken as Latin-1.
            ar.ReadExact(narrow, units);
            for (size_t i = 0; i < units; ++i)
                out[i] = static_cast<char16_t>(narrow[i]);
        } else if constexpr (std::endian::native == std::endian::little) {
            ar.ReadExact(out, units * 2);
        } else {
            for (size_t i = 0; i < units; ++i) {
                uint8_t unit[2];
                ar.ReadExact(unit, 2);
                out[i] = static_cast<char16_t>(unit[0] | (unit[1] << 8));
            }
        }
        remaining -= units;
        w += units;
    }
    table.AddWrittenText(start, length);
}

} // namespace

const KsaSchemaTable ValueInfo::verArray = kValueInfoSchemas;

// ----- Shared by the component records

void SerializeComponentText(CArchive& ar, int schema, CString& text, KsaSchemaTable table, uint8_t unicodeSchema)
{
    if (!ar.IsStoring()) {
        ReadRecordCString(ar, schema, text, table, unicodeSchema);
        return;
    }
    const uint8_t target = CKsaVersion::SchemaForStore(table, ar);
    if (target >= CKsaVersion::SchemaForVersion(table, 7))
        ar << text;
    else if (target == CKsaVersion::SchemaForVersion(table, 6))
        ar << MBCString(text);
    else
        AfxThrowArchiveException(CArchiveException::genericException, nullptr);
}

void CheckComponentCount(const CArchive& ar, int64_t count, uint64_t bytesEach)
{
    const uint64_t length = ar.GetFile() ? ar.GetFile()->GetLength() : 0;
    if (count < 0 || (count > 0 && static_cast<uint64_t>(count) > length / std::max<uint64_t>(bytesEach, 1)))
        AfxThrowArchiveException(CArchiveException::endOfFile, nullptr);
}

int32_t ReadComponentCount(CArchive& ar, uint64_t bytesEach)
{
    int32_t count = 0;
    ar >> count;
    CheckComponentCount(ar, count, bytesEach);
    return count;
}

// ----- The value's record

void ValueInfo::SerializeCString(CArchive& ar, int schema, CString& text)
{
    SerializeComponentText(ar, schema, text, verArray, m_UnicodeKSAVersion);
}

void ValueInfo::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        const uint8_t s = CKsaVersion::SchemaForStore(verArray, ar);
        ar << s;
        // The record holds the type in 16 bits: the record is written for the
        // type it will be read as.
        const auto type = static_cast<ValueType>(static_cast<uint16_t>(m_valueType));
        if (UnknownToSchema(type, s)) {
            CString empty;
            ar << static_cast<uint16_t>(kValueTypeDefault) << int32_t{1} << int32_t{0} << int32_t{0};
            SerializeCString(ar, s, empty);
            if (s >= ValueSchemaFor(8))
                ar << static_cast<uint16_t>(kValueTypeDefault);
            return;
        }
        const ValueType stored = StoredType(type, s);
        ar << static_cast<uint16_t>(stored);
        if (type == kValueTypeVideoSkin && s >= ValueSchemaFor(9))
            ar << kVideoSkinMarker;
        // A skin's live-preview location is looked up again on reading, and
        // the preview image's file is written again: neither is stored.
        int count = type == kValueTypeVideoSkin ? std::min(m_values.m_count, 1) : m_values.m_count;
        if (m_binaryData && count > 0 && !m_binaryData->files.empty() &&
            m_values[count - 1].value == m_binaryData->files.back())
            --count;
        const bool named = type == kValueTypeObject || type == kValueTypeVideoCuePoints;
        ar << static_cast<int32_t>(count) << m_listIndex << int32_t{named ? 1 : 0};
        for (int i = 0; i < count; ++i) {
            SubValue& element = m_values[i];
            if (named)
                SerializeCString(ar, s, element.name);
            SerializeCString(ar, s, element.value);
            if (s >= ValueSchemaFor(8))
                ar << static_cast<uint16_t>(element.type);
        }
        if (s >= ValueSchemaFor(7) && stored == kValueTypeCollection) {
            ar << m_collectionClass << m_collectionItem << m_identifier;
            const int attributes = m_itemAttributes.m_count;
            ar << static_cast<int32_t>(attributes);
            for (SubValue& attribute : m_itemAttributes) {
                SerializeCString(ar, s, attribute.name);
                ar << static_cast<uint16_t>(attribute.type);
                SerializeCString(ar, s, attribute.value);
                SerializeCString(ar, s, attribute.enumeration);
            }
            // An item is its attributes' texts: without attributes there
            // is nothing to store (and nothing a reader could tell apart).
            const int items = attributes > 0 ? m_items.Count() : 0;
            ar << static_cast<int32_t>(items);
            // Collections are stored only by schemas whose texts are UTF-16.
            for (int i = 0; i < items; ++i) {
                const int texts = m_items.TextCount(i);
                for (int j = 0; j < attributes; ++j)
                    WriteItemText(ar, j < texts ? m_items.Text(i, j) : std::u16string_view());
            }
        }
        if (s >= ValueSchemaFor(9)) {
            const uint32_t size = m_binaryData && m_binaryData->bytes ? m_binaryData->size : 0;
            ar << size;
            if (size > 0)
                ar.Write(m_binaryData->bytes, size);
        }
        return;
    }

    // The record replaces the whole value, its item definition included.
    Clear();
    m_collectionClass.Empty();
    m_collectionItem.Empty();
    m_identifier.Empty();
    m_itemAttributes.Clear();
    uint8_t s = 0;
    uint16_t type = 0;
    ar >> s >> type;
    m_valueType = static_cast<ValueType>(type);
    CKsaVersion::CheckSchema(verArray, s);
    if (m_valueType == kValueTypeVideoSkin && s >= 8) {
        uint16_t marker = 0;
        ar >> marker;
    }
    int32_t named = 0;
    int32_t count = 0;
    ar >> count >> m_listIndex;
    if (s >= 1)
        ar >> named;
    // An element takes at least its value's length byte, its name's and, from
    // schema 6, its type.
    CheckComponentCount(ar, count, 1 + (named ? 1 : 0) + (s >= 6 ? 2 : 0));
    for (int i = 0; i < count; ++i) {
        SubValue element;
        if (named)
            SerializeCString(ar, s, element.name);
        SerializeCString(ar, s, element.value);
        if (s >= 6) {
            uint16_t elementType = 0;
            ar >> elementType;
            element.type = static_cast<ValueType>(elementType);
        }
        RoomForNextRead(m_values, count);
        m_values.Push(std::move(element));
    }
    if (m_valueType == kValueTypeVideoSkin) {
        const CString skin = m_values.m_count > 0 ? m_values[0].value : CString();
        m_values.Push(SubValue(CString(), FindVideoSkinLivePreviewPath(skin), kValueTypeVideoSkin));
    }
    if (m_valueType == kValueTypeCollection && s >= 4) {
        ar >> m_collectionClass >> m_collectionItem;
        if (s >= 5)
            ar >> m_identifier;
        // An attribute takes at least three length bytes and its type.
        const int32_t attributes = ReadComponentCount(ar, 5);
        for (int i = 0; i < attributes; ++i) {
            SubValue attribute;
            uint16_t attributeType = 0;
            SerializeCString(ar, s, attribute.name);
            ar >> attributeType;
            attribute.type = static_cast<ValueType>(attributeType);
            SerializeCString(ar, s, attribute.value);
            SerializeCString(ar, s, attribute.enumeration);
            RoomForNextRead(m_itemAttributes, attributes);
            m_itemAttributes.Push(std::move(attribute));
        }
        const int32_t items = ReadComponentCount(ar, 1);
        CheckComponentCount(ar, static_cast<int64_t>(items) * attributes, 1);
        // Room made ahead for a large collection, but never more than a
        // modest amount for what a damaged record only claims: past that
        // the table grows as the texts are read.
        constexpr size_t kAhead = size_t{1} << 17;
        const auto texts = static_cast<size_t>(static_cast<int64_t>(items) * attributes);
        m_items.Reserve(std::min<size_t>(static_cast<size_t>(items), kAhead), std::min(texts, kAhead),
                        std::min(texts * 16, kAhead * 16));
        // The schemas that hold Collections keep their texts in UTF-16.
        static_assert(m_UnicodeKSAVersion <= 4);
        const size_t from = m_items.Block().size();
        size_t w = from;
        size_t limit = from;
        for (int i = 0; i < items; ++i) {
            m_items.StartItem();
            for (int j = 0; j < attributes; ++j)
                ReadItemText(ar, m_items, w, limit);
        }
        // Every character written is a text's.
        m_items.EndWriting(from, w, w - from);
    }
    if (s >= 8) {
        uint32_t size = 0;
        ar >> size;
        CheckComponentCount(ar, size, 1);
        if (size > 0) {
            auto* bytes = new (std::nothrow) uint8_t[size];
            if (!bytes) {
                // No memory for the image: its bytes are passed over.
                uint8_t skipped = 0;
                for (uint32_t i = 0; i < size; ++i)
                    ar >> skipped;
                return;
            }
            auto* block = new BinaryData;
            block->bytes = bytes;
            block->size = size;
            m_binaryData = block;
            ar.ReadExact(bytes, size);
            WriteBinaryDataToFile(SketchUtilities::GetTemporaryFilename(CString(u"png")));
        }
    }
}

bool ValueInfo::WriteBinaryDataToFile(const CString& path)
{
    auto removeFile = [&path] {
        if (SketchUtilities::FileExists(path))
            SketchUtilities::FileDelete(path, true);
    };
    if (!m_binaryData || !m_binaryData->bytes || m_binaryData->size == 0 || path.IsEmpty()) {
        removeFile();
        return false;
    }
    CFile file;
    if (!file.Open(path.GetString(), CFile::modeCreate | CFile::shareDenyWrite | CFile::modeWrite)) {
        removeFile();
        return false;
    }
    try {
        file.Write(m_binaryData->bytes, m_binaryData->size);
        file.Close();
    } catch (const CException&) {
        file.Abort();
        removeFile();
        return false;
    }
    std::erase(m_binaryData->files, path);
    m_binaryData->files.push_back(path);
    if (m_values.m_count > 2)
        m_values[2].value = path;
    else
        m_values.Push(SubValue(CString(), path, m_valueType));
    return true;
}
