// The swap dialogs over a stage: the row shown first, OK swapping the
// chosen item in as one step, Cancel changing nothing, Duplicate making
// its copy only on OK, and no choice keeping the dialog open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppFramework/MediaDocument.h"
#include "AppFramework/SketchDoc.h"
#include "AppFramework/tests/SketchViewFixture.h"
#include "DialogTestSupport.h"
#include "Dialogs/standin/SwapLibraryItemIlskDialog.h"
#include "Library/LibraryController.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "nubraui/controls/Controls.h"

namespace {

using namespace nubraui::controls;
using namespace sketchviewtest;

// A stage with the symbols "Ball" and "Cube", the ball's instance selected.
struct SwapDialogStage {
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    CPicFrame* frame = layer->FindFrame(0);
    TestSketchView view;
    CDocumentPage* ball = nullptr;
    CDocumentPage* cube = nullptr;
    CPicSymbol* instance = nullptr;
    SwapDialogStage()
    {
        layer->SetCurrent();
        view.SetPage(&d.scene);
        view.Zoom(3277, nullptr);
        ball = Convert(u"Ball", SRECT{0, 400, 0, 400});
        instance = frame->GetFirstChild() ? frame->GetFirstChild()->GetCPicSymbolPtr() : nullptr;
        cube = Convert(u"Cube", SRECT{600, 900, 0, 300});
        view.DeselectAll();
        if (instance)
            instance->Select(true, true);
    }
    ~SwapDialogStage() { view.SetPage(&d.scene); }
    CDocumentPage* Convert(const char16_t* label, const SRECT& bounds)
    {
        view.DeselectAll();
        auto* box = new CPicShape(false);
        frame->AddChild(box, CPicObj::kLast);
        AddFilledRect(box, bounds, kRed);
        box->SetObjectBits(CPicShape::kDrawingObject);
        box->Select(true, true);
        CString name(label);
        return view.DoConvertToSymbol(0, name, 0, kNoParentID, false, nullptr);
    }
    bool Named(const char16_t* name) { return d.doc.LibraryGetHandle(CString(name), 15, nullptr) != nullptr; }
};

// The row of the open swap dialog's list named `name`, -1 when none.
int SwapDialogRow(UI_Dialog& window, const std::u16string& name)
{
    auto* items = dynamic_cast<UI_Popup*>(FindViewByID(window, "UI_ITEMS"));
    if (!items)
        return -1;
    for (size_t i = 0; i < items->GetItems().size(); ++i)
        if (items->GetItems()[i] == name)
            return static_cast<int>(i);
    return -1;
}

TEST(SwapSymbolDialog, ShowsTheInstancesSymbolAndSwapsOnlyOnOk)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        SwapDialogStage s;
        ASSERT_NE(nullptr, s.instance);
        int shown = -2, ballRow = -1;
        bool duplicateShown = false;
        dialogtest::ScriptedRun run([&](UI_Dialog& window) {
            auto* items = dynamic_cast<UI_Popup*>(FindViewByID(window, "UI_ITEMS"));
            ASSERT_NE(items, nullptr);
            shown = static_cast<int>(items->GetValue());
            ballRow = SwapDialogRow(window, u"Ball");
            auto* duplicate = FindViewByID(window, "UI_DUPLICATE");
            duplicateShown = duplicate && duplicate->IsVisible();
            items->UI_UserChose(static_cast<size_t>(SwapDialogRow(window, u"Cube")));
            if (ok)
                window.RequestDefault();
            else
                window.RequestCancel();
        });
        const std::string before = UndoText(s.view);
        EXPECT_EQ(ok ? 1 : 2, tarvel::dialogs::DoSwapSymbolIlskDialog(&s.view, s.view.GetSelectedObjects(), false));
        EXPECT_EQ(1, run.Runs());
        EXPECT_GE(ballRow, 0);
        EXPECT_EQ(ballRow, shown);
        EXPECT_TRUE(duplicateShown);
        EXPECT_EQ(ok ? s.cube : s.ball, s.instance->GetLibraryPage());
        EXPECT_EQ(ok ? "on Undo Swap Symbol" : before, UndoText(s.view));
    }
}

