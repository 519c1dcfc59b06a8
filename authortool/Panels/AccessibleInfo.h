// CAccessibleInfo: the accessibility record of a stage object or of the
// movie as a whole (whether assistive technology skips it, its name,
// description, shortcut and tab index, whether its children are hidden and
// whether automatic labelling is off). Owners derive from it. The record is
// edited in one undoable step, stored in both document formats, and
// published as a script that sets the properties at run time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mivrel/String.h"

class CArchive;
class CDocumentPage;
class CPicObj;
class IMovieBuilder;
class ScriptExporterFactory;

namespace wadr {
class CXKAccessAttribGroup;
}

class CAccessibleInfoData
{
public:
    virtual ~CAccessibleInfoData() = default;
    bool operator==(const CAccessibleInfoData& o) const
    {
        return silent == o.silent && name == o.name && description == o.description && shortcut == o.shortcut &&
               tabIndex == o.tabIndex && forceSimple == o.forceSimple && noAutoLabeling == o.noAutoLabeling;
    }

    int32_t silent = 0;
    CString name;
    CString description;
    CString shortcut;
    CString tabIndex;  // decimal text; empty for none
    int32_t forceSimple = 0;
    int32_t noAutoLabeling = 0;
};

// What publishing the record needs of the script compiler: compile a
// script for player 6 and action blocks of type 1, and report errors.
class IAccessibilityScriptCompiler
{
public:
    virtual ~IAccessibilityScriptCompiler() = default;
    // False when compiling failed; the bytecode may still be empty.
    virtual bool CompileScript(const CString& text, int encoding, bool flag) = 0;
    // The bytecode's length, -1 when none was made.
    virtual int GetLength() const = 0;
    virtual const uint8_t* GetBytes() const = 0;
    virtual void DumpErrors(const CString& message) = 0;
};

// What publishing needs of the movie being written.
class IAccessibilityMovieOutput
{
public:
    virtual ~IAccessibilityMovieOutput() = default;
    virtual int PlayerVersion() const = 0;
    virtual int ScriptVersion() const = 0;
    virtual void ShowWarning(int code) = 0;
    virtual void StartTag(int code, bool longForm) = 0;
    virtual void PutBytes(const uint8_t* bytes, int count) = 0;
    virtual void FinishTag() = 0;
    // A compiler without page, object, builder or document, with a class
    // path package manager.
    virtual std::unique_ptr<IAccessibilityScriptCompiler> MakeCompiler(int playerVersion, int actionType) = 0;
};

class CAccessibleInfo
{
public:
    // `owner` is the stage object the record belongs to (null for the
    // movie); it is redrawn after an edit.
    explicit CAccessibleInfo(CPicObj* owner = nullptr) : m_owner(owner) {}
    CAccessibleInfo(const CAccessibleInfo&) = delete;
    CAccessibleInfo& operator=(const CAccessibleInfo&) = delete;
    virtual ~CAccessibleInfo() = default;

    // Owners answer with their instance name.
    virtual void PublishAccessibilityInfo(IAccessibilityMovieOutput* output) {}
    virtual CString GetAccessibilityScript(int scriptVersion) { return CString(); }
    // Owners that show tab indexes on the stage redraw.
    virtual void TabOrderHasChanged() {}

    // One undoable edit of type 271 on `undoContext`; nothing when every
    // value is already the record's.
    void SetAccessibiltyInfo(bool silent, const CString& name, const CString& description, const CString& shortcut,
                             const CString& tabIndex, bool forceSimple, bool noAutoLabeling,
                             CDocumentPage* undoContext);
    // No undo, no redraw; empty texts leave the record's text alone.
    void SetAccessibiltyInfoDirect(bool silent, const CString& name, const CString& description,
                                   const CString& shortcut, const CString& tabIndex, bool forceSimple,
                                   bool noAutoLabeling);
    void ClearAccessibility() { m_data.reset(); }
    bool HasAccessibilityInfo(bool withTabIndex) const;
    const CAccessibleInfoData* GetAccessibilityData() const { return m_data.get(); }

    bool GetAccIsSilent() const { return m_data && m_data->silent; }
    bool GetAccForceSimple() const { return m_data && m_data->forceSimple; }
    bool GetAccNoAutoLabeling() const { return m_data && m_data->noAutoLabeling; }
    CString GetAccName() const { return m_data ? m_data->name : CString(); }
    CString GetAccDescription() const { return m_data ? m_data->description : CString(); }
    CString GetAccShortcut() const { return m_data ? m_data->shortcut : CString(); }
    CString GetAccRelativeTabIndex() const { return m_data ? m_data->tabIndex : CString(); }
    bool HasRelativeTabIndex() const { return m_data && !m_data->tabIndex.IsEmpty(); }
    // The tab index as a number cut to 16 bits; 0 when empty.
    uint16_t GetAccRelativeTabIndexWORD() const;

    // Binary record inside the owner's: mode 2 keeps texts in UTF-16 and the
    // tab index, mode 1 reads one older form, mode 0 multibyte texts.
    void Serialize(CArchive& ar, int mode);
    // The document folder's attribute group (the texts stay valid until the
    // next call).
    void WriteXKS(wadr::CXKAccessAttribGroup* group);
    void ReadXKS(const wadr::CXKAccessAttribGroup* group);

    // Appends the run-time script; the texts are escaped as script string
    // literals.
    void GetScriptText(const CString* instanceName, CString& script, int scriptVersion) const;
    void DumpAccessibilityInfo(IAccessibilityMovieOutput* output, const CString& instanceName);
    void DumpMovieAccessibilityInfo(IAccessibilityMovieOutput* output);
    void DumpInfo(IAccessibilityMovieOutput* output, const CString& script, const CString& label);
    void AddScriptExporters(IMovieBuilder* builder);

    // The exporter factories of the script export subsystem (null until it
    // installs them).
    static inline ScriptExporterFactory* s_accessibilityExporterFactory = nullptr;
    static inline ScriptExporterFactory* s_tabOrderExporterFactory = nullptr;

    // A text as the inside of a double-quoted script string.
    static CString EscapeForScript(const CString& text);

protected:
    friend class CAccessibleInfoUndoItem;

    CPicObj* m_owner;
    std::unique_ptr<CAccessibleInfoData> m_data;
    bool m_playerWarningGiven = false;
    std::string m_xksTexts[3];
};
