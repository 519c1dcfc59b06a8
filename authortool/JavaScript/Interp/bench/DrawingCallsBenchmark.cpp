// N rectangles drawn by a script (`document.addNewRectangle`), then each
// moved through its element (`element.x = ...`), against the same document
// and model calls made from C++: the difference is the binding (argument
// reading, the element objects, rooting).
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "AppFramework/SketchDoc.h"
#include "AppMessages/testsupport/FakeApplicationViews.h"
#include "SketchView/SketchView.h"
#include "ColorManagement/TarvelColorDef.h"
#include "ColorManagement/manager/ColorManager.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "History/EditType.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Interp/JSObjDocument.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicUpdate.h"
#include "Preferences/KSPreferences.h"

namespace {

class DrawingView : public CSketchView {
public:
    SRECT GetScreenRect() override { return SRECT{0, 800, 0, 600}; }
    bool IsActiveView() override { return true; }
};

constexpr SCOORD kTwips = 20;

// Each rectangle in its own cell of a grid 100 wide, 20 pixels square (a
// rectangle's corner stays within the largest stage).
SRECT Cell(int i)
{
    const SCOORD left = (i % 100) * 25 * kTwips, top = (i / 100) * 25 * kTwips;
    return SRECT{left, left + 20 * kTwips, top, top + 20 * kTwips};
}

// A fresh document in drawing-object mode (each rectangle an element of
// its own), its stage view and scope.
struct Fixture {
    // With `startHost` false the script host is not made (nor the engine
    // started) until the benchmark makes it.
    explicit Fixture(bool startHost = true)
    {
        JsksDoc::SetJsksDocFactory(std::make_unique<SpiderMonkeyJsksDocFactory>());
        if (startHost)
            JSInterp::CreateInstance();
        // A long run (10,000 rectangles) is measured to its end, not asked
        // about and stopped.
        JSInterp::SetRunawayPromptSuppressed(true);
        ObjectStoreClassInit();
        theColorManager.BlackWhiteStrokeFill();
        drawingModel = kestoprocore::KSPreferences::GetProfileInt(u"Settings", u"Object Drawing Model", 0);
        kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"Object Drawing Model", 1);
        fakeViews.emplace([this] { return &view; }, [this](CSketchDoc*) -> CSketchView* { return &view; });
        NewDocument(startHost);
    }
    ~Fixture()
    {
        DropDocument();
        fakeViews.reset();
        kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"Object Drawing Model", drawingModel);
        JSInterp::SetRunawayPromptSuppressed(false);
        JSInterp::DestroyInstance();
    }
    void DropDocument()
    {
        if (!doc)
            return;
        if (JSInterp::GetInstance())
            JSInterp::GetInstance()->ReleaseDocumentScope(doc.get());
        view.SetPage(nullptr);
        doc.reset();
    }
    void NewDocument(bool openScope = true)
    {
        DropDocument();
        doc = std::make_unique<CSketchDoc>(0);
        doc->OnNewDocument();
        doc->FreeTransactions(0);
        view.SetPage(doc->GetFirstPage());
        if (openScope)
            Run(u"0");
    }
    CString Run(const std::u16string& script)
    {
        CString result;
        JSInterp::ExecuteScript(JSInterp::GetInstance()->GetDocumentScope(doc.get()), script, CString(u"bench.jsks"), 1,
                                CString(), &result);
        return result;
    }
    CPicFrame* Frame() { return doc->GetFirstPage()->GetContent()->GetLayerFromIndex(0)->FindFrame(0); }
    int Elements()
    {
        int n = 0;
        for (CPicObj* obj = Frame()->GetFirstChild(); obj; obj = obj->GetNext())
            ++n;
        return n;
    }

    std::unique_ptr<CSketchDoc> doc;
    DrawingView view;
    std::optional<applicationviews::testsupport::FakeApplicationViews<>> fakeViews;
    int drawingModel = 0;
};

