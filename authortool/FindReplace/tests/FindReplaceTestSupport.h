// What the engine's tests share: a document of the application with nothing
// of its own, and an environment that stands for the application (its
// documents, the active one, a stage view per drawing, script texts, and
// the messages shown).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FindReplace/FindReplaceManager.h"
#include "FindReplace/FindReplaceModels.h"
#include "mivrel/String.h"
#include "AppDocuments/Documents.h"

namespace findreplacetest {

using kestopro::BaseDocument;

// A drawing (or, not a drawing, an ActionScript file) by its title.
class NamedDocument : public BaseDocument
{
public:
    explicit NamedDocument(const char16_t* title, bool drawing)
        : BaseDocument(std::nullopt, title), m_drawing(drawing)
    {
    }
    bool IsKsDocument() const override { return m_drawing; }
    bool IsASDocument() const override { return !m_drawing; }

private:
    bool m_drawing;
};

// The application as the engine sees it: documents, the active one, a
// stage view per drawing, script texts and the messages shown.
class TestEnvironment : public kestoauth::FindReplaceEnvironment
{
public:
    void GetOpenDocuments(std::vector<BaseDocument*>& out) override { out = documents; }
    BaseDocument* GetActiveDocument() override { return active; }
    CSketchDoc* GetDrawing(BaseDocument* document) override
    {
        const auto it = drawings.find(document);
        return it == drawings.end() ? nullptr : it->second;
    }
    CSketchView* GetActiveStageView() override
    {
        const auto it = views.find(active);
        return it == views.end() ? nullptr : it->second;
    }
    bool GetScriptText(BaseDocument* document, CString& text) override
    {
        const auto it = scripts.find(document);
        if (it == scripts.end())
            return false;
        text = it->second;
        return true;
    }
    bool ReplaceScriptText(BaseDocument* document, int start, int end, const CString& text) override
    {
        CString& script = scripts[document];
        script = script.Left(start) + text + script.Mid(end);
        return true;
    }
    void BringToFront(BaseDocument* document) override
    {
        active = document;
        fronted.push_back(document);
    }
    void FocusTab(BaseDocument* document) override { focused.push_back(document); }
    void ShowMessage(const CString& text) override { messages.push_back(text.ToUtf8()); }
    // The ranges selected in editors: a document's or a frame's, with the
    // live stage's refresh holds at the time.
    struct Selected {
        const void* owner;
        int start, end, holds;
        bool operator==(const Selected&) const = default;
    };
    bool SelectScriptText(BaseDocument* document, int start, int end) override
    {
        selections.push_back({document, start, end, holds ? *holds : 0});
        return true;
    }
    bool SelectFrameScriptText(CPicFrame* frame, int start, int end, bool) override
    {
        selections.push_back({frame, start, end, holds ? *holds : 0});
        return true;
    }
    std::vector<Selected> selections;
    const int* holds = nullptr;

    std::vector<BaseDocument*> documents;
    BaseDocument* active = nullptr;
    std::map<BaseDocument*, CSketchDoc*> drawings;
    std::map<BaseDocument*, CSketchView*> views;
    std::map<BaseDocument*, CString> scripts;
    std::vector<BaseDocument*> fronted;
    // The documents whose tab took the focus, in turn.
    std::vector<BaseDocument*> focused;
    std::vector<std::string> messages;
};

// A code Replace All of `find` by `replace` as the panel runs it, over the
// environment's documents (null: the running application's); the status
// text it ends with.
inline std::string ReplaceAllCode(std::unique_ptr<kestoauth::FindReplaceEnvironment> environment, const char16_t* find,
                                  const char16_t* replace)
{
    using kestoauth::FindReplaceManager;
    using kestoauth::FindReplaceSectionContainer;
    FindReplaceSectionContainer sections;
    FindReplaceManager engine(nullptr, std::move(environment));
    engine.ConstructSectionContainer(&sections);
    engine.Initialize();
    engine.SetSearchType(FindReplaceManager::kSearchCode);
    sections.codeHeader.SetFindString(CString(find));
    sections.codeHeader.SetReplaceString(CString(replace));
    engine.DoReplaceAll();
    return sections.GetExtraInfo(FindReplaceSectionContainer::kResults).ToUtf8();
}

}  // namespace findreplacetest
