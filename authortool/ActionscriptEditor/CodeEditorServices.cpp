#include "ActionscriptEditor/CodeEditorServices.h"

#include "ActionscriptEditor/TextEditorProfileList.h"
#include "ActionscriptEditor/CodeHintManager.h"
#include "CodeView/CodeModel/CodeModelManager.h"
#include "shell/App.h"

namespace kestoauth {

void RegisterCodeEditorServices(kestopro::App& app)
{
    // The code model's Java service is made only once its Java class ships
    // with the program (CodeModelManager::SetServiceFactory with
    // CreateJavaService): until then no virtual machine starts for it.
    app.GetInitApplicationHooks().Register("CodeEditorPresets",
                                           [] { TextEditorProfileList::GetInstance().ReadProfiles(); });
    app.GetTerminationHooks().Register("CodeHints", [] { CodeHintManager::Terminate(); });
    app.GetTerminationHooks().Register("CodeModel", [] { CodeModelManager::Terminate(); });
}

} // namespace kestoauth
