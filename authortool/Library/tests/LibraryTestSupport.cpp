/*
 * Builds a working document with a library controller for the tests, and converts binary records
 * to and from readable text. Items and folders are created here, owned by the fixture and entered
 * in the controller, which keeps plain pointers to them. Begin opens a step in the global
 * CUndoTransaction::theUndo and End files it with the document's history, where Undo, Redo and the
 * counts find it. Teardown therefore drops the history and detaches the controller before the
 * items are freed. ExpectIndexed compares the controller's list, its look-ups and its cache with
 * the items a test expects.
 */
#include "LibraryTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "Library/LibraryDocumentState.h"
#include "AppFramework/DocumentBase.h"
#include "AppFramework/SketchDocHistory.h"
#include "Library/LibraryTransaction.h"
#include "mivrel/Archive.h"
#include "mivrel/File.h"
#include "AppFramework/SketchDocModel.h"

void TestItem::SetLibraryItemName(const CString& name)
{
    // The cache comes first: the call passes only the new name, so the old one has to be still in
    // m_name for the entry to be found. Without a controller, just the name and date change.
    if (CLibraryController* controller = GetLibraryController(GetDocModel()))
        controller->RenameInCache(this, name);
    m_name = name;
    m_modified = CTime(int64_t(999999));
}

// The reference doc binds to what m_heldDoc holds, which works because m_heldDoc is declared, and
// so initialised, first.
LibraryDoc::LibraryDoc() : m_heldDoc(MakeHeldDocument()), doc(*m_heldDoc)
{
    // A new document, with its scene: library steps are filed with the
    // scene's history and undone through the document, as in the program.
    EXPECT_TRUE(DocumentOf(doc).OnNewDocument());
    controller.SetDocument(ModelOf(&doc));
}

LibraryDoc::~LibraryDoc()
{
    // A step left open by a test is filed first, so that DropHistory deletes it with the others.
    if (CUndoTransaction::theUndo)
        End();
    // Steps can refer to library items, so they go while the items still exist.
    DropHistory();
    CLibraryDocumentState* state = GetLibraryDocumentState(ModelOf(&doc));
    // The document state holds pointers to things that owned is about to free, so they are cleared
    // beforehand; the state itself is forgotten last.
    state->awaitingDestruction.clear();
    state->controller = nullptr;
    owned.clear();
    ForgetLibraryDocument(ModelOf(&doc));
}

TestItem* LibraryDoc::AddItem(const char* name, CLibraryItem* parent, bool symbolPage)
{
    auto* item = new TestItem(CString(name), symbolPage);
    owned.emplace_back(item);
    item->SetDocument(ModelOf(&doc));
    // Document and parent are set before Add, so the controller meets the item in its final place.
    // A null parent means the root.
    item->SetParentIDDirect(parent ? parent->GetID() : kNoParentID);
    controller.Add(item);
    return item;
}

CLibraryFolder* LibraryDoc::AddFolder(const char* name, CLibraryItem* parent)
{
    auto* folder = new CLibraryFolder(CString(name));
    owned.emplace_back(folder);
    folder->SetDocument(ModelOf(&doc));
    folder->SetParentIDDirect(parent ? parent->GetID() : kNoParentID);
    // Folders are also listed in the document's state, in addition to the controller's list.
    GetLibraryDocumentState(ModelOf(&doc))->folders.push_back(folder);
    controller.Add(folder);
    return folder;
}

void LibraryDoc::Begin()
{
    // Only one step can be open at a time. A failed assertion leaves just this function, and the
    // test goes on.
    ASSERT_EQ(CUndoTransaction::theUndo, nullptr);
    auto* transaction = new CUndoTransaction(HistoryOf(doc).GetUndoContext());
    transaction->m_doc = &doc;
    CUndoTransaction::theUndo = transaction;
}

void LibraryDoc::End()
{
    CUndoTransaction* transaction = CUndoTransaction::theUndo;
    ASSERT_NE(transaction, nullptr);
    // Cleared before filing, so that no step counts as open while this one is being filed.
    CUndoTransaction::theUndo = nullptr;
    FileLibraryTransaction(ModelOf(&doc), transaction);
}

void LibraryDoc::Undo()
{
    ASSERT_NE(HistoryOf(doc).GetCurrentUndo(), nullptr);
    HistoryOf(doc).Undo();
}

void LibraryDoc::Redo()
{
    ASSERT_NE(HistoryOf(doc).GetCurrentRedo(), nullptr);
    HistoryOf(doc).Redo();
}

