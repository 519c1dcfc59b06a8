// A layer deleted from the page a view shows on the live stage: its display
// object leaves the page's contents (the page holds one per layer left),
// the stage shows what the renderer draws, and Undo brings the layer back
// on both.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/StageDisplayObject.h"
#include "LiveStage/LiveStage.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"
#include "playerengine/BitBuffer.h"

namespace deletedlayeronstage {

using OnStageView = livestagetest::SizedView<>;
using livestagetest::ExampleOnView;
using livestagetest::InkedApart;

long Rows(CPicPage* page)
{
    long n = 0;
    for (CPicObj* row = page->GetFirstChild(); row; row = row->GetNext())
        ++n;
    return n;
}

// The children of the page's display object on the stage (one per layer
// drawn there), -1 when the page has none.
long LayersOnStage(CStagePlayer& player, CPicPage* page)
{
    if (page->StageDisplays().empty())
        return -1;
    StageDisplayObject* display = page->StageDisplays().begin()->second;
    return display ? player.ChildCount(display->contentSprite()) : -1;
}

TEST(DeletedLayerOnStage, TheLayerLeavesThePagesContentsAndUndoBringsItBack)
{
    livestagetest::ViewsOnStage on;
    const struct {
        const char* example;
        int row;   // the layer deleted, counted from the bottom
    } rows[] = {{"Mask", 0}, {"Mask", 1}, {"Shapes", 1}, {"Motion", 0}};
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.example) + " row " + std::to_string(r.row));
        ExampleOnView<OnStageView> inView{r.example};
        ASSERT_TRUE(inView.example.opened);
        OnStageView& view = inView.view;
        CPicPage* page = view.PageObj();
        ASSERT_NE(page, nullptr);
        CBitBuffer staged, drawn;
        livestagetest::DrawBothWaysInto(view, staged, drawn);
        auto* player = dynamic_cast<CStagePlayer*>(view.GetStagePlayer(false));
        ASSERT_NE(player, nullptr);
        const long rowsBefore = Rows(page);
        ASSERT_GT(rowsBefore, 1);
        ASSERT_LT(r.row, rowsBefore);
        ASSERT_EQ(LayersOnStage(*player, page), rowsBefore);

        CPicObj* row = page->GetFirstChild();
        for (int i = 0; i < r.row; ++i)
            row = row->GetNext();
        CPicLayer* layer = row->GetCPicLayerPtr();
        ASSERT_NE(layer, nullptr);
        ASSERT_TRUE(layer->HasStagePresence());
        CFrameSelectionList selection;
        selection.AddItem(CFrameSelection(layer));
        layer->SetCurrent();
        ASSERT_TRUE(page->DeleteLayers(&selection));
        ASSERT_EQ(Rows(page), rowsBefore - 1);
        livestagetest::DrawBothWaysInto(view, staged, drawn);
        EXPECT_FALSE(layer->HasStagePresence()) << "nothing of the deleted layer is held";
        EXPECT_EQ(LayersOnStage(*player, page), rowsBefore - 1) << "one display object per layer left";
        const long apart = InkedApart(staged, drawn), missing = InkedApart(drawn, staged);
        std::printf("%s: deleted %s; %ld / %ld px apart\n", r.example, layer->GetName().ToUtf8().c_str(), apart,
                    missing);
        EXPECT_EQ(apart, 0);
        EXPECT_EQ(missing, 0);

        inView.example.doc.Undo();
        ASSERT_EQ(Rows(page), rowsBefore);
        livestagetest::DrawBothWaysInto(view, staged, drawn);
        EXPECT_TRUE(layer->HasStagePresence()) << "back on the stage";
        EXPECT_EQ(LayersOnStage(*player, page), rowsBefore);
        EXPECT_EQ(InkedApart(staged, drawn), 0);
        EXPECT_EQ(InkedApart(drawn, staged), 0);
    }
}

} // namespace deletedlayeronstage
