// The panel objects of the application object: the Output panel's trace,
// clear and save, the Compiler Errors panel's clear, hasErrors and save, the
// XML dialog object without a dialog, and the panel properties that hand
// them out (a new object on every read, read-only).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "JavaScript/Interp/JSObjActionsPanel.h"
#include "JavaScript/Interp/JSObjCompilerErrors.h"
#include "JavaScript/Interp/tests/KestoScriptCases.h"

namespace jstest {
namespace {

namespace fs = std::filesystem;

// The Output panel's handler as far as the scripts see it: the lines, a
// clear, and saves (refused while `refuseSave`).
class PanelOutput : public kestoprocore::trace::TraceHandler {
public:
    // Construction swaps this object in as the master trace handler and keeps the one it
    // displaced, which the destructor puts back. Instances therefore have to end in the reverse
    // order of their creation, or a handler that is already gone would be installed again.
    PanelOutput() : m_previous(kestoprocore::trace::InstallMasterTraceHandler(this)) {}
    ~PanelOutput() override { kestoprocore::trace::InstallMasterTraceHandler(m_previous); }
    // The text is appended as it arrives, with no line end added, so a newline in an expected text
    // comes from the trace method itself.
    void HandleAppendString(const std::u16string& text) override { text_ += text; }
    void HandleClear() override { text_.clear(); }
    bool HandleSaveTextFile(const std::u16string& path, bool append, bool systemEncoding) override
    {
        // The call is recorded before the refusal is decided, so `saves` counts refused saves as
        // well as accepted ones. Nothing is written to disk here.
        saves.push_back({CString(path), append, systemEncoding});
        return !refuseSave;
    }
    struct Save {
        CString path;
        bool append, systemEncoding;
    };
    std::u16string text_;
    std::vector<Save> saves;
    bool refuseSave = false;

private:
    // Held only to be reinstalled, not owned.
    kestoprocore::trace::TraceHandler* m_previous;
};

// Gives the tests a view of the message boxes. A surplus argument is reported in a box while the
// script goes on, so it can't be seen in the script's result.
class PanelObjectTest : public ScriptCaseTest {
protected:
    // The last message box's text ("" without one).
    std::u16string LastBox() const { return m_alerts.boxes.empty() ? std::u16string() : m_alerts.boxes.back().text; }
};

TEST_F(PanelObjectTest, EachReadMakesANewObjectOfItsClassAndTheRowsAreReadOnly)
{
    // Comparing a property with itself gives false because both reads make their own object. The
    // assignment of 5 is dropped without an exception. The twelve names on XMLUI.prototype are its
    // constructor and the eleven methods called in TheXmlDialogObjectWithoutADialog, so a new
    // method changes that count.
    ExpectCases({
        {u"ks.outputPanel === ks.outputPanel", u"false"},
        {u"[ks.outputPanel instanceof OutputPanel, ks.compilerErrors instanceof CompilerErrors,"
         u" ks.xmlui instanceof XMLUI].join()",
         u"true,true,true"},
        {u"var e = ks.compilerErrors; ks.compilerErrors = 5; ks.compilerErrors instanceof CompilerErrors", u"true"},
        {u"JSON.stringify(ks.swfPanels)", u"[]"},
        {u"[Object.getOwnPropertyNames(OutputPanel.prototype).sort().join(),"
         u" Object.getOwnPropertyNames(CompilerErrors.prototype).sort().join()].join(' ')",
         u"clear,constructor,save,trace clear,constructor,hasErrors,save"},
        {u"Object.getOwnPropertyNames(XMLUI.prototype).length", u"12"},
        // A script's own object works like any other.
        {u"typeof new OutputPanel().clear()", u"undefined"},
    });
}

TEST_F(PanelObjectTest, OutputTraceClearAndSave)
{
    // Installed for the whole test, so traced text, clears and saves land here and can be checked
    // from C++.
    PanelOutput output;
    int outcome = 0;
    // A second argument is reported after the line went out; the run goes on.
    EXPECT_EQ(Eval(u"ks.outputPanel.trace('a', 'b'); 'went on'", &outcome), CString(u"went on"));
    // The report about the surplus argument doesn't turn the run into a failed one.
    EXPECT_EQ(outcome, scriptoutcome::kSuccess);
    EXPECT_EQ(output.text_, u"a\n");
    EXPECT_NE(LastBox().find(u"Wrong number of arguments passed to function \"trace\"."), std::u16string::npos);
    // Here the method refuses before doing anything: a missing argument throws, and a web address
    // is refused just like text that is no URI. The unchanged text below and the count of two
    // saves further down confirm that none of these calls reached the handler.
    ExpectCases({
        {u"ks.outputPanel.trace()", u"error: Wrong number of arguments passed to function \"trace\"."},
        {u"ks.outputPanel.save('not a uri')", u"error: save: Argument number 1 is invalid."},
        {u"ks.outputPanel.save('http://example.com/x.txt')", u"error: save: Argument number 1 is invalid."},
    });
    EXPECT_EQ(output.text_, u"a\n");
    Eval(u"ks.outputPanel.clear()");
    EXPECT_EQ(output.text_, u"");

    // Missing folders are made; the flags reach the handler.
    const fs::path deep = m_folder / "a" / "b" / "out.txt";
    Define(u"deep", URIOf(deep));
    EXPECT_EQ(Try(u"ks.outputPanel.save(deep); ks.outputPanel.save(deep, true, true)"), CString(u"undefined"));
    // The handler above only records the call, so a file found here was made by the save method
    // itself, along with the folders a and b.
    EXPECT_TRUE(fs::exists(deep));
    // Asserted rather than expected, because the lines below index both entries.
    ASSERT_EQ(output.saves.size(), 2u);
    EXPECT_EQ(output.saves[0].path, CString::FromUtf8(deep.string()));
    // Flags the script leaves out arrive as false.
    EXPECT_FALSE(output.saves[0].append || output.saves[0].systemEncoding);
    EXPECT_TRUE(output.saves[1].append && output.saves[1].systemEncoding);

    // A write that fails, or a folder that cannot be made, is reported.
    output.refuseSave = true;
    // The refused call is still recorded, as the third entry.
    EXPECT_EQ(Try(u"ks.outputPanel.save(deep)"), CString(u"error: save: Unable to create the file."));
    output.refuseSave = false;
    // A plain file now stands where the next path needs a folder, so that folder can't be made.
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // script runs.
    std::ofstream(m_folder / "plain") << "x";
    Define(u"blocked", URIOf(m_folder / "plain" / "out.txt"));
    EXPECT_EQ(Try(u"ks.outputPanel.save(blocked)"), CString(u"error: save: Unable to create the file."));
    // Two accepted saves and one refused make three. The blocked path failed before the handler
    // was asked.
    EXPECT_EQ(output.saves.size(), 3u);

    // Four arguments: written, then the count reported; the run goes on.
    m_alerts.boxes.clear();
    EXPECT_EQ(Eval(u"ks.outputPanel.save(deep, false, false, 1); 'on'", &outcome), CString(u"on"));
    EXPECT_EQ(output.saves.size(), 4u);
    EXPECT_NE(LastBox().find(u"Wrong number of arguments passed to function \"save\"."), std::u16string::npos);
}

TEST_F(PanelObjectTest, CompilerErrorsAskThePanel)
{
    // The lambdas below capture these locals by reference, so the test can change the panel's
    // state between scripts without installing the services again.
    int errors = 0, warnings = 0, clears = 0;
    std::optional<bool> writes;  // unset: no panel
    std::vector<std::string> saved;
    JSObjCompilerErrors::PanelServices services;
    services.clear = [&] {
        ++clears;
        errors = warnings = 0;
    };
    // With no errors and two warnings, excluding warnings gives false and including them gives
    // true, which is the "false,true" expected below. An omitted script argument counts as false,
    // so warnings are included by default.
    services.hasErrors = [&](bool excludeWarnings) { return errors > 0 || (!excludeWarnings && warnings > 0); };
    // The result has three states: unset means there is no panel and the script hears nothing,
    // true means written, and false becomes the "Unable to create the file" error.
    services.save = [&](const CString& path, bool a, bool s, bool v, bool x) -> std::optional<bool> {
        // The four flags are written as digits in the order they arrive, so one string comparison
        // checks both their values and their order.
        if (writes)
            saved.push_back(path.ToUtf8() + " " + std::to_string(a) + std::to_string(s) + std::to_string(v) +
                            std::to_string(x));
        return writes;
    };
    JSObjCompilerErrors::SetPanelServices(services);
    warnings = 2;
    const fs::path file = m_folder / "errors.txt";
    Define(u"file", URIOf(file));
    ExpectCases({
        {u"[ks.compilerErrors.hasErrors(true), ks.compilerErrors.hasErrors()].join()", u"false,true"},
        {u"ks.compilerErrors.clear(); ks.compilerErrors.hasErrors()", u"false"},
        // Without a panel nothing is written and nothing reported.
        {u"ks.compilerErrors.save(file)", u"undefined"},
        {u"ks.compilerErrors.save('::')", u"error: uri: Argument number 1 is invalid."},
        {u"ks.compilerErrors.save()", u"error: Wrong number of arguments passed to function \"save\"."},
    });
    // One script called clear, and the other calls in the list must not have done so.
    EXPECT_EQ(clears, 1);
    writes = true;
    EXPECT_EQ(Try(u"ks.compilerErrors.save(file, true, false, true)"), CString(u"undefined"));
    ASSERT_EQ(saved.size(), 1u);
    // The script passed true, false and true and left out the fourth flag, which arrives as 0:
    // hence 1010.
    EXPECT_EQ(saved[0], file.string() + " 1010");
    writes = false;
    EXPECT_EQ(Try(u"ks.compilerErrors.save(file)"), CString(u"error: save: Unable to create the file."));
    // The installed lambdas refer to locals of this test, so they have to be taken out before it
    // returns. The next line also shows that without services hasErrors answers false instead of
    // throwing.
    JSObjCompilerErrors::SetPanelServices({});
    EXPECT_EQ(Try(u"ks.compilerErrors.hasErrors()"), CString(u"false"));
}

// An editor holding UTF-16 text whose positions are bytes of its UTF-8
// text, as the code editor's are; it opens when first asked for.
struct FakeEditor {
    // Set by the lookup itself, even when the lookup then yields no editor.
    bool open = false;
    std::u16string text;
    // Start and end as byte offsets into Utf8(), the end exclusive. Equal offsets mean nothing is
    // selected.
    std::pair<int, int> selection{0, 0};
    CSketchView* followed = nullptr;
    // Every follow call in order. A null entry is the panel letting go of a view.
    std::vector<CSketchView*> follows;
    std::string Utf8() const { return CString(text).ToUtf8(); }
    std::u16string Selected() const
    {
        // The cut is made in bytes and converted back afterwards, so an offset inside a character
        // would show up as damaged text in a test.
        const std::string bytes = Utf8();
        return CString::FromUtf8(bytes.substr(selection.first, selection.second - selection.first)).Str();
    }
};

// Makes the fake the Actions panel's editor (none while not `available`).
void InstallFakeEditor(FakeEditor& editor, bool& available)
{
    JSObjActionsPanel::EditorServices services;
    // Both captures are references, so a test can flip `available` after installation, and the
    // editor and the flag must outlive the installed services.
    services.findEditor = [&editor, &available]() -> void* {
        editor.open = true;
        return available ? &editor : nullptr;
    };
    // The panel code passes the editor around as an opaque pointer, and this turns it back into
    // the type handed out by findEditor.
    auto of = [](void* e) { return static_cast<FakeEditor*>(e); };
    services.followedView = [of](void* e) { return of(e)->followed; };
    services.follow = [of](void* e, CSketchView* v) {
        of(e)->followed = v;
        of(e)->follows.push_back(v);
    };
    services.hasSelection = [of](void* e) { return of(e)->selection.first < of(e)->selection.second; };
    services.selectedText = [of](void* e) { return of(e)->Selected(); };
    services.text = [of](void* e) { return of(e)->text; };
    services.replaceSelectedText = [of](void* e, const std::u16string& t) {
        std::string bytes = of(e)->Utf8();
        const std::string with = CString(t).ToUtf8();
        bytes.replace(of(e)->selection.first, of(e)->selection.second - of(e)->selection.first, with);
        of(e)->text = CString::FromUtf8(bytes).Str();
        // The new text stays selected. Putting the two-byte Ä over bytes 1 to 3 leaves the
        // selection at 1 to 3 again, and a longer text would widen it.
        of(e)->selection.second = of(e)->selection.first + static_cast<int>(with.size());
    };
    services.setText = [of](void* e, const std::u16string& t) {
        of(e)->text = t;
        // Setting the text selects all of it, measured in bytes rather than characters.
        of(e)->selection = {0, static_cast<int>(of(e)->Utf8().size())};
    };
    services.selection = [of](void* e) { return of(e)->selection; };
    services.setSelection = [of](void* e, std::pair<int, int> s) {
        const int size = static_cast<int>(of(e)->Utf8().size());
        // Both ends are clamped to the text's size, so an offset past the end can't make the later
        // cuts run out of range.
        of(e)->selection = {std::min(s.first, size), std::min(s.second, size)};
    };
    JSObjActionsPanel::SetEditorServices(std::move(services));
}

class ActionsPanelTest : public PanelObjectTest {
protected:
    void SetUp() override
    {
        PanelObjectTest::SetUp();
        InstallFakeEditor(editor, available);
    }
    void TearDown() override
    {
        // The services hold references to this fixture's members, so they are removed while those
        // members still exist.
        JSObjActionsPanel::SetEditorServices({});
        PanelObjectTest::TearDown();
    }
    FakeEditor editor;
    bool available = true;
};

TEST_F(ActionsPanelTest, TheEditorOpensAndSelectionsCountCharactersNotBytes)
{
    editor.text = u"stop();";
    EXPECT_EQ(Try(u"ks.actionsPanel.getText()"), CString(u"stop();"));
    EXPECT_TRUE(editor.open) << "reading the text opens the panel";
    // The cases run in order on one editor and share the variable `a`. setSelection takes a start
    // and a length in characters: in "héé中llo", 2 and 3 pick "é中l", which is bytes 3 to 9. A
    // negative number, a start past the end or a value that is no number gives false and leaves
    // the selection alone, as the repeated "é中l" shows.
    ExpectCases({
        {u"ks.actionsPanel.setText('h\u00e9\u00e9\u4e2dllo')", u"true"},
        {u"var a = ks.actionsPanel; a.setSelection(2, 3) + ' ' + a.getSelectedText()", u"true é中l"},
        {u"a.hasSelection() + ' ' + a.getSelectedText(true)", u"true é中l"},
        {u"a.setSelection(5, -1) + ' ' + a.getSelectedText()", u"false é中l"},
        {u"a.setSelection(-1, 2)", u"false"},
        {u"a.setSelection(0, 0) + ' ' + a.hasSelection()", u"true false"},
        {u"a.setSelection(40, 2)", u"false"},
        {u"a.setSelection(1, 1); a.replaceSelectedText('\u00c4') + ' ' + a.getText() + ' ' + a.getSelectedText()",
         u"true hÄé中llo Ä"},
        {u"a.setText('') + '[' + a.getText() + ']'", u"true[]"},
        {u"a.setSelection('x', 1)", u"false"},
        {u"a.replaceSelectedText()", u"false"},
        {u"typeof a.getClassForObject('x')", u"undefined"},
    });
    EXPECT_EQ(editor.Utf8(), "");
    // A pair of surrogates is not split.
    EXPECT_EQ(JSObjActionsPanel::Utf8Offset(u"a😀b", 2), 5);
    // The letter a takes one byte and the emoji four, over two UTF-16 units. Index 2 falls between
    // those units and is moved past the pair, so it gives 5 just as index 3 does.
    EXPECT_EQ(JSObjActionsPanel::Utf8Offset(u"a😀b", 3), 5);
    // An index past the end counts as the end.
    EXPECT_EQ(JSObjActionsPanel::Utf8Offset(u"ab", 10), 2);
    // From here the lookup yields null. Methods that answer with a boolean give false and the text
    // getters give undefined, with no exception.
    available = false;
    ExpectCases({
        {u"[a.hasSelection(), a.setText('x'), a.setSelection(0, 0), a.replaceSelectedText('x'),"
         u" typeof a.getText(), typeof a.getSelectedText()].join()",
         u"false,false,false,false,undefined,undefined"},
    });
}

// Runs the same fake editor over a document shown in a stage view, which the scripts need for the
// panel to have a view to follow.
class ActionsPanelViewTest : public StageDocumentTest {
protected:
    void SetUp() override
    {
        StageDocumentTest::SetUp();
        InstallFakeEditor(editor, available);
    }
    void TearDown() override
    {
        JSObjActionsPanel::SetEditorServices({});
        StageDocumentTest::TearDown();
    }
    FakeEditor editor;
    bool available = true;
};

// The panel follows the script's stage view for the call, and lets go of it
// after; a panel that follows a view keeps it.
TEST_F(ActionsPanelViewTest, ThePanelFollowsTheScriptsViewOnlyWhileItFollowsNone)
{
    EXPECT_EQ(RunScript(u"ks.actionsPanel.setText('trace(1);')", u"a.jsks"), CString(u"true"));
    // One call from a script gives exactly two entries: the stage view before the work and null
    // after it.
    EXPECT_EQ(editor.follows, (std::vector<CSketchView*>{&view, nullptr}));
    TestStageView other;
    // Set directly rather than through the follow service, so the record stays empty unless the
    // panel code itself calls follow.
    editor.followed = &other;
    editor.follows.clear();
    RunScript(u"ks.actionsPanel.getText()", u"a.jsks");
    EXPECT_TRUE(editor.follows.empty());
}

// With no XML dialog open every method answers as it does for no dialog.
TEST_F(PanelObjectTest, TheXmlDialogObjectWithoutADialog)
{
    // The answers differ by method. accept, cancel and set give false, get gives undefined, which
    // join() prints as nothing, yet the enabled, visible and single-element setters give true.
    // setControlItemElements gives true only for the list holding an object, and undefined for an
    // empty list, a list of numbers, null or no argument. Only a missing argument to get and a
    // null element throw.
    ExpectCases({
        {u"[ks.xmlui.accept(), ks.xmlui.cancel(), ks.xmlui.get('x'), ks.xmlui.set('x', 'y')].join()",
         u"false,false,,false"},
        {u"typeof ks.xmlui.get('x')", u"undefined"},
        {u"[ks.xmlui.getEnabled('x'), ks.xmlui.getVisible('x'), ks.xmlui.setEnabled('x', true),"
         u" ks.xmlui.setVisible('x', false), ks.xmlui.setControlItemElement('x', {value: 1})].join()",
         u"false,false,true,true,true"},
        {u"JSON.stringify(ks.xmlui.getControlItemElement('x'))", u"{\"label\":\"\",\"value\":\"\"}"},
        {u"[typeof ks.xmlui.setControlItemElements('x', []), typeof ks.xmlui.setControlItemElements('x', [1, 2]),"
         u" typeof ks.xmlui.setControlItemElements('x', null), typeof ks.xmlui.setControlItemElements()].join()",
         u"undefined,undefined,undefined,undefined"},
        {u"ks.xmlui.setControlItemElements('x', [{label: 'a'}])", u"true"},
        {u"ks.xmlui.get()", u"error: Wrong number of arguments passed to function \"get\"."},
        {u"ks.xmlui.setControlItemElement('x', null)", u"error: setControlItemElement: Argument number 2 is invalid."},
    });
}

}  // namespace
}  // namespace jstest
