// A drawing document with a library controller for the library tests: plain
// named items (symbol-like pages when asked), folders, steps undone and redone
// through the document's own history, and byte helpers for binary records.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Library/LibraryController.h"
#include "Library/LibraryFolder.h"
#include "Library/LibraryItem.h"
#include "History/Undo.h"
#include "ObjectStore/tests/HeldDocument.h"

class CArchive;
class CSketchDoc;

class TestItem : public CLibraryItem
{
public:
    explicit TestItem(const CString& name, bool symbolPage = false)
        : m_name(name), m_symbolPage(symbolPage)
    {
    }

    bool IsLibraryDocumentPage() const override { return m_symbolPage; }
    CTime GetModDateForLibrary() override { return m_modified; }
    void SetModDateForLibrary(const CTime& time) override { m_modified = time; }
    void GetNameForLibrary(CString& name) const override { name = m_name; }
    void GetKindForLibrary(CString& kind, bool) override { kind = u"Test"; }
    int GetBitmapIndexForLibrary() override { return 0; }
    int GetWantType() const override { return 2; }
    int GetUsageForLibrary() const override { return 0; }
    void GetUsageStringForLibrary(CString& usage) const override { usage = u"0"; }
    // Renames like the label setters do: the cache first, then the name;
    // a rename counts as a change of the modification date.
    void SetLibraryItemName(const CString& name) override;
    bool IsPlayable() override { return false; }
    bool IsEditable() override { return true; }
    bool IsUpdatable() override { return false; }
    bool IsDuplicatable() override { return m_symbolPage; }
    bool NeedsUpdating() override { return false; }
    bool HasProperties() override { return false; }
    bool IsPreviewable() override { return false; }
    bool AllowASExport() override { return m_allowAS; }
    void ReplaceInstances(CLibraryItem*) override {}
    void GetSourceFilePath(CString&) const override {}
    void Destroy() override { ++m_destroyed; }
    void DeleteInstances(bool all) override { m_deleteInstancesArgs.push_back(all); }
    void SaveUndo() override { SaveUndo(0); }
    using CLibraryItem::SaveUndo;

    CString m_name;
    bool m_symbolPage;
    bool m_allowAS = true;
    CTime m_modified{int64_t(1000)};
    int m_destroyed = 0;
    std::vector<bool> m_deleteInstancesArgs;
};

class LibraryDoc
{
public:
    LibraryDoc();
    ~LibraryDoc();

    // A new item adopted by the document (owned here).
    TestItem* AddItem(const char* name, CLibraryItem* parent = nullptr, bool symbolPage = false);
    CLibraryFolder* AddFolder(const char* name, CLibraryItem* parent = nullptr);

    void Begin();
    void End();
    void Undo();
    void Redo();
    int UndoCount() const;
    int RedoCount() const;
    void DropHistory();

    // The item's library path through the controller's list.
    std::string PathOf(const CLibraryItem* item) const;
    // Checks that the controller finds every listed item by identifier,
    // by path and by lower-cased name, and lists nothing else.
    void ExpectIndexed(const std::vector<CLibraryItem*>& listed) const;

private:
    // The document `doc` names (MakeHeldDocument, in LibraryTestSupport.cpp).
    HeldDocument m_heldDoc;

public:
    CSketchDoc& doc;
    CLibraryController controller;
    std::vector<std::unique_ptr<CLibraryItem>> owned;
};

// Lower-case hexadecimal bytes, without separators.
std::string Hex(const std::vector<uint8_t>& bytes);
// Bytes from hexadecimal text; blanks are skipped.
std::vector<uint8_t> Bytes(const std::string& hex);

std::string Utf8(const CString& text);

// The bytes `write` stores through an archive of the document (may be null).
std::vector<uint8_t> StoreThrough(CSketchDoc* doc, const std::function<void(CArchive&)>& write);
// Reads the bytes with `read` through an archive of the document.
void LoadThrough(CSketchDoc* doc, std::vector<uint8_t> bytes, const std::function<void(CArchive&)>& read);
