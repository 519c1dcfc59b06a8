// The page's record, its guides, and connections between objects: the
// rules, the record of links and how a page joins them after a read.
#include <gtest/gtest.h>

#include <cstring>

#include "ObjectStore/Connection.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/ClipContext.h"
#include "RecordBytes.h"

using namespace recordtest;

namespace page_record_tests {

// A stage object that starts and accepts links and stores them.
class LinkedNode : public CPicObj
{
    // Gives the class the run-time information by which the archive can create a node while
    // reading a page.
    DECLARE_SERIAL(LinkedNode)
public:
    LinkedNode() : CPicObj(false)
    {
        // One object plays both roles, so a node can start links and accept them. The destructor
        // therefore deletes it once and clears both pointers before the base destructor runs.
        m_initiator = new ConnectionInitiator(this);
        m_acceptor = m_initiator;
    }
    ~LinkedNode() override
    {
        delete m_initiator;
        m_acceptor = nullptr;
        m_initiator = nullptr;
    }
    // The base record comes first and the links follow it. The same calls serve storing and
    // loading, so the order agrees in both directions.
    void Serialize(CArchive& ar) override
    {
        CPicObj::Serialize(ar);
        m_initiator->SerializeXns(ar);
    }
    ConnectionInitiator* Links() const { return m_initiator; }
};
IMPLEMENT_SERIAL(LinkedNode, CPicObj, 1)

class PageRecordTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ObjectStoreClassInit();
        // The test's own class has to be registered as well, or the archive could not find it by
        // name when it reads a node. TearDown removes it again, which keeps the registrations
        // paired from test to test.
        AfxClassInit(RUNTIME_CLASS(LinkedNode));
    }
    void TearDown() override
    {
        CPicObj::FreeLostList(true);
        AfxClassRemove(RUNTIME_CLASS(LinkedNode));
    }

    // A page of one layer whose keyframe holds two linked nodes.
    struct Scene
    {
        CPicPage page;
        CPicFrame* frame;
        LinkedNode* a;
        LinkedNode* b;
        Scene()
        {
            auto* layer = new CPicLayer;
            page.AddChild(layer, CPicObj::kLast);
            frame = layer->Create();
            a = new LinkedNode;
            b = new LinkedNode;
            // Appending keeps a before b, and NodeAt relies on this: index 0 is a and index 1 is
            // b, also in a page read back.
            frame->AddChild(a, CPicObj::kLast);
            frame->AddChild(b, CPicObj::kLast);
        }
    };

    // Returns null when the read fails, because the pointer is then never assigned. The cause is 0
    // after a good read and otherwise tells why it failed. The caller deletes the returned page.
    static CPicPage* ReadPage(const Bytes& bytes, int* cause)
    {
        CPicPage* back = nullptr;
        *cause = Load(bytes, [&](CArchive& ar) { ar >> back; });
        return back;
    }
    // Walks from the top layer to its first keyframe and then i siblings along its children.
    // Nothing checks the end of the list or the type, so i must be below the number of nodes and
    // the children must be LinkedNode objects.
    static LinkedNode* NodeAt(CPicPage* page, int i)
    {
        CPicObj* child = page->GetLayerFromIndex(0)->GetFirstChild()->GetFirstChild();
        while (i-- > 0)
            child = child->GetNext();
        return static_cast<LinkedNode*>(child);
    }
};

