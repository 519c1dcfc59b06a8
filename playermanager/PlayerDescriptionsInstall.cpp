// The reader of player library description files, which stands above the
// player manager, installed into it (TestMovie/PlayerManager.h). This file
// is linked into every program that links the manager (cmake/Kesto.cmake),
// so its installation runs before main; the manager reads its files on
// first use.
#include "TestMovie/PlayerManager.h"
#include "playermanager/PlayerLibraryParser.h"

namespace {

[[maybe_unused]] const bool s_installed = (PlayerManager::SetDescriptionReader(&ReadPlayerDescriptionFile), true);

} // namespace
