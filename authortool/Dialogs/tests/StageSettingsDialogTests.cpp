// The Grid dialog: what OK takes and refuses, the live preview and its
// narrower range, Cancel putting back what changed live, Save Default, and
// the model without a document. The Guides dialog: OK, Clear All and what
// Cancel gives back, Save Default's keys. The Snapping dialog: the distance
// range, the first failure named and focused, pixels from twips, the one
// snap-to-objects announcement, the fold remembered.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocMessages.h"
#include "AppFramework/SketchDocStage.h"
#include "SketchView/tests/SketchViewFixture.h"
#include "DialogTestSupport.h"
#include "Dialogs/StageSettingsIlskDialogs.h"
#include "Dialogs/SwatchColors.h"
#include "Alerts/tests/AlertTestSupport.h"
#include "Dialogs/tests/RecordedMessages.h"
#include "AppMessages/SnapToObjectsMessage.h"
#include "ObjectStore/PicPage.h"
#include "Preferences/KSPreferences.h"
#include "Utility/MasterHandlers.h"
#include "nubraui/controls/Controls.h"

namespace {

using namespace sketchviewtest;
using tarvel::model::GridSetupIlskDialogModel;
using kestoprocore::KSPreferences;

// The unit number handed to SetUnitType. With it a bare "288" is read as pixels and spacings are
// shown with "px".
constexpr int kGridPixels = 5;

// Unit messages are answered OK and kept.
using GridMessages = dialogtest::RecordedMessages;

// Counts the redraws the document asks of its views.
struct Redraws : orrin::messaging::Listener<const InvalidateViewMessage&> {
    // Runs from the construction of the stage and is not reset, so the tests compare it with the
    // total so far.
    int count = 0;
    void ListenToMessage(const InvalidateViewMessage&) override { ++count; }
};

// A stage in pixels with a 10 pixel grid, hidden, under the objects.
struct GridStage {
    // Members are destroyed in reverse order, so the document outlives both the view that shows
    // its page and the listener registered with it.
    StageDocument d;
    TestSketchView view;
    Redraws redraws;
    GridStage()
    {
        view.SetPage(&d.scene);
        CSketchDocStage& stage = StageOf(d.doc);
        stage.SetUnitType(kGridPixels);
        // Spacings on the stage are twips in fixed point with 16 fraction bits: 10 pixels are 200
        // twips, stored as 200 << 16.
        stage.SetGridSpacing(200 << 16, 200 << 16);
        stage.ShowGrid(false);
        stage.SetGridOver(false);
        stage.SetGridSnapAccuracy(1);
        // Registered after the setters above, so a redraw they might cause is not counted and each
        // test starts from zero.
        BroadcastersOf(d.doc).GetInvalidateViewBroadcaster().AddListener(redraws);
    }
    // The broadcaster was given a reference to a member. The destructor body runs before members
    // are destroyed, so both ends still exist when the listener is taken off.
    ~GridStage() { BroadcastersOf(d.doc).GetInvalidateViewBroadcaster().RemoveListener(redraws); }
    CSketchDocStage& Stage() { return StageOf(d.doc); }
};

// Only the horizontal text is varied. The vertical one stays at its valid 10 pixels, so the result
// of each case depends on the typed text alone. A refusal must leave every setting alone,
// including the valid grid and accuracy changes.
TEST(GridSetupModel, OkTakesOneTo288PixelsAndAppliesEverything)
{
    struct Case {
        const char16_t* typed;
        bool accepted;
        // Horizontal spacing expected on the stage afterwards. Accepted texts convert at 20 twips
        // to the pixel, so 288 gives 5760; refused ones keep the 200 the stage began with.
        int32_t twips;
    } cases[] = {
        {u"5 px", true, 100},      // under the preview's range, yet OK takes it
        {u"288", true, 5760},      // a text without a unit is in the ruler unit
        {u"1 in", true, 1440},     // another unit typed in
        {u"0.5 px", false, 200},   // under one pixel
        {u"300 px", false, 200},   // over 288 pixels
        {u"wide", false, 200},     // no measurement
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.typed).ToUtf8());
        GridStage s;
        GridMessages messages;
        GridSetupIlskDialogModel model(&s.view);
        // The model holds whole twips, without the 16 fraction bits of the stage value.
        EXPECT_EQ(model.m_gridSpacingX, 200);
        EXPECT_EQ(model.m_gridSpacingXStr.ToUtf8(), "10 px");
        model.m_gridSpacingXStr = CString(c.typed);
        model.m_showGrid = true;
        model.m_snapAccuracy = 3;
        EXPECT_EQ(model.ValidateAndApply(), c.accepted);
        EXPECT_EQ(messages.Texts().size(), c.accepted ? 0u : 1u) << "one message for a refused spacing";
        EXPECT_EQ(s.Stage().GetGridSpacingX(), c.twips << 16);
        // The paper type doubles as the visibility of the grid: 3 while it is shown, 0 while it is
        // hidden.
        EXPECT_EQ(s.Stage().GetPaperType(), c.accepted ? 3 : 0);
        EXPECT_EQ(s.Stage().GetGridSnapAccuracy(), c.accepted ? 3 : 1);
        EXPECT_EQ(s.d.doc.IsModified(), c.accepted);
    }
}

