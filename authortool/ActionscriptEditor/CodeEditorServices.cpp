#include "ActionscriptEditor/CodeEditorServices.h"

#include "ActionscriptEditor/TextEditorProfileList.h"
#include "ActionscriptEditor/CodeHintManager.h"
#include "CodeView/CodeModel/CodeModelManager.h"
#include "shell/App.h"

namespace kestoauth {

void RegisterCodeEditorServices(kestopro::App& app)
{
    // The code model's service lives in the Java virtual machine the
    // ActionScript 3 compiler shares; it is made when the code-model
    // manager is first asked for (the first script editor).
    CodeModelManager::SetServiceFactory(&CodeModelManager::CreateJavaService);
    app.GetInitApplicationHooks().Register("CodeEditorPresets",
                                           [] { TextEditorProfileList::GetInstance().ReadProfiles(); });
    app.GetTerminationHooks().Register("CodeHints", [] { CodeHintManager::Terminate(); });
    app.GetTerminationHooks().Register("CodeModel", [] { CodeModelManager::Terminate(); });
}

} // namespace kestoauth
