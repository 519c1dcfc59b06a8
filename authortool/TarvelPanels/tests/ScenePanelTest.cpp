// The Scene panel over a stage view: the list rebuilt in play order with
// the shown scene selected, the buttons and their undo steps, renaming in
// place, drag reordering, and the listeners that follow the view only
// while the panel is shown.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "SketchView/SceneModel.h"
#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "SketchView/tests/SceneDocument.h"
#include "History/TransactionDescriptor.h"
#include "ObjectStore/DocumentPage.h"
#include "TarvelPanels/ScenePanel.h"
#include "XKSBinding/XKSClipboardUtilities.h"
#include "ObjectStore/PageClipboard.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "nubraui/ui/Input.h"
#include "AppResources/ResourceManager.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"

namespace {

using namespace sketchviewtest;
using kestoauth::SceneController;
using kestoauth::SceneList;
using kestoauth::SceneModel;
using kestoauth::ScenePanel;

class Alerts : public kestoprocore::alerts::AlertHandler {
public:
    Alerts() { m_previous = kestoprocore::alerts::InstallMasterAlertHandler(this); }
    ~Alerts() override { kestoprocore::alerts::InstallMasterAlertHandler(m_previous); }
    int ShowAlert(const std::u16string& text, const std::u16string&, unsigned) override
    {
        shown.push_back(CString(text.c_str()).ToUtf8());
        return answer;
    }
    std::vector<std::string> shown;
    int answer = 1;

private:
    kestoprocore::alerts::AlertHandler* m_previous;
};

std::string ScenePanelLayout()
{
    std::ifstream in(kestopro::ResourceManager::FindResourceFolder() / "xml" / "scenepanel.xml");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A Scene panel built from its layout, on the scene document's view.
class ScenePanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        XKSClipboardUtilities::InstallClipboardDocumentServices();
        s.view.SetPage(&s.d.scene);
        active = &s.view;
        SceneController::SetActiveViewSource([this] { return active; });
        ASSERT_TRUE(panel.BuildControls(ScenePanelLayout()));
        list = panel.GetSceneList();
        ASSERT_NE(list, nullptr);
        ASSERT_NE(panel.GetController(), nullptr);
        s.d.doc.FreeTransactions(0);
    }
    void TearDown() override
    {
        panel.NotifyVisibility(false);
        SceneController::SetActiveViewSource({});
        SetClipboardDocumentServices({});
    }

    // The rows' names, top to bottom; the selected one in brackets.
    std::string Rows() const
    {
        std::string out;
        for (const auto& row : list->GetTopLevelRows()) {
            std::string name = list->GetCellString(row.get(), 0).empty()
                                   ? "?"
                                   : CString(list->GetCellString(row.get(), 0).c_str()).ToUtf8();
            if (row->IsSelected())
                name = "[" + name + "]";
            out += (out.empty() ? "" : ",") + name;
        }
        return out;
    }
    std::vector<int> Steps() const
    {
        std::vector<TransactionDescriptor> undo, redo;
        int32_t out = 0;
        s.d.doc.GetUndoDescriptors(undo, redo, out);
        std::vector<int> types;
        for (const TransactionDescriptor& step : undo)
            types.push_back(step.GetEditType());
        return types;
    }
    bool ButtonsEnabled() const
    {
        return panel.GetAddButton()->IsEnabled() && panel.GetDuplicateButton()->IsEnabled() &&
               panel.GetDeleteButton()->IsEnabled();
    }
    SceneList::Row* RowAt(size_t i) const { return list->GetTopLevelRows().at(i).get(); }

    SceneDocument s;
    CSketchView* active = nullptr;
    ScenePanel panel{ScenePanel::kPanelID, u"Scene"};
    SceneList* list = nullptr;
};

TEST_F(ScenePanelTest, RebuildListsTheScenesInPlayOrderWithTheShownOneSelected)
{
    EXPECT_EQ(Rows(), "[Scene 1]");
    EXPECT_NE(panel.GetAddButton(), nullptr);
    EXPECT_TRUE(ButtonsEnabled());
    CDocumentPage* two = s.AddScene(u"Two");
    CDocumentPage* gone = s.AddScene(u"Gone", true);
    s.AddScene(u"Three");
    s.view.SetPage(two);
    panel.GetController()->UpdateInspector();
    EXPECT_EQ(Rows(), "Scene 1,[Two],Three") << "no row for a trashed page";

    // A page without a row (as a symbol's): nothing selected, the list
    // enabled, the buttons off.
    s.view.SetPage(gone);
    panel.GetController()->UpdateInspector();
    EXPECT_EQ(Rows(), "Scene 1,Two,Three");
    EXPECT_TRUE(list->IsEnabled());
    EXPECT_FALSE(ButtonsEnabled());
    s.view.SetPage(two);

    // Without a view: an empty, disabled list.
    panel.GetController()->SetSketchView(nullptr);
    EXPECT_EQ(Rows(), "");
    EXPECT_FALSE(list->IsEnabled());
    EXPECT_FALSE(ButtonsEnabled());
}

TEST_F(ScenePanelTest, SelectingARowShowsItsScene)
{
    CDocumentPage* two = s.AddScene(u"Two");
    panel.GetController()->UpdateInspector();
    list->SelectRow(RowAt(1), true, true);
    EXPECT_EQ(s.view.GetPage(), two);
    EXPECT_EQ(Rows(), "Scene 1,[Two]");
}

