// The syntax tree: the node model that every node class shares.
//
// A parsed script is a tree of reference-counted nodes. A node is born with
// count 0; every holder (a parent for each present child, a list for each
// entry, the definition and original links, the compile context for every
// node made during a parse) adds one reference and releases it; the last
// release destroys the node. Operations that only look (GetChild,
// GetElement) add none. Destruction never recurses: a node whose count
// falls to 0 while another is being destroyed waits in a queue, so trees
// of any depth go without deep stacks.
//
// Nodes store themselves as records in the compiler archive: the common
// framing (framing version, statement mark, position flag, module id, line,
// type name), then the class's body, whose first byte is the class's record
// version. A node held by another is stored as a child record: a presence
// byte, then the node type id and the node's record. Readers accept every
// older version. A record from a damaged file never crashes the reader: a
// child whose type id no class has, a count larger than the bytes left, a
// nesting deeper than AscArchive::kMaxNesting, or a read past the end fails
// the archive (AscArchive::Failed) and nothing more is read; the caller
// drops what it read.
//
// Type ids are ids of one type table (AsTypeTable); 1 means unknown. Before
// a tree is stored its ids become names (StoreTypeNamesAS), and after it is
// read the names become ids of the reading table (LoadTypeIDs). These
// walks, and FreeDefinitions, visit each node once per walk, however often
// it is reachable, without recursion.
//
// Main thread only: counts are plain integers.
#pragma once

#include <initializer_list>

#include "ASCompilerShared/AscArchive.h"
#include "Utility/FCollections.h"
#include "mivrel/String.h"

class AsClassScopeMap;
class AsImportTable;
class AsList;
class AsTypeTable;
class AsTypeWalk;

// The node type ids: stored in archives, never renumbered.
enum AsNodeType {
    kAsNodeOper = 0,
    kAsNodeNumber = 1,
    kAsNodeGroup = 2,
    kAsNodeString = 3,
    kAsNodeProperty = 4,
    kAsNodeVariable = 5,
    kAsNodeArrayReference = 6,
    kAsNodeSubstring = 7,
    kAsNodeStringLength = 8,
    kAsNodeCharToAscii = 9,
    kAsNodeAsciiToChar = 10,
    kAsNodeList = 11,
    kAsNodeSetVariable = 12,
    kAsNodeGoto = 13,
    kAsNodeSetProperty = 14,
    kAsNodeWhile = 15,
    kAsNodeDoWhile = 16,
    kAsNodeFor = 17,
    kAsNodeForIn = 18,
    kAsNodeToggleQuality = 19,
    kAsNodeStopSounds = 20,
    kAsNodePlay = 21,
    kAsNodeStop = 22,
    kAsNodeIf = 23,
    kAsNodeStartDrag = 24,
    kAsNodeStopDrag = 25,
    kAsNodeCloneSprite = 26,
    kAsNodeRemoveSprite = 27,
    kAsNodeTrace = 28,
    kAsNodeIfFrameLoaded = 29,
    kAsNodeTellTarget = 30,
    kAsNodeFSCommand = 31,
    kAsNodeOnMouseEvent = 32,
    kAsNodeGetURL = 33,
    kAsNodeLoadMovie = 34,
    kAsNodeUnloadMovie = 35,
    kAsNodeConstant = 36,
    kAsNodePrint = 37,
    kAsNodeOnClipEvent = 38,
    kAsNodeComment = 39,
    kAsNodeDelete = 40,
    kAsNodeFunction = 41,
    kAsNodeReturn = 42,
    kAsNodeCall = 43,
    kAsNodeInclude = 44,
    kAsNodeDeclareVars = 45,
    kAsNodeLocalVar = 46,
    kAsNodeCallFunction = 47,
    kAsNodeBreak = 48,
    kAsNodeEmpty = 49,
    kAsNodeWith = 50,
    kAsNodeContinue = 51,
    kAsNodeSwitch = 52,
    kAsNodeCase = 53,
    kAsNodeInitClip = 54,
    kAsNodeEndClip = 55,
    kAsNodeClass = 56,
    kAsNodeAttributes = 57,
    kAsNodeInterface = 58,
    kAsNodeTryCatch = 59,
    kAsNodeThrow = 60,
    kAsNodeStrict = 61,
    kAsNodeImport = 62,
    kAsNodeCatch = 63,
    kAsNodeFSCommand2 = 64,
};

