// The text classes on a field of a small document: Text's settings and
// their refusals by text type, characters over ranges, style runs, and the
// runs' characters and attributes.
#include <memory>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "History/Undo.h"
#include "JavaScript/Interp/tests/JSInterpTestSupport.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/TextStyle.h"

namespace jstest {
namespace {

// Scripts read and change one text field, and the tests check either what the script sees or what
// the field holds afterwards. SetUp places the field where every script finds it, as the first
// element of the first frame and layer. Try returns a script's value or its exception, while
// Report returns the warnings shown when a run ends; the difference matters because some refusals
// throw and others only warn. Changes stay in the field from one run to the next within a test, so
// the order of the checks is part of their meaning.
class TextTest : public StageDocumentTest {
protected:
    void SetUp() override
    {
        StageDocumentTest::SetUp();
        text = new CPicText(false);
        doc->GetFirstPage()->GetContent()->GetLayerFromIndex(0)->FindFrame(0)->AddChild(text, CPicObj::kLast);
        text->frameRect = SRECT{0, 4000, 0, 1000};
        // The starting text of three characters is what the first range cases and the undo test
        // count on.
        text->SetText(CString(u"abc"));
    }
    CString Run(const std::u16string& script, int* outcome = nullptr)
    {
        return RunScript(script, u"text.jsks", outcome);
    }
    // The value, or "error: " and the message; `t` is the field.
    CString Try(const std::u16string& script)
    {
        // The inner function lets a script use "return", and String turns the value into text, so
        // an undefined result reads "undefined". A refusal that merely warns looks like success
        // here; Report is the one to use for those.
        return Run(u"var t = document.getTimeline().layers[0].frames[0].elements[0]; try { String((function () { " +
                   script + u" })()); } catch (e) { 'error: ' + e.message; }");
    }
    // The messages the run showed at its end (its warnings).
    CString Report(const std::u16string& script)
    {
        // Boxes from earlier runs are dropped so that only this script's messages are returned.
        m_alerts.boxes.clear();
        Run(u"var t = document.getTimeline().layers[0].frames[0].elements[0]; " + script);
        std::u16string shown;
        for (const Box& box : m_alerts.boxes)
            shown += box.text;
        return CString(shown);
    }
    // The characters, those from `first` to `end` at 30 points (by default
    // the third: styles A, A, B, A for four characters).
    void SetStyles(const char16_t* characters, int first = 2, int end = 3)
    {
        text->SetText(CString(characters));
        // A copy of the first character's style with only the size changed, to 600 twentieths of a
        // point, or 30 points. The kSize mask keeps the other attributes of the selected
        // characters as they were.
        CTextStyle large = *text->GetStyleForIndex(0);
        large.size = 600;
        text->SetSelection(first, end);
        text->ApplyStyle(&large, CTextStyle::kSize, true);
        // The selection used for styling is visible to scripts as selectionStart and selectionEnd,
        // so it is put back to the start.
        text->SetSelection(0, 0);
    }

