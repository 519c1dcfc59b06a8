// ChangedConnectionTracker: the options and the memory of one connection
// fix-up (ConnectionInitiator::FixConnections). It remembers every
// initiator a fix-up touched, so that each runs its follow-up
// (CustomFixConnections) once, and snapshots of connection states that it
// puts back when it ends.
//
// Only the outermost tracker works: the first one made while none exists
// registers itself, and a fix-up under any other does nothing.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "ObjectStore/StagePlayer.h"

class CPicLayer;
class ConnectionAcceptor;
class ConnectionInitiator;
class ConnectionInitiatorUndoItem;

class ChangedConnectionTracker : public StagePassableObject
{
public:
    // The frames a copy takes: a run of layers from `firstLayer` down and a
    // range of frames.
    struct FrameRange
    {
        CPicLayer* firstLayer = nullptr;
        int32_t startFrame = 0;
        int32_t layerCount = 0;
        int32_t frameCount = 0;
    };
    // Bits of an initiator's flags.
    static constexpr unsigned char kCustomFixRequested = 1;
    static constexpr unsigned char kCustomFixDone = 2;

    ChangedConnectionTracker();
    // Without m_commit, drops every save list made; then puts back every
    // snapshot; then leaves the outermost slot.
    ~ChangedConnectionTracker() override;

    // Snapshots the links of the acceptor's object and, through them, of
    // every object reachable by links in either direction, each once.
    void SaveUndo(ConnectionAcceptor* acceptor);
    // Records an initiator the fix-up touched; its flags are set only the
    // first time.
    void Record(ConnectionInitiator* initiator, bool requestCustomFix);
    bool IsOutermost() const { return s_outerMostChangedConnectionTracker == this; }

    std::map<ConnectionInitiator*, unsigned char> m_initiators;
    std::map<ConnectionAcceptor*, std::unique_ptr<ConnectionInitiatorUndoItem>> m_savedStates;

    // Changes go to the live links, with undo; otherwise to each
    // initiator's save list, dropped when the tracker ends.
    bool m_commit = false;
    // Touched initiators are recorded without the follow-up request.
    bool m_customFixOff = false;
    // Links inside the group are registered with the page being read.
    bool m_recordInternal = false;
    // Links leaving the group stay when their ancestry requirement is the
    // page, the layer or the keyframe respectively.
    bool m_keepExternalPage = false;
    bool m_keepExternalLayer = false;
    bool m_keepExternalFrame = false;
    const FrameRange* m_frameRange = nullptr;

    static ChangedConnectionTracker* s_outerMostChangedConnectionTracker;
};
