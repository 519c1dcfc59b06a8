// Script-backed objects in the whole main window, offscreen. No tool makes
// one, so the test places them on the first keyframe: an object of no kind
// and a rich text container (the kind the saved forms write). Drawn
// through the renderer each shows its box with both diagonals in black;
// drawn through the live stage the object of no kind shows the same and the
// container is on the stage (its look there is its preview's); the free
// transform tool's scale widens the object's box, its own scale staying 1,
// as one step that Undo takes back; the
// document saved as a package and as a folder opens again with the
// container's box, matrix, name and markup, the folder's XML read by an
// independent reader; saved for version 10 the container alone is kept.
// A drawing held as a shape symbol shows its artwork, takes the paint
// bucket as one step that Undo takes back, gives the eyedropper its fill
// colour, takes the ink bottle's stroke style as one step, offers its
// artwork's corners to snapping, and comes back from a binary save with its class, its artwork
// and the bucket's colour. Each runs with the views drawn through the
// renderer and through the live stage.
#include "shell/tests/window/AppWindowHarness.h"

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/EyeDropperTool.h"
#include "SketchView/SNAP.h"
#include "DrawingTools/ToolManager.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicASObj.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShapeObj.h"
#include "ObjectStore/PersistentData.h"
#include "ObjectStore/tests/PicShapeFixtures.h"
#include "ColorManagement/TarvelColorDef.h"
#include "ColorManagement/manager/ColorManager.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeStyle.h"
#include "ObjectStore/PicVeldsparText.h"
#include "LiveStage/LiveStage.h"
#include "AppDocuments/KsDocument.h"
#include "shell/tests/ShellTestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kestotest::AppWindowHarness;

CSketchDoc* SketchDocOf(kestopro::BaseDocument* document)
{
    auto* ks = dynamic_cast<kestopro::KsDocument*>(document);
    return ks ? ks->GetSketchDoc() : nullptr;
}

std::vector<CPicASObj*> ScriptObjects(CPicObj* keyframe)
{
    std::vector<CPicASObj*> found;
    for (CPicObj* child = keyframe ? keyframe->GetFirstChild() : nullptr; child; child = child->GetNext())
        if (auto* scripted = mivrel::DynamicDowncast<CPicASObj>(child))
            found.push_back(scripted);
    return found;
}

// Whether the viewport shows dark pixels along both diagonals of a stage
// rectangle (twips) and light ones inside, away from the lines.
struct BoxLook
{
    int diagonalSamples = 0;
    int darkOnDiagonals = 0;
    bool lightBetween = false;
};

BoxLook LookAtBox(AppWindowHarness& h, const SRECT& twips)
{
    SketchViewPanel* stage = h.ActiveStage();
    const QImage grab = stage->GetScrollView()->viewport()->grab().toImage();
    const double ratio = grab.devicePixelRatio();
    const auto pixel = [&](double fx, double fy) {
        const SPOINT p{static_cast<int32_t>(twips.xmin + fx * (twips.xmax - twips.xmin)),
                       static_cast<int32_t>(twips.ymin + fy * (twips.ymax - twips.ymin))};
        return AppWindowHarness::ViewportPoint(*stage, p) * ratio;
    };
    const auto darkNear = [&](QPoint p) {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (grab.rect().contains(p.x() + dx, p.y() + dy) && qGray(grab.pixel(p.x() + dx, p.y() + dy)) < 100)
                    return true;
        return false;
    };
    BoxLook look;
    for (int i = 1; i < 10; ++i) {
        const double f = i / 10.0;
        for (QPoint p : {pixel(f, f), pixel(f, 1 - f)}) {
            ++look.diagonalSamples;
            look.darkOnDiagonals += darkNear(p);
        }
    }
    const QPoint between = pixel(0.2, 0.5);
    look.lightBetween = grab.rect().contains(between) && qGray(grab.pixel(between)) > 200;
    return look;
}

// The standard output of a command, without its last line feed.
std::string Command(const std::string& command)
{
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, n);
        ::pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