// The preview's limits are 7.2 and 288 pixels at 20 twips each. So 5 px (100 twips) and 300 px
// (6000 twips) are passed over silently, while 20 px (400 twips) reaches the stage.
TEST(GridSetupModel, ThePreviewTakes144To5760TwipsAndRedrawsOnlyForAChange)
{
    GridStage s;
    GridSetupIlskDialogModel model(&s.view);
    model.m_gridSpacingXStr = CString(u"5 px");
    model.executeSetGridSpacing();
    EXPECT_EQ(s.Stage().GetGridSpacingX(), 200 << 16) << "100 twips is not previewed";
    EXPECT_EQ(s.redraws.count, 0);
    model.m_gridSpacingXStr = CString(u"20 px");
    model.executeSetGridSpacing();
    // The second call finds 400 twips on the stage already, so it must not ask for another redraw.
    model.executeSetGridSpacing();
    EXPECT_EQ(s.Stage().GetGridSpacingX(), 400 << 16);
    EXPECT_EQ(s.redraws.count, 1) << "the same value twice redraws once";
    // The horizontal text is still a valid 20 px here; the vertical spacing is judged by itself
    // and stays at 200 twips.
    model.m_gridSpacingYStr = CString(u"300 px");
    model.executeSetGridSpacing();
    EXPECT_EQ(s.Stage().GetGridSpacingY(), 200 << 16);
    EXPECT_FALSE(s.d.doc.IsModified()) << "a preview is no change of the document";
}

// Save Default writes to the preferences from the model's fields, not from the stage. It can
// therefore run without OK, and the grid of the open document stays hidden at the end.
TEST(GridSetupModel, SaveDefaultWritesTheSevenKeysOnlyForValidSpacings)
{
    GridStage s;
    GridMessages messages;
    // A marker value. The horizontal spacing is a valid 10 px and only the vertical one is bad, so
    // finding the 7 again shows that both are checked before the first key is written.
    KSPreferences::WriteProfileInt(u"GridGuide", u"Grid Space X", 7);
    GridSetupIlskDialogModel model(&s.view);
    model.m_gridSpacingYStr = CString(u"0.5 px");
    model.executeSaveDefault();
    EXPECT_EQ(KSPreferences::GetProfileInt(u"GridGuide", u"Grid Space X", 0), 7) << "nothing written";
    model.m_gridSpacingYStr = CString(u"15 px");
    model.m_showGrid = true;
    model.m_showOverObjs = true;
    model.m_snapToGrid = true;
    model.m_snapAccuracy = 2;
    model.m_gridColor.all = 0xFF102030;
    model.executeSaveDefault();
    // The spacing keys hold the stage's fixed-point form, not plain twips: 10 px is stored as 200
    // << 16 and 15 px as 300 << 16.
    EXPECT_EQ(KSPreferences::GetProfileInt(u"GridGuide", u"Grid Space X", 0), 200 << 16);
    EXPECT_EQ(KSPreferences::GetProfileInt(u"GridGuide", u"Grid Space Y", 0), 300 << 16);
    // This key holds the paper type, 3 for a shown grid, and not a 0 or 1 flag.
    EXPECT_EQ(KSPreferences::GetProfileInt(u"GridGuide", u"Grid", 0), 3);
    EXPECT_TRUE(KSPreferences::GetProfileBool(u"GridGuide", u"Grid Over", false));
    // The preference is a signed int, and an alpha of 0xFF sets its top bit. The cast brings back
    // the unsigned colour for the comparison.
    EXPECT_EQ(static_cast<uint32_t>(KSPreferences::GetProfileInt(u"GridGuide", u"Grid Color", 0)), 0xFF102030u);
    EXPECT_EQ(KSPreferences::GetProfileInt(u"GridGuide", u"Grid Snap", 0), 1);
    EXPECT_EQ(KSPreferences::GetProfileInt(u"GridGuide", u"Snap Grid", 0), 1) << "the key new documents read";
    EXPECT_EQ(KSPreferences::GetProfileInt(u"GridGuide", u"Grid Snap Accuracy", 0), 3) << "one above the index";
    EXPECT_EQ(s.Stage().GetPaperType(), 0) << "the document is not changed";
}

// Checks the round trip through the preferences. The accuracy is stored one higher than its index
// and lowered again on loading, so index 0 goes out as 1 and returns as 0. If either side changed
// alone, new documents would be off by one.
TEST(GridSetupModel, ANewDocumentReadsWhatSaveDefaultWrote)
{
    struct Case {
        int accuracy;
        bool snap, show;
    } cases[] = {{0, true, false}, {2, false, true}, {3, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.accuracy);
        GridStage s;
        GridSetupIlskDialogModel model(&s.view);
        model.m_snapAccuracy = c.accuracy;
        model.m_snapToGrid = c.snap;
        model.m_showGrid = c.show;
        model.m_gridSpacingXStr = CString(u"12 px");
        model.m_gridSpacingYStr = CString(u"7.5 px");
        model.executeSaveDefault();
        // The fallback of -9 matches no expected value, so a key that was not written cannot pass.
        EXPECT_EQ(KSPreferences::GetProfileInt(u"GridGuide", u"Grid Snap Accuracy", -9), c.accuracy + 1);
        // The document has to load its defaults after the save, since that is when it takes the
        // values from the preferences.
        CSketchDoc fresh;
        fresh.LoadDefaults();
        EXPECT_EQ(StageOf(fresh).GetGridSnapAccuracy(), c.accuracy);
        EXPECT_EQ(StageOf(fresh).GetSnapToGrid(), c.snap);
        EXPECT_EQ(StageOf(fresh).GetPaperType(), c.show ? 3 : 0);
        // At 20 twips to the pixel, 12 px is 240 twips and 7.5 px is 150, so neither loses a
        // fraction.
        EXPECT_EQ(StageOf(fresh).GetGridSpacingX(), 240 << 16);
        EXPECT_EQ(StageOf(fresh).GetGridSpacingY(), 150 << 16) << "7.5 px is a whole number of twips";
    }
}

