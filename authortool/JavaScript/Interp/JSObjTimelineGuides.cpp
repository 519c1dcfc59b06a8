// The Timeline's ruler guides, read and replaced as a small XML text,
// playback in the document's stage view, and the bounds of what a frame
// shows.
#include <js/PropertyAndElement.h>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "JavaScript/Interp/JSInterp.h"
#include "JavaScript/Interp/JSObjTimelineGuides.h"
#include "JavaScript/Utility/JSArgs.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/GuideLine.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"

namespace JSObjTimeline {

namespace {

// Implements the timeline's guide, playback and bounds methods as native functions that read their
// arguments from the ScriptCall and leave their answer in its return value. The guide and bounds
// methods go from script object to page and hold that page through a TimelinePageUse while they
// touch its content. Playback goes from script object to document to view instead, and a missing
// view makes it a quiet no-op. Guides cross the script boundary as one XML text in both
// directions.
CSketchView* PlaybackView(ScriptCall& call)
{
    CSketchDoc* doc = JSUtility::JSObjectToSketchDoc(call.cx, call.obj);
    return doc ? JSUtility::GetSketchView(doc) : nullptr;
}

// What the layer shows at the frame, cut to its mask's shape at that frame.
SRECT LayerBoundsAt(CPicLayer* layer, int frame)
{
    SRECT bounds;
    RectSetEmpty(&bounds);
    layer->GetFrame(&bounds, frame);
    if (RectIsEmpty(&bounds))
        return bounds;
    // An empty mask at this frame leaves the layer uncut, while a mask with a shape that misses
    // the layer empties the result. With bounds spanning x 0 to 100 and a mask spanning 50 to 200,
    // x 50 to 100 remains.
    if (CPicLayer* mask = layer->ClippedBy()) {
        SRECT masked;
        RectSetEmpty(&masked);
        mask->GetFrame(&masked, frame);
        if (!RectIsEmpty(&masked)) {
            SRECT cut;
            if (!RectIntersect(&bounds, &masked, &cut))
                RectSetEmpty(&cut);
            bounds = cut;
        }
    }
    return bounds;
}

}  // namespace

// The reference taken here is given back by the destructor, so the two must stay paired; copying
// is deleted because a copy would release a reference it never took. A null page is accepted and
// makes Content() null.
TimelinePageUse::TimelinePageUse(CDocumentPage* page) : m_page(page)
{
    if (m_page)
        m_page->AddRef();
}

TimelinePageUse::~TimelinePageUse()
{
    if (m_page)
        m_page->Release();
}

CPicPage* TimelinePageUse::Content() const
{
    return m_page ? m_page->GetContent() : nullptr;
}

void PendingAsNotice(JSContext* cx)
{
    JS::RootedValue exception(cx);
    if (!JS_GetPendingException(cx, &exception))
        return;
    // The exception is cleared before its message is read, so that the property read and the text
    // conversion start with none pending. Either can raise one of its own, which is dropped in
    // turn.
    JS_ClearPendingException(cx);
    // Starts as the thrown value itself, so a script that throws a plain string has that string
    // reported.
    JS::RootedValue message(cx, exception);
    if (exception.isObject()) {
        JS::RootedObject obj(cx, &exception.toObject());
        if (!JS_GetProperty(cx, obj, "message", &message))
            JS_ClearPendingException(cx);
    }
    CString text;
    if (!JSUtility::JSValToCString(cx, message, text))
        JS_ClearPendingException(cx);
    jsbinding::ReportAndGoOn(cx, text);
}

bool GetGuidelines(ScriptCall& call)
{
    CString text;
    TimelinePageUse use(JSInterp::JSObjectToDocumentPage(call.obj));
    if (CPicPage* content = use.Content())
        content->GetGuides().GetXML(text);
    JSString* str = JSUtility::NewString(call.cx, text);
    if (!str)
        return false;
    call.args.rval().setString(str);
    return true;
}

bool SetGuidelines(ScriptCall& call)
{
    CString xml;
    if (!JSUtility::ReadArgs(call.cx, call.args, u"setGuidelines", u"%S", xml)) {
        // The reader's own message first, then which argument it was.
        PendingAsNotice(call.cx);
        JSUtility::ReportInvalidArgument(call.cx, u"setGuidelines", 1);
        return false;
    }
    // Set before the early return, so a page without content answers false as a value and the
    // script goes on; only an unreadable argument stops it.
    call.args.rval().setBoolean(false);
    TimelinePageUse use(JSInterp::JSObjectToDocumentPage(call.obj));
    CPicPage* content = use.Content();
    if (!content)
        return true;
    const bool read = content->GetGuides().SetXML(xml);
    // The view is looked up and repainted only when the XML was accepted.
    if (CSketchView* view = read ? PlaybackView(call) : nullptr)
        view->InvalidateDocRect(nullptr, false, false);
    call.args.rval().setBoolean(read);
    return true;
}

bool StartPlayback(ScriptCall& call)
{
    CSketchView* view = PlaybackView(call);
    if (view && !view->Playing())
        view->Play(true);
    return true;
}

bool StopPlayback(ScriptCall& call)
{
    CSketchView* view = PlaybackView(call);
    if (view && view->Playing())
        view->Stop();
    return true;
}

bool GetBounds(ScriptCall& call)
{
    CSketchDoc* doc = JSUtility::JSObjectToSketchDoc(call.cx, call.obj);
    int frameNumber = 1;
    // The publish profile supplies only the default: a second argument from the script overrides
    // it. Without a document hidden layers count.
    bool includeHidden = !doc || doc->GetPublishProfileInt(u"Vector", u"Invisible Layer", 1) != 0;
    if (!JSUtility::ReadArgs(call.cx, call.args, u"getBounds", u"%*d%*B", JSUtility::opt(frameNumber),
                             JSUtility::opt(includeHidden)))
        return false;
    TimelinePageUse use(JSInterp::JSObjectToDocumentPage(call.obj));
    CPicPage* content = use.Content();
    if (!content)
        return false;
    // Scripts number frames from 1 and layers from 0, so argument 1 reads frame 0.
    const int frame = frameNumber - 1;
    SRECT all;
    RectSetEmpty(&all);
    for (CPicObj* row = content->GetFirstChild(); row; row = row->GetNext()) {
        if (!row->IsPicLayer())
            continue;
        auto* layer = static_cast<CPicLayer*>(row);
        // Mask layers add no area of their own; they count only through the cut in LayerBoundsAt.
        if (layer->IsFolder() || layer->IsClipper() || layer->IsMotionGuide() || (!includeHidden && layer->IsHidden()))
            continue;
        const SRECT bounds = LayerBoundsAt(layer, frame);
        if (RectIsEmpty(&bounds))
            continue;
        SRECT grown;
        RectUnion(&all, &bounds, &grown);
        all = grown;
    }
    // With nothing to show the answer is the number 0 and not a rectangle object, so a script has
    // to tell the two apart.
    if (RectIsEmpty(&all)) {
        call.args.rval().setInt32(0);
        return true;
    }
    JS::RootedObject out(call.cx);
    if (!JSUtility::SRECTToJSObj(call.cx, all, &out))
        return false;
    call.args.rval().setObject(*out);
    return true;
}

}  // namespace JSObjTimeline