int LibraryDoc::UndoCount() const
{
    int count = 0;
    // Steps form a chain from the newest to the oldest; the redo chain below uses the same link.
    for (CUndoTransaction* t = HistoryOf(doc).GetCurrentUndo(); t; t = t->m_older)
        ++count;
    return count;
}

int LibraryDoc::RedoCount() const
{
    int count = 0;
    for (CUndoTransaction* t = HistoryOf(doc).GetCurrentRedo(); t; t = t->m_older)
        ++count;
    return count;
}

void LibraryDoc::DropHistory()
{
    CUndoTransaction* undo = HistoryOf(doc).GetCurrentUndo();
    DeleteTransactions(undo, 0);
    // The deletion works on a local copy of the head, so the result is written back; otherwise the
    // history would still point at deleted steps.
    HistoryOf(doc).SetCurrentUndo(undo);
    CUndoTransaction* redo = HistoryOf(doc).GetCurrentRedo();
    DeleteTransactions(redo, 0);
    HistoryOf(doc).SetCurrentRedo(redo);
}

std::string LibraryDoc::PathOf(const CLibraryItem* item) const
{
    CString path;
    controller.GetItems().GetPath(item, path, 0);
    return Utf8(path);
}

namespace {

// Find hands over the candidates stored under one name. This accepts one particular item, so the
// check works even when several items share a name.
class FirstOf : public CLibraryController::LibraryItemQualifier
{
public:
    explicit FirstOf(CLibraryItem* wanted) : m_wanted(wanted) {}
    CLibraryItem* qualify(std::vector<CLibraryItem*>::const_iterator first,
        std::vector<CLibraryItem*>::const_iterator last) override
    {
        for (; first != last; ++first) {
            if (*first == m_wanted)
                return *first;
        }
        return nullptr;
    }

private:
    CLibraryItem* m_wanted;
};

}  // namespace

void LibraryDoc::ExpectIndexed(const std::vector<CLibraryItem*>& listed) const
{
    EXPECT_EQ(controller.GetItems().size(), listed.size());
    for (CLibraryItem* item : listed) {
        CString name;
        item->GetNameForLibrary(name);
        SCOPED_TRACE(Utf8(name));
        EXPECT_TRUE(controller.GetItems().Contains(item));
        EXPECT_EQ(controller.FindByID(item->GetID()), item);
        CString path;
        EXPECT_TRUE(item->GetLibraryPath(path));
        EXPECT_EQ(controller.GetLibraryItemFromPath(path), item);
        CString key = name;
        // Cache keys are lower-cased names, so "Shape" is looked up as "shape".
        key.MakeLower();
        FirstOf qualifier(item);
        EXPECT_EQ(controller.Find(key, qualifier), item);
    }
    // The cache holds nothing beyond the listed items.
    size_t cached = 0;
    // Summing the entries of all keys reveals a leftover under an old name, which the look-ups
    // above would not notice.
    for (const auto& entry : controller.GetCache())
        cached += entry.second.size();
    EXPECT_EQ(cached, listed.size());
}

std::string Hex(const std::vector<uint8_t>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        // The high half of the byte comes first: 0x1f gives "1f".
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::vector<uint8_t> Bytes(const std::string& hex)
{
    std::vector<uint8_t> out;
    // Holds the first digit of a pair, or -1 when none is waiting. "0a" stores 0, then gives 0 <<
    // 4 | 10, which is 10.
    int high = -1;
    for (char c : hex) {
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            continue;
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<uint8_t>(high << 4 | v));
            high = -1;
        }
    }
    return out;
}

std::string Utf8(const CString& text)
{
    return text.ToUtf8();
}

std::vector<uint8_t> StoreThrough(CSketchDoc* doc, const std::function<void(CArchive&)>& write)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        // Set before the callback runs, so that code reached through the archive can find the
        // document.
        ar.m_pDocument = doc ? &DocumentOf(*doc) : nullptr;
        write(ar);
        ar.Close();
    }
    const size_t length = static_cast<size_t>(file.GetLength());
    uint8_t* data = file.Detach();
    std::vector<uint8_t> bytes(data, data + length);
    std::free(data);
    return bytes;
}

void LoadThrough(CSketchDoc* doc, std::vector<uint8_t> bytes, const std::function<void(CArchive&)>& read)
{
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    ar.m_pDocument = doc ? &DocumentOf(*doc) : nullptr;
    read(ar);
}
