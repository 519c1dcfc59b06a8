// A stage view's root sprite, its page and its in-place editing levels.
#include "LiveStage/ViewStage.h"

#include <algorithm>

#include "ObjectStore/MotionTransform.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicShapeIter.h"
#include "ObjectStore/PicSwf.h"
#include "ObjectStore/StageDisplayObject.h"
#include "ObjectStore/PicSymbol.h"
#include "LiveStage/LiveStage.h"
#include "StageView/StageView.h"

namespace {

// Bits of DrawContext::flags. Draw and RedrawLevel set most of them from the view's state;
// entering and leaving a level moves kShowsLevel, and AddSpriteSheetFrame decides
// kSpriteSheetSymbol.
constexpr uint32_t kMultipleFrames = 0x200;
constexpr uint32_t kShowsLevel = 0x20;
constexpr uint32_t kAfterLeave = 0x40;
constexpr uint32_t kActiveButtons = 0x800;
constexpr uint32_t kThumbnail = 0x10;
constexpr uint32_t kOutlines = 0x4000;
constexpr uint32_t kSpriteSheetSymbol = 0x10000;

MATRIX Identity()
{
    MATRIX m;
    MatrixIdentity(&m);
    return m;
}

// The object shown when an instance is entered: a symbol's timeline, or the
// object itself for those that edit in place.
CPicObj* InPlaceEditObject(CPicObj* instance)
{
    // The rest of the code tells the two kinds of level apart by this result: a timeline different
    // from the instance means a symbol was entered, an equal one means the object edits itself.
    if (auto* symbol = dynamic_cast<CPicSymbol*>(instance))
        return symbol->GetInPlaceEditObject();
    return instance;
}

} // namespace

ViewStage::ViewStage(CStagePlayer* player, CStagePlayerView* view) : mPlayer(player), mView(view) {}

std::int64_t ViewStage::NewLevelSprite()
{
    QXAtom none[1] = {0};
    QXAtom sprite = mPlayer->CreateASObject("kesto.display.Sprite", 0, none);
    // A sprite made while there is no root is returned without a parent, and a failed creation
    // returns 0. Otherwise addChild appends it, so a newer level lies above the older ones.
    if (!sprite || !mRoot)
        return sprite;
    QXAtom child[2] = {mRoot, sprite};
    mPlayer->InvokeMethod(mRoot, "addChild", 1, child);
    return sprite;
}

void ViewStage::ClearLevel(const Level& level)
{
    if (!level.sprite)
        return;
    // The timeline's display is taken off while the sprite is still under the root. A text level
    // skips this: its display object was only borrowed, and PopInPlaceTextEditing has already
    // moved it back.
    if (level.timeline && !level.text) {
        if (clearStage)
            clearStage(level.timeline, level.sprite);
        else
            level.timeline->ClearStage(level.sprite, mPlayer);
    }
    if (mRoot) {
        QXAtom child[2] = {mRoot, level.sprite};
        mPlayer->InvokeMethod(mRoot, "removeChild", 1, child);
    }
}

void ViewStage::Dim(Level& level)
{
    // The second argument is true without a view or in preview draw mode, and false in the view's
    // other draw modes.
    QXAtom a[3] = {mPlayer->Root(), level.sprite,
                   mView && !mView->PreviewDrawMode() ? mPlayer->FalseAtom() : mPlayer->TrueAtom()};
    mPlayer->InvokeMethod(mPlayer->Root(), "ApplyInPlaceColorTranform", 2, a);
    // Marked before the motion paths are brought up to date, so that DimsTimeline already counts
    // this level if it is asked meanwhile.
    level.dimmed = true;
    ShowMotionPaths(level);
}

void ViewStage::DimUnder(Level& level, bool underSymbol)
{
    if (underSymbol && mView && !mView->DimsAroundSymbols())
        Undim(level);
    else
        Dim(level);
}

