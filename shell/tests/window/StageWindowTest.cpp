// The stage in the whole main window, offscreen, driven by the toolkit's own
// mouse and key events: a classic tween of loose drawing.
#include "shell/tests/window/AppWindowHarness.h"

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchView.h"
#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/ToolManager.h"
#include "ObjectStore/BetweenInfo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "shell/tests/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kestotest::AppWindowHarness;

// What a keyframe holds, bottom first: "lines" for loose drawing, an
// instance as "instance of <symbol>".
std::string KeyframeContent(CPicFrame* key)
{
    std::string content;
    if (key && key->shape.nEdges > 0)
        content += "lines ";
    for (CPicObj* c = key ? key->GetFirstChild() : nullptr; c; c = c->GetNext()) {
        if (CPicSymbol* instance = c->GetCPicSymbolPtr())
            content += "instance of " +
                       (instance->GetLibraryPage() ? instance->GetLibraryPage()->GetName().ToUtf8() : "?") + " ";
        else
            content += c->IsFloater() ? "drawing " : "object ";
    }
    return content;
}

TEST(StageWindow, AClassicTweenOfLooseDrawingMovesATweenSymbolOfEachKeyframe)
{
    const fs::path folder = kestotest::ScratchFolder("window-tween-drawing");
    kestotest::ScriptedAlertHandler alerts;
    AppWindowHarness h("kesto_shell_window_tests");
    ASSERT_TRUE(h.Choose({"File", "New"}));
    CSketchView* view = h.ActiveStage()->GetSketchView();
    CSketchDoc* doc = view->GetDocument();
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    tools->DoSetTool(tools->Gesture());

    // A rectangle of loose drawing, a keyframe at 20 where it lies further
    // right, a classic tween chosen at frame 10.
    h.ClickStage(SPOINT{200, 200});
    h.Key(Qt::Key_R);
    h.DragStage(SPOINT{2000, 2000}, SPOINT{4000, 4000});
    h.Key(Qt::Key_V);
    CPicLayer* layer = view->ActiveLayer();
    ASSERT_TRUE(layer);
    ASSERT_EQ(KeyframeContent(layer->FindFrame(0)), "lines ");
    h.ClickFrame(19);
    h.Key(Qt::Key_F6);
    ASSERT_EQ(layer->GetNumFrames(), 20);
    ASSERT_TRUE(h.Choose({"Edit", "Select All"}));
    h.DragStage(SPOINT{3000, 3000}, SPOINT{9000, 3000});
    ASSERT_EQ(KeyframeContent(layer->FindFrame(19)), "lines ");
    h.ClickFrame(9);
    ASSERT_TRUE(h.Choose({"Insert", "Classic Tween"}));
    EXPECT_EQ(h.UndoText().toStdString(), "Undo Create Classic Tween");

    // Each keyframe's drawing went into a graphic symbol of its own, whose
    // instance sits where the drawing was; the tween moves it.
    CPicFrame* first = layer->FindFrame(0);
    CPicFrame* last = layer->FindFrame(19);
    EXPECT_EQ(first->GetSpanType(), CPicFrame::kClassicTween);
    EXPECT_EQ(KeyframeContent(first), "instance of Tween 1 ");
    EXPECT_EQ(KeyframeContent(last), "instance of Tween 2 ");
    for (const char* name : {"Tween 1", "Tween 2"}) {
        CLibraryItem* item = LibraryOf(*doc).LibraryGetHandle(CString(name), 2, nullptr);
        ASSERT_TRUE(item) << name;
        auto* symbol = dynamic_cast<CDocumentPage*>(item);
        ASSERT_TRUE(symbol) << name;
        EXPECT_EQ(symbol->GetSymbolType(), 0) << name;
        ASSERT_TRUE(symbol->DefaultLayer()) << name;
        EXPECT_EQ(KeyframeContent(symbol->DefaultLayer()), "drawing ") << name;
    }
    MATRIX start, end;
    first->GetFirstChild()->GetCPicSymbolPtr()->GetMatrix(&start);
    last->GetFirstChild()->GetCPicSymbolPtr()->GetMatrix(&end);
    EXPECT_NEAR(start.tx, 3000, 40);
    EXPECT_NEAR(start.ty, 3000, 40);
    EXPECT_NEAR(end.tx, 9000, 40);
    EXPECT_NEAR(end.ty, 3000, 40);
    {
        CPicBounds shown;
        first->GetFirstChild()->GetBounds(&shown);
        EXPECT_NEAR(shown.m_rect.xmin, 2000, 40);
        EXPECT_NEAR(shown.m_rect.xmax, 4000, 40);
    }
    first->CalcBetween();
    const CBetweenInfo* middle = first->GetBetweenInfo(9, 0);
    ASSERT_TRUE(middle);
    // (its move from the first keyframe's place: 9 of the 19 steps).
    EXPECT_NEAR(middle->m_matrix.tx, 6000 * 9 / 19, 40);

    // Saved, reopened: the instances and the tween stay.
    const fs::path saved = folder / "tween" / "tween.xks";
    auto dialogs = nubraui::dialogs::SetFileDialogBackend(
        [&](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest&) {
            nubraui::dialogs::FileDialogResult result;
            result.chosen = true;
            result.paths = {kestotest::U16(folder / "tween.xks")};
            return result;
        });
    ASSERT_TRUE(h.Choose({"File", "Save As..."}));
    nubraui::dialogs::SetFileDialogBackend(dialogs);
    ASSERT_TRUE(fs::exists(saved));

    // Undo gives the keyframes their drawing back.
    ASSERT_TRUE(h.Choose({"Edit", "Undo Create Classic Tween"}));
    EXPECT_EQ(KeyframeContent(layer->FindFrame(0)), "lines ");
    EXPECT_EQ(KeyframeContent(layer->FindFrame(19)), "lines ");
    EXPECT_EQ(layer->FindFrame(0)->GetSpanType(), 0);
    alerts.answers = {alertstyle::kAnswerNo};
    ASSERT_TRUE(h.Choose({"File", "Close"}));

    ASSERT_TRUE(h.Open(saved));
    CSketchView* reopened = h.ActiveStage()->GetSketchView();
    CPicLayer* row = reopened->ActiveLayer();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->FindFrame(0)->GetSpanType(), CPicFrame::kClassicTween);
    EXPECT_EQ(KeyframeContent(row->FindFrame(0)), "instance of Tween 1 ");
    EXPECT_EQ(KeyframeContent(row->FindFrame(19)), "instance of Tween 2 ");
}

} // namespace
