/*
 * Decides whether objects, pages or whole documents need the live-stage player for drawing, and
 * drives the player-side preview of a script-backed object. The decision is a recursive walk: a
 * page goes to its layers, a layer to the keyframe at the asked frame, a keyframe to its children,
 * and a symbol instance back to its library page, with one depth counter shared by the whole
 * recursion and the first hit ending it. The second half binds a StagePreview to a player in
 * Initialize, funnels its script calls through Invoke, and lets go in Shutdown. In between, a
 * non-null m_player is what marks the preview as usable.
 */
#include "ObjectStore/StagePreview.h"

#include <algorithm>
#include <chrono>

#include "ObjectStore/ChangedConnectionTracker.h"
#include "ObjectStore/DocumentModel.h"
#include "Geometry/ShapeXKS.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicASObj.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/StageDisplayObject.h"
#include "ObjectStore/StagePlayer.h"
#include "Geometry/Shape.h"
#include "Library/LibraryItem.h"

namespace {

// Symbols nest in symbols; a damaged document may hold a symbol inside
// itself, so the walk stops at this depth.
constexpr int kMaxDepth = 64;
// Counts page and object levels together, so one symbol nested directly in a keyframe costs four:
// page, layer, keyframe, instance. Without groups the sixteenth nested page takes levels 61 to 64,
// and a seventeenth is refused with the answer false.
int s_depth = 0;

// Tied to scope so that the many early returns of the walk still give their level back. It is made
// after the limit test, so a refused call leaves the counter alone.
struct Depth {
    Depth() { ++s_depth; }
    ~Depth() { --s_depth; }
    Depth(const Depth&) = delete;
    Depth& operator=(const Depth&) = delete;
};

// Looks at the instance's own flags first, then at its library page, and only then walks the
// page's content. An instance without a library page needs no preview.
bool SymbolRequiresPreview(CPicSymbol* instance, int frame, bool deep)
{
    if (instance->GetCacheAsBitmap() && !instance->Get32BitsFlag())
        return true;
    CDocumentPage* page = instance->GetLibraryPage();
    if (!page)
        return false;
    if (page->GetPropertySymbol().m_compiledClipMovie.SwfExists())
        return true;
    // A graphic symbol follows the timeline that holds it, so its frame is worked out from the
    // caller's frame; other symbol types are judged by their frame 0 alone.
    const int shown = page->GetSymbolType() == CDocumentPage::kGraphic ? instance->CalcFrameNum(frame) : 0;
    return RequiresZuzorArodPreview(page->GetContent(), shown, deep);
}

// A masking shape with an edge stroked dotted or stippled: its silhouette
// needs the player's stroke expansion.
bool MaskNeedsPreview(CPicLayer* layer, int frame)
{
    MATRIX m;
    // The matrix is only there because the look-up wants one; stroke styles don't depend on
    // placement. A mask that is not a plain shape answers false.
    CPicObj* mask = layer->FindMaskObject(frame, m);
    if (!mask || !mask->IsPicShape())
        return false;
    SHAPE* shape = &static_cast<CPicShape*>(mask)->shape;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
    while (SHAPE_EDGE* edge = ShapeEdgeIterNext(&iter)) {
        // Line styles are numbered from 1, and 0 means an unstroked edge: index 3 reads lines[2].
        // The range test also skips an index beyond the shape's table, which would otherwise read
        // past it.
        const uint16_t line = edge->line & styleIndexMask;
        if (line < 1 || line > shape->nLines)
            continue;
        const uint8_t style = shape->lines[line - 1].style;
        if (style == SHAPE_LINE::lineDotted || style == SHAPE_LINE::lineStipple)
            return true;
    }
    return false;
}

// Holds a page's content loaded while it is looked at.
struct LoadedPage {
    explicit LoadedPage(CDocumentPage* page) : page(page) { page->AddRef(); }
    ~LoadedPage() { page->Release(); }
    LoadedPage(const LoadedPage&) = delete;
    LoadedPage& operator=(const LoadedPage&) = delete;
    CDocumentPage* page;
};

} // namespace

