// What the colour manager reads of and does to a stage view's selection:
// the first fill and stroke and whether they are uniform, the swap in one
// step, a bitmap fill whose bitmap left the document, the primitive
// settings live and committed, and additions to the document's swatches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocSwatches.h"
#include "SketchView/tests/SketchViewFixture.h"
#include "ColorManagement/ColorList.h"
#include "ColorManagement/manager/ColorManager.h"
#include "ColorManagement/manager/SwatchCommands.h"
#include "ColorManagement/manager/tests/ColoursToTheStage.h"
#include "Preferences/KSPreferences.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/FileOperations.h"
#include "Utility/MasterHandlers.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/Tool.h"
#include "DrawingTools/ToolManager.h"
#include "Geometry/ShapeFeatures.h"
#include "Geometry/ShapeSelect.h"
#include "History/Undo.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicOval.h"
#include "ObjectStore/PicRect.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/tests/PicShapeFixtures.h"

namespace {

using namespace sketchviewtest;

constexpr uint32_t kBlue = 0xFF0000FFu;

// The fixture's view has to answer that it is active, so that code which asks for the active
// view's state works with it.
class ActiveView : public TestSketchView
{
public:
    bool IsActiveView() override { return true; }
};

// A document with one layer and one frame, shown in a view registered as the active one. The
// member order matters: the layer comes from the document and the frame from the layer, and the
// view is destroyed before the document it shows.
struct Scene {
    stagetest::StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    CPicFrame* frame = layer->FindFrame(0);
    ActiveView view;
    Scene()
    {
        layer->SetCurrent();
        view.SetPage(&d.scene);
        SetActiveSketchView(&view);
    }
    // The registration is a bare pointer to a member, so it is cleared before the view goes;
    // otherwise the next lookup of the active view would reach a destroyed object.
    ~Scene() { SetActiveSketchView(nullptr); }
    // Counts the undo steps from the newest back through m_older. The tests compare two counts, so
    // steps made during the setup do not matter.
    int Steps()
    {
        int n = 0;
        for (CUndoTransaction* t = d.doc.GetCurrentUndo(); t; t = t->m_older)
            ++n;
        return n;
    }
    // A selected drawing object with a filled square and, when given, a
    // stroke of that cap along its top.
    CPicShape* Box(SRECT r, uint32_t fill, int cap = -1)
    {
        // The object is handed to the frame and not deleted here; a test that wants to delete one
        // takes it out with Orphan first.
        auto* box = new CPicShape(false);
        frame->AddChild(box, CPicObj::kLast);
        picshapetest::AddFilledRect(box, r, fill);
        // Cap types start at 0, so the default of -1 can mean a box without a stroke.
        if (cap >= 0) {
            SHAPE_LINE line;
            ShapeEmptyLine(&line);
            line.thickness = 20;
            line.capType = static_cast<uint8_t>(cap);
            line.fill.color.all = 0xFF000000;
            // Edges refer to a line style by its index in the shape's own table, so the style is
            // looked up there first. Index 0 is no line.
            const uint16_t index = ShapeFindLine(&box->shape, &line);
            // The rectangle is in twips while edges use the finer shape units, hence the shift of
            // each coordinate.
            SPOINT a{r.xmin << shapeUnitShift, r.ymin << shapeUnitShift};
            SPOINT b{r.xmax << shapeUnitShift, r.ymin << shapeUnitShift};
            CURVE c;
            CurveSetLine(&a, &b, &c);
            SHAPE_EDGE* e = nullptr;
            EXPECT_EQ(ShapeEdgeCreate(&c, &e), 0);
            e->line = index;
            // Merging splits the new edge against those of the filled square, whose top side it
            // lies on, and so gives that side its stroke.
            EXPECT_EQ(ShapeMergeSplitEdge(&box->shape, e), 0);
        }
        box->SetObjectBits(CPicShape::kDrawingObject);
        box->Select(true, true);
        return box;
    }
    // The radii come in the order top left, bottom left, top right, bottom right, the same order
    // in which the tests list them. The square's side of 4000 twips is 200 px.
    CPicRect* Rectangle(int32_t r1, int32_t r2, int32_t r3, int32_t r4, bool lock)
    {
        auto* rect = new CPicRect;
        rect->SetObjectBits(CPicShape::kRectangleObject);
        rect->keyline = SRECT{0, 4000, 0, 4000};
        rect->topLeftRadius = r1;
        rect->bottomLeftRadius = r2;
        rect->topRightRadius = r3;
        rect->bottomRightRadius = r4;
        rect->lockFlag = lock;
        // The outline is built from the fields, so this has to follow the radii and the keyline.
        rect->UpdatePrimitiveShape();
        frame->AddChild(rect, CPicObj::kLast);
        rect->Select(true, true);
        return rect;
    }
};

CColorDef Solid(uint32_t value)
{
    CColorDef def;
    SRGB c;
    c.all = value;
    def.SetRGB(c);
    return def;
}

} // namespace

