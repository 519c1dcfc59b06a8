// Keys act where the focus is, in the whole main window, offscreen: the
// text-editing keys (Ctrl+A, C, X, V, Z) in a focused field of a panel act
// on the field, not on the stage through the Edit menu; typing meant for a
// field goes to it, not to the tools' keys; a click on the stage or on the
// pasteboard around it gives the stage the keyboard, so that Ctrl+Z undoes
// the document's last step.
#include "shell/tests/window/AppWindowHarness.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "DrawingTools/ToolManager.h"
#include "TarvelPanels/ColorPanel.h"
#include "TarvelPanels/PIPositionSection.h"
#include "TarvelPanels/TarvelPI.h"
#include "TarvelPanels/TarvelPIManager.h"
#include "TarvelPanels/TarvelPIPanel.h"
#include "TarvelPanels/TarvelPISymbol.h"
#include "nubraui/clipboard/Clipboard.h"
#include "nubraui/controls/ColorControls.h"
#include "shell/tests/window/FieldsWindowSupport.h"
#include "shell/tests/window/NodeInput.h"
#include "ui/UI_TarvelControls_Kesto/ColorPicker.h"
#include "ui/UI_TarvelControls_Kesto/Fields.h"
#include "revozodod/UTF.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"

namespace {

using kestotest::AppWindowHarness;
using nubraui::controls::UI_View;

// Two shapes: a rectangle and, right of it, a movie clip named "Box" made of
// another; the clip is selected, the Color and Properties panels shown.
struct TwoShapes {
    explicit TwoShapes(AppWindowHarness& harness) : h(harness)
    {
        view = h.NewDrawing();
        if (!view)
            return;
        h.Draw(Qt::Key_R, SPOINT{1000, 1000}, SPOINT{5000, 3000});
        h.Draw(Qt::Key_R, SPOINT{6000, 1000}, SPOINT{8000, 3000});
        h.ClickStage(SPOINT{7000, 2000});
        {
            kestotest::SymbolDialogAnswer box(u"Box");
            h.Key(Qt::Key_F8);
        }
        h.ClickStage(SPOINT{7000, 2000});
        h.Choose({"Window", "Color"});
        color = kestotest::ShownPanel<kestoauth::ColorPanel>(kestoauth::ColorPanel::kPanelID);
        properties = kestotest::ShownPanel<tarvel::PIPanel>(tarvel::PIPanel::kID);
        h.SettleUntil([&] {
            return properties && properties->GetInspector() &&
                   properties->GetInspector()->GetSelectionType() == tarvel::kSelectionTypeMovieClip &&
                   !properties->IsSelectionTimerPending();
        });
    }
    SRECT Selection() const
    {
        SRECT r;
        view->SelectionBounds(&r, false);
        return r;
    }
    template <class Section> std::shared_ptr<Section> PropertiesSection()
    {
        return std::dynamic_pointer_cast<Section>(
            properties->GetInspector()->AcquireInspectorSection(Section::kSectionType));
    }
    UI_View* Hex() const { return color->colorPicker->FindChildAs<nubraui::controls::UI_TextEdit>("Hex"); }
    UI_View* Red() const { return color->colorPicker->FindChildAs<nubraui::controls::UI_HotTextNumber>("HotText_Red"); }
    UI_View* X() { return PropertiesSection<tarvel::PIPositionSection>()->xField.get(); }
    UI_View* Name() { return PropertiesSection<tarvel::PISymbolHeaderSection>()->nameField.get(); }
    // A click on a field: on its own widget, or where the Properties panel
    // draws it.
    bool Click(UI_View* field)
    {
        // As a user does, once the panel has followed the selection (its
        // short timer may still be pending on a loaded machine, and its
        // refresh sets the fields from the model).
        h.SettleUntil([&] { return !properties->IsSelectionTimerPending(); });
        const bool clicked = kestotest::ClickNode(field) || kestotest::ClickNode(field, nullptr, properties);
        h.Settle();
        return clicked;
    }
    // The text the field holds: a text field's, a number field's shown.
    static std::u16string TextOf(UI_View* field)
    {
        if (auto* number = dynamic_cast<nubraui::controls::UI_HotTextNumber*>(field))
            return number->GetEditedText();
        if (auto* edit = dynamic_cast<nubraui::controls::UI_TextEdit*>(field))
            return edit->GetText();
        return u"?";
    }

