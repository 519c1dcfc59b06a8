/*
 * Implements the reference counting, destruction, child storage and record input and output of
 * syntax tree nodes. Links change through Hold and Drop, whose Release destroys a node at count 0
 * or queues it while another destruction runs. Records go through the asrecord functions, which
 * serve both directions, so the order of calls in a Serialize is the stored layout. SerializeChild
 * makes a node from its type id and calls its Serialize, which recurses into further children.
 * AsParent reaches children through slots that point at members, while AsList owns an array of
 * entries.
 */
#include "ASCompilerShared/AsNode.h"

#include <cstdint>

namespace {

// Nodes whose count fell to 0 while another node was being destroyed,
// linked through m_nextDying; destroyed one after another by the outermost
// Release.
AsNode* g_dyingNodes = nullptr;
// True from the moment the outermost Release starts deleting until the queue is empty.
bool g_destroyingNodes = false;

} // namespace

const CString& gNumberTypeName()
{
    static const CString name(u"Number");
    return name;
}

const CString& gStringTypeName()
{
    static const CString name(u"String");
    return name;
}

const CString& gBooleanTypeName()
{
    static const CString name(u"Boolean");
    return name;
}

// ----- record primitives

namespace asrecord {

int Version(AscArchive& archive, int current)
{
    unsigned char version = static_cast<unsigned char>(current);
    Byte(archive, version);
    return version;
}

void Byte(AscArchive& archive, unsigned char& value)
{
    if (archive.IsStoring()) {
        archive.Output().PutByte(value);
    } else {
        value = 0;
        archive.Input().GetByte(value);
    }
}

void Unsigned(AscArchive& archive, unsigned& value)
{
    if (archive.IsStoring()) {
        archive.Output().PutDWord(value);
    } else {
        value = 0;
        archive.Input().GetDWord(value);
    }
}

void Int(AscArchive& archive, int& value)
{
    // The same 32 bits travel as unsigned: -1 is stored as 0xFFFFFFFF and reads back as -1.
    unsigned word = static_cast<unsigned>(value);
    Unsigned(archive, word);
    value = static_cast<int>(word);
}

void Flag(AscArchive& archive, unsigned char& value)
{
    unsigned word = value ? 1u : 0u;
    Unsigned(archive, word);
    // Runs when storing too, so a value of 5 is written as 1 and also becomes 1 in the node.
    value = word != 0 ? 1 : 0;
}

void Flag(AscArchive& archive, bool& value)
{
    unsigned word = value ? 1u : 0u;
    Unsigned(archive, word);
    value = word != 0;
}

void Text(AscArchive& archive, CString& value)
{
    if (archive.IsStoring())
        archive << value;
    else
        archive >> value;
}

void Bytes(AscArchive& archive, std::string& value)
{
    if (archive.IsStoring())
        archive << value;
    else
        archive >> value;
}

void Double(AscArchive& archive, double& value)
{
    if (archive.IsStoring())
        archive << value;
    else
        archive >> value;
}

int Count(AscArchive& archive, int count)
{
    if (archive.IsStoring())
        return count;
    // Rejects an impossible count before a caller loops on it: 1000 entries with 10 bytes left
    // fail the archive and give 0.
    if (count < 0 || count > archive.Input().Remaining()) {
        archive.Fail();
        return 0;
    }
    return count;
}

} // namespace asrecord

// ----- AsNode

AsNode::AsNode() = default;

AsNode::~AsNode()
{
    // This destructor runs inside a Release that has set g_destroyingNodes, so a link whose count
    // reaches 0 here is queued, not deleted on the spot.
    Drop(m_definition);
    Drop(m_original);
}

void AsNode::Release()
{
    if (--m_references > 0)
        return;
    if (g_destroyingNodes) {
        // The node stays intact in the queue with its count at 0. The queue is last in, first out,
        // so the node queued last is deleted first.
        m_nextDying = g_dyingNodes;
        g_dyingNodes = this;
        return;
    }
    g_destroyingNodes = true;
    delete this;
    while (AsNode* next = g_dyingNodes) {
        // The head is moved on before the delete, because the destructor may push more nodes onto
        // the queue and the removed node's link is gone afterwards.
        g_dyingNodes = next->m_nextDying;
        delete next;
    }
    g_destroyingNodes = false;
}

void AsNode::Hold(AsNode*& member, AsNode* node)
{
    if (member == node)
        return;
    // The new node gains its reference before the old one is released, since the old node may hold
    // the last reference to it.
    if (node)
        node->AddRef();
    AsNode* old = member;
    member = node;
    if (old)
        old->Release();
}

void AsNode::Drop(AsNode*& member)
{
    if (AsNode* old = member) {
        // The member is cleared before the release, so it no longer points at a node that may be
        // destroyed.
        member = nullptr;
        old->Release();
    }
}

int AsNode::GetStatementType()
{
    return -1;
}

AsList* AsNode::GetParameterList()
{
    return nullptr;
}

int AsNode::GetNumChild() const
{
    return 0;
}

AsNode* AsNode::GetChild(int) const
{
    return nullptr;
}

void AsNode::SetChild(int, AsNode*) {}

void AsNode::Typecheck() {}

void AsNode::AddChild(AsNode**) {}

void AsNode::Serialize(AscArchive& archive)
{
    SerializeFraming(archive);
}

void AsNode::SetType(int id, const CString& name)
{
    m_typeId = id;
    m_typeName = name;
}

void AsNode::SetDefinition(AsNode* definition)
{
    Hold(m_definition, definition);
}

void AsNode::SetOriginal(AsNode* original)
{
    Hold(m_original, original);
}

