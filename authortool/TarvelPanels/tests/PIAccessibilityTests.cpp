// The accessibility section over a small document: which rows each target
// shows, the generated names of unnamed instances and the counter they
// advance, one step per change and none for equal values, and a target
// removed before its settings are applied.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicSymbol.h"
#include "Components/ComponentDefinition.h"
#include "ObjectStore/PicText.h"
#include "Panels/AccessibleInfo.h"
#include "Stage/tests/StageFixture.h"
#include "TarvelPanels/TarvelPIAccessibility.h"
#include "revozodod/UTF.h"
#include "ui/UI_TarvelControls_Kesto/ColorFields.h"
#include "ui/UI_TarvelControls_Kesto/Fields.h"

namespace {

using namespace tarvel;

// Runs the accessibility section without a window: a scene wires hand-made controls, a controller
// and a model to a small document. A test puts objects into the selection, which refreshes the
// model and then the controls, and types into a field as a user would. The result is read back
// from the objects' accessibility records, their instance names, the undo chain and the document's
// name counter. The selection held by the manager is the state that the model, the controller and
// the tests share.
class CSketchViewAccessView : public CSketchView {
public:
    SRECT GetScreenRect() override { return SRECT{0, 800, 0, 600}; }
};

// Holds the document, the selection and the section for one test. Objects made by its helpers are
// added to the frame, so they can be selected but are not selected yet.
class AccessScene {
public:
    AccessScene()
    {
        layer->SetCurrent();
        view.SetPage(&d.scene);
        PIAccessibilitySection& s = *section;
        // The controls are made directly instead of being built from a layout. They must be in
        // place before the controller is created and connected below, and the model is given to
        // the controller after that.
        s.objectAccessible = std::make_shared<UI_Checkbox_Kesto>();
        s.childAccessible = std::make_shared<UI_Checkbox_Kesto>();
        s.autoLabel = std::make_shared<UI_Checkbox_Kesto>();
        s.nameLabel = std::make_shared<nubraui::controls::UI_StaticText>();
        s.shortcutLabel = std::make_shared<nubraui::controls::UI_StaticText>();
        s.tabIndexLabel = std::make_shared<nubraui::controls::UI_StaticText>();
        s.descLabel = std::make_shared<nubraui::controls::UI_StaticText>();
        s.name = std::make_shared<UI_TextEdit_Kesto>();
        s.shortcut = std::make_shared<UI_TextEdit_Kesto>();
        s.tabIndex = std::make_shared<nubraui::controls::UI_TextEdit>();
        s.description = std::make_shared<UI_MultiLineScrollTextEdit_Kesto>();
        s.CreateController();
        s.ConnectControls();
        s.GetController()->SetModel(&model);
        model.SetManager(&manager);
        manager.GetSelection().view = &view;
        manager.GetSelection().document = &d.doc;
    }

