// Connections between stage objects: typed, directed links that survive
// saving, copying and undo. An object that can be the target of links owns
// a ConnectionAcceptor; one that can also start links owns a
// ConnectionInitiator (itself an acceptor). Ends are known across saves and
// copies by a 36-character identifier, made on the first link.
//
// Kinds 0 and 1 pair up (previous and next of a text flow), as do 2 and 3
// (one of many targets and the single link back): adding A->B of a paired
// kind adds the reverse kind B->A too. An initiator holds at most one link
// of kinds 0, 1 and 3.
//
// Record of an initiator's links: count (i32; 0 while s_suppressXnSer),
// then per link the kind (i32) and the target's identifier as bytes up to
// and including its 0 byte.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "History/Undo.h"

class CArchive;
class CPicObj;
class ChangedConnectionTracker;
class ConnectionInitiator;
class TVectorOfPicObj;

class ConnectionAcceptor
{
public:
    static constexpr int kUIDLength = 36;

    explicit ConnectionAcceptor(CPicObj* owner = nullptr) : m_owner(owner) {}
    // A page collecting the ends of a read forgets this one.
    virtual ~ConnectionAcceptor();
    ConnectionAcceptor(const ConnectionAcceptor&) = delete;
    ConnectionAcceptor& operator=(const ConnectionAcceptor&) = delete;

    CPicObj* GetOwner() const { return m_owner; }
    void SetOwner(CPicObj* owner) { m_owner = owner; }
    // The initiator of the owner object, or null.
    ConnectionInitiator* OwnerInitiator() const;

    const char* GetUID() const { return m_uniqueID; }
    // Takes at most kUIDLength characters of `text`, up to its 0.
    void SetUID(const char* text);
    // Records undo, then gives the end a new identifier.
    void GenerateUniqueID();

    void AddIncomingConnection(ConnectionInitiator* initiator, int kind);
    void RemoveIncomingConnection(ConnectionInitiator* initiator, int kind);
    void RemoveAllIncomingConnections();
    bool HasIncomingConnections() const { return !m_incoming.empty(); }
    // The incoming links, newest first.
    struct Incoming
    {
        ConnectionInitiator* initiator;
        int32_t kind;
    };
    const std::vector<Incoming>& IncomingConnections() const { return m_incoming; }

    // At most one undo item per undo transaction.
    virtual void SaveXnUndo();
    // The read or copy that registered this end is over.
    virtual void CleanupSerializeXnInfo() {}
    virtual bool AcceptsConnections() const { return true; }

protected:
    bool UndoSavedInThisTransaction();

    std::vector<Incoming> m_incoming;  // newest first
    char m_uniqueID[kUIDLength + 1] = {};
    int32_t m_lastUndoId = -1;
    CPicObj* m_owner;
    bool m_removingAll = false;

    friend class ConnectionAcceptorUndoItem;
    friend class ConnectionInitiatorUndoItem;
};

class ConnectionInitiator : public ConnectionAcceptor
{
public:
    struct XnInfo
    {
        ConnectionAcceptor* acceptor;
        int32_t kind;
        bool operator==(const XnInfo&) const = default;
    };

    explicit ConnectionInitiator(CPicObj* owner = nullptr) : ConnectionAcceptor(owner) {}

    // 1 added, 0 refused, -1 already there.
    virtual int AddConnection(ConnectionAcceptor* target, int kind);
    // Removes the links that match (null: any target; -1: any kind); the
    // number removed.
    int RemoveConnections(ConnectionAcceptor* target, int kind);
    bool HasConnectionTo(ConnectionAcceptor* target, int kind, int* index = nullptr, int* kind0Index = nullptr,
        int* kind1Index = nullptr, int* kind3Index = nullptr) const;
    static bool HasConnections(CPicObj* object);
    const std::vector<XnInfo>& Connections() const { return m_xns; }

    virtual bool CanMakeConnection(ConnectionAcceptor* target, int kind);
    // 0: both ends under the same page, 1: the same layer, else the same
    // keyframe.
    virtual int GetConnectionAncestryRequirement(ConnectionAcceptor*, int) { return 0; }
    virtual void InvalidateXns() {}
    void SaveXnUndo() override;
    void RestoreConnections() { m_serializeXns.reset(); }
    // While set, this list is saved instead of the links.
    void SetSerializeXns(std::vector<XnInfo> list) { m_serializeXns = std::make_unique<std::vector<XnInfo>>(list); }