void ViewStage::Undim(Level& level)
{
    // The colour transform is cleared even on a level that was not dimmed, but the motion paths
    // are gone through only when the state really changes.
    mPlayer->ClearColorTransform(level.sprite);
    const bool was = level.dimmed;
    level.dimmed = false;
    if (was)
        ShowMotionPaths(level);
}

void ViewStage::ShowMotionPaths(const Level& level)
{
    // The renderer draws no motion paths on the pages it fades around an
    // edit: the stage hides those of the level's motion tweens while it is
    // dimmed.
    auto* page = dynamic_cast<CPicPage*>(level.timeline);
    // Only a page timeline has layers of keyframes to walk. The cast gives null for other objects,
    // including an empty timeline.
    if (!page || level.text)
        return;
    for (CPicObj* layer = page->GetFirstChild(); layer; layer = layer->GetNext())
        for (CPicObj* key = layer->GetFirstChild(); key; key = key->GetNext())
            if (CPicFrame* frame = key->GetCPicFramePtr();
                frame && frame->GetSpanType() == CPicFrame::kMotionSpan && frame->IsMotionObject(true))
                frame->ShowMotionPathOnStage();
}

bool ViewStage::DimsTimeline(const CPicObj* timeline) const
{
    for (const Level& level : mStack)
        if (level.dimmed && level.timeline == timeline)
            return true;
    return false;
}

void ViewStage::TellCurrentPage(CPicObj* timeline)
{
    // No timeline is reported to the stage movie as id 0.
    QXAtom a[2] = {mPlayer->Root(), mPlayer->IntToAtom(timeline ? timeline->GetStagePlayerId() : 0)};
    mPlayer->InvokeMethod(mPlayer->Root(), "SetCurrentPage", 1, a);
}

void ViewStage::DrawTimeline(CPicObj* timeline, DrawContext& context)
{
    if (drawTimeline) {
        drawTimeline(timeline, context);
        return;
    }
    if (timeline)
        timeline->stageDraw(&context);
}

void ViewStage::SetPage(CPicObj* page)
{
    if (!mStack.empty()) {
        // Looks from the top level down for one that already shows the page, and stops after the
        // nearest document page. With levels page, symbol A, symbol B, asking for A's timeline
        // returns here and leaves B open. Where isPage names a higher level as a document page,
        // levels below that one are not searched, and the stack is rebuilt even if one of them
        // shows the page.
        for (std::size_t i = mStack.size(); i-- > 0;) {
            if (mStack[i].timeline == page)
                return;
            const bool documentPage = isPage ? isPage(mStack[i].timeline) : i == 0;
            if (documentPage)
                break;
        }
        // Levels are left from the top through the pop methods, because each pop puts the entered
        // object's display object back under the level below, which must still exist. The bottom
        // level has no entered object, so it is only cleared.
        while (mStack.size() >= 2) {
            const std::size_t before = mStack.size();
            if (mStack.back().text)
                PopInPlaceTextEditing(mStack.back().edited);
            else
                PopInPlaceEditing(mStack.back().edited);
            if (mStack.size() == before)
                mStack.pop_back();   // a level its object no longer leaves
        }
        if (mStack.size() == 1)
            ClearLevel(mStack.front());
    }
    mStack.clear();
    if (!page)
        return;
    Level bottom;
    // At the bottom the edited object and the timeline are the same, so code that looks for symbol
    // levels passes over it.
    bottom.edited = page;
    bottom.timeline = page;
    bottom.sprite = NewLevelSprite();
    bottom.matrix = Identity();
    bottom.context.flags = kDrawPass;
    mStack.push_back(bottom);
    TellCurrentPage(page);
}