SRECT BoundsOf(CPicObj* object)
{
    CPicBounds b;
    object->GetBounds(&b);
    return b.m_rect;
}

// The views drawn through the live stage, or through the renderer, while it
// lives.
struct ViewsOnStageSetting {
    explicit ViewsOnStageSetting(bool on) : was(CStagePlayer::ViewsOnStage()) { CStagePlayer::SetViewsOnStage(on); }
    ~ViewsOnStageSetting() { CStagePlayer::SetViewsOnStage(was); }
    ViewsOnStageSetting(const ViewsOnStageSetting&) = delete;
    ViewsOnStageSetting& operator=(const ViewsOnStageSetting&) = delete;
    bool was;
};

// Whether the view's page is drawn by the live stage now.
bool DrawnThroughTheStage(CSketchView* view)
{
    IStagePlayer* player = view->GetStagePlayer(false);
    return player && player->PagesOnStage() && view->DrawsOnStage();
}

void ObjectsShowTheirBoxScaleAndComeBack(bool onStage)
{
    const fs::path folder = kestotest::ScratchFolder(onStage ? "window-script-objects-stage" : "window-script-objects");
    kestotest::ScriptedAlertHandler alerts;
    AppWindowHarness h("kesto_shell_window_tests");
    CSketchView* view = h.NewDrawing();
    ASSERT_TRUE(view);
    CSketchDoc* doc = view->GetDocument();
    CPicFrame* key = view->ActiveLayer()->FindFrame(0);
    ASSERT_TRUE(key);

    // Both objects inside the part of the stage the window shows.
    h.Settle();
    SRECT visible;
    view->ViewRect(&visible, false);
    const int32_t w = visible.xmax - visible.xmin;
    ASSERT_GT(w, 4000);
    ASSERT_GT(visible.ymax - visible.ymin, 8000);
    // Every edge on a whole pixel (20 twips), whatever the window's width:
    // the diagonals are then drawn dark where they are sampled.
    const int32_t left = visible.xmin + w / 20 / 20 * 20, top = visible.ymin + 1000;
    const int32_t width = (w * 2 / 5) / 20 * 20;
    const SRECT box{0, width, 0, 2400};
    auto* object = new CPicASObj(&box, CString(u"{\"kind\":\"panel\"}"), false);
    key->AddChild(object, CPicObj::kLast);
    MATRIX objectAt{fixed1, 0, 0, fixed1, left, top};
    object->SetMatrix(&objectAt);
    const int32_t textWidth = (w * 3 / 10) / 20 * 20;
    const SRECT frame{0, textWidth, 0, 1000};
    auto* text = new CPicVeldsparText(&frame, CString(u"<flow><p>Hi</p></flow>"), false);
    key->AddChild(text, CPicObj::kLast);
    MATRIX textAt{fixed1, 0, 0, fixed1, visible.xmin + w * 11 / 20 / 20 * 20, top + 4000};
    text->SetMatrix(&textAt);
    text->SetPIInstanceName(CString(u"caption"));
    doc->FreeTransactions(0);
    view->InvalidateDocRect(nullptr, false, true);
    h.Settle();

    const SRECT objectBounds{left, left + width, top, top + 2400};
    const SRECT textBounds{textAt.tx, textAt.tx + textWidth, textAt.ty, textAt.ty + 1000};
    EXPECT_EQ(DrawnThroughTheStage(view), onStage);
    // On the stage the object of no kind shows its placeholder; what the
    // rich text container shows there is its preview's (the stage core's
    // rich text display), so only its place on the stage is checked.
    for (CPicASObj* shown : {static_cast<CPicASObj*>(object), static_cast<CPicASObj*>(text)}) {
        if (onStage && shown == text) {
            EXPECT_TRUE(text->HasStagePresence());
            continue;
        }
        const SRECT& r = shown == object ? objectBounds : textBounds;
        const BoxLook look = LookAtBox(h, r);
        EXPECT_EQ(look.darkOnDiagonals, look.diagonalSamples) << r.xmin;
        EXPECT_TRUE(look.lightBetween) << r.xmin;
    }

    // The free transform tool's right-hand handle dragged to twice the
    // width: one Scale step, which Undo takes back.
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    h.Key(Qt::Key_Q);
    h.ClickStage(SPOINT{left + 200, top + 1200});
    ASSERT_TRUE(object->IsSelected());
    ASSERT_FALSE(text->IsSelected());
    view->UpdateHandles();
    const SRECT handles = view->GetHandleRect();
    ASSERT_FALSE(RectIsEmpty(&handles));
    const int32_t middle = (handles.ymin + handles.ymax) / 2;
    h.DragStage(SPOINT{handles.xmax, middle}, SPOINT{handles.xmax + (handles.xmax - handles.xmin), middle});
    EXPECT_EQ(h.UndoText().toStdString(), "Undo Scale");
    const SRECT scaled = BoundsOf(object);
    EXPECT_NEAR(scaled.xmin, left, 40);
    EXPECT_NEAR(scaled.xmax, left + 2 * width, 80);
    EXPECT_NEAR(scaled.ymin, top, 40);
    EXPECT_NEAR(scaled.ymax, top + 2400, 40);
    // The box took the new width; the object's own scale stayed 1.
    EXPECT_NEAR(object->GetBox().xmax - object->GetBox().xmin, 2 * width, 80);
    EXPECT_EQ(object->GetBox().ymax - object->GetBox().ymin, 2400);
    MATRIX afterScale;
    object->GetMatrix(&afterScale);
    EXPECT_EQ(afterScale.a, fixed1);
    EXPECT_EQ(afterScale.d, fixed1);
    EXPECT_EQ(afterScale.b, 0);
    EXPECT_EQ(afterScale.c, 0);
    // Shown again across the wider box, both diagonals (where the
    // transformation point's circle does not cover them, at the centre).
    view->InvalidateDocRect(nullptr, false, true);
    h.Settle();
    const SRECT wide{left, left + object->GetBox().xmax - object->GetBox().xmin, top, top + 2400};
    const BoxLook wider = LookAtBox(h, wide);
    EXPECT_GE(wider.darkOnDiagonals, wider.diagonalSamples - 2);
    ASSERT_TRUE(h.Choose({"Edit", "Undo Scale"}));
    const SRECT undone = BoundsOf(object);
    EXPECT_NEAR(undone.xmin, left, 2);
    EXPECT_NEAR(undone.xmax, left + width, 2);
    EXPECT_EQ(object->GetBox().xmax - object->GetBox().xmin, width);
    MATRIX afterUndo;
    object->GetMatrix(&afterUndo);
    EXPECT_EQ(afterUndo.a, fixed1);
    EXPECT_EQ(afterUndo.tx, left);
    EXPECT_EQ(afterUndo.ty, top);

    // Scaled by 2 about its centre (as the transform panel and scripts
    // scale): the box widens on both sides, the object's own scale still 1.
    MATRIX twice{fixed1 * 2, 0, 0, fixed1, 0, 0};
    view->TransformSelection(&twice, true, false, false, false, true);
    const SRECT centred = BoundsOf(object);
    EXPECT_NEAR(centred.xmin, left - width / 2, 40);
    EXPECT_NEAR(centred.xmax, left + width + width / 2, 40);
    EXPECT_EQ(centred.ymin, top);
    EXPECT_EQ(object->GetBox().xmax - object->GetBox().xmin, 2 * width);
    MATRIX afterCentred;
    object->GetMatrix(&afterCentred);
    EXPECT_EQ(afterCentred.a, fixed1);
    const QString undoCentred = h.UndoText();
    ASSERT_TRUE(undoCentred.startsWith("Undo "));
    ASSERT_TRUE(h.Choose({"Edit", undoCentred}));
    EXPECT_EQ(BoundsOf(object).xmin, left);
    EXPECT_EQ(object->GetBox().xmax - object->GetBox().xmin, width);
    tools->DoSetTool(tools->Gesture());

    // Saved as a package and as a folder.
    const fs::path packageForm = folder / "Objects.ksa";
    const fs::path folderForm = folder / "Objects" / "Objects.xks";
    doc->SetOpenedAsXKSFolder(false);
    ASSERT_TRUE(doc->OnSaveDocument(packageForm.u16string().c_str()));
    fs::create_directories(folderForm.parent_path());
    doc->SetOpenedAsXKSFolder(true);
    ASSERT_TRUE(doc->OnSaveDocument(folderForm.u16string().c_str()));
    if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
        const std::string xml = (folderForm.parent_path() / "DOMDocument.xml").string();
        EXPECT_EQ(std::system(("xmllint --noout '" + xml + "'").c_str()), 0);
        // The one script-backed element is the container's, with its name
        // and its box.
        EXPECT_EQ(Command("xmllint --xpath \"count(//*[local-name()='DOMVeldsparText'])\" '" + xml + "'"), "1");
        EXPECT_EQ(Command("xmllint --xpath \"string(//*[local-name()='DOMVeldsparText']/@name)\" '" + xml + "'"),
                  "caption");
        EXPECT_EQ(Command("xmllint --xpath \"string(//*[local-name()='DOMVeldsparText']/@boundsRight)\" '" + xml +
                          "'"),
                  std::to_string(textWidth));
    }
    if (std::system("command -v unzip >/dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system(("unzip -tq '" + packageForm.string() + "' >/dev/null").c_str()), 0);
    }
    ASSERT_TRUE(h.app.CloseAllOpenDocuments(false));

    for (const fs::path& saved : {packageForm, folderForm}) {
        SCOPED_TRACE(saved.string());
        CSketchDoc* again = SketchDocOf(h.Open(saved));
        ASSERT_TRUE(again);
        CDocumentPage* scene = again->GetFirstPage();
        ASSERT_TRUE(scene && scene->GetContent());
        CPicLayer* layer = scene->GetContent()->GetLayerFromIndex(0);
        ASSERT_TRUE(layer);
        // The saved forms write the container's element; an object of no
        // kind has none and is left out, as a version 10 binary leaves out
        // both.
        const std::vector<CPicASObj*> back = ScriptObjects(layer->FindFrame(0));
        ASSERT_EQ(back.size(), 1u);
        ASSERT_TRUE(back[0]->IsPicVeldsparText());
        EXPECT_EQ(back[0]->GetData(), CString(u"<flow><p>Hi</p></flow>"));
        EXPECT_EQ(back[0]->GetInstanceName(), CString(u"caption"));
        EXPECT_EQ(back[0]->GetBox().xmax - back[0]->GetBox().xmin, textWidth);
        EXPECT_EQ(back[0]->GetBox().ymax - back[0]->GetBox().ymin, 1000);
        const SRECT shown = BoundsOf(back[0]);
        EXPECT_EQ(shown.xmin, textBounds.xmin);
        EXPECT_EQ(shown.ymin, textBounds.ymin);
        h.Settle();
        SRECT shownArea;
        h.ActiveStage()->GetSketchView()->ViewRect(&shownArea, false);
        ASSERT_TRUE(shownArea.xmin <= textBounds.xmin && textBounds.xmax <= shownArea.xmax &&
                    shownArea.ymin <= textBounds.ymin && textBounds.ymax <= shownArea.ymax);
        if (onStage) {
            EXPECT_TRUE(back[0]->HasStagePresence());
        } else {
            const BoxLook look = LookAtBox(h, textBounds);
            EXPECT_EQ(look.darkOnDiagonals, look.diagonalSamples);
            EXPECT_TRUE(look.lightBetween);
        }
        ASSERT_TRUE(h.app.CloseAllOpenDocuments(false));
    }

    // Saved for version 10, a binary document: the container's record is
    // the base record of schema 0 with its own after it, and it comes back
    // with its box, name and markup; an object of no kind is left out.
    const fs::path binary = folder / "Objects10.ksa";
    {
        CSketchDoc* again = SketchDocOf(h.Open(folderForm));
        ASSERT_TRUE(again);
        ASSERT_TRUE(again->DoFileSaveAs(kestotest::U16(binary).c_str(), 10, false));
        h.Settle();
        h.app.CloseAllOpenDocuments(false);
    }
    CSketchDoc* old = SketchDocOf(h.Open(binary));
    ASSERT_TRUE(old);
    CDocumentPage* scene = old->GetFirstPage();
    ASSERT_TRUE(scene && scene->GetContent());
    CPicLayer* layer = scene->GetContent()->GetLayerFromIndex(0);
    ASSERT_TRUE(layer && layer->FindFrame(0));
    const std::vector<CPicASObj*> kept = ScriptObjects(layer->FindFrame(0));
    ASSERT_EQ(kept.size(), 1u);
    ASSERT_TRUE(kept[0]->IsPicVeldsparText());
    EXPECT_EQ(kept[0]->GetData(), CString(u"<flow><p>Hi</p></flow>"));
    EXPECT_EQ(kept[0]->GetInstanceName(), CString(u"caption"));
    EXPECT_EQ(kept[0]->GetBox().xmax - kept[0]->GetBox().xmin, textWidth);
    const SRECT keptBounds = BoundsOf(kept[0]);
    EXPECT_EQ(keptBounds.xmin, textBounds.xmin);
    EXPECT_EQ(keptBounds.ymin, textBounds.ymin);
}

