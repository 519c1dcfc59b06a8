// One stage view's part of the live stage: the view's root sprite in the
// stage movie, the page shown under it and the stack of levels entered in
// place (symbols, objects that edit themselves in place, texts). Each level
// keeps its sprite, its accumulated matrix and the drawing context it was
// last drawn with, so the levels below the current one stay on the stage,
// dimmed, while the current one is edited.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "ObjectStore/StagePlayer.h"

class CPicObj;
class CPicShapeIter;
class CStagePlayer;
class StageDisplayObject;
class CStagePlayerView;

class ViewStage {
public:
    // One editing level.
    struct Level {
        CPicObj* edited = nullptr;   // the page at the bottom; the entered object above
        CPicObj* timeline = nullptr; // what this level shows
        std::int64_t sprite = 0;     // the level's sprite, a child of the root
        MATRIX matrix{};             // from the level to the page
        std::int64_t parent = 0;     // where the entered object's display object was
        std::int64_t index = -1;
        std::uint32_t displayFlags = 0; // and the flags it had
        DrawContext context;         // the context the level was last drawn with
        bool text = false;
        StageDisplayObject* display = nullptr; // the entered object's display object
        bool dimmed = false;         // faded under the level above
    };

    // The view is null for an export's stage.
    ViewStage(CStagePlayer* player, CStagePlayerView* view);
    ~ViewStage() = default;
    ViewStage(const ViewStage&) = delete;
    ViewStage& operator=(const ViewStage&) = delete;

    void SetAtom(std::int64_t root) { mRoot = root; }
    std::int64_t Atom() const { return mRoot; }
    CStagePlayerView* View() const { return mView; }

    // Shows a page (null: none). A page already shown at a level of the
    // stack leaves the stack as it is.
    void SetPage(CPicObj* page);
    // Enters an object in place (its in-place edit object is shown above the
    // current level, which is dimmed) and leaves it again.
    // An instance's display object is hidden while its symbol is edited
    // above it, and shown again (its contents redrawn) when it is left; an
    // object that edits itself moves onto the new level and back. An
    // instance entered at `frame` of its timeline (-1: its own placement)
    // places the level where it is shown there: between a classic tween's
    // keyframes, where the tween puts it.
    void PushInPlaceEditing(CPicObj* instance, int frame = -1);
    void PopInPlaceEditing(CPicObj* instance);
    // A text edited in place: its display object moves onto a level of its
    // own (not dimmed below) and back to where it was.
    void PushInPlaceTextEditing(CPicObj* text);
    void PopInPlaceTextEditing(CPicObj* text);
    // Lets the current timeline mark its active objects.
    void SetActiveObjects();
    // Draws the current level with the context (its frames, flags and view
    // taken from the view).
    void Draw(DrawContext* context);
    // The frames a view's drawing of `frame` covers and how the others than
    // `frame` show (its onion skins; DrawContext's onionMode).
    static void OnionRange(CStagePlayerView& view, int32_t frame, int32_t& first, int32_t& last, int& mode);
    // Draws one object directly under the root with the context: an export
    // of the object alone.
    void DrawObject(CPicObj* object, DrawContext& context);
    // Takes an object drawn under the root off the stage again.
    void ClearObject(CPicObj* object);
    // The objects of a walk (a selection) drawn side by side under the root,
    // each at the context's frame counted from its own keyframe; and taken
    // off the stage again.
    void DrawIterator(CPicShapeIter* iterator, DrawContext& context);
    void ClearIterator(CPicShapeIter* iterator);
    // A sprite-sheet frame: the object drawn in a sprite of its own placed
    // at the matrix, under the root; the sprites are kept as the frames.
    void AddSpriteSheetFrame(CPicObj* object, const MATRIX& matrix, DrawContext& context);
    const std::vector<std::pair<CPicObj*, std::int64_t>>& SpriteSheetFrames() const { return mSpriteSheetFrames; }
    // Takes each sprite-sheet frame's object off the stage again, and its
    // sprite: the objects keep no display under them.
    void ClearSpriteSheetFrames();
    // Draws every level again with its saved context.
    void RedrawStage(bool activeView);
    // The same for the levels showing one of the timelines only.
    void RedrawTimelines(const std::vector<CPicObj*>& timelines, bool activeView);
    // Dims every level below the current one again (a level under a
    // symbol's level only while the view dims around symbols; the others
    // are undimmed).
    void UpdateInPlaceColorTransforms();
    // Whether the levels were last dimmed with the view dimming around
    // symbols.
    bool DimmedAroundSymbols() const { return mDimsAroundSymbols; }
    // Whether the timeline is shown on a level dimmed under another.
    bool DimsTimeline(const CPicObj* timeline) const;
    // Every page level brings its tab-order labels up to date, each object
    // once however many levels show it.
    void UpdateTabOrderMode();
    void AdjustPointForInPlaceEditMatrix(SPOINT& point) const;
    MATRIX GetCurrentViewMatrix() const;
    // Prints the stage movie's tree from the object (0: the view's root).
    void Dump(std::int64_t object);