// The built-in type ids of every type table.
constexpr int kAsTypeUnknown = 1;
constexpr int kAsTypeVoid = 3;
constexpr int kAsTypeNumber = 5;
constexpr int kAsTypeString = 6;
constexpr int kAsTypeBoolean = 7;
constexpr int kAsTypeFunction = 8;
constexpr int kAsTypeObject = 9;
constexpr int kAsTypeArray = 10;
constexpr int kAsTypeFunctionArguments = 11;

// The shared type name texts.
const CString& gNumberTypeName();
const CString& gStringTypeName();
const CString& gBooleanTypeName();

class AsNode {
public:
    // How the parent uses the node's value (the statement mark).
    enum StatementMark { kValueUsed = 0, kForInitialiser = 1, kForIncrement = 2, kStatement = 3 };
    // Pass flags: a walk of the type-id pass is at this node (2), at a
    // function's own part (4).
    static constexpr unsigned kPassTypeIds = 2;
    static constexpr unsigned kPassFunction = 4;

    AsNode();
    AsNode(const AsNode&) = delete;
    AsNode& operator=(const AsNode&) = delete;

    // The twelve virtual operations, in slot order (with the destructor's
    // two).
    virtual ~AsNode();
    virtual int GetType() const = 0;
    // The function id of the movie-clip method that does the statement's
    // job; -1 for none.
    virtual int GetStatementType();
    // The arguments of that method as a new list (the caller adds the
    // reference), or null (the caller uses an empty list).
    virtual AsList* GetParameterList();
    virtual int GetNumChild() const;
    // The child at an index, without a reference; null outside the children.
    virtual AsNode* GetChild(int index) const;
    // Replaces a child; nothing outside the children or for the same node.
    virtual void SetChild(int index, AsNode* node);
    // Writes or reads the record, by the archive's direction.
    virtual void Serialize(AscArchive& archive);
    // Type ids to names, for this node and all it reaches.
    virtual void StoreTypeNamesAS(AsTypeTable* types);
    // Computes the node's type id from its already typed operands.
    virtual void Typecheck();
    // Registers a child slot.
    virtual void AddChild(AsNode** slot);

    void AddRef() { ++m_references; }
    void Release();
    int GetReferenceCount() const { return m_references; }

    int GetStatementMark() const { return m_statementMark; }
    void SetStatementMark(int mark) { m_statementMark = mark; }
    unsigned GetPassFlags() const { return m_passFlags; }
    bool HasPosition() const { return m_positionFlag != 0; }
    void SetPositionFlag(bool set) { m_positionFlag = set ? 1 : 0; }
    int GetModuleId() const { return m_moduleId; }
    void SetModuleId(int id) { m_moduleId = id; }
    int GetLine() const { return m_line; }
    void SetLine(int line) { m_line = line; }
    int GetTypeId() const { return m_typeId; }
    void SetTypeId(int id) { m_typeId = id; }
    const CString& GetTypeName() const { return m_typeName; }
    void SetType(int id, const CString& name);
    // Set in functions only.
    bool IsFunction() const { return m_functionMark != 0; }

    AsNode* GetDefinition() const { return m_definition; }
    AsNode* GetOriginal() const { return m_original; }
    // Nothing for the current link; else the new one is held instead.
    void SetDefinition(AsNode* definition);
    void SetOriginal(AsNode* original);
    // Drops the definition links of this node and all it reaches.
    void FreeDefinitions();

    // Names to ids of `types`, for this node and all it reaches (the scopes
    // of functions included); `imports` turns simple class names into the
    // full names they were imported under.
    void LoadTypeIDs(AsTypeTable* types, AsClassScopeMap* classScopes, AsImportTable* imports);

    // Writes or reads one child record for the node in the slot; reading
    // registers the slot with AddChild when `registration` is set and a
    // node was read. Returns the slot.
    AsNode** SerializeNode(AscArchive& archive, AsNode** slot, signed char registration);
    // The same without a node to register with: writes the node in the
    // slot, or reads one into it (holding one reference); true when a node
    // was read.
    static bool SerializeChild(AscArchive& archive, AsNode** slot);

protected:
    // The common framing of every record.
    void SerializeFraming(AscArchive& archive);
    // Holds a reference on `node` (when present) in `*member`, releasing
    // what was there; nothing for the same node.
    static void Hold(AsNode*& member, AsNode* node);
    static void Drop(AsNode*& member);
    void SetFunctionMark() { m_functionMark = 1; }

private:
    friend class AsTypeWalk;

