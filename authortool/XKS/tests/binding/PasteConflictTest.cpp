// Pastes between two documents whose libraries collide: the question asked
// once per paste and its three answers (keep, replace, duplicates into a
// folder), the document's preset answer, a dismissed question, pastes that
// would put a symbol inside itself, the folder merge, and a symbol brought
// up to date from the symbol it was made from.
#include "XKSBindingTestSupport.h"
#include "XKSBindingTestDoc.h"

#include "AppFramework/SketchDocViewWrapper.h"
#include "History/Undo.h"
#include "Library/LibraryController.h"
#include "Library/LibraryFolder.h"
#include "Library/LibraryItemRef.h"
#include "Library/LibraryItemSourceInfo.h"
#include "Library/LibraryUndo.h"
#include "Library/LinkageProps.h"
#include "ObjectStore/ClipContext.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/FontElem.h"
#include "ObjectStore/LibraryDocument.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObjVector.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicShapeObj.h"
#include "ObjectStore/PicSwf.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/SwfPage.h"
#include "Utility/CSMemFile.h"
#include "Utility/DialogHandler.h"
#include "Utility/MasterHandlers.h"
#include "XKSBinding/KestoXKSDocument.h"
#include "XKSBinding/XKSClipboardUtilities.h"
#include "XKS/tests/XKSTestSupport.h"
#include "XKS/tests/binding/XKSDocumentDump.h"
#include "mivrel/Archive.h"
#include "mivrel/File.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace xksbind {
namespace pastetest {
namespace {

// Answers the conflict question as told and counts the questions.
struct Answers : kestoprocore::ui::KestoDialogHandler
{
    // By default the question is confirmed with "keep". A test sets `mode` before it pastes to
    // choose another answer, or sets `confirmed` to 0 to stand for a question that was dismissed.
    int mode = CClipContext::kKeepExisting;
    int confirmed = 1;
    int asked = 0;
    int choices = 0;
    // For each of the three modes exactly one flag comes out true. The flags are written even when
    // `confirmed` is 0, so a caller can recognise a dismissed question by the return value alone
    // and must not act on the flags then.
    int DoResolveLibraryConflictAlert(bool& keep, bool& replace, bool& toFolder, bool, int, int count) override
    {
        ++asked;
        // Holds the count of the latest question only, while `asked` adds up over the life of the
        // handler. The document form of a paste offers 3 choices, the archive form 2.
        choices = count;
        keep = mode == CClipContext::kKeepExisting;
        replace = mode == CClipContext::kReplaceExisting;
        toFolder = mode == CClipContext::kDuplicateToFolder;
        return confirmed;
    }
};

// Keeps the texts of the message boxes.
struct Messages : kestoprocore::alerts::AlertHandler
{
    std::vector<std::string> texts;

protected:
    // Keeps the text in UTF-8, so that tests can compare it with plain literals, and returns 0 for
    // every box. The title and the flags are dropped.
    int ShowAlert(const std::u16string& text, const std::u16string&, unsigned) override
    {
        texts.push_back(CString(text.c_str()).ToUtf8());
        return 0;
    }
};

// Installs both for one test.
struct Handlers
{
    // Both handlers are declared before the saved pointers because members are constructed in
    // declaration order: they exist by the time the initializer list passes their addresses on.
    // Tests declare a Handlers before their documents, so it is destroyed after them and still
    // takes messages raised while a document is torn down.
    Answers answers;
    Messages messages;
    kestoprocore::ui::KestoDialogHandler* previousDialogs;
    kestoprocore::alerts::AlertHandler* previousAlerts;
    Handlers()
        : previousDialogs(kestoprocore::ui::InstallMasterKestoDialogHandler(&answers)),
          previousAlerts(kestoprocore::alerts::InstallMasterAlertHandler(&messages))
    {
    }
    // Puts back what was installed before, as the master pointers would otherwise point at
    // destroyed members. Instances that overlap have to end in the reverse order of their
    // creation, or an outdated handler is put back.
    ~Handlers()
    {
        kestoprocore::ui::InstallMasterKestoDialogHandler(previousDialogs);
        kestoprocore::alerts::InstallMasterAlertHandler(previousAlerts);
    }
};

// Gives a document its stage and returns the keyframe the tests paste onto. The rate is 24 in
// 16.16 fixed point (24 * 65536 = 1572864), and the paper is 550 by 400 pixels at 20 twips each,
// so 11000 by 8000. The tests call this before PasteOnto, which by default opens its transaction
// on the document's first page.
CPicFrame* Scene(CSketchDoc& doc)
{
    doc.SetFrameRate(static_cast<int32_t>(24 * 65536));
    doc.SetPaperBounds(SRECT{0, 550 * 20, 0, 400 * 20});
    return AddFrame(AddLayer(AddScene(&doc, u"Scene 1"), u"Layer 1", 0), 1);
}

// A symbol at the path whose only layer is named `marker`, holding a
// rectangle `width` twips wide, last changed at `modified`.
CDocumentPage* AddBox(CSketchDoc& doc, const char16_t* path, const char16_t* marker, int width, int64_t modified)
{
    CDocumentPage* box = xksdoc::MakeSymbol(&doc, CString(path), CDocumentPage::kMovieClip, nullptr);
    CPicLayer* layer = box->GetContent()->GetLayerFromIndex(0);
    layer->SetName(CString(marker), false);
    // The shape is drawn into the keyframe itself: the layer's first child is taken as a shape
    // here and as a frame in FirstFrameOf. The four edges form a closed loop, so a width of 2000
    // runs (0,0), (2000,0), (2000,500), (0,500) and back to (0,0).
    SetShape(static_cast<CPicShape*>(layer->GetFirstChild()), {Solid(0xFFFF0000)}, {},
             {{0, 0, width, 0, 1, 0, 0}, {width, 0, width, 500, 1, 0, 0}, {width, 500, 0, 500, 1, 0, 0},
              {0, 500, 0, 0, 1, 0, 0}});
    // Set after the edits to the page, so that the date the test asked for replaces whatever those
    // left.
    box->SetModDateForLibrary(CTime(modified));
    return box;
}

// Adds the instance behind the existing children, so stage order is the order of the calls, and
// tests that index the instances count on that. The tests do not delete the instance once it hangs
// on the frame.
CPicSymbol* Place(CPicFrame* frame, CDocumentPage* page)
{
    auto* instance = new CPicSymbol;
    instance->Attach(page);
    frame->AddChild(instance, CPicObj::kLast);
    return instance;
}

// The first keyframe of a symbol's first layer.
CPicFrame* FirstFrameOf(CDocumentPage* page)
{
    // Checks nothing: the page must have content, a layer and a keyframe, as the pages made by
    // AddBox do.
    return static_cast<CPicFrame*>(page->GetContent()->GetLayerFromIndex(0)->GetFirstChild());
}

// A null page or one without content or layer gives an empty string, so that a wrong paste shows
// up as a failed comparison and not as a crash.
std::string MarkerOf(CDocumentPage* page)
{
    CPicLayer* layer = page && page->GetContent() ? page->GetContent()->GetLayerFromIndex(0) : nullptr;
    return layer ? layer->GetName().ToUtf8() : std::string();
}

// Sorted, so that expected lists do not depend on the order in which the library hands out its
// items. They must be written in byte order, where a folder comes before its content: "Box",
// "Duplicate Items Folder", "Duplicate Items Folder/Box". A symbol that was moved to the trash
// folder is not in the list, as the symbol update test shows.
std::vector<std::string> LibraryPaths(CSketchDoc& doc)
{
    std::vector<CLibraryItem*> items;
    doc.BuildLibraryItemList(items, 1 | 2 | 4 | 8);
    std::vector<std::string> paths;
    for (CLibraryItem* item : items) {
        CString path;
        item->GetLibraryPath(path);
        paths.push_back(path.ToUtf8());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

using Bytes = std::vector<unsigned char>;

// Copies the direct children of the keyframe in stage order, which is also the order in which they
// are pasted.
Bytes CopyFrame(CSketchDoc& doc, CPicFrame* frame)
{
    TVectorOfPicObj objects;
    for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
        objects.AddFast(child);
    const char* data = nullptr;
    uint64_t length = 0;
    // The copy allocates the buffer and hands it over, so it is released with delete[] once its
    // bytes have been taken. A failed check does not end the function: if `data` and `length` are
    // still null and 0, the result is simply empty.
    EXPECT_TRUE(XKSClipboardUtilities::CopyObjectsToClipboard(&doc, objects, data, length));
    Bytes bytes(data, data + length);
    delete[] data;
    return bytes;
}

// Pastes onto the keyframe as one undoable edit (into `page` when given,
// the library items into `folder` otherwise).
bool PasteOnto(CSketchDoc& doc, CPicFrame* frame, const Bytes& bytes, CDocumentPage* page = nullptr,
               const TLibraryItemID& folder = kNoParentID)
{
    // The transaction belongs to the page being edited: the symbol's own page when pasting into a
    // symbol, the scene otherwise.
    CDocumentPage* scene = page ? page : doc.GetFirstPage();
    TransactionBlock block(scene);
    block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(103));
    TVectorOfPicObj objects;
    // Reading happens inside the open transaction, so the changes to the library and the new
    // children of the frame end up in the same step, and one Undo on the page takes the whole
    // paste back.
    const bool read =
        XKSClipboardUtilities::ReadObjectsFromClipboard(&doc, page, folder, bytes, objects, false);
    // Runs after a refused read too. If such a read left objects behind they would land on the
    // frame, and the tests that compare document dumps would notice.
    for (CPicObj* object : objects)
        frame->AddChild(object, CPicObj::kLast);
    // The transaction is closed on failure as well, so no test goes on with an open one.
    block.EndTransaction();
    return read;
}

// Document A holds "Box" with a rectangle ("rect"), B a "Box" of its own
// ("oval", changed at another time) with two instances on its stage.
struct TwoDocuments
{
    // The documents come first because the initializers below run in declaration order and use
    // them. The two symbols share their path but not their date, width or marker, which is what
    // makes a paste from one document to the other a conflict.
    TestDoc a;
    TestDoc b;
    CPicFrame* aFrame = Scene(a);
    CPicFrame* bFrame = Scene(b);
    CDocumentPage* aBox = AddBox(a, u"Box", u"rect", 2000, 1700000000);
    CDocumentPage* bBox = AddBox(b, u"Box", u"oval", 1000, 1600000000);

    TwoDocuments()
    {
        Place(aFrame, aBox);
        Place(bFrame, bBox);
        Place(bFrame, bBox);
        // Drops the history of the set-up, so that an Undo in a test reaches the paste and not the
        // building of the documents.
        a.FreeTransactions(0);
        b.FreeTransactions(0);
    }

    // Lists the pages in stage order and skips children that are not symbols. After a paste onto
    // B's frame, entries 0 and 1 are the instances B already had and entry 2 is the pasted one.
    std::vector<CDocumentPage*> BInstancePages() const
    {
        std::vector<CDocumentPage*> pages;
        for (CPicObj* child = bFrame->GetFirstChild(); child; child = child->GetNext())
            if (CPicSymbol* symbol = child->GetCPicSymbolPtr())
                pages.push_back(symbol->GetLibraryPage());
        return pages;
    }
};

// The transfer data of a symbol update, as the update writes them.
Bytes Transfer(CSketchDoc& doc, CDocumentPage* symbol)
{
    CSMemFile file;
    EXPECT_TRUE(XKSClipboardUtilities::WriteSymbolTransfer(&doc, symbol, file));
    // The buffer belongs to `file`, so its bytes are copied out before the file goes out of scope.
    const uint8_t* data = file.GetBuffer();
    return Bytes(data, data + file.GetLength());
}

// Takes the bytes by value because the memory file works on a buffer it may write to. The caller's
// data stay as they were and can be read again, as the tests that read the same transfer twice do.
// Items are filed at the top of the library.
bool ReadTransfer(CSketchDoc& doc, Bytes bytes)
{
    CMemFile file(bytes.data(), bytes.size());
    return XKSClipboardUtilities::ReadSymbolTransfer(file, &doc, kNoParentID);
}

// The archive form's pre-flight alone, into the document with an empty
// destination page as the update reads; the mode it settled.
struct ArchivePreFlight
{
    bool accepted = false;
    // The value -1 lies outside the conflict modes; PreFlight replaces it with the mode the
    // context ended up with, even when the paste was refused.
    int mode = -1;
};
ArchivePreFlight PreFlight(CSketchDoc& doc, Bytes bytes, bool preset)
{
    CMemFile file(bytes.data(), bytes.size());
    CArchive in(&file, CArchive::load, 4096);
    in.SetDocument(doc.GetArchiveDocument());
    CDocumentPage empty(&doc);
    CClipContext context(in, &empty);
    // The preset has to be in place before the pre-flight, since that is where the question would
    // be asked. Without a preset the installed handler answers it.
    if (preset)
        context.SetAnswer(CClipContext::kReplaceExisting);
    ArchivePreFlight result;
    result.accepted = context.PreFlightPaste(in);
    result.mode = context.GetConflictMode();
    // Only the opening part of the data has been read, so the archive is given up here with the
    // rest unread.
    in.Abort();
    return result;
}


}  // namespace

TEST(PasteConflict, TheQuestionIsAskedOnceAndItsAnswerSettlesEveryInstance)
{
    // `pastedMarker` is expected on the instance that the paste adds, `oldInstancesMarker` on the
    // two instances that were on B's stage before. Together they tell which symbol each instance
    // ended up showing.
    struct Case
    {
        const char* name;
        int mode;
        std::vector<std::string> library;
        const char* pastedMarker;
        const char* oldInstancesMarker;
    };
    // Keep binds the pasted instance to B's own "oval". Replace turns all three instances to
    // "rect", the old ones included. Folder leaves the old pair on "oval" and gives the pasted one
    // a second "Box" inside the folder.
    const Case cases[] = {
        {"keep", CClipContext::kKeepExisting, {"Box"}, "oval", "oval"},
        {"replace", CClipContext::kReplaceExisting, {"Box"}, "rect", "rect"},
        {"folder",
         CClipContext::kDuplicateToFolder,
         {"Box", "Duplicate Items Folder", "Duplicate Items Folder/Box"},
         "rect",
         "oval"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Handlers handlers;
        handlers.answers.mode = c.mode;
        TwoDocuments docs;
        const Bytes bytes = CopyFrame(docs.a, docs.aFrame);
        // Read before the paste, which may change or trash the symbol.
        const TLibraryItemID oldID = docs.bBox->GetID();

        ASSERT_TRUE(PasteOnto(docs.b, docs.bFrame, bytes));
        EXPECT_EQ(handlers.answers.asked, 1);
        EXPECT_EQ(handlers.answers.choices, 3);
        EXPECT_EQ(LibraryPaths(docs.b), c.library);
        const std::vector<CDocumentPage*> pages = docs.BInstancePages();
        // Stops the test here if the count is wrong, because the next lines index the three
        // entries directly.
        ASSERT_EQ(pages.size(), 3u);
        EXPECT_EQ(MarkerOf(pages[0]), c.oldInstancesMarker);
        EXPECT_EQ(MarkerOf(pages[1]), c.oldInstancesMarker);
        EXPECT_EQ(MarkerOf(pages[2]), c.pastedMarker);
        // In this mode both symbols stay in one library, so the duplicate must not carry the
        // identifier of the symbol it was filed apart from.
        if (c.mode == CClipContext::kDuplicateToFolder) {
            EXPECT_NE(pages[2]->GetID(), oldID);
        }
        // Both are global state that a paste changes while it runs. A context left current or an
        // undo left switched off would reach into the next paste or edit.
        EXPECT_EQ(theClipContext, nullptr);
        EXPECT_FALSE(CUndoTransaction::m_undoDisabled);
    }
}

TEST(PasteConflict, UndoOfAReplacingPasteBringsTheOldSymbolBack)
{
    Handlers handlers;
    handlers.answers.mode = CClipContext::kReplaceExisting;
    TwoDocuments docs;
    const Bytes bytes = CopyFrame(docs.a, docs.aFrame);
    ASSERT_TRUE(PasteOnto(docs.b, docs.bFrame, bytes));
    // Makes sure the replacement really took place, since otherwise the checks after the Undo
    // would hold without it having done anything.
    ASSERT_EQ(MarkerOf(docs.BInstancePages()[0]), "rect");

    docs.b.GetFirstPage()->Undo();
    const std::vector<CDocumentPage*> pages = docs.BInstancePages();
    ASSERT_EQ(pages.size(), 2u);
    // Compares page pointers and not just markers: the Undo must bind the instances to the very
    // page they had before, not to an equal copy of it.
    EXPECT_EQ(pages[0], docs.bBox);
    EXPECT_EQ(pages[1], docs.bBox);
    EXPECT_EQ(LibraryPaths(docs.b), std::vector<std::string>{"Box"});
    // Replacing takes the old symbol out of the library by way of the trash, so coming back also
    // means having left that folder.
    EXPECT_NE(docs.bBox->GetParentID(), kTrashFolderID);
}

TEST(PasteConflict, ARefusalLeavesTheDocumentAsItWas)
{
    // A dismissed question, and the symbol being edited pasted into itself.
    for (const bool cycle : {false, true}) {
        SCOPED_TRACE(cycle ? "cycle" : "dismissed");
        Handlers handlers;
        // Only the dismissed case gets as far as the question. In the cycle case the paste is
        // refused earlier, which the count of 0 below confirms.
        handlers.answers.confirmed = 0;
        TwoDocuments docs;
        CPicFrame* inside = nullptr;
        CDocumentPage* editing = nullptr;
        Bytes bytes;
        if (cycle) {
            // B's stage instance of Box, pasted while Box is edited.
            editing = docs.bBox;
            inside = static_cast<CPicFrame*>(docs.bBox->GetContent()->GetLayerFromIndex(0)->GetFirstChild());
            bytes = CopyFrame(docs.b, docs.bFrame);
        } else {
            bytes = CopyFrame(docs.a, docs.aFrame);
        }
        // Taken after the copy and right before the paste, so that a difference in the dump can
        // only come from the paste. The dump covers the document as a whole, where LibraryPaths
        // would only show names.
        docs.b.FreeTransactions(0);
        const std::string before = XKSDocumentDump(&docs.b);
        EXPECT_FALSE(PasteOnto(docs.b, cycle ? inside : docs.bFrame, bytes, editing));
        EXPECT_EQ(XKSDocumentDump(&docs.b), before);
        if (cycle) {
            EXPECT_EQ(handlers.answers.asked, 0);
            // B's stage holds two instances of Box, yet the message comes once: the first cycle
            // found ends the paste.
            ASSERT_EQ(handlers.messages.texts.size(), 1u);
            EXPECT_EQ(handlers.messages.texts[0], "You cannot place a symbol inside itself.");
        } else {
            EXPECT_EQ(handlers.answers.asked, 1);
        }
        EXPECT_EQ(theClipContext, nullptr);
        EXPECT_FALSE(CUndoTransaction::m_undoDisabled);
    }
}

TEST(PasteConflict, UnchangedItemsAndPresetAnswersAskNothing)
{
    // Pasted back into their own document, unchanged: the items are the same.
    {
        Handlers handlers;
        TwoDocuments docs;
        const Bytes bytes = CopyFrame(docs.a, docs.aFrame);
        // The symbol comes back with the same identifier, path and date, so it counts as the same
        // item: nothing is asked and no second "Box" appears.
        ASSERT_TRUE(PasteOnto(docs.a, docs.aFrame, bytes));
        EXPECT_EQ(handlers.answers.asked, 0);
        EXPECT_EQ(LibraryPaths(docs.a), std::vector<std::string>{"Box"});
    }
    // The document's preset 3 files the pasted symbol into the folder.
    {
        Handlers handlers;
        TwoDocuments docs;
        // Preset 3 is the folder answer; PasteContext goes through the numbers 0 to 3. The symbols
        // here do collide, so it is the preset alone that keeps the question away.
        docs.b.SetPasteConflictPreset(3);
        const Bytes bytes = CopyFrame(docs.a, docs.aFrame);
        ASSERT_TRUE(PasteOnto(docs.b, docs.bFrame, bytes));
        EXPECT_EQ(handlers.answers.asked, 0);
        EXPECT_EQ(LibraryPaths(docs.b),
                  (std::vector<std::string>{"Box", "Duplicate Items Folder", "Duplicate Items Folder/Box"}));
    }
}

TEST(PasteConflict, ADrawingObjectsArtworkPageIsNeverSharedByAPaste)
{
    // Pasted back into their own document, unchanged: the symbol is the same
    // one, the drawing object's artwork comes in as a page of its own.
    Handlers handlers;
    TestDoc doc;
    CPicFrame* frame = Scene(doc);
    CDocumentPage* art = AddBox(doc, u"Art", u"rect", 2000, 1700000000);
    // A drawing object refers to its artwork through a library page just as an instance refers to
    // its symbol, so the two are pasted side by side here to show that they are treated
    // differently.
    auto* drawing = new CPicShapeObj;
    drawing->Attach(art);
    frame->AddChild(drawing, CPicObj::kLast);
    CDocumentPage* box = AddBox(doc, u"Box", u"oval", 1000, 1700000000);
    Place(frame, box);
    doc.FreeTransactions(0);
    const Bytes bytes = CopyFrame(doc, frame);
    ASSERT_TRUE(PasteOnto(doc, frame, bytes));
    EXPECT_EQ(handlers.answers.asked, 0);
    std::vector<CDocumentPage*> pages;
    // The drawing object answers GetCPicSymbolPtr too, which is why four pages are collected:
    // artwork and Box from before the paste, then their pasted counterparts in the same order.
    for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
        if (CPicSymbol* symbol = child->GetCPicSymbolPtr())
            pages.push_back(symbol->GetLibraryPage());
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_EQ(pages[0], art);
    EXPECT_EQ(pages[1], box);
    ASSERT_NE(pages[2], nullptr);
    // A shared page would let an edit to one drawing object change the other. The pasted one
    // therefore needs its own page under its own identifier, with the same content, while both
    // instances of Box go on sharing theirs.
    EXPECT_NE(pages[2], art);
    EXPECT_NE(pages[2]->GetID(), art->GetID());
    EXPECT_EQ(MarkerOf(pages[2]), "rect");
    EXPECT_EQ(pages[3], box);
}

TEST(PasteContext, PresetsSettleTheModeAndAContextNoLongerCurrentLeavesThePointer)
{
    // The preset numbers are not the conflict modes: 1 means replace, 2 keep and 3 folder. With 0
    // there is no answer, and the mode merely reads as keep until the question has been settled,
    // so HasAnswerPreset is what tells 0 from 2.
    const struct
    {
        int preset;
        bool answered;
        int mode;
    } cases[] = {{0, false, CClipContext::kKeepExisting},
                 {1, true, CClipContext::kReplaceExisting},
                 {2, true, CClipContext::kKeepExisting},
                 {3, true, CClipContext::kDuplicateToFolder}};
    for (const auto& c : cases) {
        TestDoc doc;
        doc.SetPasteConflictPreset(c.preset);
        // The preset is set before the context is built, since nothing here asks the context to
        // look at the document again.
        CClipContext context(&doc, nullptr);
        EXPECT_EQ(context.HasAnswerPreset(), c.answered) << c.preset;
        EXPECT_EQ(context.GetConflictMode(), c.mode) << c.preset;
    }
    TestDoc doc;
    CClipContext outer(&doc, nullptr);
    {
        auto inner = std::make_unique<CClipContext>(&doc, nullptr);
        // Makes the outer context current by hand while the inner one is still alive. When the
        // inner one is then destroyed it is no longer the current one and must leave the pointer
        // alone; clearing it or restoring an older value would lose the outer context.
        theClipContext = &outer;
        inner.reset();
        EXPECT_EQ(theClipContext, &outer);
    }
}

TEST(PasteContext, ComponentDemandsTheDestinationCannotMeetAreRefused)
{
    // `named` is the version number the refusal quotes, or null where no message is expected. A
    // demand for player 30 with script 3 is refused with a text naming 3, so the script version is
    // quoted and not the player's.
    const struct
    {
        int player, script;
        bool script2;
        bool passes;
        const char* named;
    } cases[] = {
        {0, 0, false, true, nullptr},
        {9, 3, false, true, nullptr},
        {30, 3, false, false, "3"},
        {0, 2, true, false, "2"},
    };
    for (const auto& c : cases) {
        Handlers handlers;
        TestDoc doc;
        CClipContext context(&doc, nullptr);
        EXPECT_EQ(context.ComponentVersionCheck(c.player, c.script, c.script2), c.passes) << c.player;
        if (c.named) {
            ASSERT_EQ(handlers.messages.texts.size(), 1u);
            // The full stop is part of the searched text so that the number has to match
            // completely: "version 3." is not found in "version 30.".
            EXPECT_NE(handlers.messages.texts[0].find(std::string("version ") + c.named + "."), std::string::npos)
                << handlers.messages.texts[0];
        } else {
            EXPECT_TRUE(handlers.messages.texts.empty());
        }
    }
    // Without a demand nothing is read: even a context without a destination
    // passes, which one with a demand cannot.
    Handlers handlers;
    // The null document model makes a context without a destination. A demand of 0 for both
    // versions is let through before the destination is looked at; 9 and 3 need one and fail, and
    // do so without a message.
    CClipContext nowhere(static_cast<CDocumentModel*>(nullptr), nullptr);
    EXPECT_TRUE(nowhere.ComponentVersionCheck(0, 0, false));
    EXPECT_FALSE(nowhere.ComponentVersionCheck(9, 3, false));
    EXPECT_TRUE(handlers.messages.texts.empty());
}

// Content demanding a player is weighed against the destination profile's
// own player version, beyond 10 too: in the document form's component
// check and in the player demand that transfer data carries.
TEST(PasteContext, APlayerDemandIsMetByTheProfilesOwnVersion)
{
    // A demand passes when it is not above the profile's version: 11 in a profile of 11 passes and
    // 12 does not. The rows at 15 and 32 show that the comparison does not stop at 10.
    const struct
    {
        int profile;
        int demand;
        bool passes;
    } cases[] = {{10, 10, true}, {10, 11, false}, {11, 11, true}, {11, 12, false},
                 {15, 13, true}, {32, 32, true},  {32, 33, false}, {9, 10, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "profile " << c.profile << ", demand " << c.demand);
        Handlers handlers;
        TestDoc doc;
        // The profile is added and made current before the two values are written, since they are
        // publish settings of the current profile.
        doc.AddProfile(CString(u"Default"));
        doc.SetCurrentProfile(CString(u"Default"));
        ASSERT_TRUE(doc.WritePublishProfileInt(u"Vector", u"Version", c.profile));
        // Meets the script demand of 3 used below, so that the player version alone decides each
        // row.
        ASSERT_TRUE(doc.WritePublishProfileInt(u"Vector", u"ActionScriptVersion", 3));
        {
            // The block ends this context before PreFlight builds one of its own for the same
            // document.
            CClipContext context(&doc, nullptr);
            EXPECT_EQ(context.ComponentVersionCheck(c.demand, 3, false), c.passes) << "component check";
        }
        // Transfer data of a symbol whose leading demand is the player's.
        Scene(doc);
        CDocumentPage* star = AddBox(doc, u"Star", u"star", 800, 1700000000);
        Bytes bytes = Transfer(doc, star);
        ASSERT_GE(bytes.size(), 8u);
        // Overwrites the first four bytes with the demand, lowest byte first: 13 becomes 0D 00 00
        // 00 and 33 becomes 21 00 00 00. The rest of the data stays valid, so a refusal can only
        // come from the player demand.
        for (int i = 0; i < 4; ++i)
            bytes[size_t(i)] = uint8_t(uint32_t(c.demand) >> (8 * i));
        EXPECT_EQ(PreFlight(doc, bytes, true).accepted, c.passes) << "transfer data";
        // Each of the two checks shows one message when it refuses, so a refused row has two in
        // all and an accepted one has none.
        const size_t refusals = c.passes ? 0u : 2u;
        EXPECT_EQ(handlers.messages.texts.size(), refusals);
    }
}

// A profile without a stored version stands for the player of the current
// document format in the component check: 13, not 10.
TEST(PasteContext, AComponentDemandWithoutAStoredVersionIsWeighedAgainstTheCurrentFormatsPlayer)
{
    // The rows 13 and 14 pin the boundary, and 11 rules out a fallback of 10, under which it would
    // be refused.
    const struct
    {
        int demand;
        bool passes;
    } cases[] = {{11, true}, {13, true}, {14, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "demand " << c.demand);
        Handlers handlers;
        TestDoc doc;
        doc.AddProfile(CString(u"Default"));
        doc.SetCurrentProfile(CString(u"Default"));
        // Only the script version is written. Leaving out "Version" is the point of the test, so
        // it must not be added for symmetry with the tests around it.
        ASSERT_TRUE(doc.WritePublishProfileInt(u"Vector", u"ActionScriptVersion", 3));
        CClipContext context(&doc, nullptr);
        EXPECT_EQ(context.ComponentVersionCheck(c.demand, 3, false), c.passes);
    }
}

TEST(PasteContext, RichTextNeedsPlayerTenAndScriptThree)
{
    // The result is true when the document cannot hold such text, so the one passing row, player
    // 10 with script 3, expects false. Falling short in either version is enough for true.
    const struct
    {
        int player, script;
        bool cannotHold;
    } cases[] = {{10, 3, false}, {9, 3, true}, {10, 2, true}, {8, 2, true}};
    for (const auto& c : cases) {
        TestDoc doc;
        doc.AddProfile(CString(u"Default"));
        doc.SetCurrentProfile(CString(u"Default"));
        ASSERT_TRUE(doc.WritePublishProfileInt(u"Vector", u"Version", c.player));
        ASSERT_TRUE(doc.WritePublishProfileInt(u"Vector", u"ActionScriptVersion", c.script));
        EXPECT_EQ(CClipContext::VeldsparVersionCheck(&doc, false), c.cannotHold) << c.player << " " << c.script;
    }
    // Without a document there is no objection, so the answer is false.
    EXPECT_FALSE(CClipContext::VeldsparVersionCheck(nullptr, false));
}

TEST(PasteContext, ADismissedQuestionRefusesAndKeepsTheModeAndAPasteAddingNothingRecordsNothing)
{
    // The document form's pre-flight alone: the question dismissed refuses
    // the paste and leaves the mode the context had.
    {
        Handlers handlers;
        handlers.answers.confirmed = 0;
        TwoDocuments docs;
        CClipContext context(&docs.b, nullptr);
        // Gives the context the replace mode without asking: the count is still only 1 after the
        // pre-flight below. The mode must differ from the handler's own "keep", because the
        // handler fills in its flags even when dismissed. Had the pre-flight taken them over, the
        // mode would have turned to keep and the last check would fail.
        context.ShowConflictDialog(true, true);
        ASSERT_EQ(context.GetConflictMode(), CClipContext::kReplaceExisting);
        EXPECT_FALSE(context.PreFlightPaste(&docs.a));
        EXPECT_EQ(handlers.answers.asked, 1);
        EXPECT_EQ(handlers.answers.choices, 3);
        EXPECT_EQ(context.GetConflictMode(), CClipContext::kReplaceExisting);
    }
    // Pasted back unchanged into its own document: no library item is added
    // and no step is recorded.
    Handlers handlers;
    TwoDocuments docs;
    const Bytes bytes = CopyFrame(docs.a, docs.aFrame);
    // Empties the history, so that a null current undo at the end means the read recorded no step
    // at all.
    docs.a.FreeTransactions(0);
    TVectorOfPicObj objects;
    // Reads without a transaction around it, unlike PasteOnto, so that a step found afterwards
    // could only be the reader's own.
    ASSERT_TRUE(XKSClipboardUtilities::ReadObjectsFromClipboard(&docs.a, nullptr, kNoParentID, bytes, objects, false));
    // The objects were never put on a frame, so they still belong to the test.
    for (CPicObj* object : objects)
        delete object;
    EXPECT_EQ(handlers.answers.asked, 0);
    EXPECT_EQ(LibraryPaths(docs.a), std::vector<std::string>{"Box"});
    EXPECT_EQ(docs.a.GetCurrentUndo(), nullptr);
}

TEST(PasteConflict, ASymbolSharedAtRuntimeArrivesImportedAndItsSourceLinkRelative)
{
    Handlers handlers;
    TestDoc a;
    TestDoc c;
    CPicFrame* aFrame = Scene(a);
    CPicFrame* cFrame = Scene(c);
    CDocumentPage* shared = AddBox(a, u"Shared", u"rect", 2000, 1700000000);
    CLinkageProps* linkage = shared->GetLinkageProps();
    ASSERT_NE(linkage, nullptr);
    linkage->SetLinkageType(CLinkageProps::kExported);
    // Exported for sharing at runtime as well as for script: the sharing is what makes the pasted
    // copy arrive as an import. The "Plain" symbol beside it has no such link and serves as the
    // counterpart.
    linkage->SetExportType(CLinkageProps::kExportForAS | CLinkageProps::kExportShared);
    linkage->SetIdentifier(CString(u"Shared"));
    linkage->GetSourceInfo()->SetFilePath(CString(u"/work/art/lib/source.ksa"));
    Place(aFrame, shared);
    CDocumentPage* plain = AddBox(a, u"Plain", u"oval", 1000, 1700000000);
    Place(aFrame, plain);
    // The path is set before the paste because the link is made relative to it. From
    // /work/art/docs one step up leads to /work/art, and from there to lib/source.ksa, hence
    // "../lib/source.ksa".
    c.SetPathName(u"/work/art/docs/C.ksa");
    ASSERT_TRUE(PasteOnto(c, cFrame, CopyFrame(a, aFrame)));
    EXPECT_EQ(handlers.answers.asked, 0);

    auto* arrived = static_cast<CDocumentPage*>(GetLibraryController(&c)->GetItems().GetItemWithPath(CString(u"Shared")));
    ASSERT_NE(arrived, nullptr);
    ASSERT_NE(arrived->GetLinkageProps(), nullptr);
    EXPECT_TRUE(arrived->GetLinkageProps()->IsImported());
    // The arriving symbol refers to the shared one and does not export itself again, so none of
    // the export flags come along.
    EXPECT_EQ(arrived->GetLinkageProps()->GetExportType(), 0);
    EXPECT_EQ(arrived->GetLinkageProps()->GetSourceInfo()->GetFilePath().ToUtf8(), "../lib/source.ksa");
    auto* other = static_cast<CDocumentPage*>(GetLibraryController(&c)->GetItems().GetItemWithPath(CString(u"Plain")));
    ASSERT_NE(other, nullptr);
    // Having no linkage, no source info or an empty path all count as having no link, so the check
    // accepts each of them.
    EXPECT_TRUE(other->GetLinkageProps() == nullptr || other->GetLinkageProps()->GetSourceInfo() == nullptr ||
                other->GetLinkageProps()->GetSourceInfo()->GetFilePath().IsEmpty())
        << "a symbol without a link keeps none";
}

TEST(PasteFolders, FoldersMatchByPathWithoutCaseAndTheirItemsFollow)
{
    Handlers handlers;
    TestDoc a;
    TestDoc b;
    CPicFrame* aFrame = Scene(a);
    CPicFrame* bFrame = Scene(b);
    CDocumentPage* star = AddBox(a, u"A/B/Star", u"star", 800, 1700000000);
    Place(aFrame, star);
    Place(aFrame, star);
    // Returns the innermost folder, here "b" inside "a", whose identifier the pasted symbol must
    // have as its parent at the end.
    CLibraryItem* existing = xksdoc::BuildFolders(&b, CString(u"a/b"));
    ASSERT_NE(existing, nullptr);
    const Bytes bytes = CopyFrame(a, aFrame);
    ASSERT_TRUE(PasteOnto(b, bFrame, bytes));
    // The destination's spelling wins: "A/B" from the source merges into "a/b" and no second pair
    // of folders appears.
    EXPECT_EQ(LibraryPaths(b), (std::vector<std::string>{"a", "a/b", "a/b/Star"}));
    EXPECT_EQ(handlers.answers.asked, 0);
    // Both pasted instances share the one page brought over.
    CPicSymbol* first = bFrame->GetFirstChild()->GetCPicSymbolPtr();
    CPicSymbol* second = bFrame->GetLastChild()->GetCPicSymbolPtr();
    ASSERT_TRUE(first && second && first != second);
    // The two instances were read one after the other, so the second must find the page the first
    // one brought over and not bring another.
    EXPECT_EQ(first->GetLibraryPage(), second->GetLibraryPage());
    EXPECT_EQ(first->GetLibraryPage()->GetParentID(), existing->GetID());
}

TEST(PasteFolders, AnItemWhoseFolderIsNeitherPastedNorThereLandsInThePastesFolder)
{
    // Copied from a damaged document and pasted on the stage into library
    // folder "F", and into a symbol being edited, whose paste files its
    // items at the top of the library.
    for (const bool editing : {false, true}) {
        SCOPED_TRACE(editing ? "into a symbol being edited" : "on the stage, into a folder");
        Handlers handlers;
        TestDoc a;
        TestDoc b;
        CPicFrame* aFrame = Scene(a);
        CPicFrame* bFrame = Scene(b);
        // The symbol's folder is no folder of its library: the copy brings
        // no folder for it.
        CDocumentPage* star = AddBox(a, u"Star", u"star", 800, 1700000000);
        TLibraryItemID lost;
        lost.GenerateUniqueID();
        // Points the symbol at a parent identifier that was just generated and that no folder has.
        star->SetParentIDDirect(lost);
        Place(aFrame, star);
        CLibraryItem* folder = xksdoc::BuildFolders(&b, CString(u"F"));
        ASSERT_NE(folder, nullptr);
        // Stays null for the stage case, which makes PasteOnto edit the scene.
        CDocumentPage* holder = editing ? AddBox(b, u"Holder", u"holder", 500, 1600000000) : nullptr;
        CPicFrame* into = editing ? FirstFrameOf(holder) : bFrame;
        b.FreeTransactions(0);
        const Bytes bytes = CopyFrame(a, aFrame);
        // Folder "F" is handed over in both cases, but a paste into a symbol being edited does not
        // use it: "Star" then ends up beside "F", not inside it.
        ASSERT_TRUE(PasteOnto(b, into, bytes, holder, folder->GetID()));
        EXPECT_EQ(handlers.answers.asked, 0);
        EXPECT_EQ(LibraryPaths(b), editing ? (std::vector<std::string>{"F", "Holder", "Star"})
                                           : (std::vector<std::string>{"F", "F/Star"}));
        CPicSymbol* pasted = into->GetLastChild()->GetCPicSymbolPtr();
        ASSERT_NE(pasted, nullptr);
        CDocumentPage* arrived = pasted->GetLibraryPage();
        ASSERT_NE(arrived, nullptr);
        EXPECT_EQ(MarkerOf(arrived), "star");
        // The page must belong to the destination, not merely be reachable from the pasted
        // instance.
        EXPECT_EQ(arrived->GetDocModel(), static_cast<CDocumentModel*>(&b));
        EXPECT_EQ(arrived->GetParentID(), editing ? kNoParentID : folder->GetID());
        // The unknown identifier must not come to life either, for instance as a folder made up to
        // hold the symbol.
        EXPECT_EQ(GetLibraryController(&b)->FindByID(lost), nullptr);
    }
}

TEST(PasteFolders, AReferenceWhoseFolderIsNowhereIsFiledUnderThePastesFolder)
{
    // The source's reference names a folder that neither the source nor the
    // destination has: from a source document on the stage into "F", into a
    // symbol being edited (the library root), and from transfer data into "F".
    enum Road { kStage, kEditing, kTransfer };
    for (const Road road : {kStage, kEditing, kTransfer}) {
        SCOPED_TRACE(road == kStage ? "stage" : road == kEditing ? "editing" : "transfer data");
        Handlers handlers;
        TestDoc a;
        TestDoc b;
        Scene(a);
        Scene(b);
        CDocumentPage* star = AddBox(a, u"Star", u"star", 800, 1700000000);
        TLibraryItemID lost;
        lost.GenerateUniqueID();
        star->SetParentIDDirect(lost);
        const TLibraryItemID starID = star->GetID();
        CLibraryItem* folder = xksdoc::BuildFolders(&b, CString(u"F"));
        ASSERT_NE(folder, nullptr);
        // The folder expected at the end. While a symbol is edited that is the top of the library,
        // and both roads through a context hand it in as the destination parent.
        const TLibraryItemID into = road == kEditing ? kNoParentID : folder->GetID();
        if (road == kTransfer) {
            Bytes bytes = Transfer(a, star);
            CMemFile file(bytes.data(), bytes.size());
            CArchive in(&file, CArchive::load, 4096);
            in.SetDocument(b.GetArchiveDocument());
            CDocumentPage empty(&b);
            CClipContext context(in, &empty);
            context.SetAnswer(CClipContext::kReplaceExisting);
            // The destination parent must be set before ReadFolders, which falls back on it for
            // references whose own folder is nowhere to be found.
            context.m_destParentID = {into.GetTimePart(), into.GetCounterPart()};
            ASSERT_TRUE(context.PreFlightPaste(in));
            // One byte lies between the pre-flight data and the folders. It has to be consumed for
            // ReadFolders to start at the right place, though its value does not matter here.
            uint8_t unused = 0;
            in >> unused;
            context.ReadFolders(in);
            // Reading stops before the symbol itself, so the check looks at the reference by the
            // symbol's old identifier and not at a library item.
            CLibraryItemRef* ref = context.GetSourceRefs()->GetItemWithID(starID);
            ASSERT_NE(ref, nullptr);
            EXPECT_EQ(ref->m_parentId, into);
            in.Abort();
        } else {
            CDocumentPage* holder = road == kEditing ? AddBox(b, u"Holder", u"holder", 500, 1600000000) : nullptr;
            // This road takes a paste through its steps by hand, in the order they depend on: the
            // pre-flight settles conflicts, the folders come next so that symbols have somewhere
            // to go, then the symbol is read and the post-flight closes the paste.
            CClipContext context(&b, holder);
            context.m_destParentID = {into.GetTimePart(), into.GetCounterPart()};
            ASSERT_TRUE(context.PreFlightPaste(&a));
            context.ReadFolders(&a);
            CDocumentPage* got = context.ReadSymbol(star);
            context.PostFlightPaste();
            // Reading from a source document moves the page over and does not copy it: the pointer
            // is the one made in A, and its document is now B.
            ASSERT_EQ(got, star);
            EXPECT_EQ(got->GetDocModel(), static_cast<CDocumentModel*>(&b));
            EXPECT_EQ(got->GetParentID(), into);
            EXPECT_EQ(LibraryPaths(b), road == kEditing ? (std::vector<std::string>{"F", "Holder", "Star"})
                                                        : (std::vector<std::string>{"F", "F/Star"}));
        }
        EXPECT_EQ(GetLibraryController(&b)->FindByID(lost), nullptr);
    }
}

TEST(PasteFolders, AFolderWithAnExistingIdentifierAtAnotherPathComesUnderANewOne)
{
    Handlers handlers;
    TestDoc a;
    TestDoc b;
    CPicFrame* aFrame = Scene(a);
    CPicFrame* bFrame = Scene(b);
    Place(aFrame, AddBox(a, u"Shapes/Star", u"star", 800, 1700000000));
    CLibraryItem* sourceFolder = xksdoc::BuildFolders(&a, CString(u"Shapes"));
    CLibraryItem* other = xksdoc::BuildFolders(&b, CString(u"Other"));
    // Forces two unrelated folders to share an identifier. As their paths differ they must not be
    // merged, and since an identifier can stand for only one item of a library, the pasted folder
    // has to take a new one.
    other->SetID(sourceFolder->GetID());
    const Bytes bytes = CopyFrame(a, aFrame);
    ASSERT_TRUE(PasteOnto(b, bFrame, bytes));
    EXPECT_EQ(LibraryPaths(b), (std::vector<std::string>{"Other", "Shapes", "Shapes/Star"}));
    CLibraryItem* shapes = GetLibraryController(&b)->GetLibraryItemFromPath(CString(u"Shapes"));
    ASSERT_NE(shapes, nullptr);
    EXPECT_NE(shapes->GetID(), other->GetID());
}

TEST(PasteFolders, AFolderPastedIntoItselfComesUnderANewIdentifierWithItsContent)
{
    Handlers handlers;
    TestDoc doc;
    CPicFrame* frame = Scene(doc);
    CDocumentPage* star = AddBox(doc, u"F/Star", u"star", 800, 1700000000);
    Place(frame, star);
    CLibraryItem* folder = GetLibraryController(&doc)->GetLibraryItemFromPath(CString(u"F"));
    ASSERT_NE(folder, nullptr);
    const Bytes bytes = CopyFrame(doc, frame);
    TVectorOfPicObj objects;
    // The destination is the folder that is itself on the clipboard. Under its old identifier the
    // pasted "F" would be its own parent, so it gets a new one and its content goes with it:
    // "F/F/Star" appears next to the untouched "F/Star".
    ASSERT_TRUE(
        XKSClipboardUtilities::ReadObjectsFromClipboard(&doc, nullptr, folder->GetID(), bytes, objects, false));
    for (CPicObj* object : objects)
        frame->AddChild(object, CPicObj::kLast);
    EXPECT_EQ(LibraryPaths(doc), (std::vector<std::string>{"F", "F/F", "F/F/Star", "F/Star"}));
    CLibraryItem* inner = GetLibraryController(&doc)->GetLibraryItemFromPath(CString(u"F/F"));
    ASSERT_NE(inner, nullptr);
    EXPECT_NE(inner->GetID(), folder->GetID());
    EXPECT_EQ(inner->GetParentID(), folder->GetID());
    EXPECT_EQ(handlers.answers.asked, 0);
}

TEST(PasteMedia, AMediaItemWhoseIdentifierIsTakenArrivesUnderANewOne)
{
    Handlers handlers;
    TestDoc a;
    TestDoc b;
    CPicFrame* aFrame = Scene(a);
    CPicFrame* bFrame = Scene(b);
    // Makes a small bitmap item and adds it to the library. The frame is in twips, so 2 pixels at
    // 20 twips each give 40 on either side.
    const auto photo = [](CSketchDoc& doc, const char16_t* name) {
        auto* bits = new CMediaBits;
        bits->SetLabel(name);
        bits->CreateBits(&doc, nullptr, true);
        bits->bitmap.Create(SBitmapCore::format32, 2, 2, nullptr);
        bits->bitmap.frame = SRECT{0, 40, 0, 40};
        GetLibraryController(&doc)->Add(bits);
        return bits;
    };
    CMediaBits* pasted = photo(a, u"photo");
    CMediaBits* other = photo(b, u"other");
    // The identifiers are equal but the paths are not, so this is no conflict to ask about. Both
    // items must stay, the pasted one under a new identifier and the existing one under its own.
    other->SetID(pasted->GetID());
    auto* shown = new CPicBitmap;
    shown->SetBits(pasted);
    aFrame->AddChild(shown, CPicObj::kLast);
    const Bytes bytes = CopyFrame(a, aFrame);
    ASSERT_TRUE(PasteOnto(b, bFrame, bytes));
    EXPECT_EQ(LibraryPaths(b), (std::vector<std::string>{"other", "photo"}));
    CLibraryItem* arrived = GetLibraryController(&b)->GetLibraryItemFromPath(CString(u"photo"));
    ASSERT_NE(arrived, nullptr);
    EXPECT_NE(arrived->GetID(), other->GetID());
    EXPECT_EQ(other->GetID(), pasted->GetID());
}

TEST(SymbolUpdate, TheTargetTakesTheSourceContentAndKeepsItsName)
{
    // Matched by the source path, or by the identifier alone.
    for (const bool byPath : {true, false}) {
        SCOPED_TRACE(byPath ? "path" : "identifier");
        Handlers handlers;
        TestDoc source;
        TestDoc doc;
        Scene(source);
        CPicFrame* frame = Scene(doc);
        CDocumentPage* from = AddBox(source, u"Art/Box", u"rect", 2000, 1700000000);
        CDocumentPage* target = AddBox(doc, u"Linked", u"oval", 1000, 1600000000);
        Place(frame, target);
        // The source info on the target records which symbol it was made from. The identifier is
        // set in both rounds and the library path in only one, so the second round shows that the
        // identifier is enough.
        CLibraryItemSourceInfo* info = target->GetLinkageProps()->GetSourceInfo();
        info->SetID(from->GetID());
        if (byPath)
            info->SetLibraryPath(CString(u"Art/Box"));
        doc.FreeTransactions(0);

        CClipContext* const before = theClipContext;
        // Starts as true so that the check below proves that a successful update writes false to
        // it.
        bool refused = true;
        CDocumentPage* updated = XKSClipboardUtilities::UpdateSymbolFromDoc(&source, target, &refused);
        EXPECT_EQ(theClipContext, before);
        EXPECT_FALSE(refused);
        ASSERT_NE(updated, nullptr);
        EXPECT_EQ(updated->GetName().ToUtf8(), "Linked");
        EXPECT_EQ(MarkerOf(updated), "rect");
        CPicSymbol* instance = frame->GetFirstChild()->GetCPicSymbolPtr();
        ASSERT_NE(instance, nullptr);
        // The update puts a new page in place of the old one: instances are bound to the new page
        // while the old target goes to the trash. Code that holds on to the target pointer across
        // the call therefore holds the trashed page.
        EXPECT_EQ(instance->GetLibraryPage(), updated);
        EXPECT_EQ(target->GetParentID(), kTrashFolderID);
        EXPECT_EQ(MarkerOf(instance->GetLibraryPage()), "rect");
        // The folder of the source symbol comes along.
        EXPECT_EQ(LibraryPaths(doc), (std::vector<std::string>{"Art", "Linked"}));
        // The new page still names its source, so that a later update can find the same symbol
        // again.
        EXPECT_EQ(updated->GetLinkageProps()->GetSourceInfo()->GetID(), from->GetID());
        EXPECT_EQ(handlers.answers.asked, 0);
    }
}

TEST(SymbolUpdate, NothingToUpdateFromGivesNullAndChangesNothing)
{
    Handlers handlers;
    TestDoc source;
    TestDoc doc;
    Scene(source);
    Scene(doc);
    CDocumentPage* from = AddBox(source, u"Box", u"rect", 2000, 1700000000);
    CDocumentPage* target = AddBox(doc, u"Linked", u"oval", 1000, 1600000000);
    target->GetLinkageProps()->GetSourceInfo()->SetID(from->GetID());
    // The matching source symbol is still there but lies in the trash, and that must count as
    // nothing to update from.
    from->SetParentID(kTrashFolderID);
    doc.FreeTransactions(0);
    const std::string before = XKSDocumentDump(&doc);
    // Nothing to take is no refusal.
    bool refused = true;
    EXPECT_EQ(XKSClipboardUtilities::UpdateSymbolFromDoc(&source, target, &refused), nullptr);
    EXPECT_FALSE(refused);
    // Here the target's own document is the source. No symbol in it has the recorded identifier,
    // so this too gives null, this time without the optional refusal flag.
    EXPECT_EQ(XKSClipboardUtilities::UpdateSymbolFromDoc(&doc, target), nullptr);
    EXPECT_EQ(XKSDocumentDump(&doc), before);
    EXPECT_EQ(target->GetName().ToUtf8(), "Linked");
}

TEST(PasteArchive, TheTransferBringsTheFoldersOfWhatTheSymbolUsesInOneUndoableStep)
{
    Handlers handlers;
    TestDoc a;
    TestDoc b;
    Scene(a);
    Scene(b);
    CDocumentPage* box = AddBox(a, u"Art/Shapes/Box", u"rect", 2000, 1700000000);
    // Box uses Bit, which lives in another folder, so the transfer has to bring "Parts" along
    // besides the folders of Box itself.
    Place(FirstFrameOf(box), AddBox(a, u"Parts/Bit", u"bit", 100, 1700000000));
    const Bytes bytes = Transfer(a, box);
    b.FreeTransactions(0);

    ASSERT_TRUE(ReadTransfer(b, bytes));
    // The instance carries no page through the archive: only folders arrive.
    EXPECT_EQ(LibraryPaths(b), (std::vector<std::string>{"Art", "Art/Shapes", "Parts"}));
    // Neither Box nor Bit becomes a library item this way; what the read leaves behind is folders
    // only.
    EXPECT_EQ(b.GetFirstSymbol(), nullptr);
    EXPECT_EQ(theClipContext, nullptr);
    EXPECT_FALSE(CUndoTransaction::m_undoDisabled);
    // A single Undo must remove all three folders, which it can only do if they were recorded in
    // one step.
    b.GetFirstPage()->Undo();
    EXPECT_TRUE(LibraryPaths(b).empty());
    // The same again finds the folders there.
    ASSERT_TRUE(ReadTransfer(b, bytes));
    // The second read finds the folders of the first and must reuse them, or the list below would
    // hold them twice.
    ASSERT_TRUE(ReadTransfer(b, bytes));
    EXPECT_EQ(LibraryPaths(b), (std::vector<std::string>{"Art", "Art/Shapes", "Parts"}));
}

TEST(PasteArchive, DamagedTransferDataLeaveNothingThatUndoDoesNotTakeBack)
{
    Handlers handlers;
    TestDoc a;
    TestDoc b;
    Scene(a);
    Scene(b);
    CDocumentPage* box = AddBox(a, u"Art/Box", u"rect", 2000, 1700000000);
    Place(FirstFrameOf(box), AddBox(a, u"Parts/Bit", u"bit", 100, 1700000000));
    const Bytes whole = Transfer(a, box);
    // Gives B an item of its own, so that a damaged read that harmed what was already there would
    // show up as well as one that added something.
    AddBox(b, u"Kept", u"kept", 100, 1600000000);
    b.FreeTransactions(0);
    const std::vector<std::string> before = LibraryPaths(b);
    // Every cut of the data, and a few with a byte changed.
    std::vector<Bytes> damaged;
    // Goes from no bytes at all up to all but the last one, so the data break off once at every
    // position.
    for (size_t cut = 0; cut < whole.size(); ++cut)
        damaged.emplace_back(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
    // The first eight bytes are left alone, so the leading player demand stays as written and the
    // reading gets further in. Offsets 8, 15, 22 and so on are hit, and the XOR with 0xFF turns
    // every bit, so the byte is sure to differ.
    for (size_t at = 8; at < whole.size(); at += 7) {
        Bytes changed = whole;
        changed[at] = static_cast<unsigned char>(changed[at] ^ 0xFF);
        damaged.push_back(changed);
    }
    for (const Bytes& bytes : damaged) {
        SCOPED_TRACE(bytes.size());
        // The result is ignored on purpose, as some changed bytes may still make readable data.
        // What counts is the state afterwards, whether the read succeeded or not.
        ReadTransfer(b, bytes);
        EXPECT_EQ(theClipContext, nullptr);
        EXPECT_FALSE(CUndoTransaction::m_undoDisabled);
        // One Undo has to be enough. It is called only if the library changed, since otherwise
        // there may be nothing to take back.
        if (LibraryPaths(b) != before)
            b.GetFirstPage()->Undo();
        EXPECT_EQ(LibraryPaths(b), before);
        // Starts the next round with an empty history, so that its Undo cannot reach a step of
        // this one.
        b.FreeTransactions(0);
    }
}

TEST(PasteArchive, TheArchiveFormAsksWithTwoChoicesAndRefusesScreensAndDemands)
{
    struct Case
    {
        const char* name;
        bool screen;
        bool preset;
        int confirmed;
        bool accepted;
        int mode;
        int asked;
        const char* message;
    };
    // A mode of -1 means that the mode is not checked. When B's "Box" is a screen the paste is
    // refused without a question, since replacing is no option; with a preset answer even the
    // message is left out.
    const Case cases[] = {
        {"replace", false, false, 1, true, CClipContext::kReplaceExisting, 1, nullptr},
        {"dismissed", false, false, 0, false, CClipContext::kKeepExisting, 1, nullptr},
        {"preset", false, true, 1, true, CClipContext::kReplaceExisting, 0, nullptr},
        {"screen", true, false, 1, false, -1, 0,
         "A screen with the name \"Box\" already exists.  Please rename the screen before using \"Box\"."},
        {"screen with a preset", true, true, 1, false, -1, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Handlers handlers;
        handlers.answers.mode = CClipContext::kReplaceExisting;
        handlers.answers.confirmed = c.confirmed;
        TwoDocuments docs;
        // Changes only the kind of B's symbol. The path stays "Box", so the names still collide.
        if (c.screen)
            docs.bBox->SetSymbolType(CDocumentPage::kScreen);
        const ArchivePreFlight result = PreFlight(docs.b, Transfer(docs.a, docs.aBox), c.preset);
        EXPECT_EQ(result.accepted, c.accepted);
        if (c.mode >= 0) {
            EXPECT_EQ(result.mode, c.mode);
        }
        EXPECT_EQ(handlers.answers.asked, c.asked);
        if (c.asked) {
            EXPECT_EQ(handlers.answers.choices, 2);
        }
        if (c.message) {
            EXPECT_EQ(handlers.messages.texts, std::vector<std::string>{c.message});
        } else {
            EXPECT_TRUE(handlers.messages.texts.empty());
        }
    }
    // Content demanding a newer player than the destination's.
    Handlers handlers;
    TestDoc doc;
    // Eight bytes are all this case needs: the first one demands player 99 and the data are
    // refused for that alone. The message is expected to quote version 2, not 99.
    Bytes demand(8, 0);
    demand[0] = 99;
    EXPECT_FALSE(PreFlight(doc, demand, true).accepted);
    ASSERT_EQ(handlers.messages.texts.size(), 1u);
    EXPECT_NE(handlers.messages.texts[0].find("version 2."), std::string::npos) << handlers.messages.texts[0];
}

TEST(PasteConflict, FontsSettleInEachOfTheThreeModes)
{
    // `usesExisting` means the font already in B is handed back. `takesExistingID` means the
    // pasted font takes over the old one's identifier. `freshID` means it has neither its own nor
    // the existing one, and a false there only says that this is not checked.
    struct Case
    {
        const char* name;
        int mode;
        bool sameID;
        const char16_t* existingLabel;
        std::vector<std::string> library;
        bool usesExisting;
        bool takesExistingID;
        bool freshID;
    };
    // Replacing keeps one "Body", which is the pasted font under the existing identifier. Keeping
    // reuses the existing font only if the identifiers match as well; with the same name but
    // another identifier the pasted font comes in beside it as "Body copy".
    const Case cases[] = {
        {"replace", CClipContext::kReplaceExisting, false, u"Body", {"Body"}, false, true, false},
        {"keep, same identifier", CClipContext::kKeepExisting, true, u"Body", {"Body"}, true, false, false},
        {"keep, another identifier",
         CClipContext::kKeepExisting,
         false,
         u"Body",
         {"Body", "Body copy"},
         false,
         false,
         false},
        // Nothing at the pasted font's path, its identifier held by another
        // font: it comes in under a new one.
        {"keep, its identifier held at another path",
         CClipContext::kKeepExisting,
         true,
         u"Heading",
         {"Body", "Heading"},
         false,
         false,
         true},
        {"folder",
         CClipContext::kDuplicateToFolder,
         true,
         u"Body",
         {"Body", "Duplicate Items Folder", "Duplicate Items Folder/Body"},
         false,
         false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Handlers handlers;
        TestDoc a;
        TestDoc b;
        Scene(a);
        Scene(b);
        const auto font = [](CSketchDoc& doc, const char16_t* label, int64_t modified) {
            auto* item = new CFontElem;
            item->CreateQuietly(&doc);
            item->SetLabel(label, false);
            item->SetModDateForLibrary(CTime(modified));
            GetLibraryController(&doc)->Add(item);
            return item;
        };
        CFontElem* pasted = font(a, u"Body", 1700000000);
        CFontElem* existing = font(b, c.existingLabel, 1600000000);
        if (c.sameID)
            existing->SetID(pasted->GetID());
        // Both identifiers are saved before the paste, which may give either font a different one.
        const TLibraryItemID existingID = existing->GetID();
        const TLibraryItemID pastedID = pasted->GetID();

        CClipContext context(&b, nullptr);
        context.SetAnswer(c.mode);
        ASSERT_TRUE(context.PreFlightPaste(&a));
        CFontElem* got = context.ReadFont(pasted);
        context.PostFlightPaste();
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got == existing, c.usesExisting);
        if (!c.usesExisting) {
            EXPECT_EQ(got, pasted);
            EXPECT_EQ(got->GetDocModel(), static_cast<CDocumentModel*>(&b));
        }
        // In the replace row the two differ as objects but share the identifier. In the row "keep,
        // same identifier" they are the same object, so the identifiers match trivially. In the
        // other rows they must differ.
        EXPECT_EQ(got->GetID() == existingID, c.takesExistingID || c.usesExisting);
        if (c.freshID) {
            EXPECT_NE(got->GetID(), pastedID);
            EXPECT_NE(got->GetID(), existingID);
            EXPECT_EQ(existing->GetID(), existingID) << "the font that held it keeps it";
        }
        EXPECT_EQ(LibraryPaths(b), c.library);
    }
}

TEST(PasteConflict, APastedFolderAndSymbolAreOneStepWithTheFoldersUndoFirst)
{
    Handlers handlers;
    TestDoc a;
    TestDoc b;
    CPicFrame* aFrame = Scene(a);
    Scene(b);
    CDocumentPage* star = AddBox(a, u"Shapes/Star", u"star", 800, 1700000000);
    Place(aFrame, star);
    const Bytes bytes = CopyFrame(a, aFrame);
    b.FreeTransactions(0);
    TVectorOfPicObj objects;
    // No transaction is opened here, so the reader has to start and close its own, and the
    // description checked below is the one it gives to it.
    ASSERT_TRUE(XKSClipboardUtilities::ReadObjectsFromClipboard(&b, nullptr, kNoParentID, bytes, objects, false));
    for (CPicObj* object : objects)
        delete object;
    ASSERT_EQ(LibraryPaths(b), (std::vector<std::string>{"Shapes", "Shapes/Star"}));
    CUndoTransaction* step = b.GetCurrentUndo();
    ASSERT_NE(step, nullptr);
    // The history of B was emptied before the read, so an older step could only come from the
    // paste having been split in two.
    EXPECT_EQ(step->m_older, nullptr) << "one step";
    EXPECT_EQ(step->GetDescriptor().GetUndoString().ToUtf8(), "Modify Library");
    // Items run newest first: the folder's record is the oldest.
    std::vector<CLibraryItem*> recorded;
    for (CUndoItem* item = step->m_items; item; item = item->m_next)
        if (auto* record = dynamic_cast<CLibraryUndoItem*>(item))
            recorded.push_back(record->GetItem());
    ASSERT_EQ(recorded.size(), 2u);
    // From the head of the list the symbol comes first and its folder second. Undo can thus take
    // the symbol out while its folder is still there, and Redo, in the opposite order, has the
    // folder back before the symbol needs it.
    EXPECT_FALSE(recorded[0]->CanBeParent());
    EXPECT_TRUE(recorded[1]->CanBeParent());
    b.Undo();
    EXPECT_TRUE(LibraryPaths(b).empty());
    b.Redo();
    EXPECT_EQ(LibraryPaths(b), (std::vector<std::string>{"Shapes", "Shapes/Star"}));
}

TEST(PasteConflict, ACompiledClipOfTheSameClassUnderAnotherNameCollides)
{
    Handlers handlers;
    handlers.answers.mode = CClipContext::kKeepExisting;
    TestDoc a;
    TestDoc b;
    CPicFrame* aFrame = Scene(a);
    CPicFrame* bFrame = Scene(b);
    // Each clip differs in path and date, but both carry the class name "ui.Gauge". The class is
    // thus the only thing left for them to collide on.
    const auto clip = [](CSketchDoc& doc, const char16_t* path, int64_t modified) {
        CString itemPath(path);
        CSwfPage* item = GetLibraryController(&doc)->MakeCompiledClip(itemPath);
        GetLibraryController(&doc)->Add(item);
        item->SetMovieRect(SRECT{0, 2000, 0, 1000});
        item->SetActionScriptVersion(3);
        CLinkageProps* linkage = item->GetLinkageProps();
        linkage->SetLinkageType(CLinkageProps::kExported);
        linkage->SetExportType(CLinkageProps::kExportForAS);
        linkage->SetClassname(CString(u"ui.Gauge"));
        item->SetModDateForLibrary(CTime(modified));
        return item;
    };
    CSwfPage* pasted = clip(a, u"Clips/Ball", 1700000000);
    CSwfPage* existing = clip(b, u"Gauge", 1600000000);
    aFrame->AddChild(pasted->MakeInstance(), CPicObj::kLast);
    const Bytes bytes = CopyFrame(a, aFrame);
    ASSERT_TRUE(PasteOnto(b, bFrame, bytes));
    EXPECT_EQ(handlers.answers.asked, 1);
    // Kept: the pasted instance shows the clip the document had.
    ASSERT_NE(bFrame->GetFirstChild(), nullptr);
    ASSERT_TRUE(bFrame->GetFirstChild()->IsPicSwf());
    EXPECT_EQ(static_cast<CPicSwf*>(bFrame->GetFirstChild())->GetSwfPage(), existing);
    // The folder of the pasted clip arrives although the clip itself was dropped in favour of
    // "Gauge", so "Clips" is left empty.
    EXPECT_EQ(LibraryPaths(b), (std::vector<std::string>{"Clips", "Gauge"}));
}

TEST(PasteConflict, TheFolderChoiceIsKeptAfterSavingAndReopening)
{
    // Goes through both storage forms, a folder on disk and a single .ksa file, each in a scratch
    // folder of its own so that they cannot mix.
    for (const bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "folder" : "package");
        Handlers handlers;
        handlers.answers.mode = CClipContext::kDuplicateToFolder;
        TwoDocuments docs;
        ASSERT_TRUE(PasteOnto(docs.b, docs.bFrame, CopyFrame(docs.a, docs.aFrame)));
        const std::string root = xkstest::ScratchFolder(folder ? "paste-folder-choice" : "paste-folder-choice-ksa");
        const std::string path = folder ? root + "/B" : root + "/B.ksa";
        ASSERT_TRUE(WriteTestDocument(&docs.b, path, folder));

        TestDoc read;
        ASSERT_TRUE(OpenTestDocument(read, path, folder));
        EXPECT_EQ(LibraryPaths(read),
                  (std::vector<std::string>{"Box", "Duplicate Items Folder", "Duplicate Items Folder/Box"}));
        auto* kept = static_cast<CDocumentPage*>(
            GetLibraryController(&read)->GetItems().GetItemWithPath(CString(u"Duplicate Items Folder/Box")));
        ASSERT_NE(kept, nullptr);
        // The markers show that the two symbols named "Box" were not swapped or merged while they
        // were written and read back.
        EXPECT_EQ(MarkerOf(kept), "rect");
        auto* own = static_cast<CDocumentPage*>(GetLibraryController(&read)->GetItems().GetItemWithPath(CString(u"Box")));
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(MarkerOf(own), "oval");
        EXPECT_NE(kept->GetID(), own->GetID());
    }
}

TEST(SymbolUpdate, AnInvisibleDocumentOpensOnlyFromAGoodFileAndLeavesTheHistoryAlone)
{
    const std::string root = xkstest::ScratchFolder("paste-invisible-doc");
    TestDoc saved;
    Scene(saved);
    AddBox(saved, u"Box", u"rect", 2000, 1700000000);
    const std::string good = root + "/good.ksa";
    ASSERT_TRUE(WriteTestDocument(&saved, good, false));
    const std::string damaged = root + "/damaged.ksa";
    {
        std::ifstream in(good, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Keeps the first third of the good file. The stream is a temporary, so it is flushed and
        // closed at the end of the statement and the damaged file is complete before it is opened
        // below.
        std::ofstream(damaged, std::ios::binary) << bytes.substr(0, bytes.size() / 3);
    }
    TestDoc editing;
    CUndoTransaction open(editing.GetFirstPage());
    CUndoTransaction* const before = CUndoTransaction::theUndo;
    // Makes a transaction of the edited document the current one, as if the opening happened in
    // the middle of an edit. Loading another document must neither replace it nor clear it,
    // whether the loading succeeds or fails.
    CUndoTransaction::theUndo = &open;
    const struct
    {
        std::string path;
        bool opens;
    } cases[] = {{good, true}, {damaged, false}, {root + "/missing.ksa", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Handlers handlers;
        std::unique_ptr<CSketchDoc> doc = OpenInvisibleDoc(CString::FromUtf8(c.path));
        EXPECT_EQ(doc != nullptr, c.opens);
        EXPECT_EQ(CUndoTransaction::theUndo, &open);
        if (doc) {
            EXPECT_TRUE(doc->IsInvisibleDoc());
            EXPECT_NE(GetLibraryController(doc.get())->GetItems().GetItemWithPath(CString(u"Box")), nullptr);
        }
    }
    // `open` is a local object, so the global pointer has to be put back before it is destroyed.
    // The loop uses only EXPECT checks, which do not return early, so this line is reached even
    // after a failure.
    CUndoTransaction::theUndo = before;
}

TEST(SymbolUpdate, ASourceWhoseContentHoldsTheTargetIsRefusedWithTheCycleMessage)
{
    // The source symbol holds a symbol that lands on the target by its path,
    // or by its identifier.
    for (const bool byPath : {true, false}) {
        SCOPED_TRACE(byPath ? "path" : "identifier");
        Handlers handlers;
        TestDoc source;
        TestDoc doc;
        Scene(source);
        CPicFrame* frame = Scene(doc);
        CDocumentPage* target = AddBox(doc, u"Box", u"oval", 1000, 1600000000);
        Place(frame, target);
        // The inner symbol meets the target on one property at a time: in the first round it has
        // the path "Box", in the second another path but the target's identifier. Either way the
        // updated target would contain Outer's content, and with it an instance of itself.
        CDocumentPage* inner = AddBox(source, byPath ? u"Box" : u"Bit", u"rect", 2000, 1700000000);
        if (!byPath)
            inner->SetID(target->GetID());
        CDocumentPage* outer = AddBox(source, u"Outer", u"outer", 3000, 1700000000);
        Place(FirstFrameOf(outer), inner);
        CLibraryItemSourceInfo* info = target->GetLinkageProps()->GetSourceInfo();
        info->SetLibraryPath(CString(u"Outer"));
        info->SetID(outer->GetID());
        doc.FreeTransactions(0);
        const std::string before = XKSDocumentDump(&doc);

        // Starts as false, so that the check proves that the refusal sets it. Together with the
        // null result this tells a cycle apart from having nothing to update from, where the flag
        // comes out false.
        bool refused = false;
        EXPECT_EQ(XKSClipboardUtilities::UpdateSymbolFromDoc(&source, target, &refused), nullptr);
        EXPECT_TRUE(refused);
        EXPECT_EQ(handlers.messages.texts, std::vector<std::string>{"You cannot place a symbol inside itself."});
        EXPECT_EQ(XKSDocumentDump(&doc), before);
        EXPECT_EQ(MarkerOf(target), "oval");
        EXPECT_EQ(theClipContext, nullptr);
        EXPECT_FALSE(CUndoTransaction::m_undoDisabled);
    }
}

// Writes the seeds of the transfer data fuzzer into $KESTO_SEED_DIR.
TEST(PasteArchive, DISABLED_WriteFuzzSeeds)
{
    // The DISABLED_ prefix keeps this out of normal runs, so it has to be asked for explicitly.
    // The folder must exist already, as nothing here creates it.
    const char* dir = std::getenv("KESTO_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    const auto save = [dir](const char* name, const Bytes& bytes) {
        // An existing seed of the same name is overwritten. The ASSERT below returns from the
        // lambda only, so a file that cannot be opened fails the test but the other seeds are
        // still written.
        std::FILE* out = std::fopen((std::string(dir) + "/" + name).c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    };
    TestDoc a;
    Scene(a);
    CDocumentPage* box = AddBox(a, u"Art/Shapes/Box", u"rect", 2000, 1700000000);
    Place(FirstFrameOf(box), AddBox(a, u"Parts/Bit", u"bit", 100, 1700000000));
    // This seed carries nested folders and a symbol that uses another one; the second is a single
    // symbol at the top of the library.
    save("folders-of-a-symbol", Transfer(a, box));
    TwoDocuments docs;
    save("one-symbol", Transfer(docs.a, docs.aBox));
}

}  // namespace pastetest
}  // namespace xksbind