void ViewStage::PushInPlaceEditing(CPicObj* instance, int frame)
{
    if (mStack.empty() || !instance)
        return;
    CPicObj* timeline = InPlaceEditObject(instance);
    // Entering what the current level already shows would stack the same timeline on itself, so it
    // is refused.
    if (!timeline || timeline == mStack.back().timeline)
        return;
    // This reference points into mStack and holds only until push_back below, which may move the
    // levels. Everything that changes the level underneath has to come before it.
    Level& current = mStack.back();
    mDimsAroundSymbols = !mView || mView->DimsAroundSymbols();
    DimUnder(current, timeline != instance);
    current.context.flags &= ~kShowsLevel;
    // Stored in the saved context, so redrawing the level underneath keeps leaving the instance
    // out until PopInPlaceEditing resets it.
    current.context.excluded = instance;

    Level level;
    level.edited = instance;
    level.timeline = timeline;
    level.sprite = NewLevelSprite();
    level.context.flags = kDrawPass;
    level.display = instance->ActiveObjectForView(mView);
    if (timeline == instance) {
        // An object that edits itself keeps the coordinates of the level it lies in. Its parent,
        // index and flags are noted because its display object is about to move away and has to
        // return to the same place.
        level.matrix = current.matrix;
        if (level.display) {
            level.parent = level.display->parent();
            level.index = level.display->IndexInParent();
            level.displayFlags = level.display->Flags();
        }
    } else {
        MATRIX own = Identity();
        if (frame >= 0)
            own = ClassicTweenMatrixAt(instance, frame);
        else
            instance->GetMatrix(&own);
        // The instance's own placement is applied first, then that of the level around it. A
        // symbol placed at (100, 50) inside a level that is itself shifted by (20, 10) gets a
        // level at (120, 60) on the page.
        MatrixConcat(&own, &current.matrix, &level.matrix);
        if (level.display) {
            if (clearSymbolStage)
                clearSymbolStage(instance, level.display);
            level.display->visible(false);
            level.display->SetFlag(StageDisplayObject::kHiddenForInPlaceEdit, true);
            // The hidden display object stays where it is, so no index or flags are kept. The
            // parent is noted only to check on leaving that it still lies in the same place.
            level.parent = level.display->parent();
        }
    }
    mPlayer->ApplyTransform(level.sprite, level.matrix);
    if (timeline == instance && level.display && level.sprite) {
        // The object's display object moves onto the level, found there
        // by the level's drawing; the page's drawing leaves it there.
        instance->HoldStageDisplayUnder(level.sprite, level.display);
        level.display->SetFlag(StageDisplayObject::kHiddenForInPlaceEdit, true);
        mPlayer->AddChildToParentAt(level.display->Atom(), level.sprite, 0);
        // Entered while selected, it shows no frame of its own there.
        instance->PrepareSelectionFeedback(level.display);
    }
    mStack.push_back(level);
    // An object that edits itself belongs to the timeline already announced, so the current page
    // changes only for a symbol.
    if (timeline != instance)
        TellCurrentPage(timeline);
}

