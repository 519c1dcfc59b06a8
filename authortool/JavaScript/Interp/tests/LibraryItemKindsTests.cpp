// The typed library item classes: "SymbolItem" (type, source link, scaling
// grid, dirty flag, exports), "BitmapItem", "SoundItem", "FontItem" and
// "VideoItem", on a document with a view; exported files are checked by
// readers of their own (file signatures, pngcheck, python3-yaswfp).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SymbolUpdate.h"
#include "JavaScript/Interp/JSObjLibItem.h"
#include "JavaScript/Interp/JSObjLibItemSymbol.h"
#include "JavaScript/Interp/tests/JSInterpTestSupport.h"
#include "History/EditType.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "Library/LibraryController.h"
#include "Library/LibraryItemSourceInfo.h"
#include "Library/LinkageProps.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/FontElem.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaDocument.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/TextStyle.h"
#include "Preferences/tests/UsageEventRecorder.h"
#include "SpriteSheets/src/TexturePacker.h"
#include "Utility/ConfigurationFolders.h"

namespace jstest {
namespace {

namespace fs = std::filesystem;

// The script is an owned string because many are built with Uri() while the test runs; the
// expected text is a plain pointer and must point at something that outlives the table, such as a
// literal.
struct Case {
    std::u16string script;
    const char16_t* expected;
};

// Fixture shared by the item tests and, through SpriteSheetTest, by the sprite sheet tests. Script
// variables such as sym, bmp and snd survive between runs, so tests declare them once and go on
// using them.
class ItemKindsTest : public StageDocumentTest {
protected:
    CString Run(const std::u16string& script) { return RunScript(script, u"items.jsks"); }
    // Runs the text through eval in a try block. A thrown error comes back as "error: " and its
    // message, while a failure without a message bypasses the catch and yields the kSilent report,
    // so the two kinds can be told apart.
    CString Try(const std::u16string& script)
    {
        return Run(u"try { String(eval(" + Quoted(script) + u")); } catch (e) { 'error: ' + e.message; }");
    }
    // The cases run in order on one document, and many rely on the state the case before left.
    // Adding, moving or removing one can change what later cases should expect.
    void RunCases(const std::vector<Case>& cases)
    {
        for (const Case& c : cases)
            EXPECT_EQ(Try(c.script), CString(c.expected)) << CString(c.script.c_str()).ToUtf8();
    }
    CLibraryController& Controller() { return *doc->GetLibraryController(); }
    // A file URI of a name in the test's folder, as a script string.
    std::u16string Uri(const std::string& name)
    {
        // The quotes are part of the result, so it can be spliced straight in as a script
        // argument. The path is not percent-encoded.
        return u"'file://" + CString::FromUtf8((m_folder / name).string()).Str() + u"'";
    }
    // A movie clip "Box" of a rectangle on two keyframes; `sym` in scripts.
    CDocumentPage* Box()
    {
        // insertFrames(1) inside the symbol takes its timeline from one frame to two. The instance
        // on the stage is deleted at the end, so the symbol stays only in the library and stage
        // content cannot disturb later steps.
        Run(u"document.addNewRectangle({left:0,top:0,right:100,bottom:50}, 0); document.selectAll();"
            u"document.convertToSymbol('movie clip', 'Box', 'top left'); document.enterEditMode();"
            u"var t = document.getTimeline(); t.insertFrames(1); document.exitEditMode();"
            u"document.selectAll(); document.deleteSelection();");
        EXPECT_EQ(Run(u"document.library.items.filter(i => i.name == 'Box')[0].timeline.frameCount"), CString(u"2"));
        // Null if the item is missing or is no CDocumentPage, which is why callers check the
        // result before they use it.
        return dynamic_cast<CDocumentPage*>(Controller().GetLibraryItemFromPath(CString(u"Box")));
    }
    // Reads up to count bytes from the start of a file. A shorter file gives a shorter string and
    // a missing one an empty string, so a comparison with a signature fails cleanly instead of
    // reading stale bytes.
    static std::string Head(const fs::path& path, size_t count)
    {
        std::ifstream in(path, std::ios::binary);
        std::string bytes(count, '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(count));
        bytes.resize(static_cast<size_t>(in.gcount()));
        return bytes;
    }
    // Names of entries directly in the test's folder that start with the prefix. They are sorted
    // because directory iteration has no set order, and callers take elements by index.
    std::vector<std::string> Files(const std::string& prefix)
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_folder))
            if (entry.path().filename().string().rfind(prefix, 0) == 0)
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// What a script sees of a native that fails without a message.
constexpr char16_t kSilent[] = u"While executing items.jsks, a JavaScript error occurred.\nOpen a Kesto document (KSA) before running this script.";

// Fetches the script object of Box into the global sym. It looks in the library by name, so it
// must run after Box().
constexpr char16_t kSym[] = u"var sym = document.library.items.filter(i => i.name == 'Box')[0];";

TEST_F(ItemKindsTest, TheClassesAndTheObjectOfEachKind)
{
    ASSERT_NE(Box(), nullptr);
    Run(u"var lib = document.library; lib.addNewItem('bitmap'); lib.addNewItem('font', 'F'); lib.addNewItem('video', 'V');");
    // Each class is described by three words: its count of getters, its count of methods without
    // the constructor, and whether its prototype descends directly from LibraryItem's. "9 5 true"
    // for SymbolItem means nine properties and five methods. A property or method added to a class
    // changes these numbers.
    const CString shape =
        Run(u"function count(c) { var p = Object.getOwnPropertyNames(c.prototype);"
            u"  return [p.filter(n => Object.getOwnPropertyDescriptor(c.prototype, n).get).length,"
            u"    p.filter(n => n != 'constructor' && typeof Object.getOwnPropertyDescriptor(c.prototype, n).value == 'function').length,"
            u"    Object.getPrototypeOf(c.prototype) === LibraryItem.prototype].join(' '); }"
            u"[SymbolItem, BitmapItem, SoundItem, FontItem, VideoItem, FolderItem].map(count).join()");
    EXPECT_EQ(shape, CString(u"9 5 true,14 1 true,13 1 true,9 0 true,6 1 true,0 0 true"));
    // Asking the library twice for the same item must give the same script object, and the same
    // holds for its timeline. Scripts compare items with ===, so a fresh wrapper per call would
    // break them.
    RunCases({
        {u"document.library.items.map(i => i.name + ':' + i.constructor.name).sort().join()",
         u"Bitmap 1:BitmapItem,Box:SymbolItem,F:FontItem,V:VideoItem"},
        {u"var i = document.library.items.filter(i => i.name == 'Box'); [i[0] === document.library.items.filter(i => i.name == 'Box')[0],"
         u" i[0].timeline === i[0].timeline, i[0].timeline.name, i[0] instanceof LibraryItem].join()",
         u"true,true,Box,true"},
        {u"new SymbolItem()", u"error: This object cannot be made with new."},
    });
}

TEST_F(ItemKindsTest, SymbolTypeDirtyFlagAndDate)
{
    CDocumentPage* box = Box();
    ASSERT_NE(box, nullptr);
    Run(kSym);
    // Names of types are matched exactly: 'Movie Clip' and 'movieclip' are refused and the type
    // stays as it was. Assigning lastModifiedDate or timeline raises no error and changes nothing,
    // hence the date still of 8 digits and the timeline still named Box.
    RunCases({
        {u"sym.symbolType", u"movie clip"},
        {u"sym.symbolType = 'graphic'; sym.symbolType", u"graphic"},
        {u"sym.symbolType = 'movie clip'; sym.symbolType = 'Movie Clip'", u"error: Invalid value for property symbolType."},
        {u"sym.symbolType = 'movieclip'", u"error: Invalid value for property symbolType."},
        {u"sym.symbolType", u"movie clip"},
        {u"var d = sym.lastModifiedDate; [d.length, /^[0-9a-f]{8}$/.test(d)].join()", u"8,true"},
        {u"sym.scalingGrid = false; sym.isDirty", u"true"},
        {u"sym.scalingGrid = false; sym.isDirty = false; sym.isDirty", u"false"},
        {u"sym.lastModifiedDate = '0'; sym.timeline = null; [sym.lastModifiedDate.length, sym.timeline.name].join()",
         u"8,Box"},
    });
    // Run has no catch, so the uncaught failure is reported in full: first the list of accepted
    // values, then the general property message. Inside Try only the second is seen.
    const CString report = Run(std::u16string(kSym) + u"sym.symbolType = 'sprite';");
    EXPECT_NE(report.Find(u"Invalid value sprite, expected: graphic, button, movie clip"), -1) << report.ToUtf8();
    EXPECT_NE(report.Find(u"Invalid value for property symbolType."), -1) << report.ToUtf8();
    EXPECT_EQ(box->GetSymbolType(), CDocumentPage::kMovieClip);
    // A change of type is one step of the history.
    Run(std::u16string(kSym) + u"sym.symbolType = 'button';");
    EXPECT_EQ(box->GetSymbolType(), CDocumentPage::kButton);
    doc->Undo();
    EXPECT_EQ(box->GetSymbolType(), CDocumentPage::kMovieClip);
}

TEST_F(ItemKindsTest, ScalingGridAndItsGuides)
{
    CDocumentPage* box = Box();
    ASSERT_NE(box, nullptr);
    // This reference keeps the page alive until the Release at the end, since the test goes on
    // reading box and its content directly between script runs.
    box->AddRef();
    CPicPage* content = box->GetContent();
    ASSERT_NE(content, nullptr);
    Run(kSym);
    EXPECT_EQ(Try(u"sym.scalingGrid"), CString(u"false"));
    EXPECT_EQ(Try(u"sym.scalingGrid = true; sym.scalingGrid"), CString(u"true"));
    EXPECT_EQ(content->GetScale9Guides().size(), 4u) << "an empty grid gets the default guides";
    // The rectangle goes in and comes out in pixels. A value that is not an object is refused and
    // the rectangle set before it stays, as the stored values below show.
    RunCases({
        {u"sym.scalingGridRect = {left:10, top:10, right:90, bottom:40}; var r = sym.scalingGridRect;"
         u" [r.left, r.top, r.right, r.bottom].join()",
         u"10,10,90,40"},
        {u"sym.scalingGridRect = 7", u"error: Invalid value for property scalingGridRect."},
    });
    // The page stores twentieths of a pixel: left 10 becomes 10 * 20 = 200 and bottom 40 becomes
    // 40 * 20 = 800.
    SRECT stored;
    box->GetScale9Rect(stored);
    EXPECT_EQ(stored.xmin, 200);
    EXPECT_EQ(stored.ymax, 800);
    // Turning the grid off also removes its guides, so a page without a grid must have an empty
    // guide list.
    EXPECT_EQ(Try(u"sym.scalingGrid = false; sym.scalingGrid"), CString(u"false"));
    EXPECT_TRUE(content->GetScale9Guides().empty());
    box->Release();
}

TEST_F(ItemKindsTest, TheSourceLink)
{
    CDocumentPage* box = Box();
    ASSERT_NE(box, nullptr);
    WriteFile("other.ksa", "not read here");
    WriteFile("notes.txt", "text");
    // The stand-alone updater below records each path it is asked for instead of reading a file,
    // and refuses on demand. It captures these locals by reference, so the previous updater has to
    // be put back before the test returns.
    std::vector<CString> updates;
    bool refuse = false;
    auto previous = JSObjLibItemSymbol::SetSourceUpdater([&](const CString& path, CDocumentPage* symbol) {
        updates.push_back(path);
        return symbol == box && !refuse;
    });
    const CString other = CString::FromUtf8((m_folder / "other.ksa").string());
    Run(kSym);
    // None of these may reach the updater. A file that exists but is no .ksa, and a .ksa that does
    // not exist, are refused up front; automatic update can be turned off without a source but not
    // on.
    RunCases({
        {u"[sym.sourceFilePath, sym.sourceLibraryName, sym.sourceAutoUpdate].join('|')", u"||"},
        {u"sym.sourceFilePath = " + std::u16string(Uri("notes.txt")), u"error: Invalid value for property sourceFilePath."},
        {u"sym.sourceFilePath = " + std::u16string(Uri("missing.ksa")), u"error: Invalid value for property sourceFilePath."},
        {u"sym.sourceAutoUpdate = true", u"error: Invalid value for property sourceAutoUpdate."},
        {u"sym.sourceAutoUpdate = false; sym.sourceFilePath", u""},
    });
    EXPECT_TRUE(updates.empty());
    EXPECT_EQ(Try(u"sym.sourceFilePath = " + Uri("other.ksa") + u"; sym.sourceFilePath"), other);
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0], other);
    // With a source linked, automatic update is now accepted. Assigning the path already held
    // succeeds too, but does not ask for an update.
    EXPECT_EQ(Try(u"sym.sourceFilePath = " + Uri("other.ksa") + u"; sym.sourceAutoUpdate = true; sym.sourceAutoUpdate"),
              CString(u"true"));
    EXPECT_EQ(updates.size(), 1u) << "the current file again updates nothing";
    EXPECT_EQ(Try(u"sym.sourceFilePath = 'http://example.com/other.ksa'"),
              CString(u"error: Invalid value for property sourceFilePath."));
    EXPECT_EQ(Try(u"sym.sourceFilePath = '::'"), CString(u"error: Invalid URI: ::."));
    // The library name must name a symbol of the source document.
    ASSERT_TRUE(doc->OnSaveDocument(CString::FromUtf8((m_folder / "real.ksa").string()).GetString()));
    // real.ksa is this document saved, so it contains Box and no "Nope". The unknown name is
    // refused before the updater is called, which the count below depends on.
    RunCases({
        {u"sym.sourceFilePath = " + std::u16string(Uri("real.ksa")) + u"; sym.sourceLibraryName = 'Nope'",
         u"error: Invalid value for property sourceLibraryName."},
        {u"sym.sourceLibraryName = 'Box'; sym.sourceLibraryName", u"Box"},
    });
    // The three calls are for other.ksa, for real.ksa and for the name Box. 'Nope' adds none.
    EXPECT_EQ(updates.size(), 3u) << "a new file and a new library name each update the symbol";
    // A refused update (a symbol whose source holds it) keeps the link.
    WriteFile("third.ksa", "x");
    // From here the updater answers false, so the path passes the file checks and fails only at
    // the update itself.
    refuse = true;
    EXPECT_EQ(Try(u"sym.sourceFilePath = " + Uri("third.ksa")), CString(u"error: Invalid value for property sourceFilePath."));
    EXPECT_EQ(box->GetLinkageProps()->GetSourceInfo()->GetFilePath(), CString::FromUtf8((m_folder / "real.ksa").string()));
    {
        // Inside an edit already open (a script run as one command) the
        // refusal takes back nothing the script did before it.
        TransactionBlock outer(doc->GetUndoContext());
        // Opens the outer edit that the script then runs within. If a refusal rolled back
        // everything open, the publish setting made just before it would be lost as well.
        outer.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(edittype::kModifyDocument));
        EXPECT_EQ(Try(u"document.setPublishDocumentData('_EMBED_SWF_', true); sym.sourceFilePath = " + Uri("third.ksa")),
                  CString(u"error: Invalid value for property sourceFilePath."));
        // Closing the outer edit first makes the next check read what was really kept: the setting
        // is true and the link still names Box in real.ksa.
        outer.EndTransaction();
        EXPECT_EQ(Try(u"[document.getPublishDocumentData('_EMBED_SWF_'), sym.sourceLibraryName].join()"),
                  CString(u"true,Box"));
        EXPECT_EQ(box->GetLinkageProps()->GetSourceInfo()->GetFilePath(),
                  CString::FromUtf8((m_folder / "real.ksa").string()));
    }
    JSObjLibItemSymbol::SetSourceUpdater(previous);
}