    CPicSymbol* Instance(int behavior)
    {
        // The tests use behavior 2 for a movie clip and 1 for a button. The new symbol is handed
        // to the frame and is not deleted here.
        auto* symbol = new CPicSymbol(false);
        symbol->SetBehavior(behavior);
        frame->AddChild(symbol, CPicObj::kLast);
        return symbol;
    }
    CPicText* Text(uint32_t flags)
    {
        auto* text = new CPicText(0);
        // The flags decide the target kind: editable and read-only together give dynamic text,
        // editable alone gives input text, and 0 gives fixed text, which has no accessibility
        // rows.
        text->SetEditTextFlags(flags, true);
        frame->AddChild(text, CPicObj::kLast);
        return text;
    }
    void Select(std::vector<CPicObj*> objects)
    {
        manager.GetSelection().objects = std::move(objects);
        // The model must take in the new selection before the controller refreshes the controls
        // from it; the other way round the rows would still show the previous target.
        model.UpdateModel();
        section->GetController()->UpdateInspector();
    }
    // Which rows show: accessible, children, auto label, name, description,
    // shortcut, tab index.
    std::string Rows() const
    {
        const PIAccessibilitySection& s = *section;
        std::string out;
        // The casts give the list one element type, which the range loop needs because the
        // controls are of different classes. The order here fixes the position of each letter in
        // the answer.
        for (const nubraui::controls::UI_View* v :
             {static_cast<const nubraui::controls::UI_View*>(s.objectAccessible.get()),
              static_cast<const nubraui::controls::UI_View*>(s.childAccessible.get()),
              static_cast<const nubraui::controls::UI_View*>(s.autoLabel.get()),
              static_cast<const nubraui::controls::UI_View*>(s.name.get()),
              static_cast<const nubraui::controls::UI_View*>(s.description.get()),
              static_cast<const nubraui::controls::UI_View*>(s.shortcut.get()),
              static_cast<const nubraui::controls::UI_View*>(s.tabIndex.get())})
            out += v->IsVisible() ? 'x' : '-';
        return out;
    }
    // Types into a text field and commits it.
    void Enter(nubraui::controls::UI_TextEdit& field, const char16_t* text)
    {
        // Typing and committing are separate events. The tests look for the change in the record
        // only after the commit.
        field.UI_UserEditedText(text);
        field.UI_UserCommitted();
    }
    int Steps() const
    {
        int n = 0;
        // Counts from the newest step back along the older links, so an empty history gives 0.
        for (CUndoTransaction* t = d.doc.GetCurrentUndo(); t; t = t->m_older)
            ++n;
        return n;
    }
    static std::string NameOf(CPicObj* object)
    {
        CString name;
        object->GetPIInstanceName(name);
        return name.ToUtf8();
    }

