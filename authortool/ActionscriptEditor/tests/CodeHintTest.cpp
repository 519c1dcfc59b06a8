// The code hints in a real editor against a recording code-model service:
// the trigger characters, the list's rows and their insertion with the
// automatic import as one undo step, the direct insertion of one proposal,
// the parameter tooltip's walk over the arguments, and the reading of
// malformed answers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <Qsci/qsciscintillabase.h>

#include <memory>
#include <string>
#include <vector>

#include "ActionscriptEditor/CodeHintManager.h"
#include "ActionscriptEditor/TextEditorContainer.h"
#include "ActionscriptEditor/UI_CodeHintList.h"
#include "ActionscriptEditor/UI_CodeHintToolTip.h"
#include "ActionscriptEditor/UI_TextEditor_Kesto.h"
#include "ActionscriptEditor/tests/CodeEditorTestSupport.h"
#include "CodeView/CodeModel/CodeModelManager.h"
#include "CodeView/CodeModel/tests/RecordingConnection.h"
#include "nubraui/controls/Dialog.h"
#include "nubraui/controls/QtControls.h"
#include "nubraui/texteditor/QtTextEditor.h"

namespace {

using codeeditortest::CodeEditorTest;
using codemodeltest::RecordingConnection;
using kestoauth::CodeHintManager;
using kestoauth::CodeModelManager;

class CodeHintTest : public CodeEditorTest {
protected:
    void SetUp() override
    {
        CodeEditorTest::SetUp();
        container = std::make_unique<kestoauth::TextEditorContainer>();
        container->SetEditorType(kestoauth::kTextEditorTypeActionScript);
        auto connection = std::make_unique<RecordingConnection>();
        service = connection.get();
        CodeModelManager::Instance()->SetConnection(std::move(connection));
        CodeModelManager::Instance()->SetCurrentFile(u"/w/d.ksa.as");
        hints = CodeHintManager::Instance();
        hints->UpdateActiveEditor(Editor());
    }
    void TearDown() override
    {
        hints->UpdateActiveEditor(nullptr);
        container.reset();
        CodeEditorTest::TearDown();
    }
    kestoauth::UI_TextEditor_Kesto* Editor() const { return container->GetEditor().get(); }
    QWidget* Widget() const { return nubratexteditor::EditorWidgetOf(*Editor()); }
    // Text with the caret at its end.
    void Load(const std::string& text)
    {
        container->InitializeText(text);
        const int end = static_cast<int>(text.size());
        Editor()->SetSelection(end, end);
        service->calls.clear();
    }
    void Key(int key, const QString& text = QString())
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(Widget(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(Widget(), &release);
    }
    void Type(const QString& text)
    {
        for (QChar c : text)
            Key(c.toUpper().unicode(), QString(c));
    }
    static void Press(QWidget* widget, QPointF at, bool twice = false)
    {
        const QPointF global = widget->mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &release);
        if (twice) {
            QMouseEvent again(QEvent::MouseButtonDblClick, at, global, Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(widget, &again);
            QApplication::sendEvent(widget, &release);
        }
        QApplication::processEvents();
    }
    // A click in the editor's text at a byte position.
    void ClickText(int position)
    {
        auto* scintilla = static_cast<QsciScintillaBase*>(Widget());
        scintilla->resize(400, 300);
        const auto point = Editor()->GetPointFromPosition(position);
        Press(scintilla->viewport(), QPointF(point.x + 1, point.y + 2));
    }
    // The list's window on screen (its drawn content), and a click on a row.
    static QWidget* ListRows()
    {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->windowType() == Qt::ToolTip &&
                window->size() == QSize(kestoauth::UI_CodeHintList::kWidth, kestoauth::UI_CodeHintList::kHeight))
                for (QWidget* content : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                    return content;
        return nullptr;
    }
    void ClickRow(int row, bool twice = false)
    {
        const float step = tarvel::controls::ItemTree::kRowHeight + 1;
        Press(ListRows(), QPointF(20, 1 + row * step + step / 2), twice);
    }
    void ListKey(int key, const QString& text = QString(), Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(ListRows(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        if (ListRows())
            QApplication::sendEvent(ListRows(), &release);
    }
    // The hint windows on screen, for one test: until the answer goes.
    struct OnScreen {
        nubraui::controls::OS_PopupWindow::Presenter* popups;
        nubraui::controls::UI_Dialog::Presenter* dialogs;
        ~OnScreen()
        {
            kestoauth::CodeHintManager::Instance()->DestroyCodeHint(true);
            nubraui::controls::OS_PopupWindow::SetPresenter(popups);
            nubraui::controls::UI_Dialog::SetPresenter(dialogs);
        }
    };
    static std::unique_ptr<OnScreen> PopupsOnScreen()
    {
        auto screen = std::make_unique<OnScreen>(OnScreen{nubraui::controls::OS_PopupWindow::SetPresenter(nullptr),
                                                          nubraui::controls::UI_Dialog::SetPresenter(nullptr)});
        nubraui::controls::InstallQtDialogPresenter();
        return screen;
    }
    // The calls of the service without their arguments.
    std::vector<std::string> Methods() const
    {
        std::vector<std::string> out;
        for (const std::string& call : service->calls)
            out.push_back(call.substr(0, call.find('(')));
        return out;
    }

    std::unique_ptr<kestoauth::TextEditorContainer> container;
    RecordingConnection* service = nullptr;
    CodeHintManager* hints = nullptr;
};

const char* const kTwoRows = "b[trace(s) : void]#0|a[x : int]|";
const char* const kThreeParameters = "f(a : int, b : String, c : Object) : void|";

TEST_F(CodeHintTest, TriggerCharactersAskTheCodeModelForTheirKindOfHint)
{
    struct Case {
        const char* before;
        const char* typed;
        const char* call;         // the look-up made, or "" for none
        unsigned char hintChar;   // of the hint that opened
        bool active = true;       // a hint shows
    };
    const Case cases[] = {
        {"foo", ".", "getCompletionProposals(/w/d.ksa.as,4,0)", '.'},
        {"foo", "(", "getContextInformation(/w/d.ksa.as,4,0)", '('},
        {"var n:Number = new", " ", "getCompletionProposals(/w/d.ksa.as,19,0)", ':'},
        {"has", " ", "getCompletionProposals(/w/d.ksa.as,4,0)", ':'},
        {"var n:", " ", "getCompletionProposals(/w/d.ksa.as,7,0)", ':'},
        {"f(a, g(b)", ",", "getContextInformation(/w/d.ksa.as,10,1)", '('},
        {"v.x", "<", "getCompletionProposals(/w/d.ksa.as,4,0)", '<'},
        {"a b", " ", "", 0},
        {"x = 1", "+", "", 0},
        {"s = \"", "\xc3\xa9", "", 0},
        {"(1", ",", "getContextInformation(/w/d.ksa.as,3,1)", '(', false},
        {"x", ",", "", 0},
    };
    service->answers["getCompletionProposals"] = kTwoRows;
    service->answers["getContextInformation"] = kThreeParameters;
    for (const Case& c : cases) {
        hints->DestroyCodeHint(true);
        Load(c.before);
        Type(QString::fromUtf8(c.typed));
        const std::vector<std::string> expected =
            *c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{};
        EXPECT_EQ(service->calls, expected) << c.before << " + " << c.typed;
        if (*c.call) {
            EXPECT_EQ(hints->GetHintChar(), c.hintChar) << c.before << " + " << c.typed;
            EXPECT_EQ(hints->IsCodeHintActive(), c.active) << c.before << " + " << c.typed;
        }
    }
}

// An assignment typed from its start, the type list of the annotation
// taken or typed past on the way: the dot after the class on the right
// asks for its members and shows them, as at a statement's start.
TEST_F(CodeHintTest, TheDotAfterAnAssignmentShowsTheMemberList)
{
    service->answers["getCompletionProposals"] = "c[Number - $dp$]#0|c[Math - $dp$]#0|";
    struct Case {
        const char* name;
        const char* typed;
    };
    const Case cases[] = {{"at a statement's start", "Math."},
                          {"after an annotated declaration", "var r:Number = Math."},
                          {"after an assignment", "r = Math."},
                          {"after a declaration without blanks", "var r:Number=Math."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hints->DestroyCodeHint(true);
        Load("");
        const std::string text = c.typed;
        Type(QString::fromStdString(text.substr(0, text.size() - 1)));
        service->answers["getCompletionProposals"] = "b[round(x:Number) : Number]#0|a[PI : Number]#0|";
        service->calls.clear();
        Type(".");
        EXPECT_EQ(container->GetText(), text);
        ASSERT_FALSE(service->calls.empty());
        EXPECT_EQ(service->calls.back(),
                  "getCompletionProposals(/w/d.ksa.as," + std::to_string(text.size()) + ",0)");
        EXPECT_EQ(hints->GetHintChar(), '.');
        ASSERT_TRUE(hints->GetList());
        EXPECT_TRUE(hints->GetList()->IsShown());
        service->answers["getCompletionProposals"] = "c[Number - $dp$]#0|c[Math - $dp$]#0|";
    }
}

TEST_F(CodeHintTest, WithHintsOffTypingOpensNothingButTheCommandStillWorks)
{
    service->answers["getCompletionProposals"] = kTwoRows;
    hints->EnableCodeHints(false);
    Load("foo");
    Type(".");
    EXPECT_TRUE(service->calls.empty());
    EXPECT_FALSE(hints->GetList());
    container->HandleViewCodeHint();
    EXPECT_EQ(service->calls, (std::vector<std::string>{"getCompletionProposals(/w/d.ksa.as,4,1)"}));
    ASSERT_TRUE(hints->GetList());
    EXPECT_TRUE(Editor()->IsAutoCompleteActive());
    hints->EnableCodeHints(true);

    // The code model off: nothing, not even the command.
    CodeModelManager::Instance()->codeModelEnabled = false;
    Load("foo.");
    container->HandleViewCodeHint();
    EXPECT_TRUE(service->calls.empty());
    CodeModelManager::Instance()->codeModelEnabled = true;
}

TEST_F(CodeHintTest, TheCommandInsertsASingleProposalWithoutAList)
{
    service->answers["getCompletionProposals"] = "a[score : int]#2|";
    Load("x = sc");
    container->HandleViewCodeHint();
    EXPECT_EQ(container->GetText(), "x = score") << "the two typed bytes are replaced";
    EXPECT_FALSE(hints->GetList());
    EXPECT_FALSE(Editor()->IsAutoCompleteActive());
    EXPECT_EQ(Methods(), (std::vector<std::string>{"getCompletionProposals", "getAutoImportProposal"}));

    // Typed, the same single answer shows as a list.
    Load("x.");
    Type("s");
    Load("o");
    Type(".");
    ASSERT_TRUE(hints->GetList());
    EXPECT_EQ(hints->GetList()->GetTree().CountRows(false), 1u);
}

// A list whose entries replace the word typed before the command: the
// accepted one takes its place (the word counted once), and a key typed in
// the list searches from the word.
TEST_F(CodeHintTest, AListEntryReplacesTheWordTypedBeforeTheList)
{
    service->answers["getCompletionProposals"] = "a[score : int]#2|a[scale : Number]#2|";
    Load("x = sc");
    container->HandleViewCodeHint();
    ASSERT_TRUE(hints->GetList());
    Type("o");
    ASSERT_TRUE(hints->GetList());
    EXPECT_EQ(hints->GetList()->GetController().GetSelectedRow(), 1) << "scale, score: the word \"sco\" picks score";
    Key(Qt::Key_Return, "\r");
    EXPECT_EQ(container->GetText(), "x = score");
}

TEST_F(CodeHintTest, AListAnswerShowsItsRowsAndInsertsWithItsImportAsOneUndoStep)
{
    service->answers["getCompletionProposals"] = kTwoRows;
    Load("o");
    Type(".");
    kestoauth::UI_CodeHintList* list = hints->GetList();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->GetTree().CountRows(false), 2u);
    auto& controller = list->GetController();
    EXPECT_EQ(controller.ItemOfRow(0)->GetLabel(0), u"trace(s) : void");
    EXPECT_EQ(controller.ItemOfRow(0)->GetInsertText(), "trace(");
    EXPECT_EQ(kestoauth::CodeHintIconName(controller.ItemOfRow(0)->GetIconKind()), std::string("CodeHintFunction"));
    EXPECT_EQ(kestoauth::CodeHintIconName(controller.ItemOfRow(1)->GetIconKind()), std::string("CodeHintVariable"));
    EXPECT_TRUE(list->IsShown());
    EXPECT_TRUE(Editor()->IsAutoCompleteActive());
    EXPECT_EQ(controller.GetSelectedRow(), -1) << "no row is selected at first";

    // Typing follows: "t" selects trace; Return inserts it with "(", the
    // import the code model sends, and opens its parameter tooltip.
    Type("t");
    EXPECT_EQ(controller.GetSelectedRow(), 0);
    service->answers["getAutoImportProposal"] = "0|import a.B;\n";
    service->answers["proposalInserted"] = "trace(s : String) : void|";
    Key(Qt::Key_Return, "\r");
    EXPECT_EQ(container->GetText(), "import a.B;\no.trace(");
    EXPECT_FALSE(hints->GetList());
    ASSERT_TRUE(hints->GetToolTip());
    EXPECT_TRUE(Editor()->IsToolTipActive());
    EXPECT_EQ(hints->GetToolTip()->GetDefinition(), "trace(s : String) : void");
    EXPECT_EQ(Methods(), (std::vector<std::string>{"getCompletionProposals", "getAutoImportProposal",
                                                   "proposalInserted"}));
    EXPECT_EQ(service->calls[1], "getAutoImportProposal(/w/d.ksa.as,8,0)") << "the caret after the completion";

    // One Undo takes the completion and the import; the tip goes.
    EXPECT_TRUE(container->HandleEditUndo());
    EXPECT_EQ(container->GetText(), "o.t");
    EXPECT_FALSE(Editor()->IsToolTipActive());
}

// A proposal accepted with its call's bracket: the bracket a user types
// next at the caret (out of habit) is not doubled; typed after anything
// else, or at another place, a bracket goes in as usual.
TEST_F(CodeHintTest, TheBracketTypedRightAfterAnAcceptedCallIsNotDoubled)
{
    service->answers["getCompletionProposals"] = "a[round(x : Number) : Number]#0|a[random() : Number]#0|";
    struct Case {
        const char* typed;
        const char* text;
    };
    for (const Case& c : {Case{"(", "Math.round("}, Case{"(1", "Math.round(1"}, Case{"x(", "Math.round(x()"}}) {
        SCOPED_TRACE(c.typed);
        hints->DestroyCodeHint(true);
        Load("Math");
        Type(".ro");
        ASSERT_TRUE(hints->GetList());
        Key(Qt::Key_Return, "\r");
        ASSERT_EQ(container->GetText(), "Math.round(");
        Type(c.typed);
        EXPECT_EQ(container->GetText(), c.text);
    }
    // Moved away and back: a bracket typed there is the user's own.
    hints->DestroyCodeHint(true);
    Load("Math");
    Type(".ro");
    Key(Qt::Key_Return, "\r");
    Key(Qt::Key_Left);
    Key(Qt::Key_Right);
    Type("(");
    EXPECT_EQ(container->GetText(), "Math.round(()");
}

// The import's offset counts characters: with text of several bytes a
// character before it, the import goes in at the byte of that character,
// and one Undo takes it back with the completion.
TEST_F(CodeHintTest, TheImportGoesInAtItsCharacterOffsetAndOneUndoTakesItBack)
{
    std::string accents;
    for (int i = 0; i < 52; ++i)
        accents += "\xc3\xa9";
    const std::string before = "// " + accents + "\n\n";  // 57 characters, 109 bytes
    struct Case {
        const char* answer;
        std::string text;
    };
    const Case cases[] = {
        {"57|import a.B;", before + "import a.B;o.trace("},
        {"3|import a.B;\n", "// import a.B;\n" + accents + "\n\no.trace("},
        {"0|import a.B;\n", "import a.B;\n" + before + "o.trace("},
    };
    service->answers["getCompletionProposals"] = kTwoRows;
    for (const Case& c : cases) {
        hints->DestroyCodeHint(true);
        service->answers["getAutoImportProposal"] = c.answer;
        Load(before + "o");
        Type(".t");
        Key(Qt::Key_Return, "\r");
        EXPECT_EQ(container->GetText(), c.text) << c.answer;
        EXPECT_TRUE(container->HandleEditUndo());
        EXPECT_EQ(container->GetText(), before + "o.t") << c.answer;
    }
}

TEST_F(CodeHintTest, TypingABracketAcceptsTheBareNameAndOpensTheTooltip)
{
    service->answers["getCompletionProposals"] = kTwoRows;
    service->answers["getContextInformation"] = kThreeParameters;
    Load("o");
    Type(".tr(");
    EXPECT_EQ(container->GetText(), "o.trace()") << "the bare name, the typed bracket and its closing one";
    EXPECT_FALSE(hints->GetList());
    ASSERT_TRUE(hints->GetToolTip());
    EXPECT_EQ(Methods(), (std::vector<std::string>{"getCompletionProposals", "getAutoImportProposal",
                                                   "getContextInformation"}));
}

TEST_F(CodeHintTest, TheListSearchesTheTypedWordAndClosesOnAStopCharacterPastAnyMatch)
{
    service->answers["getCompletionProposals"] = "a[nameSuffix : int]|a[name : int]|a[Other : int]|";
    Load("o");
    Type(".");
    kestoauth::UI_CodeHintList* list = hints->GetList();
    ASSERT_TRUE(list);
    auto& controller = list->GetController();
    auto rowOf = [&](const std::u16string& label) {
        for (int row = 0; row < 3; ++row)
            if (controller.ItemOfRow(row)->GetLabel(0) == label)
                return row;
        return -1;
    };
    EXPECT_EQ(controller.SearchStringToRow("name"), rowOf(u"name : int")) << "an exact match wins";
    EXPECT_EQ(controller.SearchStringToRow("NA"), 0) << "else the first prefix match in row order";
    EXPECT_EQ(controller.SearchStringToRow(" oth "), rowOf(u"Other : int"));
    EXPECT_EQ(controller.SearchStringToRow("zz"), -1);

    Key(Qt::Key_Down);
    EXPECT_EQ(controller.GetSelectedRow(), 0);
    Key(Qt::Key_PageDown);
    EXPECT_EQ(controller.GetSelectedRow(), 2) << "a page moves 7 rows, clamped";
    Key(Qt::Key_Up);
    EXPECT_EQ(controller.GetSelectedRow(), 1);
    Type("namex");
    EXPECT_EQ(controller.GetSelectedRow(), -1) << "typing past any match clears the selection";
    EXPECT_TRUE(list->IsShown());
    Type(";");
    EXPECT_FALSE(list->IsShown()) << "a stop character then closes the list";
    EXPECT_FALSE(Editor()->IsAutoCompleteActive());
    EXPECT_EQ(container->GetText(), "o.namex;");
}

TEST_F(CodeHintTest, EscapeAndBackspacePastTheStartCloseTheList)
{
    service->answers["getCompletionProposals"] = kTwoRows;
    Load("o");
    Type(".");
    ASSERT_TRUE(hints->GetList());
    Key(Qt::Key_Escape);
    EXPECT_FALSE(hints->GetList()->IsShown());
    EXPECT_EQ(container->GetText(), "o.");
    Type(".");
    ASSERT_TRUE(hints->GetList());
    Type("x");
    Key(Qt::Key_Backspace);
    EXPECT_TRUE(hints->GetList()->IsShown()) << "back to the start of the completion";
    Key(Qt::Key_Backspace);
    EXPECT_FALSE(hints->GetList()->IsShown());
    EXPECT_EQ(container->GetText(), "o.");
}

// A click elsewhere in the editor ends the completion: the list goes, and
// no later key replaces the text between the completion and the caret.
TEST_F(CodeHintTest, AClickInTheEditorEndsTheCompletion)
{
    service->answers["getCompletionProposals"] = kTwoRows;
    Load("x = 1;\no");
    Type(".tr");
    ASSERT_TRUE(hints->GetList());
    ASSERT_TRUE(hints->GetList()->IsShown());
    ClickText(0);
    EXPECT_FALSE(hints->GetList()->IsShown());
    EXPECT_FALSE(Editor()->IsAutoCompleteActive());
    Key(Qt::Key_Down);
    Key(Qt::Key_Return, "\r");
    EXPECT_EQ(container->GetText().find("trace"), std::string::npos) << container->GetText();
    EXPECT_NE(container->GetText().find("x = 1;"), std::string::npos) << container->GetText();
    EXPECT_NE(container->GetText().find("o.tr"), std::string::npos) << container->GetText();
}

// The command's one proposal, a function: inserted with its bracket, its
// tooltip opens and the completion is over (the arrows are the editor's).
TEST_F(CodeHintTest, TheCommandsSingleFunctionOpensItsTooltipAndEndsTheCompletion)
{
    service->answers["getCompletionProposals"] = "b[trace(s) : void]#2|";
    service->answers["proposalInserted"] = "trace(s : String) : void|";
    Load("o.tr");
    container->HandleViewCodeHint();
    EXPECT_EQ(container->GetText(), "o.trace(");
    EXPECT_FALSE(hints->GetList());
    ASSERT_TRUE(hints->GetToolTip());
    EXPECT_TRUE(Editor()->IsToolTipActive());
    EXPECT_FALSE(Editor()->IsAutoCompleteActive());
}

// A function accepted from the list whose insertion look-up brings no
// parameters: nothing takes over, and the list goes with the completion.
TEST_F(CodeHintTest, AFunctionWithoutParametersFoundClosesTheList)
{
    // An empty answer, and no answer at all (the service knows no such
    // proposal): the list's own earlier result must not come back as a hint.
    for (const bool answered : {true, false}) {
        SCOPED_TRACE(answered ? "empty answer" : "no answer");
        service->answers["getCompletionProposals"] = kTwoRows;
        if (answered)
            service->answers["proposalInserted"] = "";
        else
            service->answers.erase("proposalInserted");
        Load("o");
        Type(".t");
        ASSERT_TRUE(hints->GetList());
        ASSERT_EQ(hints->GetList()->GetController().GetSelectedRow(), 0);
        Key(Qt::Key_Return, "\r");
        EXPECT_EQ(container->GetText(), "o.trace(");
        EXPECT_FALSE(hints->GetToolTip());
        EXPECT_FALSE(hints->GetList() && hints->GetList()->IsShown());
        EXPECT_FALSE(Editor()->IsAutoCompleteActive());
    }
}

// A click into the list gives it the keyboard; its keys then search from
// the word typed in the editor, accept, or close.
// Undo while the list shows closes it and leaves the undo to the editor.
TEST_F(CodeHintTest, UndoWhileTheListShowsClosesItAndTheEditorUndoes)
{
    service->answers["getCompletionProposals"] = kTwoRows;
    Load("o");
    Type(".tr");
    ASSERT_TRUE(hints->GetList());
    ASSERT_TRUE(hints->GetList()->IsShown());
    EXPECT_TRUE(container->HandleEditUndo()) << "the editor undid";
    EXPECT_NE(container->GetText(), "o.tr");
    EXPECT_FALSE(hints->GetList() && hints->GetList()->IsShown());
}

TEST_F(CodeHintTest, AClickIntoTheListGivesItTheKeyboard)
{
    const auto onScreen = PopupsOnScreen();

    service->answers["getCompletionProposals"] = kTwoRows;
    service->answers["proposalInserted"] = "trace(s : String) : void|";
    Load("o");
    Type(".tr");
    kestoauth::UI_CodeHintList* list = hints->GetList();
    ASSERT_TRUE(list);
    ASSERT_TRUE(list->IsShown());
    ASSERT_TRUE(ListRows());
    auto& controller = list->GetController();
    ClickRow(1);
    EXPECT_TRUE(list->IsShown()) << "the editor's loss of the keyboard keeps the list";
    EXPECT_TRUE(list->UI_HasKeyboardFocus());
    EXPECT_EQ(QApplication::focusWidget(), ListRows());
    EXPECT_EQ(controller.GetSelectedRow(), 1);

    // The arrow keys are the tree's: Up and Down move the chosen row, Left
    // and Right leave it; the word stays untouched.
    ListKey(Qt::Key_Left);
    ListKey(Qt::Key_Right);
    EXPECT_EQ(controller.GetSelectedRow(), 1);
    ListKey(Qt::Key_Up);
    EXPECT_EQ(controller.GetSelectedRow(), 0);
    ListKey(Qt::Key_Down);
    EXPECT_EQ(controller.GetSelectedRow(), 1);
    EXPECT_EQ(controller.GetTypedWord(), "");
    EXPECT_EQ(container->GetText(), "o.tr");

    // Backspace never removes what was typed in the editor.
    ListKey(Qt::Key_Backspace);
    EXPECT_EQ(container->GetText(), "o.tr");
    EXPECT_EQ(controller.GetTypedWord(), "tr");
    EXPECT_EQ(controller.GetSelectedRow(), 0) << "the editor's word picks trace";
    ListKey('X', "x");
    EXPECT_EQ(controller.GetSelectedRow(), -1);
    ListKey(Qt::Key_Backspace);
    EXPECT_EQ(controller.GetTypedWord(), "tr");
    EXPECT_EQ(controller.GetSelectedRow(), 0);
    EXPECT_TRUE(list->IsShown());

    // Return accepts with the bracket; the tooltip's hint releases the
    // list while the list handles the key.
    ListKey(Qt::Key_Return, "\r");
    EXPECT_EQ(container->GetText(), "o.trace(");
    EXPECT_FALSE(hints->GetList());
    ASSERT_TRUE(hints->GetToolTip());
    EXPECT_TRUE(Editor()->IsToolTipActive());

    // Escape, Tab and Enter on a variable, a double click: the list closes and
    // the editor has the keyboard again.
    struct Case {
        int key;            // 0: a double click on the row
        const char* text;   // the editor's text after
    };
    const Case cases[] = {
        {Qt::Key_Escape, "o.tr"},
        {Qt::Key_Tab, "o.x"},
        {Qt::Key_Enter, "o.x"},
        {0, "o.x"},
    };
    for (const Case& c : cases) {
        hints->DestroyCodeHint(true);
        Load("o");
        Type(".tr");
        ASSERT_TRUE(ListRows()) << c.text;
        ClickRow(1, c.key == 0);
        if (c.key != 0) {
            ASSERT_EQ(QApplication::focusWidget(), ListRows()) << c.key;
            ListKey(c.key, QString(), c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        }
        EXPECT_EQ(container->GetText(), c.text) << c.key;
        ASSERT_TRUE(hints->GetList()) << c.key;
        EXPECT_FALSE(hints->GetList()->IsShown()) << c.key;
        QApplication::processEvents();
        EXPECT_TRUE(Editor()->UI_HasKeyboardFocus()) << c.key;
    }
}

// A list the user clicked into closes when its window loses the activation
// to another window; the editor's text stays as it was.
TEST_F(CodeHintTest, AListThatLosesTheActivationCloses)
{
    const auto onScreen = PopupsOnScreen();
    service->answers["getCompletionProposals"] = kTwoRows;
    Load("o");
    Type(".tr");
    ASSERT_TRUE(ListRows());
    ClickRow(1);
    ASSERT_EQ(QApplication::focusWidget(), ListRows());
    QWidget* list = ListRows()->window();
    ASSERT_TRUE(list->isActiveWindow());
    QWidget other;
    other.resize(50, 50);
    other.show();
    other.activateWindow();
    for (int i = 0; i < 20 && list->isActiveWindow(); ++i)
        QApplication::processEvents();
    ASSERT_FALSE(list->isActiveWindow());
    ASSERT_TRUE(hints->GetList());
    EXPECT_FALSE(hints->GetList()->IsShown());
    EXPECT_EQ(container->GetText(), "o.tr");
}

// A pointer over the list as it opens counts as in the list: a completion
// ended without a character (a caret key) then keeps it.
TEST_F(CodeHintTest, APointerOverTheOpeningListKeepsItWhenTheCompletionEndsWithoutACharacter)
{
    const auto onScreen = PopupsOnScreen();
    service->answers["getCompletionProposals"] = kTwoRows;
    Load("o");
    Type(".");
    ASSERT_TRUE(hints->GetList());
    const nubraui::controls::RectF place = hints->GetList()->UI_GetGlobalStructureRect();
    const QPoint inside(static_cast<int>(place.x + place.width / 2), static_cast<int>(place.y + place.height / 2));
    const QPoint outside(static_cast<int>(place.x + place.width + 40), static_cast<int>(place.y + place.height + 40));
    for (const auto& [pointer, kept] : {std::pair{inside, true}, std::pair{outside, false}}) {
        QCursor::setPos(pointer);
        if (QCursor::pos() != pointer)
            GTEST_SKIP() << "the platform does not move the pointer";
        hints->DestroyCodeHint(true);
        Load("o");
        Type(".");
        ASSERT_TRUE(hints->GetList());
        EXPECT_EQ(hints->GetList()->GetTree().IsMouseInList(), kept);
        Key(Qt::Key_Left);
        EXPECT_EQ(hints->GetList()->IsShown(), kept);
    }
}

// The list opens below the caret, above its line when it would pass the
// monitor's bottom, and to the left when it would pass its right edge.
TEST_F(CodeHintTest, TheListOpensAboveTheCaretLineWhenItWouldNotFitBelow)
{
    service->answers["getCompletionProposals"] = kTwoRows;
    Load("o");
    Type(".");
    kestoauth::UI_CodeHintList* list = hints->GetList();
    ASSERT_TRUE(list);
    const nubraui::controls::RectF monitor = nubraui::controls::GetMonitorRect({10, 10, 1, 1});
    const float w = kestoauth::UI_CodeHintList::kWidth, h = kestoauth::UI_CodeHintList::kHeight;
    struct Case {
        nubraui::controls::PointF at;
        nubraui::controls::PointF expected;
    };
    const float right = monitor.x + monitor.width, bottom = monitor.y + monitor.height;
    const Case cases[] = {
        {{monitor.x + 10, monitor.y + 10}, {monitor.x + 10, monitor.y + 10}},
        {{monitor.x + 10, bottom - 20}, {monitor.x + 10, bottom - 20 - h - 15}},
        {{right - 20, monitor.y + 10}, {right - 20 - w, monitor.y + 10}},
        {{right - 20, bottom - 20}, {right - 20 - w, bottom - 20 - h - 15}},
    };
    for (const Case& c : cases) {
        list->DoPopup(c.at);
        const nubraui::controls::RectF place = list->UI_GetGlobalStructureRect();
        EXPECT_EQ(place.x, c.expected.x) << c.at.x << "," << c.at.y;
        EXPECT_EQ(place.y, c.expected.y) << c.at.x << "," << c.at.y;
        EXPECT_EQ(place.width, w);
        EXPECT_EQ(place.height, h);
    }
}

TEST_F(CodeHintTest, WarningsAndEmptyAnswersOpenNoHintAndKeepTheOpenOne)
{
    service->answers["getContextInformation"] = kThreeParameters;
    Load("f");
    Type("(");
    ASSERT_TRUE(hints->GetToolTip());
    for (const char* answer : {"*x_1", ""}) {
        service->answers["getCompletionProposals"] = answer;
        Type("a.");
        EXPECT_TRUE(hints->GetToolTip()) << answer;
        EXPECT_FALSE(hints->GetList()) << answer;
        EXPECT_TRUE(Editor()->IsToolTipActive()) << answer;
    }
}

TEST_F(CodeHintTest, TheTooltipHighlightsTheParameterOfTheCaret)
{
    service->answers["getContextInformation"] = kThreeParameters;
    const std::string definition = "f(a : int, b : String, c : Object) : void";
    auto highlighted = [&] {
        const auto [start, end] = hints->GetToolTip()->GetHighlight();
        return definition.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
    };
    struct Case {
        const char* typed;  // after "f("
        const char* parameter;
        bool shown;
    };
    const Case cases[] = {
        {"", "a : int", true},
        {"1,", " b : String", true},
        {"1, 2, 3", " c : Object", true},
        {"[1,2]", "a : int", true},
        {"{a:1,b:2}", "a : int", true},
        {"\",\"", "a : int", true},
        {"/*,*/", "a : int", true},
        {"(1,2)", "a : int", true},
        {"g(1,", "a : int", true},
        {"1, 2, 3, 4", "", true},
        {"(1)", "a : int", true},
        {"1)", "", false},
    };
    for (const Case& c : cases) {
        hints->DestroyCodeHint(true);
        Load("f");
        Type("(");
        ASSERT_TRUE(hints->GetToolTip()) << c.typed;
        // Inner calls find no definitions.
        service->answers["getContextInformation"] = "";
        Type(QString::fromUtf8(c.typed));
        service->answers["getContextInformation"] = kThreeParameters;
        EXPECT_EQ(Editor()->IsToolTipActive(), c.shown) << c.typed;
        if (c.shown)
            EXPECT_EQ(highlighted(), c.parameter) << c.typed;
    }

    // Backspacing over the call's bracket hides the tip.
    hints->DestroyCodeHint(true);
    Load("f");
    Type("(");
    ASSERT_TRUE(Editor()->IsToolTipActive());
    Key(Qt::Key_Backspace);
    EXPECT_FALSE(Editor()->IsToolTipActive());
}

// After a "," the tip is shown again at the caret, so it stands over the
// argument being typed; other characters leave it where it is.
TEST_F(CodeHintTest, TheTooltipIsPlacedAgainAtTheCaretAfterAComma)
{
    service->answers["getContextInformation"] = kThreeParameters;
    Load("f");
    Type("(");
    ASSERT_TRUE(Editor()->IsToolTipActive());
    auto* scintilla = static_cast<QsciScintillaBase*>(Widget());
    auto placed = [&] { return static_cast<int>(scintilla->SendScintilla(QsciScintillaBase::SCI_CALLTIPPOSSTART)); };
    EXPECT_EQ(placed(), 2);
    struct Step {
        const char* typed;
        int placed;
    } const steps[] = {{"1", 2}, {",", 4}, {" 2", 4}, {",", 7}, {"x", 7}};
    for (const Step& step : steps) {
        Type(QString::fromUtf8(step.typed));
        ASSERT_TRUE(Editor()->IsToolTipActive()) << step.typed;
        EXPECT_EQ(placed(), step.placed) << step.typed;
    }
}

// Only the arrow keys move the highlight or hide the tip (at or before the
// call's bracket) before the caret moves; the keys of other characters,
// the comma among them, reach the tip as the characters they add.
TEST_F(CodeHintTest, TheTooltipFollowsTheArrowKeysAlone)
{
    using nubraui::ui::KeyboardEvent;
    const std::string definition = "f(a : int, b : String, c : Object) : void";
    struct Case {
        int caret;  // in "f(1, 2", the call's bracket at 1
        int16_t code;
        char16_t character;
        bool shown;
        const char* parameter;
    };
    // "f(1, 2" typed with the tip of the three parameters over it (the
    // inner characters find no definitions).
    auto TipOverTwoArguments = [&] {
        hints->DestroyCodeHint(true);
        service->answers["getContextInformation"] = kThreeParameters;
        Load("f");
        Type("(");
        service->answers["getContextInformation"] = "";
        Type("1, 2");
    };
    const Case cases[] = {
        {2, nubraui::ui::kKeyLeft, 0, true, "a : int"},
        {2, nubraui::ui::kKeyRight, 0, true, "a : int"},
        {2, nubraui::ui::kKeyUp, 0, true, "a : int"},
        {2, nubraui::ui::kKeyDown, 0, true, "a : int"},
        {1, nubraui::ui::kKeyLeft, 0, false, ""},
        {1, nubraui::ui::kKeyDown, 0, false, ""},
        // The toolkit's codes of Backslash, Comma, Slash and N.
        {2, 43, u',', true, " b : String"},
        {2, 45, u'n', true, " b : String"},
        {1, 42, u'\\', true, " b : String"},
        {1, 43, u',', true, " b : String"},
        {1, 44, u'/', true, " b : String"},
        {1, 45, u'n', true, " b : String"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.caret << " " << c.code);
        TipOverTwoArguments();
        ASSERT_TRUE(Editor()->IsToolTipActive());
        Editor()->SetSelection(c.caret, c.caret);
        ASSERT_TRUE(Editor()->IsToolTipActive());
        EXPECT_FALSE(hints->HandleKeyboardEvent(KeyboardEvent(KeyboardEvent::kPress, c.character, c.code, c.character != 0)))
            << "the key is not consumed";
        EXPECT_EQ(Editor()->IsToolTipActive(), c.shown);
        if (c.shown) {
            const auto [start, end] = hints->GetToolTip()->GetHighlight();
            EXPECT_EQ(definition.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)), c.parameter);
        }
    }

    // Left presses as the editor's tab delivers them (the container's keys
    // first, then the editor's): the tip stays while the caret is after the
    // bracket when the key comes, and hides at the bracket.
    TipOverTwoArguments();
    auto left = [&] {
        container->DoKeyboardEvent(nullptr, KeyboardEvent(KeyboardEvent::kPress, 0, nubraui::ui::kKeyLeft, false));
        Key(Qt::Key_Left);
    };
    for (int press = 0; press < 5; ++press)
        left();
    EXPECT_EQ(Editor()->GetCurrentPosition(), 1);
    EXPECT_TRUE(Editor()->IsToolTipActive());
    left();
    EXPECT_FALSE(Editor()->IsToolTipActive());
}

TEST_F(CodeHintTest, TwoOverloadsShowTheFirstAfterTheArrowByte)
{
    service->answers["getContextInformation"] = "f(a : int) : void|f(a : int, b : int) : void|";
    Load("f");
    Type("(");
    ASSERT_TRUE(hints->GetToolTip());
    EXPECT_EQ(hints->GetToolTip()->GetOverloadCount(), 2);
    EXPECT_EQ(hints->GetToolTip()->GetDefinition(), "\x01" "f(a : int) : void");
}

TEST(CodeHintAnswers, RowsAreReadUpToTheFirstMalformedEntry)
{
    struct Case {
        const char* answer;
        std::vector<std::string> inserts;
        std::vector<int> replaceBacks;
    };
    const Case cases[] = {
        {"b[trace(s) : void]#0|a[x : int]|", {"trace(", "x"}, {0, 0}},
        {"a[x : int]#12|  |c[C - a.b]|", {"x", "C"}, {12, 0}},
        {"a[x]|b[y", {"x"}, {0}},
        {"a[x]|b[y]#|c[z]|", {"x"}, {0}},
        {"a[x]|b[\xff]|c[z]|", {"x"}, {0}},
        {"a[x]|b[\xc3]|", {"x"}, {0}},
        {"a[x]|b[\xc0\xaf]|", {"x"}, {0}},
        {"a[x]|b[\xed\xa0\x80]|", {"x"}, {0}},
        {"a[\xc3\xa9t\xc3\xa9]|", {"\xc3\xa9t\xc3\xa9"}, {0}},
        {"a[x", {}, {}},
        {"|||", {}, {}},
        {"", {}, {}},
        {"a[get y() : int]#99999999999999999999|", {"get y("}, {1 << 20}},
    };
    for (const Case& c : cases) {
        const auto entries = kestoauth::ParseCodeHintList(c.answer);
        std::vector<std::string> inserts;
        std::vector<int> backs;
        for (const auto& e : entries) {
            inserts.push_back(e.insertText);
            backs.push_back(e.replaceBack);
        }
        EXPECT_EQ(inserts, c.inserts) << c.answer;
        EXPECT_EQ(backs, c.replaceBacks) << c.answer;
    }

    const auto kinds = kestoauth::ParseCodeHintList("a[v]|b[f()]|c[C]|c[I!]|c[@x]|d[$dp$]|e[o]|");
    std::vector<std::string> icons;
    for (const auto& e : kinds)
        icons.push_back(kestoauth::CodeHintIconName(e.iconKind));
    EXPECT_EQ(icons, (std::vector<std::string>{"CodeHintVariable", "CodeHintFunction", "CodeHintClass",
                                               "CodeHintInterface", "CodeHintOther", "CodeHintPackage",
                                               "CodeHintOther"}));
    EXPECT_EQ(kinds[5].display, "(default package)");
}

} // namespace
