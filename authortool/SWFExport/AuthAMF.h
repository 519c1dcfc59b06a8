// Persistent data of placed objects embedded in the published movie: when
// the document's embedding switch is on, the items of an object whose own
// switches are on travel in its placement (tag 94) as one anonymous AMF3
// object, written straight into the tag being recorded.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "SWFExport/SRECORD.h"
#include "mivrel/String.h"

class CPersistentData;
class CPicObj;
class CSketchDoc;

namespace NativeAmf {

// The state an AMF3 writer is bound to. This writer keeps no reference
// tables, so the state stays as made.
class NativeAmfContext {
 public:
  NativeAmfContext() = default;
  virtual ~NativeAmfContext() = default;
  virtual NativeAmfContext* Clone() const { return new NativeAmfContext(*this); }
  bool IsZero() const { return !m_state[0] && !m_state[1] && !m_state[2] && !m_state[3]; }

 private:
  uint32_t m_state[4] = {0, 0, 0, 0};
};

// An AMF3 writer: every encoded byte goes through Write. Texts are always
// written inline (no string references).
class NativeObjectOutput {
 public:
  explicit NativeObjectOutput(NativeAmfContext* context) : m_context(context) {}
  virtual ~NativeObjectOutput() = default;
  NativeObjectOutput(const NativeObjectOutput&) = delete;
  NativeObjectOutput& operator=(const NativeObjectOutput&) = delete;

  // The sink of every byte.
  virtual void Write(const uint8_t* bytes, unsigned length) = 0;
  // Called after a string value written at depth 0.
  virtual void FinishedWritingElement() {}

  // A 29-bit unsigned integer in one to four bytes; callers pass values
  // below 2^29.
  void WriteU29(uint32_t value);
  // Marker 0x04 and the low 29 bits for -2^28 .. 2^28 - 1, else marker 0x05
  // and the value as a double.
  void WriteAmf(int64_t value);
  // Marker 0x05 and the IEEE 754 value, most significant byte first.
  void WriteAmf(double value);
  // Marker 0x06 and the inline text; null writes AMF3 null (0x01). False,
  // nothing written, for a text of 2^28 bytes or more, which a length
  // field cannot carry.
  bool WriteAmf(const char* utf8);
  // Marker 0x06 and the text, all its bytes (a NUL among them).
  bool WriteAmf(std::string_view utf8);
  // A member name (no marker); null or empty writes 0x01. False, nothing
  // written, for a name of 2^28 bytes or more.
  bool WriteString(const char* utf8);
  bool WriteString(std::string_view utf8);

  int ValuesWritten() const { return m_valuesWritten; }
  NativeAmfContext* Context() const { return m_context; }
  // The longest text a length field carries.
  static constexpr size_t kMaxTextBytes = (size_t{1} << 28) - 1;

 protected:
  void Byte(uint8_t value) { Write(&value, 1); }
  void Counted() {
    if (m_depth == 0)
      ++m_valuesWritten;
  }

 private:
  NativeAmfContext* m_context;
  int m_depth = 0;
  int m_valuesWritten = 0;
};

}  // namespace NativeAmf

// The AMF3 writer of a placement: bytes go into the recorder's open tag,
// and are dropped without a recorder.
class AuthAMF_Imp : public NativeAmf::NativeObjectOutput {
 public:
  AuthAMF_Imp(NativeAmf::NativeAmfContext* context, ScriptRecorder* recorder)
      : NativeObjectOutput(context), m_recorder(recorder) {}
  ~AuthAMF_Imp() override = default;

  void Write(const uint8_t* bytes, unsigned length) override;

  // Writes the items of `keys` as one anonymous object: nothing when the
  // data is null or the list empty.
  static void WritePersistentDataIfNeeded(const std::vector<CString>& keys, const CPersistentData* data,
                                          ScriptRecorder* recorder);
  void WritePersistentData(const std::vector<CString>& keys, const CPersistentData* data);
  bool _WritePropName(const CString& name);
  bool WriteProperty(const CString& name, const CString& value);

 private:
  ScriptRecorder* m_recorder;
};

// Which items of a placed object are embedded: only with a movie of SWF 19
// or later, the document's switch on, and for each item (integer, double or
// string) its own switch on; switches themselves never travel.
class AuthAMF : public SwfPersistentData {
 public:
  AuthAMF(const CSketchDoc* document, const CPicObj* object, int swfVersion);

  void FindKeysToEmbed(const CSketchDoc* document, const CPicObj* object, int swfVersion);
  bool HasWritableKeys() const override { return !m_keys.empty(); }
  void WritePersistentDataIfNeeded(ScriptRecorder* recorder) const override;
  const std::vector<CString>& Keys() const { return m_keys; }

  // The prefix of every switch's name.
  static const char16_t* const kSwitchPrefix;

 private:
  std::vector<CString> m_keys;
  const CPersistentData* m_objectData = nullptr;
  CString m_prefix;
};
