// The find and replace engine driven as the panel drives it: its section
// models set, its commands run, its results list and status text read,
// over real drawing documents with a stage view each and a recording
// environment in place of the application.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <iterator>
#include <map>
#include <random>
#include <memory>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocMessages.h"
#include "AppFramework/SketchDocPages.h"
#include "ObjectStore/SketchDocMessages.h"
#include "SketchView/SelectionManager.h"
#include "SketchView/tests/SketchViewFixture.h"
#include "FindReplace/FindReplaceManager.h"
#include "FindReplace/FindReplaceModels.h"
#include "FindReplace/FindReplaceMovieBrowser.h"
#include "FindReplace/tests/FindReplaceTestSupport.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeStyle.h"
#include "ObjectStore/tests/PicShapeFixtures.h"
#include "History/EditType.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "JavaScript/Interp/JSInterp.h"
#include "Library/LibraryController.h"
#include "Library/LibraryFolder.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/PicVideoStream.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicVeldsparDozade.h"
#include "ObjectStore/PicVeldsparText.h"
#include "LiveStage/LiveStageDocument.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Components/UserProps.h"
#include "orrin/AppBase.h"
#include "AppDocuments/Documents.h"
#include "AppDocuments/TextDocument.h"
#include "shell/ViewServices.h"

namespace {

using kestoauth::FindReplaceManager;
using kestoauth::FindReplaceNavPoint;
using kestoauth::FindReplaceSectionContainer;
using kestopro::BaseDocument;
using findreplacetest::NamedDocument;
using findreplacetest::TestEnvironment;
using Strings = std::vector<std::string>;

// A stage view with a timeline selection of its own.
class TimelineView : public sketchviewtest::TestSketchView
{
public:
    CFrameSelectionList* GetFrameSelectionList() override { return &frames; }
    // The selected spans as "first+count", a whole layer as "layer".
    Strings Spans()
    {
        Strings out;
        CFrameSelection span;
        for (int i = 0; frames.GetItem(i, &span); ++i)
            out.push_back(span.wholeLayer ? "layer"
                                          : std::to_string(span.firstFrame) + "+" + std::to_string(span.frameCount));
        return out;
    }
    CFrameSelectionList frames;
};

// A new drawing document with its stage view on the first scene.
struct Drawing {
    explicit Drawing(const char16_t* title) : document(title, true)
    {
        ObjectStoreClassInit();
        doc = std::make_unique<CSketchDoc>(0);
        EXPECT_TRUE(doc->OnNewDocument());
        view = std::make_unique<TimelineView>();
        view->SetPage(doc->GetFirstPage());
    }
    // The document closes as the application closes it: its listeners hear
    // of it first.
    ~Drawing()
    {
        orrin::app::DocumentApplication::GetDocStatusNotifier().BroadcastMessage(
            orrin::app::DocStatusMessage(orrin::app::DocStatusMessage::kClosing, &document));
        view.reset();
        doc->FreeTransactions(0);
    }
    CDocumentPage* Scene() { return doc->GetFirstPage(); }
    CPicLayer* Layer(CDocumentPage* page = nullptr)
    {
        return (page ? page : Scene())->GetContent()->GetLayerFromIndex(0);
    }
    CPicFrame* Frame(CDocumentPage* page = nullptr) { return Layer(page)->FindFrame(0); }
    CPicText* AddText(const char16_t* text, CPicFrame* frame = nullptr)
    {
        auto* field = new CPicText(false);
        (frame ? frame : Frame())->AddChild(field, CPicObj::kLast);
        field->SetText(CString(text));
        return field;
    }
    CDocumentPage* AddSymbol(const char16_t* name)
    {
        auto* page = new CDocumentPage(doc.get());
        page->Create(doc.get(), true);
        page->SetSymbolType(CDocumentPage::kMovieClip);
        page->SetLabel(name);
        doc->AddSymbol(page, doc->GetFirstSymbol(), false);
        return page;
    }
    CPicSymbol* Place(CDocumentPage* symbol, CPicFrame* frame = nullptr)
    {
        auto* instance = new CPicSymbol(false);
        (frame ? frame : Frame())->AddChild(instance, CPicObj::kLast);
        instance->Attach(symbol);
        return instance;
    }
    // Tells the document's listeners of a change made outside an edit.
    void Changed() { BroadcastersOf(*doc).GetModifiedBroadcaster().BroadcastMessage(DocumentModifiedMessage{doc.get()}); }
    // Undoable steps of the document.
    int Steps() { return static_cast<int>(Types().size()); }
    // Their edit types, oldest first.
    std::vector<int> Types()
    {
        std::vector<TransactionDescriptor> undo, redo;
        int32_t out = 0;
        doc->GetUndoDescriptors(undo, redo, out);
        std::vector<int> types;
        for (const TransactionDescriptor& step : undo)
            types.push_back(step.GetEditType());
        return types;
    }

    NamedDocument document;
    std::unique_ptr<CSketchDoc> doc;
    std::unique_ptr<TimelineView> view;
};

// A shape object (on a frame or in a group) with rectangles (twips) filled
// by `fill` and stroked by `stroke` (no stroke when its alpha is 0).
CPicShape* AddShape(CPicObj* frame, const std::vector<SRECT>& rects, const SHAPE_FILL& fill, uint32_t stroke)
{
    auto* object = new CPicShape(false);
    frame->AddChild(object, CPicObj::kLast);
    SHAPE* shape = &object->shape;
    uint16_t line = 0;
    if (stroke >> 24) {
        SHAPE_LINE style;
        ShapeEmptyLine(&style);
        style.thickness = 20;
        style.fill.color.all = stroke;
        line = ShapeFindLine(shape, &style);
    }
    const uint16_t fillIndex = ShapeFindFill(shape, &fill);
    for (const SRECT& r : rects) {
        PATH path;
        PathInit(&path);
        PathMakeRect(&path, &r);
        EXPECT_EQ(0, ShapeAddPath(shape, &path, line, 0, 0));
        PathFree(&path);
        SPOINT inside{((r.xmin + r.xmax) / 2) << shapeUnitShift, ((r.ymin + r.ymax) / 2) << shapeUnitShift};
        SHAPE_CONTOUR* contour = ShapeFindContour(shape, &inside);
        EXPECT_NE(contour, nullptr);
        if (contour)
            EXPECT_EQ(0, ShapeContourSetFill(shape, contour, fillIndex));
    }
    return object;
}

CString TextOf(CPicText* text)
{
    CString all;
    text->GetTextAfterParagraphPosition(0, 0, all);
    return all;
}

SHAPE_FILL Solid(uint32_t argb)
{
    SHAPE_FILL fill{};
    fill.style = SHAPE_FILL::fillSolid;
    fill.color.all = argb;
    return fill;
}

// The colours of the shape's solid fills and of its strokes, each once.
std::vector<uint32_t> FillColors(CPicShape* object)
{
    std::vector<uint32_t> colors;
    SHAPE_CONTOUR_ITER walk;
    ShapeContourIterInit(&walk, &object->shape);
    while (SHAPE_CONTOUR* c = ShapeContourIterNext(&walk)) {
        SHAPE_FILL fill{};
        ShapeGetFill(&object->shape, c->fill, &fill);
        if (c->fill & styleIndexMask)
            colors.push_back(fill.color.all);
    }
    return colors;
}

std::vector<uint32_t> StrokeColors(CPicShape* object)
{
    std::vector<uint32_t> colors;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &object->shape.qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        SHAPE_LINE line{};
        ShapeGetLine(&object->shape, e->line, &line);
        if (e->line & styleIndexMask)
            colors.push_back(line.fill.color.all);
    }
    return colors;
}

class FindReplaceEngineTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { JSInterp::CreateInstance(); }

    void SetUp() override
    {
        auto environment = std::make_unique<TestEnvironment>();
        env = environment.get();
        engine = std::make_unique<FindReplaceManager>(nullptr, std::move(environment));
        engine->ConstructSectionContainer(&sections);
    }
    void TearDown() override { engine.reset(); }

    // Opens the drawings (the first one active) and shows the panel.
    void Open(std::initializer_list<Drawing*> drawings)
    {
        for (Drawing* d : drawings) {
            env->documents.push_back(&d->document);
            env->drawings[&d->document] = d->doc.get();
            env->views[&d->document] = d->view.get();
        }
        env->active = env->documents.front();
        engine->Initialize();
    }
    void Search(int type, const char16_t* find, const char16_t* replace = u"")
    {
        engine->SetSearchType(type);
        sections.textHeader.SetFindString(CString(find));
        sections.textHeader.SetReplaceText(CString(replace));
        sections.codeHeader.SetFindString(CString(find));
        sections.codeHeader.SetReplaceString(CString(replace));
    }
    // Find All of a regular expression, with the runaway check set to stop
    // it after a short while.
    void FindAllStopped(const char16_t* pattern)
    {
        JSInterp* host = JSInterp::GetInstance();
        host->SetQuietMode(true);
        host->SetQuietHardLimit(200);
        JSInterp::SetWatchdogPeriod(20);
        sections.textOptions.SetOptions(false, true, true);
        Search(FindReplaceManager::kSearchText, pattern);
        engine->DoFindAll();
        host->SetQuietHardLimit(std::nullopt);
        host->SetQuietMode(false);
    }
    std::vector<std::string> Column(int column) const
    {
        std::vector<std::string> out;
        for (int i = 0; i < sections.results.GetRowCount(); ++i) {
            const auto& row = sections.results.GetRow(i);
            out.push_back((column == 0 ? row.location : column == 1 ? row.context : row.type).ToUtf8());
        }
        return out;
    }
    std::string Status() const { return sections.GetExtraInfo(FindReplaceSectionContainer::kResults).ToUtf8(); }
    // Find All, then the texts of the text fields found.
    Strings FindAllTexts()
    {
        engine->DoFindAll();
        Strings texts;
        for (const FindReplaceNavPoint& e : engine->GetLog())
            texts.push_back(TextOf(static_cast<CPicText*>(e.m_object)).ToUtf8());
        return texts;
    }

    FindReplaceSectionContainer sections;
    TestEnvironment* env = nullptr;
    std::unique_ptr<FindReplaceManager> engine;
};

// ---------------------------------------------------------------------------
// Text

// Find Next onto a frame label selects the labelled span as one "Select
// Frames" step of its own, which Undo takes back (the frames the timeline
// shows selected again are the window's case).
TEST_F(FindReplaceEngineTest, FindNextOntoALabelIsOneSelectFramesStepThatUndoTakesBack)
{
    Drawing d(u"Movie");
    d.Layer()->Create()->SetDuration(3);
    d.Layer()->FindFrame(1)->SetLabel(CString(u"Intro"), CPicFrame::kLabelName);
    d.doc->FreeTransactions(0);
    Open({&d});
    Search(FindReplaceManager::kSearchText, u"Intro", u"");
    engine->DoFindNext();
    EXPECT_EQ(d.view->Spans(), Strings{"1+3"});
    EXPECT_EQ(d.Types(), std::vector<int>{116});
    d.view->HandleEditUndo();
    EXPECT_EQ(d.Steps(), 0);
}

TEST_F(FindReplaceEngineTest, ALabelGivesTwoMatchesAndReplaceAllIsOneStep)
{
    Drawing d(u"Movie");
    d.Frame()->SetLabel(CString(u"ab ab"), CPicFrame::kLabelName);
    d.Layer()->SetName(CString(u"Layer 1"), false);
    d.doc->FreeTransactions(0);
    Open({&d});
    Search(FindReplaceManager::kSearchText, u"ab", u"x");
    engine->DoFindAll();
    ASSERT_EQ(engine->GetLog().size(), 2u);
    EXPECT_EQ(engine->GetLog()[0].m_kind, FindReplaceNavPoint::kFrameLabel);
    EXPECT_EQ(engine->GetLog()[0].m_startIndex, 0);
    EXPECT_EQ(engine->GetLog()[0].m_endIndex, 2);
    EXPECT_EQ(engine->GetLog()[1].m_startIndex, 3);
    EXPECT_EQ(engine->GetLog()[1].m_endIndex, 5);
    EXPECT_EQ(Column(0), (Strings{"Movie -> Scene 'Scene 1' -> Layer 'Layer 1'",
                                  "Movie -> Scene 'Scene 1' -> Layer 'Layer 1'"}));
    EXPECT_EQ(Column(2), (Strings{"Frame Label", "Frame Label"}));
    EXPECT_EQ(Status(), "Found 2 items.");

    // A label row selects its frame's span; a layer name row the layer.
    d.Layer()->Create()->SetDuration(3);
    d.Layer()->FindFrame(1)->SetLabel(CString(u"ab"), CPicFrame::kLabelName);
    d.Changed();
    engine->DoFindAll();
    ASSERT_EQ(sections.results.GetRowCount(), 3);
    sections.results.SetSelectedRowIndex(2);
    engine->OnLocationClick();
    EXPECT_EQ(d.view->Spans(), Strings{"1+3"});
    EXPECT_EQ(d.view->ActiveFrame(), 1);
    d.Layer()->FindFrame(1)->SetLabel(CString(), CPicFrame::kLabelName);
    d.Layer()->SetName(CString(u"ab layer"), false);
    d.Changed();
    engine->DoFindAll();
    ASSERT_EQ(Column(2), (Strings{"Layer Label", "Frame Label", "Frame Label"}));
    // Another layer is current: the row's layer becomes current.
    ASSERT_TRUE(d.Scene()->GetContent()->AddLayer(false, true));
    ASSERT_FALSE(d.Layer()->IsCurrent());
    sections.results.SetSelectedRowIndex(0);
    engine->OnLocationClick();
    EXPECT_EQ(d.view->Spans(), Strings{"layer"});
    EXPECT_TRUE(d.Layer()->IsCurrent());
    d.Layer()->SetName(CString(u"Layer 1"), false);
    d.Changed();
    // The label row's click was a Select Frames step.
    EXPECT_EQ(d.Types(), std::vector<int>{116});

    engine->DoReplaceAll();
    EXPECT_EQ(d.Frame()->GetLabel(), CString(u"x x"));
    EXPECT_EQ(Status(), "Found and replaced 2 items.");
    // One step, named for the Edit menu, that one Undo takes back whole.
    ASSERT_EQ(d.Steps(), 2);
    std::vector<TransactionDescriptor> undo, redo;
    int32_t out = 0;
    d.doc->GetUndoDescriptors(undo, redo, out);
    EXPECT_EQ(undo.back().GetUndoString(), CString(u"Replace All"));
    d.view->HandleEditUndo();
    EXPECT_EQ(d.Frame()->GetLabel(), CString(u"ab ab"));
    EXPECT_EQ(d.Steps(), 1);
    d.view->HandleEditRedo();
    EXPECT_EQ(d.Frame()->GetLabel(), CString(u"x x"));
}

