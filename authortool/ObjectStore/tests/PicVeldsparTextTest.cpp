// Rich text containers: identity, links of a flow, the text-editing
// interface through the live stage's preview, undo of the stage's own
// steps, the font string, the binary record and the folder element.
#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <string>
#include <vector>

#include "AppFramework/SketchDocPlayers.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicVeldsparDozade.h"
#include "ObjectStore/PicVeldsparFontString.h"
#include "ObjectStore/PicVeldsparText.h"
#include "ObjectStore/PicVeldsparTextSelection.h"
#include "ObjectStore/TextStyle.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "RecordBytes.h"
#include "TestDocument.h"
#include "XKS/XKSNullHandler.h"

namespace picveldspartest {

using recordtest::Bytes;
using recordtest::Load;
using recordtest::Store;

// Shared setup for the container tests: a recording player whose rich text preview is ready, and a
// document with one keyframe to hold containers. A test usually places containers, gives them a
// preview, sets canned answers by method name, and then reads back the calls the player recorded.
class PicVeldsparTextTest : public ::testing::Test
{
protected:
    // Runs once, before the first test of the fixture. The plain tests further down that build a
    // document of their own call ObjectStoreClassInit themselves, because this hook does not run
    // for them.
    static void SetUpTestSuite() { ObjectStoreClassInit(); }
    // Makes the player's one rich text preview ready before a test body starts. The per-player
    // preview tests at the end skip the fixture so that they can look at a player before this
    // call.
    PicVeldsparTextTest() { player.InitializeVeldspar(true); }

    // Puts a container of the given place and size on the keyframe. The keyframe takes it over as
    // a child, so a test does not delete what it gets back. Lengths are in twentieths of a pixel:
    // the default 1000 by 500 is 50 by 25 pixels.
    CPicVeldsparText* Place(int32_t x, int32_t y, int32_t w = 1000, int32_t h = 500)
    {
        // SRECT takes both x edges before the y edges: Place(0, 100, 800, 300) gives x from 0 to
        // 800 and y from 100 to 400. Writing the corners as x, y, x, y would compile and give a
        // wrong box.
        const SRECT box{x, x + w, y, y + h};
        auto* text = new CPicVeldsparText(&box, CString(), false);
        t.keyframe->AddChild(text);
        return text;
    }
    // The container in a preview of the recording player; the preview
    // answers `answers` by method name.
    void Preview(CPicVeldsparText* text) { text->PrepareForPlayer(&player); }
    // Makes a string value of the recording player. The prefix is part of the atom's text and
    // comes back from Text(): the value made from xy reads "string xy", so comparisons have to
    // include the prefix.
    std::int64_t String(const std::string& text) { return player.Atom("string " + text); }
    // The calls of a method about the container (its atom first) on the
    // player's rich text preview.
    int Calls(CPicVeldsparText* text, const std::string& name)
    {
        // Containers share the player's single preview object, so the receiver alone does not tell
        // whose call it was. The first argument does: it holds the asking container's atom. Calls
        // without arguments are left out before the first one is read.
        int n = 0;
        for (const auto& call : player.m_scriptCalls[player.VeldsparPreview()->Object()])
            n += call.name == name && !call.arguments.empty() && call.arguments[0] == text->PreviewAtom();
        return n;
    }
    // The calls of a method of the preview as a whole.
    int PreviewCalls(const std::string& name)
    {
        // Counts by receiver and name alone. It suits calls such as GetObjectTextProperties or
        // ChangedConnection, which concern several containers at once and which Calls would miss
        // unless a container's atom stood first.
        return player.CallCount(player.VeldsparPreview()->Object(), name);
    }

