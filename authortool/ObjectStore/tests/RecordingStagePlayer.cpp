/*
 * Stands in for a live stage by writing down what it is told: calls become log lines, lists and
 * maps that can be read back. Script values are atoms, indexes into a table of interned texts, and
 * script calls are kept per receiver in the order they came. ShapeOf and DisplayOf replay those
 * calls to work out the state a shape or display object has reached. The memory manager makes
 * display objects whose atoms and properties live in the player's own tables, so the two halves
 * share one numbering. Bitmaps locked while building stay locked until ReleaseBitmaps or the
 * player's destruction.
 */
#include "ObjectStore/tests/RecordingStagePlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <string>

#include "Geometry/GraphicEffect.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicASObj.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/StageFilterScripts.h"
#include "ObjectStore/SharedQXBitmap.h"
#include "mivrel/Collections.h"
#include "playerengine/BitBuffer.h"

// An object reported several times is listed once, at the place of its first report. The changed
// flag is not recorded and the answer is true either way.
bool RecordingStagePlayerManager::CacheChangedObjects(CPicObj* object, bool changed)
{
    if (std::find(m_changed.begin(), m_changed.end(), object) == m_changed.end())
        m_changed.push_back(object);
    return true;
}

// Repeats are kept here, unlike in the changed list, so an object added twice shows up as two
// entries.
void RecordingStagePlayerManager::CacheObjectAdded(CPicObj* object)
{
    m_added.push_back(object);
}

long RecordingStagePlayerManager::DeleteObject(CPicObj* object)
{
    m_deleted.push_back(object);
    return 0;
}

// Selecting twice leaves two entries, while one deselect removes every entry of the object.
void RecordingStagePlayerManager::SelectObject(CPicObj* object, bool selected)
{
    if (selected)
        m_selected.push_back(object);
    else
        std::erase(m_selected, object);
}

// ---------------------------------------------------------------------------
// The recording live stage of the shape objects.

namespace {

// The buffer holds "0x", the 16 digits of a 64-bit value and the terminator with room to spare;
// 255 reads "0xff".
std::string StageHex(unsigned long v)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", v);
    return text;
}

// The order is xmin, xmax, ymin, ymax, not corner by corner: a rectangle from (0,10) to (20,30)
// reads "[0,20,10,30]". When RectIsEmpty holds, the coordinates are left out, so all empty
// rectangles read alike.
std::string StageRect(const SRECT& r)
{
    if (RectIsEmpty(&r))
        return "[empty]";
    return "[" + std::to_string(r.xmin) + "," + std::to_string(r.xmax) + "," + std::to_string(r.ymin) + "," +
           std::to_string(r.ymax) + "]";
}

// Of the matrix only the translation enters the line, so two builds that differ just in scale or
// skew give the same text. An expected line has to format the object pointer with the same "%p" to
// match.
std::string StageBuild(const char* what, const CPicShape* object, const MATRIX& m, uint32_t bits, const SRECT& grid)
{
    char text[64];
    std::snprintf(text, sizeof text, "%s %p bits=", what, static_cast<const void*>(object));
    return text + StageHex(bits) + " tx=" + std::to_string(m.tx) + " ty=" + std::to_string(m.ty) + " grid=" +
           StageRect(grid);
}

} // namespace

void RecordingStagePlayer::AddChild(CPicObj* parent, CPicObj* child, CPicObj* after)
{
    char text[96];
    std::snprintf(text, sizeof text, "AddChild %p %p %p", static_cast<void*>(parent), static_cast<void*>(child),
                  static_cast<void*>(after));
    m_log.push_back(text);
}

void RecordingStagePlayer::CacheChangedObjects(CPicObj* object)
{
    m_changed.push_back(object);
    m_log.push_back("CacheChangedObjects");
}

// The stored record narrows both flag words to 32 bits, while the log line prints the full
// unsigned long. With a 64-bit long, -1 is stored as 0xffffffff but logged as 0xffffffffffffffff.
void RecordingStagePlayer::SetFlagsAndBounds(std::int64_t handle, long first, long second, const SRECT& bounds)
{
    m_externalShapes.push_back({handle, static_cast<uint32_t>(first), static_cast<uint32_t>(second), bounds});
    m_log.push_back("SetFlagsAndBounds " + std::to_string(handle) + " " + StageHex(static_cast<unsigned long>(first)) +
                    " " + StageHex(static_cast<unsigned long>(second)) + " " + StageRect(bounds));
}

void RecordingStagePlayer::AddChildToParentAt(std::int64_t child, std::int64_t parent, long index)
{
    // A child moves: it leaves the parent it had.
    for (auto& [other, list] : m_children)
        std::erase(list, child);
    // Looked up after the child has left its old list, so for a move within one parent the index
    // counts the list without the child: moving a to 2 in [a, b, c] gives [b, c, a]. A parent not
    // seen before gets an empty list here.
    auto& children = m_children[parent];
    // A negative index becomes 0 and one past the end appends, so the insert stays within the
    // list. The log line below keeps the index as it was asked for.
    const size_t at = std::min(static_cast<size_t>(std::max(index, 0L)), children.size());
    children.insert(children.begin() + static_cast<std::ptrdiff_t>(at), child);
    m_log.push_back("AddChildToParentAt " + std::to_string(child) + " " + std::to_string(parent) + " " +
                    std::to_string(index));
}

// Takes the handle out of each list it is in, but leaves the handle's own children in place, so a
// removed subtree can be added again whole.
void RecordingStagePlayer::RemoveFromParent(std::int64_t handle)
{
    for (auto& [parent, children] : m_children)
        std::erase(children, handle);
    m_log.push_back("RemoveFromParent " + std::to_string(handle));
}

void RecordingStagePlayer::ClearTransform(std::int64_t handle)
{
    m_log.push_back("ClearTransform " + std::to_string(handle));
}

