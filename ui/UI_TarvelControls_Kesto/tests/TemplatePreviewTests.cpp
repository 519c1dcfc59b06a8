// The template preview: the page rendered off screen without guide, hidden
// and mask layers' effects, fitted and centred; documents from disk opened
// invisibly once and closed when another comes, the open window's document
// used as it is; descriptions and the texts shown when there is nothing.
#include "ui/UI_TarvelControls_Kesto/TemplatePreview.h"
#include "ui/UI_TarvelControls_Kesto/tests/ControlsTestSupport.h"

#include "AppFramework/SketchDoc.h"
#include "ObjectStore/PicLayer.h"
#include "Stage/tests/StageFixture.h"
#include "orrin/AppBase.h"
#include "shell/App.h"
#include "AppDocuments/KsDocument.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace tarvel {
namespace {

using stagetest::AddFilledRect;
using stagetest::kRed;
using stagetest::StageDocument;

// Gives TemplatePreview documents built in memory or read from disk and judges it by its page
// buffer, its recorded draw calls and the document it reports. A test first chooses the document
// and frame, then draws; drawing builds the page buffer, and choosing another frame drops it. The
// drawing tests need no application, while the disk tests run inside one with a headless front.
// The colours are opaque and pure, so pixels can be compared exactly.
constexpr uint32_t kTpBlue = 0xFF0000FFu;
constexpr uint32_t kTpGreen = 0xFF00FF00u;
constexpr uint32_t kTpYellow = 0xFFFFFF00u;

// Draws a preview 200 by 200 and answers its buffer's pixel.
struct TpRendered {
    // Draws at once, so the document must be chosen before this object is made; the buffer that At
    // reads exists only after a draw.
    explicit TpRendered(TemplatePreview& preview) : preview(preview)
    {
        preview.SetFrame({0, 0, 200, 200});
        preview.UI_Draw(drawbot);
    }
    uint32_t At(int x, int y) const { return preview.GetPagePreview()->Bits().Pixel(x, y); }
    // A reference, so At reads whatever buffer the preview holds now, not a copy from the time of
    // the draw.
    TemplatePreview& preview;
    testing::RecordingDrawbot drawbot;
};

TEST(TemplatePreviewDrawing, GuideAndHiddenLayersVanishAndMaskedArtShowsUnderItsMasksShapes)
{
    StageDocument d;
    // Layers are listed bottom first: the hidden one, a guide, the art and
    // the mask over it.
    CPicLayer* hidden = d.AddLayer({1}, u"hidden");
    CPicLayer* guide = d.AddLayer({1}, u"guide");
    CPicLayer* art = d.AddLayer({1}, u"art");
    CPicLayer* mask = d.AddLayer({1}, u"mask");
    // The rectangles are given as left, right, top, bottom, at 20 units to the pixel, so 11000 by
    // 8000 is the whole 550 by 400 stage. The mask covers the left half, the guide the upper right
    // quarter and the hidden layer the lower right quarter.
    AddFilledRect(mask->FindFrame(0), SRECT{0, 5500, 0, 8000}, kTpBlue);
    AddFilledRect(art->FindFrame(0), SRECT{0, 11000, 0, 8000}, kRed);
    AddFilledRect(guide->FindFrame(0), SRECT{5500, 11000, 0, 4000}, kTpGreen);
    AddFilledRect(hidden->FindFrame(0), SRECT{5500, 11000, 4000, 8000}, kTpYellow);
    mask->SetClipper(true, true);
    // Makes sure the art really is masked; otherwise red outside the mask's shape would prove
    // nothing.
    ASSERT_EQ(art->ClippedBy(), mask);
    guide->SetGuide(true);
    hidden->SetHidden(true, false);

    TemplatePreview preview;
    ASSERT_TRUE(preview.Preview(&d.doc, 0));
    TpRendered r(preview);
    ASSERT_NE(preview.GetPagePreview(), nullptr);
    // The stage is shrunk to 200 wide and starts about 27 rows down, so one buffer pixel is 2.75
    // stage pixels. The point (50, 100) falls in the left half under the mask, (150, 60) at about
    // (412, 90) where the guide lies, and (150, 140) at about (412, 310) where the hidden layer
    // lies.
    EXPECT_EQ(r.At(50, 100), kTpBlue) << "the mask's shapes above the art";
    EXPECT_EQ(r.At(150, 60), kRed) << "masked art unclipped, no guide";
    EXPECT_EQ(r.At(150, 140), kRed) << "no hidden layer";
    // The buffer is copied onto the surface.
    EXPECT_FALSE(r.drawbot.Of(testing::DrawCall::kPixels).empty());
}

TEST(TemplatePreviewDrawing, AStageOf550By400FitsTwoHundredWideAndCentred)
{
    StageDocument d;
    AddFilledRect(d.AddLayer({1})->FindFrame(0), SRECT{0, 11000, 0, 8000}, kRed);
    TemplatePreview preview;
    preview.Preview(&d.doc, 0);
    TpRendered r(preview);
    // Found by scanning the middle column: the first and last rows of exact red, or -1 if there is
    // none. Blended edge rows don't count, hence the tolerances below.
    int top = -1, bottom = -1;
    for (int y = 0; y < 200; ++y)
        if (r.At(100, y) == kRed) {
            if (top < 0)
                top = y;
            bottom = y;
        }
    // 400 * 200 / 550 is about 145.
    EXPECT_NEAR(bottom - top + 1, 145, 2);
    // For a centred page the first and last rows add up to 199: rows 27 and 172 give 27 + 172 + 1
    // = 200.
    EXPECT_NEAR(top + bottom + 1, 200, 2);
    int left = -1, right = -1;
    for (int x = 0; x < 200; ++x)
        if (r.At(x, 100) == kRed) {
            if (left < 0)
                left = x;
            right = x;
        }
    EXPECT_EQ(left, 0) << top << " " << bottom << " " << right;
    EXPECT_GE(right, 198);   // the last column may be an edge blend
}

TEST(TemplatePreviewDrawing, TheBorderLiesOneOutsideAndNothingPreviewedSaysSo)
{
    TemplatePreview preview;
    preview.SetFrame({0, 0, 100, 80});
    testing::RecordingDrawbot bordered;
    preview.UI_Draw(bordered);
    const auto rects = bordered.Of(testing::DrawCall::kRect);
    ASSERT_EQ(rects.size(), 1u);
    // The frame is 100 by 80, so its border runs from -1 to one past the far edge, 80 + 1 = 81.
    EXPECT_FLOAT_EQ(rects[0].rect.left, -1);
    EXPECT_FLOAT_EQ(rects[0].rect.bottom, 81);
    const auto texts = bordered.Of(testing::DrawCall::kText);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, u"No preview available");
    preview.ShowBorder(false);
    testing::RecordingDrawbot plain;
    preview.UI_Draw(plain);
    EXPECT_TRUE(plain.Of(testing::DrawCall::kRect).empty());
}

