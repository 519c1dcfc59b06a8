// Font library items: a font a document embeds in its movies under a name
// of its own (a "font symbol"). Text styles name it as the item's name
// followed by "*". The item carries a whole text style, the embedding range
// ids and included characters, and two export flags. The document keeps its
// font items in a list of its own, newest first.
#pragma once

#include <cstdint>
#include <vector>

#include "History/Undo.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/KestoObject.h"
#include "ObjectStore/KsaVersion.h"
#include "ObjectStore/TextStyle.h"
#include "mivrel/String.h"
#include "mivrel/Time.h"

class CArchive;
class CDocumentModel;
class CSketchDoc;
namespace wadr {
class CKSReal;
class CXKSDOMItem;
class CXKSFile;
class IXKSHandler;
}  // namespace wadr

// The record schemas of a font item by document version; names are UTF-16
// from schema 2, the flags word exists from schema 3.
namespace ksaschemas {
inline constexpr KsaSchemaVersion kFontElem[] = {{1, 6}, {2, 7}, {3, 10}};
inline constexpr uint8_t kFontElemUnicode = 2;
}  // namespace ksaschemas

class CPicObj;

class CFontElem : public CKestoObject, public CLibraryItem
{
    DECLARE_SERIAL(CFontElem)
public:
    // Bits of the flags.
    enum : uint32_t {
        kIncludeVariants = 0x1,  // style variants are embedded too
        kDefineFont4 = 0x2,      // exported as a compact-font-format font
    };

    // Valid, unreferenced, no document, the user's default style, now.
    CFontElem();
    ~CFontElem() override;

    void Accept(ksadocmodel::IVisitor& visitor) override;
    void Accept(ksadocmodel::IConstVisitor& visitor) const override;
    bool IsFontElem() const override { return true; }
    CFontElem* GetCFontElemPtr() override { return this; }
    using IAcceptVisitor::GetCFontElemPtr;

    // ----- Document-wide look-ups (items in the trash are left out) -----
    // One trailing "*" dropped, case ignored.
    static CFontElem* FindFontElem(const CDocumentModel* doc, const CString& name);
    // Every item of a shared font name ("Body*", its "*" dropped, case
    // ignored) that is not deleted, in font list order; none for a name
    // without its "*".
    static std::vector<CFontElem*> FindSharedFontElems(const CDocumentModel* doc, const CString& name);
    // Only for a name ending in "*": the item of that name in the trash.
    static CFontElem* FindTrashedFontElem(const CDocumentModel* doc, const CString& name);
    // The names of the document's font items outside the trash, each with
    // "*" after it, in ascending order: the shared fonts of its menus. The
    // count.
    static int CollectSharedFontNames(const CDocumentModel* doc, std::vector<CString>& names);
    // The item for a style's font: the first classic item of the same font
    // key (or, for a font that is not installed, of the same missing font
    // name). Null when there is none.
    static CFontElem* FindFontElemForStyle(CDocumentModel* doc, const CTextStyle* style);
    // A shared font key: the item of its registered name; else the first
    // item whose style has the key.
    static CFontElem* MatchesFontElem(const CDocumentModel* doc, uint32_t key);
    // Merges the ranges (and takes the characters) of every item of the key
    // and format. Returns false.
    static bool MergeFontElemRangesForFont(const CDocumentModel* doc, uint32_t key, bool newFormat, CString& ranges,
                                           CString& characters);
    // Trash included.
    static bool AnyDF4(const CDocumentModel* doc);
    static void ClearDF4(CDocumentModel* doc);
    // Each character of the source once, in order of first appearance;
    // tab, line feed and carriage return left out; a lone high surrogate at
    // the end dropped. The target is emptied first.
    static void FilterEmbeddedCharacters(const CString& source, CString& target);
    // Every item (trash included) whose font is not installed marks the
    // document as using missing fonts and its font in the missing-font map.
    static void ScanFontSymbols(CDocumentModel* doc);

    // ----- The item ---------------------------------------------------
    // Binds the item to the document, gives it the document's next font id
    // (1 without a document) and puts it at the head of the font list.
    void Create(CDocumentModel* doc, bool update);
    void CreateQuietly(CDocumentModel* doc);
    // Unlinks the item from its document's font list.
    void Orphan();

    void SetTextStyle(const CTextStyle& style) { m_style = style; }
    void GetTextStyle(CTextStyle& style) const { style = m_style; }
    CTextStyle* GetTextStyle() { return &m_style; }
    const CTextStyle* GetTextStyle() const { return &m_style; }
    void SetDefineFont4Symbol(bool on);
    bool IsDefineFont4Symbol() const { return m_flags & kDefineFont4; }
    void SetIncludeVariants(bool on);
    uint32_t GetFlags() const { return m_flags; }

    const CString& GetEmbedRanges() const { return m_embedRanges; }
    const CString& GetIncludedCharacters() const { return m_includedChars; }
    void SetEmbedRanges(const CString& ranges) { m_embedRanges = ranges; }
    void SetIncludedCharacters(const CString& characters) { FilterEmbeddedCharacters(characters, m_includedChars); }
    // Merges the item's ranges into `ranges`; its characters (when it has
    // any) replace `characters`.
    void MergeEmbeddedInfoFromFontSymbol(CString& ranges, CString& characters) const;
    // Merges `ranges` into the item's; non-empty `characters` replace the
    // item's.
    void ApplyEmbeddedInfoToFontSymbol(const CString& ranges, const CString& characters);

