// The gradient editor on a 200 by 40 bar: stops added where the bar is
// clicked with the colour there, the 15-stop and 2-stop limits, dragging
// along the bar and off it, fixed ratios, the changed callback, and the
// colour manager's hidden editor taking the values.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ColorManagement/manager/ColorManager.h"
#include "SketchView/tests/SketchViewFixture.h"
#include "TarvelPanels/GradientEditor.h"
#include "TarvelPanels/PanelActiveView.h"
#include "nubraui/drawbot/tests/DoubleDensityDrawbot.h"
#include "nubraui/ui/Input.h"
#include "shell/App.h"
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"

namespace {

using nubraui::ui::MouseEvent;
using tarvel::GradientEditor;

SRGB Argb(uint32_t argb)
{
    SRGB c;
    c.all = argb;
    return c;
}

SHAPE_FILL Gradient(std::initializer_list<std::pair<int, uint32_t>> stops)
{
    SHAPE_FILL fill{};
    fill.style = SHAPE_FILL::fillLinearGradient;
    MatrixIdentity(&fill.matrix);
    for (const auto& [ratio, colour] : stops) {
        fill.posArray[fill.gradCount] = static_cast<uint8_t>(ratio);
        fill.colorArray[fill.gradCount] = Argb(colour);
        ++fill.gradCount;
    }
    return fill;
}

class GradientEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        editor = std::make_shared<GradientEditor>();
        editor->SetFrame({0, 0, 200, 40});
        editor->InstallGradientChangedFunction(std::make_shared<std::function<void()>>([this] { ++changes; }));
    }
    void TearDown() override
    {
        if (auto* nodes = nubraui::ui::UI_NodeManager::Get(true))
            nodes->EndInputCapture(true);
    }
    void Load(std::initializer_list<std::pair<int, uint32_t>> stops)
    {
        const SHAPE_FILL fill = Gradient(stops);
        editor->SetGradient(&fill);
    }
    void Press(float x, float y, uint8_t modifiers = 0)
    {
        editor->UI_DoMouseEvent(editor.get(), MouseEvent(MouseEvent::kPress, 1, 1, {x, y}, modifiers));
    }
    void Move(float x, float y)
    {
        nubraui::ui::UI_NodeManager::Get(true)->DispatchMouseEvent(MouseEvent(MouseEvent::kMove, 1, 0, {x, y}, 0));
    }
    void Release(float x, float y)
    {
        nubraui::ui::UI_NodeManager::Get(true)->DispatchMouseEvent(MouseEvent(MouseEvent::kRelease, 1, 1, {x, y}, 0));
    }
    std::string Stops() const
    {
        std::string out;
        for (int i = 0; i < editor->GetStopCount(); ++i) {
            out += (out.empty() ? "" : " ") + std::to_string(editor->GetStopRatio(i));
            if (i == editor->GetActiveIndex())
                out += "*";
        }
        return out;
    }
    // The middle of the marker of a stop at this ratio.
    nubraui::controls::PointF OnMarker(int ratio) const
    {
        const nubraui::controls::RectF r = editor->MarkerRect(ratio);
        return {r.x + r.width / 2, r.y + r.height / 2};
    }

    std::shared_ptr<GradientEditor> editor;
    int changes = 0;
};

