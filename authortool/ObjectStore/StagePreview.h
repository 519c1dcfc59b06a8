// Whether the authoring stage must draw an object or a page through the
// live-stage player rather than with the vector renderer alone: objects
// placed in 3D, script and compiled-clip objects, text, symbol instances
// cached as bitmaps on an opaque background, compiled clips, and anything
// holding one. With `deep` also shapes with special strokes (when the
// document has a player), bitmaps, and mask layers masking with a shape
// stroked dotted or stippled.
#pragma once

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <vector>

#include "mivrel/String.h"

class ChangedConnectionTracker;
class CDocumentModel;
class CPicASObj;
class CPicObj;
class CPicPage;
class IStagePlayer;
class StageDisplayObject;

bool ObjectRequiresZuzorArodPreview(CPicObj* object, int frame, bool deep);
// Every layer from the last to the first: the objects of its keyframe at
// `frame` (at their frame within the span).
bool RequiresZuzorArodPreview(CPicPage* page, int frame, bool deep);
// Any frame of any scene or symbol of the document outside the library's
// trash (each page's content loaded while it is looked at), without `deep`.
bool RequiresZuzorArodPreview(CDocumentModel* doc);

// ---------------------------------------------------------------------------
// The preview of a script-backed object: the script object that the stage
// movie runs for it (made from the script libraries of the object's type)
// and the object's own host object, by which the stage movie names it.
// Until Initialize finds a preview object the preview is not initialised:
// every operation then does nothing and answers its default (false, -1, an
// empty text; true where noted). A type whose libraries the stage movie
// cannot provide keeps its objects' previews uninitialised. The owner shuts
// an initialised preview down while its player lives (the host object
// stays locked otherwise).

class StagePreview
{
public:
    StagePreview() = default;
    StagePreview(const StagePreview&) = delete;
    StagePreview& operator=(const StagePreview&) = delete;

    // Once: the libraries of the object's type are loaded, the player is
    // run while they download (never longer than the player's
    // run-until-clean time-out), and the preview object is read. Without
    // one the preview stays uninitialised.
    void Initialize(IStagePlayer* player, CPicASObj* object);
    // The clock that wait reads (the steady clock unless a test gives its
    // own); answers the one it replaces. Null restores the steady clock.
    using ClockFunction = std::chrono::steady_clock::time_point (*)();
    static ClockFunction SetClock(ClockFunction clock);
    bool Initialized() const { return m_player != nullptr; }
    IStagePlayer* Player() const { return m_player; }
    std::int64_t PreviewObject() const { return m_previewObject; }
    // The host object's value (0 without one).
    std::int64_t WrapperAtom() const { return m_wrapperAtom; }

    // The stage movie lets go of every instance; the host object is
    // unlocked and the preview is uninitialised again.
    void Shutdown();
    // The preview's data text; false when not initialised.
    bool getDataFromAS(CString& data);
    // A display object (or, null, none) becomes an instance of the
    // preview; the player finishes the batch later.
    void addInstance(StageDisplayObject* display);
    void cleanUpInstance(StageDisplayObject* display);
    // No call for an empty map.
    void cleanUpInstances(const std::map<long long, StageDisplayObject*>& displays);
    // The box's new width and height, then its old x, y, width and height,
    // in twips; true when the preview answers true, and without a call when
    // the map is empty or the preview is not initialised.
    bool updateRawBounds(int newWidth, int newHeight, int oldX, int oldY, int oldWidth, int oldHeight, int flags,
                         const std::map<long long, StageDisplayObject*>& displays);
    // No call for an empty list.
    void fixDataForChangedXns(bool commit, ChangedConnectionTracker* tracker, const std::vector<long long>& changes);

    // A method of the preview object with the arguments as given (the host
    // object is not added); 0 when not initialised.
    std::int64_t Invoke(const char* name, std::initializer_list<std::int64_t> arguments);
    std::int64_t Invoke(const char* name, const std::vector<std::int64_t>& arguments);
    // The answer as an integer (-1 when not initialised or without an
    // answer), as a flag (true only for the true value), as text.
    int InvokeInt(const char* name, std::initializer_list<std::int64_t> arguments);
    bool InvokeBool(const char* name, std::initializer_list<std::int64_t> arguments);
    CString InvokeText(const char* name, std::initializer_list<std::int64_t> arguments);

    // Runs the player while a library information object reports libraries
    // left to download: that count plus one play steps each time, until
    // none is left, the count is negative or the time-out has passed.
    // Answers the play steps run.
    static long WaitForLibraries(IStagePlayer* player, std::int64_t info);
    // A value that is an object (neither no value nor the null object).
    static bool IsObject(IStagePlayer* player, std::int64_t value);

private:
    static ClockFunction s_clock;
    IStagePlayer* m_player = nullptr;
    std::int64_t m_previewObject = 0;
    std::int64_t m_wrapperAtom = 0;
};
