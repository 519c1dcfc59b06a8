// Trace Bitmap: the settings from "Trace", numbers held to their ranges
// while typing, the Preview button enabled only for changed settings, a
// preview replacing the one before (one trace and one deselection in the
// history), OK keeping the preview's trace and Cancel taking it back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/tests/SketchViewFixture.h"
#include "DialogTestSupport.h"
#include "Dialogs/TraceSettingsIlskDialog.h"
#include "History/Undo.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "Preferences/KSPreferences.h"
#include "nubraui/controls/Controls.h"

namespace {

using namespace sketchviewtest;
using kestoprocore::KSPreferences;

// A 40 by 20 bitmap, red on the left half, blue on the right, selected.
struct TraceDialogScene {
    // The order of the members matters: the layer is made from the document and the frame is found
    // in the layer, and members are initialised as they are declared.
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    CPicFrame* frame = layer->FindFrame(0);
    CPicBitmap* bitmap = nullptr;
    TestSketchView view;
    TraceDialogScene()
    {
        layer->SetCurrent();
        auto pixels = std::make_unique<SBitmap>();
        pixels->Create(SBitmapCore::format32, 40, 20, nullptr);
        // Rows are found through rowBytes and not through the width, because a row in memory may
        // be longer than its pixels.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x)
                reinterpret_cast<uint32_t*>(pixels->bits + size_t(y) * pixels->rowBytes)[x] =
                    x < 20 ? 0xffff0000u : 0xff0000ffu;
        auto* item = new CMediaBits;
        item->CreateBits(&d.doc, pixels.get(), true);
        bitmap = static_cast<CPicBitmap*>(item->MakePicObj());
        frame->AddChild(bitmap, CPicObj::kLast);
        // The bitmap has to be in the frame and selected before a model is built on it. Tracing
        // takes it off the stage and undoing brings it back.
        bitmap->Select(true, true);
        view.SetPage(&d.scene);
    }
    // Counts the undo history by walking from the newest entry to older ones. Building the scene
    // adds none, as the Cancel case below ends with 0.
    int Steps()
    {
        int n = 0;
        for (CUndoTransaction* u = d.doc.GetCurrentUndo(); u; u = u->m_older)
            ++n;
        return n;
    }
    // Looks at the frame's direct children. While a trace stands in for the bitmap there is none
    // of that kind, so this is false.
    bool BitmapShown() const
    {
        for (CPicObj* c = frame->GetFirstChild(); c; c = c->GetNext())
            if (c->IsPicBitmap())
                return true;
        return false;
    }
};

// The "Trace" keys back at their defaults.
void ClearTraceSettings()
{
    const struct {
        const char16_t* key;
        int value;
    } defaults[] = {{u"Threshold", 100}, {u"Smoothing", 3}, {u"MinPixels", 8}, {u"Corners", 1}, {u"Optimize", 0}};
    // Preferences outlive a test, so the tests run this before and after themselves. Without it a
    // stored threshold of 60 would be the next dialog's starting value.
    for (const auto& d : defaults)
        KSPreferences::WriteProfileInt(u"Trace", d.key, d.value);
}

TEST(TraceSettingsModel, APreviewReplacesTheOneBeforeAndOkKeepsItsTrace)
{
    ClearTraceSettings();
    TraceDialogScene s;
    tarvel::model::TraceSettingsIlskDialogModel model(&s.view, s.bitmap);
    EXPECT_EQ(model.colorThreshold, 100);
    EXPECT_EQ(model.minimumArea, 8);
    EXPECT_EQ(model.curveFit, 3);
    EXPECT_EQ(model.cornerThreshold, 1);
    EXPECT_TRUE(model.DiffersFromPreview()) << "before the first preview";
    model.ExecutePreview();
    ASSERT_TRUE(model.previewActive);
    EXPECT_FALSE(s.BitmapShown());
    EXPECT_EQ(s.Steps(), 2) << "the trace and the deselection";
    EXPECT_FALSE(model.DiffersFromPreview());
    // The comparison is between the current values and the previewed ones and not a flag that
    // remembers edits: 3 to 5 differs, and back to 3 does not.
    model.curveFit = 5;
    EXPECT_TRUE(model.DiffersFromPreview());
    model.curveFit = 3;
    EXPECT_FALSE(model.DiffersFromPreview()) << "changed back";
    // A second preview: the first is undone, the bitmap selected again.
    model.colorThreshold = 50;
    model.ExecutePreview();
    EXPECT_TRUE(model.previewActive);
    EXPECT_EQ(s.Steps(), 2) << "one trace and one deselection, not two of each";
    // OK keeps the preview's trace and stores the settings.
    model.colorThreshold = 60;
    EXPECT_TRUE(model.ValidateAndApply());
    // The threshold went from 50 to 60 without a new preview, so the trace that is kept is the one
    // made with 50 while 60 is stored. Keeping it drops the deselection from the history, which
    // takes the steps from 2 to 1.
    model.KeepPreview();
    EXPECT_EQ(s.Steps(), 1) << "the deselection was taken back";
    EXPECT_FALSE(s.BitmapShown());
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Trace", u"Threshold", -1), 60);
    ClearTraceSettings();
}

TEST(TraceSettingsDialog, NumbersAreHeldToTheirRangesAndCancelTakesThePreviewBack)
{
    ClearTraceSettings();
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        TraceDialogScene s;
        int messages = 0;
        // The script is called for each window that opens, including a message shown over the
        // dialog. The two are told apart by looking for the threshold field, which a message does
        // not have.
        dialogtest::ScriptedRun run([&](nubraui::controls::UI_Dialog& window) {
            using namespace nubraui::controls;
            auto* threshold = dynamic_cast<UI_TextEdit*>(FindViewByID(window, "UI_EDIT_COLORTHRESHOLD"));
            if (!threshold) {
                // The range message over the dialog.
                ++messages;
                // The message opens inside the edit call further down. It has to be answered
                // before that call can return.
                window.RequestDefault();
                return;
            }
            auto* area = dynamic_cast<UI_TextEdit*>(FindViewByID(window, "UI_EDIT_MINAREA"));
            auto* preview = dynamic_cast<UI_TextButton*>(FindViewByID(window, "UI_PREVIEW"));
            ASSERT_TRUE(area && preview);
            EXPECT_EQ(threshold->GetText(), u"100");
            // 600 is above the range, so a message appears and the field shows the limit of 500.
            // In the same way an area of 0 becomes 1.
            threshold->UI_UserEditedText(u"600");
            EXPECT_EQ(threshold->GetText(), u"500");
            area->UI_UserEditedText(u"0");
            EXPECT_EQ(area->GetText(), u"1");
            EXPECT_EQ(messages, 2);
            // The threshold is back at its default but the area is still 1. No preview has been
            // made yet either, so the button is enabled.
            threshold->UI_UserEditedText(u"100");
            EXPECT_TRUE(preview->IsEnabled());
            preview->Click();
            // The settings now equal the previewed ones, so there is nothing new to preview.
            EXPECT_FALSE(preview->IsEnabled());
            EXPECT_FALSE(s.BitmapShown());
            if (ok)
                window.RequestDefault();
            else
                window.RequestCancel();
        });
        tarvel::dialogs::DoTraceSettingsIlskDialog(&s.view, s.bitmap);
        EXPECT_EQ(run.Runs(), 3) << "the dialog and two range messages";
        EXPECT_EQ(s.BitmapShown(), !ok);
        // OK leaves the trace as one undo step. Cancel undoes the preview completely and leaves an
        // empty history with the bitmap back.
        EXPECT_EQ(s.Steps(), ok ? 1 : 0);
    }
    ClearTraceSettings();
}

