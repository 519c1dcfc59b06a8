// Speed of the Actions panel (Qt, offscreen): the script navigator's
// rebuild over a drawing whose scene places N movie clips of ten scripted
// keyframes each (one walk, one row a keyframe, one layout), and the
// panel's switch between two keyframes of 10,000-line scripts (the
// outgoing script saved into its keyframe, the other's buffer shown).
#include <benchmark/benchmark.h>

#include "ActionscriptEditor/bench/BenchApplication.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ActionscriptEditor/ActionscriptFrameTab.h"
#include "ActionscriptEditor/ActionscriptFrameTabController.h"
#include "ActionscriptEditor/ActionscriptNavigator.h"
#include "ActionscriptEditor/ActionscriptNavigatorController.h"
#include "AppFramework/SketchDocPages.h"
#include "ObjectStore/ActionContainer.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/tests/HeldDocument.h"
#include "nubraui/texteditor/QtTextEditor.h"
#include "shell/App.h"
#include "AppResources/ResourceManager.h"
#include "AppFramework/SketchDocModel.h"

namespace {


// Stands in for the docked panel: it sits in no window, so it answers yes by itself to whatever
// asks whether the panel is visible.
class ShownPanel : public kestoauth::ActionscriptFrameTab {
public:
    ShownPanel() : ActionscriptFrameTab(kPanelID, u"Actions") {}
    bool IsPanelVisible() const override { return true; }
};

// Gives the panel a real area of 900 by 400 once FinishCreate has run, then calls the size handler
// directly so that the layout follows.
std::shared_ptr<ShownPanel> MakePanel()
{
    auto panel = std::make_shared<ShownPanel>();
    panel->FinishCreate();
    panel->UI_SetSize(900, 400);
    panel->UI_SizeChanged();
    return panel;
}

// One scene placing `symbols` movie clips, each of one layer of ten
// keyframes that each hold a script.
class ScriptedDrawing {
public:
    // With the default of one line, every script is just the "if (count > 3)" line, which keeps
    // the weight on the number of rows and not on text length.
    explicit ScriptedDrawing(int symbols, int lines = 1) : m_doc(MakeHeldDocument())
    {
        m_scene = NewPage(u"Scene 1");
        PagesOf(*m_doc).SetFirstPage(m_scene);
        CPicLayer* sceneLayer = AddLayer(m_scene, 1);
        const std::u16string script = Script(lines);
        for (int i = 0; i < symbols; ++i) {
            // Labels repeat after 26 clips (clip 26 is "Clip A" again); the symbol number i + 1 is
            // what stays unique.
            CDocumentPage* symbol = NewPage((u"Clip " + std::u16string(1, char16_t(u'A' + i % 26))).c_str());
            symbol->SetSymbolNumber(static_cast<uint32_t>(i + 1));
            symbol->SetSymbolType(CDocumentPage::kMovieClip);
            // Each symbol is linked in at the head, so the list runs backwards: three clips end up
            // as 3, 2, 1. The old head must be read before SetFirstSymbol replaces it.
            symbol->SetNextPage(PagesOf(*m_doc).GetFirstSymbol());
            PagesOf(*m_doc).SetFirstSymbol(symbol);
            CPicLayer* layer = AddLayer(symbol, 10);
            for (CPicObj* key = layer->GetFirstChild(); key; key = key->GetNext())
                static_cast<CPicFrame*>(key)->Actions().SetActionText(CString(script.c_str()), true);
            auto* instance = new CPicSymbol(false);
            sceneLayer->GetFirstChild()->AddChild(instance, CPicObj::kLast);
            instance->Attach(symbol);
        }
        // The scene's single keyframe carries the script as well, which makes symbols * 10 + 1
        // scripted keyframes in all.
        CPicFrame* scene = static_cast<CPicFrame*>(sceneLayer->GetFirstChild());
        scene->Actions().SetActionText(CString(script.c_str()), true);
    }
    ~ScriptedDrawing()
    {
        // The delete context has to be this document's model for as long as contents are being
        // freed, and is cleared right after. The scene goes before the symbols because its
        // instances are attached to them; being in m_pages too, it gets a second FreeContents call
        // in the loop.
        CPicObj::sDeleteContext = ModelOf(m_doc.get());
        m_scene->FreeContents();
        for (auto& page : m_pages)
            page->FreeContents();
        CPicObj::sDeleteContext = nullptr;
        // m_pages owns the pages and the document only points at them, so the pointers are cleared
        // before the members are destroyed.
        PagesOf(*m_doc).SetFirstPage(nullptr);
        PagesOf(*m_doc).SetFirstSymbol(nullptr);
    }
    CSketchDoc* Doc() const { return m_doc.get(); }
    CDocumentPage* Scene() const { return m_scene; }
    static std::u16string Script(int lines)
    {
        std::u16string text;
        for (int i = 0; i < lines; ++i)
            text += i % 2 ? u"    gotoAndPlay(\"frame\" + count); // go on\n" : u"if (count > 3) { stop(); }\n";
        return text;
    }

private:
    // The returned pointer stays good while m_pages grows, since the vector moves only the owning
    // pointers.
    CDocumentPage* NewPage(const char16_t* name)
    {
        m_pages.push_back(std::make_unique<CDocumentPage>(ModelOf(m_doc.get())));
        CDocumentPage* page = m_pages.back().get();
        page->SetLabel(name);
        page->SetContent(new CPicPage);
        return page;
    }
    static CPicLayer* AddLayer(CDocumentPage* page, int keyframes)
    {
        auto* layer = new CPicLayer;
        page->GetContent()->AddChild(layer, CPicObj::kLast);
        layer->SetName(u"actions", false);
        for (int i = 0; i < keyframes; ++i)
            layer->Create()->SetDuration(1);
        return layer;
    }

