// Rich text through a document's own live stage on the stage core: linked
// containers converted to classic texts with the runs and frames their
// markup gives and one message; the text interface of a container answered
// by the stage's engine, and its edits steps of the document's undo that
// the stage undoes, redoes and writes back as markup; a document saved in
// the folder format with linked containers opening as classic texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>
#include <tuple>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocModel.h"
#include "AppFramework/SketchDocPages.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicVeldsparConvert.h"
#include "ObjectStore/PicVeldsparDozade.h"
#include "ObjectStore/PicVeldsparText.h"
#include "ObjectStore/PicVeldsparTextSelection.h"
#include "ObjectStore/StagePreview.h"
#include "ObjectStore/tests/TimelineFixture.h"
#include "Preferences/KSPreferences.h"
#include "Renderer/Draw.h"
#include "LiveStage/LiveStageDocument.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "LiveStage/LiveStageMemory.h"
#include "Stage/core/StageCoreLibrary.h"
#include "Utility/ConfigurationFolders.h"
#include "XKS/tests/XKSTestSupport.h"
#include "XKS/tests/binding/XKSBindingTestDoc.h"
#include "XKS/tests/binding/XKSBindingTestSupport.h"
#include "playerengine/BitBuffer.h"
#include "playerengine/Geometry.h"

namespace {

const char16_t* const kHello =
    u"<TextFlow fontFamily=\"DejaVu Sans\" color=\"#FF0000\"><p><span>Hello</span></p></TextFlow>";
const char16_t* const kWorld =
    u"<TextFlow><p paragraphCode3=\"2\"><span fontSize=\"20\" leafCode1=\"1\">World</span></p>"
    u"<p>again</p></TextFlow>";

std::u16string Chars(CPicText* text)
{
    std::u16string out;
    // The text ends with its terminator.
    for (int i = 0; i + 1 < text->GetLength(); ++i)
        out.push_back(static_cast<char16_t>(text->glyphs[size_t(i)].ch));
    return out;
}

class LiveStageVeldspar : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(livestagetest::PrepareLiveStage());
        manager = &GiveLiveStage(d.doc);
        frame = d.AddLayer({1})->GetFirstChild();
    }
    CPicVeldsparText* Place(int32_t x, const char16_t* markup)
    {
        const SRECT box{x, x + 2000, 100, 700};
        auto* text = new CPicVeldsparText(&box, CString(markup), false);
        frame->AddChild(text, CPicObj::kLast);
        return text;
    }

    TimelineDocument d;
    SketchDocStagePlayerManager* manager = nullptr;
    CPicObj* frame = nullptr;
};

TEST_F(LiveStageVeldspar, LinkedContainersBecomeTheClassicTextsTheirMarkupLaysOut)
{
    RecordingAlerts alerts;
    CPicVeldsparText* a = Place(0, kHello);
    CPicVeldsparText* b = Place(3000, kWorld);
    CPicVeldsparText* kept = Place(6000, u"<flow>not a text flow</flow>");
    ASSERT_TRUE(a->SetNextConnection(b));

    EXPECT_EQ(veldspar2classic::ChangeAllToClassic(ModelOf(&d.doc), true), 2);
    ASSERT_NE(manager->Player(), nullptr);
    EXPECT_TRUE(manager->Player()->VeldsparReady());
    EXPECT_NE(manager->Player()->VeldsparPreview()->Object(), 0) << "the player's own rich text preview";
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_NE(alerts.texts[0].find(u"The text has been converted to classic text."), std::u16string::npos);
    EXPECT_EQ(alerts.texts[0].find(u"Some transformations"), std::u16string::npos);

    std::vector<CPicText*> texts;
    std::vector<CPicObj*> order;
    for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext()) {
        order.push_back(child);
        if (child->IsPicText())
            texts.push_back(static_cast<CPicText*>(child));
    }
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(order.size(), 3u) << "the container that is no flow stays";
    EXPECT_EQ(order.back(), kept);

    // "Hello": 12 points, red; the frame the box less the gutter.
    EXPECT_EQ(Chars(texts[0]), u"Hello");
    EXPECT_EQ(texts[0]->GetTextType(), CPicText::textStatic);
    EXPECT_EQ(texts[0]->frameRect.xmax - texts[0]->frameRect.xmin, 2000 - 80);
    EXPECT_EQ(texts[0]->frameRect.ymax - texts[0]->frameRect.ymin, 600 - 80);
    EXPECT_EQ(texts[0]->StyleOf(0).size, 240);
    EXPECT_EQ(texts[0]->StyleOf(0).color.rgb.red, 255);
    EXPECT_EQ(texts[0]->StyleOf(0).color.rgb.green, 0);
    EXPECT_TRUE(texts[0]->convertedFromRichText);
    // "World" and a second paragraph: its own runs, sizes and alignments.
    EXPECT_EQ(Chars(texts[1]), u"World\ragain");
    EXPECT_EQ(texts[1]->StyleOf(0).size, 400);
    EXPECT_EQ(texts[1]->StyleOf(0).alignment, 2);
    EXPECT_EQ(texts[1]->StyleOf(6).size, 240);
    EXPECT_EQ(texts[1]->StyleOf(6).alignment, 0);
    EXPECT_EQ(texts[1]->StyleOf(6).color.rgb.red, 0);
}

TEST_F(LiveStageVeldspar, ARotatedContainerInADeviceFontLosesItsRotationWithTheSecondWording)
{
    RecordingAlerts alerts;
    CPicVeldsparText* a =
        Place(0, u"<TextFlow fontFamily=\"_sans\"><p><span>Turned</span></p></TextFlow>");
    MATRIX rotated{0, fixed1, -fixed1, 0, 1000, 2000};
    a->SetMatrix(&rotated);
    EXPECT_EQ(veldspar2classic::ChangeAllToClassic(ModelOf(&d.doc), true), 1);
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_NE(alerts.texts[0].find(u"Some transformations have been removed"), std::u16string::npos);
    CPicObj* made = frame->GetFirstChild();
    ASSERT_TRUE(made && made->IsPicText());
    EXPECT_EQ(Chars(static_cast<CPicText*>(made)), u"Turned");
    MATRIX m;
    made->GetMatrix(&m);
    EXPECT_EQ(m.b, 0);
    EXPECT_EQ(m.c, 0);
}

TEST_F(LiveStageVeldspar, ADocumentWithoutALiveStageGetsOneForItsConversion)
{
    // As the clipboard's document read for a paste: no live stage given.
    RecordingAlerts alerts;
    TimelineDocument clipboard;
    CPicObj* key = clipboard.AddLayer({1})->GetFirstChild();
    const SRECT box{0, 2000, 0, 600};
    key->AddChild(new CPicVeldsparText(&box, CString(kHello), false), CPicObj::kLast);
    ASSERT_EQ(clipboard.doc.StagePlayerManagerGiven(), nullptr);
    EXPECT_EQ(veldspar2classic::ChangeAllToClassic(ModelOf(&clipboard.doc), false), 1);
    EXPECT_NE(clipboard.doc.StagePlayerManagerGiven(), nullptr);
    ASSERT_TRUE(key->GetFirstChild() && key->GetFirstChild()->IsPicText());
    EXPECT_EQ(Chars(static_cast<CPicText*>(key->GetFirstChild())), u"Hello");
    // A document whose live stage is switched off keeps its manager and
    // converts nothing.
    SketchDocStagePlayerManager* own = manager;
    own->SetEnabled(false);
    Place(0, kHello);
    EXPECT_EQ(veldspar2classic::ChangeAllToClassic(ModelOf(&d.doc), false), 0);
    EXPECT_EQ(d.doc.StagePlayerManagerGiven(), static_cast<IStagePlayerManager*>(own));
}