TEST(ColorManagerSelection, TwoFillsOfTheFramesDrawingAreTheFirstAndNotUniform)
{
    Scene s;
    // These squares are drawn straight into the frame's own shape and are not separate objects,
    // which is why the selection is made on the shape and counts as one below.
    picshapetest::AddFilledRect(s.frame, SRECT{0, 1000, 0, 1000}, kRed);
    picshapetest::AddFilledRect(s.frame, SRECT{2000, 3000, 0, 1000}, kBlue);
    ShapeSelectAll(&s.frame->shape, true);
    SHAPE_FILL fill;
    // Starts at a count that cannot occur, so a value left unwritten would show.
    int count = -1;
    ASSERT_TRUE(theColorManager.GetSelectedFill(&s.view, fill, count));
    EXPECT_EQ(count, 1);
    CColorDef colour = Solid(0xFF123456);
    bool uniform = true;
    // True means only that a fill was found. A caller has to look at uniform before it uses the
    // colour, because with mixed fills the colour is not written.
    EXPECT_TRUE(theColorManager.GetSelectedFillColor(&s.view, colour, uniform));
    EXPECT_FALSE(uniform);
    EXPECT_EQ(colour.GetRGB().all, 0xFF123456u) << "out is left as it was";
    // GetSelectedFill, unlike the colour call, does hand out a fill for a mixed selection: the
    // first one, red.
    EXPECT_EQ(fill.color.all, kRed);
}

TEST(ColorManagerSelection, NothingSelectedAnswersFalseAndAThicknessOfOne)
{
    Scene s;
    int16_t thickness = 0;
    bool uniform = true;
    EXPECT_FALSE(theColorManager.GetSelectedStrokeThickness(&s.view, thickness, uniform));
    // A thickness of 1 is written even though the answer is false, so a caller that ignores the
    // answer still gets a usable line.
    EXPECT_EQ(thickness, 1);
    SHAPE_FILL fill;
    // Junk in the record shows that the zeros checked below were written by the call.
    std::memset(&fill, 0x5A, sizeof fill);
    int count = -1;
    EXPECT_FALSE(theColorManager.GetSelectedFill(&s.view, fill, count));
    EXPECT_EQ(fill.color.all, 0u) << "the fill out starts all zero";
    EXPECT_EQ(count, 0);
}

TEST(ColorManagerSelection, StrokesThatDifferOnlyInCapClearOnlyTheCapFlag)
{
    Scene s;
    s.Box(SRECT{0, 1000, 0, 1000}, kRed, 1);
    s.Box(SRECT{2000, 3000, 0, 1000}, kRed, 2);
    // The flags go in as true, and each is cleared when the selected strokes disagree on its
    // value. Here only the caps differ, 1 and 2, so cap alone turns false.
    bool hinting = true, miter = true, scale = true, cap = true, join = true;
    ASSERT_TRUE(theColorManager.GetSelectedStrokeParameters(&s.view, hinting, miter, scale, cap, join));
    EXPECT_TRUE(hinting);
    EXPECT_TRUE(miter);
    EXPECT_TRUE(scale);
    EXPECT_FALSE(cap);
    EXPECT_TRUE(join);
    CColorDef stroke;
    // Here the answer itself tells whether the colour is uniform; there is no separate flag for
    // it.
    EXPECT_TRUE(theColorManager.GetSelectedStrokeColor(&s.view, stroke)) << "both strokes are black";
    EXPECT_EQ(stroke.GetRGB().all, 0xFF000000u);
}

TEST(ColorManagerSelection, SwappingARedFillAndANoneStrokeIsOneStep)
{
    Scene s;
    s.Box(SRECT{0, 1000, 0, 1000}, kRed);
    // The view applies the swapped colours to its selection, as the stage
    // node passes the messages on.
    colourtest::ColoursToTheStage forward(s.view);
    CColorManager& m = theColorManager;
    m.SetFillColor(false, Solid(kRed), true);
    m.SetStrokeColor(true, Solid(0xFF000000), true);
    // The none flags change places with the colours. Before, the fill is red and the stroke is
    // black under none; afterwards the fill is none and the stroke is red and visible.
    m.SwapStrokeAndFill();
    CColorDef fill, stroke;
    EXPECT_TRUE(m.GetFillColor(&fill)) << "the fill took the none stroke";
    EXPECT_FALSE(m.GetStrokeColor(&stroke));
    EXPECT_EQ(stroke.GetRGB().all, kRed);
    EXPECT_EQ(m.m_strokeLine.fill.color.all, kRed);
    // The flag is up only while the swap runs. Left set, it would make later single changes look
    // like halves of a swap.
    EXPECT_FALSE(m.m_swapping);

    // A swap of two colours repaints the selection in one step.
    m.SetStrokeColor(false, Solid(kBlue), true);
    m.SetFillColor(false, Solid(kRed), true);
    // Counted after both colours are set, so only the swap itself can add to it.
    const int before = s.Steps();
    m.SwapStrokeAndFill();
    // A swap changes a fill and a stroke, yet one undo has to take both back.
    EXPECT_EQ(s.Steps(), before + 1);
    ASSERT_TRUE(s.d.doc.GetCurrentUndo());
    EXPECT_EQ(s.d.doc.GetCurrentUndo()->m_descriptor.GetEditType(), 173);
    SHAPE_FILL selected;
    ASSERT_TRUE(m.GetSelectedFill(&s.view, selected));
    // The box had a red fill, so blue shows that the swapped colour reached the stage and not only
    // the manager.
    EXPECT_EQ(selected.color.all, kBlue);
    // The manager is global and outlives the scene, so white and black are put back for the tests
    // that follow.
    m.SetFillColor(false, Solid(0xFFFFFFFF), true);
    m.SetStrokeColor(false, Solid(0xFF000000), true);
}