// Whether every object's centre stands at its cell's `(i + pass) % 500`
// pixels, as both forms of the moves leave it.
bool MovedTo(Fixture& f, int pass)
{
    int i = 0;
    for (CPicObj* obj = f.Frame()->GetFirstChild(); obj; obj = obj->GetNext(), ++i) {
        SRECT all;
        obj->GetFrame(&all, kLastFrame);
        SPOINT centre;
        RectGetPoint(&all, 8, &centre);
        if (centre.x != ((i + pass) % 500) * kTwips)
            return false;
    }
    return true;
}

void BM_DrawAndMoveFromScript(benchmark::State& state)
{
    Fixture f;
    const std::u16string n = CString::FromUtf8(std::to_string(state.range(0))).Str();
    const std::u16string script =
        u"var d = document;"
        u"for (var i = 0; i < " + n + u"; i++) {"
        u"  var l = (i % 100) * 25, t = Math.floor(i / 100) * 25;"
        u"  d.addNewRectangle({left: l, top: t, right: l + 20, bottom: t + 20}, 0);"
        u"}"
        u"var els = d.getTimeline().layers[0].frames[0].elements;"
        u"for (var i = 0; i < els.length; i++) els[i].x = i % 500;"
        u"els.length";
    CString result;
    for (auto _ : state) {
        state.PauseTiming();
        f.NewDocument();
        state.ResumeTiming();
        result = f.Run(script);
    }
    if (result.ToUtf8() != std::to_string(state.range(0)) || f.Elements() != state.range(0) || !MovedTo(f, 0))
        state.SkipWithError("the script did not draw the rectangles asked for");
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DrawAndMoveFromScript)->Arg(1000)->Arg(10000)->Complexity()->Unit(benchmark::kMillisecond);

// The tools' stroke and fill, as new artwork takes them.
struct Paint {
    Paint()
    {
        CColorManager& colours = theColorManager;
        TarvelColorDef strokeColour(nubraui::drawbot::ColorRGBA{}, true);
        TarvelColorDef fillColour(nubraui::drawbot::ColorRGBA{}, true);
        noStroke = colours.GetStrokeColor(&strokeColour);
        noFill = colours.GetFillColor(&fillColour);
        stroke = colours.m_strokeLine;
        fill = *fillColour.GetShapeFill();
        fill.matrix = fillColour.GetMatrix();
    }
    void Draw(CPicShape* object, SRECT& bounds, PATH& path) const
    {
        SHAPE_LINE line = stroke;
        SHAPE_FILL area = fill;
        CDocumentPage::CreatePath(&object->shape, bounds, path, noStroke ? nullptr : &line, noFill ? nullptr : &area);
    }
    bool noStroke = false, noFill = false;
    SHAPE_LINE stroke{};
    SHAPE_FILL fill{};
};

// What addNewRectangle does once its arguments are read: the destination
// check, the rounded path, one "Modify Document" step adding a drawing
// object with the tools' stroke and fill, selected alone.
bool DrawRectangle(CSketchView& view, SRECT rect)
{
    CString message;
    if (!JSObjDocument::ValidDestParent(&view, message))
        return false;
    PATH path;
    PathInit(&path);
    PathMakeRoundRect(&path, &rect, 0);
    const Paint paint;
    CDocumentPage* page = view.GetPage();
    TransactionBlock block(page);
    block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(edittype::kModifyDocument));
    bool drawn = false;
    CPicObj* parent = view.DestParent(false, false);
    if (parent && view.DestShape(false, false) &&
        kestoprocore::KSPreferences::GetProfileInt(u"Settings", u"Object Drawing Model", 0) != 0) {
        auto* object = new CPicShape(true);
        object->SetObjectBits(CPicShape::kDrawingObject);
        SRECT bounds = rect;
        paint.Draw(object, bounds, path);
        view.SelectAll(false, false, true, nullptr, false);
        parent->AddChild(object, CPicObj::kLast, nullptr);
        object->Select(true, false);
        drawn = true;
    }
    block.EndTransaction();
    PathFree(&path);
    return drawn;
}