TEST_F(LiveStageVeldspar, TheStagesEngineAnswersForTheTextAndUndoesItsEdits)
{
    CPicVeldsparText* a = Place(0, kWorld);
    CStagePlayer* player = static_cast<CStagePlayer*>(d.doc.GetStagePlayerManager().GetPlayer(true));
    ASSERT_NE(player, nullptr);
    // Without a preview every answer is the default.
    EXPECT_EQ(VeldsparDozade::getLength(a), -1);
    EXPECT_EQ(VeldsparDozade::getRawIndex(a, 0, 0), -1);
    EXPECT_TRUE(VeldsparDozade::containerControllerHasText(a));

    player->InitializeVeldspar(true);
    a->PrepareForPlayer(player);
    ASSERT_NE(a->getVeldsparPreviewManager(), nullptr);
    EXPECT_EQ(VeldsparDozade::getTextInFlow(a, false, false), CString(u"World\ragain"));
    EXPECT_EQ(VeldsparDozade::getLength(a), 12) << "the stage's 11, one more";
    EXPECT_EQ(VeldsparDozade::getRawIndex(a, 1, 2), 8);
    EXPECT_EQ(VeldsparDozade::getRawIndex(a, 2, 0), -1);
    int paragraph = 0, index = 0;
    VeldsparDozade::getParagraphAndIndex(a, 8, &paragraph, &index);
    EXPECT_EQ(paragraph, 1);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(VeldsparDozade::getTextAfterParagraphPosition(a, 1, 2), CString(u"ain"));
    EXPECT_EQ(VeldsparDozade::getFontString(a, 3, 8), CString(u"3,6,Arial,1,0,20;6,8,Arial,0,0,12"));
    VeldsparDozade::setSelection(a, 2, 4, false);
    EXPECT_TRUE(VeldsparDozade::isRange(a));
    EXPECT_EQ(VeldsparDozade::getStartSelection(a), 2);
    EXPECT_EQ(VeldsparDozade::getEndSelection(a), 4);
    EXPECT_TRUE(VeldsparDozade::containerControllerHasText(a));
    EXPECT_FALSE(VeldsparDozade::isEditable(a));
    EXPECT_FALSE(VeldsparDozade::isIMEComposing(a));
    const CString properties = VeldsparDozade::getTextObjectProperties({a});
    EXPECT_NE(properties.Find(u"char/fontSize\t20\n"), -1) << properties.ToUtf8();
    EXPECT_NE(properties.Find(u"par/textAlign\tcenter\n"), -1) << properties.ToUtf8();

    // A replacement is one step; undo and redo go through the stage.
    const int steps = d.UndoCount();
    VeldsparDozade::replaceWord(a, CString(u"Wide"), 0, 5);
    EXPECT_EQ(d.UndoCount(), steps + 1);
    EXPECT_EQ(VeldsparDozade::getTextInFlow(a, false, false), CString(u"Wide\ragain"));
    VeldsparDozade::deleteWord(a, 4, 1);
    EXPECT_EQ(VeldsparDozade::getTextInFlow(a, false, false), CString(u"Wideagain"));
    d.doc.Undo();
    EXPECT_EQ(VeldsparDozade::getTextInFlow(a, false, false), CString(u"Wide\ragain"));
    d.doc.Undo();
    EXPECT_EQ(VeldsparDozade::getTextInFlow(a, false, false), CString(u"World\ragain"));
    d.doc.Redo();
    EXPECT_EQ(VeldsparDozade::getTextInFlow(a, false, false), CString(u"Wide\ragain"));

    // The edited flow is what the container writes, and reads back.
    const CString markup = a->MarkupForWrite();
    EXPECT_NE(markup.Find(u">Wide</span>"), -1) << markup.ToUtf8();
    a->SetData(markup);
    EXPECT_EQ(VeldsparDozade::getTextInFlow(a, false, false), CString(u"Wide\ragain"));
    EXPECT_EQ(VeldsparDozade::getFontString(a, 0, 4), CString(u"0,4,Arial,1,0,20"));
}

// One rich text preview per player: the stage core's engine answers every
// container through the rich text type's one preview object, keeping each
// container's text apart by the atom the container names itself with.
// Handed an information object without a preview, the engine makes one and
// names it back to the player as the preview base.
TEST_F(LiveStageVeldspar, EveryContainerIsAnsweredByThePlayersOnePreview)
{
    CPicVeldsparText* a = Place(0, kHello);
    CPicVeldsparText* b = Place(3000, kWorld);
    CStagePlayer* player = static_cast<CStagePlayer*>(d.doc.GetStagePlayerManager().GetPlayer(true));
    ASSERT_NE(player, nullptr);
    player->InitializeVeldspar(true);
    a->PrepareForPlayer(player);
    b->PrepareForPlayer(player);
    StageVeldsparPreview* preview = player->VeldsparPreview();
    ASSERT_TRUE(preview->Initialized());
    EXPECT_EQ(a->GetPreview().previewObject, preview->Object()) << "the type's preview object";
    EXPECT_EQ(b->GetPreview().previewObject, preview->Object());
    EXPECT_EQ(a->getVeldsparPreviewManager(), preview);
    EXPECT_EQ(b->getVeldsparPreviewManager(), preview);
    EXPECT_EQ(VeldsparDozade::getTextInFlow(a, false, false), CString(u"Hello"));
    EXPECT_EQ(VeldsparDozade::getTextInFlow(b, false, false), CString(u"World\ragain"));
    VeldsparDozade::replaceWord(a, CString(u"Hi"), 0, 5);
    EXPECT_EQ(VeldsparDozade::getTextInFlow(a, false, false), CString(u"Hi"));
    EXPECT_EQ(VeldsparDozade::getTextInFlow(b, false, false), CString(u"World\ragain")) << "the other one's text stays";
    const CString both = VeldsparDozade::getTextObjectProperties({a, b});
    EXPECT_NE(both.Find(u"ro/hasMultiContainer\tfalse\n"), -1) << both.ToUtf8();
    EXPECT_EQ(VeldsparDozade::getTextInFlow(nullptr, false, false), CString());

    const QXAtom before = preview->Object();
    const QXAtom info = player->CreateASObject("Object", 0, nullptr);
    ASSERT_NE(info, 0);
    player->InitializeVeldspar2(info);
    const QXAtom named = player->GetProperty(info, "preview");
    EXPECT_NE(named, player->NullObjectAtom()) << "the engine made a preview for the information";
    EXPECT_EQ(preview->Object(), named) << "and named it back as the base";
    EXPECT_NE(preview->Object(), before);
    EXPECT_EQ(VeldsparDozade::getTextInFlow(a, false, false), CString(u"Hi")) << "the engine's state is the player's";
}

TEST_F(LiveStageVeldspar, AnInlineObjectThatLeavesItsContainerLeavesTheFlowAsOneStep)
{
    CPicVeldsparText* a = Place(0, u"<TextFlow><p>a<img source=\"3\"/>b</p></TextFlow>");
    const SRECT box{0, 100, 0, 100};
    auto* child = new CPicVeldsparText(&box, CString(), false);
    a->AddChild(child);
    a->SetChildID(child, 3);
    CStagePlayer* player = static_cast<CStagePlayer*>(d.doc.GetStagePlayerManager().GetPlayer(true));
    ASSERT_NE(player, nullptr);
    player->InitializeVeldspar(true);
    a->PrepareForPlayer(player);
    EXPECT_EQ(VeldsparDozade::getTextInFlow(a, false, false), CString(u"a\uFFFCb"));
    const int steps = d.UndoCount();
    d.Begin();
    a->PreRemoveChild(child);
    d.End();
    EXPECT_EQ(VeldsparDozade::getTextInFlow(a, false, false), CString(u"ab"));
    EXPECT_EQ(a->MarkupForWrite().Find(u"<img"), -1);
    EXPECT_EQ(d.UndoCount(), steps + 1);
    d.doc.Undo();
    EXPECT_EQ(VeldsparDozade::getTextInFlow(a, false, false), CString(u"a\uFFFCb"));
}

