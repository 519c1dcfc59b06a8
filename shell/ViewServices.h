// What the stage view's layer asks of the shell, installed as the
// application starts (App's constructor): the panel host's focus the
// selection manager follows, and Find and Replace's environment. The stage
// views themselves come through AppDocuments/ApplicationViewSource.h.
#pragma once

#include <memory>

namespace kestoauth {
class FindReplaceEnvironment;
}

namespace kestopro {

void InstallViewServices();

// Find and Replace's environment in the running application: its open
// documents, the active one and its stage view, the texts of the script
// documents.
std::unique_ptr<kestoauth::FindReplaceEnvironment> MakeFindReplaceEnvironment();

} // namespace kestopro
