// The document's inspector model and its properties and header sections
// without a window: rates and stage sizes as the document stores them,
// one undo step per change, the colour preview step, the class warnings,
// and what the sections show with and without a document and a view.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "TarvelDialogs/DocumentSetupDialog.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicRect.h"
#include "ObjectStore/PicUpdate.h"
#include "Preferences/KSPreferences.h"
#include "ui/UI_TarvelControls_Kesto/AnchorModeButtonGroup.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/tests/TimelineFixture.h"
#include "TarvelPanels/PIDocumentModel.h"
#include "TarvelPanels/PIDocumentSections.h"
#include "TarvelPanels/TarvelPIManager.h"
#include "Utility/DialogHandler.h"
#include "Utility/MasterHandlers.h"
#include "mivrel/Exceptions.h"
#include "Geometry/ShapeStyle.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/controls/Dialog.h"
#include "shell/App.h"
#include "AppResources/ResourceManager.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"

namespace {

using namespace tarvel;

// Records the warning dialogs and answers them.
class DocPiRecordingDialogs : public kestoprocore::ui::KestoDialogHandler {
public:
    // Takes the place of the master handler for its lifetime and remembers the one before. The
    // destructor puts that one back, so nested instances must end in reverse order.
    DocPiRecordingDialogs() : m_previous(kestoprocore::ui::InstallMasterKestoDialogHandler(this)) {}
    ~DocPiRecordingDialogs() override { kestoprocore::ui::InstallMasterKestoDialogHandler(m_previous); }
    // Shows nothing: it keeps the title and style and returns answer at once. The tests use 1 to
    // accept and 2 to cancel.
    int DoTarvelWarningDialog(const CString& title, const CString& text, const CString&, const CString&,
                              unsigned style, bool, bool, bool, const CString&, bool) override
    {
        titles.push_back(title.ToUtf8());
        styles.push_back(style);
        return answer;
    }
    std::vector<std::string> titles;
    std::vector<unsigned> styles;
    int answer = 1;

private:
    kestoprocore::ui::KestoDialogHandler* m_previous;
};

// The smallest stage view.
class DocPiTestView : public CSketchView {
public:
    CFrameSelectionList* GetFrameSelectionList() override { return &frames; }
    // SRECT lists xmin, xmax, ymin, ymax, so this is 800 wide and 600 high. The same order holds
    // for the stage rectangles below.
    SRECT GetScreenRect() override { return SRECT{0, 800, 0, 600}; }
    CFrameSelectionList frames;
};

// Counts requests to redraw the view. It has to be attached with ListenTo before it hears
// anything.
struct DocPiInvalidations : orrin::messaging::Listener<const InvalidateViewMessage&> {
    void ListenToMessage(const InvalidateViewMessage&) override { ++count; }
    int count = 0;
};

// A document with a known rate, size and colour, joined to the model through the manager's
// selection. The model finds its document there, so tests switch or remove the document by
// changing the selection.
struct DocPiFixture : ::testing::Test {
    DocPiFixture()
    {
        t.doc.SetCurrentPage(&t.scene);
        // Rates are stored as 16.16 fixed point: the frames per second times 65536, so 24 is kept
        // as 1572864.
        t.doc.SetFrameRate(24 << 16);
        // In twips, 20 to a pixel: 11000 by 8000 is a stage of 550 by 400 pixels.
        t.doc.SetPaperBounds(SRECT{0, 11000, 0, 8000});
        SRGB white;
        white.all = 0xFFFFFFFF;
        t.doc.SetBackgroundColor(white);
        model.SetManager(&manager);
        manager.GetSelection().document = &t.doc;
    }

    // The edit types of the steps that can be undone, newest first, following m_older from the
    // current one. A step that has been undone no longer appears, and an untouched document gives
    // an empty list.
    std::vector<int> UndoTypes() const
    {
        std::vector<int> types;
        for (CUndoTransaction* u = t.doc.GetCurrentUndo(); u; u = u->m_older)
            types.push_back(u->m_descriptor.GetEditType());
        return types;
    }
    // Fills in full alpha, so 0x336699 becomes 0xFF336699. Comparisons that concern the colour
    // alone mask the top byte off again.
    SRGB Rgb(uint32_t rgb) const
    {
        SRGB c;
        c.all = 0xFF000000u | rgb;
        return c;
    }

