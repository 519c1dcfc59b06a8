// CSwfPage: the library item of a compiled clip, an already compiled movie
// kept in the library instead of an editable timeline. It is a media item
// (name, modification date), a component definition (parameters, class
// name, the preview and interface movies) and the root of its package item
// tree. Its stage instances (CPicSwf) are owned by their frames; the item
// only lists them.
//
// An item made by the component import holds only the path of its component
// package until something needs the package (bounds, a new instance,
// storing): then the deferred package load asks the script compiler for the
// component's catalog and live-preview movie. Every other item is complete
// from the start.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ObjectStore/MediaElem.h"
#include "ObjectStore/SwcItem.h"
#include "Components/ComponentDefinition.h"
#include "playerengine/Geometry.h"

class CDocumentPage;
class CLibraryItem;
class CPicObj;
class CPicSwf;
class CDocumentModel;
class CSketchDoc;
class CSwc;
namespace wadr {
class CXKItemPropsAtts;
class CXKSDOMMediaItem;
class CXKSFile;
class IXKSHandler;
}  // namespace wadr

// The record schemas of a compiled clip item by document version: nothing
// is stored for version 6, 7 stores schema 3, 8 schema 4, 9 and later 5.
namespace ksaschemas {
inline constexpr KsaSchemaVersion kSwfPage[] = {{0, 6}, {1, 7}, {2, 7}, {3, 7}, {4, 8}, {5, 9}};
inline constexpr uint8_t kSwfPageUnicode = 5;
}  // namespace ksaschemas

// The script compiler's part in the deferred package load. The compiler
// lives above the object tree and installs itself here; without one a
// pending load fails.
class ISwfPageCompiler
{
public:
    virtual ~ISwfPageCompiler() = default;
    // Links the live preview of the class `className` from the package
    // record with the hash `hash` of the document's cache: the package's
    // catalog text (UTF-8) and the live-preview movie. False when the
    // document has no compiler.
    virtual bool LinkLivePreviewForClassFromSwc(CSketchDoc* doc, const CString& hash, const CString& className,
                                                std::string& catalog, std::vector<uint8_t>& livePreview) = 0;
};
// Null uninstalls; the compiler is not owned.
void SetSwfPageCompiler(ISwfPageCompiler* compiler);
ISwfPageCompiler* GetSwfPageCompiler();

class CSwfPage : public CMediaElem, public CPropertySymbol, public CSwcItem
{
    DECLARE_SERIAL(CSwfPage)
public:
    // Empty movie rectangle, versions 0, processed.
    CSwfPage();
    ~CSwfPage() override;

    void Accept(ksadocmodel::IVisitor& visitor) override;
    void Accept(ksadocmodel::IConstVisitor& visitor) const override;
    CSwfPage* GetCSwfPagePtr() override { return this; }
    using IAcceptVisitor::GetCSwfPagePtr;

    // ----- Fixed answers -----------------------------------------------------
    bool IsMediaSwfPage() const override { return true; }
    bool IsPropertySwfPage() const override { return true; }
    bool AllowASExport() override { return true; }
    bool Loaded() const override { return true; }
    void GetSourceFilePath(CString& path) const override { path = CString(); }
    bool GetSerializeWarning(int version, CStringArray& warnings) override { return false; }
    void FreeContents() override {}
    void SerializeContent(CArchive& ar) override {}
    int GetActionScriptVersion() const override { return m_actionScriptVersion; }

    // ----- The library's questions -------------------------------------------
    // "Compiled Clip" (untranslated) or its localised text.
    void GetKindForLibrary(CString& kind, bool untranslated) override;
    // A component's custom icon id plus 16, else 13.
    int GetBitmapIndexForLibrary() override;
    bool HasProperties() override { return true; }
    bool IsPlayable() override { return false; }
    bool IsUpdatable() override { return false; }
    bool IsEditable() override { return false; }
    bool IsDuplicatable() override { return false; }
    bool NeedsUpdating() override { return false; }
    bool IsPreviewable() override { return true; }
    // The media item's read-only files, then the component definition's.
    void CanWriteModifiedItemToXKS(const unsigned short* documentFolder, std::vector<CString>* readOnlyFiles) override;
    // The library item's delete; the item also stops using its package record.
    void Delete() override;