TEST(ScriptObjectWindow, ObjectsShowTheirBoxScaleAsOneStepAndComeBackFromBothSavedForms)
{
    for (bool onStage : {false, true}) {
        SCOPED_TRACE(onStage ? "views drawn through the live stage" : "views drawn through the renderer");
        const ViewsOnStageSetting setting(onStage);
        ObjectsShowTheirBoxScaleAndComeBack(onStage);
    }
}

// The fill colour of the drawing's artwork at a point of it (twips).
uint32_t ArtworkColourAt(CPicShapeObj* drawing, SPOINT twips)
{
    CPicShape* art = drawing ? drawing->GetTheParent() : nullptr;
    if (!art)
        return 0;
    PointShift(&twips, shapeUnitShift);
    SHAPE_FILL fill{};
    if (SHAPE_CONTOUR* area = ShapeFindContour(&art->shape, &twips))
        ShapeGetFill(&art->shape, area->fill & styleIndexMask, &fill);
    return fill.color.all;
}

// The grab's colour at a stage point (twips).
QRgb StageColourAt(AppWindowHarness& h, SPOINT twips)
{
    SketchViewPanel* stage = h.ActiveStage();
    const QImage grab = stage->GetScrollView()->viewport()->grab().toImage();
    const QPoint at = AppWindowHarness::ViewportPoint(*stage, twips) * grab.devicePixelRatio();
    return grab.rect().contains(at) ? grab.pixel(at) : 0;
}

