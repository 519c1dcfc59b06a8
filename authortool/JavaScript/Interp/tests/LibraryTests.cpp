// The library's script classes: "Library" with its lists, paths, selection
// and lookup, and "LibraryItem" (with "FolderItem") with its name, type,
// linkage reading and item data, on a document whose library holds
// folders and symbols.
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>

#include "Preferences/tests/UsageEventRecorder.h"
#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "JavaScript/Interp/JSObjLibItem.h"
#include "JavaScript/Interp/tests/JSInterpTestSupport.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "Library/LibraryController.h"
#include "Library/LibraryFolder.h"
#include "Library/LinkageProps.h"
#include "History/EditType.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/ObjectStoreInit.h"

namespace jstest {
namespace {

// A document with a view; `Symbol(name, folder)` makes a movie clip symbol
// of a rectangle, `Folder(name, parent)` a folder.
class LibraryTest : public StageDocumentTest {
protected:
    // Scripts of one test run in the same document scope, so a global such as `lib` or `s` that
    // one call declares is there for later calls of Run and Try.
    CString Run(const std::u16string& script) { return RunScript(script, u"lib.jsks"); }
    // The value's text, or "error: " and the message of what it threw.
    CString Try(const std::u16string& script)
    {
        // The script goes in as a quoted literal for eval, so a syntax error in it is caught like
        // any thrown error, and the result is the value of its last statement. A `var` in it
        // becomes a global that later calls can use. String() turns undefined into the text
        // "undefined".
        return Run(u"try { String(eval(" + Quoted(script) + u")); } catch (e) { 'error: ' + e.message; }");
    }
    CLibraryController& Controller() { return *doc->GetLibraryController(); }
    // Makes the folder by its bare name and only then puts it under `parent`, by ID. Without a
    // parent it stays at the top level. Paths such as "Folder/Sub" exist once the parent is set.
    CLibraryFolder* Folder(const char* name, CLibraryItem* parent = nullptr)
    {
        CLibraryFolder* folder = Controller().MakeFolder(CString(name));
        if (folder && parent)
            folder->SetParentIDDirect(parent->GetID());
        return folder;
    }
    // A document of script version 3 with the symbol "Ship", `s` in scripts.
    CDocumentPage* ShipInScriptVersion3()
    {
        // The publish profile is ensured before the write that needs it. The script version
        // matters to the callers because default class names and the linkage checks depend on it.
        doc->EnsurePublishProfile();
        EXPECT_TRUE(doc->WritePublishProfileInt(u"Vector", u"ActionScriptVersion", 3));
        // A failed conversion or lookup gives a null page here, so callers assert the result
        // before using it.
        auto* page = dynamic_cast<CDocumentPage*>(Symbol("Ship"));
        // Index 0 is the new symbol only because the library is still empty when this helper is
        // called; call it first in a test.
        Run(u"var s = document.library.items[0];");
        return page;
    }
    // Builds the symbol through the script interface, looks it up by name and then moves it into
    // the folder. The name must be free at the top level at that moment, even if the symbol is
    // meant for a folder.
    CLibraryItem* Symbol(const char* name, CLibraryItem* folder = nullptr)
    {
        // The name is pasted into a single-quoted script literal, so one with an apostrophe or a
        // backslash would break the script. convertToSymbol works on the whole selection, and the
        // script returns the name the symbol really got.
        const CString made =
            Run(u"document.addNewRectangle({left:0,top:0,right:10,bottom:10}, 0); document.selectAll();"
                u"document.convertToSymbol('movie clip', '" + CString(name).Str() + u"', 'top left').name");
        // EXPECT rather than ASSERT, because gtest's fatal checks can only stand in functions that
        // return void. On a mismatch the lookup below may return null, which the code after it
        // allows for.
        EXPECT_EQ(made, CString(name));
        // The lookup uses the bare name, so it has to come before the symbol gets its parent;
        // afterwards the path would be "Folder/Sym".
        CLibraryItem* item = Controller().GetLibraryItemFromPath(CString(name));
        if (item && folder)
            item->SetParentIDDirect(folder->GetID());
        // selectAll before a conversion takes whatever is on the stage, so anything left there
        // would become part of the next symbol.
        Run(u"document.selectAll(); document.deleteSelection();");
        return item;
    }
};

TEST_F(LibraryTest, TheClassesTheirTablesAndOneObjectAnItem)
{
    CLibraryFolder* folder = Folder("Folder");
    Symbol("Sym", folder);
    // Counts the getters and then the methods of each prototype: 10 and 8 for items, 2 and 21 for
    // the library. An accessor's descriptor has no `value`, so the method filter skips it, and
    // "constructor" is left out by name. Adding or removing a script property or method means
    // changing these counts. FolderItem adds a single name of its own.
    EXPECT_EQ(Run(u"var p = Object.getOwnPropertyNames(LibraryItem.prototype);"
                  u"var l = Object.getOwnPropertyNames(Library.prototype);"
                  u"[p.filter(n => Object.getOwnPropertyDescriptor(LibraryItem.prototype, n).get).length,"
                  u" p.filter(n => n != 'constructor' && typeof Object.getOwnPropertyDescriptor(LibraryItem.prototype, n).value == 'function').length,"
                  u" l.filter(n => Object.getOwnPropertyDescriptor(Library.prototype, n).get).length,"
                  u" l.filter(n => n != 'constructor' && typeof Object.getOwnPropertyDescriptor(Library.prototype, n).value == 'function').length,"
                  u" Object.getOwnPropertyNames(FolderItem.prototype).length,"
                  u" Object.getPrototypeOf(FolderItem.prototype) === LibraryItem.prototype,"
                  u" Object.getPrototypeOf(SymbolItem.prototype) === LibraryItem.prototype].join()"),
              CString(u"10,8,2,21,1,true,true"));
    // Two reads of `items` are different arrays, yet they hold the identical script object for an
    // item. The symbol's name is its full path, and the folder is listed before its contents.
    EXPECT_EQ(Run(u"var lib = document.library; var i = lib.items;"
                  u"[lib === document.library, i.length, i[0] instanceof FolderItem, i[1] instanceof SymbolItem,"
                  u" i[0] === lib.items[0], i[1].name, i[0].itemType, i[1].itemType].join()"),
              CString(u"true,2,true,true,true,Folder/Sym,folder,movie clip"));
    EXPECT_EQ(Try(u"new Library()"), CString(u"error: This object cannot be made with new."));
    // Each read is an array of its own; a change of the library shows at
    // the next read.
    EXPECT_EQ(Run(u"var lib = document.library; lib.items.pop(); lib.items.reverse(); lib.items.map(i => i.name).join()"),
              CString(u"Folder,Folder/Sym"));
    // The same `lib` object sees both changes: two items become three with the new folder, and two
    // again after the delete.
    EXPECT_EQ(Run(u"lib.newFolder('Second'); lib.items.length + ' ' + lib.deleteItem('Second') + ' ' + lib.items.length"),
              CString(u"3 true 2"));
    // A script's own property stays on the item's one object.
    EXPECT_EQ(Run(u"document.library.items[1].mark = 7; document.library.items[1].mark"), CString(u"7"));
}

// Every read of `items` behaves as an array of its own, whatever a script
// does to another read.
TEST_F(LibraryTest, EachReadOfItemsIsAnArrayOfItsOwn)
{
    Folder("A");
    Folder("B");
    Folder("C");
    // `first` is read once and used by all the cases, so their order matters: once the reverse
    // case has run, first[0] is C for the cases after it, while fresh reads still begin with A.
    Run(u"var lib = document.library; var first = lib.items;");
    // In the `second` case, pop leaves A and B, push adds 7, index 0 becomes 'x' and the length of
    // 4 adds a hole, so joining and splitting gives 4 parts. The library still has 3 items and
    // `first`, reversed earlier, still starts with C. The last case adds a folder: a new read has
    // 4 items, the old array 3.
    const struct {
        const char16_t* script;
        const char16_t* expected;
    } cases[] = {
        {u"[Array.isArray(first), first instanceof Array, Object.prototype.toString.call(first)].join()",
         u"true,true,[object Array]"},
        {u"[first.length, first[0].name, first[2].name, first[3]].join()", u"3,A,C,"},
        {u"JSON.stringify(first.map(i => i.name)) + [...first].length + [].concat(first).length", u"[\"A\",\"B\",\"C\"]33"},
        {u"var n = []; for (var i of first) n.push(i.name); for (var k in first) n.push(k); n.join()", u"A,B,C,0,1,2"},
        {u"first.reverse(); [first[0].name, lib.items[0].name].join()", u"C,A"},
        {u"var second = lib.items; second.pop(); second.push(7); second[0] = 'x'; second.length = 4;"
         u"[second.join(':').split(':').length, second[0], lib.items.length, first[0].name].join()",
         u"4,x,3,C"},
        {u"var third = lib.items; third.sort((a, b) => a.name < b.name ? 1 : -1); third.map(i => i.name).join() + ' '"
         u"+ lib.items.map(i => i.name).join()",
         u"C,B,A A,B,C"},
        {u"var frozen = Object.freeze(lib.items); [Object.isFrozen(frozen), Object.isFrozen(lib.items)].join()",
         u"true,false"},
        {u"delete lib.items[0]; lib.items[0].name", u"A"},
        {u"lib.items[lib.findItemIndex('B')[0]] === lib.items[1]", u"true"},
        {u"lib.newFolder('D'); [lib.items.length, first.length].join()", u"4,3"},
    };
    // The script text is streamed into the failure message, as in the other tables here, since one
    // loop serves all the cases and a bare mismatch would not tell which one failed.
    for (const auto& c : cases)
        EXPECT_EQ(Try(c.script), CString(c.expected)) << CString(c.script).ToUtf8();
}

TEST_F(LibraryTest, PathsSelectionAndLookup)
{
    // The five items are listed as Folder, Folder/Sub, Folder/Sym, Folder/Two and Top, which is
    // why the table expects index 3 for Folder/Two.
    CLibraryFolder* folder = Folder("Folder");
    CLibraryFolder* sub = Folder("Sub", folder);
    Symbol("Sym", folder);
    Symbol("Two", folder);
    Symbol("Top");
    // The selection carries over from case to case. selectItem takes a path, whether to replace
    // the selection (yes if omitted) and whether to select or deselect. Selecting Folder takes its
    // contents too, giving four; adding Top makes five. The later case adds Top and Folder and
    // then deselects Folder with its contents, which leaves Top. Lookups need the exact letter
    // case and no extra slashes.
    const struct {
        const char16_t* script;
        const char16_t* expected;
    } cases[] = {
        {u"lib.itemExists('Folder/Sym')", u"true"},
        {u"lib.itemExists('folder/Sym')", u"false"},
        {u"lib.itemExists('Folder/Sym/')", u"false"},
        {u"lib.itemExists('/Folder/Sym')", u"false"},
        {u"lib.itemExists('Folder//Sym')", u"false"},
        {u"lib.findItemIndex('Folder/Two').join()", u"3"},
        {u"lib.items[lib.findItemIndex('Top')[0]].name", u"Top"},
        {u"lib.findItemIndex('None').length", u"0"},
        {u"lib.getItemType('Folder/Sub')", u"folder"},
        {u"lib.getItemType('Nothing')", u"undefined"},
        {u"lib.selectItem('Nothing')", u"false"},
        {u"lib.selectNone(); lib.getSelectedItems().length", u"0"},
        {u"lib.selectItem('Folder') && lib.getSelectedItems().map(i => i.name).join()",
         u"Folder/Sub,Folder,Folder/Sym,Folder/Two"},
        {u"lib.getItemType()", u"folder"},
        {u"lib.selectItem('Top', false); lib.getSelectedItems().length", u"5"},
        {u"lib.getItemType()", u"error: 'getItemType' requires a selection."},
        {u"lib.selectItem('Folder', true, false); lib.getSelectedItems().map(i => i.name).join()", u""},
        {u"lib.selectItem('Top', false); lib.selectItem('Folder', false); lib.selectItem('Folder', false, false);"
         u" lib.getSelectedItems().map(i => i.name).join()",
         u"Top"},
        {u"lib.getItemProperty('name')", u"Top"},
        {u"lib.selectAll(); lib.getSelectedItems().length", u"5"},
        {u"lib.selectAll(false); lib.getSelectedItems().length + ' ' + lib.getItemProperty('name')", u"0 undefined"},
        // Each symbol has its instance on the stage or in the next symbol;
        // folders never count as unused.
        {u"lib.unusedItems.map(i => i.itemType).join()", u""},
    };
    // `lib` is declared once, before the loop, and each case relies on it.
    Run(u"var lib = document.library;");
    for (const auto& c : cases)
        EXPECT_EQ(Try(c.script), CString(c.expected)) << CString(c.script).ToUtf8();
    (void)sub;
}

TEST_F(LibraryTest, NamesAreFullPathsAndRenamesAreChecked)
{
    // The tree is a/b/c, a/Tree and a/Other. Names must be unique within a folder, so Tree and
    // Other share one to make a clash possible, while c sits alone in b.
    CLibraryFolder* a = Folder("a");
    CLibraryFolder* b = Folder("b", a);
    Symbol("c", b);
    Symbol("Tree", a);
    Symbol("Other", a);
    // Both objects are fetched once and kept through the renames, so the cases also show that an
    // item's object follows the item, not the path it was found by.
    Run(u"var lib = document.library; var c = lib.items[lib.findItemIndex('a/b/c')[0]];"
        u"var tree = lib.items[lib.findItemIndex('a/Tree')[0]];");
    // A name is the last part of the path only, so slashes and backslashes turn into dashes: 'p/q'
    // gives a/b/p-q. Changing only the letter case works, since an item does not clash with
    // itself. The property throws on a taken name, whereas renameItem returns false; it also
    // returns false when the name is unchanged or two items are selected. Assigning itemType has
    // no effect and throws nothing.
    const struct {
        const char16_t* script;
        const char16_t* expected;
    } cases[] = {
        {u"c.name", u"a/b/c"},
        {u"tree.name = 'Other'", u"error: Invalid value for property name."},
        {u"tree.name", u"a/Tree"},
        {u"tree.name = 'tree'; tree.name", u"a/tree"},
        {u"tree.name = 'x/y\\\\z'; tree.name", u"a/x-y-z"},
        {u"tree.name = ''", u"error: Invalid value for property name."},
        {u"tree.itemType = 'bitmap'; tree.itemType", u"movie clip"},
        {u"lib.selectItem('a/b/c'); lib.renameItem('p/q')", u"true"},
        {u"c.name", u"a/b/p-q"},
        {u"lib.renameItem('p-q')", u"false"},
        {u"lib.selectItem('a/Other', false); lib.renameItem('z')", u"false"},
        {u"lib.selectItem('a/Other'); lib.renameItem('x-y-z')", u"false"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Try(c.script), CString(c.expected)) << CString(c.script).ToUtf8();
    // The taken names were shown to the user.
    EXPECT_GE(m_alerts.boxes.size(), 2u);
}

TEST_F(LibraryTest, LinkageOfAnItemWithoutLinkage)
{
    Symbol("Sym");
    Run(u"var s = document.library.items[0];");
    // map(String) is needed because join() writes undefined as an empty string, which would hide
    // the difference between undefined and an empty value.
    EXPECT_EQ(Run(u"[s.linkageExportForAS, s.linkageExportForRS, s.linkageImportForRS, s.linkageExportInFirstFrame,"
                  u" s.linkageIdentifier, s.linkageClassName, s.linkageBaseClass, s.linkageURL].map(String).join()"),
              CString(u"false,false,false,undefined,undefined,undefined,undefined,undefined"));
    // The identifier can be written only once the item is exported or shared, so tests that set
    // linkage names turn linkageExportForAS on first.
    EXPECT_EQ(Try(u"s.linkageIdentifier = 'x'"), CString(u"error: The property linkageIdentifier is currently read-only."));
    EXPECT_EQ(Try(u"s.linkageExportInFirstFrame = true"),
              CString(u"error: The property linkageExportInFirstFrame is currently read-only."));
}

TEST_F(LibraryTest, ExportingGivesDefaultIdentifiersAndRefusalsKeepTheLinkage)
{
    doc->EnsurePublishProfile();
    ASSERT_TRUE(doc->WritePublishProfileInt(u"Vector", u"ActionScriptVersion", 3));
    // Each name tests one rule for default class names: a space and an extension to drop, a
    // leading digit that needs an underscore, and blanks that leave nothing usable and fall back
    // to Class1. "Other" is usable as it stands.
    for (const char* name : {"my ship.png", "3d.png", "   ", "Other"})
        Symbol(name);
    // item() looks the path up anew on each call. An unknown path gives an empty index list and so
    // undefined, and the case using it then fails with an error text.
    Run(u"var lib = document.library; function item(p) { return lib.items[lib.findItemIndex(p)[0]]; }");
    // The cases build on each other through s, t, u and o. The class check ignores letter case, so
    // 'MYSHIP' clashes with myship. The refused empty URL leaves the earlier one in place, and the
    // new URL set on s is what t reads once it is shared as well. The last case clears both export
    // flags of s, which lets it be exported afresh at the end of the test.
    const struct {
        const char16_t* script;
        const char16_t* expected;
    } cases[] = {
        {u"var s = item('my ship.png'); s.linkageExportForAS = true; [s.linkageIdentifier, s.linkageClassName,"
         u" s.linkageExportForRS, s.linkageExportInFirstFrame].join()",
         u"myship,myship,false,false"},
        {u"var t = item('3d.png'); t.linkageExportForAS = true; t.linkageClassName", u"_3d"},
        {u"var u = item('   '); u.linkageExportForAS = true; u.linkageClassName", u"Class1"},
        {u"t.linkageExportInFirstFrame = true; t.linkageExportInFirstFrame", u"true"},
        // Runtime sharing needs a URL, which reaches every shared item.
        {u"s.linkageExportForRS = true; s.linkageURL = 'http://a/first.swf'; s.linkageURL = ''",
         u"error: You must specify the URL to export for run-time sharing.\n\nThe URL should be the http:// path to "
         u"this movie's SWF file."},
        {u"s.linkageURL", u"http://a/first.swf"},
        {u"s.linkageURL = 'http://a/lib.swf'; t.linkageExportForRS = true; t.linkageURL", u"http://a/lib.swf"},
        // A clash with another item's class name is refused and changes
        // nothing.
        {u"var o = item('Other'); o.linkageExportForAS = true; o.linkageIdentifier = 'MYSHIP'",
         u"error: You must specify a unique identifier to export or import this symbol."},
        {u"o.linkageIdentifier", u"Other"},
        {u"var before = [o.linkageExportForAS, o.linkageIdentifier].join(); try { o.linkageClassName = 'x';"
         u" o.linkageIdentifier = ''; } catch (e) {} before + ' ' + [o.linkageExportForAS, o.linkageIdentifier].join()",
         u"true,Other true,Other"},
        // Turning export off clears the identifier.
        {u"s.linkageExportForAS = false; s.linkageExportForRS = false; [s.linkageExportForAS, s.linkageIdentifier].join()",
         u"false,"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Try(c.script), CString(c.expected)) << CString(c.script).ToUtf8();
    {
        // Inside an edit already open, as when a script runs as one command,
        // a refusal cancels nothing the script did before it.
        TransactionBlock outer(doc->GetUndoContext());
        // With this transaction open, the edits made by the script below are nested in it, so
        // cancelling too much on a refusal would also take back the earlier statements.
        outer.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(edittype::kModifyDocument));
        // Three changes in one script: a publish setting, then t's first-frame flag, then an
        // identifier for o that is already t's class name. Only the last is refused.
        EXPECT_EQ(Try(u"document.setPublishDocumentData('_EMBED_SWF_', true); t.linkageExportInFirstFrame = false;"
                      u" o.linkageIdentifier = '_3d'"),
                  CString(u"error: You must specify a unique identifier to export or import this symbol."));
        outer.EndTransaction();
        // The first two changes have survived and o keeps its old identifier: the refusal undid
        // its own assignment and no more.
        EXPECT_EQ(Try(u"[document.getPublishDocumentData('_EMBED_SWF_'), t.linkageExportInFirstFrame,"
                      u" o.linkageIdentifier].join()"),
                  CString(u"true,false,Other"));
    }
    // A script language before 3 keeps the name.
    ASSERT_TRUE(doc->WritePublishProfileInt(u"Vector", u"ActionScriptVersion", 2));
    // The default of -1 differs from the expected 2, so a missing setting cannot pass for the
    // written one.
    ASSERT_EQ(doc->GetPublishProfileInt(u"Vector", u"ActionScriptVersion", -1), 2);
    // The same symbol got "myship" under version 3. Its linkage was dropped in the last case
    // above, so this export computes the default again, now with the space and the extension kept.
    EXPECT_EQ(Try(u"s.linkageExportForAS = true; s.linkageIdentifier"), CString(u"my ship.png"));
}

// The index of class names that serves a run over many items answers each
// identifier check as listing the library does: random assignments of
// export, identifiers, class and base class names (colliding, also in
// letter case only, and names that take a numbered default) give the same
// results, the same items and the same undo steps with and without it, also
// when an item joins the library during the run, and Undo and Redo of a
// run's step give back the same items.
TEST_F(LibraryTest, TheClassNameIndexChecksAsTheLibraryListsDo)
{
    doc->EnsurePublishProfile();
    ASSERT_TRUE(doc->WritePublishProfileInt(u"Vector", u"ActionScriptVersion", 3));
    // The names are picked to collide: several begin with Ship, and the blank one takes Class1 as
    // its default in the test above, a name another symbol here already has.
    const char* const names[] = {"Ship", "ship 2", "   ", "Class1", "a", "Rock", "9lives", "Ship copy"};
    for (const char* name : names)
        Symbol(name);
    Run(u"var lib = document.library;");
    // "Ship" and "Class1" come in several letter cases because the check ignores case. The empty
    // string is there as a value that can be refused, and the Sprite class as one that marks a
    // symbol.
    const char16_t* const values[] = {u"Ship", u"SHIP", u"ship", u"a", u"Class1", u"class1", u"Class2", u"Rock", u"", u"x", u"fresh",
                                      u"kesto.display.Sprite"};
    const char16_t* const properties[] = {u"linkageIdentifier", u"linkageClassName", u"linkageBaseClass"};
    // Every item's linkage as stored.
    const auto state = [this] {
        std::string out;
        // Walks the document's own symbol list, not the script's `items`, so it reads what is
        // stored without going through the getters under test.
        for (CDocumentPage* page = doc->GetFirstSymbol(); page; page = page->GetNextPage()) {
            // A deleted symbol can still be in this list with the trash folder as its parent.
            // Unless it is skipped, the state after deleting "Fresh" would never equal the initial
            // one.
            if (page->GetParentID() == kTrashFolderID)
                continue;
            const CLinkageProps* link = page->GetLinkageProps();
            out += page->GetName().ToUtf8() + ":" + std::to_string(link->GetLinkageType()) + "/" +
                   std::to_string(link->GetExportType()) + "/" + link->StoredIdentifier().ToUtf8() + "/" +
                   link->StoredClassname().ToUtf8() + "/" + link->GetBaseClassname().ToUtf8() + "/" +
                   (page->IsSpriteSubclass() ? "sprite" : "") + (page->IsPlyxComponent() ? "component" : "") + "; ";
        }
        return out;
    };
    // Taken before any assignment; each reset must bring the library back to exactly this text.
    const std::string initial = state();
    // The seed is fixed, so the random sequence is the same each time the test runs and a failing
    // round can be reproduced by its number.
    std::mt19937 random(239);
    int clashes = 0;
    for (int round = 0; round < 12; ++round) {
        // A script of random assignments, each outcome noted.
        std::u16string script = u"var out = []; function set(k, p, v) { try { lib.items[k][p] = v; out.push("
                                u"String(lib.items[k][p])); } catch (e) { out.push(e.message.indexOf('unique') < 0 ? 'refused' : 'clash'); } }";
        // With eight names, k below runs from 0 to 7. Index 8 exists only after "Fresh" has been
        // added.
        const int count = static_cast<int>(std::size(names));
        for (int step = 0; step < 60; ++step) {
            const std::u16string k = CString::FromUtf8(std::to_string(random() % count)).Str();
            // Rounds 0, 3, 6 and 9 add a ninth item halfway through and export the entry at index
            // 8, so an index built before that point has to take in the newcomer.
            if (step == 30 && round % 3 == 0)
                script += u"lib.addNewItem('movie clip', 'Fresh'); set(" + CString::FromUtf8(std::to_string(count)).Str() +
                          u", 'linkageExportForAS', true);";
            // Half of the steps switch export, on in about three of four cases. That keeps enough
            // items exported for the name assignments in the other half, which are refused on an
            // item without linkage.
            switch (random() % 4) {
            case 0:
            case 1:
                script += u"set(" + k + u", 'linkageExportForAS', " + (random() % 4 ? u"true" : u"false") + u");";
                break;
            default:
                script += u"set(" + k + u", '" + properties[random() % std::size(properties)] + u"', '" +
                          values[random() % std::size(values)] + u"');";
            }
        }
        // The joined outcomes are the script's value, so they are what Run returns and what is
        // compared between the two ways of running.
        script += u"out.join()";
        // Odd rounds run without a step of their own: each assignment is
        // then an undo step, named as the setter names it.
        const bool oneStep = round % 2 == 0;
        // Runs the very same script text with or without the index. `state` is passed along so
        // that the stored items, and not only the script's outcomes, can go into the returned
        // text.
        const auto run = [&](bool indexed) {
            return RunWithOrWithoutIndexScope(*doc, indexed, oneStep, [&] { return Run(script); }, state);
        };
        // Every item back without linkage, the item added gone.
        const auto reset = [&] {
            // Only every third round adds the item, hence the check that it exists. It goes first,
            // so that the comparison at the end sees just the initial symbols.
            Run(u"if (lib.itemExists('Fresh')) lib.deleteItem('Fresh');");
            // Linkage is cleared directly on the stored objects instead of by script, so the reset
            // does not depend on the setters being tested. The two subclass marks are stored on
            // the page, not in its linkage, and need clearing separately.
            for (CDocumentPage* page = doc->GetFirstSymbol(); page; page = page->GetNextPage()) {
                CLinkageProps* link = page->GetLinkageProps();
                link->SetLinkageType(CLinkageProps::kNoLinkage);
                link->SetIdentifier(CString());
                link->SetClassname(CString());
                link->SetBaseClassname(CString());
                page->SetIsSpriteSubclass(false);
                page->SetIsPlyxComponent(false);
            }
            // A fatal check returns from this lambda only, which is allowed because the lambda
            // returns nothing.
            ASSERT_EQ(state(), initial);
        };
        // Both runs have to start from the same state, so a reset follows each of them. The run
        // without the index provides the expected result.
        const std::string listed = run(false);
        reset();
        const std::string indexed = run(true);
        reset();
        ASSERT_EQ(indexed, listed) << "round " << round;
        // Adds at most one for each round, however many clashes its outcomes contain.
        clashes += listed.find("clash") != std::string::npos;
    }
    // At least 7 of the 12 rounds must contain a clash. Without this, equal results could simply
    // mean that the uniqueness check was hardly ever reached.
    EXPECT_GT(clashes, 6) << "most rounds have identifiers refused as taken";
}

// A script's change of a symbol's name or linkage is one step that Undo
// takes back whole and Redo makes again (the page's own undo state leaves
// the name and linkage out).
TEST_F(LibraryTest, ScriptEditsOfASymbolAreUndone)
{
    CDocumentPage* page = ShipInScriptVersion3();
    ASSERT_NE(page, nullptr);
    // Fetches the linkage again on each call, so no pointer to it is held across Undo and Redo.
    const auto state = [&] {
        const CLinkageProps* link = page->GetLinkageProps();
        return page->GetName().ToUtf8() + ":" + std::to_string(link->GetLinkageType()) + "/" +
               std::to_string(link->GetExportType()) + "/" + link->StoredIdentifier().ToUtf8() + "/" +
               link->StoredClassname().ToUtf8() + "/" + link->GetBaseClassname().ToUtf8() +
               (page->IsSpriteSubclass() ? "/sprite" : "");
    };
    // Order matters: export comes first because the linkage names are read-only without it, and
    // dropping it comes last. Each script starts from what Redo left of the one before.
    const char16_t* const scripts[] = {
        u"s.linkageExportForAS = true;",
        u"s.linkageClassName = 'kesto.display.Sprite';",
        u"s.linkageBaseClass = 'kesto.display.MovieClip';",
        u"s.linkageIdentifier = 'Boat';",
        u"s.name = 'Boat';",
        u"s.linkageExportForAS = false;",
    };
    for (const char16_t* script : scripts) {
        SCOPED_TRACE(CString(script).ToUtf8());
        const std::string before = state();
        Run(script);
        const std::string after = state();
        // A script that changed nothing would add no step, and the Undo below would then take back
        // the previous script's step instead.
        ASSERT_NE(after, before);
        // A single Undo must restore everything the script changed. For an export that covers the
        // linkage type as well as the identifier and class name it fills in.
        doc->Undo();
        EXPECT_EQ(state(), before);
        doc->Redo();
        EXPECT_EQ(state(), after);
    }
}

// A class name the player defines as its Sprite marks the symbol; one of
// another display class takes the mark off, as does dropping the linkage.
TEST_F(LibraryTest, ClassNamesMarkSpriteSubclasses)
{
    CDocumentPage* page = ShipInScriptVersion3();
    ASSERT_NE(page, nullptr);
    // Export gives the symbol a default class name taken from "Ship", which is not the player's
    // Sprite, so no mark is expected yet.
    Run(u"s.linkageExportForAS = true;");
    EXPECT_FALSE(page->IsSpriteSubclass());
    // Created just before the class is assigned, so that assignment falls within what it records.
    kestotest::UsageEventRecorder usage;
    EXPECT_EQ(Try(u"s.linkageClassName = 'kesto.display.Sprite'; s.linkageClassName"), CString(u"kesto.display.Sprite"));
    EXPECT_TRUE(page->IsSpriteSubclass());
    EXPECT_FALSE(page->IsPlyxComponent());
    // Only a component mark is a usage event.
    for (const std::string& name : usage.Names())
        EXPECT_EQ(name.find("Plyx"), std::string::npos) << name;
    EXPECT_EQ(Try(u"s.linkageClassName = 'kesto.display.MovieClip'; s.linkageClassName"),
              CString(u"kesto.display.MovieClip"));
    EXPECT_FALSE(page->IsSpriteSubclass());
    // The mark was removed just above, so it is set again here; otherwise the check after dropping
    // the export would pass without testing anything.
    Run(u"s.linkageClassName = 'kesto.display.Sprite';");
    ASSERT_TRUE(page->IsSpriteSubclass());
    Run(u"s.linkageExportForAS = false;");
    EXPECT_FALSE(page->IsSpriteSubclass());
}

TEST_F(LibraryTest, ItemDataAndPublishData)
{
    Symbol("Sym");
    Run(u"var s = document.library.items[0];");
    // Type names are stored in lower case. Halves in an integer array round upwards, so 1.5 gives
    // 2 and -1.5 gives -1, and 'x' gives 0. An unknown name has the type undefined while the item
    // holds no data at all, and an empty string once it holds some. The refused doublearray leaves
    // the old value of 'a'. Publish data is kept under a name joined from a prefix, the format and
    // the name, and setting it to false removes that entry.
    const struct {
        const char16_t* script;
        const char16_t* expected;
    } cases[] = {
        {u"s.getDataType('n')", u"undefined"},
        {u"s.getData('n') + ' ' + s.hasData('n') + ' ' + s.getDataNames().length", u"0 false 0"},
        {u"s.addData('n', 'INTEGER', 5); s.getDataType('n') + ' ' + s.getData('n')", u"integer 5"},
        {u"s.getDataType('missing')", u""},
        {u"s.addData('a', 'integerarray', [1.5, -1.5, 'x', 2]); s.getData('a').join()", u"2,-1,0,2"},
        {u"s.addData('a', 'doublearray', 7)", u"error: addData: Argument number 3 is invalid."},
        {u"s.getDataType('a')", u"integerarray"},
        {u"s.addData('d', 'doublearray', [0.5, 2]); s.getData('d').join()", u"0.5,2"},
        {u"s.addData('b', 'bytearray', 'hi'); s.getData('b') + ' ' + s.getDataType('b')", u"hi bytearray"},
        {u"s.addData('n', 'string', 'text'); s.getData('n') + ' ' + s.getDataType('n')", u"text string"},
        {u"s.removeData('n'); s.removeData('never'); s.hasData('n')", u"false"},
        {u"s.setPublishData('p', 'swf', true); [s.getPublishData('p', 'swf'), s.getPublishData('p', 'html'),"
         u" s.getDataNames().indexOf('PUB_PRST_DATAswfp') >= 0].join()",
         u"true,false,true"},
        {u"s.setPublishData('p', 'swf', false); s.getPublishData('p', 'swf')", u"false"},
        {u"s.getDataNames().sort().join()", u"a,b,d"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Try(c.script), CString(c.expected)) << CString(c.script).ToUtf8();
    // An empty array and an unknown type name fail without a message and
    // store nothing.
    int outcome = -1;
    CString result;
    // Calls the interpreter directly, since the outcome code is what matters here: with no message
    // to catch, Try could not tell this failure apart.
    outcome = JSInterp::ExecuteScript(Host().GetDocumentScope(doc.get()), u"s.addData('e', 'integerarray', [])",
                                      CString(u"lib.jsks"), 1, CString(), &result);
    EXPECT_EQ(outcome, scriptoutcome::kFailed);
    JSInterp::ExecuteScript(Host().GetDocumentScope(doc.get()), u"s.addData('e', 'widget', 1)", CString(u"lib.jsks"), 1,
                            CString(), &result);
    // Covers both scripts above: neither the empty array nor the unknown type may leave an entry
    // named 'e'.
    EXPECT_EQ(Run(u"s.hasData('e')"), CString(u"false"));
}

TEST_F(LibraryTest, AnItemObjectOutlivingItsItemIsDead)
{
    Symbol("Sym");
    Symbol("Keep");
    // Both objects are held in script variables before the delete. After it, 'Sym' can no longer
    // be found by path, so `gone` is the only way left to reach the object.
    Run(u"var lib = document.library; var gone = lib.items[lib.findItemIndex('Sym')[0]];"
        u"var kept = lib.items[lib.findItemIndex('Keep')[0]];");
    EXPECT_EQ(Run(u"lib.deleteItem('Sym')"), CString(u"true"));
    const CString invalid(u"error: Invalid JavaScript object. The original object may have been deleted or the "
                          u"document may have been closed.");
    EXPECT_EQ(Run(u"lib.items.map(i => i.name).join()"), CString(u"Keep"));
    // Getters and a setter alike must report the dead object with the same message, not return a
    // stale or empty value.
    for (const char16_t* use : {u"gone.name", u"gone.itemType", u"gone.linkageURL", u"gone.name = 'x'"})
        EXPECT_EQ(Try(use), invalid) << CString(use).ToUtf8();
    EXPECT_EQ(Try(u"kept.name"), CString(u"Keep"));
    EXPECT_EQ(Try(u"lib.deleteItem('Nothing')"), CString(u"false"));
    // The object of an item that is destroyed no longer reaches it.
    EXPECT_EQ(Try(u"lib.selectItem('Keep'); lib.deleteItem(); lib.items.length"), CString(u"0"));
    EXPECT_EQ(Try(u"kept.name"), invalid);
}

TEST_F(LibraryTest, NewFoldersAndMovesBetweenFolders)
{
    Symbol("Tree");
    Run(u"var lib = document.library;");
    // Unnamed folders count on from the highest number, so after 7 comes 8. Empty path parts are
    // dropped: '/a//b/c/' makes a, a/b and a/b/c, which takes the count from 5 to 8. An existing
    // folder, matched in any letter case, gives true and adds nothing, but a symbol of that name
    // gives false. moveToFolder takes the destination first, with '' as the top level, then the
    // item or else the selection.
    const struct {
        const char16_t* script;
        const char16_t* expected;
    } cases[] = {
        {u"[lib.newFolder(), lib.newFolder()].join()", u"true,true"},
        {u"lib.items.map(i => i.name).join()", u"untitled folder 1,untitled folder 2,Tree"},
        {u"lib.newFolder('untitled folder 7'); lib.newFolder(); lib.itemExists('untitled folder 8')", u"true"},
        {u"[lib.newFolder('/a//b/c/'), lib.itemExists('a/b/c'), lib.items.length].join()", u"true,true,8"},
        {u"[lib.newFolder('a/b/c'), lib.newFolder('a/B'), lib.items.length].join()", u"true,true,8"},
        {u"lib.newFolder('tree')", u"false"},
        {u"lib.moveToFolder('a', 'Tree'); lib.itemExists('a/Tree')", u"true"},
        {u"lib.moveToFolder('', 'a/Tree'); lib.itemExists('Tree') + ' ' + lib.itemExists('a/Tree')", u"true false"},
        {u"lib.moveToFolder('a/b', 'a')", u"error: items to move includes destination folder 'a/b' itself."},
        {u"lib.itemExists('a/b/c')", u"true"},
        {u"lib.moveToFolder('Tree', 'a/b')", u"error: moveToFolder: Argument number 1 is invalid."},
        {u"lib.moveToFolder('Nowhere', 'a/b')", u"error: moveToFolder: Argument number 1 is invalid."},
        {u"lib.moveToFolder('a', 'Nothing')", u"false"},
        {u"lib.moveToFolder('untitled folder 1', 'a'); lib.itemExists('untitled folder 1/a/b/c')", u"true"},
        {u"lib.selectItem('Tree'); lib.moveToFolder('untitled folder 2'); lib.getSelectedItems()[0].name",
         u"untitled folder 2/Tree"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Try(c.script), CString(c.expected)) << CString(c.script).ToUtf8();
    // Into a folder holding an item of the name: the moved one takes
    // " copy".
    Symbol("Tree");
    // The last case left a Tree in "untitled folder 2", so the new Tree from the top level meets
    // one of its own name there.
    EXPECT_EQ(Try(u"lib.moveToFolder('untitled folder 2', 'Tree'); lib.items.filter(i => i.itemType == 'movie clip')"
                  u".map(i => i.name).sort().join()"),
              CString(u"untitled folder 2/Tree,untitled folder 2/Tree copy"));
    // With replace the old one goes and its instances use the moved one.
    CLibraryItem* moved = Symbol("Bush");
    // Moving the first Bush into Garden frees the name at the top level, so that a second symbol
    // can be made with it.
    Run(u"lib.newFolder('Garden'); lib.moveToFolder('Garden', 'Bush');");
    CLibraryItem* old = Symbol("Bush");
    ASSERT_TRUE(moved && old && moved != old);
    // At this point the path 'Bush' means the second symbol, as the first is now Garden/Bush. The
    // instance placed here is the one whose symbol must change.
    Run(u"document.addItem({x:10, y:10}, lib.items[lib.findItemIndex('Bush')[0]]);");
    auto* instance = dynamic_cast<CPicSymbol*>(
        doc->GetFirstPage()->GetContent()->GetLayerFromIndex(0)->FindFrame(0)->GetFirstChild());
    ASSERT_TRUE(instance);
    // Makes sure the instance starts out on the old symbol, or finding it on the moved one later
    // would prove nothing.
    ASSERT_EQ(static_cast<CLibraryItem*>(instance->GetLibraryPage()), old);
    // The third argument asks for replacement: one Bush is left at the top level and no "Bush
    // copy" appears. The pointer `old` is not used after this.
    EXPECT_EQ(Try(u"lib.moveToFolder('', 'Garden/Bush', true); lib.items.filter(i => i.itemType == 'movie clip')"
                  u".map(i => i.name).sort().join()"),
              CString(u"Bush,untitled folder 2/Tree,untitled folder 2/Tree copy"));
    EXPECT_EQ(Controller().GetLibraryItemFromPath(CString(u"Bush")), moved);
    EXPECT_EQ(static_cast<CLibraryItem*>(instance->GetLibraryPage()), moved)
        << "the instance of the replaced item uses the moved one";
}

TEST_F(LibraryTest, AnExternalLibraryRefusesChanges)
{
    Symbol("Sym");
    // Set only after the symbol is made, since a read-only document refuses the calls that change
    // it.
    doc->SetReadOnly(true);
    // Each method gets a single argument, too few for setItemProperty, and still reports that it
    // is unavailable: the read-only check comes before the arguments are looked at.
    for (const char16_t* name : {u"newFolder", u"moveToFolder", u"renameItem", u"deleteItem", u"setItemProperty"})
        EXPECT_EQ(Try(u"document.library." + std::u16string(name) + u"('x')"),
                  CString(u"error: The function " + std::u16string(name) + u"() is currently unavailable."))
            << CString(name).ToUtf8();
    EXPECT_EQ(Try(u"document.library.items[0].name = 'x'"), CString(u"error: The property name is currently read-only."));
    // Reading still works, and the unchanged name shows that the refused assignment left nothing
    // behind.
    EXPECT_EQ(Try(u"document.library.items[0].name"), CString(u"Sym"));
    doc->SetReadOnly(false);
}

TEST_F(LibraryTest, AddNewItemMakesSymbolsFoldersAndFonts)
{
    Run(u"var lib = document.library;");
    // The type matches in any letter case, and a movie clip also without the space. Missing
    // folders on the path are made along the way. Unnamed symbols are numbered, so the button
    // becomes "Symbol 2" after "Symbol 1". A name taken in another letter case and an unknown type
    // both return false and add nothing. A new symbol becomes the selection.
    const struct {
        const char16_t* script;
        const char16_t* expected;
    } cases[] = {
        {u"lib.addNewItem('Movie Clip')", u"true"},
        {u"lib.getSelectedItems().map(i => i.name + ':' + i.itemType).join()", u"Symbol 1:movie clip"},
        {u"lib.addNewItem('MOVIECLIP', 'a/b/c'); [lib.itemExists('a/b'), lib.getItemType('a/b/c')].join()",
         u"true,movie clip"},
        {u"lib.getSelectedItems().map(i => i.name).join()", u"a/b/c"},
        {u"lib.addNewItem('graphic', 'g'); lib.addNewItem('button'); [lib.getItemType('g'), lib.getItemType('Symbol 2')].join()",
         u"graphic,button"},
        {u"lib.addNewItem('graphic', 'G')", u"false"},
        {u"lib.addNewItem('folder', 'x/y')", u"true"},
        {u"lib.getItemType('x/y')", u"folder"},
        {u"lib.addNewItem('sprite', 'z')", u"false"},
        {u"lib.itemExists('z')", u"false"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Try(c.script), CString(c.expected)) << CString(c.script).ToUtf8();
}

// Bitmaps number on from the largest "Bitmap N" of their folder and leave
// the selection alone, as screens do.
TEST_F(LibraryTest, AddNewItemMakesBitmapsAndScreens)
{
    // The symbol "Kept" is selected when it is made, and adding the folder leaves it so. That
    // gives the later cases a selection that bitmaps and screens could disturb.
    Run(u"var lib = document.library; lib.addNewItem('graphic', 'Kept'); lib.addNewItem('folder', 'f');");
    // After Bitmap 1 and Bitmap 3 the next is 4, so gaps are not filled. 'f/Bitmap 9x' is in
    // another folder and does not count, hence 5; 'Bitmap 9x' at the top level counts as 9 despite
    // the x, hence 10. An empty name is treated as none. A screen can be found by its path but is
    // not listed in `items`.
    const struct {
        const char16_t* script;
        const char16_t* expected;
    } cases[] = {
        {u"lib.addNewItem('bitmap')", u"true"},
        {u"lib.addNewItem('bitmap', 'Bitmap 3'); lib.addNewItem('BITMAP', '')", u"true"},
        {u"lib.items.filter(i => i.itemType == 'bitmap').map(i => i.name).join()", u"Bitmap 1,Bitmap 3,Bitmap 4"},
        {u"lib.addNewItem('bitmap', 'f/Bitmap 9x'); lib.addNewItem('bitmap')", u"true"},
        {u"[lib.itemExists('f/Bitmap 9x'), lib.itemExists('Bitmap 5'), lib.itemExists('Bitmap 10')].join()",
         u"true,true,false"},
        {u"lib.addNewItem('bitmap', 'Bitmap 9x'); lib.addNewItem('bitmap'); lib.itemExists('Bitmap 10')", u"true"},
        {u"lib.addNewItem('bitmap', 'bitmap 4')", u"false"},
        {u"lib.getSelectedItems().map(i => i.name).join()", u"Kept"},
        {u"[lib.addNewItem('screen', 'Slide'), lib.itemExists('Slide'), lib.items.some(i => i.name == 'Slide')].join()",
         u"true,true,false"},
        {u"lib.getSelectedItems().map(i => i.name).join()", u"Kept"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Try(c.script), CString(c.expected)) << CString(c.script).ToUtf8();
    // A name taken in the folder is said so.
    ASSERT_FALSE(m_alerts.boxes.empty());
    // Looks at the last box, so the refusal of 'bitmap 4' has to remain the last case that shows
    // one.
    EXPECT_NE(m_alerts.boxes.back().text.find(u"bitmap 4"), std::u16string::npos);

    auto* bits = dynamic_cast<CMediaBits*>(Controller().GetLibraryItemFromPath(CString(u"Bitmap 4")));
    ASSERT_NE(bits, nullptr);
    const SBitmap& pixels = bits->bitmap;
    ASSERT_EQ(pixels.format, SBitmapCore::format32);
    ASSERT_EQ(pixels.width, 32);
    ASSERT_EQ(pixels.height, 32);
    int lines = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // The pattern is a one-pixel frame with both diagonals; 31 is the last row and column
            // of the 32 by 32 bitmap.
            const bool line = x == 0 || y == 0 || x == 31 || y == 31 || x == y || x + y == 31;
            const uint32_t pixel = pixels.GetRGBPixel(x, y);
            EXPECT_EQ(pixel, line ? 0xFF0000FFu : 0u) << x << "," << y;
            lines += line ? 1 : 0;
        }
    // The frame has 4 * 31 = 124 pixels and the two diagonals 2 * 32 = 64. With an even side the
    // diagonals share no pixel, but each corner lies on both the frame and a diagonal, so 4 come
    // off, leaving 184.
    EXPECT_EQ(lines, 4 * 31 + 2 * 32 - 4);
    auto* screen = dynamic_cast<CDocumentPage*>(Controller().GetLibraryItemFromPath(CString(u"Slide")));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetSymbolType(), CDocumentPage::kScreen);
    // Each bitmap is one step that undoes it.
    Run(u"document.library.addNewItem('bitmap', 'Undone')");
    // Confirms that the bitmap was really made, so that its absence after Undo means something.
    ASSERT_TRUE(Controller().ItemExists(CString(u"Undone")));
    doc->Undo();
    EXPECT_FALSE(Controller().ItemExists(CString(u"Undone")));
}

TEST_F(LibraryTest, ExpandFolderOpensAndClosesFolders)
{
    CLibraryFolder* a = Folder("a");
    CLibraryFolder* b = Folder("b", a);
    CLibraryFolder* c = Folder("c", b);
    Symbol("Sym", a);
    Run(u"var lib = document.library; lib.selectNone();");
    // The arguments are whether to open, whether to include folders inside, and a path that
    // defaults to the selection. With nothing selected the call returns false, as it does for an
    // item that is no folder, while an unknown path throws. Opening an already open folder still
    // gives true. The last case closes only a/b.
    const struct {
        const char16_t* script;
        const char16_t* expected;
    } cases[] = {
        {u"lib.expandFolder(true)", u"false"},
        {u"lib.expandFolder(true, false, 'a/Sym')", u"false"},
        {u"lib.expandFolder(true, false, 'nothing')", u"error: expandFolder: Argument number 3 is invalid."},
        {u"lib.expandFolder(true, true, 'a')", u"true"},
        {u"lib.expandFolder(true, true, 'a')", u"true"},
        {u"lib.selectItem('a/b'); lib.expandFolder(false)", u"true"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Try(c.script), CString(c.expected)) << CString(c.script).ToUtf8();
    // Opening a with its subfolders opened all three. Closing b alone left c marked open inside
    // it, so a folder's state does not depend on its parent's.
    EXPECT_TRUE(a->IsExpanded());
    EXPECT_FALSE(b->IsExpanded());
    EXPECT_TRUE(c->IsExpanded());
    EXPECT_EQ(Try(u"lib.expandFolder(false, true, 'a')"), CString(u"true"));
    EXPECT_FALSE(a->IsExpanded() || b->IsExpanded() || c->IsExpanded());
    // Opening is undoable.
    Run(u"lib.expandFolder(true, false, 'a')");
    ASSERT_TRUE(a->IsExpanded());
    doc->Undo();
    EXPECT_FALSE(a->IsExpanded());
}

TEST_F(LibraryTest, EditItemHandsTheItemToTheEditor)
{
    std::vector<CLibraryItem*> edited;
    // The editor is set for the whole class, not for one document, and this one refers to a local
    // vector. The previous one must be put back before the test ends, so the checks up to that
    // point are EXPECTs, which do not leave early.
    CLibraryController::ItemEditor previous =
        CLibraryController::SetItemEditor([&](CLibraryItem* item) { edited.push_back(item); });
    CLibraryItem* sym = Symbol("Sym");
    CLibraryItem* other = Symbol("Other");
    Run(u"var lib = document.library; lib.selectNone();");
    EXPECT_EQ(Try(u"lib.editItem()"), CString(u"true"));
    EXPECT_EQ(Try(u"lib.editItem('Sym')"), CString(u"true"));
    EXPECT_EQ(Try(u"lib.selectItem('Other'); lib.editItem()"), CString(u"true"));
    EXPECT_EQ(Try(u"lib.selectItem('Sym', false); lib.editItem()"), CString(u"true"));
    // An unknown path returns false and never reaches the editor, which is why five calls leave
    // four entries.
    EXPECT_EQ(Try(u"lib.editItem('Nothing')"), CString(u"false"));
    CLibraryController::SetItemEditor(std::move(previous));
    // Nothing or two selected: the first scene.
    ASSERT_EQ(edited.size(), 4u);
    EXPECT_EQ(edited[0], doc->GetPageFromIndex(0));
    EXPECT_EQ(edited[1], sym);
    EXPECT_EQ(edited[2], other);
    EXPECT_EQ(edited[3], doc->GetPageFromIndex(0));
}

// Deleting more than 30 selected items asks first; No keeps them all.
TEST_F(LibraryTest, DeletingManySelectedItemsAsks)
{
    // Makes F0 to F30, 31 folders and so just one more than can be deleted without a question.
    Run(u"var lib = document.library; for (var i = 0; i < 31; ++i) lib.addNewItem('folder', 'F' + i);");
    // Queues the answer No for the question that the next delete asks.
    m_alerts.answers = {alertstyle::kAnswerNo};
    const size_t before = m_alerts.boxes.size();
    EXPECT_EQ(Try(u"lib.selectAll(); lib.deleteItem()"), CString(u"false"));
    ASSERT_EQ(m_alerts.boxes.size(), before + 1);
    EXPECT_NE(m_alerts.boxes.back().text.find(u"delete 31 items"), std::u16string::npos);
    EXPECT_EQ(Try(u"lib.items.length"), CString(u"31"));
    // Thirty go without a question.
    EXPECT_EQ(Try(u"lib.selectItem('F0', true); lib.deleteItem(); lib.selectAll(); lib.deleteItem('F1');"
                  u"lib.selectAll(); [lib.getSelectedItems().length, lib.deleteItem(), lib.items.length].join()"),
              CString(u"29,true,0"));
    // The count has not moved since the first question, so none of the later deletes asked.
    EXPECT_EQ(m_alerts.boxes.size(), before + 1);
}

}  // namespace
}  // namespace jstest
