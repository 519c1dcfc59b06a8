// One compiler error as it travels to the errors panel: where it is, its
// text, and the structured position with the warning flag, which the sender
// owns.
#pragma once

#include "revozodod/UTF.h"

class CDocumentPage;

// The structured position of an error: the keyframe or object whose script
// holds the line and its page, or the class file; the zero-based line and
// column (-1: none) and the warning flag.
struct CompilerErrorInfo {
    void* object = nullptr;
    CDocumentPage* page = nullptr;
    revozodod::UTF16String filePath;
    int line = -1;
    int column = -1;
    bool isWarning = false;
};

class CompilerErrorData {
public:
    CompilerErrorData() = default;

    void SetErrorLocation(const revozodod::UTF16String& location) { m_location = location; }
    void SetErrorDescription(const revozodod::UTF16String& description) { m_description = description; }
    // Stores the pointer; the sender keeps the info.
    void SetErrorInfo(CompilerErrorInfo* info) { m_info = info; }
    // Nothing without info.
    void SetIsWarning(bool warning)
    {
        if (m_info)
            m_info->isWarning = warning;
    }
    // False without info.
    bool IsWarning() const { return m_info && m_info->isWarning; }

    const revozodod::UTF16String& GetErrorLocation() const { return m_location; }
    const revozodod::UTF16String& GetErrorDescription() const { return m_description; }
    CompilerErrorInfo* GetErrorInfo() const { return m_info; }

private:
    revozodod::UTF16String m_location;
    revozodod::UTF16String m_description;
    CompilerErrorInfo* m_info = nullptr;
};