void AShapeSymbolShowsItsArtworkTakesTheBucketAndComesBack(bool onStage)
{
    constexpr uint32_t kRed = 0xffff0000u;
    constexpr uint32_t kBlue = 0xff0000ffu;
    const fs::path folder = kestotest::ScratchFolder(onStage ? "window-shape-symbol-stage" : "window-shape-symbol");
    kestotest::ScriptedAlertHandler alerts;
    AppWindowHarness h("kesto_shell_window_tests");
    CSketchView* view = h.NewDrawing();
    ASSERT_TRUE(view);
    CSketchDoc* doc = view->GetDocument();
    CPicFrame* key = view->ActiveLayer()->FindFrame(0);
    ASSERT_TRUE(key);
    h.Settle();
    SRECT visible;
    view->ViewRect(&visible, false);
    ASSERT_GT(visible.xmax - visible.xmin, 4000);
    ASSERT_GT(visible.ymax - visible.ymin, 3000);

    // A red rectangle of 2000 x 1000 twips held by a graphic symbol's page
    // that the Library does not list, placed as a drawing object.
    auto* page = new CDocumentPage(doc);
    page->Create(doc, true);
    page->SetSymbolType(CDocumentPage::kGraphic);
    page->SetLabel(u"Drawing");
    doc->AddSymbol(page, doc->GetFirstSymbol(), false);
    CPicFrame* art = page->GetContent()->GetLayerFromIndex(0)->FindFrame(0);
    picshapetest::AddFilledRect(art, SRECT{0, 2000, 0, 1000}, kRed);
    // The right half of its top edge stroked, solid and black: the artwork
    // has a corner in the middle of the top edge.
    picshapetest::AddStrokeEdge(&art->shape, SPOINT{1000 << shapeUnitShift, 0}, SPOINT{2000 << shapeUnitShift, 0});
    auto* drawing = new CPicShapeObj(false);
    key->AddChild(drawing);
    drawing->Attach(page);
    const int32_t left = visible.xmin + 1000, top = visible.ymin + 1000;
    MATRIX at{fixed1, 0, 0, fixed1, left, top};
    drawing->SetMatrix(&at);
    drawing->AddPersistentDataItem(new CStringPersistentData(CString(u"shapeType"), CString(u"rectangle")));
    doc->FreeTransactions(0);
    view->InvalidateDocRect(nullptr, false, true);
    h.Settle();

    const SPOINT middle{left + 1000, top + 500};
    EXPECT_EQ(DrawnThroughTheStage(view), onStage);
    EXPECT_EQ(qRed(StageColourAt(h, middle)), 255);
    EXPECT_EQ(qBlue(StageColourAt(h, middle)), 0);
    EXPECT_GT(qRed(StageColourAt(h, SPOINT{left + 3000, top + 500})), 200) << "white beside it";
    EXPECT_GT(qBlue(StageColourAt(h, SPOINT{left + 3000, top + 500})), 200);

    // Snapping near the middle of its top edge finds the artwork's corner
    // there, which its box does not have.
    SNAP_CONTEXT snap;
    SPOINT near{left + 1030, top + 40};
    SnapInit(&snap, &near, 100);
    SnapTestObject(&snap, drawing);
    EXPECT_EQ(snap.bestRank, kSnapRankVertex);
    EXPECT_EQ(snap.bestPoint.x, left + 1000);
    EXPECT_EQ(snap.bestPoint.y, top);

    // The paint bucket with a blue fill: one step, which Undo takes back.
    theColorManager.SetFillColor(false, TarvelColorDef(nubraui::drawbot::ColorRGBA{0, 0, 1, 1}, true), false);
    h.Key(Qt::Key_K);
    h.ClickStage(middle);
    EXPECT_EQ(ArtworkColourAt(drawing, SPOINT{1000, 500}), kBlue);
    EXPECT_EQ(h.UndoText().toStdString().rfind("Undo ", 0), 0u) << h.UndoText().toStdString();
    EXPECT_EQ(qBlue(StageColourAt(h, middle)), 255);
    const QString bucketStep = h.UndoText();
    ASSERT_TRUE(h.Choose({"Edit", bucketStep}));
    EXPECT_EQ(ArtworkColourAt(drawing, SPOINT{1000, 500}), kRed);
    EXPECT_EQ(qRed(StageColourAt(h, middle)), 255);
    ASSERT_TRUE(h.Choose({"Edit", QString(bucketStep).replace("Undo", "Redo")}));
    EXPECT_EQ(ArtworkColourAt(drawing, SPOINT{1000, 500}), kBlue);

    // The eyedropper on the drawing takes its fill colour as the current
    // one and stays the tool; the drawing is not changed.
    theColorManager.SetFillColor(false, TarvelColorDef(nubraui::drawbot::ColorRGBA{0, 1, 0, 1}, true), false);
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    tools->DoSetTool(tools->EyeDropper());
    const QString beforePick = h.UndoText();
    h.ClickStage(middle);
    TarvelColorDef picked(nubraui::drawbot::ColorRGBA{1, 1, 1, 1}, true);
    EXPECT_FALSE(theColorManager.GetFillColor(&picked)) << "a colour, not none";
    const nubraui::drawbot::ColorRGBA rgba = picked.ToColorRGBA();
    EXPECT_NEAR(rgba.red, 0.0, 0.01);
    EXPECT_NEAR(rgba.green, 0.0, 0.01);
    EXPECT_NEAR(rgba.blue, 1.0, 0.01);
    EXPECT_EQ(tools->GetActiveTool(), static_cast<TOOL*>(tools->EyeDropper()));
    EXPECT_EQ(h.UndoText(), beforePick);
    EXPECT_EQ(ArtworkColourAt(drawing, SPOINT{1000, 500}), kBlue);

    // The ink bottle with a dotted stroke restyles the drawing's stroke as
    // one step, which Undo takes back.
    SHAPE_LINE stroke;
    ASSERT_TRUE(drawing->GetStroke(&stroke));
    ASSERT_EQ(stroke.style, SHAPE_LINE::lineSolid);
    PENCIL* ink = tools->Pencil();
    ink->SetMode(3);
    tools->DoSetTool(ink);
    ink->strokeStyle = stroke;
    ink->strokeStyle.style = SHAPE_LINE::lineDotted;
    h.ClickStage(middle);
    ASSERT_TRUE(drawing->GetStroke(&stroke));
    EXPECT_EQ(stroke.style, SHAPE_LINE::lineDotted);
    const QString inkStep = h.UndoText();
    EXPECT_NE(inkStep, beforePick);
    ASSERT_TRUE(h.Choose({"Edit", inkStep}));
    ASSERT_TRUE(drawing->GetStroke(&stroke));
    EXPECT_EQ(stroke.style, SHAPE_LINE::lineSolid);
    EXPECT_EQ(ArtworkColourAt(drawing, SPOINT{1000, 500}), kBlue) << "the fill stays";
    ink->SetMode(0);
    tools->DoSetTool(tools->Gesture());

    // Saved as a binary document and opened again: the drawing keeps its
    // class, its data, its place and the bucket's colour.
    const fs::path binary = folder / "Drawing10.ksa";
    ASSERT_TRUE(doc->DoFileSaveAs(kestotest::U16(binary).c_str(), 10, false));
    h.Settle();
    ASSERT_TRUE(h.app.CloseAllOpenDocuments(false));
    CSketchDoc* again = SketchDocOf(h.Open(binary));
    ASSERT_TRUE(again);
    CDocumentPage* scene = again->GetFirstPage();
    ASSERT_TRUE(scene && scene->GetContent());
    CPicLayer* layer = scene->GetContent()->GetLayerFromIndex(0);
    ASSERT_TRUE(layer && layer->FindFrame(0));
    CPicShapeObj* back = nullptr;
    for (CPicObj* child = layer->FindFrame(0)->GetFirstChild(); child; child = child->GetNext())
        if (auto* found = mivrel::DynamicDowncast<CPicShapeObj>(child))
            back = found;
    ASSERT_TRUE(back);
    EXPECT_EQ(ArtworkColourAt(back, SPOINT{1000, 500}), kBlue);
    const SRECT placed = BoundsOf(back);
    EXPECT_NEAR(placed.xmin, left, 20);
    EXPECT_NEAR(placed.ymin, top, 20);
    h.Settle();
    EXPECT_EQ(qBlue(StageColourAt(h, middle)), 255);
    EXPECT_EQ(qRed(StageColourAt(h, middle)), 0);
}

TEST(ScriptObjectWindow, AShapeSymbolShowsItsArtworkTakesTheBucketAsOneStepAndComesBackFromABinarySave)
{
    for (bool onStage : {false, true}) {
        SCOPED_TRACE(onStage ? "views drawn through the live stage" : "views drawn through the renderer");
        const ViewsOnStageSetting setting(onStage);
        AShapeSymbolShowsItsArtworkTakesTheBucketAndComesBack(onStage);
    }
}

} // namespace