void ViewStage::PopInPlaceEditing(CPicObj* instance)
{
    // Only the top level can be left, and only by the object that entered it. The bottom page and
    // text levels are refused.
    if (mStack.size() < 2 || mStack.back().edited != instance || mStack.back().text)
        return;
    Level& top = mStack.back();
    StageDisplayObject* own = instance->ActiveObjectForView(mView);
    // Worked out before anything is moved, since the steps below can change which display object
    // the instance has. The answer is used at the very end, when the level underneath has become
    // current.
    const bool displayChanged = mPlayer->ActiveViewOf() == mView && top.display != own;
    if (top.timeline == instance) {
        if (top.sprite)
            instance->ForgetStageDisplayUnder(top.sprite);
        if (top.parent) {
            // The display object saved on entry is moved back only if the instance still reports
            // it under the old parent. If it has been replaced meanwhile, the saved pointer is not
            // used, and UpdateSelf still brings the instance up to date.
            if (top.display && instance->DisplayObjectUnder(top.parent) == top.display) {
                mPlayer->AddChildToParentAt(top.display->Atom(), top.parent, static_cast<long>(top.index));
                top.display->SetFlags(top.displayFlags);
            }
            instance->UpdateSelf(mPlayer);
            // Remembered for the next Draw, which passes it on once and resets it.
            mRedrawAfterLeave = true;
        }
    } else if (top.display) {
        top.display->visible(true);
        top.display->SetFlag(StageDisplayObject::kHiddenForInPlaceEdit, false);
        // If the same display object is still in its place, only the symbol's contents are drawn
        // into it again. If the instance has a different one now, its whole layer is noted as
        // changed, provided the instance still lies in a parent.
        if (own == top.display && top.display->parent() == top.parent) {
            if (redrawSymbolGuts)
                redrawSymbolGuts(instance, top.display);
        } else if (own != top.display && instance->GetParent()) {
            if (CPicLayer* layer = instance->OwnerLayer())
                mPlayer->CacheChangedLayer(layer);
        }
    }
    // Done after the display object has gone back to its parent, because the level's sprite and
    // what is left under it go away here.
    ClearLevel(top);
    mStack.pop_back();
    Level& current = mStack.back();
    current.context.flags |= kShowsLevel;
    current.context.excluded = nullptr;
    Undim(current);
    // Announces the timeline of the nearest symbol level left on the stack. With page, symbol and
    // a self-editing object remaining, the object is passed over and the symbol's timeline is
    // told; with no symbol level the bottom page is.
    for (std::size_t i = mStack.size(); i-- > 0;) {
        if (mStack[i].timeline != mStack[i].edited) {
            TellCurrentPage(mStack[i].timeline);
            return;
        }
    }
    TellCurrentPage(mStack.front().timeline);
    // Runs after the pop, so the active objects are marked in the level that is current now.
    if (displayChanged)
        SetActiveObjects();
}

void ViewStage::PushInPlaceTextEditing(CPicObj* text)
{
    // The text has to have a display object in this view. Without one no level is made, and a
    // later PopInPlaceTextEditing for it does nothing.
    if (mStack.empty() || !text || mStack.back().timeline == text)
        return;
    StageDisplayObject* display = text->ActiveObjectForView(mView);
    if (!display)
        return;
    const Level& current = mStack.back();
    Level level;
    level.edited = text;
    level.timeline = text;
    level.text = true;
    level.sprite = NewLevelSprite();
    // The text is edited in the coordinates of the level it lies in, so the matrix is taken over
    // unchanged.
    level.matrix = current.matrix;
    level.context.flags = kDrawPass;
    level.display = display;
    level.parent = display->parent();
    level.index = display->IndexInParent();
    level.displayFlags = display->Flags();
    mPlayer->ApplyTransform(level.sprite, level.matrix);
    mStack.push_back(level);
    // Held by the level: the page's drawing (a layer drawn again after an
    // edit) leaves it there, and the level's own drawing finds it there
    // rather than making the text a second display object, which would
    // leave this one flagged and out of every later drawing of the page.
    display->SetFlag(StageDisplayObject::kHiddenForInPlaceEdit, true);
    text->HoldStageDisplayUnder(level.sprite, display);
    mPlayer->AddChildToParentAt(display->Atom(), level.sprite, 0);
    display->suppressTransformsForTextEdit(true);
    const std::int64_t content = display->content();
    // Cleared on the text's content, not on the display object that holds it.
    mPlayer->ClearFilters(content);
    mPlayer->ClearColorTransform(content);
    // The view draws the edited text whole over the stage (box, characters,
    // range and inline objects): the level keeps it out of the stage's
    // picture, which would show its box's edges twice.
    DisplayObject(mPlayer, level.sprite).visible(false);
}

void ViewStage::PopInPlaceTextEditing(CPicObj* text)
{
    if (mStack.size() < 2 || mStack.back().edited != text || !mStack.back().text)
        return;
    const Level& top = mStack.back();
    text->ForgetStageDisplayUnder(top.sprite);
    // The display object is asked for again, not taken from the level, as the text may have
    // received another one while it was edited.
    if (StageDisplayObject* display = text->ActiveObjectForView(mView)) {
        // Only this flag goes back to its value on entry, so a text that was already hidden for an
        // outer edit stays hidden. Other flags keep what editing gave them.
        display->SetFlag(StageDisplayObject::kHiddenForInPlaceEdit,
                         (top.displayFlags & StageDisplayObject::kHiddenForInPlaceEdit) != 0);
        mPlayer->AddChildToParentAt(display->Atom(), top.parent, static_cast<long>(top.index));
        if (updateTextDisplay)
            updateTextDisplay(text, display);
        display->suppressTransformsForTextEdit(false);
    }
    // For a text level this only removes the sprite. The level underneath was not dimmed on entry,
    // so there is nothing to undim.
    ClearLevel(top);
    mStack.pop_back();
}

