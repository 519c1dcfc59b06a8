// The PNG sequence of an instance placed in 3D, with the live stage on:
// each image is the stage's drawing of the instance, seen through the
// stage's perspective, and as large as what the stage draws of it. The
// images are read back by independent readers (pngcheck, python3 PIL).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocVersions.h"
#include "SketchView/SketchView.h"
#include "Geometry/GraphicEffect.h"
#include "Geometry/GraphicEffectList.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/ThreeDInstance.h"
#include "SWFExport/SymbolExport.h"
#include "Utility/MasterHandlers.h"
#include "LiveStage/LiveStage.h"
#include "LiveStage/LiveStageDocument.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/PlacedBoxTestSupport.h"
#include "Stage/tests/PngReadBackTestSupport.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"
#include "playerengine/BitBuffer.h"

namespace pngsequencein3d {

namespace fs = std::filesystem;
using pngreadback::ReadBack;
using pngreadback::ReadWithPil;
using pngreadback::Shell;
using OnStageView = livestagetest::SizedView<>;
using livestagetest::ExampleOnView;

// A 3D matrix turned about `axis` by `turn` radians, then moved `depth`
// pixels away from the eye.
Matrix3D Turned(int axis, float turn, float depth)
{
    Matrix3D m;
    if (turn != 0)
        m.preRotateAboutAxis(axis, turn);
    m.m[14] = depth * 20;
    return m;
}

// Both drawings written as raw pixels to the folder the variable names.
void Dump(const std::string& name, CBitBuffer& image, CBitBuffer& stage)
{
    const char* dump = std::getenv("KESTO_PNG_SEQUENCE_DUMP");
    if (!dump)
        return;
    for (auto [bits, kind] : {std::pair{&image, "image"}, std::pair{&stage, "stage"}}) {
        const std::string path = std::string(dump) + "/" + name + "-" + kind + "-" +
                                 std::to_string(bits->width()) + "x" + std::to_string(bits->height()) + ".raw";
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            for (int32_t y = 0; y < bits->height(); ++y)
                std::fwrite(bits->Row(y), 4, static_cast<size_t>(bits->width()), f);
            std::fclose(f);
        }
    }
}

// The messages shown, answered OK.
class ShownAlerts : public kestoprocore::alerts::AlertHandler {
public:
    ShownAlerts() { previous = kestoprocore::alerts::InstallMasterAlertHandler(this); }
    ~ShownAlerts() override { kestoprocore::alerts::InstallMasterAlertHandler(previous); }
    std::vector<std::string> texts;

protected:
    int ShowAlert(const std::u16string& text, const std::u16string&, unsigned) override
    {
        texts.push_back(CString(text).ToUtf8());
        return alertstyle::kAnswerOk;
    }

private:
    kestoprocore::alerts::AlertHandler* previous = nullptr;
};

bool Inked(uint32_t c)
{
    return (c & 0xFF) < 250 || ((c >> 8) & 0xFF) < 250 || ((c >> 16) & 0xFF) < 250;
}

// The pixels inked (any channel below 250): their extent, as
// [xmin, xmax) × [ymin, ymax); all 0 when none is.
SRECT InkedExtent(CBitBuffer& bits)
{
    SRECT r{0, 0, 0, 0};
    bool any = false;
    for (int32_t y = 0; y < bits.height(); ++y)
        for (int32_t x = 0; x < bits.width(); ++x) {
            if (!Inked(bits.Row(y)[x]))
                continue;
            if (!any)
                r = SRECT{x, x + 1, y, y + 1};
            r = SRECT{std::min(r.xmin, x), std::max(r.xmax, x + 1), std::min(r.ymin, y), std::max(r.ymax, y + 1)};
            any = true;
        }
    return r;
}

