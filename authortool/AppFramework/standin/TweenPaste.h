// Stand-in for what a paste asks of a motion tween span: whether it has a
// target, taking a pasted object as its target, and taking a pasted shape
// as its motion path. The motion tween subsystem installs its own; until it
// does, a span takes a tweenable object as its target and no shape as its
// path. Tests install a double.
#pragma once

class CPicFrame;
class CPicObj;
class CPicShape;

namespace tweenpaste {

class Spans
{
public:
    virtual ~Spans() = default;
    virtual bool HasTarget(CPicFrame* span);
    // True when the span took the object as its target.
    virtual bool AcceptTarget(CPicFrame* span, CPicObj* object);
    // True when the span took the shape as its path; `cancelled` when the
    // user gave it up.
    virtual bool UpdateWithNewPath(CPicFrame* span, CPicShape* shape, bool inPlace, bool& cancelled);
};

Spans& GetSpans();
// Installs `spans` (null: the default); answers the previous one.
Spans* SetSpans(Spans* spans);

} // namespace tweenpaste
