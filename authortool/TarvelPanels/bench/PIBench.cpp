// Speed of the Properties panel's inspector: the selection type of 1 to
// 10,000 selected shapes with one refresh of the shown sections; the frame
// rule over 200 layers of 10,000 frames; switching the section set, the
// first build of an inspector and switching back to sections built before.
#include <benchmark/benchmark.h>

#include <memory>
#include <set>
#include <vector>

#include "SketchView/SketchView.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/tests/TimelineFixture.h"
#include "TarvelPanels/TarvelPI.h"

namespace {

using namespace tarvel;

// Stands in for a real view and holds the frame selection itself, so a benchmark can fill `frames`
// directly.
class PiBenchView : public CSketchView {
public:
    CFrameSelectionList* GetFrameSelectionList() override { return &frames; }
    SRECT GetScreenRect() override { return SRECT{0, 800, 0, 600}; }
    CFrameSelectionList frames;
};

class PiBenchModel : public PIModel {
public:
    explicit PiBenchModel(int id) : m_id(id) {}
    int GetModelID() override { return m_id; }
    int GetHelpID() override { return 0; }
    std::unique_ptr<PIModel> NewModel() override { return std::make_unique<PiBenchModel>(m_id); }
    // Reads the selection count, so that a refresh does some work per model that the compiler
    // can't drop.
    void UpdateModel() override { benchmark::DoNotOptimize(SelectionCount()); }

private:
    int m_id;
};

// Does nothing on connecting or refreshing, which keeps the cost of real controls out of the
// times. It only remembers the model pointer and doesn't own it.
class PiBenchController : public PISectionController {
public:
    using PISectionController::PISectionController;
    void ConnectControls() override {}
    void UpdateInspector() override {}
    void SetModel(PIModel* model) override { m_model = model; }
    PIModel* GetModel() override { return m_model; }

private:
    PIModel* m_model = nullptr;
};

// A section without controls, whose set of accepted selection types alone decides where it is
// shown. GetController gives null until CreateController has run.
class PiBenchSection : public PISection {
public:
    PiBenchSection(int type, bool header, std::set<int> accepts)
        : PISection(u"piBench", header), m_type(type), m_header(header), m_accepts(std::move(accepts))
    {
    }
    void InitControls(nubraui::ui::UI_NodeBuilder&, nubraui::ui::UI_ControlIdMap&) override {}
    void CreateController() override { m_controller = std::make_unique<PiBenchController>(this, 0); }
    void ConnectControls() override {}
    PISectionController* GetController() override { return m_controller.get(); }
    // The copy gets the same type, header flag and accepted types but no controller; that needs
    // its own CreateController call.
    PISectionP NewSection() override { return Make<PiBenchSection>(m_type, m_header, m_accepts); }
    int GetSectionType() override { return m_type; }
    // Matches the id 5 given to the model in PiBenchRegister; the two must change together.
    int GetModelID() override { return 5; }
    bool IsHeader() override { return m_header; }
    bool SectionSupportsSelectionType(int type) override { return m_accepts.count(type) != 0; }

private:
    int m_type;
    bool m_header;
    std::set<int> m_accepts;
    std::unique_ptr<PiBenchController> m_controller;
};

// A header and six content sections for shapes, three for frames.
void PiBenchRegister()
{
    // The added classes are shared by all inspectors, so they are cleared first; otherwise a
    // second registration would add to the first.
    PropertyInspector::ClearAddedClasses();
    PropertyInspector::AddModelClass([] { return std::make_unique<PiBenchModel>(5); });
    // The header accepts both selection types, 4 and 6, while the content sections accept one
    // each: 30 to 35 take type 4, and 40 to 42 take type 6.
    PropertyInspector::AddSectionClass([] { return PISection::Make<PiBenchSection>(23, true, std::set<int>{4, 6}); });
    // `type` is captured by value because the function is kept and called after the loop variable
    // is gone.
    for (int type = 30; type < 36; ++type)
        PropertyInspector::AddSectionClass([type] { return PISection::Make<PiBenchSection>(type, false, std::set<int>{4}); });
    for (int type = 40; type < 43; ++type)
        PropertyInspector::AddSectionClass([type] { return PISection::Make<PiBenchSection>(type, false, std::set<int>{6}); });
}

void BM_SelectionTypeAndRefresh(benchmark::State& state)
{
    PiBenchRegister();
    PiBenchView view;
    PIManager manager(nullptr);
    std::vector<std::unique_ptr<CPicShape>> shapes;
    for (int i = 0; i < state.range(0); ++i)
        shapes.push_back(std::make_unique<CPicShape>());
    PISelection& selection = manager.GetSelection();
    selection.view = &view;
    // The selection gets plain pointers; `shapes` keeps ownership and must stay filled while the
    // loop runs.
    for (const auto& shape : shapes)
        selection.objects.push_back(shape.get());
    PropertyInspector& inspector = manager.GetOrCreateInspector();
    inspector.SetFrame({0, 0, 250, 600});
    inspector.CreateControlsContainer();
    for (auto _ : state) {
        // _SetPIType works through the pointer, so the variable is set back to the document type
        // to give each pass the same start.
        int type = kSelectionTypeDocument;
        manager._SetPIType(&type);
        inspector.SetSelectionType(type);
        inspector.UpdateInspector();
        benchmark::DoNotOptimize(type);
    }
    state.SetComplexityN(state.range(0));
    PropertyInspector::ClearAddedClasses();
}
BENCHMARK(BM_SelectionTypeAndRefresh)->Arg(1)->Arg(100)->Arg(1000)->Arg(10000)->Complexity();

// Times _SetPIType alone, so no classes are registered and no inspector is asked for.
void BM_FrameRule(benchmark::State& state)
{
    TimelineDocument timeline;
    CPicLayer* top = nullptr;
    const int layers = static_cast<int>(state.range(0));
    for (int l = 0; l < layers; ++l) {
        // 10,000 frames in spans of 10, all plain.
        top = timeline.AddLayer(std::vector<int>(1000, 10));
        top->GetNumFrames();
    }
    PiBenchView view;
    // The span starts at the layer added last and covers frames 0 to 10,000; layerCount then
    // widens it to all the layers. With 200 layers that makes 2,000,000 frame positions.
    CFrameSelection span(top, 0, 10000);
    span.layerCount = layers;
    view.frames.AddItem(span);
    PIManager manager(nullptr);
    manager.GetSelection().view = &view;
    manager.GetSelection().frameSelectionFlag = 1;
    for (auto _ : state) {
        int type = kSelectionTypeDocument;
        manager._SetPIType(&type);
        benchmark::DoNotOptimize(type);
    }
    // N is the number of layers, as the frames per layer stay the same.
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FrameRule)->Arg(50)->Arg(200)->Complexity()->Unit(benchmark::kMillisecond);

void BM_TypeSwitchWithBuiltSections(benchmark::State& state)
{
    PiBenchRegister();
    PIManager manager(nullptr);
    PropertyInspector& inspector = manager.GetOrCreateInspector();
    inspector.SetFrame({0, 0, 250, 600});
    inspector.SetSelectionType(kSelectionTypeShape);
    inspector.CreateControlsContainer();
    // Visits the frame sections once before timing, so that both sets have been built when the
    // loop starts.
    inspector.SetSelectionType(kSelectionTypeFrame);
    // Starts with the shape type because the frame type was set last; the first pass is then a
    // real switch like the later ones.
    bool shape = true;
    for (auto _ : state) {
        inspector.SetSelectionType(shape ? kSelectionTypeShape : kSelectionTypeFrame);
        shape = !shape;
    }
    PropertyInspector::ClearAddedClasses();
}
BENCHMARK(BM_TypeSwitchWithBuiltSections);

void BM_FirstBuild(benchmark::State& state)
{
    PiBenchRegister();
    for (auto _ : state) {
        // A new manager for each pass means a new inspector, so no section built earlier can be
        // reused. The registration stays outside the loop and isn't timed.
        PIManager manager(nullptr);
        PropertyInspector& inspector = manager.GetOrCreateInspector();
        inspector.SetFrame({0, 0, 250, 600});
        // The type is chosen before the controls are created, so the build is for the shape
        // sections.
        inspector.SetSelectionType(kSelectionTypeShape);
        inspector.CreateControlsContainer();
        benchmark::DoNotOptimize(inspector.GetContentGroup());
    }
    PropertyInspector::ClearAddedClasses();
}
BENCHMARK(BM_FirstBuild);

} // namespace
