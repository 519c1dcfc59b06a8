// The engine's environment in the running application.
#include "SketchView/SketchView.h"
#include "FindReplace/FindReplaceManager.h"
#include "Utility/MasterHandlers.h"
#include "shell/App.h"
#include "shell/KsDocument.h"
#include "shell/TextDocument.h"

namespace kestoauth {

namespace {

class ApplicationEnvironment : public FindReplaceEnvironment
{
public:
    void GetOpenDocuments(std::vector<kestopro::BaseDocument*>& out) override
    {
        out.clear();
        if (kestopro::App* app = kestopro::App::GetApp())
            app->GetAllOpenDocuments(out);
    }
    kestopro::BaseDocument* GetActiveDocument() override
    {
        kestopro::App* app = kestopro::App::GetApp();
        return app ? app->GetActiveDocument() : nullptr;
    }
    CSketchDoc* GetDrawing(kestopro::BaseDocument* document) override
    {
        auto* drawing = dynamic_cast<kestopro::KsDocument*>(document);
        return drawing ? drawing->GetSketchDoc() : nullptr;
    }
    CSketchView* GetActiveStageView() override
    {
        kestopro::App* app = kestopro::App::GetApp();
        return app ? app->GetActiveSketchView() : nullptr;
    }
    bool GetScriptText(kestopro::BaseDocument* document, CString& text) override
    {
        auto* script = dynamic_cast<kestopro::TextDocument*>(document);
        if (!script)
            return false;
        // An open editor writes its text into the document first.
        script->GetRefreshBufferBroadcaster().BroadcastMessage(kestopro::RefreshBufferMessage{script});
        text = CString::FromUtf8(script->GetBuffer());
        return true;
    }
    bool ReplaceScriptText(kestopro::BaseDocument*, int, int, const CString&) override
    {
        // The edit belongs to the document's editor, which the panel
        // reaches; without it nothing is changed behind the editor's back.
        return false;
    }
    void BringToFront(kestopro::BaseDocument* document) override
    {
        if (document)
            document->BringDocumentToFocus();
    }
    void ShowMessage(const CString& text) override
    {
        SketchUtilities::DisplayMessageBox(text.GetString(), 0, false);
    }
};

}  // namespace

void FindReplaceEnvironment::FocusTab(kestopro::BaseDocument* document)
{
    kestopro::App* app = kestopro::App::GetApp();
    if (app && document && app->GetActiveDocument() == document)
        app->RequestDocumentTabTakeFocus(false);
}

std::unique_ptr<FindReplaceEnvironment> FindReplaceManager::MakeApplicationEnvironment()
{
    return std::make_unique<ApplicationEnvironment>();
}

}  // namespace kestoauth
