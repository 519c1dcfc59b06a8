// The script entry on the real script host: ks.xmlPanelFromString and
// ks.xmlPanel run a dialog and answer its result object; ks.xmlui reaches
// the open dialog; literal values are script strings that evaluate back to
// the very text.
#include <fstream>

#include "AppFramework/SketchDoc.h"
#include "JavaScript/Interp/XMLUIScript.h"
#include "JavaScript/Interp/tests/JSInterpTestSupport.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "Utility/StringUtilities.h"
#include "Utility/URI.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/controls/Dialog.h"
#include "xmlToUI/RuntimeDialog.h"
#include "xmlToUI/XMLtoUI.h"

namespace {

using namespace nubraui::controls;

// Runs dialogs from real scripts. Presenter and driver are settings shared by all dialogs, so the
// fixture clears them for the test and puts the earlier ones back afterwards.
class ScriptEntryTest : public jstest::HostTest {
protected:
    // The script methods are registered before the host is set up, so that they are known when it
    // starts. With presenter and driver cleared, a dialog in a test that sets no driver is
    // cancelled instead of waiting for an answer.
    void SetUp() override
    {
        xmltoui::RegisterScriptMethods();
        HostTest::SetUp();
        m_presenter = UI_Dialog::SetPresenter(nullptr);
        m_driver = UI_Dialog::SetScriptedModalDriver(nullptr);
    }
    // The shared settings are restored before the base class takes its part down, the reverse of
    // SetUp.
    void TearDown() override
    {
        UI_Dialog::SetScriptedModalDriver(m_driver);
        UI_Dialog::SetPresenter(m_presenter);
        HostTest::TearDown();
    }
    // The result object of a run as "id=value" pairs in property order.
    CString Pairs(const std::u16string& call)
    {
        // The loop shows the order of the properties as well as their values, for example
        // "name=Box,dismiss=accept". The last expression, the joined text, is what Eval returns.
        return Eval(u"var r = " + call + u"; var pairs = []; for (var k in r) pairs.push(k + '=' + r[k]); pairs.join()");
    }

