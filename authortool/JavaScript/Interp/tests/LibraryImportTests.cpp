// The Library object's members that bring content in or copy it:
// importEmbeddedSWF (the bytes a script string holds), duplicateItem (the
// names of copies, what cannot be copied) and updateItem (media read again
// from their source files).
#include <filesystem>
#include <fstream>

#include "AppFramework/SketchDoc.h"
#include "JavaScript/Interp/tests/JSInterpTestSupport.h"
#include "Library/LibraryController.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/SwfPage.h"
#include "XKSBinding/XKSClipboardUtilities.h"

namespace jstest {
namespace {

// Fixture for scripts run against a document with a view. Script globals live on from one Run or
// Try to the next in a test, so a later script can use a var that an earlier one declared; the
// order of calls therefore matters.
class LibraryImportTest : public StageDocumentTest {
protected:
    void SetUp() override
    {
        StageDocumentTest::SetUp();
        // Symbols are copied through the clipboard document's services.
        XKSClipboardUtilities::InstallClipboardDocumentServices();
    }
    CString Run(const std::u16string& script) { return RunScript(script, u"lib.jsks"); }
    // Evaluates the quoted text inside a script try block, so a thrown error, a syntax error
    // included, comes back as "error: " and its message instead of ending the run. String() makes
    // true and undefined comparable as text.
    CString Try(const std::u16string& script)
    {
        return Run(u"try { String(eval(" + Quoted(script) + u")); } catch (e) { 'error: ' + e.message; }");
    }
    CLibraryController& Controller() { return *doc->GetLibraryController(); }
    // Draws a 10 by 10 pixel rectangle and converts it. The name is read before selectNone and
    // left as the last expression, because the value of the last expression is what Run returns.
    // Clearing the selection keeps this symbol out of a later selectAll-and-convert mix-up on the
    // stage.
    void Symbol(const char* name)
    {
        EXPECT_EQ(Run(u"document.addNewRectangle({left:0,top:0,right:10,bottom:10}, 0); document.selectAll();"
                      u"var s = document.convertToSymbol('movie clip', '" +
                      CString(name).Str() + u"', 'top left').name; document.selectNone(); s"),
                  CString(name));
    }
    CString Selected() { return Run(u"document.library.getSelectedItems().map(i => i.name).join()"); }
};

TEST_F(LibraryImportTest, CopiesOfASymbolAreNamedInTurnAndOnlySymbolsAreCopied)
{
    Symbol("Tree");
    Run(u"document.library.newFolder('F'); document.library.moveToFolder('F', 'Tree');");
    EXPECT_EQ(Run(u"document.library.duplicateItem('F/Tree')"), CString(u"true"));
    EXPECT_EQ(Selected(), CString(u"F/Tree copy"));
    EXPECT_EQ(Run(u"document.library.duplicateItem('F/Tree')"), CString(u"true"));
    // The copy goes into its symbol's folder and keeps its kind.
    EXPECT_EQ(Run(u"document.library.items.map(i => i.name + ':' + i.itemType).join()"),
              CString(u"F:folder,F/Tree:movie clip,F/Tree copy:movie clip,F/Tree copy 2:movie clip"));
    // With no name the single selected item is copied.
    Run(u"document.library.selectItem('F/Tree copy 2')");
    EXPECT_EQ(Run(u"document.library.duplicateItem()"), CString(u"true"));
    EXPECT_EQ(Run(u"document.library.itemExists('F/Tree copy 3')"), CString(u"true"));
    // From here on nothing may be added but Pic. A bitmap, a folder, an unknown name and a
    // selection of several items are each refused with false, not with an error.
    Run(u"document.library.addNewItem('bitmap', 'Pic');");
    const struct {
        const char16_t* script;
        const char16_t* expected;
    } cases[] = {
        {u"document.library.duplicateItem('Pic')", u"false"},
        {u"document.library.duplicateItem('F')", u"false"},
        {u"document.library.duplicateItem('nothing')", u"false"},
        {u"document.library.selectAll(); document.library.duplicateItem()", u"false"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Try(c.script), CString(c.expected)) << CString(c.script).ToUtf8();
    // Six items are F, Tree, its three copies and Pic, so the four refused calls left nothing
    // behind.
    EXPECT_EQ(Run(u"document.library.items.length"), CString(u"6"));
}

TEST_F(LibraryImportTest, AnEmbeddedMovieTakesTwoBytesACodeUnitLowByteFirst)
{
    // 500 code units run from 0x4100 up, the low byte wrapping at 256. The first gives bytes 00
    // 41, the second 01 41, and the last (499 % 256 = 243) gives F3 41, which is why byte 999 is
    // 0x41.
    Run(u"var data = ''; for (var i = 0; i < 500; i++) data += String.fromCharCode(0x4100 + (i % 256));");
    EXPECT_EQ(Try(u"document.library.importEmbeddedSWF('ks.Clip', data, 'Clip')"), CString(u"undefined"));
    auto* clip = dynamic_cast<CSwfPage*>(Controller().GetItems().GetItemWithPath(CString(u"Clip")));
    ASSERT_NE(clip, nullptr);
    const std::vector<unsigned char>& bytes = clip->m_compiledClipMovie.CopySwfBytes();
    ASSERT_EQ(bytes.size(), 1000u);
    EXPECT_EQ(bytes[0], 0x00);
    EXPECT_EQ(bytes[1], 0x41);
    EXPECT_EQ(bytes[2], 0x01);
    EXPECT_EQ(bytes[999], 0x41);
    EXPECT_EQ(clip->GetRootSymbolID(), CString(u"ks.Clip"));
    const struct {
        const char16_t* script;
        const char16_t* expected;
    } cases[] = {
        {u"document.library.importEmbeddedSWF('x')", u"error: import: Argument number 1 is invalid."},
        {u"document.library.importEmbeddedSWF('x', 5)", u"error: import: Argument number 1 is invalid."},
        // An empty movie makes nothing and stops the script without a message
        // of its own.
        {u"document.library.importEmbeddedSWF('x', ''); 'went on'", u"While e"},
    };
    // Compares only as many characters as the expected text has. The empty movie's result starts
    // with "While e" and not with "error: ", so the catch in Try did not run either: that failure
    // ends the whole script.
    for (const auto& c : cases)
        EXPECT_EQ(Try(c.script).Left(static_cast<int>(std::u16string(c.expected).size())), CString(c.expected))
            << CString(c.script).ToUtf8();
    EXPECT_EQ(Run(u"document.library.items.length"), CString(u"1"));
}

TEST_F(LibraryImportTest, MediaAreReadAgainFromTheirSourceFiles)
{
    Symbol("Sym");
    Run(u"document.library.addNewItem('bitmap', 'Pic'); document.library.addNewItem('bitmap', 'Gone');");
    const std::filesystem::path png = m_folder / "five by three.png";
    {
        static const unsigned char kPng[] =
            "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x05\x00\x00\x00\x03\x08\x02"
            "\x00\x00\x00\xd4\x54\x52\xaf\x00\x00\x00\x10\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\x80\x8c\x18\x08\xf0"
            "\x01\x75\xc8\x0e\xf2\x06\xa6\x0c\xdb\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
        // The size less one leaves out the zero that ends the string literal. The stream is a
        // temporary, so the file is closed before anything reads it.
        std::ofstream(png, std::ios::binary).write(reinterpret_cast<const char*>(kPng), sizeof kPng - 1);
    }
    // Looks the item up afresh at each use; the result is null when the path names nothing or an
    // item of another class.
    auto media = [&](const char16_t* name) {
        return dynamic_cast<CMediaBits*>(Controller().GetItems().GetItemWithPath(CString(name)));
    };
    ASSERT_NE(media(u"Pic"), nullptr);
    media(u"Pic")->SetSourcePath(CString::FromUtf8(png.string()));
    media(u"Gone")->SetSourcePath(CString::FromUtf8((m_folder / "missing.png").string()));
    // Order matters: pic is declared by the fourth case, which sees 32x32 before the update, and
    // the same object reads 5x3 after it. In the last case Sym and Gone are selected too, and
    // though each gives false by name, the call still answers true.
    const struct {
        const char16_t* script;
        const char16_t* expected;
    } cases[] = {
        {u"document.library.updateItem('Sym')", u"false"},
        {u"document.library.updateItem('Gone')", u"false"},
        {u"document.library.updateItem('nothing')", u"false"},
        {u"var pic = document.library.items.filter(i => i.name == 'Pic')[0]; pic.hPixels + 'x' + pic.vPixels",
         u"32x32"},
        {u"document.library.updateItem('Pic')", u"true"},
        {u"pic.hPixels + 'x' + pic.vPixels", u"5x3"},
        {u"document.library.selectAll(); document.library.updateItem()", u"true"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Try(c.script), CString(c.expected)) << CString(c.script).ToUtf8();
}

}  // namespace
}  // namespace jstest