// Tests the object itself, then descends in the way its kind asks for. `frame` is relative to
// whatever holds the object, so it changes meaning at layers and at graphic symbols.
bool ObjectRequiresZuzorArodPreview(CPicObj* object, int frame, bool deep)
{
    if (!object || s_depth >= kMaxDepth)
        return false;
    const Depth depth;
    if (object->HasMatrix3D() || object->IsPicASObj() || object->IsPicSwf() || object->IsPicText())
        return true;
    if (deep) {
        if (object->IsPicShape()) {
            // Special strokes count only when the owning document has a stage player; without one
            // the shape falls through to the remaining tests.
            CDocumentModel* doc = object->OwnerModel();
            if (doc && doc->GetStagePlayer() && HasSpecialStroke(&static_cast<CPicShape*>(object)->shape))
                return true;
        }
        if (object->IsPicBitmap())
            return true;
    }
    // An instance is settled by its symbol alone and never reaches the child loop below.
    if (auto* instance = dynamic_cast<CPicSymbol*>(object))
        return SymbolRequiresPreview(instance, frame, deep);
    if (CPicLayer* layer = object->GetCPicLayerPtr()) {
        if (deep && MaskNeedsPreview(layer, frame))
            return true;
        // Only the keyframe covering `frame` is searched, and its children get the offset into the
        // span instead of the layer's frame. With a keyframe at 10 and frame 14 they are asked
        // about frame 4. A layer with no keyframe there answers false.
        int offset = 0;
        CPicFrame* key = layer->FindFrame(frame, &offset);
        return key && ObjectRequiresZuzorArodPreview(key, offset, deep);
    }
    // Containers such as keyframes and groups hand their frame on unchanged.
    for (CPicObj* child = object->GetFirstChild(); child; child = child->GetNext())
        if (ObjectRequiresZuzorArodPreview(child, frame, deep))
            return true;
    return false;
}

// Rows that are not layers are skipped. Layer order affects only how soon a hit is found, not the
// answer.
bool RequiresZuzorArodPreview(CPicPage* page, int frame, bool deep)
{
    if (!page || s_depth >= kMaxDepth)
        return false;
    const Depth depth;
    for (CPicObj* row = page->GetLastChild(); row; row = row->GetPrev()) {
        CPicLayer* layer = row->GetCPicLayerPtr();
        if (layer && ObjectRequiresZuzorArodPreview(layer, frame, deep))
            return true;
    }
    return false;
}