// The Effects example on a view, with a new layer "Placed" shown alone on
// its page, holding a new instance of the example's clip that is placed
// in 3D (the box).
struct BoxInstance {
    BoxInstance()
    {
        if (!inView.example.opened)
            return;
        instance = placedboxtest::NewBoxAlone(inView.view, inView.example.doc, symbol);
        if (!instance)
            return;
        folder = fs::temp_directory_path() / ("kesto-png3d-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        ready = true;
    }
    ~BoxInstance()
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // With `shadow`, a drop shadow 10 px down and right, blurred 8 px.
    void Place(MATRIX flat, const Matrix3D& placed, bool shadow)
    {
        auto* filters = new CObList;
        if (shadow) {
            auto* drop = static_cast<CDropShadowEffect*>(NewGraphicEffect(0));
            drop->SetDistance(10);
            drop->SetBlurX(8);
            drop->SetBlurY(8);
            filters->AddTail(drop);
        }
        delete instance->SwapFilters(filters);
        instance->SetMatrix(&flat);
        instance->SetMatrix3D(placed, false);
        instance->Invalidate(CPicObj::kInvalidateSelf);
        // The view drawn once: the stage shows the instance where it now is.
        inView.view.InvalidateBufferRect(nullptr);
        EXPECT_TRUE(inView.view.UpdateBuffer());
    }

    // The page drawn by the live stage at one pixel for 20 twips, from the
    // stage's origin (mapped by `camera`, when given), on white.
    void DrawPage(CBitBuffer& bits, int32_t width, int32_t height, const MATRIX* camera = nullptr)
    {
        ASSERT_TRUE(bits.CreateBits(width, height));
        SRGB white;
        white.all = 0xFFFFFFFFu;
        MATRIX m{fixed1, 0, 0, fixed1, 0, 0};
        if (camera)
            m = *camera;
        IStagePlayer* player = inView.example.doc.GetStagePlayer();
        ASSERT_TRUE(player);
        player->DrawPage(inView.view.PageObj(), &m, &bits, white, 0, false);
    }

    ExampleOnView<OnStageView> inView{"Effects"};
    CDocumentPage* symbol = nullptr;
    CPicSymbol* instance = nullptr;
    fs::path folder;
    bool ready = false;
};

// Placed flat and moved, and placed in 3D: turned about the vertical and
// the horizontal axis, moved nearer the eye and further away; with a drop
// shadow; and with an extra matrix that grows and moves what the stage
// shows (as a script may ask). The image of
// the instance's PNG sequence is as large as the stage's own measure of the
// instance seen in perspective (the frame its selection shows), and as what
// the stage draws of it (which its smoothing widens by up to a pixel and a
// half a side). It holds the pixels the stage draws of the page, mapped as
// the image frames it: every pixel one inks has an inked pixel within one
// pixel in the other, and next to none differs by more than 4 in a channel.
TEST(PngSequenceIn3DOnStage, AnInstancePlacedIn3DIsWrittenAsTheStageDrawsItAndAsLargeAsThat)
{
    livestagetest::ViewsOnStage on;
    BoxInstance scene;
    ASSERT_TRUE(scene.ready) << "the Effects example with its box clip placed in 3D";
    // The extra matrix a script may give: scaled by 1.5 and moved.
    const MATRIX none{fixed1, 0, 0, fixed1, 0, 0}, grown{fixed1 * 3 / 2, 0, 0, fixed1 * 3 / 2, -40 * 20, -30 * 20};
    struct Case {
        const char* name;
        Matrix3D placed;
        bool shadow;
        MATRIX extra;
    } cases[] = {
        {"flat", Matrix3D{}, false, none},
        {"turned about y, further", Turned(1, 0.7f, 60), false, none},
        {"turned about x, nearer", Turned(0, -0.6f, -80), false, none},
        {"turned about z and y", [] {
             Matrix3D m = Turned(1, -0.9f, 20);
             m.preRotateAboutAxis(2, 0.4f);
             return m;
         }(), false, none},
        {"turned about y, shadowed", Turned(1, 0.7f, 60), true, none},
        {"flat, shadowed", Matrix3D{}, true, none},
        {"turned about y, grown", Turned(1, 0.7f, 60), false, grown},
        {"turned about x, grown", Turned(0, -0.6f, -80), false, grown},
    };
    const MATRIX flat{fixed1, 0, 0, fixed1, 160 * 20, 120 * 20};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = std::to_string(&c - cases);
        scene.Place(flat, c.placed, c.shadow);
        ASSERT_EQ(scene.instance->HasMatrix3D(), !c.placed.isIdentity());
        // (Made by the view's first drawing.)
        IStagePlayer* player = scene.inView.example.doc.GetStagePlayer();
        ASSERT_TRUE(player && player->IsMovieLoaded());

        const bool extra = !MatrixIsIdentity(&c.extra);
        CBitBuffer page;
        scene.DrawPage(page, 640, 480, &c.extra);
        const SRECT drawn = InkedExtent(page);
        ASSERT_GT(drawn.xmax - drawn.xmin, 20) << "the stage draws the instance";
        ASSERT_TRUE(drawn.xmin > 0 && drawn.ymin > 0 && drawn.xmax < 640 && drawn.ymax < 480)
            << "all of it on the page drawn";
        CPicBounds seen;
        seen.m_includeCenters = false;
        scene.instance->GetPerspectiveBounds(&seen, nullptr, nullptr);
        const SRECT projected = seen.m_rect;
        // With the filters' area round it, as the filters measure it.
        if (GraphicEffectInstance* effects = scene.instance->GetGraphicEffect())
            effects->AddGraphicEffectBbox(&seen, nullptr);
        // And the extra matrix maps the picture the stage shows.
        if (extra)
            MatrixTransformRect(&c.extra, &seen.m_rect, &seen.m_rect);
        const SRECT& r = seen.m_rect;

        const fs::path base = scene.folder / ("box" + name + ".png");
        CSymbolExport exporter(scene.symbol);
        exporter.SetExportPath(CString::FromUtf8(base.string()));
        ASSERT_TRUE(exporter.ExportPNGSequence(scene.instance, 0, 1, extra ? &c.extra : nullptr, false));
        fs::path png = base;
        if (!fs::exists(png))
            png = base.parent_path() / (base.stem().string() + "0001.png");
        ASSERT_TRUE(fs::exists(png)) << png;

        const std::string check = Shell("pngcheck '" + png.string() + "'");
        EXPECT_NE(check.find("OK"), std::string::npos) << check;
        const ReadBack read = ReadWithPil(png);
        ASSERT_GT(read.width, 0);
        std::printf("%-24s: image %d x %d; measured %.2f x %.2f at (%.2f, %.2f); inked %d x %d at (%d, %d)\n",
                    c.name, read.width, read.height, (r.xmax - r.xmin) / 20.0, (r.ymax - r.ymin) / 20.0,
                    r.xmin / 20.0, r.ymin / 20.0, drawn.xmax - drawn.xmin, drawn.ymax - drawn.ymin, drawn.xmin,
                    drawn.ymin);
        EXPECT_NEAR(read.width, (r.xmax - r.xmin) / 20.0, 1.0);
        EXPECT_NEAR(read.height, (r.ymax - r.ymin) / 20.0, 1.0);
        if (c.shadow) {
            // The shadow's area round the projected frame, and all the
            // stage draws of the shadow inside the image.
            EXPECT_GT(read.width, (projected.xmax - projected.xmin) / 20.0 + 10);
            EXPECT_GT(read.height, (projected.ymax - projected.ymin) / 20.0 + 10);
            EXPECT_GE(read.width, drawn.xmax - drawn.xmin - 1);
            EXPECT_GE(read.height, drawn.ymax - drawn.ymin - 1);
        } else {
            EXPECT_NEAR(read.width, drawn.xmax - drawn.xmin, extra ? 4 : 3);
            EXPECT_NEAR(read.height, drawn.ymax - drawn.ymin, extra ? 4 : 3);
        }

        CBitBuffer image;
        ASSERT_TRUE(image.CreateBits(read.width, read.height));
        for (int32_t y = 0; y < read.height; ++y)
            std::copy_n(read.pixels.begin() + static_cast<long>(y) * read.width, read.width, image.Row(y));
        // The page drawn by the stage with the measured frame mapped onto
        // the image.
        CBitBuffer framed;
        ASSERT_TRUE(framed.CreateBits(read.width, read.height));
        SRGB white;
        white.all = 0xFFFFFFFFu;
        const SRECT pixels{0, read.width * 20, 0, read.height * 20};
        MATRIX onto, camera;
        MatrixMap(&r, &pixels, &onto);
        MatrixConcat(&c.extra, &onto, &camera);
        player->DrawPage(scene.inView.view.PageObj(), &camera, &framed, white, 0, false);
        Dump(name, image, framed);
        EXPECT_GT(InkedExtent(image).xmax, 0) << "the image holds the instance";
        EXPECT_EQ(livestagetest::InkedApart(image, framed), 0) << "each pixel of the image where the stage draws";
        EXPECT_EQ(livestagetest::InkedApart(framed, image), 0) << "each pixel the stage draws in the image";
        const double outliers = livestagetest::Outliers(image, framed, 4);
        std::printf("%-24s: %.3f %% of the pixels apart by more than 4\n", c.name, outliers * 100);
        EXPECT_LT(outliers, 0.002);
    }
}

