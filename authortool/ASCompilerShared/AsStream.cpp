/*
 * Reads a NUL-terminated UTF-16 text one unit at a time and looks up single lines of it by number.
 * Reading moves m_current alone, while GetSourceLine works from m_start, so a line can be fetched
 * in mid-scan without disturbing the scan.
 */
#include "ASCompilerShared/AsStream.h"

namespace {

const char16_t kEmptyText[1] = {0};

} // namespace

// m_start is initialised from m_current, so m_current must stay declared before it.
AsStrStream::AsStrStream(char16_t* text, const char16_t* moduleName, int moduleId, unsigned scriptTag,
                         bool ownsText)
    : m_current(text ? text : kEmptyText),
      m_start(m_current),
      m_owned(ownsText ? text : nullptr),
      m_moduleName(moduleName ? moduleName : u""),
      m_moduleId(moduleId),
      m_scriptTag(scriptTag)
{
}

AsStrStream::AsStrStream(const char16_t* text, const char16_t* moduleName, int moduleId, unsigned scriptTag)
    : m_current(text ? text : kEmptyText),
      m_start(m_current),
      m_owned(nullptr),
      m_moduleName(moduleName ? moduleName : u""),
      m_moduleId(moduleId),
      m_scriptTag(scriptTag)
{
}

int AsStrStream::GetChar()
{
    // An LF directly after a CR belongs to it.
    if (*m_current == u'\n' && m_current != m_start && m_current[-1] == u'\r')
        ++m_current;
    const char16_t c = *m_current;
    if (c == 0)
        return kEnd;
    ++m_current;
    return c == u'\r' ? u'\n' : c;
}

bool AsStrStream::GetSourceLine(int line, std::u16string& out) const
{
    // The list is empty only before its first use, as even an empty text gives 0, 0: one empty
    // line.
    if (m_lineStarts.empty()) {
        size_t i = 0;
        m_lineStarts.push_back(0);
        for (; m_start[i]; ++i) {
            if (m_start[i] == u'\r' && m_start[i + 1] == u'\n')
                ++i;
            if (m_start[i] == u'\n' || m_start[i] == u'\r')
                m_lineStarts.push_back(i + 1);
        }
        m_lineStarts.push_back(i);
    }
    // The last entry is the end of the text, which begins no line.
    if (line < 1 || static_cast<size_t>(line) >= m_lineStarts.size())
        return false;
    const size_t first = m_lineStarts[static_cast<size_t>(line) - 1];
    size_t end = first;
    while (m_start[end] && m_start[end] != u'\n' && m_start[end] != u'\r')
        ++end;
    out.assign(m_start + first, m_start + end);
    return true;
}
