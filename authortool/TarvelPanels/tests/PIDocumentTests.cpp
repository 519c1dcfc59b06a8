// The document's inspector model and its properties and header sections
// without a window: rates and stage sizes as the document stores them,
// one undo step per change, the colour preview step, the class warnings,
// and what the sections show with and without a document and a view.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchView.h"
#include "Dialogs/standin/DocumentDialogs.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/tests/TimelineFixture.h"
#include "TarvelPanels/PIDocumentModel.h"
#include "TarvelPanels/PIDocumentSections.h"
#include "TarvelPanels/TarvelPIManager.h"
#include "Utility/DialogHandler.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"

namespace {

using namespace tarvel;

// Records the warning dialogs and answers them.
class DocPiRecordingDialogs : public kestoprocore::ui::KestoDialogHandler {
public:
    DocPiRecordingDialogs() : m_previous(kestoprocore::ui::InstallMasterKestoDialogHandler(this)) {}
    ~DocPiRecordingDialogs() override { kestoprocore::ui::InstallMasterKestoDialogHandler(m_previous); }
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
    SRECT GetScreenRect() override { return SRECT{0, 800, 0, 600}; }
    CFrameSelectionList frames;
};

struct DocPiInvalidations : orrin::messaging::Listener<const InvalidateViewMessage&> {
    void ListenToMessage(const InvalidateViewMessage&) override { ++count; }
    int count = 0;
};

struct DocPiFixture : ::testing::Test {
    DocPiFixture()
    {
        t.doc.SetCurrentPage(&t.scene);
        t.doc.SetFrameRate(24 << 16);
        t.doc.SetPaperBounds(SRECT{0, 11000, 0, 8000});
        SRGB white;
        white.all = 0xFFFFFFFF;
        t.doc.SetBackgroundColor(white);
        model.SetManager(&manager);
        manager.GetSelection().document = &t.doc;
    }

    std::vector<int> UndoTypes() const
    {
        std::vector<int> types;
        for (CUndoTransaction* u = t.doc.GetCurrentUndo(); u; u = u->m_older)
            types.push_back(u->m_descriptor.GetEditType());
        return types;
    }
    SRGB Rgb(uint32_t rgb) const
    {
        SRGB c;
        c.all = 0xFF000000u | rgb;
        return c;
    }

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

    EXPECT_EQ(PIDocumentModel::FrameRateToFixed(29.97), 1964113);
    t.doc.SetFrameRate(1964113);
    model.UpdateModel();
    EXPECT_EQ(model.frameRate, 29.97);