bool RequiresZuzorArodPreview(CDocumentModel* doc)
{
    if (!doc)
        return false;
    // Scenes and symbols are two separate chains, so a symbol is checked even if no scene uses it.
    for (CDocumentPage* first : {doc->GetFirstPage(), doc->GetFirstSymbol()}) {
        for (CDocumentPage* page = first; page; page = page->GetNextPage()) {
            if (page->GetParentID() == kTrashFolderID)
                continue;
            const LoadedPage loaded(page);
            CPicPage* content = page->GetContent();
            // A page without content counts zero frames and is passed over. Each frame is tried
            // because a layer reveals only the keyframe at the frame asked for.
            const int frames = content ? content->GetNumFrames(true) : 0;
            for (int frame = 0; frame < frames; ++frame)
                if (RequiresZuzorArodPreview(content, frame, false))
                    return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Previews of script-backed objects

bool StagePreview::IsObject(IStagePlayer* player, std::int64_t value)
{
    return player && value != 0 && value != player->NullObjectAtom();
}

// Shared by all previews, so a clock set for one applies to the waits of the others too.
StagePreview::ClockFunction StagePreview::s_clock = &std::chrono::steady_clock::now;

StagePreview::ClockFunction StagePreview::SetClock(ClockFunction clock)
{
    const ClockFunction previous = s_clock;
    s_clock = clock ? clock : &std::chrono::steady_clock::now;
    return previous;
}

long StagePreview::WaitForLibraries(IStagePlayer* player, std::int64_t info)
{
    if (!IsObject(player, info))
        return 0;
    // The stage movie may keep reporting downloads (a library that never
    // arrives): the wait ends at the time-out whatever it reports.
    const ClockFunction now = s_clock;
    // The limit is in milliseconds and raised to at least 1.
    const auto deadline = now() + std::chrono::milliseconds(std::max(1, player->RunUntilCleanLimit()));
    long steps = 0;
    for (;;) {
        const std::int64_t left = player->AtomToInt(player->GetProperty(info, "numLeftToDownload"));
        if (left < 0)
            return steps;
        // With 2 libraries left this plays 3 steps and then reads the count again; with 0 left it
        // plays one last step and returns. The clock is read before each step, so a step already
        // begun is not cut short.
        for (std::int64_t i = 0; i <= left; ++i) {
            if (now() >= deadline)
                return steps;
            player->QXP_DoPlay();
            ++steps;
        }
        if (left == 0)
            return steps;
    }
}

// The members are set only after each step has succeeded, so a failure leaves the preview
// uninitialised and a later call may try again. Once it has succeeded, further calls do nothing.
void StagePreview::Initialize(IStagePlayer* player, CPicASObj* object)
{
    if (Initialized() || !player || !object)
        return;
    const std::int64_t info = player->LoadPreviewLibraries(object);
    if (!IsObject(player, info))
        return;
    // Must come before the preview is read, since the play steps are what let the libraries
    // arrive. The step count is not needed here, and a time-out still goes on to look for a
    // preview.
    WaitForLibraries(player, info);
    const std::int64_t preview = player->GetProperty(info, "preview");
    if (!IsObject(player, preview))
        return;
    const std::int64_t wrapper = player->HostObjectToAtom(object->WrapperForStage(), CPicASObjASWrapper::kClassName);
    if (!wrapper)
        return;   // the stage movie could not name the object
    // The lock lasts until Shutdown, which makes the matching unlock.
    player->LockAtom(wrapper, true);
    m_player = player;
    m_previewObject = preview;
    m_wrapperAtom = wrapper;
}

void StagePreview::Shutdown()
{
    if (!Initialized())
        return;
    if (m_wrapperAtom) {
        // Has to run while m_player and the wrapper are still set: Invoke does nothing once the
        // player is cleared, and the wrapper is an argument, so it is unlocked only afterwards.
        Invoke("removeAllInstances", {m_wrapperAtom});
        m_player->LockAtom(m_wrapperAtom, false);
    }
    m_player = nullptr;
    m_previewObject = 0;
    m_wrapperAtom = 0;
}

std::int64_t StagePreview::Invoke(const char* name, const std::vector<std::int64_t>& arguments)
{
    if (!Initialized())
        return 0;
    std::vector<std::int64_t> a;
    a.reserve(arguments.size() + 1);
    // Slot 0 holds the receiver and is left out of the count: two arguments make an array of three
    // values and a count of 2.
    a.push_back(m_previewObject);
    a.insert(a.end(), arguments.begin(), arguments.end());
    return m_player->InvokeMethod(m_previewObject, name, static_cast<long>(arguments.size()), a.data());
}

std::int64_t StagePreview::Invoke(const char* name, std::initializer_list<std::int64_t> arguments)
{
    return Invoke(name, std::vector<std::int64_t>(arguments));
}

int StagePreview::InvokeInt(const char* name, std::initializer_list<std::int64_t> arguments)
{
    const std::int64_t answer = Invoke(name, arguments);
    // Also covers an uninitialised preview, because IsObject refuses a null player. A method that
    // really answers -1 cannot be told apart from one that gave no answer.
    if (!IsObject(m_player, answer))
        return -1;
    return static_cast<int>(m_player->AtomToInt(answer));
}

bool StagePreview::InvokeBool(const char* name, std::initializer_list<std::int64_t> arguments)
{
    const std::int64_t answer = Invoke(name, arguments);
    // The player is tested again here because Invoke's 0 does not stop the code from reaching
    // m_player.
    return Initialized() && answer != 0 && m_player->AtomIsTrue(answer);
}

CString StagePreview::InvokeText(const char* name, std::initializer_list<std::int64_t> arguments)
{
    const std::int64_t answer = Invoke(name, arguments);
    return IsObject(m_player, answer) ? m_player->AtomToString(answer) : CString();
}

bool StagePreview::getDataFromAS(CString& data)
{
    if (!Initialized())
        return false;
    data = InvokeText("getDataFromAS", {m_wrapperAtom});
    return true;
}

void StagePreview::addInstance(StageDisplayObject* display)
{
    if (!Initialized())
        return;
    // Marked before the call, so the player already knows of pending instances while the preview's
    // method runs.
    m_player->SetInstancesPending();
    Invoke("addInstance", {m_wrapperAtom, display ? display->Atom() : m_player->NullObjectAtom()});
}

void StagePreview::cleanUpInstance(StageDisplayObject* display)
{
    if (!Initialized() || !display)
        return;
    // Uses the same script method as the map form, with a single display. Here a null display
    // means no call, whereas the map form passes null atoms on.
    Invoke("cleanUpInstances", {m_wrapperAtom, display->Atom()});
}

void StagePreview::cleanUpInstances(const std::map<long long, StageDisplayObject*>& displays)
{
    if (!Initialized() || displays.empty())
        return;
    // The wrapper leads the argument list, followed by the displays in the map's key order.
    std::vector<std::int64_t> a{m_wrapperAtom};
    for (const auto& [key, display] : displays)
        a.push_back(display ? display->Atom() : m_player->NullObjectAtom());
    Invoke("cleanUpInstances", a);
}

bool StagePreview::updateRawBounds(int newWidth, int newHeight, int oldX, int oldY, int oldWidth, int oldHeight, int flags,
                                   const std::map<long long, StageDisplayObject*>& displays)
{
    if (!Initialized() || displays.empty())
        return true;
    IStagePlayer* p = m_player;
    // The stage movie measures in pixels.
    std::vector<std::int64_t> a{m_wrapperAtom,
                                p->DoubleToAtom(newWidth / 20.0),
                                p->DoubleToAtom(newHeight / 20.0),
                                p->DoubleToAtom(oldX / 20.0),
                                p->DoubleToAtom(oldY / 20.0),
                                p->DoubleToAtom(oldWidth / 20.0),
                                p->DoubleToAtom(oldHeight / 20.0),
                                p->IntToAtom(flags)};
    for (const auto& [key, display] : displays)
        a.push_back(display ? display->Atom() : p->NullObjectAtom());
    return p->AtomIsTrue(Invoke("updateRawBounds", a));
}

void StagePreview::fixDataForChangedXns(bool commit, ChangedConnectionTracker* tracker,
                                        const std::vector<long long>& changes)
{
    if (!Initialized() || changes.empty())
        return;
    IStagePlayer* p = m_player;
    // Script cannot hold the tracker's pointer, so it gets the tracker's ID, or 0 when there is
    // none.
    const std::int64_t id =
        tracker ? p->GetMemoryManager().GetStagePlayerIDForPassableObject(tracker)
                : 0;
    std::vector<std::int64_t> a{p->BoolToAtom(commit), p->IntToAtom(id)};
    // The changes are appended as they are, without the conversion that the flag and the ID go
    // through. The wrapper is not sent with this call.
    a.insert(a.end(), changes.begin(), changes.end());
    Invoke("fixDataForChangedXns", a);
}