TEST(ColorManagerSelection, ABitmapFillWhoseBitmapLeftTheDocumentTurnsBlack)
{
    Scene s;
    SHAPE_FILL bitmap{};
    bitmap.style = SHAPE_FILL::fillBitmapBit;
    bitmap.color.all = 0xFFFF0000;
    // The address serves only as a value that matches no media item. There is no CMediaElem behind
    // it, so code that reads through this pointer would have undefined behaviour.
    bitmap.media = reinterpret_cast<CMediaElem*>(&s);   // no item of the document
    CColorDef colour;
    colour.SetShapeFill(bitmap);
    theColorManager.SetFillColor(false, colour, true);
    // The listener method is called directly, as if the document had just announced a change of
    // its media list.
    theColorManager.ListenToMessage(ksadocmodel::messaging::DocumentMediaListChangedMessage{});
    CColorDef now;
    theColorManager.GetFillColor(&now);
    EXPECT_EQ(now.GetShapeFill()->style, SHAPE_FILL::fillSolid);
    // The replacement is plain black. The red in the record's colour field is not used, although a
    // solid fill could have taken it.
    EXPECT_EQ(now.GetRGB().all, 0xFF000000u);
    theColorManager.SetFillColor(false, Solid(0xFFFFFFFF), true);
}

