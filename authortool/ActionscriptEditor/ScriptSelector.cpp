#include "ActionscriptEditor/ScriptSelector.h"

#include "ActionscriptEditor/TextEditorContainer.h"
#include "Application/Application.h"
#include "AppDocuments/KsDocument.h"
#include "AppDocuments/SketchViewPanelHost.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/PellowPanel.h"

bool CScriptSelector::ShowDoc(CSketchDoc* doc)
{
    if (!doc)
        return false;
    kestopro::Application* app = kestopro::Application::Get();
    if (app && app->GetActiveSketchDoc() != doc && app->GetSketchViewForSketchDoc(doc))
        if (kestopro::KsDocument* document = app->GetKsDocumentForSketchDoc(doc))
            app->SetActiveWindow(document);
    return true;
}

kestoauth::TextEditorContainer* CScriptSelector::GetActiveTextContainer()
{
    // The active document tab's document: the application's active document
    // (the document tabs are no panels of the workspace yet).
    kestopro::Application* app = kestopro::Application::Get();
    kestopro::BaseDocument* document = app ? app->GetActiveDocument() : nullptr;
    if (!document)
        return nullptr;
    kestopro::DocumentView* view = &document->GetView();
    if (view->IsTextDocumentView()) {
        // A script or text file's editor is the view of its document tab.
        kestopro::SketchViewPanelHost* tabs = app->GetSketchViewPanelHost();
        kestopro::DocumentView* shown = tabs ? tabs->ViewOf(document) : nullptr;
        return dynamic_cast<kestoauth::TextEditorContainer*>(shown ? shown : view);
    }
    if (!view->IsKsDocumentView())
        return nullptr;
    pellowhost::PanelManager* panels = pellowhost::PanelManager::PeekInstance();
    if (!panels)
        return nullptr;
    const pellowhost::PanelRef actions = panels->FindFirstTabOfType(pellowhost::kActionsPanel);
    // Shown: open and visible in its palette, wherever that palette stands.
    if (!actions || actions->IsPanelClosed() || !actions->IsPanelVisible())
        return nullptr;
    return dynamic_cast<kestoauth::TextEditorContainer*>(actions.get());
}
