// What the web player needs of the application before its QApplication is
// made: the "kesto" URL scheme its pages come from, and shared graphics
// contexts for the pages' views.
#pragma once

namespace nubraui::webplayer {

void PrepareWebPlayerBeforeApplication();

} // namespace nubraui::webplayer
