/*
 * Drives a multi-page dialog over a small page model and checks the page tree, the shown sub-view,
 * the model's selection and the window size against one another. The model describes the pages and
 * can refuse a selection; the dialog subclass makes one view per page description and opens its
 * tree and container to the tests. Each test fills the model's page list before it builds and
 * launches the dialog. Checks run either in a script while the dialog is open or after Launch has
 * returned, when the dialog object still holds its controls.
 */
#include "Dialogs/TarvelMultiViewDialog.h"

#include "DialogTestSupport.h"
#include "ItemTreeClicks.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace tarvel;
using namespace nubraui::controls;
using dialogtest::ScriptedRun;
using dialogtest::TestApp;
using tarvel::controls::ItemTree;

namespace {

struct Header : model::SubViewModel {
    using SubViewModel::SubViewModel;
    bool IsHeader() override { return true; }
};

// Pages "Small" (id 1) and "A larger page" (id 2) under the header
// "General"; with `flat` the pages stand alone at the top.
class PagesModel : public model::TarvelMultiViewModel {
public:
    // Fills in the infos of three pages only: orphan gets no label, layout name or id here, which
    // makes it the odd page of the nested list.
    explicit PagesModel(bool flat = false) : TarvelMultiViewModel(nullptr), m_flat(flat)
    {
        small.m_label = CString(u"Small");
        small.m_layoutName = CString(u"PageSmall");
        small.m_pageID = 1;
        large.m_label = CString(u"A larger page");
        large.m_layoutName = CString(u"PageLarge");
        large.m_pageID = 2;
        general.m_label = CString(u"General");
        // The header comes before its children and shares id 1 with small, so a lookup by id that
        // did not skip headers would stop here instead of at the Small page.
        general.m_pageID = 1;  // a header is never selected by id
    }
    // The flat list leaves the orphan out; the nested one passes it as a second top entry beside
    // the header, where the tree is expected to give it no row. That makes 2 rows flat and 3
    // nested: the header and its two children.
    void PopulatePageList() override
    {
        if (m_flat) {
            AddPages({&smallModel, &largeModel}, true);
            return;
        }
        headerModel.m_children = {&smallModel, &largeModel};
        AddPages({&headerModel, &orphanModel}, nullptr);
    }
    // Logs the question before answering it, so refused selections are counted as well.
    bool ValidateSelection(tarvel::controls::ItemTreeNode* item) override
    {
        asked.push_back(item);
        return allow;
    }

