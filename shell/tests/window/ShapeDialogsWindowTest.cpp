// The shape commands of the Modify > Shape menu in the whole main window,
// offscreen, on a new document: an oval drawn with a stroke by the oval
// tool's drag; Convert Lines to Fills turns the stroke into a fill in one
// step; Soften Fill Edges... opens at 4 pixels and 4 steps and OK adds the
// soft rings in one step; Undo twice gives the drawn oval back; Expand
// Fill... and Optimize... each make one step. The softened drawing saved as
// a folder and as a binary document opens again as it was, and the
// program's publish of the saved copy holds it as filled shapes only. The
// timeline's Layer Properties... from the layer's menu renames the layer in
// one step. Paste Properties Special... on a second motion tween with only
// Position checked brings the copied motion's position, not its turn.
#include "shell/tests/window/AppWindowHarness.h"
#include "shell/tests/window/DrawingSteps.h"
#include "shell/tests/window/ShownDialogs.h"

#include "AppFramework/SketchDoc.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicPage.h"
#include "SketchView/SketchView.h"
#include "Geometry/Shape.h"
#include "Geometry/Curve.h"
#include "Geometry/QTree.h"
#include "Geometry/ShapeStyle.h"
#include "History/Undo.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicShape.h"
#include "Preferences/KSPreferences.h"
#include "TarvelPanels/TimelinePanel/TimelinePanel.h"
#include "Timeline/TrackControl.h"
#include "AppDocuments/KsDocument.h"
#include "shell/tests/ShellTestSupport.h"

#include <QDialog>
#include <QImage>
#include <QMenu>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {
namespace shapedialogswindow {

namespace fs = std::filesystem;
using kestotest::AppWindowHarness;
using kestotest::DrawingBounds;
using SeenDialogs = kestotest::ShownDialogs;
using nubraui::controls::UI_NumberEdit;
using nubraui::controls::UI_RadioButton;

int Steps(CSketchDoc& doc)
{
    int n = 0;
    for (CUndoTransaction* t = doc.GetCurrentUndo(); t; t = t->m_older)
        ++n;
    return n;
}

// What the keyframe's own shape holds: its edges, those drawn with a
// stroke, the fill styles its edges use, and the entries of its style
// tables.
struct Drawn {
    int edges = 0;
    int strokes = 0;
    int fills = 0;
    int fillEntries = 0;
    int lineEntries = 0;
};

void AddDrawn(CPicObj* object, Drawn& d)
{
    if (auto* shape = dynamic_cast<CPicShape*>(object)) {
        SHAPE* s = &shape->shape;
        QTREE_ITER iter;
        QTreeIterInit(&iter, &s->qtree, 0, nullptr);
        std::set<int> fills;
        while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
            ++d.edges;
            d.strokes += (e->line & styleIndexMask) != 0;
            for (const SHAPE_EDGE_HALF& half : e->half)
                if (half.fill & styleIndexMask)
                    fills.insert(half.fill & styleIndexMask);
        }
        d.fills += static_cast<int>(fills.size());
        d.fillEntries += s->nFills;
        d.lineEntries += s->nLines;
    }
    for (CPicObj* child = object->GetFirstChild(); child; child = child->GetNext())
        AddDrawn(child, d);
}

// The first keyframe's drawing on `layer`: its own shape and the drawing
// objects on it.
Drawn DrawnOn(CPicLayer* layer)
{
    Drawn d;
    if (CPicFrame* frame = layer ? layer->FindFrame(0) : nullptr)
        AddDrawn(frame, d);
    return d;
}

Drawn DrawnOn(CSketchView& view)
{
    return DrawnOn(view.ActiveLayer());
}

// What an independent reader finds in a movie's shape definitions: their
// fill and line styles, summed.
struct Published {
    bool read = false;
    int shapes = 0;
    int fills = 0;
    int lines = 0;
};

Published ReadShapeStyles(const fs::path& movie, const fs::path& folder)
{
    Published p;
    const fs::path out = folder / "styles.txt";
    const std::string command = std::string("/usr/bin/python3 '") + KESTO_YASWFP_SHAPESTYLES_SCRIPT + "' '" +
                                movie.string() + "' > '" + out.string() + "' 2>&1";
    if (std::system(command.c_str()) != 0)
        return p;
    std::ifstream in(out);
    std::string word;
    while (in >> word) {
        int fills = 0, lines = 0;
        char slash = 0;
        std::istringstream pair(word);
        if (!(pair >> fills >> slash >> lines) || slash != '/')
            return p;
        ++p.shapes;
        p.fills += fills;
        p.lines += lines;
    }
    p.read = true;
    return p;
}

