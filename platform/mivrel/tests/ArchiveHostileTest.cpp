// Damaged and hostile archives: each raises CArchiveException with the cause
// that names the fault, crashes nothing and leaves no object behind.
#include "mivrel/Archive.h"

#include <set>

#include <gtest/gtest.h>

#include "TestClasses.h"
#include "TestHelpers.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"

using namespace mivrel_test;

namespace {

// How the objects of a failed read get freed. ReadObjects also derives g_nodesOwnChildren from it,
// so the two values differ in who deletes child nodes as well.
enum class Cleanup {
    ArchiveDeletes,   // no hook: the archive deletes the object whose record failed
    HookCollects,     // a hook collects every created object; the caller frees them
};

struct ReadResult
{
    int cause = -1;  // -1: no exception
    // Counts hook calls, so it stays 0 under ArchiveDeletes, where no hook is set.
    int created = 0;
};

// context must be the std::vector<CObject*> that was passed to SetCreatedObjectHook along with
// this function; the cast has no check.
void Collect(CObject* object, void* context)
{
    static_cast<std::vector<CObject*>*>(context)->push_back(object);
}

// Reads `reads` objects of class TestBase from `bytes` and frees everything.
ReadResult ReadObjects(const Bytes& bytes, int reads, Cleanup cleanup, int maxDepth = CArchive::kDefaultMaxDepth)
{
    ReadResult result;
    std::vector<CObject*> created;
    std::vector<CObject*> returned;
    // With the hook, child nodes are in the collected list too, so a node that deleted its own
    // children would have them freed twice. Without it, children are reachable through their
    // parents alone and the parents must delete them.
    g_nodesOwnChildren = cleanup == Cleanup::ArchiveDeletes;
    Bytes copy = bytes;
    CMemFile file(copy.data(), copy.size());
    {
        // The inner scope destroys the archive before the objects are deleted below, while the
        // file, the bytes and the hook's vector outlive it.
        CArchive ar(&file, CArchive::load);
        ar.SetMaxDepth(maxDepth);
        if (cleanup == Cleanup::HookCollects)
            ar.SetCreatedObjectHook(&Collect, &created);
        try {
            // A throw ends the loop, but objects from earlier successful reads stay in returned
            // and are still freed below.
            for (int i = 0; i < reads; ++i)
                returned.push_back(ar.ReadObject(RUNTIME_CLASS(TestBase)));
        } catch (const CArchiveException& e) {
            result.cause = e.m_cause;
        }
    }
    result.created = static_cast<int>(created.size());
    if (cleanup == Cleanup::HookCollects) {
        for (CObject* o : created)
            delete o;
    } else {
        // A back-reference can return the same pointer twice; the set makes sure it is deleted
        // once. A null entry is harmless to delete.
        std::set<CObject*> distinct(returned.begin(), returned.end());
        for (CObject* o : distinct)
            delete o;
    }
    // Puts back the value the fixtures start with, since the callers build and delete node trees
    // between calls.
    g_nodesOwnChildren = true;
    return result;
}

// One damaged stream and the cause it must raise. Quoted parts of hex are literal characters, the
// rest are byte values. reads defaults to 1 and is raised where the fault sits in a later object.
struct HostileCase
{
    const char* name;
    const char* hex;
    int cause;
    int reads = 1;
};

// A new class is FF FF, schema word, name length word and name; classes and objects then share one
// numbering from 1. In "object reference naming a class" the parent tag 01 00 thus hits the class
// TestNode, and in "class reference naming an object" 02 80 hits the node itself. In the two-read
// case the leaf is object 2, so the later node's parent tag 02 00 names a TestLeaf. The oversized
// child count is the escape FF FF followed by 0x7FFFFFFF, with a single child behind it.
const HostileCase kHostileCases[] = {
    {"empty input", "", CArchiveException::endOfFile},
    {"half a tag", "FF", CArchiveException::endOfFile},
    {"unknown class name", "FF FF 01 00 05 00 '4Nope'", CArchiveException::badClass},
    {"class not derived from the expected one", "FF FF 01 00 0A 00 '9TestOther'", CArchiveException::badClass},
    {"class that cannot be created", "FF FF 01 00 0E 00 '12TestAbstract'", CArchiveException::badClass},
    {"registered name of zero length", "FF FF 01 00 00 00", CArchiveException::badClass},
    {"registered name too long", "FF FF 01 00 2C 01 'x'", CArchiveException::badClass},
    {"wrong schema", "FF FF 02 00 09 00 '8TestNode' 00 00 00 00 00 00 00 00", CArchiveException::badSchema},
    {"object reference before any object", "05 00", CArchiveException::badIndex},
    {"class reference before any class", "03 80", CArchiveException::badIndex},
    {"long reference to number zero", "FF 7F 00 00 00 00", CArchiveException::badIndex},
    {"long object reference out of range", "FF 7F 10 00 00 00", CArchiveException::badIndex},
    {"long class reference out of range", "FF 7F 05 00 00 80", CArchiveException::badIndex},
    {"object reference naming a class", "FF FF 01 00 09 00 '8TestNode' 00 00 00 00 FF FE FF 00 01 00",
        CArchiveException::badIndex},
    {"class reference naming an object", "FF FF 01 00 09 00 '8TestNode' 00 00 00 00 FF FE FF 00 02 80",
        CArchiveException::badIndex},
    {"parent of the wrong class",
        "FF FF 01 00 09 00 '8TestNode' 00 00 00 00 FF FE FF 00 FF FF 01 00 09 00 '8TestLeaf'",
        CArchiveException::badClass},
    {"back-reference to an object of the wrong class",
        "FF FF 01 00 09 00 '8TestLeaf' 00 0000 00000000 0000000000000000 00000000 0000000000000000"
        "FF FF 01 00 09 00 '8TestNode' 00 00 00 00 FF FE FF 00 02 00",
        CArchiveException::badClass, 2},
    {"truncated class name", "FF FF 01 00 09 00 '8Test'", CArchiveException::endOfFile},
    {"text longer than the data", "FF FF 01 00 09 00 '8TestNode' 00 00 00 00 FF FE FF FF FF FF F0 FF FF FF 41 00",
        CArchiveException::endOfFile},
    {"64-bit text length", "FF FF 01 00 09 00 '8TestNode' 00 00 00 00 FF FF FF FF FF FF FF 00 00 00 00 00 00 00 40",
        CArchiveException::endOfFile},
    {"UTF-16 marker twice", "FF FF 01 00 09 00 '8TestNode' 00 00 00 00 FF FE FF FF FE FF 00",
        CArchiveException::genericException},
    {"child count larger than the data",
        "FF FF 01 00 09 00 '8TestNode' 00 00 00 00 FF FE FF 00 00 00 FF FF FF FF FF 7F"
        "01 80 01 00 00 00 FF FE FF 00 00 00 00 00",
        CArchiveException::endOfFile},
    {"record that knows no newer schema", "FF FF 04 00 0F 00 '13TestVersioned' 01 00 00 00",
        CArchiveException::endOfFile},
};

// Runs each test once per Cleanup value. The globals are reset before every run because tests in
// the process share them.
class ArchiveHostileTest : public ::testing::TestWithParam<Cleanup>
{
protected:
    void SetUp() override
    {
        RegisterTestClasses();
        g_nodesOwnChildren = true;
        g_liveObjects = 0;
    }
    // A leak leaves the counter above zero and a double delete takes it below, so one comparison
    // catches both.
    void TearDown() override { EXPECT_EQ(g_liveObjects, 0) << "objects leaked or freed twice"; }
};

TEST_P(ArchiveHostileTest, EachFaultRaisesItsCause)
{
    for (const HostileCase& c : kHostileCases) {
        SCOPED_TRACE(c.name);
        ReadResult r = ReadObjects(Hex(c.hex), c.reads, GetParam());
        EXPECT_EQ(r.cause, c.cause);
        // Checked inside the loop as well as in TearDown, so that a leak is reported under the
        // name of its case and cannot be cancelled out by a later one.
        EXPECT_EQ(g_liveObjects, 0);
    }
}

// A stream of three objects with texts, children, parents and references.
// childFirst: a child comes first and carries its parent's record inside its
// own, so the stream is not shaped like the ownership tree; only a reader
// with a created-object hook can free such a stream's objects after a failure.
Bytes ValidStream(bool childFirst)
{
    // Call this while g_nodesOwnChildren is true: the deletes at the end free only the roots and
    // rely on nodes deleting their children.
    auto* root = new TestNode;
    root->name = u"root";
    TestNode* a = root->AddChild(new TestNode);
    a->name = u"a";
    a->AddChild(new TestNode)->value = 3;
    // 300 characters are more than a one-byte length can hold, so the header takes the escaped
    // word form FF FE FF FF 2C 01 and truncation also cuts inside that.
    root->AddChild(new TestNode)->name = CString(std::u16string(300, u'z'));
    auto* leaf = new TestLeaf;
    leaf->d = 2.5;
    auto* other = new TestNode;
    other->AddChild(new TestNode)->name = u"other's child";
    Bytes bytes = Store([&](CArchive& ar) {
        if (childFirst) {
            // The root's record was already written inside that of a, so the third write is just a
            // reference. The tree other is left out of this shape.
            ar << a << leaf << root;
        } else {
            ar << root << leaf << other;
        }
    });
    delete root;
    delete leaf;
    delete other;
    return bytes;
}

TEST_P(ArchiveHostileTest, EveryTruncationEndsAtEndOfFile)
{
    for (bool childFirst : {false, true}) {
        if (childFirst && GetParam() == Cleanup::ArchiveDeletes)
            continue;
        SCOPED_TRACE(childFirst ? "child first" : "tree order");
        Bytes full = ValidStream(childFirst);
        // The uncut stream has to load first; otherwise a failure of a shortened one would not
        // prove that the missing bytes caused it.
        ReadResult whole = ReadObjects(full, 3, GetParam());
        ASSERT_EQ(whole.cause, -1);
        // Takes every proper prefix, from no bytes to all but the last. Even the longest must
        // fail, because the third read needs the final byte.
        for (size_t n = 0; n < full.size(); ++n) {
            SCOPED_TRACE(n);
            Bytes part(full.begin(), full.begin() + n);
            ReadResult r = ReadObjects(part, 3, GetParam());
            ASSERT_EQ(r.cause, CArchiveException::endOfFile);
            ASSERT_EQ(g_liveObjects, 0);
        }
    }
}

TEST_P(ArchiveHostileTest, NestingDeeperThanAllowedRaisesTooDeep)
{
    auto* root = new TestNode;
    TestNode* tip = root;
    // The root and its chain of 40 descendants make 41 nested records, so a limit of 41 just
    // passes and 40 is the first to fail.
    for (int i = 0; i < 40; ++i)
        tip = tip->AddChild(new TestNode);
    Bytes bytes = Store([&](CArchive& ar) { ar << root; });
    delete root;

    EXPECT_EQ(ReadObjects(bytes, 1, GetParam(), 41).cause, -1);
    EXPECT_EQ(ReadObjects(bytes, 1, GetParam(), 40).cause, CArchiveException::tooDeep);
    EXPECT_EQ(ReadObjects(bytes, 1, GetParam(), 5).cause, CArchiveException::tooDeep);
}

// The name function makes the runs show up by Cleanup value instead of by index; the names may
// hold letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Cleanups, ArchiveHostileTest,
    ::testing::Values(Cleanup::ArchiveDeletes, Cleanup::HookCollects),
    [](const ::testing::TestParamInfo<Cleanup>& info) {
        return info.param == Cleanup::ArchiveDeletes ? std::string("ArchiveDeletes") : std::string("HookCollects");
    });

