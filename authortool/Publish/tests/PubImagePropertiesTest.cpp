// The image sections: sizes that follow the stage, the palette size, the
// PNG bit depth labels, and what each section's variables carry.
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "Preferences/KSPreferences.h"
#include "Publish/PubImageProperties.h"
#include "Publish/tests/SectionTestSupport.h"

namespace {

using kestoprocore::KSPreferences;

class ImageSectionTest : public publishtests::SectionFixture {
protected:
    void Stage(int width, int height) { doc.SetPaperBounds(SRECT{0, width, 0, height}); }
};

std::vector<std::u16string> Listed(CBaseProperties& section)
{
    std::list<CString> names;
    section.GetVariablesList(names);
    std::vector<std::u16string> out;
    for (const CString& name : names)
        out.push_back(name.Str());
    return out;
}

TEST_F(ImageSectionTest, AMatchedSizeFollowsTheStageWhateverTheProfileStores)
{
    Stage(11000, 8000);
    for (const char16_t* section : {u"PublishGifProperties", u"PublishJpegProperties", u"PublishPNGProperties"}) {
        doc.WritePublishProfileInt(section, u"Width", 10);
        doc.WritePublishProfileInt(section, u"Height", 20);
    }
    CPubGifProperties gif;
    CPubJpegProperties jpeg;
    CPubPNGProperties png;
    for (CPubImageProperties* image : std::vector<CPubImageProperties*>{&gif, &jpeg, &png}) {
        SCOPED_TRACE(image->GetSectionNameID().ToUtf8());
        image->Init(&doc);
        image->Load();
        EXPECT_EQ(image->width, 550);
        EXPECT_EQ(image->height, 400);
        // Stored when saved, as the fields hold it.
        image->Save();
        EXPECT_EQ(doc.GetPublishProfileInt(image->GetSectionNameID(), u"Width", 0), 550);
    }
    Stage(8019, 8000);
    int width = 0, height = 0;
    CPubImageProperties::GetStageSize(&doc, width, height);
    EXPECT_EQ(width, 400) << "truncated";
    CPubImageProperties::GetStageSize(nullptr, width, height);
    EXPECT_EQ(width, 0);
}

TEST_F(ImageSectionTest, AnUnmatchedSizeComesFromThePreferencesThenTheProfile)
{
    Stage(11000, 8000);
    KSPreferences::WriteProfileInt(u"PublishJpegProperties", u"MatchMovieDim", 0);
    CPubJpegProperties jpeg;
    jpeg.Init(&doc);
    EXPECT_FALSE(jpeg.matchMovieDim);
    EXPECT_EQ(jpeg.width, 550) << "no stored width: the stage's";
    jpeg.Load();
    EXPECT_EQ(jpeg.width, 550) << "Load keeps what Init set";
    Stage(4000, 2000);
    CPubJpegProperties smaller;
    smaller.Init(&doc);
    EXPECT_EQ(smaller.width, 200) << "one document's stage is no user's default for the next";
    KSPreferences::WriteProfileInt(u"PublishJpegProperties", u"Width", 300);
    doc.WritePublishProfileInt(u"PublishJpegProperties", u"Height", 200);
    CPubJpegProperties stored;
    stored.Init(&doc);
    stored.Load();
    EXPECT_EQ(stored.width, 300);
    EXPECT_EQ(stored.height, 200);
    EXPECT_EQ(stored.dpi, 0x480000);
    EXPECT_EQ(stored.dpi >> 16, 72);
}

TEST_F(ImageSectionTest, ThePaletteSizeIsTwoTo255ElseFull)
{
    CPubGifProperties gif;
    struct Case {
        const char16_t* text;
        int colors;
    };
    for (const Case& c : {Case{u"2", 2}, Case{u"128", 128}, Case{u"255", 255}, Case{u"1", 255}, Case{u"0", 255},
                          Case{u"256", 255}, Case{u"", 255}, Case{u"x", 255}, Case{u"-3", 255}}) {
        SCOPED_TRACE(CString(c.text).ToUtf8());
        gif.maxColors = CString(c.text);
        EXPECT_EQ(gif.GetMaxColors(), c.colors);
    }
}

TEST_F(ImageSectionTest, TheBitDepthIsItsExactLabel)
{
    CPubPNGProperties png;
    png.Init(&doc);
    EXPECT_EQ(png.bitDepth, CString(u"24-bit with Alpha"));
    struct Case {
        const char16_t* label;
        int depth;
    };
    for (const Case& c : {Case{u"8-bit", 0}, Case{u"24-bit", 1}, Case{u"24-bit with Alpha", 2}, Case{u"8-Bit", 2},
                          Case{u"", 2}}) {
        SCOPED_TRACE(CString(c.label).ToUtf8());
        png.bitDepth = CString(c.label);
        EXPECT_EQ(png.GetBitDepth(), c.depth);
    }
    png.SetBitDepth(0);
    EXPECT_EQ(png.bitDepth, CString(u"8-bit"));
    png.SetBitDepth(3);
    EXPECT_EQ(png.bitDepth, CString(u"8-bit")) << "no such depth: unchanged";
    png.SetBitDepth(1);
    EXPECT_EQ(png.GetBitDepth(), 1);
}

TEST_F(ImageSectionTest, APngProfileWithoutMaxColorsHasTheFullPalette)
{
    KSPreferences::WriteProfileString(u"PublishPNGProperties", u"MaxColors", u"64");
    CPubPNGProperties png;
    png.Init(&doc);
    EXPECT_EQ(png.maxColors, CString(u"64"));
    png.Load();
    EXPECT_EQ(png.maxColors, CString(u"255"));
}

TEST_F(ImageSectionTest, TheVariablesOfEachImageSection)
{
    CPubGifProperties gif;
    CPubJpegProperties jpeg;
    CPubPNGProperties png;
    EXPECT_EQ(Listed(gif), (std::vector<std::u16string>{u"Width", u"Height", u"Animated", u"MatchMovieDim", u"Loop",
                                                        u"LoopCount", u"Smooth", u"MaxColors"}));
    EXPECT_EQ(Listed(jpeg), (std::vector<std::u16string>{u"Width", u"Height", u"Progressive", u"DPI", u"Size",
                                                         u"Quality", u"MatchMovieDim"}));
    EXPECT_EQ(Listed(png), (std::vector<std::u16string>{u"MatchMovieDim", u"Smooth", u"BitDepth", u"MaxColors"}))
        << "the PNG size is not part of the profile XML";

    EXPECT_EQ(gif.SetVariable(CString(u"Loop"), CString(u"0"), nullptr, 0), 1);
    EXPECT_FALSE(gif.loop);
    EXPECT_EQ(gif.SetVariable(CString(u"LoopCount"), CString(u"3"), nullptr, 0), 1);
    EXPECT_EQ(gif.loopCount, CString(u"3"));
    // Values exported by the sections' own variables are read back: the PNG
    // smoothing and the JPEG resolution included.
    EXPECT_EQ(png.SetVariable(CString(u"Smooth"), CString(u"0"), nullptr, 0), 1);
    EXPECT_FALSE(png.smooth);
    EXPECT_EQ(png.SetVariable(CString(u"Width"), CString(u"12"), nullptr, 0), 1);
    EXPECT_EQ(jpeg.SetVariable(CString(u"DPI"), CString(u"9437184"), nullptr, 0), 1);
    EXPECT_EQ(jpeg.dpi >> 16, 144);
    CString value;
    signed char markup = 1;
    EXPECT_EQ(png.GetVariable(CString(u"Width"), value, markup), 1);
    EXPECT_EQ(value, CString(u"12"));
    EXPECT_EQ(jpeg.GetVariable(CString(u"Quality"), value, markup), 1);
    EXPECT_EQ(value, CString(u"80"));
    EXPECT_EQ(markup, 0);
    EXPECT_EQ(gif.GetVariable(CString(u"loop"), value, markup), 0);
}

TEST_F(ImageSectionTest, SaveAndTheUserDefaultsCarryEveryKey)
{
    Stage(2000, 1000);
    CPubGifProperties gif;
    gif.Init(&doc);
    gif.Load();
    gif.animated = true;
    gif.loopCount = CString(u"5");
    gif.matchMovieDim = false;
    gif.width = 33;
    gif.Save();
    gif.SaveDefault();
    EXPECT_EQ(Stored(u"PublishGifProperties", u"Animated"), CString(u"1"));
    EXPECT_EQ(Stored(u"PublishGifProperties", u"LoopCount"), CString(u"5"));
    EXPECT_EQ(Stored(u"PublishGifProperties", u"Width"), CString(u"33"));
    EXPECT_EQ(KSPreferences::GetProfileInt(u"PublishGifProperties", u"Width", 0), 33);
    CPubGifProperties next;
    next.Init(&doc);
    EXPECT_TRUE(next.animated);
    EXPECT_EQ(next.width, 33);
}

}  // namespace