// Texts that are no number of the range's kind (not a number, infinite,
// beyond any count) are not taken: no message, and OK stores the values
// shown before them.
TEST(TraceSettingsDialog, NumbersBeyondAnyCountAreNotTaken)
{
    ClearTraceSettings();
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    // The large powers are finite numbers that no integer can hold. They are not pulled to the
    // nearest limit as 600 is above, because that would bring up a message.
    for (const char16_t* text : {u"nan", u"inf", u"-inf", u"1e300", u"-1e300"}) {
        SCOPED_TRACE(CString(text).ToUtf8());
        TraceDialogScene s;
        int messages = 0;
        dialogtest::ScriptedRun run([&](nubraui::controls::UI_Dialog& window) {
            using namespace nubraui::controls;
            auto* threshold = dynamic_cast<UI_TextEdit*>(FindViewByID(window, "UI_EDIT_COLORTHRESHOLD"));
            auto* area = dynamic_cast<UI_TextEdit*>(FindViewByID(window, "UI_EDIT_MINAREA"));
            // A window without both fields must be a message. It is counted and closed, so a wrong
            // message shows as a failed count and not as a hanging run.
            if (!threshold || !area) {
                ++messages;
                window.RequestDefault();
                return;
            }
            threshold->UI_UserEditedText(text);
            area->UI_UserEditedText(text);
            window.RequestDefault();
        });
        tarvel::dialogs::DoTraceSettingsIlskDialog(&s.view, s.bitmap);
        EXPECT_EQ(messages, 0);
        // 100 and 8 are the defaults put in place at the start, so OK stored the values from
        // before the typing.
        EXPECT_EQ(KSPreferences::GetProfileInt(u"Trace", u"Threshold", -1), 100);
        EXPECT_EQ(KSPreferences::GetProfileInt(u"Trace", u"MinPixels", -1), 8);
    }
    ClearTraceSettings();
}

} // namespace