TEST(GridSetupModel, SaveDefaultWithOneBadSpacingWritesNoneOfTheKeys)
{
    // The last three go beyond plain range checks: 1e400 is too large for a double, and comparing
    // a NaN with a limit is false either way, so a test written as "below or above" would let it
    // through.
    for (const char16_t* bad : {u"0.5 px", u"300 px", u"wide", u"1e400", u"nan", u"inf px"}) {
        SCOPED_TRACE(CString(bad).ToUtf8());
        GridStage s;
        GridMessages messages;
        const char16_t* keys[] = {u"Grid Space X", u"Grid Space Y", u"Grid", u"Grid Color", u"Grid Snap",
                                  u"Grid Snap Accuracy"};
        // Each integer key gets the same marker, so a single key written before the failure is
        // noticed would stand out.
        for (const char16_t* key : keys)
            KSPreferences::WriteProfileInt(u"GridGuide", key, 77);
        // The flag cannot hold the marker. It is stored as false while the model asks for true, so
        // a write would be visible.
        KSPreferences::WriteProfileBool(u"GridGuide", u"Grid Over", false);
        GridSetupIlskDialogModel model(&s.view);
        model.m_showOverObjs = true;
        model.m_gridSpacingXStr = CString(u"12 px");  // the first passes, the second fails
        model.m_gridSpacingYStr = CString(bad);
        model.executeSaveDefault();
        EXPECT_EQ(messages.Texts().size(), 1u);
        for (const char16_t* key : keys)
            EXPECT_EQ(KSPreferences::GetProfileInt(u"GridGuide", key, 0), 77) << CString(key).ToUtf8();
        // The fallback is true, so a missing key fails here as well as an overwritten one.
        EXPECT_FALSE(KSPreferences::GetProfileBool(u"GridGuide", u"Grid Over", true));
    }
}

// With a null view there is no stage to read or change. Every entry point has to cope with that:
// the last two calls have no result to check and only need to return.
TEST(GridSetupModel, WithoutADocumentOkIsRefusedAndNothingIsTouched)
{
    GridMessages messages;
    GridSetupIlskDialogModel model(nullptr);
    // The model keeps an accuracy index of -1 and an opaque colour when it has no stage to take
    // them from.
    EXPECT_EQ(model.m_snapAccuracy, -1);
    EXPECT_EQ(model.m_gridColor.rgb.alpha, 255);
    EXPECT_FALSE(model.ValidateAndApply());
    model.executeSetGridSpacing();
    model.RestoreOriginal();
}

// The script runs while the dialog is open, inside DoGridSetupIlskDialog, and the checks after
// that call see the final state. Both passes make the same live changes, so they differ only in
// the closing button.
TEST(GridSetupDialog, CancelPutsBackWhatChangedLiveAndOkKeepsIt)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        GridStage s;
        // Not a whole number of twips: Cancel must give back exactly this.
        s.Stage().SetGridSpacing((200 << 16) + 123, 200 << 16);
        SRGB colour;
        colour.all = 0xFF808080;
        s.Stage().SetGridColor(colour);
        dialogtest::ScriptedRun run([&](nubraui::controls::UI_Dialog& window) {
            auto* show = dynamic_cast<nubraui::controls::UI_Checkbox*>(FindViewByID(window, "UI_CHECK_SHOWGRID"));
            auto* over = dynamic_cast<nubraui::controls::UI_Checkbox*>(FindViewByID(window, "UI_CHECK_SHOWOVEROBJECT"));
            auto* width = dynamic_cast<nubraui::controls::UI_NumberEdit*>(FindViewByID(window, "UI_WIDTH"));
            auto* swatch = dynamic_cast<tarvel::KestoColorSwatchButton*>(FindViewByID(window, "UI_BACKGROUND_COLOR"));
            // An ASSERT inside the lambda returns from the script, not from the test.
            ASSERT_TRUE(show && over && width && swatch);
            EXPECT_EQ(width->GetText(), u"10.00 px") << "two decimals and the unit inline";
            show->Toggle();
            over->Toggle();
            // 25 px is 500 twips, within the preview's range, so it reaches the stage before the
            // dialog closes.
            width->UI_UserEditedText(u"25 px");
            SRGB picked;
            picked.all = 0xFF204060;
            swatch->SetColor(tarvel::dialogs::SwatchColorOf(picked));
            swatch->SendChangedMessage();
            EXPECT_EQ(s.Stage().GetPaperType(), 3) << "shown at once";
            EXPECT_TRUE(s.Stage().GetGridOver());
            EXPECT_EQ(s.Stage().GetGridSpacingX(), 500 << 16) << "previewed at once";
            EXPECT_EQ(s.Stage().GetGridColor().all, 0xFF204060u) << "coloured at once";
            if (ok)
                window.RequestDefault();
            else
                window.RequestCancel();
        });
        tarvel::dialogs::DoGridSetupIlskDialog(&s.view);
        EXPECT_EQ(run.Runs(), 1);
        EXPECT_EQ(s.Stage().GetPaperType(), ok ? 3 : 0);
        EXPECT_EQ(s.Stage().GetGridOver(), ok);
        EXPECT_EQ(s.Stage().GetGridSpacingX(), ok ? 500 << 16 : (200 << 16) + 123);
        EXPECT_EQ(s.Stage().GetGridColor().all, ok ? 0xFF204060u : 0xFF808080u);
        // Cancel must also leave the document unmodified, although the stage was changed while the
        // dialog was open.
        EXPECT_EQ(s.d.doc.IsModified(), ok);
    }
}

