// A text in a mask whose glyphs overlap (a bold face set tight at negative
// letter spacing): the masked content shows through the glyphs' union,
// their overlaps included, on the live stage and in the renderer alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocVersions.h"
#include "SketchView/SketchView.h"
#include "FontManagement/FontManagerBase.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/tests/FillBoundaryCheck.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/tests/PicShapeFixtures.h"
#include "LiveStage/LiveStage.h"
#include "LiveStage/LiveStageDocument.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/MaskOverGreenTestSupport.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"
#include "Stage/tests/StartedPlayerTestSupport.h"

namespace masktextglyphs {

using View = livestagetest::SizedView<>;
using livestagetest::InkedApart;

// The columns inked pixels span (0 when none is).
int32_t InkedWidth(CBitBuffer& bits)
{
    int32_t left = bits.width(), right = -1;
    for (int32_t y = 0; y < bits.height(); ++y)
        for (int32_t x = 0; x < bits.width(); ++x) {
            const uint32_t c = bits.Row(y)[x];
            if ((c & 0xFF) < 250 || ((c >> 8) & 0xFF) < 250 || ((c >> 16) & 0xFF) < 250) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    return right < left ? 0 : right - left + 1;
}

long Inked(CBitBuffer& bits)
{
    long inked = 0;
    for (int32_t y = 0; y < bits.height(); ++y)
        for (int32_t x = 0; x < bits.width(); ++x) {
            const uint32_t c = bits.Row(y)[x];
            inked += (c & 0xFF) < 250 || ((c >> 8) & 0xFF) < 250 || ((c >> 16) & 0xFF) < 250;
        }
    return inked;
}

// `words` as a classic static text, `size` twips high, its characters
// `spacing` twips apart beyond their advances (negative: closer), bold or
// not.
CPicText* TightText(const std::u16string& words, uint16_t size, int16_t spacing, bool bold)
{
    auto* text = new CPicText;
    text->InsertValidWideChars(words.c_str(), int(words.size()), text->glyphs[0].styleIndex);
    for (CTextStyle& style : text->styles) {
        style.size = size;
        style.letterSpacing = spacing;
        style.bold = bold ? 1 : 0;
    }
    text->frameRect = SRECT{0, 9000, 0, 2 * size};
    text->InvalChars(0, 0xffff);
    text->Compose(false);
    return text;
}

// Effects' example with two new layers shown alone: "Masked", a large green
// rectangle, and "Mask" over it holding the text. Masking, the two are
// locked and the mask applies; otherwise the mask layer is an ordinary
// layer shown alone, and its text inks what a mask of it lets through.
struct TextMaskScene {
    TextMaskScene(bool masking, CPicText* text) : text(text)
    {
        View& view = inView.view;
        if (!inView.example.opened)
            return;
        auto* player = startedplayertest::StartedPlayer(inView.example.doc);
        if (!player)
            return;
        view.DeselectAll();
        CPicPage* page = view.PageObj();
        CPicFrame* key = maskovergreentest::AddMaskOverGreen(page, masking).key;
        if (!key)
            return;
        key->AddChild(text, CPicObj::kLast);
        MATRIX at = picshapetest::Translation(1000, 1200);
        text->SetMatrix(&at);
        ready = true;
    }
    livestagetest::ExampleOnView<View> inView{"Effects"};
    CPicText* text;
    bool ready = false;
};

// Tight texts in a mask at 100 and 200 %: the renderer and the stage let
// the masked rectangle through exactly where the same text drawn plainly
// inks (within a pixel), and agree with each other. The rows set the same
// characters apart (nothing overlaps), touching, and overlapping by a
// third of a glyph and more, bold and regular.
TEST(MaskTextGlyphs, TheMaskedContentShowsThroughTheUnionOfOverlappingGlyphs)
{
    fonttest::ManagedFonts fonts;
    if (!fonts.Complete())
        GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
    livestagetest::ViewsOnStage on;
    const struct {
        const char* what;
        const char16_t* words;
        int16_t spacing;
        bool bold;
    } rows[] = {
        {"apart", u"MWOM", 200, true},
        {"touching", u"MWOM", -200, true},
        {"overlapping, bold", u"MWOM", -500, true},
        {"overlapping, regular", u"OOOO", -600, false},
        {"overlapping by most of a glyph", u"WWWW", -900, true},
    };
    int compared = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TextMaskScene masked(true, TightText(row.words, 1200, row.spacing, row.bold));
        TextMaskScene plain(false, TightText(row.words, 1200, row.spacing, row.bold));
        ASSERT_TRUE(masked.ready && plain.ready);
        for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}}) {
            SCOPED_TRACE(zoom);
            CBitBuffer staged, drawn, expectedStaged, expected;
            masked.inView.view.Zoom(zoom, nullptr);
            livestagetest::DrawBothWaysInto(masked.inView.view, staged, drawn);
            plain.inView.view.Zoom(zoom, nullptr);
            livestagetest::DrawBothWaysInto(plain.inView.view, expectedStaged, expected);
            std::printf("%-32s %3d %%: inked %d/%d px wide; expected %ld (stage %ld), drawn %ld, staged %ld; apart drawn "
                        "%ld/%ld, staged %ld/%ld, stage/renderer %ld/%ld\n",
                        row.what, zoom * 100 / 3277, InkedWidth(expected), InkedWidth(expectedStaged), Inked(expected),
                        Inked(expectedStaged), Inked(drawn),
                        Inked(staged), InkedApart(expected, drawn), InkedApart(drawn, expected),
                        InkedApart(expected, staged), InkedApart(staged, expected), InkedApart(staged, drawn),
                        InkedApart(drawn, staged));
            EXPECT_GT(Inked(expected), 1500) << "the text drawn plainly inks";
            // Its ink lies within its box: nothing of a glyph reaches away.
            CPicBounds box;
            plain.text->GetBounds(&box, false, true);
            const int32_t boxWidth = (box.m_rect.xmax - box.m_rect.xmin) * zoom / 3277 / 20;
            EXPECT_LE(InkedWidth(expected), boxWidth + 2) << "the renderer's ink within the text's box";
            EXPECT_LE(InkedWidth(expectedStaged), boxWidth + 2) << "the stage's ink within the text's box";
            EXPECT_EQ(InkedApart(expected, expectedStaged), 0) << "the stage draws the plain text as the renderer";
            EXPECT_EQ(InkedApart(expectedStaged, expected), 0);
            EXPECT_EQ(InkedApart(expected, drawn), 0) << "the renderer lets the rectangle through every glyph";
            EXPECT_EQ(InkedApart(drawn, expected), 0) << "and nowhere else";
            EXPECT_EQ(InkedApart(expected, staged), 0) << "the stage lets the rectangle through every glyph";
            EXPECT_EQ(InkedApart(staged, expected), 0) << "and nowhere else";
            EXPECT_EQ(InkedApart(staged, drawn), 0) << "the renderer masks each pixel the stage masks";
            EXPECT_EQ(InkedApart(drawn, staged), 0) << "and nothing else";
            ++compared;
        }
    }
    EXPECT_EQ(compared, 5 * 2);
}


