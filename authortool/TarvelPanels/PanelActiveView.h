// The stage view the selection panels work on: the application's active
// stage view, unless a test has given a source of its own.
#pragma once

#include <functional>

class CSketchView;

namespace kestoauth {

CSketchView* PanelActiveView();
// An empty source goes back to the application's view.
void SetPanelActiveViewSource(std::function<CSketchView*()> source);

}  // namespace kestoauth