TEST_F(GradientEditorTest, AClickOnTheBarAddsAStopOfTheColourThereAndSelectsIt)
{
    Load({{0, 0xFFFF0000}, {255, 0xFF0000FF}});
    EXPECT_EQ(changes, 0) << "loading a gradient calls nothing";
    // Bar left 7.5, width 189: the ratio is trunc(x - 8.5) * 255 / 186.
    struct Case {
        float x;
        int ratio;
    };
    const Case cases[] = {{100, 124}, {9, 0}, {2, 0}, {195, 255}, {260, 255}, {60, 69}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(editor->RatioFromX(c.x), c.ratio);
        const SRGB at = editor->CalcColorFromPt({c.x, 10});
        EXPECT_EQ(at.rgb.red, 255 - c.ratio);
        EXPECT_EQ(at.rgb.green, 0);
        EXPECT_EQ(at.rgb.blue, c.ratio);
        EXPECT_EQ(at.rgb.alpha, 255);
    }
    Press(100, 10);
    Release(100, 10);
    EXPECT_EQ(Stops(), "0 124* 255");
    EXPECT_EQ(editor->GetCurrentBulbColor().all, 0xFF83007Cu);
    EXPECT_GE(changes, 1);
    SHAPE_FILL out{};
    editor->GetGradient(&out);
    ASSERT_EQ(out.gradCount, 3);
    EXPECT_EQ(out.posArray[1], 124);
    EXPECT_EQ(out.colorArray[1].all, 0xFF83007Cu);
    EXPECT_EQ(out.style, SHAPE_FILL::fillLinearGradient);
}

TEST_F(GradientEditorTest, FifteenStopsAtMostAndNeverFewerThanTwo)
{
    Load({{0, 0xFF000000}, {255, 0xFFFFFFFF}});
    for (int i = 0; i < 13; ++i)
        EXPECT_GE(editor->AddControl(10 + i * 15, Argb(0xFF808080)), 0);
    EXPECT_EQ(editor->GetStopCount(), 15);
    EXPECT_EQ(editor->AddControl(5, Argb(0xFF808080)), -1);
    const int before = changes;
    Press(100, 10);
    Release(100, 10);
    EXPECT_EQ(editor->GetStopCount(), 15) << "the sixteenth stop is refused";
    EXPECT_EQ(changes, before);

    Load({{0, 0xFF000000}, {255, 0xFFFFFFFF}});
    EXPECT_FALSE(editor->DeleteControl(0));
    EXPECT_FALSE(editor->DeleteControl(-1));
    // Control-click on a stop of two, and a drag of it off the bar.
    const auto p = OnMarker(255);
    Press(p.x, p.y, nubraui::ui::kModControl);
    Release(p.x, p.y);
    EXPECT_EQ(editor->GetStopCount(), 2);
    Press(p.x, p.y);
    Move(p.x, p.y + 20);
    EXPECT_EQ(editor->GetStopOffBar(), -1);
    Release(p.x, p.y + 20);
    EXPECT_EQ(Stops(), "0 255*");

    // With three, Control-click removes the stop clicked.
    Load({{0, 0xFF000000}, {128, 0xFF808080}, {255, 0xFFFFFFFF}});
    const auto middle = OnMarker(128);
    Press(middle.x, middle.y, nubraui::ui::kModControl);
    Release(middle.x, middle.y);
    EXPECT_EQ(Stops(), "0* 255");
}

TEST_F(GradientEditorTest, DraggingMovesAndResortsAndDraggingOffRemovesOnRelease)
{
    Load({{0, 0xFFFF0000}, {100, 0xFF00FF00}, {255, 0xFF0000FF}});
    // The first stop dragged past the second: re-sorted, still selected.
    auto p = OnMarker(0);
    Press(p.x, p.y);
    Move(p.x + 100, p.y);
    Release(p.x + 100, p.y);
    EXPECT_EQ(Stops(), "100 137* 255");
    EXPECT_EQ(editor->GetStopColor(1).all, 0xFFFF0000u);

    // Straight down: nothing within 10 pixels, hidden below the band,
    // shown again back on it, removed when let go below it.
    p = OnMarker(137);
    Press(p.x, p.y);
    Move(p.x, p.y + 10);
    EXPECT_EQ(editor->GetStopOffBar(), -1);
    Move(p.x, p.y + 11);
    EXPECT_EQ(editor->GetStopOffBar(), 1);
    EXPECT_FALSE(editor->GetBulbs().at(1)->IsVisible());
    Move(p.x, p.y);
    EXPECT_EQ(editor->GetStopOffBar(), -1);
    EXPECT_TRUE(editor->GetBulbs().at(1)->IsVisible());
    EXPECT_EQ(Stops(), "100 137* 255") << "back at its old ratio";
    // Let go back on the band without a move there: kept, shown again.
    Move(p.x, p.y + 11);
    ASSERT_FALSE(editor->GetBulbs().at(1)->IsVisible());
    Release(p.x, p.y);
    EXPECT_EQ(editor->GetStopOffBar(), -1);
    EXPECT_TRUE(editor->GetBulbs().at(1)->IsVisible());
    EXPECT_EQ(Stops(), "100 137* 255");
    p = OnMarker(137);
    Press(p.x, p.y);
    Move(p.x, p.y + 12);
    Release(p.x, p.y + 12);
    EXPECT_EQ(Stops(), "100* 255");
}

