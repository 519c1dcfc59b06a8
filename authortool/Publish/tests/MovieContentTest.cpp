// What a page shows of its movie, read from small movies written tag by tag
// and from a movie the exporter published: texts as the frames show them,
// the addresses of buttons, frame labels, and damaged movies.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "Publish/MovieContent.h"
#include "Publish/tests/MovieFixture.h"
#include "SWFExport/PublishBeside.h"

namespace {

namespace fs = std::filesystem;
using namespace moviefixture;

// The check does not stop the test, since a function that returns a value cannot use the fatal
// form. When loading fails, the movie comes back anyway and the later checks fail too.
moviecontent::Movie Loaded(const Bytes& file)
{
    moviecontent::Movie movie;
    EXPECT_TRUE(movie.Load(file.data(), file.size()));
    return movie;
}

std::string Utf8(const CString& text)
{
    return text.ToUtf8();
}

// A font of "a" to "z" and a blank as glyphs 0 to 26.
Bytes Letters(uint16_t id)
{
    // The order of the codes is the glyph order: "a" is glyph 0, "z" is 25 and the blank, added
    // last, is 26. Glyphs() relies on exactly this order, so the two have to change together.
    std::vector<uint16_t> codes;
    for (char c = 'a'; c <= 'z'; ++c)
        codes.push_back(static_cast<uint16_t>(c));
    codes.push_back(' ');
    return DefineFont2(id, "Letters", codes);
}

// Turns a text into glyph numbers of the Letters() font. Only small letters and blanks are
// allowed: another character would give a number outside the font's table.
std::vector<uint32_t> Glyphs(const std::string& text)
{
    std::vector<uint32_t> glyphs;
    for (char c : text)
        glyphs.push_back(c == ' ' ? 26 : static_cast<uint32_t>(c - 'a'));
    return glyphs;
}

// The tags in `first` come before the first frame is shown, and nothing is removed later. What
// they place therefore stays on stage for all `count` frames.
Bytes Frames(int count, const Bytes& first = {})
{
    Bytes tags = first;
    for (int i = 0; i < count; ++i)
        Append(tags, ShowFrame());
    return tags;
}

TEST(MovieContent, ATextOnStageIsWrittenOnceAndOncePerFrameInsideAClip)
{
    Bytes onStage = DefineEditText(1, "hello");
    Append(onStage, PlaceObject2(1, 1));
    moviecontent::Movie stage = Loaded(Movie(Frames(10, onStage), 10));
    EXPECT_EQ(Utf8(moviecontent::ExtractText(stage)), "hello\n");

    Bytes inClip = DefineEditText(1, "hello");
    // The clip has a single frame and is placed once, yet its text is written for each of the
    // movie's ten frames, while the same text placed directly on stage came out once.
    Append(inClip, DefineSprite(2, {PlaceObject2(1, 1)}));
    Append(inClip, PlaceObject2(1, 2));
    moviecontent::Movie clip = Loaded(Movie(Frames(10, inClip), 10));
    std::string tenTimes;
    for (int i = 0; i < 10; ++i)
        tenTimes += "hello\n";
    EXPECT_EQ(Utf8(moviecontent::ExtractText(clip)), tenTimes);
}

TEST(MovieContent, StaticTextsGoThroughTheirFontsAndATextContainedInTheResultIsLeftOut)
{
    Bytes tags = Letters(1);
    // The text "good morning" already contains "morning", so the second text adds no line of its
    // own. The test is on the whole result so far, not on equal lines.
    Append(tags, DefineText(2, {{1, Glyphs("good morning")}}));
    Append(tags, DefineText(3, {{1, Glyphs("morning")}}, 33));
    Append(tags, DefineEditText(4, "", false, "score"));  // no initial text
    Append(tags, PlaceObject2(1, 2));
    Append(tags, PlaceObject2(2, 3));
    Append(tags, PlaceObject2(3, 4));
    Append(tags, ShowFrame());
    moviecontent::Movie movie = Loaded(Movie(tags, 1));
    EXPECT_EQ(Utf8(moviecontent::ExtractText(movie)), "good morning\n");
    // Asked for one object, the extraction leaves nothing out and adds no line end: "morning"
    // comes back although another text contains it.
    EXPECT_EQ(Utf8(moviecontent::ExtractTextFromObj(movie, movie.FindCharacter(3))), "morning");
    EXPECT_EQ(Utf8(moviecontent::ExtractTextFromObj(movie, movie.FindCharacter(4))), "");
    EXPECT_EQ(Utf8(moviecontent::ExtractTextFromObj(movie, movie.FindCharacter(1))), "") << "a font is no text";
}

TEST(MovieContent, ARecordOfTwoHundredGlyphsComesInTwoRunsAndNothingIsLost)
{
    std::string text;
    // The letters run through the alphabet, so a lost or doubled glyph where the runs meet would
    // shift everything after it. Glyph 126 has to be "w", since 126 is 4 times 26 plus 22.
    for (int i = 0; i < 200; ++i)
        text += static_cast<char>('a' + i % 26);
    Bytes tags = Letters(1);
    Append(tags, DefineText(2, {{1, Glyphs(text)}}));
    // The movie has no frames at all: the text of an object is read from its definition, without
    // playing anything.
    moviecontent::Movie movie = Loaded(Movie(tags, 0));
    const std::string read = Utf8(moviecontent::ExtractTextFromObj(movie, movie.FindCharacter(2)));
    EXPECT_EQ(read.size(), 200u);
    EXPECT_EQ(read, text) << "126 glyphs, then 74";
}

TEST(MovieContent, TextsOfOlderFontsAndDamagedRecordsKeepWhatCameBefore)
{
    struct Case {
        const char* what;
        Bytes tags;
        int version;
        std::string text;
    };
    // A version 5 movie's font with its information tag and 8-bit codes.
    Bytes older = DefineFontWithInfo(1, "Old", {'o', 'l', 'd'});
    // The glyph numbers 0, 1 and 2 mean "o", "l" and "d" only through the codes in the font's
    // information tag.
    Append(older, DefineText(2, {{1, {0, 1, 2}}}));
    // A second record naming a font the movie does not define.
    Bytes missing = Letters(1);
    // Font 9 is defined nowhere. The first record has been read by then and stays, so "kept" is
    // the result.
    Append(missing, DefineText(2, {{1, Glyphs("kept")}, {9, Glyphs("lost")}}));
    // A font without information: nothing of the record comes through.
    Bytes bare = Letters(1);
    // This font is written by hand because it must come without any character codes. Its glyphs
    // exist but cannot be turned into letters.
    Bytes fontOnly;
    U16(fontOnly, 3);
    U16(fontOnly, 2);
    U16(fontOnly, 0);
    Append(bare, Tag(10, fontOnly));
    Append(bare, DefineText(2, {{1, Glyphs("ok")}, {3, {0, 0}}}));
    // A record whose "font" is a shape: the whole text is dropped.
    Bytes shape = Letters(1);
    Append(shape, DefineShape(3));
    // Id 3 exists but is of the wrong kind, which is worse than an unknown id: even "gone", read
    // from a good font before it, is dropped.
    Append(shape, DefineText(2, {{1, Glyphs("gone")}, {3, {0}}}));
    const Case cases[] = {
        {"font information", older, 5, "old"},
        {"an unknown font", missing, 10, "kept"},
        {"a font without information", bare, 10, "ok"},
        {"a shape for a font", shape, 10, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        moviecontent::Movie movie = Loaded(Movie(c.tags, 0, c.version));
        EXPECT_EQ(Utf8(moviecontent::ExtractTextFromObj(movie, movie.FindCharacter(2))), c.text);
    }
}

TEST(MovieContent, ButtonsGiveTheirAddressesOnceAsLinks)
{
    Bytes tags = DefineShape(1);
    // The first action of each condition record counts; an end action there
    // ends the button.
    Bytes twice = GetURL("https://example.org/a");
    // Only the first address of a condition's actions is reported, so this second one must not
    // show up in the result.
    Append(twice, GetURL("https://example.org/unseen"));
    // The middle condition has an action, but one without an address, so reading goes on and
    // b.html is found after it. In button 3 the first condition has no action before its end,
    // which closes the whole button and hides the address behind it.
    Append(tags, DefineButton2(2, 1, {{0x0008, twice}, {0x0008, StopAction()}, {0x0008, GetURL("b.html")}}));
    Append(tags, DefineButton2(3, 1, {{0x0008, {}}, {0x0008, GetURL("https://example.org/never")}}));
    Bytes both = GetURL("one.html");
    Append(both, GetURL("two.html?a=1&b=\"2\""));
    // A button of the older kind gives all its addresses, not just the first. They come out
    // without quotes around them and are followed by a blank instead of a line end.
    Append(tags, DefineButton(4, 1, both));
    // The same address on another button and on every frame: once.
    Append(tags, DefineButton2(5, 1, {{0x0008, GetURL("https://example.org/a")}}));
    Append(tags, PlaceObject2(1, 2));
    Append(tags, PlaceObject2(2, 3));
    Append(tags, PlaceObject2(3, 4));
    Append(tags, PlaceObject2(4, 5));
    moviecontent::Movie movie = Loaded(Movie(Frames(5, tags), 5));
    // The first address is used by two buttons that stay on stage for five frames, and still
    // appears once. In the older button's address the ampersand and the quotation marks are
    // written as entities.
    EXPECT_EQ(Utf8(moviecontent::ExtractURLs(movie)),
              "<a href=\"https://example.org/a\"></a>\n"
              "<a href=\"b.html\"></a>\n"
              "<a href=one.html></a> <a href=two.html?a=1&amp;b=&quot;2&quot;></a> ");
}

TEST(MovieContent, FrameLabelsGiveOneAnchorEach)
{
    Bytes tags;
    // Five frames give two anchors: the repeated "intro" counts once, the empty label gives none,
    // and the quotation mark is written as an entity.
    for (const char* label : {"intro", "", "intro", "a\"b", "intro"}) {
        Append(tags, FrameLabel(label));
        Append(tags, ShowFrame());
    }
    // A label inside a clip is not the movie's.
    Append(tags, DefineSprite(1, {FrameLabel("inside")}));
    moviecontent::Movie movie = Loaded(Movie(tags, 5));
    EXPECT_EQ(Utf8(moviecontent::ExtractBookmarks(movie)), "<a name=\"intro\"></a>\n<a name=\"a&quot;b\"></a>\n");
}

TEST(MovieContent, ClipsPlayTheirOwnFramesAndObjectsComeAndGo)
{
    // A clip of two frames showing "one" then "two", placed on frame 2 of
    // the movie and removed on frame 5; a text replaced on frame 3.
    Bytes tags = DefineEditText(1, "one");
    Append(tags, DefineEditText(2, "two"));
    Append(tags, DefineEditText(3, "first"));
    Append(tags, DefineEditText(4, "second"));
    // The depths inside the clip are its own. The clip's depth 1 has nothing to do with the
    // movie's depth 1, where the clip itself is placed further down.
    Bytes clipFirst = PlaceObject2(1, 1);
    Bytes clipSecond = RemoveObject2(1);
    Append(clipSecond, PlaceObject2(1, 2));
    Append(tags, DefineSprite(5, {clipFirst, clipSecond}));
    Append(tags, PlaceObject2(10, 3));
    Append(tags, ShowFrame());
    Append(tags, PlaceObject2(1, 5));
    Append(tags, ShowFrame());
    // The last argument makes this a replacement: text 4 takes the place of text 3 at depth 10
    // without a removal in between.
    Append(tags, PlaceObject2(10, 4, true));
    Append(tags, ShowFrame());
    Append(tags, ShowFrame());
    Append(tags, RemoveObject2(1));
    Append(tags, ShowFrame());
    moviecontent::Movie movie = Loaded(Movie(tags, 5));
    // Frame 1 gives "first". Frame 2 adds the clip's "one". On frame 3 the clip shows "two" at
    // depth 1, before "second" at depth 10. On frame 4 the clip starts over, so "one" comes again,
    // while "second" on stage is not repeated. Frame 5 has lost the clip and adds nothing.
    EXPECT_EQ(Utf8(moviecontent::ExtractText(movie)), "first\none\ntwo\nsecond\none\n");
    // Going back starts over.
    movie.DrawFrame(0);
    // The movie has been played to its end by now. Drawing frame 0 must rebuild the display list
    // from the start, with only text 3 on it, not text 4 left over from frame 3.
    ASSERT_EQ(movie.DisplayList().size(), 1u);
    EXPECT_EQ(movie.DisplayList().begin()->second.character->id, 3);
}

TEST(MovieContent, WhatIsNoMovieOrDoesNotFitItsBytesGivesNoContent)
{
    Bytes good = DefineEditText(1, "hello");
    Append(good, PlaceObject2(1, 1));
    Append(good, ShowFrame());
    const Bytes movie = Movie(good, 1);
    Bytes truncatedTag = movie;
    // Byte 4 is the lowest byte of the file length in the header, which now claims 40 bytes more
    // than there are.
    truncatedTag[4] = static_cast<uint8_t>(truncatedTag[4] + 40);  // the header claims more
    Bytes longTag = Movie(Tag(37, Bytes(10, 0)), 1);
    // The last 14 bytes are the two header bytes of this tag, its 10 bytes of content and the two
    // bytes of the end tag. This is therefore the low byte of the tag's header.
    uint8_t& length = longTag[longTag.size() - 14];
    // The low six bits hold a short length and the upper two belong to the tag's code, so those
    // are kept. The length becomes 62, while only 12 bytes follow. The value 63 is avoided because
    // it would announce a long length field instead.
    length = static_cast<uint8_t>((length & 0xC0) | 0x3E);  // a tag length past the end
    const Bytes cases[] = {{}, {'F', 'W', 'S'}, {'X', 'W', 'S', 10, 30, 0, 0, 0}, truncatedTag, longTag};
    for (const Bytes& bytes : cases) {
        // The movie is still asked for its content after the failed load: the extractions have to
        // give empty texts and must not touch half-read data. The first case passes a size of 0,
        // with a pointer that may be null.
        moviecontent::Movie read;
        EXPECT_FALSE(read.Load(bytes.data(), bytes.size()));
        EXPECT_EQ(Utf8(moviecontent::ExtractText(read)), "");
        EXPECT_EQ(Utf8(moviecontent::ExtractURLs(read)), "");
        EXPECT_EQ(Utf8(moviecontent::ExtractBookmarks(read)), "");
    }
    // A clip that places itself holds only what it places.
    Bytes self = DefineEditText(1, "x");
    // The clip with id 2 places itself at depth 1 and the text at depth 2. Following the first
    // placement would never end, so it is passed over and the text comes once for each of the
    // three frames.
    Bytes placesItself = PlaceObject2(1, 2);
    Append(placesItself, PlaceObject2(2, 1));
    Append(self, DefineSprite(2, {placesItself}));
    Append(self, PlaceObject2(1, 2));
    moviecontent::Movie loop = Loaded(Movie(Frames(3, self), 3));
    EXPECT_EQ(Utf8(moviecontent::ExtractText(loop)), "x\nx\nx\n");
}

TEST(MovieContent, APublishedMovieGivesTheTextsOfItsFieldsAndStaticTexts)
{
    ObjectStoreClassInit();
    CSketchDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(CString::FromUtf8(KESTO_EXAMPLES_DIR "/Text/Text.xks").GetString()));
    const fs::path out = fs::path(std::getenv("KESTO_TEST_ROOT")) / "Text.swf";
    bool cancelled = false;
    ASSERT_TRUE(kestopro::PublishWithCurrentProfile(doc, out.string(), &cancelled));
    doc.FreeTransactions(0);
    std::ifstream in(out, std::ios::binary);
    const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    moviecontent::Movie movie = Loaded(bytes);
    // Only pieces of the result are looked for, so the order of the texts and the font attributes
    // in the markup may change. The pieces of the two fields begin at the end of a tag for that
    // reason.
    const std::string text = Utf8(moviecontent::ExtractText(movie));
    // Fields give their initial text as the movie holds it (markup and all).
    for (const char* expected : {"Hello, movie!\n", ">Score: 0</font>", ">Your name</font>", "Bold &lt;and&gt; plain",
                                 "Smooth caption\n"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in:\n" << text;
}

// Writes the seed corpus of the movie content fuzz target into the folder
// named by KESTO_SEED_DIR (run by hand: --gtest_also_run_disabled_tests).
TEST(MovieContent, DISABLED_WriteFuzzSeeds)
{
    const char* dir = std::getenv("KESTO_SEED_DIR");
    // This has to stop the test, because the writer below builds its paths from the pointer.
    ASSERT_NE(dir, nullptr);
    auto write = [dir](const char* name, const Bytes& bytes) {
        std::ofstream(fs::path(dir) / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    Bytes tags = Letters(1);
    Append(tags, DefineFontWithInfo(7, "Old", {'o', 'l', 'd'}));
    Append(tags, DefineText(2, {{1, Glyphs("hello")}, {7, {0, 1, 2}}}));
    Append(tags, DefineEditText(3, "field text"));
    Append(tags, DefineShape(4));
    Append(tags, DefineButton2(5, 4, {{0x0008, GetURL("https://example.org/a")}, {0x0008, StopAction()}}));
    Append(tags, DefineButton(6, 4, GetURL("one.html")));
    Append(tags, DefineSprite(8, {PlaceObject2(1, 3), RemoveObject2(1)}));
    // Depths 1 to 4 get the static text, both kinds of button and the clip, in this order. The
    // index is the depth less one.
    for (uint16_t depth = 1; depth <= 4; ++depth)
        Append(tags, PlaceObject2(depth, std::vector<uint16_t>{2, 5, 6, 8}[depth - 1]));
    Append(tags, FrameLabel("intro"));
    Append(tags, ShowFrame());
    // The second frame replaces the static text at depth 1 with the edit text and removes the
    // older button at depth 3, so the seed also covers changes to a running display list.
    Append(tags, PlaceObject2(1, 3, true));
    Append(tags, RemoveObject2(3));
    Append(tags, FrameLabel("intro"));
    Append(tags, ShowFrame());
    // The tags show two frames while the frame count given here is 3, so this seed also covers a
    // movie that ends before its count. The next file has the same tags with a count of 2 and
    // version 5.
    write("everything.swf", Movie(tags, 3));
    write("version5.swf", Movie(tags, 2, 5));
    Bytes small = DefineEditText(1, "x");
    Append(small, PlaceObject2(1, 1));
    Append(small, ShowFrame());
    Bytes truncated = Movie(small, 1);
    // The bytes are cut off after the movie is complete, so its header still names the full
    // length, six bytes more than the file holds.
    truncated.resize(truncated.size() - 6);
    write("truncated.swf", truncated);
}

}  // namespace