TEST_F(LiveStageVeldspar, AFolderDocumentWithLinkedContainersOpensAsClassicTexts)
{
    const std::string path = xkstest::ScratchFolder("rich-text") + "/RichText";
    {
        xksbind::HeldTestDoc written = xksbind::MakeTestDoc();
        CPicFrame* keyframe = xksbind::AddFrame(
            xksbind::AddLayer(xksbind::AddScene(xksbind::SketchDocOf(*written), u"Scene 1"), u"Layer 1", 0), 1);
        const SRECT first{0, 2000, 100, 700}, second{3000, 5000, 100, 700};
        auto* a = new CPicVeldsparText(&first, CString(kHello), false);
        auto* b = new CPicVeldsparText(&second, CString(kWorld), false);
        keyframe->AddChild(a, CPicObj::kLast);
        keyframe->AddChild(b, CPicObj::kLast);
        ASSERT_TRUE(a->SetNextConnection(b));
        ASSERT_TRUE(xksbind::WriteTestDocument(xksbind::SketchDocOf(*written), path, true));
    }
    RecordingAlerts alerts;
    xksbind::HeldTestDoc read = xksbind::MakeTestDoc();
    GiveLiveStage(*xksbind::SketchDocOf(*read));
    ASSERT_TRUE(xksbind::OpenTestDocument(*read, path, true));
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_NE(alerts.texts[0].find(u"The text has been converted to classic text."), std::u16string::npos);
    CPicObj* keyframe = read->GetFirstPage()->GetContent()->GetLayerFromIndex(0)->GetFirstChild();
    ASSERT_NE(keyframe, nullptr);
    std::vector<std::u16string> texts;
    std::vector<CPicText*> made;
    for (CPicObj* child = keyframe->GetFirstChild(); child; child = child->GetNext()) {
        EXPECT_FALSE(child->IsPicVeldsparText());
        if (child->IsPicText()) {
            made.push_back(static_cast<CPicText*>(child));
            texts.push_back(Chars(made.back()));
        }
    }
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"Hello", u"World\ragain"}));
    // Each keeps its runs, and its frame is its box less the gutter.
    ASSERT_EQ(made.size(), 2u);
    for (CPicText* text : made) {
        EXPECT_EQ(text->frameRect.xmax - text->frameRect.xmin, 2000 - 80);
        EXPECT_TRUE(text->convertedFromRichText);
    }
    EXPECT_EQ(made[0]->StyleOf(0).size, 240);
    EXPECT_EQ(made[0]->StyleOf(0).color.rgb.red, 255);
    EXPECT_EQ(made[0]->StyleOf(0).color.rgb.green, 0);
    EXPECT_EQ(made[1]->StyleOf(0).size, 400);
    EXPECT_EQ(made[1]->StyleOf(6).size, 240);
    EXPECT_EQ(made[1]->StyleOf(6).color.rgb.red, 0);
}

// ---------------------------------------------------------------------------
// Containers drawn on the stage, and flows through linked containers

// A flow of paragraphs ("|" between them) in the fixture font.
std::u16string Paragraphs(const std::u16string& text, const char16_t* size = u"12", const char16_t* colour = u"#000000")
{
    std::u16string out = u"<TextFlow fontFamily=\"DejaVu Sans\" fontSize=\"" + std::u16string(size) + u"\" color=\"" +
                         colour + u"\"><p>";
    for (char16_t c : text)
        out += c == u'|' ? std::u16string(u"</p><p>") : std::u16string(1, c);
    return out + u"</p></TextFlow>";
}

// Pixels that are not the white background, in rows [top, bottom).
long InkedRows(CBitBuffer& bits, int32_t top = 0, int32_t bottom = -1)
{
    long n = 0;
    for (int32_t y = top; y < (bottom < 0 ? bits.height() : bottom); ++y) {
        const auto* p = reinterpret_cast<const uint32_t*>(bits.Row(y));
        for (int32_t x = 0; x < bits.width(); ++x)
            n += (p[x] & 0x00FFFFFFu) != 0x00FFFFFFu;
    }
    return n;
}

class LiveStageVeldsparFonts : public LiveStageVeldspar {
protected:
    void SetUp() override
    {
        if (!fonts.Complete())
            GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
        LiveStageVeldspar::SetUp();
    }
    CPicVeldsparText* PlaceBox(const SRECT& box, const std::u16string& markup)
    {
        auto* text = new CPicVeldsparText(&box, CString(markup), false);
        frame->AddChild(text, CPicObj::kLast);
        return text;
    }
    CStagePlayer* ReadyPlayer()
    {
        auto* player = static_cast<CStagePlayer*>(d.doc.GetStagePlayerManager().GetPlayer(true));
        if (player)
            player->InitializeVeldspar(true);
        return player;
    }

    fonttest::ManagedFonts fonts;
};

TEST_F(LiveStageVeldsparFonts, ContainersDrawOnTheStageAsTheClassicTextsTheyConvertTo)
{
    // A flow of two lines through two linked containers, each box tall
    // enough for one line: the second line is drawn in the second box.
    CPicVeldsparText* a = PlaceBox(SRECT{1000, 5000, 1000, 1600}, Paragraphs(u"Kesto|154", u"20", u"#0000FF"));
    CPicVeldsparText* b = PlaceBox(SRECT{1000, 5000, 2000, 2600}, u"<TextFlow/>");
    ASSERT_TRUE(a->SetNextConnection(b));
    CStagePlayer* player = ReadyPlayer();
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->IsMovieLoaded());

    SRGB white;
    white.all = 0xFFFFFFFFu;
    const SRECT twips{0, 5500, 0, 3000};
    std::map<int, CBitBuffer> staged;
    for (int scale : {1, 2}) {
        const int32_t w = 275 * scale, h = 150 * scale;
        ASSERT_TRUE(staged[scale].CreateBits(w, h));
        const SRECT bitmapTwips{0, w * 20, 0, h * 20};
        MATRIX onStage;
        MatrixMap(&twips, &bitmapTwips, &onStage);
        player->DrawPage(d.content, &onStage, &staged[scale], white, 0, false);
        // Each box shows its line: rows 50-80 and 100-130 at 100 percent.
        EXPECT_GT(InkedRows(staged[scale], 50 * scale, 80 * scale), 50 * scale * scale) << scale;
        EXPECT_GT(InkedRows(staged[scale], 100 * scale, 130 * scale), 50 * scale * scale) << scale;
    }
    ASSERT_NE(a->StageText(), nullptr);
    ASSERT_NE(b->StageText(), nullptr);
    EXPECT_EQ(Chars(a->StageText()), u"Kesto");
    EXPECT_EQ(Chars(b->StageText()), u"154");

    EXPECT_EQ(veldspar2classic::ChangeAllToClassic(ModelOf(&d.doc), false), 2);
    std::vector<CPicText*> texts;
    for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
        if (child->IsPicText())
            texts.push_back(static_cast<CPicText*>(child));
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(Chars(texts[0]), u"Kesto");
    EXPECT_EQ(Chars(texts[1]), u"154");
    // Each text's frame starts at its box's corner, inside the gutter.
    EXPECT_EQ(texts[0]->matrix.tx + texts[0]->frameRect.xmin, 1040);
    EXPECT_EQ(texts[0]->matrix.ty + texts[0]->frameRect.ymin, 1040);
    EXPECT_EQ(texts[1]->matrix.ty + texts[1]->frameRect.ymin, 2040);

    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        const int32_t w = 275 * scale, h = 150 * scale;
        CBitBuffer rendered;
        ASSERT_TRUE(rendered.CreateBits(w, h));
        const SRECT pixels{0, w, 0, h};
        MATRIX toPixels;
        MatrixMap(&twips, &pixels, &toPixels);
        livestagetest::DrawByRenderer(d.content, toPixels, rendered, white);
        EXPECT_GT(InkedRows(rendered), 100 * scale * scale);
        // The bound of classic text on the stage against the renderer.
        EXPECT_LE(livestagetest::Outliers(staged[scale], rendered), scale == 1 ? 0.0125 : 0.01);
    }
}