// `words` as a classic static text, `size` twips high, `spacing` twips
// tighter or looser, each character in the font `faces` gives it (by its
// PostScript name, one a character, taken round); null when a face is not
// installed.
CPicText* TextOfFaces(const std::u16string& words, const std::vector<const char16_t*>& faces, uint16_t size,
                      int16_t spacing)
{
    FontaroFontManagerBase* manager = FontaroFontManagerBase::GetInstance();
    if (!manager || faces.empty())
        return nullptr;
    auto* text = new CPicText;
    std::vector<int> styleOf;
    for (const char16_t* face : faces) {
        const uint32_t key = manager->GetFontMenuID(manager->LookupFont(CString(face)));
        if (!key || manager->IsMissingFont(key)) {
            delete text;
            return nullptr;
        }
        CTextStyle style = text->styles[size_t(text->glyphs[0].styleIndex)];
        style.size = size;
        style.letterSpacing = spacing;
        style.bold = 0;
        style.fontKey = key;
        styleOf.push_back(text->FindStyle(&style));
    }
    for (size_t i = 0; i < words.size(); ++i)
        text->InsertValidWideChars(&words[i], 1, styleOf[i % styleOf.size()]);
    text->frameRect = SRECT{0, 9000, 0, 2 * size};
    text->InvalChars(0, 0xffff);
    text->Compose(false);
    return text;
}