    // The infos stand before the models that take their addresses: members are built in
    // declaration order, so each model's constructor gets a finished info.
    model::SubViewInfo small, large, general, orphan;
    model::SubViewModel smallModel{&small}, largeModel{&large}, orphanModel{&orphan};
    Header headerModel{&general};
    std::vector<tarvel::controls::ItemTreeNode*> asked;
    bool allow = true;

private:
    bool m_flat;
};

// A page view that records how often it is asked to size itself and names the node that should get
// the focus.
class ViewPage : public dialogs::SubViewPage {
public:
    ViewPage(model::SubViewInfo* info, nubraardwynilsk::UI_IlskMultiSubViewContainer* container, const char* focus,
         bool expandable)
        : SubViewPage(info), m_container(container), m_focus(focus), m_expandable(expandable)
    {
    }
    // The name is looked up in the container's engine on each call; a page made with a null name
    // has no focus node.
    UI_ViewP GetInitialFocusNode() override
    {
        return m_focus ? m_container->GetEngine().GetUINodePtr(m_focus) : nullptr;
    }
    // Replaces the base's sizing with a counter, from which a test can tell whether a page was set
    // up again.
    void ChangeInitialSize() override { ++initialSizes; }
    bool IsExpandableView() override { return m_expandable; }
    int initialSizes = 0;

private:
    nubraardwynilsk::UI_IlskMultiSubViewContainer* m_container;
    const char* m_focus;
    bool m_expandable;
};

class PagesDialog : public dialogs::TarvelMultiViewDialog {
public:
    explicit PagesDialog(PagesModel* model) : TarvelMultiViewDialog(model), m_pagesModel(model) {}
    // The unique_ptr members keep ownership and the container side gets raw pointers. The infos
    // come from the model, which therefore has to outlive the dialog.
    void InitializeSubViews() override
    {
        small = std::make_unique<ViewPage>(&m_pagesModel->small, m_container.get(), "SmallField", false);
        large = std::make_unique<ViewPage>(&m_pagesModel->large, m_container.get(), nullptr, true);
        // The test of the expanded page depends on this flag: it expects the LargeMore node to be
        // visible although no one expanded anything.
        large->SetShowExpandedView(true);
        nameless = std::make_unique<ViewPage>(&m_pagesModel->orphan, m_container.get(), nullptr, false);
        InsertSubView(small.get());
        InsertSubView(large.get());
        InsertSubView(nameless.get());
    }
    ItemTree* Tree() const { return m_tree.get(); }
    nubraardwynilsk::UI_IlskMultiSubViewContainer* Container() const { return m_container.get(); }
    std::unique_ptr<ViewPage> small, large, nameless;

private:
    // Kept beside the base's own pointer because the page infos are members of PagesModel.
    PagesModel* m_pagesModel;
};

// Searches each top entry and then its children, so it serves the flat and the nested list alike.
// The first matching label wins, and a label that is not there gives null.
model::SubViewPageItem* ItemOf(PagesModel& model, const char16_t* label)
{
    for (auto* top : model.GetPageList()) {
        if (top->GetLabel(0) == label)
            return model.GetPageItem(top);
        for (auto* child : top->GetChildren()) {
            if (child->GetLabel(0) == label)
                return model.GetPageItem(child);
        }
    }
    return nullptr;
}

TEST(MultiViewDialogTest, ThePageListIsAsWideAsTheWidestChildLabelAndFortyMore)
{
    TestApp app;
    ScriptedRun run(nullptr);
    for (bool flat : {false, true}) {
        SCOPED_TRACE(flat ? "no children" : "a header");
        PagesModel model(flat);
        model.PopulatePageList();
        PagesDialog dialog(&model);
        dialog.Launch(u"MultiView", u"", nullptr);
        ASSERT_TRUE(dialog.Tree());
        const float widest = std::max(dialog.Tree()->MeasureCellString(nullptr, u"Small"),
                                      dialog.Tree()->MeasureCellString(nullptr, u"A larger page"));
        // Only labels of children count towards the width. The flat list has none, so the widest
        // is 0 and just the 40 remain.
        EXPECT_EQ(dialog.Tree()->GetColumnWidth(0), flat ? 40 : widest + 40);
        EXPECT_FALSE(dialog.Tree()->HasGridLines());
        // The page without a parent got no item; the one without a layout no sub-view.
        EXPECT_EQ(dialog.Tree()->GetOpenedRows().size(), flat ? 2u : 3u);
        EXPECT_EQ(dialog.Container()->GetSubView(""), nullptr);
    }
}

TEST(MultiViewDialogTest, TheInitialPageIsShownWithItsFocusAndAnUnknownOneShowsNothing)
{
    TestApp app;
    ScriptedRun run(nullptr);
    // Id 1 belongs to the Small page, id 7 to no page at all.
    for (unsigned id : {1u, 7u}) {
        SCOPED_TRACE(id);
        PagesModel model;
        model.SetInitialActivePage(id);
        model.PopulatePageList();
        PagesDialog dialog(&model);
        dialog.Launch(u"MultiView", u"", nullptr);
        if (id == 1) {
            EXPECT_EQ(model.GetSelectedItem(), ItemOf(model, u"Small"));
            EXPECT_EQ(dialog.Container()->GetActiveSubView(), "PageSmall");
            EXPECT_EQ(dialog.Tree()->GetSingleSelectedItem(), ItemOf(model, u"Small"));
            // SmallField is the name given to the Small page's view, so the focus can be traced
            // back to GetInitialFocusNode.
            EXPECT_TRUE(dialog.Container()->GetEngine().GetUINodePtr("SmallField")->UI_HasKeyboardFocus());
        } else {
            EXPECT_EQ(model.GetSelectedItem(), nullptr);
            EXPECT_EQ(dialog.Container()->GetActiveSubView(), "");
            EXPECT_EQ(dialog.Tree()->GetSingleSelectedItem(), nullptr);
        }
    }
}

TEST(MultiViewDialogTest, ClicksSwitchPagesOnlyWhenTheModelAgrees)
{
    TestApp app;
    PagesModel model;
    model.SetInitialActivePage(1);
    model.PopulatePageList();
    PagesDialog dialog(&model);
    // The script runs inside the Launch call further down, when the first page is already up. It
    // holds references, so the model and the dialog are declared before it.
    ScriptedRun run([&](UI_Dialog&) {
        ItemTree* tree = dialog.Tree();
        // Showing the first page may already have counted, so later checks compare with this
        // starting value and not with 0.
        const int smallSizes = dialog.small->initialSizes;
        // Refused: the page stays, the tree's selection goes back.
        model.allow = false;
        EXPECT_TRUE(itemtreetest::ClickLabel(*tree, u"A larger page"));
        EXPECT_EQ(dialog.Container()->GetActiveSubView(), "PageSmall");
        EXPECT_EQ(tree->GetSingleSelectedItem(), ItemOf(model, u"Small"));
        // The selected page again: nothing moves.
        model.allow = true;
        // The focus is put on the tree first. If the click on the selected page set that page up
        // again, the focus would move to SmallField and the next check would notice.
        dialog.Tree()->UI_GainKeyboardFocus(2);
        EXPECT_TRUE(itemtreetest::ClickLabel(*tree, u"Small"));
        EXPECT_TRUE(dialog.Tree()->UI_HasKeyboardFocus());
        EXPECT_EQ(dialog.small->initialSizes, smallSizes);
        // Agreed.
        EXPECT_TRUE(itemtreetest::ClickLabel(*tree, u"A larger page", 2));
        EXPECT_EQ(dialog.Container()->GetActiveSubView(), "PageLarge");
        EXPECT_EQ(model.GetSelectedItem(), ItemOf(model, u"A larger page"));
        // The counter is never reset, so the 2 covers everything since the dialog was built,
        // including the launch and the refused click.
        EXPECT_EQ(dialog.large->initialSizes, 2);
        // A header clears the selection and shows nothing new.
        EXPECT_TRUE(itemtreetest::ClickLabel(*tree, u"General"));
        EXPECT_EQ(model.GetSelectedItem(), nullptr);
        EXPECT_EQ(dialog.Container()->GetActiveSubView(), "PageLarge");
    });
    dialog.Launch(u"MultiView", u"", nullptr);
    // Counts the whole run from the launch through the four click steps: one refused, one on the
    // page already selected, one agreed and one on the header.
    EXPECT_EQ(model.asked.size(), 4u);
}

TEST(MultiViewDialogTest, AShowExpandedPageGetsItsCellAndTheWindowFitsTheLargestPage)
{
    TestApp app;
    PagesModel model;
    model.SetInitialActivePage(1);
    model.PopulatePageList();
    PagesDialog dialog(&model);
    ScriptedRun run(nullptr);
    dialog.Launch(u"MultiView", u"", nullptr);
    auto* container = dialog.Container();
    EXPECT_TRUE(container->GetEngine().GetUINodePtr("LargeMore")->IsVisible()) << "\"is_expanded\" preset to true";
    EXPECT_EQ(container->GetNeededWidth(), 420);
    // This adds up to 408. Small is the page on show here, while the needed size is that of the
    // largest page.
    EXPECT_EQ(container->GetNeededHeight(), 300 + 8 + 80 + 2 * 10);
    EXPECT_GE(container->GetFrame().width, container->GetNeededWidth());
    EXPECT_GE(container->GetFrame().height, container->GetNeededHeight());
    const auto window = dialog.GetParentDialog()->GetStructureRect();
    // A lower bound of 548 only; anything the window adds beyond that is left open.
    EXPECT_GE(window.right - window.left, 120 + 8 + 420);
}

} // namespace