// Undoes ApplyColorTransform by dropping the stored entry; a handle without one is just logged.
void RecordingStagePlayer::ClearColorTransform(std::int64_t handle)
{
    m_colorTransforms.erase(handle);
    m_log.push_back("ClearColorTransform " + std::to_string(handle));
}

// Brings the layer's list of frame sprites to the given count by trimming or growing at the end,
// so the sprites of the earlier frames keep their atoms and contents.
void RecordingStagePlayer::ValidateFrameCountForLayer(std::int64_t contentSprite, long count)
{
    auto& frames = m_children[contentSprite];
    // The lower bound of 0 matters for a negative count: without it the loop would go on to pop an
    // empty list. The trimmed sprite's keyframe is forgotten with it.
    while (static_cast<long>(frames.size()) > std::max(count, 0L)) {
        m_frameSpriteKeys.erase(frames.back());
        frames.pop_back();
    }
    // The text names index and content sprite, and equal texts share an atom, so counts of 3, 1
    // and 3 bring back the same atoms for frames 1 and 2. Their keyframe entries are gone by then,
    // which makes ValidateFrameSprite clear any children left from before.
    while (static_cast<long>(frames.size()) < count)
        frames.push_back(Atom("frame " + std::to_string(frames.size()) + " of " + std::to_string(contentSprite)));
    m_log.push_back("ValidateFrameCountForLayer " + std::to_string(contentSprite) + " " + std::to_string(count));
}

void RecordingStagePlayer::ValidateFrameSprite(std::int64_t frameSprite, CPicObj* keyframe)
{
    // As the stage: a sprite given another keyframe (or none) drops what it held.
    auto shown = m_frameSpriteKeys.find(frameSprite);
    // A sprite without an entry counts as changed too. A repeated call with the same keyframe
    // keeps the children, and that includes a repeated null once null has been stored.
    if (shown == m_frameSpriteKeys.end() || shown->second != keyframe)
        m_children[frameSprite].clear();
    m_frameSpriteKeys[frameSprite] = keyframe;
    m_log.push_back("ValidateFrameSprite " + std::to_string(frameSprite) + (keyframe ? " key" : " 0"));
}

// Frame keys are erased before the list is cleared, since the list is what names them. The
// children of each frame sprite remain until ValidateFrameSprite meets the sprite without a key
// and clears them.
void RecordingStagePlayer::ClearLayerFrames(std::int64_t contentSprite)
{
    for (std::int64_t frame : m_children[contentSprite])
        m_frameSpriteKeys.erase(frame);
    m_children[contentSprite].clear();
    m_log.push_back("ClearLayerFrames " + std::to_string(contentSprite));
}

void RecordingStagePlayer::ApplyOutlineColor(std::int64_t handle, unsigned long colour)
{
    m_log.push_back("ApplyOutlineColor " + std::to_string(handle) + " " + StageHex(colour));
}

// The SHAPE argument is not recorded, here or in the other shape builders; the builders differ
// just in the name that starts the line.
void RecordingStagePlayer::BuildShape(CPicShape* object, SHAPE*, const MATRIX& m, uint32_t bits, const SRECT& grid)
{
    m_log.push_back(StageBuild("BuildShape", object, m, bits, grid));
}

namespace {

std::string MorphBuild(const char* what, const CPicMorphShape* morph, int ratio)
{
    char text[96];
    std::snprintf(text, sizeof text, "%s %p ratio=%d", what, static_cast<const void*>(morph), ratio);
    return text;
}

} // namespace

void RecordingStagePlayer::BuildMorphShape(const CPicMorphShape* morph, int ratio)
{
    m_log.push_back(MorphBuild("BuildMorphShape", morph, ratio));
}

void RecordingStagePlayer::BuildOutlineMorphShape(const CPicMorphShape* morph, int ratio)
{
    m_log.push_back(MorphBuild("BuildOutlineMorphShape", morph, ratio));
}

void RecordingStagePlayer::BuildOutlineShape(CPicShape* object, SHAPE*, const MATRIX& m, uint32_t bits, const SRECT& grid)
{
    m_log.push_back(StageBuild("BuildOutlineShape", object, m, bits, grid));
}

void RecordingStagePlayer::BuildShapeFill(CPicShape* object, SHAPE*, const MATRIX& m, uint32_t bits, const SRECT& grid)
{
    m_log.push_back(StageBuild("BuildShapeFill", object, m, bits, grid));
}

void RecordingStagePlayer::BuildOutlineShapeFill(CPicShape* object, SHAPE*, const MATRIX& m, uint32_t bits,
                                         const SRECT& grid)
{
    m_log.push_back(StageBuild("BuildOutlineShapeFill", object, m, bits, grid));
}

void RecordingStagePlayer::BuildShapeStroke(CPicShape* object, SHAPE*, const MATRIX& m, uint32_t bits, const SRECT& grid)
{
    m_log.push_back(StageBuild("BuildShapeStroke", object, m, bits, grid));
}

void RecordingStagePlayer::BuildMaskShape(CPicShape* object, SHAPE*, const MATRIX& m, uint32_t bits, const SRECT& grid)
{
    m_log.push_back(StageBuild("BuildMaskShape", object, m, bits, grid));
}

// Each call on an object with a shared bitmap takes one lock and notes it, so a bitmap built twice
// is locked twice and later unlocked twice. An object without bits or shared bitmap is logged
// without a lock.
void RecordingStagePlayer::BuildBitmap(CPicBitmap* object, DrawContext*)
{
    SharedQXBitmap* shared = object && object->GetBits() ? object->GetBits()->GetSharedBitmap() : nullptr;
    if (shared) {
        shared->LockBitmap();
        m_heldBitmaps.push_back(shared);
    }
    char text[64];
    std::snprintf(text, sizeof text, "BuildBitmap %p", static_cast<void*>(object));
    m_log.push_back(text);
}

