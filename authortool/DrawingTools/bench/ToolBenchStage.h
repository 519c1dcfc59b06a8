// The view benchmarks' stage shown at one zoom and made the tools' active
// view for the stage's lifetime.
#pragma once

#include "SketchView/bench/BenchStage.h"
#include "DrawingTools/Tool.h"

namespace benchstage {

struct ActiveToolStage : BenchStage {
    ActiveToolStage()
    {
        ShowAt(3277);
        SetActiveSketchView(view.get());
    }
    ~ActiveToolStage() { SetActiveSketchView(nullptr); }
};

} // namespace benchstage
