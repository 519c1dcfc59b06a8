// What the code generator writes: the byte writer of one action block, the
// action records laid over it, and the debug data collected by compiles.
//
// An action record is a one-byte code; codes 0x80 and above are followed by
// a 16-bit little-endian length and that many bytes of data. A block of
// actions ends with the End action, code 0. A button block is a sequence of
// condition records: a 16-bit offset to the next record (0 in the last), a
// 16-bit condition word, and actions ended by End.
//
// Lengths, record offsets and skip counts are filled in by seeking back, so
// every byte is written once. A value that does not fit its field (data or a
// condition record above 65,535 bytes, more than 255 actions in a skip, or a
// second skip begun while one is open) is not written in part: the recorder
// keeps the error id, which the compile reports, and the block is dropped.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "ASCompilerShared/AscArchive.h"
#include "mivrel/String.h"

// Error ids of the fields that cannot hold what the code needs.
constexpr int kAsErrorActionTooLong = 1301;
constexpr int kAsErrorConditionTooLong = 1302;
constexpr int kAsErrorSkipTooLong = 1303;
constexpr int kAsErrorNestedSkip = 1304;

// The byte writer of one action block: a growable, seekable buffer that
// writes 16- and 32-bit values least significant byte first.
class AsRecorder {
public:
    AsRecorder();
    virtual ~AsRecorder() = default;
    AsRecorder(const AsRecorder&) = delete;
    AsRecorder& operator=(const AsRecorder&) = delete;

    // A number from 0 to 32767 drawn when the writer is made; the key of
    // the block's debug data.
    int GetID() const { return m_id; }

    void Clear() { m_stream.Clear(); }
    int GetPos() const { return m_stream.GetPosition(); }
    int GetLength() const { return m_stream.GetLength(); }
    // Ignored unless 0 <= pos <= length.
    void SetPos(int pos) { m_stream.Seek(pos); }
    void Flush() {}
    void PutByte(unsigned char value) { m_stream.PutByte(value); }
    void PutWord(unsigned short value) { m_stream.PutWord(value); }
    void PutDWord(unsigned int value) { m_stream.PutDWord(value); }
    void PutData(const void* data, int n) { m_stream.Write(data, n); }
    // The bytes of the string, then a 0 byte.
    void PutString(const char* text);
    // A copy of the bytes from `pos` up to the current position; `n` gets
    // their number (0 for a position outside that range).
    std::unique_ptr<unsigned char[]> GetBytesAt(int pos, int& n) const;
    const unsigned char* GetData() const { return m_stream.GetBuffer(); }

private:
    int m_id;
    AscMemOutputStream m_stream;
};

// Writes action records into a byte writer.
class ActionRecorder {
public:
    explicit ActionRecorder(AsRecorder* writer);

    // Prepares a fresh block: button mode (condition records from position
    // 0) or not, clip mode, no record written yet, none open, nothing
    // pending, no error.
    void BeginBlock(bool buttonMode, bool clipMode);

    // Starts the next action record, completing the length of the last
    // long action first. In a button block with no record open it opens a
    // condition record, unless the code is 0.
    void BeginAction(int code);
    // Button blocks: ends the open record and keeps the condition for the
    // next one. Elsewhere nothing.
    void SetCondition(unsigned short condition);
    // Whole action records of the author's own (`actions` of them), written
    // as the next records: the last long action's length is completed
    // first and, in a button block with no record open, a condition record
    // is opened for them.
    void PutRecords(const unsigned char* bytes, int n, int actions);
    // The one-byte count of the actions that follow, for the frame-loaded
    // actions.
    void BeginSkip();
    void EndSkip();

    AsRecorder* GetWriter() const { return m_writer; }
    // The code of the most recent BeginAction; -1 stops a Push merge.
    int lastActionCode = -1;
    bool IsClipMode() const { return m_clipMode; }
    bool IsButtonMode() const { return m_conditionPosition >= 0; }
    bool IsRecordOpen() const { return m_recordOpen != 0; }
    // The first field that could not hold its value (an error id), or 0.
    int GetOverflowError() const { return m_overflow; }

private:
    // Button blocks: the next condition record, the previous one's offset
    // completed.
    void OpenConditionRecord();
    // Completes the length of the last long action, if one is open.
    void EndLongAction();
    void Overflow(int error);
    // Writes a value of `bytes` bytes at `position` and comes back; a value
    // too large for them is the error instead.
    void Patch(long long position, long long value, int bytes, int error);

    AsRecorder* m_writer;
    long long m_lengthPosition = -1;
    long long m_skipPosition = -1;
    int m_actionCount = 0;
    int m_recordOpen = 0;
    unsigned short m_condition = 0;
    long long m_conditionPosition = -1;
    bool m_clipMode = false;
    bool m_firstRecord = true;
    int m_overflow = 0;
};

// One code-offset-to-line record.
struct AsDebugOffset {
    int moduleId = 0;
    int line = 0;
    int codeOffset = 0;
};

// One source script of the debug data.
class AscAsScript {
public:
    AscAsScript(int moduleId, const char16_t* name, const char16_t* text, unsigned tag);

    // The record of a class object file: a version byte (0; ignored when
    // read), the module id, the name, the text and the tag.
    void Serialize(AscArchive& archive);

    int moduleId;
    CString name;
    CString text;
    unsigned tag;
};

// The debug data of one block id; reference counted.
class AscActionScriptDebug {
public:
    AscActionScriptDebug() = default;
    AscActionScriptDebug(const AscActionScriptDebug&) = delete;
    AscActionScriptDebug& operator=(const AscActionScriptDebug&) = delete;

    void AddRef() { ++m_references; }
    // At zero references the entry frees itself.
    void Release();

    // Each takes a copy and returns the index of the new element.
    int AddScript(const AscAsScript* script);
    int AddOffset(const AsDebugOffset* offset);
    int AddBreakpoint(unsigned value);

    const std::vector<std::unique_ptr<AscAsScript>>& GetScripts() const { return m_scripts; }
    const std::vector<std::unique_ptr<AsDebugOffset>>& GetOffsets() const { return m_offsets; }
    // Source line in the upper 16 bits, module id in the lower 16.
    const std::vector<unsigned>& GetBreakpoints() const { return m_breakpoints; }

private:
    ~AscActionScriptDebug() = default;

    std::vector<std::unique_ptr<AscAsScript>> m_scripts;
    std::vector<std::unique_ptr<AsDebugOffset>> m_offsets;
    std::vector<unsigned> m_breakpoints;
    int m_references = 0;
};

// Collects the debug data of compiles by block id.
class AscDebugRecorder : public AsRecorder {
public:
    AscDebugRecorder() = default;
    ~AscDebugRecorder() override;

    void AddScript(int id, const AscAsScript* script);
    void AddOffset(int id, const AsDebugOffset* offset);
    void AddBreakpoint(int id, unsigned value);
    // Releases every entry.
    void Clear();

    // The entry of an id, or null.
    const AscActionScriptDebug* Find(int id) const;
    int GetEntryCount() const { return static_cast<int>(m_entries.size()); }

private:
    AscActionScriptDebug& Entry(int id);

    std::map<int, AscActionScriptDebug*> m_entries;
};