void RecordingStagePlayer::BuildOutlineBitmap(CPicBitmap* object, int mode, DrawContext*)
{
    char text[80];
    std::snprintf(text, sizeof text, "BuildOutlineBitmap %p %d", static_cast<void*>(object), mode);
    m_log.push_back(text);
}

// Unlocks once for each lock taken by BuildBitmap. The list is swapped out first, so the member is
// already empty while the unlocks run and a second call finds nothing to unlock. The entries are
// plain pointers, so the bitmaps must still exist at this point.
void RecordingStagePlayer::ReleaseBitmaps()
{
    std::vector<SharedQXBitmap*> held;
    held.swap(m_heldBitmaps);
    for (SharedQXBitmap* shared : held)
        shared->UnlockBitmap();
}

// A projection set on the recording decides; otherwise x and y are multiplied by 20, the twips in
// a pixel, and cut toward zero, with z ignored: (2.5, 1, 9) becomes (50, 20).
SPOINT RecordingStagePlayer::World3DToScreenGlobal(float x, float y, float z) const
{
    if (m_projection)
        return m_projection(x, y, z);
    return SPOINT{static_cast<SCOORD>(x * 20), static_cast<SCOORD>(y * 20)};
}

// Uses the same projection as the single-point form, but the fallback copies x and y without
// scaling: (100, 40, 7) comes out as (100, 40). Both arrays must hold count points.
void RecordingStagePlayer::World3DtoScreenGlobal(const SPOINT3D* points, SPOINT* out, int count) const
{
    for (int i = 0; i < count; ++i) {
        const float x = static_cast<float>(points[i].x);
        const float y = static_cast<float>(points[i].y);
        const float z = static_cast<float>(points[i].z);
        out[i] = m_projection ? m_projection(x, y, z) : SPOINT{points[i].x, points[i].y};
    }
}

// Without an unprojection the points land on the plane z = 0, so a round trip through the two
// array fallbacks keeps x and y and loses the depth.
void RecordingStagePlayer::ScreenGlobalToWorld3D(const SPOINT* points, SPOINT3D* out, int count) const
{
    for (int i = 0; i < count; ++i)
        out[i] = m_unprojection ? m_unprojection(points[i]) : SPOINT3D{points[i].x, points[i].y, 0};
}

// No geometry is tested: the answer is whatever m_hitTestAnswer holds. The log line carries the
// point, and m_hitTested carries the object.
bool RecordingStagePlayer::HitTestObject(CPicObj* object, const SPOINT& point)
{
    m_hitTested.push_back(object);
    m_log.push_back("HitTestObject " + std::to_string(point.x) + "," + std::to_string(point.y));
    return m_hitTestAnswer;
}

// ---------------------------------------------------------------------------
// Script objects

namespace {

// 17 significant digits let a double survive the trip through text and back unchanged. Whole
// numbers print without a point, so 5 and 5.0 both give "number 5" and therefore the same atom.
std::string Number(double value)
{
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "number %.17g", value);
    return buffer;
}

} // namespace

RecordingStagePlayer::RecordingStagePlayer() = default;
RecordingStagePlayer::~RecordingStagePlayer()
{
    // The display objects let go of their script values while the maps live.
    m_memory.m_displays.clear();
    ReleaseBitmaps();
}

// Interns the text: an equal text gives the atom it got before, so atoms can be compared instead
// of their texts.
int64_t RecordingStagePlayer::Atom(std::string text)
{
    auto found = m_atomOfText.find(text);
    if (found != m_atomOfText.end())
        return found->second;
    // Slot 0 is filled on first use, which makes the first real text atom 1 and leaves 0 free to
    // mean that there is no value.
    if (m_atoms.empty())
        m_atoms.emplace_back("none");   // 0 is no value
    m_atoms.push_back(text);
    const int64_t atom = static_cast<int64_t>(m_atoms.size()) - 1;
    // The text is moved into the map after its copy has gone into the table; the other way round
    // the table would receive a moved-from string.
    m_atomOfText[std::move(text)] = atom;
    return atom;
}

// Zero, negative and out-of-range atoms all read "none", so callers need no check of their own.
std::string RecordingStagePlayer::Text(std::int64_t atom) const
{
    return atom > 0 && static_cast<size_t>(atom) < m_atoms.size() ? m_atoms[static_cast<size_t>(atom)] : "none";
}

// Goes through the double and cuts toward zero, so "number 2.9" gives 2 and true gives 1.
std::int64_t RecordingStagePlayer::AtomToInt(std::int64_t atom)
{
    return static_cast<std::int64_t>(AtomToDouble(atom));
}

// The offset 7 skips the prefix "number ". Anything that is neither a number nor true gives 0, and
// so does a string of digits: "string 5" is not converted.
double RecordingStagePlayer::AtomToDouble(std::int64_t atom)
{
    const std::string text = Text(atom);
    if (text == "true")
        return 1;
    if (text.rfind("number ", 0) == 0)
        return std::strtod(text.c_str() + 7, nullptr);
    return 0;
}

// Just the true atom counts. The number 1 is not true here, although AtomToDouble gives 1 for
// both.
bool RecordingStagePlayer::AtomIsTrue(std::int64_t atom)
{
    return Text(atom) == "true";
}

std::int64_t RecordingStagePlayer::StringToAtom(const CString& text, bool intern)
{
    return StringToAtom(text.ToUtf8().c_str(), intern);
}

// Arguments are read from slot 1 to slot count, so the array needs count + 1 slots and slot 0 is
// skipped. The call is recorded before an answer is looked for, so the hook can already find it in
// the record.
std::int64_t RecordingStagePlayer::InvokeMethod(std::int64_t object, const char* name, long count,
                                                std::int64_t* arguments)
{
    ScriptCall call{name ? name : "", {}};
    for (long i = 1; arguments && i <= count; ++i)
        call.arguments.push_back(arguments[i]);
    m_scriptCalls[object].push_back(call);
    // Mirrors the argument into a property, from which ShapeOf takes its showingHighlight state.
    if (call.name == "ShowHighlightSelection" && !call.arguments.empty())
        m_properties[{object, "ShowingHighlightSelection"}] = call.arguments[0];
    // A nonzero answer from the hook wins; 0 falls through to the answers stored by method name,
    // and then to 0. The hook receives the local call, not the recorded element, so nested calls
    // that grow the record cannot invalidate it.
    if (m_onInvoke)
        if (const std::int64_t scripted = m_onInvoke(object, call))
            return scripted;
    auto answer = m_answers.find(call.name);
    return answer != m_answers.end() ? answer->second : 0;
}