TEST_F(ItemKindsTest, ARelinkTakesTheSourceContentAndASourceThatHoldsTheSymbolIsRefused)
{
    CDocumentPage* box = Box();
    ASSERT_NE(box, nullptr);
    // The application's updater.
    auto previous = JSObjLibItemSymbol::SetSourceUpdater([](const CString& path, CDocumentPage* symbol) {
        // UpdateSymbol reports a refusal through its last argument, while the updater must return
        // true for success, hence the negation.
        bool refused = false;
        UpdateSymbol(path, symbol, &refused);
        return !refused;
    });
    // The source file also holds "Round", an empty symbol of one frame, and
    // "Outer", which holds an instance of Box; this document then keeps
    // neither.
    Run(u"document.library.addNewItem('movie clip', 'Round'); document.library.addNewItem('movie clip', 'Outer');");
    auto* outer = dynamic_cast<CDocumentPage*>(Controller().GetLibraryItemFromPath(CString(u"Outer")));
    ASSERT_NE(outer, nullptr);
    // Holds the page while an instance of Box is put into it by hand. The instance goes on the
    // first frame of the first layer, which makes Outer contain Box in the saved file.
    outer->AddRef();
    auto* held = new CPicSymbol;
    held->Attach(box);
    outer->GetContent()->GetLayerFromIndex(0)->GetFirstChild()->AddChild(held, CPicObj::kLast);
    outer->Release();
    ASSERT_TRUE(doc->OnSaveDocument(CString::FromUtf8((m_folder / "source.ksa").string()).GetString()));
    // Once saved, the two symbols are deleted here, so whatever the relinks below find of them can
    // only come from source.ksa.
    Run(u"document.library.deleteItem('Round'); document.library.deleteItem('Outer');");
    Run(kSym);
    EXPECT_EQ(Try(u"sym.sourceFilePath = " + Uri("source.ksa") + u"; sym.sourceFilePath"),
              CString::FromUtf8((m_folder / "source.ksa").string()));
    // Emptied so that the one box counted below is the one raised by the refused relink.
    m_alerts.boxes.clear();
    // Outer holds an instance of Box, so giving Box the content of Outer would nest the symbol in
    // itself. The update is refused with an alert, the library name stays empty and Box keeps its
    // two frames.
    EXPECT_EQ(Try(u"sym.sourceLibraryName = 'Outer'"), CString(u"error: Invalid value for property sourceLibraryName."));
    ASSERT_EQ(m_alerts.boxes.size(), 1u);
    EXPECT_EQ(CString(m_alerts.boxes[0].text.c_str()), CString(u"You cannot place a symbol inside itself."));
    EXPECT_EQ(Try(u"sym.sourceLibraryName"), CString(u""));
    EXPECT_EQ(Run(u"document.library.items.filter(i => i.name == 'Box')[0].timeline.frameCount"), CString(u"2"));
    // Round's content replaces Box's, under Box's name.
    EXPECT_EQ(Try(u"sym.sourceLibraryName = 'Round'; sym.sourceLibraryName"), CString(u"Round"));
    EXPECT_EQ(Run(u"var b = document.library.items.filter(i => i.name == 'Box'); [b.length, b[0].timeline.frameCount,"
                  u" b[0].sourceLibraryName].join()"),
              CString(u"1,1,Round"));
    // The assigned object is the one object of the page now in its place;
    // the replaced page keeps no link that could cut it loose later.
    EXPECT_EQ(Try(u"document.library.items.filter(i => i.name == 'Box')[0] === sym"), CString(u"true"));
    // The relink puts a new page in the library, so a page pointer taken earlier, such as box, no
    // longer is the library's item. The script object moves to the new page: sym now counts
    // Round's single frame.
    CDocumentPage* now = dynamic_cast<CDocumentPage*>(Controller().GetLibraryItemFromPath(CString(u"Box")));
    ASSERT_NE(now, nullptr);
    EXPECT_NE(now, box);
    EXPECT_EQ(box->GetJSLibItemData(), nullptr);
    EXPECT_EQ(Try(u"sym.timeline.frameCount"), CString(u"1"));
    JSObjLibItemSymbol::SetSourceUpdater(previous);
}