// Replace All on `d` (its engine set up by `set`), holding the steps' page
// updates or not: the document's state after it (as `state` gives it), the
// status, the rows, then the state after each Undo until none is left,
// which must give the document back as `before`.
template <class Set, class State>
std::vector<std::string> ReplaceAllOutcome(Drawing& d, bool hold, Set set, State state, const std::string& before)
{
    FindReplaceSectionContainer sections;
    auto environment = std::make_unique<TestEnvironment>();
    environment->documents = {&d.document};
    environment->active = &d.document;
    environment->drawings[&d.document] = d.doc.get();
    environment->views[&d.document] = d.view.get();
    FindReplaceManager engine(nullptr, std::move(environment));
    engine.ConstructSectionContainer(&sections);
    engine.Initialize();
    engine.SetHoldStepUpdates(hold);
    set(engine, sections);
    engine.DoReplaceAll();
    std::vector<std::string> outcome{state(), sections.GetExtraInfo(FindReplaceSectionContainer::kResults).ToUtf8()};
    for (int i = 0; i < sections.results.GetRowCount(); ++i) {
        const auto& row = sections.results.GetRow(i);
        outcome.push_back(row.location.ToUtf8() + " | " + row.context.ToUtf8() + " | " + row.type.ToUtf8());
    }
    for (int steps = d.Steps(); steps > 0; --steps) {
        d.view->HandleEditUndo();
        outcome.push_back(state());
    }
    EXPECT_EQ(state(), before) << "Undo of every step gives the document back";
    return outcome;
}

// Replace All of a text search recomputes the changed objects once after
// its last step; over random documents (layers, labelled keyframes, fields
// of several paragraphs with several matches each) it leaves what
// recomputing at the end of every step leaves: the same texts, labels and
// names, rows and status, the same undo steps, each of which Undo takes
// back alike until the document is as it was.
TEST(FindReplaceEngineRandomTest, ReplaceAllHoldingTheRecomputeLeavesWhatEachStepsRecomputeLeaves)
{
    JSInterp::CreateInstance();
    std::mt19937 random(228);
    static constexpr const char16_t* kWords[] = {u"ab", u"xab", u"a", u"b", u"abab", u"AB", u" ", u"\r", u"ab ab"};
    static constexpr const char16_t* kFinds[] = {u"ab", u"a", u"b a"};
    static constexpr const char16_t* kReplacements[] = {u"", u"x", u"abab", u"AB ab"};
    for (int round = 0; round < 64; ++round) {
        const unsigned seed = static_cast<unsigned>(random());
        // The document's texts, labels and names after Replace All, then
        // after each Undo; the rows and the status.
        const auto run = [seed](bool hold) {
            std::mt19937 r(seed);
            const auto pick = [&r](auto& list) { return list[r() % std::size(list)]; };
            const auto words = [&] {
                std::u16string text;
                for (int n = static_cast<int>(r() % 6); n >= 0; --n)
                    text += pick(kWords);
                return CString(text);
            };
            Drawing d(u"Movie");
            for (int extra = static_cast<int>(r() % 3); extra > 0; --extra)
                d.Scene()->GetContent()->AddLayer(false, false);
            std::vector<CPicLayer*> layers;
            for (int i = 0; CPicLayer* layer = d.Scene()->GetContent()->GetLayerFromIndex(i); ++i)
                layers.push_back(layer);
            for (CPicLayer* layer : layers) {
                if (r() % 2)
                    layer->SetName(words(), false);
                for (int keys = static_cast<int>(r() % 3); keys > 0; --keys)
                    layer->Create();
                for (CPicObj* f = layer->GetFirstChild(); f; f = f->GetNext()) {
                    auto* frame = static_cast<CPicFrame*>(f);
                    if (r() % 2)
                        frame->SetLabel(words(), CPicFrame::kLabelName);
                    for (int fields = static_cast<int>(r() % 5); fields > 0; --fields)
                        d.AddText(words().GetString(), frame);
                }
            }
            d.doc->FreeTransactions(0);
            const auto state = [&] {
                std::string out;
                for (CPicLayer* layer : layers) {
                    out += "layer " + layer->GetName().ToUtf8() + "\n";
                    for (CPicObj* f = layer->GetFirstChild(); f; f = f->GetNext()) {
                        auto* frame = static_cast<CPicFrame*>(f);
                        out += " label " + (frame->HasLabel() ? frame->GetLabel().ToUtf8() : std::string()) + "\n";
                        for (CPicObj* o = frame->GetFirstChild(); o; o = o->GetNext())
                            if (o->IsPicText())
                                out += "  text " + TextOf(static_cast<CPicText*>(o)).ToUtf8() + "\n";
                    }
                }
                return out;
            };
            const auto set = [&](FindReplaceManager& engine, FindReplaceSectionContainer& sections) {
                engine.SetSearchType(FindReplaceManager::kSearchText);
                sections.textOptions.SetOptions(r() % 2 == 0, r() % 2 == 0, false);
                sections.textHeader.SetFindString(CString(pick(kFinds)));
                sections.textHeader.SetReplaceText(CString(pick(kReplacements)));
            };
            return ReplaceAllOutcome(d, hold, set, state, state());
        };
        EXPECT_EQ(run(true), run(false)) << "round " << round;
    }
}

// The same for Replace All of a font or a colour search, over random
// documents of fields with runs of several sizes and colours, and of shapes
// (objects and the keyframes' own drawing) of adjoining rectangles filled
// and stroked in a few colours, so that a recolouring can make neighbours
// one fill the step then simplifies: the same runs, fills, strokes and
// edges, rows and status, the same undo steps.
TEST(FindReplaceEngineRandomTest, FontAndColourReplaceAllHoldingTheRecomputeLeavesWhatEachStepsRecomputeLeaves)
{
    JSInterp::CreateInstance();
    std::mt19937 random(22803);
    static constexpr uint32_t kColours[] = {0xFFFF0000, 0xFF0000FF, 0xFF00FF00};
    static constexpr uint16_t kSizes[] = {200, 240, 400};
    for (int round = 0; round < 128; ++round) {
        const unsigned seed = static_cast<unsigned>(random());
        const auto run = [seed](bool hold) {
            std::mt19937 r(seed);
            const auto pick = [&r](auto& list) { return list[r() % std::size(list)]; };
            Drawing d(u"Movie");
            for (int extra = static_cast<int>(r() % 2); extra > 0; --extra)
                d.Scene()->GetContent()->AddLayer(false, false);
            std::vector<CPicLayer*> layers;
            for (int i = 0; CPicLayer* layer = d.Scene()->GetContent()->GetLayerFromIndex(i); ++i)
                layers.push_back(layer);
            // Rectangles of a 3 by 2 grid, each filled in its own colour,
            // all stroked alike (or not at all).
            const auto draw = [&](CPicShape* object) {
                SHAPE* shape = &object->shape;
                uint16_t line = 0;
                if (r() % 2) {
                    SHAPE_LINE style;
                    ShapeEmptyLine(&style);
                    style.thickness = 20;
                    style.fill.color.all = pick(kColours);
                    line = ShapeFindLine(shape, &style);
                }
                for (int n = 1 + static_cast<int>(r() % 3); n > 0; --n) {
                    const int cell = static_cast<int>(r() % 6);
                    const SRECT rect{(cell % 3) * 1000, (cell % 3) * 1000 + 1000, (cell / 3) * 1000,
                                     (cell / 3) * 1000 + 1000};
                    PATH path;
                    PathInit(&path);
                    PathMakeRect(&path, &rect);
                    ShapeAddPath(shape, &path, line, 0, 0);
                    PathFree(&path);
                    SPOINT inside{((rect.xmin + rect.xmax) / 2) << shapeUnitShift,
                                  ((rect.ymin + rect.ymax) / 2) << shapeUnitShift};
                    const SHAPE_FILL fill = Solid(pick(kColours));
                    if (SHAPE_CONTOUR* contour = ShapeFindContour(shape, &inside))
                        ShapeContourSetFill(shape, contour, ShapeFindFill(shape, &fill));
                }
                ShapeSimplify(shape);
                SRECT changed;
                ShapeCalcUpdate(shape, &changed);
            };
            for (CPicLayer* layer : layers) {
                for (int keys = static_cast<int>(r() % 2); keys > 0; --keys)
                    layer->Create();
                for (CPicObj* f = layer->GetFirstChild(); f; f = f->GetNext()) {
                    auto* frame = static_cast<CPicFrame*>(f);
                    if (r() % 3 == 0)
                        draw(frame);
                    for (int n = static_cast<int>(r() % 4); n > 0; --n) {
                        if (r() % 3 == 0) {
                            CPicText* text = d.AddText(u"ab cd\ref gh", frame);
                            // Its closing return keeps the style of its last
                            // character, as an edit keeps it.
                            for (int at = 0; at + 1 < text->nGlyphs; at += 1 + static_cast<int>(r() % 4)) {
                                CTextStyle style;
                                style.size = pick(kSizes);
                                style.color.all = pick(kColours);
                                text->DoApplyStyle(&style, CTextStyle::kSize | CTextStyle::kColor, at,
                                                   std::min(text->nGlyphs - 1, at + 4));
                            }
                        } else {
                            auto* object = new CPicShape(false);
                            frame->AddChild(object, CPicObj::kLast);
                            draw(object);
                        }
                    }
                }
            }
            d.doc->FreeTransactions(0);
            const auto shapeState = [](CPicShape* object) {
                std::vector<uint32_t> fills = FillColors(object), strokes = StrokeColors(object);
                std::sort(fills.begin(), fills.end());
                std::sort(strokes.begin(), strokes.end());
                std::string out = " edges " + std::to_string(object->shape.nEdges) + " fills";
                for (uint32_t c : fills)
                    out += " " + std::to_string(c);
                out += " strokes";
                for (uint32_t c : strokes)
                    out += " " + std::to_string(c);
                return out + "\n";
            };
            const auto state = [&] {
                std::string out;
                for (CPicLayer* layer : layers)
                    for (CPicObj* f = layer->GetFirstChild(); f; f = f->GetNext()) {
                        out += "frame" + shapeState(static_cast<CPicFrame*>(f));
                        for (CPicObj* o = f->GetFirstChild(); o; o = o->GetNext()) {
                            if (o->IsPicText()) {
                                auto* text = static_cast<CPicText*>(o);
                                out += " text";
                                for (int i = 0; i < text->nGlyphs; ++i)
                                    out += " " + std::to_string(text->StyleOf(i).size) + "/" +
                                           std::to_string(text->StyleOf(i).color.all);
                                out += "\n";
                            } else if (o->IsPicShape()) {
                                out += " shape" + shapeState(static_cast<CPicShape*>(o));
                            }
                        }
                    }
                return out;
            };
            const auto set = [&](FindReplaceManager& engine, FindReplaceSectionContainer& sections) {
                if (r() % 3 == 0) {
                    engine.SetSearchType(FindReplaceManager::kSearchFont);
                    static constexpr double kRanges[][2] = {{10, 12}, {12, 20}, {1, 200}};
                    const auto& range = pick(kRanges);
                    sections.fontHeader.SetFlags(false, false, r() % 2 == 0, false, true);
                    sections.fontHeader.SetSizes(range[0], range[1], r() % 2 ? 12 : 20);
                } else {
                    engine.SetSearchType(FindReplaceManager::kSearchColor);
                    sections.colorOptions.SetScope(r() % 2 == 0, r() % 3 != 0, r() % 3 != 0);
                    sections.colorHeader.SetFindColor(pick(kColours));
                    sections.colorHeader.SetReplaceColor(pick(kColours));
                }
            };
            return ReplaceAllOutcome(d, hold, set, state, state());
        };
        EXPECT_EQ(run(true), run(false)) << "round " << round;
    }
}

