#include "ActionscriptEditor/ScriptSelector.h"

#include "ActionscriptEditor/TextEditorContainer.h"
#include "shell/App.h"
#include "shell/KsDocument.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/PellowPanel.h"

bool CScriptSelector::ShowDoc(CSketchDoc* doc)
{
    if (!doc)
        return false;
    kestopro::App* app = kestopro::App::GetApp();
    if (app && app->GetActiveSketchDoc() != doc && app->GetSketchViewForSketchDoc(doc))
        if (kestopro::KsDocument* document = app->GetKsDocumentForSketchDoc(doc))
            app->SetActiveWindow(document);
    return true;
}

kestoauth::TextEditorContainer* CScriptSelector::GetActiveTextContainer()
{
    kestopro::App* app = kestopro::App::GetApp();
    if (!app || !app->GetActiveDocumentPanel())
        return nullptr;
    kestopro::BaseDocument* document = app->GetActiveDocument();
    if (!document)
        return nullptr;
    kestopro::DocumentView* view = &document->GetView();
    if (view->IsTextDocumentView())
        return dynamic_cast<kestoauth::TextEditorContainer*>(view);
    if (!view->IsKsDocumentView())
        return nullptr;
    pellowhost::PanelManager* panels = pellowhost::PanelManager::PeekInstance();
    if (!panels)
        return nullptr;
    const pellowhost::PanelRef actions = panels->FindFirstTabOfType(pellowhost::kActionsPanel);
    if (!actions || !panels->IsPanelShown(actions))
        return nullptr;
    return dynamic_cast<kestoauth::TextEditorContainer*>(actions.get());
}