// Same resets as the parameterised fixture, for tests that drive the archive themselves and choose
// their own way to free objects.
class ArchiveFailureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterTestClasses();
        g_nodesOwnChildren = true;
        g_liveObjects = 0;
    }
    void TearDown() override { EXPECT_EQ(g_liveObjects, 0); }
};

TEST_F(ArchiveFailureTest, WritingTooDeepRaisesTooDeep)
{
    TestNode root;
    TestNode* tip = &root;
    // Eleven nested nodes against a limit of 5. The root lives on the stack and frees the chain
    // when it goes out of scope, before TearDown counts.
    for (int i = 0; i < 10; ++i)
        tip = tip->AddChild(new TestNode);
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ar.SetMaxDepth(5);
    try {
        ar << &root;
        FAIL() << "no exception";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::tooDeep);
    }
    // The write stopped partway through the tree, so the archive is given up with Abort and not
    // finished with Close.
    ar.Abort();
}

TEST_F(ArchiveFailureTest, NoObjectReadsAfterAFailedOne)
{
    // The first tag refers to object 5 when none exists. The second is a valid null tag, so the
    // second failure comes from the archive's state and not from its data.
    Bytes bytes = Hex("05 00  00 00");
    Load(bytes, [](CArchive& ar) {
        EXPECT_THROW(ar.ReadObject(nullptr), CArchiveException);
        try {
            ar.ReadObject(nullptr);
            FAIL() << "no exception";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::genericException);
        }
    });
}

