// The component definition a library symbol can carry: its parameters and
// their definition XML, its class, tool tip and icon, its four movies, the
// player and script versions it needs and its edit frame. Symbol pages hold
// one; compiled clip items are one.
//
// The definition's parameter list is the component parameters' own
// (Components/UserProps.h): its binary record, and in the document folder
// its properties XML (property 27, read with escaped commas, not sorted).
// Both keep the custom icon's bitmap: the binary record in its icon items,
// the document folder as the icon element with its palette and a pixel file
// in the binary folder.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Components/SmartClipMovie.h"
#include "Components/UserProps.h"
#include "mivrel/String.h"

class CArchive;
class CDocumentModel;
class CDocumentPage;
class CLibraryItem;
class CMediaBits;
class CSketchDoc;
class CSwfPage;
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

// The definition record: schema u8; visible i32; tooltip; icon id i32;
// parameters locked i32; display option i32; class name; three movies;
// from schema 1 the auxiliary text and the parameter list; from 2 the
// properties text; from 4 the tasks; from 5 the icon flag (and the icon
// bitmap's item and pixel records); from
// 6 a reserved i32; from 7 the edit frame, minimum player name and
// version, minimum script version; from 8 the linked live-preview movie.
// The script compiler's part in component definitions. The compiler lives
// above the object tree and installs itself here; without one, class
// descriptions and linked live previews are not made.
class IComponentCompiler
{
public:
    virtual ~IComponentCompiler() = default;
    // The document's description of the class (UTF-8 definition XML);
    // false when the document has no compiler.
    virtual bool GenerateClassXML(CSketchDoc* doc, const CString& className, std::string& xml) = 0;
    // The live-preview movie the compiler links from a component movie;
    // false when the document has no compiler.
    virtual bool LinkLivePreviewFromSwf(CSketchDoc* doc, const uint8_t* swf, size_t length,
                                        std::vector<uint8_t>& linked) = 0;
};
// Null uninstalls; the compiler is not owned.
void SetComponentCompiler(IComponentCompiler* compiler);
IComponentCompiler* GetComponentCompiler();

// Reads a PNG (the file at `path`, or the `length` bytes at `data` when data
// is not null) into `bits`; installed by the image import, which stands
// above the definition.
using ComponentIconImporter = bool (*)(CMediaBits* bits, const CString& path, const unsigned char* data,
                                       size_t length);

class CPropertySymbol
{
public:
    // The largest custom icon file read.
    static constexpr uint32_t kMaxCustomIconBytes = 1u << 20;
    static ComponentIconImporter s_iconImporter;

    explicit CPropertySymbol(CLibraryItem* item = nullptr);
    // Copies every stored field (the copy constructor through operator=).
    // The icon bitmap is copied into a bitmap of this definition's own, whose
    // pixel file in a document folder is its own too; the library item and
    // the movies' pages stay this definition's own (none for a new copy).
    CPropertySymbol(const CPropertySymbol& other);
    CPropertySymbol& operator=(const CPropertySymbol& other);
    virtual ~CPropertySymbol();

    // The item carrying the definition, and the pages its movies belong to.
    void SetLibraryItem(CLibraryItem* item, CDocumentPage* page, CSwfPage* swfPage);
    CLibraryItem* GetLibraryItem() const { return m_libraryItem; }

    virtual bool IsPropertyDocumentPage() const { return false; }
    virtual bool IsPropertySwfPage() const { return false; }
    // The script version of the carrying item: the document's for a symbol.
    virtual int GetActionScriptVersion() const;
    // The movies are to be unpacked from the package at `path` later.
    virtual void SetDeferredSwcLoadAS3(const CString& path);
    virtual bool ProcessDeferredSwcLoadAS3() { return false; }
    // A symbol page makes the definition XML again from its class.
    virtual bool ReloadClassPropertiesAS3();

    void Serialize(CArchive& ar);
    // Every field the same; the parameter lists equal with their flags, their
    // identifiers aside (the document folder does not keep them).
    bool operator==(const CPropertySymbol& other) const;

    // The symbol counts as a component: parameters, definition XML, shown
    // as a component, or a custom UI or live preview movie that exists
    // (which runs a pending package load).
    bool IsSmart() const;

    // ----- Parameters ----------------------------------------------------
    // The parameter list, read again from the definition XML first when it
    // changed since the last read (sorted, commas not escaped).
    CUserProps& GetUserProps();
    // Stores the definition XML; the list is read from it when next needed.
    void SetXMLProps(const std::string& xml);
    const CString& GetXMLProps() const { return m_xmlProps; }
    bool XMLPropsChanged() const { return m_xmlPropsChanged; }
    // With no XML or `force`: empties the XML and asks the class for it
    // again (script version 3 and a class needed); always true.
    bool ReloadUserProps(bool force);