TEST_F(ItemKindsTest, SymbolExports)
{
    ASSERT_NE(Box(), nullptr);
    // Frame 2 becomes a keyframe of its own, twice as wide as frame 1.
    Run(std::u16string(kSym) + u"document.library.addItemToDocument({x:0, y:0}, 'Box'); document.selectAll();"
                               u" document.enterEditMode(); var t = document.getTimeline();"
                               u" t.convertToBlankKeyframes(1, 2); t.currentFrame = 1;"
                               u" document.addNewRectangle({left:0,top:0,right:200,bottom:50}, 0); document.exitEditMode();"
                               u" document.selectAll(); document.deleteSelection();");
    // Checks the setup before any export: two keyframes, starting at indexes 0 and 1, with one
    // shape each. Frame indexes count from 0 here, while the frame arguments of the exports below
    // count from 1.
    ASSERT_EQ(Try(u"sym.timeline.layers[0].frames.map(f => f.startFrame + ':' + f.elements.length).join()"), CString(u"0:1,1:1"));
    EXPECT_EQ(Try(u"typeof sym.exportSWF(" + Uri("box.swf") + u")"), CString(u"undefined"));
    ASSERT_TRUE(fs::exists(m_folder / "box.swf"));
    const std::string tags = m_folder.string() + "/tags.txt";
    const std::string reader = "/usr/bin/python3 -c \"import sys; from yaswfp import swfparser; "
                               "print(' '.join(t.name for t in swfparser.parsefile(sys.argv[1]).tags))\" '" +
                               (m_folder / "box.swf").string() + "' > '" + tags + "' 2>/dev/null";
    // The tag check needs an outside SWF reader and is skipped where that Python module cannot be
    // imported; the test that the file exists has already been made by then.
    if (std::system("/usr/bin/python3 -c 'import yaswfp' 2>/dev/null") == 0) {
        ASSERT_EQ(std::system(reader.c_str()), 0);
        EXPECT_NE(Head(tags, 4096).find("DefineShape"), std::string::npos) << Head(tags, 4096);
    }

    // The extension given is replaced: walk.jpg yields PNG files, one for each frame, named from
    // "walk".
    EXPECT_EQ(Try(u"typeof sym.exportToPNGSequence(" + Uri("walk.jpg") + u")"), CString(u"undefined"));
    const std::vector<std::string> walk = Files("walk");
    ASSERT_EQ(walk.size(), 2u) << "both frames of the symbol";
    for (const std::string& name : walk) {
        EXPECT_EQ(name.substr(name.size() - 4), ".png");
        EXPECT_EQ(Head(m_folder / name, 8), "\x89PNG\r\n\x1a\n");
        EXPECT_EQ(std::system(("pngcheck -q '" + (m_folder / name).string() + "' >/dev/null").c_str()), 0);
    }
    // First and last frame are both included, so 2, 2 writes a single file. The matrix is the
    // identity and must not change the size.
    EXPECT_EQ(Try(u"sym.exportToPNGSequence(" + Uri("one.png") + u", 2, 2, {a:1, b:0, c:0, d:1, tx:0, ty:0})"),
              CString(u"undefined"));
    ASSERT_EQ(Files("one").size(), 1u);
    EXPECT_EQ(Try(u"sym.exportToPNGSequence(" + Uri("first.png") + u", 1, 1)"), CString(u"undefined"));
    ASSERT_EQ(Files("first").size(), 1u);
    // The width in the PNG header: frame 2 alone is frame 2, 100 px wider.
    const auto width = [&](const std::string& name) {
        // A PNG starts with 8 signature bytes, then 4 of chunk length and 4 of chunk type, so the
        // width is in bytes 16 to 19, high byte first. The last two are enough for widths up to
        // 65535. A file too short to hold them counts as width 0.
        const std::string head = Head(m_folder / name, 24);
        return head.size() < 24 ? 0
                                : (static_cast<uint8_t>(head[18]) << 8) | static_cast<uint8_t>(head[19]);
    };
    // The rectangles are 200 and 100 pixels wide. Comparing the two images cancels whatever an
    // outline adds to both, leaving exactly 100.
    EXPECT_EQ(width(Files("one")[0]) - width(Files("first")[0]), 100);
    // The matrix lacks ty. An incomplete matrix fails the call without a message, and before any
    // file is written.
    EXPECT_EQ(Try(u"sym.exportToPNGSequence(" + Uri("bad.png") + u", 1, 2, {a:1, b:0, c:0, d:1, tx:0})"),
              CString(kSilent));
    EXPECT_TRUE(Files("bad").empty());

    // Library exports clip the frame number rather than refuse it, but a fraction is an invalid
    // argument. In the last case sym outlives its deleted item: the call then fails with an error
    // a script can catch.
    RunCases({
        {u"sym.exportToLibrary(0, 'B'); sym.exportToLibrary(1000, 'C');"
         u" document.library.items.filter(i => i.itemType == 'bitmap').map(i => i.name).join()",
         u"B,C"},
        // 0 renders frame 1, a frame past the end the last one.
        {u"var b = document.library.items.filter(i => i.itemType == 'bitmap'); [b[0].vPixels == b[1].vPixels,"
         u" b[1].hPixels - b[0].hPixels].join()",
         u"true,100"},
        {u"sym.exportToLibrary(1.5, 'D')", u"error: exportToLibrary: Argument number 1 is invalid."},
        {u"sym.exportSWF()", u"error: Wrong number of arguments passed to function \"exportSWF\"."},
        {u"document.library.deleteItem('Box'); sym.exportToLibrary(1, 'E')",
         u"error: exportToLibrary: Argument number 1 is invalid."},
    });
}

