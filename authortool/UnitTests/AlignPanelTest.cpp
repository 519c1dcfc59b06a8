#include "UnitTests/AlignPanelTest.h"

#include "ObjectStore/PicObj.h"
#include "SketchView/SketchView.h"
#include "Stage/AlignObjects.h"
#include "UnitTests/StageTestSupport.h"

#include <cstdint>
#include <optional>

namespace KestoUnitTests {

using nubraunittesting::TestContext;

namespace {

// What a command makes equal on every object it moves.
using AlignedValue = std::int32_t (*)(const SRECT&);

struct AlignStep {
    unsigned command;
    const char* what;
    AlignedValue value;
};

// The commands in the order they run; each step measures the result of all
// steps so far. The centres halve toward zero, as the commands do.
constexpr AlignStep kSteps[] = {
    {1, "left edges", [](const SRECT& r) { return r.xmin; }},
    {3, "right edges", [](const SRECT& r) { return r.xmax; }},
    {5, "horizontal centres", [](const SRECT& r) { return r.xmin + (r.xmax - r.xmin) / 2; }},
    {4, "top edges", [](const SRECT& r) { return r.ymin; }},
    {6, "bottom edges", [](const SRECT& r) { return r.ymax; }},
    {2, "vertical centres", [](const SRECT& r) { return r.ymin + (r.ymax - r.ymin) / 2; }},
    {10, "widths", [](const SRECT& r) { return r.xmax - r.xmin; }},
    {11, "heights", [](const SRECT& r) { return r.ymax - r.ymin; }},
};

} // namespace

nubraunittesting::Test* AlignPanelTest::CreateTest()
{
    auto* suite = new nubraunittesting::TestSuite(kSuiteName);
    suite->AddTest(new nubraunittesting::KsTestCase<AlignPanelTest>("Smoke", &AlignPanelTest::SmokeTest));
    return suite;
}

void AlignPanelTest::SmokeTest(const TestContext& ctx)
{
    OpenFile(ctx, "Align_MCs.ksa", "DrawingLayout/Align");
    std::unique_ptr<AutoCloseDocument> closer;
    CSketchView* view = BindActiveStage(closer);
    std::optional<CViewParentIter> iter;
    for (const AlignStep& step : kSteps) {
        TarvelOnAlign(view, step.command, nullptr);
        if (iter)
            iter->Reset();
        else
            iter.emplace(view, 1, nullptr);
        // 0 is "nothing remembered yet": an object whose value is 0 is
        // not compared, the next one is remembered instead.
        std::int32_t remembered = 0;
        int objects = 0;
        while (CPicObj* frame = iter->Next()) {
            for (CPicObj* obj = frame->GetFirstChild(); obj; obj = obj->GetNext()) {
                SRECT rect;
                obj->GetExtents(&rect);
                const std::int32_t value = step.value(rect);
                ++objects;
                KS_UNITTEST_ASSERT_MSG(remembered == 0 || remembered == value,
                                       "command " << step.command << " left the " << step.what << " apart: " << value
                                                  << " and " << remembered);
                if (remembered == 0)
                    remembered = value;
            }
        }
        // The media document holds several objects to align.
        KS_UNITTEST_ASSERT_MSG(objects > 1, "command " << step.command);
    }
}

} // namespace KestoUnitTests
