/*
 * Lays action records and condition records into a byte buffer and gathers debug data for them by
 * block id. Sizes are unknown when a record starts, so ActionRecorder writes a zero placeholder,
 * remembers its position and lets Patch fill it in later. BeginBlock has to come first for each
 * block. A long action's length is completed by the next BeginAction or PutRecords, so a block
 * must be closed with code 0 before its bytes are used.
 */
#include "ASCompilerShared/AsRecorder.h"

#include <cstdlib>
#include <cstring>

// ----- AsRecorder

AsRecorder::AsRecorder() : m_id(std::rand() & 0x7FFF) {}

// Null text still writes the 0 byte and so reads back as an empty string.
void AsRecorder::PutString(const char* text)
{
    if (text)
        m_stream.Write(text, static_cast<int>(std::strlen(text)));
    m_stream.PutByte(0);
}

std::unique_ptr<unsigned char[]> AsRecorder::GetBytesAt(int pos, int& n) const
{
    // The range ends at the write position, not the buffer's length: `pos` 10 with the position at
    // 25 gives 15 bytes.
    const int end = m_stream.GetPosition();
    n = pos >= 0 && pos <= end ? end - pos : 0;
    auto bytes = std::make_unique<unsigned char[]>(static_cast<size_t>(n));
    if (n > 0)
        std::memcpy(bytes.get(), m_stream.GetBuffer() + pos, static_cast<size_t>(n));
    return bytes;
}

// ----- ActionRecorder

ActionRecorder::ActionRecorder(AsRecorder* writer) : m_writer(writer) {}

void ActionRecorder::BeginBlock(bool buttonMode, bool clipMode)
{
    // Doubles as the mode flag: -1 means no condition records, and from 0 up it is the start of
    // the latest one.
    m_conditionPosition = buttonMode ? 0 : -1;
    m_clipMode = clipMode;
    m_firstRecord = true;
    m_recordOpen = 0;
    m_lengthPosition = -1;
    m_skipPosition = -1;
    m_actionCount = 0;
    m_overflow = 0;
}

void ActionRecorder::Overflow(int error)
{
    // The first error is kept, so later ones that may follow from it do not hide it.
    if (!m_overflow)
        m_overflow = error;
}

void ActionRecorder::Patch(long long position, long long value, int bytes, int error)
{
    if (value > (bytes == 1 ? 0xFF : 0xFFFF)) {
        Overflow(error);
        return;
    }
    AsRecorder& w = *m_writer;
    // Writing resumes where it was, so the next record is appended instead of landing on finished
    // bytes.
    const int back = w.GetPos();
    w.SetPos(static_cast<int>(position));
    if (bytes == 1)
        w.PutByte(static_cast<unsigned char>(value));
    else
        w.PutWord(static_cast<unsigned short>(value));
    w.SetPos(back);
}

void ActionRecorder::OpenConditionRecord()
{
    AsRecorder& w = *m_writer;
    const int p = w.GetPos();
    // Offsets count from the start of their own record: one at 0 followed by one at 20 gets 20.
    // The first has no predecessor to complete.
    if (!m_firstRecord)
        Patch(m_conditionPosition, p - m_conditionPosition, 2, kAsErrorConditionTooLong);
    m_conditionPosition = p;
    w.PutWord(0);
    w.PutWord(m_condition);
    m_recordOpen = 1;
    m_firstRecord = false;
}

void ActionRecorder::EndLongAction()
{
    // The length leaves out its own two bytes: field at 5, data ending at 17, so 17 - 5 - 2 = 10.
    if (m_lengthPosition >= 0)
        Patch(m_lengthPosition, m_writer->GetPos() - m_lengthPosition - 2, 2, kAsErrorActionTooLong);
    m_lengthPosition = -1;
}

void ActionRecorder::BeginAction(int code)
{
    lastActionCode = code;
    AsRecorder& w = *m_writer;
    if (m_conditionPosition >= 0 && !m_recordOpen) {
        // No empty record for a condition without actions.
        if (code == 0)
            return;
        // No length can be pending here, because the previous record was closed through
        // BeginAction(0), which completed it.
        OpenConditionRecord();
    }
    EndLongAction();
    w.PutByte(static_cast<unsigned char>(code & 0xFF));
    if (code & 0x80) {
        m_lengthPosition = w.GetPos();
        w.PutWord(0);
    } else {
        m_lengthPosition = -1;
    }
    ++m_actionCount;
}

