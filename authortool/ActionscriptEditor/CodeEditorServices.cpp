#include "ActionscriptEditor/CodeEditorServices.h"

#include "ActionscriptEditor/TextEditorProfileList.h"
#include "ActionscriptEditor/CodeHintManager.h"
#include "CodeView/CodeModel/CodeModelManager.h"
#include "Application/Application.h"
#include "Application/HookTable.h"

namespace kestoauth {

void RegisterCodeEditorServices(kestopro::Application& app)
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
