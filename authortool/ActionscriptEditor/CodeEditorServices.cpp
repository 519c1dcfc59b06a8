#include "ActionscriptEditor/CodeEditorServices.h"

#include "ActionscriptEditor/TextEditorProfileList.h"
#include "ActionscriptEditor/CodeHintManager.h"
#include "CodeView/CodeModel/CodeModelManager.h"
#include "shell/App.h"

namespace kestoauth {

void RegisterCodeEditorServices(kestopro::App& app)
{
    app.GetInitApplicationHooks().Register("CodeEditorPresets",
                                           [] { TextEditorProfileList::GetInstance().ReadProfiles(); });
    // The code model's service lives in the process's Java virtual machine.
    app.GetInitApplicationHooks().Register(
        "CodeModelService", [] { CodeModelManager::SetServiceFactory(&CodeModelManager::CreateJavaService); });
    app.GetTerminationHooks().Register("CodeHints", [] { CodeHintManager::Terminate(); });
    app.GetTerminationHooks().Register("CodeModel", [] { CodeModelManager::Terminate(); });
}

} // namespace kestoauth
