/*
 * Chooses which of a picture object's persistent data items go into the exported movie and writes
 * them to a script recorder as one AMF3 object. Constructing AuthAMF builds the key list from the
 * document's and the object's switches, and the later write call looks each key up again in the
 * same object data. The writer emits a dynamic object as name and value pairs, and its bytes pass
 * through Write to the recorder. With no keys nothing is emitted, not even an empty object.
 */
#include "SWFExport/AuthAMF.h"

#include <cstring>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "ObjectStore/PersistentData.h"
#include "ObjectStore/PicObj.h"
#include "Utility/CStringZ.h"
#include "Utility/TraceHost.h"

namespace NativeAmf {

// AMF3's variable-length integer, high bits first, where a set top bit means another byte follows.
// 300 becomes 0x82 0x2C: 300 >> 7 is 2, and the low seven bits are 44. The fourth byte carries a
// full eight bits, which is why the last branch shifts by 22, 15 and 8. Callers keep the value
// within 29 bits, as higher ones have no place here.
void NativeObjectOutput::WriteU29(uint32_t value) {
  if (value <= 0x7F) {
    Byte(static_cast<uint8_t>(value));
  } else if (value <= 0x3FFF) {
    Byte(static_cast<uint8_t>((value >> 7) | 0x80));
    Byte(static_cast<uint8_t>(value & 0x7F));
  } else if (value <= 0x1FFFFF) {
    Byte(static_cast<uint8_t>((value >> 14) | 0x80));
    Byte(static_cast<uint8_t>(((value >> 7) & 0x7F) | 0x80));
    Byte(static_cast<uint8_t>(value & 0x7F));
  } else {
    Byte(static_cast<uint8_t>((value >> 22) | 0x80));
    Byte(static_cast<uint8_t>(((value >> 15) & 0x7F) | 0x80));
    Byte(static_cast<uint8_t>(((value >> 8) & 0x7F) | 0x80));
    Byte(static_cast<uint8_t>(value & 0xFF));
  }
}

void NativeObjectOutput::WriteAmf(int64_t value) {
  constexpr int64_t kLimit = int64_t{1} << 28;
  if (value >= -kLimit && value <= kLimit - 1) {
    Byte(0x04);
    // The mask keeps the 29-bit two's complement form, so -1 is sent as 0x1FFFFFFF, four bytes of
    // 0xFF.
    WriteU29(static_cast<uint32_t>(static_cast<uint64_t>(value) & 0x1FFFFFFF));
  } else {
    WriteAmf(static_cast<double>(value));
    return;  // counted as the double
  }
  Counted();
}

// The shifts put the most significant byte first whatever the host's byte order: 1.0 gives 05 3F
// F0 and six zero bytes.
void NativeObjectOutput::WriteAmf(double value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  uint8_t bytes[9];
  bytes[0] = 0x05;
  for (int i = 0; i < 8; ++i)
    bytes[1 + i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
  Write(bytes, sizeof bytes);
  Counted();
}

// Null and empty stay distinct: null is the single marker 0x01, an empty string is 0x06 0x01.
bool NativeObjectOutput::WriteAmf(const char* utf8) {
  if (!utf8) {
    Byte(0x01);
    return true;
  }
  return WriteAmf(std::string_view(utf8));
}

// The length is checked before the first byte goes out, so a refused text leaves the stream as it
// was.
bool NativeObjectOutput::WriteAmf(std::string_view utf8) {
  const size_t length = utf8.size();
  if (length > kMaxTextBytes)
    return false;
  Byte(0x06);
  if (length == 0) {
    Byte(0x01);
  } else {
    // The low bit marks text that follows inline rather than a reference to an earlier string, so
    // "abc" has the header (3 << 1) | 1 = 7.
    WriteU29(static_cast<uint32_t>((length << 1) | 1));
    Write(reinterpret_cast<const uint8_t*>(utf8.data()), static_cast<unsigned>(length));
  }
  Counted();
  if (m_depth == 0)
    FinishedWritingElement();
  return true;
}

bool NativeObjectOutput::WriteString(const char* utf8) {
  return WriteString(utf8 ? std::string_view(utf8) : std::string_view());
}

// The same text form without the 0x06 type marker, as AMF3 wants for property names.
bool NativeObjectOutput::WriteString(std::string_view utf8) {
  const size_t length = utf8.size();
  if (length > kMaxTextBytes)
    return false;
  if (length == 0) {
    Byte(0x01);
    return true;
  }
  WriteU29(static_cast<uint32_t>((length << 1) | 1));
  Write(reinterpret_cast<const uint8_t*>(utf8.data()), static_cast<unsigned>(length));
  return true;
}

}  // namespace NativeAmf

// ---- The writer of a placement ---------------------------------------------------

void AuthAMF_Imp::Write(const uint8_t* bytes, unsigned length) {
  if (m_recorder && length > 0)
    m_recorder->PutData(bytes, static_cast<int>(length));
}

void AuthAMF_Imp::WritePersistentDataIfNeeded(const std::vector<CString>& keys, const CPersistentData* data,
                                              ScriptRecorder* recorder) {
  if (!data || keys.empty())
    return;
  NativeAmf::NativeAmfContext context;
  AuthAMF_Imp writer(&context, recorder);
  writer.WritePersistentData(keys, data);
}

void AuthAMF_Imp::WritePersistentData(const std::vector<CString>& keys, const CPersistentData* data) {
  if (!data || keys.empty())
    return;
  // An anonymous object: traits inline, dynamic, no sealed members.
  static const uint8_t kObject[] = {0x0A, 0x0B, 0x01};
  Write(kObject, sizeof kObject);
  for (const CString& key : keys) {
    const CPersistentDataItem* item = data->GetDataItem(key);
    if (!item)
      continue;
    switch (item->GetType()) {
      case CPersistentDataItem::kInteger:
        // The value may follow only if its name was written, or the pairs would fall out of step.
        // The cast selects the integer overload.
        if (_WritePropName(key))
          WriteAmf(static_cast<int64_t>(static_cast<const CIntegerPersistentData*>(item)->GetValue()));
        break;
      case CPersistentDataItem::kDouble:
        if (_WritePropName(key))
          WriteAmf(static_cast<const CDoublePersistentData*>(item)->GetValue());
        break;
      case CPersistentDataItem::kString:
        WriteProperty(key, static_cast<const CStringPersistentData*>(item)->GetValue());
        break;
      default:
        break;
    }
  }
  Byte(0x01);  // the empty name that ends the dynamic members
}

bool AuthAMF_Imp::_WritePropName(const CString& name) {
  // An empty name would be written as 0x01, the byte that ends the dynamic members, and cut the
  // object short.
  if (!m_recorder || name.IsEmpty())
    return false;
  const std::string utf8 = name.ToUtf8();
  return WriteString(std::string_view(utf8));
}

// The name is already out when WriteAmf checks the value's length, so overlong values must be kept
// out beforehand, as FindKeysToEmbed does.
bool AuthAMF_Imp::WriteProperty(const CString& name, const CString& value) {
  if (!m_recorder || !_WritePropName(name))
    return false;
  // The whole text, a NUL in it too.
  const std::string utf8 = value.ToUtf8();
  return WriteAmf(std::string_view(utf8));
}

// ---- Which items travel -------------------------------------------------------

const char16_t* const AuthAMF::kSwitchPrefix = u"PUB_PRST_DATA_EMBED_SWF_";

namespace {

// A missing item, one that isn't an integer, and zero all count as off.
bool SwitchOn(const CPersistentData* data, const CString& name) {
  const CPersistentDataItem* item = data ? data->GetDataItem(name) : nullptr;
  return item && item->GetType() == CPersistentDataItem::kInteger &&
         static_cast<const CIntegerPersistentData*>(item)->GetValue() != 0;
}

}  // namespace

// The object's data is held by plain pointer until the write, so it must outlive this instance.
AuthAMF::AuthAMF(const CSketchDoc* document, const CPicObj* object, int swfVersion)
    : m_objectData(object ? object->GetPersistentData() : nullptr), m_prefix(kSwitchPrefix) {
  FindKeysToEmbed(document, object, swfVersion);
}

// Two switches must be on: the document's, named by the bare prefix, and the object's, named by
// the prefix plus the item name. An item "score" needs a nonzero integer
// "PUB_PRST_DATA_EMBED_SWF_score" beside it.
void AuthAMF::FindKeysToEmbed(const CSketchDoc* document, const CPicObj* object, int swfVersion) {
  m_keys.clear();
  if (swfVersion < 19 || !document)
    return;
  const CPersistentData* documentData = document->GetPersistentData();
  if (!documentData || !SwitchOn(documentData, m_prefix))
    return;
  const CPersistentData* data = object ? object->GetPersistentData() : nullptr;
  if (!data)
    return;
  for (const CPersistentDataItem* item : data->Items()) {
    const CString& name = item->GetName();
    const int32_t type = item->GetType();
    // Only integers count as switches; a string or double whose name starts with the prefix is
    // treated as ordinary data.
    if (type == CPersistentDataItem::kInteger && name.Left(m_prefix.GetLength()) == m_prefix)
      continue;  // a switch
    // These are the types WritePersistentData can encode, so a type added there must be let
    // through here too.
    if (type != CPersistentDataItem::kInteger && type != CPersistentDataItem::kDouble &&
        type != CPersistentDataItem::kString)
      continue;
    if (!SwitchOn(data, m_prefix + name))
      continue;
    // A length field carries at most 2^28 - 1 bytes: a longer text or
    // name stays out rather than travel with a wrapped length.
    const bool tooLong =
        name.ToUtf8().size() > NativeAmf::NativeObjectOutput::kMaxTextBytes ||
        (type == CPersistentDataItem::kString &&
         static_cast<const CStringPersistentData*>(item)->GetValue().ToUtf8().size() >
             NativeAmf::NativeObjectOutput::kMaxTextBytes);
    if (tooLong) {
      CStringZ text;
      text.ReplaceInString(
          "$$$/IDS_PERSISTENT_DATA_TOO_LONG=WARNING: The persistent data '@0' is too long to embed in the movie and "
          "was left out.",
          name.GetLength() > 64 ? name.Left(64) : name);
      kestoprocore::trace::TraceHost::Get().AppendLine(text.Str(), true);
      continue;
    }
    m_keys.push_back(name);
  }
}

void AuthAMF::WritePersistentDataIfNeeded(ScriptRecorder* recorder) const {
  AuthAMF_Imp::WritePersistentDataIfNeeded(m_keys, m_objectData, recorder);
}
