// A clip's PNG sequence written from the library (no instance), the clip
// holding an instance placed in 3D that a motion tween carries across it:
// each frame's image holds all the live stage draws of the clip at that
// frame, cut nowhere, in images of one size that frames them all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocVersions.h"
#include "SketchView/SketchView.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/ThreeDInstance.h"
#include "SWFExport/SymbolExport.h"
#include "LiveStage/LiveStage.h"
#include "LiveStage/LiveStageDocument.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/PlacedIn3DInstanceTestSupport.h"
#include "Stage/tests/PngReadBackTestSupport.h"
#include "playerengine/BitBuffer.h"

namespace librarypngsequenceturnedtween {

namespace fs = std::filesystem;
using View = livestagetest::SizedView<>;

bool Inked(uint32_t c)
{
    return (c & 0xFF) < 250 || ((c >> 8) & 0xFF) < 250 || ((c >> 16) & 0xFF) < 250;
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

// Effects' example on a view; a new clip "Carrier" whose one layer holds
// an instance of the example's box clip at (100, 50) px, placed in 3D as
// asked, carried 135 × 67.5 px over ten frames by a motion tween.
struct Carrier {
    explicit Carrier(const Matrix3D* placed)
    {
        View& view = inView.view;
        if (!inView.example.opened)
            return;
        VersionsOf(inView.example.doc).SetASVersionCache(3);
        view.DeselectAll();
        CPicSymbol* boxInstance = placedin3dinstancetest::PlacedIn3DInstance(view);
        CDocumentPage* box = boxInstance ? boxInstance->GetLibraryPage() : nullptr;
        if (!box)
            return;
        CString name;
        symbol = view.CreateNewSymbolNoDialog(2, name, 0, kNoParentID);
        CPicPage* content = symbol ? symbol->GetContent() : nullptr;
        CPicLayer* layer = content && content->GetFirstChild() ? content->GetFirstChild()->GetCPicLayerPtr() : nullptr;
        CPicFrame* key = layer ? layer->FindFrame(0) : nullptr;
        if (!key)
            return;
        instance = new CPicSymbol(false);
        key->AddChild(instance, CPicObj::kLast);
        instance->Attach(box);
        MATRIX at{fixed1, 0, 0, fixed1, 2000, 1000};
        instance->SetMatrix(&at);
        if (placed)
            instance->SetMatrix3D(*placed, false);
        key->SetDuration(10);
        int last = 0;
        CFrameSelection selection;
        if (!key->CreateNewMotionObject(nullptr, last, selection))
            return;
        layer->SetCurrent();
        content->SetCurrentFrame(9);
        MATRIX move{fixed1, 0, 0, fixed1, 2700, 1350};
        symbol->BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(0));
        instance->Transform(&move);
        symbol->EndTransaction();
        content->SetCurrentFrame(0);
        key->CalcMotionObjectBetween(0, -1);
        // The view drawn once: the live stage has loaded its movie.
        view.InvalidateBufferRect(nullptr);
        if (!view.UpdateBuffer())
            return;
        folder = fs::temp_directory_path() / ("kesto-library-png-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        ready = instance->BelongsToNewAnimationSpan() && content->GetNumFrames(true) == 10;
    }
    ~Carrier()
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    livestagetest::ExampleOnView<View> inView{"Effects"};
    CDocumentPage* symbol = nullptr;
    CPicSymbol* instance = nullptr;
    fs::path folder;
    bool ready = false;
};

constexpr int32_t kOrigin = 300;   // pixels

// The clip's timeline at `frame` as the live stage draws it into `bits`, at
// one pixel for 20 twips, its origin kOrigin px in from the corner of a
// 900 × 700 px bitmap: the pixels it inks, their extent into `extent`
// (pixels, from the clip's origin).
long StageInk(Carrier& scene, int frame, CBitBuffer& bits, SRECT& extent)
{
    EXPECT_TRUE(bits.CreateBits(900, 700));
    SRGB white;
    white.all = 0xFFFFFFFFu;
    MATRIX m{fixed1, 0, 0, fixed1, kOrigin * 20, kOrigin * 20};
    IStagePlayer* player = scene.inView.example.doc.GetStagePlayer();
    EXPECT_TRUE(player);
    if (!player)
        return 0;
    player->DrawPage(scene.symbol->GetContent(), &m, &bits, white, frame, false);
    long inked = 0;
    extent = SRECT{0, 0, 0, 0};
    for (int32_t y = 0; y < bits.height(); ++y)
        for (int32_t x = 0; x < bits.width(); ++x) {
            if (!Inked(bits.Row(y)[x]))
                continue;
            const SRECT at{x - kOrigin, x - kOrigin + 1, y - kOrigin, y - kOrigin + 1};
            extent = inked ? SRECT{std::min(extent.xmin, at.xmin), std::max(extent.xmax, at.xmax),
                                   std::min(extent.ymin, at.ymin), std::max(extent.ymax, at.ymax)}
                           : at;
            ++inked;
        }
    return inked;
}

// The rectangle the PNG sequence frames the clip's ten frames by (twips):
// its layers measured over them, transformation points and all.
SRECT ExportFrame(Carrier& scene)
{
    CPicBounds bounds;
    bounds.m_includeCenters = true;
    bounds.m_extra = true;
    bounds.m_windowFirst = 0;
    bounds.m_windowLast = 9;
    for (CPicObj* row = scene.symbol->GetContent()->GetFirstChild(); row; row = row->GetNext())
        if (CPicLayer* layer = row->GetCPicLayerPtr())
            layer->GetBounds(&bounds, false, true);
    return bounds.m_rect;
}

// Pixels inked in `a` (at (x, y)) with nothing inked within a pixel in `b`
// (at (x + dx, y + dy)); pixels off `b` count as not inked.
template <class InkedA, class InkedB>
long ApartWithin(int32_t w, int32_t h, InkedA inkedA, InkedB inkedB, int32_t dx, int32_t dy)
{
    long apart = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            if (!inkedA(x, y))
                continue;
            bool near = false;
            for (int32_t v = -1; v <= 1 && !near; ++v)
                for (int32_t u = -1; u <= 1 && !near; ++u)
                    near = inkedB(x + dx + u, y + dy + v);
            apart += !near;
        }
    return apart;
}

// The box flat, turned about y and further away, and turned the other way
// nearer the eye, carried by the tween: the stage draws each frame of the
// clip's timeline where the tween carries the box then; written from the
// library, the ten images are of one size, framing every frame the stage
// draws, and each holds what the stage draws of the clip at its frame, in
// place: every pixel either inks has an inked pixel within one pixel in the
// other.
TEST(LibraryPngSequenceTurnedTween, EachFramesImageHoldsAllTheStageDrawsOfTheClipThen)
{
    livestagetest::ViewsOnStage on;
    const Matrix3D away = Turned(0.7f, 60), near = Turned(-0.5f, -80);
    const struct {
        const char* what;
        const Matrix3D* placed;
    } rows[] = {{"flat", nullptr}, {"turned about y, further away", &away}, {"turned back, nearer", &near}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Carrier scene(row.placed);
        ASSERT_TRUE(scene.ready);
        ASSERT_EQ(scene.instance->HasMatrix3D(), row.placed != nullptr);
        const fs::path base = scene.folder / "carrier.png";
        CSymbolExport exporter(scene.symbol);
        exporter.SetExportPath(CString::FromUtf8(base.string()));
        ASSERT_TRUE(exporter.ExportPNGSequence(nullptr, 0, 99999, nullptr, false));
        const SRECT framed = ExportFrame(scene);
        SRECT all{0, 0, 0, 0}, first{0, 0, 0, 0};
        int width = -1, height = -1;
        for (int frame = 0; frame < 10; ++frame) {
            SCOPED_TRACE(frame);
            CBitBuffer stage;
            SRECT extent;
            const long staged = StageInk(scene, frame, stage, extent);
            ASSERT_GT(staged, 500) << "the stage draws the box";
            if (frame == 0)
                first = extent;
            if (frame == 9) {
                // Carried 135 px right (as projected, in 3D): each frame drawn
                // as itself, not as the first.
                EXPECT_GT(extent.xmin - first.xmin, 100) << "the stage draws the tween's last frame where it ends";
            }
            all = frame ? SRECT{std::min(all.xmin, extent.xmin), std::max(all.xmax, extent.xmax),
                                std::min(all.ymin, extent.ymin), std::max(all.ymax, extent.ymax)}
                        : extent;
            char number[16];
            std::snprintf(number, sizeof number, "%04d", frame + 1);
            const fs::path png = scene.folder / ("carrier" + std::string(number) + ".png");
            ASSERT_TRUE(fs::exists(png)) << png;
            const pngreadback::ReadBack read = pngreadback::ReadWithPil(png);
            ASSERT_GT(read.width, 0);
            if (width < 0) {
                width = read.width;
                height = read.height;
            }
            EXPECT_EQ(read.width, width) << "the images are of one size";
            EXPECT_EQ(read.height, height);
            auto imageInked = [&](int32_t x, int32_t y) {
                return x >= 0 && y >= 0 && x < read.width && y < read.height &&
                       Inked(read.pixels[size_t(y) * size_t(read.width) + size_t(x)]);
            };
            auto stageInked = [&](int32_t x, int32_t y) {
                return x >= 0 && y >= 0 && x < stage.width() && y < stage.height() && Inked(stage.Row(y)[x]);
            };
            // An image pixel lies where the export's frame puts it, from the
            // clip's origin; the stage's drawing has that origin at kOrigin.
            const int32_t dx = framed.xmin / 20 + kOrigin, dy = framed.ymin / 20 + kOrigin;
            const long cut = ApartWithin(stage.width(), stage.height(), stageInked, imageInked, -dx, -dy);
            const long extra = ApartWithin(read.width, read.height, imageInked, stageInked, dx, dy);
            std::printf("%-30s frame %d: image %d x %d; the stage inks %ld px, %ld not in the image, "
                        "the image %ld not on the stage\n",
                        row.what, frame, read.width, read.height, staged, cut, extra);
            EXPECT_LE(cut, staged / 200) << "the image holds what the stage draws at the frame";
            EXPECT_LE(extra, staged / 200) << "and nothing else";
        }
        EXPECT_GE(width, all.xmax - all.xmin - 2) << "as wide as all the frames draw";
        EXPECT_GE(height, all.ymax - all.ymin - 2) << "as high as all the frames draw";
        std::printf("%-30s all frames draw %d x %d px\n", row.what, all.xmax - all.xmin, all.ymax - all.ymin);
    }
}

} // namespace librarypngsequenceturnedtween