void ViewStage::SetActiveObjects()
{
    if (mStack.empty())
        return;
    const Level& current = mStack.back();
    DrawContext context;
    context.player = mPlayer;
    context.parentKey = current.sprite;
    // The two values differ only by 0x200, the bit of kMultipleFrames: 0x81 | 0x200 is 0x281.
    context.flags = mView && mView->EditMultiple() ? 0x281 : 0x81;
    if (mView) {
        context.frame = mView->ActiveFrame();
        context.view = mView;
    }
    if (setActiveObjects)
        setActiveObjects(current.timeline, context);
    else if (current.timeline)
        current.timeline->stageSetActiveObjects(&context);
}

void ViewStage::DrawObject(CPicObj* object, DrawContext& context)
{
    if (!object)
        return;
    context.player = mPlayer;
    context.view = mView;
    // The object goes directly under the root, outside the level stack. ClearObject has to be
    // called with the same root to take it off again.
    context.parentKey = mRoot;
    context.childIndex = 0;
    DrawTimeline(object, context);
}

void ViewStage::ClearObject(CPicObj* object)
{
    if (!object || !mRoot)
        return;
    if (clearStage) {
        clearStage(object, mRoot);
        return;
    }
    object->ClearStage(mRoot, mPlayer);
}

void ViewStage::DrawIterator(CPicShapeIter* iterator, DrawContext& context)
{
    if (!iterator)
        return;
    context.player = mPlayer;
    context.view = mView;
    context.parentKey = mRoot;
    context.childIndex = 0;
    const std::int32_t frame = context.frame;
    iterator->Reset();
    for (CPicObj* object = iterator->Next(); object; object = iterator->Next()) {
        // Each object shows the frame counted from its own keyframe.
        DrawContext own = context;
        // For a context frame of 12, an object whose keyframe starts at 10 is drawn at its frame
        // 2. The copy keeps this offset from reaching the next object.
        if (CPicFrame* keyframe = object->GetFrameFromPicObj())
            own.frame = frame - keyframe->FrameNum();
        DrawTimeline(object, own);
        // Counted on the caller's context, from which the next copy is made, so the objects get
        // indexes 0, 1, 2 and so on.
        ++context.childIndex;
    }
    context.frame = frame;
    iterator->Reset();
}

void ViewStage::ClearIterator(CPicShapeIter* iterator)
{
    if (!iterator)
        return;
    // Takes off what the iterator yields now, so it must still yield the objects that were drawn
    // with it.
    iterator->Reset();
    for (CPicObj* object = iterator->Next(); object; object = iterator->Next())
        ClearObject(object);
    iterator->Reset();
}

void ViewStage::AddSpriteSheetFrame(CPicObj* object, const MATRIX& matrix, DrawContext& context)
{
    if (!object || !mRoot)
        return;
    QXAtom none[1] = {0};
    const QXAtom sprite = mPlayer->CreateASObject("kesto.display.Sprite", 0, none);
    if (!sprite)
        return;
    // Inserted at index 0, so a later frame comes before the earlier ones among the root's
    // children, while mSpriteSheetFrames keeps the order in which they were added.
    mPlayer->AddChildToParentAt(sprite, mRoot, 0);
    mPlayer->ApplyTransform(sprite, matrix);
    context.player = mPlayer;
    context.view = mView;
    context.parentKey = sprite;
    context.childIndex = 0;
    // Set or cleared on each call, because a caller may use one context for several frames and the
    // bit of the previous object would carry over.
    if (object->IsPicSymbol())
        context.flags |= kSpriteSheetSymbol;
    else
        context.flags &= ~kSpriteSheetSymbol;
    DrawTimeline(object, context);
    // The object is kept as a plain pointer and used again by ClearSpriteSheetFrames, so it must
    // live until then.
    mSpriteSheetFrames.emplace_back(object, sprite);
}