    void SerializeXns(CArchive& ar);

    // ----- Comparison for export: whether two initiators (the same object
    // in two keyframes) have links that export alike.

    // The identifiers of two ends, as one key (a pair is found under either
    // order).
    struct UniqueIDPair
    {
        std::array<char, 2 * kUIDLength> ids{};
        UniqueIDPair(const ConnectionAcceptor* a, const ConnectionAcceptor* b);
        bool operator<(const UniqueIDPair& other) const { return ids < other.ids; }
    };
    // A pair's answer: 1 alike, 0 not, -1 not decided yet; the pairs whose
    // answer waits on it.
    struct MatchDesc
    {
        int result = -1;
        std::vector<MatchDesc*> dependents;
    };
    using MatchMemo = std::map<UniqueIDPair, MatchDesc>;
    // Whether two link targets export as the same thing (the movie builder
    // answers from the movie objects it made for them).
    using TargetsAlike = std::function<bool(ConnectionAcceptor*, ConnectionAcceptor*)>;
    // Every link of this initiator is matched, in order, with a link of
    // `other` not matched yet, of the same kind, whose target is alike
    // (memoised per pair); the targets' own initiators with lists of one
    // length are compared in turn, a pair met again while undecided making
    // the answer wait on it. The outermost comparison decides what still
    // waits. `desc` receives the pair's record when given.
    bool XnsEqualForExport(ConnectionInitiator* other, MatchMemo& memo, const TargetsAlike& alike,
                           MatchDesc** desc = nullptr);

    // While true, initiators store no links and links read are not handed
    // to the page.
    static bool s_suppressXnSer;

private:
    int CompareForExport(ConnectionInitiator* other, MatchMemo& memo, const TargetsAlike& alike, bool outermost,
                         MatchDesc** desc);
    static int ReverseKind(int kind);
    bool SameAncestor(ConnectionAcceptor* target, int requirement) const;
    void RemoveOtherSide(const XnInfo& link);

    std::vector<XnInfo> m_xns;
    std::unique_ptr<std::vector<XnInfo>> m_serializeXns;
    bool m_busy = false;

    friend class ConnectionInitiatorUndoItem;

public:
    // ----- Connection fix-up (ConnectionFixup.cpp).

    // Whether a copy in a new keyframe that lost its link of `kind` to the
    // object it was copied from should be linked to that object while its
    // keyframe's connections are fixed.
    virtual bool ConnectionNeedsFixing(ConnectionAcceptor*, int) { return true; }
    // The follow-up of a fix-up that touched this initiator; `flags` bit 0
    // is the tracker's request to repair what depends on the links.
    virtual void CustomFixConnections(unsigned char flags, ChangedConnectionTracker* tracker) {}
    // The list saved in place of the links, or null.
    const std::vector<XnInfo>* GetSerializeXns() const { return m_serializeXns.get(); }

    // Decides the links that cross the border of `group` (its objects and
    // their descendants) under the tracker's options; only the outermost
    // tracker fixes anything.
    static void FixConnections(TVectorOfPicObj* group, ChangedConnectionTracker* tracker);
    // Registers, with the page being read, each object of the list (and
    // every object inside groups among them), its links and their targets
    // as sources of a copy (flags 2).
    static void AddStaleXnsToPicPage(TVectorOfPicObj* objects);

private:
    friend class ConnectionFixup;
};

class ConnectionAcceptorUndoItem : public CUndoItem
{
public:
    explicit ConnectionAcceptorUndoItem(ConnectionAcceptor* acceptor);
    void Apply() override;

private:
    ConnectionAcceptor* m_acceptor;
    char m_uid[ConnectionAcceptor::kUIDLength + 1] = {};
};

class ConnectionInitiatorUndoItem : public CUndoItem
{
public:
    explicit ConnectionInitiatorUndoItem(ConnectionInitiator* initiator);
    void Apply() override;

private:
    ConnectionInitiator* m_initiator;
    std::vector<ConnectionInitiator::XnInfo> m_xns;
};