    // The player outlives the document, whose containers leave it.
    RecordingStagePlayer player;
    // Has to stay declared after player: members are destroyed in reverse order, so the document
    // and its containers go while the player is still there to be left.
    TestDocument t;
};

// The container here belongs to no document. It is made through its runtime class, as reading a
// record makes one, and the test deletes it itself at the end.
TEST_F(PicVeldsparTextTest, TheKindNamesItsClassesAndIsMadeByName)
{
    CObject* made = RUNTIME_CLASS(CPicVeldsparText)->CreateObject();
    ASSERT_NE(made, nullptr);
    auto* text = static_cast<CPicVeldsparText*>(made);
    EXPECT_TRUE(text->IsPicVeldsparText());
    EXPECT_TRUE(text->IsPicASObj());
    // Compares addresses: the answer is the class's static name itself, not an equal copy. The
    // next line checks the characters.
    EXPECT_EQ(text->GetTypeName(), &CPicVeldsparText::TYPE_NAME);
    EXPECT_EQ(*text->GetTypeName(), CString(u"veldsparText"));
    EXPECT_EQ(text->GetPreviewClassname(), CString(u"ks.text.PreviewManager"));
    EXPECT_EQ(text->GetLibraryPathCount(), 2);
    EXPECT_EQ(text->GetPIID(), 20);
    EXPECT_EQ(text->stageType(), 9);
    EXPECT_EQ(text->GetASBasedTransactionDescriptor(), 376);
    // The text behavior is reached from the container and must lead back to the same container,
    // since callers that hold just the behavior find their object through it.
    EXPECT_EQ(text->GetTextBehavior()->GetPicObj(), text);
    EXPECT_TRUE(text->IsTweenable());
    EXPECT_EQ(text->BreakApartTest(), 0);
    delete made;
}

// Kind 0 of a link is the previous container and kind 1 the next. Setting one end sets the other,
// so a flow can be built from either side: a to b is made from a, and b to c is made from c.
TEST_F(PicVeldsparTextTest, LinksRunBothWaysAndWalksEndAtCycles)
{
    CPicVeldsparText* a = Place(0, 0);
    CPicVeldsparText* b = Place(2000, 0);
    CPicVeldsparText* c = Place(4000, 0);
    EXPECT_TRUE(a->SetNextConnection(b));
    EXPECT_EQ(b->GetConnectedObject(0), a);
    EXPECT_EQ(a->GetConnectedObject(1), b);
    // The ends of the flow stay open: a has nothing of kind 0. A kind beyond 0 and 1 answers null
    // as well, rather than falling back on one of the two.
    EXPECT_EQ(a->GetConnectedObject(0), nullptr);
    EXPECT_EQ(b->GetConnectedObject(2), nullptr);
    EXPECT_TRUE(c->SetPrevConnection(b));
    // Goes back to the first container of the flow, not one step: from c the answer is a, although
    // c's previous container is b.
    EXPECT_EQ(c->GetParentLinkedContainer(), a);
    EXPECT_EQ(a->GetNextLinkedContainer(), b);
    std::vector<CPicVeldsparText*> chain;
    c->GetOrderedLinkedContainerList(chain);
    EXPECT_EQ(chain, (std::vector<CPicVeldsparText*>{a, b, c}));
    EXPECT_TRUE(a->InChain(c));
    // Links only between containers, of kinds 0 and 1.
    EXPECT_FALSE(a->CanMakeConnection(b->GetConnectionAcceptor(), 2));
    // An object of the base kind, which no keyframe holds. In the next check the link kind 1 is
    // valid, so the refusal can come only from the other end not being a rich text container.
    CPicASObj plain(nullptr, CString(), false);
    EXPECT_FALSE(a->CanMakeConnection(&plain, 1));
    // A damaged cycle: every walk still ends.
    c->SetNextConnection(a);
    // The vector still holds the three containers of the earlier call. A size of 3 afterwards
    // shows two things: the walk round the ring stops when it comes back to its start, and the
    // list is filled afresh instead of being appended to, which would give 6.
    a->GetOrderedLinkedContainerList(chain);
    EXPECT_EQ(chain.size(), 3u);
    // A ring has no first container, so which one is answered is left open. The check asks just
    // that the walk ends with some container.
    EXPECT_NE(b->GetParentLinkedContainer(), nullptr);
    // Null removes the kind.
    b->SetNextConnection(nullptr);
    // Removing the next link of b also removes the previous link of c, which was not touched
    // directly. A link left on one end would make walks from the two sides disagree.
    EXPECT_EQ(c->GetConnectedObject(0), nullptr);
    EXPECT_EQ(b->GetNextLinkedContainer(), nullptr);
}

// The height has a floor of 120 and is measured from the top edge, which stays at 100. Height 50
// is raised to 120 and gives a bottom of 220, 120 gives 220 too, and 500 gives 600. Setting the
// width leaves the right edge at 800.
TEST_F(PicVeldsparTextTest, HeightKeepsItsFloorAndWidthStays)
{
    struct Case
    {
        int height;
        int32_t bottom;
    } cases[] = {{50, 220}, {120, 220}, {500, 600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        // Starts 300 high, with its bottom at 400, so none of the three expected bottoms equals
        // the starting one and an ignored SetHeight would show.
        CPicVeldsparText* text = Place(0, 100, 800, 300);
        text->SetHeight(c.height);
        text->SetWidth(5000);
        EXPECT_EQ(text->GetBox().ymin, 100);
        EXPECT_EQ(text->GetBox().ymax, c.bottom);
        EXPECT_EQ(text->GetBox().xmax, 800);
    }
}

// The stage class and the runtime class change together. An instance name rules the lightweight
// pair out, and so does a link on either side: a has only a next container and b only a previous
// one.
TEST_F(PicVeldsparTextTest, TheLightweightClassOnlyForAPlainUnlinkedText)
{
    CPicVeldsparText* plain = Place(0, 0);
    CPicVeldsparText* named = Place(2000, 0);
    named->SetInstanceName(CString(u"field"));
    CPicVeldsparText* a = Place(0, 2000);
    CPicVeldsparText* b = Place(2000, 2000);
    a->SetNextConnection(b);
    EXPECT_EQ(plain->GetStageClassname(), CString(u"ks.text.TCMText"));
    EXPECT_EQ(plain->GetRuntimeClassname(), CString(u"ks.text.TCMRuntimeManager"));
    for (CPicVeldsparText* text : {named, a, b}) {
        EXPECT_EQ(text->GetStageClassname(), CString(u"ks.text.VeldsparTextField"));
        EXPECT_EQ(text->GetRuntimeClassname(), CString(u"ks.text.RuntimeManager"));
    }
    // An editable or password text of the preview is not lightweight.
    Preview(plain);
    for (const char* question : {"getIsEditable", "getIsPassword"}) {
        SCOPED_TRACE(question);
        // Drops the previous turn's answer, so that each question alone has to rule out the
        // lightweight class. Without this the second turn would pass on the first question's
        // answer.
        player.m_answers.clear();
        player.m_answers[question] = player.BoolToAtom(true);
        EXPECT_EQ(plain->GetStageClassname(), CString(u"ks.text.VeldsparTextField"));
    }
}

// Without a preview, questions give fixed answers instead of failing: the length is -1, the text
// counts as valid and empty, nothing is selected, and the font string is empty.
TEST_F(PicVeldsparTextTest, WithoutAPreviewTheTextAnswersItsDefaults)
{
    CPicVeldsparText* text = Place(0, 0);
    EXPECT_EQ(text->GetLength(), -1);
    EXPECT_TRUE(text->IsValid());
    EXPECT_TRUE(text->Empty());
    EXPECT_FALSE(text->IsRange());
    EXPECT_EQ(text->GetFontString(0, 5), CString());
    // Both start at 7, a value the call does not give, so finding -1 afterwards proves that the
    // outputs are written even when the call answers false.
    int paragraph = 7, index = 7;
    EXPECT_FALSE(text->GetLineAndIndexForRawIndex(3, paragraph, index));
    EXPECT_EQ(paragraph, -1);
    EXPECT_EQ(index, -1);
    EXPECT_TRUE(VeldsparDozade::containerControllerHasText(text));
    // An edit without a preview leaves no undo step.
    const int steps = t.UndoCount();
    // The edit has nowhere to go, so it must not open an undo step either. Otherwise the user
    // would get an undo command that changes nothing.
    text->ReplaceText(CString(u"x"), 0, 0);
    EXPECT_EQ(t.UndoCount(), steps);
}

// Follows single questions and edits from the container to the preview: answers are canned by
// method name, and for an edit the recorded call's arguments are checked one by one.
TEST_F(PicVeldsparTextTest, TheTextInterfaceAsksThePreview)
{
    CPicVeldsparText* text = Place(0, 0);
    Preview(text);
    ASSERT_TRUE(text->GetPreview().Initialized());
    // Lengths above 1 gain one.
    for (auto [stage, answer] : {std::pair{1, 1}, std::pair{4, 5}, std::pair{0, 0}}) {
        // The canned answer is the stage's own count. A stage count of 4 is answered as 5, while 1
        // and 0 come through as they are.
        player.m_answers["getLength"] = player.IntToAtom(stage);
        EXPECT_EQ(text->GetLength(), answer) << stage;
    }
    // Each carriage return and line feed pair has to become one blank, not two: three lines give
    // "a b c".
    player.m_answers["getTextAfterParagraphPosition"] = String("a\r\nb\r\nc");
    CString after;
    text->GetTextAfterParagraphPosition(0, 0, after);
    EXPECT_EQ(after, CString(u"a b c"));

    // Inserting replaces the selection; an inverted selection changes
    // nothing.
    player.m_answers["getStartSelection"] = player.IntToAtom(5);
    player.m_answers["getEndSelection"] = player.IntToAtom(3);
    text->InsertChars(CString(u"xy"));
    EXPECT_EQ(Calls(text, "replaceWord"), 0);
    text->ClearSelection();
    EXPECT_EQ(Calls(text, "deleteWord"), 0);
    player.m_answers["getStartSelection"] = player.IntToAtom(3);
    player.m_answers["getEndSelection"] = player.IntToAtom(5);
    // Taken after the inverted selection was tried, so the difference measured below belongs to
    // the one insertion that goes through.
    const int steps = t.UndoCount();
    text->InsertChars(CString(u"xy"));
    EXPECT_EQ(t.UndoCount(), steps + 1) << "the edit is one step";
    ASSERT_EQ(Calls(text, "replaceWord"), 1);
    // Looks the call up under the container's own previewObject, while Calls looks under the
    // player's preview. Both name the same receiver, since the container has no preview object to
    // itself.
    const auto* call = player.LastCall(text->GetPreview().previewObject, "replaceWord");
    ASSERT_EQ(call->arguments.size(), 4u);
    EXPECT_EQ(call->arguments[0], text->PreviewAtom());
    EXPECT_EQ(player.Text(call->arguments[1]), "string xy");
    EXPECT_EQ(player.AtomToInt(call->arguments[2]), 3);
    // The last argument is a count, not an end position: the selection from 3 to 5 is sent as
    // start 3 and length 2. Sending the end 5 would replace five characters.
    EXPECT_EQ(player.AtomToInt(call->arguments[3]), 2);

    // Empty holds only blanks and carriage returns.
    player.m_answers["getTextInFlow"] = String(" \r ");
    EXPECT_TRUE(text->Empty());
    player.m_answers["getTextInFlow"] = String(" a");
    EXPECT_FALSE(text->Empty());
}

// Compares the same helpers before and after the first container has a preview. The container that
// is asked comes first in the call, and its preview carries the request for the others.
TEST_F(PicVeldsparTextTest, LinksIMEAndListsGoToTheFirstContainersPreview)
{
    CPicVeldsparText* a = Place(0, 0);
    CPicVeldsparText* b = Place(3000, 0);
    // Without a preview: false, empty, and the value unchanged.
    EXPECT_FALSE(VeldsparDozade::addPrevNextXn(a, b, 1));
    EXPECT_FALSE(VeldsparDozade::isIMEComposing(a));
    EXPECT_EQ(VeldsparDozade::getTextObjectProperties({a, b}), CString());
    EXPECT_EQ(VeldsparDozade::getTextObjectProperties({}), CString());
    // A value that cannot be adjusted comes back as it went in. Negative, zero and positive values
    // are tried, so that neither a default of 0 nor a clamp could pass for the value itself.
    for (double value : {-3.5, 0.0, 12.0}) {
        EXPECT_EQ(VeldsparDozade::adjustNumericProperty(2, value, {a}), value);
    }
    // The failed requests above must not have prepared the other container as a side effect. That
    // happens later, when a has a preview to ask.
    EXPECT_FALSE(b->GetPreview().Initialized());

    Preview(a);
    ASSERT_NE(a->getVeldsparPreviewManager(), nullptr);
    // The container asks the player's one preview, naming itself by the
    // host object of its own preview.
    EXPECT_EQ(a->getVeldsparPreviewManager(), player.VeldsparPreview());
    EXPECT_EQ(a->PreviewAtom(), a->GetPreview().hostObject);
    EXPECT_NE(a->PreviewAtom(), 0);

    player.m_answers["addPrevNextXn"] = player.TrueAtom();
    EXPECT_TRUE(VeldsparDozade::addPrevNextXn(a, b, 1));
    EXPECT_TRUE(b->GetPreview().Initialized()) << "the other container is prepared for the player";
    const auto* call = player.LastCall(a->GetPreview().previewObject, "addPrevNextXn");
    ASSERT_NE(call, nullptr);
    // Five arguments, of which the first three are checked: the asking container's atom, the other
    // container's atom, and the link kind 1.
    ASSERT_EQ(call->arguments.size(), 5u);
    EXPECT_EQ(call->arguments[0], a->PreviewAtom());
    EXPECT_EQ(call->arguments[1], b->PreviewAtom());
    EXPECT_EQ(player.AtomToInt(call->arguments[2]), 1);

    player.m_answers["GetObjectTextProperties"] = String("char/fontSize\t12\n");
    EXPECT_EQ(VeldsparDozade::getTextObjectProperties({a, b}), CString(u"char/fontSize\t12\n"));
    // One call covers the whole list. Asking per container would give two calls and leave the
    // caller to merge their answers.
    EXPECT_EQ(PreviewCalls("GetObjectTextProperties"), 1);

    // A style given to the containers as a whole changes nothing and asks
    // nothing of the stage.
    auto everything = [&] {
        // Adds the player's log lines to the recorded calls of all receivers, so contact with the
        // stage through either shows as a higher total, whatever method or object it went to.
        std::size_t n = player.m_log.size();
        for (const auto& [receiver, calls] : player.m_scriptCalls)
            n += calls.size();
        return n;
    };
    const std::size_t before = everything();
    const int steps = t.UndoCount();
    // A real style with a size that differs from the default case, given to two containers, and
    // then a null style with an empty list. Both have to leave the stage's total and the number of
    // undo steps as they were.
    CTextStyle style;
    style.size = 400;
    VeldsparDozade::setTextObjectPropertiesFromStyle(1, &style, {a, b});
    VeldsparDozade::setTextObjectPropertiesFromStyle(0, nullptr, {});
    EXPECT_EQ(everything(), before);
    EXPECT_EQ(t.UndoCount(), steps);
}

// Each run in the canned answer gives start, end, name, bold, italic and size. The result is
// checked in pieces: both sizes have to appear as "12 pts" and "14 pts" inside their brackets.
TEST_F(PicVeldsparTextTest, TheFontStringNamesEachRunWithItsSize)
{
    CPicVeldsparText* text = Place(0, 0);
    Preview(text);
    player.m_answers["getFontString"] = String("0,5,Arial,1,0,12;5,9,Times,0,1,14");
    const std::u16string fonts = text->GetFontString(0, 9).Str();
    EXPECT_NE(fonts.find(u", ("), std::u16string::npos);
    EXPECT_NE(fonts.find(u", 12 pts)"), std::u16string::npos);
    EXPECT_NE(fonts.find(u", 14 pts)"), std::u16string::npos);
}

// Items are divided by semicolons and fields by commas, in the order start, end, name, bold,
// italic, size. Five fields are enough, and a missing size reads as empty. Four fields end the
// reading for good: after "bad" the valid item B is not reached. A flag is set by 1, while "yes"
// and "true" read as not set.
TEST(VeldsparFontStringParser, ItemsAreReadUntilOneHasTooFewFields)
{
    struct Item
    {
        std::u16string name, size;
        int start, end;
        bool bold, italic;
    };
    struct Case
    {
        const char16_t* text;
        std::vector<Item> items;
    } cases[] = {
        {u"0,5,Arial,1,0,12;5,9,Times,0,1",
         {{u"Arial", u"12", 0, 5, true, false}, {u"Times", u"", 5, 9, false, true}}},
        {u"0,5,Arial,1,0,12;5,9,Times,0,1,14;",
         {{u"Arial", u"12", 0, 5, true, false}, {u"Times", u"14", 5, 9, false, true}}},
        {u"0,5,Arial,0", {}},
        {u"0,5,Arial,yes,true,10;3,4,Courier,1,1", {{u"Arial", u"10", 0, 5, false, false}, {u"Courier", u"", 3, 4, true, true}}},
        {u"1,2,A,1,1;bad;3,4,B,1,1", {{u"A", u"", 1, 2, true, true}}},
        {u"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(CString(c.text).ToUtf8()));
        VeldsparFontStringParser parser{CString(c.text)};
        // One item is reused for a whole string. In the first case Arial leaves the size 12 in it
        // and Times has none, so the empty size expected for Times also shows that each read
        // clears what the last one left.
        VeldsparFontItem item;
        for (const Item& want : c.items) {
            ASSERT_TRUE(parser.GetNext(item));
            EXPECT_EQ(item.name.Str(), want.name);
            EXPECT_EQ(item.size.Str(), want.size);
            EXPECT_EQ(item.start, want.start);
            EXPECT_EQ(item.end, want.end);
            EXPECT_EQ(item.bold, want.bold);
            EXPECT_EQ(item.italic, want.italic);
        }
        // Also holds after a trailing semicolon: the empty rest behind it is the end of the list
        // and not another item.
        EXPECT_FALSE(parser.GetNext(item));
    }
    // An item of too few fields stays empty.
    VeldsparFontStringParser bad{CString(u"0,5,Arial,0")};
    VeldsparFontItem item;
    // Filled beforehand to show that a failed read resets the item: the name becomes empty and the
    // start -1, so a caller that ignores the result does not work on old values.
    item.name = CString(u"x");
    EXPECT_FALSE(bad.GetNext(item));
    EXPECT_TRUE(item.name.IsEmpty());
    EXPECT_EQ(item.start, -1);
}

// The property and inline-graphic changes reach the preview object under
// its own method names.
TEST_F(PicVeldsparTextTest, PropertyAndInlineGraphicChangesCallThePreviewByItsNames)
{
    CPicVeldsparText* text = Place(0, 0);
    Preview(text);
    // Goes through the container, which adds its own atom in front. The three recorded arguments
    // are that atom, the property's name and its value.
    text->SetTextPropertyValue(CString(u"sc/backgroundColor"), CString(u"0x00ff00"));
    ASSERT_EQ(Calls(text, "SetTextPropertyValue"), 1);
    const auto* call = player.LastCall(text->GetPreview().previewObject, "SetTextPropertyValue");
    ASSERT_EQ(call->arguments.size(), 3u);
    EXPECT_EQ(call->arguments[0], text->PreviewAtom());
    StageVeldsparPreview* preview = text->getVeldsparPreviewManager();
    ASSERT_NE(preview, nullptr);
    // Here the preview is called directly, so the caller has to pass the container's atom itself.
    // The recorded call must have the same shape as one made through the container: the atom
    // first, then the inline object's number 4.
    preview->RemoveILGFromFlow(text->PreviewAtom(), 4);
    ASSERT_EQ(Calls(text, "RemoveILGFromFlow"), 1);
    call = player.LastCall(text->GetPreview().previewObject, "RemoveILGFromFlow");
    ASSERT_EQ(call->arguments.size(), 2u);
    EXPECT_EQ(player.AtomToInt(call->arguments[1]), 4);
}

// An undo item stands for one generation of the stage's own undo history. Its destructor matters
// as much as Apply: an undo item that goes away unused tells the player to give its generation up,
// so every scope in this test ends before its check.
TEST_F(PicVeldsparTextTest, AnUnappliedUndoStepRetiresItsGeneration)
{
    CPicVeldsparText* text = Place(0, 0);
    Preview(text);
    player.m_undoGeneration = 7;
    {
        // A generation of -1 means the player's current one, which is 7 here. An explicit number,
        // such as the 4 of the redo item below, is taken as it is.
        CVeldsparUndoItem undo(text, true, -1);
        EXPECT_EQ(undo.Generation(), 7);
        CVeldsparUndoItem redo(text, false, 4);
        EXPECT_EQ(redo.Generation(), 4);
    }
    // Both items have been destroyed unapplied, yet just the undo item retired its generation. The
    // redo item with generation 4 says nothing to the player.
    EXPECT_EQ(player.m_undoCalls, (std::vector<std::string>{"retire 7"}));
    player.m_undoCalls.clear();
    {
        CVeldsparUndoItem undo(text, true, 9);
        // Applying uses the generation up. The destructor must not retire it afterwards, so the
        // list holds "undo 9" and nothing more.
        undo.Apply();
        EXPECT_TRUE(undo.Applied());
    }
    EXPECT_EQ(player.m_undoCalls, (std::vector<std::string>{"undo 9"}));
    EXPECT_EQ(Calls(text, "UndoManagerCall"), 1);
    // A player that let the container go is not called again.
    player.m_undoCalls.clear();
    {
        CVeldsparUndoItem undo(text, true, 3);
        // The container lets the player go while the item is still alive. The item's destructor
        // then finds no player to tell, and generation 3 is not retired.
        text->ReleaseStagePlayerDisplayObjs(&player);
    }
    EXPECT_TRUE(player.m_undoCalls.empty());
    // Without a player nothing is undone or retired.
    CPicVeldsparText* alone = Place(0, 0);
    player.m_undoCalls.clear();
    {
        // The container was not prepared for a player, so there is no current generation to take
        // and -1 stays.
        CVeldsparUndoItem undo(alone, true, -1);
        EXPECT_EQ(undo.Generation(), -1);
    }
    EXPECT_TRUE(player.m_undoCalls.empty());
}

// Both setters run inside one step, so a single undo takes both values back and a single redo
// restores both.
TEST_F(PicVeldsparTextTest, StringIdAndVariableAreUndone)
{
    CPicVeldsparText* text = Place(0, 0);
    t.Begin();
    text->SetStringId(CString(u"id1"));
    text->SetVariable(CString(u"v1"));
    t.End();
    EXPECT_EQ(text->GetStringId(), CString(u"id1"));
    t.Undo();
    EXPECT_EQ(text->GetStringId(), CString());
    EXPECT_EQ(text->GetVariable(), CString());
    t.Redo();
    EXPECT_EQ(text->GetStringId(), CString(u"id1"));
    EXPECT_EQ(text->GetVariable(), CString(u"v1"));
}

// Covers the record in two ways: the byte that tells the container's own part apart for each file
// version, and a full round trip that has to restore texts and inline object numbers.
TEST_F(PicVeldsparTextTest, TheRecordKeepsIdsVariableAndChildIds)
{
    CPicVeldsparText* text = Place(0, 0);
    text->SetStringId(CString(u"sid"));
    text->SetVariable(CString(u"var"));
    // Two inline objects with identifiers (one numbered, one not) and one
    // without.
    auto* numbered = new CPicASObj(nullptr, CString(), false);
    auto* unnumbered = new CPicASObj(nullptr, CString(), false);
    auto* anonymous = new CPicASObj(nullptr, CString(), false);
    text->AddChild(anonymous);
    text->AddChild(unnumbered);
    text->AddChild(numbered);
    numbered->GenerateUniqueID();
    unnumbered->GenerateUniqueID();
    // The second object keeps its identifier but gets no number. After reading it therefore still
    // counts among the children with identifiers, while FindChildID answers -1 for it, as it does
    // for the object without an identifier.
    text->SetChildID(numbered, 3);
    struct Case
    {
        int version;
        uint8_t schema;
    } cases[] = {{10, 0}, {11, 1}, {130, 1}, {8, 1}, {0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // Stores the base class's part alone to learn its length. The container writes that part
        // first, so the byte at this offset in the full record is the first of its own: 0 for
        // version 10, and 1 for the other versions tried, including the older 8 and 0.
        const Bytes base = Store(c.version, [&](CArchive& ar) { text->CPicASObj::Serialize(ar); }, &t.doc);
        const Bytes all = Store(c.version, [&](CArchive& ar) { text->Serialize(ar); }, &t.doc);
        ASSERT_GT(all.size(), base.size());
        EXPECT_EQ(all[base.size()], c.schema);
    }
    // WriteObject puts the class in front of the data, which lets ReadObject below create the
    // right kind although it is asked only for a CPicObj.
    const Bytes bytes = Store(130, [&](CArchive& ar) { ar.WriteObject(text); }, &t.doc);
    CObject* read = nullptr;
    ASSERT_EQ(Load(bytes, [&](CArchive& ar) { read = ar.ReadObject(RUNTIME_CLASS(CPicObj)); }, &t.doc), 0);
    ASSERT_NE(read, nullptr);
    ASSERT_TRUE(read->IsKindOf(RUNTIME_CLASS(CPicVeldsparText)));
    auto* back = static_cast<CPicVeldsparText*>(read);
    EXPECT_EQ(back->GetStringId(), CString(u"sid"));
    EXPECT_EQ(back->GetVariable(), CString(u"var"));
    std::vector<int> ids;
    // The children come back in the order they were added: without identifier, without number,
    // then the one numbered 3.
    for (CPicObj* child = back->GetFirstChild(); child; child = child->GetNext())
        ids.push_back(back->FindChildID(child));
    EXPECT_EQ(ids, (std::vector<int>{-1, -1, 3}));
    EXPECT_EQ(back->ChildIds().size(), 2u) << "only children with identifiers are numbered";
    // The object read back has no parent that would free it, so the test does.
    delete read;
}

// Three parts of the folder form: blend modes translated by table, the attributes of the element,
// and the numbers of inline objects, which are assigned in a second pass once the children are
// there.
TEST_F(PicVeldsparTextTest, TheFolderFormsMapBlendsIdentifiersAndCentres)
{
    // Models 0 and 1 both become 11, and 11 comes back as 1, so a 0 does not survive a save and a
    // load. An unknown folder value such as 99 is read as 1 too.
    for (auto [model, folder] : {std::pair{3, 10}, std::pair{13, 14}, std::pair{2, 8}, std::pair{14, 6},
                                 std::pair{1, 11}, std::pair{0, 11}}) {
        EXPECT_EQ(CPicVeldsparText::BlendToXKS(model), folder) << model;
    }
    EXPECT_EQ(CPicVeldsparText::BlendFromXKS(11), 1);
    EXPECT_EQ(CPicVeldsparText::BlendFromXKS(99), 1);
    EXPECT_EQ(CPicVeldsparText::BlendFromXKS(10), 3);

    CPicVeldsparText* text = Place(0, 0);
    // An identifier has to be exactly 36 characters long. One character less is dropped without
    // making the read fail, and the object stays without one.
    const std::string uid35(35, 'a'), uid36(36, 'b');
    ASSERT_TRUE(text->ReadXKS("name", true, true, false, false, uid35.c_str(), 10, nullptr, 0, 0, 0, 0, 0, 0, "s",
                              "v"));
    EXPECT_EQ(text->GetUID()[0], 0) << "a 35-character identifier is ignored";
    EXPECT_EQ(text->GetInstanceName(), CString(u"name"));
    EXPECT_TRUE(text->IsLocked());
    EXPECT_EQ(text->GetBlendMode(), 3);
    EXPECT_FALSE(text->HasCenter3D()) << "a centre at 0, 0, 0 is unset";
    EXPECT_EQ(text->GetStringId(), CString(u"s"));
    // A second read into the same object replaces the identifier and blend mode but keeps the
    // string id, since the new one is empty. The centre comes in pixels and is stored in
    // twentieths: 1.5 and 2 become 30 and 40. One coordinate other than 0 is enough to count as
    // set.
    ASSERT_TRUE(text->ReadXKS("", false, false, false, false, uid36.c_str(), 11, nullptr, 0, 0, 0, 1.5, 2, 0, "", ""));
    EXPECT_EQ(std::string(text->GetUID()), uid36);
    EXPECT_EQ(text->GetBlendMode(), 1);
    ASSERT_TRUE(text->HasCenter3D());
    EXPECT_EQ(text->GetStoredCenter3D().x, 30);
    EXPECT_EQ(text->GetStoredCenter3D().y, 40);
    EXPECT_EQ(text->GetStringId(), CString(u"s")) << "an empty id leaves the one there";

    // Inline objects read with the element get their numbers from the map,
    // by exact identifier.
    auto* known = new CPicASObj(nullptr, CString(), false);
    auto* unknown = new CPicASObj(nullptr, CString(), false);
    auto* plain = new CPicASObj(nullptr, CString(), false);
    text->AddChild(known);
    text->AddChild(unknown);
    text->AddChild(plain);
    known->SetUID(std::string(36, 'k').c_str());
    unknown->SetUID(std::string(36, 'u').c_str());
    // The two entries differ only in letter case. The child must get 4 and not 5, which shows that
    // identifiers are compared exactly.
    text->CreateUIDToChildIDMapEntry(std::string(36, 'k').c_str(), 4);
    text->CreateUIDToChildIDMapEntry(std::string(36, 'K').c_str(), 5);
    // Hands out the numbers. It has to come after both the children and the map entries exist. A
    // child whose identifier is not in the map, or that has none, is left at -1.
    ASSERT_TRUE(text->ReadXKS2());
    EXPECT_EQ(text->FindChildID(known), 4);
    EXPECT_EQ(text->FindChildID(unknown), -1);
    EXPECT_EQ(text->FindChildID(plain), -1);
    EXPECT_EQ(text->FindChildByID(4), known);
}

// Records the element's calls as text.
class ElementWriter : public wadr::CXKSNullHandler
{
public:
    // The edges are passed as top, left, right, bottom and written in that order, which differs
    // from the order inside SRECT. A null result tells the writer that the call succeeded.
    QELTErrorPtr startDOMVeldsparText(const wadr::CXKElementAttrs& attrs, int top, int left, int right, int bottom,
                                      wadr::CKSBlendMode blend, const wadr::CKSMatrix3D*, const wadr::CKSReal&,
                                      const wadr::CKSReal&, const wadr::CKSReal&, const wadr::CKSReal&,
                                      const wadr::CKSReal&, const wadr::CKSReal&, CStr stringId,
                                      CStr variable) override
    {
        calls.push_back("start " + std::to_string(top) + " " + std::to_string(left) + " " + std::to_string(right) +
                        " " + std::to_string(bottom) + " blend " + std::to_string(int(blend)) + " " + stringId + " " +
                        variable);
        return nullptr;
    }
    QELTErrorPtr endDOMVeldsparText() override
    {
        calls.push_back("end");
        return nullptr;
    }
    QELTErrorPtr startProperty(wadr::CXKSPropertyType kind) override
    {
        calls.push_back("property " + std::to_string(int(kind)));
        return nullptr;
    }
    QELTErrorPtr appendXML(CStr text, int count) override
    {
        calls.push_back(std::string("xml ") + (text ? text : "") + " " + std::to_string(count));
        return nullptr;
    }
    QELTErrorPtr addVeldsparFont(CStr name, CStr psName, bool bold, bool italic) override
    {
        calls.push_back(std::string("font ") + name + (bold ? " bold" : "") + (italic ? " italic" : ""));
        return nullptr;
    }
    QELTErrorPtr startMarkupElement(CStr uid, int id, wadr::CXKMarkupReferenceType type) override
    {
        // Keeps just the first character of the identifier. Generated identifiers differ from run
        // to run, so expectations on references compare the beginning of the line and stop before
        // it.
        calls.push_back("reference " + std::to_string(id) + " " + std::to_string(int(type)) + " " +
                        std::string(uid ? uid : "").substr(0, 1));
        return nullptr;
    }
    // One line per call in the order received, so a test can compare the whole sequence or look
    // for a single line.
    std::vector<std::string> calls;
};

// Writes four elements: one complete and compared line by line, one with a link, one with links
// suppressed, and one with fonts from the preview.
TEST_F(PicVeldsparTextTest, TheElementWritesMarkupReferencesAndOnlyWhatItHas)
{
    CPicVeldsparText* lone = Place(100, 200, 1000, 500);
    lone->SetData(CString(u"<flow/>"));
    lone->SetStringId(CString(u"sid"));
    ElementWriter writer;
    // The container at 100, 200 of size 1000 by 500 gives top 200, left 100, right 1100, bottom
    // 700. The blank after sid stands before an empty variable. Having no links, children or
    // preview, it writes neither references nor fonts.
    lone->WriteXKS(&writer, nullptr, 0);
    EXPECT_EQ(writer.calls,
              (std::vector<std::string>{"start 200 100 1100 700 blend 11 sid ", "property 21", "property 46",
                                        "xml <flow/> -1", "end"}));

    CPicVeldsparText* a = Place(0, 0);
    CPicVeldsparText* b = Place(2000, 0);
    a->SetNextConnection(b);
    ElementWriter linked;
    // Written from the second container, so a previous link alone is enough to bring the
    // references out. The link's entry has no inline number, hence the -1.
    b->WriteXKS(&linked, nullptr, 0);
    EXPECT_NE(std::find(linked.calls.begin(), linked.calls.end(), "property 47"), linked.calls.end());
    EXPECT_NE(std::find_if(linked.calls.begin(), linked.calls.end(),
                           [](const std::string& s) { return s.rfind("reference -1 1", 0) == 0; }),
              linked.calls.end());
    // With links suppressed, a container without children writes no
    // references.
    ConnectionInitiator::s_suppressXnSer = true;
    ElementWriter suppressed;
    b->WriteXKS(&suppressed, nullptr, 0);
    // The flag is static and would go on suppressing links for later writes, also in other tests.
    // It is put back right after the write, before a check can end the test early.
    ConnectionInitiator::s_suppressXnSer = false;
    EXPECT_EQ(std::find(suppressed.calls.begin(), suppressed.calls.end(), "property 47"), suppressed.calls.end());

    // The preview's fonts are written; the saved copy of the markup wins.
    Preview(a);
    // One run and a length of 5 are enough for the writer to list a font. The containers written
    // above had no preview and so no such answers.
    player.m_answers["getFontString"] = String("0,5,Arial,1,0,12");
    player.m_answers["getLength"] = player.IntToAtom(5);
    a->SetSerializeData(CString(u"<saved/>"));
    ElementWriter fonts;
    a->WriteXKS(&fonts, nullptr, 0);
    EXPECT_NE(std::find(fonts.calls.begin(), fonts.calls.end(), "property 58"), fonts.calls.end());
    EXPECT_NE(std::find_if(fonts.calls.begin(), fonts.calls.end(),
                           [](const std::string& s) { return s.rfind("font ", 0) == 0; }),
              fonts.calls.end());
    EXPECT_NE(std::find(fonts.calls.begin(), fonts.calls.end(), "xml <saved/> -1"), fonts.calls.end());
}

} // namespace picveldspartest

// ---------------------------------------------------------------------------
// Conversion to classic text

#include "ObjectStore/PicText.h"
#include "ObjectStore/PicVeldsparConvert.h"

namespace picveldspartest {

// Returns the characters without the end mark that GetLength counts: a text of "ab" has length 3,
// and an empty one has length 1 and gives an empty string. The loop therefore stops one short of
// the length.
std::u16string Chars(CPicText* text)
{
    std::u16string out;
    for (int i = 0; i + 1 < text->GetLength(); ++i)
        out.push_back(static_cast<char16_t>(text->glyphs[size_t(i)].ch));
    return out;
}

// One description goes through the whole conversion: frame, flags, two paragraphs with a run each,
// and an empty paragraph between them. Pixels and points both become twentieths in the classic
// text.
TEST(VeldsparToClassic, TheDescriptionGivesTypeFrameRunsAndParagraphs)
{
    const CString description(
        u"<DOMDynamicText top=\"10\" left=\"20\" width=\"104\" height=\"24\" fontRenderingMode=\"device\" "
        u"selectable=\"true\" lineType=\"multiline\">"
        u"<textRuns><DOMTextRun><characters>He\u00ADllo</characters><textAttrs><DOMTextAttrs size=\"12\" "
        u"fillColor=\"#ff8000\" alignment=\"end\" face=\"NoSuchFontAnywhere\"/></textAttrs></DOMTextRun></textRuns>"
        u"<textRuns/>"
        u"<textRuns><DOMTextRun><characters>World</characters><textAttrs><DOMTextAttrs size=\"120\" leading=\"144\" "
        u"fillColor=\"ff\" alignment=\"distribute\"/></textAttrs></DOMTextRun></textRuns>"
        u"</DOMDynamicText>");
    veldspar2classic::BuildResult result;
    // The converter hands the new text to the caller, who owns it. The pointer frees it even when
    // an assertion leaves the test early.
    std::unique_ptr<CPicText> text(veldspar2classic::buildPicTextFromXML(description, &result));
    ASSERT_TRUE(result.parsed);
    EXPECT_EQ(text->GetTextType(), CPicText::textDynamic);
    EXPECT_EQ(text->frameRect.xmin, 400);
    EXPECT_EQ(text->frameRect.ymin, 200);
    // A classic text's frame lacks the 4-pixel gutter of the description: width 104 gives (104 -
    // 4) x 20 = 2000 and height 24 gives (24 - 4) x 20 = 400.
    EXPECT_EQ(text->frameRect.xmax, 400 + 2000);
    EXPECT_EQ(text->frameRect.ymax, 200 + 400);
    EXPECT_EQ(text->GetLineType(), 1);
    EXPECT_EQ(text->editFlags & CPicText::kNotSelectable, 0u);
    EXPECT_NE(text->editFlags & CPicText::kDeviceFonts, 0u);
    // Soft hyphens go; one paragraph break between paragraphs, none after
    // the last, none for an empty one.
    EXPECT_EQ(Chars(text.get()), u"Hello\rWorld");
    const CTextStyle& hello = text->StyleOf(0);
    EXPECT_EQ(hello.size, 240);
    EXPECT_EQ(hello.color.rgb.red, 255);
    EXPECT_EQ(hello.color.rgb.green, 128);
    EXPECT_EQ(hello.color.rgb.blue, 0);
    EXPECT_EQ(hello.alignment, 1);
    // A face that is not installed is kept by name instead of being dropped, so the choice is not
    // lost with the conversion.
    EXPECT_EQ(hello.missingFontName, CString(u"NoSuchFontAnywhere"));
    // Index 6 is the W: five letters of the first paragraph and one break come before it. The soft
    // hyphen is already gone and does not count.
    const CTextStyle& world = text->StyleOf(6);
    EXPECT_EQ(world.size, 1920) << "sizes above 96 points are clamped";
    // The colour "ff" has no number sign and fewer than six digits. It is read as a plain
    // hexadecimal number, which sets just the blue channel.
    EXPECT_EQ(world.color.rgb.red, 0);
    EXPECT_EQ(world.color.rgb.blue, 255);
    // "distribute" is not carried over and gives 0, while "end" above gives 1.
    EXPECT_EQ(world.alignment, 0);
    // Leading 144 scaled to 115.2 points; without metrics 1.2 x 96 goes.
    EXPECT_NEAR(world.lineSpacing, (115.2 - (0.25 + 0.75 + 0.2) * 96) * 20, 1.0);
}

// Whatever is wrong with the description, the caller still gets a text object, empty and with
// length 1, so it need not check for null. The cases are an unclosed tag, nesting 400 deep,
// nothing at all, a foreign root element, and one character too many.
TEST(VeldsparToClassic, DamagedOrHostileDescriptionsGiveAnEmptyText)
{
    std::u16string deep;
    for (int i = 0; i < 400; ++i)
        deep += u"<a>";
    for (int i = 0; i < 400; ++i)
        deep += u"</a>";
    for (const CString& description :
         {CString(u"<DOMStaticText"), CString(deep), CString(u""), CString(u"<Other/>"),
          CString(std::u16string(veldspar2classic::kMaxDescriptionLength + 1, u' '))}) {
        veldspar2classic::BuildResult result;
        std::unique_ptr<CPicText> text(veldspar2classic::buildPicTextFromXML(description, &result));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->GetLength(), 1);
    }
}

// The description's bounds hold exactly: elements nested kMaxDepth deep and
// a description of kMaxDescriptionLength characters are read, one more of
// either is not.
TEST(VeldsparToClassic, DescriptionsAtTheirBoundsAreReadAndOnePastIsNot)
{
    // Builds a description whose deepest element is exactly at the given depth. For a depth of 5
    // the loops add three elements inside the paragraph, at levels 3, 4 and 5. The readable run
    // stands before them, so a description that is accepted still yields "ab".
    const auto nested = [](int depth) {
        std::u16string out = u"<DOMStaticText top=\"0\" left=\"0\" width=\"50\" height=\"50\"><textRuns><DOMTextRun>"
                             u"<characters>ab</characters></DOMTextRun>";
        // The text element and its paragraph are the first two levels.
        for (int i = 2; i < depth; ++i)
            out += u"<a>";
        for (int i = 2; i < depth; ++i)
            out += u"</a>";
        return out + u"</textRuns></DOMStaticText>";
    };
    const auto padded = [](std::size_t length) {
        std::u16string out = u"<DOMStaticText top=\"0\" left=\"0\" width=\"50\" height=\"50\"><textRuns><DOMTextRun>"
                             u"<characters>ab</characters></DOMTextRun></textRuns></DOMStaticText>";
        // Blanks after the closing tag bring the description to the exact length without changing
        // what it says, so the length alone decides between the last two cases.
        out.resize(length, u' ');
        return out;
    };
    struct Case {
        const char* what;
        std::u16string description;
        bool read;
    };
    const Case cases[] = {
        {"nested as deep as allowed", nested(veldspar2classic::kMaxDepth), true},
        {"nested one deeper", nested(veldspar2classic::kMaxDepth + 1), false},
        {"as long as allowed", padded(veldspar2classic::kMaxDescriptionLength), true},
        {"one character longer", padded(veldspar2classic::kMaxDescriptionLength + 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        veldspar2classic::BuildResult result;
        std::unique_ptr<CPicText> text(veldspar2classic::buildPicTextFromXML(CString(c.description), &result));
        // A refused description is reported through the result, while the text itself is merely
        // empty. Without the flag a caller could not tell it from a description of an empty text.
        EXPECT_EQ(result.parsed, c.read);
        EXPECT_TRUE(Chars(text.get()) == (c.read ? u"ab" : u""));
    }
}

// The one orientation word sets two fields of the style: the vertical direction and the reversed
// flow of the columns. The result argument is left out here, as it is optional.
TEST(VeldsparToClassic, StaticTextTakesTheOrientationAndNoNames)
{
    std::unique_ptr<CPicText> text(veldspar2classic::buildPicTextFromXML(CString(
        u"<DOMStaticText top=\"0\" left=\"0\" width=\"50\" height=\"50\" orientation=\"vertical right to left\">"
        u"<textRuns><DOMTextRun><characters>ab</characters></DOMTextRun></textRuns></DOMStaticText>")));
    EXPECT_EQ(text->GetTextType(), CPicText::textStatic);
    EXPECT_EQ(text->StyleOf(0).orientation, 1);
    EXPECT_EQ(text->StyleOf(0).flowReversed, 1);
}

// Every paragraph and every run is read once, whatever stands beside it:
// the text holds each run's characters once, in order, with one break
// between paragraphs, and nothing from elements that are no paragraphs.
TEST(VeldsparToClassic, EachParagraphAndRunIsReadOnceInItsOrder)
{
    struct Case {
        int paragraphs, runs;
    };
    // The shapes stress one dimension at a time and then both: 300 runs in one paragraph, 300
    // paragraphs of one run, and 40 by 40, which makes 1600 runs.
    for (const Case c : {Case{1, 1}, Case{1, 300}, Case{300, 1}, Case{40, 40}}) {
        SCOPED_TRACE(std::to_string(c.paragraphs) + " paragraphs of " + std::to_string(c.runs) + " runs");
        std::u16string description = u"<DOMStaticText top=\"0\" left=\"0\" width=\"500\" height=\"500\">";
        std::u16string expected;
        for (int p = 0; p < c.paragraphs; ++p) {
            if (p > 0)
                expected += u'\r';
            // Siblings that are no paragraphs, and one inside a run, are passed over.
            description += u"<other><textRuns><DOMTextRun><characters>!</characters></DOMTextRun></textRuns></other>";
            description += u"<textRuns><note/>";
            for (int i = 0; i < c.runs; ++i) {
                // Each paragraph starts seven letters further on: the first reads a, b, c and the
                // second h, i, j. A paragraph read twice, left out or swapped with its neighbour
                // therefore changes the text.
                const char16_t ch = static_cast<char16_t>(u'a' + (p * 7 + i) % 26);
                description += u"<DOMTextRun><characters>";
                description += ch;
                // The run carries a paragraph of its own inside it, with a question mark as its
                // text. Like the exclamation mark outside and the number sign below, the mark is
                // in no expected text, so it would show which element was wrongly read.
                description += u"</characters><textAttrs><DOMTextAttrs size=\"10\"/><other/></textAttrs>"
                               u"<textRuns><DOMTextRun><characters>?</characters></DOMTextRun></textRuns>"
                               u"</DOMTextRun><other/>";
                expected += ch;
            }
            description += u"</textRuns>";
        }
        // A second text element follows the first. Neither its characters nor its kind may be
        // taken, so the type stays static.
        description += u"</DOMStaticText><DOMDynamicText><textRuns><DOMTextRun><characters>#</characters>"
                       u"</DOMTextRun></textRuns></DOMDynamicText>";
        veldspar2classic::BuildResult result;
        std::unique_ptr<CPicText> text(veldspar2classic::buildPicTextFromXML(CString(description), &result));
        ASSERT_TRUE(result.parsed);
        EXPECT_EQ(text->GetTextType(), CPicText::textStatic);
        // The length is checked apart from the characters: the letters and breaks expected, plus
        // the end mark.
        EXPECT_EQ(text->GetLength(), static_cast<int>(expected.size()) + 1);
        EXPECT_TRUE(Chars(text.get()) == expected);
    }
}

// Each conversion starts horizontal: a vertical text read before leaves
// nothing behind for the next one, whatever its kind.
TEST(VeldsparToClassic, EachConversionTakesOnlyItsOwnOrientation)
{
    // Builds the smallest description of the given kind. With vertical false the orientation
    // attribute is missing altogether, which is the case in which a value left from an earlier
    // conversion would come through.
    const auto describe = [](const char16_t* kind, bool vertical) {
        return CString(std::u16string(u"<") + kind + u" top=\"0\" left=\"0\" width=\"50\" height=\"50\"" +
                       (vertical ? u" orientation=\"vertical right to left\"" : u"") +
                       u"><textRuns><DOMTextRun><characters>ab</characters></DOMTextRun></textRuns></" + kind +
                       u">");
    };
    struct Step {
        const char16_t* kind;
        bool vertical;
        int orientation;  // what the result and the first style answer
    };
    // Each inner list is one series of conversions in a row. A vertical input text still answers
    // 0, since static text alone takes the orientation. The last series converts two vertical
    // texts before a horizontal one.
    const std::vector<std::vector<Step>> sequences = {
        {{u"DOMStaticText", true, 2}, {u"DOMStaticText", false, 0}},
        {{u"DOMStaticText", true, 2}, {u"DOMDynamicText", false, 0}, {u"DOMStaticText", false, 0}},
        {{u"DOMStaticText", false, 0}, {u"DOMStaticText", true, 2}, {u"DOMInputText", true, 0}},
        {{u"DOMStaticText", true, 2}, {u"DOMStaticText", true, 2}, {u"DOMStaticText", false, 0}},
    };
    for (size_t s = 0; s < sequences.size(); ++s) {
        for (size_t i = 0; i < sequences[s].size(); ++i) {
            const Step& step = sequences[s][i];
            SCOPED_TRACE("sequence " + std::to_string(s) + ", conversion " + std::to_string(i));
            // A fresh result for each conversion, so an orientation carried over could come only
            // from the converter itself.
            veldspar2classic::BuildResult result;
            std::unique_ptr<CPicText> text(
                veldspar2classic::buildPicTextFromXML(describe(step.kind, step.vertical), &result));
            ASSERT_TRUE(result.parsed);
            EXPECT_EQ(result.orientation, step.orientation);
            // The result's 2 is split over two style fields: orientation 1 and flowReversed 1. A
            // result of 0 leaves both at 0.
            EXPECT_EQ(text->StyleOf(0).orientation, step.orientation == 0 ? 0 : 1);
            EXPECT_EQ(text->StyleOf(0).flowReversed, step.orientation == 2 ? 1 : 0);
        }
    }
}

// Copies name and placement from a rich text container turned by a quarter onto three classic
// texts. The font rendering mode decides whether the turn is kept, and the kind decides whether
// the name is.
TEST_F(PicVeldsparTextTest, AttributesCarryOverAndDeviceTextLosesItsRotation)
{
    CPicVeldsparText* container = Place(0, 0);
    container->SetInstanceName(CString(u"field"));
    container->SetStringId(CString(u"sid"));
    // A quarter turn: the diagonal is 0 and both off-diagonal terms have size 1, so a rotation
    // that was dropped shows plainly in b and c.
    MATRIX rotated{0, fixed1, -fixed1, 0, 1000, 2000};
    container->SetMatrix(&rotated);
    struct Case
    {
        const char16_t* description;
        bool removed;
        const char16_t* name;
    } cases[] = {
        {u"<DOMDynamicText fontRenderingMode=\"device\"><textRuns><DOMTextRun><characters>a</characters>"
         u"</DOMTextRun></textRuns></DOMDynamicText>",
         true, u"field"},
        {u"<DOMDynamicText fontRenderingMode=\"advanced\"><textRuns><DOMTextRun><characters>a</characters>"
         u"</DOMTextRun></textRuns></DOMDynamicText>",
         false, u"field"},
        {u"<DOMStaticText fontRenderingMode=\"device\"><textRuns><DOMTextRun><characters>a</characters>"
         u"</DOMTextRun></textRuns></DOMStaticText>",
         true, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(CString(c.description).ToUtf8()));
        std::unique_ptr<CPicText> text(veldspar2classic::buildPicTextFromXML(CString(c.description)));
        // Answers whether a transformation had to go. That is so for device fonts, in dynamic and
        // static text alike. The advanced mode keeps the turn and answers false.
        EXPECT_EQ(veldspar2classic::copyObjAttributes(container, text.get()), c.removed);
        EXPECT_EQ(text->GetInstanceName(), CString(c.name));
        MATRIX m;
        text->GetMatrix(&m);
        MATRIX source;
        container->GetMatrix(&source);
        // The classic text moves in by 40 both ways, which is 2 pixels: half of the 4-pixel gutter
        // that its narrower frame leaves out, so the characters stay where they were.
        EXPECT_EQ(m.tx, source.tx + 40);
        EXPECT_EQ(m.ty, source.ty + 40);
        EXPECT_EQ(m.b == 0 && m.c == 0, c.removed);
    }
}

// Goes through the conversion by its separate steps: breaking the links, asking the preview for a
// description, and building a classic text from it.
TEST_F(PicVeldsparTextTest, LinkedContainersConvertToUnlinkedClassicTextsInTheirPlaces)
{
    CPicVeldsparText* a = Place(0, 0);
    CPicVeldsparText* b = Place(3000, 0);
    a->SetNextConnection(b);
    // No player: nothing converts.
    EXPECT_EQ(veldspar2classic::ChangeAllToClassic(&t.doc, false), 0);

    // The preview describes each container.
    a->PrepareForPlayer(&player);
    b->PrepareForPlayer(&player);
    const std::int64_t ida = a->PreviewAtom(), idb = b->PreviewAtom();
    // Answers by the atom that comes first in the call, so each container gets its own word. The
    // width of 54 becomes (54 - 4) x 20 = 1000, the width checked below.
    player.m_onInvoke = [&](std::int64_t, const RecordingStagePlayer::ScriptCall& call) -> std::int64_t {
        if (call.name != "getVeldspar2ClassicPropertiesString" || call.arguments.empty())
            return 0;
        const std::int64_t id = call.arguments[0];
        const char* word = id == ida ? "Hello" : id == idb ? "World" : "";
        return String(std::string("<DOMDynamicText width=\"54\" height=\"24\"><textRuns><DOMTextRun><characters>") +
                      word + "</characters></DOMTextRun></textRuns></DOMDynamicText>");
    };
    // Called for the first container, it clears the link on both ends, so no converted text is
    // left pointing into a flow.
    veldspar2classic::VeldsparBreakLinks(a, nullptr);
    EXPECT_EQ(a->GetConnectedObject(1), nullptr);
    EXPECT_EQ(b->GetConnectedObject(0), nullptr);
    std::vector<std::u16string> texts;
    for (CPicObj* child = t.keyframe->GetFirstChild(); child; child = child->GetNext()) {
        if (child->IsPicVeldsparText()) {
            // The text built here is not put into the document, so the loop goes on over an
            // unchanged list of children and the text is deleted at the end of the turn.
            auto* text = veldspar2classic::buildPicTextFromXML(
                VeldsparDozade::getVeldsparToClassicObjectProperties(static_cast<CPicVeldsparText*>(child)));
            texts.push_back(Chars(text));
            EXPECT_EQ(text->frameRect.xmax - text->frameRect.xmin, 1000);
            delete text;
        }
    }
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"Hello", u"World"}));
}

} // namespace picveldspartest

// ---------------------------------------------------------------------------
// Embedding choices of editable text live on font items

#include "ObjectStore/FontElem.h"

namespace picveldspartest {

// Setting embedding choices on an editable text has to create a font item in the document and
// store the choice there. Both cases do the same with one setter each.
TEST_F(PicVeldsparTextTest, EmbeddingChoicesOfEditableTextGoToAFontItemInTheSameStep)
{
    struct Case
    {
        const char* name;
        bool ranges;
        const char16_t* value;
    } cases[] = {{"ranges", true, u"3"}, {"included characters", false, u"xyz"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new document for each case. A font item left by the first case would break the check
        // that the document starts without one, and would spoil the name "Font 1" expected later.
        TestDocument doc;
        auto* text = new CPicText(1);
        doc.keyframe->AddChild(text);
        text->SetTextType(CPicText::textDynamic);
        ASSERT_TRUE(text->IsEditable());
        CTextStyle style;
        // The text needs a font for the item to be about. A missing font known by its name will
        // do, so the test does not depend on what is installed.
        style.missingFontName = u"Some Font";
        text->ApplyStyle(&style, CTextStyle::kFont, false);
        text->SetText(CString(u"ab"));
        ASSERT_EQ(doc.doc.GetFirstFont(), nullptr);
        const int steps = doc.UndoCount();
        doc.Begin();
        if (c.ranges)
            text->SetUniGlyphRanges(CString(c.value), false);
        else
            text->SetIncludedChars(CString(c.value));
        doc.End();
        // The font item is created inside the step that is already open. A step of its own would
        // let the user undo the item and leave the text's choice behind, or the other way round.
        EXPECT_EQ(doc.UndoCount(), steps + 1);
        CFontElem* item = doc.doc.GetFirstFont();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetName(), CString(u"Font 1"));
        if (c.ranges) {
            EXPECT_EQ(item->GetEmbedRanges(), CString(c.value));
        } else {
            EXPECT_EQ(item->GetIncludedCharacters(), CString(c.value));
        }
        // Static text hands nothing over.
        auto* fixed = new CPicText(1);
        doc.keyframe->AddChild(fixed);
        fixed->SetUniGlyphRanges(CString(u"5"), false);
        // The static text's 5 must not reach the existing item. It still holds 3 in the ranges
        // case and nothing in the other one, where ranges were not set at all.
        EXPECT_EQ(item->GetEmbedRanges(), c.ranges ? CString(c.value) : CString());
    }
}

} // namespace picveldspartest

// ---------------------------------------------------------------------------
// A whole document converted

#include "ObjectStore/PicLayer.h"
#include "ObjectStore/tests/TimelineFixture.h"

namespace picveldspartest {

// Converts a document with three containers, two of them linked, where the stage describes just
// the linked two. Those are replaced in place, the third stays, and a single message is shown for
// the whole run.
TEST(VeldsparConversion, ADocumentsLinkedContainersBecomeClassicTextsWithOneMessage)
{
    ObjectStoreClassInit();
    RecordingStagePlayer player;
    RecordingAlerts alerts;
    TimelineDocument d;
    CPicLayer* layer = d.AddLayer({1});
    CPicObj* frame = layer->GetFirstChild();
    auto place = [&](int32_t x) {
        const SRECT box{x, x + 1000, 0, 500};
        auto* text = new CPicVeldsparText(&box, CString(u"<flow/>"), false);
        frame->AddChild(text, CPicObj::kLast);
        return text;
    };
    CPicVeldsparText* a = place(0);
    CPicVeldsparText* b = place(2000);
    CPicVeldsparText* kept = place(4000);
    a->SetNextConnection(b);
    a->SetPIInstanceName(CString(u"first"));
    b->SetSelected(true);
    std::vector<CPicVeldsparText*> all;
    veldspar2classic::GetAllVeldsparObjectsInDoc(ModelOf(&d.doc), all);
    // The list covers the document in the order of the children, and linked and unlinked
    // containers alike are in it.
    EXPECT_EQ(all, (std::vector<CPicVeldsparText*>{a, b, kept}));

    // Without a player nothing changes and nothing is said.
    EXPECT_EQ(veldspar2classic::ChangeAllToClassic(ModelOf(&d.doc), true), 0);
    EXPECT_TRUE(alerts.texts.empty());

    // The conversion finds its player through the document, so preparing the containers alone is
    // not enough. The registration is taken back at the end of the test.
    RecordStage(PlayersOf(d.doc)).SetPlayer(&player);
    for (CPicVeldsparText* text : {a, b, kept})
        text->PrepareForPlayer(&player);
    const std::int64_t ida = a->PreviewAtom(), idb = b->PreviewAtom();
    player.m_onInvoke = [&](std::int64_t, const RecordingStagePlayer::ScriptCall& call) -> std::int64_t {
        if (call.name != "getVeldspar2ClassicPropertiesString" || call.arguments.empty())
            return 0;
        const std::int64_t id = call.arguments[0];
        if (id != ida && id != idb)
            return 0;  // the third is not described: it stays
        const std::string word = id == ida ? "Hello" : "World";
        return player.Atom("string <DOMDynamicText width=\"54\" height=\"24\"><textRuns><DOMTextRun><characters>" +
                           word + "</characters><textAttrs><DOMTextAttrs size=\"12\" fillColor=\"#ff0000\"/>"
                           "</textAttrs></DOMTextRun></textRuns></DOMDynamicText>");
    };
    // Counts the containers converted, not those found: two of three, since no description came
    // for the third.
    EXPECT_EQ(veldspar2classic::ChangeAllToClassic(ModelOf(&d.doc), true), 2);
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_NE(alerts.texts[0].find(u"The text has been converted to classic text."), std::u16string::npos);
    // The sentence about transformations has no place here, because none of the converted
    // containers was turned.
    EXPECT_EQ(alerts.texts[0].find(u"Some transformations"), std::u16string::npos);
    EXPECT_TRUE(d.doc.IsModified());

    std::vector<std::u16string> texts;
    std::vector<CPicObj*> order;
    for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext()) {
        order.push_back(child);
        if (!child->IsPicText())
            continue;
        auto* text = static_cast<CPicText*>(child);
        texts.push_back(Chars(text));
        EXPECT_EQ(text->frameRect.xmax - text->frameRect.xmin, 1000) << "the width less the 4-pixel gutter";
        EXPECT_EQ(text->StyleOf(0).size, 240);
        EXPECT_EQ(text->StyleOf(0).color.rgb.red, 255);
        EXPECT_TRUE(text->convertedFromRichText);
    }
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"Hello", u"World"}));
    ASSERT_EQ(order.size(), 3u);
    EXPECT_TRUE(order[0]->IsPicText() && order[1]->IsPicText());
    // Each classic text takes the position of the container it replaces. Were the new ones added
    // at the end, the unconverted container would come first.
    EXPECT_EQ(order[2], kept);
    // The name given to the container, and for the second one its selection, pass to the classic
    // text that replaces it.
    EXPECT_EQ(static_cast<CPicText*>(order[0])->GetInstanceName(), CString(u"first"));
    EXPECT_TRUE(order[1]->IsSelected());
    RecordStage(PlayersOf(d.doc)).SetPlayer(nullptr);
}

} // namespace picveldspartest

