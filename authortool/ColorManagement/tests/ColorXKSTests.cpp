/*
 * Checks that colour lists written through the XKS handler calls come back with the same swatches
 * and gradients. SwatchReader takes the place of the writer and gathers the calls into colour
 * sets; one test instead goes through real XML text and parses that into the reader. A list's own
 * colours arrive as one set and its nested sets follow, so the position counted on across the sets
 * matches the list's index space. The version callback is global and is therefore reset by the
 * test that installs it.
 */
#include "ColorManagement/ColorList.h"

#include "ColorManagement/tests/SwatchReader.h"
#include "XKS/XKSReaderInterface.h"
#include "XKS/XKSWriterHandler.h"
#include "wadrel/WadrelEventIO.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using colortest::SwatchReader;

int gXKSVersion = -1;
int TestXKSVersion()
{
    return gXKSVersion;
}

TEST(ColorXKS, SwatchesAndGradientsRoundTripAsColourSets)
{
    CColorList list;
    SRGB c;
    c.all = 0x80336699;
    list.AddColor(c, CHSL{10, 20, 30});
    CColorList* specials = CColorList::DefaultSpecialFillList();
    CColorList set;
    for (int i = 0; i < specials->GetOwnCount(); ++i) {
        // A copy is changed, so the shared default list stays as it is for the other tests.
        SHAPE_FILL f = specials->OwnAt(i)->fill;
        f.gradFlags = static_cast<uint8_t>(i % 2 ? SHAPE_FILL::gradRepeat : SHAPE_FILL::gradLinearRGB);
        // Only radial fills get a focal point, varied by index, for example 51 * 2 - 100 = 2 for i
        // = 2. The other styles keep 0 so that they still compare equal after reading.
        f.focalPoint = static_cast<int16_t>(f.style == SHAPE_FILL::fillRadialGradient ? 51 * i - 100 : 0);
        f.color = f.colorArray[f.gradCount - 1];   // a read gradient shows its last entry
        set.AddColor(&f);
    }
    list.AddColorList(&set);
    SHAPE_FILL fancy{};
    fancy.style = 0x21;
    CColorDef fancyDef(fancy);

    SwatchReader reader;
    ASSERT_TRUE(list.WriteXKS(&reader, nullptr, 0));
    // A fill style that cannot be written still returns success, so it does not make the caller's
    // whole write fail. The two sets counted next show that it added none.
    EXPECT_TRUE(fancyDef.WriteXKS(&reader, nullptr));   // writes nothing
    ASSERT_EQ(reader.sets.size(), 2u);
    ASSERT_EQ(reader.sets[0]->GetOwnCount(), 1);
    const CColorDef* solid = reader.sets[0]->OwnAt(0);
    EXPECT_EQ(solid->fill.color.all & 0x00ffffffu, 0x336699u);
    EXPECT_EQ(solid->fill.color.rgb.alpha, 0x80);
    EXPECT_EQ(solid->hue, 10);
    EXPECT_EQ(solid->lightness, 30);
    ASSERT_EQ(reader.sets[1]->GetOwnCount(), set.GetOwnCount());
    for (int i = 0; i < set.GetOwnCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(*reader.sets[1]->OwnAt(i) == *set.OwnAt(i));
    }
    EXPECT_EQ(reader.calls.front(), "startProperty");
    EXPECT_EQ(reader.calls.back(), "endProperty");
}

TEST(ColorXKS, UnchangedListsOfNewDocumentsAreLeftOut)
{
    ColorSetXKSVersionProc(&TestXKSVersion);
    CColorList list;   // never changed
    for (int v : {114, 115}) {
        gXKSVersion = v;
        SwatchReader reader;
        // An untouched list may be left out from version 115 on, and then not a single call may
        // reach the handler; the return value is true either way.
        ASSERT_TRUE(list.WriteXKS(&reader, nullptr, 1));
        SCOPED_TRACE(v);
        EXPECT_EQ(reader.calls.empty(), v > 114);
        // Version 114 writes the empty list as one empty colour set.
        EXPECT_EQ(reader.sets.size(), v > 114 ? 0u : 1u);
    }
    ColorSetXKSVersionProc(nullptr);
}

