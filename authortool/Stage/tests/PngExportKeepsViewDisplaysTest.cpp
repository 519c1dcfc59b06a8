// An instance shown on a view and written as a PNG sequence: the export
// draws it under a display tree of its own, which goes when the export
// ends; the display objects the view shows it and its clip's contents by
// are the same ones after, in the same state, and the view draws as before.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocVersions.h"
#include "SketchView/SketchView.h"
#include "Geometry/GraphicEffect.h"
#include "Geometry/GraphicEffectList.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/StageDisplayObject.h"
#include "ObjectStore/ThreeDInstance.h"
#include "SWFExport/SymbolExport.h"
#include "LiveStage/LiveStage.h"
#include "LiveStage/LiveStageDocument.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/PlacedBoxTestSupport.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"
#include "playerengine/BitBuffer.h"

namespace pngexportkeepsviewdisplays {

namespace fs = std::filesystem;
using View = livestagetest::SizedView<>;

// One display object an object holds, under the parent it is held for,
// and what it shows.
struct Held {
    const CPicObj* object;
    int64_t parent;
    const StageDisplayObject* display;
    int64_t atom;
    long frame;
    uint32_t flags;
    const CStagePlayerView* view;
    bool operator==(const Held&) const = default;
};

// The display objects `object` and everything below it hold.
void Collect(const CPicObj* object, std::vector<Held>& out)
{
    if (!object)
        return;
    for (const auto& [parent, display] : object->StageDisplays())
        if (display)
            out.push_back(Held{object, parent, display, display->Atom(), display->FrameNumber(), display->Flags(),
                               display->View()});
    for (CPicObj* child = const_cast<CPicObj*>(object)->GetFirstChild(); child; child = child->GetNext())
        Collect(child, out);
}

// Pixels that differ at all between two drawings of one size.
long Differing(CBitBuffer& a, CBitBuffer& b)
{
    if (a.width() != b.width() || a.height() != b.height())
        return -1;
    long differing = 0;
    for (int32_t y = 0; y < a.height(); ++y)
        for (int32_t x = 0; x < a.width(); ++x)
            differing += a.Row(y)[x] != b.Row(y)[x];
    return differing;
}

// A 3D matrix turned about y by `turn` radians, moved `depth` pixels away.
Matrix3D Turned(float turn, float depth)
{
    Matrix3D m;
    if (turn != 0)
        m.preRotateAboutAxis(1, turn);
    m.m[14] = depth * 20;
    return m;
}

// Effects' example on a view, a new layer "Placed" shown alone holding a
// new instance of the example's box clip.
struct PlacedBox {
    PlacedBox()
    {
        if (!inView.example.opened)
            return;
        instance = placedboxtest::NewBoxAlone(inView.view, inView.example.doc, symbol);
        if (!instance)
            return;
        folder = fs::temp_directory_path() / ("kesto-png-displays-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        ready = true;
    }
    ~PlacedBox()
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    std::vector<Held> Displays() const
    {
        std::vector<Held> held;
        Collect(instance, held);
        Collect(symbol->GetContent(), held);
        return held;
    }

    livestagetest::ExampleOnView<View> inView{"Effects"};
    CDocumentPage* symbol = nullptr;
    CPicSymbol* instance = nullptr;
    fs::path folder;
    bool ready = false;
};

// Placed flat, turned in depth, and turned with a drop shadow; exported
// once and three times in a row, with and without an extra matrix: each
// display object the instance and its clip's contents held for the view
// is held after, the same object showing the same frame with the same
// flags, none is added for the view, and the view drawn again by the stage
// is the same to the pixel (and as near the renderer's drawing as before).
TEST(PngExportKeepsViewDisplays, AnInstanceShownOnAViewIsShownByTheSameDisplaysAfterItsPngSequence)
{
    livestagetest::ViewsOnStage on;
    const MATRIX flat{fixed1, 0, 0, fixed1, 160 * 20, 120 * 20};
    const MATRIX grown{3 * fixed1 / 2, 0, 0, 3 * fixed1 / 2, 400, -200};
    const struct {
        const char* what;
        bool threeD;
        bool shadow;
        int exports;
        const MATRIX* extra;
    } rows[] = {
        {"flat", false, false, 1, nullptr},
        {"turned in depth", true, false, 1, nullptr},
        {"turned, with a drop shadow, three times", true, true, 3, nullptr},
        {"turned, with an extra matrix", true, false, 1, &grown},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        PlacedBox scene;
        ASSERT_TRUE(scene.ready);
        auto* filters = new CObList;
        if (row.shadow) {
            auto* drop = static_cast<CDropShadowEffect*>(NewGraphicEffect(0));
            drop->SetDistance(10);
            drop->SetBlurX(8);
            drop->SetBlurY(8);
            filters->AddTail(drop);
        }
        delete scene.instance->SwapFilters(filters);
        MATRIX at = flat;
        scene.instance->SetMatrix(&at);
        if (row.threeD)
            scene.instance->SetMatrix3D(Turned(0.6f, 40), false);
        scene.instance->Invalidate(CPicObj::kInvalidateSelf);
        View& view = scene.inView.view;
        CBitBuffer stagedBefore, drawnBefore;
        livestagetest::DrawBothWaysInto(view, stagedBefore, drawnBefore);
        const std::vector<Held> before = scene.Displays();
        ASSERT_FALSE(before.empty()) << "the view shows the instance by display objects";
        bool viewHeldByInstance = false;
        for (const Held& h : before)
            viewHeldByInstance |= h.object == scene.instance;
        ASSERT_TRUE(viewHeldByInstance);

        for (int i = 0; i < row.exports; ++i) {
            const fs::path base = scene.folder / ("box" + std::to_string(i) + ".png");
            CSymbolExport exporter(scene.symbol);
            exporter.SetExportPath(CString::FromUtf8(base.string()));
            ASSERT_TRUE(exporter.ExportPNGSequence(scene.instance, 0, 1, row.extra, false));
            ASSERT_FALSE(fs::is_empty(scene.folder)) << "an image was written";
        }

        const std::vector<Held> after = scene.Displays();
        std::printf("%-40s: %zu display objects before, %zu after\n", row.what, before.size(), after.size());
        EXPECT_EQ(after.size(), before.size()) << "none added, none lost";
        for (const Held& h : before) {
            bool kept = false;
            for (const Held& a : after)
                kept |= a == h;
            EXPECT_TRUE(kept) << "a display object of the view changed or went, under parent " << h.parent;
        }
        view.InvalidateBufferRect(nullptr);
        CBitBuffer stagedAfter, drawnAfter;
        livestagetest::DrawBothWaysInto(view, stagedAfter, drawnAfter);
        EXPECT_EQ(Differing(stagedBefore, stagedAfter), 0) << "the stage draws the view as before";
        EXPECT_EQ(Differing(drawnBefore, drawnAfter), 0) << "the renderer draws the view as before";
        EXPECT_EQ(livestagetest::InkedApart(stagedAfter, drawnAfter), livestagetest::InkedApart(stagedBefore, drawnBefore));
        EXPECT_EQ(livestagetest::InkedApart(drawnAfter, stagedAfter), livestagetest::InkedApart(drawnBefore, stagedBefore));
    }
}

} // namespace pngexportkeepsviewdisplays