void Keep(QDialog& dialog, const std::string& name)
{
    static const fs::path shots = kestotest::ScratchFolder("shape-dialogs-shots");
    dialog.grab().toImage().save(QString::fromStdString((shots / (name + ".png")).string()));
}

void Keep(AppWindowHarness& h, const std::string& name)
{
    static const fs::path shots = kestotest::ScratchFolder("shape-dialogs-window-shots");
    h.Window()->grab().toImage().save(QString::fromStdString((shots / (name + ".png")).string()));
}

// Once the event loop runs, chooses the enabled item `item` of the popup
// menu then shown (setting `chose`), or closes the menu.
void ChooseFromTheMenuThatComes(const QString& item, bool& chose)
{
    QTimer::singleShot(0, [item, &chose] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions())
            if (action->text() == item && action->isEnabled()) {
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                chose = true;
                return;
            }
        menu->close();
    });
}

TEST(ShapeDialogsWindow, ConvertSoftenExpandAndOptimizeFromTheShapeMenu)
{
    using kestoprocore::KSPreferences;
    for (const char16_t* key : {u"Distance", u"Steps", u"Expand"})
        KSPreferences::WriteProfileInt(u"Soften Edges", key, key[0] == u'D' ? 80 : key[0] == u'S' ? 4 : 0);
    KSPreferences::WriteProfileInt(u"Expand Shape", u"Distance", 80);
    KSPreferences::WriteProfileInt(u"Expand Shape", u"Expand", 0);

    AppWindowHarness h("kesto_shell_window_tests");
    kestotest::ToolColoursBack colours;
    CSketchView* view = h.NewDrawing();
    ASSERT_TRUE(view);
    CSketchDoc* doc = view->GetDocument();
    h.Draw(Qt::Key_O, SPOINT{2000, 2000}, SPOINT{6000, 5000});
    const Drawn oval = DrawnOn(*view);
    ASSERT_GT(oval.strokes, 0) << "the oval has its stroke";
    ASSERT_GT(oval.fills, 0);
    // Select All is a step of its own; the two commands are one each.
    ASSERT_TRUE(h.Choose({"Edit", "Select All"}));
    int steps = Steps(*doc);

    ASSERT_TRUE(h.Choose({"Modify", "Shape", "Convert Lines To Fills"}));
    EXPECT_EQ(Steps(*doc), steps + 1) << "one step";
    const Drawn converted = DrawnOn(*view);
    EXPECT_EQ(converted.strokes, 0) << "no strokes left";
    EXPECT_GT(converted.fills, oval.fills) << "the stroke is a fill";
    steps = Steps(*doc);

    SeenDialogs dialogs;
    double distance = -1, stepsShown = -1, expand = -1;
    dialogs.WhenShown([&](QDialog& shown) {
        auto* field = dialogs.Control<UI_NumberEdit>("UI_DISTANCE");
        auto* count = dialogs.Control<UI_NumberEdit>("UI_STEPS");
        auto* grow = dialogs.Control<UI_RadioButton>("UI_EXPAND");
        if (!field || !count || !grow) {
            ADD_FAILURE() << "not the soften dialog";
            return dialogs.current->RequestCancel();
        }
        Keep(shown, "soften");
        distance = field->GetNumber();
        stepsShown = count->GetNumber();
        expand = grow->GetValue();
        dialogs.current->RequestDefault();
    });
    ASSERT_TRUE(h.Choose({"Modify", "Shape", "Soften Fill Edges..."}));
    EXPECT_EQ(distance, 4);
    EXPECT_EQ(stepsShown, 4);
    EXPECT_EQ(expand, 1);
    EXPECT_EQ(Steps(*doc), steps + 1) << "one step";
    const Drawn softened = DrawnOn(*view);
    EXPECT_GT(softened.fills, converted.fills) << "the soft rings";
    EXPECT_EQ(softened.strokes, 0);

    // The softened drawing saved as a folder and as a binary document (the
    // drawing goes on being edited afterwards; both are opened again at the
    // end).
    const fs::path folder = kestotest::ScratchFolder("shape-dialogs-saved");
    const fs::path folderForm = folder / "Soft" / "Soft.xks";
    const fs::path binary = folder / "Soft.ksa";
    fs::create_directories(folderForm.parent_path());
    const int beforeSaving = Steps(*doc);
    doc->SetOpenedAsXKSFolder(true);
    ASSERT_TRUE(doc->OnSaveDocument(folderForm.u16string().c_str()));
    doc->SetOpenedAsXKSFolder(false);
    // (in the current format: an older one closes the document)
    ASSERT_TRUE(doc->DoFileSaveAs(kestotest::U16(binary).c_str(), 130, false));
    h.Settle();
    ASSERT_EQ(Steps(*doc), beforeSaving) << "the document stays open with its history";
    const std::string layerName = view->ActiveLayer()->GetName().ToUtf8();

    ASSERT_TRUE(h.Choose({"Edit", h.UndoText()}));
    ASSERT_TRUE(h.Choose({"Edit", h.UndoText()}));
    const Drawn undone = DrawnOn(*view);
    EXPECT_EQ(undone.edges, oval.edges) << "the drawn oval again";
    EXPECT_EQ(undone.strokes, oval.strokes);
    EXPECT_EQ(undone.fillEntries, oval.fillEntries) << "the style tables as the oval had them";
    EXPECT_EQ(undone.lineEntries, oval.lineEntries);

    ASSERT_TRUE(h.Choose({"Edit", "Select All"}));
    steps = Steps(*doc);
    bool expandShown = false;
    dialogs.WhenShown([&](QDialog& shown) {
        if (!dialogs.Control<UI_NumberEdit>("UI_DISTANCE")) {
            ADD_FAILURE() << "not the expand dialog";
            return dialogs.current->RequestCancel();
        }
        Keep(shown, "expand");
        expandShown = true;
        dialogs.current->RequestDefault();
    });
    ASSERT_TRUE(h.Choose({"Modify", "Shape", "Expand Fill..."}));
    EXPECT_TRUE(expandShown);
    EXPECT_EQ(Steps(*doc), steps + 1) << "one step";
    steps = Steps(*doc);

    bool optimizeShown = false;
    dialogs.WhenShown([&](QDialog& shown) {
        auto* strength = dialogs.Control<nubraui::controls::UI_HotTextNumber>("UI_STRENGTH");
        auto* totals = dialogs.Control<nubraui::controls::UI_Checkbox>("UI_TOTAL");
        if (!strength || !totals) {
            ADD_FAILURE() << "not the optimize dialog";
            return dialogs.current->RequestCancel();
        }
        Keep(shown, "optimize");
        optimizeShown = true;
        if (totals->GetValue() == 1)
            totals->Toggle();
        strength->UI_UserCommittedText(u"50");
        dialogs.current->RequestDefault();
    });
    ASSERT_TRUE(h.Choose({"Modify", "Shape", "Optimize"}));
    EXPECT_TRUE(optimizeShown);
    EXPECT_LE(Steps(*doc), steps + 1) << "at most one step (none when it would add curves)";

    // Opened again, each saved form has the one layer and the softened
    // drawing on it.
    ASSERT_TRUE(h.app.CloseAllOpenDocuments(false));
    for (const fs::path& saved : {folderForm, binary}) {
        SCOPED_TRACE(saved.string());
        auto* ks = dynamic_cast<kestopro::KsDocument*>(h.Open(saved));
        CSketchDoc* again = ks ? ks->GetSketchDoc() : nullptr;
        ASSERT_TRUE(again);
        CDocumentPage* scene = again->GetFirstPage();
        ASSERT_TRUE(scene && scene->GetContent());
        EXPECT_EQ(scene->GetContent()->GetNumLayers(), 1);
        CPicLayer* back = scene->GetContent()->GetLayerFromIndex(0);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->GetName().ToUtf8(), layerName);
        const Drawn reopened = DrawnOn(back);
        EXPECT_EQ(reopened.edges, softened.edges);
        EXPECT_EQ(reopened.fills, softened.fills);
        EXPECT_EQ(reopened.strokes, 0);
        ASSERT_TRUE(h.app.CloseAllOpenDocuments(false));
    }
    h.Close();

    // The program's own publish of the saved copy, read by an independent
    // reader: more fill styles than the oval's, and no line style left.
    if (std::system("/usr/bin/python3 -c 'import yaswfp' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-yaswfp is not installed (scripts/install-deps installs it)";
    const fs::path movie = folder / "Soft.swf";
    const std::string publish = std::string("'") + KESTO_PROGRAM + "' --publish '" + binary.string() + "' '" +
                                movie.string() + "' > '" + (folder / "publish.txt").string() + "' 2>&1";
    ASSERT_EQ(std::system(publish.c_str()), 0);
    const Published published = ReadShapeStyles(movie, folder);
    ASSERT_TRUE(published.read);
    EXPECT_GE(published.shapes, 1);
    EXPECT_GT(published.fills, oval.fills);
    EXPECT_EQ(published.lines, 0);
}

// The colours (0xAARRGGBB) of the fills and of the strokes the drawing's
// edges use.
struct Colours {
    std::set<uint32_t> fills, strokes;
};

Colours ColoursOf(CSketchView& view)
{
    Colours c;
    CPicFrame* frame = view.ActiveLayer() ? view.ActiveLayer()->FindFrame(0) : nullptr;
    if (!frame)
        return c;
    std::vector<CPicShape*> shapes{frame};
    for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
        if (CPicShape* shape = child->GetCPicShapePtr())
            shapes.push_back(shape);
    for (CPicShape* shape : shapes) {
        SHAPE* s = &shape->shape;
        QTREE_ITER iter;
        QTreeIterInit(&iter, &s->qtree, 0, nullptr);
        while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
            if (e->line & styleIndexMask) {
                SHAPE_LINE line;
                ShapeGetLine(s, e->line & styleIndexMask, &line);
                c.strokes.insert(line.fill.color.all);
            }
            for (const SHAPE_EDGE_HALF& half : e->half)
                if (half.fill & styleIndexMask) {
                    SHAPE_FILL fill;
                    ShapeGetFill(s, half.fill & styleIndexMask, &fill);
                    c.fills.insert(fill.color.all);
                }
        }
    }
    return c;
}

