// Script events: the functions scripts register for the 18 named events of
// the authoring environment, called when an event fires.
#include <memory>
#include <vector>

#include <js/CallAndConstruct.h>
#include <js/GlobalObject.h>
#include <js/TracingAPI.h>

#include "JavaScript/Interp/JSEngine_p.h"
#include "JavaScript/Interp/JSInterp.h"

namespace jsinterp {

namespace {

// The position of a name is its event type, so the names must stand in the order of JSInterp's
// event constants. A type added without a name would leave a null pointer at the end, which
// GetEventTypeForString would compare with.
constexpr const char16_t* kEventNames[JSInterp::kEventTypeCount] = {
    u"documentNew",    u"documentOpened",   u"documentClosed",  u"documentSaved",          u"mouseMove",
    u"documentChanged", u"timelineChanged", u"layerChanged",    u"frameChanged",           u"libraryChanged",
    u"selectionChanged", u"documentContentChanged", u"prePublish", u"postPublish",       u"documentUndo",
    u"documentRedo",   u"themeChanged",     u"dpiChanged",
};

// Held through a unique_ptr so that its address stays the same when a list grows, even while this
// listener is being called. The function has to be traced, which TraceEventListeners does.
struct Listener {
    JS::Heap<JS::Value> function;
    bool removed = false;
    unsigned id = 0;
};

struct Listeners {
    std::vector<std::unique_ptr<Listener>> lists[JSInterp::kEventTypeCount];
    bool dispatching = false;
    std::vector<std::pair<int, unsigned>> pendingRemovals;
    unsigned nextId = 0;
    int running = 0;
};

Listeners& TheListeners()
{
    // Not deleted at exit, so no JS::Heap destructor runs then, whatever state the engine is in.
    static Listeners* listeners = new Listeners;
    return *listeners;
}

bool ValidType(int type)
{
    // The cast turns a negative type into a large number, so one comparison covers both ends.
    return static_cast<unsigned>(type) < static_cast<unsigned>(JSInterp::kEventTypeCount);
}

bool RemoveNow(int type, unsigned id)
{
    auto& list = TheListeners().lists[type];
    for (auto it = list.begin(); it != list.end(); ++it) {
        if ((*it)->id == id) {
            list.erase(it);
            return true;
        }
    }
    return false;
}

void CallListener(Listener& listener, const CString* argument)
{
    JSContext* cx = JSInterp::GetJSContext();
    if (!cx)
        return;
    JS::RootedValue function(cx, listener.function.get());
    if (!function.isObject() || !JS_ObjectIsFunction(&function.toObject()))
        return;
    JSAutoRealm realm(cx, &function.toObject());
    JS::RootedValueVector args(cx);
    if (argument) {
        JSString* str = NewString(cx, *argument);
        if (!str || !args.append(JS::StringValue(str)))
            return;
    }
    JS::RootedValue self(cx, JS::ObjectOrNullValue(JS::CurrentGlobalOrNull(cx)));
    JS::RootedValue ignored(cx);
    // A listener is watched for running away like a run, on a clock of its
    // own; its value and its failure are not looked at.
    const uint32_t outerStart = Run().tickStart;
    JSInterp::RestartRunawayClock();
    // The run is marked active by the outermost listener alone, and just when no script run
    // encloses it. If one listener fires another, running goes 1, 2, 1, 0; the mark is set at the
    // first step and cleared at the last.
    if (TheListeners().running++ == 0 && Run().depth == 0)
        SetRunActive(true);
    if (!JS::Call(cx, self, function, args, &ignored))
        TakePendingException(cx);
    if (--TheListeners().running == 0 && Run().depth == 0)
        SetRunActive(false);
    // The enclosing run gets its old start time back, so firing events does not give a script a
    // fresh time allowance.
    if (Run().depth > 0)
        Run().tickStart = outerStart;
}

}  // namespace

void TraceEventListeners(JSTracer* trc)
{
    for (auto& list : TheListeners().lists)
        for (auto& listener : list)
            JS::TraceEdge(trc, &listener->function, "script event listener");
}

void DropEventListeners()
{
    // nextId is not reset, so that an id given out before does not match a listener added later.
    Listeners& listeners = TheListeners();
    for (auto& list : listeners.lists)
        list.clear();
    listeners.pendingRemovals.clear();
}

bool ListenerRunning()
{
    return TheListeners().running > 0;
}

}  // namespace jsinterp