// ---------------------------------------------------------------------------
// Inline objects spread over a flow

#include "ObjectStore/ChangedConnectionTracker.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/tests/SymbolFixture.h"

namespace picveldspartest {

// An inline object belongs to the flow and not to one container. When links are fixed up, a
// container that lacks it gets a copy under the same number, pointing to the same library symbol.
TEST(VeldsparInlineObjects, AFixUpGivesEveryContainerOfTheFlowTheSameInlineObject)
{
    ObjectStoreClassInit();
    symboltest::SymbolDocument d;
    CDocumentPage* symbol = d.AddSymbol(5, {1});
    auto place = [&](int32_t x) {
        const SRECT box{x, x + 1000, 0, 500};
        auto* text = new CPicVeldsparText(&box, CString(), false);
        d.key->AddChild(text, CPicObj::kLast);
        return text;
    };
    CPicVeldsparText* a = place(0);
    CPicVeldsparText* b = place(2000);
    ASSERT_TRUE(a->SetNextConnection(b));
    auto* inline3 = new CPicSymbol(false);
    a->AddChild(inline3, CPicObj::kLast);
    inline3->Attach(symbol);
    ASSERT_NE(inline3->GetConnectionAcceptor(), nullptr);
    // The number 3 given next is kept together with the object's identifier, so the identifier is
    // generated first.
    inline3->GetConnectionAcceptor()->GenerateUniqueID();
    a->SetChildID(inline3, 3);
    EXPECT_EQ(b->FindChildByID(3), inline3) << "found through the chain";

    {
        ChangedConnectionTracker tracker;
        // Both containers are entered before the fix-up runs, since the link between them changed
        // for both. The block ends the tracker's life before the results are looked at.
        tracker.Record(a, true);
        tracker.Record(b, true);
        b->CustomFixConnections(1, &tracker);
    }
    // The second container had no children, so its first child can only be the copy made by the
    // fix-up.
    CPicObj* copy = b->GetFirstChild();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(b->FindChildID(copy), 3);
    EXPECT_EQ(copy->FindInLibrary(), inline3->FindInLibrary());
    ASSERT_NE(copy->GetConnectionAcceptor(), nullptr);
    const std::string uid = copy->GetConnectionAcceptor()->GetUID();
    EXPECT_EQ(uid.size(), 36u);
    // The copy has a 36-character identifier of its own, and the container's map leads from it to
    // 3. A missing entry would throw here and fail the test.
    EXPECT_EQ(b->UIDToChildIds().at(uid), 3);
    // A holds it already: nothing more is made.
    int children = 0;
    // Counts the children of the container that had the object from the start. A second child
    // would mean that the fix-up copies into containers already holding the number.
    for (CPicObj* child = a->GetFirstChild(); child; child = child->GetNext())
        ++children;
    EXPECT_EQ(children, 1);
}

} // namespace picveldspartest

