// The Color, Swatches, Transform, Align and Info panels in the whole main
// window, offscreen, on the Welcome example: each Window command opens its
// panel; with the rectangle selected a colour typed into the Color panel,
// a rotation in the Transform panel, a position in the Info panel and
// Align > left edge to the stage are one step each; the rectangle keeps
// its colour, turn and place through saves as a document folder and as a
// binary document and their reopening, and the movies published from the
// menu and by `kestopro --publish` of each saved copy, as python3-yaswfp
// reads them, fill a shape with the green.
#include "shell/tests/window/AppWindowHarness.h"
#include "shell/tests/window/DrawingSteps.h"

#include <QImage>
#include <QWidget>

#include <cstdio>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "Geometry/Curve.h"
#include "Geometry/QTree.h"
#include "Geometry/Shape.h"
#include "ObjectStore/PicShape.h"
#include "Preferences/KSPreferences.h"
#include "ColorManagement/manager/ColorManager.h"
#include "ColorManagement/manager/SwatchGridControl.h"
#include "History/TransactionDescriptor.h"
#include "Publish/PubFormatsProperties.h"
#include "SketchView/SketchView.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "TarvelPanels/AlignPanel.h"
#include "TarvelPanels/ColorPanel.h"
#include "TarvelPanels/GradientEditor.h"
#include "TarvelPanels/InfoPanel.h"
#include "TarvelPanels/SwatchPanel.h"
#include "TarvelPanels/TransformPanel.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "nubraui/pellow/QtPellowPresenter.h"
#include "shell/tests/ProgramRun.h"
#include "shell/tests/ShellTestSupport.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/ColorPicker.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"
#include "ui/pellow/PanelManager.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using kestotest::AppWindowHarness;
using kestotest::Keyframe;
using kestotest::KeyframeOf;

std::string PipeOutput(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    return out;
}

template <class Panel> Panel* Shown(pellowhost::ITabType id)
{
    pellowhost::PanelManager& panels = pellowhost::PanelManager::Instance();
    if (!panels.IsPanelShown(id))
        return nullptr;
    return dynamic_cast<Panel*>(panels.GetPanel(id).get());
}

class SelectionPanelsWindowTest : public ::testing::Test {
protected:
    bool SaveAs(const fs::path& path)
    {
        auto previous = nubraui::dialogs::SetFileDialogBackend(
            [&](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest&) {
                nubraui::dialogs::FileDialogResult result;
                result.chosen = true;
                result.paths = {kestotest::U16(path)};
                result.filterIndex = 0;
                return result;
            });
        const bool chosen = h.Choose({"File", "Save As..."});
        nubraui::dialogs::SetFileDialogBackend(previous);
        return chosen;
    }
    size_t Steps(CSketchDoc* doc) const
    {
        std::vector<TransactionDescriptor> undo, redo;
        int32_t out = 0;
        doc->GetUndoDescriptors(undo, redo, out);
        return undo.size();
    }
    SRECT Selection()
    {
        SRECT r;
        h.app.GetActiveSketchView()->SelectionBounds(&r, false);
        return r;
    }
    // What the rectangle's layer draws at its first frame.
    SRECT LayerBounds()
    {
        SRECT r;
        RectSetEmpty(&r);
        CSketchView* view = h.app.GetActiveSketchView();
        for (CPicObj* layer = view->PageObj() ? view->PageObj()->GetFirstChild() : nullptr; layer;
             layer = layer->GetNext())
            if (auto* l = dynamic_cast<CPicLayer*>(layer); l && l->GetName() == CString(u"Rectangle"))
                if (CPicFrame* frame = l->FindFrame(0))
                    frame->GetExtents(&r);
        return r;
    }
    void Keep(pellowhost::PellowPanel* panel, const char* name)
    {
        if (QWidget* view = h.window->GetPanels()->GetPresenter().ViewOf(panel->GetHostWidget()))
            view->grab().toImage().save(
                QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / name).string()));
    }

    AppWindowHarness h{"kesto_shell_selection_panels_tests"};
};

