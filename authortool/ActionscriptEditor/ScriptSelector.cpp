#include "ActionscriptEditor/ScriptSelector.h"

#include "shell/App.h"
#include "shell/KsDocument.h"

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