TEST(ColorManagerPrimitives, RadiiInTwipsLockedTogetherLiveAndCommitted)
{
    Scene s;
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    // The pencil keeps two sets of shape settings, and its mode decides which one applies. The
    // test has to watch the same set that the manager writes to.
    ASSERT_TRUE(tools && tools->Pencil());
    PENCIL::ShapeToolSettings& settings =
        tools->Pencil()->GetMode() == 17 ? tools->Pencil()->plainSettings : tools->Pencil()->primitiveSettings;
    // With the lock off the call may change just one radius, here the first.
    settings.rectRadiiLocked = false;

    // Nothing selected: the tool keeps 10.5 px as 210 twips; the step
    // changes nothing.
    theColorManager.SetSelectedRectangle(&s.view, false, 10.5, 0, 0, 0, 2, true, false);
    // There are 20 twips to a pixel, so 10.5 px gives 210 exactly.
    EXPECT_EQ(settings.rectRadii[0], 210);

    // The number in which names the setting that changed: 1 the lock, 2 the top left radius, 3 the
    // bottom left, 5 the bottom right. 4 px is 80 twips, and under the lock all four corners take
    // it. Turning the lock on copies the top left 20 to the others and ignores the 0 px passed.
    // 0.04 px is 0.8 twips and -0.04 px is -0.8; both are cut towards zero, where rounding would
    // give 1 and -1.
    struct Case {
        const char* what;
        bool lock;
        int32_t before[4];
        double pixels;
        unsigned char which;
        int32_t after[4];
    } const cases[] = {
        {"locked, bottom right 4 px", true, {0, 0, 0, 0}, 4, 5, {80, 80, 80, 80}},
        {"the lock turned on", false, {20, 40, 60, 80}, 0, 1, {20, 20, 20, 20}},
        {"0.04 px", false, {20, 40, 60, 80}, 0.04, 2, {0, 40, 60, 80}},
        {"-0.04 px", false, {20, 40, 60, 80}, -0.04, 3, {20, 0, 60, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPicRect* rect = s.Rectangle(c.before[0], c.before[1], c.before[2], c.before[3], c.lock);
        // Only setting 1 changes the lock; in the other cases the rectangle's own lock is passed
        // back unchanged.
        const bool lockNow = c.which == 1 ? true : c.lock;
        const int before = s.Steps();
        // All four arguments carry the same pixel value, so a corner that keeps its old radius
        // shows that which alone decides what is applied.
        theColorManager.SetSelectedRectangle(&s.view, lockNow, c.pixels, c.pixels, c.pixels, c.pixels, c.which, true,
                                             false);
        EXPECT_EQ(s.Steps(), before + 1) << "a commit is one step";
        EXPECT_EQ(rect->topLeftRadius, c.after[0]);
        EXPECT_EQ(rect->bottomLeftRadius, c.after[1]);
        EXPECT_EQ(rect->topRightRadius, c.after[2]);
        EXPECT_EQ(rect->bottomRightRadius, c.after[3]);
        // The rectangle is taken out of the frame before it is deleted. It would otherwise stay
        // selected and be changed along with the next case's rectangle.
        rect->Orphan();
        delete rect;
    }

    // A live change makes no step.
    CPicRect* rect = s.Rectangle(0, 0, 0, 0, false);
    const int before = s.Steps();
    // The next-to-last argument is the commit flag. With it off, the shape changes at once, 2 px
    // to 40 twips, but the undo history does not.
    theColorManager.SetSelectedRectangle(&s.view, false, 2, 0, 0, 0, 2, false, true);
    EXPECT_EQ(s.Steps(), before);
    EXPECT_EQ(rect->topLeftRadius, 40);
    // The outputs start as the opposite of what is expected, so each check depends on the call
    // writing them. The radius comes back in pixels: 40 / 20 = 2.0.
    bool lock = true, same[4] = {false, false, false, false};
    double r[4] = {};
    ASSERT_TRUE(theColorManager.GetSelectedRectangle(&s.view, lock, r[0], r[1], r[2], r[3], same[0], same[1], same[2],
                                                     same[3]));
    EXPECT_EQ(r[0], 2.0);
    EXPECT_FALSE(lock);
    EXPECT_TRUE(same[0]);
}

TEST(ColorManagerSwatches, AddingToTheActiveDocumentsLists)
{
    Scene s;
    // Writes down one letter for each announcement, g for the gradient list and s for the solid
    // one, so a single string shows both number and order.
    struct Counter : orrin::messaging::Listener<const ColorListChangedMessage&> {
        std::string heard;
        void ListenToMessage(const ColorListChangedMessage& m) override { heard += m.gradientList ? "g" : "s"; }
    } counter;
    counter.ListenTo(theColorManager.m_colorListChangedBroadcaster);
    CSketchDocSwatches& swatches = SwatchesOf(s.d.doc);
    // A document may have no lists yet, and there would be nothing to add to. The new lists are
    // handed to the swatches and not deleted here.
    if (!swatches.GetColorList())
        swatches.SetColorList(new CColorList);
    if (!swatches.GetSpecialFillList())
        swatches.SetSpecialFillList(new CColorList);
    // Lists that exist already may hold entries, so the checks compare with these counts and not
    // with fixed numbers.
    const int solid = swatches.GetColorList()->GetCount();
    const int gradients = swatches.GetSpecialFillList()->GetCount();

    SHAPE_FILL bitmap{};
    bitmap.style = SHAPE_FILL::fillBitmapBit;
    s.d.doc.SetModifiedFlag(false);
    // The document is marked modified even though neither list takes the fill and no message goes
    // out.
    theColorManager.AddColorToList(bitmap);
    EXPECT_EQ(counter.heard, "") << "a bitmap fill is no swatch";
    EXPECT_TRUE(s.d.doc.IsModified());
    EXPECT_EQ(swatches.GetColorList()->GetCount(), solid);

    // The stroke focus adds the colour value of a gradient stroke, solid.
    SHAPE_LINE line = theColorManager.m_strokeLine;
    // Clearing the whole fill removes leftover gradient stops, so only the style and the colour
    // value set below can reach the swatch.
    line.fill = SHAPE_FILL{};
    line.fill.style = SHAPE_FILL::fillRadialGradient;
    line.fill.color.all = 0xFF336699;
    theColorManager.m_strokeLine = line;
    // The focus decides which colour is added; with the fill focus the call would take the
    // manager's fill instead.
    theColorManager.SetStrokeFocus();
    theColorManager.AddCurrentlySelectedColorToList();
    ASSERT_EQ(swatches.GetColorList()->GetCount(), solid + 1);
    // New colours go to the end of the list's own entries.
    const CColorDef* added = swatches.GetColorList()->OwnAt(swatches.GetColorList()->GetOwnCount() - 1);
    EXPECT_EQ(added->GetShapeFill()->style, SHAPE_FILL::fillSolid);
    EXPECT_EQ(added->GetRGB().all, 0xFF336699u);
    // The focus belongs to the global manager, so it is given back to the fill before the next
    // part.
    theColorManager.SetFillFocus();

    SHAPE_FILL linear{};
    linear.style = SHAPE_FILL::fillLinearGradient;
    linear.gradCount = 2;
    linear.colorArray[1].all = 0xFFFFFFFF;
    linear.posArray[1] = 255;
    theColorManager.AddColorToList(linear);
    EXPECT_EQ(swatches.GetSpecialFillList()->GetCount(), gradients + 1);
    // One s for the stroke colour, then one g for the gradient. The bitmap fill added none.
    EXPECT_EQ(counter.heard, "sg");
    SHAPE_LINE black;
    InitLine(&black);
    // Puts a black line of 20 twips, 1 px, back into the global manager in place of the gradient
    // stroke; InitLine alone would leave 40.
    black.thickness = 20;
    theColorManager.m_strokeLine = black;
}

namespace {

// Overrides only the question about the stroke, so for the fill the answer of TOOL itself applies.
struct RefusesNoneStroke : TOOL {
    bool IsNoneValidStrokeColor() override { return false; }
};

} // namespace

TEST(ColorManagerTools, AToolThatRefusesANoneStrokeTurnsItIntoTheColourWhenActivated)
{
    Scene s;
    // Outlives the tool manager, which keeps a pointer to its active tool.
    static RefusesNoneStroke refusing;
    CKestoToolManager::GetInstance()->DoSetTool(&refusing);
    ASSERT_EQ(CKestoToolManager::GetInstance()->GetActiveTool(), &refusing);
    // The green is stored first and none is turned on over it, so there is a colour to return to
    // when the tool refuses none.
    theColorManager.SetStrokeColor(false, Solid(0xFF00FF00), true);
    theColorManager.SetNoneStroke(true);
    theColorManager.SetNoneFill(true);
    // Setting the tool directly does not count as the activation under test; this call makes the
    // tool check the current colours.
    refusing.Activate(true, false, false, 0);
    EXPECT_FALSE(theColorManager.m_noneStroke);
    EXPECT_TRUE(theColorManager.m_noneFill) << "the tool takes a none fill";
    EXPECT_TRUE(theColorManager.m_applyToSelection);
    theColorManager.SetNoneFill(false);
    // Throws the tool manager away together with its pointer to this test's tool, so a later test
    // starts with a new one.
    CKestoToolManager::DeleteInstance();
}

TEST(SwatchCommands, ClearColorsAndWeb216AndTheChosenSaveFormat)
{
    Scene s;
    CSketchDocSwatches& swatches = SwatchesOf(s.d.doc);
    // Kept so that the check below can compare the list itself and not just its length; a document
    // without one gives null and a count of 0.
    CColorList* bitmaps = swatches.GetBitmapFillList();
    const int bitmapCount = bitmaps ? bitmaps->GetCount() : 0;
    s.d.doc.SetModifiedFlag(false);
    // Leaves black and white, in that order, and one linear gradient from white to black. Both
    // lists are marked modified because they no longer match a default set.
    UpdateColorSwatch(&s.view, kSwatchClearColors);
    ASSERT_TRUE(swatches.GetColorList() && swatches.GetSpecialFillList());
    ASSERT_EQ(swatches.GetColorList()->GetCount(), 2);
    EXPECT_EQ(swatches.GetColorList()->OwnAt(0)->GetRGB().all, 0xFF000000u);
    EXPECT_EQ(swatches.GetColorList()->OwnAt(1)->GetRGB().all, 0xFFFFFFFFu);
    ASSERT_EQ(swatches.GetSpecialFillList()->GetCount(), 1);
    const SHAPE_FILL& ramp = *swatches.GetSpecialFillList()->OwnAt(0)->GetShapeFill();
    EXPECT_EQ(ramp.style, SHAPE_FILL::fillLinearGradient);
    EXPECT_EQ(ramp.colorArray[0].all, 0xFFFFFFFFu);
    EXPECT_EQ(ramp.colorArray[1].all, 0xFF000000u);
    EXPECT_EQ(swatches.GetColorList()->modified, 1);
    EXPECT_EQ(swatches.GetSpecialFillList()->modified, 1);
    EXPECT_EQ(swatches.GetBitmapFillList(), bitmaps) << "the bitmap fills stay";
    EXPECT_EQ(bitmaps ? bitmaps->GetCount() : 0, bitmapCount);
    EXPECT_TRUE(s.d.doc.IsModified());

    UpdateColorSwatch(&s.view, kSwatchWeb216);
    EXPECT_EQ(swatches.GetColorList()->GetCount(), CColorList::DefaultColorList()->GetCount());
    // Loading the web colours clears both marks, in contrast to clearing the colours.
    EXPECT_EQ(swatches.GetColorList()->modified, 0);
    EXPECT_EQ(swatches.GetSpecialFillList()->modified, 0);

    // Saved under a name without extension with the colour table filter:
    // a colour table of that name with ".act".
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kesto-swatchcommands-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    int asked = 0;
    // The backend refers to local variables, so the previous one has to be installed again before
    // the test returns.
    auto previous = nubraui::dialogs::SetFileDialogBackend(
        [&](nubraui::dialogs::FileDialogKind kind, const nubraui::dialogs::FileDialogRequest& request) {
            ++asked;
            nubraui::dialogs::FileDialogResult result;
            if (kind == nubraui::dialogs::FileDialogKind::kOpen) {
                EXPECT_EQ(request.filters.size(), 4u);
                // A result whose chosen flag was not set is what the commands see when the user
                // cancels.
                return result;   // cancelled
            }
            result.chosen = true;
            result.paths.push_back((folder / "colors").u16string());
            // The name has no extension, so the filter is the only thing that tells the format.
            result.filterIndex = 1;
            return result;
        });
    SaveColorSwatch(&s.view, false);
    // A colour table is 256 entries of 3 bytes, 768 bytes, however few colours the document has.
    EXPECT_EQ(std::filesystem::file_size(folder / "colors.act"), 768u);
    // The folder of the saved file is remembered as the place where the next dialog for colour
    // sets starts.
    EXPECT_EQ(kestoprocore::KSPreferences::GetProfileString(u"Import", u"Color Set Dir", u"").Str(),
              folder.u16string());

    // A cancelled import still marks the document modified and keeps the lists.
    CColorList* solid = swatches.GetColorList();
    s.d.doc.SetModifiedFlag(false);
    UpdateColorSwatch(&s.view, kSwatchAddColors);
    // One dialog for the save and one for the cancelled import.
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(s.d.doc.IsModified());
    EXPECT_EQ(swatches.GetColorList(), solid);
    nubraui::dialogs::SetFileDialogBackend(previous);
    std::filesystem::remove_all(folder);
}

TEST(SwatchCommands, AFileOfNoChosenFormatGivesOneMessageNamingItAndChangesNothing)
{
    Scene s;
    struct Alerts : kestoprocore::alerts::AlertHandler {
        std::vector<std::u16string> texts;
        // Records the text in place of showing it, so the test can count the messages and does not
        // wait for a user.
        int ShowAlert(const std::u16string& text, const std::u16string&, unsigned) override
        {
            texts.push_back(text);
            return 0;
        }
    } alerts;
    // The handler is a local object. The one it replaces is installed again as soon as the command
    // has run, so no later alert reaches a destroyed handler.
    kestoprocore::alerts::AlertHandler* before = kestoprocore::alerts::InstallMasterAlertHandler(&alerts);
    const std::filesystem::path notes =
        std::filesystem::temp_directory_path() / ("kesto-notes-" + std::to_string(::getpid()) + ".txt");
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the command reads it.
    std::ofstream(notes) << "not a palette";
    auto previous = nubraui::dialogs::SetFileDialogBackend(
        [&](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest&) {
            nubraui::dialogs::FileDialogResult result;
            result.chosen = true;
            result.paths.push_back(notes.u16string());
            // The extension names no swatch format, so the chosen filter makes the command read
            // the text as a GIF, and that fails.
            result.filterIndex = 3;   // Gif
            return result;
        });
    CSketchDocSwatches& swatches = SwatchesOf(s.d.doc);
    CColorList* solid = swatches.GetColorList();
    const int count = solid ? solid->GetCount() : 0;
    // Replacing would discard the old colours, so the file has to be read in full before the list
    // is touched. The checks compare both the list and its length.
    UpdateColorSwatch(&s.view, kSwatchReplaceColors);
    nubraui::dialogs::SetFileDialogBackend(previous);
    kestoprocore::alerts::InstallMasterAlertHandler(before);
    std::filesystem::remove(notes);
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_NE(alerts.texts[0].find(notes.filename().u16string()), std::u16string::npos);
    EXPECT_EQ(swatches.GetColorList(), solid);
    EXPECT_EQ(solid ? solid->GetCount() : 0, count);
}

namespace {

// The document's own solid colours, in order.
std::vector<uint32_t> SolidColours(CSketchDoc& doc)
{
    // Null entries are left out, and a document without a list gives an empty result. Entries are
    // taken in list order, so two results can be compared directly.
    std::vector<uint32_t> out;
    if (CColorList* list = SwatchesOf(doc).GetColorList())
        for (int i = 0; i < list->GetOwnCount(); ++i)
            if (CColorDef* def = list->OwnAt(i))
                out.push_back(def->GetRGB().all);
    return out;
}

// Gives the document black, white and five colours of its own.
void SomeColours(Scene& s)
{
    // Clearing first gives a known start: 2 colours and the 5 below make 7, whatever the document
    // held before.
    UpdateColorSwatch(&s.view, kSwatchClearColors);
    CColorList* list = SwatchesOf(s.d.doc).GetColorList();
    for (uint32_t value : {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF123456u, 0xFFABCDEFu}) {
        SRGB colour;
        colour.all = value;
        CHSL hsl;
        // The list takes the hue, saturation and lightness as given, so they are worked out from
        // the same colour first.
        CColorDef::CalcHSL(colour, &hsl);
        list->AddColor(colour, hsl);
    }
}

// Answers every alert with `answer` and keeps the texts.
struct AnsweringAlerts : kestoprocore::alerts::AlertHandler {
    // Installs itself and remembers the handler it replaces; the destructor puts that one back.
    // Nested handlers must therefore end in the reverse order, which block scope ensures.
    explicit AnsweringAlerts(int answer) : answer(answer), before(kestoprocore::alerts::InstallMasterAlertHandler(this)) {}
    ~AnsweringAlerts() override { kestoprocore::alerts::InstallMasterAlertHandler(before); }
    int ShowAlert(const std::u16string& text, const std::u16string&, unsigned) override
    {
        texts.push_back(text);
        return answer;
    }
    int answer;
    kestoprocore::alerts::AlertHandler* before;
    std::vector<std::u16string> texts;
};

} // namespace

// Where neither the extension as written nor the filter names a format,
// the file's classic type code does: a colour-set file named with a
// capital ".CLR" and a foreign type code is still read by its extension,
// and a file of no known extension by its type code.
TEST(SwatchCommands, TheTypeCodeChoosesTheFormatWhereTheNameAndTheFilterDoNot)
{
    Scene s;
    AnsweringAlerts alerts(alertstyle::kAnswerYes);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kesto-swatchformats-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    SomeColours(s);
    const std::vector<uint32_t> original = SolidColours(s.d.doc);
    ASSERT_EQ(original.size(), 7u);
    // The document's colours saved in both formats.
    int saveFilter = 0;
    // The backend reads the path and both filters by reference at the moment a dialog is asked
    // for, so setting these variables steers the next command.
    std::filesystem::path chosen;
    int openFilter = 0;
    auto previous = nubraui::dialogs::SetFileDialogBackend(
        [&](nubraui::dialogs::FileDialogKind kind, const nubraui::dialogs::FileDialogRequest&) {
            nubraui::dialogs::FileDialogResult result;
            result.chosen = true;
            result.paths.push_back(chosen.u16string());
            result.filterIndex = kind == nubraui::dialogs::FileDialogKind::kOpen ? openFilter : saveFilter;
            return result;
        });
    chosen = folder / "set.clr";
    // Filter 0 saves the colour-set format and filter 1 the colour table.
    saveFilter = 0;
    SaveColorSwatch(&s.view, false);
    chosen = folder / "table.act";
    saveFilter = 1;
    SaveColorSwatch(&s.view, false);
    ASSERT_TRUE(std::filesystem::exists(folder / "set.clr"));
    ASSERT_TRUE(std::filesystem::exists(folder / "table.act"));
    // The copies have the same bytes under names that do not fit, so a difference in reading can
    // come only from the name and the type code.
    std::filesystem::copy_file(folder / "set.clr", folder / "swatches.CLR");
    std::filesystem::copy_file(folder / "set.clr", folder / "set.bin");
    std::filesystem::copy_file(folder / "table.act", folder / "table.bin");
    // Packs four characters into one number, the first in the highest byte: "TEXT" becomes
    // 0x54455854.
    const auto code = [](const char* four) {
        return (unsigned(four[0]) << 24) | (unsigned(four[1]) << 16) | (unsigned(four[2]) << 8) | unsigned(four[3]);
    };
    // This code belongs to neither format, so reading the file correctly depends on its extension
    // being matched without regard to case.
    ASSERT_TRUE(SketchUtilities::SetFileTypeAndCreator(CString((folder / "swatches.CLR").u16string().c_str()),
                                                       code("TEXT"), 0));
    ASSERT_TRUE(SketchUtilities::SetFileTypeAndCreator(CString((folder / "set.bin").u16string().c_str()),
                                                       code("Kclr"), 0));
    ASSERT_TRUE(SketchUtilities::SetFileTypeAndCreator(CString((folder / "table.bin").u16string().c_str()),
                                                       code("8BCT"), 0));
    openFilter = 0;   // all formats: the filter says nothing
    for (const char* name : {"swatches.CLR", "set.bin", "table.bin"}) {
        SCOPED_TRACE(name);
        // Without this, the seven original colours would still be in the list and a read that did
        // nothing would pass.
        UpdateColorSwatch(&s.view, kSwatchClearColors);
        ASSERT_EQ(SolidColours(s.d.doc).size(), 2u);
        chosen = folder / name;
        alerts.texts.clear();
        UpdateColorSwatch(&s.view, kSwatchReplaceColors);
        EXPECT_TRUE(alerts.texts.empty()) << "read in its own format";
        // A colour table comes back with its 256 entries, more than the 7 that were saved, so the
        // list may be longer and only its beginning is compared. With 7 colours the limit of 256
        // does not take effect.
        const std::vector<uint32_t> read = SolidColours(s.d.doc);
        // A colour table holds the first 256 solid colours.
        ASSERT_GE(read.size(), std::min<size_t>(original.size(), 256));
        EXPECT_TRUE(std::equal(original.begin(), original.begin() + std::min<size_t>(original.size(), 256),
                               read.begin()));
    }
    nubraui::dialogs::SetFileDialogBackend(previous);
    std::filesystem::remove_all(folder);
}

// "Save as Default" writes the default swatch file only when the question
// is answered yes.
TEST(SwatchCommands, SaveAsDefaultWritesTheDefaultFileOnlyAfterAYes)
{
    Scene s;
    // The same user configuration path that the default colours are loaded from, so the test works
    // with the real file there.
    const std::filesystem::path file =
        (SketchUtilities::GetConfigurationPath(true, SketchUtilities::kUserConfig) + u"Default Swatch Colors.clr")
            .ToUtf8();
    std::error_code ignored;
    // The checks look at whether the file exists, so a copy from an earlier run has to go. A
    // missing file is no error here, and the error code keeps the call from throwing.
    std::filesystem::remove(file, ignored);
    SomeColours(s);
    {
        // Each handler lives in its own block, so the two answers and their recorded texts stay
        // apart.
        AnsweringAlerts no(alertstyle::kAnswerNo);
        SaveColorSwatch(&s.view, true);
        ASSERT_EQ(no.texts.size(), 1u) << "the question";
    }
    EXPECT_FALSE(std::filesystem::exists(file));
    {
        AnsweringAlerts yes(alertstyle::kAnswerYes);
        SaveColorSwatch(&s.view, true);
        // A failed write would add a second text after the question.
        EXPECT_EQ(yes.texts.size(), 1u) << "the question and no failure";
    }
    ASSERT_TRUE(std::filesystem::exists(file));
    // Loading the default colours reads it back.
    const std::vector<uint32_t> saved = SolidColours(s.d.doc);
    // Reduces the list to black and white, so the seven colours can only come back from the file.
    UpdateColorSwatch(&s.view, kSwatchClearColors);
    UpdateColorSwatch(&s.view, kSwatchLoadDefault);
    EXPECT_EQ(SolidColours(s.d.doc), saved);
    // Left behind, the file would become the default swatches for whatever loads them next from
    // this configuration.
    std::filesystem::remove(file, ignored);
}

// An open oval left with neither stroke nor fill goes when an oval setting
// is committed; live changes keep it.
TEST(ColorManagerPrimitives, AnOpenOvalWithoutStrokeOrFillGoesOnlyWhenASettingIsCommitted)
{
    Scene s;
    // Makes an arc from 0 to 180 degrees whose path is not closed, so it has a stroke but no fill.
    // The shape is built after the fields are set, since it is derived from them.
    const auto openOval = [&] {
        auto* made = new CPicOval;
        made->SetObjectBits(CPicShape::kOvalObject);
        made->rect = SRECT{0, 4000, 0, 2000};
        made->closePath = false;
        made->startAngle = 0;
        made->endAngle = 180;
        ShapeEmptyLine(&made->stroke);
        made->stroke.thickness = 20;
        made->stroke.fill.color.all = 0xFF000000;
        made->UpdatePrimitiveShape();
        s.frame->AddChild(made, CPicObj::kLast);
        made->Select(true, true);
        return made;
    };
    CPicOval* oval = openOval();
    // The second oval keeps its stroke and shows that a commit removes only the one that has
    // become invisible.
    CPicOval* stroked = openOval();
    ASSERT_TRUE(ShapeHasStroke(&oval->shape));
    // Its stroke taken away, as the stroke controls leave it.
    QTREE_ITER iter;
    // Walks all edges of the shape and sets their line index to 0, no line. The edges themselves
    // stay, so the object still has its geometry but nothing to draw.
    QTreeIterInit(&iter, &oval->shape.qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
        e->line = 0;
    ASSERT_FALSE(ShapeHasStroke(&oval->shape) || ShapeHasFill(&oval->shape));
    // Compares addresses only and does not read through the pointer, so it can also ask about an
    // oval that has been removed.
    const auto present = [&](CPicOval* which) {
        for (CPicObj* child = s.frame->GetFirstChild(); child; child = child->GetNext())
            if (child == which)
                return true;
        return false;
    };
    // The start angle set to what it is: nothing is rebuilt.
    theColorManager.SetSelectedOval(&s.view, false, 0, 180, 0, 6, false, true);
    EXPECT_TRUE(present(oval)) << "a live change keeps it";
    // The same call with the commit flag on. The start angle is unchanged again, so the stroke is
    // not rebuilt from the oval's settings and the oval still counts as empty.
    theColorManager.SetSelectedOval(&s.view, false, 0, 180, 0, 6, true, true);
    EXPECT_FALSE(present(oval)) << "the commit removes it";
    EXPECT_TRUE(present(stroked)) << "an oval with its stroke stays";
}

// While a text is edited the fill is the colour of its selected text:
// red where the selection is all red (no objects counted), nothing and an
// all-zero fill where it mixes colours.
TEST(ColorManagerSelection, AnEditedTextAnswersTheColourOfItsSelectionWhenItIsOne)
{
    Scene s;
    auto* text = new CPicText(false);
    s.frame->AddChild(text, CPicObj::kLast);
    text->frameRect = SRECT{0, 4000, 0, 1000};
    const std::u16string hello = u"Hello";
    // The new characters take the style of the first glyph, which a new text already has, so they
    // start out uniform.
    text->InsertValidWideChars(hello.c_str(), int(hello.size()), text->glyphs[0].styleIndex);
    CTextStyle red;
    red.color.all = 0xFFFF0000u;
    // The end of the range is not included: 0 to 3 covers "Hel", and the blue below starts at 3.
    text->DoApplyStyle(&red, CTextStyle::kColor, 0, 3);
    CTextStyle blue;
    blue.color.all = 0xFF0000FFu;
    // Runs to the glyph count and not to the 5 letters, so whatever glyph follows them is coloured
    // too.
    text->DoApplyStyle(&blue, CTextStyle::kColor, 3, text->nGlyphs);
    s.view.ActivateText(text);
    ASSERT_EQ(s.view.ActiveText(), text);
    SHAPE_FILL fill;
    int count = -1;
    // Exactly the red letters. The count is 0 because the colour comes from characters, not from
    // selected objects.
    text->SetSelection(0, 3);
    EXPECT_TRUE(theColorManager.GetSelectedFill(&s.view, fill, count));
    EXPECT_EQ(fill.color.all, 0xFFFF0000u);
    EXPECT_EQ(count, 0);
    // Takes in "ello", two red letters and two blue ones, so there is no single colour to report.
    text->SetSelection(1, 5);
    // Set again so that the 0 below is written by this call and not left over from the first.
    count = -1;
    EXPECT_FALSE(theColorManager.GetSelectedFill(&s.view, fill, count));
    SHAPE_FILL zero;
    std::memset(&zero, 0, sizeof zero);
    EXPECT_EQ(std::memcmp(&fill, &zero, sizeof fill), 0) << "an all-zero fill";
    EXPECT_EQ(count, 0);
    // The editing ends while the text and the view still exist; both go with the scene.
    s.view.ActivateText(nullptr);
}

// The current fill follows the selection, except while the view imports a
// bitmap for the colour panel's fill.
TEST(ColorManagerSelection, TheFillFollowsTheSelectionButNotDuringTheColourPanelsImport)
{
    Scene s;
    // A colour that is nowhere on the stage, so it is plain whether the update took the
    // selection's red or left the fill alone.
    theColorManager.SetFillColor(false, Solid(0xFF123456), true);
    picshapetest::AddFilledRect(s.frame, SRECT{0, 1000, 0, 1000}, kRed);
    ShapeSelectAll(&s.frame->shape, true);
    s.view.SetBitmapFillImport(true);
    theColorManager.UpdateDocumentColors();
    EXPECT_EQ(theColorManager.m_fillColor.GetRGB().all, 0xFF123456u) << "left alone during the import";
    // With the flag off the same call on the same selection takes the red, so the import flag
    // alone made the difference.
    s.view.SetBitmapFillImport(false);
    theColorManager.UpdateDocumentColors();
    EXPECT_EQ(theColorManager.m_fillColor.GetRGB().all, kRed);
}