std::int64_t RecordingStagePlayer::GetProperty(std::int64_t object, const char* name)
{
    return Property(object, name ? name : "");
}

// Writes the value twice: as a property, for later lookups, and as a call named "set " plus the
// property name, which keeps its order among the receiver's other calls.
std::int32_t RecordingStagePlayer::SetProperty(std::int64_t object, const char* name, std::int64_t value)
{
    const std::string key = name ? name : "";
    m_properties[{object, key}] = value;
    m_scriptCalls[object].push_back(ScriptCall{"set " + key, {value}});
    return 0;
}

// Sorts the member by its text: "get " reads a property, "set " stores one, and the rest are
// method calls that end in InvokeMethod, some after updating the recorded child lists or
// properties. Arguments start at slot 1 here too.
std::int64_t RecordingStagePlayer::InvokeSharedMember(int, const char* member, std::int64_t receiver, long count,
                                                      std::int64_t* arguments)
{
    const std::string name = member ? member : "";
    // Reads leave no entry in the call record. A property that was not set gives 0, except
    // visible, which is true until something sets it.
    if (name.rfind("get ", 0) == 0) {
        const std::string key = name.substr(4);
        auto it = m_properties.find({receiver, key});
        if (it != m_properties.end())
            return it->second;
        return key == "visible" ? TrueAtom() : 0;
    }
    if (name.rfind("set ", 0) == 0)
        return SetProperty(receiver, name.substr(4).c_str(), arguments && count > 0 ? arguments[1] : 0);
    // A valid index is answered from the recorded children. An index outside the list falls
    // through to InvokeMethod, where the hook or a stored answer may still reply; the call is
    // recorded once on either path.
    if (name == "getChildAt" && arguments && count > 0) {
        const auto& children = m_children[receiver];
        const std::int64_t index = AtomToInt(arguments[1]);
        if (index >= 0 && index < static_cast<std::int64_t>(children.size())) {
            m_scriptCalls[receiver].push_back(ScriptCall{name, {arguments[1]}});
            return children[static_cast<size_t>(index)];
        }
    }
    // Updates the child list, then carries on to InvokeMethod below, so the removal also appears
    // in the call record.
    if (name == "removeChild" && arguments && count > 0)
        std::erase(m_children[receiver], arguments[1]);
    // A shape's first flag word is its data word, as the stage movie keeps it.
    if (name == "SetFlagsAndBounds" && arguments && count > 0)
        m_properties[{receiver, "Data"}] = IntToAtom(AtomToInt(arguments[1]));
    return InvokeMethod(receiver, name.c_str(), count, arguments);
}

std::int64_t RecordingStagePlayer::Property(std::int64_t object, const std::string& name) const
{
    auto it = m_properties.find({object, name});
    return it != m_properties.end() ? it->second : 0;
}

// Searches from the newest call backwards. The pointer refers into the receiver's list, so another
// call recorded on that receiver may invalidate it; read it before going on.
const RecordingStagePlayer::ScriptCall* RecordingStagePlayer::LastCall(std::int64_t receiver, const std::string& name)
{
    const auto& calls = m_scriptCalls[receiver];
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
        if (it->name == name)
            return &*it;
    return nullptr;
}

// Property writes are counted under their recorded name, such as "set visible".
int RecordingStagePlayer::CallCount(std::int64_t receiver, const std::string& name)
{
    const auto& calls = m_scriptCalls[receiver];
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const ScriptCall& c) { return c.name == name; }));
}

// Gives one number for each argument, with 0 for anything not numeric, so positions match the
// call's. A null call gives an empty list, which lets LastCall's result be passed in unchecked.
// The const_cast is needed because AtomToDouble is not const, though it just reads the table.
std::vector<double> RecordingStagePlayer::Numbers(const ScriptCall* call) const
{
    std::vector<double> out;
    if (!call)
        return out;
    for (std::int64_t a : call->arguments)
        out.push_back(const_cast<RecordingStagePlayer*>(this)->AtomToDouble(a));
    return out;
}

namespace {

// Rounds to the nearest twip instead of cutting: 2.53 pixels are 50.6 twips and give 51.
SCOORD Twips(double pixels)
{
    return static_cast<SCOORD>(std::lround(pixels * 20));
}

} // namespace

// Shape calls are recorded on the display's content atom, not on the display's own atom, so the
// content is what gets replayed. A null display gives the default state.
RecordingStagePlayer::ShapeState RecordingStagePlayer::ShapeOf(StageDisplayObject* display)
{
    return display ? ShapeOf(display->content()) : ShapeState{};
}