// ---------------------------------------------------------------------------
// Break-apart records through the host object

namespace picveldspartest {

// A container that keeps the records the host object hands it.
class RecordingContainer : public CPicVeldsparText
{
public:
    using CPicVeldsparText::CPicVeldsparText;
    // Keeps a copy of each record and does not pass it on to the base class, so a test sees
    // exactly what the host object decoded.
    void ProcessFrameBreakApart(const VeldsparFrameBreakApart& r) override { frames.push_back(r); }
    void ProcessGlyphIDForBreakApart(const VeldsparGlyphBreakApart& r) override { glyphs.push_back(r); }
    void ProcessInlineGraphicBreakApart(const VeldsparInlineGraphicBreakApart& r) override { inlines.push_back(r); }

    // One list per kind of record, each in the order of arrival.
    std::vector<VeldsparFrameBreakApart> frames;
    std::vector<VeldsparGlyphBreakApart> glyphs;
    std::vector<VeldsparInlineGraphicBreakApart> inlines;
};

// Calls the host object's methods by number, as the stage does: 7 hands over a frame, 8 a glyph
// and 9 an inline object. The checks compare each decoded field with the value at its place in the
// call.
TEST_F(PicVeldsparTextTest, TheHostObjectHandsBreakApartRecordsToTheContainerInTheirOrder)
{
    const SRECT box{0, 1000, 0, 500};
    auto* text = new RecordingContainer(&box, CString(), false);
    t.keyframe->AddChild(text);
    auto* child = new CPicVeldsparText(&box, CString(), false);
    text->AddChild(child);
    text->SetChildID(child, 3);
    text->PrepareForPlayer(&player);
    CPicASObjASWrapper* host = text->GetWrapper();
    ASSERT_NE(host, nullptr);
    auto call = [&](int method, std::vector<std::int64_t> args) {
        // The first slot is kept for the receiver and is not counted: five values travel as six
        // atoms with a count of 5. Leaving the slot out would shift each value by one.
        args.insert(args.begin(), 0);
        std::int64_t out = 0;
        return host->InvokeMethod(&player, method, static_cast<long>(args.size() - 1), args.data(), out);
    };
    auto i = [&](long v) { return player.IntToAtom(v); };
    auto n = [&](double v) { return player.DoubleToAtom(v); };
    const std::int64_t yes = player.BoolToAtom(true), no = player.BoolToAtom(false);

    // The frame: two colours split into their channels.
    EXPECT_EQ(call(7, {i(2), i(0x336699), i(-4), i(0xFF0000), n(1.5)}), 0);
    ASSERT_EQ(text->frames.size(), 1u);
    const VeldsparFrameBreakApart& f = text->frames[0];
    EXPECT_EQ(f.first, 2);
    EXPECT_EQ(f.firstColour.rgb.red, 0x33);
    EXPECT_EQ(f.firstColour.rgb.green, 0x66);
    EXPECT_EQ(f.firstColour.rgb.blue, 0x99);
    EXPECT_EQ(f.second, -4);
    EXPECT_EQ(f.secondColour.rgb.red, 0xFF);
    EXPECT_EQ(f.secondColour.rgb.blue, 0);
    EXPECT_DOUBLE_EQ(f.number, 1.5);

    // A glyph: sixteen values in order.
    EXPECT_EQ(call(8, {n(65), yes, String("DejaVu Sans"), n(12.5), no, yes, i(7), n(1), n(2), n(3), n(4), n(5),
                       i(10), i(20), i(30), i(40)}),
              0);
    ASSERT_EQ(text->glyphs.size(), 1u);
    const VeldsparGlyphBreakApart& g = text->glyphs[0];
    EXPECT_DOUBLE_EQ(g.number, 65);
    EXPECT_TRUE(g.flag);
    EXPECT_EQ(g.text, CString(u"DejaVu Sans"));
    EXPECT_DOUBLE_EQ(g.secondNumber, 12.5);
    EXPECT_FALSE(g.secondFlag);
    EXPECT_TRUE(g.thirdFlag);
    EXPECT_EQ(g.integer, 7);
    for (int k = 0; k < 5; ++k) {
        EXPECT_DOUBLE_EQ(g.numbers[k], k + 1);
    }
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(g.integers[k], 10 * (k + 1));
    }

