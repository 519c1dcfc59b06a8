// The stage views of the application's open drawings, as the view's layer
// asks for them: the shell installs the answer as it starts; before that,
// and in a program without the shell, no drawing has a view.
#pragma once

class CSketchDoc;
class CSketchView;

namespace applicationviews {

using ViewOfDrawing = CSketchView* (*)(CSketchDoc* doc);

inline ViewOfDrawing& ViewOfDrawingSlot()
{
    static ViewOfDrawing proc = nullptr;
    return proc;
}

inline void SetViewOfDrawing(ViewOfDrawing proc)
{
    ViewOfDrawingSlot() = proc;
}

// The stage view of the drawing open in the application; null when none.
inline CSketchView* ViewOf(CSketchDoc* doc)
{
    const ViewOfDrawing proc = ViewOfDrawingSlot();
    return doc && proc ? proc(doc) : nullptr;
}

}  // namespace applicationviews
