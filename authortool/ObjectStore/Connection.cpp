/*
 * Keeps the two ends of each link in step while links are added, replaced, removed, saved, loaded
 * and undone, and compares link lists for export. An initiator holds its outgoing links in m_xns
 * and the target holds a matching entry in m_incoming; a paired kind also has a reverse link in
 * the partner's list. Adding and removing therefore call across to the partner, and m_busy on the
 * calling side stops the partner from calling back. Undo is recorded before an initiator's links
 * change. Loading only hands identifiers to the page being read, and the export comparison shares
 * its answers through a memo.
 */
#include "ObjectStore/Connection.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicPage.h"
#include "Utility/Hashing.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"

bool ConnectionInitiator::s_suppressXnSer = false;

namespace {

// The longest identifier field of a link record, its 0 byte included.
constexpr int kIdentifierField = ConnectionAcceptor::kUIDLength + 1;

// The nearest page (0), layer (1) or keyframe (other) above the object.
const CPicObj* NearestAncestor(const CPicObj* object, int requirement)
{
    // The walk starts at the parent, so an object does not count as its own ancestor even when it
    // is itself a page, layer or keyframe.
    for (const CPicObj* node = object ? object->GetParent() : nullptr; node; node = node->GetParent()) {
        const bool match = requirement == 0   ? node->IsPicPage()
                           : requirement == 1 ? node->IsPicLayer()
                                              : node->IsPicFrame();
        if (match)
            return node;
    }
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// Acceptor

ConnectionAcceptor::~ConnectionAcceptor()
{
    // The page being read may hold a pointer to this end, which has to go before the object does.
    if (CPicPage::s_currentlySerializingPicPage)
        CPicPage::s_currentlySerializingPicPage->ForgetConnectionEnd(this);
}

ConnectionInitiator* ConnectionAcceptor::OwnerInitiator() const
{
    return m_owner ? m_owner->GetConnectionInitiator() : nullptr;
}

void ConnectionAcceptor::SetUID(const char* text)
{
    // The length stops one short of the buffer, which leaves room for the closing 0. Null text
    // leaves the identifier empty.
    const size_t length = text ? strnlen(text, kUIDLength) : 0;
    std::memcpy(m_uniqueID, text ? text : "", length);
    m_uniqueID[length] = '\0';
}

void ConnectionAcceptor::GenerateUniqueID()
{
    SaveXnUndo();
    KestoUUID uuid;
    uuid.GenerateUUID();
    const auto& b = uuid.bytes;
    // Sixteen bytes give 32 hex digits and 4 dashes, which with the closing 0 fill the 37 bytes of
    // the buffer exactly.
    std::snprintf(m_uniqueID, sizeof m_uniqueID,
                  "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0], b[1], b[2], b[3],
                  b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
}

void ConnectionAcceptor::AddIncomingConnection(ConnectionInitiator* initiator, int kind)
{
    m_incoming.insert(m_incoming.begin(), Incoming{initiator, kind});
}

void ConnectionAcceptor::RemoveIncomingConnection(ConnectionInitiator* initiator, int kind)
{
    // RemoveAllIncomingConnections clears the list itself at its end, so single removals are
    // ignored while it runs.
    if (m_removingAll)
        return;
    auto it = std::find_if(m_incoming.begin(), m_incoming.end(),
                           [&](const Incoming& e) { return e.initiator == initiator && e.kind == kind; });
    if (it != m_incoming.end())
        m_incoming.erase(it);
}

void ConnectionAcceptor::RemoveAllIncomingConnections()
{
    m_removingAll = true;
    try {
        // Each call below comes back to RemoveIncomingConnection on this end, which the flag turns
        // into a no-op. An initiator listed under two kinds loses both links in the first call,
        // and the second call finds nothing.
        const std::vector<Incoming> incoming = m_incoming;
        for (const Incoming& entry : incoming)
            entry.initiator->RemoveConnections(this, -1);
        m_incoming.clear();
    } catch (...) {
        // Left set, the flag would make later removals on this end do nothing.
        m_removingAll = false;
        throw;
    }
    m_removingAll = false;
}

bool ConnectionAcceptor::UndoSavedInThisTransaction()
{
    // True tells the caller that there is nothing to record, which also covers undo being off or
    // absent.
    if (!CUndoTransaction::theUndo || CUndoTransaction::m_undoDisabled)
        return true;
    if (m_lastUndoId == CUndoTransaction::theUndoId)
        return true;
    // Answering false also marks the transaction as recorded, so the caller must add its item
    // right away; the next call in the same transaction gives true.
    m_lastUndoId = CUndoTransaction::theUndoId;
    return false;
}

void ConnectionAcceptor::SaveXnUndo()
{
    if (!UndoSavedInThisTransaction())
        CUndoTransaction::theUndo->AddItem(new ConnectionAcceptorUndoItem(this));
}

// ---------------------------------------------------------------------------
// Initiator

void ConnectionInitiator::SaveXnUndo()
{
    if (!UndoSavedInThisTransaction())
        CUndoTransaction::theUndo->AddItem(new ConnectionInitiatorUndoItem(this));
}

int ConnectionInitiator::ReverseKind(int kind)
{
    switch (kind) {
    case 0:
        return 1;
    case 1:
        return 0;
    case 2:
        return 3;
    case 3:
        return 2;
    default:
        return -1;
    }
}

bool ConnectionInitiator::CanMakeConnection(ConnectionAcceptor* target, int kind)
{
    // The target's owner needs an initiator because that is where the reverse link is kept.
    return kind >= 0 && kind <= 3 && target && target->OwnerInitiator() != nullptr;
}

bool ConnectionInitiator::SameAncestor(ConnectionAcceptor* target, int requirement) const
{
    const CPicObj* mine = NearestAncestor(m_owner, requirement);
    // Two objects that both lack such an ancestor do not count as sharing one.
    return mine && mine == NearestAncestor(target->GetOwner(), requirement);
}

bool ConnectionInitiator::HasConnectionTo(ConnectionAcceptor* target, int kind, int* index, int* kind0Index,
    int* kind1Index, int* kind3Index) const
{
    int found = -1;
    int k0 = -1;
    int k1 = -1;
    int k3 = -1;
    // One pass finds the exact link asked for and also the first link of kinds 0, 1 and 3,
    // whatever their target. AddConnection uses the latter to find the link a new one replaces;
    // kind 2 has no such slot because an initiator may hold many.
    for (size_t i = 0; i < m_xns.size(); ++i) {
        const XnInfo& link = m_xns[i];
        if (found < 0 && link.acceptor == target && link.kind == kind)
            found = static_cast<int>(i);
        if (link.kind == 0 && k0 < 0)
            k0 = static_cast<int>(i);
        if (link.kind == 1 && k1 < 0)
            k1 = static_cast<int>(i);
        if (link.kind == 3 && k3 < 0)
            k3 = static_cast<int>(i);
    }
    if (index)
        *index = found;
    if (kind0Index)
        *kind0Index = k0;
    if (kind1Index)
        *kind1Index = k1;
    if (kind3Index)
        *kind3Index = k3;
    return found >= 0;
}

// Clears what a link left at its target: the reverse link and the incoming entry. It leaves m_xns
// to the caller, which has already erased the link or is about to reuse its place.
void ConnectionInitiator::RemoveOtherSide(const XnInfo& link)
{
    ConnectionInitiator* partner = link.acceptor->OwnerInitiator();
    if (partner && link.kind >= 0 && link.kind <= 3) {
        // The partner's RemoveConnections runs its own RemoveOtherSide, which calls back into this
        // initiator. While busy, this one answers 0 and the recursion ends.
        m_busy = true;
        try {
            partner->RemoveConnections(this, ReverseKind(link.kind));
        } catch (...) {
            m_busy = false;
            throw;
        }
        m_busy = false;
    }
    link.acceptor->RemoveIncomingConnection(this, link.kind);
}

int ConnectionInitiator::AddConnection(ConnectionAcceptor* target, int kind)
{
    // Busy means the call came back from a change already under way on this side.
    if (m_busy || !target)
        return 0;
    ConnectionInitiator* partner = target->OwnerInitiator();
    if (partner == this || target == this)
        return 0;
    if (!target->AcceptsConnections() || !CanMakeConnection(target, kind))
        return 0;
    if (!SameAncestor(target, GetConnectionAncestryRequirement(target, kind)))
        return 0;
    const bool single = kind == 0 || kind == 1 || kind == 3;
    // CanMakeConnection is virtual, so an override may accept a target without an initiator. A
    // single kind still needs a partner to hold the other half.
    if (single && !partner)
        return 0;
    int index = -1;
    int existing[4] = {-1, -1, -1, -1};
    HasConnectionTo(target, kind, &index, &existing[0], &existing[1], &existing[3]);
    if (index >= 0)
        return -1;

    // All refusals lie above this point, so a refused call records no undo and makes no
    // identifier.
    SaveXnUndo();
    if (m_uniqueID[0] == '\0')
        GenerateUniqueID();
    if (target->GetUID()[0] == '\0')
        target->GenerateUniqueID();
    target->AddIncomingConnection(this, kind);

    const int reverse = ReverseKind(kind);
    // Kinds outside 0 to 3 get here only through an override of CanMakeConnection. They have no
    // reverse and are stored one way.
    if (reverse < 0) {
        m_xns.push_back(XnInfo{target, kind});
    } else {
        if (partner) {
            m_busy = true;
            try {
                // The partner stores the reverse link and drops its own earlier link if that kind
                // is single. m_busy keeps m_xns unchanged meanwhile, so the indexes in `existing`
                // stay right.
                partner->AddConnection(this, reverse);
            } catch (...) {
                m_busy = false;
                throw;
            }
            m_busy = false;
        }
        // A single kind takes over the place of its old link. If A has kind 0 to B and now gets
        // kind 0 to C, C has already gained kind 1 to A; B then loses its kind 1 to A, and A's
        // entry is pointed at C without moving in the list.
        const int old = single ? existing[kind] : -1;
        if (old < 0) {
            m_xns.push_back(XnInfo{target, kind});
        } else {
            const XnInfo previous = m_xns[static_cast<size_t>(old)];
            RemoveOtherSide(previous);
            m_xns[static_cast<size_t>(old)].acceptor = target;
        }
    }
    InvalidateXns();
    return 1;
}

int ConnectionInitiator::RemoveConnections(ConnectionAcceptor* target, int kind)
{
    if (m_busy)
        return 0;
    SaveXnUndo();
    int removed = 0;
    for (size_t i = 0; i < m_xns.size();) {
        // This is a copy because the erase below destroys the list's entry while RemoveOtherSide
        // still needs it.
        const XnInfo link = m_xns[i];
        if ((target && link.acceptor != target) || (kind != -1 && link.kind != kind)) {
            ++i;
            continue;
        }
        m_xns.erase(m_xns.begin() + static_cast<long>(i));
        RemoveOtherSide(link);
        ++removed;
        // AddConnection refuses a second link of the same target and kind, so at most one can
        // match when both are given.
        if (target && kind != -1)
            break;
    }
    if (removed)
        InvalidateXns();
    return removed;
}

bool ConnectionInitiator::HasConnections(CPicObj* object)
{
    if (!object)
        return false;
    // Links in either direction count, and the first one found on the object or below it ends the
    // search.
    if (ConnectionAcceptor* a = object->GetConnectionAcceptor(); a && a->HasIncomingConnections())
        return true;
    if (ConnectionInitiator* i = object->GetConnectionInitiator(); i && !i->m_xns.empty())
        return true;
    for (CPicObj* child = object->GetFirstChild(); child; child = child->GetNext())
        if (HasConnections(child))
            return true;
    return false;
}

void ConnectionInitiator::SerializeXns(CArchive& ar)
{
    if (ar.IsStoring()) {
        const std::vector<XnInfo>& list = m_serializeXns ? *m_serializeXns : m_xns;
        // When suppressed, a count of 0 is still written, so the reader finds a complete record.
        const int32_t count = s_suppressXnSer ? 0 : static_cast<int32_t>(list.size());
        ar << count;
        for (int32_t i = 0; i < count; ++i) {
            const XnInfo& link = list[static_cast<size_t>(i)];
            ar << link.kind;
            const char* uid = link.acceptor->GetUID();
            ar.Write(uid, strnlen(uid, kUIDLength));
            ar << uint8_t{0};
        }
        return;
    }
    int32_t count = 0;
    ar >> count;
    for (int32_t i = 0; i < count; ++i) {
        int32_t kind = 0;
        ar >> kind;
        // An identifier is 36 characters and its 0 byte; a longer one is
        // damage.
        char uid[kIdentifierField] = {};
        int length = 0;
        for (;;) {
            uint8_t byte = 0;
            ar >> byte;
            if (byte == 0)
                break;
            // The test comes before the store, so at most 36 characters are written and the last
            // element keeps its 0 from the initialiser.
            if (length == kUIDLength)
                AfxThrowArchiveException(3, nullptr);
            uid[length++] = static_cast<char>(byte);
        }
        // The bytes are consumed even when the link is dropped, which keeps the archive in
        // position for what follows. The target is known only by its identifier here, so the page
        // receives that together with this end's own.
        if (!s_suppressXnSer && CPicPage::s_currentlySerializingPicPage)
            CPicPage::s_currentlySerializingPicPage->AddPicObjXn(this, m_uniqueID, kind, uid, 0);
    }
}

// ---------------------------------------------------------------------------
// Undo

ConnectionAcceptorUndoItem::ConnectionAcceptorUndoItem(ConnectionAcceptor* acceptor) : m_acceptor(acceptor)
{
    std::memcpy(m_uid, acceptor->m_uniqueID, sizeof m_uid);
}

void ConnectionAcceptorUndoItem::Apply()
{
    std::memcpy(m_acceptor->m_uniqueID, m_uid, ConnectionAcceptor::kUIDLength);
    m_acceptor->m_uniqueID[ConnectionAcceptor::kUIDLength] = '\0';
}

// The list is copied, but the targets in it are plain pointers that the item does not own. They
// must still exist when Apply runs.
ConnectionInitiatorUndoItem::ConnectionInitiatorUndoItem(ConnectionInitiator* initiator)
    : m_initiator(initiator), m_xns(initiator->m_xns)
{
}

// Puts the saved list back and changes only the incoming entries that differ: with a link to B
// saved and one to C current, B gains an entry and C loses one. Reverse links are not touched
// here, since a partner records its own item when its list changes.
void ConnectionInitiatorUndoItem::Apply()
{
    ConnectionInitiator* in = m_initiator;
    // The current links are recorded before they are replaced, so that the step can itself be
    // reversed.
    in->SaveXnUndo();
    bool changed = false;
    for (const auto& saved : m_xns)
        if (std::find(in->m_xns.begin(), in->m_xns.end(), saved) == in->m_xns.end()) {
            saved.acceptor->AddIncomingConnection(in, saved.kind);
            changed = true;
        }
    for (const auto& now : in->m_xns)
        if (std::find(m_xns.begin(), m_xns.end(), now) == m_xns.end()) {
            now.acceptor->RemoveIncomingConnection(in, now.kind);
            changed = true;
        }
    if (changed || in->m_xns.size() != m_xns.size()) {
        in->m_xns = m_xns;
        in->InvalidateXns();
    }
}

// ---------------------------------------------------------------------------
// Comparison for export

ConnectionInitiator::UniqueIDPair::UniqueIDPair(const ConnectionAcceptor* a, const ConnectionAcceptor* b)
{
    // Each identifier has a fixed slot of 36 bytes, padded with zeros. Short ones therefore cannot
    // run together: "AB" with "C" gives another key than "A" with "BC".
    const char* first = a->GetUID();
    const char* second = b->GetUID();
    std::memcpy(ids.data(), first, strnlen(first, kUIDLength));
    std::memcpy(ids.data() + kUIDLength, second, strnlen(second, kUIDLength));
}

namespace {

// The pair's record, found under either order; `added` when it is new (an
// undecided record under this order).
ConnectionInitiator::MatchDesc& LookUpPair(ConnectionInitiator::MatchMemo& memo, const ConnectionAcceptor* a,
                                           const ConnectionAcceptor* b, bool& added)
{
    added = false;
    const ConnectionInitiator::UniqueIDPair key(a, b);
    if (auto it = memo.find(key); it != memo.end())
        return it->second;
    if (auto it = memo.find(ConnectionInitiator::UniqueIDPair(b, a)); it != memo.end())
        return it->second;
    added = true;
    return memo[key];
}

bool TargetsExportAlike(ConnectionInitiator::MatchMemo& memo, const ConnectionInitiator::TargetsAlike& alike,
                        ConnectionAcceptor* a, ConnectionAcceptor* b)
{
    bool added = false;
    ConnectionInitiator::MatchDesc& record = LookUpPair(memo, a, b, added);
    // The answer is stored, so the callback is asked once per pair. Without a callback, a new pair
    // counts as not alike.
    if (added)
        record.result = alike && alike(a, b) ? 1 : 0;
    // A pair still being compared (a link back to where the comparison
    // started) counts as alike for now; the comparison of that pair decides.
    return record.result != 0;
}

// Gives every undecided record reachable from `from` the answer.
void Decide(const std::vector<ConnectionInitiator::MatchDesc*>& from, int answer)
{
    std::vector<ConnectionInitiator::MatchDesc*> pending = from;
    while (!pending.empty()) {
        ConnectionInitiator::MatchDesc* d = pending.back();
        pending.pop_back();
        // Skipping decided records ends the walk when pairs refer to each other in a circle, and
        // keeps earlier answers from being overwritten.
        if (d->result != -1)
            continue;
        d->result = answer;
        pending.insert(pending.end(), d->dependents.begin(), d->dependents.end());
    }
}

} // namespace

bool ConnectionInitiator::XnsEqualForExport(ConnectionInitiator* other, MatchMemo& memo, const TargetsAlike& alike,
                                            MatchDesc** desc)
{
    if (!other)
        return false;
    // Only a firm 1 counts as equal; both 0 and an undecided -1 give false.
    return CompareForExport(other, memo, alike, true, desc) == 1;
}

int ConnectionInitiator::CompareForExport(ConnectionInitiator* other, MatchMemo& memo, const TargetsAlike& alike,
                                          bool outermost, MatchDesc** desc)
{
    bool added = false;
    MatchDesc& record = LookUpPair(memo, this, other, added);
    if (desc)
        *desc = &record;
    // A pair met before returns its stored answer, or -1 while its comparison is still running,
    // which stops endless recursion through circular links.
    if (!added)
        return record.result;

    // Each link of `other` can be used once, so two links here with alike targets need two
    // matching links there. Links of `other` left over do not affect the answer.
    std::vector<bool> taken(other->m_xns.size(), false);
    std::vector<MatchDesc*> waiting;
    bool allMatched = true;
    for (const XnInfo& link : m_xns) {
        bool matched = false;
        for (size_t j = 0; j < other->m_xns.size() && !matched; ++j) {
            const XnInfo& candidate = other->m_xns[j];
            if (taken[j] || candidate.kind != link.kind || !link.acceptor || !candidate.acceptor ||
                !TargetsExportAlike(memo, alike, link.acceptor, candidate.acceptor))
                continue;
            taken[j] = true;
            matched = true;
            ConnectionInitiator* mine = link.acceptor->OwnerInitiator();
            ConnectionInitiator* theirs = candidate.acceptor->OwnerInitiator();
            if (mine && theirs && mine->m_xns.size() == theirs->m_xns.size()) {
                MatchDesc* nested = nullptr;
                // Passing false keeps the nested call from settling pairs that depend on a
                // comparison still running above it.
                if (mine->CompareForExport(theirs, memo, alike, false, &nested) < 0 && nested)
                    waiting.push_back(nested);
            }
        }
        if (!matched) {
            allMatched = false;
            break;
        }
    }
    // `record` stays valid: records of a std::map do not move.
    if (!allMatched) {
        // This pair can be among the waiting ones, so it gets its answer first and Decide then
        // passes over it.
        record.result = 0;
        Decide(waiting, 0);
        return 0;
    }
    // An initiator without links also ends here and counts as alike.
    if (waiting.empty()) {
        record.result = 1;
        return 1;
    }
    if (!outermost) {
        // Inside a larger comparison the answer stays open. The undecided pairs met here are kept
        // in the record, so that Decide can reach them through it once an enclosing comparison has
        // its answer.
        record.dependents = waiting;
        return -1;
    }
    // No mismatch turned up, so the pairs still open are settled as alike along with this one.
    record.result = 1;
    Decide(waiting, 1);
    return 1;
}

