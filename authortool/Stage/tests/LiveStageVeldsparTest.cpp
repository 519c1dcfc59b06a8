// Rich text through a document's own live stage on the stage core: linked
// containers converted to classic texts with the runs and frames their
// markup gives and one message; the text interface of a container answered
// by the stage's engine, and its edits steps of the document's undo that
// the stage undoes, redoes and writes back as markup; a document saved in
// the folder format with linked containers opening as classic texts.
#include <gtest/gtest.h>

#include "AppFramework/SketchDoc.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicVeldsparConvert.h"
#include "ObjectStore/PicVeldsparDozade.h"
#include "ObjectStore/PicVeldsparText.h"
#include "ObjectStore/tests/TimelineFixture.h"
#include "Preferences/KSPreferences.h"
#include "Stage/LiveStageDocument.h"
#include "Stage/core/StageCoreLibrary.h"
#include "Utility/ConfigurationFolders.h"
#include "XKS/tests/XKSTestSupport.h"
#include "XKS/tests/binding/XKSBindingTestDoc.h"
#include "XKS/tests/binding/XKSBindingTestSupport.h"

namespace {

// The markup names no font size, so the tests expect the default of 12 points, which a classic
// text holds as 240 (12 × 20). The colour is given on the flow, not on the span, so its arrival in
// the text's style shows that a run takes its flow's attributes.
const char16_t* const kHello =
    u"<TextFlow fontFamily=\"DejaVu Sans\" color=\"#FF0000\"><p><span>Hello</span></p></TextFlow>";
// Two paragraphs that differ on purpose: the first carries its own size and a paragraphCode3 of 2,
// read back below as alignment 2 and as centre; the second gives nothing, so whatever it shows is
// a default and nothing has leaked over from the first.
const char16_t* const kWorld =
    u"<TextFlow><p paragraphCode3=\"2\"><span fontSize=\"20\" leafCode1=\"1\">World</span></p>"
    u"<p>again</p></TextFlow>";

// Dereferences the text without a check, so callers first establish that the object exists and is
// a classic text. A paragraph break comes back as \r.
std::u16string Chars(CPicText* text)
{
    std::u16string out;
    // The text ends with its terminator.
    for (int i = 0; i + 1 < text->GetLength(); ++i)
        out.push_back(static_cast<char16_t>(text->glyphs[size_t(i)].ch));
    return out;
}

// Gives each test its own document with an enabled live stage and one empty keyframe to put
// containers in.
class LiveStageVeldspar : public ::testing::Test {
protected:
    void SetUp() override
    {
        ObjectStoreClassInit();
        // A fatal failure here keeps the test body from running, so no test goes on without the
        // marker for the stage movie. The marker and the preference are both in place before the
        // document is given its live stage.
        ASSERT_TRUE(WriteStageMovieMarker(
            SketchUtilities::GetConfigurationPath(true, SketchUtilities::kAppConfig).ToUtf8()));
        kestoprocore::KSPreferences::WriteProfileBool(u"ZuzorArod", u"EnableZuzorArod", true);
        manager = &GiveLiveStage(d.doc);
        frame = d.AddLayer({1})->GetFirstChild();
    }
    // Appends a container 2000 wide and 600 high with its left edge at x. Children therefore stand
    // in call order, which the tests rely on when they read the keyframe back. The new object is
    // handed to the keyframe and is not deleted here.
    CPicVeldsparText* Place(int32_t x, const char16_t* markup)
    {
        const SRECT box{x, x + 2000, 100, 700};
        auto* text = new CPicVeldsparText(&box, CString(markup), false);
        frame->AddChild(text, CPicObj::kLast);
        return text;
    }

