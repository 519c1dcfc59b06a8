// The lost list: objects made by the binary reader are listed before their
// fields are read, so that a read that fails can free exactly what it made.
#include <gtest/gtest.h>

#include <vector>

#include "ObjectStore/ObjectStoreInit.h"
#include "TestDocument.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"

namespace lost_list_tests {

int gReadNodeDeletions = 0;

// A node with a record in the reader's style: schema byte (newest 2), then
// its children as archive objects up to a null reference.
class ReadNode : public CPicObj
{
    DECLARE_SERIAL(ReadNode)
public:
    ReadNode() : CPicObj(true) {}
    ~ReadNode() override { ++gReadNodeDeletions; }

    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << schema;
            for (CPicObj* child = GetFirstChild(); child; child = child->GetNext())
                ar.WriteObject(child);
            ar.WriteObject(nullptr);
            return;
        }
        AddToLostList();
        ar >> schema;
        if (schema > kNewestSchema)
            AfxThrowArchiveException(3, nullptr);
        while (CPicObj* child = static_cast<CPicObj*>(ar.ReadObject(RUNTIME_CLASS(CPicObj))))
            AddChild(child, kLast);
    }

    static constexpr uint8_t kNewestSchema = 2;
    uint8_t schema = kNewestSchema;
};

IMPLEMENT_SERIAL(ReadNode, CPicObj, 1)

// Told of every object the archive makes; the archive then leaves them to
// their owner (here the lost list) when a read fails.
void KeepCreatedObjects(CObject* object, void* context)
{
    if (context)
        static_cast<std::vector<CObject*>*>(context)->push_back(object);
}

class LostListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ObjectStoreClassInit();
        AfxClassInit(RUNTIME_CLASS(ReadNode));
        gReadNodeDeletions = 0;
    }
    void TearDown() override { AfxClassRemove(RUNTIME_CLASS(ReadNode)); }

    // root(child(grandchild), failing) with the last record of schema 3.
    std::vector<uint8_t> StoreTreeWithNewerRecord()
    {
        std::vector<uint8_t> bytes = StoreTree();
        gReadNodeDeletions = 0;
        return bytes;
    }

    static std::vector<uint8_t> StoreTree()
    {
        ReadNode root;
        auto* child = new ReadNode;
        child->AddChild(new ReadNode);
        root.AddChild(child);
        auto* failing = new ReadNode;
        failing->schema = ReadNode::kNewestSchema + 1;
        root.AddChild(failing);

        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            ar.WriteObject(&root);
            ar.Close();
        }
        return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetLength());
    }

    // Reads the tree; returns the cause of the archive exception (0: none).
    int Read(std::vector<uint8_t>& bytes, std::vector<CObject*>* made = nullptr)
    {
        CMemFile file(bytes.data(), bytes.size());
        CArchive ar(&file, CArchive::load);
        ar.SetCreatedObjectHook(&KeepCreatedObjects, made);
        try {
            CObject* object = ar.ReadObject(RUNTIME_CLASS(CPicObj));
            delete object;
        } catch (CArchiveException& e) {
            return e.m_cause;
        }
        return 0;
    }
};

TEST_F(LostListTest, FailedReadFreesExactlyWhatItMade)
{
    TestDocument t;
    std::vector<uint8_t> bytes = StoreTreeWithNewerRecord();

    auto* survivor = new ReadNode;  // made before the read
    t.keyframe->AddChild(survivor);

    t.Begin();  // a transaction boundary empties the list
    EXPECT_TRUE(CPicObj::IsLostListEmpty());
    EXPECT_EQ(Read(bytes), 3);
    EXPECT_FALSE(CPicObj::IsLostListEmpty());
    EXPECT_EQ(gReadNodeDeletions, 0);

    t.Abort();  // rolls the transaction back, then frees the lost list
    EXPECT_EQ(gReadNodeDeletions, 4);  // root, child, grandchild, failing
    EXPECT_TRUE(CPicObj::IsLostListEmpty());
    EXPECT_EQ(survivor->GetParent(), t.keyframe);
}