TEST_F(LiveStageVeldsparFonts, AnEditOfTheFlowIsWhatTheStageShowsNextAndUndoTakesItBack)
{
    CPicVeldsparText* a = PlaceBox(SRECT{1000, 5000, 1000, 1600}, Paragraphs(u"Kesto|154", u"20"));
    CPicVeldsparText* b = PlaceBox(SRECT{1000, 5000, 2000, 2600}, u"<TextFlow/>");
    ASSERT_TRUE(a->SetNextConnection(b));
    CStagePlayer* player = ReadyPlayer();
    ASSERT_NE(player, nullptr);
    SRGB white;
    white.all = 0xFFFFFFFFu;
    CBitBuffer bits;
    ASSERT_TRUE(bits.CreateBits(275, 150));
    const SRECT twips{0, 5500, 0, 3000}, pixels{0, 275 * 20, 0, 150 * 20};
    MATRIX onStage;
    MatrixMap(&twips, &pixels, &onStage);
    auto draw = [&] {
        player->DrawPage(d.content, &onStage, &bits, white, 0, false);
        return std::pair<long, long>{InkedRows(bits, 50, 80), InkedRows(bits, 100, 130)};
    };
    const auto before = draw();
    ASSERT_TRUE(a->StageText() && b->StageText());
    EXPECT_EQ(Chars(b->StageText()), u"154");

    // The first line made longer: the first box shows more ink, the second
    // the same line.
    VeldsparDozade::replaceWord(a, CString(u"Kesto Pro"), 0, 5);
    const auto edited = draw();
    EXPECT_EQ(Chars(a->StageText()), u"Kesto Pro");
    EXPECT_EQ(Chars(b->StageText()), u"154");
    EXPECT_GT(edited.first, before.first + 50);
    EXPECT_EQ(edited.second, before.second);

    // The stage took the edited markup back when the containers left it;
    // its undo still takes the edit back.
    d.doc.Undo();
    EXPECT_EQ(draw(), before);
    EXPECT_EQ(Chars(a->StageText()), u"Kesto");
}

// How a flow runs through a chain: the containers' own markups ("|"
// between paragraphs, empty for none), their box heights (600 twips hold
// one line of the fixture font, 900 two, 60 none) and what each shows
// ("-": nothing, the stage describes no text for it).
struct FlowCase {
    const char* name;
    std::vector<std::u16string> own;
    std::vector<int32_t> heights;
    bool cycle;
    std::vector<std::u16string> shown;
};

TEST_F(LiveStageVeldsparFonts, AFlowRunsOnThroughItsChainInChainOrder)
{
    const FlowCase cases[] = {
        {"a line a box", {u"A|B|C", u"", u""}, {600, 600, 600}, false, {u"A", u"B", u"C"}},
        {"the last box keeps the rest", {u"A|B|C|D", u""}, {600, 600}, false, {u"A", u"B\rC\rD"}},
        {"a taller box holds more", {u"A|B|C", u""}, {900, 600}, false, {u"A\rB", u"C"}},
        {"what runs on comes before the next one's own", {u"A|B", u"Z"}, {600, 600}, false, {u"A", u"B\rZ"}},
        {"what fits stays", {u"A", u"Z"}, {600, 600}, false, {u"A", u"Z"}},
        {"a box too low for a line passes all on", {u"A|B", u""}, {60, 600}, false, {u"", u"A\rB"}},
        {"nothing flows into an empty one", {u"A", u"", u""}, {600, 600, 600}, false, {u"A", u"-", u"-"}},
        // Linked both ways: the walk ends where it began; the text is kept.
        {"a cycle ends the chain", {u"A|B|C", u""}, {600, 600}, true, {u"A\rB\rC", u"-"}},
    };
    CStagePlayer* player = ReadyPlayer();
    ASSERT_NE(player, nullptr);
    int32_t x = 0;
    for (const FlowCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CPicVeldsparText*> chain;
        for (std::size_t i = 0; i < c.own.size(); ++i) {
            x += 3000;
            chain.push_back(PlaceBox(SRECT{x, x + 2000, 0, c.heights[i]},
                                     c.own[i].empty() ? u"<TextFlow/>" : Paragraphs(c.own[i])));
            chain.back()->PrepareForPlayer(player);
            if (i > 0) {
                ASSERT_TRUE(chain[i - 1]->SetNextConnection(chain[i]));
            }
        }
        if (c.cycle) {
            ASSERT_TRUE(chain.back()->SetNextConnection(chain.front()));
        }
        const veldspar2classic::ChainLayout layout = veldspar2classic::LayOutChain(chain.front());
        ASSERT_EQ(layout.chain.size(), chain.size());
        std::map<CPicVeldsparText*, std::u16string> shown;
        for (std::size_t i = 0; i < layout.chain.size(); ++i)
            shown[layout.chain[i]] = layout.texts[i] ? Chars(layout.texts[i].get()) : u"-";
        std::vector<std::u16string> got;
        for (CPicVeldsparText* container : chain)
            got.push_back(shown[container]);
        EXPECT_EQ(got, c.shown);
    }

    // A paragraph wrapped in its box goes on in the next one where its
    // line breaks: no paragraph end is added and nothing is lost.
    const std::u16string words = u"aaa bbb ccc ddd eee fff ggg hhh";
    CPicVeldsparText* first = PlaceBox(SRECT{0, 1400, 3000, 3600}, Paragraphs(words));
    CPicVeldsparText* next = PlaceBox(SRECT{0, 1400, 4000, 5200}, u"<TextFlow/>");
    ASSERT_TRUE(first->SetNextConnection(next));
    first->PrepareForPlayer(player);
    next->PrepareForPlayer(player);
    const veldspar2classic::ChainLayout layout = veldspar2classic::LayOutChain(next);
    ASSERT_EQ(layout.chain.size(), 2u);
    ASSERT_TRUE(layout.texts[0] && layout.texts[1]);
    const std::u16string head = Chars(layout.texts[0].get()), tail = Chars(layout.texts[1].get());
    EXPECT_FALSE(head.empty());
    EXPECT_FALSE(tail.empty());
    EXPECT_EQ(head + tail, words);
}

TEST_F(LiveStageVeldspar, RichTextDisplayObjectsComeFromTheirOwnPoolsAndGoBack)
{
    CPicVeldsparText* a = Place(0, kHello);
    CPicVeldsparText* b = Place(3000, kWorld);
    auto* player = static_cast<CStagePlayer*>(d.doc.GetStagePlayerManager().GetPlayer(true));
    ASSERT_NE(player, nullptr);
    auto& memory = dynamic_cast<DocumentStageMemory&>(player->GetMemoryManager());
    StageDisplayObject* plain = memory.CreateStageDisplayVeldsparText(a, false);
    StageDisplayObject* selectable = memory.CreateStageDisplayVeldsparText(a, true);
    ASSERT_TRUE(plain && selectable);
    EXPECT_NE(plain, selectable);
    plain->Destroy();
    selectable->Destroy();
    EXPECT_EQ(memory.PoolSize(kPoolRichTexts), 1u);
    EXPECT_EQ(memory.PoolSize(kPoolSelectableRichTexts), 1u);
    // Taken again for another container: the same proxies, from their pools.
    EXPECT_EQ(memory.CreateStageDisplayVeldsparText(b, true), selectable);
    EXPECT_EQ(memory.PoolSize(kPoolSelectableRichTexts), 0u);
    EXPECT_EQ(memory.PoolSize(kPoolRichTexts), 1u);
    EXPECT_EQ(memory.CreateStageDisplayVeldsparText(b, false), plain);
}


// The length is the stage's plus one for the flow's end, except for a flow
// of at most one character, whose length is the stage's own.
TEST_F(LiveStageVeldspar, TheLengthCountsTheEndOnlyAboveOneCharacter)
{
    const struct
    {
        const char16_t* markup;
        int length;
    } cases[] = {
        {u"<TextFlow><p><span>a</span></p></TextFlow>", 1},
        {u"<TextFlow><p><span>ab</span></p></TextFlow>", 3},
        {u"<TextFlow><p><span>abcd</span></p></TextFlow>", 5},
    };
    std::vector<CPicVeldsparText*> texts;
    int32_t x = 0;
    for (const auto& c : cases) {
        texts.push_back(Place(x, c.markup));
        x += 3000;
    }
    CStagePlayer* player = static_cast<CStagePlayer*>(d.doc.GetStagePlayerManager().GetPlayer(true));
    ASSERT_NE(player, nullptr);
    player->InitializeVeldspar(true);
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        texts[i]->PrepareForPlayer(player);
        EXPECT_EQ(VeldsparDozade::getLength(texts[i]), cases[i].length);
    }
}