// Here the text goes through the number field and not straight into the model. Text the field
// cannot read does not reach the model, so OK succeeds with the old spacing, where the same "wide"
// set on the model is refused.
TEST(GridSetupDialog, TypedSpacingsArePreviewedAcceptedOrRefusedByTheirRanges)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    struct Case {
        const char16_t* typed;
        int32_t previewed;  // twips on the stage while the dialog is open
        bool accepted;      // OK closes
        int32_t applied;    // twips after the run
    } cases[] = {
        {u"5", 200, true, 100},          // under the preview's range, yet OK takes it
        {u"0.5 px", 200, false, 200},    // the range message; the dialog stays
        {u"300", 200, false, 200},       // neither previewed nor accepted
        {u"25 px", 500, true, 500},      // the field's own unit typed after the number
        // No number: nothing changes while it is typed, so OK keeps the
        // spacing as it was.
        {u"wide", 200, true, 200},
        {u"25 in", 200, true, 200},      // another unit is no number of this field
        {u"nan", 200, true, 200},
        {u"1e300", 200, true, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.typed).ToUtf8());
        GridStage s;
        GridMessages messages;
        // The start value matches no case, so a script that never got this far would fail the
        // comparison.
        int32_t previewed = -1;
        CString textAfterTyping;
        bool closedByOk = false;
        dialogtest::ScriptedRun run([&](nubraui::controls::UI_Dialog& window) {
            auto* width = dynamic_cast<nubraui::controls::UI_NumberEdit*>(FindViewByID(window, "UI_WIDTH"));
            ASSERT_NE(width, nullptr);
            width->UI_UserEditedText(c.typed);
            // Read before OK is requested, so this is the preview alone. The shift drops the
            // fraction bits to give whole twips.
            previewed = s.Stage().GetGridSpacingX() >> 16;
            window.RequestDefault();
            // The request has been handled when it returns, so an open window means that OK was
            // refused. The script then has to cancel to end the run, which also leaves the spacing
            // at 200 twips.
            closedByOk = window.IsClosed();
            if (!closedByOk)
                window.RequestCancel();
        });
        tarvel::dialogs::DoGridSetupIlskDialog(&s.view);
        EXPECT_EQ(run.Runs(), 1);
        EXPECT_EQ(previewed, c.previewed);
        EXPECT_EQ(closedByOk, c.accepted);
        EXPECT_EQ(s.Stage().GetGridSpacingX(), c.applied << 16);
        // An accepted OK marks the document as modified even when the spacing stayed the same, as
        // with "wide".
        EXPECT_EQ(s.d.doc.IsModified(), c.accepted);
    }
}

TEST(GridSetupDialog, TheSpacingFieldsHaveTheirIcons)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    GridStage s;
    std::string widthIcon, heightIcon;
    dialogtest::ScriptedRun run([&](nubraui::controls::UI_Dialog& window) {
        // Pairs each view's name with the string that receives its picture name, so one loop
        // serves both icons.
        for (auto [name, file] : {std::pair{"UI_ICON_WIDTH", &widthIcon}, std::pair{"UI_ICON_HEIGHT", &heightIcon}}) {
            auto* icon = dynamic_cast<nubraui::controls::UI_StaticImage*>(FindViewByID(window, name));
            // A missing icon is skipped so that the script still reaches the cancel request. Its
            // string stays empty and fails the prefix check after the run.
            if (!icon)
                continue;
            if (nubraui::controls::UI_PictureP picture = icon->GetCurrentPicture())
                *file = picture->name;
        }
        window.RequestCancel();
    });
    tarvel::dialogs::DoGridSetupIlskDialog(&s.view);
    // rfind with position 0 can match only at the start, so this is a prefix test; the rest of the
    // picture name is left open.
    EXPECT_EQ(widthIcon.rfind("Width_Sm", 0), 0u) << widthIcon;
    EXPECT_EQ(heightIcon.rfind("Height_Sm", 0), 0u) << heightIcon;
}