    CPicText* text = nullptr;
};

TEST_F(TextTest, CharactersOverRanges)
{
    // The cases share the field, and several reset it to "abc" first. Reversed bounds (2, 0) are
    // swapped and leave 0 to 2 selected, and an end of 99 is held to the length. setTextString
    // with a start alone inserts, with an end it replaces. A newline is stored as a carriage
    // return and a tab is dropped. Moving one end of the selection past the other carries the
    // other along: a start of 5 in three characters gives 3,3.
    const struct {
        const char16_t* script;
        const char16_t* result;
    } cases[] = {
        {u"return [t.elementType, t.length, t.getTextString()].join();", u"text,3,abc"},
        {u"return t.getTextString(1);", u"bc"},
        {u"return [t.getTextString(2, 0), t.selectionStart, t.selectionEnd].join();", u"ab,0,2"},
        {u"return t.getTextString(1, 99);", u"bc"},
        {u"t.setTextString('Z', 1); return t.getTextString();", u"aZbc"},
        {u"t.setTextString('abc'); t.setTextString('Z', 1, 2); return t.getTextString();", u"aZc"},
        {u"t.setTextString('x\\ny\\tz'); return escape(t.getTextString());", u"x%0Dyz"},
        {u"t.setTextString('abc'); t.selectionStart = 0; t.selectionEnd = 1; t.selectionStart = 5;"
         u" return [t.selectionStart, t.selectionEnd].join();",
         u"3,3"},
        {u"t.selectionEnd = 3; t.selectionStart = 2; t.selectionEnd = 0; return [t.selectionStart, t.selectionEnd].join();",
         u"0,0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Try(c.script), CString(c.result)) << CString(c.script).ToUtf8();
}

TEST_F(TextTest, SettingsAndTheirRefusals)
{
    // On static text the assignment does nothing and does not throw, so the script reads the old
    // 0; the refusal appears only as the warning checked next.
    EXPECT_EQ(Try(u"t.maxCharacters = 10; return t.maxCharacters;"), CString(u"0"));
    EXPECT_NE(Report(u"t.maxCharacters = 10;").Find(u"Can't set maxCharacters property of a static text object."), -1);
    // The limit is held to 16 bits: 70000 becomes 65535 and -4 becomes 0. The field remains an
    // input text for the next check.
    EXPECT_EQ(Try(u"t.textType = 'input'; t.maxCharacters = 70000; var a = t.maxCharacters; t.maxCharacters = -4;"
                  u" return [a, t.maxCharacters].join();"),
              CString(u"65535,0"));
    // Once the field is dynamic a new limit is refused, and whatever value the change of type left
    // is kept. The later checks in this test rely on the field staying dynamic.
    EXPECT_EQ(Try(u"t.maxCharacters = 12; t.textType = 'dynamic'; var before = t.maxCharacters; t.maxCharacters = 3;"
                  u" return t.maxCharacters == before;"),
              CString(u"true"));
    EXPECT_NE(Report(u"t.maxCharacters = 3;").Find(u"Can't set maxCharacters property of a dynamic text object."), -1);
    EXPECT_NE(Report(u"t.lineType = 'password';").Find(u"Can't set lineType property of a dynamic text object."), -1);
    // The value is checked before the text type: "Password" fails on its capital letter with an
    // exception, although the correct spelling would only have brought the warning above.
    EXPECT_EQ(Try(u"t.lineType = 'Password';"),
              CString(u"error: Invalid value Password, expected: single line, multiline, multiline no wrap, password"));
    // Device fonts: refused on dynamic text as a setting, reached through the
    // rendering mode.
    EXPECT_NE(Report(u"t.useDeviceFonts = true;").Find(u"Can't set useDeviceFonts property of a horizontal text object."),
              -1);
    EXPECT_EQ(Try(u"t.fontRenderingMode = 'device'; return [t.useDeviceFonts, t.fontRenderingMode].join();"),
              CString(u"true,device"));
    // Choosing another rendering mode also takes back the device fonts that "device" switched on.
    EXPECT_EQ(Try(u"t.fontRenderingMode = 'bitmap'; return [t.useDeviceFonts, t.fontRenderingMode].join();"),
              CString(u"false,bitmap"));
    EXPECT_EQ(Try(u"t.fontRenderingMode = 'advanced'; return t.fontRenderingMode;"), CString(u"advanced"));
    // Both values are clamped, 500 to 200 and -1000 to -400, whereas a value that is not a number
    // throws.
    EXPECT_EQ(Try(u"t.antiAliasThickness = 500; t.antiAliasSharpness = -1000;"
                  u" return [t.antiAliasThickness, t.antiAliasSharpness].join();"),
              CString(u"200,-400"));
    EXPECT_EQ(Try(u"t.antiAliasThickness = 'x';"), CString(u"error: Invalid value, expected number."));
    EXPECT_EQ(Try(u"t.border = true; t.variableName = 'v'; t.selectable = false;"
                  u" return [t.border, t.variableName, t.selectable, t.textType].join();"),
              CString(u"true,v,false,dynamic"));
    EXPECT_EQ(Try(u"t.embeddedCharacters = 'xyz'; var a = t.embeddedCharacters; t.embeddedCharacters = '';"
                  u" return [a, t.embeddedCharacters].join();"),
              CString(u"xyz,"));
    // Emptying the string must clear the subset flag in the field too, not just the text that
    // scripts read.
    EXPECT_EQ(text->editFlags & CPicText::kEmbedSubset, 0u);
    EXPECT_EQ(Try(u"t.filters = null; return t.filters;"), CString(u"undefined"));
}

TEST_F(TextTest, StyleRunsAndTheirAttributes)
{
    SetStyles(u"abcd");
    EXPECT_EQ(Try(u"return t.textRuns.map(function (r) { return r.characters; }).join('|');"), CString(u"ab|c|d"));
    // Runs are split wherever the style changes, so the outer two stay separate runs although
    // their sizes are equal.
    EXPECT_EQ(Try(u"var r = t.textRuns; return [r.length, r[1].textAttrs.size, r[0].textAttrs.size == r[2].textAttrs.size].join();"),
              CString(u"3,30,true"));
    // Reading textAttrs twice gives two objects, yet both stand for the same run: bold set through
    // the first is seen through a later one. The neighbouring run is untouched.
    EXPECT_EQ(Try(u"var r = t.textRuns[1]; var a = r.textAttrs, b = r.textAttrs; a.bold = true;"
                  u" return [a === b, r.textAttrs.bold, t.textRuns[0].textAttrs.bold].join();"),
              CString(u"false,true,false"));
    // Bold was set in the previous run of the script and is still there, so it was stored in the
    // field and not in the script object.
    EXPECT_EQ(Try(u"var r = t.textRuns[1]; r.textAttrs.italic = true; return [r.textAttrs.italic, r.textAttrs.bold].join();"),
              CString(u"true,true"));
    text->SetText(CString());
    // An empty field still has one run, with no characters, so scripts can index the first run
    // without checking.
    EXPECT_EQ(Try(u"var r = t.textRuns; return [r.length, r[0].characters].join();"), CString(u"1,"));

    SetStyles(u"abcdef");
    EXPECT_EQ(Try(u"var r = t.textRuns[0]; return [r.characters, r.textAttrs == r.textAttrs].join();"), CString(u"ab,false"));
    // Each script works on the first run's attributes, and what it sets stays for the next.
    // Numbers out of range are clamped and long texts cut, but an unknown alignment throws. Sizes
    // are kept in twentieths with the rest dropped: 10.04 * 20 = 200.8 is stored as 200 and reads
    // back as 10.
    const struct {
        const char16_t* script;
        const char16_t* result;
    } attrs[] = {
        {u"a.size = 13.5; return a.size;", u"13.5"},
        {u"a.size = 3000; return a.size;", u"2500"},
        {u"a.size = -5; return a.size;", u"0"},
        {u"a.size = 10.04; return a.size;", u"10"},
        {u"a.indent = 1000; return a.indent;", u"720"},
        {u"a.leftMargin = -50; return a.leftMargin;", u"0"},
        {u"a.lineSpacing = -500; return a.lineSpacing;", u"-360"},
        {u"a.target = 'x'.repeat(70); return a.target.length;", u"63"},
        {u"a.url = 'x'.repeat(200); return a.url.length;", u"127"},
        {u"a.alignment = 'middle';", u"error: Invalid value middle, expected: left, right, center, justify"},
        {u"a.characterPosition = 'superscript'; return a.characterPosition;", u"superscript"},
        {u"a.face = 'NimbusSans-Regular'; a.face = 'x'.repeat(300); return a.face.length > 0;", u"true"},
    };
    for (const auto& c : attrs)
        EXPECT_EQ(Try(std::u16string(u"var a = t.textRuns[0].textAttrs; ") + c.script), CString(c.result))
            << CString(c.script).ToUtf8();
    // 200 is left from the 10.04 case, the last one to set a size.
    EXPECT_EQ(text->GetStyleForIndex(0)->size, 200);
    EXPECT_EQ(text->GetStyleForIndex(0)->characterPosition, 1);
    EXPECT_EQ(Try(u"t.textRuns[0].textAttrs = 5;"), CString(u"error: Value should be a TextAttrs object."));
    // Superscript was accepted while the text was static; from here on the dynamic type refuses a
    // character position with a warning.
    Run(u"var t = document.getTimeline().layers[0].frames[0].elements[0]; t.textType = 'dynamic';");
    EXPECT_NE(Report(u"t.textRuns[0].textAttrs.characterPosition = 'subscript';")
                  .Find(u"Can't set textAttrs.characterPosition property of a dynamic text object."),
              -1);
}

TEST_F(TextTest, ARunsCharactersAndItsDeadEnds)
{
    SetStyles(u"aabbbb", 2, 6);
    // Styles A A B B B B: the second run is 2 to 6.
    EXPECT_EQ(Try(u"t.selectionStart = 1; t.selectionEnd = 1; var r = t.textRuns[1];"
                  u" return [r.characters, t.selectionStart, t.selectionEnd].join();"),
              CString(u"bbbb,1,1"));
    // The run follows its new content: after the tab is dropped, "xy" replaces "bbbb", and the
    // same object reads back just those two characters.
    EXPECT_EQ(Try(u"var r = t.textRuns[1]; r.characters = 'x\\ty'; return [t.getTextString(), r.characters].join();"),
              CString(u"aaxy,xy"));
    // Clearing the first run removes "aa". The object still stands at position 0, where "xy" now
    // begins, so that is what it reads.
    EXPECT_EQ(Try(u"var r = t.textRuns[0]; r.characters = ''; return [t.getTextString(), r.characters].join();"),
              CString(u"xy,xy"));
    // A run past the shortened text, a script-made run and a deleted field.
    EXPECT_EQ(Try(u"var r = t.textRuns[0]; t.setTextString(''); t.setTextString('q'); r.characters = 'zz'; return r.characters;"),
              CString(u"zz"));
    // A run object taken before the text was emptied reads as empty instead of failing.
    EXPECT_EQ(Try(u"var r = t.textRuns; t.setTextString(''); return r[0].characters;"), CString(u""));
    EXPECT_EQ(Try(u"return new TextRun().characters;").Left(30), CString(u"error: Invalid JavaScript obje"));
}

// setTextAttr with end -1 takes the run holding the start; a start outside
// the records is refused.
TEST_F(TextTest, AttributesOverRanges)
{
    SetStyles(u"abcd");
    // Styles are A A B A, so the run holding position 0 is "ab": it gets 20 and the third
    // character keeps 30. The last two reads give no value, one because the size is not the same
    // throughout, the other because the name is unknown, and join shows both as nothing.
    EXPECT_EQ(Try(u"t.setTextAttr('size', 20, 0, -1); return [t.getTextAttr('size', 0), t.getTextAttr('size', 2),"
                  u" t.getTextAttr('size'), t.getTextAttr('nothing', 0)].join();"),
              CString(u"20,30,,"));
    EXPECT_EQ(Try(u"t.setTextAttr('bold', true, 9, -1);"), CString(u"error: setTextAttr: Argument number 3 is invalid."));
}

TEST_F(TextTest, ARunTakesAnotherRunsWholeStyle)
{
    SetStyles(u"abcd");
    // After the assignment the sizes are 30, 30, 30 and 12. The range 0 to 3 is uniform and gives
    // 30, while 2 to 4 mixes 30 and 12 and gives no value.
    EXPECT_EQ(Try(u"var r = t.textRuns; r[0].textAttrs = r[1].textAttrs;"
                  u" return [t.getTextAttr('size', 0, 3), t.getTextAttr('size', 3), t.getTextAttr('size', 2, 4)].join();"),
              CString(u"30,12,"));
}

TEST_F(TextTest, OneRunIsOneUndoStep)
{
    // The history is emptied first, so the single Undo below can only take back what the script
    // did.
    doc->FreeTransactions(0);
    Host().DocumentActivated(doc.get());
    CString result;
    // RunCommand is called on the host directly, with the document made active beforehand, and its
    // result is the value of the last expression. The script makes two separate changes, to the
    // text and to a size.
    ASSERT_EQ(Host().RunCommand(u"var t = document.getTimeline().layers[0].frames[0].elements[0];"
                                u"t.setTextString('Hello'); t.textRuns[0].textAttrs.size = 13.5; t.getTextString()",
                                u"/tmp/text.jsks", &result, true),
              scriptoutcome::kSuccess);
    EXPECT_EQ(result, CString(u"Hello"));
    EXPECT_TRUE(doc->IsModified());
    // One call must revert both changes; a step for each would leave "Hello" in place and only
    // restore the size.
    doc->Undo();
    CString now;
    // GetText returns the selected characters, so the selection is first stretched beyond the end
    // to take in the whole text.
    text->SetSelection(0, 65535);
    text->GetText(now, true, 0);
    EXPECT_EQ(now, CString(u"abc"));
    // 270 is the script's 13.5 points in twentieths.
    EXPECT_NE(text->GetStyleForIndex(0)->size, 270);
}

}  // namespace
}  // namespace jstest