    // ----- The movie ---------------------------------------------------------
    void SetMovieRect(const SRECT& rect) { m_movieRect = rect; }
    const SRECT& GetMovieRect() const { return m_movieRect; }
    void GetRootSymbolID(CString& out) const { out = m_rootSymbolId; }
    const CString& GetRootSymbolID() const { return m_rootSymbolId; }
    // Also renames the root package item.
    void SetRootSymbolID(const CString& id);
    // Runs the deferred package load; then adds the movie rectangle to
    // `bounds` (an empty rectangle adds nothing).
    void GetBounds(SRECT* bounds);
    void SetActionScriptVersion(int version) { m_actionScriptVersion = version; }
    int GetMinimumPlayerVersion() const { return m_minimumPlayerVersion; }
    void SetMinimumPlayerVersion(int version) { m_minimumPlayerVersion = version; }
    const std::vector<CString>& GetClassDefinitions() const { return m_classDefinitions; }
    // The symbol a conversion made the item from; never stored.
    CDocumentPage* GetSourceSymbol() const { return m_sourceSymbol; }
    void SetSourceSymbol(CDocumentPage* symbol) { m_sourceSymbol = symbol; }
    CSwcItem& GetRootSwcItem() { return *this; }
    const CSwcItem& GetRootSwcItem() const { return *this; }

    // ----- The deferred package load ---------------------------------------
    // SetDeferredSwcLoadAS3 (the definition's) names the package to load on
    // first need.
    // Loads a pending package: links the component's live preview through
    // the script compiler, reads its catalog and binds the item to the
    // document's package record. True when nothing is pending or the load
    // succeeded; raises the integer exception 0 when the compiler, the
    // package cache, the package record or the catalog is missing.
    bool ProcessDeferredSwcLoadAS3() override;
    bool IsSwcProcessed() const { return m_deferredSwcDone; }
    // Parses the catalog text (the definition's XML property text): the
    // modification time, the movie bounds and the class definitions.
    // False when the text is not well-formed XML (nothing is taken then).
    bool InitFromAS3XML();

    // ----- The binary record -------------------------------------------------
    // After the media item's and the definition's records: schema, root
    // symbol id, movie rectangle (xmax, xmin, ymax, ymin), package item tree,
    // versions, and the package record or its hash. A schema above 5 raises
    // the archive exception of cause 3.
    void Serialize(CArchive& ar) override;
    // Stored only for save-as versions 7 and later.
    bool AllowSerialize(CArchive& ar) override;
    // Texts by the schema rule (UTF-16 from schema 5).
    static void SerializeCString(CArchive& ar, int schema, CString& text);

    // ----- The document folder ----------------------------------------------
    // One compiled clip element with the item's persistent data, the
    // definition's child elements, the package item tree and, when the
    // document's cache holds it, the package record. Raises the integer
    // exception 1 when the tree or the record fails.
    bool WriteXKS(wadr::IXKSHandler* handler, wadr::CXKSFile* file) override;
    // The element's values as the reader hands them over (texts UTF-8, null
    // as empty); the item counts as processed.
    virtual bool ReadXKS(wadr::CXKSFile* file, const wadr::CXKSDOMMediaItem& mediaItem,
                         const wadr::CXKItemPropsAtts& propsAtts, const char* rootSymbolId, int xmin, int ymin,
                         int xmax, int ymax, int minimumPlayerVersion, int actionScriptVersion,
                         const char* swcKey);
    // When the element ends: binds the item to the package record read with
    // it (entered into the document's cache) or, without one, to its hash.
    bool ReadXKS2(std::unique_ptr<CSwc> swc, CDocumentModel* doc);
    // The href of the element's file: the library path with ".xml" unless
    // it ends in "xml".
    CString GetXKSHref() const;

    static const KsaSchemaTable verArray;
    static constexpr uint8_t m_UnicodeKSAVersion = ksaschemas::kSwfPageUnicode;

    // Instances
    // A new instance bound to this item (after the deferred package load);
    // null when the load fails.
    CPicObj* MakePicObj() override;
    CPicSwf* MakeInstance();
    void AttachInstance(CPicSwf* instance);
    void RemoveInstance(CPicSwf* instance);
    const std::vector<CPicSwf*>& GetInstances() const { return m_instances; }
    // Attached instances on a page that is neither temporary nor in the trash.
    int GetUsageForLibrary() const override;
    // Moves the instances to another compiled clip item.
    void ReplaceInstances(CLibraryItem* other) override;
    void DeleteInstances(bool undoable) override;

protected:
    // Whether the document's cache holds this item's package record and is
    // not rebuilding its users (then the record is written with the item);
    // while it rebuilds, the item registers itself as a user instead.
    bool EmbedSwcRecord();

    CString m_rootSymbolId;
    SRECT m_movieRect;
    int32_t m_actionScriptVersion = 0;
    int32_t m_minimumPlayerVersion = 0;
    std::vector<CString> m_classDefinitions;
    std::vector<CPicSwf*> m_instances;
    CDocumentPage* m_sourceSymbol = nullptr;
    // Whether a script package was linked.
    bool m_as3SwcLinked = false;
};

// The compiled clip item of `doc` with the media number `number` that is not
// in the trash, or null. Takes no reference: callers that keep it AddRef.
CSwfPage* FindSwfPage(CDocumentModel* doc, int number);