TEST_F(LostListTest, BoundaryKeepsTheObjectsAlive)
{
    std::vector<uint8_t> bytes = StoreTreeWithNewerRecord();
    std::vector<CObject*> made;
    EXPECT_EQ(Read(bytes, &made), 3);
    ASSERT_EQ(made.size(), 4u);
    CPicObj::FreeLostList(false);
    EXPECT_TRUE(CPicObj::IsLostListEmpty());
    EXPECT_EQ(gReadNodeDeletions, 0);
    for (CObject* object : made)
        EXPECT_FALSE(static_cast<CPicObj*>(object)->IsOnLostList());
    CPicObj::FreeLostList(true);  // nothing listed: nothing deleted
    EXPECT_EQ(gReadNodeDeletions, 0);
    std::vector<CObject*> roots;
    for (CObject* object : made)
        if (!static_cast<CPicObj*>(object)->GetParent())
            roots.push_back(object);
    EXPECT_EQ(roots.size(), 2u);  // the root and the record that failed
    for (CObject* root : roots)
        delete root;
    EXPECT_EQ(gReadNodeDeletions, 4);
}

TEST_F(LostListTest, GoodReadLeavesTheTreeToItsOwner)
{
    ReadNode root;
    root.AddChild(new ReadNode);
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar.WriteObject(&root);
        ar.Close();
    }
    gReadNodeDeletions = 0;
    std::vector<uint8_t> bytes(file.GetData(), file.GetData() + file.GetLength());
    CMemFile in(bytes.data(), bytes.size());
    CArchive ar(&in, CArchive::load);
    CPicObj* read = nullptr;
    ar >> read;
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->IsOnLostList());
    EXPECT_TRUE(read->GetFirstChild()->IsOnLostList());
    CPicObj::FreeLostList(false);  // the transaction boundary after a read
    EXPECT_FALSE(read->IsOnLostList());
    delete read;
    EXPECT_EQ(gReadNodeDeletions, 2);
    EXPECT_TRUE(CPicObj::IsLostListEmpty());
}

TEST_F(LostListTest, DeletedObjectLeavesTheList)
{
    auto* a = new ReadNode;
    auto* b = new ReadNode;
    auto* c = new ReadNode;
    for (CPicObj* o : {static_cast<CPicObj*>(a), static_cast<CPicObj*>(b), static_cast<CPicObj*>(c)})
        o->AddToLostList();
    delete b;  // from the middle of the list
    EXPECT_TRUE(a->IsOnLostList());
    EXPECT_TRUE(c->IsOnLostList());
    CPicObj::FreeLostList(true);
    EXPECT_EQ(gReadNodeDeletions, 3);
    EXPECT_TRUE(CPicObj::IsLostListEmpty());
}

// Objects leave the list from any place, in any order; the others stay on it
// and a later FreeLostList(true) deletes exactly those.
TEST_F(LostListTest, ObjectsLeaveTheListFromAnyPlace)
{
    struct Case {
        const char* what;
        std::vector<int> deleted;  // indices in listing order (3 heads the list)
    };
    const Case cases[] = {
        {"the head", {3}},
        {"the tail", {0}},
        {"one inside", {1}},
        {"head and tail", {3, 0}},
        {"all, first listed first", {0, 1, 2, 3}},
        {"all, last listed first", {3, 2, 1, 0}},
        {"all, from the inside out", {1, 2, 0, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gReadNodeDeletions = 0;
        std::vector<ReadNode*> nodes;
        for (int i = 0; i < 4; ++i) {
            nodes.push_back(new ReadNode);
            nodes.back()->AddToLostList();
        }
        for (int i : c.deleted) {
            delete nodes[static_cast<size_t>(i)];
            nodes[static_cast<size_t>(i)] = nullptr;
        }
        for (ReadNode* node : nodes) {
            if (node) {
                EXPECT_TRUE(node->IsOnLostList());
            }
        }
        CPicObj::FreeLostList(true);
        EXPECT_EQ(gReadNodeDeletions, 4);
        EXPECT_TRUE(CPicObj::IsLostListEmpty());
    }
}

} // namespace lost_list_tests