// What reading a frame's `elements` does before it lists them: the stage's
// selected parts become objects of their own, in a step whose end brings
// the page's pending updates up to date.
void ListElements(Fixture& f)
{
    if (JSObjDocument::m_doShapeMerge)
        f.view.ExtractSelection(true, nullptr, false);
}

// What `element.x = value` does for a drawing object: its bounds and
// centre, one translation, the document marked modified.
void MoveTo(CPicObj* obj, double pixels)
{
    CPicBounds bounds;
    obj->GetBounds(&bounds, true, true);
    const bool inSpan = obj->BelongsToNewAnimationSpan();
    MATRIX m;
    MatrixIdentity(&m);
    obj->GetMatrix(&m);
    if (inSpan)
        obj->GetAnimationXFormMatrix(&m, 0, true, true);
    SRECT all;
    obj->GetFrame(&all, kLastFrame);
    SPOINT centre{m.tx, m.ty};
    if (!RectIsEmpty(&all))
        RectGetPoint(&all, 8, &centre);
    MATRIX t;
    MatrixIdentity(&t);
    t.tx = static_cast<SCOORD>(pixels * kTwips - centre.x);
    obj->Transform(&t, false, false, false);
    if (CSketchDoc* owner = obj->OwnerDoc())
        owner->SetModifiedFlag(true, true);
}

void BM_DrawAndMoveFromCpp(benchmark::State& state)
{
    Fixture f;
    for (auto _ : state) {
        state.PauseTiming();
        f.NewDocument();
        state.ResumeTiming();
        for (int i = 0; i < state.range(0); ++i)
            DrawRectangle(f.view, Cell(i));
        ListElements(f);
        int i = 0;
        for (CPicObj* obj = f.Frame()->GetFirstChild(); obj; obj = obj->GetNext())
            MoveTo(obj, i++ % 500);
    }
    if (f.Elements() != state.range(0) || !MovedTo(f, 0))
        state.SkipWithError("the calls did not draw the rectangles asked for");
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DrawAndMoveFromCpp)->Arg(1000)->Arg(10000)->Complexity()->Unit(benchmark::kMillisecond);

// N drawing objects put into the frame in one step (their bounds made once
// at its end), for the moves alone; no undo is kept.
void AddRectangles(Fixture& f, int n)
{
    CPicFrame* frame = f.Frame();
    const Paint paint;
    TransactionBlock block(f.doc->GetFirstPage());
    block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(edittype::kModifyDocument));
    for (int i = 0; i < n; ++i) {
        SRECT rect = Cell(i);
        PATH path;
        PathInit(&path);
        PathMakeRoundRect(&path, &rect, 0);
        auto* object = new CPicShape(true);
        object->SetObjectBits(CPicShape::kDrawingObject);
        paint.Draw(object, rect, path);
        PathFree(&path);
        frame->AddChild(object, CPicObj::kLast, nullptr);
    }
    block.EndTransaction();
    f.doc->FreeTransactions(0);
}

// `element.x = ...` alone, over N drawing objects: the moves carry no
// document-wide update, so the binding's share shows.
void BM_MoveFromScript(benchmark::State& state)
{
    Fixture f;
    AddRectangles(f, static_cast<int>(state.range(0)));
    const std::u16string script =
        u"pass = typeof pass == 'number' ? pass + 1 : 0;"
        u"var els = document.getTimeline().layers[0].frames[0].elements;"
        u"for (var i = 0; i < els.length; i++) els[i].x = (i + pass) % 500;"
        u"els.length";
    CString result;
    for (auto _ : state)
        result = f.Run(script);
    if (result.ToUtf8() != std::to_string(state.range(0)) || !MovedTo(f, static_cast<int>(state.iterations()) - 1))
        state.SkipWithError("the script did not move the elements asked for");
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MoveFromScript)->Arg(1000)->Arg(10000)->Complexity()->Unit(benchmark::kMillisecond);

