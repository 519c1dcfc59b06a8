#include "ObjectStore/tests/SymbolFixture.h"

#include <algorithm>

#include "AppFramework/SketchDoc.h"

namespace symboltest {

SymbolDocument::SymbolDocument() : m_heldDoc(std::make_unique<CSketchDoc>()), doc(*m_heldDoc)
{
    doc.SetFirstPage(&scene);
    doc.SetKeepPagesLoaded(true);
    content = new CPicPage;
    scene.SetContent(content);
    auto* layer = new CPicLayer;
    content->AddChild(layer, CPicObj::kLast);
    key = layer->Create();
    key->SetDuration(20);
}

SymbolDocument::~SymbolDocument()
{
    while (CUndoTransaction::theUndo && scene.GetTransactionDepth() > 0)
        scene.EndTransaction();
    doc.FreeTransactions(0);
    CPicObj::sDeleteContext = &doc;
    scene.FreeContents();
    for (auto& s : symbols)
        s->FreeContents();
    CPicObj::sDeleteContext = nullptr;
    for (auto& s : symbols)
        s->Orphan();
}

CDocumentPage* SymbolDocument::AddSymbol(uint32_t id, const std::vector<int>& durations, const std::vector<int>& empty)
{
    auto page = std::make_unique<CDocumentPage>(&doc);
    page->SetSymbolNumber(id);
    page->SetLabel((u"Symbol " + std::u16string(1, static_cast<char16_t>(u'0' + id % 10))).c_str());
    auto* timeline = new CPicPage;
    page->SetContent(timeline);
    auto* layer = new CPicLayer;
    timeline->AddChild(layer, CPicObj::kLast);
    for (size_t i = 0; i < durations.size(); ++i) {
        CPicFrame* frame = layer->Create();
        frame->SetDuration(durations[i]);
        if (std::find(empty.begin(), empty.end(), static_cast<int>(i)) == empty.end()) {
            const SCOORD x = static_cast<SCOORD>(1000 * i);
            // Built by appends: GCC 12 at -O3 misreads the inlined insert
            // of `"f" + text` as a huge copy.
            std::string boxName = "f";
            boxName += std::to_string(i);
            frame->AddChild(new Box(std::move(boxName), SRECT{x, x + 100, 0, 50}), CPicObj::kLast);
        }
    }
    CDocumentPage* raw = page.get();
    raw->SetNextPage(doc.GetFirstSymbol());
    if (doc.GetFirstSymbol())
        doc.GetFirstSymbol()->SetPrevPage(raw);
    doc.SetFirstSymbol(raw);
    symbols.push_back(std::move(page));
    return raw;
}

} // namespace symboltest