    TimelineDocument d;
    // This pointer and the frame below refer to objects that belong to the document above, so the
    // fixture releases neither.
    SketchDocStagePlayerManager* manager = nullptr;
    CPicObj* frame = nullptr;
};

TEST_F(LiveStageVeldspar, LinkedContainersBecomeTheClassicTextsTheirMarkupLaysOut)
{
    RecordingAlerts alerts;
    CPicVeldsparText* a = Place(0, kHello);
    CPicVeldsparText* b = Place(3000, kWorld);
    // The root element is not a TextFlow, so this container must be passed over: the conversion
    // counts 2, not 3.
    CPicVeldsparText* kept = Place(6000, u"<flow>not a text flow</flow>");
    ASSERT_TRUE(a->SetNextConnection(b));

    EXPECT_EQ(veldspar2classic::ChangeAllToClassic(ModelOf(&d.doc), true), 2);
    ASSERT_NE(manager->Player(), nullptr);
    EXPECT_TRUE(manager->Player()->VeldsparReady());
    // One message for the whole conversion, not one for each container.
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
    // The same object, still last: the classic texts took the places of their containers ahead of
    // it.
    EXPECT_EQ(order.back(), kept);

    // "Hello": 12 points, red; the frame the box less the gutter.
    EXPECT_EQ(Chars(texts[0]), u"Hello");
    EXPECT_EQ(texts[0]->GetTextType(), CPicText::textStatic);
    // The gutter takes 80 units off each dimension, so a box of 2000 by 600 leaves a frame of 1920
    // by 520.
    EXPECT_EQ(texts[0]->frameRect.xmax - texts[0]->frameRect.xmin, 2000 - 80);
    EXPECT_EQ(texts[0]->frameRect.ymax - texts[0]->frameRect.ymin, 600 - 80);
    EXPECT_EQ(texts[0]->StyleOf(0).size, 240);
    EXPECT_EQ(texts[0]->StyleOf(0).color.rgb.red, 255);
    EXPECT_EQ(texts[0]->StyleOf(0).color.rgb.green, 0);
    EXPECT_TRUE(texts[0]->convertedFromRichText);
    // "World" and a second paragraph: its own runs, sizes and alignments.
    EXPECT_EQ(Chars(texts[1]), u"World\ragain");
    // A font size of 20 in the markup, times 20.
    EXPECT_EQ(texts[1]->StyleOf(0).size, 400);
    EXPECT_EQ(texts[1]->StyleOf(0).alignment, 2);
    // Index 6 is the first letter of "again": "World" fills 0 to 4 and the paragraph break is 5.
    EXPECT_EQ(texts[1]->StyleOf(6).size, 240);
    EXPECT_EQ(texts[1]->StyleOf(6).alignment, 0);
    EXPECT_EQ(texts[1]->StyleOf(6).color.rgb.red, 0);
}

TEST_F(LiveStageVeldspar, ARotatedContainerInADeviceFontLosesItsRotationWithTheSecondWording)
{
    RecordingAlerts alerts;
    CPicVeldsparText* a =
        Place(0, u"<TextFlow fontFamily=\"_sans\"><p><span>Turned</span></p></TextFlow>");
    // A quarter turn: the diagonal terms are zero and the whole rotation sits in b and c, the two
    // terms checked after the conversion.
    MATRIX rotated{0, fixed1, -fixed1, 0, 1000, 2000};
    a->SetMatrix(&rotated);
    // The container still counts as converted; only its rotation is given up, and the message says
    // so.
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
    // Confirms the starting point, since otherwise the manager found after the conversion could
    // have been there before it.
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
    // The same manager as before: the conversion does not put a fresh, enabled one in place of one
    // that was switched off.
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
    // This answer is true even with no preview, so a true result here does not by itself show that
    // the stage replied.
    EXPECT_TRUE(VeldsparDozade::containerControllerHasText(a));

    player->InitializeVeldspar(true);
    // The preview comes from this call, made once the player's text engine is initialized. The
    // queries below are answered through it.
    a->PrepareForPlayer(player);
    ASSERT_NE(a->getVeldsparPreviewManager(), nullptr);
    EXPECT_EQ(VeldsparDozade::getTextInFlow(a, false, false), CString(u"World\ragain"));
    EXPECT_EQ(VeldsparDozade::getLength(a), 12) << "the stage's 11, one more";
    // Paragraph 1 starts at 6, after "World" and its break, so offset 2 in it is 6 + 2 = 8. There
    // is no paragraph 2, hence the -1 that follows.
    EXPECT_EQ(VeldsparDozade::getRawIndex(a, 1, 2), 8);
    EXPECT_EQ(VeldsparDozade::getRawIndex(a, 2, 0), -1);
    int paragraph = 0, index = 0;
    VeldsparDozade::getParagraphAndIndex(a, 8, &paragraph, &index);
    EXPECT_EQ(paragraph, 1);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(VeldsparDozade::getTextAfterParagraphPosition(a, 1, 2), CString(u"ain"));
    // The range 3 to 8 is cut where the style changes, at 6, and each run ends just before its
    // second number. The break at 5 belongs to the first run.
    EXPECT_EQ(VeldsparDozade::getFontString(a, 3, 8), CString(u"3,6,Arial,1,0,20;6,8,Arial,0,0,12"));
    VeldsparDozade::setSelection(a, 2, 4, false);
    EXPECT_TRUE(VeldsparDozade::isRange(a));
    EXPECT_EQ(VeldsparDozade::getStartSelection(a), 2);
    EXPECT_EQ(VeldsparDozade::getEndSelection(a), 4);
    EXPECT_TRUE(VeldsparDozade::containerControllerHasText(a));
    EXPECT_FALSE(VeldsparDozade::isEditable(a));
    EXPECT_FALSE(VeldsparDozade::isIMEComposing(a));
    const CString properties = VeldsparDozade::getTextObjectProperties({a});
    // The selection from 2 to 4 lies within "World", so size and alignment are those of the first
    // paragraph.
    EXPECT_NE(properties.Find(u"char/fontSize\t20\n"), -1) << properties.ToUtf8();
    EXPECT_NE(properties.Find(u"par/textAlign\tcenter\n"), -1) << properties.ToUtf8();

    // A replacement is one step; undo and redo go through the stage.
    const int steps = d.UndoCount();
    VeldsparDozade::replaceWord(a, CString(u"Wide"), 0, 5);
    EXPECT_EQ(d.UndoCount(), steps + 1);
    EXPECT_EQ(VeldsparDozade::getTextInFlow(a, false, false), CString(u"Wide\ragain"));
    // "Wide" is one letter shorter than "World", so the break now stands at 4. Removing that one
    // character joins the two paragraphs.
    VeldsparDozade::deleteWord(a, 4, 1);
    EXPECT_EQ(VeldsparDozade::getTextInFlow(a, false, false), CString(u"Wideagain"));
    d.doc.Undo();
    EXPECT_EQ(VeldsparDozade::getTextInFlow(a, false, false), CString(u"Wide\ragain"));
    d.doc.Undo();
    EXPECT_EQ(VeldsparDozade::getTextInFlow(a, false, false), CString(u"World\ragain"));
    // Only the replacement is redone; the deletion stays undone, which leaves the two paragraphs
    // that the markup check below expects.
    d.doc.Redo();
    EXPECT_EQ(VeldsparDozade::getTextInFlow(a, false, false), CString(u"Wide\ragain"));

    // The edited flow is what the container writes, and reads back.
    const CString markup = a->MarkupForWrite();
    EXPECT_NE(markup.Find(u">Wide</span>"), -1) << markup.ToUtf8();
    a->SetData(markup);
    EXPECT_EQ(VeldsparDozade::getTextInFlow(a, false, false), CString(u"Wide\ragain"));
    // The new word kept the style of the word it replaced, and that style survived being written
    // as markup and read again.
    EXPECT_EQ(VeldsparDozade::getFontString(a, 0, 4), CString(u"0,4,Arial,1,0,20"));
}

TEST_F(LiveStageVeldspar, AFolderDocumentWithLinkedContainersOpensAsClassicTexts)
{
    const std::string path = xkstest::ScratchFolder("rich-text") + "/RichText";
    {
        // The written document lives only in this block, so it is gone before the reading starts
        // and the texts below can only come from the disk.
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
    // Set up after the write, so what it records comes from the opening alone.
    RecordingAlerts alerts;
    xksbind::HeldTestDoc read = xksbind::MakeTestDoc();
    // The live stage is given before the document is opened, because the conversion takes place
    // during the opening and needs a stage to lay the text out.
    GiveLiveStage(*xksbind::SketchDocOf(*read));
    ASSERT_TRUE(xksbind::OpenTestDocument(*read, path, true));
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_NE(alerts.texts[0].find(u"The text has been converted to classic text."), std::u16string::npos);
    CPicObj* keyframe = read->GetFirstPage()->GetContent()->GetLayerFromIndex(0)->GetFirstChild();
    ASSERT_NE(keyframe, nullptr);
    std::vector<std::u16string> texts;
    for (CPicObj* child = keyframe->GetFirstChild(); child; child = child->GetNext()) {
        EXPECT_FALSE(child->IsPicVeldsparText());
        if (child->IsPicText())
            texts.push_back(Chars(static_cast<CPicText*>(child)));
    }
    // Although the containers were linked, each text holds just the words of its own container, in
    // the order they were added.
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"Hello", u"World\ragain"}));
}

} // namespace