    // An inline object by its id; an id no object has gives none.
    EXPECT_EQ(call(9, {i(3), n(1), n(0), n(0), n(1), n(100), n(200)}), 0);
    EXPECT_EQ(call(9, {i(4), n(1), n(0), n(0), n(1), n(0), n(0)}), 0);
    ASSERT_EQ(text->inlines.size(), 2u);
    // The object is found by the number 3 set on it above. The six numbers after it are kept in
    // order, with 100 and 200 in the last two places.
    EXPECT_EQ(text->inlines[0].child, child);
    EXPECT_DOUBLE_EQ(text->inlines[0].numbers[4], 100);
    EXPECT_DOUBLE_EQ(text->inlines[0].numbers[5], 200);
    // An unknown number does not stop the record: it is handed on with a null child, so a receiver
    // has to check the pointer.
    EXPECT_EQ(text->inlines[1].child, nullptr);

    // Too few values: not handled, nothing handed on.
    EXPECT_EQ(call(7, {i(1), i(2), i(3), i(4)}), 1);
    EXPECT_EQ(call(8, {n(65)}), 1);
    EXPECT_EQ(text->frames.size(), 1u);
    EXPECT_EQ(text->glyphs.size(), 1u);
    text->ShutdownPreview();
}

// The plain container and a script-backed object of another kind accept the three calls but do
// nothing with them: the answer is 0 and no undo step appears.
TEST_F(PicVeldsparTextTest, BreakApartRecordsChangeNothingOnAContainerOrAnotherKind)
{
    CPicVeldsparText* text = Place(0, 0);
    text->PrepareForPlayer(&player);
    auto* other = new CPicASObj;
    t.keyframe->AddChild(other);
    other->PrepareForPlayer(&player);
    for (CPicASObj* object : {static_cast<CPicASObj*>(text), other}) {
        CPicASObjASWrapper* host = object->WrapperForStage();
        // Sixteen values and the receiver's slot, which is as many as the longest of the three
        // methods needs. The other two get more than they use and still answer 0.
        std::vector<std::int64_t> args(17, player.IntToAtom(1));
        std::int64_t out = 0;
        const int undo = t.UndoCount();
        for (int method : {7, 8, 9}) {
            EXPECT_EQ(host->InvokeMethod(&player, method, 16, args.data(), out), 0) << method;
        }
        EXPECT_EQ(t.UndoCount(), undo);
    }
    text->ShutdownPreview();
    other->ShutdownPreview();
}

} // namespace picveldspartest

// ---------------------------------------------------------------------------
// The stage lays a flow out again when its text changes

namespace picveldspartest {

// Layout cannot be seen directly, so the test counts how often the stage asks for a container's
// description. That count has to rise for the whole chain after an edit, and again after its undo.
TEST_F(PicVeldsparTextTest, AnEditOfAContainerOnTheStageLaysItsChainOutAgain)
{
    CPicVeldsparText* a = Place(0, 0);
    CPicVeldsparText* b = Place(2000, 0);
    CPicVeldsparText* alone = Place(4000, 0);
    a->SetNextConnection(b);
    for (CPicVeldsparText* text : {a, b, alone})
        Preview(text);
    const char* describe = "getVeldspar2ClassicPropertiesString";
    DrawContext context;
    context.player = &player;
    context.parentKey = 17;
    // Drawing files the display object under the parent's key, 17, which is how it is found again
    // on the next line.
    StageDisplayObject* display = a->stageDraw(&context);
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(a->DisplayObjectUnder(17), display);
    // Drawing the first container lays out its chain: both are described.
    const int first = Calls(a, describe), second = Calls(b, describe);
    EXPECT_GE(first, 1);
    EXPECT_GE(second, 1);

    // The edit goes to the first container, yet the second has to be laid out as well, because a
    // longer or shorter text moves the point where the flow runs on.
    VeldsparDozade::replaceWord(a, CString(u"Hi"), 0, 1);
    EXPECT_GT(Calls(a, describe), first);
    EXPECT_GT(Calls(b, describe), second) << "the text running on into the next one";
    const int edited = Calls(b, describe);
    t.Undo();
    EXPECT_GT(Calls(b, describe), edited) << "an undo of the stage lays it out again";

    // A container off the stage is not laid out for an edit.
    VeldsparDozade::replaceWord(alone, CString(u"Hi"), 0, 1);
    // This container has a preview like the others but was not drawn. Its edit reaches the preview
    // without a layout following, so the count stays at zero.
    EXPECT_EQ(Calls(alone, describe), 0);
    a->RemoveFromStage();
}

} // namespace picveldspartest

namespace picveldspartest {

// A flat container answers a hit even for a point far outside its box. Once it is placed in 3D,
// its display object decides, and without one the answer is a miss.
TEST_F(PicVeldsparTextTest, AFlatContainerIsHitEverywhereOnTheStageAOneIn3DByItsDisplayObject)
{
    CPicVeldsparText* text = Place(0, 0);
    EXPECT_TRUE(text->stageHitTest(SPOINT{-5000, 9000}));
    Matrix3D turned;
    // The angle is in radians, and axis 1 follows axis 0, which is x. Any real turn will do, as
    // long as the matrix does not count as flat.
    turned.rotateAxis(1, 0.5f);
    text->SetMatrix3D(turned, false);
    if (!text->HasMatrix3D())
        GTEST_SKIP() << "3D placement not in use for the document";
    // Not on the stage: no display object to hit.
    EXPECT_FALSE(text->stageHitTest(SPOINT{100, 100}));
}

} // namespace picveldspartest