    // ----- The icon ------------------------------------------------------
    // A custom icon bitmap with the icon ID 0.
    bool HasCustomIcon() const { return GetCustomIconID() == 0 && m_customIconBits != nullptr; }
    CMediaBits* GetCustomIconBits() const { return m_customIconBits; }
    // Takes the bitmap over (one use taken), releasing and deleting the one
    // before. Null removes the icon: its pixel file in a document folder is
    // deleted by the next save.
    void SetCustomIconBits(CMediaBits* bits);
    // A new bitmap with the pixels, colours and frame of `from` (one that
    // holds pixels), or null.
    static CMediaBits* CopyIconBits(const CMediaBits* from);
    // Forgets the bitmap and the path; the icon ID becomes 0.
    void ResetIcon();
    // Reads the icon path's file again; false without one.
    bool UpdateCustomIcon();
    // Reads a PNG into the icon bitmap (made on first use): the file at
    // `path` when `data` is null (a regular file of at most 1 MiB), else
    // the `length` bytes at `data`. False when it does not decode; the
    // bitmap then stays, without an image.
    bool LoadCustomIconFromFile(const CString& path, const unsigned char* data, unsigned length);

    // ----- Live preview --------------------------------------------------
    // Links the live preview through the document's compiler from the live
    // preview's bytes, its file (a regular SWF file of at most 64 MiB), or
    // the compiled clip's bytes; the linked movie is written with the
    // definition unless it came from the file. False (the linked movie as
    // it was) without a source or a compiler, or when linking fails.
    bool CreateBriselLivePreview(CSketchDoc* doc);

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
    // The child elements: parameters (27), tasks (38), definition XML (49),
    // the icon bitmap (48, its palette 7, its pixels a binary file named by
    // the icon asset name, made on the first save).
    // Null, or the record of the last writer call; an error (level 3)
    // abandons the rest.
    xqelt::QELTError* WriteXKSChildElements(wadr::IXKSHandler* handler, wadr::CXKSFile* file);
    // What the document reader collected from the child elements; false when
    // the parameter XML could not be read (the list stays empty). A given
    // icon bitmap (new, without uses) is taken over.
    bool ReadXKSChildElements(wadr::CXKSFile* file, const std::vector<std::pair<CString, CString>>& tasks,
                              const std::string& parametersXML, const std::string& definitionXML,
                              CMediaBits* iconBits, const CString& iconAssetName);
    // The binary files of the definition in a document folder: queued for
    // deletion at the next save (or withdrawn), and checked for read-only.
    void DeleteXKSComponentAssetsOnNextSave(signed char flag, CDocumentModel* doc) const;
    void CanWriteModifiedItemToXKS(const char16_t* folder, std::vector<CString>* readOnlyFiles) const;

    CLibraryItem* m_libraryItem = nullptr;
    int32_t m_visibleAsComponent = 0;
    CString m_componentToolTip;
    int32_t m_customIconID = 0;
    // The PNG file of a custom icon (with the icon ID 0), or empty, and its
    // bitmap (owned, one use taken), kept by both stored forms.
    CString m_customIconPath;
    CMediaBits* m_customIconBits = nullptr;
    int32_t m_parametersLocked = 1;
    int32_t m_displayOption = 0;
    CString m_actionScriptClass;
    CSmartClipMovie m_compiledClipMovie;
    CSmartClipMovie m_livePreviewMovie;
    CSmartClipMovie m_customUIMovie;
    CString m_auxiliaryText;
    CUserProps m_userProps;
    CString m_xmlProps;
    // The XML changed since the list was last read from it.
    bool m_xmlPropsChanged = false;
    std::vector<std::pair<CString, CString>> m_tasks;
    int32_t m_editFrame = 1;
    CString m_minPlayerVersionName;
    int32_t m_minPlayerVersion = 0;
    int32_t m_minActionScriptVersion = 0;
    CSmartClipMovie m_linkedLivePreviewMovie;
    // Written with the definition; true after any read.
    bool m_persistLinkedLivePreview = true;
    // The icon's binary file in a document folder.
    CString m_iconAssetName;
    void ReleaseIconBits();
    // Queues the icon's file for deletion and forgets its name.
    void ForgetIconFile();
    // The package whose movies load later, and whether that load was done.
    CString m_deferredSwcPath;
    bool m_deferredSwcDone = true;
};