// The bytes are copied unchecked, and `actions` goes straight into the count that EndSkip writes,
// so it must match the records in `bytes`.
void ActionRecorder::PutRecords(const unsigned char* bytes, int n, int actions)
{
    if (n <= 0)
        return;
    if (m_conditionPosition >= 0 && !m_recordOpen)
        OpenConditionRecord();
    EndLongAction();
    m_writer->PutData(bytes, n);
    m_actionCount += actions;
    // A Push that follows starts a record of its own.
    lastActionCode = -1;
}

void ActionRecorder::SetCondition(unsigned short condition)
{
    if (m_conditionPosition < 0)
        return;
    // Must run while the record is still marked open; otherwise BeginAction would drop the End.
    BeginAction(0);
    m_condition = condition;
    m_recordOpen = 0;
}

void ActionRecorder::BeginSkip()
{
    if (m_skipPosition >= 0)
        Overflow(kAsErrorNestedSkip);
    m_skipPosition = m_writer->GetPos();
    m_writer->PutByte(0);
    // One counter serves the open skip, so every action written from here to EndSkip is counted.
    m_actionCount = 0;
}

void ActionRecorder::EndSkip()
{
    if (m_skipPosition < 0)
        return;
    Patch(m_skipPosition, m_actionCount, 1, kAsErrorSkipTooLong);
    m_skipPosition = -1;
}

// ----- Debug data

AscAsScript::AscAsScript(int moduleId, const char16_t* name, const char16_t* text, unsigned tag)
    : moduleId(moduleId), name(name ? name : u""), text(text ? text : u""), tag(tag)
{
}

// Nothing in the record names its fields, so both branches must keep the same order.
void AscAsScript::Serialize(AscArchive& archive)
{
    if (archive.IsStoring()) {
        archive.Output().PutByte(0);
        archive.Output().PutDWord(static_cast<unsigned>(moduleId));
        archive << name << text;
        archive.Output().PutDWord(tag);
        return;
    }
    unsigned char version = 0;
    unsigned id = 0;
    archive.Input().GetByte(version);
    archive.Input().GetDWord(id);
    archive >> name >> text;
    archive.Input().GetDWord(tag);
    moduleId = static_cast<int>(id);
}

// The entry may be gone on return, so the caller must not touch it again without a reference of
// its own.
void AscActionScriptDebug::Release()
{
    if (--m_references <= 0)
        delete this;
}

int AscActionScriptDebug::AddScript(const AscAsScript* script)
{
    m_scripts.push_back(std::make_unique<AscAsScript>(*script));
    return static_cast<int>(m_scripts.size()) - 1;
}

int AscActionScriptDebug::AddOffset(const AsDebugOffset* offset)
{
    m_offsets.push_back(std::make_unique<AsDebugOffset>(*offset));
    return static_cast<int>(m_offsets.size()) - 1;
}

int AscActionScriptDebug::AddBreakpoint(unsigned value)
{
    m_breakpoints.push_back(value);
    return static_cast<int>(m_breakpoints.size()) - 1;
}

AscDebugRecorder::~AscDebugRecorder()
{
    Clear();
}

// Creates the entry on first use. The map holds one reference, which Clear gives back, so the
// result is valid until then.
AscActionScriptDebug& AscDebugRecorder::Entry(int id)
{
    auto found = m_entries.find(id);
    if (found != m_entries.end())
        return *found->second;
    auto* entry = new AscActionScriptDebug;
    entry->AddRef();
    m_entries.emplace(id, entry);
    return *entry;
}

void AscDebugRecorder::AddScript(int id, const AscAsScript* script)
{
    if (script)
        Entry(id).AddScript(script);
}

void AscDebugRecorder::AddOffset(int id, const AsDebugOffset* offset)
{
    if (offset)
        Entry(id).AddOffset(offset);
}

void AscDebugRecorder::AddBreakpoint(int id, unsigned value)
{
    Entry(id).AddBreakpoint(value);
}

// Hides the base class's Clear, which is not virtual: called through an AsRecorder pointer, the
// entries stay.
void AscDebugRecorder::Clear()
{
    for (auto& [id, entry] : m_entries)
        entry->Release();
    m_entries.clear();
    AsRecorder::Clear();
}

const AscActionScriptDebug* AscDebugRecorder::Find(int id) const
{
    auto found = m_entries.find(id);
    return found == m_entries.end() ? nullptr : found->second;
}