TEST_F(PageRecordTest, FieldsByVersionAndNewerSchemas)
{
    CPicPage page;
    page.NextLayerID() = 4;
    page.NextFolderID() = 2;
    page.GetGuides().push_back(CGuideLine(true, 2000));
    // The first byte is the record's schema, which depends on the version stored for: 3, 5 or 7.
    // Then comes the next layer id and, from schema 5 on, the next folder id; schema 7 has four
    // more bytes before the guides. The last field is the guide's location, low byte first:
    // d0070000 is 0x7D0, or 2000.
    const struct
    {
        int version;
        const char* fields;
    } cases[] = {
        {5, "03 0400 01000000 01000000 d0070000"},
        {7, "05 0400 0200 01000000 01000000 d0070000"},
        {130, "07 0400 0200 00000000 01000000 01000000 d0070000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        const Bytes all = Store(c.version, [&](CArchive& ar) { page.Serialize(ar); });
        // The qualified call stores the base part alone. Its length tells how much to cut from the
        // front of the full record, which leaves the page's own fields.
        const Bytes base = Store(c.version, [&](CArchive& ar) { page.CPicObj::Serialize(ar); });
        EXPECT_EQ(AsHex(Tail(all, base.size())), AsHex(Hex(c.fields)));
    }
    Bytes bytes = Store(130, [&](CArchive& ar) { page.Serialize(ar); });
    const Bytes base = Store(130, [&](CArchive& ar) { page.CPicObj::Serialize(ar); });
    // The byte right after the base part is the schema. Raising it from 7 to 8 makes the record
    // newer than the reader knows, and the load must fail with cause 3.
    bytes[base.size()] = 8;
    CPicPage back;
    EXPECT_EQ(Load(bytes, [&](CArchive& ar) { back.Serialize(ar); }), 3);
}

TEST_F(PageRecordTest, GuidesXmlBothWays)
{
    VectorOfCGuideLine guides;
    // The text counts in units of 20 and drops the rest towards zero: 2010 / 20 gives 100 and -310
    // / 20 gives -15. Read back, these become 2000 and -300, so one round trip can move a guide by
    // less than 20.
    guides.push_back(CGuideLine(true, 2010));
    guides.push_back(CGuideLine(false, -310));
    CString xml;
    guides.GetXML(xml);
    EXPECT_EQ(xml.ToUtf8(), "<guidelines>\n<guideline direction=\"v\">100</guideline>\n"
                            "<guideline direction=\"h\">-15</guideline>\n</guidelines>\n");
    VectorOfCGuideLine back;
    EXPECT_TRUE(back.SetXML(xml));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].Location(), 2000);
    EXPECT_EQ(back[1].Location(), -300);
    EXPECT_FALSE(back[1].IsVertical());
    // A text that is not accepted also clears the two guides read before; the old contents are not
    // kept.
    EXPECT_FALSE(back.SetXML(CString(u"<guidelines><guideline direction='v'>5</guideline></guidelines>")));
    EXPECT_TRUE(back.empty());
}

// The guides read back are dirty; an empty text and a root without guides
// read nothing; a tolerance of 0 finds no guide.
TEST_F(PageRecordTest, GuidesXmlReadsNothingFromEmptyTextsAndMarksWhatItReads)
{
    VectorOfCGuideLine guides;
    guides.push_back(CGuideLine(true, 2000));
    guides.push_back(CGuideLine(false, -310));
    CString xml;
    guides.GetXML(xml);
    EXPECT_EQ(xml.ToUtf8(), "<guidelines>\n<guideline direction=\"v\">100</guideline>\n"
                            "<guideline direction=\"h\">-15</guideline>\n</guidelines>\n");
    VectorOfCGuideLine back;
    ASSERT_TRUE(back.SetXML(xml));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_TRUE(back[0].IsVertical());
    EXPECT_EQ(back[0].Location(), 2000);
    for (const CGuideLine& guide : back)
        EXPECT_TRUE(guide.IsDirty());
    EXPECT_EQ(back.Find(SPOINT{2000, 0}, 0), nullptr);
    // A guide matches when its distance is strictly below the tolerance: distance 0 is below 1 but
    // not below 0.
    EXPECT_EQ(back.Find(SPOINT{2000, 0}, 1), &back[0]);
    for (const char16_t* text : {u"", u"<guidelines></guidelines>", u"<guidelines/>"}) {
        VectorOfCGuideLine none;
        // Reading no guide counts as failure, even when the root element itself is well formed.
        EXPECT_FALSE(none.SetXML(CString(text)));
        EXPECT_TRUE(none.empty());
    }
}

