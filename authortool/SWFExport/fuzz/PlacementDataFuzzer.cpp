// A placed object's persistent data from untrusted bytes (the stored record
// a document gives it), embedded as AMF3 the way a placement of SWF 19
// carries it, then read back by an AMF3 reader of the one form the
// placement writes: an anonymous dynamic object whose members are the
// switched-on integers, doubles and texts in the order the embedding
// chose, each with its value, ended by the empty name. The first byte
// picks the SWF version (18 to 21); the document's switch is on. Anything
// else read back, or anything written for a version below 19, aborts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "ObjectStore/PersistentData.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/tests/HeldDocument.h"
#include "ObjectStore/tests/RecordBytes.h"
#include "SWFExport/AuthAMF.h"
#include "SWFExport/SRECORD.h"
#include "testing/FuzzTarget.h"

namespace {

// The placement's writer, its bytes kept here instead of in a tag.
class CapturedPlacement : public AuthAMF_Imp {
 public:
  explicit CapturedPlacement(ScriptRecorder* recorder) : AuthAMF_Imp(&m_context, recorder) {}
  void Write(const uint8_t* bytes, unsigned length) override { out.insert(out.end(), bytes, bytes + length); }
  std::vector<uint8_t> out;

 private:
  NativeAmf::NativeAmfContext m_context;
};

// Reads the AMF3 the placement wrote.
class AmfReader {
 public:
  explicit AmfReader(const std::vector<uint8_t>& bytes) : m_bytes(bytes) {}
  bool AtEnd() const { return m_at == m_bytes.size(); }
  uint8_t Byte() {
    if (m_at >= m_bytes.size())
      std::abort();
    return m_bytes[m_at++];
  }
  uint32_t U29() {
    uint32_t value = 0;
    for (int i = 0; i < 3; ++i) {
      const uint8_t b = Byte();
      value = (value << 7) | (b & 0x7F);
      if (!(b & 0x80))
        return value;
    }
    return (value << 8) | Byte();
  }
  // An inline text (its U29 with the low bit set); "" for the empty 0x01.
  std::string Text() {
    const uint32_t head = U29();
    if (!(head & 1))
      std::abort();  // a reference: the writer keeps none
    const uint32_t length = head >> 1;
    if (length > m_bytes.size() - m_at)
      std::abort();
    std::string text(reinterpret_cast<const char*>(m_bytes.data() + m_at), length);
    m_at += length;
    return text;
  }
  double Double() {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
      bits = (bits << 8) | Byte();
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

 private:
  const std::vector<uint8_t>& m_bytes;
  size_t m_at = 0;
};

// The integer a U29 of the 0x04 marker stands for (29 bits, signed).
int64_t SignedU29(uint32_t value) {
  return (value & 0x10000000u) ? static_cast<int64_t>(value) - (int64_t{1} << 29) : static_cast<int64_t>(value);
}

void ReadBack(const std::vector<uint8_t>& bytes, const std::vector<CString>& keys, const CPersistentData& data) {
  AmfReader in(bytes);
  if (in.Byte() != 0x0A || in.Byte() != 0x0B || in.Byte() != 0x01)
    std::abort();  // an anonymous dynamic object
  for (const CString& key : keys) {
    if (key.IsEmpty())
      continue;  // a member needs a name: the writer leaves it out
    const CPersistentDataItem* item = data.GetDataItem(key);
    if (!item)
      std::abort();
    if (in.Text() != key.ToUtf8())
      std::abort();
    const uint8_t marker = in.Byte();
    switch (item->GetType()) {
      case CPersistentDataItem::kInteger: {
        const int64_t value = static_cast<const CIntegerPersistentData*>(item)->GetValue();
        if (marker == 0x04) {
          if (SignedU29(in.U29()) != value)
            std::abort();
        } else if (marker != 0x05 || in.Double() != static_cast<double>(value)) {
          std::abort();
        }
        break;
      }
      case CPersistentDataItem::kDouble: {
        const double value = static_cast<const CDoublePersistentData*>(item)->GetValue();
        const double read = marker == 0x05 ? in.Double() : (std::abort(), 0.0);
        if (std::memcmp(&read, &value, sizeof value) != 0)
          std::abort();
        break;
      }
      case CPersistentDataItem::kString:
        if (marker != 0x06 || in.Text() != static_cast<const CStringPersistentData*>(item)->GetValue().ToUtf8())
          std::abort();
        break;
      default:
        std::abort();  // nothing else travels
    }
  }
  if (in.Text() != "" || !in.AtEnd())
    std::abort();  // the empty name ends the members, and the object
}

}  // namespace

KESTO_FUZZ_TARGET(fuzz_amf_placement_data)(const uint8_t* data, size_t size) {
  if (size < 1)
    return 0;
  const int version = 18 + data[0] % 4;
  static HeldDocument doc = [] {
    HeldDocument made = MakeHeldDocument();
    auto* switches = new CPersistentData;
    switches->AddDataItem(new CIntegerPersistentData(CString(AuthAMF::kSwitchPrefix), 1));
    made->SetPersistentData(switches);
    return made;
  }();
  auto* stored = new CPersistentData;
  const recordtest::Bytes bytes(data + 1, data + size);
  if (recordtest::Load(bytes, [&](CArchive& ar) { stored->Serialize(ar); }, doc.get()) != 0) {
    delete stored;
    return 0;
  }
  CPicSymbol symbol(false);
  symbol.SetPersistentData(stored);
  const AuthAMF amf(doc.get(), &symbol, version);
  if (version < 19 && amf.HasWritableKeys())
    std::abort();
  static ScriptRecorder recorder;
  CapturedPlacement placement(&recorder);
  placement.WritePersistentData(amf.Keys(), symbol.GetPersistentData());
  if (amf.Keys().empty()) {
    if (!placement.out.empty())
      std::abort();
    return 0;
  }
  ReadBack(placement.out, amf.Keys(), *symbol.GetPersistentData());
  return 0;
}
