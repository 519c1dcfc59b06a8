// The source streams the scanner reads: the abstract stream and the stream
// over UTF-16 text in memory.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "mivrel/String.h"

// A source of UTF-16 units with its line number (counted by the scanner,
// from 1) and the file it was opened from (empty for text in memory), which
// reports name.
class AsStream {
public:
    static constexpr int kEnd = 0xFFFF;

    AsStream() = default;
    AsStream(const AsStream&) = delete;
    AsStream& operator=(const AsStream&) = delete;

    // The next unit; kEnd at the end.
    virtual int GetChar() = 0;
    virtual ~AsStream() = default;
    // The next unit to be read.
    virtual const char16_t* GetCurCharPtr() const = 0;

    int line = 1;
    CString fileName;
};

// A stream over a NUL-terminated UTF-16 text, owned or borrowed.
class AsStrStream : public AsStream {
public:
    // Takes the text (allocated with new[]) when `ownsText` is set.
    AsStrStream(char16_t* text, const char16_t* moduleName, int moduleId, unsigned scriptTag, bool ownsText);
    AsStrStream(const char16_t* text, const char16_t* moduleName, int moduleId, unsigned scriptTag);

    // CR, LF and CR LF each read as one LF; at the terminating NUL kEnd,
    // without moving on.
    int GetChar() override;
    const char16_t* GetCurCharPtr() const override { return m_current; }

    const char16_t* GetText() const { return m_start; }
    // The text of line `line` (1-based), where LF, CR and CR LF each end a
    // line; false when the text has fewer lines. The line starts are found
    // once per stream.
    bool GetSourceLine(int line, std::u16string& out) const;
    const CString& GetModuleName() const { return m_moduleName; }
    int GetModuleId() const { return m_moduleId; }
    unsigned GetScriptTag() const { return m_scriptTag; }

    // The scanner records the stream as a debug script.
    bool recordForDebug = true;

private:
    const char16_t* m_current;
    const char16_t* m_start;
    std::unique_ptr<char16_t[]> m_owned;
    CString m_moduleName;
    int m_moduleId;
    unsigned m_scriptTag;
    // Offsets of the line starts, and of the terminating NUL last.
    mutable std::vector<size_t> m_lineStarts;
};