TEST_F(ArchiveFailureTest, HookIsToldOfEveryCreatedObjectBeforeItsRecord)
{
    Bytes bytes = ValidStream(true);
    // Set after ValidStream, which needs owning nodes for its own cleanup, and before loading,
    // since the loop below deletes each collected object singly.
    g_nodesOwnChildren = false;
    std::vector<CObject*> created;
    Load(bytes, [&](CArchive& ar) {
        ar.SetCreatedObjectHook(&Collect, &created);
        CObject* first = ar.ReadObject(RUNTIME_CLASS(TestNode));
        // The child a, whose record holds the root, the root's other child
        // and a's own child.
        ASSERT_EQ(created.size(), 4u);
        // The root is created while the record of a is being read. Finding a in front of it shows
        // that the hook ran before that record, not after.
        EXPECT_EQ(created[0], first);
        ar.ReadObject(RUNTIME_CLASS(TestLeaf));
        CObject* root = ar.ReadObject(RUNTIME_CLASS(TestNode));
        EXPECT_EQ(created.size(), 5u) << "the root comes back as a reference";
        EXPECT_EQ(created[1], root);
    });
    // An ASSERT that fails in the lambda leaves only the lambda, so this cleanup still runs.
    for (CObject* o : created)
        delete o;
    g_nodesOwnChildren = true;
}