// A page with two guides, shown in a view; guides hidden, unlocked.
struct GuidesStage : GridStage {
    GuidesStage()
    {
        // The first argument tells whether the guide is vertical, the second is its location. The
        // order in which they are added matters, as a later test looks them up by index.
        CGuideLine across(false, 2000), down(true, 3000);
        d.content->AddGuide(across);
        d.content->AddGuide(down);
        // These four start values are the opposite of, or different from, what the OK test sets,
        // so each of its checks proves a real change.
        Stage().ShowGuides(false);
        Stage().LockGuides(false);
        Stage().SnapToGuides(true);
        Stage().SetGuidesSnapAccuracy(1);
    }
    std::size_t Guides() { return d.content->GetGuides().size(); }
};

// One model goes through OK and then Save Default. Save Default takes the fields as they are at
// that moment: the changed visibility and accuracy, and the lock and colour still set from before.
TEST(GuidesSetupModel, OkAppliesEverythingAndNeverRefuses)
{
    GuidesStage s;
    tarvel::model::GuidesSetupIlskDialogModel model(&s.view);
    // This copy, made on construction, is what Cancel can put back after Clear All.
    EXPECT_EQ(model.m_savedGuides.size(), 2u) << "the shown page's guides are copied";
    model.m_showGuides = true;
    model.m_lockGuides = true;
    model.m_snapToGuides = false;
    model.m_snapAccuracy = 2;
    model.m_guidesColor.all = 0xFF00FF00;
    EXPECT_TRUE(model.ValidateAndApply());
    EXPECT_TRUE(s.Stage().GetGuidesVisible());
    EXPECT_TRUE(s.Stage().GetGuidesLocked());
    EXPECT_FALSE(s.Stage().GetSnapToGuides());
    EXPECT_EQ(s.Stage().GetGuidesSnapAccuracy(), 2);
    EXPECT_EQ(s.Stage().GetGuidesColor().all, 0xFF00FF00u);
    EXPECT_TRUE(s.d.doc.IsModified());
    EXPECT_EQ(s.Guides(), 2u) << "OK leaves the page's guides";

    model.m_snapAccuracy = 0;
    model.m_showGuides = false;
    model.executeSaveDefault();
    // Guides store the accuracy index unchanged, so index 0 is written as 0, while the grid's key
    // holds the index plus one. The fallback of 9 keeps a missing key from looking like that 0.
    EXPECT_EQ(KSPreferences::GetProfileInt(u"GridGuide", u"Guides Snap Accuracy", 9), 0) << "the index itself";
    EXPECT_EQ(KSPreferences::GetProfileInt(u"GridGuide", u"Guides Visible", 9), 0);
    EXPECT_EQ(KSPreferences::GetProfileInt(u"GridGuide", u"Guides Locked", 9), 1);
    EXPECT_EQ(KSPreferences::GetProfileInt(u"GridGuide", u"Guides Snap", 9), 0);
    EXPECT_EQ(KSPreferences::GetProfileInt(u"GridGuide", u"Snap Guides", 9), 0) << "the key new documents read";
    EXPECT_EQ(static_cast<uint32_t>(KSPreferences::GetProfileInt(u"GridGuide", u"Guides Color", 0)), 0xFF00FF00u);

    // Without a view the guides model accepts OK, whereas the grid model refuses it.
    tarvel::model::GuidesSetupIlskDialogModel none(nullptr);
    EXPECT_EQ(none.m_snapAccuracy, -1);
    EXPECT_TRUE(none.m_snapToGuides);
    EXPECT_TRUE(none.ValidateAndApply()) << "nothing to apply, nothing refused";
}

// The three controls act at different times: showing and clearing take effect at once, locking
// waits for OK. Cancel therefore has to undo the first two, and the lock must not have changed at
// all.
TEST(GuidesSetupDialog, ClearAllActsAtOnceAndCancelBringsTheGuidesBack)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        GuidesStage s;
        dialogtest::ScriptedRun run([&](nubraui::controls::UI_Dialog& window) {
            auto* show = dynamic_cast<nubraui::controls::UI_Checkbox*>(FindViewByID(window, "UI_CHECK_SHOWGUIDES"));
            auto* lock = dynamic_cast<nubraui::controls::UI_Checkbox*>(FindViewByID(window, "UI_CHECK_LOCKGUIDES"));
            auto* clear = dynamic_cast<nubraui::controls::UI_TextButton*>(FindViewByID(window, "UI_CLEARALL"));
            ASSERT_TRUE(show && lock && clear);
            show->Toggle();
            lock->Toggle();
            // Stands for a click on Clear All, which empties the page's guides while the dialog is
            // still open.
            clear->UI_UserChangedValue(1);
            EXPECT_TRUE(s.Stage().GetGuidesVisible()) << "shown at once";
            EXPECT_FALSE(s.Stage().GetGuidesLocked()) << "locked only on OK";
            EXPECT_EQ(s.Guides(), 0u) << "cleared at once";
            if (ok)
                window.RequestDefault();
            else
                window.RequestCancel();
        });
        tarvel::dialogs::DoGuidesSetupIlskDialog(&s.view);
        EXPECT_EQ(run.Runs(), 1);
        EXPECT_EQ(s.Stage().GetGuidesVisible(), ok);
        EXPECT_EQ(s.Stage().GetGuidesLocked(), ok);
        EXPECT_EQ(s.Guides(), ok ? 0u : 2u);
        // Clearing the guides live does not mark the document; only OK does.
        EXPECT_EQ(s.d.doc.IsModified(), ok);
        if (!ok) {
            // The same guides in the same order.
            EXPECT_EQ(s.d.content->GetGuides()[0].Location(), 2000);
            EXPECT_FALSE(s.d.content->GetGuides()[0].IsVertical());
            EXPECT_EQ(s.d.content->GetGuides()[1].Location(), 3000);
            EXPECT_TRUE(s.d.content->GetGuides()[1].IsVertical());
        }
    }
}

