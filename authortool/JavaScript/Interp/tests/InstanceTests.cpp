// The instance classes on a small document shown in a stage view: Bitmap's
// size, item and pixel exchange (with its undo), and SymbolInstance's kind,
// symbol, colour effect, blend mode, caching, playback and accessibility.
#include <cstring>
#include <memory>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "History/Undo.h"
#include "JavaScript/Interp/JSObjSymbolInstance.h"
#include "JavaScript/Interp/tests/JSInterpTestSupport.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/SwfPage.h"

namespace jstest {
namespace {

// Scripts and C++ work on the same first frame here: AddBitmap and the symbol script put instances
// on it, Try reads or changes them as `el[n]` and returns text, and Frame gives the C++ objects
// behind them. There is no set-up beyond the base class, so each test first places its own
// content. New bitmaps go to the end of the frame, which is what makes the indexes in the scripts
// predictable. Document state persists between calls in a test, so later checks rely on earlier
// ones.
class InstanceTest : public StageDocumentTest {
protected:
    CString Run(const std::u16string& script, int* outcome = nullptr)
    {
        return RunScript(script, u"instance.jsks", outcome);
    }
    // The value, or "error: " and the message.
    CString Try(const std::u16string& script)
    {
        // `el` is fetched again on each call, so it sees instances added or replaced since the
        // last one. The snippet runs inside a function so that it can return a value; an
        // assignment with no return gives "undefined" on success, and a throw gives the error
        // text.
        return Run(u"var el = document.getTimeline().layers[0].frames[0].elements; try { String((function () { " + script +
                   u" })()); } catch (e) { 'error: ' + e.message; }");
    }
    CPicFrame* Frame() { return doc->GetFirstPage()->GetContent()->GetLayerFromIndex(0)->FindFrame(0); }
    // A bitmap item of the pixels and an instance of it on the first frame.
    CMediaBits* AddBitmap(int format, int width, int height, const std::vector<uint8_t>& bytes,
                          const SColorTable* table = nullptr)
    {
        SBitmap core;
        // Create has to run before the copy, which needs its pixel buffer and byte count.
        core.Create(format, width, height, table);
        if (!bytes.empty())
            std::memcpy(core.bits, bytes.data(), std::min<size_t>(bytes.size(), size_t(core.PixelBytes())));
        auto* item = new CMediaBits;
        item->CreateBits(doc.get(), &core, true);
        // Placing the instance last keeps the indexes of those already on the frame, so a second
        // bitmap after a first is `el[1]`.
        Frame()->AddChild(item->MakePicObj(), CPicObj::kLast);
        return item;
    }

};

// The selection is cleared first because convertToSymbol takes whatever is selected, and an object
// left selected would end up in the symbol. The random suffix makes a clash with an existing item
// name unlikely.
constexpr char16_t kSymbol[] = u"document.selectNone(); document.addNewRectangle({left:0,top:0,right:100,bottom:50}, 0, false, true);"
                               u"document.getTimeline().layers[0].frames[0].elements[0].selected = true;"
                               u"document.convertToSymbol('movie clip', 'S' + Math.random(), 'top left');";

TEST_F(InstanceTest, EveryInstanceKindIsAnInstanceAndABitmapTellsItsItem)
{
    // 3 by 2 pixels of 4 bytes each need the 24 bytes given.
    CMediaBits* item = AddBitmap(SBitmapCore::format32, 3, 2, std::vector<uint8_t>(24, 0x40));
    Run(kSymbol);
    EXPECT_EQ(Try(u"return [el[0].elementType, el[0].instanceType, el[1].elementType, el[1].instanceType].join();"),
              CString(u"instance,bitmap,instance,symbol"));
    // A video and a compiled clip are instances too.
    auto* video = new CMediaVideoStream(CMediaVideoStream::kOtherCodec);
    video->CreateVideoStream(doc.get());
    auto* clip = new CSwfPage;
    clip->Create(doc.get(), true);
    clip->SetMovieRect(SRECT{0, 2000, 0, 1000});
    // The casts bring both media to one base type so that they fit a single list. A medium that
    // makes no object is skipped, and the length of 4 checked next would then fail.
    for (CMediaElem* media : {static_cast<CMediaElem*>(video), static_cast<CMediaElem*>(clip)})
        if (CPicObj* placed = media->MakePicObj())
            Frame()->AddChild(placed, CPicObj::kLast);
    EXPECT_EQ(Try(u"return [el.length, el[2] instanceof Video, el[2].elementType, el[3] instanceof CompiledClipInstance,"
                  u" el[3].elementType].join();"),
              CString(u"4,true,instance,true,instance"));
    EXPECT_EQ(Try(u"var b = el[0]; return [b.hPixels, b.vPixels, b.libraryItem.name == '" + item->GetLabel().Str() + u"',"
                  u" b instanceof Instance, b instanceof Element].join();"),
              CString(u"3,2,true,true,true"));
    // Null changes nothing; a symbol's item is refused.
    EXPECT_EQ(Try(u"el[0].libraryItem = null; return el[0].hPixels;"), CString(u"3"));
    EXPECT_EQ(Try(u"el[0].libraryItem = el[1].libraryItem;"), CString(u"error: Value should be a BitmapItem object."));
    // In the trash the item is gone for the size, not for the pixels.
    item->SetParentIDDirect(kTrashFolderID);
    // Three empty fields, then 3: size and item read as undefined or null once the item is in the
    // trash, while getBits still finds the pixels.
    EXPECT_EQ(Try(u"var b = el[0]; return [b.hPixels, b.vPixels, b.libraryItem, b.getBits().width].join();"),
              CString(u",,,3"));
    // New pixels for an instance whose item is gone make an item of their own.
    EXPECT_EQ(Try(u"var b = el[0]; b.setBits({width: 1, height: 1, depth: 32, bits: 'ab'});"
                  u" return [b.hPixels, b.libraryItem.name != '" + item->GetLabel().Str() + u"'].join();"),
              CString(u"1,true"));
    // The trashed item keeps its old width of 3, which shows that the new one-pixel image went to
    // a different item instead of overwriting this one.
    EXPECT_EQ(item->bitmap.width, 3);
}

// Each character of `bits` carries two bytes, the low one first. Besides the plain round trip, a
// 24-bit image with a negative width is given: -2 is taken as 2, and 2 x 1 x 3 = 6 bytes match the
// three characters 'abc'. Those bytes are 61 00 62 00 63 00, and the pixels come back in 32 bits
// with FF as the fourth byte, so the first pixel is 61 00 62 FF and its second character reads
// ff62.
TEST_F(InstanceTest, PixelsGoOutAndComeBackUnchanged)
{
    std::vector<uint8_t> bytes(24);
    // Every byte gets a different value, so swapped or shifted bytes show. Bytes 00 FE make the
    // first character 0xFE00 = 65024, and FD FC make the second 0xFCFD = 64765. The leading zero
    // also checks that a zero byte does not end the string.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i == 0 ? 0 : 0xFF - i);
    AddBitmap(SBitmapCore::format32, 3, 2, bytes);
    EXPECT_EQ(Try(u"var p = el[0].getBits(); return [p.width, p.height, p.depth, p.cTab, p.bits.length,"
                  u" p.bits.charCodeAt(0), p.bits.charCodeAt(1)].join();"),
              CString(u"3,2,32,0,12,65024,64765"));
    EXPECT_EQ(Try(u"var b = el[0]; var p = b.getBits(); b.setBits(p); return b.getBits().bits == p.bits;"),
              CString(u"true"));
    // A new size: the item takes it.
    EXPECT_EQ(Try(u"var b = el[0]; b.setBits({width: -2, height: 1, depth: 24, bits: 'abc'});"
                  u" var p = b.getBits(); return [b.hPixels, b.vPixels, p.depth, p.bits.charCodeAt(1).toString(16)].join();"),
              CString(u"2,1,32,ff62"));
}

// Covers the colour table in both directions and the checks on the size of the pixel string. In
// the table the alpha is the top byte, but in script text it comes last and is left out when
// opaque: 0xFF112233 becomes #112233 and 0x80445566 becomes #44556680.
TEST_F(InstanceTest, IndexedPixelsKeepTheirColoursAndPaddedRowsAreRefused)
{
    SColorTable table{};
    table.n = 2;
    table.colors[0].all = 0xFF112233;
    table.colors[1].all = 0x80445566;
    // Two rows of 4 stored bytes make 8, all of them index 1, and they come out as 4 characters.
    AddBitmap(SBitmapCore::format8, 3, 2, std::vector<uint8_t>(8, 1), &table);
    // Rows of 3 pixels are stored 4 bytes long: the padded rows come out and
    // cannot go back.
    EXPECT_EQ(Try(u"var p = el[0].getBits(); return [p.depth, p.bits.length, p.cTab.join('|')].join();"),
              CString(u"8,4,#112233|#44556680"));
    // The 4 characters hold 8 bytes, but 3 x 2 pixels of one byte need 6, so the count does not
    // match.
    EXPECT_EQ(Try(u"el[0].setBits(el[0].getBits());"), CString(u"error: setBits: Argument number 1 is invalid."));
    // Four pixels to a row need no padding, so 4 x 2 = 8 bytes fit the 4 characters. A table entry
    // may be text or a number, and the unreadable 'x' turns into #00000000 instead of causing a
    // refusal.
    EXPECT_EQ(Try(u"el[0].setBits({width: 4, height: 2, depth: 8, bits: 'aaaa', cTab: ['#FF0000', 0x00FF00, 'x']});"
                  u" var p = el[0].getBits(); return [p.width, p.cTab.join('|')].join();"),
              CString(u"4,#FF0000|#00FF00|#00000000"));
    // Where possible a row has only one thing wrong, so that the check it is meant for is the one
    // that refuses it. 8 x 1 pixels of 4 bits do fill the 4 bytes of 'aa', leaving the depth as
    // the reason, and 20000 characters are exactly the 40000 bytes needed, leaving the width.
    const struct {
        const char16_t* object;
    } refused[] = {
        {u"{width: 3, height: 3, depth: 8, bits: 'aaaa'}"},         // 9 bytes can never be given
        {u"{width: 8, height: 1, depth: 4, bits: 'aa', cTab: []}"},  // depth 4
        {u"{width: 'w', height: 1, depth: 8, bits: 'aa'}"},
        {u"{height: 1, depth: 8, bits: 'aa'}"},
        {u"{width: 65536, height: 65536, depth: 32, bits: 'a'}"},   // no product fits the count
        {u"{width: 40000, height: 1, depth: 8, bits: 'a'.repeat(20000)}"},  // past the largest side
    };
    // The image stays 4 pixels wide through all of these refusals, which the final check after the
    // loop relies on.
    for (const auto& c : refused)
        EXPECT_EQ(Try(std::u16string(u"el[0].setBits(") + c.object + u");"),
                  CString(u"error: setBits: Argument number 1 is invalid."))
            << CString(c.object).ToUtf8();
    // Without pixels nothing changes.
    EXPECT_EQ(Try(u"el[0].setBits({width: 1, height: 1, depth: 8, bits: ''}); return el[0].hPixels;"), CString(u"4"));
}

TEST_F(InstanceTest, NewPixelsShowInEveryInstanceAndOneUndoBringsTheOldOnesBack)
{
    CMediaBits* item = AddBitmap(SBitmapCore::format32, 2, 1, std::vector<uint8_t>(8, 0x11));
    // A second instance of the same item: the script writes through `el[0]` and reads through
    // `el[1]`, so the result shows that the pixels belong to the item and not to the instance.
    Frame()->AddChild(item->MakePicObj(), CPicObj::kLast);
    // Cleared after the bitmap was placed, so that the later IsModified check speaks for the
    // script's change and not for this preparation.
    doc->SetModifiedFlag(false, false);
    doc->FreeTransactions(0);
    // The command goes to the host directly here, so the host is told first which document is
    // active.
    Host().DocumentActivated(doc.get());
    CString result;
    ASSERT_EQ(Host().RunCommand(u"var el = document.getTimeline().layers[0].frames[0].elements;"
                                u"el[0].setBits({width: 1, height: 1, depth: 32, bits: '\\u2222\\u2222'});"
                                u"[el[1].hPixels, el[1].getBits().bits.charCodeAt(0).toString(16)].join()",
                                u"/tmp/bits.jsks", &result, true),
              scriptoutcome::kSuccess);
    EXPECT_EQ(result, CString(u"1,2222"));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(item->bitmap.width, 1);
    // A single undo has to restore both the size and the bytes, as the next checks show.
    doc->Undo();
    EXPECT_EQ(item->bitmap.width, 2);
    EXPECT_EQ(item->bitmap.bits[0], 0x11);
    // Index 3 exists only if the old size is back: 2 x 1 x 4 = 8 bytes make 4 characters, while
    // the one-pixel image had 2.
    EXPECT_EQ(Try(u"return el[1].getBits().bits.charCodeAt(3).toString(16);"), CString(u"1111"));
}

// A property that does not apply to the instance's kind reads as empty, yet writing one may throw,
// as firstFrame does on a movie clip. In the accessibility check the order of the assignments
// counts: accName and tabIndex are set before `silent` and still read back, while the description
// given after it reads as empty.
TEST_F(InstanceTest, KindDependentPropertiesAndTheirNames)
{
    Run(kSymbol);
    EXPECT_EQ(Try(u"var s = el[0]; return [s.symbolType, s.firstFrame, s.loop, s.buttonTracking].join();"),
              CString(u"movie clip,,,"));
    EXPECT_EQ(Try(u"el[0].firstFrame = 2;"), CString(u"error: Invalid value for property firstFrame."));
    // Both messages reach the run's report; a script catches the second.
    EXPECT_EQ(Try(u"el[0].colorMode = 'Tint';"), CString(u"error: Invalid value for property colorMode."));
    // Run is used instead of Try so that nothing catches the error and the returned text is the
    // report of the whole run.
    const CString report = Run(u"document.getTimeline().layers[0].frames[0].elements[0].colorMode = 'Tint';");
    EXPECT_NE(report.Find(u"Invalid value Tint, expected: none, brightness, tint, alpha, advanced"), -1) << report.ToUtf8();
    EXPECT_NE(report.Find(u"Invalid value for property colorMode."), -1) << report.ToUtf8();
    EXPECT_EQ(Try(u"return el[0].colorMode;"), CString(u"none"));
    EXPECT_EQ(Try(u"el[0].blendMode = 'MULTIPLY'; return el[0].blendMode;"), CString(u"multiply"));
    EXPECT_EQ(Try(u"el[0].blendMode = 'nothing';"), CString(u"error: Invalid value for property blendMode."));
    EXPECT_EQ(Try(u"return el[0].blendMode;"), CString(u"multiply"));
    // A colour with alpha digits is accepted, but the last two, 78, are dropped.
    EXPECT_EQ(Try(u"el[0].backgroundColor = '#12345678'; return el[0].backgroundColor;"), CString(u"#123456"));
    EXPECT_EQ(Try(u"el[0].backgroundColor = 'no colour';"), CString(u"error: Invalid value for property backgroundColor."));
    EXPECT_EQ(Try(u"return el[0].backgroundColor;"), CString(u"#123456"));
    EXPECT_EQ(Try(u"var s = el[0]; s.cacheAsBitmap = true; s.visible = false; s.useBackgroundColor = true;"
                  u" return [s.cacheAsBitmap, s.bitmapRenderMode, s.visible, s.useBackgroundColor, s.is3D].join();"),
              CString(u"true,cache,false,true,false"));
    // Emptied so that the notice must be found at position 0; the second search, from position 1,
    // then proves that one read prints it just once.
    m_output.text_.clear();
    EXPECT_EQ(Try(u"return '[' + el[0].actionScript + ']';"), CString(u"[]"));
    const std::u16string notice = u"The 'SymbolInstance.actionScript' JS API has been deprecated.";
    EXPECT_EQ(m_output.text_.find(notice), 0u);
    EXPECT_EQ(m_output.text_.find(notice, 1), std::u16string::npos);
    // Accessibility of a movie clip; silent keeps the texts.
    EXPECT_EQ(Try(u"var s = el[0]; s.accName = 'car'; s.tabIndex = 4; s.silent = true; s.description = 'x';"
                  u" return [s.accName, s.tabIndex, s.silent, s.description].join();"),
              CString(u"car,4,true,"));
}

TEST_F(InstanceTest, ColourTermsAndModes)
{
    Run(kSymbol);
    // All rows act on one symbol and build on each other: red at 50 percent makes the mode
    // 'advanced', and red back at 100 percent returns it to 'none'. The values at the edges are
    // -100 accepted and 101 refused for a percentage, -255 accepted and 256 refused for an amount.
    // Brightness and tint colour throw even when only read, unless their mode is on.
    const struct {
        const char16_t* script;
        const char16_t* result;
    } cases[] = {
        {u"s.colorRedPercent = 50; return [s.colorRedPercent, s.colorMode].join();", u"50,advanced"},
        {u"s.colorRedPercent = 100; return s.colorMode;", u"none"},
        {u"s.colorAlphaPercent = 101;", u"error: Invalid value for property colorAlphaPercent."},
        {u"s.colorAlphaPercent = 33; return s.colorAlphaPercent;", u"33"},
        {u"s.colorAlphaPercent = -100; s.colorBlueAmount = -255; return [s.colorAlphaPercent, s.colorBlueAmount].join();",
         u"-100,-255"},
        {u"s.colorBlueAmount = 256;", u"error: Invalid value for property colorBlueAmount."},
        {u"s.colorMode = 'none'; return s.brightness;", u"error: Invalid value for property brightness."},
        {u"s.colorMode = 'none'; return s.tintColor;", u"error: Invalid value for property tintColor."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Try(std::u16string(u"var s = el[0]; ") + c.script), CString(c.result)) << CString(c.script).ToUtf8();
    // Brightness with a stored amount of 50, then tint with the colour the
    // brightness left.
    auto* s = static_cast<CPicSymbol*>(Frame()->GetFirstChild());
    // This is a copy, so the changes reach the symbol only through SetColorEffect. The percentage
    // must be stored before the script switches the mode, because the switch works out the colour
    // terms from it.
    ColorTransformExtended effect = s->GetColorEffect();
    effect.Clear();
    effect.m_percent = 50;
    s->SetColorEffect(effect);
    // Brightness 50 keeps half of each colour and adds 128, so a black pixel goes from 0 to 128.
    EXPECT_EQ(Try(u"var s = el[0]; s.colorMode = 'brightness'; return [s.brightness, s.colorRedPercent, s.colorRedAmount].join();"),
              CString(u"50,50,128"));
    EXPECT_EQ(s->GetColorEffect().ra, 128);
    EXPECT_EQ(Try(u"var s = el[0]; s.colorMode = 'tint'; return [s.tintColor, s.tintPercent].join();"),
              CString(u"#000000,50"));
}

// A change of kind replaces the C++ object, while the script's reference goes on to stand for the
// new one. What carries over depends on the new kind: a button keeps the name but falls back to
// normal blending, and a graphic loses the name as well.
TEST_F(InstanceTest, ChangingTheKindPutsANewInstanceInPlace)
{
    Run(kSymbol);
    Run(u"var s = document.getTimeline().layers[0].frames[0].elements[0]; s.name = 'car'; s.blendMode = 'multiply';");
    // Reset so that the next two lines can show that assigning the kind the instance already has
    // is not an edit.
    doc->SetModifiedFlag(false, false);
    EXPECT_EQ(Try(u"el[0].symbolType = 'movie clip'; return el[0].symbolType;"), CString(u"movie clip"));
    EXPECT_FALSE(doc->IsModified());
    // Kept only to compare addresses; it must not be dereferenced once the kind has changed.
    CPicObj* before = Frame()->GetFirstChild();
    EXPECT_EQ(Try(u"var s = el[0]; s.symbolType = 'button';"
                  u" return [s === document.getTimeline().layers[0].frames[0].elements[0], s.symbolType, s.name, s.blendMode,"
                  u" s.buttonTracking].join();"),
              CString(u"true,button,car,normal,button"));
    EXPECT_NE(Frame()->GetFirstChild(), before);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(Try(u"var s = el[0]; s.symbolType = 'graphic'; return [s.symbolType, s.name, s.firstFrame, s.loop].join();"),
              CString(u"graphic,,0,loop"));
    // A graphic caches no bitmap and has no accessibility.
    EXPECT_EQ(Try(u"var s = el[0]; s.cacheAsBitmap = true; s.accName = 'x'; s.loop = 'play once';"
                  u" return [s.bitmapRenderMode, s.accName, s.loop, s.buttonTracking].join();"),
              CString(u"none,,play once,"));
    // On a graphic, setting the filters neither throws nor has an effect.
    EXPECT_EQ(Try(u"el[0].filters = []; return el[0].filters;"), CString(u"undefined"));
    EXPECT_EQ(Try(u"el[0].symbolType = 'sprite';"), CString(u"error: Invalid value for property symbolType."));
    // A symbol swap: a bitmap item is refused.
    AddBitmap(SBitmapCore::format32, 1, 1, {});
    EXPECT_EQ(Try(u"el[0].libraryItem = el[1].libraryItem;"), CString(u"error: Value should be a LibraryItem object."));
}

// The instance of another kind keeps the old one's transformation point,
// set or not: a point never set follows the instance's origin wherever the
// instance goes (so a classic tween between two such instances still moves
// after their kind changes); a set point stays where it was.
TEST_F(InstanceTest, ChangingTheKindKeepsTheTransformationPoint)
{
    Run(kSymbol);
    Run(u"var s = document.getTimeline().layers[0].frames[0].elements[0]; s.x = 200; s.y = 100;");
    const struct {
        const char* name;
        bool set;
        const char16_t* point;  // transformX, transformY after each change
    } cases[] = {
        {"never set", false, u"200,100"},
        {"set", true, u"230,110"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* first = static_cast<CPicSymbol*>(Frame()->GetFirstChild());
        // Points are held in twentieths of a pixel, so 230 * 20 = 4600 reads as 230 in script.
        const SPOINT point{230 * 20, 110 * 20};
        // Passing null removes a point; otherwise the address is used. The instance is fetched
        // again for each case, as the previous one has replaced it.
        first->SetCenter(c.set ? &point : nullptr);
        // Each kind starts from the instance made for the one before, so every step is a real
        // change, and ending on 'movie clip' gives the next case the kind the first began with.
        for (const char16_t* kind : {u"button", u"graphic", u"movie clip"}) {
            SCOPED_TRACE(CString(kind).ToUtf8());
            EXPECT_EQ(Try(std::u16string(u"var s = el[0]; s.symbolType = '") + kind +
                          u"'; return [s.transformX, s.transformY].join();"),
                      CString(c.point));
            // Fetched again because `first` no longer stands for the instance on the frame.
            auto* made = static_cast<CPicSymbol*>(Frame()->GetFirstChild());
            EXPECT_EQ(made->HasCenter(), c.set);
        }
        // Moved, an instance without a point takes its origin along.
        EXPECT_EQ(Try(u"var s = el[0]; s.x += 10; return [s.transformX, s.transformY].join();"),
                  CString(c.set ? u"240,110" : u"210,100"));
        // Takes back the shift of 10, so that the next case starts from x = 200 as well.
        Run(u"document.getTimeline().layers[0].frames[0].elements[0].x = 200;");
    }
}

}  // namespace
}  // namespace jstest