// A container whose preview is shut down is let go by the stage's engine:
// what it kept of it (the edited flow, the selection) is gone, so its old
// host object is read from the markup again and holds no edit; the
// container prepared again starts from its markup.
TEST_F(LiveStageVeldspar, AContainerLetGoByItsPreviewLeavesNothingInTheEngine)
{
    CPicVeldsparText* a = Place(0, kWorld);
    CPicVeldsparText* b = Place(3000, kHello);
    CStagePlayer* player = static_cast<CStagePlayer*>(d.doc.GetStagePlayerManager().GetPlayer(true));
    ASSERT_NE(player, nullptr);
    player->InitializeVeldspar(true);
    a->PrepareForPlayer(player);
    b->PrepareForPlayer(player);
    VeldsparDozade::replaceWord(a, CString(u"Wide"), 0, 5);
    VeldsparDozade::replaceWord(b, CString(u"Hi"), 0, 5);
    VeldsparDozade::setSelection(a, 2, 4, false);
    ASSERT_EQ(VeldsparDozade::getTextInFlow(a, false, false), CString(u"Wide\ragain"));
    const std::int64_t preview = a->GetPreview().previewObject;
    const std::int64_t gone = a->GetPreview().hostObject;
    ASSERT_NE(gone, 0);
    auto ask = [&](const char* method, std::int64_t host) {
        std::int64_t args[2] = {preview, host};
        return player->InvokeMethod(preview, method, 1, args);
    };

    a->ShutdownPreview();
    EXPECT_FALSE(StagePreview::IsObject(player, ask("getDataFromAS", gone))) << "no edit kept";
    EXPECT_EQ(player->AtomToString(ask("getTextInFlow", gone)), CString(u"World\ragain"));
    EXPECT_EQ(player->AtomToInt(ask("getStartSelection", gone)), 0);
    EXPECT_EQ(VeldsparDozade::getTextInFlow(b, false, false), CString(u"Hi")) << "the other one keeps its edit";

    a->PrepareForPlayer(player);
    EXPECT_NE(a->GetPreview().hostObject, gone);
    EXPECT_EQ(VeldsparDozade::getTextInFlow(a, false, false), CString(u"World\ragain"));
    EXPECT_EQ(VeldsparDozade::getStartSelection(a), 0);
    EXPECT_FALSE(VeldsparDozade::isRange(a));

    // The stage's undo keeps the other container's edit; the one let go has
    // none left to put back.
    d.doc.Undo();
    EXPECT_EQ(VeldsparDozade::getTextInFlow(b, false, false), CString(u"Hello"));
    d.doc.Undo();
    EXPECT_EQ(VeldsparDozade::getTextInFlow(a, false, false), CString(u"World\ragain"));
    EXPECT_EQ(player->AtomToString(ask("getTextInFlow", gone)), CString(u"World\ragain"));
}

// A new container has no markup: the stage holds an empty flow, which takes
// text; damaged markup still answers nothing.
TEST_F(LiveStageVeldspar, ANewContainerWithoutMarkupTakesText)
{
    CPicVeldsparText* fresh = Place(0, u"");
    CPicVeldsparText* damaged = Place(3000, u"<flow>not a text flow</flow>");
    CStagePlayer* player = static_cast<CStagePlayer*>(d.doc.GetStagePlayerManager().GetPlayer(true));
    ASSERT_NE(player, nullptr);
    player->InitializeVeldspar(true);
    fresh->PrepareForPlayer(player);
    damaged->PrepareForPlayer(player);
    EXPECT_EQ(VeldsparDozade::getLength(fresh), 0);
    EXPECT_EQ(VeldsparDozade::getStartSelection(fresh), 0);
    EXPECT_TRUE(fresh->Empty());
    EXPECT_EQ(VeldsparDozade::getLength(damaged), -1);

    const int steps = d.UndoCount();
    fresh->InsertChars(CString(u"ab"));
    EXPECT_EQ(VeldsparDozade::getTextInFlow(fresh, false, false), CString(u"ab"));
    EXPECT_EQ(VeldsparDozade::getEndSelection(fresh), 2);
    EXPECT_EQ(d.UndoCount(), steps + 1);
    const CString markup = fresh->MarkupForWrite();
    EXPECT_NE(markup.Find(u">ab</span>"), -1) << markup.ToUtf8();
    d.doc.Undo();
    EXPECT_EQ(VeldsparDozade::getTextInFlow(fresh, false, false), CString());
    EXPECT_EQ(VeldsparDozade::getLength(fresh), 0);
}

// Every property set on a container's empty flow is the style of the text
// typed into it next, not only the first one set.
TEST_F(LiveStageVeldspar, AnEmptyFlowKeepsEveryPropertySetOnItForTheTextTypedNext)
{
    CPicVeldsparText* fresh = Place(0, u"");
    CStagePlayer* player = static_cast<CStagePlayer*>(d.doc.GetStagePlayerManager().GetPlayer(true));
    ASSERT_NE(player, nullptr);
    player->InitializeVeldspar(true);
    fresh->PrepareForPlayer(player);
    const std::pair<const char16_t*, const char16_t*> set[] = {
        {u"char/color", u"0xff0000"}, {u"char/fontSize", u"18"}, {u"char/fontWeight", u"bold"}};
    for (const auto& [name, value] : set)
        fresh->SetTextPropertyValue(CString(name), CString(value));
    fresh->InsertChars(CString(u"ab"));
    const CString markup = fresh->MarkupForWrite();
    for (const char16_t* attribute : {u"color=\"#FF0000\"", u"fontSize=\"18\"", u"leafCode1=\"1\""})
        EXPECT_NE(markup.Find(attribute), -1) << markup.ToUtf8();
}

// The properties of the rich sections other than the font, size, weight,
// slant, colour and alignment: each set through the container reaches the
// stage as one step, is reported back, is kept in the markup the container
// writes and is what a container made from that markup reports; undo takes
// it back.
TEST_F(LiveStageVeldspar, EveryRichPropertyGoesThroughTheStageIntoTheMarkupAndBack)
{
    CPicVeldsparText* a = Place(0, kWorld);
    CStagePlayer* player = static_cast<CStagePlayer*>(d.doc.GetStagePlayerManager().GetPlayer(true));
    ASSERT_NE(player, nullptr);
    player->InitializeVeldspar(true);
    a->PrepareForPlayer(player);
    struct Case {
        const char16_t* name;
        const char16_t* value;
        const char16_t* line;       // what the stage reports after
        const char16_t* attribute;  // what the markup holds
    };
    const Case cases[] = {
        {u"char/lineHeight", u"150%", u"char/lineHeight\t150%\n", u"lineHeight=\"150%\""},
        {u"char/trackingRight", u"5%", u"char/trackingRight\t5%\n", u"trackingRight=\"5%\""},
        {u"char/textAlpha", u"0.5", u"char/textAlpha\t0.5\n", u"textAlpha=\"0.5\""},
        {u"char/textDecoration", u"underline", u"char/textDecoration\tunderline\n", u"leafCode4=\"1\""},
        {u"char/baselineShift", u"superscript", u"char/baselineShift\tsuperscript\n", u"baselineShiftCode=\"1\""},
        {u"par/paragraphSpaceBefore", u"6", u"par/paragraphSpaceBefore\t6\n", u"paragraphSpaceBefore=\"6\""},
        {u"par/textAlignLast", u"end", u"par/textAlignLast\tend\n", u"paragraphCode4=\"1\""},
        {u"cont/paddingLeft", u"4", u"cont/paddingLeft\t4\n", u"paddingLeft=\"4\""},
        {u"cont/columnCount", u"2", u"cont/columnCount\t2\n", u"flowCode8=\"2\""},
        {u"flow/blockProgression", u"rl", u"flow/blockProgression\trl\n", u"flowCode11=\"0\""},
        {u"sc/editPolicy", u"readOnly", u"sc/editPolicy\treadOnly\n", u"objectEditPolicy=\"readOnly\""},
    };
    VeldsparDozade::setSelection(a, 0, 5, false);
    for (const Case& c : cases) {
        // One step, as the Properties panel makes it.
        const int steps = d.UndoCount();
        TransactionBlock block(a->OwnerPage());
        block.BeginTransaction(0x100, TransactionDescriptor(CPicVeldsparText::kTransactionDescriptor));
        a->SetTextPropertyValue(CString(c.name), CString(c.value));
        a->UpdateDataFromAS();
        block.EndTransaction();
        EXPECT_EQ(d.UndoCount(), steps + 1) << CString(c.name).ToUtf8();
        const CString properties = VeldsparDozade::getTextObjectProperties({a});
        EXPECT_NE(properties.Find(c.line), -1) << properties.ToUtf8();
        EXPECT_NE(a->MarkupForWrite().Find(c.attribute), -1) << a->MarkupForWrite().ToUtf8();
    }
    // The Text menu reads an opacity with the colour.
    EXPECT_NE(VeldsparDozade::getTextObjectProperties({a}).Find(u"char/color\t#000000\n"), -1);

    CPicVeldsparText* b = Place(3000, a->MarkupForWrite().Str().c_str());
    b->PrepareForPlayer(player);
    VeldsparDozade::setSelection(b, 0, 5, false);
    const CString again = VeldsparDozade::getTextObjectProperties({b});
    for (const Case& c : cases)
        EXPECT_NE(again.Find(c.line), -1) << again.ToUtf8();

    // The paddings take their room from the box the stage lays the text
    // out in.
    EXPECT_NE(VeldsparDozade::getVeldsparToClassicObjectProperties(b).Find(u"<DOMStaticText left=\"4\""), -1)
        << VeldsparDozade::getVeldsparToClassicObjectProperties(b).ToUtf8();
    // The characters are laid out in their colour at their opacity.
    EXPECT_NE(VeldsparDozade::getVeldsparToClassicObjectProperties(b).Find(u"fillAlpha=\"0.5\""), -1);
    b->stageLayOut();
    ASSERT_TRUE(b->StageText());
    EXPECT_EQ(b->StageText()->StyleOf(0).color.rgb.alpha, 127);
    EXPECT_EQ(b->StageText()->StyleOf(6).color.rgb.alpha, 255) << "\"again\" keeps its own";

    d.doc.Undo();
    EXPECT_NE(VeldsparDozade::getTextObjectProperties({a}).Find(u"sc/editPolicy\treadSelect\n"), -1);
    EXPECT_EQ(a->MarkupForWrite().Find(u"objectEditPolicy"), -1) << a->MarkupForWrite().ToUtf8();
}