// Replays the recorded calls from oldest to newest, so later ones override earlier ones. A call
// whose argument count differs from the one expected is passed over.
RecordingStagePlayer::ShapeState RecordingStagePlayer::ShapeOf(std::int64_t shape)
{
    ShapeState state;
    for (const ScriptCall& call : CallsOn(shape)) {
        const std::vector<double> n = Numbers(&call);
        if (call.name == "SetFlagsAndBounds" && n.size() == 9) {
            state.flagsSet = true;
            state.first = static_cast<long>(n[0]);
            state.second = static_cast<long>(n[1]);
            // The seventh argument tells whether bounds were given. They arrive one twip larger on
            // each side, which is taken off again: x 4.95 and width 10.1 are 99 and 202 twips,
            // giving xmin 100 and xmax 100 + 202 - 2 = 300.
            if (n[6] != 0) {
                state.bounds.xmin = Twips(n[2]) + 1;
                state.bounds.ymin = Twips(n[3]) + 1;
                state.bounds.xmax = state.bounds.xmin + Twips(n[4]) - 2;
                state.bounds.ymax = state.bounds.ymin + Twips(n[5]) - 2;
            } else {
                RectSetEmpty(&state.bounds);
            }
            state.highlight = n[7] != 0;
            state.value = static_cast<long>(n[8]);
        } else if (call.name == "SetBoundsDirect" && n.size() == 4) {
            // These bounds are taken as they are, without the one-twip inset used for
            // SetFlagsAndBounds.
            state.bounds.xmin = Twips(n[0]);
            state.bounds.ymin = Twips(n[1]);
            state.bounds.xmax = state.bounds.xmin + Twips(n[2]);
            state.bounds.ymax = state.bounds.ymin + Twips(n[3]);
        } else if (call.name == "SetSizing" && n.size() == 1) {
            state.sizingMode = static_cast<int>(n[0]);
        }
    }
    // Read from the property rather than replayed, since both InvokeMethod and a direct property
    // write keep it current.
    state.showingHighlight = AtomIsTrue(Property(shape, "ShowingHighlightSelection"));
    return state;
}

// Replays the calls on the display's own atom. The latest transform call decides the matrix, while
// circles and rotation centres add up over the whole record.
RecordingStagePlayer::DisplayState RecordingStagePlayer::DisplayOf(StageDisplayObject* display)
{
    DisplayState state;
    if (!display)
        return state;
    const std::int64_t atom = display->Atom();
    for (const ScriptCall& call : CallsOn(atom)) {
        const std::vector<double> n = Numbers(&call);
        if (call.name == "TransformRaw" && n.size() == 6) {
            // The four linear parts become 16.16 fixed point and the translation becomes twips: a
            // scale of 0.5 is stored as 32768 and an offset of 12.5 pixels as 250.
            state.transform = MATRIX{static_cast<SFIXED>(std::lround(n[0] * 65536)),
                                     static_cast<SFIXED>(std::lround(n[1] * 65536)),
                                     static_cast<SFIXED>(std::lround(n[2] * 65536)),
                                     static_cast<SFIXED>(std::lround(n[3] * 65536)), Twips(n[4]), Twips(n[5])};
            state.transformCleared = false;
        } else if (call.name == "ClearTransform") {
            state.transform = MATRIX{fixed1, 0, 0, fixed1, 0, 0};
            state.transformCleared = true;
        } else if (call.name == "InDragCopy" && n.size() == 1) {
            state.inDragCopy = n[0] != 0;
        } else if (call.name == "drawFilledCircle" && n.size() == 2) {
            state.circles.push_back(SPOINT{Twips(n[0]), Twips(n[1])});
        } else if (call.name == "DrawCenterOfRotation" && n.size() == 2) {
            state.centersOfRotation.push_back(SPOINT{Twips(n[0]), Twips(n[1])});
        }
    }
    state.selectionSprite = AtomIsTrue(Property(atom, "SelectionSpriteVisible"));
    auto visible = m_properties.find({atom, "visible"});
    // A missing entry means visible, the same default that InvokeSharedMember gives for "get
    // visible".
    state.visible = visible == m_properties.end() || AtomIsTrue(visible->second);
    return state;
}

// Goes straight into the call record, past InvokeMethod, so neither the hook nor the stored
// answers take part. The 16 elements can be read back with LastCall and Numbers.
void RecordingStagePlayer::Apply3DTransform(std::int64_t object, const double elements[16])
{
    ScriptCall call{"Apply3DTransform", {}};
    for (int i = 0; i < 16; ++i)
        call.arguments.push_back(DoubleToAtom(elements[i]));
    m_scriptCalls[object].push_back(call);
}

void RecordingStagePlayer::ApplyColorTransform(std::int64_t object, const ColorTransform& transform)
{
    m_colorTransforms[object] = transform;
    m_log.push_back("ApplyColorTransform " + std::to_string(object));
}

// ---------------------------------------------------------------------------
// The recording's memory manager.

StageDisplayObject* RecordingStageMemory::Make(const char* kind, CPicObj* object, bool selectable, std::int64_t content)
{
    // The number is the display's index in m_displays. It is taken before the push here and as
    // size - 1 after it, so the first display is "display 0" with "content 0".
    const std::int64_t atom = m_player->Atom("display " + std::to_string(m_displays.size()));
    // The list owns the display object; the pointer returned at the end is valid as long as this
    // entry is.
    m_displays.push_back(std::make_unique<StageDisplayObject>(m_player, atom, this));
    m_made.push_back(Made{kind, object, selectable});
    // Layers and plain objects have no selectable kind of their own.
    m_displays.back()->SetSelectable(selectable || std::string(kind) == "object" || std::string(kind) == "layer");
    if (std::string(kind) == "object")
        m_player->m_properties[{atom, "contentSprite"}] =
            m_player->Atom("object content " + std::to_string(m_displays.size() - 1));
    if (std::string(kind) == "layer") {
        const std::string n = std::to_string(m_displays.size() - 1);
        m_player->m_properties[{atom, "contentSprite"}] = m_player->Atom("layer content " + n);
        m_player->m_properties[{atom, "MaskSprite"}] = m_player->Atom("mask sprite " + n);
    }
    // A leaf may bring its own content atom. With 0, a content named after the display's index is
    // made up, so every display has one for ShapeOf to look at.
    if (content)
        m_player->m_properties[{atom, "content"}] = content;
    else
        m_player->m_properties[{atom, "content"}] = m_player->Atom("content " + std::to_string(m_displays.size() - 1));
    // Gives the object its id at creation, ahead of any lookup; the result is not needed here, and
    // a null object gets no id.
    GetStagePlayerIDForPicObj(object);
    return m_displays.back().get();
}

