// The stage the clipboard, drop and motion targets work on: a document
// with one scene of one layer, a view over it at 100 %, a text field on the
// layer that a case may make the edited one, a movie clip instance when a
// case places one, and the alerts answered no. Each input gets a fresh one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocHistory.h"
#include "AppFramework/SketchDocPages.h"
#include "SketchView/SketchView.h"
#include "SketchView/standin/StageAlerts.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/tests/HeldDocument.h"

namespace fuzzstage {

class View : public CSketchView
{
public:
    SRECT GetScreenRect() override { return SRECT{0, 400, 0, 300}; }
    void SPV_GetClientRect(StageDeviceRect& out) override { out = StageDeviceRect{0, 0, 400, 300}; }
};

struct Stage {
    Stage()
    {
        static const bool initialised = (ObjectStoreClassInit(), true);
        (void)initialised;
        alerts.yes = false;
        PagesOf(doc).SetFirstPage(&scene);
        PagesOf(doc).SetCurrentPage(&scene);
        auto* content = new CPicPage;
        scene.SetContent(content);
        auto* layer = new CPicLayer;
        content->AddChild(layer, CPicObj::kLast);
        frame = layer->Create();
        frame->SetDuration(1);
        layer->SetCurrent();
        field = new CPicText;
        frame->AddChild(field, CPicObj::kLast);
        field->SetText(CString(u"field"));
        view.SetPage(&scene);
    }
    ~Stage()
    {
        view.ActivateText(nullptr);
        HistoryOf(doc).FreeTransactions(0);
        CPicObj::sDeleteContext = &doc;
        scene.FreeContents();
        if (symbol)
            symbol->FreeContents();
        CPicObj::sDeleteContext = nullptr;
        if (symbol)
            symbol->Orphan();
        // The items a paste or drop brought into the library go with the
        // document's other contents (its pages are the stage's own).
        PagesOf(doc).SetFirstPage(nullptr);
        PagesOf(doc).SetCurrentPage(nullptr);
        PagesOf(doc).SetFirstSymbol(nullptr);
        doc.DeleteContents();
    }
    // A movie clip symbol of one empty frame, its instance placed and
    // selected on the layer's keyframe.
    CPicSymbol* PlaceInstance()
    {
        symbol = std::make_unique<CDocumentPage>(&doc);
        symbol->SetSymbolNumber(1);
        symbol->SetLabel(u"Clip");
        auto* timeline = new CPicPage;
        symbol->SetContent(timeline);
        auto* layer = new CPicLayer;
        timeline->AddChild(layer, CPicObj::kLast);
        layer->Create()->SetDuration(1);
        PagesOf(doc).SetFirstSymbol(symbol.get());
        auto* instance = new CPicSymbol(false);
        frame->AddChild(instance, CPicObj::kLast);
        instance->Attach(symbol.get());
        instance->SetBehavior(2);
        instance->Select(true, false);
        return instance;
    }
    // Edits the text field with its whole text selected.
    void EditField()
    {
        view.ActivateText(field);
        field->Select(0, 5, false);
    }

    stagealerts::RecordingAlerts alerts;
    HeldDocument held = MakeHeldDocument();
    CSketchDoc& doc = *held;
    CDocumentPage scene{&doc};
    CPicFrame* frame = nullptr;
    CPicText* field = nullptr;
    std::unique_ptr<CDocumentPage> symbol;
    View view;
};

// Bytes as UTF-16 code units, little-endian (an odd last byte is dropped).
inline std::u16string Units(const uint8_t* data, size_t size)
{
    std::u16string text;
    for (size_t i = 0; i + 1 < size; i += 2)
        text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    return text;
}

} // namespace fuzzstage