// Turned and brought so near that the whole instance lies behind the eye:
// the stage draws nothing of it, and its projected frame has no size. The
// sequence still writes one sound image, of the symbol's own size, as
// blank as the stage shows the instance, and asks nothing.
TEST(PngSequenceIn3DOnStage, AnInstanceBehindTheEyeIsWrittenBlankAtItsSymbolsSize)
{
    livestagetest::ViewsOnStage on;
    BoxInstance scene;
    ASSERT_TRUE(scene.ready);
    ShownAlerts alerts;
    const MATRIX flat{fixed1, 0, 0, fixed1, 160 * 20, 120 * 20};
    scene.Place(flat, Turned(1, 1.4f, -540), false);
    CBitBuffer page;
    scene.DrawPage(page, 640, 480);
    const SRECT drawn = InkedExtent(page);
    ASSERT_EQ(drawn.xmax - drawn.xmin, 0) << "the stage shows nothing of it";
    CPicBounds own;
    scene.symbol->GetContent()->GetBounds(&own, true, true);

    const fs::path png = scene.folder / "behind.png";
    CSymbolExport exporter(scene.symbol);
    exporter.SetExportPath(CString::FromUtf8(png.string()));
    ASSERT_TRUE(exporter.ExportPNGSequence(scene.instance, 0, 1, nullptr, false));
    EXPECT_TRUE(alerts.texts.empty());
    ASSERT_TRUE(fs::exists(png));
    const std::string check = Shell("pngcheck '" + png.string() + "'");
    EXPECT_NE(check.find("OK"), std::string::npos) << check;
    const ReadBack read = ReadWithPil(png);
    EXPECT_EQ(read.width, (own.m_rect.xmax - own.m_rect.xmin) / 20);
    EXPECT_EQ(read.height, (own.m_rect.ymax - own.m_rect.ymin) / 20);
    long inked = 0;
    for (const uint32_t p : read.pixels)
        inked += Inked(p);
    EXPECT_EQ(inked, 0) << "blank, as the stage shows it";
}

} // namespace pngsequencein3d