TEST_F(ScenePanelTest, ButtonsAddDuplicateAndDeleteAsOneStepEach)
{
    // The document made its first scene itself.
    s.d.doc.NextSceneNumber() = 2;
    panel.GetAddButton()->Click();
    EXPECT_EQ(Rows(), "Scene 1,[Scene 2]") << "the new scene follows the shown one and is shown";
    panel.GetDuplicateButton()->Click();
    EXPECT_EQ(Rows(), "Scene 1,Scene 2,[Scene 2 copy]");
    const std::vector<int> steps = Steps();
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps.back(), SceneController::kDuplicateSceneEditType) << "the newest step last";
    EXPECT_EQ(s.view.GetPage()->GetName().ToUtf8(), "Scene 2 copy") << "the view shows the copy";
    s.view.HandleEditUndo();
    panel.GetController()->UpdateInspector();
    EXPECT_EQ(Rows().find("Scene 2 copy"), std::string::npos) << "Undo takes the copy away: " << Rows();

    // Delete asks first; Cancel keeps the scene, Command skips the prompt.
    Alerts alerts;
    alerts.answer = 2;
    list->SelectRow(RowAt(1), true, true);
    panel.GetDeleteButton()->Click();
    EXPECT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(Rows(), "Scene 1,[Scene 2]");
    nubraui::ui::ScriptedKeyState::Get().SetModifiers(nubraui::ui::kModCommand);
    panel.GetDeleteButton()->Click();
    nubraui::ui::ScriptedKeyState::Get().SetModifiers(0);
    EXPECT_EQ(alerts.shown.size(), 1u);
    // (This view stays on the deleted page; the application's moves on.)
    EXPECT_EQ(Rows(), "Scene 1");

    // With one scene Delete does nothing, not even ask.
    list->SelectRow(RowAt(0), true, true);
    panel.GetDeleteButton()->Click();
    EXPECT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(Rows(), "[Scene 1]");
}

TEST_F(ScenePanelTest, RenamingInPlaceReopensTheEditorOnATakenName)
{
    s.AddScene(u"Two");
    panel.GetController()->UpdateInspector();
    Alerts alerts;
    list->NotifyOfRowDoubleClicked(RowAt(1), {}, 0, 2);
    EXPECT_EQ(list->GetEditRow(), RowAt(1));
    EXPECT_FALSE(list->SetCellString(RowAt(1), 0, u"scene 1")) << "names are compared without letter case";
    EXPECT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(list->GetEditRow(), RowAt(1)) << "the editor opens again on the row";
    list->EndEditCellOfRow();
    EXPECT_TRUE(Steps().empty());

    EXPECT_TRUE(list->SetCellString(RowAt(1), 0, u"Intro"));
    EXPECT_EQ(Steps().size(), 1u);
    panel.GetController()->UpdateInspector();
    EXPECT_EQ(Rows(), "[Scene 1],Intro");
}

TEST_F(ScenePanelTest, DropsMoveTheSceneBeforeTheTargetOrToTheEnd)
{
    s.AddScene(u"B");
    s.AddScene(u"C");
    panel.GetController()->UpdateInspector();
    s.d.doc.FreeTransactions(0);
    // Just before the next row: where it stands already.
    list->DropReorderItem(RowAt(0), RowAt(1));
    EXPECT_EQ(Rows(), "[Scene 1],B,C");
    EXPECT_TRUE(Steps().empty());
    // Below the last row: to the end.
    list->DropReorderItem(RowAt(0), nullptr);
    EXPECT_EQ(Rows(), "B,C,[Scene 1]");
    EXPECT_EQ(Steps().size(), 1u);
    list->DropReorderItem(RowAt(2), RowAt(0));
    EXPECT_EQ(Rows(), "[Scene 1],B,C");

    // A drag's payload names a row of this list only.
    SceneList other;
    other.InitTree();
    other.AddRow(&s.d.scene);
    EXPECT_EQ(list->ResolveReorderPayload(SceneList::ReorderPayloadOf(*other.GetTopLevelRows().front())), nullptr);
    EXPECT_EQ(list->ResolveReorderPayload(SceneList::ReorderPayloadOf(*RowAt(1))), RowAt(1));
}

TEST_F(ScenePanelTest, ListenersFollowTheViewOnlyWhileShown)
{
    // Hidden: page changes pass unheard.
    s.AddScene(u"Two");
    ksadocmodel::messaging::GetPageChangedMessageBroadcaster().BroadcastMessage({});
    EXPECT_EQ(Rows(), "[Scene 1]");

    // Shown: it catches up at once, then follows.
    panel.NotifyVisibility(true);
    EXPECT_EQ(Rows(), "[Scene 1],Two");
    s.AddScene(u"Three");
    ksadocmodel::messaging::GetPageChangedMessageBroadcaster().BroadcastMessage({});
    EXPECT_EQ(Rows(), "[Scene 1],Two,Three");
    kestopro::messaging::GetNewActivePageBroadcaster().BroadcastMessage({&s.view, SceneModel::NextDocPage(&s.d.scene)});
    EXPECT_EQ(Rows(), "Scene 1,[Two],Three");

    // Another view's going changes nothing; its own empties the list.
    TestSketchView otherView;
    GetUnlinkSketchViewBroadcaster().BroadcastMessage({&otherView});
    EXPECT_EQ(Rows(), "Scene 1,[Two],Three");
    GetUnlinkSketchViewBroadcaster().BroadcastMessage({&s.view});
    EXPECT_EQ(Rows(), "");
    EXPECT_FALSE(list->IsEnabled());

    // Hidden again, shown after the active view changed: the new view's
    // scenes at once.
    panel.NotifyVisibility(false);
    EXPECT_FALSE(panel.GetController()->IsListening());
    active = &s.view;
    panel.NotifyVisibility(true);
    EXPECT_EQ(Rows(), "[Scene 1],Two,Three");
}

}  // namespace