// A text of two fonts in a mask, its glyphs set tight so that glyphs of
// one font overlap glyphs of the other (the two fonts wind their outlines
// against each other: one font's outer contours run the other way round
// from the other's), at 100 and 200 %: the renderer and the stage let the
// masked rectangle through exactly where the same text drawn plainly inks
// (within a pixel), overlaps included, and agree with each other. The rows
// take the fonts a character each or a run each, apart and overlapping.
TEST(MaskTextGlyphs, GlyphsOfTwoFontsOverlappingInAMaskLetTheMaskedContentThroughTheirUnion)
{
    fonttest::ManagedFonts fonts;
    if (!fonts.Complete())
        GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
    livestagetest::ViewsOnStage on;
    const std::vector<const char16_t*> eachCharacter = {u"DejaVuSans-Bold", u"NimbusSans-Bold"};
    const std::vector<const char16_t*> eachRun = {u"NimbusSans-Regular", u"NimbusSans-Regular", u"DejaVuSans",
                                                  u"DejaVuSans"};
    const struct {
        const char* what;
        const char16_t* words;
        const std::vector<const char16_t*>* faces;
        int16_t spacing;
    } rows[] = {
        {"a font a character, apart", u"MWOM", &eachCharacter, 200},
        {"a font a character, overlapping", u"MWOM", &eachCharacter, -500},
        {"a font a character, overlapping most", u"OWOW", &eachCharacter, -800},
        {"a font a run, overlapping", u"OOOO", &eachRun, -600},
    };
    int compared = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        CPicText* maskText = TextOfFaces(row.words, *row.faces, 1200, row.spacing);
        CPicText* plainText = TextOfFaces(row.words, *row.faces, 1200, row.spacing);
        ASSERT_TRUE(maskText && plainText) << "the fixture's faces";
        std::vector<uint32_t> keys;
        for (int i = 0; i < 4; ++i)
            keys.push_back(maskText->styles[size_t(maskText->glyphs[size_t(i)].styleIndex)].fontKey);
        std::sort(keys.begin(), keys.end());
        ASSERT_EQ(std::unique(keys.begin(), keys.end()) - keys.begin(), 2) << "two fonts in the text";
        TextMaskScene masked(true, maskText);
        TextMaskScene plain(false, plainText);
        ASSERT_TRUE(masked.ready && plain.ready);
        for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}}) {
            SCOPED_TRACE(zoom);
            CBitBuffer staged, drawn, expectedStaged, expected;
            masked.inView.view.Zoom(zoom, nullptr);
            livestagetest::DrawBothWaysInto(masked.inView.view, staged, drawn);
            plain.inView.view.Zoom(zoom, nullptr);
            livestagetest::DrawBothWaysInto(plain.inView.view, expectedStaged, expected);
            std::printf("%-38s %3d %%: expected %ld (stage %ld), drawn %ld, staged %ld; apart drawn %ld/%ld, staged "
                        "%ld/%ld, stage/renderer %ld/%ld\n",
                        row.what, zoom * 100 / 3277, Inked(expected), Inked(expectedStaged), Inked(drawn),
                        Inked(staged), InkedApart(expected, drawn), InkedApart(drawn, expected),
                        InkedApart(expected, staged), InkedApart(staged, expected), InkedApart(staged, drawn),
                        InkedApart(drawn, staged));
            EXPECT_GT(Inked(expected), 1500) << "the text drawn plainly inks";
            EXPECT_EQ(InkedApart(expected, expectedStaged), 0) << "the stage draws the plain text as the renderer";
            EXPECT_EQ(InkedApart(expectedStaged, expected), 0);
            EXPECT_EQ(InkedApart(expected, drawn), 0) << "the renderer lets the rectangle through every glyph";
            EXPECT_EQ(InkedApart(drawn, expected), 0) << "and nowhere else";
            EXPECT_EQ(InkedApart(expected, staged), 0) << "the stage lets the rectangle through every glyph";
            EXPECT_EQ(InkedApart(staged, expected), 0) << "and nowhere else";
            EXPECT_EQ(InkedApart(staged, drawn), 0) << "the renderer masks each pixel the stage masks";
            EXPECT_EQ(InkedApart(drawn, staged), 0) << "and nothing else";
            ++compared;
        }
    }
    EXPECT_EQ(compared, 4 * 2);
}