// Expand Fill... with a distance typed in pixels and Expand or Inset chosen,
// on a rectangle drawn with its stroke: the drawing becomes its fill alone,
// each of its edges moved out (or in) by half the distance, as one step
// that Undo takes back.
TEST(ShapeDialogsWindow, ExpandFillMovesEachEdgeOfTheFillByHalfTheDistanceInOneStep)
{
    using kestoprocore::KSPreferences;
    struct Case {
        const char* name;
        const char* radio;
        const char16_t* typed;   // pixels
        int grow;                // twips each edge moves out
    };
    const Case cases[] = {{"expand by 4", "UI_EXPAND", u"4", 40},
                          {"inset by 4", "UI_INSET", u"4", -40},
                          {"expand by 10.5", "UI_EXPAND", u"10.5", 105}};
    AppWindowHarness h("kesto_shell_window_tests");
    kestotest::ToolColoursBack colours;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        KSPreferences::WriteProfileInt(u"Expand Shape", u"Distance", 80);
        KSPreferences::WriteProfileInt(u"Expand Shape", u"Expand", 0);
        CSketchView* view = h.NewDrawing();
        ASSERT_TRUE(view);
        CSketchDoc* doc = view->GetDocument();
        // 100 x 50 pixels with the tool's stroke.
        h.Draw(Qt::Key_R, SPOINT{2000, 2000}, SPOINT{4000, 3000});
        const SRECT drawn = DrawingBounds(*view, false);
        // (within a pixel of where the pointer went, on any screen)
        ASSERT_NEAR(drawn.xmax - drawn.xmin, 2000, 20);
        ASSERT_NEAR(drawn.ymax - drawn.ymin, 1000, 20);
        const Drawn before = DrawnOn(*view);
        ASSERT_GT(before.strokes, 0);
        ASSERT_TRUE(h.Choose({"Edit", "Select All"}));
        const int steps = Steps(*doc);
        const kestotest::ExpandFillShown expand = kestotest::ExpandFill(
            h, k.typed, k.radio, [&](QDialog& dialog) { Keep(dialog, std::string("expand-") + k.radio); });
        ASSERT_TRUE(expand.shown);
        EXPECT_EQ(expand.opensAt, 4) << "80 twips in pixels";
        EXPECT_EQ(Steps(*doc), steps + 1) << "one step";
        Keep(h, std::string("expanded-") + k.radio);
        const SRECT grown = DrawingBounds(*view, false);
        EXPECT_NEAR(grown.xmin, drawn.xmin - k.grow, 1);
        EXPECT_NEAR(grown.xmax, drawn.xmax + k.grow, 1);
        EXPECT_NEAR(grown.ymin, drawn.ymin - k.grow, 1);
        EXPECT_NEAR(grown.ymax, drawn.ymax + k.grow, 1);
        EXPECT_EQ(DrawnOn(*view).strokes, 0) << "the fill alone";
        ASSERT_TRUE(h.Choose({"Edit", h.UndoText()}));
        const SRECT undone = DrawingBounds(*view, false);
        EXPECT_EQ(undone.xmin, drawn.xmin);
        EXPECT_EQ(undone.xmax, drawn.xmax);
        EXPECT_EQ(DrawnOn(*view).strokes, before.strokes) << "the stroke back";
        ASSERT_TRUE(h.app.CloseAllOpenDocuments(false));
    }
}