// Swatch lists written as XML by the format library's writer come back
// through its reader table with the same colours.
// KESTO_COLOR_WRITE_SEEDS=<folder> keeps each text there as a seed of the
// swatch fuzz target.
TEST(ColorXKS, SwatchListsReadBackFromTheLibrarysXml)
{
    // The XML writer's tables have to be set up before the first handler is made, so the test
    // stops here if that fails.
    ASSERT_EQ(wadr::ZXKSWriterHandler::initialize(), 0);
    CColorList* specials = CColorList::DefaultSpecialFillList();
    CColorList* colours = CColorList::DefaultColorList();
    CColorList withSet;
    SRGB c;
    c.all = 0x80336699;
    withSet.AddColor(c, CHSL{10, 20, 30});
    withSet.AddColorList(specials);
    const std::pair<const char*, CColorList*> lists[] = {
        {"specials", specials}, {"colours", colours}, {"with-set", &withSet}};
    const char* seeds = std::getenv("KESTO_COLOR_WRITE_SEEDS");
    for (const auto& [name, list] : lists) {
        SCOPED_TRACE(name);
        void* w = wadrel::events::NewXmlWriter();
        std::string xml;
        {
            wadr::ZXKSWriterHandler writer(nullptr, w);
            ASSERT_TRUE(list->WriteXKS(&writer, nullptr, 0));
            // The text is copied out while the handler still exists, because the parser needs it
            // after this block.
            xml = wadrel::events::XmlWriterText(w);
        }
        SwatchReader reader;
        ASSERT_EQ(wadrel::events::ParseXml(xml.data(), xml.size(), wadr::GetZXKS_READER_Interface(), &reader, "c.xml"),
                  nullptr)
            << xml;
        ASSERT_EQ(reader.Count(), list->GetCount());
        // i runs on across the sets while k starts again in each, so i is the index that
        // FindColorAt expects. For the list with a set, index 0 is its own colour and 1 to 7 are
        // the special fills.
        int i = 0;
        for (const auto& set : reader.sets) {
            for (int k = 0; k < set->GetOwnCount(); ++k, ++i) {
                const CColorDef* want = list->FindColorAt(i);
                EXPECT_EQ(set->OwnAt(k)->fill.style, want->fill.style) << i;
                EXPECT_EQ(set->OwnAt(k)->fill.gradCount, want->fill.gradCount) << i;
            }
        }
        // Without the environment variable no file is written, so a normal run leaves nothing
        // behind.
        if (seeds)
            std::ofstream(std::string(seeds) + "/" + name + ".xml", std::ios::binary) << xml;
    }
}

// The built-in lists come back from the folder form with every field of
// every record, the colour word and the hue, saturation and lightness of a
// gradient (its last entry's) among them: a document keeping the built-in
// lists writes the same records whichever form it was opened from.
TEST(ColorXKS, BuiltInListsReadBackWithTheSameRecords)
{
    for (CColorList* list : {CColorList::DefaultSpecialFillList(), CColorList::DefaultColorList()}) {
        SwatchReader reader;
        ASSERT_TRUE(list->WriteXKS(&reader, nullptr, 0));
        ASSERT_EQ(reader.Count(), list->GetCount());
        int i = 0;
        for (const auto& set : reader.sets) {
            for (int k = 0; k < set->GetOwnCount(); ++k, ++i) {
                SCOPED_TRACE(i);
                const CColorDef* want = list->FindColorAt(i);
                const CColorDef* got = set->OwnAt(k);
                // Equality is followed by the single fields, so a failure shows which value was
                // lost.
                EXPECT_TRUE(*got == *want);
                EXPECT_EQ(got->fill.color.all, want->fill.color.all);
                EXPECT_EQ(got->hue, want->hue);
                EXPECT_EQ(got->saturation, want->saturation);
                EXPECT_EQ(got->lightness, want->lightness);
            }
        }
    }
}

TEST(ColorXKS, GradientEntriesStopAtFifteen)
{
    CColorDef def;
    def.ReadXKS(static_cast<wadr::CWDSpreadMethod>(0), static_cast<wadr::CWDGradientInterpolationMethod>(0), nullptr);
    // Twenty entries are offered and those with k from 15 on must be dropped whole. The colour
    // word follows the last entry kept, so its red ends at 14 and not at 19.
    for (int k = 0; k < 20; ++k)
        def.ReadGradientEntry(wadr::CKSReal(k / 20.0), wadr::CKSColor(k, 0, 0), wadr::CKSReal(1.0));
    EXPECT_EQ(def.fill.gradCount, 15);
    EXPECT_EQ(def.fill.color.rgb.red, 14);
    EXPECT_EQ(def.fill.posArray[1], 13);   // 0.05 * 255 + 0.5 = 13.25
}

} // namespace