// Covers the empty list on both sides: clearing still asks for one redraw though nothing is
// removed, and the later cancel has no saved guides to add.
TEST(GuidesSetupModel, ClearAllOnAPageWithoutGuidesOnlyRedraws)
{
    GridStage s;
    tarvel::model::GuidesSetupIlskDialogModel model(&s.view);
    ASSERT_TRUE(s.d.content->GetGuides().empty());
    model.ClearAll();
    EXPECT_TRUE(s.d.content->GetGuides().empty());
    EXPECT_EQ(s.redraws.count, 1);
    EXPECT_FALSE(s.d.doc.IsModified());
    model.executeCancel();
    EXPECT_TRUE(s.d.content->GetGuides().empty());
}

using tarvel::model::SnapAlignIlskDialogModel;

// Records the value of each snap-to-objects message in order. The broadcaster comes from a free
// function and not from a document, so it outlives this object; the destructor must unregister it
// or the broadcaster would keep a dangling reference.
struct SnapAnnouncements : orrin::messaging::Listener<const kestopro::messaging::SnapToObjectsMessage&> {
    std::vector<bool> seen;
    SnapAnnouncements() { kestopro::messaging::GetSnapToObjectsMessageBroadcaster().AddListener(*this); }
    ~SnapAnnouncements() override { kestopro::messaging::GetSnapToObjectsMessageBroadcaster().RemoveListener(*this); }
    void ListenToMessage(const kestopro::messaging::SnapToObjectsMessage& m) override { seen.push_back(m.on); }
};

// The border is checked before the vertical distance, and checking stops at the first failure:
// 1441 with 2000 reports field 1 with a single message. With a valid border, "-1" or "far" in the
// vertical text reports field 3.
TEST(SnapAlignModel, DistancesOfNoneTo1440PixelsPassAndTheFirstFailureIsNamed)
{
    struct Case {
        const char16_t* border;
        const char16_t* vertical;
        // The number expected in m_invalidField: 0 for none, 1 for the border, 3 for the vertical
        // distance.
        uint32_t invalid;
    } cases[] = {
        {u"1440", u"0", 0},
        {u"1441", u"0", 1},
        {u"1441", u"2000", 1},   // only the border is reported
        {u"0", u"-1", 3},
        {u"0", u"far", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.border).ToUtf8() + " / " + CString(c.vertical).ToUtf8());
        GridStage s;
        GridMessages messages;
        SnapAlignIlskDialogModel model(&s.view);
        model.m_borderSpacingStr = CString(c.border);
        model.m_vertSpacingStr = CString(c.vertical);
        EXPECT_EQ(model.ValidateAndApply(), c.invalid == 0);
        EXPECT_EQ(model.m_invalidField, c.invalid);
        EXPECT_EQ(messages.Texts().size(), c.invalid ? 1u : 0u);
        EXPECT_EQ(s.d.doc.IsModified(), c.invalid == 0);
        if (c.invalid == 0) {
            // The stage keeps these distances in whole pixels, unlike the grid spacing, which is
            // fixed-point twips.
            EXPECT_EQ(s.Stage().GetSnapAlignBorderSpacing(), 1440);
        }
    }
}

// Spacings stored beyond the dialog's range (a user's GridGuide.xml, a
// downloaded one) come to a new document within it: the dialog shows the
// nearest distance it allows and OK takes it.
TEST(SnapAlignModel, StoredSpacingsBeyondTheRangeShowAsTheNearestAllowedAndOkTakesThem)
{
    // Stored distances are pixels, so 25 becomes 500 twips and the limit of 1440 becomes 28800.
    // 107374183 times 20 is 2147483660, just above the largest 32-bit int, so the limit has to be
    // applied before a 32-bit multiplication.
    const struct {
        int stored;
        int32_t twips;
    } cases[] = {{107374183, 28800}, {std::numeric_limits<int>::max(), 28800}, {-7, 0}, {25, 500}};
    const char16_t* const keys[] = {u"Snap Align Horizontal Spacing", u"Snap Align Vertical Spacing",
                                    u"Snap Align Border Spacing"};
    std::vector<int> kept;
    // Preferences outlast this test, so the current values are kept and written back at the end.
    // The loop uses EXPECT throughout, so a failed check does not skip that step.
    for (const char16_t* key : keys)
        kept.push_back(KSPreferences::GetProfileInt(u"GridGuide", key, 0));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        for (const char16_t* key : keys)
            KSPreferences::WriteProfileInt(u"GridGuide", key, c.stored);
        GridStage s;
        // The defaults are loaded after the keys are written, and the unit is set after loading,
        // so the texts are in pixels whatever unit the defaults bring.
        s.d.doc.LoadDefaults();
        s.Stage().SetUnitType(kGridPixels);
        GridMessages messages;
        SnapAlignIlskDialogModel model(&s.view);
        EXPECT_EQ(model.m_horzSpacing, c.twips);
        EXPECT_EQ(model.m_vertSpacing, c.twips);
        EXPECT_EQ(model.m_borderSpacing, c.twips);
        EXPECT_EQ(model.m_horzSpacingStr, CString::FromUtf8(std::to_string(c.twips / 20) + " px"));
        EXPECT_TRUE(model.ValidateAndApply());
        EXPECT_TRUE(messages.Texts().empty());
        // Back in pixels the largest distance is 28800 / 20 = 1440, the upper end that OK accepts.
        EXPECT_EQ(s.Stage().GetSnapAlignHSpacing(), c.twips / 20);
    }
    for (size_t i = 0; i < kept.size(); ++i)
        KSPreferences::WriteProfileInt(u"GridGuide", keys[i], kept[i]);
}

