// A document's live stage manager.
#include "LiveStage/LiveStageManager.h"

#include <utility>

#include "Preferences/KSPreferences.h"
#include "LiveStage/SharedQXBitmapPlayer.h"
#include "LiveStage/LiveStageConsole.h"
#include "LiveStage/LiveStageRequests.h"
#include "StageView/StageView.h"
#include "Stage/core/StageCoreLibrary.h"
#include "TestMovie/PlayerManager.h"
#include "Utility/MasterHandlers.h"


// The two switches are read from the preferences once, here; changing a preference later does not
// reach a manager that exists already, while SetEnabled does.
CStagePlayerManager::CStagePlayerManager(LiveStageDocument* document, StageObjectTree* tree)
    : mDocument(document), mTree(tree),
      mEnabled(kestoprocore::KSPreferences::GetProfileBool(u"ZuzorArod", u"EnableZuzorArod", true)),
      mDebugging(kestoprocore::KSPreferences::GetProfileBool(u"ZuzorArod", u"Enable Debugging", false))
{
}

CStagePlayerManager::~CStagePlayerManager()
{
    // Runs in the destructor's body, while the members still exist, because the release calls the
    // releasePages and playerChanged hooks and walks the player's views.
    ReleaseAllPlayers(false);
}

namespace {
// Deleted by Shutdown only: at the program's exit the player manager that
// made it may be gone already.
SharedQXBitmapPlayer* s_bitmapPreviewPlayer = nullptr;
}

void CStagePlayerManager::Startup()
{
    StartupConsole();
    InstallBitmapPreviews(&CStagePlayerManager::GetBitmapPreviewPlayer);
}

void CStagePlayerManager::Shutdown()
{
    // The previews are uninstalled before the player is deleted, since a preview drawn in between
    // would ask GetBitmapPreviewPlayer for it. The exchange leaves null, so a second call deletes
    // nothing and a later request makes a new player.
    InstallBitmapPreviews(nullptr);
    delete std::exchange(s_bitmapPreviewPlayer, nullptr);
    ShutdownConsole();
}

SharedQXBitmapPlayer* CStagePlayerManager::GetBitmapPreviewPlayer()
{
    // Drawn by the live stage's own player library (the stage core unless
    // another is named), which paints a movie given by its bytes.
    if (!s_bitmapPreviewPlayer) {
        PlayerManager* manager = PlayerManager::Instance();
        const CString library = CStagePlayer::LibraryID();
        if (manager && library == CString(kStageCoreLibraryID))
            CStagePlayer::RegisterStageCore(*manager);
        s_bitmapPreviewPlayer = new SharedQXBitmapPlayer(manager, &library);
    }
    return s_bitmapPreviewPlayer;
}

// The new player gets its object tree, request source and reload hook, and is announced through
// playerChanged, before LoadStageMovie runs, so whatever the load triggers finds them in place.
// The view may be null; the document is passed on as it is.
CStagePlayer* CStagePlayerManager::MakePlayer(CStagePlayerView* view)
{
    mPlayer = std::make_unique<CStagePlayer>(view, mDocument);
    mPlayer->SetObjectTree(mTree);
    mPlayer->Requests().SetSource(requestSource.get());
    // The hook captures the manager as a bare pointer. It holds the token only weakly, so once the
    // manager is destroyed the token has expired and the pointer is not touched.
    std::weak_ptr<bool> alive = mAlive;
    mPlayer->onReload = [this, alive] {
        if (!alive.expired())
            ReloadAfterAbort();
    };
    if (playerChanged)
        playerChanged(mPlayer.get());
    mPlayer->LoadStageMovie(mDocument);
    return mPlayer.get();
}

CStagePlayer* CStagePlayerManager::GetPlayer(bool force)
{
    // Force skips only the test for a document of ActionScript version 3 or later; a disabled
    // manager still returns null below.
    if (!force && (!mDocument || mDocument->ActionScriptVersion() < 3))
        return nullptr;
    if (!mEnabled)
        return nullptr;
    if (mPlayer)
        return mPlayer.get();
    return MakePlayer(nullptr);
}

CStagePlayer* CStagePlayerManager::GetPlayerForView(CStagePlayerView* view)
{
    if (!mEnabled || !view || view->IsFloatingSymbolView())
        return nullptr;
    // The views share one player: a further view is added to it and loaded. This happens even
    // while refreshes are held, because the hold below only stops a new player from being made.
    if (mPlayer) {
        mPlayer->AddView(view);
        mPlayer->LoadView(view);
        return mPlayer.get();
    }
    if (!mRefreshAllowed)
        return nullptr;
    return MakePlayer(view);
}

// When RemoveView returns true the player itself goes too, along with the hooks and the detaching
// that ReleaseAllPlayers does.
void CStagePlayerManager::ReleasePlayerForView(CStagePlayerView* view)
{
    if (!mPlayer)
        return;
    // The player hands the active view's part to a view that stays.
    if (mPlayer->RemoveView(view))
        ReleaseAllPlayers(false);
}