TEST_F(SelectionPanelsWindowTest, ThePanelsEditTheRectangleInOneStepEachAndItSavesAndPublishes)
{
    const fs::path scratch = kestotest::ScratchFolder("selection-panels-window");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Welcome", scratch / "Welcome", fs::copy_options::recursive);
    ASSERT_TRUE(h.Open(scratch / "Welcome" / "Welcome.xks"));
    CSketchView* view = h.app.GetActiveSketchView();
    ASSERT_TRUE(view);
    CSketchDoc* doc = view->GetDocument();
    // The rectangle: 100 x 50 px at (100, 100).
    h.ClickStage(SPOINT{3000, 2500});
    ASSERT_EQ(Selection().xmin, 2000);
    ASSERT_EQ(Selection().xmax - Selection().xmin, 2000);

    for (const char* item : {"Color", "Swatches", "Transform", "Align", "Info"})
        ASSERT_TRUE(h.Choose({"Window", item})) << item;
    h.Settle();
    auto* color = Shown<kestoauth::ColorPanel>(kestoauth::ColorPanel::kPanelID);
    auto* swatches = Shown<kestoauth::SwatchPanel>(kestoauth::SwatchPanel::kPanelID);
    auto* transform = Shown<kestoauth::TransformPanel>(kestoauth::TransformPanel::kPanelID);
    auto* align = Shown<kestoauth::AlignPanel>(kestoauth::AlignPanel::kPanelID);
    auto* info = Shown<kestoauth::InfoPanel>(kestoauth::InfoPanel::kPanelID);
    ASSERT_TRUE(color && swatches && transform && align && info);
    Keep(color, "color-panel.png");
    Keep(info, "info-panel.png");
    ASSERT_TRUE(color->colorChipView && color->colorPicker);
    EXPECT_EQ(color->GetController()->m_fill.color.all, 0xFFFF0000u) << "the chip shows the rectangle's red";
    EXPECT_FLOAT_EQ(color->colorChipView->GetNewColor().red, 1.0f);
    EXPECT_DOUBLE_EQ(info->widthEdit->GetValue(), 100);
    EXPECT_DOUBLE_EQ(info->heightEdit->GetValue(), 50);
    EXPECT_GT(swatches->GetGrid()->GetNumItems(), 0);
    {
        // A swatch button that edits a gradient (the filters') opens the
        // gradient editor in the application.
        auto gradient = std::make_shared<tarvel::KestoColorSwatchButton>(
            tarvel::KestoColorSwatchButton::kSwatchGradientEditor);
        gradient->ShowPopup(true);
        EXPECT_NE(dynamic_cast<tarvel::GradientEditorPopup*>(gradient->GetPopup()), nullptr);
        if (gradient->GetPopup())
            gradient->GetPopup()->UI_Show(false);
        h.Settle();
    }

    // Align > left edge, to the stage.
    size_t before = Steps(doc);
    align->GetToStageBox()->UI_UserChangedValue(1);
    align->GetButton(0)->UI_UserChangedValue(1);
    h.Settle();
    EXPECT_EQ(Steps(doc), before + 1);
    align->GetToStageBox()->UI_UserChangedValue(0);
    EXPECT_EQ(LayerBounds().xmin, 0) << "against the stage's left edge";
    EXPECT_EQ(LayerBounds().ymin, 2000);
    ASSERT_EQ(Selection().xmin, 0) << "the rectangle stays selected";

    // Color: #00FF00 typed (the button up): one step.
    before = Steps(doc);
    kestopro::ColorPickerModel green = color->colorPicker->GetConstModel();
    green.red = 0;
    green.green = 1;
    green.blue = 0;
    color->colorPicker->ModelUpdate(green);
    h.Settle();
    EXPECT_EQ(Steps(doc), before + 1);
    SHAPE_FILL fill{};
    int count = 0;
    ASSERT_TRUE(theColorManager.GetSelectedFill(view, fill, count));
    EXPECT_EQ(fill.color.all, 0xFF00FF00u);

    // Transform: rotation 45, typed.
    before = Steps(doc);
    transform->GetController()->RotateHotTextChanged(0);
    transform->rotateEdit->SetValue(45);
    transform->GetController()->RotateHotTextChanged(2);
    h.Settle();
    EXPECT_EQ(Steps(doc), before + 1);
    const SRECT turned = Selection();
    EXPECT_GT(turned.ymax - turned.ymin, 1000 + 200) << "a turned rectangle is taller";

    // Info: X 100 typed in.
    info->GetController()->UpdateInspector(false, false);
    before = Steps(doc);
    info->GetController()->FieldChanged(true, 0, true);
    info->positionXEdit->SetValue(150);
    info->GetController()->FieldChanged(true, 2, true);
    h.Settle();
    EXPECT_EQ(Steps(doc), before + 1);
    EXPECT_EQ(Selection().xmin, 3000);
    const SRECT placed = LayerBounds();
    EXPECT_EQ(placed.xmin, 3000);

    // Saved as a document folder and as a binary document, each reopened:
    // colour, turn and place kept.
    const fs::path folder = scratch / "Panels" / "Panels.xks";
    fs::create_directories(folder.parent_path());
    ASSERT_TRUE(SaveAs(folder));
    const fs::path binary = scratch / "Panels.ksa";
    ASSERT_TRUE(SaveAs(binary));
    ASSERT_TRUE(h.Choose({"File", "Close"}));
    for (const fs::path& path : {folder, binary}) {
        SCOPED_TRACE(path.string());
        ASSERT_TRUE(h.Open(path));
        view = h.app.GetActiveSketchView();
        ASSERT_TRUE(view);
        const SRECT back = LayerBounds();
        EXPECT_EQ(back.xmin, placed.xmin);
        EXPECT_EQ(back.ymax - back.ymin, placed.ymax - placed.ymin);
        h.ClickStage(SPOINT{(back.xmin + back.xmax) / 2, (back.ymin + back.ymax) / 2});
        ASSERT_TRUE(theColorManager.GetSelectedFill(view, fill, count));
        EXPECT_EQ(fill.color.all, 0xFF00FF00u);
        if (path == binary)
            break;
        ASSERT_TRUE(h.Choose({"File", "Close"}));
    }

    // File > Publish: a shape filled with the green.
    CPubFormatsProperties formats;
    formats.Init(view->GetDocument());
    formats.Load();
    formats.enabled[CPubFormatsProperties::kSwf] = true;
    formats.Save();
    ASSERT_TRUE(h.Choose({"File", "Publish"}));
    const fs::path movie = scratch / "Panels.swf";
    ASSERT_TRUE(fs::exists(movie));
    ASSERT_EQ(std::system("/usr/bin/python3 -c 'import yaswfp' 2>/dev/null"), 0) << "python3-yaswfp is missing";
    const std::string colours =
        PipeOutput(std::string("/usr/bin/python3 '") + KESTO_YASWFP_FILLCOLOURS_SCRIPT + "' '" + movie.string() + "'");
    EXPECT_NE(colours.find("00FF00"), std::string::npos) << colours;

    // `kestopro --publish` of each saved copy, without a window: the shape
    // with the green fill again.
    for (const fs::path& saved : {folder, binary}) {
        SCOPED_TRACE(saved.string());
        const fs::path run = scratch / ("run-" + saved.extension().string().substr(1));
        fs::create_directories(run);
        const fs::path published = run / "Published.swf";
        const auto [code, errors] =
            programrun::Run(run, KESTO_PROGRAM, "--publish '" + saved.string() + "' '" + published.string() + "'");
        ASSERT_EQ(code, 0) << errors;
        ASSERT_TRUE(fs::exists(published));
        const std::string read = PipeOutput(std::string("/usr/bin/python3 '") + KESTO_YASWFP_FILLCOLOURS_SCRIPT +
                                            "' '" + published.string() + "'");
        EXPECT_NE(read.find("00FF00"), std::string::npos) << read;
    }
}

