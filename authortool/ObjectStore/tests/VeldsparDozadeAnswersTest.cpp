// The rich text questions put to the live stage for one container: each
// asks the stage's method of its own name, with the container's preview
// identifier first, and turns the answer back; without a preview each gives
// its fixed answer and asks nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "AppFramework/SketchDocPlayers.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicVeldsparDozade.h"
#include "ObjectStore/PicVeldsparText.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "TestDocument.h"

namespace veldspardozadeanswers {

// Narrows each UTF-16 unit to one char, which keeps the text intact only for ASCII such as the
// answers planted here.
std::string Ascii(const CString& s)
{
    std::string out;
    for (char16_t c : s.Str())
        out += static_cast<char>(c);
    return out;
}

class VeldsparDozadeAnswers : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ObjectStoreClassInit(); }
    VeldsparDozadeAnswers() { player.InitializeVeldspar(true); }

    // The keyframe takes the new container. It has no preview until PrepareForPlayer is called,
    // which lets a test ask for the fixed answers first.
    CPicVeldsparText* Place()
    {
        const SRECT box{0, 1000, 0, 500};
        auto* text = new CPicVeldsparText(&box, CString(), false);
        t.keyframe->AddChild(text);
        return text;
    }
    // Looks the preview object up at each call, because it is set only by PrepareForPlayer, and
    // counts the calls made for that object alone.
    int Calls(CPicVeldsparText* text, const std::string& name)
    {
        return player.CallCount(text->GetPreview().previewObject, name);
    }

    // The player outlives the document, whose containers leave it.
    RecordingStagePlayer player;
    // Declared after the player because members are destroyed in reverse order, so the document
    // goes first.
    TestDocument t;
};

