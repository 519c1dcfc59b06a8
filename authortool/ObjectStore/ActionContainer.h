// CActionContainer: the script attached to a frame or an instance, with the
// debugger's breakpoints in it and the separate script file of a document
// folder it came from. Frames and button or movie clip instances keep their
// scripts when documents are read; every other container drops text and
// breakpoints.
//
// Binary record (after the owner's own fields): schema (int32: 0 for
// version 5, 1 for 6, 4 for 7 and 8, 5 for 9 and later), kind (int32, 1:
// source text; 0: a stored statement list of older documents), from schema
// 1 a script number and the breakpoints, at schema 5 the collapsed regions
// (written as none), then the text (multibyte below schema 4).
//
// CPicAction: one simple action of the oldest stored form, read from old
// documents and converted to source text at once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ActionTextContainer/ActionTextContainer.h"
#include "ObjectStore/KsaVersion.h"
#include "mivrel/Collections.h"
#include "mivrel/String.h"

class CArchive;
class CPicFrame;
class CPicSymbol;
class CDocumentModel;
class CSketchDoc;
class CStringArray;
class UIActionList;

namespace wadr {
class IXKSHandler;
class CXKSFile;
}

class CPicAction
{
public:
    CPicAction() = default;
    CPicAction(const CPicAction&) = default;
    CPicAction& operator=(const CPicAction&) = default;

    // The record: version byte, then the fields of that version (see
    // ActionContainer.cpp). A data block is read in pieces, so a damaged
    // byte count ends at the end of the data.
    void Serialize(CArchive& ar);

    int32_t m_type = 0;
    CString m_url;
    CString m_window;
    CString m_pageName;
    int32_t m_frameNumber = 1;
    CString m_frameLabel;
    int32_t m_waitFrames = -16000;
    CString m_command;
    CString m_arguments;
    CString m_layerNumber;
    CString m_secondText;
    int32_t m_ints4[4] = {};
    CString m_target;
    int32_t m_int1 = 0;
    int32_t m_ints7[7] = {};
    int32_t m_sendMode = 0;
    int32_t m_int2 = 0;
    uint32_t m_unsigned = 0;
    int32_t m_propertyType = -1;
    CString m_texts[2];
    CString m_depth;
    int32_t m_int3 = 0;
    CString m_variableName;
    int32_t m_ints3[3] = {};
    int32_t m_intOne = 1;
    int32_t m_ints2[2] = {};
    CString m_method;
    CString m_notStored;
    int32_t m_int4 = 0;
    std::vector<uint8_t> m_data;
    bool m_emptyLayerNumber = false;
    int32_t m_frameKind = 0;
    // The twelve ints of version 7.
    int32_t m_ints12[12] = {};

    const CString& GetExpression() const { return m_command; }

    static const KsaSchemaTable verArray;
    static constexpr uint8_t m_UnicodeKSAVersion = 10;
    static void SerializeCString(CArchive& ar, int schema, CString& text);
};

using TVectorOfPicActions = std::vector<CPicAction>;

class CActionContainer : public CActionTextContainer
{
public:
    CActionContainer();
    ~CActionContainer() override;

    virtual bool IsActionContainerPicFrame() const { return false; }
    virtual bool IsActionContainerPicButton() const { return false; }
    virtual bool IsActionContainerPicSprite() const { return false; }
    virtual bool IsActionContainerPicSwf() const { return false; }
    // Adds what saving for an older version loses (breakpoints, collapsed
    // regions); true when it added one.
    virtual bool GetSerializeWarning(int version, CStringArray& warnings);

    using CActionTextContainer::SetActionText;
    bool IsEmpty() const { return m_text.IsEmpty(); }

    // Breakpoints (1-based lines). With a document, its breakpoint count
    // follows.
    void SetBreakpoint(CDocumentModel* doc, int line);
    void RemoveBreakpoint(CDocumentModel* doc, int line);
    void RemoveAllBreakpoints(CDocumentModel* doc);
    void UpdateBreakpoints(CDocumentModel* doc, const int* lines, int count);
    // A new array (delete[] by the caller) of the lines in the map's order.
    int* GetBreakpoints(int& count) const;
    // The lines in the map's order.
    std::vector<int32_t> BreakpointLines() const;
    int GetBreakpointCount() const { return m_breakpoints.GetCount(); }
    // The text only; breakpoints are not copied.
    void CopyActions(CActionContainer& other);