// A rectangle drawn with the rectangle tool (its fill and its stroke of 1
// pixel) on a new document, selected, its size and position typed into the
// Info panel's fields as a user types them: each reads back as typed and the
// stage measures the rectangle there; each is one step.
TEST_F(SelectionPanelsWindowTest, InfoValuesTypedForADrawnRectangleReadBackAsTyped)
{
    kestotest::ToolColoursBack colours;
    CSketchView* view = h.NewDrawing();
    ASSERT_TRUE(view);
    CSketchDoc* doc = view->GetDocument();
    h.Draw(Qt::Key_R, SPOINT{2000, 2000}, SPOINT{4000, 3000});
    ASSERT_TRUE(h.Choose({"Edit", "Select All"}));
    ASSERT_TRUE(h.Choose({"Window", "Info"}));
    h.Settle();
    auto* info = Shown<kestoauth::InfoPanel>(kestoauth::InfoPanel::kPanelID);
    ASSERT_TRUE(info);
    EXPECT_NEAR(info->widthEdit->GetValue(), 101, 1) << "100 pixels and half the stroke each side";
    struct Case {
        const char* name;
        std::shared_ptr<tarvel::UI_HotTextNumber_Kesto> kestoauth::InfoPanel::*field;
        const char16_t* typed;
        double value;
    };
    const Case cases[] = {{"X", &kestoauth::InfoPanel::positionXEdit, u"300", 300},
                          {"W", &kestoauth::InfoPanel::widthEdit, u"120", 120},
                          {"Y", &kestoauth::InfoPanel::positionYEdit, u"150.5", 150.5},
                          {"H", &kestoauth::InfoPanel::heightEdit, u"37.25", 37.25}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& k = cases[i];
        SCOPED_TRACE(k.name);
        const size_t before = Steps(doc);
        const auto& field = info->*k.field;
        field->StartTyping(k.typed);
        ASSERT_TRUE(field->CommitTyping());
        h.Settle();
        EXPECT_EQ(Steps(doc), before + 1) << "one step";
        EXPECT_DOUBLE_EQ(field->GetValue(), k.value) << "read back";
        const SRECT r = Selection();
        const double stage[] = {r.xmin / 20.0, (r.xmax - r.xmin) / 20.0, r.ymin / 20.0, (r.ymax - r.ymin) / 20.0};
        EXPECT_DOUBLE_EQ(stage[i], k.value) << "on the stage";
    }
    Keep(info, "info-typed.png");
    h.Window()->grab().toImage().save(
        QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "info-typed-window.png").string()));
    EXPECT_DOUBLE_EQ(info->positionXEdit->GetValue(), 300) << "the position stays where it was typed";
    EXPECT_DOUBLE_EQ(info->widthEdit->GetValue(), 120);
}