    int m_references = 0;
    int m_statementMark = 0;
    unsigned m_passFlags = 0;
    unsigned char m_positionFlag = 0;
    int m_moduleId = 0;
    int m_line = 0;
    int m_typeId = kAsTypeUnknown;
    CString m_typeName;
    AsNode* m_definition = nullptr;
    AsNode* m_original = nullptr;
    unsigned char m_functionMark = 0;
    // The queue of nodes waiting for destruction.
    AsNode* m_nextDying = nullptr;
};

// The record primitives of the node and symbol records, in the archive's
// direction: storing writes the value, loading reads it (a short read
// fails the archive and leaves 0 or an empty text).
namespace asrecord {

// The record version: storing writes `current` and returns it; loading
// returns the byte read.
int Version(AscArchive& archive, int current);
void Byte(AscArchive& archive, unsigned char& value);
void Int(AscArchive& archive, int& value);
void Unsigned(AscArchive& archive, unsigned& value);
// A 32-bit 0 or 1, read as set when not 0.
void Flag(AscArchive& archive, unsigned char& value);
void Flag(AscArchive& archive, bool& value);
void Text(AscArchive& archive, CString& value);
void Bytes(AscArchive& archive, std::string& value);
void Double(AscArchive& archive, double& value);
// A count read from a record: at most the bytes left, since every entry
// takes at least one; else the archive fails and the count is 0.
int Count(AscArchive& archive, int count);

} // namespace asrecord

// The base of every node class with a fixed set of child members. The
// slots point at the members in registration order; a constructed node
// registers every member, present or not, while a node read from a record
// has a slot for each present child only.
class AsParent : public AsNode {
public:
    int GetNumChild() const override { return m_slots.GetCount(); }
    AsNode* GetChild(int index) const override;
    void SetChild(int index, AsNode* node) override;
    // Appends a slot; a full table grows to count + 129 entries.
    void AddChild(AsNode** slot) override;

protected:
    AsParent() = default;
    // A table of 129 slots holding `count` members from `first` on, in
    // order; each present member gains a reference.
    void RegisterChildren(AsNode** first, int count);
    // Writes or reads one child with slot registration.
    void Child(AscArchive& archive, AsNode*& member) { SerializeNode(archive, &member, 1); }

private:
    FArray<AsNode**> m_slots;
};

// An AsParent (or a class derived from it) whose children are N members.
template <int N, class Base = AsParent>
class AsParentOf : public Base {
public:
    ~AsParentOf() override
    {
        for (AsNode*& child : m_children)
            AsNode::Drop(child);
    }
    // The record of most such classes: version 0 and the children.
    void Serialize(AscArchive& archive) override { SerializeChildren(archive); }

protected:
    // For the node factory: no slots.
    AsParentOf() = default;
    // For the constructors with arguments: the children in slot order.
    void Construct(std::initializer_list<AsNode*> children)
    {
        int i = 0;
        for (AsNode* child : children)
            if (i < N)
                m_children[i++] = child;
        this->RegisterChildren(m_children, N);
    }
    using AsParent::Child;
    void Child(AscArchive& archive, int i) { AsParent::Child(archive, m_children[i]); }
    // The children from `first` on, in slot order.
    void Children(AscArchive& archive, int first = 0)
    {
        for (int i = first; i < N; ++i)
            Child(archive, i);
    }
    // The whole record of a class whose body is version 0 and its children.
    void SerializeChildren(AscArchive& archive)
    {
        this->SerializeFraming(archive);
        asrecord::Version(archive, 0);
        Children(archive);
    }
    AsNode* Member(int i) const { return m_children[i]; }

    AsNode* m_children[N] = {};
};

// An ordered list of nodes (statements, arguments, parameters, the
// elements of array and object literals); entries may be absent.
class AsList : public AsNode {
public:
    AsList() = default;
    // Releases the entries from the last to the first.
    ~AsList() override;

    int GetType() const override { return kAsNodeList; }
    int GetNumChild() const override { return m_entries.GetCount(); }
    AsNode* GetChild(int index) const override { return GetElement(index); }
    void SetChild(int index, AsNode* node) override;
    // An empty entry is written as an absent child and dropped on reading.
    void Serialize(AscArchive& archive) override;

    // Appends the node, also an absent one; the new entry's index.
    int Append(AsNode* node);
    // Inserts at `index`, clamped to the entries.
    void InsertChild(int index, AsNode* node);
    AsNode* GetElement(int index) const;
    int GetCount() const { return m_entries.GetCount(); }

private:
    FArray<AsNode*> m_entries;
};

// A new empty node of a node type id, with count 0; null for 62 and for
// any id outside 0 to 64.
AsNode* GetNewNode(int id);