// Convert Lines to Fills and Soften Fill Edges on a rectangle drawn with a
// stroke of 4 pixels: the stroke becomes a fill of its own colour covering
// what it covered; softened by 4 pixels in 4 steps, outward, the fill becomes
// 4 fills of its colour, a quarter more opaque each, fading out to half the
// distance beyond its edge (as Expand Fill grows it). Each is one step that
// Undo takes back.
TEST(ShapeDialogsWindow, ConvertLinesToFillsAndSoftenFillEdgesChangeTheDrawingInOneStepEach)
{
    using kestoprocore::KSPreferences;
    for (const char16_t* key : {u"Distance", u"Steps", u"Expand"})
        KSPreferences::WriteProfileInt(u"Soften Edges", key, key[0] == u'D' ? 80 : key[0] == u'S' ? 4 : 0);
    AppWindowHarness h("kesto_shell_window_tests");
    kestotest::ToolColoursBack colours;
    {
        SHAPE_LINE wide = theColorManager.m_strokeLine;
        wide.thickness = 80;
        theColorManager.SetStrokeWidth(wide, true, false, false);
    }
    CSketchView* view = h.NewDrawing();
    ASSERT_TRUE(view);
    CSketchDoc* doc = view->GetDocument();
    h.Draw(Qt::Key_R, SPOINT{2000, 2000}, SPOINT{4000, 3000});
    const Drawn drawn = DrawnOn(*view);
    const SRECT edges = DrawingBounds(*view, false), covered = DrawingBounds(*view, true);
    const Colours before = ColoursOf(*view);
    ASSERT_EQ(before.strokes.size(), 1u);
    ASSERT_EQ(before.fills.size(), 1u);
    ASSERT_EQ(covered.xmax - covered.xmin, edges.xmax - edges.xmin + 80) << "the stroke's width";
    ASSERT_TRUE(h.Choose({"Edit", "Select All"}));

    // Convert Lines to Fills.
    int steps = Steps(*doc);
    ASSERT_TRUE(h.Choose({"Modify", "Shape", "Convert Lines To Fills"}));
    EXPECT_EQ(Steps(*doc), steps + 1) << "one step";
    Keep(h, "converted");
    const Colours converted = ColoursOf(*view);
    EXPECT_TRUE(converted.strokes.empty());
    std::set<uint32_t> both = before.fills;
    both.insert(*before.strokes.begin());
    EXPECT_EQ(converted.fills, both) << "the stroke's colour is a fill";
    const SRECT outline = DrawingBounds(*view, false);
    EXPECT_NEAR(outline.xmin, covered.xmin, 1) << "the fill covers what the stroke did";
    EXPECT_NEAR(outline.xmax, covered.xmax, 1);
    EXPECT_NEAR(outline.ymin, covered.ymin, 1);
    EXPECT_NEAR(outline.ymax, covered.ymax, 1);
    ASSERT_TRUE(h.Choose({"Edit", h.UndoText()}));
    EXPECT_EQ(DrawnOn(*view).edges, drawn.edges) << "undone";
    EXPECT_EQ(DrawnOn(*view).strokes, drawn.strokes);
    EXPECT_EQ(ColoursOf(*view).strokes, before.strokes);

    // Soften Fill Edges, 4 pixels in 4 steps, outward.
    ASSERT_TRUE(h.Choose({"Edit", "Select All"}));
    steps = Steps(*doc);
    SeenDialogs dialogs;
    bool shown = false;
    dialogs.WhenShown([&](QDialog& dialog) {
        if (!dialogs.Control<UI_NumberEdit>("UI_STEPS")) {
            ADD_FAILURE() << "not the soften dialog";
            return dialogs.current->RequestCancel();
        }
        shown = true;
        Keep(dialog, "soften-wide-stroke");
        dialogs.current->RequestDefault();
    });
    ASSERT_TRUE(h.Choose({"Modify", "Shape", "Soften Fill Edges..."}));
    ASSERT_TRUE(shown);
    EXPECT_EQ(Steps(*doc), steps + 1) << "one step";
    const uint32_t rgb = *before.fills.begin() & 0xFFFFFF;
    std::set<uint32_t> rings;
    for (uint32_t alpha : {63u, 127u, 191u, 255u})
        rings.insert(alpha << 24 | rgb);
    Keep(h, "softened");
    const Colours softened = ColoursOf(*view);
    EXPECT_EQ(softened.fills, rings) << "a quarter more opaque each";
    EXPECT_TRUE(softened.strokes.empty()) << "the fills alone";
    const SRECT soft = DrawingBounds(*view, false);
    EXPECT_NEAR(soft.xmin, edges.xmin - 40, 1);
    EXPECT_NEAR(soft.xmax, edges.xmax + 40, 1);
    EXPECT_NEAR(soft.ymin, edges.ymin - 40, 1);
    EXPECT_NEAR(soft.ymax, edges.ymax + 40, 1);
    ASSERT_TRUE(h.Choose({"Edit", h.UndoText()}));
    EXPECT_EQ(DrawnOn(*view).edges, drawn.edges) << "undone";
    EXPECT_EQ(ColoursOf(*view).fills, before.fills);
    EXPECT_EQ(ColoursOf(*view).strokes, before.strokes);
}

