// The motion paths of a view's page shown again after the preference that
// shows every path ("Always Show Motion Paths") changed.
#pragma once

class CSketchView;

// Every motion tween span of the page the view shows that lies on the stage
// is drawn again there, its path shown or hidden as the preference now
// says (the current layer's always shown), and the view's paths are
// invalidated.
void ShowMotionPathsAgain(CSketchView& view);
