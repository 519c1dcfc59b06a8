// Stand-in for the component definition of a symbol (its parameters, its
// movies, its tooltip and icon, its class) in the stored form of the
// binary document, so that pages keep it as read and write it back. The
// component subsystem replaces this header's content; callers keep
// including it.
//
// Parameter lists are kept only when empty and icons not at all: their
// records belong to the component subsystem's value and media readers, and
// a record holding them is refused with the archive exception of cause 3
// rather than misread.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "mivrel/String.h"

class CArchive;

// An embedded or external movie: schema u8; from schema 1 the file name
// (multibyte below 3, UTF-16 from 3), the byte count u32 and the bytes;
// from schema 2 a reserved i32.
class CSmartClipMovie
{
public:
    void Serialize(CArchive& ar);
    bool operator==(const CSmartClipMovie&) const = default;

    CString m_fileName;
    std::vector<uint8_t> m_bytes;
};

// A parameter list: schema u8, count i32, the parameters, from schema 2 the
// list flag i32.
class CUserProps
{
public:
    void Serialize(CArchive& ar);
    bool operator==(const CUserProps&) const = default;

    int32_t m_listFlag = 1;
};

// The definition record: schema u8; visible i32; tooltip; icon id i32;
// parameters locked i32; display option i32; class name; three movies;
// from schema 1 the auxiliary text and the parameter list; from 2 the
// properties text; from 4 the tasks; from 5 the icon flag (and icon); from
// 6 a reserved i32; from 7 the edit frame, minimum player name and
// version, minimum script version; from 8 the linked live-preview movie.
class CPropertySymbol
{
public:
    void Serialize(CArchive& ar);
    bool operator==(const CPropertySymbol&) const = default;

    int32_t m_visibleAsComponent = 0;
    CString m_componentToolTip;
    int32_t m_customIconID = 0;
    int32_t m_parametersLocked = 0;
    int32_t m_displayOption = 0;
    CString m_actionScriptClass;
    CSmartClipMovie m_compiledClipMovie;
    CSmartClipMovie m_livePreviewMovie;
    CSmartClipMovie m_customUIMovie;
    CString m_auxiliaryText;
    CUserProps m_userProps;
    CString m_xmlProps;
    std::vector<std::pair<CString, CString>> m_tasks;
    int32_t m_editFrame = 0;
    CString m_minPlayerVersionName;
    int32_t m_minPlayerVersion = 0;
    int32_t m_minActionScriptVersion = 0;
    CSmartClipMovie m_linkedLivePreviewMovie;
};