void ViewStage::ClearSpriteSheetFrames()
{
    // Each object leaves its sprite before the sprite leaves the root.
    for (const auto& [object, sprite] : mSpriteSheetFrames) {
        if (clearStage)
            clearStage(object, sprite);
        else
            object->ClearStage(sprite, mPlayer);
        if (mRoot)
            mPlayer->RemoveFromParent(sprite);
    }
    mSpriteSheetFrames.clear();
}

void ViewStage::OnionRange(CStagePlayerView& view, int32_t frame, int32_t& first, int32_t& last, int& mode)
{
    mode = 0;
    first = last = frame;
    if (!view.ShowBetween() && !view.EditMultiple())
        return;
    const int32_t from = view.FirstOnion(), to = view.LastOnion();
    // With frame 10 shown, a range of 8 to 13 is taken over as it is. A range of 12 to 15 does not
    // contain the frame, so the result stays 10 to 10 with mode 0.
    if (from > frame || to < frame)
        return;
    first = from;
    last = to;
    // Frames of the range other than the one shown: faded (1) or in
    // outlines (2) when shown, else not drawn (0).
    if (view.ShowBetween())
        mode = view.BetweenAsOutlines() ? 2 : 1;
}

void ViewStage::Draw(DrawContext* context)
{
    if (!context || mStack.empty())
        return;
    // Only the top level is drawn here. The levels below are drawn again through RedrawLevel from
    // the contexts saved at the end of this method.
    Level& current = mStack.back();
    context->player = mPlayer;
    context->parentKey = current.sprite;
    context->childIndex = 0;
    if (mView) {
        // The layers draw the frames of the range around the frame shown:
        // the view's onion range while it shows onion skins or edits several
        // frames, else (or when it leaves the frame out) that frame alone;
        // frames given by the caller come with their range.
        if (!(context->flags & kDrawFrameGiven)) {
            context->frame = mView->ActiveFrame();
            OnionRange(*mView, context->frame, context->firstFrame, context->lastFrame, context->onionMode);
        }
        if (mView->EditMultiple())
            context->flags |= kMultipleFrames;
        else
            context->flags &= ~(kMultipleFrames | kShowsLevel);
        context->flags |= kShowsLevel;
        // These bits are only added, so one that is already in the caller's context stays set.
        if (mView->ButtonsActive())
            context->flags |= kActiveButtons;
        if (mView->IsThumbnailPreview())
            context->flags |= kThumbnail;
        if (mView->OutlineDrawMode())
            context->flags |= kOutlines;
        context->view = mView;
    }
    if (mRedrawAfterLeave) {
        context->flags |= kAfterLeave;
        mRedrawAfterLeave = false;
    }
    // Inside a symbol edited in place its objects are drawn in the symbol's
    // timeline, as they are inside an instance.
    context->timeline = EnteredSymbolTimeline();
    DrawTimeline(current.timeline, *context);
    // Saved after the drawing so that RedrawLevel can repeat it, also once another level has been
    // entered above this one.
    current.context = *context;
}

const CPicPage* ViewStage::EnteredSymbolTimeline() const
{
    // The nearest level above the page that shows a symbol's timeline (an
    // object editing itself, or a text, lies in the timeline below it).
    for (std::size_t i = mStack.size(); i-- > 1;) {
        const Level& level = mStack[i];
        if (level.text || level.timeline == level.edited)
            continue;
        if (isPage && isPage(level.timeline))
            return nullptr;
        return dynamic_cast<const CPicPage*>(level.timeline);
    }
    return nullptr;
}

