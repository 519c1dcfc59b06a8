// Test support: Effects' example with a rich text container or an instance
// of its box clip placed alone on a new layer, ready to be given filters and
// drawn on the live stage and by the renderer.
#pragma once

#include <cmath>

#include "SketchView/SketchView.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicVeldsparText.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/tests/PlacedIn3DInstanceTestSupport.h"
#include "Stage/tests/StartedPlayerTestSupport.h"

namespace filteredobjecttest {

using View = livestagetest::SizedView<>;

inline MATRIX Placed(double x, double y)
{
    return MATRIX{65536, 0, 0, 65536, static_cast<SCOORD>(std::lround(x * 20)),
                  static_cast<SCOORD>(std::lround(y * 20))};
}

// Effects' example on a view showing only a new layer "Placed", holding at
// (150, 120) px a rich text container ("Kesto 150" at 28 px in the fixture
// font) or an instance of Effects' box clip.
struct FilteredObjectScene {
    explicit FilteredObjectScene(bool richText)
    {
        View& view = inView.view;
        if (!inView.example.opened)
            return;
        auto* player = startedplayertest::StartedPlayer(inView.example.doc);
        if (!player)
            return;
        CPicSymbol* boxInstance = placedin3dinstancetest::PlacedIn3DInstance(view);
        CDocumentPage* boxPage = boxInstance ? boxInstance->GetLibraryPage() : nullptr;
        auto* layer = new CPicLayer;
        view.PageObj()->AddChild(layer, CPicObj::kLast);
        layer->Create();
        layer->SetName(CString(u"Placed"), false);
        CPicFrame* placed = layer->FindFrame(0);
        if (!placed || !boxPage)
            return;
        MATRIX at = Placed(150, 120);
        if (richText) {
            const SRECT area{0, 4000, 0, 1000};
            auto* text = new CPicVeldsparText(
                &area, CString(u"<TextFlow fontFamily=\"DejaVu Sans\" fontSize=\"28\"><p>Kesto 150</p></TextFlow>"),
                false);
            placed->AddChild(text, CPicObj::kLast);
            text->SetMatrix(&at);
            filtered = text;
        } else {
            auto* box = new CPicSymbol(false);
            placed->AddChild(box, CPicObj::kLast);
            box->Attach(boxPage);
            box->SetMatrix(&at);
            filtered = box;
        }
        object = dynamic_cast<CPicObj*>(filtered);
        livestagetest::ShowOnly(view.PageObj(), "Placed");
        ready = object != nullptr;
    }
    livestagetest::ExampleOnView<View> inView{"Effects"};
    GraphicEffectInstance* filtered = nullptr;
    CPicObj* object = nullptr;
    bool ready = false;
};

} // namespace filteredobjecttest