// What a host reads at each change of a drag: the active stage view asks
// for a new undoable change at the drag's first change only, and again
// once the drag is let go.
TEST_F(GradientEditorTest, ADragsFirstChangeAloneStartsANewUndoableChange)
{
    sketchviewtest::TestSketchView view;
    kestoauth::SetPanelActiveViewSource([&view] { return &view; });
    std::vector<bool> startsNew;
    editor->InstallGradientChangedFunction(
        std::make_shared<std::function<void()>>([&] { startsNew.push_back(view.NewUndoableChange()); }));
    Load({{0, 0xFFFF0000}, {100, 0xFF00FF00}, {255, 0xFF0000FF}});
    ASSERT_TRUE(view.NewUndoableChange());
    const auto p = OnMarker(100);
    Press(p.x, p.y);
    Move(p.x + 10, p.y);
    Move(p.x + 20, p.y);
    Move(p.x + 20, p.y + 1);  // the same ratio: no change
    Move(p.x + 30, p.y);
    ASSERT_FALSE(startsNew.empty());
    EXPECT_TRUE(startsNew.front()) << "the drag's first change";
    EXPECT_EQ(std::count(startsNew.begin(), startsNew.end(), true), 1) << "one change for the whole drag";
    EXPECT_FALSE(view.NewUndoableChange()) << "while the drag lasts";
    Release(p.x + 30, p.y);
    EXPECT_TRUE(view.NewUndoableChange()) << "after the release";
    startsNew.clear();
    // A click on the bar after it starts a change of its own.
    const nubraui::controls::RectF bar = editor->GetBarRect();
    Press(bar.x + bar.width * 0.9f, bar.y + bar.height / 2);
    ASSERT_FALSE(startsNew.empty());
    EXPECT_TRUE(startsNew.front());
    Release(bar.x + bar.width * 0.9f, bar.y + bar.height / 2);
    // A drag whose capture is taken away before the release.
    const auto q = OnMarker(editor->GetStopRatio(1));
    Press(q.x, q.y);
    Move(q.x + 10, q.y);
    ASSERT_FALSE(view.NewUndoableChange());
    nubraui::ui::UI_NodeManager::Get(true)->EndInputCapture(true);
    EXPECT_TRUE(view.NewUndoableChange()) << "after a drag cut short";
    kestoauth::SetPanelActiveViewSource({});
}