StageDisplayObject* RecordingStageMemory::CreateStageDisplayShape(CPicObj* object, bool selectable)
{
    return Make("shape", object, selectable, 0);
}

StageDisplayObject* RecordingStageMemory::CreateStageDisplayLeaf(CPicObj* object, std::int64_t content, bool selectable)
{
    return Make("leaf", object, selectable, content);
}

// The false is no restriction: Make turns selection on for layers and plain objects by their kind.
StageDisplayObject* RecordingStageMemory::CreateStageDisplayLayer(CPicObj* object)
{
    return Make("layer", object, false, 0);
}

StageDisplayObject* RecordingStageMemory::CreateStageDisplayObject(CPicObj* object)
{
    return Make("object", object, false, 0);
}

std::int64_t RecordingStageMemory::CreateExternalShape(CPicObj*)
{
    // Live and freed shapes are counted together so that a freed shape's name is not used again:
    // after making two and freeing one, the next is 1 + 1 = 2, "external shape 2".
    const std::int64_t atom = m_player->Atom("external shape " + std::to_string(m_externalShapes.size() +
                                                                               m_freedShapes.size()));
    m_externalShapes.push_back(atom);
    return atom;
}

void RecordingStageMemory::FreeExternalShape(std::int64_t shape)
{
    std::erase(m_externalShapes, shape);
    m_freedShapes.push_back(shape);
}

// Assigns an id on first request and repeats it afterwards. Once the mapping has been removed, the
// same object gets a new number. Null gives 0 and is not stored.
std::int64_t RecordingStageMemory::GetStagePlayerIDForPicObj(CPicObj* object)
{
    if (!object)
        return 0;
    auto it = m_ids.find(object);
    if (it != m_ids.end())
        return it->second;
    return m_ids[object] = m_nextId++;
}

// Searches the map by value, so the cost grows with the number of known objects. An id without a
// mapping gives null.
CPicObj* RecordingStageMemory::GetPicObjForStagePlayerID(std::int64_t id)
{
    for (const auto& [object, known] : m_ids)
        if (known == id)
            return object;
    return nullptr;
}

// The mapping goes in any case, but the object is noted as forgotten just when it carries a
// positive id of its own.
void RecordingStageMemory::RemoveStagePlayerIDMappingForPicObj(CPicObj* object)
{
    if (object && object->GetStagePlayerId() > 0)
        m_forgotten.push_back(object);
    m_ids.erase(object);
}

std::int64_t RecordingStagePlayer::CreateASObject(const char* className, long count, std::int64_t* arguments)
{
    ASObject object;
    object.className = className ? className : "";
    for (long i = 1; arguments && i <= count; ++i)
        object.arguments.push_back(arguments[i]);
    m_asObjects.push_back(std::move(object));
    m_log.push_back("CreateASObject " + m_asObjects.back().className);
    // The number is the object's index in m_asObjects, so two objects with equal class and
    // arguments still get different atoms, and the atom's text leads back to the entry.
    return Atom("object " + std::to_string(m_asObjects.size() - 1));
}

// Wrapping the same host pointer twice gives two atoms, because the running number is part of the
// text.
std::int64_t RecordingStagePlayer::HostObjectToAtom(void* host, const char* className)
{
    const std::string name = className ? className : "";
    m_hostObjects.emplace_back(host, name);
    m_log.push_back("HostObjectToAtom " + name);
    return Atom("host " + name + " " + std::to_string(m_hostObjects.size() - 1));
}

int64_t RecordingStagePlayer::DoubleToAtom(double value)
{
    return Atom(Number(value));
}

int64_t RecordingStagePlayer::IntToAtom(long value)
{
    return Atom(Number(static_cast<double>(value)));
}

// Packs the colour as 0xRRGGBB: red 0x12, green 0x34 and blue 0x56 give 0x123456, the number
// 1193046. Alpha is left out and has its own conversion in TransparencyToAtom. Null gives 0, the
// same as black.
int64_t RecordingStagePlayer::ColorToAtom(SRGB* color)
{
    const long rgb = color ? (long{color->rgb.red} << 16 | long{color->rgb.green} << 8 | color->rgb.blue) : 0;
    return Atom(Number(static_cast<double>(rgb)));
}

// Scales alpha to the range 0 to 1: 255 gives 1 and 51 gives 0.2. Null gives 0, fully transparent.
int64_t RecordingStagePlayer::TransparencyToAtom(SRGB* color)
{
    return Atom(Number(color ? color->rgb.alpha / 255.0 : 0.0));
}

// The prefix keeps text apart from other values: the text "true" becomes "string true" and is not
// the true atom. Null and an empty text share one atom.
int64_t RecordingStagePlayer::StringToAtom(const char* text, bool)
{
    return Atom(std::string("string ") + (text ? text : ""));
}

int64_t RecordingStagePlayer::TrueAtom()
{
    return Atom("true");
}

int64_t RecordingStagePlayer::FalseAtom()
{
    return Atom("false");
}

FilterScriptPlayer& RecordingStagePlayer::FilterScripts()
{
    if (!m_filterScripts)
        m_filterScripts = std::make_unique<StageFilterScripts<RecordingStagePlayer>>(*this);
    return *m_filterScripts;
}

bool RecordingStagePlayer::ApplyFilters(std::int64_t object, const CObList* filters)
{
    std::vector<std::int64_t> items{0};   // the leading empty slot
    if (filters)
        for (POSITION pos = filters->GetHeadPosition(); pos;) {
            auto* filter = static_cast<CGraphicEffect*>(const_cast<CObject*>(filters->GetNext(pos)));
            if (filter && filter->IsEnabled())
                items.push_back(filter->CreateASFilter(&FilterScripts()));
        }
    // Just the leading slot is left when the list is null, empty or has no enabled filter. The
    // object's filters are then cleared, and false tells the caller that none were applied.
    if (items.size() == 1) {
        ClearFilters(object);
        return false;
    }
    // The count leaves out the leading slot, since CreateASObject reads from slot 1: two enabled
    // filters make three items and a count of 2.
    const int64_t array = CreateASObject("Array", static_cast<long>(items.size() - 1), items.data());
    m_log.push_back("ApplyFilters " + std::to_string(object) + " " + m_atoms[static_cast<size_t>(array)]);
    return true;
}

