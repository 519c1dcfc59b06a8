// The PNG sequence of an instance turned in depth so near that part of it
// reaches to or behind the eye, with the live stage on: the stage draws
// nothing of it, and the sequence frames nothing of it either.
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
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/ThreeDInstance.h"
#include "SWFExport/SymbolExport.h"
#include "LiveStage/LiveStage.h"
#include "LiveStage/LiveStageDocument.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/PlacedBoxTestSupport.h"
#include "Utility/MasterHandlers.h"
#include "playerengine/BitBuffer.h"

namespace pngsequenceneartheeye {

namespace fs = std::filesystem;
using View = livestagetest::SizedView<>;

std::string Shell(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, pipe))
            out += line;
        pclose(pipe);
    }
    return out;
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

// The Effects example on a view showing only a new layer "Placed", which
// holds a new instance of the example's box clip at (160, 120) px.
struct BoxInstance {
    BoxInstance()
    {
        if (!inView.example.opened)
            return;
        instance = placedboxtest::NewBoxAlone(inView.view, inView.example.doc, symbol);
        if (!instance)
            return;
        folder = fs::temp_directory_path() / ("kesto-png-near-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        ready = true;
    }
    ~BoxInstance()
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // Turned `turn` radians about y and moved `nearer` px towards the eye;
    // with `shadow`, a drop shadow 10 px down and right, blurred 8 px.
    void Place(float turn, float nearer, bool shadow)
    {
        auto* filters = new CObList;
        if (shadow) {
            auto* drop = static_cast<CDropShadowEffect*>(NewGraphicEffect(kDropShadowEffectID));
            drop->SetDistance(10);
            drop->SetBlurX(8);
            drop->SetBlurY(8);
            filters->AddTail(drop);
        }
        delete instance->SwapFilters(filters);
        MATRIX flat{fixed1, 0, 0, fixed1, 160 * 20, 120 * 20};
        instance->SetMatrix(&flat);
        Matrix3D m;
        m.preRotateAboutAxis(1, turn);
        m.m[14] = -nearer * 20;
        instance->SetMatrix3D(m, false);
        instance->Invalidate(CPicObj::kInvalidateSelf);
        // The view drawn once: the stage shows the instance where it now is.
        inView.view.InvalidateBufferRect(nullptr);
        EXPECT_TRUE(inView.view.UpdateBuffer());
    }

    // How many pixels of the page the live stage draws at one pixel for 20
    // twips, on white, are not white.
    long InkedOnThePage()
    {
        CBitBuffer bits;
        if (!bits.CreateBits(View::kWidth, View::kHeight))
            return -1;
        SRGB white;
        white.all = 0xFFFFFFFFu;
        MATRIX m{fixed1, 0, 0, fixed1, 0, 0};
        IStagePlayer* player = inView.example.doc.GetStagePlayer();
        if (!player)
            return -1;
        player->DrawPage(inView.view.PageObj(), &m, &bits, white, 0, false);
        long inked = 0;
        for (int32_t y = 0; y < bits.height(); ++y)
            for (int32_t x = 0; x < bits.width(); ++x) {
                const uint32_t c = bits.Row(y)[x];
                inked += (c & 0xFF) < 250 || ((c >> 8) & 0xFF) < 250 || ((c >> 16) & 0xFF) < 250;
            }
        return inked;
    }

    livestagetest::ExampleOnView<View> inView{"Effects"};
    CDocumentPage* symbol = nullptr;
    CPicSymbol* instance = nullptr;
    fs::path folder;
    bool ready = false;
};

// The box clip turned 1.4 rad about y and brought 340, 360 and 380 px
// nearer (one edge at or behind the eye, the other in front), with and
// without a drop shadow, and 540 px nearer (all of it behind): the stage
// draws nothing of it, and its PNG sequence is written without a message,
// one image of the symbol's own size, blank, as when all of it lies behind
// the eye (the part in front has nothing drawn to frame).
TEST(PngSequenceNearTheEye, AnInstanceReachingBehindTheEyeIsWrittenBlankAtItsSymbolsSize)
{
    livestagetest::ViewsOnStage on;
    const struct {
        float nearer;
        bool shadow;
        bool partly;
    } rows[] = {{340, false, true}, {360, false, true}, {380, false, true},
                {360, true, true},  {540, false, false}, {540, true, false}};
    int exported = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.nearer);
        SCOPED_TRACE(row.shadow ? "with a drop shadow" : "unfiltered");
        BoxInstance scene;
        ASSERT_TRUE(scene.ready);
        scene.Place(1.4f, row.nearer, row.shadow);
        IStagePlayer* player = scene.inView.example.doc.GetStagePlayer();
        ASSERT_TRUE(player);
        Matrix3D placed;
        scene.instance->GetMatrix3D(&placed);
        CPicBounds own;
        scene.symbol->GetContent()->GetBounds(&own, true, true);
        ASSERT_FALSE(own.IsEmpty());
        const SRECT& r = own.m_rect;
        // Its contents where its own matrix places them, before the 3D
        // placement: partly, one side of them is at or behind the eye and
        // the other in front.
        MATRIX flat;
        scene.instance->GetMatrix(&flat);
        SRECT at;
        MatrixTransformRect(&flat, &r, &at);
        const SRECT left{at.xmin, at.xmin + 1, at.ymin, at.ymax}, right{at.xmax - 1, at.xmax, at.ymin, at.ymax};
        const bool leftBehind = ThreeDInstance::CornerBehindTheEye(player, placed, left);
        const bool rightBehind = ThreeDInstance::CornerBehindTheEye(player, placed, right);
        ASSERT_TRUE(leftBehind || rightBehind);
        EXPECT_EQ(leftBehind && rightBehind, !row.partly);
        EXPECT_EQ(scene.InkedOnThePage(), 0) << "the stage draws nothing of it";

        ShownAlerts alerts;
        const fs::path png = scene.folder / "near.png";
        CSymbolExport exporter(scene.symbol);
        exporter.SetExportPath(CString::FromUtf8(png.string()));
        ASSERT_TRUE(exporter.ExportPNGSequence(scene.instance, 0, 1, nullptr, false));
        for (const std::string& text : alerts.texts) {
            ADD_FAILURE() << "shown: " << text;
        }
        ASSERT_TRUE(fs::exists(png));
        // Read back by python3 PIL: its size, and how many of its pixels
        // composed over white are not white.
        const std::string answer = Shell(
            "/usr/bin/python3 -c \"from PIL import Image; im = Image.open('" + png.string() +
            "').convert('RGBA'); bg = Image.new('RGBA', im.size, (255, 255, 255, 255)); bg.alpha_composite(im); "
            "print(im.size[0], im.size[1], sum(1 for p in bg.getdata() if min(p[:3]) < 250))\"");
        int width = 0, height = 0, inked = -1;
        ASSERT_EQ(std::sscanf(answer.c_str(), "%d %d %d", &width, &height, &inked), 3) << answer;
        EXPECT_EQ(width, (r.xmax - r.xmin) / 20) << "the symbol's own width";
        EXPECT_EQ(height, (r.ymax - r.ymin) / 20) << "and height";
        EXPECT_EQ(inked, 0) << "blank, as the stage shows it";
        ++exported;
    }
    EXPECT_EQ(exported, 6);
}

} // namespace pngsequenceneartheeye