    // Declared before the manager and the model, which refer to the document, so it is destroyed
    // after them.
    TimelineDocument t;
    PIManager manager{nullptr};
    PIDocumentModel model;
};

TEST_F(DocPiFixture, TheRateIsReadRoundedAndWithoutADocumentTwelve)
{
    model.UpdateModel();
    EXPECT_EQ(model.frameRate, 24);
    EXPECT_EQ(model.GetModelID(), 3);
    EXPECT_EQ(model.GetHelpName(), u"HELPID_PI_DOCUMENT");

    // 29.97 × 65536 is 1964113.92, and the fraction is cut off. Dividing back gives 29.969986,
    // which the model rounds to 29.97, so the typed rate reads back as it was typed.
    EXPECT_EQ(PIDocumentModel::FrameRateToFixed(29.97), 1964113);
    t.doc.SetFrameRate(1964113);
    model.UpdateModel();
    EXPECT_EQ(model.frameRate, 29.97);

    manager.GetSelection().document = nullptr;
    // A stale title is planted first, to show that an update without a document clears it and does
    // not just leave it alone.
    model.documentTitle = CString(u"old");
    model.UpdateModel();
    EXPECT_EQ(model.frameRate, 12);
    EXPECT_TRUE(model.documentTitle.IsEmpty());
    EXPECT_FALSE(model.OnFrameRateChanged(30));
}

TEST_F(DocPiFixture, ARateChangeIsOneStepAndTheSameOrAnUnplayableRateNone)
{
    // True means the rate is accepted, not that something changed: the stored rate already
    // matches, so no undo step is made.
    EXPECT_TRUE(model.OnFrameRateChanged(24));
    EXPECT_TRUE(UndoTypes().empty()) << "the same rate";

    // NaN needs its own case because comparisons with it are false, so it can slip through a plain
    // range test. 120.5 lies just above the upper limit, and 0.001 is refused although it would
    // still be 65 in fixed point.
    const double refused[] = {0, -5, std::nan(""), 1e6, 120.5, std::numeric_limits<double>::infinity(), 0.001};
    for (double rate : refused) {
        SCOPED_TRACE(rate);
        EXPECT_FALSE(model.OnFrameRateChanged(rate));
        EXPECT_EQ(t.doc.GetFrameRate(), 24 << 16);
        EXPECT_TRUE(UndoTypes().empty());
    }

    EXPECT_TRUE(model.OnFrameRateChanged(30));
    EXPECT_EQ(t.doc.GetFrameRate(), 30 << 16);
    EXPECT_EQ(UndoTypes(), std::vector<int>{274});
    t.doc.Undo();
    EXPECT_EQ(t.doc.GetFrameRate(), 24 << 16);
    t.doc.Redo();
    EXPECT_EQ(t.doc.GetFrameRate(), 30 << 16);

    // Without a current page the step goes to the document's first scene.
    t.doc.SetCurrentPage(nullptr);
    // Adds two steps to the redone rate change, a rate and a colour, which makes three. The two
    // undos below take back the colour and the 12, leaving 30.
    EXPECT_TRUE(model.OnFrameRateChanged(12));
    model.OnBackgroundColorChange(Rgb(0x123456), false);
    EXPECT_EQ(UndoTypes(), (std::vector<int>{274, 274, 274}));
    t.doc.Undo();
    t.doc.Undo();
    EXPECT_EQ(t.doc.GetFrameRate(), 30 << 16);
}

TEST(PIDocumentStageSide, UnitsRoundPointsAndPixelsAndRefuseWhatTheStageCannotTake)
{
    struct Case {
        double value;
        int unit;
        bool ok;
        int32_t twips;
    };
    // Pixels go up to the next whole one: 1.01 becomes 2 (40 twips) and 550.2 becomes 551 (11020),
    // while 0.4 gives 0. A centimetre counts 570 twips, so 10.5 gives 5985, and an inch 1440. The
    // upper limit is 163840 twips: 8192 pixels just fit, but 8193 (163860) and 114 inches (164160)
    // do not.
    const Case cases[] = {
        {0.4, 5, true, 0},       {1, 5, true, 20},         {1.01, 5, true, 40},     {550.2, 5, true, 11020},
        {0.5, 2, true, 0},       {10.5, 3, true, 5985},    {1, 4, true, 57},        {2.5, 0, true, 3600},
        {8192, 5, true, 163840}, {8193, 5, false, 0},      {114, 1, false, 0},      {-5, 5, false, 0},
        {std::nan(""), 5, false, 0}, {std::numeric_limits<double>::infinity(), 3, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " in unit " << c.unit);
        // Starts at a value no case expects, so an accepted side that leaves the result unwritten
        // is caught. After a refusal the result is not looked at.
        int32_t twips = -1;
        EXPECT_EQ(PIDocumentModel::StageSideTwips(c.value, c.unit, twips), c.ok);
        if (c.ok) {
            EXPECT_EQ(twips, c.twips);
        }
    }
}

TEST_F(DocPiFixture, AStageSizeIsOneStepAndKeepsAtLeastOnePixel)
{
    DocPiTestView view;
    manager.GetSelection().view = &view;
    t.doc.SetUnitType(5);
    // 550.2 goes up to 551 pixels, 11020 twips. The height of 0.4 converts to 0 twips, and the
    // size change raises it to one pixel, 20 twips, so the stage cannot become empty.
    EXPECT_TRUE(model.OnStageSizeChanged(550.2, 0.4));
    SRECT bounds;
    t.doc.GetPaperBounds(&bounds);
    EXPECT_EQ(bounds.xmax - bounds.xmin, 11020);
    EXPECT_EQ(bounds.ymax - bounds.ymin, 20);
    EXPECT_EQ(UndoTypes(), std::vector<int>{274});

    EXPECT_FALSE(model.OnStageSizeChanged(std::nan(""), 100));
    // The width is fine here, but 9000 pixels exceeds 8192. One bad side refuses the whole size,
    // so the stage never takes half of a change.
    EXPECT_FALSE(model.OnStageSizeChanged(100, 9000));
    EXPECT_EQ(UndoTypes().size(), 1u) << "refused sizes record nothing";

    t.doc.Undo();
    t.doc.GetPaperBounds(&bounds);
    EXPECT_EQ(bounds.xmax, 11000);
    EXPECT_EQ(bounds.ymax, 8000);
}

TEST_F(DocPiFixture, LiveColoursAndTheFinalOneAreOneStepThatUndoTakesBack)
{
    DocPiInvalidations invalidations;
    invalidations.ListenTo(t.doc.GetInvalidateViewBroadcaster());

    // A final colour equal to the document's, without a preview: nothing.
    model.OnBackgroundColorChange(Rgb(0xFFFFFF), false);
    EXPECT_TRUE(UndoTypes().empty());
    EXPECT_EQ(invalidations.count, 0);

    // The first live colour opens the step. While the preview lasts its type reads 169, and the
    // later live colours change the document within that same step.
    model.OnBackgroundColorChange(Rgb(0xFF0000), true);
    EXPECT_EQ(UndoTypes(), std::vector<int>{169});
    model.OnBackgroundColorChange(Rgb(0x00FF00), true);
    model.OnBackgroundColorChange(Rgb(0x0000FF), true);
    EXPECT_EQ(t.doc.GetBackgroundColor().all & 0xFFFFFF, 0x0000FFu);
    // The final colour is the first live one: still the one step, finished.
    model.OnBackgroundColorChange(Rgb(0xFF0000), false);
    // The closing call is needed even though its colour was already previewed: it turns the open
    // step from 169 into the finished 274 without adding a second one.
    EXPECT_EQ(UndoTypes(), std::vector<int>{274});
    EXPECT_EQ(t.doc.GetBackgroundColor().all & 0xFFFFFF, 0xFF0000u);
    // Three live colours and the final one, each redrawing once. The equal colour at the start
    // added nothing.
    EXPECT_EQ(invalidations.count, 4);

    t.doc.Undo();
    // Undo goes straight back to the white from before the preview, not to one of the live colours
    // in between.
    EXPECT_EQ(t.doc.GetBackgroundColor().all & 0xFFFFFF, 0xFFFFFFu);

    // A final change straight away is one step of its own.
    model.OnBackgroundColorChange(Rgb(0x336699), false);
    EXPECT_EQ(UndoTypes(), std::vector<int>{274});
    EXPECT_EQ(t.doc.GetBackgroundColor().all, 0xFF336699u) << "the document keeps its alpha";
}

TEST_F(DocPiFixture, AMissingClassWarnsOncePerNameUntilAnotherOrAnEmptyName)
{
    DocPiRecordingDialogs dialogs;
    CString location;
    // Starts as true, so finding false after the call shows that it was written.
    bool compiled = true;
    // The numbers are running totals of warnings. Only the last name is remembered, so Foo warns
    // again after Bar. The empty name adds no warning but clears the memory, which is why the
    // final Foo brings the fourth.
    const std::vector<std::pair<const char16_t*, size_t>> steps = {
        {u"Foo", 1}, {u"Foo", 1}, {u"Bar", 2}, {u"Foo", 3}, {u"", 3}, {u"Foo", 4},
    };
    for (const auto& [name, warnings] : steps) {
        SCOPED_TRACE(CString(name).ToUtf8());
        CString className(name);
        const bool result = model.FindClassDefinition(className, location, compiled);
        EXPECT_EQ(result, className.IsEmpty()) << "not found: false, empty: true";
        EXPECT_FALSE(compiled);
        EXPECT_EQ(dialogs.titles.size(), warnings);
    }
    EXPECT_EQ(dialogs.titles.back(), "ActionScript Class Warning");
    EXPECT_EQ(dialogs.styles.back(), 1048u);
}

TEST_F(DocPiFixture, LoweringTheVersionAsksOnlyWhen3DMotionWouldGoAndThenFlattensIt)
{
    DocPiRecordingDialogs dialogs;
    // Builds a tween with 3D motion: a layer with a symbol on its first key frame, a motion object
    // made from it, then its conversion from 2D to 3D. The check below stops the test early if
    // that did not work, since the rest would prove nothing.
    t.doc.SetASVersionCache(3);
    CPicLayer* row = t.AddLayer({10});
    row->SetAnimationType(1);
    CPicFrame* key = row->FindFrame(0);
    auto* clip = new CPicSymbol(false);
    key->AddChild(clip);
    clip->SetBehavior(2);
    int last = 0;
    CFrameSelection span;
    ASSERT_TRUE(key->CreateNewMotionObject(nullptr, last, span));
    key->ConvertMotionObject2Dto3D(false);
    ASSERT_TRUE(key->Has3DMotionProperties());
    DocPiTestView view;
    // The view needs the scene as its page, because CheckChangeASVersion is given nothing but the
    // view to find the tweens by.
    view.SetPage(&t.scene);

    // Version 3 lowers nothing, and without a view there are no tweens to look at. Both are
    // allowed without asking.
    EXPECT_TRUE(CheckChangeASVersion(&view, 3));
    EXPECT_TRUE(CheckChangeASVersion(nullptr, 1));
    EXPECT_TRUE(dialogs.titles.empty());

    dialogs.answer = 2;
    // Cancelling returns false, and the tween must still have its 3D motion. The flattening may
    // therefore start only after the answer.
    EXPECT_FALSE(CheckChangeASVersion(&view, 2));
    EXPECT_TRUE(key->Has3DMotionProperties()) << "cancelled: the tween keeps its 3D";
    dialogs.answer = 1;
    EXPECT_TRUE(CheckChangeASVersion(&view, 1));
    EXPECT_FALSE(key->Has3DMotionProperties());
    EXPECT_EQ(dialogs.titles, (std::vector<std::string>{"Warning", "Warning"}));

    EXPECT_TRUE(CheckChangeASVersion(&view, 1));
    EXPECT_EQ(dialogs.titles.size(), 2u) << "no 3D motion left: nothing asked";
}

// ---------------------------------------------------------------------------
// The properties and header sections, their controls made by hand.

struct DocPiSectionFixture : DocPiFixture {
    // Stands in for the panel's own building of the section. The controls are assigned before
    // CreateController and ConnectControls, because connecting needs them in place, and the model
    // is given last.
    DocPiSectionFixture()
    {
        section = PISection::Make<PIDocumentPropertiesSection>();
        section->colorSwatch = std::make_shared<KestoColorSwatchButton>();
        section->settingsButton = std::make_shared<UI_PictureButton_Kesto>();
        section->sizeText = std::make_shared<nubraui::controls::UI_StaticText>();
        section->frameRateField = std::make_shared<UI_HotTextNumber_Kesto>();
        section->widthField = std::make_shared<UI_HotTextNumber_Kesto>();
        section->heightField = std::make_shared<UI_HotTextNumber_Kesto>();
        section->CreateController();
        section->ConnectControls();
        section->GetController()->SetModel(&model);
    }
    // The model reads the document first, then the controller shows what the model holds. The
    // other way round the controls would show the values from before.
    void Refresh()
    {
        model.UpdateModel();
        section->GetController()->UpdateInspector();
    }
    // One flag per control, six in this order. The tests compare the whole list, so a control
    // added here also changes the expected size of six.
    std::vector<bool> Enabled() const
    {
        return {section->colorSwatch->IsEnabled(),    section->settingsButton->IsEnabled(),
                section->sizeText->IsEnabled(),       section->frameRateField->IsEnabled(),
                section->widthField->IsEnabled(),     section->heightField->IsEnabled()};
    }
    uint32_t SwatchRgb() const { return section->colorSwatch->GetColorDef().GetRGB().all & 0xFFFFFF; }