bool RecordingStagePlayer::ApplyFilters(std::int64_t object, const GraphicEffectInstance* effects)
{
    return ApplyFilters(object, effects ? effects->GetFilters() : nullptr);
}

void RecordingStagePlayer::ClearFilters(std::int64_t object)
{
    m_log.push_back("ClearFilters " + std::to_string(object));
}

namespace {
// Fills row by row through Row, so any padding between rows is left alone. A buffer that is null
// or refuses the lock stays untouched; after a successful lock the unlock below must be reached.
void FillBits(CBitBuffer* bitmap, SRGB background)
{
    if (!bitmap || !bitmap->LockBits())
        return;
    for (int32_t y = 0; y < bitmap->height(); ++y)
        std::fill(bitmap->Row(y), bitmap->Row(y) + bitmap->width(), background.all);
    bitmap->UnlockBits();
}
} // namespace

void RecordingStagePlayer::DrawObject(CPicObj*, MATRIX* matrix, CBitBuffer* bitmap, SRGB& background)
{
    // A null matrix is recorded as the identity, so each draw leaves exactly one entry. DrawPage
    // adds to the same list, which keeps the order of mixed draws.
    m_drawMatrices.push_back(matrix ? *matrix : MATRIX{fixed1, 0, 0, fixed1, 0, 0});
    FillBits(bitmap, background);
    m_log.push_back("DrawObject");
}

void RecordingStagePlayer::DrawPage(CPicPage*, MATRIX* matrix, CBitBuffer* bitmap, SRGB& background, int frame, bool)
{
    m_drawMatrices.push_back(matrix ? *matrix : MATRIX{fixed1, 0, 0, fixed1, 0, 0});
    FillBits(bitmap, background);
    m_log.push_back("DrawPage " + std::to_string(frame));
}

// ---------------------------------------------------------------------------
// What a stage view borrows of the player.

namespace {
// Marks calls that arrive while m_busy is set, so the log shows which ones came during that time.
std::string BusyMark(bool busy)
{
    return busy ? " busy" : "";
}
} // namespace

bool RecordingStagePlayer::SetViewAndBitmap(CStagePlayerView* view, CBitBuffer* bitmap)
{
    // Compared before the member is overwritten. Just a different bitmap counts as a change; a new
    // view with the same bitmap answers false.
    const bool changed = bitmap != m_bitmap;
    m_view = view;
    m_bitmap = bitmap;
    m_log.push_back("SetViewAndBitmap" + BusyMark(m_busy));
    return changed;
}

void RecordingStagePlayer::SetScrollMatrix(CStagePlayerView*, const MATRIX* matrix, int drawMode)
{
    // A null matrix keeps the one from the previous call, while the draw mode is replaced either
    // way.
    if (matrix)
        m_scrollMatrix = *matrix;
    m_drawMode = drawMode;
    m_log.push_back("SetScrollMatrix" + BusyMark(m_busy));
}

void RecordingStagePlayer::MakeActiveView(CStagePlayerView* view)
{
    m_activeView = view;
    m_log.push_back("MakeActiveView" + BusyMark(m_busy));
}

void RecordingStagePlayer::DrawToBitmap()
{
    m_log.push_back("DrawToBitmap" + BusyMark(m_busy));
}

void RecordingStagePlayer::DrawStage(CStagePlayerView*, int, int)
{
    m_log.push_back("DrawStage" + BusyMark(m_busy));
}

// ---------------------------------------------------------------------------
// Transform drags of the free transform tool.

void RecordingStagePlayer::SetInTransformDrag(int kind, const std::vector<CPicObj*>& objects)
{
    m_transformDragKind = kind;
    m_transformDragKinds.push_back(kind);
    // The outline is shown while a transform drag runs, as on the live stage.
    m_drawBounds = kind != 0;
    // Kind 0 ends the drag and drops the objects. The log line still counts the objects passed in,
    // so an end with three objects logs "SetInTransformDrag 0 3" beside an empty list.
    m_transformDragObjects = kind ? objects : std::vector<CPicObj*>{};
    // These two kinds begin without a distortion or envelope from an earlier drag. Kind 0 leaves
    // both flags alone, so the last state can still be read after the drag ends.
    if (kind == 2 || kind == 4) {
        m_hasDistortion = false;
        m_hasEnvelope = false;
    }
    if (kind == 0)
        m_snapPointShown = false;
    m_log.push_back("SetInTransformDrag " + std::to_string(kind) + " " + std::to_string(objects.size()));
}

void RecordingStagePlayer::UpdateChildTransforms(CPicObj* object, const MATRIX& inverseStart, const MATRIX& m)
{
    m_childTransforms.push_back({object, inverseStart, m});
}

// A null matrix switches the distortion off but leaves the last matrix stored, so check
// m_hasDistortion before reading it. Null bounds likewise keep the old ones. Every call counts as
// an update.
void RecordingStagePlayer::SetDistortMatrixAndBounds(const FMATRIX* m, const SRECT* bounds, CPicObj* single)
{
    m_hasDistortion = m != nullptr;
    if (m)
        m_distortion = *m;
    if (bounds)
        m_distortBounds = *bounds;
    m_distortObject = single;
    ++m_distortUpdates;
}

void RecordingStagePlayer::SetEnvelopePointsAndDomain(const SPOINT points[25], const SRECT* bounds, const SRECT* domain,
                                              CPicObj* single)
{
    m_hasEnvelope = points != nullptr;
    // The array parameter is really a pointer, so the 25 is not checked: a caller that passes
    // points must supply all of them.
    if (points)
        std::copy(points, points + 25, m_envelopePoints);
    if (bounds)
        m_envelopeBounds = *bounds;
    if (domain)
        m_envelopeDomain = *domain;
    m_envelopeObject = single;
    ++m_envelopeUpdates;
}

