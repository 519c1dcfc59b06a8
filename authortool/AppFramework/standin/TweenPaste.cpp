/*
 * Answers a paste's questions about a tween span through one replaceable process-wide object, with
 * a built-in default while none is installed. The default takes a span's first child as its
 * target.
 */
#include "AppFramework/standin/TweenPaste.h"

#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicObj.h"

namespace tweenpaste {

namespace {

Spans* g_spans = nullptr;

bool SpanHoldsObject(CPicFrame* span)
{
    return span && span->GetFirstChild() != nullptr;
}

} // namespace

bool Spans::HasTarget(CPicFrame* span)
{
    return SpanHoldsObject(span);
}

bool Spans::AcceptTarget(CPicFrame* span, CPicObj* object)
{
    if (!span || !object)
        return false;
    // The loop relies on Clear unlinking the child, since it reads the first child again until
    // none is left.
    while (CPicObj* old = span->GetFirstChild())
        old->Clear();
    span->AddChild(object, CPicObj::kLast);
    return true;
}

bool Spans::UpdateWithNewPath(CPicFrame*, CPicShape*, bool, bool& cancelled)
{
    cancelled = false;
    return false;
}

Spans& GetSpans()
{
    static Spans defaults;
    return g_spans ? *g_spans : defaults;
}

Spans* SetSpans(Spans* spans)
{
    Spans* previous = g_spans;
    g_spans = spans;
    return previous;
}

} // namespace tweenpaste
