// Stand-in for the component definition of a symbol (its parameters, its
// movies, its tooltip and icon, its class) in the stored form of the
// binary document, so that pages keep it as read and write it back. The
// component subsystem replaces this header's content; callers keep
// including it.
//
// The definition's parameter list is the component parameters' own
// (Components/UserProps.h): its binary record, and in the document folder
// its properties XML (property 27, read with escaped commas, not sorted).
// Icons are not kept: a record holding one is refused with the archive
// exception of cause 3 rather than misread.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Components/UserProps.h"
#include "mivrel/String.h"

class CArchive;
class CDocumentModel;
class CSketchDoc;
namespace wadr {
class CXKSFile;
class CXKItemPropsAtts;
class IXKSHandler;
}
namespace xqelt {
class QELTError;
}

// Cuts what follows the first "</componentPackage>" of a definition's
// description when more than two characters follow it (a line break stays).
void CleanupComponentPropertiesXML(CString& xml);

// A file name of the document's binary folder as this program makes them:
// one name, no folders.
bool IsPlainBinName(const CString& name);

// An embedded or external movie: schema u8; from schema 1 the file name
// (multibyte below 3, UTF-16 from 3), the byte count u32 and the bytes;
// from schema 2 a reserved i32.
class CSmartClipMovie
{
public:
    void Serialize(CArchive& ar);
    bool operator==(const CSmartClipMovie& other) const
    {
        return m_fileName == other.m_fileName && m_bytes == other.m_bytes;
    }

    // Embedded bytes, or an external file that exists.
    bool SwfExists() const;
    // The bytes as a binary file of the document, under the movie's bin
    // name (made on the first write and kept); `name` receives a new UTF-8
    // copy of it (delete[]). False without bytes or when the write fails.
    bool WriteXKSInternalClip(wadr::CXKSFile* file, char*& name);
    bool ReadXKSInternalClip(wadr::CXKSFile* file, const char* name);
    // The external file name: `name` null or a new UTF-8 copy (delete[]).
    bool WriteXKSExternalClip(char*& name) const;
    bool ReadXKSExternalClip(const char* name);

    // The movie comes from a component package that is loaded later.
    void SetDeferredSwcLoad(const CString& path) { m_deferredSwcPath = path; }

    CString m_fileName;
    std::vector<uint8_t> m_bytes;
    CString m_deferredSwcPath;
    // The name of the bytes' file in a document folder; not copied.
    CString m_binName;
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
    // Every field the same; the parameter lists equal with their flags, their
    // identifiers aside (the document folder does not keep them).
    bool operator==(const CPropertySymbol& other) const;

    // The symbol counts as a component: parameters, definition XML, shown
    // as a component, or a custom UI or live preview movie that exists.
    bool IsSmart() const;
    // A custom icon bitmap with the icon ID 0; the stand-in keeps no icon.
    bool HasCustomIcon() const { return false; }
    int GetEditFrame() const { return m_editFrame; }

    // What a document must publish for to use the component: a player by
    // name (empty: none named), a least player version (0: any) and a
    // script version (3; 1 or 2; 0: any).
    const CString& GetMinPlayerVersionName() const { return m_minPlayerVersionName; }
    int GetMinPlayerVersion() const { return m_minPlayerVersion; }
    int GetMinActionScriptVersion() const { return m_minActionScriptVersion; }
    void SetMinPlayerVersionName(const CString& name) { m_minPlayerVersionName = name; }
    void SetMinPlayerVersion(int version) { m_minPlayerVersion = version; }
    void SetMinActionScriptVersion(int version) { m_minActionScriptVersion = version; }

    bool IsVisibleAsComponent() const { return m_visibleAsComponent != 0; }
    void SetVisibleAsComponent(bool visible) { m_visibleAsComponent = visible ? 1 : 0; }
    const CString& GetActionScriptClass() const { return m_actionScriptClass; }
    void SetActionScriptClass(const CString& name) { m_actionScriptClass = name; }
    const CString& GetComponentToolTip() const { return m_componentToolTip; }
    void SetComponentToolTip(const CString& text) { m_componentToolTip = text; }
    // One of the 36 built-in icons (0: none or the custom one); an id out of
    // range reads, and then stays, 0.
    int GetCustomIconID()
    {
        if (static_cast<uint32_t>(m_customIconID) > 35)
            m_customIconID = 0;
        return m_customIconID;
    }
    int GetCustomIconID() const { return static_cast<uint32_t>(m_customIconID) > 35 ? 0 : m_customIconID; }
    void SetCustomIconID(int id) { m_customIconID = static_cast<uint32_t>(id) > 35 ? 0 : id; }
    const CString& GetCustomIconPath() const { return m_customIconPath; }
    void SetCustomIconPath(const CString& path) { m_customIconPath = path; }
    void SetEditFrame(int frame) { m_editFrame = frame; }

    // The attributes of the symbol item in a document folder. The texts put
    // into the record are new UTF-8 copies that FreeXKSPropertyItem frees.
    void WriteXKSPropertyItem(wadr::CXKItemPropsAtts& atts, wadr::CXKSFile* file);
    static void FreeXKSPropertyItem(wadr::CXKItemPropsAtts& atts);
    void ReadXKSPropertyItem(const wadr::CXKItemPropsAtts& atts, wadr::CXKSFile* file);
    // The child elements: parameters (27), tasks (38), definition XML (49).
    // Null, or the record of the last writer call; an error (level 3)
    // abandons the rest.
    xqelt::QELTError* WriteXKSChildElements(wadr::IXKSHandler* handler, wadr::CXKSFile* file);
    // What the document reader collected from the child elements; false when
    // the parameter XML could not be read (the list stays empty).
    bool ReadXKSChildElements(wadr::CXKSFile* file, const std::vector<std::pair<CString, CString>>& tasks,
                              const std::string& parametersXML, const std::string& definitionXML,
                              const CString& iconAssetName);
    // The binary files of the definition in a document folder: queued for
    // deletion at the next save (or withdrawn), and checked for read-only.
    void DeleteXKSComponentAssetsOnNextSave(signed char flag, CDocumentModel* doc) const;
    void CanWriteModifiedItemToXKS(const char16_t* folder, std::vector<CString>* readOnlyFiles) const;

    int32_t m_visibleAsComponent = 0;
    CString m_componentToolTip;
    int32_t m_customIconID = 0;
    // The PNG file of a custom icon (with the icon ID 0), or empty; not yet
    // kept in documents.
    CString m_customIconPath;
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
    // Written with the definition; true after any read.
    bool m_persistLinkedLivePreview = true;
    // The icon's binary file in a document folder.
    CString m_iconAssetName;
};