void CStagePlayerManager::ReleaseAllPlayers(bool)
{
    if (!mPlayer)
        return;
    if (releasePages)
        releasePages(mPlayer.get());
    // The views forget the player (they ask the manager again when they
    // next draw) and no longer lend it their bitmaps.
    CStagePlayer* player = mPlayer.get();
    player->SetViewAndBitmap(nullptr, nullptr);
    // A copy of the list, so the loop does not depend on the player's own list staying unchanged
    // while views let go. A view that already points at another player is left alone.
    const std::vector<CStagePlayerView*> views = player->Views();
    for (CStagePlayerView* view : views)
        if (view && view->GetStagePlayer(false) == player)
            view->SetStagePlayer(nullptr);
    // The player is destroyed before playerChanged is told null, and mPlayer is empty by then, so
    // a hook that asks for the current player gets null as well.
    mPlayer.reset();
    if (playerChanged)
        playerChanged(nullptr);
}

void CStagePlayerManager::ReloadAfterAbort()
{
    if (!mPlayer || !mPlayer->Aborted())
        return;
    SketchUtilities::DisplayMessageBox("$$$/IDS_ZUZORAROD_PLAYER_IS_ABORTING=Live Preview has encountered a corrupt "
                                       "SWF.  Live Preview will be disabled in this document.",
                                       0, false);
    // The order matters: the views are detached first, then the manager is disabled, and only then
    // are the views invalidated. A view that redraws and asks for a player now gets null instead
    // of starting a new one on the same movie.
    ReleaseAllPlayers(false);
    mEnabled = false;
    if (invalidateViews)
        invalidateViews();
}

// Returns true only when there is a player and the report was forced or something was queued
// already. An unforced report is dropped while the queue is empty. A null object queues nothing
// but can still return true.
bool CStagePlayerManager::CacheChangedObjects(CPicObj* object, bool force)
{
    if (!mPlayer)
        return false;
    if (!force && mPlayer->NothingQueued())
        return false;
    if (object)
        mPlayer->CacheChangedObjects(object);
    return true;
}

void CStagePlayerManager::CacheChangedLayer(CPicObj* layer)
{
    if (mPlayer)
        mPlayer->CacheChangedLayer(layer);
}

void CStagePlayerManager::CacheUpdateTransform(CPicObj* object)
{
    if (mPlayer)
        mPlayer->CacheUpdateTransform(object);
}

void CStagePlayerManager::CacheObjectAdded(CPicObj* object)
{
    if (mPlayer)
        mPlayer->CacheObjectAdded(object);
}

void CStagePlayerManager::CacheConnectionChanged(CPicObj* object)
{
    if (mPlayer)
        mPlayer->CacheConnectionChanged(object);
}

long CStagePlayerManager::DeleteObject(CPicObj* object)
{
    return mPlayer ? mPlayer->DeleteObject(object) : 0;
}

// Neither argument is used: the player is told only that the selection changed, not which object
// or in which direction.
void CStagePlayerManager::SelectObject(CPicObj*, bool)
{
    if (mPlayer)
        mPlayer->SelectionChanged();
}

void CStagePlayerManager::RedrawStage()
{
    if (mPlayer && mDocument && !(importing && importing()))
        mPlayer->RefreshChangedObjects(true, nullptr, false);
}

void CStagePlayerManager::SetMovieBounds(int width, int height)
{
    if (!mPlayer)
        return;
    // The bounds are set first so that the redraw already uses them. During an import the redraw
    // is skipped but the bounds still reach the player.
    mPlayer->QXP_SetMovieBounds(width, height);
    RedrawStage();
}

void CStagePlayerManager::SetStageFieldView(double angle)
{
    if (mPlayer)
        mPlayer->SetStageFieldView(angle);
}

void CStagePlayerManager::AllowRefresh(bool allow, bool refreshNow, bool endTextTransaction)
{
    // Holds nest. After two calls with false the count is 2; one call with true leaves 1 and
    // refreshes stay held, and the second brings it to 0 and allows them. A surplus true at 0 is
    // ignored, so the count cannot go negative. The player receives each call as made, not the
    // resulting state.
    if (!allow)
        ++mSuspendCount;
    else if (mSuspendCount > 0)
        --mSuspendCount;
    mRefreshAllowed = mSuspendCount == 0;
    if (mPlayer)
        mPlayer->AllowRefresh(allow, refreshNow, endTextTransaction);
}

void CStagePlayerManager::UpdateTabOrderMode(int mode)
{
    // Stored even without a player, and before the player is told, since that call carries no mode
    // itself.
    mTabOrderMode = mode;
    if (mPlayer)
        mPlayer->UpdateTabOrderMode();
}

void CStagePlayerManager::ForceRefresh(bool quick)
{
    if (mPlayer)
        mPlayer->ForceRefresh(quick);
}

void CStagePlayerManager::RefreshCPicASObj(const std::vector<CPicObj*>& objects)
{
    // Forced, so the objects are queued even when nothing else is waiting; a null entry is passed
    // over.
    for (CPicObj* object : objects)
        CacheChangedObjects(object, true);
}