TEST(SnapAlignModel, SpacingsReachTheDocumentInWholePixelsAndObjectsAreAnnouncedOnce)
{
    GridStage s;
    // In this unit one whole is 1440 twips. So 0.5 is 720 twips, or 36 pixels exactly, and 0.51 is
    // 734 twips, or 36.7 pixels, which is cut to 36.
    s.Stage().SetUnitType(0);
    SnapAnnouncements announcements;
    SnapAlignIlskDialogModel model(&s.view);
    // Taken from the stage, so the test holds whichever way the setting starts.
    const bool objects = s.Stage().GetSnapToObjects();
    model.m_horzSpacingStr = CString(u"0.5");
    model.m_vertSpacingStr = CString(u"0.51");
    model.m_snapToObjects = !objects;
    // What counts is the difference at OK, not the number of times the field was changed, so this
    // must announce nothing.
    model.m_snapToObjects = objects;   // on and off again: no change
    model.m_snapAlign = true;
    model.m_horzCenter = true;
    ASSERT_TRUE(model.ValidateAndApply());
    EXPECT_EQ(s.Stage().GetSnapAlignHSpacing(), 36) << "720 twips";
    EXPECT_EQ(s.Stage().GetSnapAlignVSpacing(), 36) << "734 twips, truncated";
    EXPECT_TRUE(s.Stage().GetSnapAlign());
    EXPECT_TRUE(s.Stage().GetSnapAlignHCenter());
    EXPECT_TRUE(announcements.seen.empty());
    model.m_snapToObjects = !objects;
    ASSERT_TRUE(model.ValidateAndApply());
    // Comparing the whole vector checks both that there was exactly one message and that it
    // carried the new value.
    EXPECT_EQ(announcements.seen, std::vector<bool>{!objects});
    EXPECT_EQ(s.Stage().GetSnapToObjects(), !objects);
}

TEST(SnapAlignModel, SaveDefaultWritesNothingForABadDistanceAndTheFoldIsKeptAtOnce)
{
    GridStage s;
    GridMessages messages;
    // A marker within the valid range, so it can only survive if the refused save leaves the key
    // alone.
    KSPreferences::WriteProfileInt(u"GridGuide", u"Snap Align Border Spacing", 77);
    SnapAlignIlskDialogModel model(&s.view);
    model.m_borderSpacingStr = CString(u"5000");
    model.ExecuteSaveDefault();
    EXPECT_EQ(KSPreferences::GetProfileInt(u"GridGuide", u"Snap Align Border Spacing", 0), 77);
    model.m_borderSpacingStr = CString(u"12");
    model.m_horzSpacingStr = CString(u"30");
    model.m_snapToPixels = true;
    model.ExecuteSaveDefault();
    // The distance keys hold pixels, so the typed 12 is stored as 12 and not as 240 twips.
    EXPECT_EQ(KSPreferences::GetProfileInt(u"GridGuide", u"Snap Align Border Spacing", 0), 12);
    EXPECT_EQ(KSPreferences::GetProfileInt(u"GridGuide", u"Snap Align Horizontal Spacing", 0), 30);
    EXPECT_EQ(KSPreferences::GetProfileInt(u"GridGuide", u"Snap Pixel", 0), 1);
    EXPECT_FALSE(s.d.doc.IsModified()) << "the document is not changed";

    // The fold goes to the preferences straight from this call, with neither OK nor Save Default.
    // A newly constructed model reads it from there.
    model.UpdateExpandState(true);
    EXPECT_TRUE(SnapAlignIlskDialogModel(&s.view).m_expanded) << "the next run opens unfolded";
    model.UpdateExpandState(false);
    EXPECT_FALSE(SnapAlignIlskDialogModel(&s.view).m_expanded);
}