TEST_F(FindReplaceEngineTest, TextFieldsLayersAndTheScopeOptions)
{
    Drawing d(u"Movie");
    d.Layer()->SetName(CString(u"cab"), false);
    CPicText* longText = d.AddText(u"start abcdefghijklmnopqrstuvwxy end");
    d.AddText(u"one ab\rtwo ab");
    d.doc->FreeTransactions(0);
    Open({&d});
    Search(FindReplaceManager::kSearchText, u"ab");
    engine->DoFindAll();
    EXPECT_EQ(Column(2), (Strings{"Layer Label", "Text", "Text", "Text"}));
    // A wildcard match of 25 characters shows its first 20.
    sections.textOptions.SetOptions(false, false, true);
    Search(FindReplaceManager::kSearchText, u"abc.*y");
    engine->DoFindAll();
    ASSERT_EQ(engine->GetLog().size(), 1u);
    EXPECT_EQ(engine->GetLog()[0].m_object, longText);
    EXPECT_EQ(engine->GetLog()[0].m_matchText, CString(u"abcdefghijklmnopqrstuvwxy"));
    EXPECT_EQ(Column(1), (Strings{"abcdefghijklmnopqrst"}));
    // Text field contents off: only the layer.
    sections.textOptions.SetOptions(false, false, false);
    sections.textOptions.SetScope(false, true);
    Search(FindReplaceManager::kSearchText, u"ab");
    engine->DoFindAll();
    EXPECT_EQ(Column(2), (Strings{"Layer Label"}));
    // The second paragraph's match is logged by paragraph and column.
    sections.textOptions.SetScope(true, false);
    engine->DoFindAll();
    ASSERT_EQ(engine->GetLog().size(), 3u);
    EXPECT_EQ(engine->GetLog()[2].m_startLine, 1);
    EXPECT_EQ(engine->GetLog()[2].m_startIndex, 4);
}

// The first Find Next while a field is edited starts at its text cursor.
TEST_F(FindReplaceEngineTest, TheFirstFindNextStartsAtTheTextCursor)
{
    Drawing d(u"Movie");
    d.AddText(u"ab first");
    CPicText* edited = d.AddText(u"ab ab");
    d.doc->FreeTransactions(0);
    d.view->ActivateText(edited);
    edited->SetSelection(1, 1);
    Open({&d});
    Search(FindReplaceManager::kSearchText, u"ab");
    engine->DoFindNext();
    ASSERT_EQ(engine->GetLog().size(), 1u);
    EXPECT_EQ(engine->GetLog()[0].m_object, edited);
    EXPECT_EQ(engine->GetLog()[0].m_startIndex, 3);
}

// Replace: a press with no row finds, selects and replaces one match; a
// press on a selected match replaces it and selects the next one.
TEST_F(FindReplaceEngineTest, ReplaceFindsThenReplacesTheSelectedRow)
{
    Drawing d(u"Movie");
    CPicText* first = d.AddText(u"ab");
    CPicText* second = d.AddText(u"ab ab");
    d.doc->FreeTransactions(0);
    Open({&d});
    Search(FindReplaceManager::kSearchText, u"ab", u"xyz");
    engine->DoReplace();
    EXPECT_EQ(TextOf(first), CString(u"xyz\r"));
    EXPECT_EQ(TextOf(second), CString(u"ab ab\r"));
    EXPECT_EQ(sections.results.GetSelectedRowIndex(), 0);
    engine->DoFindNext();
    EXPECT_EQ(TextOf(second), CString(u"ab ab\r"));
    engine->DoReplace();
    EXPECT_EQ(TextOf(second), CString(u"xyz ab\r"));
    ASSERT_EQ(engine->GetLog().size(), 3u);
    EXPECT_EQ(sections.results.GetSelectedRowIndex(), 2);
    EXPECT_EQ(engine->GetLog()[2].m_startIndex, 4) << "the next match, after the longer replacement";
    EXPECT_FALSE(engine->GetLog()[2].m_replaced);
    EXPECT_EQ(d.Steps(), 2);
}

// A component's values are searched each from its start, also the value
// after one whose match ended further on.
TEST_F(FindReplaceEngineTest, EveryComponentValueIsSearched)
{
    Drawing d(u"Movie");
    CPicSymbol* instance = d.Place(d.AddSymbol(u"Gauge"));
    for (const char16_t* text : {u"xxxxab", u"ab"}) {
        NameValueInfo parameter;
        parameter.m_name = CString(u"label");
        parameter.m_value.SetType(ValueInfo::kValueTypeString);
        parameter.m_value.SetValue(CString(text));
        instance->GetPropertyInstance().m_instanceProps.Push(&parameter);
    }
    d.doc->FreeTransactions(0);
    Open({&d});
    Search(FindReplaceManager::kSearchText, u"ab", u"x");
    engine->DoFindAll();
    EXPECT_EQ(Column(1), (Strings{"xxxxab", "ab"}));
    EXPECT_EQ(Column(2), (Strings{"Component Data", "Component Data"}));
    // Their values are found, not replaced, and not counted.
    engine->DoReplaceAll();
    EXPECT_EQ(Status(), "Found and replaced 0 items.");
    EXPECT_EQ(sections.results.GetRowCount(), 2);
    EXPECT_EQ(instance->GetPropertyInstance().m_instanceProps[1].m_value.GetValue(), CString(u"ab"));
}

// ---------------------------------------------------------------------------
// The engine

// The current frame and the current scene: what the stage view shows.
TEST_F(FindReplaceEngineTest, TheFrameAndSceneContextsFollowTheView)
{
    Drawing d(u"Movie");
    CDocumentPage* star = d.AddSymbol(u"Star");
    CDocumentPage* lonely = d.AddSymbol(u"Lonely");
    d.AddText(u"ab in star", d.Frame(star));
    d.AddText(u"ab in lonely", d.Frame(lonely));
    CPicFrame* second = d.Layer()->Create();
    d.AddText(u"ab on frame 2", second);
    d.AddText(u"ab on frame 1");
    d.Place(star);
    d.doc->FreeTransactions(0);
    Open({&d});
    Search(FindReplaceManager::kSearchText, u"ab");
    const auto found = [&] { return FindAllTexts(); };
    engine->SetSearchContext(FindReplaceManager::kContextScene);
    EXPECT_EQ(found(), (Strings{"ab on frame 1\r", "ab in star\r", "ab on frame 2\r"}));
    engine->SetSearchContext(FindReplaceManager::kContextFrame);
    EXPECT_EQ(found(), (Strings{"ab on frame 1\r", "ab in star\r"}));
    d.view->SetActiveFrame(1);
    EXPECT_EQ(found(), (Strings{"ab on frame 2\r"}));
    engine->SetSearchContext(FindReplaceManager::kContextDocument);
    EXPECT_EQ(found().size(), 4u);
}

// A symbol placed in a group on the scene belongs to the scene; one placed
// only inside another symbol does not.
TEST_F(FindReplaceEngineTest, TheSceneContextSeesAnInstanceInsideAGroup)
{
    Drawing d(u"Movie");
    CDocumentPage* star = d.AddSymbol(u"Star");
    CDocumentPage* moon = d.AddSymbol(u"Moon");
    d.AddText(u"ab in star", d.Frame(star));
    d.AddText(u"ab in moon", d.Frame(moon));
    auto* group = new CPicShape(false);
    d.Frame()->AddChild(group, CPicObj::kLast);
    auto* grouped = new CPicSymbol(false);
    group->AddChild(grouped, CPicObj::kLast);
    grouped->Attach(star);
    ASSERT_TRUE(group->IsGroup());
    d.Place(moon, d.Frame(star));
    d.doc->FreeTransactions(0);
    Open({&d});
    Search(FindReplaceManager::kSearchText, u"ab");
    engine->SetSearchContext(FindReplaceManager::kContextScene);
    EXPECT_EQ(FindAllTexts(), (Strings{"ab in star\r"}));
}

TEST_F(FindReplaceEngineTest, FindNextWithNothingThenAtTheEnd)
{
    Drawing d(u"Movie");
    d.AddText(u"ab");
    d.doc->FreeTransactions(0);
    Open({&d});
    Search(FindReplaceManager::kSearchText, u"zz");
    engine->DoFindNext();
    EXPECT_EQ(env->messages, (Strings{"No items found.\nText searches text fields, frame labels, layer names and "
                                      "component parameters; frame scripts are searched by Code."}));
    EXPECT_EQ(sections.results.GetRowCount(), 0);

    env->messages.clear();
    Search(FindReplaceManager::kSearchText, u"ab");
    engine->DoFindNext();
    EXPECT_EQ(sections.results.GetRowCount(), 1);
    EXPECT_TRUE(env->messages.empty());
    engine->DoFindNext();
    // The end: the message, and the search starts over at the first match.
    EXPECT_EQ(env->messages, (Strings{"The end of of the document was reached.\nThe search will continue from the start."}));
    EXPECT_EQ(sections.results.GetRowCount(), 1);
    EXPECT_EQ(sections.results.GetSelectedRowIndex(), 0);
    // A changed find text restarts the search and the results.
    engine->DoFindNext();
    sections.textHeader.SetFindString(CString(u"b"));
    engine->DoFindNext();
    EXPECT_EQ(sections.results.GetRowCount(), 1);
    EXPECT_EQ(engine->GetLog()[0].m_matchText, CString(u"b"));
}

TEST_F(FindReplaceEngineTest, AllOpenDocumentsStartWithTheCurrentOne)
{
    Drawing one(u"One"), two(u"Two");
    one.AddText(u"ab");
    two.AddText(u"ab");
    Open({&two, &one});
    env->active = &one.document;
    engine->UnInitialize();
    engine->Initialize();
    engine->SetSearchContext(FindReplaceManager::kContextAllDocuments);
    EXPECT_FALSE(sections.buttons.find);
    EXPECT_TRUE(sections.buttons.replaceAll);
    Search(FindReplaceManager::kSearchText, u"ab");
    engine->DoFindAll();
    ASSERT_EQ(engine->GetLog().size(), 2u);
    EXPECT_EQ(engine->GetLog()[0].m_document, &one.document);
    EXPECT_EQ(engine->GetLog()[1].m_document, &two.document);
    EXPECT_EQ(engine->GetCurrentDocument(), &one.document);
    // Fonts are found everywhere but not replaced there.
    engine->SetSearchType(FindReplaceManager::kSearchFont);
    EXPECT_FALSE(sections.buttons.replace);
    EXPECT_FALSE(sections.fontHeader.m_replaceEnabled);
}

// Replace in all open documents goes on in the next document, and says so
// when the last one is done.
TEST_F(FindReplaceEngineTest, ReplaceGoesOnInTheNextDocument)
{
    Drawing one(u"One"), two(u"Two");
    CPicText* first = one.AddText(u"ab");
    CPicText* second = two.AddText(u"ab");
    one.doc->FreeTransactions(0);
    two.doc->FreeTransactions(0);
    Open({&one, &two});
    engine->SetSearchContext(FindReplaceManager::kContextAllDocuments);
    Search(FindReplaceManager::kSearchText, u"ab", u"x");
    engine->DoReplace();
    EXPECT_EQ(TextOf(first), CString(u"x\r"));
    EXPECT_EQ(TextOf(second), CString(u"ab\r"));
    engine->DoReplace();
    EXPECT_EQ(TextOf(second), CString(u"x\r"));
    EXPECT_EQ(engine->GetCurrentDocument(), &two.document);
    // The row of the first document stays; the second document's is added.
    ASSERT_EQ(sections.results.GetRowCount(), 2);
    EXPECT_EQ(engine->GetLog()[0].m_document, &one.document);
    EXPECT_EQ(engine->GetLog()[1].m_document, &two.document);
    EXPECT_EQ(sections.results.GetSelectedRowIndex(), 1);
    EXPECT_TRUE(env->messages.empty());
    engine->DoReplace();
    EXPECT_EQ(env->messages, (Strings{"The end of of the selected search context was reached.\nThe search will "
                                      "continue from the beginning.",
                                      "No items found.\nText searches text fields, frame labels, layer names and "
                                      "component parameters; frame scripts are searched by Code."}));
}

// With the current document closed, the next document of a Replace in all
// open documents is the first again, after the message of the end.
TEST_F(FindReplaceEngineTest, AfterTheCurrentDocumentClosedReplaceWrapsWithTheMessage)
{
    auto closing = std::make_unique<Drawing>(u"Closing");
    Drawing two(u"Two"), three(u"Three");
    closing->AddText(u"ab");
    CPicText* second = two.AddText(u"ab");
    CPicText* third = three.AddText(u"ab");
    two.doc->FreeTransactions(0);
    three.doc->FreeTransactions(0);
    Open({closing.get(), &two, &three});
    engine->SetSearchContext(FindReplaceManager::kContextAllDocuments);
    Search(FindReplaceManager::kSearchText, u"ab", u"x");
    orrin::app::DocumentApplication::GetDocStatusNotifier().BroadcastMessage(
        orrin::app::DocStatusMessage(orrin::app::DocStatusMessage::kClosing, &closing->document));
    env->documents.erase(env->documents.begin());
    env->drawings.erase(&closing->document);
    env->views.erase(&closing->document);
    env->active = nullptr;
    closing.reset();
    ASSERT_EQ(engine->GetCurrentDocument(), nullptr);
    engine->DoReplace();
    EXPECT_EQ(env->messages, (Strings{"The end of of the selected search context was reached.\nThe search will "
                                      "continue from the beginning."}));
    EXPECT_EQ(engine->GetCurrentDocument(), &two.document);
    EXPECT_EQ(TextOf(second), CString(u"x\r"));
    EXPECT_EQ(TextOf(third), CString(u"ab\r"));
}