    manager.GetSelection().document = nullptr;
    model.documentTitle = CString(u"old");
    model.UpdateModel();
    EXPECT_EQ(model.frameRate, 12);
    EXPECT_TRUE(model.documentTitle.IsEmpty());
    EXPECT_FALSE(model.OnFrameRateChanged(30));
}

TEST_F(DocPiFixture, ARateChangeIsOneStepAndTheSameOrAnUnplayableRateNone)
{
    EXPECT_TRUE(model.OnFrameRateChanged(24));
    EXPECT_TRUE(UndoTypes().empty()) << "the same rate";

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
    const Case cases[] = {
        {0.4, 5, true, 0},       {1, 5, true, 20},         {1.01, 5, true, 40},     {550.2, 5, true, 11020},
        {0.5, 2, true, 0},       {10.5, 3, true, 5985},    {1, 4, true, 57},        {2.5, 0, true, 3600},
        {8192, 5, true, 163840}, {8193, 5, false, 0},      {114, 1, false, 0},      {-5, 5, false, 0},
        {std::nan(""), 5, false, 0}, {std::numeric_limits<double>::infinity(), 3, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " in unit " << c.unit);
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
    EXPECT_TRUE(model.OnStageSizeChanged(550.2, 0.4));
    SRECT bounds;
    t.doc.GetPaperBounds(&bounds);
    EXPECT_EQ(bounds.xmax - bounds.xmin, 11020);
    EXPECT_EQ(bounds.ymax - bounds.ymin, 20);
    EXPECT_EQ(UndoTypes(), std::vector<int>{274});

    EXPECT_FALSE(model.OnStageSizeChanged(std::nan(""), 100));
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

    model.OnBackgroundColorChange(Rgb(0xFF0000), true);
    EXPECT_EQ(UndoTypes(), std::vector<int>{169});
    model.OnBackgroundColorChange(Rgb(0x00FF00), true);
    model.OnBackgroundColorChange(Rgb(0x0000FF), true);
    EXPECT_EQ(t.doc.GetBackgroundColor().all & 0xFFFFFF, 0x0000FFu);
    // The final colour is the first live one: still the one step, finished.
    model.OnBackgroundColorChange(Rgb(0xFF0000), false);
    EXPECT_EQ(UndoTypes(), std::vector<int>{274});
    EXPECT_EQ(t.doc.GetBackgroundColor().all & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(invalidations.count, 4);

    t.doc.Undo();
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
    bool compiled = true;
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
    view.SetPage(&t.scene);

    EXPECT_TRUE(CheckChangeASVersion(&view, 3));
    EXPECT_TRUE(CheckChangeASVersion(nullptr, 1));
    EXPECT_TRUE(dialogs.titles.empty());

    dialogs.answer = 2;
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
    void Refresh()
    {
        model.UpdateModel();
        section->GetController()->UpdateInspector();
    }
    std::vector<bool> Enabled() const
    {
        return {section->colorSwatch->IsEnabled(),    section->settingsButton->IsEnabled(),
                section->sizeText->IsEnabled(),       section->frameRateField->IsEnabled(),
                section->widthField->IsEnabled(),     section->heightField->IsEnabled()};
    }
    uint32_t SwatchRgb() const { return section->colorSwatch->GetColorDef().GetRGB().all & 0xFFFFFF; }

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
    EXPECT_EQ(SwatchRgb(), 0x010101u);

    manager.GetSelection().document = &t.doc;
    Refresh();
    EXPECT_EQ(Enabled(), std::vector<bool>(6, false)) << "a document without a view";
    EXPECT_EQ(section->sizeText->GetText(), u"--");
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
    struct Case {
        int unit;
        const char16_t* unitText;
        const char16_t* width;
        const char16_t* height;
        double smallest, largest;
        int decimals;
    };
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
    t.doc.SetFrameRate(1964113);
    EXPECT_EQ(section->frameRateField->GetNumber(), 29.97) << "heard through the rate message";

    // Typed and committed: one step; a refused rate goes back to the stored one.
    section->frameRateField->StartTyping(u"30");
    section->frameRateField->CommitTyping();
    EXPECT_EQ(t.doc.GetFrameRate(), 30 << 16);
    EXPECT_EQ(UndoTypes(), std::vector<int>{274});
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
    EXPECT_EQ(controller->GetTrackedDocument(), nullptr);

    manager.GetSelection().view = &view;
    controller->UpdateInspector();
    EXPECT_EQ(header->titleText->GetText(), u"Movie.xks");
    EXPECT_EQ(model.documentTitle.Str(), u"Movie.xks");
    EXPECT_EQ(controller->GetTrackedDocument(), &t.doc);

    t.doc.SetTitle(CString(u"Other.xks"));
    t.doc.GetTitleChangedBroadcaster().BroadcastMessage(DocumentTitleChangedMessage{});
    EXPECT_EQ(header->titleText->GetText(), u"Other.xks");

    EXPECT_TRUE(header->IsHeader());
    EXPECT_TRUE(header->SectionSupportsSelectionType(0));
    EXPECT_TRUE(header->SectionSupportsSelectionType(5));
    EXPECT_FALSE(header->SectionSupportsSelectionType(4));
    PINoneHeaderSection none;
    for (int type = 0; type < 64; ++type)
        EXPECT_FALSE(none.SectionSupportsSelectionType(type)) << type;
}

} // namespace

namespace {

// The Document Settings form's model: every value checked first, then all
// applied as one step.
TEST_F(DocPiFixture, TheDocumentSettingsFormAppliesEverythingAsOneStepOrNothing)
{
    DocPiTestView view;
    t.doc.SetUnitType(5);
    tarvel::model::DocumentSetupModel form(&t.doc, &view);
    EXPECT_EQ(form.m_widthText.Str(), u"550");
    EXPECT_EQ(form.m_heightText.Str(), u"400");
    EXPECT_EQ(form.m_rateText.Str(), u"24");
    EXPECT_EQ(form.m_colorText.Str(), u"#FFFFFF");
    EXPECT_EQ(form.m_unitText.Str(), u"px");

    struct Case {
        const char16_t *width, *height, *rate, *colour;
    };
    const Case refused[] = {
        {u"abc", u"400", u"24", u"#FFFFFF"},   {u"550", u"", u"24", u"#FFFFFF"},
        {u"9000", u"400", u"24", u"#FFFFFF"},  {u"550", u"-1", u"24", u"#FFFFFF"},
        {u"nan", u"400", u"24", u"#FFFFFF"},   {u"550", u"400", u"0", u"#FFFFFF"},
        {u"550", u"400", u"121", u"#FFFFFF"},  {u"550", u"400", u"24", u"#FFFFF"},
        {u"550", u"400", u"24", u"#GG0000"},   {u"1e400", u"400", u"24", u"#FFFFFF"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(testing::Message() << CString(c.width).ToUtf8() << " " << CString(c.height).ToUtf8() << " "
                                        << CString(c.rate).ToUtf8() << " " << CString(c.colour).ToUtf8());
        form.m_widthText = CString(c.width);
        form.m_heightText = CString(c.height);
        form.m_rateText = CString(c.rate);
        form.m_colorText = CString(c.colour);
        EXPECT_FALSE(form.ValidateAndApply());
        EXPECT_TRUE(UndoTypes().empty());
    }

    form.m_widthText = CString(u" 640 ");
    form.m_heightText = CString(u"480");
    form.m_rateText = CString(u"29.97");
    form.m_colorText = CString(u"#336699");
    EXPECT_TRUE(form.ValidateAndApply());
    EXPECT_EQ(UndoTypes(), std::vector<int>{274});
    SRECT bounds;
    t.doc.GetPaperBounds(&bounds);
    EXPECT_EQ(bounds.xmax - bounds.xmin, 12800);
    EXPECT_EQ(bounds.ymax - bounds.ymin, 9600);
    EXPECT_EQ(t.doc.GetFrameRate(), 1964113);
    EXPECT_EQ(t.doc.GetBackgroundColor().all & 0xFFFFFF, 0x336699u);

    t.doc.Undo();
    t.doc.GetPaperBounds(&bounds);
    EXPECT_EQ(bounds.xmax, 11000);
    EXPECT_EQ(t.doc.GetFrameRate(), 24 << 16);
    EXPECT_EQ(t.doc.GetBackgroundColor().all & 0xFFFFFF, 0xFFFFFFu);
}

} // namespace

namespace {

// The stage's VCR steps suspend the inspector's updates through the hook
// the manager installs, and release it to resume them.
TEST(PIManagerVCRSteps, TheStageHoldsTheManagerWhileItsUpdatesAreSuspended)
{
    auto manager = std::make_shared<tarvel::PIManager>(nullptr);
    ASSERT_TRUE(CSketchView::s_suspendInspectorUpdates);
    std::weak_ptr<tarvel::PIManager> watch = manager;
    std::shared_ptr<void> hold = CSketchView::s_suspendInspectorUpdates();
    EXPECT_TRUE(manager->UpdatesSuspended());
    // Held: the manager outlives its owner until the step ends.
    manager.reset();
    EXPECT_FALSE(watch.expired());
    hold.reset();
    EXPECT_TRUE(watch.expired());
    // Without a manager there is nothing to suspend.
    EXPECT_EQ(CSketchView::s_suspendInspectorUpdates(), nullptr);
}

} // namespace