// Mask's example with a bold text set tight in its mask layer beside the
// circle (as a document holds one: face, bold, size and letter spacing in
// its text run), opened from a copy: the stage's shape of the text lies
// within the text's box, and the stage draws the view as the renderer
// does, the glyphs letting the stripes through and nothing beyond them.
// The W's side leaves a corner of the first O's hole along the hole's side;
// merging the second O parts the two, and the piece that joins them must
// keep the fills on either side, or the stage fills a sliver two pixels
// high from the text to the view's edge at 100 %.
TEST(MaskTextGlyphs, ATightBoldTextReadFromADocumentMasksOnTheStageAsInTheRenderer)
{
    fonttest::ManagedFonts fonts;
    if (!fonts.Complete())
        GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("kesto-mask-text-" + std::to_string(::getpid())) / "Mask";
    std::error_code ignored;
    fs::remove_all(folder.parent_path(), ignored);
    fs::create_directories(folder.parent_path());
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Mask", folder, fs::copy_options::recursive);
    const fs::path dom = folder / "DOMDocument.xml";
    std::string xml;
    {
        std::ifstream in(dom, std::ios::binary);
        xml.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::string text =
        "<DOMStaticText width=\"400\" height=\"50\" autoExpand=\"false\" fontRenderingMode=\"advanced\" "
        "orientation=\"horizontal\" isSelectable=\"false\"><matrix><Matrix a=\"1\" b=\"0\" c=\"0\" d=\"1\" "
        "tx=\"105\" ty=\"296\"/></matrix><textRuns><DOMTextRun><characters>WWOO</characters><textAttrs>"
        "<DOMTextAttrs alignment=\"left\" autoKern=\"true\" bold=\"true\" face=\"NimbusSans-Bold\" "
        "fillColor=\"#000000\" fillAlpha=\"1\" letterSpacing=\"-12\" size=\"44\"/></textAttrs></DOMTextRun>"
        "</textRuns></DOMStaticText>";
    const size_t at = xml.find("</DOMShape></elements>");
    ASSERT_NE(at, std::string::npos);
    xml.insert(at + std::string("</DOMShape>").size(), text);
    std::ofstream(dom, std::ios::binary | std::ios::trunc) << xml;
    livestagetest::ViewsOnStage on;
    CSketchDoc doc{0};
    ASSERT_TRUE(doc.OnOpenDocument(CString::FromUtf8((folder / "Mask.xks").string()).GetString()));
    GiveLiveStage(doc);
    View view;
    view.SetPage(doc.GetFirstPage());
    // The text's shape as the stage builds it (its glyphs merged into one
    // drawing, in the text's space) lies within the text's own box.
    CPicText* read = nullptr;
    for (CPicObj* row = view.PageObj()->GetFirstChild(); row && !read; row = row->GetNext())
        if (CPicLayer* layer = row->GetCPicLayerPtr())
            if (CPicFrame* key = layer->FindFrame(0))
                for (CPicObj* o = key->GetFirstChild(); o && !read; o = o->GetNext())
                    if (o->IsPicText())
                        read = static_cast<CPicText*>(o);
    ASSERT_TRUE(read);
    CPicBounds box;
    read->GetRawBounds(&box);
    SHAPE built;
    ASSERT_EQ(ShapeInit(&built, nullptr), 0);
    ASSERT_TRUE(read->stageTextShape(&built, nullptr, nullptr, nullptr, 1));
    SRECT tight, withStrokes;
    ShapeBounds(&built, 0, &tight, &withStrokes);
    ShapeFree(&built);
    RectShift(&tight, -shapeUnitShift);
    std::printf("the text's box %d x %d twips; its stage shape %d x %d\n", box.m_rect.xmax - box.m_rect.xmin,
                box.m_rect.ymax - box.m_rect.ymin, tight.xmax - tight.xmin, tight.ymax - tight.ymin);
    EXPECT_LE(tight.xmax - tight.xmin, box.m_rect.xmax - box.m_rect.xmin + 40) << "the stage's shape within the box";
    EXPECT_LE(tight.ymax - tight.ymin, box.m_rect.ymax - box.m_rect.ymin + 40);
    // And its fills close on every row, built as the stage builds it for a
    // view (the glyphs on the device's quarter pixels, finer than twips) at
    // a few offsets of the view.
    for (const SCOORD offset : {0, 5, 10, 15}) {
        SCOPED_TRACE(offset);
        const MATRIX toDevice{fixed1, 0, 0, fixed1, offset, offset};
        MATRIX grid, placement;
        read->stageTextGrid(toDevice, grid, placement);
        SHAPE onView;
        ASSERT_EQ(ShapeInit(&onView, nullptr), 0);
        ASSERT_TRUE(read->stageTextShape(&onView, &grid, &placement, nullptr, 16));
        for (uint16_t fill = 1; fill <= 4; ++fill) {
            const std::vector<double> odd = fillboundary::OddRows(&onView, fill, 37);
            EXPECT_TRUE(odd.empty()) << "fill " << fill << ": " << odd.size() << " rows crossed an odd number of times";
        }
        ShapeFree(&onView);
    }
    for (const SFIXED zoom : {SFIXED{3277}, SFIXED{2 * 3277}}) {
        SCOPED_TRACE(zoom);
        view.Zoom(zoom, nullptr);
        CBitBuffer staged, drawn;
        livestagetest::DrawBothWaysInto(view, staged, drawn);
        std::printf("a tight bold text in Mask's mask %3d %%: inked %d/%d px wide, %ld/%ld px; apart %ld/%ld\n",
                    zoom * 100 / 3277, InkedWidth(staged), InkedWidth(drawn), Inked(staged), Inked(drawn),
                    InkedApart(staged, drawn), InkedApart(drawn, staged));
        EXPECT_EQ(InkedApart(staged, drawn), 0) << "the renderer draws each pixel the stage draws";
        EXPECT_EQ(InkedApart(drawn, staged), 0) << "and nothing else";
    }
    fs::remove_all(folder.parent_path(), ignored);
}

} // namespace masktextglyphs