    const std::vector<Level>& Levels() const { return mStack; }
    const Level* Current() const { return mStack.empty() ? nullptr : &mStack.back(); }
    // The timeline of the symbol edited in place that the current level
    // lies in; null on a document page.
    const CPicPage* EnteredSymbolTimeline() const;

    // How a level's timeline draws itself onto the stage; by default its
    // own stage drawing (a page its layers, each its keyframes' objects).
    std::function<void(CPicObj* timeline, DrawContext& context)> drawTimeline;
    // Whether an object is a document page (the walk of SetPage stops
    // there); by default only the bottom level is.
    std::function<bool(CPicObj* object)> isPage;
    // The object tree's parts of entering and leaving: a symbol's contents
    // taken off its display object and drawn into it again; the active
    // objects of a timeline marked with a context; a text's display object
    // brought up to date. Unset, nothing is done.
    std::function<void(CPicObj* instance, StageDisplayObject* display)> clearSymbolStage;
    std::function<void(CPicObj* instance, StageDisplayObject* display)> redrawSymbolGuts;
    std::function<void(CPicObj* timeline, DrawContext& context)> setActiveObjects;
    std::function<void(CPicObj* text, StageDisplayObject* display)> updateTextDisplay;
    // How a page brings its tab-order labels up to date (the objects already
    // done are in `seen`); by default the page's compiled clips, wherever
    // they lie in its tree, update theirs.
    std::function<void(CPicObj* page, std::vector<CPicObj*>& seen)> updateTabOrderMode;
    // How an object drawn under a sprite leaves it (also a level's timeline
    // when the level goes); by default the object's own ClearStage.
    std::function<void(CPicObj* object, std::int64_t parent)> clearStage;

private:
    // Draws level `i` again with its saved context, as RedrawStage does.
    void RedrawLevel(std::size_t i, bool activeView);
    std::int64_t NewLevelSprite();
    void ClearLevel(const Level& level);
    void Dim(Level& level);
    // Dims a level under a new level (a symbol's when `underSymbol`), or
    // undims it when the view shows the pages around symbols as they are.
    void DimUnder(Level& level, bool underSymbol);
    void Undim(Level& level);
    // The motion paths of a level's timeline shown or hidden as the level
    // is dimmed or not.
    void ShowMotionPaths(const Level& level);
    void TellCurrentPage(CPicObj* timeline);
    void DrawTimeline(CPicObj* timeline, DrawContext& context);

    CStagePlayer* mPlayer;
    CStagePlayerView* mView;
    std::int64_t mRoot = 0;
    std::vector<Level> mStack;
    bool mRedrawAfterLeave = false;
    bool mDimsAroundSymbols = true;
    std::vector<std::pair<CPicObj*, std::int64_t>> mSpriteSheetFrames;
};