    UI_Dialog::Presenter* m_presenter = nullptr;
    UI_Dialog::ScriptedDriver m_driver;
};

// The description sits inside a single-quoted script string, so it may hold double quotes but no
// single quote and no line break. The C++ pieces join without one.
const std::u16string kScriptForm =
    u"ks.xmlPanelFromString('<dialog buttons=\"accept,cancel\"><property id=\"p\" value=\"x\"/>"
    u"<label value=\"Name:\"/><textbox id=\"name\" value=\"Ball\" required=\"true\"/>"
    u"<checkbox id=\"c\" label=\"Check\"/>"
    u"<menulist id=\"m\"><menuitem label=\"One\" value=\"1\"/><menuitem label=\"Two\"/></menulist></dialog>')";

// The properties come in id order, not in the order of the description: "p" is read first but
// stands fourth. The label has no entry, and "dismiss" closes the list.
TEST_F(ScriptEntryTest, TheResultObjectHoldsTheValuesInIdOrderThenDismiss)
{
    UI_Dialog::SetScriptedModalDriver([](UI_Dialog& window) {
        auto* name = dynamic_cast<UI_TextEdit*>(FindViewByID(window, "name"));
        ASSERT_TRUE(name);
        EXPECT_EQ(name->GetText(), u"Ball");
        name->UI_UserEditedText(u"Box");
        window.RequestDefault();
    });
    // Values nobody touched are there too: the unticked check box gives "false", and the menu
    // gives the value of its first entry, "1".
    EXPECT_EQ(Pairs(kScriptForm), CString(u"c=false,m=1,name=Box,p=x,dismiss=accept"));

    UI_Dialog::SetScriptedModalDriver([](UI_Dialog& window) { window.RequestCancel(); });
    // A cancelled dialog still returns its values; a script has to look at dismiss to tell the two
    // ends apart.
    EXPECT_EQ(Pairs(kScriptForm), CString(u"c=false,m=1,name=Ball,p=x,dismiss=cancel"));

    // Nobody to answer: cancelled.
    UI_Dialog::SetScriptedModalDriver(nullptr);
    EXPECT_EQ(Pairs(kScriptForm), CString(u"c=false,m=1,name=Ball,p=x,dismiss=cancel"));
    EXPECT_TRUE(m_alerts.boxes.empty());
}

TEST_F(ScriptEntryTest, ScriptsOfTheDescriptionReachTheDialogThroughXmlui)
{
    // A creation script sets a value and accepts: no one needs to answer.
    EXPECT_EQ(Pairs(u"ks.xmlPanelFromString('<dialog buttons=\"accept\">"
                    u"<textbox id=\"name\" value=\"Ball\" oncreate=\"ks.xmlui.set(&quot;name&quot;, &quot;Box&quot;); "
                    u"ks.xmlui.accept()\"/></dialog>')"),
              CString(u"name=Box,dismiss=accept"));
    // A script element's functions serve the controls' scripts.
    EXPECT_EQ(Pairs(u"ks.xmlPanelFromString('<dialog buttons=\"accept\"><script>"
                    u"function fill() { ks.trace(ks.xmlui.get(\"name\") + \",\" + ks.xmlui.get(\"nobody\")); "
                    u"ks.xmlui.set(\"name\", \"Fn\"); ks.xmlui.accept(); }</script>"
                    u"<textbox id=\"name\" value=\"Ball\" oncreate=\"fill()\"/></dialog>')"),
              CString(u"name=Fn,dismiss=accept"));
    // "Ball" shows that the function read the value before it set "Fn". An unknown id gives
    // undefined and doesn't stop the script.
    EXPECT_EQ(m_output.text_, u"Ball,undefined\n");
    // With no dialog open these calls answer without an error. The answers differ: accept and
    // cancel give false, but setEnabled gives true, so its result doesn't prove that a control was
    // changed.
    EXPECT_EQ(Eval(u"ks.xmlui.accept() + ',' + ks.xmlui.cancel() + ',' + ks.xmlui.get('x') + ',' + "
                   u"ks.xmlui.setEnabled('x', true) + ',' + ks.xmlui.getEnabled('x')"),
              CString(u"false,false,undefined,true,false"));
}

// The script element runs while the description is read, before it turns out that there are no
// controls. So "ran" is written although the call fails, and "after" is not, because the failure
// stops the script.
TEST_F(ScriptEntryTest, ADialogWithoutControlsFailsTheScript)
{
    int outcome = -1;
    Eval(u"ks.xmlPanelFromString('<dialog><script>ks.trace(\"ran\")</script></dialog>'); ks.trace('after')", &outcome);
    EXPECT_EQ(outcome, scriptoutcome::kFailed);
    ASSERT_EQ(m_alerts.boxes.size(), 1u);
    EXPECT_NE(m_alerts.boxes[0].text.find(u"Creation of Dialog Box Control Failed."), std::u16string::npos);
    EXPECT_EQ(m_output.text_, u"ran\n");
}

TEST_F(ScriptEntryTest, XmlPanelReadsTheFileOfAFileURI)
{
    // The creation script accepts the dialog, so the test needs no driver.
    const CString path = WriteFile("form.xml", "<dialog buttons=\"accept\"><textbox id=\"t\" value=\"from file\" "
                                               "oncreate=\"ks.xmlui.accept()\"/></dialog>");
    CString uri;
    ASSERT_TRUE(SketchUtilities::ConvertFilepathToURI(path, uri));
    EXPECT_EQ(Pairs(u"ks.xmlPanel('" + uri.Str() + u"')"), CString(u"t=from file,dismiss=accept"));

    int outcome = -1;
    // The ending turns the URI into one of a file that isn't there. The call reports this as a bad
    // argument, not as a failed dialog.
    Eval(u"ks.xmlPanel('" + uri.Str() + u".missing')", &outcome);
    EXPECT_EQ(outcome, scriptoutcome::kFailed);
    ASSERT_FALSE(m_alerts.boxes.empty());
    EXPECT_NE(m_alerts.boxes.back().text.find(u"xmlPanel: Argument number 1 is invalid."), std::u16string::npos);
}

// The dialog has the document of the window whose script shows it; the
// scope of no document, with no document in front, gives it none.
TEST_F(ScriptEntryTest, TheDialogHasTheDocumentOfTheScriptsWindow)
{
    // The object store classes are set up before the first document is made.
    ObjectStoreClassInit();
    auto doc = std::make_unique<CSketchDoc>(0);
    ASSERT_TRUE(doc->OnNewDocument());
    doc->FreeTransactions(0);
    // One entry for each run, in the order of the runs: first the call in the document's scope,
    // then the one through Eval.
    std::vector<CSketchDoc*> seen;
    UI_Dialog::SetScriptedModalDriver([&seen](UI_Dialog& window) {
        CRuntimeDialog* open = XMLtoUI::GetInstance()->GetCurrentDialog();
        seen.push_back(open ? open->GetDocument() : nullptr);
        window.RequestCancel();
    });
    // The textbox is needed, since a dialog without controls would fail the script before the
    // driver is called.
    const std::u16string call = u"ks.xmlPanelFromString('<dialog><textbox id=\"t\"/></dialog>').dismiss";
    CString result;
    JSInterp::ExecuteScript(Host().GetDocumentScope(doc.get()), call, CString(u"doc.jsks"), 1, CString(), &result);
    EXPECT_EQ(result, CString(u"cancel"));
    EXPECT_EQ(Eval(call), CString(u"cancel"));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], doc.get());
    EXPECT_EQ(seen[1], nullptr);
    // The scope is released while the document still exists; doc destroys it at the end of the
    // test.
    Host().ReleaseDocumentScope(doc.get());
}