// Optimize... at strength 0 with the totals shown, on a rectangle and an
// oval: OK changes nothing and the totals say so.
TEST(ShapeDialogsWindow, OptimizeAtStrengthZeroReportsTheCurvesItLeft)
{
    kestotest::ScriptedAlertHandler alerts;
    kestoprocore::KSPreferences::WriteProfileBool(u"Optimize Curves", u"Show Totals", true);
    AppWindowHarness h("kesto_shell_window_tests");
    kestotest::ToolColoursBack colours;
    CSketchView* view = h.NewDrawing();
    ASSERT_TRUE(view);
    h.Draw(Qt::Key_R, SPOINT{2000, 2000}, SPOINT{4000, 3000});
    h.Draw(Qt::Key_O, SPOINT{6000, 2000}, SPOINT{8000, 4000});
    ASSERT_TRUE(h.Choose({"Edit", "Select All"}));
    const Drawn drawn = DrawnOn(*view);
    SeenDialogs dialogs;
    bool shown = false;
    dialogs.WhenShown([&](QDialog&) {
        auto* strength = dialogs.Control<nubraui::controls::UI_HotTextNumber>("UI_STRENGTH");
        if (!strength) {
            ADD_FAILURE() << "not the optimize dialog";
            return dialogs.current->RequestCancel();
        }
        shown = true;
        EXPECT_EQ(strength->GetValue(), 0);
        dialogs.current->RequestDefault();
    });
    ASSERT_TRUE(h.Choose({"Modify", "Shape", "Optimize"}));
    ASSERT_TRUE(shown);
    EXPECT_EQ(DrawnOn(*view).edges, drawn.edges) << "nothing changed";
    std::string totals;
    for (const std::u16string& text : alerts.texts)
        if (CString(text.c_str()).ToUtf8().find("original shapes") != std::string::npos)
            totals = CString(text.c_str()).ToUtf8();
    const size_t had = totals.find("had "), has = totals.find("has ");
    ASSERT_NE(had, std::string::npos) << totals;
    ASSERT_NE(has, std::string::npos) << totals;
    const int before = std::atoi(totals.c_str() + had + 4), after = std::atoi(totals.c_str() + has + 4);
    EXPECT_GT(before, 0) << totals;
    EXPECT_EQ(after, before) << totals;
    EXPECT_NE(totals.find("a 0% reduction"), std::string::npos) << totals;
}