// The selection of an edited container shows in whichever container of its
// chain the flow places it: "A|B" in a box of one line flows on into the
// next one, which shows "B" before its own "Z"; nothing flows on into an
// empty third, whose caret its own box shows.
TEST_F(LiveStageVeldsparFonts, TheSelectionShowsWhereTheFlowPlacesItInTheChain)
{
    CPicVeldsparText* a = PlaceBox(SRECT{0, 2000, 0, 600}, Paragraphs(u"A|B"));
    CPicVeldsparText* b = PlaceBox(SRECT{3000, 5000, 0, 900}, Paragraphs(u"Z"));
    CPicVeldsparText* third = PlaceBox(SRECT{9000, 11000, 0, 600}, u"<TextFlow/>");
    ASSERT_TRUE(a->SetNextConnection(b));
    ASSERT_TRUE(b->SetNextConnection(third));
    CStagePlayer* player = ReadyPlayer();
    ASSERT_NE(player, nullptr);
    a->PrepareForPlayer(player);
    b->PrepareForPlayer(player);
    third->PrepareForPlayer(player);
    a->stageLayOut();
    EXPECT_EQ(third->StageText(), nullptr) << "nothing flows into the empty third";
    ASSERT_TRUE(a->StageText() && b->StageText());
    ASSERT_EQ(Chars(a->StageText()), u"A");
    ASSERT_EQ(Chars(b->StageText()), u"B\rZ");
    struct Case {
        CPicVeldsparText* edited;
        int from, to;
        std::vector<std::tuple<CPicVeldsparText*, int, int>> shown;
    };
    const Case cases[] = {
        {a, 0, 0, {{a, 0, 0}}},
        {a, 1, 1, {{a, 1, 1}}},          // after "A", in the first box
        {a, 2, 2, {{b, 0, 0}}},          // before "B", which flowed on
        {a, 3, 3, {{b, 1, 1}}},          // the end of the first's own text
        {a, 0, 3, {{a, 0, 1}, {b, 0, 1}}},
        {a, 3, 0, {{a, 0, 1}, {b, 0, 1}}},
        {b, 0, 0, {{b, 2, 2}}},          // the second's own text starts after "B"
        {b, 0, 1, {{b, 2, 3}}},
        {b, 1, 1, {{b, 3, 3}}},          // the end of the flow
        {third, 0, 0, {}},               // its own empty box shows the caret
    };
    for (const Case& c : cases) {
        VeldsparDozade::setSelection(c.edited, c.from, c.to, false);
        std::vector<std::tuple<CPicVeldsparText*, int, int>> got;
        for (const veldspar2classic::ShownSelection& shown : veldspar2classic::SelectionInChain(c.edited)) {
            got.emplace_back(shown.container, shown.from, shown.to);
            EXPECT_EQ(shown.text, shown.container->StageText());
        }
        EXPECT_EQ(got, c.shown) << (c.edited == a ? "a " : c.edited == b ? "b " : "third ") << c.from << "-" << c.to;
    }
    // The Properties panel hears that the text flows through more than one
    // container, for either of them, and for a container alone that it
    // does not.
    for (CPicVeldsparText* linked : {a, b})
        EXPECT_NE(VeldsparDozade::getTextObjectProperties({linked}).Find(u"ro/hasMultiContainer\ttrue\n"), -1);
    CPicVeldsparText* alone = PlaceBox(SRECT{6000, 8000, 0, 600}, Paragraphs(u"Q"));
    alone->PrepareForPlayer(player);
    EXPECT_NE(VeldsparDozade::getTextObjectProperties({alone}).Find(u"ro/hasMultiContainer\tfalse\n"), -1);
    EXPECT_NE(VeldsparDozade::getTextObjectProperties({alone, a}).Find(u"ro/hasMultiContainer\ttrue\n"), -1);

    // The caret's text is placed where the stage places its container.
    VeldsparDozade::setSelection(a, 2, 2, false);
    CPicText* caret = veldspar2classic::CaretTextInChain(a);
    ASSERT_EQ(caret, b->StageText());
    MATRIX placed;
    b->GetMatrix(&placed);
    EXPECT_EQ(caret->matrix.tx, placed.tx + 40);
    int start = -1, end = -1;
    caret->GetSelection(&start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0);
    VeldsparDozade::setSelection(a, 0, 2, false);
    EXPECT_EQ(veldspar2classic::CaretTextInChain(a), nullptr);
}

} // namespace