namespace picveldspartest {

// The arrow's hit test of a flat container is its box grown by the
// tolerance, drawn by the renderer or on the stage: the stage, whose
// display object holds only the glyphs, is not asked (here it would answer
// a miss).
TEST_F(PicVeldsparTextTest, AClickInsideAFlatContainersBoxHitsItWhicheverWayItIsDrawn)
{
    CPicVeldsparText* text = Place(2000, 1000);
    Preview(text);
    player.m_pagesOnStage = true;
    // The stage would answer a miss. A hit in the cases below therefore proves that the box
    // decided, and the empty list at the end proves that the stage was not consulted.
    player.m_hitTestAnswer = false;
    const struct
    {
        const char* name;
        SPOINT point;
        bool hit;
    } cases[] = {
        {"the centre", {2500, 1250}, true},
        {"the top-left corner", {2000, 1000}, true},
        {"the bottom-right corner", {3000, 1500}, true},
        {"left, within the tolerance", {1970, 1250}, true},
        {"left, past the tolerance", {1950, 1250}, false},
        {"below", {2500, 1600}, false},
        {"the origin", {0, 0}, false},
    };
    // Runs the cases once with the stage and once without. The point at x 1970 lies 30 outside the
    // left edge, within the tolerance of 40, and hits; the one at 1950 lies 50 outside and misses.
    for (IStagePlayer* stage : {static_cast<IStagePlayer*>(&player), static_cast<IStagePlayer*>(nullptr)}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (stage ? " (on the stage)" : " (renderer)"));
            CPicHitTest probe;
            probe.point = c.point;
            probe.tolerance = 40;
            probe.stagePlayer = stage;
            EXPECT_EQ(text->HitTest(&probe), c.hit);
        }
    }
    EXPECT_TRUE(player.m_hitTested.empty()) << "the stage is not asked";
    // A null probe is answered with a miss instead of being read.
    EXPECT_FALSE(text->HitTest(nullptr));
}

// Placed in 3D, a selected container is framed on the stage round its
// projected box in the parent's space, under an identity frame, as any
// script-backed object placed in 3D: its own box under the node's matrix
// would be placed a second time. Made flat again, it frames its own box
// under the node's matrix once more.
TEST_F(PicVeldsparTextTest, PlacedIn3DASelectedContainerIsFramedRoundItsBoundsInItsParentsSpace)
{
    // Only the address of this variable is used, to give the view an identity. It must outlive
    // each draw or feedback call that receives it.
    int viewToken = 0;
    CPicVeldsparText* text = Place(2000, 1000);
    text->Select(true, true);
    PlayersOf(t.doc).SetStagePlayer(&player);
    // A guard whose destructor takes the player out of the document again, also when an assertion
    // returns from the middle of the test.
    struct Unset
    {
        CSketchDoc& doc;
        ~Unset() { PlayersOf(doc).SetStagePlayer(nullptr); }
    } unset{t.doc};
    // Turned 40 degrees about x round its centre (2500, 1250).
    Matrix3D about;
    // Order matters: the centre goes to the origin, the turn follows, and then the centre goes
    // back. Turned without the two moves, the box would swing round the page's origin and leave
    // its place.
    about.move(-2500, -1250, 0);
    about.rotateAxis(0, 40 * 3.14159265f / 180);
    about.move(2500, 1250, 0);
    text->SetMatrix3D(about, false);
    DrawContext context;
    context.player = &player;
    context.parentKey = 17;
    context.flags |= kDrawActiveView;
    context.view = reinterpret_cast<CStagePlayerView*>(&viewToken);
    StageDisplayObject* display = text->stageDraw(&context);
    ASSERT_NE(display, nullptr);
    EXPECT_TRUE(text->PrepareSelectionFeedback(display));
    const auto* frame = player.LastCall(display->Atom(), "SelectionFrame");
    ASSERT_NE(frame, nullptr);
    // The six numbers are the identity matrix. The box passed with Select is already in the
    // parent's space, so another matrix here would move it a second time.
    EXPECT_EQ(player.Numbers(frame), (std::vector<double>{1, 0, 0, 1, 0, 0}));
    SRECT r;
    bool found = true;
    text->GetSelectionBounds(0, r, found);
    // The projection (here flat) shortens the turned box.
    EXPECT_EQ(r.xmin, 2000);
    EXPECT_EQ(r.xmax, 3000);
    // A turn about x keeps the width and shortens the height: 500 x cos 40 degrees is about 383,
    // which runs from about 1058 to 1442 round the centre at 1250. The check just asks for a box
    // inside the old one.
    EXPECT_GT(r.ymin, 1000);
    EXPECT_LT(r.ymax, 1500);
    std::vector<double> n = player.Numbers(player.LastCall(display->Atom(), "Select"));
    // Select takes seven numbers. The third to sixth are the box's left, top, width and height in
    // pixels, so the bounds are divided by 20. Rounding is allowed for with 0.05 of a pixel.
    ASSERT_EQ(n.size(), 7u);
    EXPECT_NEAR(n[2], r.xmin / 20.0, 0.05);
    EXPECT_NEAR(n[3], r.ymin / 20.0, 0.05);
    EXPECT_NEAR(n[4], (r.xmax - r.xmin) / 20.0, 0.05);
    EXPECT_NEAR(n[5], (r.ymax - r.ymin) / 20.0, 0.05);

    // The identity matrix makes the container flat again. The frame call then carries no numbers,
    // and the box is the container's own: from 0, 0 with 50 by 25 pixels.
    text->SetMatrix3D(Matrix3D(), false);
    EXPECT_TRUE(text->PrepareSelectionFeedback(display));
    EXPECT_TRUE(player.Numbers(player.LastCall(display->Atom(), "SelectionFrame")).empty())
        << "the frame is the node's matrix again";
    n = player.Numbers(player.LastCall(display->Atom(), "Select"));
    ASSERT_EQ(n.size(), 7u);
    EXPECT_EQ(n[2], 0);
    EXPECT_EQ(n[3], 0);
    EXPECT_EQ(n[4], 50);
    EXPECT_EQ(n[5], 25);
    text->ReleaseStagePlayerDisplayObjs(&player);
}

// A selected container shows its selection box on the stage: the box in
// its own space, in its outline colour; deselected, the sprite hides.
TEST_F(PicVeldsparTextTest, ASelectedContainerShowsItsSelectionOnTheStage)
{
    int viewToken = 0;
    CStagePlayerView* view = reinterpret_cast<CStagePlayerView*>(&viewToken);
    CPicVeldsparText* text = Place(2000, 1000);
    // Selected before it is drawn, so drawing alone has to show the selection, without a separate
    // feedback call.
    text->Select(true, true);
    DrawContext context;
    context.player = &player;
    context.parentKey = 17;
    // Both the flag and the view are needed: the selection is shown for an active view, and the
    // view is asked further down whether it hides edges.
    context.flags |= kDrawActiveView;
    context.view = view;
    StageDisplayObject* display = text->stageDraw(&context);
    ASSERT_NE(display, nullptr);
    ASSERT_NE(player.LastCall(display->Atom(), "Select"), nullptr) << "shown as it is drawn";
    EXPECT_TRUE(text->PrepareSelectionFeedback(display));
    const std::vector<double> n = player.Numbers(player.LastCall(display->Atom(), "Select"));
    ASSERT_EQ(n.size(), 7u);
    // The first number switches the selection on and the second is the outline colour. The box
    // follows in the next four.
    EXPECT_EQ(n[0], 1);
    EXPECT_EQ(static_cast<uint32_t>(n[1]), text->stageOutlineColor());
    SRECT r;
    bool found = true;
    text->GetSelectionBounds(0, r, found);
    EXPECT_EQ(r.xmax - r.xmin, 1000);
    // Makes the zeros expected below mean something: the bounds on the page do not start at 0, so
    // an origin of 0 can only come from the container's own space.
    ASSERT_NE(r.xmin, 0);
    // In the container's own space: its display object is placed by the
    // matrix, which holds the box's place on the page.
    EXPECT_EQ(n[2], 0) << "the box, in pixels";
    EXPECT_EQ(n[3], 0);
    EXPECT_EQ(n[4], 50);
    EXPECT_EQ(n[5], 25);

    // Deselecting answers false and drops the sprite. The display object itself stays on the stage
    // and serves again when the container is selected once more.
    text->Select(false, true);
    EXPECT_FALSE(text->PrepareSelectionFeedback(display));
    EXPECT_FALSE(player.DisplayOf(display).selectionSprite);
    // In a view that hides edges the selection does not show.
    text->Select(true, true);
    // The view hides edges although the container is selected. Taking the view out of the set
    // brings the selection back, so nothing was lost in between.
    player.m_edgeHidingViews.insert(view);
    EXPECT_FALSE(text->PrepareSelectionFeedback(display));
    player.m_edgeHidingViews.clear();
    EXPECT_TRUE(text->PrepareSelectionFeedback(display));
    text->RemoveFromStage();
}

} // namespace picveldspartest

namespace picveldspartest {

// Guards the cost of drawing a long flow. With 200 containers, a layout of the whole chain for
// each one drawn would ask for 200 x 200 = 40000 descriptions. The limit of 400 leaves room for
// two per container.
TEST_F(PicVeldsparTextTest, ALongChainDrawnContainerByContainerIsLaidOutOnce)
{
    constexpr int kCount = 200;
    std::vector<CPicVeldsparText*> chain;
    for (int i = 0; i < kCount; ++i) {
        chain.push_back(Place(0, i * 600));
        // Each container is linked to the one before it as soon as it is placed, which makes one
        // flow of all 200.
        if (i > 0)
            chain[i - 1]->SetNextConnection(chain[i]);
        Preview(chain.back());
    }
    DrawContext context;
    context.player = &player;
    context.parentKey = 17;
    for (CPicVeldsparText* text : chain) {
        ASSERT_NE(text->stageDraw(&context), nullptr);
    }
    int described = 0;
    for (CPicVeldsparText* text : chain)
        described += Calls(text, "getVeldspar2ClassicPropertiesString");
    EXPECT_LE(described, 2 * kCount);

    // Off the stage and drawn again: laid out again, once.
    for (CPicVeldsparText* text : chain)
        text->ClearStage(17, &player);
    for (CPicVeldsparText* text : chain) {
        ASSERT_NE(text->stageDraw(&context), nullptr);
    }
    int again = 0;
    for (CPicVeldsparText* text : chain)
        again += Calls(text, "getVeldspar2ClassicPropertiesString");
    // The counts are running totals, so the second round is the difference. It has to be above
    // zero, because a cleared stage needs a new layout, and within the same limit as the first
    // round.
    EXPECT_GT(again, described);
    EXPECT_LE(again - described, 2 * kCount);
    for (CPicVeldsparText* text : chain)
        text->RemoveFromStage();
}

} // namespace picveldspartest

namespace picveldspartest {

// Frame 5 of the drawing context is stored on the display object. Outside a symbol there is no
// symbol frame to name, and -1 says so.
TEST_F(PicVeldsparTextTest, AContainerDrawnAtAFrameKeepsThatFrameAndNamesNoSymbolFrame)
{
    CPicVeldsparText* text = Place(0, 0);
    DrawContext context;
    context.player = &player;
    context.parentKey = 17;
    context.frame = 5;
    StageDisplayObject* display = text->stageDraw(&context);
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->FrameNumber(), 5);
    EXPECT_EQ(display->SymbolFrameNumber(), -1);
    text->RemoveFromStage();
}

} // namespace picveldspartest

// ---------------------------------------------------------------------------
// Whole pages saved and opened again

#include "ObjectStore/tests/EffectOwner.h"

namespace picveldspartest {

// The containers among the children of `frame`, in their order.
std::vector<CPicVeldsparText*> ContainersIn(CPicObj* frame)
{
    // A null frame gives an empty list, so a caller can check the size instead of the pointer.
    // Other children are passed over, and objects of derived container classes are included.
    std::vector<CPicVeldsparText*> out;
    for (CPicObj* child = frame ? frame->GetFirstChild() : nullptr; child; child = child->GetNext())
        if (child->IsKindOf(RUNTIME_CLASS(CPicVeldsparText)))
            out.push_back(static_cast<CPicVeldsparText*>(child));
    return out;
}

// Saves a page with two linked containers and reads it into a second page of the same document.
// The first container has all the extras and the second none, so values that ended up on the wrong
// container would show.
TEST(VeldsparPageRecord, LinkedContainersKeepMarkupLinksIdsAndFiltersThroughTheBinaryPage)
{
    ObjectStoreClassInit();
    TimelineDocument d;
    CPicLayer* layer = d.AddLayer({1});
    CPicObj* frame = layer->GetFirstChild();
    auto place = [&](int32_t x, const char16_t* markup) {
        const SRECT box{x, x + 1000, 0, 500};
        auto* text = new CPicVeldsparText(&box, CString(markup), false);
        frame->AddChild(text, CPicObj::kLast);
        return text;
    };
    CPicVeldsparText* a = place(0, u"<flow>Hello</flow>");
    CPicVeldsparText* b = place(2000, u"<flow>World</flow>");
    ASSERT_TRUE(a->SetNextConnection(b));
    FilterList blur = Filters({1});
    a->SetGraphicEffectList(blur.get(), -1, -1, false, 0);
    a->SetStringId(CString(u"sid"));
    a->SetVariable(CString(u"var"));
    auto* numbered = new CPicASObj(nullptr, CString(), false);
    auto* anonymous = new CPicASObj(nullptr, CString(), false);
    a->AddChild(anonymous);
    a->AddChild(numbered);
    numbered->GenerateUniqueID();
    a->SetChildID(numbered, 3);

    // The document's own version, whose record keeps links and filters.
    const int version = VersionsOf(d.doc).GetKsaVersionForSaveAs();
    // Version 10 records do not keep links or filters. Should the document's own version ever fall
    // below 11, the checks further down would fail for that reason, so the test stops here first.
    ASSERT_GE(version, 11);
    const Bytes bytes = Store(version, [&](CArchive& ar) { d.scene.SerializeContent(ar); }, &d.doc);
    CDocumentPage back(ModelOf(&d.doc));
    ASSERT_EQ(Load(bytes, [&](CArchive& ar) { back.SerializeContent(ar); }, &d.doc), 0);
    ASSERT_NE(back.GetContent(), nullptr);
    CPicObj* backLayer = back.GetContent()->GetLayerFromIndex(0);
    ASSERT_NE(backLayer, nullptr);
    const std::vector<CPicVeldsparText*> read = ContainersIn(backLayer->GetFirstChild());
    ASSERT_EQ(read.size(), 2u);
    CPicVeldsparText* ra = read[0];
    CPicVeldsparText* rb = read[1];
    EXPECT_EQ(ra->GetData(), CString(u"<flow>Hello</flow>"));
    EXPECT_EQ(rb->GetData(), CString(u"<flow>World</flow>"));
    // The links must join the two containers just read. A link that still led to the originals,
    // which are alive in the same document, would fail this comparison.
    EXPECT_EQ(ra->GetConnectedObject(1), rb);
    EXPECT_EQ(rb->GetConnectedObject(0), ra);
    EXPECT_EQ(ra->GetConnectedObject(0), nullptr);
    EXPECT_EQ(rb->GetConnectedObject(1), nullptr);
    EXPECT_EQ(KindsOf(ra->GetFilters()), (std::vector<int>{1}));
    EXPECT_TRUE(KindsOf(rb->GetFilters()).empty());
    EXPECT_EQ(ra->GetStringId(), CString(u"sid"));
    EXPECT_EQ(ra->GetVariable(), CString(u"var"));
    std::vector<int> ids;
    for (CPicObj* child = ra->GetFirstChild(); child; child = child->GetNext())
        ids.push_back(ra->FindChildID(child));
    // The object without an identifier comes first, as it was added first, and reads back without
    // a number.
    EXPECT_EQ(ids, (std::vector<int>{-1, 3}));
}

// Saved for version 10, whose records keep no connection identifiers and no
// script-backed children, a container whose inline objects have identifiers
// writes no child ids for them, so the page reads back.
TEST(VeldsparPageRecord, AContainerWithNumberedChildrenSavedForVersion10ReadsBack)
{
    ObjectStoreClassInit();
    TimelineDocument d;
    CPicLayer* layer = d.AddLayer({1});
    CPicObj* frame = layer->GetFirstChild();
    const SRECT box{0, 1000, 0, 500};
    auto* text = new CPicVeldsparText(&box, CString(u"<flow>Hello</flow>"), false);
    frame->AddChild(text, CPicObj::kLast);
    text->SetStringId(CString(u"sid"));
    text->SetVariable(CString(u"var"));
    auto* numbered = new CPicASObj(nullptr, CString(), false);
    text->AddChild(numbered);
    numbered->GenerateUniqueID();
    text->SetChildID(numbered, 3);

    // Two older versions whose records differ. In both, the markup, string id and variable have to
    // come back intact although the inline object's number is not among what is kept.
    for (const int version : {8, 10}) {
        SCOPED_TRACE(version);
        const Bytes bytes = Store(version, [&](CArchive& ar) { d.scene.SerializeContent(ar); }, &d.doc);
        CDocumentPage back(ModelOf(&d.doc));
        ASSERT_EQ(Load(bytes, [&](CArchive& ar) { back.SerializeContent(ar); }, &d.doc), 0);
        ASSERT_NE(back.GetContent(), nullptr);
        CPicObj* backLayer = back.GetContent()->GetLayerFromIndex(0);
        ASSERT_NE(backLayer, nullptr);
        const std::vector<CPicVeldsparText*> read = ContainersIn(backLayer->GetFirstChild());
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0]->GetData(), CString(u"<flow>Hello</flow>"));
        EXPECT_EQ(read[0]->GetStringId(), CString(u"sid"));
        EXPECT_EQ(read[0]->GetVariable(), CString(u"var"));
    }
}

