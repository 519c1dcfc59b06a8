// What the Actions panel's tests share: a drawing of scenes and symbols
// whose keyframes hold scripts, a stage view with a timeline selection of
// its own, and the real panel shown (its palette counts as visible) over
// the code editor's test application.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ActionscriptEditor/ActionscriptFrameTab.h"
#include "ActionscriptEditor/ActionscriptFrameTabController.h"
#include "ActionscriptEditor/ActionscriptNavigator.h"
#include "ActionscriptEditor/ActionscriptNavigatorController.h"
#include "ActionscriptEditor/tests/CodeEditorTestSupport.h"
#include "AppFramework/SketchDocPages.h"
#include "SketchView/tests/SketchViewFixture.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/ActionContainer.h"
#include "ObjectStore/PicSymbol.h"
#include "orrin/Timers.h"
#include "AppFramework/SketchDocModel.h"

namespace actionspaneltest {

// The stage document's scene ("Scene 1") and more scenes and symbols.
class ScriptDocument : public stagetest::StageDocument {
public:
    ScriptDocument() { scene.SetLabel(u"Scene 1"); }
    ~ScriptDocument()
    {
        CPicObj::sDeleteContext = ModelOf(&doc);
        // The instances go before the symbols they show.
        scene.FreeContents();
        for (auto& page : m_pages)
            if (!page->IsSymbol())
                page->FreeContents();
        for (auto& page : m_pages)
            page->FreeContents();
        CPicObj::sDeleteContext = nullptr;
        PagesOf(doc).SetFirstSymbol(nullptr);
        scene.SetNextPage(nullptr);
    }

    CDocumentPage* AddScene(const char16_t* name)
    {
        CDocumentPage* page = MakePage(name);
        CDocumentPage* last = &scene;
        while (last->GetNextPage())
            last = last->GetNextPage();
        last->SetNextPage(page);
        page->SetPrevPage(last);
        return page;
    }
    CDocumentPage* AddSymbol(const char16_t* name, int type = CDocumentPage::kMovieClip)
    {
        CDocumentPage* page = MakePage(name);
        page->SetSymbolNumber(++m_symbols);
        page->SetSymbolType(type);
        CSketchDocPages& pages = PagesOf(doc);
        page->SetNextPage(pages.GetFirstSymbol());
        if (pages.GetFirstSymbol())
            pages.GetFirstSymbol()->SetPrevPage(page);
        pages.SetFirstSymbol(page);
        return page;
    }
    // A layer on top of the page's rows with keyframes of the durations.
    static CPicLayer* AddLayerTo(CDocumentPage* page, const std::vector<int>& durations, const char16_t* name)
    {
        auto* layer = new CPicLayer;
        page->GetContent()->AddChild(layer, CPicObj::kLast);
        layer->SetName(name, false);
        for (int d : durations)
            layer->Create()->SetDuration(d);
        return layer;
    }
    static CPicSymbol* Place(CPicFrame* key, CDocumentPage* symbol)
    {
        auto* instance = new CPicSymbol(false);
        key->AddChild(instance, CPicObj::kLast);
        instance->Attach(symbol);
        return instance;
    }
    static void Script(CPicFrame* frame, const char16_t* text) { frame->Actions().SetActionText(CString(text), true); }

private:
    CDocumentPage* MakePage(const char16_t* name)
    {
        m_pages.push_back(std::make_unique<CDocumentPage>(&doc));
        CDocumentPage* page = m_pages.back().get();
        page->SetLabel(name);
        page->SetContent(new CPicPage);
        return page;
    }

    std::vector<std::unique_ptr<CDocumentPage>> m_pages;
    uint32_t m_symbols = 0;
};

// A stage view whose timeline selection is its own.
class TimelineView : public sketchviewtest::TestSketchView {
public:
    CFrameSelectionList* GetFrameSelectionList() override { return &frames; }
    CFrameSelectionList frames;
};

// The real panel in a palette that counts as shown.
class ShownActionsPanel : public kestoauth::ActionscriptFrameTab {
public:
    ShownActionsPanel() : ActionscriptFrameTab(kPanelID, u"Actions") {}
    bool IsPanelVisible() const override { return shown; }
    bool shown = true;
};

// The code editor's application with a panel built, 900 by 400 pixels.
class ActionsPanelTest : public codeeditortest::CodeEditorTest {
protected:
    void SetUp() override
    {
        CodeEditorTest::SetUp();
        orrin::uisupport::ManualTimerBackend::Get().Reset();
        panel = std::make_shared<ShownActionsPanel>();
        panel->FinishCreate();
        panel->UI_SetSize(900, 400);
        panel->UI_SizeChanged();
    }
    void TearDown() override
    {
        panel.reset();
        orrin::uisupport::ManualTimerBackend::Get().Reset();
        CodeEditorTest::TearDown();
    }
    kestoauth::ActionscriptFrameTabController& Controller() { return *panel->GetController(); }
    kestoauth::ActionscriptNavigatorController& Navigator() { return *panel->GetNavigatorController(); }
    kestoauth::UI_TextEditor_Kesto& Editor() { return *panel->GetEditor(); }
    static void Advance(std::uint64_t ms) { orrin::uisupport::ManualTimerBackend::Get().Advance(ms); }

    std::shared_ptr<ShownActionsPanel> panel;
};

} // namespace actionspaneltest