void ViewStage::RedrawLevel(std::size_t i, bool activeView)
{
    Level& level = mStack[i];
    if (level.text)
        return;
    if (mView && mView->OutlineDrawMode())
        level.context.flags |= kOutlines;
    else
        level.context.flags &= ~kOutlines;
    level.context.flags |= kDrawViewDrawing;
    if (activeView)
        level.context.flags |= kDrawActiveView;
    else
        level.context.flags &= ~kDrawActiveView;
    const bool top = i + 1 == mStack.size();
    // When the view has moved on, from frame 5 to 8 for example, the saved context no longer fits
    // and the top level goes through Draw, which works out frame and range again and saves them.
    // The given-frame bit has to come off first, or Draw would keep frame 5.
    if (top && mView && mView->ActiveFrame() != level.context.frame) {
        DrawContext context = level.context;
        context.flags &= ~kDrawFrameGiven;
        Draw(&context);
    } else if (level.context.player) {
        // (A level not drawn yet has no saved context to draw with.)
        DrawContext context = level.context;
        DrawTimeline(level.timeline, context);
    }
}

void ViewStage::RedrawStage(bool activeView)
{
    // From the page up to the current level.
    for (std::size_t i = 0; i < mStack.size(); ++i)
        RedrawLevel(i, activeView);
    // Preview instances the drawing added are finished as one batch.
    mPlayer->FinishAddInstances();
}

void ViewStage::RedrawTimelines(const std::vector<CPicObj*>& timelines, bool activeView)
{
    bool drew = false;
    for (std::size_t i = 0; i < mStack.size(); ++i)
        if (std::find(timelines.begin(), timelines.end(), mStack[i].timeline) != timelines.end()) {
            RedrawLevel(i, activeView);
            drew = true;
        }
    // A batch is closed only when a level was really gone through.
    if (drew)
        mPlayer->FinishAddInstances();
}

void ViewStage::UpdateInPlaceColorTransforms()
{
    // The number of levels to dim, counted from the bottom. Page, symbol, symbol gives 2. Page,
    // symbol, text gives 1, because a text leaves the level it lies in undimmed, and page with
    // text gives 0.
    std::size_t dimmed = mStack.empty() ? 0 : mStack.size() - 1;
    if (!mStack.empty() && mStack.back().text)
        dimmed = mStack.size() >= 2 ? mStack.size() - 2 : 0;
    mDimsAroundSymbols = !mView || mView->DimsAroundSymbols();
    for (std::size_t i = 0; i < dimmed; ++i) {
        const Level& above = mStack[i + 1];
        // The level above decides: it counts as a symbol's when it shows something other than the
        // object entered, the same test as in PushInPlaceEditing.
        DimUnder(mStack[i], !above.text && above.timeline != above.edited);
    }
}

void ViewStage::UpdateTabOrderMode()
{
    // Shared by all page levels, so an object done for one level can be recognised at the next.
    std::vector<CPicObj*> seen;
    for (std::size_t i = 0; i < mStack.size(); ++i) {
        CPicObj* timeline = mStack[i].timeline;
        const bool page = isPage ? isPage(timeline) : i == 0;
        if (!page || !timeline)
            continue;
        if (updateTabOrderMode)
            updateTabOrderMode(timeline, seen);
        else
            timeline->stageUpdateTabOrderMode(seen);
    }
}

void ViewStage::AdjustPointForInPlaceEditMatrix(SPOINT& point) const
{
    if (mStack.empty())
        return;
    // Turns a point of the current level into page coordinates, in place. Without levels the point
    // stays as it is.
    MatrixTransformPoint(&mStack.back().matrix, &point, &point);
}

MATRIX ViewStage::GetCurrentViewMatrix() const
{
    return mStack.empty() ? Identity() : mStack.back().matrix;
}

void ViewStage::Dump(std::int64_t object)
{
    QXAtom a[2] = {mPlayer->Root(), object ? object : mRoot};
    mPlayer->InvokeMethod(mPlayer->Root(), "Dump", 1, a);
}