void BM_MoveFromCpp(benchmark::State& state)
{
    Fixture f;
    AddRectangles(f, static_cast<int>(state.range(0)));
    int pass = 0;
    for (auto _ : state) {
        ListElements(f);
        int i = 0;
        for (CPicObj* obj = f.Frame()->GetFirstChild(); obj; obj = obj->GetNext())
            MoveTo(obj, (i++ + pass) % 500);
        ++pass;
    }
    if (!MovedTo(f, pass - 1))
        state.SkipWithError("the calls did not move the elements asked for");
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MoveFromCpp)->Arg(1000)->Arg(10000)->Complexity()->Unit(benchmark::kMillisecond);

// Commands > <script>: a small script file of a Commands folder run as the
// menu runs it, a command of the active document in one undo step (the file
// read and decoded, the step begun and ended, its lines run: the first line
// is reached before the end), the script host running and the document's
// scope open, as in the program after start-up.
// A three-line script in a Commands folder of its own; the folder goes with
// the object.
struct CommandsScriptFile {
    CommandsScriptFile()
    {
        const char* root = std::getenv("KESTO_TEST_ROOT");
        folder = std::filesystem::path(root ? root : std::filesystem::temp_directory_path().string()) /
                 ("commands-bench-" + std::to_string(::getpid())) / "Commands";
        std::filesystem::create_directories(folder);
        const std::filesystem::path file = folder / "Count Layers.jsks";
        std::ofstream(file, std::ios::binary) << "var timeline = ks.getDocumentDOM().getTimeline();\n"
                                                 "var layers = timeline.layerCount;\n"
                                                 "'layers ' + layers;\n";
        path = CString::FromUtf8(file.string());
    }
    ~CommandsScriptFile() { std::filesystem::remove_all(folder.parent_path()); }
    std::filesystem::path folder;
    CString path;
};

void BM_CommandsScript(benchmark::State& state)
{
    Fixture f;
    const CommandsScriptFile script;
    const CString& path = script.path;
    JSInterp::GetInstance()->SetActiveDocument(f.doc.get());
    CString result;
    for (auto _ : state) {
        if (JSInterp::GetInstance()->RunCommand(path, &result, true) != scriptoutcome::kSuccess) {
            state.SkipWithError("the command did not run");
            break;
        }
        state.PauseTiming();
        f.doc->FreeTransactions(0);
        state.ResumeTiming();
    }
    if (result != CString(u"layers 1"))
        state.SkipWithError(("the command's last line answered " + result.ToUtf8()).c_str());
    JSInterp::GetInstance()->SetActiveDocument(nullptr);
}
BENCHMARK(BM_CommandsScript)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same script as the first of the process with a cold engine: the
// script host made (the engine's first start and its first scope, as the
// program's start makes them), the document's scope and the run. Measured
// only when it runs first (--benchmark_filter=BM_FirstCommandsScript, one
// process a figure).
void BM_FirstCommandsScript(benchmark::State& state)
{
    if (JSInterp::EngineGeneration() != 0 || JSInterp::GetInstance()) {
        state.SkipWithError("the engine already started in this process: measure the first script first");
        return;
    }
    Fixture f(false);
    const CommandsScriptFile script;
    CString result;
    for (auto _ : state) {
        JSInterp::CreateInstance();
        JSInterp::GetInstance()->SetActiveDocument(f.doc.get());
        if (JSInterp::GetInstance()->RunCommand(script.path, &result, true) != scriptoutcome::kSuccess) {
            state.SkipWithError("the command did not run");
            break;
        }
    }
    if (result != CString(u"layers 1"))
        state.SkipWithError(("the command's last line answered " + result.ToUtf8()).c_str());
    JSInterp::GetInstance()->SetActiveDocument(nullptr);
}
BENCHMARK(BM_FirstCommandsScript)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
