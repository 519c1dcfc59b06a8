/*
 * Gives out script text one character at a time and turns CR and CR LF line ends into a single LF.
 */
#include "ASCompiler/shared/AsStream.h"

namespace {

// Replaces a null text, so GetChar can dereference m_current without a check.
const char16_t kEmptyText[1] = {0};

} // namespace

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
    // The position stays on the terminator, so further calls keep returning kEnd.
    if (c == 0)
        return kEnd;
    ++m_current;
    // For a, CR, LF, b the calls return a, LF, b: the call after the CR skips its LF.
    return c == u'\r' ? u'\n' : c;
}