TEST(ShapeDialogsWindow, LayerPropertiesFromTheLayersMenuRenamesTheLayerInOneStep)
{
    AppWindowHarness h("kesto_shell_window_tests");
    CSketchView* view = h.NewDrawing();
    ASSERT_TRUE(view);
    CSketchDoc* doc = view->GetDocument();
    CPicLayer* layer = view->ActiveLayer();
    ASSERT_TRUE(layer);
    tarvel::TarvelTimelinePanel* timeline = h.Timeline();
    tarvel::TarvelTrackControl* track = timeline ? timeline->GetTrackControl() : nullptr;
    ASSERT_TRUE(track);
    SeenDialogs dialogs;
    // The right-click selects the layer first (a step of its own).
    int steps = -1;
    std::u16string shownName;
    dialogs.WhenShown([&](QDialog& shown) {
        auto* name = dialogs.Control<nubraui::controls::UI_TextEdit>("ID_LayerProperties_Name");
        if (!name) {
            ADD_FAILURE() << "not the layer properties dialog";
            return dialogs.current->RequestCancel();
        }
        Keep(shown, "layer-properties");
        steps = Steps(*doc);
        shownName = name->GetText();
        name->UI_UserEditedText(u"Art");
        dialogs.current->RequestDefault();
    });
    bool chose = false;
    ChooseFromTheMenuThatComes(QStringLiteral("Properties..."), chose);
    const tarvel::TRect list = track->mLayerListRect;
    const tarvel::TPoint at{list.x + 40, list.y + track->mLayerHeight / 2};
    using nubraui::ui::MouseEvent;
    timeline->UI_DispatchMouseEvent(MouseEvent(MouseEvent::kPress, 2, 1, at, 0));
    timeline->UI_DispatchMouseEvent(MouseEvent(MouseEvent::kRelease, 2, 1, at, 0));
    h.Settle();
    ASSERT_TRUE(chose);
    EXPECT_EQ(shownName, u"Layer 1");
    EXPECT_EQ(layer->GetName().ToUtf8(), "Art");
    EXPECT_EQ(Steps(*doc), steps + 1) << "one step";
    EXPECT_EQ(h.UndoText(), QStringLiteral("Undo Layer Properties"));
    ASSERT_TRUE(h.Choose({"Edit", h.UndoText()}));
    EXPECT_EQ(layer->GetName().ToUtf8(), "Layer 1");
}