TEST(TemplatePreviewDrawing, TheSameDocumentAndFrameRebuildNothing)
{
    StageDocument d;
    TemplatePreview preview;
    preview.Preview(&d.doc, 0);
    TpRendered r(preview);
    // Kept to compare addresses: the same pointer later means that the page was not built again.
    const auto* built = preview.GetPagePreview();
    const int invalidates = preview.GetInvalidateCount();
    preview.Preview(&d.doc, 0);
    EXPECT_EQ(preview.GetPagePreview(), built);
    EXPECT_EQ(preview.GetInvalidateCount(), invalidates);
    preview.Preview(&d.doc, 1);
    // A new frame drops the old page and asks for one redraw; the new page is not built until that
    // draw.
    EXPECT_EQ(preview.GetPagePreview(), nullptr);
    EXPECT_EQ(preview.GetInvalidateCount(), invalidates + 1);
    // Without an application there is no active document.
    EXPECT_FALSE(preview.PreviewFromActiveDoc());
    // The failed call leaves the document chosen earlier in place.
    EXPECT_EQ(preview.GetPreviewedDocument(), &d.doc);
}

TEST(TemplatePreviewDrawing, AnEmptyDescriptionGivesTheDefault)
{
    StageDocument d;
    TemplatePreview preview;
    CString text;
    // Asked before anything is previewed, which must give the default text and not leave the
    // string empty.
    preview.GetTemplateDescription(text);
    EXPECT_EQ(std::u16string(text.Str()), u"No description available");
    d.doc.SetTemplateDescription(CString(u"A banner"));
    preview.Preview(&d.doc, 0);
    preview.GetTemplateDescription(text);
    EXPECT_EQ(std::u16string(text.Str()), u"A banner");
}