    // Not selected by the fixture. A test puts it into the manager's selection when it wants the
    // controls on.
    DocPiTestView view;
    std::shared_ptr<PIDocumentPropertiesSection> section;
};

TEST_F(DocPiSectionFixture, WithoutADocumentOrAViewTheControlsAreOffAndTheSizeUnknown)
{
    manager.GetSelection().document = nullptr;
    Refresh();
    EXPECT_EQ(Enabled(), std::vector<bool>(6, false));
    EXPECT_EQ(section->sizeText->GetText(), u"--");
    EXPECT_TRUE(section->frameRateField->IsValueUnknown());
    // With no document the swatch reads this near-black and not plain black.
    EXPECT_EQ(SwatchRgb(), 0x010101u);

    manager.GetSelection().document = &t.doc;
    Refresh();
    EXPECT_EQ(Enabled(), std::vector<bool>(6, false)) << "a document without a view";
    EXPECT_EQ(section->sizeText->GetText(), u"--");
    // A document without a view still shows its rate and colour. Only the size stays unknown, and
    // the controls stay off.
    EXPECT_FALSE(section->frameRateField->IsValueUnknown());
    EXPECT_EQ(section->frameRateField->GetNumber(), 24);
    EXPECT_EQ(SwatchRgb(), 0xFFFFFFu);

    manager.GetSelection().view = &view;
    Refresh();
    EXPECT_EQ(Enabled(), std::vector<bool>(6, true));
    EXPECT_EQ(section->sizeText->GetText(), u"px");
}

TEST_F(DocPiSectionFixture, TheSizeShowsInTheRulerUnitWithItsLimitsAndDecimals)
{
    manager.GetSelection().view = &view;
    // The limits are written as float values because the comparison is exact: 0.04f widened to
    // double is not the same number as 0.04.
    struct Case {
        int unit;
        const char16_t* unitText;
        const char16_t* width;
        const char16_t* height;
        double smallest, largest;
        int decimals;
    };
    // The stage stays at 11000 by 8000 twips while the unit changes: 11000 / 570 is 19.30 cm,
    // 11000 / 57 is 192.98 mm and 11000 / 1440 is 7.64 inches. Pixels and points show no decimals.
    // The largest inch value is 163840 / 1440.
    const Case cases[] = {
        {5, u"px", u"550", u"400", 1, 8192, 0},
        {2, u"pts", u"550", u"400", 1, 8192, 0},
        {3, u"cm", u"19.30", u"14.04", 0.04f, 288.99554f, 2},
        {4, u"mm", u"192.98", u"140.35", 0.4f, 2889.9556f, 2},
        {1, u"in", u"7.64", u"5.56", 0.01f, 113.77778f, 2},
        {0, u"in", u"7.64", u"5.56", 0.01f, 113.77778f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        t.doc.SetUnitType(c.unit);
        Refresh();
        EXPECT_EQ(section->sizeText->GetText(), c.unitText);
        EXPECT_EQ(section->widthField->GetDisplayText(), c.width);
        EXPECT_EQ(section->heightField->GetDisplayText(), c.height);
        EXPECT_EQ(section->widthField->GetMinimum(), c.smallest);
        EXPECT_EQ(section->heightField->GetMaximum(), c.largest);
        EXPECT_EQ(section->heightField->GetDecimalPlaces(), c.decimals);
    }
    // At most two decimals, without trailing zeros: 10.5 does not become 10.50, and ten and a
    // third is cut to 10.33.
    const std::vector<std::pair<double, const char16_t*>> numbers = {
        {10, u"10"}, {10.5, u"10.5"}, {10.25, u"10.25"}, {10.0 + 1.0 / 3, u"10.33"}, {0, u"0"}};
    for (const auto& [value, text] : numbers)
        EXPECT_EQ(StageSizeNumberText(value), text) << value;
}

TEST_F(DocPiSectionFixture, ARateChangedElsewhereAndATypedRateRefreshTheField)
{
    manager.GetSelection().view = &view;
    Refresh();
    EXPECT_EQ(section->frameRateField->GetNumber(), 24);
    // No Refresh follows, so the field can only learn of the new rate by listening to the
    // document.
    t.doc.SetFrameRate(1964113);
    EXPECT_EQ(section->frameRateField->GetNumber(), 29.97) << "heard through the rate message";

    // Typed and committed: one step; a refused rate goes back to the stored one.
    section->frameRateField->StartTyping(u"30");
    section->frameRateField->CommitTyping();
    EXPECT_EQ(t.doc.GetFrameRate(), 30 << 16);
    EXPECT_EQ(UndoTypes(), std::vector<int>{274});
    // The model refuses 0, so the field must drop the typed text and show 30 again. Otherwise it
    // would display a rate the document does not have.
    section->frameRateField->StartTyping(u"0");
    section->frameRateField->CommitTyping();
    EXPECT_EQ(t.doc.GetFrameRate(), 30 << 16);
    EXPECT_EQ(section->frameRateField->GetNumber(), 30);
    EXPECT_EQ(UndoTypes().size(), 1u);

    // A typed width sends the height along.
    section->widthField->StartTyping(u"640");
    section->widthField->CommitTyping();
    SRECT bounds;
    t.doc.GetPaperBounds(&bounds);
    EXPECT_EQ(bounds.xmax - bounds.xmin, 640 * 20);
    EXPECT_EQ(bounds.ymax - bounds.ymin, 8000);
    EXPECT_EQ(UndoTypes().size(), 2u);
}

TEST_F(DocPiFixture, TheHeaderShowsTheTitleOfAShownDocumentAndFollowsIt)
{
    DocPiTestView view;
    auto header = PISection::Make<PIDocumentHeaderSection>();
    header->titleText = std::make_shared<nubraui::controls::UI_StaticText>();
    header->CreateController();
    auto* controller = static_cast<PIDocumentHeaderController*>(header->GetController());
    controller->SetModel(&model);
    t.doc.SetTitle(CString(u"Movie.xks"));

    controller->UpdateInspector();
    EXPECT_EQ(header->titleText->GetText(), u"") << "no view: no title";
    // While no title is shown the controller follows no document, so it holds no pointer to one
    // that may go away.
    EXPECT_EQ(controller->GetTrackedDocument(), nullptr);

    manager.GetSelection().view = &view;
    controller->UpdateInspector();
    EXPECT_EQ(header->titleText->GetText(), u"Movie.xks");
    EXPECT_EQ(model.documentTitle.Str(), u"Movie.xks");
    EXPECT_EQ(controller->GetTrackedDocument(), &t.doc);

    t.doc.SetTitle(CString(u"Other.xks"));
    // The message is sent by hand. The header takes up the new title from it, without another
    // UpdateInspector.
    t.doc.GetTitleChangedBroadcaster().BroadcastMessage(DocumentTitleChangedMessage{});
    EXPECT_EQ(header->titleText->GetText(), u"Other.xks");

    EXPECT_TRUE(header->IsHeader());
    EXPECT_TRUE(header->SectionSupportsSelectionType(0));
    EXPECT_TRUE(header->SectionSupportsSelectionType(5));
    EXPECT_FALSE(header->SectionSupportsSelectionType(4));
    PINoneHeaderSection none;
    // Tries a wide range of types, since this header must never claim a selection, whatever the
    // number.
    for (int type = 0; type < 64; ++type)
        EXPECT_FALSE(none.SectionSupportsSelectionType(type)) << type;
}

} // namespace

namespace {

// Document Settings: the model reads the document and classifies its size,
// OK applies everything as one "Modify KSA Document" step that one Undo
// takes back, sizes outside 20 to 163840 twips are refused with nothing
// changed, and the dialog shows and takes the values in the document's unit.
class DocSetupMessages : public kestoprocore::alerts::AlertHandler {
public:
    // Works like the dialog recorder above, for plain alerts: installed as the master handler
    // while it lives, with the previous one restored afterwards.
    DocSetupMessages() { m_previous = kestoprocore::alerts::InstallMasterAlertHandler(this); }
    ~DocSetupMessages() override { kestoprocore::alerts::InstallMasterAlertHandler(m_previous); }
    // Keeps the text and answers 1 at once, so nothing waits for a user.
    int ShowAlert(const std::u16string& text, const std::u16string&, unsigned) override
    {
        texts.push_back(CString(text).ToUtf8());
        return 1;
    }
    std::vector<std::string> texts;

private:
    kestoprocore::alerts::AlertHandler* m_previous = nullptr;
};

// A green rectangle at (x, y, w, h) pixels on the scene.
void AddBox(TimelineDocument& t, int x, int y, int w, int h)
{
    CPicLayer* layer = t.AddLayer({1});
    auto* rect = new CPicRect;
    rect->SetObjectBits(CPicShape::kRectangleObject);
    // Pixels times 20, in the order xmin, xmax, ymin, ymax. A box at x 40 with width 300 runs from
    // 800 to 6800 twips.
    rect->keyline = SRECT{x * 20, (x + w) * 20, y * 20, (y + h) * 20};
    SHAPE_FILL fill{};
    fill.color.all = 0xFF00C000u;
    rect->SetPrimitiveFill(fill);
    // The box gets an empty outline, so a stroke's thickness does not widen its bounds. The
    // contents' width then comes out as exactly 6000 for 300 pixels.
    SHAPE_LINE none;
    ShapeEmptyLine(&none);
    rect->SetPrimitiveLine(none);
    rect->UpdatePrimitiveShape();
    layer->FindFrame(0)->AddChild(rect, CPicObj::kLast);
}

// Measures the content afresh at each call, so the tests can see it move with the apply, the undo
// and the redo.
SRECT ContentBounds(TimelineDocument& t)
{
    CPicBounds bounds;
    t.content->GetBounds(&bounds, true, false);
    return bounds.m_rect;
}

TEST_F(DocPiFixture, DocumentSettingsReadTheSizeAndClassifyIt)
{
    DocPiTestView view;
    view.SetPage(&t.scene);
    t.doc.SetUnitType(5);
    {
        // The default size of the document's type, no content.
        tarvel::model::DocumentSetupModel m(&view);
        EXPECT_EQ(m.stageWidth, 11000);
        EXPECT_EQ(m.stageHeight, 8000);
        // The size is classified as 1 when it equals the default size, 2 when it equals the
        // contents' size, and 0 when it fits neither.
        EXPECT_EQ(m.matchMode, 1);
        EXPECT_EQ(m.contentsWidth, 0);
        EXPECT_EQ(m.unitLabel.ToUtf8(), "px");
        EXPECT_EQ(m.twipsPerUnit, 20);
        EXPECT_EQ(m.frameRate, 24);
        EXPECT_EQ(m.anchor, -1);
        EXPECT_FALSE(m.scaleContent);
        EXPECT_TRUE(m.widthEnabled && m.heightEnabled);
    }
    // A stage exactly as large as its content, which starts at (40, 60) px.
    AddBox(t, 40, 60, 300, 200);
    // 6000 by 4000 twips is 300 by 200 pixels, the size of the box. The stage begins at 0 and the
    // content at (800, 1200), so only the sizes have to agree for mode 2.
    t.doc.SetPaperBounds(SRECT{0, 6000, 0, 4000});
    tarvel::model::DocumentSetupModel m(&view);
    EXPECT_EQ(m.matchMode, 2);
    EXPECT_EQ(m.contentsLeft, 800);
    EXPECT_EQ(m.contentsTop, 1200);
    EXPECT_EQ(m.contentsWidth, 6000);
    // A switch to inches keeps the twips and classifies again.
    m.stageWidth = 11001;
    m.SetUnitType(0);
    EXPECT_EQ(m.matchMode, 0);
    EXPECT_EQ(m.twipsPerUnit, 1440);
    EXPECT_EQ(m.stageWidth, 11001);
    // OK in match mode 2 moves the content's corner to the stage's.
    m.stageWidth = 6000;
    // Set by hand, because the last classification left 0 here and assigning the width does not
    // renew it.
    m.matchMode = 2;
    ASSERT_TRUE(m.ValidateAndApply());
    EXPECT_EQ(ContentBounds(t).xmin, 0);
    EXPECT_EQ(ContentBounds(t).ymin, 0);
    // The ruler unit belongs to the same step as the move, so a single undo has to bring both
    // back.
    EXPECT_EQ(t.doc.GetRulerUnits(), 0);
    EXPECT_EQ(UndoTypes(), std::vector<int>{274});
    t.doc.Undo();
    EXPECT_EQ(ContentBounds(t).xmin, 800) << "one Undo takes the move back";
    EXPECT_EQ(t.doc.GetRulerUnits(), 5) << "and the unit";
    t.doc.Redo();
    EXPECT_EQ(t.doc.GetRulerUnits(), 0);
    EXPECT_EQ(ContentBounds(t).xmin, 0);
}

// A frame rate stored beyond the dialog's 0.01 to 120 (a user's
// Document.xml, a downloaded one, a document) comes into that range as
// Document Settings reads it, and applies as the nearest rate it allows.
TEST_F(DocPiFixture, DocumentSettingsBringAStoredRateBeyondItsRangeIntoIt)
{
    DocPiTestView view;
    view.SetPage(&t.scene);
    const struct {
        // The stored rate is fixed point, the shown one is frames per second. The lowest rate,
        // 0.01 × 65536, is 655.36 and is stored as 655. Zero and the negative rate come up to it,
        // and 30 shows that a rate within the range is left alone.
        int32_t stored;
        double shown;
        int32_t applied;
    } cases[] = {{0x7FFFFFFF, 120, 120 << 16}, {200 << 16, 120, 120 << 16}, {0, 0.01, 655}, {-(5 << 16), 0.01, 655},
                 {30 << 16, 30, 30 << 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        t.doc.SetFrameRate(c.stored);
        // Made after the rate is stored, since the model reads the document when it is
        // constructed.
        tarvel::model::DocumentSetupModel m(&view);
        EXPECT_EQ(m.frameRate, c.shown);
        ASSERT_TRUE(m.ValidateAndApply());
        EXPECT_EQ(t.doc.GetFrameRate(), c.applied);
    }
}

// An error during the apply takes every change back, is reported once, and
// leaves the modified flag as it was; OK then keeps the dialog open.
TEST_F(DocPiFixture, AnErrorDuringDocumentSettingsTakesTheStepBackAndKeepsTheFlag)
{
    DocPiTestView view;
    view.SetPage(&t.scene);
    DocSetupMessages messages;
    // The probe is static and would outlive this test. Clearing it in a destructor also covers the
    // early return of a failed ASSERT.
    struct ProbeReset {
        ~ProbeReset() { tarvel::model::DocumentSetupModel::SetApplyProbe({}); }
    } reset;
    // Runs with both states of the flag, because a rollback that simply cleared it or set it would
    // pass one of them.
    for (const bool modified : {false, true}) {
        SCOPED_TRACE(modified ? "modified before" : "clean before");
        t.doc.SetModifiedFlag(modified, true);
        messages.texts.clear();
        // Thrown as a pointer, in the manner of MFC exceptions, so a handler that catches by value
        // or reference would not see it.
        tarvel::model::DocumentSetupModel::SetApplyProbe([] { throw new CNotSupportedException; });
        tarvel::model::DocumentSetupModel m(&view);
        // Size, colour and rate all differ from the document, so a rollback that forgets one of
        // them shows up below.
        m.stageWidth = 12800;
        m.backgroundColor = Rgb(0x336699);
        m.frameRate = 12;
        EXPECT_FALSE(m.ValidateAndApply());
        EXPECT_EQ(messages.texts.size(), 1u) << "reported once";
        EXPECT_TRUE(UndoTypes().empty()) << "no step is kept";
        SRECT bounds;
        t.doc.GetPaperBounds(&bounds);
        EXPECT_EQ(bounds.xmax - bounds.xmin, 11000);
        EXPECT_EQ(t.doc.GetBackgroundColor().all & 0xFFFFFF, 0xFFFFFFu);
        EXPECT_EQ(t.doc.GetFrameRate(), 24 << 16);
        EXPECT_EQ(t.doc.IsModified(), modified);
    }
    // With the probe emptied, the same kind of change goes through. This shows that the failure
    // above came from the error and not from the values.
    tarvel::model::DocumentSetupModel::SetApplyProbe({});
    tarvel::model::DocumentSetupModel m(&view);
    m.frameRate = 12;
    EXPECT_TRUE(m.ValidateAndApply()) << "without the error the same apply is kept";
    EXPECT_EQ(UndoTypes(), std::vector<int>{274});
}

TEST_F(DocPiFixture, DocumentSettingsApplyAsOneStepOrRefuseTheSize)
{
    DocPiTestView view;
    view.SetPage(&t.scene);
    t.doc.SetUnitType(5);
    DocSetupMessages messages;
    // One twip beyond each end of the allowed 20 to 163840.
    for (const int32_t side : {19, 163841}) {
        tarvel::model::DocumentSetupModel m(&view);
        m.stageHeight = side;
        EXPECT_FALSE(m.ValidateAndApply());
        // Stops here if no message came, because the next line reads the first one.
        ASSERT_EQ(messages.texts.size(), 1u);
        // The limits are given in the document's unit: 20 / 20 is 1 pixel and 163840 / 20 is 8192.
        EXPECT_EQ(messages.texts[0], "Please enter a number between 1 and 8192 px.");
        EXPECT_TRUE(UndoTypes().empty());
        EXPECT_FALSE(m.SaveDefaultSettings()) << "Make Default checks as OK does";
        EXPECT_EQ(messages.texts.size(), 2u);
        messages.texts.clear();
    }
    tarvel::model::DocumentSetupModel m(&view);
    // 640 by 480 pixels. Together with the rate and the colour this makes four changes that have
    // to land in a single step.
    m.stageWidth = 12800;
    m.stageHeight = 9600;
    m.frameRate = 29.97;
    m.backgroundColor = Rgb(0x336699);
    ASSERT_TRUE(m.ValidateAndApply());
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ(UndoTypes(), std::vector<int>{274});
    SRECT bounds;
    t.doc.GetPaperBounds(&bounds);
    EXPECT_EQ(bounds.xmax - bounds.xmin, 12800);
    EXPECT_EQ(bounds.ymax - bounds.ymin, 9600);
    EXPECT_EQ(t.doc.GetFrameRate(), 1964113) << "29.97 through single precision";
    EXPECT_EQ(t.doc.GetBackgroundColor().all & 0xFFFFFF, 0x336699u);
    EXPECT_TRUE(t.doc.IsModified());
    // One undo has to restore size, rate and colour together.
    t.doc.Undo();
    t.doc.GetPaperBounds(&bounds);
    EXPECT_EQ(bounds.xmax, 11000);
    EXPECT_EQ(t.doc.GetFrameRate(), 24 << 16);
    EXPECT_EQ(t.doc.GetBackgroundColor().all & 0xFFFFFF, 0xFFFFFFu);
    // The smallest rate.
    tarvel::model::DocumentSetupModel slow(&view);
    // 0.01 is the lower limit itself and must be accepted; it is stored as 655.
    slow.frameRate = 0.01;
    ASSERT_TRUE(slow.ValidateAndApply());
    EXPECT_EQ(t.doc.GetFrameRate(), 655);
}

TEST_F(DocPiFixture, DocumentSettingsMakeDefaultWritesTheDefaultsOfNewDocuments)
{
    DocPiTestView view;
    view.SetPage(&t.scene);
    t.doc.SetUnitType(3);
    tarvel::model::DocumentSetupModel m(&view);
    // 19.4 × 570 twips. The model holds twips whatever the unit, so the default is saved as 11058
    // and not as a number of centimetres.
    m.stageWidth = 11058;   // 19.4 cm
    m.frameRate = 30;
    m.backgroundColor = Rgb(0x102030);
    ASSERT_TRUE(m.SaveDefaultSettings());
    const char16_t* widthKey = nullptr;
    const char16_t* heightKey = nullptr;
    // The preference keys for the size depend on the document's type, so they are looked up here
    // and not spelled out.
    CSketchDoc::GetProfileBoundsEntry(t.doc.GetType(), widthKey, heightKey);
    using kestoprocore::KSPreferences;
    // The defaults are stored in the document's own terms: sides in twips, the rate in fixed point
    // and the colour with its alpha byte.
    EXPECT_EQ(KSPreferences::GetProfileDouble(u"Document", widthKey, 0), 11058);
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Document", u"Units", -1), 3);
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Document", u"Frame Rate", -1), 30 << 16);
    EXPECT_EQ(static_cast<uint32_t>(KSPreferences::GetProfileInt(u"Document", u"Back Color", 0)), 0xFF102030u);
    // The stage now has exactly the size just made the default, so it is classified as 1 again.
    EXPECT_EQ(m.matchMode, 1);
    EXPECT_EQ(m.defaultWidth, 11058) << "the new defaults are read back";
    EXPECT_TRUE(UndoTypes().empty()) << "the document is not changed";
    // The next document starts from them.
    CSketchDoc::GetDefaultProfileBounds(t.doc.GetType(), m.defaultWidth, m.defaultHeight);
    KSPreferences::WriteProfileDouble(u"Document", widthKey, m.defaultWidth);
    // The preferences are shared by the whole process, so unit, rate and colour are written back
    // for the tests that follow.
    KSPreferences::WriteProfileInt(u"Document", u"Units", 5);
    KSPreferences::WriteProfileInt(u"Document", u"Frame Rate", 24 << 16);
    KSPreferences::WriteProfileInt(u"Document", u"Back Color", static_cast<int>(0xFFFFFFFFu));
}

TEST_F(DocPiFixture, TheDocumentSettingsDialogShowsAndTakesTheUnitsValues)
{
    // The dialog is built from resource files, which it reaches through an application with a
    // resource manager.
    kestopro::App app;
    app.SetResourceManager(std::make_unique<kestopro::ResourceManager>(KESTO_SOURCE_RESOURCES_DIR));
    DocPiTestView view;
    view.SetPage(&t.scene);
    t.doc.SetUnitType(5);
    // Cancel comes first and must leave the document untouched, so the OK round starts from the
    // same 550 pixels and rate of 24.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        t.doc.SetModifiedFlag(false, true);
        int runs = 0;
        // Runs in place of the modal loop and plays the user. It has to end by requesting OK or
        // Cancel, which gives the dialog its response.
        nubraui::controls::UI_Dialog::SetScriptedModalDriver([&](nubraui::controls::UI_Dialog& window) {
            ++runs;
            using namespace nubraui::controls;
            auto* width = dynamic_cast<UI_HotTextNumber*>(FindViewByID(window, "UI_EDIT_WIDTH"));
            auto* unit = dynamic_cast<UI_StaticText*>(FindViewByID(window, "UI_UNIT"));
            auto* units = dynamic_cast<UI_Popup*>(FindViewByID(window, "UI_POP_UNITS"));
            auto* scale = dynamic_cast<UI_Checkbox*>(FindViewByID(window, "UI_CB_SCALECONTENT"));
            auto* layers = dynamic_cast<UI_Checkbox*>(FindViewByID(window, "UI_CB_LAYER"));
            auto* anchors = dynamic_cast<tarvel::AnchorModeButtonGroup*>(FindViewByID(window, "UI_LINEBORDER_PICBTN_ANCHOR"));
            auto* rate = dynamic_cast<UI_HotTextNumber*>(FindViewByID(window, "UI_EDIT_FRAMERATE"));
            // A failed ASSERT leaves this function only, not the test around it.
            ASSERT_TRUE(width && unit && units && scale && layers && anchors && rate);
            EXPECT_FALSE(window.GetTextEditReturnClosesDialog()) << "Return in a field only commits it";
            EXPECT_EQ(width->GetDisplayText(), u"550.00");
            EXPECT_EQ(unit->GetText(), u"px");
            EXPECT_FALSE(scale->IsEnabled());
            // Inches: the same twips shown in the new unit.
            units->UI_UserChangedValue(0);
            EXPECT_EQ(width->GetDisplayText(), u"7.64");
            EXPECT_EQ(unit->GetText(), u"\"");
            // Looks the same as the text already shown, but is converted anew: 7.64 × 1440 gives
            // 11001 and no longer 11000. That makes it a changed size, so scaling becomes
            // available.
            width->UI_UserCommittedText(u"7.64");
            EXPECT_TRUE(scale->IsEnabled()) << "a typed size offers scaling";
            EXPECT_EQ(scale->GetValue(), 0);
            EXPECT_FALSE(anchors->IsEnabled());
            // The layer and anchor choices matter only when content is scaled, so they stay off
            // until this box is ticked.
            scale->Toggle();
            EXPECT_TRUE(layers->IsEnabled() && anchors->IsEnabled());
            // The middle anchor, clicked twice, leaves none.
            anchors->GetButtons()[4]->UI_UserChangedValue(1);
            EXPECT_EQ(anchors->mSelectedPos, 4);
            anchors->GetButtons()[4]->UI_UserChangedValue(1);
            EXPECT_EQ(anchors->mSelectedPos, -1);
            anchors->GetButtons()[0]->UI_UserChangedValue(1);
            rate->UI_UserCommittedText(u"30");
            if (ok)
                window.RequestDefault();
            else
                window.RequestCancel();
        });
        const int response = tarvel::dialogs::DoDocumentSetupIlskDialog(&view);
        // The driver is static and refers to this loop's local variables, so it has to be removed
        // before they go out of scope.
        nubraui::controls::UI_Dialog::SetScriptedModalDriver(nullptr);
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(response, ok ? 1 : 2);
        SRECT bounds;
        t.doc.GetPaperBounds(&bounds);
        EXPECT_EQ(bounds.xmax - bounds.xmin, ok ? 11001 : 11000) << "7.64 inches is 11001.6 twips, truncated";
        EXPECT_EQ(t.doc.GetRulerUnits(), ok ? 0 : 5);
        EXPECT_EQ(t.doc.GetFrameRate(), (ok ? 30 : 24) << 16);
        // Unit, size and rate were all changed in the dialog, yet OK leaves one step and Cancel
        // none.
        EXPECT_EQ(UndoTypes().size(), ok ? 1u : 0u);
        EXPECT_EQ(t.doc.IsModified(), ok) << "reading the content's bounds changes nothing";
    }
}

} // namespace

namespace {

// The stage's VCR steps suspend the inspector's updates through the hook
// the manager installs, and release it to resume them.
TEST(PIManagerVCRSteps, TheStageHoldsTheManagerWhileItsUpdatesAreSuspended)
{
    auto manager = std::make_shared<tarvel::PIManager>(nullptr);
    // Creating the manager fills this static hook. The stage calls it without having to know the
    // manager's type.
    ASSERT_TRUE(CSketchView::s_suspendInspectorUpdates);
    std::weak_ptr<tarvel::PIManager> watch = manager;
    // One pointer does two jobs: while it is held, updates are suspended and the manager is kept
    // alive. Its type is void because the holder only ever lets it go.
    std::shared_ptr<void> hold = CSketchView::s_suspendInspectorUpdates();
    EXPECT_TRUE(manager->UpdatesSuspended());
    // Held: the manager outlives its owner until the step ends.
    manager.reset();
    EXPECT_FALSE(watch.expired());
    // The last reference goes here, so ending the step also destroys the manager whose owner has
    // already dropped it.
    hold.reset();
    EXPECT_TRUE(watch.expired());
    // Without a manager there is nothing to suspend.
    EXPECT_EQ(CSketchView::s_suspendInspectorUpdates(), nullptr);
}

} // namespace