    stagetest::StageDocument d;
    // Members are initialized in the order of declaration: the layer needs the document and the
    // frame needs the layer, so these three lines must keep their order.
    CPicLayer* layer = d.AddLayer({1});
    CPicFrame* frame = layer->FindFrame(0);
    CSketchViewAccessView view;
    PIManager manager{nullptr};
    PIAccessibilityModel model;
    std::shared_ptr<PIAccessibilitySection> section = PISection::Make<PIAccessibilitySection>();
};

TEST(PIAccessibility, EachTargetShowsItsOwnRows)
{
    AccessScene s;
    CPicSymbol* clip = s.Instance(2);
    CPicSymbol* button = s.Instance(1);
    CPicText* dynamic = s.Text(CPicText::kEditable | CPicText::kReadOnly);
    CPicText* input = s.Text(CPicText::kEditable);
    CPicText* fixed = s.Text(0);
    struct Case {
        std::vector<CPicObj*> selected;
        int kind;
        std::string rows;
    };
    // In "x---x-x", for dynamic text, the accessible box, the description and the tab index show.
    // The document has neither shortcut nor tab index. A clip and a button selected together count
    // as no target, so every row is hidden.
    const std::vector<Case> cases = {
        {{}, PIAccessibilityModel::kDocument, "xxxxx--"},
        {{clip}, PIAccessibilityModel::kMovieClip, "xx-xxxx"},
        {{button}, PIAccessibilityModel::kButton, "x--xxxx"},
        {{dynamic}, PIAccessibilityModel::kDynamicText, "x---x-x"},
        {{input}, PIAccessibilityModel::kInputText, "x--xxxx"},
        {{fixed}, PIAccessibilityModel::kNothing, "-------"},
        {{clip, button}, PIAccessibilityModel::kNothing, "-------"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        s.Select(c.selected);
        EXPECT_EQ(s.model.targetKind, c.kind);
        EXPECT_EQ(s.Rows(), c.rows);
    }
    s.Select({});
    EXPECT_EQ(s.section->objectAccessible->GetText(), u"Make movie accessible");
    s.Select({clip});
    EXPECT_EQ(s.section->objectAccessible->GetText(), u"Make object accessible");
}

TEST(PIAccessibility, SettingsAreOneStepAndUnnamedInstancesGetNames)
{
    AccessScene s;
    CPicSymbol* clip = s.Instance(2);
    CPicSymbol* button = s.Instance(1);
    // A known start value makes the generated names predictable: the first one below ends in 3.
    s.d.doc.SetStoredCounter(3);

    // Defaults only (the boxes on, no texts): no step, no name.
    s.Select({clip});
    s.section->GetAccessibilityController()->ApplyChanges();
    EXPECT_EQ(s.Steps(), 0);
    EXPECT_EQ(AccessScene::NameOf(clip), "");

    s.Enter(*s.section->description, u"The logo");
    // Making up the instance name and storing the description share one undo step. The number used
    // is the counter before the change, and the counter then moves from 3 to 4.
    EXPECT_EQ(s.Steps(), 1);
    EXPECT_EQ(clip->GetCAccessibleInfo()->GetAccDescription().ToUtf8(), "The logo");
    EXPECT_EQ(AccessScene::NameOf(clip), "MovieClip3");
    EXPECT_EQ(s.d.doc.GetStoredCounter(), 4);
    // The same values again: nothing.
    s.Select({clip});
    s.Enter(*s.section->description, u"The logo");
    EXPECT_EQ(s.Steps(), 1);

    s.Select({button});
    s.Enter(*s.section->shortcut, u"Ctrl+B");
    // The counter is shared by the kinds of name, so the button continues with 4 instead of
    // starting its own series.
    EXPECT_EQ(AccessScene::NameOf(button), "Button4");
    // A name already on the timeline is skipped.
    CPicSymbol* other = s.Instance(2);
    // The counter now stands at 5, so this takes the very name the next clip would get. That clip
    // must move on to 6, which leaves 7 for the component. "Menu" is its accessible name and does
    // not become its instance name.
    other->SetInstanceName(CString::FromUtf8("MovieClip5"));
    CPicSymbol* third = s.Instance(2);
    s.Select({third});
    s.Enter(*s.section->name, u"Menu");
    EXPECT_EQ(AccessScene::NameOf(third), "MovieClip6");

    // A clip of a component symbol is named as a component.
    CDocumentPage component(&s.d.doc);
    component.SetSymbolType(CDocumentPage::kMovieClip);
    component.GetPropertySymbol().m_visibleAsComponent = 1;
    CPicSymbol* bar = s.Instance(2);
    bar->Attach(&component);
    s.Select({bar});
    s.Enter(*s.section->description, u"Navigation");
    EXPECT_EQ(AccessScene::NameOf(bar), "Component7");
    // The page is a local that goes before the scene does, so the instance must let go of it here.
    bar->Attach(nullptr);

    // Switched off: the other inputs are off at the next refresh, the texts
    // stay in the record.
    s.Select({clip});
    s.section->objectAccessible->Toggle();
    s.Select({clip});
    EXPECT_TRUE(clip->GetCAccessibleInfo()->GetAccIsSilent());
    EXPECT_FALSE(s.section->description->IsEnabled());
    EXPECT_EQ(clip->GetCAccessibleInfo()->GetAccDescription().ToUtf8(), "The logo");
}

TEST(PIAccessibility, TheDocumentGetsNoNameAndAGoneTargetIsLeftAlone)
{
    AccessScene s;
    s.Select({});
    s.Enter(*s.section->name, u"Welcome movie");
    EXPECT_EQ(s.d.doc.GetAccessibleInfo().GetAccName().ToUtf8(), "Welcome movie");
    // A document has no instance name to generate, so the counter keeps its starting value.
    EXPECT_EQ(s.d.doc.GetStoredCounter(), 1) << "no name made";

    CPicSymbol* clip = s.Instance(2);
    s.Select({clip});
    // The document's change above has already made a step, so the count is compared with this
    // value and not with 0.
    const int before = s.Steps();
    // The clip leaves the selection (and the stage) before the change.
    s.manager.GetSelection().objects.clear();
    s.Enter(*s.section->name, u"Late");
    EXPECT_EQ(s.Steps(), before);
    EXPECT_FALSE(clip->GetCAccessibleInfo()->HasAccessibilityInfo(true));
}

} // namespace
