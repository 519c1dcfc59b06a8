// What settings taken from the cloud do to the document in front: the
// grid, guide and snap settings, the document's defaults and the
// application preferences read again and applied as their dialogs apply
// them, without the dialogs. The application installs these as the sync
// engine's apply hooks (with its own key mapping loader and quit question).
#pragma once

#include <functional>

#include "SettingsSync/SyncEngine.h"

class CSketchView;

namespace tarvel::dialogs {

// The hooks for the view `activeView` answers when they run (null, or a
// view without a document: the document's parts do nothing); the key
// mapping loader and the quit question are left empty.
SyncPrefs::ApplyHooks MakeSyncedSettingsHooks(std::function<CSketchView*()> activeView);

} // namespace tarvel::dialogs
