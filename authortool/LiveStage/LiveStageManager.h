// A document's live stage manager: whether the document has a live stage,
// its one player made on demand (without a view or for a view), the views
// attached and released, the change reports routed to the player's queues,
// and the refresh suspensions. Start-up and shut-down of the live stage
// register and unregister its console commands.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "LiveStage/LiveStage.h"

class SharedQXBitmapPlayer;
class StageRequestSource;


class CStagePlayerManager : public IStagePlayerManager {
public:
    CStagePlayerManager(LiveStageDocument* document, StageObjectTree* tree = nullptr);
    ~CStagePlayerManager() override;
    CStagePlayerManager(const CStagePlayerManager&) = delete;
    CStagePlayerManager& operator=(const CStagePlayerManager&) = delete;

    static void Startup();
    static void Shutdown();
    // The one player that draws the previews of shared library bitmaps,
    // made on first use (Startup installs it; Shutdown deletes it).
    static SharedQXBitmapPlayer* GetBitmapPreviewPlayer();

    // The document's player without a view: unless forced only for an
    // ActionScript 3 document, never while disabled.
    CStagePlayer* GetPlayer(bool force) override;
    // The player attached to the view; none while disabled, for a floating
    // symbol view, or (when there is none yet) while refreshes are held.
    CStagePlayer* GetPlayerForView(CStagePlayerView* view) override;
    void ReleasePlayerForView(CStagePlayerView* view) override;
    void ReleaseAllPlayers(bool) override;
    CStagePlayer* Player() const { return mPlayer.get(); }
    IStagePlayer* CurrentPlayer() override { return mPlayer.get(); }

    bool Enabled() const { return mEnabled; }
    void SetEnabled(bool enabled) { mEnabled = enabled; }
    bool Debugging() const { return mDebugging; }
    bool RefreshAllowed() const { return mRefreshAllowed; }
    std::int64_t SuspendCount() const { return mSuspendCount; }

    // ---- change reports (dropped without a player)
    bool CacheChangedObjects(CPicObj* object, bool force) override;
    void CacheChangedLayer(CPicObj* layer) override;
    void CacheUpdateTransform(CPicObj* object) override;
    void CacheObjectAdded(CPicObj* object) override;
    void CacheConnectionChanged(CPicObj* object) override;
    long DeleteObject(CPicObj* object) override;
    void SelectObject(CPicObj* object, bool selected) override;
    void RedrawStage();
    void SetMovieBounds(int width, int height) override;
    void SetStageFieldView(double angle) override;
    void AllowRefresh(bool allow, bool refreshNow, bool endTextTransaction) override;
    void ForceRefresh(bool quick);
    // The tab order mode shown by the players.
    // The views' tab-order labels follow the document's mode.
    void UpdateTabOrderMode(int mode) override;
    int TabOrderMode() const { return mTabOrderMode; }
    // Script-class objects rebuilt from their data: queued as changed.
    void RefreshCPicASObj(const std::vector<CPicObj*>& objects) override;

    // After the player aborted (at idle time): the message, once; the
    // players released and the document's live stage turned off, so its
    // views draw through the renderer from then on and nothing reloads.
    void ReloadAfterAbort();
    // Broadcasts the empty invalidate message on the document.
    std::function<void()> invalidateViews;
    // Run before the player goes: the document's pages let go of its
    // display objects.
    std::function<void(CStagePlayer*)> releasePages;
    // Whether an import is running (the stage is not redrawn meanwhile).
    std::function<bool()> importing;
    // Run when the player is made and, with null, after it has gone: the
    // document's own pointer to its live player follows.
    std::function<void(CStagePlayer*)> playerChanged;
    // What the players answer the stage movie's data requests with.
    std::shared_ptr<StageRequestSource> requestSource;
    // The player's byte path for requests on or off (off: requests come as
    // streams).
    void EnableRequestURLBytes(bool enable) override
    {
        if (mPlayer)
            mPlayer->EnableRequestURLBytes(enable);
    }

private:
    CStagePlayer* MakePlayer(CStagePlayerView* view);

    LiveStageDocument* mDocument;
    StageObjectTree* mTree;
    std::unique_ptr<CStagePlayer> mPlayer;
    bool mRefreshAllowed = true;
    bool mEnabled;
    bool mDebugging;
    std::int64_t mSuspendCount = 0;
    int mTabOrderMode = 1;
    // Idle tasks queued by a player outlive neither the manager nor it.
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