// What the classic layout cannot keep the stage still draws: an underline
// and a strike-through add a line of ink below the baseline and through
// the characters, a baseline shift raises them, and the box's vertical
// alignment and first baseline move the lines down in it; each set and put
// back as one step, as the Properties panel does, and drawn at once.
TEST_F(LiveStageVeldsparFonts, DecorationsShiftsAndTheBoxsAlignmentShowOnTheStage)
{
    // A 200 × 100 px box at (50, 50) holding "Kesto" at 20 px.
    CPicVeldsparText* a = PlaceBox(SRECT{1000, 5000, 1000, 3000}, Paragraphs(u"Kesto", u"20"));
    CStagePlayer* player = ReadyPlayer();
    ASSERT_NE(player, nullptr);
    SRGB white;
    white.all = 0xFFFFFFFFu;
    CBitBuffer bits;
    ASSERT_TRUE(bits.CreateBits(275, 200));
    const SRECT twips{0, 5500, 0, 4000}, pixels{0, 275 * 20, 0, 200 * 20};
    MATRIX onStage;
    MatrixMap(&twips, &pixels, &onStage);
    // The inked rows: the first, the last, and the ink in all; the dark
    // pixels (the characters, which nothing covers).
    struct Ink {
        int32_t top = -1, bottom = -1;
        long count = 0, dark = 0;
    };
    auto draw = [&] {
        player->DrawPage(d.content, &onStage, &bits, white, 0, false);
        Ink ink;
        for (int32_t y = 0; y < bits.height(); ++y)
            if (const long n = InkedRows(bits, y, y + 1)) {
                ink.top = ink.top < 0 ? y : ink.top;
                ink.bottom = y;
                ink.count += n;
                const auto* p = reinterpret_cast<const uint8_t*>(bits.Row(y));
                for (int32_t x = 0; x < bits.width(); ++x)
                    ink.dark += p[x * 4] < 100 && p[x * 4 + 1] < 100 && p[x * 4 + 2] < 100;
            }
        return ink;
    };
    auto set = [&](const char16_t* name, const char16_t* value) {
        VeldsparDozade::setSelection(a, 0, 5, false);
        const int steps = d.UndoCount();
        TransactionBlock block(a->OwnerPage());
        block.BeginTransaction(0x100, TransactionDescriptor(CPicVeldsparText::kTransactionDescriptor));
        a->SetTextPropertyValue(CString(name), CString(value));
        a->UpdateDataFromAS();
        block.EndTransaction();
        EXPECT_EQ(d.UndoCount(), steps + 1);
    };
    const Ink plain = draw();
    ASSERT_GT(plain.count, 100);
    ASSERT_GT(plain.dark, 50);
    ASSERT_GE(plain.top, 50);
    ASSERT_LT(plain.bottom, 80);

    struct Case {
        const char16_t* name;
        const char16_t* value;
        const char16_t* initial;
        int topMoves, bottomMoves;  // the least (negative: up) move of each edge, in pixels
        long moreInk;               // the least extra ink
    };
    const Case cases[] = {
        // Under the baseline (the text has no descenders): the ink reaches
        // further down.
        {u"char/textDecoration", u"underline", u"none", 0, 1, 40},
        {u"char/lineThrough", u"true", u"false", 0, 0, 40},
        // The highlight fills the line's height behind the characters.
        {u"char/backgroundColor", u"#FFFF00", u"transparent", -1, 1, 500},
        {u"char/baselineShift", u"6", u"0", -5, -5, -20},
        {u"cont/verticalAlign", u"bottom", u"top", 50, 50, -20},
        {u"cont/verticalAlign", u"middle", u"top", 25, 25, -20},
        {u"cont/firstBaselineOffset", u"60", u"auto", 30, 30, -20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.name).ToUtf8() + " " + CString(c.value).ToUtf8());
        set(c.name, c.value);
        const Ink changed = draw();
        if (c.topMoves < 0)
            EXPECT_LE(changed.top, plain.top + c.topMoves);
        else if (c.topMoves > 0)
            EXPECT_GE(changed.top, plain.top + c.topMoves);
        else
            EXPECT_EQ(changed.top, plain.top);
        if (c.bottomMoves < 0)
            EXPECT_LE(changed.bottom, plain.bottom + c.bottomMoves);
        else
            EXPECT_GE(changed.bottom, plain.bottom + c.bottomMoves);
        EXPECT_GE(changed.count, plain.count + c.moreInk);
        EXPECT_GE(changed.dark, plain.dark * 8 / 10);
        // Within the box.
        EXPECT_LT(changed.bottom, 151);
        set(c.name, c.initial);
        const Ink back = draw();
        EXPECT_EQ(back.top, plain.top);
        EXPECT_EQ(back.bottom, plain.bottom);
        EXPECT_EQ(back.count, plain.count);
    }

    // A conversion places the lines where the stage shows them, without
    // what classic text cannot keep.
    set(u"cont/verticalAlign", u"bottom");
    set(u"char/textDecoration", u"underline");
    draw();
    ASSERT_NE(a->StageText(), nullptr);
    const int32_t shownTop = a->StageText()->frameRect.ymin;
    EXPECT_GT(shownTop, 1000) << "the lines stand at the bottom of the box";
    EXPECT_LE(a->StageText()->visibleBounds.ymin, 0) << "an edited container shows its box where it is";
    EXPECT_NE(a->StageText()->StyleOf(0).decoration, 0);
    EXPECT_EQ(veldspar2classic::ChangeAllToClassic(ModelOf(&d.doc), false), 1);
    CPicText* converted = nullptr;
    for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
        if (child->IsPicText())
            converted = static_cast<CPicText*>(child);
    ASSERT_NE(converted, nullptr);
    EXPECT_EQ(converted->frameRect.ymin, shownTop);
    EXPECT_EQ(converted->StyleOf(0).decoration, 0);
}

// The space after a paragraph and before the next one set their lines apart
// on the stage; the first paragraph's space before and the last one's
// space after move nothing.
TEST_F(LiveStageVeldsparFonts, SpaceBetweenParagraphsSetsTheirLinesApartOnTheStage)
{
    struct Case {
        const char16_t* name;
        int at;          // a character of the paragraph it is set on
        int leastMove;   // of the second line, in pixels
        int mostMove;
    };
    const Case cases[] = {
        {u"par/paragraphSpaceAfter", 0, 18, 22},
        {u"par/paragraphSpaceBefore", 4, 18, 22},
        {u"par/paragraphSpaceBefore", 0, 0, 0},
        {u"par/paragraphSpaceAfter", 4, 0, 0},
    };
    SRGB white;
    white.all = 0xFFFFFFFFu;
    CBitBuffer bits;
    ASSERT_TRUE(bits.CreateBits(275, 200));
    const SRECT twips{0, 5500, 0, 4000}, pixels{0, 275 * 20, 0, 200 * 20};
    MATRIX onStage;
    MatrixMap(&twips, &pixels, &onStage);
    CStagePlayer* player = nullptr;
    // The last inked row: the bottom of the second line.
    auto bottom = [&] {
        player->DrawPage(d.content, &onStage, &bits, white, 0, false);
        for (int32_t y = bits.height() - 1; y >= 0; --y)
            if (InkedRows(bits, y, y + 1))
                return y;
        return -1;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.name).ToUtf8() + " at " + std::to_string(c.at));
        // Each case its own container, the ones before it moved off the
        // drawn area.
        for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext()) {
            MATRIX away;
            MatrixIdentity(&away);
            away.tx = 20000;
            child->SetMatrix(&away);
        }
        CPicVeldsparText* a = PlaceBox(SRECT{1000, 5000, 1000, 3800}, Paragraphs(u"Ke|sto", u"20"));
        player = ReadyPlayer();
        ASSERT_NE(player, nullptr);
        const int32_t before = bottom();
        ASSERT_GT(before, 80) << "two lines";
        VeldsparDozade::setSelection(a, c.at, c.at, false);
        TransactionBlock block(a->OwnerPage());
        block.BeginTransaction(0x100, TransactionDescriptor(CPicVeldsparText::kTransactionDescriptor));
        a->SetTextPropertyValue(CString(c.name), CString(u"20"));
        a->UpdateDataFromAS();
        block.EndTransaction();
        const int32_t after = bottom();
        EXPECT_GE(after - before, c.leastMove);
        EXPECT_LE(after - before, c.mostMove);
    }

    // Justified in its box (50 to 190 px, less the gutter), the last line
    // reaches the bottom, the first stays at the top.
    for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext()) {
        MATRIX away;
        MatrixIdentity(&away);
        away.tx = 20000;
        child->SetMatrix(&away);
    }
    CPicVeldsparText* a = PlaceBox(SRECT{1000, 5000, 1000, 3800}, Paragraphs(u"Ke|sto", u"20"));
    player = ReadyPlayer();
    ASSERT_NE(player, nullptr);
    auto top = [&] {
        for (int32_t y = 0; y < bits.height(); ++y)
            if (InkedRows(bits, y, y + 1))
                return y;
        return -1;
    };
    const int32_t before = bottom(), first = top();
    TransactionBlock block(a->OwnerPage());
    block.BeginTransaction(0x100, TransactionDescriptor(CPicVeldsparText::kTransactionDescriptor));
    a->SetTextPropertyValue(CString(u"cont/verticalAlign"), CString(u"justify"));
    a->UpdateDataFromAS();
    block.EndTransaction();
    const int32_t after = bottom();
    EXPECT_GT(after, before + 60);
    EXPECT_GE(after, 180);
    EXPECT_LE(after, 190);
    EXPECT_EQ(top(), first);
}