TEST_F(PageRecordTest, ConnectionRules)
{
    Scene s;
    ConnectionInitiator* a = s.a->Links();
    ConnectionInitiator* b = s.b->Links();
    // A node has no identifier until it takes part in a connection; the first AddConnection below
    // gives it one.
    EXPECT_EQ(a->GetUID()[0], '\0');
    // The result is 1 for a new link, -1 for one that exists already and 0 for a node linked to
    // itself. The last two leave the links as they were.
    EXPECT_EQ(a->AddConnection(b, 1), 1);
    // The accepting end knows the link too, but asks for it with kind 0, while its incoming entry
    // keeps the kind 1 it was made with.
    EXPECT_TRUE(b->HasConnectionTo(a, 0));
    ASSERT_EQ(b->IncomingConnections().size(), 1u);
    EXPECT_EQ(b->IncomingConnections()[0].initiator, a);
    EXPECT_EQ(b->IncomingConnections()[0].kind, 1);
    EXPECT_EQ(a->AddConnection(b, 1), -1);
    EXPECT_EQ(a->Connections().size(), 1u);
    EXPECT_EQ(a->AddConnection(a, 1), 0);
    // The identifier has the usual text form of a GUID: 36 characters with the first dash after
    // eight digits.
    EXPECT_EQ(std::strlen(a->GetUID()), 36u);
    EXPECT_EQ(a->GetUID()[8], '-');

    // Null and -1 stand for any partner and any kind. One link is removed, and its traces at both
    // ends must go with it.
    EXPECT_EQ(a->RemoveConnections(nullptr, -1), 1);
    EXPECT_TRUE(b->Connections().empty());
    EXPECT_TRUE(a->IncomingConnections().empty());
    EXPECT_TRUE(b->IncomingConnections().empty());
}

TEST_F(PageRecordTest, StoredLinksJoinAfterThePageIsRead)
{
    Scene s;
    ASSERT_EQ(s.a->Links()->AddConnection(s.b->Links(), 1), 1);
    const Bytes bytes = Store(130, [&](CArchive& ar) { ar.WriteObject(&s.page); });
    int cause = 0;
    CPicPage* back = ReadPage(bytes, &cause);
    ASSERT_EQ(cause, 0);
    ASSERT_NE(back, nullptr);
    LinkedNode* a = NodeAt(back, 0);
    LinkedNode* b = NodeAt(back, 1);
    // When a is read, b does not exist yet, as it follows in the stream. The link can therefore
    // only be joined by identifier once both nodes are there.
    EXPECT_TRUE(a->Links()->HasConnectionTo(b->Links(), 1));
    EXPECT_TRUE(b->Links()->HasConnectionTo(a->Links(), 0));
    EXPECT_STREQ(a->Links()->GetUID(), s.a->Links()->GetUID());
    EXPECT_EQ(CPicPage::s_currentlySerializingPicPage, nullptr);
    delete back;

    // Stored while suppressed, the links read back as none.
    ConnectionInitiator::s_suppressXnSer = true;
    const Bytes quiet = Store(130, [&](CArchive& ar) { ar.WriteObject(&s.page); });
    ConnectionInitiator::s_suppressXnSer = false;
    back = ReadPage(quiet, &cause);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(NodeAt(back, 0)->Links()->Connections().empty());
    delete back;
}

// Answers null for any media element. The pages pasted in this test hold none, so a context that
// merely exists is enough.
class NoMediaClipContext : public CClipContext
{
public:
    CMediaElem* GetItem(CMediaElem*) override { return nullptr; }
    CMediaElem* ReadMedia(CMediaElem*) override { return nullptr; }
};

TEST_F(PageRecordTest, PastingAConnectedPairTwiceGivesFreshIdsAndKeepsTheLinks)
{
    Scene s;
    ASSERT_EQ(s.a->Links()->AddConnection(s.b->Links(), 1), 1);
    const Bytes bytes = Store(130, [&](CArchive& ar) { ar.WriteObject(&s.page); });
    NoMediaClipContext clip;
    // A set clip context makes the read a paste. The global points to a local object, so it is
    // cleared before the test goes on.
    theClipContext = &clip;
    int cause = 0;
    CPicPage* first = ReadPage(bytes, &cause);
    CPicPage* second = ReadPage(bytes, &cause);
    theClipContext = nullptr;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    std::string ids[] = {NodeAt(first, 0)->Links()->GetUID(), NodeAt(second, 0)->Links()->GetUID(),
                         s.a->Links()->GetUID()};
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_NE(ids[0], ids[2]);
    // New identifiers alone would break the link, as the stored one names the old identifier. It
    // has to follow the change and join the two nodes of the same copy.
    EXPECT_TRUE(NodeAt(second, 0)->Links()->HasConnectionTo(NodeAt(second, 1)->Links(), 1));
    delete first;
    delete second;
}