TEST_F(VeldsparDozadeAnswers, EachQuestionAsksItsOwnMethodAndWithoutAPreviewGivesItsDefault)
{
    using namespace VeldsparDozade;
    // Chooses the sort of atom planted as the stage's answer and the string expected back.
    enum Kind { kText, kInt, kBool };
    const struct
    {
        // The name on the stage's side, which in some rows differs from the C++ function:
        // isEditable asks getIsEditable, and IsVeldsparPointText asks getIsPointText.
        const char* method;
        Kind kind;
        // Turns each result into a string so that one table can hold text, integer and boolean
        // questions: 7 becomes "7" and true becomes "true".
        std::function<std::string(CPicVeldsparText*)> ask;
        const char* withoutPreview;
        int argumentsAfterId;
    } cases[] = {
        {"getTextInFlow", kText, [](CPicVeldsparText* x) { return Ascii(getTextInFlow(x, true, false)); }, "", 2},
        {"getTextAfterParagraphPosition", kText,
         [](CPicVeldsparText* x) { return Ascii(getTextAfterParagraphPosition(x, 1, 2)); }, "", 2},
        {"getFontString", kText, [](CPicVeldsparText* x) { return Ascii(getFontString(x, 0, 5)); }, "", 2},
        {"getVeldspar2ClassicPropertiesString", kText,
         [](CPicVeldsparText* x) { return Ascii(getVeldsparToClassicObjectProperties(x)); }, "", 0},
        {"getRawIndex", kInt, [](CPicVeldsparText* x) { return std::to_string(getRawIndex(x, 1, 2)); }, "-1", 2},
        {"getStartSelection", kInt, [](CPicVeldsparText* x) { return std::to_string(getStartSelection(x)); }, "-1",
         0},
        {"getEndSelection", kInt, [](CPicVeldsparText* x) { return std::to_string(getEndSelection(x)); }, "-1", 0},
        {"isRange", kBool, [](CPicVeldsparText* x) { return std::string(isRange(x) ? "true" : "false"); }, "false",
         0},
        {"getIsEditable", kBool, [](CPicVeldsparText* x) { return std::string(isEditable(x) ? "true" : "false"); },
         "false", 0},
        {"getIsPassword", kBool, [](CPicVeldsparText* x) { return std::string(isPassword(x) ? "true" : "false"); },
         "false", 0},
        {"getIsVertical", kBool, [](CPicVeldsparText* x) { return std::string(isVertical(x) ? "true" : "false"); },
         "false", 0},
        {"getIsPointText", kBool,
         [](CPicVeldsparText* x) { return std::string(IsVeldsparPointText(x) ? "true" : "false"); }, "false", 0},
        {"isIMEComposing", kBool,
         [](CPicVeldsparText* x) { return std::string(isIMEComposing(x) ? "true" : "false"); }, "false", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        // A new container for each row, since the one from the row before already has a preview
        // and could no longer give the fixed answer.
        CPicVeldsparText* text = Place();
        EXPECT_EQ(c.ask(text), c.withoutPreview) << "without a preview";

        text->PrepareForPlayer(&player);
        ASSERT_TRUE(text->GetPreview().Initialized());
        // Removes the answer of the row before, so a question put to the wrong method cannot be
        // met by a leftover.
        player.m_answers.clear();
        std::string expected;
        switch (c.kind) {
        case kText:
            player.m_answers[c.method] = player.Atom("string ab");
            expected = "ab";
            break;
        case kInt:
            player.m_answers[c.method] = player.IntToAtom(7);
            expected = "7";
            break;
        case kBool:
            player.m_answers[c.method] = player.TrueAtom();
            expected = "true";
            break;
        }
        // Taken after the preview is made, so calls from its preparation do not count. The
        // question must then add exactly one.
        const int before = Calls(text, c.method);
        EXPECT_EQ(c.ask(text), expected);
        ASSERT_EQ(Calls(text, c.method), before + 1);
        const auto* call = player.LastCall(text->GetPreview().previewObject, c.method);
        ASSERT_NE(call, nullptr);
        // The identifier comes on top of the question's own arguments: getRawIndex(x, 1, 2) sends
        // three, getStartSelection(x) sends one.
        ASSERT_EQ(call->arguments.size(), static_cast<size_t>(1 + c.argumentsAfterId));
        EXPECT_EQ(call->arguments[0], text->PreviewAtom()) << "the container's atom first";
        if (c.kind == kBool) {
            // Only the player's own true is true.
            player.m_answers[c.method] = player.IntToAtom(1);
            // An integer 1 must not be converted to true.
            EXPECT_EQ(c.ask(text), "false");
        }
    }
}

TEST_F(VeldsparDozadeAnswers, TheFlowHasTextUnlessItsFirstPlaceHasNoRawIndex)
{
    using namespace VeldsparDozade;
    CPicVeldsparText* text = Place();
    EXPECT_TRUE(containerControllerHasText(text)) << "without a preview";
    // Starts at 3, a value that is not expected back, so that -1 proves both outputs were written
    // and not left alone.
    int paragraph = 3, index = 3;
    getParagraphAndIndex(text, 4, &paragraph, &index);
    EXPECT_EQ(paragraph, -1);
    EXPECT_EQ(index, -1);

    text->PrepareForPlayer(&player);
    ASSERT_TRUE(text->GetPreview().Initialized());
    const struct
    {
        const char* name;
        int rawIndex;
        bool stageSays, hasText;
        // How many times the stage's containerControllerHasText should be called for the row.
        int asked;
    } cases[] = {
        {"no raw index at the start", -1, false, true, 0},
        {"a raw index, the stage says empty", 0, false, false, 1},
        {"a raw index, the stage says text", 0, true, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        player.m_answers.clear();
        // The raw index is looked at first. With -1 the answer is true and the stage is not asked,
        // even though it would say false. With 0 the stage is asked once and its answer is passed
        // on.
        player.m_answers["getRawIndex"] = player.IntToAtom(c.rawIndex);
        player.m_answers["containerControllerHasText"] = player.BoolToAtom(c.stageSays);
        // The same container serves all rows, so its calls add up and only the difference belongs
        // to this row.
        const int before = Calls(text, "containerControllerHasText");
        EXPECT_EQ(containerControllerHasText(text), c.hasText);
        EXPECT_EQ(Calls(text, "containerControllerHasText"), before + c.asked);
    }
}

} // namespace veldspardozadeanswers