    const CString& GetName() const { return m_name; }
    // Renames; the same name changes nothing.
    void SetLabel(const CString& name, bool update);
    const CString& GetFullPathName() const { return m_fullPath; }
    void SetFullPathName(const CString& path, bool rename);

    uint16_t GetFontID() const { return m_fontId; }
    void SetFontID(uint16_t id) { m_fontId = id; }
    void AddRef() { ++m_refCount; }
    uint32_t GetRefCount() const { return m_refCount; }
    bool IsDeleted() const { return m_deleted; }
    // Clear while the item is being read; text styles then pass it over.
    bool IsValid() const { return m_valid; }
    void SetValid(bool valid) { m_valid = valid; }
    CFontElem* GetNextFont() const { return m_next; }
    CFontElem* GetPrevFont() const { return m_prev; }
    void SetSketchDoc(CDocumentModel* doc);
    CSketchDoc* GetSketchDoc() const { return GetDocument(); }
    // Bit 2 (4) of the flags reports the item changed to the library.
    void Update(int flags);
    void BroadcastUsageChange();

    // ----- Document forms -----------------------------------------------
    // The binary record: schema, name, font id, modification time, text
    // style, library item record and (schema 3) the flags. Reading binds the
    // item to the archive's document and raises its next font id past the
    // item's; a schema above 3 raises the archive exception of cause 3.
    void Serialize(CArchive& ar) override;
    // One "DOMFontItem" element and the item's persistent data; false when
    // a writer error ended the writing.
    bool WriteXKS(wadr::IXKSHandler* handler, wadr::CXKSFile* file);
    // Fills an item just made for a "DOMFontItem" element; `characters` and
    // `ranges` may be null. Returns true.
    bool ReadXKS(const wadr::CXKSDOMItem& item, const char* font, bool bold, bool italic, bool smallText,
                 const wadr::CKSReal& size, unsigned fontId, unsigned modTime, bool includeVariants,
                 bool newFormat, const char* characters, const char* ranges, int smallTextSize);

    // ----- Library item -----------------------------------------------
    bool GetSerializeWarning(int version, CStringArray& warnings) override { return false; }
    bool IsLibraryFont() const override { return true; }
    bool AllowASExport() override { return true; }
    void SanitizeItemName(CString& name) override;
    CTime GetModDateForLibrary() override { return m_modTime; }
    void SetModDateForLibrary(const CTime& time) override { m_modTime = time; }
    void GetNameForLibrary(CString& name) const override { name = m_name; }
    void GetKindForLibrary(CString& kind, bool untranslated) override;
    int GetBitmapIndexForLibrary() override { return 10; }
    int GetWantType() const override { return 8; }
    int GetUsageForLibrary() const override { return 0; }
    void GetUsageStringForLibrary(CString& usage) const override { usage = u"0"; }
    void SetLibraryItemName(const CString& name) override { SetLabel(name, true); }
    bool IsPlayable() override { return false; }
    bool IsEditable() override { return false; }
    bool IsUpdatable() override { return false; }
    bool IsDuplicatable() override { return false; }
    bool NeedsUpdating() override { return false; }
    bool HasProperties() override { return true; }
    bool IsPreviewable() override { return false; }
    void ReplaceInstances(CLibraryItem*) override {}
    // A new placement (`CPicFont`) bound to this item.
    CPicObj* MakePicObj();
    void GetSourceFilePath(CString& path) const override { path = CString(); }
    // Marks the item deleted, unlinks it and deletes it.
    void Destroy() override;
    void DeleteInstances(bool) override {}
    // Moves the item to the trash; the fonts changed.
    void Delete() override;
    // Records the item's path, style and embedding settings in the open
    // transaction, then the library state.
    void SaveUndo() override;
    // The library state; for an addition (1) also the item's registered
    // name in the missing-font map (removed while the item is in the trash).
    void SaveUndo(int kind) override;

private:
    CFontElem* m_next = nullptr;
    CFontElem* m_prev = nullptr;
    uint16_t m_fontId = 0;
    uint32_t m_refCount = 0;
    CString m_name;
    CString m_fullPath;
    CTime m_modTime;
    bool m_deleted = false;
    CString m_embedRanges;
    CString m_includedChars;
    CTextStyle m_style;
    uint32_t m_flags = 0;
    bool m_valid = true;
    int m_undoId = 0;
    friend class CFontElemUndoItem;
};

// Restores a font item's library path, text style, embedding ranges,
// embedded characters and flags.
class CFontElemUndoItem : public CUndoItem
{
public:
    explicit CFontElemUndoItem(CFontElem* item);
    void Apply() override;

private:
    CFontElem* m_item;
    CString m_fullPath;
    CTextStyle m_style;
    CString m_embedRanges;
    CString m_includedChars;
    uint32_t m_flags;
};
