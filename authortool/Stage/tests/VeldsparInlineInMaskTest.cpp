// A rich text holding an inline symbol, inside a mask on the live stage:
// when the inline object changes, or the text is brought up to date, and
// the text places its inline objects again, each is drawn again as part of
// the mask (its symbol's timeline whole), not as a probe that stops before
// the first layer. (The pixels cannot tell: the stage and the renderer both
// mask with the text's glyphs, its first thing.)
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "AppFramework/SketchDocPages.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicVeldsparText.h"
#include "ObjectStore/tests/PicShapeFixtures.h"
#include "LiveStage/LiveStageDocument.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/SelectionPixelsTestSupport.h"
#include "playerengine/BitBuffer.h"
#include "playerengine/Bitmap.h"
#include "playerengine/Geometry.h"

namespace veldsparinlineinmask {

using OnStageView = livestagetest::SizedView<>;
using livestagetest::ExampleOnView;

// An instance that notes, of each drawing onto the stage, whether it was
// drawn as part of a mask.
class NotingSymbol : public CPicSymbol {
public:
    NotingSymbol() : CPicSymbol(false) {}
    StageDisplayObject* stageDraw(DrawContext* ctx) override
    {
        if (ctx)
            asMask.push_back(ctx->drawsMask);
        return CPicSymbol::stageDraw(ctx);
    }
    std::vector<bool> asMask;
};

CPicLayer* NewLayer(CPicPage* page, const char* name)
{
    auto* layer = new CPicLayer;
    page->AddChild(layer, CPicObj::kLast);
    layer->Create();
    layer->SetName(CString::FromUtf8(name), false);
    return layer;
}

// Effects' example with only two new layers shown: a green field under a
// locked mask whose keyframe holds a rich text with a graphic of a
// 20-pixel square in its flow.
struct MaskedText {
    MaskedText()
    {
        OnStageView& view = inView.view;
        if (!inView.example.opened)
            return;
        view.DeselectAll();
        CString name;
        symbol = view.CreateNewSymbolNoDialog(0, name, 0, kNoParentID);
        CPicLayer* masked = NewLayer(view.PageObj(), "Masked");
        CPicLayer* mask = NewLayer(view.PageObj(), "Mask");
        if (!symbol || !symbol->GetContent() || !masked->FindFrame(0) || !mask->FindFrame(0))
            return;
        picshapetest::AddFilledRect(masked->FindFrame(0), SRECT{0, 10000, 0, 4000}, 0xff30a040u);
        picshapetest::AddFilledRect(Box(), SRECT{0, 400, 0, 400}, 0xFFFF0000u);
        const SRECT box{1000, 9000, 1000, 3000};
        text = new CPicVeldsparText(&box,
                                    CString(u"<TextFlow fontFamily=\"DejaVu Sans\" fontSize=\"20\"><p><span>ab</span>"
                                            u"<img source=\"3\"/><span>cd</span></p></TextFlow>"),
                                    false);
        mask->FindFrame(0)->AddChild(text, CPicObj::kLast);
        instance = new NotingSymbol;
        text->AddChild(instance);
        instance->Attach(symbol);
        text->SetChildID(instance, 3);
        mask->SetClipper(true, true);
        for (CPicObj* row = view.PageObj()->GetFirstChild(); row; row = row->GetNext())
            if (CPicLayer* layer = row->GetCPicLayerPtr())
                layer->SetHidden(layer != masked && layer != mask, false);
        ready = masked->ClippedBy() == mask && mask->IsLayerLocked();
    }
    // The symbol's drawing: its first keyframe.
    CPicFrame* Box() { return symbol->GetContent()->GetFirstChild()->GetCPicLayerPtr()->FindFrame(0); }
    // Whether the stage shows the symbol's drawing.
    bool BoxStaged() { return !Box()->StageDisplays().empty(); }

    ExampleOnView<OnStageView> inView{"Effects"};
    CDocumentPage* symbol = nullptr;
    CPicVeldsparText* text = nullptr;
    NotingSymbol* instance = nullptr;
    bool ready = false;
};

TEST(VeldsparInlineInMask, AnInlineSymbolPlacedAgainIsDrawnWholeIntoTheMask)
{
    fonttest::ManagedFonts fonts;
    if (!fonts.Complete())
        GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
    livestagetest::ViewsOnStage on;
    const struct {
        const char* what;
        // The change that has the text place its inline objects again.
        void (*change)(MaskedText& s);
    } rows[] = {
        {"the inline symbol grown to 40 pixels",
         [](MaskedText& s) {
             picshapetest::AddFilledRect(s.Box(), SRECT{0, 800, 0, 800}, 0xFFFF0000u);
             s.instance->SymbolChanged(nullptr);
             if (auto* player = static_cast<CStagePlayer*>(s.inView.example.doc.GetStagePlayer()))
                 player->RefreshChangedInlineGraphics();
         }},
        {"the text brought up to date",
         [](MaskedText& s) { s.text->UpdateSelf(s.inView.example.doc.GetStagePlayer()); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        MaskedText s;
        ASSERT_TRUE(s.ready);
        CBitBuffer staged, drawn;
        livestagetest::DrawBothWaysInto(s.inView.view, staged, drawn);
        ASSERT_FALSE(s.instance->asMask.empty()) << "the stage drew the inline symbol";
        EXPECT_TRUE(s.instance->asMask.back()) << "drawn with the mask";
        EXPECT_TRUE(s.BoxStaged()) << "the inline symbol's drawing is on the stage";
        s.instance->asMask.clear();
        row.change(s);
        livestagetest::DrawBothWaysInto(s.inView.view, staged, drawn);
        ASSERT_FALSE(s.instance->asMask.empty()) << "the text placed the inline symbol again";
        for (size_t i = 0; i < s.instance->asMask.size(); ++i) {
            EXPECT_TRUE(s.instance->asMask[i]) << "drawing " << i << " is the mask's, not a probe's";
        }
        EXPECT_TRUE(s.BoxStaged());
    }
}

} // namespace veldsparinlineinmask
