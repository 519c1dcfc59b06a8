// The stage players of a drawing document: the manager that collects the
// object changes the live players are told of, the live player itself and
// the tab order mode they are given.
// CSketchDoc derives from CSketchDocPlayers; code that only reaches the
// players includes this header and uses PlayersOf, without the whole
// document class.
// A part of the document model (DocumentModel.h), which the object tree
// reaches; PlayersOf (AppFramework/SketchDocPlayers.h) reaches it from the
// application's document.
#pragma once

#include <memory>
#include <utility>

#include "ObjectStore/StagePlayer.h"

class CStagePlayerView;

class CSketchDocPlayers
{
public:
    // The live stage player of a view, from the manager given (none without
    // one); releasing detaches the view from it.
    IStagePlayer* GetPlayerForView(CStagePlayerView* view) { return m_stagePlayerManager.GetPlayerForView(view); }
    void ReleasePlayerForView(CStagePlayerView* view) { m_stagePlayerManager.ReleasePlayerForView(view); }
    // The manager the document's object changes go to: the one given (the
    // application's live stage manager), or none (nothing is collected).
    IStagePlayerManager& GetStagePlayerManager() { return m_stagePlayerManager; }
    void SetStagePlayerManager(std::unique_ptr<IStagePlayerManager> manager)
    {
        m_stagePlayerManager.Set(std::move(manager));
    }
    // The manager given (null: none).
    IStagePlayerManager* StagePlayerManagerGiven() const { return m_stagePlayerManager.Given(); }
    // The live stage player; null when the document has none.
    IStagePlayer* GetStagePlayer() const { return m_stagePlayer; }
    void SetStagePlayer(IStagePlayer* player) { m_stagePlayer = player; }
    // The tab order shown on the stage; a changed mode is handed to the
    // stage players.
    int GetTabOrderMode() const { return m_tabOrderMode; }
    void SetTabOrderMode(int mode);

protected:
    CSketchDocPlayers() = default;
    ~CSketchDocPlayers() = default;
    CSketchDocPlayers(const CSketchDocPlayers&) = delete;
    CSketchDocPlayers& operator=(const CSketchDocPlayers&) = delete;

    // Hands every call to the manager given.
    class ManagerSlot : public IStagePlayerManager
    {
    public:
        void Set(std::unique_ptr<IStagePlayerManager> manager) { m_given = std::move(manager); }
        IStagePlayerManager* Given() const { return m_given.get(); }

        bool CacheChangedObjects(CPicObj* object, bool force) override
        {
            return m_given && m_given->CacheChangedObjects(object, force);
        }
        void CacheObjectAdded(CPicObj* object) override { Forward(&IStagePlayerManager::CacheObjectAdded, object); }
        void CacheUpdateTransform(CPicObj* object) override
        {
            Forward(&IStagePlayerManager::CacheUpdateTransform, object);
        }
        void CacheChangedLayer(CPicObj* layer) override { Forward(&IStagePlayerManager::CacheChangedLayer, layer); }
        long DeleteObject(CPicObj* object) override { return m_given ? m_given->DeleteObject(object) : 0; }
        void SelectObject(CPicObj* object, bool selected) override
        {
            Forward(&IStagePlayerManager::SelectObject, object, selected);
        }
        void UpdateTabOrderMode(int mode) override { Forward(&IStagePlayerManager::UpdateTabOrderMode, mode); }
        void AllowRefresh(bool allow, bool refreshNow, bool endTextTransaction) override
        {
            Forward(&IStagePlayerManager::AllowRefresh, allow, refreshNow, endTextTransaction);
        }
        IStagePlayer* GetPlayer(bool force) override { return m_given ? m_given->GetPlayer(force) : nullptr; }
        IStagePlayer* GetPlayerForView(CStagePlayerView* view) override
        {
            return m_given ? m_given->GetPlayerForView(view) : nullptr;
        }
        void ReleasePlayerForView(CStagePlayerView* view) override
        {
            Forward(&IStagePlayerManager::ReleasePlayerForView, view);
        }
        void ReleaseAllPlayers(bool all) override { Forward(&IStagePlayerManager::ReleaseAllPlayers, all); }
        void SetStageFieldView(double angle) override { Forward(&IStagePlayerManager::SetStageFieldView, angle); }
        void SetMovieBounds(int width, int height) override
        {
            Forward(&IStagePlayerManager::SetMovieBounds, width, height);
        }
        void RefreshCPicASObj(const std::vector<CPicObj*>& objects) override
        {
            Forward(&IStagePlayerManager::RefreshCPicASObj, objects);
        }
        IStagePlayer* CurrentPlayer() override { return m_given ? m_given->CurrentPlayer() : nullptr; }
        void CacheConnectionChanged(CPicObj* object) override
        {
            Forward(&IStagePlayerManager::CacheConnectionChanged, object);
        }
        void EnableRequestURLBytes(bool enable) override
        {
            Forward(&IStagePlayerManager::EnableRequestURLBytes, enable);
        }

    private:
        template <class... P, class... A>
        void Forward(void (IStagePlayerManager::*call)(P...), A&&... arguments)
        {
            if (m_given)
                (m_given.get()->*call)(std::forward<A>(arguments)...);
        }
        std::unique_ptr<IStagePlayerManager> m_given;
    };
    ManagerSlot m_stagePlayerManager;
    IStagePlayer* m_stagePlayer = nullptr;
    int m_tabOrderMode = 1;
};