using namespace jsinterp;

bool JSInterp::GetEventTypeForString(const std::u16string& name, int& type)
{
    for (int i = 0; i < kEventTypeCount; ++i) {
        if (name == kEventNames[i]) {
            type = i;
            return true;
        }
    }
    return false;
}

unsigned JSInterp::AddJSEventListener(int type, const JS::Value& function)
{
    if (!ValidType(type) || !GetJSContext())
        return 0;
    auto listener = std::make_unique<Listener>();
    listener->function = function;
    // Ids start at 1 and are shared by all types; 0 is what a failed call returns.
    listener->id = ++TheListeners().nextId;
    const unsigned id = listener->id;
    TheListeners().lists[type].push_back(std::move(listener));
    return id;
}

bool JSInterp::RemoveJSEventListener(int type, unsigned id)
{
    if (!ValidType(type))
        return false;
    Listeners& listeners = TheListeners();
    for (auto& listener : listeners.lists[type]) {
        if (listener->id != id || listener->removed)
            continue;
        // While a dispatch runs, on whichever list, the entry is just marked: erasing it would
        // shift the entries under the loop in RunJSEventListener and could destroy the listener
        // being called.
        if (listeners.dispatching) {
            listener->removed = true;
            listeners.pendingRemovals.emplace_back(type, id);
            return true;
        }
        return RemoveNow(type, id);
    }
    return false;
}

int JSInterp::CountJSEventListeners(int type)
{
    if (!ValidType(type))
        return 0;
    int count = 0;
    for (auto& listener : TheListeners().lists[type])
        count += listener->removed ? 0 : 1;
    return count;
}

int JSInterp::RunJSEventListener(int type, const CString* argument)
{
    if (!ValidType(type))
        return 0;
    Listeners& listeners = TheListeners();
    auto& list = listeners.lists[type];
    if (!list.empty()) {
        const bool outer = !listeners.dispatching;
        listeners.dispatching = true;
        // The count is fixed beforehand, so a listener added by a listener waits for the next
        // event: with 2 at the start, a third is not called. The size is tested again because
        // DropEventListeners may empty the list meanwhile.
        const size_t count = list.size();
        for (size_t i = 0; i < count && i < list.size(); ++i) {
            Listener* listener = list[i].get();
            if (!listener->removed)
                CallListener(*listener, argument);
        }
        // A nested call leaves the flag set and the pending removals alone; the outermost call
        // erases them, when no loop is over a list any more.
        listeners.dispatching = !outer;
        if (outer) {
            std::vector<std::pair<int, unsigned>> pending;
            pending.swap(listeners.pendingRemovals);
            for (const auto& [t, id] : pending)
                RemoveNow(t, id);
        }
    }
    // These four follow even if nobody listens to documentChanged itself.
    if (type == kDocumentChanged) {
        for (int next : {kTimelineChanged, kLayerChanged, kFrameChanged, kSelectionChanged})
            RunJSEventListener(next);
    }
    return 0;
}

void JSInterp::DocumentActivated(CSketchDoc* doc)
{
    if (!doc || doc == m_activeDoc) {
        if (doc)
            m_activeDoc = doc;
        return;
    }
    // Set before the event, so listeners see the new document and activating it again is silent.
    m_activeDoc = doc;
    RunJSEventListener(kDocumentChanged);
}

void JSScriptEventHandler::FireViewEvent(CSketchView* view, const char16_t* event)
{
    int type = 0;
    if (!event || !JSInterp::GetEventTypeForString(event, type))
        return;
    // A view's frame changes go through the edit watch.
    if (type == JSInterp::kFrameChanged && view && JSInterp::GetInstance())
        JSInterp::GetInstance()->ActiveFrameChanged(view);
    else
        JSInterp::RunJSEventListener(type);
}
