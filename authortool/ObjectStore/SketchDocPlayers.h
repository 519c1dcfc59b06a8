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

#include "ObjectStore/standin/StagePlayer.h"

class CStagePlayerView;

class CSketchDocPlayers
{
public:
    // The live stage player of a view: none is made for views yet, so they
    // draw through the renderer; releasing detaches nothing.
    CStagePlayer* GetPlayerForView(CStagePlayerView*) { return nullptr; }
    void ReleasePlayerForView(CStagePlayerView*) {}
    CStagePlayerManager& GetStagePlayerManager() { return m_stagePlayerManager; }
    // The live stage player; null when the document has none.
    CStagePlayer* GetStagePlayer() const { return m_stagePlayer; }
    void SetStagePlayer(CStagePlayer* player) { m_stagePlayer = player; }
    // The tab order shown on the stage; a changed mode is handed to the
    // stage players.
    int GetTabOrderMode() const { return m_tabOrderMode; }
    void SetTabOrderMode(int mode);

protected:
    CSketchDocPlayers() = default;
    ~CSketchDocPlayers() = default;
    CSketchDocPlayers(const CSketchDocPlayers&) = delete;
    CSketchDocPlayers& operator=(const CSketchDocPlayers&) = delete;

    CStagePlayerManager m_stagePlayerManager;
    CStagePlayer* m_stagePlayer = nullptr;
    int m_tabOrderMode = 1;
};