void AsNode::SerializeFraming(AscArchive& archive)
{
    const int version = asrecord::Version(archive, 1);
    asrecord::Int(archive, m_statementMark);
    asrecord::Flag(archive, m_positionFlag);
    asrecord::Int(archive, m_moduleId);
    asrecord::Int(archive, m_line);
    asrecord::Text(archive, m_typeName);
    if (archive.IsLoading()) {
        // The record holds the type name but no id, so the id stays unknown until LoadTypeIDs
        // resolves the name.
        m_typeId = kAsTypeUnknown;
        // Records of framing version 0 carry the definition.
        if (version == 0) {
            AsNode* definition = nullptr;
            SerializeChild(archive, &definition);
            Drop(m_definition);
            // Assigned without Hold because SerializeChild has already taken the reference that
            // the member now owns.
            m_definition = definition;
        }
    }
}

bool AsNode::SerializeChild(AscArchive& archive, AsNode** slot)
{
    if (archive.IsStoring()) {
        AsNode* node = *slot;
        // A node nested too deep is written as absent. LeaveNesting below runs only for a node
        // that did enter, which keeps the depth balanced.
        if (node && !archive.EnterNesting())
            node = nullptr;
        unsigned char present = node ? 1 : 0;
        archive.Output().PutByte(present);
        if (node) {
            archive.Output().PutDWord(static_cast<unsigned>(node->GetType()));
            node->Serialize(archive);
            archive.LeaveNesting();
        }
        return false;
    }
    unsigned char present = 0;
    if (archive.Failed() || !archive.Input().GetByte(present) || !present) {
        Drop(*slot);
        return false;
    }
    unsigned type = 0;
    if (!archive.Input().GetDWord(type))
        return false;
    // The id is checked while still unsigned, so a huge value from a record cannot turn into a
    // negative int.
    AsNode* node = type <= static_cast<unsigned>(kAsNodeFSCommand2) ? GetNewNode(static_cast<int>(type)) : nullptr;
    if (!node) {
        // The record cannot be skipped: what follows is no longer where a
        // reader expects it.
        archive.Fail();
        return false;
    }
    if (!archive.EnterNesting()) {
        // A new node has count 0, so taking and releasing one reference destroys it through the
        // usual path.
        node->AddRef();
        node->Release();
        return false;
    }
    Drop(*slot);
    *slot = node;
    // The slot owns the node before its body is read. If the archive fails partway, the partly
    // read node stays in the slot, true is still returned, and the owner releases it as usual.
    node->AddRef();
    node->Serialize(archive);
    archive.LeaveNesting();
    return true;
}

AsNode** AsNode::SerializeNode(AscArchive& archive, AsNode** slot, signed char registration)
{
    // Absent children get no slot. If the second of three members is missing, GetChild(1) returns
    // the third.
    if (SerializeChild(archive, slot) && registration)
        AddChild(slot);
    return slot;
}

// ----- AsParent

void AsParent::RegisterChildren(AsNode** first, int count)
{
    m_slots.SetCapacity(1);
    for (int i = 0; i < count; ++i) {
        if (first[i])
            first[i]->AddRef();
        // The table keeps the member's address, not the node, so a later change of the member
        // shows through the slot. The members must therefore stay in place for the node's whole
        // life.
        AddChild(first + i);
    }
}

AsNode* AsParent::GetChild(int index) const
{
    if (index < 0 || index >= m_slots.GetCount())
        return nullptr;
    return *m_slots[index];
}

void AsParent::SetChild(int index, AsNode* node)
{
    if (index < 0 || index >= m_slots.GetCount())
        return;
    // A slot may hold a null member, so this can also fill in an absent child or, given null,
    // remove one.
    Hold(*m_slots[index], node);
}

void AsParent::AddChild(AsNode** slot)
{
    if (slot)
        m_slots.Append(slot);
}

// ----- AsList

AsList::~AsList()
{
    for (int i = m_entries.GetCount() - 1; i >= 0; --i)
        Drop(m_entries[i]);
}

void AsList::SetChild(int index, AsNode* node)
{
    if (index < 0 || index >= m_entries.GetCount())
        return;
    Hold(m_entries[index], node);
}

int AsList::Append(AsNode* node)
{
    if (node)
        node->AddRef();
    // Doubling keeps long lists linear to build.
    if (m_entries.GetCount() == m_entries.GetCapacity())
        m_entries.SetCapacity(m_entries.GetCount() * 2);
    return m_entries.Append(node);
}

void AsList::InsertChild(int index, AsNode* node)
{
    if (index < 0)
        index = 0;
    // In a list of 3 entries, index 10 inserts at 3, which is the end, and index -2 inserts at 0.
    if (index > m_entries.GetCount())
        index = m_entries.GetCount();
    if (node)
        node->AddRef();
    m_entries.Insert(index, node);
}

AsNode* AsList::GetElement(int index) const
{
    if (index < 0 || index >= m_entries.GetCount())
        return nullptr;
    return m_entries[index];
}

void AsList::Serialize(AscArchive& archive)
{
    SerializeFraming(archive);
    asrecord::Version(archive, 0);
    int count = m_entries.GetCount();
    asrecord::Int(archive, count);
    if (archive.IsStoring()) {
        // An absent entry still writes its presence byte, so the stored count matches the child
        // records that follow.
        for (int i = 0; i < count; ++i)
            SerializeChild(archive, &m_entries[i]);
        return;
    }
    count = asrecord::Count(archive, count);
    for (int i = 0; i < count && !archive.Failed(); ++i) {
        AsNode* entry = nullptr;
        SerializeChild(archive, &entry);
        if (entry) {
            Append(entry);
            // Reading left one reference and Append added another, so this gives up the first and
            // leaves the list as holder: 1, 2, 1.
            entry->Release();
        }
    }
}