// A regular expression stopped by the runaway check finds nothing and the
// status text says why.
TEST_F(FindReplaceEngineTest, AStoppedExpressionSaysSo)
{
    Drawing d(u"Movie");
    d.AddText(u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!");
    d.doc->FreeTransactions(0);
    Open({&d});
    FindAllStopped(u"(a+)+$");
    EXPECT_EQ(env->messages, Strings{"No items found."});
    EXPECT_EQ(Status(), "The search was stopped: the expression ran too long.");
}

// When another object matched, the status gives the count and still says
// the expression was stopped.
TEST_F(FindReplaceEngineTest, AStoppedExpressionIsReportedBesideTheMatches)
{
    Drawing d(u"Movie");
    d.AddText(u"aab");
    d.AddText(u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!");
    d.doc->FreeTransactions(0);
    Open({&d});
    FindAllStopped(u"(a+)+b");
    EXPECT_TRUE(env->messages.empty());
    ASSERT_EQ(sections.results.GetRowCount(), 1);
    EXPECT_EQ(Status(), "Found 1 items. The search was stopped: the expression ran too long.");
}

// A row whose document closed, or whose object went, neither navigates nor
// replaces.
TEST_F(FindReplaceEngineTest, RowsOfAClosedDocumentOrADeletedObjectDoNothing)
{
    auto closing = std::make_unique<Drawing>(u"Closing");
    Drawing kept(u"Kept");
    closing->AddText(u"ab");
    CPicText* gone = kept.AddText(u"ab");
    kept.AddText(u"ab");
    kept.doc->FreeTransactions(0);
    Open({&kept, closing.get()});
    engine->SetSearchContext(FindReplaceManager::kContextAllDocuments);
    Search(FindReplaceManager::kSearchText, u"ab", u"x");
    engine->DoFindAll();
    ASSERT_EQ(sections.results.GetRowCount(), 3);
    orrin::app::DocumentApplication::GetDocStatusNotifier().BroadcastMessage(
        orrin::app::DocStatusMessage(orrin::app::DocStatusMessage::kClosing, &closing->document));
    env->documents.pop_back();
    env->drawings.erase(&closing->document);
    env->views.erase(&closing->document);
    closing.reset();
    EXPECT_EQ(sections.results.GetRowCount(), 3);
    EXPECT_EQ(engine->GetLog()[2].m_document, nullptr);
    env->focused.clear();
    sections.results.SetSelectedRowIndex(2);
    engine->OnLocationDoubleClick();
    EXPECT_TRUE(env->fronted.empty());
    EXPECT_TRUE(env->focused.empty());

    // The first field is deleted (as an edit) after the search.
    ASSERT_EQ(engine->GetLog()[0].m_object, gone);
    kept.view->DeselectAll();
    gone->Select(true, true);
    kept.view->HandleEditClear();
    ASSERT_EQ(gone->GetParent(), nullptr);
    FindReplaceNavPoint entry = engine->GetLog()[0];
    EXPECT_FALSE(engine->ValidateNavPoint(entry));
    FindReplaceNavPoint live = engine->GetLog()[1];
    EXPECT_TRUE(engine->ValidateNavPoint(live));
}

// ---------------------------------------------------------------------------
// Colours and fonts

TEST_F(FindReplaceEngineTest, ShapeColoursGiveAFillRowThenAStrokeRow)
{
    Drawing d(u"Movie");
    constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF;
    CPicShape* both = AddShape(d.Frame(), {SRECT{0, 400, 0, 400}}, Solid(kRed), kRed);
    CPicShape* three = AddShape(d.Frame(), {SRECT{0, 400, 1000, 1400}, SRECT{1000, 1400, 1000, 1400},
                                            SRECT{2000, 2400, 1000, 1400}},
                                Solid(kRed), 0);
    SHAPE_FILL gradient{};
    gradient.style = SHAPE_FILL::fillLinearGradient;
    gradient.gradCount = 2;
    gradient.colorArray[0].all = kRed;
    gradient.colorArray[1].all = kBlue;
    gradient.posArray[1] = 255;
    AddShape(d.Frame(), {SRECT{0, 400, 3000, 3400}}, gradient, 0);
    d.doc->FreeTransactions(0);
    Open({&d});
    engine->SetSearchType(FindReplaceManager::kSearchColor);
    sections.colorHeader.SetFindColor(kRed);
    sections.colorHeader.SetReplaceColor(kBlue);
    engine->DoFindAll();
    EXPECT_EQ(Column(2), (Strings{"Shape Fill Color", "Shape Stroke Color", "Shape Fill Color"}));
    // The stroke row selects exactly the shape's edges of that colour.
    sections.results.SetSelectedRowIndex(1);
    engine->OnLocationClick();
    EXPECT_EQ(picshapetest::SelectedStrokes(&both->shape), 4);
    EXPECT_EQ(picshapetest::SelectedStrokes(&three->shape), 0);
    engine->DoReplaceAll();
    EXPECT_EQ(Status(), "Found and replaced 3 items.");
    EXPECT_EQ(FillColors(both), std::vector<uint32_t>{kBlue});
    EXPECT_EQ(StrokeColors(both), std::vector<uint32_t>(4, kBlue));
    EXPECT_EQ(FillColors(three), std::vector<uint32_t>(3, kBlue));
    // One step over the selections of the two rows shown; its Undo gives
    // both shapes their colours back.
    EXPECT_EQ(d.Types(), (std::vector<int>{12, 12, 277}));
    d.view->HandleEditUndo();
    EXPECT_EQ(FillColors(three), std::vector<uint32_t>(3, kRed));
    EXPECT_EQ(FillColors(both), std::vector<uint32_t>{kRed});
    EXPECT_EQ(StrokeColors(both), std::vector<uint32_t>(4, kRed));
}

// A shape edited since its areas were last worked out (after the panel
// listed it) is brought up to date before its fills are looked at.
TEST_F(FindReplaceEngineTest, AShapeIsBroughtUpToDateBeforeItsColoursAreSearched)
{
    Drawing d(u"Movie");
    constexpr uint32_t kRed = 0xFFFF0000;
    CPicShape* shape = AddShape(d.Frame(), {SRECT{0, 400, 0, 400}}, Solid(kRed), 0);
    d.doc->FreeTransactions(0);
    Open({&d});
    engine->SetSearchType(FindReplaceManager::kSearchColor);
    sections.colorHeader.SetFindColor(kRed);
    PATH path;
    PathInit(&path);
    const SRECT cut{200, 600, 200, 600};
    PathMakeRect(&path, &cut);
    ASSERT_EQ(0, ShapeAddPath(&shape->shape, &path, 0, 0, 0));
    PathFree(&path);
    ASSERT_FALSE(RectIsEmpty(&shape->shape.contourRect)) << "the shape has areas to work out";
    engine->DoFindAll();
    EXPECT_EQ(Column(2), (Strings{"Shape Fill Color"}));
}

// A text run of the colour: its row names the whole run, replacing it
// recolours the run and nothing else.
TEST_F(FindReplaceEngineTest, TextRunsOfTheColour)
{
    Drawing d(u"Movie");
    constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF;
    CPicText* text = d.AddText(u"plain red plain");
    CTextStyle red;
    red.color.all = kRed;
    text->DoApplyStyle(&red, CTextStyle::kColor, 6, 9);
    const uint32_t plain = text->StyleOf(0).color.all;
    d.doc->FreeTransactions(0);
    Open({&d});
    engine->SetSearchType(FindReplaceManager::kSearchColor);
    sections.colorHeader.SetFindColor(kRed);
    sections.colorHeader.SetReplaceColor(kBlue);
    engine->DoFindAll();
    ASSERT_EQ(engine->GetLog().size(), 1u);
    EXPECT_EQ(engine->GetLog()[0].m_matchText, CString(u"red"));
    EXPECT_EQ(Column(1), (Strings{"plain red plain"}));
    EXPECT_EQ(Column(2), (Strings{"Text Color"}));
    engine->DoReplaceAll();
    EXPECT_EQ(text->StyleOf(5).color.all, plain);
    EXPECT_EQ(text->StyleOf(6).color.all, kBlue);
    EXPECT_EQ(text->StyleOf(8).color.all, kBlue);
    EXPECT_EQ(text->StyleOf(9).color.all, plain);
    EXPECT_EQ(d.Steps(), 1);
    d.view->HandleEditUndo();
    EXPECT_EQ(text->StyleOf(6).color.all, kRed) << "Undo gives the run its colour back";
}

TEST_F(FindReplaceEngineTest, FontSizesAndKeepingTheFont)
{
    Drawing d(u"Movie");
    CPicText* twelve = d.AddText(u"twelve");
    CPicText* ten = d.AddText(u"ten");
    CTextStyle size12, size10;
    size12.size = 240;
    size10.size = 200;
    twelve->DoApplyStyle(&size12, CTextStyle::kSize, 0, twelve->nGlyphs);
    ten->DoApplyStyle(&size10, CTextStyle::kSize, 0, ten->nGlyphs);
    const uint32_t font = twelve->StyleOf(0).fontKey;
    d.doc->FreeTransactions(0);
    Open({&d});
    engine->SetSearchType(FindReplaceManager::kSearchFont);
    sections.fontHeader.SetFlags(false, false, true, false, true);
    sections.fontHeader.SetSizes(12, 12, 30);
    engine->DoFindAll();
    ASSERT_EQ(engine->GetLog().size(), 1u);
    EXPECT_EQ(engine->GetLog()[0].m_object, twelve);
    EXPECT_EQ(engine->GetLog()[0].m_matchText, CString(u"twelve"));
    engine->DoReplaceAll();
    EXPECT_EQ(Status(), "Found and replaced 1 items.");
    EXPECT_EQ(twelve->StyleOf(0).size, 600);
    EXPECT_EQ(twelve->StyleOf(0).fontKey, font) << "the font is kept";
    EXPECT_EQ(ten->StyleOf(0).size, 200);
    d.view->HandleEditUndo();
    EXPECT_EQ(twelve->StyleOf(0).size, 240) << "Undo gives the run its size back";
    // The same font and no size: each match is handled, nothing changes,
    // and none is counted.
    sections.fontHeader.SetFlags(false, false, true, false, false);
    const int steps = d.Steps();
    engine->DoReplaceAll();
    EXPECT_EQ(Status(), "Found and replaced 0 items.");
    EXPECT_EQ(twelve->StyleOf(0).size, 240);
    EXPECT_EQ(d.Steps(), steps);
    EXPECT_TRUE(engine->GetLog()[0].m_replaced);
}

// A run between whole points is compared as it is: 12.5 points lies within
// 12 to 13 but not within 12 to 12.
TEST_F(FindReplaceEngineTest, AFontSizeBetweenWholePointsIsNotRounded)
{
    Drawing d(u"Movie");
    CPicText* half = d.AddText(u"half");
    CTextStyle size;
    size.size = 250;
    half->DoApplyStyle(&size, CTextStyle::kSize, 0, half->nGlyphs);
    d.doc->FreeTransactions(0);
    Open({&d});
    engine->SetSearchType(FindReplaceManager::kSearchFont);
    sections.fontHeader.SetFlags(false, false, true, false, false);
    struct Case {
        int minimum, maximum;
        size_t rows;
    };
    for (const Case& c : {Case{12, 12, 0}, Case{12, 13, 1}, Case{13, 13, 0}, Case{11, 12, 0}}) {
        sections.fontHeader.SetSizes(c.minimum, c.maximum, 30);
        engine->DoFindAll();
        EXPECT_EQ(engine->GetLog().size(), c.rows) << c.minimum << "-" << c.maximum;
    }
}

// Rich text on a document's live stage: its contents are searched by
// paragraph and column, selected for editing from a row and replaced, each
// match one undoable step, as a classic field's; it has no style runs to give a font or colour search,
// which finds and changes nothing in it while it finds the classic field.
TEST_F(FindReplaceEngineTest, RichTextIsSearchedAndReplacedButHasNoFontOrColourRuns)
{
    ASSERT_NO_FATAL_FAILURE(livestagetest::PrepareLiveStage());
    Drawing d(u"Movie");
    GiveLiveStage(*d.doc);
    auto* player = static_cast<CStagePlayer*>(d.doc->GetStagePlayerManager().GetPlayer(true));
    ASSERT_NE(player, nullptr);
    player->InitializeVeldspar(true);
    CPicText* classic = d.AddText(u"cd");
    const uint32_t colour = classic->StyleOf(0).color.all;
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%06X", static_cast<unsigned>(colour & 0xFFFFFF));
    const SRECT box{0, 2000, 100, 700};
    auto* rich = new CPicVeldsparText(
        &box,
        CString(u"<TextFlow color=\"") + CString::FromUtf8(hex) +
            CString(u"\"><p><span>one ab</span></p><p><span>two ab</span></p></TextFlow>"),
        false);
    d.Frame()->AddChild(rich, CPicObj::kLast);
    rich->PrepareForPlayer(player);
    const auto richText = [rich] { return VeldsparDozade::getTextInFlow(rich, false, false).ToUtf8(); };
    ASSERT_EQ(richText(), "one ab\rtwo ab");
    d.doc->FreeTransactions(0);
    Open({&d});

    Search(FindReplaceManager::kSearchText, u"ab", u"xyz");
    engine->DoFindAll();
    ASSERT_EQ(engine->GetLog().size(), 2u);
    EXPECT_EQ(Column(1), (Strings{"ab", "ab"}));
    EXPECT_EQ(Column(2), (Strings{"Text", "Text"}));
    const FindReplaceNavPoint& second = engine->GetLog()[1];
    EXPECT_EQ(second.m_object, rich);
    EXPECT_EQ(std::vector<int>({second.m_startLine, second.m_startIndex, second.m_endLine, second.m_endIndex}),
              std::vector<int>({1, 4, 1, 6}));
    // A double click on its row edits the container with the match selected.
    sections.results.SetSelectedRowIndex(1);
    engine->OnLocationDoubleClick();
    EXPECT_EQ(VeldsparDozade::getStartSelection(rich), 11);
    EXPECT_EQ(VeldsparDozade::getEndSelection(rich), 13);
    d.view->ActivateText(nullptr);
    engine->DoReplaceAll();
    EXPECT_EQ(Status(), "Found and replaced 2 items.");
    EXPECT_EQ(richText(), "one xyz\rtwo xyz");
    EXPECT_EQ(d.Steps(), 1);
    d.view->HandleEditUndo();
    EXPECT_EQ(richText(), "one ab\rtwo ab");
    d.doc->FreeTransactions(0);

    // Font and colour: only the classic field's run.
    engine->SetSearchType(FindReplaceManager::kSearchFont);
    sections.fontHeader.SetFlags(false, false, true, false, true);
    sections.fontHeader.SetSizes(1, 200, 30);
    engine->DoReplaceAll();
    ASSERT_EQ(engine->GetLog().size(), 1u);
    EXPECT_EQ(engine->GetLog()[0].m_object, classic);
    engine->SetSearchType(FindReplaceManager::kSearchColor);
    sections.colorHeader.SetFindColor(colour);
    sections.colorHeader.SetReplaceColor(0xFF0000FF);
    engine->DoReplaceAll();
    ASSERT_EQ(engine->GetLog().size(), 1u);
    EXPECT_EQ(engine->GetLog()[0].m_object, classic);
    EXPECT_EQ(classic->StyleOf(0).color.all, 0xFF0000FFu);
    EXPECT_EQ(d.Steps(), 2) << "one step for each search, both the classic field's";
    EXPECT_EQ(richText(), "one ab\rtwo ab");
}

// ---------------------------------------------------------------------------
// Library items

TEST_F(FindReplaceEngineTest, SymbolsOfOneNameAreFoundAndSwapped)
{
    Drawing d(u"Movie");
    CDocumentPage* star = d.AddSymbol(u"Star");
    CDocumentPage* moon = d.AddSymbol(u"Moon");
    CPicSymbol* a = d.Place(star);
    CPicSymbol* b = d.Place(moon);
    d.doc->FreeTransactions(0);
    Open({&d});
    engine->SetSearchType(FindReplaceManager::kSearchSymbol);
    EXPECT_EQ(engine->GetLibraryNames(), (std::vector<CString>{CString(u"Moon"), CString(u"Star")}));
    sections.libraryHeader.SelectSearchName(CString(u"Star"));
    sections.libraryHeader.SelectReplaceName(CString(u"Moon"));
    engine->DoFindAll();
    ASSERT_EQ(engine->GetLog().size(), 1u);
    EXPECT_EQ(engine->GetLog()[0].m_object, a);
    EXPECT_EQ(Column(0), (Strings{"Movie -> Scene 'Scene 1' -> Layer 'Layer 1' -> Frame '1'"}));
    engine->DoReplaceAll();
    EXPECT_EQ(a->GetLibraryPage(), moon);
    EXPECT_EQ(b->GetLibraryPage(), moon);
    EXPECT_EQ(Status(), "Found and replaced 1 items.");
    EXPECT_EQ(d.Steps(), 1);
    d.view->HandleEditUndo();
    EXPECT_EQ(a->GetLibraryPage(), star);
    // A double click on an instance's row enters it in place.
    engine->DoFindAll();
    sections.results.SetSelectedRowIndex(0);
    ASSERT_EQ(engine->GetLog().size(), 1u);
    engine->OnLocationDoubleClick();
    EXPECT_TRUE(d.view->InSymbolInPlace());
    EXPECT_EQ(d.view->GetPage(), star);
    // A bitmap replacement never takes a symbol of the name.
    engine->SetSearchType(FindReplaceManager::kSearchBitmap);
    sections.libraryHeader.SelectSearchName(CString(u"Moon"));
    engine->DoReplaceAll();
    EXPECT_EQ(Status(), "No items found.");
}

// Replacing a symbol by itself changes nothing, yet the row is done with,
// as after any symbol replacement: it no longer navigates.
TEST_F(FindReplaceEngineTest, ASymbolReplacedByItselfIsMarkedReplaced)
{
    Drawing d(u"Movie");
    CDocumentPage* star = d.AddSymbol(u"Star");
    CPicSymbol* a = d.Place(star);
    d.doc->FreeTransactions(0);
    Open({&d});
    engine->SetSearchType(FindReplaceManager::kSearchSymbol);
    sections.libraryHeader.SelectSearchName(CString(u"Star"));
    sections.libraryHeader.SelectReplaceName(CString(u"Star"));
    engine->DoReplace();
    ASSERT_EQ(engine->GetLog().size(), 1u);
    EXPECT_TRUE(engine->GetLog()[0].m_replaced);
    EXPECT_EQ(a->GetLibraryPage(), star);
    EXPECT_EQ(d.Steps(), 0);
    d.view->DeselectAll();
    sections.results.SetSelectedRowIndex(0);
    engine->OnLocationClick();
    EXPECT_FALSE(a->IsSelected());
    // Replace All marks it replaced too, and counts no change.
    engine->DoReplaceAll();
    ASSERT_EQ(engine->GetLog().size(), 1u);
    EXPECT_TRUE(engine->GetLog()[0].m_replaced);
    EXPECT_EQ(Status(), "Found and replaced 0 items.");
    EXPECT_EQ(d.Steps(), 0);
}

// Without a stage view to replace colours or library items on, Replace All
// lists the matches, changes nothing and counts none.
TEST_F(FindReplaceEngineTest, ReplaceAllWithoutAStageViewListsTheMatchesAndCountsNone)
{
    constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF;
    Drawing d(u"Movie");
    CDocumentPage* star = d.AddSymbol(u"Star");
    d.AddSymbol(u"Moon");
    CPicSymbol* a = d.Place(star);
    CPicSymbol* b = d.Place(star);
    CPicShape* shape = AddShape(d.Frame(), {SRECT{0, 400, 0, 400}}, Solid(kRed), 0);
    d.doc->FreeTransactions(0);
    Open({&d});
    env->views.clear();
    engine->SetSearchType(FindReplaceManager::kSearchColor);
    sections.colorHeader.SetFindColor(kRed);
    sections.colorHeader.SetReplaceColor(kBlue);
    engine->DoReplaceAll();
    EXPECT_EQ(sections.results.GetRowCount(), 1);
    EXPECT_EQ(Status(), "Found and replaced 0 items.");
    EXPECT_EQ(FillColors(shape), std::vector<uint32_t>{kRed});

    engine->SetSearchType(FindReplaceManager::kSearchSymbol);
    sections.libraryHeader.SelectSearchName(CString(u"Star"));
    sections.libraryHeader.SelectReplaceName(CString(u"Moon"));
    engine->DoReplaceAll();
    EXPECT_EQ(sections.results.GetRowCount(), 2);
    EXPECT_EQ(Status(), "Found and replaced 0 items.");
    EXPECT_EQ(a->GetLibraryPage(), star);
    EXPECT_EQ(b->GetLibraryPage(), star);
    EXPECT_EQ(d.Steps(), 0);
}

// The popups list the names in natural order: numbers by value, letter
// case aside.
TEST_F(FindReplaceEngineTest, LibraryNamesAreInNaturalOrder)
{
    Drawing d(u"Movie");
    for (const char16_t* name : {u"Star 10", u"Banana", u"Star 2", u"apple"})
        d.AddSymbol(name);
    d.doc->FreeTransactions(0);
    Open({&d});
    engine->SetSearchType(FindReplaceManager::kSearchSymbol);
    EXPECT_EQ(engine->GetLibraryNames(), (std::vector<CString>{CString(u"apple"), CString(u"Banana"),
                                                              CString(u"Star 2"), CString(u"Star 10")}));
}

// Two symbols of one name in two folders: the uses of both match, and a
// replacement takes the first of the name in the library's order.
TEST_F(FindReplaceEngineTest, ItemsOfOneNameInTwoFolders)
{
    Drawing d(u"Movie");
    CDocumentPage* rootStar = d.AddSymbol(u"Star");
    CDocumentPage* folderStar = d.AddSymbol(u"Star");
    CLibraryFolder* folder = d.doc->GetLibraryController()->BuildFolders(CString(u"Shapes"), false);
    ASSERT_NE(folder, nullptr);
    folderStar->SetParentID(folder->GetID());
    CDocumentPage* moon = d.AddSymbol(u"Moon");
    CPicSymbol* a = d.Place(rootStar);
    CPicSymbol* b = d.Place(folderStar);
    CPicSymbol* c = d.Place(moon);
    d.doc->FreeTransactions(0);
    Open({&d});
    engine->SetSearchType(FindReplaceManager::kSearchSymbol);
    EXPECT_EQ(sections.libraryHeader.GetNames(), (std::vector<CString>{CString(u"Moon"), CString(u"Star")}));
    sections.libraryHeader.SelectSearchName(CString(u"Star"));
    engine->DoFindAll();
    ASSERT_EQ(engine->GetLog().size(), 2u);
    EXPECT_EQ(engine->GetLog()[0].m_object, a);
    EXPECT_EQ(engine->GetLog()[1].m_object, b);
    CDocumentPage* first = nullptr;
    for (CLibraryItem* item : d.doc->GetLibraryController()->GetItems()) {
        CString name;
        item->GetNameForLibrary(name);
        if (name == CString(u"Star")) {
            first = dynamic_cast<CDocumentPage*>(item);
            break;
        }
    }
    ASSERT_NE(first, nullptr);
    sections.libraryHeader.SelectSearchName(CString(u"Moon"));
    sections.libraryHeader.SelectReplaceName(CString(u"Star"));
    engine->DoReplaceAll();
    EXPECT_EQ(c->GetLibraryPage(), first);
}

CMediaBits* AddBitmap(CSketchDoc& doc, const char16_t* name)
{
    SBitmap pixels;
    pixels.Create(SBitmapCore::format32, 4, 4, nullptr);
    auto* item = new CMediaBits;
    item->CreateBits(&doc, &pixels, true);
    item->SetLibraryItemName(CString(name));
    return item;
}

// Bitmaps: an instance and a shape filled by the bitmap (one row however
// many fills); only instances take the replacement, and never a symbol of
// the bitmap's name.
TEST_F(FindReplaceEngineTest, BitmapInstancesAndFills)
{
    Drawing d(u"Movie");
    d.AddSymbol(u"Photo");
    CMediaBits* photo = AddBitmap(*d.doc, u"Photo");
    CMediaBits* other = AddBitmap(*d.doc, u"Other");
    auto* picture = static_cast<CPicBitmap*>(photo->MakePicObj());
    d.Frame()->AddChild(picture, CPicObj::kLast);
    SHAPE_FILL fill{};
    fill.style = SHAPE_FILL::fillBitmap;
    fill.media = photo;
    MatrixIdentity(&fill.matrix);
    AddShape(d.Frame(), {SRECT{0, 400, 0, 400}, SRECT{1000, 1400, 0, 400}}, fill, 0);
    d.doc->FreeTransactions(0);
    Open({&d});
    engine->SetSearchType(FindReplaceManager::kSearchBitmap);
    EXPECT_EQ(sections.libraryHeader.GetNames(), (std::vector<CString>{CString(u"Other"), CString(u"Photo")}));
    sections.libraryHeader.SelectSearchName(CString(u"Photo"));
    sections.libraryHeader.SelectReplaceName(CString(u"Other"));
    engine->DoFindAll();
    EXPECT_EQ(Column(2), (Strings{"Bitmap", "Bitmap"}));
    ASSERT_EQ(engine->GetLog().size(), 2u);
    EXPECT_EQ(engine->GetLog()[0].m_mediaBits, nullptr);
    EXPECT_EQ(engine->GetLog()[1].m_mediaBits, photo);
    engine->DoReplaceAll();
    EXPECT_EQ(picture->GetBits(), other);
    EXPECT_EQ(Status(), "Found and replaced 1 items.") << "the fill is found, neither replaced nor counted";
    sections.libraryHeader.SelectSearchName(CString(u"Other"));
    sections.libraryHeader.SelectReplaceName(CString(u"Photo"));
    engine->DoReplaceAll();
    EXPECT_EQ(picture->GetBits(), photo) << "the bitmap of the name, not the symbol";
}

// Sounds: a keyframe's sound and a sound object of the item are both
// found; only the keyframe takes the replacement, one undoable step, and
// its row stays open. Videos: a video object takes the video of the name,
// never a sound of it.
TEST_F(FindReplaceEngineTest, SoundsAndVideosAreFoundAndReplaced)
{
    Drawing d(u"Movie");
    const auto sound = [&](const char16_t* name) {
        auto* item = new CMediaSound;
        item->Create(d.doc.get(), true);
        item->SetLabel(name);
        return item;
    };
    const auto video = [&](const char16_t* name) {
        auto* item = new CMediaVideoStream(CMediaVideoStream::kOtherCodec);
        item->CreateVideoStream(d.doc.get());
        item->SetLabel(name);
        return item;
    };
    CMediaSound* bell = sound(u"Bell");
    CMediaSound* horn = sound(u"Horn");
    // A sound of a video's name, before the video in the library.
    sound(u"Rain");
    CMediaVideoStream* clouds = video(u"Clouds");
    CMediaVideoStream* rain = video(u"Rain");
    CPicFrame* second = d.Layer()->Create();
    ASSERT_TRUE(second && second != d.Frame());
    d.Frame()->SetSound(bell);
    second->SetSound(horn);
    CPicObj* bellObject = bell->MakePicObj();
    d.Frame()->AddChild(bellObject, CPicObj::kLast);
    auto* shown = static_cast<CPicVideoStream*>(clouds->MakePicObj());
    second->AddChild(shown, CPicObj::kLast);
    d.doc->FreeTransactions(0);
    Open({&d});

    engine->SetSearchType(FindReplaceManager::kSearchSound);
    EXPECT_EQ(sections.libraryHeader.GetNames(),
              (std::vector<CString>{CString(u"Bell"), CString(u"Horn"), CString(u"Rain")}));
    sections.libraryHeader.SelectSearchName(CString(u"Bell"));
    sections.libraryHeader.SelectReplaceName(CString(u"Horn"));
    engine->DoFindAll();
    ASSERT_EQ(engine->GetLog().size(), 2u);
    EXPECT_EQ(engine->GetLog()[0].m_object, d.Frame());
    EXPECT_EQ(engine->GetLog()[1].m_object, bellObject);
    EXPECT_EQ(Column(0), (Strings{"Movie -> Scene 'Scene 1' -> Layer 'Layer 1'",
                                  "Movie -> Scene 'Scene 1' -> Layer 'Layer 1' -> Frame '1'"}));
    EXPECT_EQ(Column(1), (Strings{"Bell", "Bell"}));
    EXPECT_EQ(Column(2), (Strings{"Sound", "Sound"}));
    engine->DoReplaceAll();
    EXPECT_EQ(d.Frame()->GetSound(), horn);
    EXPECT_EQ(second->GetSound(), horn);
    EXPECT_EQ(d.doc->GetLibraryController()->FindInLibrary(bellObject), bell) << "a sound object is left alone";
    EXPECT_EQ(Status(), "Found and replaced 1 items.") << "only the keyframe's sound counted";
    EXPECT_EQ(d.Steps(), 1);
    EXPECT_FALSE(engine->GetLog()[0].m_replaced) << "the row still navigates";
    d.view->HandleEditUndo();
    EXPECT_EQ(d.Frame()->GetSound(), bell);
    // A video of the name is no sound.
    sections.libraryHeader.SelectReplaceName(CString(u"Clouds"));
    engine->DoReplaceAll();
    EXPECT_EQ(d.Frame()->GetSound(), bell);
    EXPECT_EQ(d.Steps(), 0);

    engine->SetSearchType(FindReplaceManager::kSearchVideo);
    EXPECT_EQ(sections.libraryHeader.GetNames(), (std::vector<CString>{CString(u"Clouds"), CString(u"Rain")}));
    sections.libraryHeader.SelectSearchName(CString(u"Clouds"));
    sections.libraryHeader.SelectReplaceName(CString(u"Rain"));
    engine->DoFindAll();
    ASSERT_EQ(engine->GetLog().size(), 1u);
    EXPECT_EQ(engine->GetLog()[0].m_object, shown);
    EXPECT_EQ(Column(0), (Strings{"Movie -> Scene 'Scene 1' -> Layer 'Layer 1' -> Frame '2'"}));
    EXPECT_EQ(Column(2), (Strings{"Video"}));
    engine->DoReplaceAll();
    EXPECT_EQ(shown->MediaVideoStream(), rain) << "the video of the name, not the sound before it";
    EXPECT_EQ(Status(), "Found and replaced 1 items.");
    EXPECT_EQ(d.Steps(), 1);
    d.view->HandleEditUndo();
    EXPECT_EQ(shown->MediaVideoStream(), clouds);
    // The row still navigates: the view goes to the video's frame (and
    // selects nothing).
    sections.results.SetSelectedRowIndex(0);
    engine->OnLocationClick();
    EXPECT_EQ(d.view->ActiveFrame(), 1);
    EXPECT_FALSE(shown->IsSelected());
    // A sound's name replaces no video, and its uses are no video's.
    sections.libraryHeader.SelectReplaceName(CString(u"Horn"));
    engine->DoReplaceAll();
    EXPECT_EQ(shown->MediaVideoStream(), clouds);
    EXPECT_EQ(d.Steps(), 0);
    sections.libraryHeader.SelectSearchName(CString(u"Bell"));
    engine->DoReplaceAll();
    EXPECT_EQ(Status(), "No items found.");
}

// A Replace press on a match that cannot change (a component value, a
// sound object, no replacement item of the name) is used up: the next match
// is selected, not replaced as well.
TEST_F(FindReplaceEngineTest, AReplaceOfAComponentValueLeavesTheNextMatch)
{
    Drawing d(u"Movie");
    CPicSymbol* instance = d.Place(d.AddSymbol(u"Gauge"));
    NameValueInfo parameter;
    parameter.m_name = CString(u"label");
    parameter.m_value.SetType(ValueInfo::kValueTypeString);
    parameter.m_value.SetValue(CString(u"ab"));
    instance->GetPropertyInstance().m_instanceProps.Push(&parameter);
    CPicText* text = d.AddText(u"ab");
    d.doc->FreeTransactions(0);
    Open({&d});
    Search(FindReplaceManager::kSearchText, u"ab", u"x");
    engine->DoReplace();
    ASSERT_EQ(engine->GetLog().size(), 1u);
    EXPECT_EQ(engine->GetLog()[0].m_kind, FindReplaceNavPoint::kComponentValue);
    engine->DoReplace();
    EXPECT_EQ(sections.results.GetSelectedRowIndex(), 1);
    EXPECT_EQ(TextOf(text), CString(u"ab\r")) << "a component value's press";
    engine->DoReplace();
    EXPECT_EQ(TextOf(text), CString(u"x\r"));
}

TEST_F(FindReplaceEngineTest, AReplaceOfASoundObjectOrWithoutAnItemLeavesTheNextMatch)
{
    Drawing d(u"Movie");
    auto* bell = new CMediaSound;
    bell->Create(d.doc.get(), true);
    bell->SetLabel(u"Bell");
    auto* horn = new CMediaSound;
    horn->Create(d.doc.get(), true);
    horn->SetLabel(u"Horn");
    d.Frame()->AddChild(bell->MakePicObj(), CPicObj::kLast);
    CPicFrame* second = d.Layer()->Create();
    ASSERT_TRUE(second && second != d.Frame());
    second->SetSound(bell);
    CPicFrame* third = d.Layer()->Create();
    ASSERT_TRUE(third && third != second);
    third->SetSound(bell);
    d.doc->FreeTransactions(0);
    Open({&d});
    engine->SetSearchType(FindReplaceManager::kSearchSound);
    sections.libraryHeader.SelectSearchName(CString(u"Bell"));
    sections.libraryHeader.SelectReplaceName(CString(u"Horn"));
    engine->DoReplace();
    ASSERT_EQ(engine->GetLog().size(), 1u);
    EXPECT_NE(engine->GetLog()[0].m_object, second) << "the sound object first";
    engine->DoReplace();
    EXPECT_EQ(sections.results.GetSelectedRowIndex(), 1);
    EXPECT_EQ(second->GetSound(), bell) << "a sound object's press";
    engine->DoReplace();
    EXPECT_EQ(second->GetSound(), horn);
    EXPECT_EQ(third->GetSound(), bell);
    d.view->HandleEditUndo();
    // No sound of the replacement's name: each match is handled, nothing
    // changes, and none is counted.
    sections.libraryHeader.SelectReplaceName(CString(u"Rain"));
    engine->DoReplaceAll();
    EXPECT_EQ(sections.results.GetRowCount(), 3);
    EXPECT_EQ(Status(), "Found and replaced 0 items.");
    EXPECT_EQ(second->GetSound(), bell);
    EXPECT_EQ(third->GetSound(), bell);
}

TEST_F(FindReplaceEngineTest, TheSymbolListLeavesOutTheTrash)
{
    Drawing d(u"Movie");
    CDocumentPage* kept = d.AddSymbol(u"Kept");
    CDocumentPage* trashed = d.AddSymbol(u"Trashed");
    trashed->SetParentID(kTrashFolderID);
    TVectorOfLibraryItems items;
    kestoauth::FindReplaceMovieBrowser::BuildLibrarySymbolList(*d.doc, items);
    kestoauth::FindReplaceMovieBrowser::BuildLibrarySymbolList(*d.doc, items);
    EXPECT_EQ(std::vector<CLibraryItem*>(items.begin(), items.end()), (std::vector<CLibraryItem*>{kept, kept}));
    std::vector<CString> names;
    kestoauth::FindReplaceMovieBrowser::GetLibraryNames(items, names);
    EXPECT_EQ(names, (std::vector<CString>{CString(u"Kept"), CString(u"Kept")}));
    items.clear();
    kestoauth::FindReplaceMovieBrowser::BuildLibrarySoundList(*d.doc, items);
    EXPECT_TRUE(items.empty());
}

// Sounds, bitmaps and videos in the trash are in none of the lists, and
// their names are not offered.
TEST_F(FindReplaceEngineTest, TrashedMediaAreLeftOutOfTheLists)
{
    Drawing d(u"Movie");
    const auto sound = [&](const char16_t* name) -> CLibraryItem* {
        auto* item = new CMediaSound;
        item->Create(d.doc.get(), true);
        item->SetLabel(name);
        return item;
    };
    const auto video = [&](const char16_t* name) -> CLibraryItem* {
        auto* item = new CMediaVideoStream(CMediaVideoStream::kOtherCodec);
        item->CreateVideoStream(d.doc.get());
        item->SetLabel(name);
        return item;
    };
    const auto bitmap = [&](const char16_t* name) -> CLibraryItem* { return AddBitmap(*d.doc, name); };
    using List = void (*)(const CSketchDoc&, TVectorOfLibraryItems&);
    struct Case {
        int type;
        List list;
        CLibraryItem* kept;
        CLibraryItem* trashed;
    };
    const Case cases[] = {
        {FindReplaceManager::kSearchSound, &kestoauth::FindReplaceMovieBrowser::BuildLibrarySoundList,
         sound(u"Bell"), sound(u"Horn")},
        {FindReplaceManager::kSearchBitmap, &kestoauth::FindReplaceMovieBrowser::BuildLibraryBitmapList,
         bitmap(u"Photo"), bitmap(u"Sketch")},
        {FindReplaceManager::kSearchVideo, &kestoauth::FindReplaceMovieBrowser::BuildLibraryVideoList,
         video(u"Clouds"), video(u"Rain")},
    };
    for (const Case& c : cases)
        c.trashed->SetParentID(kTrashFolderID);
    Open({&d});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        TVectorOfLibraryItems items;
        c.list(*d.doc, items);
        EXPECT_EQ(std::vector<CLibraryItem*>(items.begin(), items.end()), std::vector<CLibraryItem*>{c.kept});
        engine->SetSearchType(c.type);
        CString name;
        c.kept->GetNameForLibrary(name);
        EXPECT_EQ(sections.libraryHeader.GetNames(), std::vector<CString>{name});
    }
}

// ---------------------------------------------------------------------------
// Code

TEST_F(FindReplaceEngineTest, FrameScriptsAreSearchedAndReplaced)
{
    Drawing d(u"Movie");
    d.Frame()->Actions().SetActionText(CString(u"trace(\"hello\");\nvar a = 1;\nhello();"), true);
    d.doc->FreeTransactions(0);
    Open({&d});
    Search(FindReplaceManager::kSearchCode, u"hello", u"bye");
    engine->DoFindAll();
    EXPECT_EQ(Column(0), (Strings{"Movie -> Scene 'Scene 1' -> Layer 'Layer 1' -> Frame '1'",
                                  "Movie -> Scene 'Scene 1' -> Layer 'Layer 1' -> Frame '1'"}));
    EXPECT_EQ(Column(1), (Strings{"trace(\"hello\");", "hello();"}));
    // An expression over a line break logs its first line.
    sections.codeOptions.SetOptions(false, false, true);
    Search(FindReplaceManager::kSearchCode, u";\\nvar");
    engine->DoFindAll();
    ASSERT_EQ(engine->GetLog().size(), 1u);
    EXPECT_EQ(engine->GetLog()[0].m_startLine, 0);
    EXPECT_EQ(engine->GetLog()[0].m_startIndex, 14);
    EXPECT_EQ(engine->GetLog()[0].m_endIndex, 19);
    sections.codeOptions.SetOptions(false, false, false);
    Search(FindReplaceManager::kSearchCode, u"hello", u"bye");
    engine->DoReplaceAll();
    EXPECT_EQ(d.Frame()->Actions().GetActionText(), CString(u"trace(\"bye\");\nvar a = 1;\nbye();"));
    EXPECT_EQ(d.Steps(), 1);
    d.view->HandleEditUndo();
    EXPECT_EQ(d.Frame()->Actions().GetActionText(), CString(u"trace(\"hello\");\nvar a = 1;\nhello();"));
}

// Replace All over the scene, a symbol's timeline and frame scripts of
// both, in two open documents: one step in each document's history, whose
// Undo takes all of that document's replacements back; a Replace All that
// changes nothing leaves no step.
TEST_F(FindReplaceEngineTest, ReplaceAllIsOneStepOfEachDocumentOverAllItsPages)
{
    Drawing one(u"One"), two(u"Two");
    CPicText* sceneText = one.AddText(u"ab");
    CDocumentPage* symbol = one.AddSymbol(u"Clip");
    CPicText* symbolText = one.AddText(u"ab", one.Frame(symbol));
    one.Frame(symbol)->Actions().SetActionText(CString(u"ab();"), true);
    one.Frame()->Actions().SetActionText(CString(u"ab(ab);"), true);
    CPicText* otherText = two.AddText(u"ab");
    for (Drawing* d : {&one, &two})
        d->doc->FreeTransactions(0);
    Open({&one, &two});
    engine->SetSearchContext(FindReplaceManager::kContextAllDocuments);
    const struct {
        int type;
        std::function<std::string()> state;
        const char* replaced;
        const char* original;
    } cases[] = {
        {FindReplaceManager::kSearchText,
         [&] { return TextOf(sceneText).ToUtf8() + TextOf(symbolText).ToUtf8() + TextOf(otherText).ToUtf8(); },
         "x\rx\rx\r", "ab\rab\rab\r"},
        {FindReplaceManager::kSearchCode,
         [&] {
             return one.Frame()->Actions().GetActionText().ToUtf8() + "|" +
                    one.Frame(symbol)->Actions().GetActionText().ToUtf8();
         },
         "x(x);|x();", "ab(ab);|ab();"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        Search(c.type, u"ab", u"x");
        engine->DoReplaceAll();
        EXPECT_EQ(c.state(), c.replaced);
        EXPECT_EQ(one.Steps(), 1);
        EXPECT_EQ(two.Steps(), c.type == FindReplaceManager::kSearchText ? 1 : 0);
        one.view->HandleEditUndo();
        two.view->HandleEditUndo();
        EXPECT_EQ(c.state(), c.original) << "one Undo in each document";
        EXPECT_EQ(one.Steps(), 0);
        // Nothing to replace: no step.
        Search(c.type, u"zz", u"x");
        engine->DoReplaceAll();
        EXPECT_EQ(one.Steps(), 0);
        EXPECT_EQ(two.Steps(), 0);
        for (Drawing* d : {&one, &two})
            d->doc->FreeTransactions(0);
    }
}

// A frame script's row replaced after the search moved on to another frame
// changes nothing, no longer responds, and the press leaves the next match.
TEST_F(FindReplaceEngineTest, AFrameScriptRowLeftBehindIsDoneWith)
{
    Drawing d(u"Movie");
    CPicFrame* second = d.Layer()->Create();
    CPicFrame* third = d.Layer()->Create();
    ASSERT_TRUE(second && third && second != d.Frame() && third != second);
    for (CPicFrame* frame : {d.Frame(), second, third})
        frame->Actions().SetActionText(CString(u"ab();"), true);
    d.doc->FreeTransactions(0);
    Open({&d});
    Search(FindReplaceManager::kSearchCode, u"ab", u"x");
    engine->DoFindNext();
    engine->DoFindNext();
    ASSERT_EQ(engine->GetLog().size(), 2u);
    sections.results.SetSelectedRowIndex(0);
    engine->DoReplace();
    EXPECT_EQ(d.Frame()->Actions().GetActionText(), CString(u"ab();"));
    EXPECT_EQ(third->Actions().GetActionText(), CString(u"ab();")) << "the next match is only selected";
    ASSERT_EQ(engine->GetLog().size(), 3u);
    EXPECT_EQ(sections.results.GetSelectedRowIndex(), 2);
    EXPECT_TRUE(engine->GetLog()[0].m_replaced) << "the row no longer responds";
    EXPECT_EQ(d.Steps(), 0);
    engine->DoReplace();
    EXPECT_EQ(third->Actions().GetActionText(), CString(u"x();"));
}

TEST_F(FindReplaceEngineTest, AScriptDocumentIsSearchedInItsCurrentText)
{
    Drawing d(u"Movie");
    NamedDocument script(u"Main.as", false);
    env->documents.push_back(&script);
    env->scripts[&script] = CString(u"var ab = 1;\nab++;");
    Open({&d});
    env->active = &script;
    orrin::app::DocumentApplication::GetDocStatusNotifier().BroadcastMessage(
        orrin::app::DocStatusMessage(orrin::app::DocStatusMessage::kBecameActive, &script));
    EXPECT_EQ(engine->GetSearchType(), FindReplaceManager::kSearchCode) << "only code in a script document";
    Search(FindReplaceManager::kSearchCode, u"ab", u"x");
    engine->DoFindAll();
    EXPECT_EQ(Column(0), (Strings{"Main.as", "Main.as"}));
    EXPECT_EQ(Column(2), (Strings{"AS Document", "AS Document"}));
    engine->DoReplaceAll();
    EXPECT_EQ(env->scripts[&script], CString(u"var x = 1;\nx++;"));
}

// The application's environment reads a script document after its open
// editor wrote its unsaved text into it, and changes nothing behind the
// editor's back.
TEST_F(FindReplaceEngineTest, TheUnsavedTextOfAnEditorIsSearched)
{
    kestopro::ASDocument script;
    script.SetBuffer("var saved = 1;");
    struct Editor : orrin::messaging::Listener<const kestopro::RefreshBufferMessage&> {
        void ListenToMessage(const kestopro::RefreshBufferMessage& message) override
        {
            message.document->SetBuffer("var unsaved = 1;\nunsaved++;");
        }
    } editor;
    editor.ListenTo(script.GetRefreshBufferBroadcaster());
    const auto application = kestopro::MakeFindReplaceEnvironment();
    CString text;
    ASSERT_TRUE(application->GetScriptText(&script, text));
    env->documents.push_back(&script);
    env->scripts[&script] = text;
    env->active = &script;
    engine->Initialize();
    Search(FindReplaceManager::kSearchCode, u"unsaved");
    engine->DoFindAll();
    EXPECT_EQ(Column(1), (Strings{"var unsaved = 1;", "unsaved++;"}));
    EXPECT_FALSE(application->ReplaceScriptText(&script, 4, 11, CString(u"x")));
    EXPECT_EQ(script.GetBuffer(), "var unsaved = 1;\nunsaved++;");
    EXPECT_EQ(application->GetDrawing(&script), nullptr);
}

// ---------------------------------------------------------------------------
// Navigation

TEST_F(FindReplaceEngineTest, NavigationOpensTheSymbolAndBringsTheTabForward)
{
    Drawing one(u"One"), two(u"Two");
    CDocumentPage* star = two.AddSymbol(u"Star");
    CDocumentPage* moon = two.AddSymbol(u"Moon");
    CPicText* inStar = two.AddText(u"ab", two.Frame(star));
    two.Place(star);
    two.Place(moon);
    Open({&one, &two});
    engine->SetSearchContext(FindReplaceManager::kContextAllDocuments);
    Search(FindReplaceManager::kSearchText, u"ab");
    engine->DoFindAll();
    ASSERT_EQ(engine->GetLog().size(), 1u);
    EXPECT_EQ(Column(0), (Strings{"Two -> Symbol 'Star' -> Layer 'Layer 1' -> Frame '1'"}));
    // Another symbol is edited in place in the other document.
    env->active = &two.document;
    two.view->SetPage(two.Scene());
    CPicSymbol* moonInstance = static_cast<CPicSymbol*>(two.Frame()->GetLastChild());
    two.view->EditSymbolInPlace(moonInstance);
    env->active = &one.document;
    env->fronted.clear();
    sections.results.SetSelectedRowIndex(0);
    engine->OnLocationClick();
    EXPECT_EQ(env->fronted, std::vector<BaseDocument*>{&two.document});
    EXPECT_FALSE(two.view->InSymbolInPlace());
    EXPECT_EQ(two.view->GetPage(), star);
    EXPECT_TRUE(inStar->IsSelected());
}

// Showing a row gives its document's tab the focus, whether the tab was in
// front already or is brought there.
TEST_F(FindReplaceEngineTest, ARowGivesItsDocumentsTabTheFocus)
{
    Drawing one(u"One"), two(u"Two");
    one.AddText(u"ab");
    two.AddText(u"ab");
    one.doc->FreeTransactions(0);
    two.doc->FreeTransactions(0);
    Open({&one, &two});
    engine->SetSearchContext(FindReplaceManager::kContextAllDocuments);
    Search(FindReplaceManager::kSearchText, u"ab");
    engine->DoFindAll();
    ASSERT_EQ(engine->GetLog().size(), 2u);
    EXPECT_EQ(env->focused, std::vector<BaseDocument*>{&one.document}) << "Find All shows the first row";
    EXPECT_TRUE(env->fronted.empty());
    env->focused.clear();
    sections.results.SetSelectedRowIndex(0);
    engine->OnLocationClick();
    EXPECT_EQ(env->focused, std::vector<BaseDocument*>{&one.document});
    EXPECT_TRUE(env->fronted.empty()) << "already in front";
    sections.results.SetSelectedRowIndex(1);
    engine->OnLocationClick();
    EXPECT_EQ(env->fronted, std::vector<BaseDocument*>{&two.document});
    EXPECT_EQ(env->focused, (std::vector<BaseDocument*>{&one.document, &two.document}));
}

// A row shown from the timeline gives the keys to the stage: the timeline
// no longer holds the focus, whichever kind of row it was.
TEST_F(FindReplaceEngineTest, ANavigationTakesTheKeysFromTheTimeline)
{
    Drawing d(u"Movie");
    CPicText* field = d.AddText(u"ab");
    d.Frame()->SetLabel(CString(u"ab"), CPicFrame::kLabelName);
    d.doc->FreeTransactions(0);
    Open({&d});
    tarvel::SelectionManager selection;
    selection.SetActiveView(d.view.get());
    Search(FindReplaceManager::kSearchText, u"ab");
    engine->DoFindAll();
    ASSERT_EQ(engine->GetLog().size(), 2u);
    ASSERT_EQ(Column(2), (Strings{"Frame Label", "Text"}));
    for (int row : {1, 0}) {
        SCOPED_TRACE(row);
        selection.ListenToMessage(TimelineFocusChangedMessage{true});
        ASSERT_EQ(selection.GetSelection().focusKind, tarvel::kFocusTimeline);
        sections.results.SetSelectedRowIndex(row);
        engine->OnLocationClick();
        EXPECT_NE(selection.GetSelection().focusKind, tarvel::kFocusTimeline);
        EXPECT_EQ(field->IsSelected(), row == 1);
    }
}

// A code match shows in the editor of its script: a frame script's in the
// Actions panel, with the live stage's refreshes held while the view goes
// to the frame; a script document's in its own editor. Each selects the
// match's characters, over a line break too.
TEST_F(FindReplaceEngineTest, ACodeMatchIsSelectedInItsScriptsEditor)
{
    using Selected = TestEnvironment::Selected;
    Drawing d(u"Movie");
    CPicFrame* second = d.Layer()->Create();
    ASSERT_TRUE(second && second != d.Frame());
    second->Actions().SetActionText(CString(u"stop();\n// \u00e9t\u00e9 go\ngo();"), true);
    NamedDocument script(u"Main.as", false);
    env->scripts[&script] = CString(u"var ab = 1;\nab++;");
    d.doc->FreeTransactions(0);
    RecordingStagePlayer player;
    d.view->SetStagePlayer(&player);
    env->holds = &player.m_refreshHolds;
    Open({&d});
    // The ranges a click on a row selects.
    const auto click = [&](int row) {
        env->selections.clear();
        sections.results.SetSelectedRowIndex(row);
        engine->OnLocationClick();
        return env->selections;
    };
    Search(FindReplaceManager::kSearchCode, u"go");
    engine->DoFindAll();
    ASSERT_EQ(engine->GetLog().size(), 2u);
    EXPECT_EQ(click(1), (std::vector<Selected>{{second, 18, 20, 1}})) << "in the Actions panel, stage held";
    EXPECT_EQ(player.m_refreshHolds, 0) << "the stage refreshes again after";
    EXPECT_EQ(d.view->ActiveFrame(), 1);
    // Over a line break.
    sections.codeOptions.SetOptions(false, false, true);
    Search(FindReplaceManager::kSearchCode, u";\\n//");
    engine->DoFindAll();
    ASSERT_EQ(engine->GetLog().size(), 1u);
    EXPECT_EQ(click(0), (std::vector<Selected>{{second, 6, 10, 1}}));
    sections.codeOptions.SetOptions(false, false, false);
    // A script document.
    env->documents.push_back(&script);
    env->active = &script;
    orrin::app::DocumentApplication::GetDocStatusNotifier().BroadcastMessage(
        orrin::app::DocStatusMessage(orrin::app::DocStatusMessage::kBecameActive, &script));
    Search(FindReplaceManager::kSearchCode, u"ab");
    engine->DoFindAll();
    ASSERT_EQ(engine->GetLog().size(), 2u);
    EXPECT_EQ(click(1), (std::vector<Selected>{{&script, 12, 14, 0}}));
    // A script edited since: a match no longer there selects nothing.
    env->scripts[&script] = CString(u"ab");
    EXPECT_TRUE(click(1).empty());
}

TEST_F(FindReplaceEngineTest, AMovedTextMatchIsFoundAgainInItsLine)
{
    Drawing d(u"Movie");
    CPicText* field = d.AddText(u"one ab\rtwo");
    d.doc->FreeTransactions(0);
    Open({&d});
    Search(FindReplaceManager::kSearchText, u"ab");
    engine->DoFindAll();
    ASSERT_EQ(engine->GetLog().size(), 1u);
    FindReplaceNavPoint entry = engine->GetLog()[0];
    field->SetText(CString(u"one, ab\rtwo"));
    EXPECT_TRUE(engine->ValidateNavPoint(entry));
    EXPECT_EQ(entry.m_startIndex, 5);
    EXPECT_EQ(entry.m_endIndex, 7);
    field->SetText(CString(u"one\rtwo ab"));
    entry = engine->GetLog()[0];
    EXPECT_FALSE(engine->ValidateNavPoint(entry)) << "the match left its line";
}

// A bitmap, video or sound object's row shows the object's frame and
// selects nothing on the stage.
TEST_F(FindReplaceEngineTest, BitmapVideoAndSoundObjectRowsSelectNothing)
{
    Drawing d(u"Movie");
    CMediaBits* photo = AddBitmap(*d.doc, u"Photo");
    auto* bell = new CMediaSound;
    bell->Create(d.doc.get(), true);
    bell->SetLabel(u"Bell");
    auto* clouds = new CMediaVideoStream(CMediaVideoStream::kOtherCodec);
    clouds->CreateVideoStream(d.doc.get());
    clouds->SetLabel(u"Clouds");
    CPicFrame* second = d.Layer()->Create();
    ASSERT_TRUE(second && second != d.Frame());
    struct Case {
        int type;
        const char16_t* name;
        CPicObj* object;
    };
    const Case cases[] = {
        {FindReplaceManager::kSearchBitmap, u"Photo", photo->MakePicObj()},
        {FindReplaceManager::kSearchSound, u"Bell", bell->MakePicObj()},
        {FindReplaceManager::kSearchVideo, u"Clouds", clouds->MakePicObj()},
    };
    for (const Case& c : cases)
        second->AddChild(c.object, CPicObj::kLast);
    d.doc->FreeTransactions(0);
    Open({&d});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        engine->SetSearchType(c.type);
        sections.libraryHeader.SelectSearchName(CString(c.name));
        d.view->SetActiveFrame(0);
        engine->DoFindAll();
        ASSERT_EQ(engine->GetLog().size(), 1u);
        ASSERT_EQ(engine->GetLog()[0].m_object, c.object);
        EXPECT_EQ(d.view->ActiveFrame(), 1);
        for (const Case& other : cases)
            EXPECT_FALSE(other.object->IsSelected());
        // A click too; what was selected is let go.
        c.object->Select(true, false);
        engine->OnLocationClick();
        for (const Case& other : cases)
            EXPECT_FALSE(other.object->IsSelected());
    }
}

// A symbol is named in a location by its library item: the timeline of a
// symbol placed nowhere and an instance of no symbol add nothing.
TEST_F(FindReplaceEngineTest, ASymbolIsNamedInALocationByItsLibraryItem)
{
    Drawing d(u"Movie");
    CDocumentPage* star = d.AddSymbol(u"Star");
    CDocumentPage* spare = d.AddSymbol(u"Spare");
    d.AddText(u"ab star", d.Frame(star));
    d.AddText(u"ab spare", d.Frame(spare));
    CPicSymbol* placed = d.Place(star);
    auto* nothing = new CPicSymbol(false);
    d.Frame()->AddChild(nothing, CPicObj::kLast);
    for (CPicSymbol* instance : {placed, nothing}) {
        auto* inside = new CPicText(false);
        instance->AddChild(inside, CPicObj::kLast);
        inside->SetText(CString(instance == placed ? u"ab in star" : u"ab in nothing"));
    }
    d.doc->FreeTransactions(0);
    Open({&d});
    Search(FindReplaceManager::kSearchText, u"ab");
    engine->DoFindAll();
    // The location of each field, by its text.
    std::map<std::string, std::string> where;
    ASSERT_EQ(engine->GetLog().size(), 4u);
    for (size_t i = 0; i < engine->GetLog().size(); ++i)
        where[TextOf(static_cast<CPicText*>(engine->GetLog()[i].m_object)).ToUtf8()] = Column(0)[i];
    EXPECT_EQ(where, (std::map<std::string, std::string>{
                         {"ab in star\r", "Movie -> Scene 'Scene 1' -> Layer 'Layer 1' -> Frame '1' -> Symbol 'Star'"},
                         {"ab in nothing\r", "Movie -> Scene 'Scene 1' -> Layer 'Layer 1' -> Frame '1'"},
                         {"ab star\r", "Movie -> Symbol 'Star' -> Layer 'Layer 1' -> Frame '1'"},
                         {"ab spare\r", "Movie -> Layer 'Layer 1' -> Frame '1'"},
                     }));
}

// A row whose object was destroyed since the search is refused, also when
// a new object now stands at its address; a row whose object was removed
// by an edit neither navigates nor brings its document forward.
TEST_F(FindReplaceEngineTest, ARowOfAnObjectGoneIsRefusedWhateverTakesItsPlace)
{
    Drawing one(u"One"), two(u"Two");
    CPicText* destroyed = one.AddText(u"ab");
    one.AddText(u"ab");
    CPicText* removed = two.AddText(u"ab");
    one.doc->FreeTransactions(0);
    two.doc->FreeTransactions(0);
    Open({&one, &two});
    engine->SetSearchContext(FindReplaceManager::kContextAllDocuments);
    Search(FindReplaceManager::kSearchText, u"ab", u"x");
    engine->DoFindAll();
    ASSERT_EQ(engine->GetLog().size(), 3u);
    ASSERT_EQ(engine->GetLog()[2].m_object, removed);

    // Removed in the other document (kept for its Undo).
    two.view->DeselectAll();
    removed->Select(true, true);
    two.view->HandleEditClear();
    ASSERT_EQ(removed->GetParent(), nullptr);
    env->fronted.clear();
    sections.results.SetSelectedRowIndex(2);
    engine->OnLocationClick();
    engine->OnLocationDoubleClick();
    EXPECT_TRUE(env->fronted.empty()) << "the other document stays behind";
    EXPECT_EQ(env->active, &one.document);

    // Destroyed: removed, and its Undo dropped; new fields are made until
    // one lands where it was.
    one.view->DeselectAll();
    destroyed->Select(true, true);
    one.view->HandleEditClear();
    const void* address = destroyed;
    one.doc->FreeTransactions(0);
    std::vector<std::unique_ptr<CPicText>> others;
    CPicText* again = nullptr;
    for (int i = 0; i < 64 && !again; ++i) {
        auto made = std::make_unique<CPicText>(false);
        if (static_cast<const void*>(made.get()) == address)
            again = made.release();
        else
            others.push_back(std::move(made));
    }
    others.clear();
    if (!again)
        GTEST_SKIP() << "no new field was made at the freed address";
    one.Frame()->AddChild(again, CPicObj::kFirst);
    again->SetText(CString(u"ab"));
    one.Changed();
    ASSERT_EQ(static_cast<const void*>(engine->GetLog()[0].m_object), address);
    FindReplaceNavPoint entry = engine->GetLog()[0];
    EXPECT_FALSE(engine->ValidateNavPoint(entry));
    one.view->DeselectAll();
    sections.results.SetSelectedRowIndex(0);
    engine->OnLocationClick();
    EXPECT_FALSE(again->IsSelected()) << "the new field is no match of the row";
    FindReplaceNavPoint live = engine->GetLog()[1];
    EXPECT_TRUE(engine->ValidateNavPoint(live));
}

// Edit > Find Next on the stage runs the engine's Find Next; with the panel
// hidden it finds nothing, and with the engine gone there is nothing to run.
TEST_F(FindReplaceEngineTest, TheStagesFindNextRunsTheEngine)
{
    Drawing d(u"Movie");
    CPicText* first = d.AddText(u"ab");
    CPicText* second = d.AddText(u"ab");
    d.doc->FreeTransactions(0);
    Open({&d});
    Search(FindReplaceManager::kSearchText, u"ab");
    d.view->OnEditGlobalFindNext();
    ASSERT_EQ(engine->GetLog().size(), 1u);
    EXPECT_TRUE(first->IsSelected());
    d.view->OnEditGlobalFindNext();
    ASSERT_EQ(engine->GetLog().size(), 2u);
    EXPECT_EQ(engine->GetLog()[1].m_object, second);
    EXPECT_TRUE(second->IsSelected());
    EXPECT_FALSE(first->IsSelected());
    engine->UnInitialize();
    d.view->OnEditGlobalFindNext();
    EXPECT_EQ(engine->GetLog().size(), 2u);
    engine.reset();
    d.view->OnEditGlobalFindNext();
    EXPECT_TRUE(second->IsSelected());
}

// The frame a navigation makes current and the shape's parts it selects
// are steps of the history ("Change Frame", "Change Selection"), which Undo
// takes back.
TEST_F(FindReplaceEngineTest, TheFrameAndThePartsANavigationSelectsAreSteps)
{
    Drawing d(u"Movie");
    constexpr uint32_t kRed = 0xFFFF0000;
    CPicFrame* second = d.Layer()->Create();
    ASSERT_TRUE(second && second != d.Frame());
    CPicShape* shape = AddShape(second, {SRECT{0, 400, 0, 400}}, Solid(kRed), kRed);
    CPicLayer* art = d.Layer();
    ASSERT_TRUE(d.Scene()->GetContent()->AddLayer(false, true));
    CPicLayer* other = nullptr;
    for (CPicObj* row = d.Scene()->GetContent()->GetFirstChild(); row; row = row->GetNext())
        if (row != art && row->IsPicLayer())
            other = static_cast<CPicLayer*>(row);
    ASSERT_NE(other, nullptr);
    d.doc->FreeTransactions(0);
    Open({&d});
    engine->SetSearchType(FindReplaceManager::kSearchColor);
    sections.colorHeader.SetFindColor(kRed);
    engine->DoFindAll();
    ASSERT_EQ(Column(2), (Strings{"Shape Fill Color", "Shape Stroke Color"}));
    // Back on the other layer's first frame, the history empty.
    other->SetCurrent();
    d.view->SetActiveFrame(0);
    d.doc->FreeTransactions(0);
    sections.results.SetSelectedRowIndex(1);
    engine->OnLocationClick();
    EXPECT_TRUE(art->IsCurrent());
    EXPECT_EQ(d.view->ActiveFrame(), 1);
    EXPECT_EQ(picshapetest::SelectedStrokes(&shape->shape), 4);
    EXPECT_EQ(d.Types(), (std::vector<int>{16, 12}));
    d.view->HandleEditUndo();
    EXPECT_EQ(picshapetest::SelectedStrokes(&shape->shape), 0);
    d.view->HandleEditUndo();
    EXPECT_TRUE(other->IsCurrent());
    EXPECT_EQ(d.Steps(), 0);
}

// Replace with the row of a closed document selected changes nothing there
// and goes on to the next match of the current document.
TEST_F(FindReplaceEngineTest, ReplaceOnAClosedDocumentsRowGoesOnInTheCurrentOne)
{
    auto closing = std::make_unique<Drawing>(u"Closing");
    Drawing kept(u"Kept");
    closing->AddText(u"ab");
    CPicText* field = kept.AddText(u"ab");
    closing->doc->FreeTransactions(0);
    kept.doc->FreeTransactions(0);
    Open({closing.get(), &kept});
    Search(FindReplaceManager::kSearchText, u"ab", u"x");
    engine->DoFindNext();
    ASSERT_EQ(engine->GetLog().size(), 1u);
    env->documents.erase(env->documents.begin());
    env->drawings.erase(&closing->document);
    env->views.erase(&closing->document);
    env->active = &kept.document;
    closing.reset();
    orrin::app::DocumentApplication::GetDocStatusNotifier().BroadcastMessage(
        orrin::app::DocStatusMessage(orrin::app::DocStatusMessage::kBecameActive, &kept.document));
    ASSERT_EQ(engine->GetLog()[0].m_document, nullptr);
    ASSERT_EQ(sections.results.GetSelectedRowIndex(), 0);
    kept.doc->FreeTransactions(0);
    engine->DoReplace();
    EXPECT_EQ(TextOf(field), CString(u"x\r"));
    ASSERT_EQ(engine->GetLog().size(), 2u);
    EXPECT_EQ(engine->GetLog()[1].m_object, field);
    EXPECT_EQ(sections.results.GetSelectedRowIndex(), 1);
    ASSERT_FALSE(kept.Types().empty());
    EXPECT_EQ(kept.Types().front(), 163);
}

// Find All and Replace All lay the results list out once, after their last
// row; Find Next lays out its row at once.
TEST_F(FindReplaceEngineTest, FindAllAndReplaceAllLayTheResultsOutOnce)
{
    Drawing d(u"Movie");
    for (int i = 0; i < 5; ++i)
        d.AddText(u"ab ab");
    d.doc->FreeTransactions(0);
    Open({&d});
    Search(FindReplaceManager::kSearchText, u"ab", u"x");
    int layouts = sections.results.GetLayoutCount();
    engine->DoFindAll();
    EXPECT_EQ(sections.results.GetRowCount(), 10);
    EXPECT_EQ(sections.results.GetLayoutCount(), layouts + 1);
    layouts = sections.results.GetLayoutCount();
    engine->DoFindNext();
    EXPECT_EQ(sections.results.GetRowCount(), 1);
    EXPECT_EQ(sections.results.GetLayoutCount(), layouts + 1);
    layouts = sections.results.GetLayoutCount();
    engine->DoReplaceAll();
    EXPECT_EQ(sections.results.GetRowCount(), 10);
    EXPECT_EQ(Status(), "Found and replaced 10 items.");
    EXPECT_EQ(sections.results.GetLayoutCount(), layouts + 1);
}

// A group edited on the stage is left before a match is shown.
TEST_F(FindReplaceEngineTest, ANavigationLeavesAGroupBeingEdited)
{
    Drawing d(u"Movie");
    auto* group = new CPicShape(false);
    d.Frame()->AddChild(group, CPicObj::kLast);
    AddShape(group, {SRECT{0, 200, 0, 200}}, Solid(0xFF0000FFu), 0);
    CPicText* field = d.AddText(u"ab");
    d.doc->FreeTransactions(0);
    Open({&d});
    d.view->EditGroup(group, true);
    ASSERT_TRUE(d.view->InGroup());
    Search(FindReplaceManager::kSearchText, u"ab");
    engine->DoFindAll();
    ASSERT_EQ(engine->GetLog().size(), 1u);
    EXPECT_FALSE(d.view->InGroup());
    EXPECT_FALSE(d.view->InSymbolInPlace());
    EXPECT_TRUE(field->IsSelected());
}

}  // namespace