    AppWindowHarness& h;
    CSketchView* view = nullptr;
    kestoauth::ColorPanel* color = nullptr;
    tarvel::PIPanel* properties = nullptr;
};

struct FieldCase {
    const char* what;
    std::function<UI_View*(TwoShapes&)> field;
};

const FieldCase kFields[] = {
    {"Color panel, the hexadecimal text field", [](TwoShapes& s) { return s.Hex(); }},
    {"Color panel, the picker's red number", [](TwoShapes& s) { return s.Red(); }},
    {"Properties, the X number it draws", [](TwoShapes& s) { return s.X(); }},
    {"Properties, the instance name field it draws", [](TwoShapes& s) { return s.Name(); }},
};

TEST(FocusKeysWindow, TheTextEditingKeysOfAFocusedFieldActOnTheField)
{
    AppWindowHarness h("kesto_shell_fields_tests");
    TwoShapes s(h);
    ASSERT_TRUE(s.view && s.color && s.properties);
    const SRECT selected = s.Selection();
    ASSERT_GE(selected.xmin, 5900) << "the clip alone";
    for (const FieldCase& c : kFields) {
        SCOPED_TRACE(c.what);
        UI_View* field = c.field(s);
        ASSERT_TRUE(field);
        ASSERT_TRUE(s.Click(field));
        if (TwoShapes::TextOf(field).empty()) {
            // The instance's name, so that there is a text to select.
            h.Type("box");
            h.Key(Qt::Key_Return);
            ASSERT_TRUE(s.Click(field));
        }
        const size_t steps = kestotest::UndoSteps(s.view);
        const std::u16string text = TwoShapes::TextOf(field);
        nubraui::clipboard::PutText(u"none");
        h.Key(Qt::Key_A, Qt::ControlModifier);
        EXPECT_GE(s.Selection().xmin, 5900) << "Ctrl+A selected the stage's shapes";
        h.Key(Qt::Key_C, Qt::ControlModifier);
        std::u16string copied;
        nubraui::clipboard::GetText(copied);
        EXPECT_EQ(copied, text) << "Ctrl+C copies the field's text";
        // Ctrl+V into the selected text puts it back; Ctrl+Z gives the
        // typing up; neither reaches the stage (no paste, no undo).
        h.Key(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(TwoShapes::TextOf(field), text);
        h.Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(TwoShapes::TextOf(field), text);
        EXPECT_EQ(kestotest::UndoSteps(s.view), steps) << "the document took none of the keys";
        EXPECT_GE(s.Selection().xmin, 5900);
        h.Key(Qt::Key_Escape);
    }
}

TEST(FocusKeysWindow, TypingMeantForAFieldGoesToItNotToTheToolsKeys)
{
    AppWindowHarness h("kesto_shell_fields_tests");
    TwoShapes s(h);
    ASSERT_TRUE(s.view && s.properties);
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    TOOL* selection = tools->GetActiveTool();
    struct Case {
        const char* what;
        std::function<UI_View*(TwoShapes&)> field;
        const char* typed;  // letters that are tools' keys as well
    };
    const Case cases[] = {
        {"the instance name", [](TwoShapes& s) { return s.Name(); }, "brush"},
        {"the hexadecimal colour", [](TwoShapes& s) { return s.Hex(); }, "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h.ClickStage(SPOINT{7000, 2000});
        UI_View* field = c.field(s);
        ASSERT_TRUE(s.Click(field));
        h.Type(c.typed);
        EXPECT_EQ(tools->GetActiveTool(), selection) << "a tool's key went to the stage";
        EXPECT_NE(TwoShapes::TextOf(field).find(revozodod::utility::UTF8to16(c.typed)), std::u16string::npos);
        h.Key(Qt::Key_Escape);
    }
}

TEST(FocusKeysWindow, AClickOnTheStageOrPasteboardAfterAFieldGivesTheStageTheKeyboard)
{
    AppWindowHarness h("kesto_shell_fields_tests");
    TwoShapes s(h);
    ASSERT_TRUE(s.view && s.color && s.properties);
    struct Place {
        const char* what;
        SPOINT at;
    };
    for (const FieldCase& c : kFields) {
        for (const Place& place : {Place{"the pasteboard", SPOINT{-3000, -3000}}, Place{"the stage", SPOINT{9000, 6000}}}) {
            SCOPED_TRACE(::testing::Message() << c.what << ", then " << place.what);
            // A step to undo: the clip moved by a key.
            h.ClickStage(SPOINT{7000, 2000});
            h.Key(Qt::Key_Right);
            h.SettleUntil([&] { return !s.properties->IsSelectionTimerPending(); });
            ASSERT_TRUE(s.Click(c.field(s)));
            // The window comes to the front with the click, as the desktop
            // brings it.
            QApplication::setActiveWindow(h.Window());
            h.ClickStage(place.at);
            EXPECT_EQ(QApplication::focusWidget(), h.ActiveStage()->GetScrollView()) << "the stage has the keyboard";
            const QString undo = h.UndoText();
            const size_t steps = kestotest::UndoSteps(s.view);
            ASSERT_GT(steps, 0u);
            h.Key(Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(kestotest::UndoSteps(s.view), steps - 1) << "Ctrl+Z did what Edit > " << undo.toStdString() << " does";
        }
    }
}

} // namespace