// Grid and guides are given opposite values in each pass, so a mix-up between the two settings or
// their keys would fail. Each setting is written under two keys, and both must agree.
TEST(SnapAlignModel, SaveDefaultWritesBothSnapKeyPairsAndNewDocumentsReadTheGridAndGuidesKeys)
{
    for (const bool grid : {true, false}) {
        SCOPED_TRACE(grid ? "grid on, guides off" : "grid off, guides on");
        GridStage s;
        SnapAlignIlskDialogModel model(&s.view);
        model.m_snapToGrid = grid;
        model.m_snapToGuides = !grid;
        model.ExecuteSaveDefault();
        EXPECT_EQ(KSPreferences::GetProfileInt(u"GridGuide", u"Grid Snap", 9), grid ? 1 : 0);
        EXPECT_EQ(KSPreferences::GetProfileInt(u"GridGuide", u"Guides Snap", 9), grid ? 0 : 1);
        EXPECT_EQ(KSPreferences::GetProfileInt(u"GridGuide", u"Snap Grid", 9), grid ? 1 : 0) << "for older readers";
        EXPECT_EQ(KSPreferences::GetProfileInt(u"GridGuide", u"Snap Guides", 9), grid ? 0 : 1);
        CSketchDoc fresh;
        fresh.LoadDefaults();
        EXPECT_EQ(StageOf(fresh).GetSnapToGrid(), grid);
        EXPECT_EQ(StageOf(fresh).GetSnapToGuides(), !grid);
    }
    // A bad distance: none of the keys, the pair neither.
    GridStage s;
    GridMessages messages;
    // The marker 7 is neither 0 nor 1, so any write of a flag would replace it.
    for (const char16_t* key : {u"Grid Snap", u"Snap Grid", u"Snap Align"})
        KSPreferences::WriteProfileInt(u"GridGuide", key, 7);
    SnapAlignIlskDialogModel model(&s.view);
    // One pixel over the limit. The snap flags have nothing to do with this distance, yet they
    // must not be saved either.
    model.m_vertSpacingStr = CString(u"1441");
    model.ExecuteSaveDefault();
    for (const char16_t* key : {u"Grid Snap", u"Snap Grid", u"Snap Align"})
        EXPECT_EQ(KSPreferences::GetProfileInt(u"GridGuide", key, 0), 7) << CString(key).ToUtf8();
}

TEST(SnapAlignDialog, TheDistancesShowTheirUnitInlineAndATextThatIsNoNumberChangesNothing)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    GridStage s;
    // The arguments are horizontal, vertical and border. Three different numbers show that the
    // field reads the border's 10 and that the edit leaves the horizontal 8 alone.
    s.Stage().SetSnapAlignSpacings(8, 9, 10);
    std::u16string shown;
    dialogtest::ScriptedRun run([&](nubraui::controls::UI_Dialog& window) {
        auto* border = dynamic_cast<nubraui::controls::UI_NumberEdit*>(FindViewByID(window, "ID_SNAPALIGN_STAGEBORDER"));
        ASSERT_NE(border, nullptr);
        shown = border->GetText();
        border->UI_UserEditedText(u"12 px");
        // Replaces the 12 from the edit before, so the final 1 shows that the last readable text
        // wins, not the first.
        border->UI_UserEditedText(u"1");
        border->UI_UserEditedText(u"1x");  // no number: the 1 stays
        window.RequestDefault();
    });
    tarvel::dialogs::DoSnapAlignIlskDialog(&s.view);
    EXPECT_EQ(shown, u"10.00 px");
    EXPECT_EQ(s.Stage().GetSnapAlignBorderSpacing(), 1);
    EXPECT_EQ(s.Stage().GetSnapAlignHSpacing(), 8);
}

// The same script serves two dialog runs: the first toggles and cancels, the second is refused
// once and then accepted. Sharing one stage also shows that nothing from the cancelled run carries
// over.
TEST(SnapAlignDialog, CancelLeavesTheDocumentAndARefusedOkFocusesTheFailedField)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    GridStage s;
    GridMessages messages;
    const bool before = s.Stage().GetSnapAlign();
    bool refusedFocus = false;
    // Lives outside the script so that it counts across runs: 0 selects the cancel branch, 1 the
    // refused and corrected OK.
    int step = 0;
    dialogtest::ScriptedRun run([&](nubraui::controls::UI_Dialog& window) {
        auto* align = dynamic_cast<nubraui::controls::UI_Checkbox*>(FindViewByID(window, "ID_SNAPALIGN_SNAPALIGN"));
        auto* border = dynamic_cast<nubraui::controls::UI_TextEdit*>(FindViewByID(window, "ID_SNAPALIGN_STAGEBORDER"));
        ASSERT_TRUE(align && border);
        align->Toggle();
        if (step++ == 0) {
            window.RequestCancel();
            return;
        }
        border->UI_UserEditedText(u"2000");
        window.RequestDefault();
        // Has to be read right after the refusal, before the next edit can affect the focus.
        refusedFocus = nubraui::ui::UI_SubView::UI_GetKeyboardFocus() == border;
        EXPECT_EQ(s.Stage().GetSnapAlign(), before) << "a refused OK changes nothing";
        // The dialog is still open with its toggle in place, so correcting this one field is
        // enough for the second OK to apply both the flag and the distance.
        border->UI_UserEditedText(u"10");
        window.RequestDefault();
    });
    tarvel::dialogs::DoSnapAlignIlskDialog(&s.view);
    EXPECT_EQ(s.Stage().GetSnapAlign(), before) << "Cancel";
    EXPECT_FALSE(s.d.doc.IsModified());
    tarvel::dialogs::DoSnapAlignIlskDialog(&s.view);
    EXPECT_EQ(run.Runs(), 2);
    EXPECT_TRUE(refusedFocus);
    // The box was toggled in both runs. Had the cancelled toggle persisted, the second would have
    // brought the value back to where it started.
    EXPECT_EQ(s.Stage().GetSnapAlign(), !before);
    EXPECT_EQ(s.Stage().GetSnapAlignBorderSpacing(), 10);
}

} // namespace
