// The engine's environment: the running application's, from the factory
// the shell installs (shell/ViewServices.cpp), else one without documents.
#include "FindReplace/FindReplaceManager.h"
#include "Utility/MasterHandlers.h"

namespace kestoauth {

namespace {

// No application: nothing is open and nothing is active; a message still
// shows.
class NoApplicationEnvironment : public FindReplaceEnvironment
{
public:
    void GetOpenDocuments(std::vector<kestopro::BaseDocument*>& out) override { out.clear(); }
    kestopro::BaseDocument* GetActiveDocument() override { return nullptr; }
    CSketchDoc* GetDrawing(kestopro::BaseDocument*) override { return nullptr; }
    CSketchView* GetActiveStageView() override { return nullptr; }
    bool GetScriptText(kestopro::BaseDocument*, CString&) override { return false; }
    bool ReplaceScriptText(kestopro::BaseDocument*, int, int, const CString&) override { return false; }
    void BringToFront(kestopro::BaseDocument*) override {}
    void ShowMessage(const CString& text) override
    {
        SketchUtilities::DisplayMessageBox(text.GetString(), 0, false);
    }
};

FindReplaceManager::EnvironmentFactory& InstalledFactory()
{
    static FindReplaceManager::EnvironmentFactory factory = nullptr;
    return factory;
}

}  // namespace

void FindReplaceManager::SetApplicationEnvironmentFactory(EnvironmentFactory factory)
{
    InstalledFactory() = factory;
}

std::unique_ptr<FindReplaceEnvironment> FindReplaceManager::MakeApplicationEnvironment()
{
    const EnvironmentFactory factory = InstalledFactory();
    if (factory)
        if (std::unique_ptr<FindReplaceEnvironment> environment = factory())
            return environment;
    return std::make_unique<NoApplicationEnvironment>();
}

}  // namespace kestoauth