// Follows the mark that a converted text carries: set by the conversion, reported by saves to
// older versions, and cleared by writing the folder form.
TEST(VeldsparConversion, TheOlderVersionWarningLastsUntilAFolderSave)
{
    ObjectStoreClassInit();
    RecordingStagePlayer player;
    RecordingAlerts alerts;
    TimelineDocument d;
    CPicLayer* layer = d.AddLayer({1});
    CPicObj* frame = layer->GetFirstChild();
    const SRECT box{0, 1000, 0, 500};
    auto* container = new CPicVeldsparText(&box, CString(u"<flow/>"), false);
    frame->AddChild(container, CPicObj::kLast);
    const CString warning(u"Veldspar text (already converted to classic text)");
    // Asks the whole content and looks for the exact wording, so other warnings of the same save
    // neither help nor harm.
    auto warns = [&](int version) {
        CStringArray warnings;
        d.content->GetSerializeWarning(version, warnings);
        for (int i = 0; i < warnings.GetSize(); ++i)
            if (warnings.GetAt(i) == warning)
                return true;
        return false;
    };
    EXPECT_FALSE(warns(10)) << "a container itself gives no such warning";

    RecordStage(PlayersOf(d.doc)).SetPlayer(&player);
    container->PrepareForPlayer(&player);
    player.m_onInvoke = [&](std::int64_t, const RecordingStagePlayer::ScriptCall& call) -> std::int64_t {
        if (call.name != "getVeldspar2ClassicPropertiesString")
            return 0;
        return player.Atom("string <DOMDynamicText width=\"54\" height=\"24\"><textRuns><DOMTextRun><characters>"
                           "Hello</characters><textAttrs><DOMTextAttrs size=\"12\"/></textAttrs></DOMTextRun>"
                           "</textRuns></DOMDynamicText>");
    };
    // The conversion replaces the container, so from here on the test works with the frame's first
    // child and not with the old pointer.
    ASSERT_EQ(veldspar2classic::ChangeAllToClassic(ModelOf(&d.doc), true), 1);
    RecordStage(PlayersOf(d.doc)).SetPlayer(nullptr);
    ASSERT_TRUE(frame->GetFirstChild() && frame->GetFirstChild()->IsPicText());
    auto* text = static_cast<CPicText*>(frame->GetFirstChild());

    for (int version : {8, 10}) {
        EXPECT_TRUE(warns(version)) << version;
    }
    // Once written in the folder form the text is an ordinary classic text.
    wadr::CXKSNullHandler folder;
    // Writing has a side effect on the text: it clears convertedFromRichText. The handler ignores
    // what it is given, since only that effect is of interest here.
    text->WriteXKS(&folder, nullptr, 0);
    EXPECT_FALSE(text->convertedFromRichText);
    EXPECT_FALSE(warns(10));
}

// The text engine hears whose links changed: the rich text containers with
// a preview, once each, in one call to the first one's preview; other
// objects and containers without a preview are passed over, and when none
// is left nothing is called.
TEST_F(PicVeldsparTextTest, ChangedConnectionsNameOnlyContainersWithAPreview)
{
    CPicVeldsparText* a = Place(0, 0);
    CPicVeldsparText* b = Place(3000, 0);
    CPicVeldsparText* c = Place(6000, 0);
    const SRECT box{0, 1000, 0, 1000};
    auto* component = new CPicASObj(&box, CString(u"{}"), false);
    t.keyframe->AddChild(component);
    component->PrepareForPlayer(&player);
    EXPECT_EQ(VeldsparDozade::changedConnections({}), 0);
    // The component has a preview but is of another kind, the container is of the right kind but
    // has no preview, and a null entry is allowed. None of them counts, so the answer is 0 and no
    // call is made.
    EXPECT_EQ(VeldsparDozade::changedConnections({component, a, nullptr}), 0) << "no container has a preview";
    Preview(b);
    Preview(c);
    EXPECT_EQ(PreviewCalls("ChangedConnection"), 0);

    // Of the five entries two are left: c is named once although it is listed twice, and b
    // follows. The answer is the number of containers named, and the order is that of the first
    // mention.
    EXPECT_EQ(VeldsparDozade::changedConnections({component, a, c, b, c}), 2);
    EXPECT_EQ(PreviewCalls("ChangedConnection"), 1) << "asked once of the player's preview";
    const auto* call = player.LastCall(player.VeldsparPreview()->Object(), "ChangedConnection");
    ASSERT_NE(call, nullptr);
    ASSERT_EQ(call->arguments.size(), 1u);
    std::vector<std::int64_t> named;
    // The single argument is an array of the player. It was filled by push calls, which the player
    // records under the array's own atom, so the names are read from there.
    for (const auto& push : player.m_scriptCalls[call->arguments[0]])
        if (push.name == "push" && push.arguments.size() == 1)
            named.push_back(push.arguments[0]);
    EXPECT_EQ(named, (std::vector<std::int64_t>{c->PreviewAtom(), b->PreviewAtom()}));
}

} // namespace picveldspartest

#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"

namespace picveldspartest {

// A container on each of a graphic symbol's three keyframes: drawn through
// an instance, each names the symbol's frame it is drawn at (the frame the
// instance's loop and first frame give); the symbol's own drawing context
// names the timeline.
TEST_F(PicVeldsparTextTest, AContainerInsideASymbolNamesTheSymbolsFrameItIsDrawnAt)
{
    CDocumentPage symbol;
    symbol.SetContent(new CPicPage);
    // Builds a symbol of one layer with three keyframes, a container on each, so the frame shown
    // can be told by which container was drawn.
    auto* layer = new CPicLayer;
    symbol.GetContent()->AddChild(layer, CPicObj::kLast);
    std::vector<CPicVeldsparText*> containers;
    for (int i = 0; i < 3; ++i) {
        const SRECT box{0, 1000, 0, 500};
        auto* text = new CPicVeldsparText(&box, CString(), false);
        layer->Create()->AddChild(text);
        containers.push_back(text);
    }
    // Declared after the page it links to, so it is destroyed first and does not outlive its
    // symbol.
    CPicSymbol instance(false);
    instance.SetLibraryPageLink(&symbol);
    struct Case {
        int firstFrame;
        int parentFrame;
        int shown;
    };
    // The frame shown is the sum of first frame and parent frame, wrapped at the symbol's three
    // frames: 0 and 4 give 1, and 1 and 2 give 0.
    const Case cases[] = {{0, 0, 0}, {0, 1, 1}, {0, 2, 2}, {0, 4, 1}, {1, 0, 1}, {1, 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstFrame * 10 + c.parentFrame);
        instance.SetFrameOffset(c.firstFrame);
        DrawContext context;
        context.player = &player;
        context.parentKey = 23;
        context.frame = c.parentFrame;
        StageDisplayObject* shown = instance.stageDraw(&context);
        ASSERT_NE(shown, nullptr);
        ASSERT_EQ(shown->SymbolFrameNumber(), c.shown);
        // The container of that frame is drawn (under the frame's display
        // object) at the symbol's frame, the first of its keyframe.
        const auto& displays = containers[size_t(c.shown)]->DisplayObjects();
        ASSERT_FALSE(displays.empty());
        for (const auto& [key, display] : displays) {
            EXPECT_EQ(display->SymbolFrameNumber(), c.shown);
            EXPECT_EQ(display->FrameNumber(), 0);
        }
        // Clears the instance from the stage under the same key, so the display objects looked at
        // in the next case belong to that case.
        instance.ClearStage(23, &player);
    }
    for (CPicVeldsparText* text : containers)
        text->RemoveFromStage();
}

} // namespace picveldspartest

#include <algorithm>
#include <functional>

#include "ObjectStore/PersistentData.h"