// A right-click on a frame of the timeline's row `row` (0 the top one),
// choosing the enabled item `item` of the menu that comes: false when it
// is not there.
bool ChooseFromFrameMenu(AppWindowHarness& h, int row, int frame, const QString& item)
{
    tarvel::TarvelTimelinePanel* timeline = h.Timeline();
    tarvel::TarvelTrackControl* track = timeline ? timeline->GetTrackControl() : nullptr;
    if (!track)
        return false;
    bool chose = false;
    ChooseFromTheMenuThatComes(item, chose);
    const tarvel::TRect g = track->mFrameGridRect;
    const tarvel::TPoint at{g.x + (frame - track->mStartFrame) * track->mFrameWidth + track->mFrameWidth / 2,
                            g.y + row * track->mLayerHeight + track->mLayerHeight / 2};
    using nubraui::ui::MouseEvent;
    timeline->UI_DispatchMouseEvent(MouseEvent(MouseEvent::kPress, 2, 1, at, 0));
    timeline->UI_DispatchMouseEvent(MouseEvent(MouseEvent::kRelease, 2, 1, at, 0));
    h.Settle();
    return chose;
}

// The matrix of the clip of `layer`'s first span on frame `frame`.
MATRIX ClipMatrixAt(CPicLayer* layer, int frame)
{
    MATRIX m{};
    CPicFrame* span = layer ? layer->FindFrame(0) : nullptr;
    if (span && span->GetFirstChild())
        span->GetFirstChild()->GetAnimationXFormMatrix(&m, frame, false, true);
    return m;
}