// An application without a screen, for documents opened from disk.
class TemplatePreviewDiskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The front is handed over first, so that the application already has it while it
        // initializes.
        app.SetUIFront(&front);
        app.Initialize();
    }
    void TearDown() override
    {
        // The preview goes first because it may own an invisible document. The application doesn't
        // list that one among its open documents, so it has to be released here, before the
        // application ends.
        preview.Destroy();
        app.CloseAllOpenDocuments(false);
        app.TerminateApplication();
    }
    // Each example lies in a folder of its own name: "Shapes" gives Shapes/Shapes.xks under the
    // examples directory.
    static CString Example(const char* name)
    {
        return CString::FromUtf8(std::string(KESTO_EXAMPLES_DIR) + "/" + name + "/" + name + ".xks");
    }
    // Declared before the application, which is given its address, so that it is destroyed after
    // it.
    orrin::app::HeadlessFront front;
    kestopro::App app;
    TemplatePreview preview;
};

TEST_F(TemplatePreviewDiskTest, AnOpenTemplateIsUsedAsItIsAnotherIsOpenedInvisiblyAndClosedAfter)
{
    ASSERT_TRUE(preview.PreviewFromDisk(Example("Shapes")));
    kestopro::KsDocument* hidden = preview.GetOwnedDocument();
    ASSERT_NE(hidden, nullptr);
    EXPECT_TRUE(hidden->GetSketchDoc()->IsInvisibleDoc());
    std::vector<kestopro::BaseDocument*> open;
    app.GetAllOpenDocuments(open);
    EXPECT_TRUE(open.empty()) << "no window for a preview";
    {
        TpRendered r(preview);
        EXPECT_NE(preview.GetPagePreview(), nullptr);
        // No text drawn means that the page itself is shown, not the message for a missing
        // preview.
        EXPECT_TRUE(r.drawbot.Of(testing::DrawCall::kText).empty());
    }

    revozodod::filesupport::File tween(std::u16string(Example("Tween").Str()));
    // Opened in a window before the preview asks for the same path, so the preview has an open
    // document to find.
    kestopro::BaseDocument* window = app.OpenDocument(&tween);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(preview.PreviewFromDisk(Example("Tween")));
    EXPECT_EQ(preview.GetOwnedDocument(), nullptr) << "the hidden one is closed";
    // The same document object, not an equal one: the preview shows the window's own document and
    // owns nothing.
    EXPECT_EQ(preview.GetPreviewedDocument(), static_cast<kestopro::KsDocument*>(window)->GetSketchDoc());
    open.clear();
    app.GetAllOpenDocuments(open);
    EXPECT_EQ(open.size(), 1u) << "no second copy";
}

TEST_F(TemplatePreviewDiskTest, AnUnreadableTemplateShowsNoPreview)
{
    const std::string path = (std::filesystem::temp_directory_path() / "kesto_tp_garbage.xks").string();
    {
        // The inner scope closes the stream, so the bytes are on disk before the preview reads
        // them.
        std::ofstream out(path, std::ios::binary);
        // Starts with the signature of a zip archive, so a look at the first four bytes alone
        // would not turn it away.
        out << "PK\x03\x04 not a document at all";
    }
    // A good preview comes first, to show that a failed one also lets go of the document before
    // it: both getters must then give null.
    ASSERT_TRUE(preview.PreviewFromDisk(Example("Shapes")));
    EXPECT_FALSE(preview.PreviewFromDisk(CString::FromUtf8(path)));
    EXPECT_EQ(preview.GetOwnedDocument(), nullptr);
    EXPECT_EQ(preview.GetPreviewedDocument(), nullptr);
    EXPECT_FALSE(preview.PreviewFromDisk(CString()));
    EXPECT_FALSE(preview.PreviewFromDisk(CString::FromUtf8(path + ".missing")));
    preview.SetFrame({0, 0, 100, 100});
    testing::RecordingDrawbot drawbot;
    preview.UI_Draw(drawbot);
    ASSERT_EQ(drawbot.Of(testing::DrawCall::kText).size(), 1u);
    EXPECT_EQ(drawbot.Of(testing::DrawCall::kText)[0].text, u"No preview available");
    std::remove(path.c_str());
}

} // namespace
} // namespace tarvel