// A drag's first step that carries a stop past its neighbour re-sorts the
// stops and rebuilds the fill in the same step: the host still hears one
// new undoable change for the whole drag, and every change it hears of
// already holds the stops as they now stand.
TEST_F(GradientEditorTest, AFirstStepPastANeighbourIsStillOneNewChangeOfTheMovedStops)
{
    sketchviewtest::TestSketchView view;
    kestoauth::SetPanelActiveViewSource([&view] { return &view; });
    struct Heard {
        bool startsNew;
        std::string stops;
    };
    std::vector<Heard> heard;
    auto fillStops = [this] {
        SHAPE_FILL out{};
        editor->GetGradient(&out);
        std::string text;
        for (int i = 0; i < out.gradCount; ++i)
            text += (text.empty() ? "" : " ") + std::to_string(out.posArray[i]);
        return text;
    };
    editor->InstallGradientChangedFunction(std::make_shared<std::function<void()>>(
        [&] { heard.push_back({view.NewUndoableChange(), fillStops()}); }));
    Load({{0, 0xFFFF0000}, {100, 0xFF00FF00}, {150, 0xFF0000FF}, {255, 0xFFFFFFFF}});
    const auto p = OnMarker(100);
    Press(p.x, p.y);
    ASSERT_TRUE(heard.empty()) << "a press on a stop changes nothing";
    Move(p.x + 60, p.y);
    const int moved = editor->GetStopRatio(2);
    ASSERT_GT(moved, 150) << Stops();
    EXPECT_EQ(Stops(), "0 150 " + std::to_string(moved) + "* 255") << "the stops re-sorted";
    ASSERT_FALSE(heard.empty());
    EXPECT_TRUE(heard.front().startsNew) << "the drag's first change";
    for (const Heard& h : heard)
        EXPECT_EQ(h.stops, "0 150 " + std::to_string(moved) + " 255") << "what the host reads at each change";
    Move(p.x + 70, p.y);
    Release(p.x + 70, p.y);
    EXPECT_EQ(std::count_if(heard.begin(), heard.end(), [](const Heard& h) { return h.startsNew; }), 1)
        << "one new change for the whole drag";
    EXPECT_TRUE(view.NewUndoableChange()) << "after the release";
    kestoauth::SetPanelActiveViewSource({});
}

// On a surface of two pixels a point the bar is rendered in its pixels:
// twice its size in points, where it stands.
TEST_F(GradientEditorTest, OnADenserSurfaceTheBarIsRenderedInItsPixels)
{
    nubraui::drawbot::testing::DoubleDensityDrawbot drawn(400, 80);
    Load({{0, 0xFFFF0000}, {255, 0xFF0000FF}});
    editor->UI_Draw(drawn);
    ASSERT_FALSE(drawn.copied.empty());
    const nubraui::controls::RectF bar = editor->GetBarRect();
    const nubraui::drawbot::PixelRect& shown = drawn.copied.front();
    EXPECT_EQ(shown.x, static_cast<int32_t>(std::floor(bar.x * 2)));
    EXPECT_EQ(shown.y, static_cast<int32_t>(std::floor(bar.y * 2)));
    EXPECT_NEAR(shown.width, bar.width * 2, 1);
    EXPECT_NEAR(shown.height, bar.height * 2, 1);
}

TEST_F(GradientEditorTest, AStopAtAFixedRatioStaysAndYieldsToAStopUnderIt)
{
    editor->SetFixedRatio(0, true);
    Load({{0, 0xFF000000}, {1, 0xFF808080}, {255, 0xFFFFFFFF}});
    int index = -1, offset = 0, kind = 0;
    const auto p = OnMarker(0);
    ASSERT_TRUE(editor->HitTest(p, &index, &offset, &kind));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(kind, 2);

    Load({{0, 0xFF000000}, {255, 0xFFFFFFFF}});
    const auto fixed = OnMarker(0);
    Press(fixed.x, fixed.y);
    EXPECT_FALSE(editor->IsDragAllowed());
    Move(fixed.x + 60, fixed.y);
    Release(fixed.x + 60, fixed.y);
    EXPECT_EQ(Stops(), "0* 255");
}