    const CString& GetCodeCollapse() const { return m_codeCollapse; }
    void SetCodeCollapse(const CString& data) { m_codeCollapse = data; }
    const CString& GetScriptFileName() const { return m_scriptFileName; }
    void SetScriptFileName(const CString& name) { m_scriptFileName = name; }
    int GetScriptId() const { return m_scriptId; }

    // The binary record.
    void SerializeActions(CArchive& ar);
    // Old action lists: a count and the records, converted on reading;
    // written as an empty list.
    void SerializePicActions(CArchive& ar);
    // The one old action record of the oldest keyframes and buttons; a go-to
    // that waits becomes an if-frame-loaded block around it. A button's
    // statements stand in a mouse-event handler.
    void SerializeOldAction(CArchive& ar);
    // Old actions to source text (CPicActionConverter), one statement a
    // line, indented by tabs; the actions of a button or clip stand in a
    // default mouse-event handler unless the first is one.
    void ConvertPicActions(TVectorOfPicActions& actions);

    // The script in the document folder: nothing for an empty text. Inline
    // as a CDATA section, or into the script file it came from (the integer
    // 1 is thrown when that fails). Fatal writer errors are thrown.
    bool WriteXKSActionscript(wadr::IXKSHandler* handler, wadr::CXKSFile* file);
    // Read for frames and instances. A script file name is used only when it
    // is a plain name in the document folder.
    bool ReadXKSActionscript(wadr::CXKSFile* file, const char* breakpoints, const char* collapsed,
                             const char* scriptFile, const CString& text);

    // The statements of the text, appended to `list` (the caller destroys
    // them); false when the text does not parse.
    bool GetStatements(UIActionList& list);

    // Whether a go-to of the script depends on the scene it runs in: next or
    // previous scene, or a frame number or label without a scene.
    bool ContainsSceneSensitiveGoto();
    static bool HasSceneSensitiveGoto(const UIActionList& statements);

    int GenerateMode(int) const { return 1; }
    void SetActionMode(int) {}

    static int GetLastVersionForRelease(int version);
    static int GetVersionForStore(const CArchive& ar);
    static void SerializeCString(CArchive& ar, int schema, CString& text);
    // Removes characters below 32 except tab, line feed and carriage return.
    static void StripMostControlChars(CString& text);
    // A name without folders, drive, parent steps or control characters.
    static bool IsPlainScriptFileName(const std::string& name);

    static const KsaSchemaTable verArray;
    static constexpr uint8_t m_UnicodeKSAVersion = 4;

private:
    // The records of an old action list, with the reader's rewrites.
    static void ReadPicActions(CArchive& ar, int32_t count, TVectorOfPicActions& list);

    CString m_codeCollapse;
    CMap<int, int, int, int> m_breakpoints;
    int32_t m_scriptId;
    CString m_scriptFileName;
};

// The same texts, code unit by code unit.
bool ActionsEqual(CActionContainer& a, CActionContainer& b);

// The script of a keyframe.
class CFrameActionContainer : public CActionContainer
{
public:
    bool IsActionContainerPicFrame() const override { return true; }
    // The keyframe whose script this is (set by the keyframe).
    CPicFrame* GetFrame() const { return m_frame; }
    void SetFrame(CPicFrame* frame) { m_frame = frame; }

private:
    CPicFrame* m_frame = nullptr;
};

// The actions of a button or movie clip instance (PicSymbolActions.cpp): the
// container answers the kind of its instance. Like a frame's, it keeps the
// text and breakpoints it reads from a document.
class CInstanceActionContainer : public CActionContainer
{
public:
    explicit CInstanceActionContainer(const CPicSymbol* owner) : m_owner(owner) {}
    bool IsActionContainerPicButton() const override;
    bool IsActionContainerPicSprite() const override;

private:
    const CPicSymbol* m_owner;
};