TEST(SwapSymbolDialog, DuplicateMakesItsCopyOnlyWhenOkSwaps)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    struct Case {
        const char* name;
        const char16_t* typed;
        bool ok;
        bool copyListed;  // the list gained the copy
        bool copyMade;
    } cases[] = {
        {"new name, OK", u"Ball 2", true, true, true},
        {"new name, Cancel", u"Ball 2", false, true, false},
        {"prompt cancelled", u"", true, false, false},
        {"a name the folder has", u"Cube", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwapDialogStage s;
        ASSERT_NE(nullptr, s.instance);
        auto previous = CSketchView::SetSymbolNamePrompt([&](const CString&) { return CString(c.typed); });
        bool listed = false;
        dialogtest::ScriptedRun run([&](UI_Dialog& window) {
            auto* duplicate = dynamic_cast<UI_TextButton*>(FindViewByID(window, "UI_DUPLICATE"));
            ASSERT_NE(duplicate, nullptr);
            duplicate->Click();
            listed = SwapDialogRow(window, u"Ball 2") >= 0;
            if (c.ok)
                window.RequestDefault();
            if (!window.IsClosed())
                window.RequestCancel();
        });
        tarvel::dialogs::DoSwapSymbolIlskDialog(&s.view, s.view.GetSelectedObjects(), false);
        CSketchView::SetSymbolNamePrompt(previous);
        EXPECT_EQ(c.copyListed, listed);
        EXPECT_EQ(c.copyMade, s.Named(u"Ball 2"));
        CDocumentPage* shown = s.instance->GetLibraryPage();
        ASSERT_NE(nullptr, shown);
        EXPECT_EQ(c.copyMade ? "Ball 2" : "Ball", shown->GetName().ToUtf8());
        if (c.copyMade) {
            EXPECT_EQ(s.ball->GetParentID(), shown->GetParentID());
            // One step: the copy and the swap go back together.
            s.view.HandleEditUndo();
            EXPECT_EQ(s.ball, s.instance->GetLibraryPage());
            EXPECT_FALSE(s.Named(u"Ball 2"));
        }
    }
}

CMediaBits* SwapDialogBitmapItem(CSketchDoc& doc, const char16_t* name)
{
    auto* item = new CMediaBits;
    item->SetLabel(name);
    item->Create(&doc, false);
    MediaDocument::AddMedia(&doc, item, nullptr);
    if (CLibraryController* controller = doc.GetLibraryController())
        controller->Add(item);
    return item;
}

TEST(SwapBitmapDialog, SwapsTheChosenBitmapAndStaysOpenWithoutAChoice)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    SwapDialogStage s;
    CMediaBits* photo = SwapDialogBitmapItem(s.d.doc, u"photo.png");
    CMediaBits* other = SwapDialogBitmapItem(s.d.doc, u"other.png");
    auto* bitmap = new CPicBitmap;
    bitmap->SetBits(photo);
    s.frame->AddChild(bitmap, CPicObj::kLast);
    s.view.DeselectAll();
    bitmap->Select(true, true);

    struct Case {
        const char* name;
        const char16_t* choose;  // null: no row chosen
        bool closes;
        CMediaBits* shows;
    } cases[] = {
        {"no choice", nullptr, false, photo},
        {"the other bitmap", u"other.png", true, other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool closed = false;
        dialogtest::ScriptedRun run([&](UI_Dialog& window) {
            auto* items = dynamic_cast<UI_Popup*>(FindViewByID(window, "UI_ITEMS"));
            ASSERT_NE(items, nullptr);
            if (c.choose)
                items->UI_UserChose(static_cast<size_t>(SwapDialogRow(window, c.choose)));
            else
                items->UI_UserChangedValue(-1);
            window.RequestDefault();
            closed = window.IsClosed();
            if (!closed)
                window.RequestCancel();
        });
        tarvel::dialogs::DoSwapBitmapIlskDialog(&s.view, s.view.GetSelectedObjects());
        EXPECT_EQ(c.closes, closed);
        EXPECT_EQ(c.shows, bitmap->GetHeldBits());
    }
}

} // namespace