TEST_F(ItemKindsTest, BitmapSettingsAndExport)
{
    Run(u"document.library.addNewItem('bitmap'); var bmp = document.library.items[0];");
    auto* bits = dynamic_cast<CMediaBits*>(Controller().GetLibraryItemFromPath(CString(u"Bitmap 1")));
    ASSERT_NE(bits, nullptr);
    // Quality is clipped to 0..100, so 150 gives 100 and -5 gives 0, but exactly -1 selects the
    // imported JPEG quality. The chosen number survives that switch: after 60, 'photo' reads -1,
    // and turning the imported quality off reads 60 again. 'PHOTO' leaves the quality alone. A
    // lossless bitmap has no quality to read or set.
    RunCases({
        {u"[bmp.compressionType, bmp.quality, bmp.useImportedJPEGQuality, bmp.originalCompressionType,"
         u" bmp.hPixels, bmp.vPixels, bmp.hasValidAlphaLayer, bmp.sourceFilePath, bmp.sourceFileExists,"
         u" bmp.fileLastModifiedDate].join()",
         u"photo,-1,true,lossless,32,32,false,,false,00000000"},
        {u"bmp.quality = 150; [bmp.quality, bmp.useImportedJPEGQuality].join()", u"100,false"},
        {u"bmp.quality = -5; bmp.quality", u"0"},
        {u"bmp.quality = -1; [bmp.quality, bmp.useImportedJPEGQuality].join()", u"-1,true"},
        {u"bmp.quality = 60; bmp.compressionType = 'PHOTO'; bmp.quality", u"60"},
        {u"bmp.compressionType = 'photo'; [bmp.quality, bmp.useImportedJPEGQuality].join()", u"-1,true"},
        {u"bmp.useImportedJPEGQuality = false; bmp.quality", u"60"},
        {u"bmp.compressionType = 'lossless'; [bmp.compressionType, bmp.quality, bmp.useImportedJPEGQuality].join()",
         u"lossless,,"},
        {u"bmp.quality = 50", kSilent},
        {u"bmp.compressionType = 'photo'; bmp.quality = 1.5", kSilent},
        {u"bmp.allowSmoothing = false; bmp.useDeblocking = true; [bmp.allowSmoothing, bmp.useDeblocking].join()",
         u"false,true"},
    });
    // The script last assigned 'photo', which selects the imported quality without erasing the 60
    // stored next to it. The refused 1.5 changed neither field.
    EXPECT_EQ(bits->compressionKind, CMediaBits::kPhotoImported);
    EXPECT_EQ(bits->quality, 60);
    Run(u"bmp.quality = 70;");
    EXPECT_EQ(bits->quality, 70);
    doc->Undo();
    EXPECT_EQ(bits->quality, 60) << "an assignment is undone as a step";

    // The folder "out" does not exist beforehand; the export makes it.
    EXPECT_EQ(Try(u"bmp.exportToFile(" + Uri("out/b.png") + u")"), CString(u"true"));
    EXPECT_EQ(Head(m_folder / "out/b.png", 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(Try(u"bmp.exportToFile(" + Uri("b.jpg") + u", 40)"), CString(u"true"));
    EXPECT_EQ(Head(m_folder / "b.jpg", 3), "\xFF\xD8\xFF");
    // An existing file under an extension that cannot be written, so the check below can tell that
    // a refused export did not touch it.
    WriteFile("b.gif", "kept");
    RunCases({
        {u"bmp.exportToFile(" + std::u16string(Uri("b.JPG")) + u", 101)", u"error: exportToFile: Argument number 2 is invalid."},
        {u"bmp.exportToFile(" + std::u16string(Uri("b.gif")) + u")", u"false"},
        {u"bmp.exportToFile()", u"error: exportToFile: Argument number 1 is invalid."},
    });
    EXPECT_EQ(Head(m_folder / "b.gif", 16), "kept") << "a refused write leaves the file as it was";
    EXPECT_TRUE(Files(".b").empty()) << "no working file stays behind";
}

// The scope a run over many items opens (one description of each kind of
// step, each item saved once a step) changes nothing a script sees or the
// undo history holds: random assignments of bitmap settings and names give
// the same outcomes, settings, steps and Undo and Redo with and without it.
TEST_F(ItemKindsTest, BitmapSettingsRunTheSameInsideARunScope)
{
    for (int i = 0; i < 4; ++i)
        Run(u"document.library.addNewItem('bitmap');");
    Run(u"var lib = document.library;");
    std::vector<CMediaBits*> bitmaps;
    for (CLibraryItem* item : Controller().GetItems())
        if (auto* bits = dynamic_cast<CMediaBits*>(item))
            bitmaps.push_back(bits);
    ASSERT_EQ(bitmaps.size(), 4u);
    // Reads the items' own fields instead of asking a script, so a difference is seen even when
    // the script outcomes agree. The items are listed by the pointers gathered above, whatever
    // order the library shows them in.
    const auto state = [&] {
        std::string out;
        for (CMediaBits* bits : bitmaps) {
            CString name;
            bits->GetNameForLibrary(name);
            out += name.ToUtf8() + ":" + std::to_string(bits->allowSmoothing) + "/" +
                   std::to_string(bits->compressionKind) + "/" + std::to_string(bits->quality) + "/" +
                   std::to_string(bits->useDeblocking) + "; ";
        }
        return out;
    };
    // The mix holds values that are accepted, clipped and refused, and one shared name, so that
    // runs also cover assignments that fail or change nothing.
    const char16_t* const assignments[] = {
        u"'allowSmoothing', true", u"'allowSmoothing', false", u"'compressionType', 'photo'",
        u"'compressionType', 'lossless'", u"'compressionType', 'PHOTO'", u"'quality', -1", u"'quality', 40",
        u"'quality', 150", u"'quality', 1.5", u"'useImportedJPEGQuality', true", u"'useImportedJPEGQuality', false",
        u"'useDeblocking', true", u"'useDeblocking', false", u"'name', 'Renamed'",
    };
    // A fixed seed makes each run of the test build the same scripts, so a failing round can be
    // repeated.
    std::mt19937 random(240);
    for (int round = 0; round < 8; ++round) {
        // set() catches each failure and records 'refused', so one bad assignment does not end the
        // script. After a good one it reads the property back, which also records clipped values.
        std::u16string script = u"var out = []; function set(k, p, v) { try { lib.items[k][p] = v; out.push("
                                u"String(lib.items[k][p])); } catch (e) { out.push('refused'); } }";
        for (int step = 0; step < 40; ++step)
            script += u"set(" + CString::FromUtf8(std::to_string(random() % bitmaps.size())).Str() + u", " +
                      assignments[random() % std::size(assignments)] + u");";
        script += u"out.join()";
        // Odd rounds run without a step of their own.
        const bool oneStep = round % 2 == 0;
        const auto run = [&](bool scoped) {
            return RunWithOrWithoutIndexScope(*doc, scoped, oneStep, [&] { return Run(script); }, state);
        };
        // Puts names and settings back directly on the items. Both runs of a round must start from
        // this same state, or a difference between them would prove nothing about the scope; the
        // third call leaves the items in order for the next round.
        const auto reset = [&] {
            int n = 0;
            for (CMediaBits* bits : bitmaps) {
                bits->SetLabel(CString::FromUtf8("Bitmap " + std::to_string(++n)));
                bits->allowSmoothing = true;
                bits->compressionKind = CMediaBits::kPhotoImported;
                bits->quality = 50;
                bits->useDeblocking = false;
            }
        };
        reset();
        const std::string plain = run(false);
        reset();
        const std::string scoped = run(true);
        reset();
        ASSERT_EQ(scoped, plain) << "round " << round;
    }
}

// A WAV file of 8-bit mono samples at 11025 Hz.
std::string WavBytes(int samples)
{
    // Writes the lowest n bytes of v, low byte first, as WAV headers need: le(16, 4) gives 10 00
    // 00 00 in hex.
    const auto le = [](uint32_t v, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += static_cast<char>((v >> (8 * i)) & 0xFF);
        return out;
    };
    std::string data;
    // A square wave that changes level every 8 samples, between 128 - 60 = 68 and 128 + 60 = 188.
    // 8-bit WAV samples are unsigned with silence at 128.
    for (int i = 0; i < samples; ++i)
        data += static_cast<char>(128 + ((i / 8) % 2 ? 60 : -60));
    // The RIFF size counts what follows it: 4 bytes of "WAVE", 24 of the format chunk and 8 of the
    // data chunk's head make 36, so 2000 samples give 2036. With one byte a sample and one
    // channel, the byte rate equals the sample rate.
    return "RIFF" + le(36 + samples, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(11025, 4) + le(11025, 4) +
           le(1, 2) + le(8, 2) + "data" + le(samples, 4) + data;
}

TEST_F(ItemKindsTest, SoundSettingsAndExport)
{
    WriteFile("beep.wav", WavBytes(2000));
    ASSERT_EQ(Try(u"document.importFile(" + Uri("beep.wav") + u", true)"), CString(u"true"));
    Run(u"var snd = document.library.items.filter(i => i.itemType == 'sound')[0];");
    // A setting that the current compression does not use reads as undefined, an empty place in
    // the joined text. MP3 at 8 kbps is mono in any case, so turning the conversion off there is
    // ignored. Values are matched exactly: '44kHz' without its space and 'raw' in lower case are
    // refused, and the setting before them stays.
    RunCases({
        {u"[snd.compressionType, snd.bits, snd.sampleRate, snd.bitRate, snd.quality, snd.convertStereoToMono,"
         u" snd.useImportedMP3Quality, snd.originalCompressionType, snd.sourceFileExists, snd.sourceFileIsCurrent,"
         u" /^file:.*beep.wav$/.test(snd.sourceFilePath), snd.fileLastModifiedDate.length].join()",
         u"Default,,,,,,,RAW,true,true,true,8"},
        {u"snd.compressionType = 'MP3'; snd.bitRate = '8 kbps'; [snd.compressionType, snd.bitRate, snd.convertStereoToMono,"
         u" snd.useImportedMP3Quality, snd.bits].join()",
         u"MP3,8 kbps,true,,"},
        {u"snd.convertStereoToMono = false; snd.convertStereoToMono", u"true"},
        {u"snd.bitRate = '64 kbps'; snd.quality = 'Best'; [snd.bitRate, snd.quality].join()", u"64 kbps,Best"},
        {u"snd.compressionType = 'ADPCM'; [snd.bits, snd.sampleRate, snd.bitRate].join()", u"4 bit,22 kHz,"},
        {u"snd.sampleRate = '44kHz'", u"error: Invalid value 44kHz, expected: 5 kHz, 11 kHz, 22 kHz, 44 kHz"},
        {u"snd.sampleRate = '11 kHz'; snd.bits = '2 bit'; [snd.sampleRate, snd.bits].join()", u"11 kHz,2 bit"},
        {u"snd.compressionType = 'Speech'; [snd.sampleRate, snd.convertStereoToMono, snd.bits].join()", u"11 kHz,true,"},
        {u"snd.compressionType = 'Raw'; snd.compressionType", u"Raw"},
        {u"snd.compressionType = 'raw'", u"error: Invalid value raw, expected: Default, ADPCM, MP3, Raw, Speech"},
    });
    EXPECT_EQ(Try(u"snd.exportToFile(" + Uri("s.wav") + u")"), CString(u"true"));
    EXPECT_EQ(Head(m_folder / "s.wav", 4), "RIFF");
    EXPECT_EQ(Head(m_folder / "s.wav", 12).substr(8), "WAVE");
    // An extension that cannot be written gives false and creates no file.
    EXPECT_EQ(Try(u"snd.exportToFile(" + Uri("s.ogg") + u")"), CString(u"false"));
    EXPECT_FALSE(fs::exists(m_folder / "s.ogg"));
    // Undo takes back just this one assignment and returns to Raw, the last accepted value of the
    // cases above.
    Run(u"snd.compressionType = 'MP3';");
    doc->Undo();
    EXPECT_EQ(Try(u"snd.compressionType"), CString(u"Raw")) << "an assignment is undone as a step";
}

// An assignment that changes no setting still stops the sound on the mix;
// a sound with unwritten changes (one the document could not take) is then
// read again as the document stores it, unless what the document stores
// differs: its samples in memory then stay, still unwritten.
TEST_F(ItemKindsTest, AnAssignmentThatChangesNothingReadsTheSoundAgain)
{
    WriteFile("beep.wav", WavBytes(2000));
    ASSERT_EQ(Try(u"document.importFile(" + Uri("beep.wav") + u", true)"), CString(u"true"));
    Run(u"var snd = document.library.items.filter(i => i.itemType == 'sound')[0];");
    // The item is found through the document's media list, since the test needs the sound itself
    // and not its script object. The import made the only sound here.
    CMediaSound* sound = nullptr;
    for (CMediaElem* media = MediaDocument::GetFirstMedia(doc.get()); media; media = media->nextMedia)
        if (media->IsMediaSound())
            sound = static_cast<CMediaSound*>(media);
    ASSERT_NE(sound, nullptr);
    sound->AddRef();   // a keyframe's use keeps it loaded
    ASSERT_TRUE(sound->Loaded());
    ASSERT_TRUE(sound->contentModified);
    const CAuthorSound before = sound->sound;
    // A deep copy of the samples, because one step below changes the sound's buffer in place. It
    // is kept up to date with that change and is what each step is compared with.
    std::vector<uint8_t> bytes(before.Data(), before.Data() + before.SizeBytes());

    // Stops the mix's clock at a fixed time, so playback cannot simply run out. The old function
    // is kept and put back at the end, as the clock is shared by the whole process.
    auto* const clock = CAuthorSoundMix::s_clockMs;
    CAuthorSoundMix::s_clockMs = [] { return int64_t{5000}; };
    // prepare runs just before the script. readAgain says whether the samples must sit in a new
    // buffer afterwards, and modifiedAfter whether the sound must still count as unwritten.
    struct Step {
        const char* what;
        std::function<void()> prepare;
        const char16_t* script;
        const char16_t* expected;
        bool readAgain;
        bool modifiedAfter;
    };
    const auto none = [] {};
    const fs::path saved = m_folder / "s.ksa";
    // The steps build on each other. The first clears the unwritten mark left by the import, the
    // third leaves the compression at Raw, and the last needs the saved, locked file that the
    // fourth made. Raw has no bit rate, so assigning one changes nothing in either of the last
    // two.
    const Step steps[] = {
        // "Default" takes no ADPCM bits: nothing changes. The settings
        // model has stored the sound, so it has no unwritten changes.
        {"not changed", none, u"snd.bits = '2 bit'; [snd.compressionType, snd.bits].join()", u"Default,", false, false},
        {"a bad text", none, u"snd.compressionType = 'raw'",
         u"error: Invalid value raw, expected: Default, ADPCM, MP3, Raw, Speech", false, false},
        {"a change", none, u"snd.compressionType = 'Raw'; snd.compressionType", u"Raw", false, false},
        // Saved and then locked, the document takes nothing more: a change
        // marked since is read again while the file holds the same sound...
        {"unwritten, the file's copy equal",
         [&] {
             ASSERT_TRUE(doc->OnSaveDocument(CString::FromUtf8(saved.string()).GetString()));
             doc->SetPathName(CString::FromUtf8(saved.string()).GetString(), false);
             fs::permissions(saved, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
             ASSERT_TRUE(doc->IsReadOnly());
             sound->contentModified = true;
         },
         u"snd.bitRate = '8 kbps'; snd.bitRate", u"undefined", true, false},
        // ...and kept in memory when the file's copy is older.
        {"unwritten, the file's copy older",
         [&] {
             // Flipping one sample in memory, and in the expected bytes, makes the sound differ
             // from the file's copy. Reading it again would then lose the change, so the buffer
             // must stay and the mark must stay set.
             sound->sound.Data()[0] ^= 0xFF;
             bytes[0] ^= 0xFF;
             sound->contentModified = true;
         },
         u"snd.bitRate = '8 kbps'; snd.compressionType", u"Raw", false, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.prepare();
        // Only the address is noted. A different buffer after the script shows that the sound was
        // read again, even when its samples are equal.
        const CSampleBuffer* held = sound->sound.samples.get();
        auto* channel = new CAuthorSoundChannel;
        channel->AddRef();
        // The channel gets the sound as it is now, so this must follow prepare. It is checked to
        // be playing before the script runs; otherwise finding it stopped afterwards would show
        // nothing.
        channel->SetSound(sound->sound);
        CAuthorSoundMix::theSoundMix()->AddSound(channel, 10);
        EXPECT_TRUE(channel->IsPlaying());
        EXPECT_EQ(Try(step.script), CString(step.expected));
        EXPECT_FALSE(channel->IsPlaying());
        channel->Release();
        // Reading again must not leave the sound unloaded; its samples are read straight after
        // this.
        ASSERT_TRUE(sound->Loaded());
        EXPECT_EQ(sound->sound.samples.get() != held, step.readAgain);
        EXPECT_EQ(sound->contentModified, step.modifiedAfter);
        EXPECT_EQ(sound->sound.format, before.format);
        EXPECT_EQ(sound->sound.nSamples, before.nSamples);
        EXPECT_EQ(sound->sound.dataLen, before.dataLen);
        // Format, lengths and samples must come through each step unchanged, whether the buffer
        // was kept or replaced.
        EXPECT_EQ(std::vector<uint8_t>(sound->sound.Data(), sound->sound.Data() + sound->sound.SizeBytes()), bytes);
    }
    CAuthorSoundMix::theSoundMix()->RemoveAll();
    CAuthorSoundMix::s_clockMs = clock;
    sound->Release();
    // Adds the owner's write permission back to the saved file without touching its other
    // permission bits.
    fs::permissions(saved, fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(ItemKindsTest, FontItemProperties)
{
    Run(u"document.library.addNewItem('font', 'F'); var f = document.library.items[0];");
    auto* font = dynamic_cast<CFontElem*>(Controller().GetLibraryItemFromPath(CString(u"F")));
    ASSERT_NE(font, nullptr);
    // Ranges are numbers split by bars; empty parts and spaces around a number are accepted and
    // the text is kept as typed, but '1 2' has a space between digits and is refused. Embedded
    // characters drop repeats and control characters, keeping first appearances: a, b, c and one
    // emoji of two code units make length 5.
    RunCases({
        {u"f.embedRanges = '1|2'; f.embedRanges", u"1|2"},
        {u"f.embedRanges = '|1||3| '; f.embedRanges", u"|1||3| "},
        {u"f.embedRanges = ' 4 | 5'; f.embedRanges", u" 4 | 5"},
        {u"f.embedRanges = ''; f.embedRanges", u""},
        {u"f.embedRanges = '1-2'", u"error: The embedRanges string \"1-2\" is not correct."},
        {u"f.embedRanges = '1,2'", u"error: The embedRanges string \"1,2\" is not correct."},
        {u"f.embedRanges = '1 2'", u"error: The embedRanges string \"1 2\" is not correct."},
        {u"f.embeddedCharacters = 'abca\\n\\tb\\uD83D\\uDE00\\uD83D\\uDE00c'; [f.embeddedCharacters.length,"
         u" f.embeddedCharacters.codePointAt(3).toString(16), f.embeddedCharacters.slice(0, 3)].join()",
         u"5,1f600,abc"},
        {u"f.size = 12; f.size", u"12"},
        {u"f.bold = true; f.italic = true; [f.bold, f.italic].join()", u"true,true"},
        {u"f.bold = false; f.italic = false; [f.bold, f.italic].join()", u"false,false"},
        {u"f.bitmap = true; f.embedVariantGlyphs = true; f.isDefineFont4Symbol = true;"
         u" [f.bitmap, f.embedVariantGlyphs, f.isDefineFont4Symbol].join()",
         u"true,true,true"},
    });
    // Assigning the name of the face already in use is refused, whereas an unknown face below
    // raises no error and the property still reads as a string.
    EXPECT_EQ(Try(u"f.font = '" + font->GetTextStyle()->GetFontName().Str() + u"'"), CString(u"error: Invalid value for property font."));
    EXPECT_EQ(Try(u"f.font = 'No Such Font Face'; typeof f.font"), CString(u"string"));
    // The size is stored in twentieths of a point: 12 * 20 = 240.
    EXPECT_EQ(font->GetTextStyle()->size, 240);
    // The last accepted value was the empty text; the three refused ones after it did not replace
    // it.
    EXPECT_TRUE(font->GetEmbedRanges().IsEmpty());
    // Exactly these two flags are set: the bitmap option, though also turned on above, does not
    // show in them.
    EXPECT_EQ(font->GetFlags(), CFontElem::kIncludeVariants | CFontElem::kDefineFont4);
}

TEST_F(ItemKindsTest, VideoItemFacts)
{
    Run(u"document.library.addNewItem('video', 'V'); var v = document.library.items[0];");
    // With no source file the path is empty and the file's date is eight zeros, while the item's
    // own date still has 8 digits. Assigning videoType raises no error and has no effect.
    RunCases({
        {u"[v.videoType, v.sourceFilePath, v.sourceFileExists, v.sourceFileIsCurrent, v.fileLastModifiedDate,"
         u" v.lastModifiedDate.length].join()",
         u"video,,false,false,00000000,8"},
        {u"v.videoType = 'embedded video'; v.videoType", u"video"},
        {u"v.exportToFLV(" + std::u16string(Uri("out/v.flv")) + u")", u"true"},
        {u"v.exportToFLV()", u"error: exportToFLV: Argument number 1 is invalid."},
    });
    EXPECT_EQ(Head(m_folder / "out/v.flv", 3), "FLV") << "the folder is made";
    // Video of a codec is embedded video.
    CMediaVideoStream* video = nullptr;
    for (CMediaElem* media = MediaDocument::GetFirstMedia(doc.get()); media; media = media->nextMedia)
        if (media->IsMediaVideoStream())
            video = static_cast<CMediaVideoStream*>(media);
    ASSERT_NE(video, nullptr);
    // Changing the stream's type directly is enough for the existing script object to read
    // differently, so the kind is worked out at each read.
    video->SetMediaType(CMediaVideoStream::kVP6);
    EXPECT_EQ(Try(u"v.videoType"), CString(u"embedded video"));
    // Called without a catch, so the report holds both messages, the one on the argument count as
    // well as the one on the argument.
    const CString report = Run(u"document.library.items[0].exportToFLV();");
    EXPECT_NE(report.Find(u"Wrong number of arguments passed to function \"exportToFLV\"."), -1) << report.ToUtf8();
    EXPECT_NE(report.Find(u"exportToFLV: Argument number 1 is invalid."), -1) << report.ToUtf8();
}

}  // namespace
}  // namespace jstest

namespace jstest {
namespace {

// A data format of its own: one line a frame.
constexpr char kPlugin[] = R"(
function getPluginInfo(lang) {
  return { id: "lines", name: "Lines", ext: "txt", encoding: "utf8",
           capabilities: { canRotate: false, canTrim: true, canBorderPad: true, canShapePad: true,
                           canStackDuplicateFrames: true, notAFlag: 3 } };
}
var kept = null;
function beginExport(sheet) {
  var refused = "";
  try { sheet.autoSize = false; } catch (e) { refused = e.message; }
  return "sheet " + sheet.image + " " + sheet.sheetWidth + "x" + sheet.sheetHeight + " " + sheet.format + "|" + refused + "\n";
}
function frameExport(f) {
  kept = f;
  var r = f.frame;
  return [f.id, f.symbolName, f.frameNumber, r === f.frame, r.x, r.y, r.w, r.h, f.sourceSize.w, f.sourceSize.h,
          f.offsetInSource.x, f.trimmed, f.registrationPoint.x, f.registrationPoint.y,
          f.symbol ? f.symbol.name : null, f.frameSource ? f.frameSource.constructor.name : null].join() + "\n";
}
function endExport(sheet) {
  var late = "";
  try { late = kept.id; } catch (e) { late = e.message; }
  return "end " + sheet.layoutFormat + " " + late + "\n";
}
)";

// Gives each test a configuration folder of its own with one working plug-in. The manager is a
// single instance for the process, so it is reset on the way in and on the way out; otherwise
// plug-ins of one test would show up in another.
class SpriteSheetTest : public ItemKindsTest {
protected:
    void SetUp() override
    {
        ItemKindsTest::SetUp();
        // Lies in the test's folder, so the base SetUp must have run. The variable has to be set
        // before the configuration path is asked for, as that path is built from it.
        const fs::path root = m_folder / "root";
        ::setenv("KESTO_HOME_ROOT", root.string().c_str(), 1);
        const fs::path plugins =
            fs::path(SketchUtilities::GetConfigurationPath(true, SketchUtilities::kAppConfig).ToUtf8()) / "Sprite Sheet Plugins";
        fs::create_directories(plugins);
        std::ofstream(plugins / "lines.jsks") << kPlugin;
        // Does not parse. It stands beside the good plug-in to show that one broken script does
        // not keep the others from loading.
        std::ofstream(plugins / "broken.jsks") << "function getPluginInfo( {";
        // A plug-in's script under another extension is no plug-in.
        std::string other = kPlugin;
        // Both texts are 11 characters long. With a different id, the tests can tell whether this
        // copy was loaded by asking for 'other'.
        other.replace(other.find("id: \"lines\""), 11, "id: \"other\"");
        std::ofstream(plugins / "other.txt") << other;
        // Comes after the files are written, so that the manager starts afresh with the new
        // folder's content.
        SpriteSheet::DataLayoutPluginManager::GetInstance().Reset();
    }
    void TearDown() override
    {
        SpriteSheet::DataLayoutPluginManager::GetInstance().Reset();
        ::unsetenv("KESTO_HOME_ROOT");
        ItemKindsTest::TearDown();
    }
};

TEST_F(SpriteSheetTest, ANewExporterItsSettingsAndItsMethods)
{
    kestotest::UsageEventRecorder events;
    // The algorithm takes its exact name or its number, 0 for basic and 1 for maxRects. An unknown
    // layout format raises no error and leaves the format empty; 'other' ends so because its
    // script has the wrong extension. Choosing 'lines' takes over the plug-in's capabilities, so
    // canRotate becomes false.
    RunCases({
        {u"var ss = new SpriteSheetExporter(); [ss.layoutFormat, ss.canShapePad, ss.canBorderPad, ss.canRotate, ss.canTrim,"
         u" ss.canStackDuplicateFrames, ss.algorithm, ss.autoSize].join()",
         u",true,true,true,true,true,basic,true"},
        {u"ss.algorithm = 'MaxRects'", u"error: Invalid value MaxRects, expected: basic, maxRects"},
        {u"ss.algorithm = 1; var a = ss.algorithm; ss.algorithm = 0; [a, ss.algorithm].join()", u"maxRects,basic"},
        {u"ss.layoutFormat = 'lines'; [ss.layoutFormat, ss.canRotate, ss.canTrim].join()", u"lines,false,true"},
        {u"ss.layoutFormat = 'none'; ss.layoutFormat", u""},
        {u"ss.layoutFormat = 'other'; ss.layoutFormat", u""},
        {u"typeof ss.exportSpriteSheet(" + std::u16string(Uri("empty")) + u", 'png')", u"undefined"},
        {u"ss.exportSpriteSheet(" + std::u16string(Uri("empty")) + u", 'gif')", u"error: exportSpriteSheet: Argument number 2 is invalid."},
        {u"ss.exportSpriteSheet('http://example.com/x', 'png')", u"error: exportSpriteSheet: Argument number 1 is invalid."},
        {u"ss.exportSpriteSheet('/no/such/folder/x', 'png')", u"error: Invalid URI: /no/such/folder/x."},
    });
    EXPECT_TRUE(Files("empty").empty()) << "no frames: nothing written";
    // One entry in all: the three calls refused for their arguments add none.
    EXPECT_EQ(std::count(events.Lines().begin(), events.Lines().end(), "Sketch Command|Create Sprite Sheet|From JSAPI"), 1);
}

TEST_F(SpriteSheetTest, ASheetOfASymbolWithItsDataFile)
{
    ASSERT_NE(Box(), nullptr);
    Run(std::u16string(kSym) + u"var ss = new SpriteSheetExporter(); ss.addSymbol(sym); ss.layoutFormat = 'lines';");
    // This removal fails without a message and must take nothing away: both frames of Box are
    // still in the data below.
    EXPECT_EQ(Try(u"ss.removeSymbol(sym, 2)"), CString(kSilent));
    // The format name is accepted in capitals too. The call returns the text the plug-in's
    // functions produced, which the checks below search.
    const CString data = Try(u"ss.exportSpriteSheet(" + Uri("sheet") + u", 'PNG')");
    EXPECT_EQ(Head(m_folder / "sheet.png", 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(std::system(("pngcheck -q '" + (m_folder / "sheet.png").string() + "' >/dev/null").c_str()), 0);
    // The data file opens with the UTF-8 byte order mark; the plug-in asked for "utf8".
    EXPECT_EQ(Head(m_folder / "sheet.txt", 3), "\xEF\xBB\xBF");
    EXPECT_NE(data.Find(u"sheet sheet.png "), -1) << data.ToUtf8();
    // The text after the bar is what the plug-in caught when it tried to assign sheet.autoSize: a
    // plug-in can read the sheet but not change it.
    EXPECT_NE(data.Find(u"RGBA8888|Invalid JavaScript object."), -1) << data.ToUtf8();
    // The id is the symbol's name with the frame's index in four digits, counted from 0. The 100
    // by 50 rectangle takes 103 by 53 pixels here. The "true" shows that f.frame gives the same
    // object at each read.
    EXPECT_NE(data.Find(u"Box0000,Box,0,true,0,0,103,53,103,53,0,false,0.5,0.5,Box,SymbolItem"), -1) << data.ToUtf8();
    EXPECT_NE(data.Find(u"Box0001,Box,1,"), -1) << data.ToUtf8();
    // The plug-in kept the last frame object past its call; using it in endExport throws, and the
    // message lands in the text.
    EXPECT_NE(data.Find(u"end lines Invalid JavaScript object."), -1) << data.ToUtf8();
    // A frame kept after its call reads as invalid.
    EXPECT_EQ(Try(u"ss.exportSpriteSheet(" + Uri("second") + u", {format:'jpg', quality:0}, false)"
                  u".split('\\n').length"),
              CString(u"5"));
    EXPECT_EQ(Head(m_folder / "second.jpg", 3), "\xFF\xD8\xFF");
    // Quality 0 is raised to 1: every step of the luminance table is at its
    // largest (as an independent reader sees it).
    const std::string quality = "/usr/bin/python3 -c \"import sys; from PIL import Image; "
                                "sys.exit(0 if min(Image.open(sys.argv[1]).quantization[0]) >= 255 else 1)\" '" +
                                (m_folder / "second.jpg").string() + "' 2>/dev/null";
    // The quality check needs an outside image reader and is left out where that module is not
    // installed.
    if (std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") == 0) {
        EXPECT_EQ(std::system(quality.c_str()), 0);
    }
    EXPECT_FALSE(fs::exists(m_folder / "second.txt")) << "writeDataFile false leaves no data file";
}

// The frame range of a symbol of two frames: the begin is clipped to 0, an
// end past the last frame or below 0 reaches the last frame, and the end is
// not included.
TEST_F(SpriteSheetTest, TheFramesOfASymbolByItsRange)
{
    ASSERT_NE(Box(), nullptr);
    // ids() sets the range, exports without a data file and picks the frame ids out of the
    // returned text. No frames make the export return undefined, shown as 'none'.
    Run(std::u16string(kSym) + u"var ss = new SpriteSheetExporter(); ss.layoutFormat = 'lines'; ss.addSymbol(sym);"
                               u"function ids(range) { ss.changeSymbol(sym, range[0], range[1]);"
                               u" var d = ss.exportSpriteSheet(" + Uri("range") + u", 'png', false);"
                               u" return d === undefined ? 'none' : d.split('\\n').filter(l => l.indexOf('Box0') == 0)"
                               u".map(l => l.split(',')[0]).join(' '); }");
    // [-5, 0] becomes 0 to 0, which holds no frame. [-5, -1] runs from 0 through the last frame,
    // so both appear, and [1, 2] gives the second alone.
    RunCases({
        {u"ids([-5, 0])", u"none"},
        {u"ids([-5, -1])", u"Box0000 Box0001"},
        {u"ids([0, 25])", u"Box0000 Box0001"},
        {u"ids([1, 2])", u"Box0001"},
        {u"ids([0, 1])", u"Box0000"},
    });
    EXPECT_FALSE(fs::exists(m_folder / "range.txt"));
}

TEST_F(SpriteSheetTest, FramesOfABitmapAndAFixedSheetThatOverflows)
{
    Run(u"document.library.addNewItem('bitmap'); var bmp = document.library.items[0];"
        u"var ss = new SpriteSheetExporter(); ss.addBitmap(bmp); ss.layoutFormat = 'lines';");
    const CString data = Try(u"ss.exportSpriteSheet(" + Uri("bits") + u", 'png')");
    // A bitmap is one frame named after its item, with no number added. It fills exactly its own
    // 32 by 32 pixels, and the empty place before BitmapItem is the symbol, which is null for it.
    EXPECT_NE(data.Find(u"Bitmap 1,Bitmap 1,0,true,0,0,32,32,32,32,0,false,0,0,,BitmapItem"), -1) << data.ToUtf8();
    // A fixed 16 by 16 sheet cannot hold the 32 by 32 frame, while 64 by 64 can, and overflowed
    // follows each change of size. beginExport starts over: automatic size returns, the layout
    // format is cleared, and with the frames gone the export returns undefined.
    RunCases({
        {u"ss.autoSize = false; ss.sheetWidth = 16; ss.sheetHeight = 16; ss.overflowed", u"true"},
        {u"ss.sheetWidth = 64; ss.sheetHeight = 64; ss.overflowed", u"false"},
        {u"ss.beginExport(); [ss.autoSize, ss.layoutFormat, typeof ss.exportSpriteSheet(" + std::u16string(Uri("again")) +
             u", 'png')].join()",
         u"true,,undefined"},
    });
}

}  // namespace
}  // namespace jstest