// A container moved by a fraction of a pixel after it was first drawn: the
// stage builds its glyphs again on the device's quarter pixels where the
// renderer puts them, at 100 and 200 percent.
TEST_F(LiveStageVeldsparFonts, AContainerMovedByAFractionDrawsOnTheStageAsTheRendererDrawsIt)
{
    CPicVeldsparText* a = PlaceBox(SRECT{1000, 5000, 1000, 2200}, Paragraphs(u"Kesto 150|wrv", u"16"));
    CStagePlayer* player = ReadyPlayer();
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->IsMovieLoaded());
    SRGB white;
    white.all = 0xFFFFFFFFu;
    const SRECT twips{0, 5500, 0, 3000};
    auto onStage = [&](int scale, CBitBuffer& bits) {
        const int32_t w = 275 * scale, h = 150 * scale;
        const SRECT bitmapTwips{0, w * 20, 0, h * 20};
        MATRIX m;
        MatrixMap(&twips, &bitmapTwips, &m);
        if (!bits.CreateBits(w, h))
            return false;
        player->DrawPage(d.content, &m, &bits, white, 0, false);
        return true;
    };
    for (int scale : {1, 2}) {
        CBitBuffer first;
        ASSERT_TRUE(onStage(scale, first));
        EXPECT_GT(InkedRows(first), 100 * scale * scale) << "drawn where it stands first";
    }
    const struct {
        int32_t dx, dy;
    } moves[] = {{7, 13}, {11, 4}, {3, 17}};
    for (const auto& move : moves) {
        SCOPED_TRACE(std::to_string(move.dx) + "," + std::to_string(move.dy));
        MATRIX m;
        MatrixIdentity(&m);
        m.tx = 1000 + move.dx;
        m.ty = 1000 + move.dy;
        a->SetMatrix(&m);
        for (int scale : {1, 2}) {
            SCOPED_TRACE(scale);
            CBitBuffer staged, rendered;
            ASSERT_TRUE(onStage(scale, staged));
            const int32_t w = 275 * scale, h = 150 * scale;
            ASSERT_TRUE(rendered.CreateBits(w, h));
            const SRECT pixels{0, w, 0, h};
            MATRIX toPixels;
            MatrixMap(&twips, &pixels, &toPixels);
            livestagetest::DrawByRenderer(d.content, toPixels, rendered, white);
            EXPECT_GT(InkedRows(rendered), 100 * scale * scale) << "the renderer drew the text";
            EXPECT_GT(InkedRows(staged), 100 * scale * scale) << "the stage drew the text";
            const double outliers = livestagetest::Outliers(staged, rendered);
            std::printf("container moved by %d,%d twips at %d00 %%: %.2f %% of pixels differ\n", move.dx, move.dy,
                        scale, outliers * 100);
            // Placed without the device's grid: 1.5 and 0.7 percent.
            EXPECT_LE(outliers, 0.005);
        }
    }
}

// A container inside a symbol whose instance is moved by a fraction of a
// pixel: the glyphs go through the instance's matrix to the device's
// quarter pixels too.
TEST_F(LiveStageVeldsparFonts, AContainerInAMovedInstanceDrawsOnTheStageAsTheRendererDrawsIt)
{
    auto* symbol = new CDocumentPage(ModelOf(&d.doc));
    symbol->Create(ModelOf(&d.doc), true);
    symbol->SetSymbolType(CDocumentPage::kGraphic);
    PagesOf(d.doc).AddSymbol(symbol, PagesOf(d.doc).GetFirstSymbol(), false);
    const SRECT box{100, 4100, 100, 1300};
    auto* a = new CPicVeldsparText(&box, CString(Paragraphs(u"Kesto 150|wrv", u"16")), false);
    symbol->GetContent()->GetLayerFromIndex(0)->FindFrame(0)->AddChild(a);
    auto* instance = new CPicSymbol(false);
    frame->AddChild(instance, CPicObj::kLast);
    instance->Attach(symbol);
    CStagePlayer* player = ReadyPlayer();
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->IsMovieLoaded());
    SRGB white;
    white.all = 0xFFFFFFFFu;
    const SRECT twips{0, 5500, 0, 3000};
    const struct {
        const char* name;
        MATRIX placed;
    } cases[] = {
        {"moved by a fraction", MATRIX{fixed1, 0, 0, fixed1, 1007, 1013}},
        {"moved by another fraction", MATRIX{fixed1, 0, 0, fixed1, 1211, 1004}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MATRIX placed = c.placed;
        instance->SetMatrix(&placed);
        for (int scale : {1, 2}) {
            SCOPED_TRACE(scale);
            const int32_t w = 275 * scale, h = 150 * scale;
            CBitBuffer staged, rendered;
            ASSERT_TRUE(staged.CreateBits(w, h));
            ASSERT_TRUE(rendered.CreateBits(w, h));
            const SRECT bitmapTwips{0, w * 20, 0, h * 20};
            MATRIX onStage;
            MatrixMap(&twips, &bitmapTwips, &onStage);
            player->DrawPage(d.content, &onStage, &staged, white, 0, false);
            const SRECT pixels{0, w, 0, h};
            MATRIX toPixels;
            MatrixMap(&twips, &pixels, &toPixels);
            livestagetest::DrawByRenderer(d.content, toPixels, rendered, white);
            EXPECT_GT(InkedRows(rendered), 100 * scale * scale) << "the renderer drew the text";
            EXPECT_GT(InkedRows(staged), 100 * scale * scale) << "the stage drew the text";
            const double outliers = livestagetest::Outliers(staged, rendered);
            std::printf("container in an instance %s at %d00 %%: %.2f %% of pixels differ\n", c.name, scale,
                        outliers * 100);
            // Placed without the device's grid: 1.5 and 0.7 percent.
            EXPECT_LE(outliers, 0.005);
        }
    }
}

namespace {

// Linked on the stage, two containers share one flow: the second shows the
// line the first has no room for; unlinked, each shows its own again. The
// refresh pass hands the change to the stage's text engine and the thread
// is laid out anew.
TEST_F(LiveStageVeldsparFonts, LinkingOrUnlinkingContainersOnTheStageLaysTheirThreadOutAgain)
{
    CPicVeldsparText* a = PlaceBox(SRECT{1000, 5000, 1000, 1600}, Paragraphs(u"Kesto|154", u"20"));
    CPicVeldsparText* b = PlaceBox(SRECT{1000, 5000, 2000, 2600}, u"<TextFlow/>");
    CStagePlayer* player = ReadyPlayer();
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->IsMovieLoaded());
    SRGB white;
    white.all = 0xFFFFFFFFu;
    const SRECT twips{0, 5500, 0, 3000};
    CBitBuffer staged;
    ASSERT_TRUE(staged.CreateBits(275, 150));
    const SRECT bitmapTwips{0, 275 * 20, 0, 150 * 20};
    MATRIX onStage;
    MatrixMap(&twips, &bitmapTwips, &onStage);
    const auto draw = [&] {
        player->RefreshChangedObjects(true, nullptr, false);
        player->DrawPage(d.content, &onStage, &staged, white, 0, false);
    };
    // Alone, the first box holds the whole flow and shows what fits.
    draw();
    ASSERT_NE(a->StageText(), nullptr);
    EXPECT_EQ(Chars(a->StageText()), u"Kesto\r154");
    EXPECT_EQ(InkedRows(staged, 100, 130), 0) << "the second box is empty";

    ASSERT_TRUE(a->SetNextConnection(b));
    draw();
    EXPECT_EQ(Chars(a->StageText()), u"Kesto");
    ASSERT_NE(b->StageText(), nullptr);
    EXPECT_EQ(Chars(b->StageText()), u"154");
    EXPECT_GT(InkedRows(staged, 100, 130), 50) << "the second box shows the second line";

    a->SetNextConnection(nullptr);
    draw();
    EXPECT_EQ(Chars(a->StageText()), u"Kesto\r154");
    EXPECT_TRUE(!b->StageText() || Chars(b->StageText()).empty());
    EXPECT_EQ(InkedRows(staged, 100, 130), 0) << "unlinked, the second box is empty again";
}

} // namespace