TEST_F(GradientEditorTest, TheColourManagersHiddenEditorTakesEveryChange)
{
    tarvel::InstallGradientEditorHooks();
    Load({{0, 0xFFFF0000}, {255, 0xFF0000FF}});
    editor->AddControl(128, Argb(0xFF00FF00));
    std::shared_ptr<GradientEditor> fresh = theColorManager.CreateGradEditor();
    ASSERT_NE(fresh, nullptr);
    SHAPE_FILL a{}, b{};
    editor->GetGradient(&a);
    fresh->GetGradient(&b);
    EXPECT_EQ(b.gradCount, 3);
    EXPECT_EQ(b.posArray[1], 128);
    EXPECT_EQ(b.colorArray[1].all, 0xFF00FF00u);
    EXPECT_EQ(fresh->GetActiveIndex(), 1);
    editor->SetCurrentBulbColor(Argb(0xFF123456));
    EXPECT_EQ(theColorManager.m_gradientEditor->GetStopColor(1).all, 0xFF123456u);
    CColorManager::SetGradientEditorHooks({});
    theColorManager.m_gradientEditor.reset();
}

}  // namespace

namespace {

TEST(GradientEditorPopup, AGradientButtonOpensTheEditorAndTakesEveryEdit)
{
    tarvel::InstallGradientEditorPopup();
    auto button = std::make_shared<tarvel::KestoColorSwatchButton>(tarvel::KestoColorSwatchButton::kSwatchGradientEditor);
    button->SetGradientType(1);
    SHAPE_FILL fill = Gradient({{0, 0xFFFF0000}, {128, 0xFF00FF00}, {255, 0xFF0000FF}});
    TarvelColorDef def({0, 0, 0, 1}, true);
    def.SetShapeFill(fill);
    button->SetColor(def);
    int changes = 0;
    button->NotifyWhenChanged([&](auto*) { ++changes; });
    button->ShowPopup(true);
    auto* popup = dynamic_cast<tarvel::GradientEditorPopup*>(button->GetPopup());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetDesiredWidth(), 269);
    tarvel::GradientEditor& editor = popup->GetEditor();
    EXPECT_EQ(editor.GetStopCount(), 3);
    EXPECT_EQ(changes, 0) << "opening changes nothing";
    // Type 1 keeps the middle stop in place.
    const nubraui::controls::RectF middle = editor.MarkerRect(128);
    editor.UI_DoMouseEvent(&editor, MouseEvent(MouseEvent::kPress, 1, 1,
                                               {middle.x + middle.width / 2, middle.y + middle.height / 2}, 0));
    EXPECT_FALSE(editor.IsDragAllowed());
    nubraui::ui::UI_NodeManager::Get(true)->EndInputCapture(true);

    editor.AddControl(60, Argb(0xFFFFFFFF));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(button->GetColorDef().GetShapeFill()->gradCount, 4);
    EXPECT_EQ(button->GetColorDef().GetShapeFill()->posArray[1], 60);
    button->GetPopup()->UI_Show(false);
    tarvel::KestoColorSwatchButton::SetGradientPopupFactory({});
}

}  // namespace