TEST_F(ArchiveFailureTest, FailedReadLeavesItsObjectsWithTheHook)
{
    // A node whose child's record ends early: both node and child exist.
    Bytes bytes = Hex("FF FF 01 00 09 00 '8TestNode' 01 00 00 00 FF FE FF 00 00 00 01 00"
                      "01 80 02 00 00 00");
    // The outer node has value 1, an empty name, no parent and one child. The child's tag 01 80
    // reuses class 1 and its value 2 follows, but the data stops where its name should begin.
    g_nodesOwnChildren = false;
    std::vector<CObject*> created;
    Load(bytes, [&](CArchive& ar) {
        ar.SetCreatedObjectHook(&Collect, &created);
        try {
            ar.ReadObject(nullptr);
            FAIL() << "no exception";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
        }
    });
    EXPECT_EQ(created.size(), 2u);
    // Both objects are still alive here; the loop below brings the count back to zero for
    // TearDown.
    EXPECT_EQ(g_liveObjects, 2) << "the archive left them to the hook's owner";
    for (CObject* o : created)
        delete o;
    g_nodesOwnChildren = true;
}

TEST(ArchiveHostile, ReferencesToForgottenObjectsFailWithoutTouchingThem)
{
    // This test uses no fixture, so it has to register the classes itself and its objects are not
    // counted.
    RegisterTestClasses();
    TestLeaf leaf;
    Bytes bytes;
    {
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        ar.WriteObject(&leaf);
        ar.WriteObject(&leaf);
        ar.WriteObject(&leaf);
        // Close comes before the copy so that bytes still buffered in the archive have reached the
        // file.
        ar.Close();
        bytes.assign(file.GetData(), file.GetData() + file.GetLength());
    }
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    CObject* first = ar.ReadObject(RUNTIME_CLASS(TestBase));
    ASSERT_NE(first, nullptr);
    // A reference back is checked against the class the object was made
    // as, so the object itself is not asked.
    EXPECT_EQ(ar.ReadObject(RUNTIME_CLASS(TestLeaf)), first);
    // The object is forgotten before it is deleted. The third tag still carries its number, and
    // must now fail from the archive's own table, as the pointer is dangling.
    ar.ForgetObject(first);
    delete first;
    try {
        ar.ReadObject(RUNTIME_CLASS(TestBase));
        ADD_FAILURE() << "a forgotten object was handed out";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badIndex);
    }
}

} // namespace