TEST(ShapeDialogsWindow, PasteMotionSpecialWithOnlyPositionPastesThePositionAlone)
{
    kestotest::ScriptedAlertHandler alerts;
    AppWindowHarness h("kesto_shell_window_tests");
    CSketchView* view = h.NewDrawing();
    ASSERT_TRUE(view);
    CPicLayer* from = view->ActiveLayer();
    ASSERT_TRUE(from);

    // The first tween moves its clip 6000 twips right and turns it.
    {
        kestotest::SymbolDialogAnswer symbols(u"Ball");
        h.Draw(Qt::Key_R, SPOINT{2000, 2000}, SPOINT{3000, 3000});
        ASSERT_TRUE(h.Choose({"Edit", "Select All"}));
        h.Key(Qt::Key_F8);
        ASSERT_TRUE(h.Choose({"Insert", "Motion Tween"}));
    }
    h.DragStage(SPOINT{2500, 2500}, SPOINT{8500, 2500});
    ASSERT_TRUE(h.Choose({"Modify", "Transform", "Rotate 90° CW"}));
    const MATRIX fromStart = ClipMatrixAt(from, 0), fromEnd = ClipMatrixAt(from, 23);
    ASSERT_NEAR(fromEnd.tx - fromStart.tx, 6000, 40);
    ASSERT_NE(fromEnd.b, 0) << "turned";

    // The second, on a layer above, stays where it is.
    ASSERT_TRUE(h.Choose({"Insert", "Timeline", "Layer"}));
    view->SetActiveFrame(0);
    h.Settle();
    {
        kestotest::SymbolDialogAnswer symbols(u"Box");
        h.Draw(Qt::Key_R, SPOINT{2000, 8000}, SPOINT{3000, 9000});
        h.ClickStage(SPOINT{2500, 8500});
        h.Key(Qt::Key_F8);
        ASSERT_TRUE(h.Choose({"Insert", "Motion Tween"}));
    }
    // (the tween's layer is the one made again by the command)
    CPicLayer* onto = view->ActiveLayer();
    ASSERT_TRUE(onto && onto != from);
    ASSERT_TRUE(onto->FindFrame(0) && onto->FindFrame(0)->GetSpanType() == CPicFrame::kMotionSpan);
    const MATRIX ontoStart = ClipMatrixAt(onto, 0);
    EXPECT_EQ(ClipMatrixAt(onto, 23).tx, ontoStart.tx);

    // (the timeline's rows in the order of the layers' indices)
    CPicPage* content = view->GetPage()->GetContent();
    int fromRow = -1, ontoRow = -1;
    for (int i = 0; i < content->GetNumLayers(); ++i) {
        fromRow = content->GetLayerFromIndex(i) == from ? i : fromRow;
        ontoRow = content->GetLayerFromIndex(i) == onto ? i : ontoRow;
    }
    ASSERT_TRUE(fromRow >= 0 && ontoRow >= 0);
    ASSERT_TRUE(ChooseFromFrameMenu(h, fromRow, 5, QStringLiteral("Copy Properties")));
    // The dialog with only Position left checked.
    const MATRIX ontoAt5 = ClipMatrixAt(onto, 5);
    SeenDialogs dialogs;
    int shown = 0;
    dialogs.WhenShown([&](QDialog& dialog) {
        using nubraui::controls::UI_Checkbox;
        auto* position = dialogs.Control<UI_Checkbox>("ID_PASTEPROPSPOSITION");
        auto* rotation = dialogs.Control<UI_Checkbox>("ID_PASTEPROPSROTATION");
        if (!position || !rotation) {
            ADD_FAILURE() << "not the paste special dialog";
            return dialogs.current->RequestCancel();
        }
        Keep(dialog, "paste-motion-special");
        ++shown;
        for (const char* name : {"ID_PASTEPROPSPOSITION", "ID_PASTEPROPSROTATION", "ID_PASTEPROPSSCALE",
                                 "ID_PASTEPROPSSKEW", "ID_PASTEPROPSCOLORXFORM", "ID_PASTEPROPSFILTERS"}) {
            auto* box = dialogs.Control<UI_Checkbox>(name);
            const int want = box == position ? 1 : 0;
            if (box && box->IsEnabled() && box->GetValue() != want)
                box->Toggle();
        }
        dialogs.current->RequestDefault();
    });
    ASSERT_TRUE(ChooseFromFrameMenu(h, ontoRow, 5, QStringLiteral("Paste Properties Special...")));
    EXPECT_EQ(shown, 1);
    for (int f : {5, 23}) {
        SCOPED_TRACE(f);
        const MATRIX m = ClipMatrixAt(onto, f);
        EXPECT_TRUE(m.tx != ontoStart.tx || m.ty != ontoStart.ty) << "the position came";
        EXPECT_EQ(m.b, 0) << "no turn";
        EXPECT_EQ(m.c, 0);
        EXPECT_EQ(m.a, ontoStart.a) << "no scale";
        EXPECT_EQ(m.d, ontoStart.d);
    }
    // One step, undone.
    ASSERT_TRUE(h.Choose({"Edit", h.UndoText()}));
    EXPECT_EQ(ClipMatrixAt(onto, 5).tx, ontoAt5.tx);
    EXPECT_EQ(ClipMatrixAt(onto, 5).ty, ontoAt5.ty);
}

} // namespace shapedialogswindow
} // namespace
