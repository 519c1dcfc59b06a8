// Speed of the rich text model and section base: format data of 100 to
// 10,000 lines into a property map, a sections refresh (the model's read
// of the format data, then a section's rows and controllers), and a drag
// of ten size steps with its provisional steps taken back.
#include <benchmark/benchmark.h>

#include <string>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocPages.h"
#include "SketchView/SketchView.h"
#include "ObjectStore/PicVeldsparText.h"
#include "ObjectStore/tests/SymbolFixture.h"
#include "TarvelPanels/TarvelPITextVeldspar.h"
#include "nubraui/controls/Controls.h"

namespace {

// A container of 100 by 20 pixels.
const SRECT kRichBox{0, 2000, 0, 400};

using namespace tarvel;

CString FormatData(int lines)
{
    std::u16string text;
    for (int i = 0; i < lines; ++i) {
        const std::string line = "char/p" + std::to_string(i) + "\t" + std::to_string(i % 7) +
                                 (i % 3 == 0 ? "\t" + std::to_string(i % 5) : std::string()) + "\n";
        // Widens each char to one UTF-16 unit, which is right only because the lines are plain
        // ASCII.
        text.append(line.begin(), line.end());
    }
    return CString(text.c_str());
}

void BM_ApplyFormatDataToPropertyMap(benchmark::State& state)
{
    const CString data = FormatData(static_cast<int>(state.range(0)));
    // Lives across the passes, so the first one fills it and later ones apply the same names to a
    // map that already has them.
    PropertyMap map;
    for (auto _ : state) {
        PITextVeldsparModel::ApplyFormatDataToPropertyMap(data, map);
        benchmark::DoNotOptimize(map.size());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ApplyFormatDataToPropertyMap)->RangeMultiplier(10)->Range(100, 10000)->Complexity();

class RichBenchView : public CSketchView {
public:
    CFrameSelectionList* GetFrameSelectionList() override { return &frames; }
    SRECT GetScreenRect() override { return SRECT{0, 800, 0, 600}; }
    CFrameSelectionList frames;
};

class RichBenchController : public PIVeldsparSectionController {
public:
    using PIVeldsparSectionController::PIVeldsparSectionController;
    // Nothing to connect: the stage's control map holds plain views, not editing fields.
    void ConnectControls() override {}
};

struct RichBenchStage {
    RichBenchStage()
    {
        PagesOf(d.doc).SetCurrentPage(&d.scene);
        view.SetPage(&d.scene);
        model.SetManager(&manager);
        manager.GetSelection().view = &view;
        manager.GetSelection().document = &d.doc;
        text = new CPicVeldsparText(&kRichBox);
        d.key->AddChild(text, CPicObj::kLast);
        text->SetSelected(true);
        manager.GetSelection().objects.push_back(text);
        for (int i = 0; i < 20; ++i) {
            auto row = std::make_shared<nubraui::controls::UI_View>();
            row->SetFrame({0, float(i * 20), 200, 20});
            container->AppendChild(row);
            // The same view goes into the container and into the map; the controller finds it by
            // this id, so the names here and in the registration below must match.
            controls["ROW" + std::to_string(i)] = row;
        }
        controller.SetModel(&model);
        for (int i = 0; i < 20; ++i)
            controller.ShowHideNodeByProperty("ROW" + std::to_string(i), "sc/editPolicy", "readOnly\treadSelect",
                                              true);
        // The services are shared by the whole class, so this replaces them for every model until
        // the destructor resets them. The reply is fixed whatever is selected: a refresh measures
        // the reading of these six lines, and sizes written by the drag do not show in the next
        // read.
        PITextVeldsparModel::Services().getTextObjectProperties = [](const std::vector<CPicObj*>&) {
            return CString(u"char/fontSize\t12\nsc/editPolicy\treadOnly\treadWrite\npar/textAlign\tstart\n"
                           u"char/color\t0x0\nchar/textAlpha\t1\nflow/blockProgression\ttb");
        };
        PITextVeldsparModel::Services().setTextObjectProperty = [](const CString& name, const CString& value,
                                                                   const std::vector<CPicObj*>& objects) {
            for (CPicObj* o : objects)
                if (auto* t = dynamic_cast<CPicVeldsparText*>(o)) {
                    // Recorded before the data changes, so that the step can be taken back to the
                    // earlier state. The string written next looks like char/fontSize=13.
                    t->SaveUndo();
                    t->SetData(name + u"=" + value);
                }
        };
    }
    ~RichBenchStage() { PITextVeldsparModel::Services() = {}; }

    symboltest::SymbolDocument d;
    RichBenchView view;
    PIManager manager{nullptr};
    PITextVeldsparModel model;
    CPicVeldsparText* text = nullptr;
    nubraui::ui::UI_ControlIdMap controls;
    std::shared_ptr<nubraui::controls::UI_View> container = std::make_shared<nubraui::controls::UI_View>();
    // Declared after the control map it is built with, so the map is ready first and outlives it.
    RichBenchController controller{nullptr, 0, controls};
};

void BM_VeldsparSectionsRefresh(benchmark::State& state)
{
    RichBenchStage stage;
    for (auto _ : state) {
        stage.model.UpdateModel();
        stage.controller.UpdateInspector();
    }
}
BENCHMARK(BM_VeldsparSectionsRefresh);

void BM_VeldsparTenStepSizeDrag(benchmark::State& state)
{
    RichBenchStage stage;
    stage.model.UpdateModel();
    for (auto _ : state) {
        // Ten sizes, 13 to 22. Only the last step passes 1, which marks the end of the drag; the
        // nine before it pass 0 as provisional steps.
        for (int step = 0; step < 10; ++step)
            stage.controller.SetPropertyValueFromUI("char/fontSize", std::to_string(13 + step), step == 9 ? 1 : 0);
        // Clears the history after each drag so that it does not pile up over the passes. It sits
        // inside the loop and is part of the measured time.
        stage.d.doc.FreeTransactions(0);
    }
}
BENCHMARK(BM_VeldsparTenStepSizeDrag);

} // namespace
