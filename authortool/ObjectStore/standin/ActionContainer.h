// Stand-in for the script attached to a keyframe: its source text and its
// binary record. The symbol and action subsystem replaces this header's
// content; callers keep including it.
//
// Record: schema (int32, by the document version: 0 for 5, 1 for 6, 4 for 7
// and 8, 5 for 9 and later), kind (int32, 1: source text), from schema 1 a
// script number and a breakpoint count with the breakpoints, from schema 5 a
// count of collapsed regions (written 0), then the text (multibyte below
// schema 4, UTF-16 from 4). Stored statement lists (kind 0) and the oldest
// action records are forms of documents this stand-in cannot convert: they
// are refused with the archive exception of cause 3.
#pragma once

#include <cstdint>
#include <vector>

#include "mivrel/String.h"

class CArchive;

namespace wadr {
class IXKSHandler;
class CXKSFile;
}

class CActionContainer
{
public:
    const CString& GetActionText() const { return m_text; }
    void SetActionText(const CString& text) { m_text = text; }
    bool IsEmpty() const { return m_text.IsEmpty(); }
    // The lines with breakpoints.
    const std::vector<int32_t>& GetBreakpoints() const { return m_breakpoints; }

    void SerializeActions(CArchive& ar);
    // The statement lists of older documents: a count, written as 0.
    void SerializePicActions(CArchive& ar);
    // The one action record of the oldest documents.
    void SerializeOldAction(CArchive& ar);
    // The script as the frame's actions property; false after a fatal
    // writer error.
    bool WriteXKSActionscript(wadr::IXKSHandler* handler, wadr::CXKSFile* file);

private:
    CString m_text;
    std::vector<int32_t> m_breakpoints;
};
