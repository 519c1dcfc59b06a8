// The workspace the panel host starts with: "current.txt" of the user's
// workspace folder names it, and its layout file there is read and its
// panels made (PanelManager::LoadInitialPanelSet). The input holds both:
// the bytes before its first zero byte are current.txt, the rest is the
// user's layout file "Fuzz.xml". A fresh panel host (a 1400 by 900 screen)
// serves each input. Nothing may crash or leak, and no name current.txt
// gives may lead outside the workspace folders.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "revozodod/UTF.h"
#include "testing/FuzzScratch.h"
#include "testing/FuzzTarget.h"
#include "ui/pellow/PanelFactory.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/PellowWorkspace.h"
#include "ui/pellow/WorkspacePaths.h"

namespace workspacefilefuzz {

namespace fs = std::filesystem;

// The configuration and the application folder lie in the scratch folder.
const fs::path& Scratch()
{
    static const fs::path& folder = [] () -> const fs::path& {
        const fs::path& made = kesto::fuzz::ScratchFolder("workspace-fuzz");
        std::error_code ec;
        fs::create_directories(made / "app", ec);
        setenv("KESTO_APP_DIR", (made / "app").c_str(), 1);
        return made;
    }();
    return folder;
}

void Write(const fs::path& path, const uint8_t* data, size_t size)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

} // namespace workspacefilefuzz


KESTO_FUZZ_TARGET(kesto_pellowhost_workspace_fuzzer)(const uint8_t* data, size_t size)
{
    namespace fs = std::filesystem;
    using namespace pellowhost;
    (void)workspacefilefuzz::Scratch();
    const fs::path user(revozodod::utility::UTF16to8(GetWorkspacePath(kConfigUser)));
    const uint8_t* end = data + size;
    const uint8_t* zero = std::find(data, end, uint8_t{0});
    workspacefilefuzz::Write(user / "current.txt", data, static_cast<size_t>(zero - data));
    if (zero != end)
        workspacefilefuzz::Write(user / "Fuzz.xml", zero + 1, static_cast<size_t>(end - zero - 1));
    {
        PELLOWSetMainScreenVisibleFrame({0, 0, 1400, 900});
        PellowWorkspace workspace(nullptr);
        if (workspace.InitializePellowContainers({0, 0, 1400, 900})) {
            PanelManager& manager = PanelManager::Instance();
            manager.SetFactory(std::make_unique<PanelFactory>());
            workspace.ShowWorkspace();
            manager.LoadInitialPanelSet(u"Essentials.xml", true);
            const std::u16string current = manager.GetCurrentPanelSet();
            if (current.find_first_of(u"/\\") != std::u16string::npos || current == u"." || current == u"..")
                std::abort();
        }
    }
    std::error_code ec;
    fs::remove(user / "Fuzz.xml", ec);
    return 0;
}