    // Declared before m_pages so that it is destroyed after the pages, which were constructed with
    // its model.
    HeldDocument m_doc;
    CDocumentPage* m_scene = nullptr;
    std::vector<std::unique_ptr<CDocumentPage>> m_pages;
};

void BM_NavigatorRebuild(benchmark::State& state)
{
    codeeditorbench::MakeApplication();
    // Declared before the panel, so the panel is destroyed first.
    ScriptedDrawing drawing(static_cast<int>(state.range(0)));
    std::shared_ptr<ShownPanel> panel = MakePanel();
    kestoauth::ActionscriptNavigatorController& navigator = *panel->GetNavigatorController();
    navigator.InitializeWithDocument(drawing.Doc());
    for (auto _ : state) {
        navigator.RebuildTreeWithSketchDoc(drawing.Doc());
        benchmark::DoNotOptimize(panel->GetNavigator()->CountRows(false));
    }
    // Eleven rows a clip, ten of them its keyframes, plus three whatever the number of clips: 250
    // clips must give 2753.
    if (panel->GetNavigator()->CountRows(false) != static_cast<size_t>(state.range(0)) * 11 + 3)
        state.SkipWithError("the tree lacks rows");
    // An item is one clip keyframe, so 250 clips count 2500 an iteration; the scene's own keyframe
    // is left out.
    state.SetItemsProcessed(state.iterations() * state.range(0) * 10);
    // Lets the navigator go of the document before the drawing is destroyed.
    navigator.InitializeWithDocument(nullptr);
}
BENCHMARK(BM_NavigatorRebuild)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_SwitchTwoLongScripts(benchmark::State& state)
{
    codeeditorbench::MakeApplication();
    ScriptedDrawing drawing(1, static_cast<int>(state.range(0)));
    std::shared_ptr<ShownPanel> panel = MakePanel();
    kestoauth::ActionscriptFrameTabController& controller = *panel->GetController();
    CPicLayer* layer = drawing.Scene()->GetContent()->GetLayerFromIndex(0);
    CPicFrame* symbolFrame = nullptr;
    // Stops at the first symbol that yields a keyframe; the drawing has one clip, so that is the
    // first turn.
    for (CDocumentPage* symbol = PagesOf(*drawing.Doc()).GetFirstSymbol(); symbol && !symbolFrame;
         symbol = symbol->GetNextPage())
        symbolFrame = static_cast<CPicFrame*>(symbol->GetContent()->GetLayerFromIndex(0)->GetFirstChild());
    CActionContainer* scripts[2] = {&layer->FindFrame(0)->Actions(), &symbolFrame->Actions()};
    int shown = 0;
    for (auto _ : state) {
        // Flips 0 to 1 and back, so each iteration really changes the container; the first one
        // shows the clip's script with none shown before it.
        shown = 1 - shown;
        controller.SetActionContainer(scripts[shown]);
        benchmark::DoNotOptimize(panel->GetEditor()->GetLength());
    }
    // Takes the last script out of the panel while its keyframe still exists.
    controller.SetActionContainer(nullptr);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SwitchTwoLongScripts)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