namespace picveldspartest {

// Saved for version 10, the container's record keeps none of its filters,
// bitmap caching, 3D, blend, colour effect, links, inline objects' numbers
// or persistent data:
// each it has is named among the warnings of that save, and none for the
// document's own version.
TEST(VeldsparSaveWarnings, AVersion10SaveNamesWhatTheContainersRecordCannotKeep)
{
    ObjectStoreClassInit();
    struct Case {
        const char* name;
        // Gives the first container one feature. The second container is passed as well because a
        // link needs two ends; the other cases leave it alone.
        std::function<void(CPicVeldsparText*, CPicVeldsparText*)> give;
        const char16_t* warning;
    };
    const Case cases[] = {
        {"filters",
         [](CPicVeldsparText* a, CPicVeldsparText*) {
             FilterList blur = Filters({1});
             a->SetGraphicEffectList(blur.get(), -1, -1, false, 0);
         },
         u"Filters"},
        {"caching", [](CPicVeldsparText* a, CPicVeldsparText*) { a->SetBitmapMode(1); }, u"Runtime Bitmap Caching"},
        {"3D", [](CPicVeldsparText* a, CPicVeldsparText*) { a->Set3DRotationAngle(0, 30, 0); }, u"3D Transformation"},
        {"blend", [](CPicVeldsparText* a, CPicVeldsparText*) { a->SetBlendMode(3); }, u"Blend Mode"},
        {"colour", [](CPicVeldsparText* a, CPicVeldsparText*) { a->SetColorEffectAlpha(50, false); },
         u"Color effect of Veldspar text"},
        {"links", [](CPicVeldsparText* a, CPicVeldsparText* b) { ASSERT_TRUE(a->SetNextConnection(b)); },
         u"Links between Veldspar text containers"},
        {"inline",
         [](CPicVeldsparText* a, CPicVeldsparText*) {
             auto* child = new CPicASObj(nullptr, CString(), false);
             a->AddChild(child);
             child->GenerateUniqueID();
             a->SetChildID(child, 3);
         },
         u"Inline graphics of Veldspar text"},
        {"data",
         [](CPicVeldsparText* a, CPicVeldsparText*) {
             auto* data = new CPersistentData;
             data->AddDataItem(new CIntegerPersistentData(CString(u"n"), 7));
             a->SetPersistentData(data);
         },
         u"Persistent data of Veldspar text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimelineDocument d;
        CPicObj* frame = d.AddLayer({1})->GetFirstChild();
        auto place = [&](int32_t x) {
            const SRECT box{x, x + 1000, 0, 500};
            auto* text = new CPicVeldsparText(&box, CString(u"<flow>Hi</flow>"), false);
            frame->AddChild(text, CPicObj::kLast);
            return text;
        };
        CPicVeldsparText* a = place(0);
        CPicVeldsparText* b = place(2000);
        // The container is asked before it gets its feature and must give no warning. What is
        // found afterwards is then due to the feature.
        CStringArray plain;
        a->GetSerializeWarning(10, plain);
        EXPECT_EQ(plain.GetSize(), 0) << "nothing to lose yet";
        c.give(a, b);
        CStringArray old;
        // The answer is true once there is something to warn of. The whole page is asked here, so
        // the warning also has to travel up from the container.
        EXPECT_TRUE(d.content->GetSerializeWarning(10, old));
        std::vector<std::u16string> got;
        for (int i = 0; i < old.GetSize(); ++i)
            got.push_back(old.GetAt(i).GetString());
        EXPECT_NE(std::find(got.begin(), got.end(), std::u16string(c.warning)), got.end());
        CStringArray own;
        // The document's own version keeps each of these features, so the same page must give an
        // empty list.
        d.content->GetSerializeWarning(VersionsOf(d.doc).GetKsaVersionForSaveAs(), own);
        EXPECT_EQ(own.GetSize(), 0);
    }
}

} // namespace picveldspartest

#include "ObjectStore/PicBitmap.h"

namespace picveldspartest {

// An inline image given another bitmap, or an inline symbol whose symbol
// changed, is handed to the container's player as a changed inline graphic;
// without a player nothing is handed on.
TEST_F(PicVeldsparTextTest, AChangedInlineImageOrSymbolIsHandedToTheContainersPlayer)
{
    CPicVeldsparText* text = Place(0, 0);
    auto* image = new CPicBitmap;
    auto* symbol = new CPicSymbol(false);
    text->AddChild(image);
    text->AddChild(symbol);
    // These two changes happen before the container has a preview and must leave no trace. The
    // same two calls follow once it has one, and just those are recorded, in the order image,
    // symbol.
    image->SetBits(nullptr);
    symbol->SymbolChanged(nullptr);
    EXPECT_TRUE(player.m_changedInline.empty()) << "not on a stage";
    Preview(text);
    image->SetBits(nullptr);
    symbol->SymbolChanged(nullptr);
    EXPECT_EQ(player.m_changedInline, (std::vector<CPicObj*>{image, symbol}));
    text->RemoveFromStage();
}

} // namespace picveldspartest

namespace picveldspartest {

// Saved for version 8 or 9, a container's records are their newest forms
// without the object identifiers those versions' object records hold: what
// the container has reads back, or is named among the save's warnings.
TEST(VeldsparSaveWarnings, AVersion8Or9SaveReadsBackWhatItKeepsAndNamesWhatItDrops)
{
    ObjectStoreClassInit();
    struct Case {
        const char* name;
        std::function<void(CPicVeldsparText*, CPicVeldsparText*)> give;
        // Asked about the two containers read back, never about the originals, and answers whether
        // the feature survived the round trip.
        std::function<bool(CPicVeldsparText*, CPicVeldsparText*)> kept;
        const char16_t* warning;
        // Says whether versions 8 and 9 keep the feature. Where it is true, the warning in the row
        // is the one that must not appear.
        bool keeps;
    };
    const Case cases[] = {
        {"markup, string id and variable",
         [](CPicVeldsparText* a, CPicVeldsparText*) {
             a->SetStringId(CString(u"sid"));
             a->SetVariable(CString(u"var"));
         },
         [](CPicVeldsparText* a, CPicVeldsparText* b) {
             return a->GetData() == CString(u"<flow>Hello</flow>") && b->GetData() == CString(u"<flow>World</flow>") &&
                    a->GetStringId() == CString(u"sid") && a->GetVariable() == CString(u"var");
         },
         nullptr, true},
        {"filters",
         [](CPicVeldsparText* a, CPicVeldsparText*) {
             // A version 10 save drops filters and warns of them, whereas versions 8 and 9 bring
             // them back. The older number does not mean a poorer record here.
             FilterList blur = Filters({1});
             a->SetGraphicEffectList(blur.get(), -1, -1, false, 0);
         },
         [](CPicVeldsparText* a, CPicVeldsparText*) { return KindsOf(a->GetFilters()) == std::vector<int>{1}; },
         u"Filters", true},
        {"caching", [](CPicVeldsparText* a, CPicVeldsparText*) { a->SetBitmapMode(1); },
         [](CPicVeldsparText* a, CPicVeldsparText*) { return a->GetBitmapMode() == 1; }, u"Runtime Bitmap Caching", true},
        {"3D", [](CPicVeldsparText* a, CPicVeldsparText*) { a->Set3DRotationAngle(0, 30, 0); },
         [](CPicVeldsparText* a, CPicVeldsparText*) {
             double x = 0, y = 0, z = 0;
             a->Get3DRotationAngle(x, y, z);
             // Compares the angle exactly: 30 has to come back as it was set, without loss through
             // a rounded matrix.
             return y == 30;
         },
         u"3D Transformation", true},
        {"blend", [](CPicVeldsparText* a, CPicVeldsparText*) { a->SetBlendMode(3); },
         [](CPicVeldsparText* a, CPicVeldsparText*) { return a->GetBlendMode() == 3; }, u"Blend Mode", true},
        {"colour", [](CPicVeldsparText* a, CPicVeldsparText*) { a->SetColorEffectAlpha(50, false); },
         [](CPicVeldsparText* a, CPicVeldsparText*) {
             return a->GetColorEffect().m_kind != ColorTransformExtended::kNone;
         },
         u"Color effect of Veldspar text", true},
        {"links", [](CPicVeldsparText* a, CPicVeldsparText* b) { ASSERT_TRUE(a->SetNextConnection(b)); },
         [](CPicVeldsparText* a, CPicVeldsparText* b) {
             // Both directions are checked, since a link that came back on one end alone would not
             // count as kept.
             return a->GetConnectedObject(1) == b && b->GetConnectedObject(0) == a;
         },
         u"Links between Veldspar text containers", false},
        {"inline",
         [](CPicVeldsparText* a, CPicVeldsparText*) {
             auto* child = new CPicASObj(nullptr, CString(), false);
             a->AddChild(child);
             child->GenerateUniqueID();
             a->SetChildID(child, 3);
         },
         [](CPicVeldsparText* a, CPicVeldsparText*) {
             return a->GetFirstChild() && a->FindChildID(a->GetFirstChild()) == 3;
         },
         u"Inline graphics of Veldspar text", false},
        {"data",
         [](CPicVeldsparText* a, CPicVeldsparText*) {
             auto* data = new CPersistentData;
             data->AddDataItem(new CIntegerPersistentData(CString(u"n"), 7));
             a->SetPersistentData(data);
         },
         [](CPicVeldsparText* a, CPicVeldsparText*) {
             return a->GetPersistentData() && !a->GetPersistentData()->IsEmpty();
         },
         u"Persistent data of Veldspar text", false},
    };
    // Runs each feature through both versions in a new document, so warnings or containers of one
    // case do not reach the next.
    for (const int version : {8, 9}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(version) + " " + c.name);
            TimelineDocument d;
            CPicObj* frame = d.AddLayer({1})->GetFirstChild();
            auto place = [&](int32_t x, const char16_t* markup) {
                const SRECT box{x, x + 1000, 0, 500};
                auto* text = new CPicVeldsparText(&box, CString(markup), false);
                frame->AddChild(text, CPicObj::kLast);
                return text;
            };
            CPicVeldsparText* a = place(0, u"<flow>Hello</flow>");
            CPicVeldsparText* b = place(2000, u"<flow>World</flow>");
            c.give(a, b);
            CStringArray warnings;
            d.content->GetSerializeWarning(version, warnings);
            bool warned = false;
            std::string all;
            for (int i = 0; i < warnings.GetSize(); ++i) {
                // Collects the wording of all warnings, so a failing check can print what was said
                // instead of just how many there were.
                all += warnings.GetAt(i).ToUtf8() + "; ";
                warned = warned || (c.warning && warnings.GetAt(i) == CString(c.warning));
            }
            const Bytes bytes = Store(version, [&](CArchive& ar) { d.scene.SerializeContent(ar); }, &d.doc);
            CDocumentPage back(ModelOf(&d.doc));
            ASSERT_EQ(Load(bytes, [&](CArchive& ar) { back.SerializeContent(ar); }, &d.doc), 0);
            ASSERT_NE(back.GetContent(), nullptr);
            CPicObj* backLayer = back.GetContent()->GetLayerFromIndex(0);
            ASSERT_NE(backLayer, nullptr);
            const std::vector<CPicVeldsparText*> read = ContainersIn(backLayer->GetFirstChild());
            ASSERT_EQ(read.size(), 2u);
            const bool kept = c.kept(read[0], read[1]);
            EXPECT_EQ(kept, c.keeps);
            // Nothing kept is warned of; nothing dropped goes unnamed.
            if (kept) {
                // A feature that survived must leave the list quite empty, not merely without its
                // own warning. A dropped one has to be among the warnings by name.
                EXPECT_EQ(warnings.GetSize(), 0) << all;
            } else {
                EXPECT_TRUE(warned) << all;
            }
        }
    }
}

// The player's one rich text preview: every container asks it, naming
// itself by its own preview's host object; the preview is the rich text
// type's preview object, taken once.
TEST(VeldsparPreviewPerPlayer, EveryContainerAsksThePlayersOnePreviewByItsOwnAtom)
{
    ObjectStoreClassInit();
    RecordingStagePlayer player;
    TestDocument t;
    const SRECT box{0, 1000, 0, 500};
    auto* a = new CPicVeldsparText(&box, CString(), false);
    auto* b = new CPicVeldsparText(&box, CString(), false);
    t.keyframe->AddChild(a);
    t.keyframe->AddChild(b);
    // The order is turned round on purpose: the containers are prepared before the player's
    // preview is ready. They have a player then but no preview to ask, and the length is answered
    // as -1.
    a->PrepareForPlayer(&player);
    b->PrepareForPlayer(&player);
    EXPECT_EQ(a->getVeldsparPreviewManager(), nullptr) << "the player's preview is not ready yet";
    EXPECT_EQ(VeldsparDozade::getLength(a), -1);

    player.InitializeVeldspar(true);
    StageVeldsparPreview* preview = player.VeldsparPreview();
    ASSERT_TRUE(preview->Initialized());
    ASSERT_EQ(player.m_libraryInfos.size(), 1u) << "the rich text type's libraries";
    const std::int64_t info = player.m_libraryInfos.begin()->second;
    // The base of the preview is the object that the library information holds under "preview".
    // The containers get the same one without being prepared again.
    EXPECT_EQ(preview->Object(), player.Property(info, "preview"));
    EXPECT_TRUE(player.m_veldsparInfos.empty()) << "a type with a preview object needs no stage movie's answer";
    EXPECT_EQ(std::count(player.m_log.begin(), player.m_log.end(), "CreateASObject ks.text.PreviewManager"), 0)
        << "no container makes a preview of its own";
    EXPECT_EQ(a->getVeldsparPreviewManager(), preview);
    EXPECT_EQ(b->getVeldsparPreviewManager(), preview);
    ASSERT_NE(a->PreviewAtom(), b->PreviewAtom());

    player.m_answers["getLength"] = player.IntToAtom(4);
    // The stage's 4 is answered as 5, and the same canned answer serves both containers. Which one
    // asked shows only in the atom recorded with the call.
    EXPECT_EQ(VeldsparDozade::getLength(a), 5);
    EXPECT_EQ(VeldsparDozade::getLength(b), 5);
    std::vector<std::int64_t> named;
    for (const auto& call : player.CallsOn(preview->Object()))
        if (call.name == "getLength" && call.arguments.size() == 1)
            named.push_back(call.arguments[0]);
    // Two calls in all, one per container. The earlier question, asked before the preview was
    // ready, left no call behind.
    EXPECT_EQ(named, (std::vector<std::int64_t>{a->PreviewAtom(), b->PreviewAtom()}));

    // Once: a second initialisation keeps the base.
    preview->SetPreviewBase(player.Atom("object another base"));
    player.InitializeVeldspar(true);
    EXPECT_EQ(preview->Object(), player.Atom("object another base"));
    EXPECT_EQ(player.m_libraryInfos.size(), 1u);
}

// A rich text type whose information names no preview object hands the
// information to the stage movie; until the movie names the base back the
// preview answers its defaults without a call. A player without library
// information leaves the preview to be initialised again.
TEST(VeldsparPreviewPerPlayer, WithoutAPreviewObjectTheStageMovieNamesTheBase)
{
    ObjectStoreClassInit();
    struct LateLibraries : RecordingStagePlayer {
        // Plays three stages by the number of requests: the first gets no information, the second
        // gets information whose preview is the null object, and later ones get a real preview
        // object.
        std::int64_t LoadPreviewLibraries(CPicASObj* object) override
        {
            ++asked;
            if (asked == 1)
                return 0;
            // The preview object arrives after the rich text preview asked.
            const std::int64_t info = RecordingStagePlayer::LoadPreviewLibraries(object);
            m_properties[{info, "preview"}] = asked == 2 ? NullObjectAtom() : Atom("object arrived preview");
            return info;
        }
        int asked = 0;
    } player;
    TestDocument t;
    player.InitializeVeldspar(true);
    EXPECT_FALSE(player.VeldsparPreview()->Initialized()) << "no library information";
    EXPECT_TRUE(player.m_veldsparInfos.empty());
    // The first attempt found no information and left the preview open for another. This one gets
    // information without a preview object and passes it on to the stage movie. A third attempt no
    // longer asks.
    player.InitializeVeldspar(true);
    EXPECT_EQ(player.asked, 2) << "tried again";
    ASSERT_EQ(player.m_veldsparInfos.size(), 1u);
    EXPECT_EQ(player.m_veldsparInfos[0], player.m_libraryInfos.begin()->second);
    EXPECT_FALSE(player.VeldsparPreview()->Initialized());
    player.InitializeVeldspar(true);
    EXPECT_EQ(player.asked, 2) << "once the player is remembered";

    const SRECT box{0, 1000, 0, 500};
    auto* text = new CPicVeldsparText(&box, CString(), false);
    t.keyframe->AddChild(text);
    // This request is the third, so the container's own preview is initialised although the
    // player's shared one still has no base. The two states are independent.
    text->PrepareForPlayer(&player);
    ASSERT_TRUE(text->GetPreview().Initialized());
    // Counts the receivers that were called so far. A question sent out in spite of the missing
    // base would go to an object not called before and add an entry.
    const std::size_t calls = player.m_scriptCalls.size();
    EXPECT_EQ(VeldsparDozade::getRawIndex(text, 0, 0), -1);
    EXPECT_FALSE(VeldsparDozade::isRange(text));
    EXPECT_EQ(player.m_scriptCalls.size(), calls) << "no call while there is no base";

    const std::int64_t base = player.Atom("object rich text base");
    player.VeldsparPreview()->SetPreviewBase(player.NullObjectAtom());
    EXPECT_FALSE(player.VeldsparPreview()->Initialized()) << "the null object is no base";
    // With the base named, the preview works at once: the container needs no new preparation, and
    // the next question goes to that object with the container's atom first.
    player.VeldsparPreview()->SetPreviewBase(base);
    ASSERT_TRUE(player.VeldsparPreview()->Initialized());
    player.m_answers["getRawIndex"] = player.IntToAtom(7);
    EXPECT_EQ(VeldsparDozade::getRawIndex(text, 0, 2), 7);
    const auto* call = player.LastCall(base, "getRawIndex");
    ASSERT_NE(call, nullptr);
    ASSERT_EQ(call->arguments.size(), 3u);
    EXPECT_EQ(call->arguments[0], text->PreviewAtom());
}

} // namespace picveldspartest

namespace {

// A double click's word in a container's own text is the word a word move
// knows: letters of any script with their marks, an apostrophe or decimal
// point inside, a change of script between words; any other character
// alone; at a paragraph's or the text's end the word that ends there.
TEST(VeldsparWords, ADoubleClickSelectsTheWordAWordMoveGoesBy)
{
    struct Case {
        std::u16string text;
        int at;
        int from, to;
    };
    const std::u16string row = u"alpha beta, gamma\rdelta";
    // Position 17 is the paragraph break and still gives gamma, and 23 is the text's end and gives
    // delta. The symbol outside the basic plane takes two units: asked at its second half, it is
    // selected whole, from 2 to 4. Between two breaks, and in an empty text, the range is empty.
    const Case cases[] = {
        {row, 2, 0, 5},
        {row, 7, 6, 10},
        {row, 10, 10, 11},
        {row, 5, 5, 6},
        {row, 20, 18, 23},
        {row, 17, 12, 17},
        {row, 23, 18, 23},
        {u"\u0141\u00F3d\u017A i", 1, 0, 4},
        {u"e\u0301te x", 1, 0, 4},
        {u"don't", 0, 0, 5},
        {u"pi 3.14", 4, 3, 7},
        {u"abc\u65E5\u672C", 1, 0, 3},
        {u"abc\u65E5\u672C", 4, 3, 5},
        {u"\u05E9\u05B8\u05DC\u05D5\u05DD x", 0, 0, 5},
        {u"\u0628\u0650\u0628\u060C \u0639", 1, 0, 3},
        {u"\u0628\u0650\u0628\u060C \u0639", 3, 3, 4},
        {u"a \U0001F600 b", 3, 2, 4},
        {u"a\t\uFFFCb", 2, 2, 3},
        {u"a\r\rb", 2, 2, 2},
        {u"", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at << " in " << std::string(c.text.begin(), c.text.end()));
        int from = -1, to = -1;
        // The same position is passed twice, which is how a double click is expressed. Two
        // different positions stretch the range, as at the end of this test.
        veldspar2classic::WordsAround(c.text, c.at, c.at, from, to);
        EXPECT_EQ(from, c.from);
        EXPECT_EQ(to, c.to);
        // A word move back from the word's end lands on its start.
        if (c.to > c.from && u_isalnum(c.text[size_t(c.from)])) {
            EXPECT_EQ(veldspar2classic::WordMove(c.text, c.to, true), c.from);
        }
    }
    // Two positions: from the start of the first word to the end of the
    // second, either way round.
    int from = 0, to = 0;
    // The later position comes first: 20 lies in delta and 7 in beta. The range still runs
    // forward, from 6 to 23.
    veldspar2classic::WordsAround(row, 20, 7, from, to);
    EXPECT_EQ(from, 6);
    EXPECT_EQ(to, 23);
}

} // namespace