TEST_F(PageRecordTest, LongIdentifiersAndBadParentsInHostileStreams)
{
    Scene s;
    ASSERT_EQ(s.a->Links()->AddConnection(s.b->Links(), 1), 1);
    Bytes bytes = Store(130, [&](CArchive& ar) { ar.WriteObject(&s.page); });
    // The first stored link's identifier grows by one character.
    const std::string id = s.b->Links()->GetUID();
    // The identifier of b occurs both in the link stored with a and in b's own record. The byte
    // behind the 36 characters tells them apart: it is 0 after the link's, and otherwise the
    // search goes on.
    auto at = std::search(bytes.begin() + 20, bytes.end(), id.begin(), id.end());
    ASSERT_NE(at, bytes.end());
    std::advance(at, 36);
    if (*at != 0) {  // the first match was the node's own identifier
        at = std::search(at, bytes.end(), id.begin(), id.end());
        std::advance(at, 36);
    }
    // The identifier now runs to 37 characters, and the read must fail as a whole: no page and a
    // cause other than 0.
    bytes.insert(at, 'X');
    int cause = 0;
    CPicPage* back = ReadPage(bytes, &cause);
    EXPECT_EQ(back, nullptr);
    EXPECT_NE(cause, 0);

    // A layer naming itself as its parent (with a keyframe without frames,
    // whose removal walks the layer's ancestors) stays at top level.
    {
        CPicPage single;
        auto* alone = new CPicLayer;
        // The name serves as a landmark: the bytes searched for below are its stored form, with
        // length 1 and the character 5a00.
        alone->SetName(CString(u"Z"), false);
        single.AddChild(alone, CPicObj::kLast);
        alone->Create()->SetDuration(0);
        alone->Create();
        Bytes stream = Store(130, [&](CArchive& ar) { ar.WriteObject(&single); });
        const Bytes name = Hex("ff feff 01 5a00");
        auto at = std::search(stream.begin(), stream.end(), name.begin(), name.end());
        ASSERT_NE(at, stream.end());
        // Counts from the end of the name to the field with the layer's parent, which is 0 for a
        // layer at top level. The assertion on that 0 stops the test if the layout shifts, before
        // a different byte is patched.
        const size_t parentAt = static_cast<size_t>(at - stream.begin()) + name.size() + 3 + 16 + 1;
        ASSERT_EQ(stream[parentAt], 0);
        stream[parentAt] = 4;  // object 4: the layer itself
        CPicPage* read = ReadPage(stream, &cause);
        ASSERT_EQ(cause, 0);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetLayerFromIndex(0)->GetParentLayer(), nullptr);
        // Of the two keyframes the one with duration 0 is dropped while reading, which leaves the
        // single frame of the second.
        EXPECT_EQ(read->GetLayerFromIndex(0)->GetNumFrames(), 1);
        delete read;
    }

    // A reference to a keyframe that was dropped (it had no frames) fails
    // instead of handing out the freed keyframe.
    {
        CPicPage two;
        auto* a = new CPicLayer;
        auto* b = new CPicLayer;
        two.AddChild(a, CPicObj::kLast);
        two.AddChild(b, CPicObj::kLast);
        a->Create()->SetDuration(0);  // object 6: class 1 page, 2, class 3 layer, 4, class 5 frame, 6
        a->Create();
        Bytes stream = Store(130, [&](CArchive& ar) { ar.WriteObject(&two); });
        // Layer b: a class reference to the layer class, then its node
        // record with no children; a child referring to object 6 goes in.
        const Bytes empty = Hex("0380 06 00 0000");
        auto at = std::search(stream.begin(), stream.end(), empty.begin(), empty.end());
        ASSERT_NE(at, stream.end());
        const Bytes reference = Hex("0600");
        stream.insert(at + 4, reference.begin(), reference.end());
        CPicPage* read = ReadPage(stream, &cause);
        EXPECT_EQ(read, nullptr);
        EXPECT_EQ(cause, CArchiveException::badIndex);
    }

    // A sound link to a folder above is kept.
    CPicPage page;
    auto* lower = new CPicLayer;
    auto* upper = new CPicLayer;
    page.AddChild(lower, CPicObj::kLast);
    page.AddChild(upper, CPicObj::kLast);
    lower->Create();
    upper->Create();
    upper->SetFolder();
    lower->SetParentFolder(upper);
    Bytes layers = Store(130, [&](CArchive& ar) { ar.WriteObject(&page); });
    back = ReadPage(layers, &cause);
    ASSERT_NE(back, nullptr);
    // Layers are counted from the top: upper was added last and has index 0, lower has index 1.
    EXPECT_EQ(back->GetLayerFromIndex(1)->GetParentLayer(), back->GetLayerFromIndex(0));
    delete back;
}

} // namespace page_record_tests
