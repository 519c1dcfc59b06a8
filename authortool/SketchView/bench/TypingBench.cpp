// Speed of typing into a long classic text on the stage: a character typed
// at the end of a text of N characters and Backspace after it, each key one
// transaction merged into the one "Text Change" step whose argument holds the
// whole text. Items are keys.
#include <benchmark/benchmark.h>

#include <string>

#include "SketchView/SketchView.h"
#include "BenchStage.h"
#include "ObjectStore/PicText.h"

namespace {

void BM_TypeIntoText(benchmark::State& state)
{
    const int length = static_cast<int>(state.range(0));
    benchstage::BenchStage stage;
    stage.ShowAt(3277);
    // Words of six letters with a line break every twelve of them.
    std::u16string content;
    for (int i = 0; static_cast<int>(content.size()) < length; ++i)
        content += (i % 12 == 11) ? u"words\r" : u"words ";
    content.resize(static_cast<size_t>(length));
    auto* text = new CPicText(false);
    stage.frames[0]->AddChild(text, CPicObj::kLast);
    text->SetText(CString(content.c_str()));
    stage.view->ActivateText(text);
    text->SetSelection(length, length);
    using nubraui::ui::KeyboardEvent;
    const KeyboardEvent typed(KeyboardEvent::kChar, u'a', 0, true);
    const KeyboardEvent backspace(KeyboardEvent::kPress, 0, 51, false);
    for (auto _ : state) {
        benchmark::DoNotOptimize(stage.view->OnChar(typed));
        benchmark::DoNotOptimize(stage.view->DoOnKeyDownForText(backspace));
    }
    state.SetItemsProcessed(2 * state.iterations());
    state.SetComplexityN(length);
    stage.view->SetEditedText(nullptr);
}
BENCHMARK(BM_TypeIntoText)->Arg(1000)->Arg(10000)->Arg(60000)->Complexity()->Unit(benchmark::kMicrosecond);

} // namespace