// Two rectangles drawn as loose art on a new document, selected and aligned
// by their left edges from the Align panel: they line up in one step and
// stay loose art, back in the keyframe's drawing once deselected, not
// drawing objects; Undo puts them back.
TEST_F(SelectionPanelsWindowTest, AligningLooseArtMovesItAndLeavesItLoose)
{
    kestotest::ToolColoursBack colours;
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"AlignToPage", 0);
    CSketchView* view = h.NewDrawing();
    ASSERT_TRUE(view);
    CSketchDoc* doc = view->GetDocument();
    h.Draw(Qt::Key_R, SPOINT{2000, 2000}, SPOINT{4000, 3000});
    h.Draw(Qt::Key_R, SPOINT{5000, 5000}, SPOINT{6000, 6000});
    const Keyframe drawn = KeyframeOf(view);
    ASSERT_GT(drawn.edges, 0);
    ASSERT_EQ(drawn.objects, 0) << "loose art";
    ASSERT_TRUE(h.Choose({"Window", "Align"}));
    h.Settle();
    auto* align = Shown<kestoauth::AlignPanel>(kestoauth::AlignPanel::kPanelID);
    ASSERT_TRUE(align);
    ASSERT_TRUE(h.Choose({"Edit", "Select All"}));
    const size_t before = Steps(doc);
    align->GetButton(0)->UI_UserChangedValue(1);
    h.Settle();
    EXPECT_EQ(Steps(doc), before + 1) << "one step";
    EXPECT_EQ(KeyframeOf(view).drawingObjects, 0) << "no drawing objects";
    h.Window()->grab().toImage().save(
        QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "aligned-loose-art.png").string()));
    ASSERT_TRUE(h.Choose({"Edit", "Deselect All"}));
    const Keyframe aligned = KeyframeOf(view);
    EXPECT_EQ(aligned.objects, 0) << "back in the keyframe's drawing";
    EXPECT_EQ(aligned.edges, drawn.edges);
    // Both left edges at the leftmost one's place: the second rectangle's
    // left edge moved from 5000 to 2000.
    ASSERT_TRUE(aligned.frame);
    SRECT moved;
    RectSetEmpty(&moved);
    QTREE_ITER iter;
    QTreeIterInit(&iter, &aligned.frame->shape.qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        SRECT b;
        CurveBounds(&e->curve, &b);
        RectShift(&b, -shapeUnitShift);
        if (b.ymin >= 4000)
            RectUnion(&moved, &b, &moved);
    }
    EXPECT_EQ(moved.xmin, 2000);
    EXPECT_EQ(moved.xmax, 3000);
    ASSERT_TRUE(h.Choose({"Edit", h.UndoText()}));
    ASSERT_TRUE(h.Choose({"Edit", h.UndoText()}));
    EXPECT_EQ(KeyframeOf(view).objects, 0);
    SRECT back;
    aligned.frame->GetExtents(&back);
    EXPECT_GE(back.xmax, 6000) << "the second rectangle where it was drawn";
}

}  // namespace