// A missing or unreadable argument of a dialog method stops the script
// with the message of the shared argument reader.
TEST_F(ScriptEntryTest, AWrongArgumentOfAnXmluiMethodStopsTheScript)
{
    // A call and a part of the message it must raise. The message is searched for inside the
    // alert, which may hold more text around it.
    struct Case {
        std::u16string call;
        std::u16string message;
    };
    // Too few arguments and an unreadable one give different messages. Symbol() is there as an
    // argument but can't be turned into a string, so it is reported as invalid and not as missing.
    const Case cases[] = {
        {u"ks.xmlui.get()", u"Wrong number of arguments passed to function \"get\"."},
        {u"ks.xmlui.set('x')", u"Wrong number of arguments passed to function \"set\"."},
        {u"ks.xmlui.setVisible('x')", u"Wrong number of arguments passed to function \"setVisible\"."},
        {u"ks.xmlui.getEnabled(Symbol())", u"getEnabled: Argument number 1 is invalid."},
        {u"ks.xmlPanelFromString()", u"Wrong number of arguments passed to function \"xmlPanelFromString\"."},
    };
    for (const Case& c : cases) {
        int outcome = -1;
        // The alerts pile up over the cases, so each case checks that exactly one was added and
        // then reads the last.
        const size_t before = m_alerts.boxes.size();
        Eval(c.call + u"; ks.trace('after')", &outcome);
        EXPECT_EQ(outcome, scriptoutcome::kFailed) << CString(c.call).ToUtf8();
        ASSERT_EQ(m_alerts.boxes.size(), before + 1) << CString(c.call).ToUtf8();
        EXPECT_NE(m_alerts.boxes.back().text.find(c.message), std::u16string::npos)
            << CString(m_alerts.boxes.back().text).ToUtf8();
    }
    EXPECT_EQ(m_output.text_, u"") << "no call went on";
}

// Each text is quoted, evaluated by the script host and compared there. The texts cover what a
// literal can break on: quotes, backslashes, control characters, line ends and halves of surrogate
// pairs.
TEST_F(ScriptEntryTest, LiteralValuesEvaluateBackToTheSameText)
{
    // The text with the zero character gives its length, 9, because a plain literal would end at
    // the zero after "nul". The broken pairs must come back as they are, not replaced.
    const std::u16string texts[] = {
        u"",
        u"plain",
        u"a\"b",
        u"back\\slash",
        std::u16string(u"nul\0and\x01\x1f", 9),
        u"lines\r\n\t\b\f\v",
        u"separators \x2028 \x2029",
        u"lone \xD800 high",
        u"lone \xDC00 low",
        u"pair \xD83D\xDE00 kept",
        u"end \xD800",
        u"</script><!--",
    };
    for (const std::u16string& text : texts) {
        const CString literal = SketchUtilities::QuoteScriptLiteral(CString(text));
        // The expected text is given to the script as character codes, so a"b becomes 97,34,98.
        // This side needs no quoting and can't share an error with the quoting under test. The
        // empty text gives an empty list, for which String.fromCharCode returns an empty string.
        std::u16string codes;
        for (char16_t c : text)
            codes += (codes.empty() ? u"" : u",") + CString::FromUtf8(std::to_string(unsigned(c))).Str();
        // Comparing inside the script keeps lone surrogates out of any conversion to UTF-8, which
        // can't express them.
        EXPECT_EQ(Eval(u"(" + literal.Str() + u") === String.fromCharCode(" + codes + u")"), CString(u"true"))
            << literal.ToUtf8();
        // A raw line feed would end the literal in the middle. U+2028 counts as a line end in
        // scripts too, and older language editions don't allow it in a string, so both must be
        // escaped.
        EXPECT_EQ(literal.Str().find(u'\n'), std::u16string::npos);
        EXPECT_EQ(literal.Str().find(u'\x2028'), std::u16string::npos);
    }
}

}  // namespace