namespace {

// The popup of a gradient button hides on a press anywhere outside it and
// on its deactivation, handing the button the gradient once more; a press
// in a stop's colour popup, an open colour dialog or a stop's colour being
// chosen keeps it; a press on its own button hides it and goes no further.
TEST(GradientEditorPopup, APressOutsideOrItsDeactivationHidesItUnlessAStopColourIsBeingChosen)
{
    std::unique_ptr<kestopro::App> ownApp;
    if (!kestopro::App::GetApp())
        ownApp = std::make_unique<kestopro::App>();
    kestopro::App& app = *kestopro::App::GetApp();
    tarvel::InstallGradientEditorPopup();
    enum Action { kPressElsewhere, kPressOwner, kPressInside, kPressInStopPopup, kPressWithDialog,
                  kDeactivate, kDeactivateWithStopPopup, kDeactivateWithDialog, kClosedByScreen };
    const struct {
        const char* name;
        Action action;
        bool hides;
        bool consumed;
    } cases[] = {
        {"a press on another control", kPressElsewhere, true, false},
        {"a press on the popup's own button", kPressOwner, true, true},
        {"a press in the editor", kPressInside, false, false},
        {"a press in a stop's colour popup", kPressInStopPopup, false, false},
        {"a press while the colour dialog is open", kPressWithDialog, false, false},
        {"the deactivation", kDeactivate, true, false},
        {"the deactivation while a stop's colour popup is open", kDeactivateWithStopPopup, false, false},
        {"the deactivation while the colour dialog is open", kDeactivateWithDialog, false, false},
        {"the screen closing the window", kClosedByScreen, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto button =
            std::make_shared<tarvel::KestoColorSwatchButton>(tarvel::KestoColorSwatchButton::kSwatchGradientEditor);
        TarvelColorDef def({0, 0, 0, 1}, true);
        def.SetShapeFill(Gradient({{0, 0xFFFF0000}, {255, 0xFF0000FF}}));
        button->SetColor(def);
        button->ShowPopup(true);
        auto* popup = dynamic_cast<tarvel::GradientEditorPopup*>(button->GetPopup());
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(popup->IsShown());
        popup->SetFrame({0, 0, 269, 60});
        tarvel::GradientEditor& editor = popup->GetEditor();
        // Loaded without a callback: only the hiding hands it on.
        const SHAPE_FILL three = Gradient({{0, 0xFFFF0000}, {100, 0xFF00FF00}, {255, 0xFF0000FF}});
        editor.SetGradient(&three);
        auto elsewhere = std::make_shared<nubraui::controls::UI_View>();
        const MouseEvent press(MouseEvent::kPress, 1, 1, {5, 5}, 0);
        bool consumed = false;
        tarvel::KestoSwatchPopup* stopPopup = nullptr;
        if (c.action == kPressInStopPopup || c.action == kDeactivateWithStopPopup) {
            const nubraui::controls::RectF m = editor.MarkerRect(editor.GetStopRatio(editor.GetActiveIndex()));
            editor.ShowActiveBulbPopup({m.x + m.width / 2, m.y + m.height / 2});
            stopPopup = editor.GetBulbs()[editor.GetActiveIndex()]->GetPopup();
            ASSERT_NE(stopPopup, nullptr);
            EXPECT_TRUE(editor.IsStopColorBeingEdited());
        }
        app.pickerDialogOpen = c.action == kPressWithDialog || c.action == kDeactivateWithDialog;
        switch (c.action) {
        case kPressElsewhere:
        case kPressWithDialog: consumed = popup->UI_DoPreMouseEvent(elsewhere.get(), press); break;
        case kPressOwner: consumed = popup->UI_DoPreMouseEvent(button.get(), press); break;
        case kPressInside: consumed = popup->UI_DoPreMouseEvent(&editor, press); break;
        case kPressInStopPopup:
            consumed = popup->UI_DoPreMouseEvent(
                dynamic_cast<tarvel::KestoColorSwatchPopup*>(stopPopup)->GetGrid(), press);
            break;
        case kDeactivate:
        case kDeactivateWithStopPopup:
        case kDeactivateWithDialog: popup->UI_ActivationChanged(tarvel::KestoSwatchPopup::kDeactivated); break;
        case kClosedByScreen: popup->ClosedByScreen(); break;
        }
        app.pickerDialogOpen = false;
        EXPECT_EQ(consumed, c.consumed);
        EXPECT_EQ(!popup->IsShown() && popup->IsClosing(), c.hides);
        EXPECT_EQ(button->GetPopup() == nullptr, c.hides) << "the closed popup lets go of its button";
        EXPECT_EQ(button->GetColorDef().GetShapeFill()->gradCount, c.hides ? 3 : 2)
            << "hiding hands the button the gradient";
        if (auto* open = dynamic_cast<tarvel::KestoColorSwatchPopup*>(stopPopup)) {
            // The stop's popup gone, the deactivation hides the editor.
            open->CloseSavingChanges(false);
            EXPECT_FALSE(editor.IsStopColorBeingEdited());
            popup->UI_ActivationChanged(tarvel::KestoSwatchPopup::kDeactivated);
            EXPECT_TRUE(popup->IsClosing());
        }
        if (!popup->IsClosing())
            popup->UI_Show(false);
        EXPECT_EQ(button->GetPopup(), nullptr);
    }
    tarvel::KestoColorSwatchButton::SetGradientPopupFactory({});
}

// A click on a stop's marker opens its colour popup; in the Color panel a
// single click only selects (and is released as one) and a double click
// opens it; a click beside the selected marker opens nothing. A colour
// chosen there becomes the stop's, with one change.
TEST_F(GradientEditorTest, AStopsPopupOpensOnAClickOrInTheColourPanelOnADoubleClick)
{
    struct Case {
        bool colourPanel;
        int clicks;
        bool opens;
    } const cases[] = {{false, 1, true}, {true, 1, false}, {true, 2, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.colourPanel << " " << k.clicks);
        editor->SetForColorPanel(k.colourPanel);
        Load({{0, 0xFFFF0000}, {255, 0xFF0000FF}});
        const auto p = OnMarker(255);
        editor->UI_DoMouseEvent(editor.get(), MouseEvent(MouseEvent::kPress, 1, k.clicks, p, 0));
        nubraui::ui::UI_NodeManager::Get(true)->DispatchMouseEvent(
            MouseEvent(MouseEvent::kRelease, 1, k.clicks, p, 0));
        ASSERT_EQ(editor->GetBulbs().size(), 2u);
        tarvel::GradientBulb& bulb = *editor->GetBulbs()[1];
        EXPECT_EQ(editor->GetActiveIndex(), 1);
        EXPECT_EQ(bulb.GetPopup() != nullptr, k.opens);
        EXPECT_EQ(Stops(), "0 255*") << "no stop added or moved";
        if (!k.opens)
            continue;
        auto* popup = dynamic_cast<tarvel::KestoColorSwatchPopup*>(bulb.GetPopup());
        ASSERT_NE(popup, nullptr);
        const int before = changes;
        popup->SetColor(TarvelColorDef(nubraui::drawbot::ColorRGBA{0, 1, 0, 1}, true), true);
        popup->CloseSavingChanges(true);
        EXPECT_EQ(editor->GetStopColor(1).all, 0xFF00FF00u);
        EXPECT_EQ(changes, before + 1);
        EXPECT_EQ(editor->GetActiveIndex(), 1);
    }
    // Beside the selected marker: nothing opens.
    editor->SetForColorPanel(false);
    Load({{0, 0xFFFF0000}, {255, 0xFF0000FF}});
    editor->SetActiveIndex(1);
    const nubraui::controls::RectF r = editor->MarkerRect(255);
    editor->ShowActiveBulbPopup({r.x - 20, r.y + 2});
    EXPECT_EQ(editor->GetBulbs()[1]->GetPopup(), nullptr);
}

// Over a marker the cursor selects, elsewhere on the editor it adds a
// stop; outside the editor it is left to others.
TEST_F(GradientEditorTest, TheCursorSelectsOverAMarkerAndAddsElsewhere)
{
    Load({{0, 0xFFFF0000}, {255, 0xFF0000FF}});
    const auto shown = [] { return nubraui::ui::GetAppResourceManager().GetShown().id; };
    EXPECT_TRUE(editor->UI_DoCursor(editor.get(), OnMarker(255), 0));
    EXPECT_EQ(shown(), uint32_t{GradientEditor::kCursorSelect});
    EXPECT_TRUE(editor->UI_DoCursor(editor.get(), {100, 10}, 0));
    EXPECT_EQ(shown(), uint32_t{GradientEditor::kCursorSelectAdd});
    EXPECT_FALSE(editor->UI_DoCursor(editor.get(), {300, 10}, 0));
    EXPECT_EQ(shown(), uint32_t{GradientEditor::kCursorSelectAdd});
}

}  // namespace