void RecordingStagePlayer::CacheDirtySymbol(CDocumentPage* page)
{
    m_dirtySymbols.push_back(page);
}

void RecordingStagePlayer::SetStageFieldView(double angle)
{
    m_fieldView.push_back(angle);
}

void RecordingStagePlayer::SetStageVanishPoint(const SPOINT& point)
{
    m_vanishPoints.push_back(point);
}

void RecordingStagePlayer::MarkShapeForUpdate(CPicObj* object)
{
    m_markedShapes.push_back(object);
}

void RecordingStagePlayer::SetFlattenedShapeBounds(CPicObj* object, const SRECT& bounds)
{
    m_flattenedBounds.push_back({object, bounds});
}

void RecordingStagePlayer::UpdateTransform3D(CPicObj* object, const Matrix3D& matrix)
{
    m_transforms3D[object] = matrix;
    ++m_transform3DUpdates;
}

// Starts a new list of updates; without the clear, fills from an earlier drag would be mixed into
// this one.
void RecordingStagePlayer::StartFillTransformDrag(CPicObj* object, int fillIndex, int lineIndex)
{
    m_fillDragObject = object;
    m_fillDragFill = fillIndex;
    m_fillDragLine = lineIndex;
    m_fillDragUpdates.clear();
    m_inFillDrag = true;
}

void RecordingStagePlayer::UpdateFillTransformDrag(const SHAPE_FILL& fill)
{
    m_fillDragUpdates.push_back(fill);
}

void RecordingStagePlayer::SetInDrag(bool inDrag, const std::vector<CPicObj*>& objects)
{
    m_inDrag = inDrag;
    m_drawBounds = inDrag;
    m_dragObjects = inDrag ? objects : std::vector<CPicObj*>{};
    // Each object is told, as the live stage tells it (with the device
    // matrix of a view at 100 %: twips stay twips).
    MATRIX device;
    MatrixIdentity(&device);
    // Walks the argument, not m_dragObjects, which is already empty when a drag ends. The caller
    // must therefore pass the objects at the end as well, or none of them hears that the drag is
    // over.
    for (CPicObj* object : objects)
        if (object)
            object->SetInDrag(&device, inDrag);
}

void RecordingStagePlayer::UpdateTransform(CPicObj* object, const MATRIX& m)
{
    m_transforms[object] = m;
}

bool RecordingStagePlayer::QXP_DoPlay()
{
    // Counted before the hook runs, so a hook that reads the counter sees its own step included.
    ++m_qxpPlaySteps;
    if (m_onPlayStep)
        m_onPlayStep();
    return true;
}

void RecordingStagePlayer::ForceRenderCPicASObj(CPicASObj* object)
{
    m_forceRendered.push_back(object);
}

void RecordingStagePlayerManager::CacheUpdateTransform(CPicObj* object)
{
    m_transformed.push_back(object);
}

void RecordingStagePlayerManager::CacheChangedLayer(CPicObj* layer)
{
    m_changedLayers.push_back(layer);
}

void RecordingStagePlayerManager::SetStageFieldView(double angle)
{
    m_fieldView.push_back(angle);
}

void RecordingStagePlayerManager::SetMovieBounds(int32_t width, int32_t height)
{
    m_movieBounds.push_back({width, height});
}

void RecordingStagePlayerManager::RefreshCPicASObj(const std::vector<CPicObj*>& objects)
{
    m_scriptObjectRefreshes.push_back(objects);
}

void RecordingStagePlayer::BuildVideo(CPicObj* object, SharedQXBitmap* picture)
{
    char text[96];
    if (picture)
        std::snprintf(text, sizeof text, "BuildVideo %p %dx%d", static_cast<void*>(object), picture->Width(),
                      picture->Height());
    else
        std::snprintf(text, sizeof text, "BuildVideo %p none", static_cast<void*>(object));
    m_log.push_back(text);
}

// Can be called repeatedly: a recording that is already installed is returned with what it has
// recorded so far. Otherwise a new one takes the place of the current manager.
RecordingStagePlayerManager& RecordStage(CSketchDocPlayers& players)
{
    if (auto* recording = dynamic_cast<RecordingStagePlayerManager*>(players.StagePlayerManagerGiven()))
        return *recording;
    auto recording = std::make_unique<RecordingStagePlayerManager>();
    // The reference is taken before the move, which leaves the local pointer null. The players
    // then own the manager, so the reference holds while that manager stays installed.
    RecordingStagePlayerManager& result = *recording;
    players.SetStagePlayerManager(std::move(recording));
    return result;
}

// Without a display nothing is logged. Asking for the text object's id gives it one if it has none
// yet.
void RecordingStagePlayer::LoadText(StageDisplayObject* display, CPicObj* text)
{
    if (display)
        m_log.push_back("LoadText " + std::to_string(display->Atom()) + " " +
                        std::to_string(m_memory.GetStagePlayerIDForPicObj(text)));
}

std::int64_t RecordingStagePlayer::LoadPreviewLibraries(CPicASObj* object)
{
    if (!object || !object->GetTypeName() || object->GetPreviewClassname().IsEmpty())
        return NullObjectAtom();
    // A type name not seen before starts at 0, and its entry already counts in the size below, so
    // the first type gets number 1. Objects of the same type share one info atom.
    std::int64_t& info = m_libraryInfos[object->GetTypeName()];
    if (!info) {
        const std::string n = std::to_string(m_libraryInfos.size());
        info = Atom("object library info " + n);
        // Nothing left to download makes the libraries read as loaded from the start, so the
        // preview is there at once.
        m_properties[{info, "numLeftToDownload"}] = IntToAtom(0);
        m_properties[{info, "preview"}] = Atom("object kind preview " + n);
    }
    return info;
}
