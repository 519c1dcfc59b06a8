// The shape object's element in the document folder, written through a
// recording handler, and the attributes the folder reader applies.
#include "ObjectStore/PicShape.h"

#include "ObjectStore/PicPage.h"
#include "ObjectStore/ClipContext.h"
#include "ObjectStore/Connection.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/MediaBits.h"
#include "AppFramework/SketchDoc.h"
#include "PicShapeFixtures.h"
#include "TestDocument.h"
#include "XKSRecorder.h"
#include "PicShapeXKSReader.h"
#include "XKS/XKSReaderInterface.h"
#include "XKS/XKSWriterHandler.h"
#include "wadrel/WadrelEventIO.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace pic_shape_xks_tests {

using xkstest::Trace;
using xkstest::XKSRecorder;

// A shape object whose graphic effect record, connection end and instance
// name a test can set.
class XKSTestShape : public CPicShape
{
public:
    // The base reaches the parts through pointers, which stay as the base set them unless
    // withParts is given. Tests use the bare form to see what happens when there is nowhere to
    // store an attribute.
    explicit XKSTestShape(bool withParts = false) : CPicShape(false)
    {
        if (withParts) {
            m_effects = &effects;
            m_acceptor = &acceptor;
        }
    }
    // The parts are members, destroyed after this body but before the base destructor runs.
    // Clearing the pointers here keeps the base from reaching parts that are already gone.
    ~XKSTestShape() override
    {
        m_effects = nullptr;
        m_acceptor = nullptr;
    }
    bool CanHaveInstanceName() override { return namable; }
    void GetPIInstanceName(CString& out) override { out = name; }
    void SetPIInstanceName(const CString& in) override
    {
        // Counts calls, not changes, so that setting an empty name can be told from not setting
        // one.
        name = in;
        ++nameSets;
    }

    GraphicEffectInstance effects{this};
    ConnectionAcceptor acceptor;
    bool namable = false;
    CString name;
    int nameSets = 0;
};

void XKSAddStroke(CPicShape& object, SCOORD y)
{
    picshapetest::AddLongStroke(&object.shape, y);
}

// The caller gets the object: it either hands it to a parent with AddChild or deletes it.
CPicShape* XKSFloater(SCOORD y)
{
    auto* s = new CPicShape(false);
    s->SetFloater(true);
    XKSAddStroke(*s, y);
    return s;
}

// The four marks are locked, selected, second lock and cache as bitmap, shown as L, S, T and C
// when set. Property 23 encloses the members, so an empty pair means a group with none.
const Trace kEmptyGroup = {"startDOMGroup {name=\"\" ----}", "startProperty 23", "endProperty 23", "endDOMGroup"};

// An object without edges or children still writes an empty group, but a floating one in that
// state writes nothing at all, not even its transformation point.
TEST(PicShapeXKSTest, ChildlessObjectIsAnEmptyGroupUnlessFloating)
{
    struct Case {
        const char* what;
        bool floating;
        bool center;
        Trace expected;
    };
    const Case cases[] = {
        {"plain", false, false, kEmptyGroup},
        {"with a transformation point", false, true,
         {"startDOMGroup {name=\"\" ----}", "startProperty 43", "addPoint 5 -2", "endProperty 43", "startProperty 23",
          "endProperty 23", "endDOMGroup"}},
        {"floating", true, false, {}},
        {"floating with a point", true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPicShape object(false);
        if (c.floating)
            object.SetFloater(true);
        if (c.center) {
            // Coordinates are written divided by 20: 100 becomes 5 and -40 becomes -2.
            const SPOINT p{100, -40};
            object.SetCenter(&p);
        }
        XKSRecorder rec;
        object.WriteXKS(&rec, nullptr, -1);
        EXPECT_EQ(rec.calls, c.expected);
    }
}

// Of the four members two leave a trace. The plain empty shape would be written as an empty group
// if it stood alone, but as a member it is skipped, and so is the floating shape without edges.
// The inner shape has no edges either, yet its child keeps it in as a group.
TEST(PicShapeXKSTest, EmptyMembersAreLeftOutAndOthersWriteThemselves)
{
    CPicShape group(false);
    group.AddChild(new CPicShape(false));      // empty, not floating: would be an empty group
    group.AddChild(XKSFloater(0));              // floating edges: a shape element
    auto* inner = new CPicShape(false);         // no edges but a member: a group
    inner->AddChild(XKSFloater(2560));
    group.AddChild(inner);
    auto* emptyFloater = new CPicShape(false);
    emptyFloater->SetFloater(true);
    group.AddChild(emptyFloater);

    XKSRecorder rec;
    group.WriteXKS(&rec, nullptr, -1);
    const Trace expected = {
        "startDOMGroup {name=\"\" ----}", "startProperty 23",
        "startDOMShape {----} floating", "startProperty 9", "endProperty 9",
        "endDOMShape",
        "startDOMGroup {name=\"\" ----}", "startProperty 23",
        "startDOMShape {----} floating", "startProperty 9", "endProperty 9",
        "endDOMShape",
        "endProperty 23", "endDOMGroup",
        "endProperty 23", "endDOMGroup",
    };
    EXPECT_EQ(rec.Elements(), expected);
    // Elements() leaves the single edges out, so they are counted in the full list of calls: one
    // for each of the two floating shapes.
    EXPECT_EQ(std::count(rec.calls.begin(), rec.calls.end(), "addLineEdge"), 2);
}

// A group's own edges have no place on the group element, so they go into a shape element written
// before the children. The matrix appears on both, with 200 and -100 written as 10 and -5. The
// floating child has the identity matrix and writes none.
TEST(PicShapeXKSTest, GroupWithEdgesWritesThemAsAShapeWithTheMatrix)
{
    CPicShape group(false);
    XKSAddStroke(group, 0);
    MATRIX m{2 * fixed1, 0, 0, fixed1, 200, -100};
    group.SetMatrix(&m);
    group.AddChild(XKSFloater(1280));

    XKSRecorder rec;
    group.WriteXKS(&rec, nullptr, -1);
    const std::string matrix = "addMatrix 2 0 0 1 10 -5";
    const Trace expected = {
        "startDOMGroup {name=\"\" ----}", "startProperty 21", matrix, "endProperty 21", "startProperty 23",
        "startDOMShape {----}", "startProperty 21", matrix, "endProperty 21",
        "startProperty 9", "endProperty 9", "endDOMShape",
        "startDOMShape {----} floating", "startProperty 9", "endProperty 9",
        "endDOMShape",
        "endProperty 23", "endDOMGroup",
    };
    EXPECT_EQ(rec.Elements(), expected);
}

// Floating edges are written as a bare shape element with no group around it, so that element has
// to carry the matrix. The offsets 40 and 60 become 2 and 3.
TEST(PicShapeXKSTest, RawShapeWritesItsMatrixOnlyWhenFloatingOrInAGroup)
{
    // A frame's own edges are raw artwork in the frame's space.
    auto* floating = XKSFloater(0);
    MATRIX m{fixed1, 0, 0, fixed1, 40, 60};
    floating->SetMatrix(&m);
    XKSRecorder rec;
    floating->WriteXKS(&rec, nullptr, -1);
    const Trace expected = {"startDOMShape {----} floating", "startProperty 21", "addMatrix 1 0 0 1 2 3",
                            "endProperty 21", "startProperty 9",
                            "endProperty 9", "endDOMShape"};
    EXPECT_EQ(rec.Elements(), expected);
    // Never given to a parent, so the test deletes it.
    delete floating;
}

// Writing changes a drawing object: its floating members are merged into its own edges and removed
// as children before anything is written. Code that holds a pointer to such a member must not use
// it after the call.
TEST(PicShapeXKSTest, DrawingObjectMergesFloatingMembersAndIsWrittenAsRawShape)
{
    CPicShape drawing(false);
    drawing.SetObjectBits(1);
    XKSAddStroke(drawing, 0);
    drawing.AddChild(XKSFloater(2560));
    drawing.AddChild(XKSFloater(5120));

    XKSRecorder rec;
    drawing.WriteXKS(&rec, nullptr, -1);
    EXPECT_EQ(drawing.GetFirstChild(), nullptr);
    // The object's own stroke and the two merged ones. They lie at heights 0, 2560 and 5120.
    EXPECT_EQ(drawing.shape.nEdges, 3);
    const Trace expected = {"startDOMShape {----} drawing", "startProperty 9", "endProperty 9", "endDOMShape"};
    EXPECT_EQ(rec.Elements(), expected);
    EXPECT_EQ(std::count(rec.calls.begin(), rec.calls.end(), "addLineEdge"), 3);
}

// The member that does not float cannot be merged, and a remaining child makes the object a group.
// That child is empty and writes nothing itself, so the single shape element inside holds the
// merged stroke, marked as drawing.
TEST(PicShapeXKSTest, DrawingObjectKeepingMembersIsAGroup)
{
    CPicShape drawing(false);
    drawing.SetObjectBits(1);
    drawing.AddChild(new CPicShape(false));   // not floating: not merged, but empty
    drawing.AddChild(XKSFloater(0));          // merged

    XKSRecorder rec;
    drawing.WriteXKS(&rec, nullptr, -1);
    // The identity matrix is asked for inside the group and writes nothing.
    const Trace expected = {"startDOMGroup {name=\"\" ----}", "startProperty 23", "startDOMShape {----} drawing",
                            "startProperty 9", "endProperty 9",
                            "endDOMShape", "endProperty 23", "endDOMGroup"};
    EXPECT_EQ(rec.Elements(), expected);
    ASSERT_NE(drawing.GetFirstChild(), nullptr);
    // One child is left: the floating member has gone and the plain one has stayed.
    EXPECT_EQ(drawing.GetFirstChild()->GetNext(), nullptr);
}

// An object with edges is written as a group and a shape inside it, and both elements must carry
// the same attributes. The last row has null texts because its expected text includes the
// identifier and is put together in the loop.
TEST(PicShapeXKSTest, AttributesReachTheHandler)
{
    struct Case {
        bool locked, selected, third, cache;
        const char* id;
        const char* group;
        const char* shape;
    };
    const std::string uid(36, 'a');
    const Case cases[] = {
        {false, false, false, false, nullptr, "{----}", "{----}"},
        {true, false, false, false, nullptr, "{L---}", "{L---}"},
        {false, true, false, false, nullptr, "{-S--}", "{-S--}"},
        {false, false, true, false, nullptr, "{--T-}", "{--T-}"},
        {false, false, false, true, nullptr, "{---C}", "{---C}"},
        {false, false, false, false, "", "{----}", "{----}"},
        {true, true, true, true, uid.c_str(), nullptr, nullptr},
    };
    for (const Case& c : cases) {
        XKSTestShape object(true);
        XKSAddStroke(object, 0);
        object.Lock(c.locked, c.third);
        // SetSelected, unlike Select, also works on a locked object, which the last row needs.
        object.SetSelected(c.selected);
        object.effects.SetCacheAsBitmap(c.cache);
        // The rows with a null and with an empty identifier both leave the connection end without
        // one, and no id may then be written.
        if (c.id && *c.id)
            object.acceptor.SetUID(c.id);
        const std::string shape = c.shape ? c.shape : "{LSTC id=" + uid + "}";
        // The group text is the shape text with the name put in after the brace: "{L---}" becomes
        // "{name=\"\" L---}".
        const std::string group = "{name=\"\" " + (c.group ? std::string(c.group + 1) : shape.substr(1));
        SCOPED_TRACE(group);
        XKSRecorder rec;
        object.WriteXKS(&rec, nullptr, -1);
        Trace elements = rec.Elements();
        // Guards the index 2 below: the group start, the start of property 23 and then the shape
        // start.
        ASSERT_GE(elements.size(), 4u);
        EXPECT_EQ(elements[0], "startDOMGroup " + group);
        EXPECT_EQ(elements[2], "startDOMShape " + shape);
    }
}

// The name is asked for when the object allows one and is left out of the shape element, so that
// reading back does not find it twice. In UTF-8 the one character U+00E4 becomes the two bytes C3
// A4.
TEST(PicShapeXKSTest, InstanceNameGoesOnTheGroupOnlyAsUtf8)
{
    XKSTestShape object;
    XKSAddStroke(object, 0);
    object.name = CString(u"n\u00e4me");
    XKSRecorder rec;
    object.WriteXKS(&rec, nullptr, -1);
    EXPECT_EQ(rec.Elements()[0], "startDOMGroup {name=\"\" ----}") << "no name where the object allows none";

    object.namable = true;
    XKSRecorder named;
    object.WriteXKS(&named, nullptr, -1);
    const Trace elements = named.Elements();
    EXPECT_EQ(elements[0], "startDOMGroup {name=\"n\xc3\xa4me\" ----}");
    EXPECT_EQ(elements[2], "startDOMShape {----}");
}

// Severity 3 prints the record and throws it; 2 prints a non-fatal error, and 1 and 0 print a
// warning, after which writing goes on. The message must appear once even when the failing call
// lies deep inside the nested writers, so a record on its way out may not be printed again by an
// outer level.
TEST(PicShapeXKSTest, FatalRecordIsPrintedOnceAndThrownOthersGoOn)
{
    struct Case {
        const char* failOn;
        int64_t severity;
        const char* printed;
        bool thrown;
    };
    const Case cases[] = {
        {"startDOMGroup", 3, "XKS Writer - Error - boom\n\n", true},
        {"startProperty 23", 3, "XKS Writer - Error - boom\n\n", true},
        {"addMatrix", 3, "XKS Writer - Error - boom\n\n", true},
        {"startEdge", 3, "XKS Writer - Error - boom\n\n", true},   // inside the shape writer
        {"endDOMShape", 3, "XKS Writer - Error - boom\n\n", true},
        {"startDOMGroup", 2, "XKS Writer - Non-Fatal Error - boom\n\n", false},
        {"startEdge", 2, "XKS Writer - Non-Fatal Error - boom\n\n", false},
        {"addMatrix", 1, "XKS Writer - Warning - boom\n\n", false},
        {"endDOMGroup", 0, "XKS Writer - Warning - boom\n\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.failOn) + " level " + std::to_string(c.severity));
        CPicShape group(false);
        XKSAddStroke(group, 0);
        // Edges and a matrix together make the writer reach each call named in the table.
        MATRIX m{fixed1, 0, 0, fixed1, 20, 0};
        group.SetMatrix(&m);

        // A run without a failure gives the full list of calls to compare with.
        XKSRecorder clean;
        group.WriteXKS(&clean, nullptr, -1);

        XKSRecorder rec;
        rec.failOn = c.failOn;
        rec.error.m_severity = c.severity;
        bool thrown = false;
        testing::internal::CaptureStdout();
        try {
            group.WriteXKS(&rec, nullptr, -1);
        } catch (xqelt::QELTError* e) {
            thrown = true;
            // The recorder's own record is thrown by pointer. It belongs to rec, so whoever
            // catches it here must not delete it.
            EXPECT_EQ(e, &rec.error);
        }
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, c.printed);
        EXPECT_EQ(thrown, c.thrown);
        if (c.thrown) {
            // Writing stops at the failed call.
            ASSERT_FALSE(rec.calls.empty());
            // A prefix match, since a recorded call may have its values after the name, as in
            // "addMatrix 1 0 0 1 1 0".
            EXPECT_EQ(rec.calls.back().rfind(c.failOn, 0), 0u);
            EXPECT_LT(rec.calls.size(), clean.calls.size());
        } else {
            // A record below severity 3 must not skip any call: the document stays complete.
            EXPECT_EQ(rec.calls, clean.calls);
        }
    }
}

// Saving collects the library items that the artwork depends on. They are taken from the shape's
// fill and line tables; no edge is drawn here. During a paste the document's list must stay as it
// was, which here means empty.
TEST(PicShapeXKSTest, BitmapFillsRecordTheirLibraryItemsOutsideAPaste)
{
    // Two bitmap items outside any document.
    CMediaBits items[2];
    CMediaElem* const media[2] = {&items[0], &items[1]};

    for (bool pasting : {false, true}) {
        SCOPED_TRACE(pasting ? "pasting" : "saving");
        TestDocument t;
        auto* object = new CPicShape(false);
        t.keyframe->AddChild(object);
        SHAPE_FILL fill{};
        fill.style = SHAPE_FILL::fillBitmap | SHAPE_FILL::bitmapIsClipped;
        fill.media = media[0];
        fill.matrix = MATRIX{fixed1, 0, 0, fixed1, 0, 0};
        ShapeFindFill(&object->shape, &fill);
        // A solid fill has no media and must add nothing to the list.
        SHAPE_FILL solid{};
        solid.color.all = 0xff0000ff;
        ShapeFindFill(&object->shape, &solid);
        SHAPE_LINE line;
        ShapeEmptyLine(&line);
        line.thickness = 20;
        // A line's paint can be a bitmap as well, so the line table has to be searched along with
        // the fills.
        line.fill.style = SHAPE_FILL::fillBitmap;
        line.fill.media = media[1];
        ShapeFindLine(&object->shape, &line);

        // Only whether a paste runs matters here.
        CClipContext* const kSomePaste = reinterpret_cast<CClipContext*>(&items[0]);
        theClipContext = pasting ? kSomePaste : nullptr;
        XKSRecorder rec;
        object->WriteXKS(&rec, nullptr, -1);
        // Global, so cleared right after the write, before the checks and before the document
        // goes.
        theClipContext = nullptr;
        if (pasting) {
            EXPECT_TRUE(t.doc.GetSymDependCache().empty());
        } else {
            // The order counts in this comparison: the item of the fill comes first, then that of
            // the line.
            const std::vector<CLibraryItem*> expected = {&items[0], &items[1]};
            EXPECT_EQ(t.doc.GetSymDependCache(), expected);
        }
    }
}

// Each row runs on a fresh object and on one with the locks and the selection already set. The
// second run shows that a false attribute clears its bit and does not merely leave it alone.
TEST(PicShapeXKSTest, ReadAppliesTheAttributes)
{
    struct Case {
        bool locked, selected, third;
        uint8_t bits;
    };
    const Case cases[] = {
        {false, false, false, 0x00},
        {true, false, false, CPicObj::kLocked},
        {false, true, false, CPicObj::kSelected},
        {false, false, true, CPicObj::kSecondaryLock},
        // Selection is applied after the lock, so a locked object keeps it.
        {true, true, true, CPicObj::kLocked | CPicObj::kSelected | CPicObj::kSecondaryLock},
    };
    for (const Case& c : cases) {
        for (uint8_t before : {uint8_t{0}, uint8_t{1}}) {
            SCOPED_TRACE(std::to_string(c.bits) + (before ? " over set bits" : ""));
            XKSTestShape object(true);
            if (before) {
                object.Lock(true, true);
                object.SetSelected(true);
            }
            object.SetFloater(true);
            EXPECT_TRUE(object.ReadXKS(nullptr, c.locked, c.selected, c.third, false, nullptr, false));
            // The floating bit was set before the call and must survive it: ReadXKS takes no
            // floating attribute, and the folder reader sets it separately.
            EXPECT_EQ(object.GetStateBits() & 0x0f, c.bits | CPicObj::kFloater);
            EXPECT_EQ(object.GetObjectBits(), 0);
        }
    }
}

// Attributes differ in what a missing value does. A null name is stored as an empty one and a
// false cache flag clears the setting, but a false drawingObject leaves the object's kind as it
// is.
TEST(PicShapeXKSTest, ReadNameCacheKindAndConnectionIdentifier)
{
    XKSTestShape object(true);
    EXPECT_TRUE(object.ReadXKS("gr\xc3\xbcn", false, false, false, true, nullptr, true));
    EXPECT_EQ(object.name.Compare(u"gr\u00fcn"), 0);
    EXPECT_TRUE(object.effects.GetCacheAsBitmap());
    EXPECT_EQ(object.GetObjectBits(), 1);
    EXPECT_STREQ(object.acceptor.GetUID(), "");

    EXPECT_TRUE(object.ReadXKS(nullptr, false, false, false, false, nullptr, false));
    // The second call passed a null name and still reached the setter.
    EXPECT_EQ(object.nameSets, 2);
    EXPECT_TRUE(object.name.IsEmpty()) << "a missing name reads as empty";
    EXPECT_FALSE(object.effects.GetCacheAsBitmap());
    EXPECT_EQ(object.GetObjectBits(), 1) << "only a drawing object sets the kind";

    const std::string id36 = "0123456789abcdef0123456789abcdef0123";
    // Lengths 35, 37 and 0 are all ignored, and the connection end keeps its empty identifier.
    // Exactly 36 characters are accepted.
    for (const std::string& wrong : {id36.substr(0, 35), id36 + "4", std::string()}) {
        SCOPED_TRACE(wrong.size());
        object.ReadXKS(nullptr, false, false, false, false, wrong.c_str(), false);
        EXPECT_STREQ(object.acceptor.GetUID(), "");
    }
    object.ReadXKS(nullptr, false, false, false, false, id36.c_str(), false);
    EXPECT_EQ(object.acceptor.GetUID(), id36);

    // Without the parts there is nowhere to put them.
    XKSTestShape bare;
    EXPECT_TRUE(bare.ReadXKS("x", true, false, false, true, id36.c_str(), false));
    EXPECT_TRUE(bare.IsLocked());
}

// Makes `page` the page being loaded until the scope ends.
class LoadingPage
{
public:
    explicit LoadingPage(CPicPage* page) : m_saved(CPicPage::s_currentlySerializingPicPage)
    {
        CPicPage::s_currentlySerializingPicPage = page;
    }
    // Restores the page that was current before, also when a failed assertion leaves the scope
    // early.
    ~LoadingPage() { CPicPage::s_currentlySerializingPicPage = m_saved; }
    // A copy would restore the saved page a second time, possibly after another page has been set.
    LoadingPage(const LoadingPage&) = delete;
    LoadingPage& operator=(const LoadingPage&) = delete;

private:
    CPicPage* m_saved;
};

// While a page loads, an identifier that is accepted is also entered in that page's map, together
// with the connection end that carries it. Reading outside a load stores the identifier in the
// object alone, and a wrong length enters nothing.
TEST(PicShapeXKSTest, ReadRegistersAWholeIdentifierWithThePageBeingLoaded)
{
    const std::string id36 = "0123456789abcdef0123456789abcdef0123";
    struct Case
    {
        const char* name;
        bool loading;
        std::string id;
        bool registered;
    };
    const Case cases[] = {
        {"while a page loads", true, id36, true},
        {"no page loading", false, id36, false},
        {"empty identifier", true, std::string(), false},
        {"35 characters", true, id36.substr(0, 35), false},
        {"37 characters", true, id36 + "4", false},
    };
    // The cases without a loading page rely on this.
    EXPECT_EQ(CPicPage::s_currentlySerializingPicPage, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPicPage page;
        XKSTestShape object(true);
        {
            // The scope closes before the map is checked, so the entries must outlast the loading
            // itself.
            LoadingPage loading(c.loading ? &page : nullptr);
            EXPECT_TRUE(object.ReadXKS(nullptr, false, false, false, false, c.id.c_str(), false));
        }
        const CPicPage::UIDMap* map = page.GetUIDMap();
        if (!c.registered) {
            // The map is made with the first entry; a page without entries has a null map, not an
            // empty one.
            EXPECT_EQ(map, nullptr);
            continue;
        }
        ASSERT_NE(map, nullptr);
        ASSERT_EQ(map->size(), 1u);
        EXPECT_EQ(map->begin()->first, id36);
        // The map points at the object's own connection end and holds no copy, so the entry is
        // good for as long as the object lives.
        EXPECT_EQ(map->begin()->second.acceptor, &object.acceptor);
        EXPECT_EQ(map->begin()->second.flags, 0);
    }
}

TEST(PicPageConnectionIdTest, EntriesMayShareAnIdentifierAndKeepTheirFlags)
{
    const char* const idA = "aaaaaaaa-0000-0000-0000-000000000000";
    const char* const idB = "bbbbbbbb-0000-0000-0000-000000000000";
    // Declared before the page, so that they outlive the map that points at them.
    ConnectionAcceptor read, copy, other;
    read.SetUID(idA);
    copy.SetUID(idA);
    other.SetUID(idB);
    CPicPage page;
    page.AddUIDForConnectionAcceptor(nullptr, 0);
    EXPECT_EQ(page.GetUIDMap(), nullptr) << "nothing to record";
    page.AddUIDForConnectionAcceptor(&read, 0);
    // Same identifier as the entry before, and it must not replace that one: a lookup has to give
    // both, each with its own flags, 0 and 2.
    page.AddUIDForConnectionAcceptor(&copy, 2);
    page.AddUIDForConnectionAcceptor(&other, 0);
    ASSERT_NE(page.GetUIDMap(), nullptr);
    EXPECT_EQ(page.GetUIDMap()->size(), 3u);
    std::vector<std::pair<ConnectionAcceptor*, int>> shared;
    auto [first, last] = page.GetUIDMap()->equal_range(idA);
    for (auto it = first; it != last; ++it)
        shared.emplace_back(it->second.acceptor, it->second.flags);
    EXPECT_EQ(shared, (std::vector<std::pair<ConnectionAcceptor*, int>>{{&read, 0}, {&copy, 2}}));
    // Clearing brings back the null map of a new page.
    page.ClearUIDMap();
    EXPECT_EQ(page.GetUIDMap(), nullptr);
}

// If the destructor left the static pointer alone, the next shape read would register itself with
// a page that no longer exists.
TEST(PicPageConnectionIdTest, APageDestroyedWhileLoadingStopsCollecting)
{
    auto* page = new CPicPage;
    CPicPage::s_currentlySerializingPicPage = page;
    delete page;
    EXPECT_EQ(CPicPage::s_currentlySerializingPicPage, nullptr);
}

// The reader and the writer have to agree on all of the attributes at once. The object is namable
// because the writer would otherwise drop the name, and it is both locked and selected, so the
// lock may not suppress the selection in either direction.
TEST(PicShapeXKSTest, ReadThenWriteGivesTheSameAttributes)
{
    const std::string id = "fedcba98-7654-3210-fedc-ba9876543210";
    XKSTestShape object(true);
    object.namable = true;
    XKSAddStroke(object, 0);
    object.ReadXKS("n", true, true, true, true, id.c_str(), false);
    XKSRecorder rec;
    object.WriteXKS(&rec, nullptr, -1);
    EXPECT_EQ(rec.Elements()[0], "startDOMGroup {name=\"n\" LSTC id=" + id + "}");
}

// Objects written as XML by the format library's writer and read back
// through its reader table keep their edges and attributes.
// KESTO_OBJECTSTORE_WRITE_SEEDS=<folder> keeps each text there as a seed of
// the shape element fuzz target.
TEST(PicShapeXKSTest, ObjectsReadBackFromTheLibrarysXml)
{
    // Set up before the first writer handler is made; the test cannot go on without it.
    ASSERT_EQ(wadr::ZXKSWriterHandler::initialize(), 0);
    const std::string uid(36, '7');
    auto group = std::make_unique<XKSTestShape>(true);
    XKSAddStroke(*group, 0);
    group->Lock(true, true);
    group->AddChild(XKSFloater(1280));
    // Has no edges of its own and is kept for its child, which gives the group a second level.
    auto* inner = new CPicShape(false);
    inner->AddChild(XKSFloater(2560));
    group->AddChild(inner);
    auto drawing = std::make_unique<XKSTestShape>(true);
    drawing->SetObjectBits(1);
    XKSAddStroke(*drawing, 0);
    drawing->SetSelected(true);
    drawing->effects.SetCacheAsBitmap(true);
    drawing->acceptor.SetUID(uid.c_str());
    std::unique_ptr<CPicShape> floater(XKSFloater(640));

    const std::pair<const char*, CPicShape*> objects[] = {
        {"group", group.get()}, {"drawing", drawing.get()}, {"floater", floater.get()}};
    const char* seeds = std::getenv("KESTO_OBJECTSTORE_WRITE_SEEDS");
    for (const auto& [name, object] : objects) {
        SCOPED_TRACE(name);
        void* w = wadrel::events::NewXmlWriter();
        std::string xml;
        {
            wadr::ZXKSWriterHandler writer(nullptr, w);
            object->WriteXKS(&writer, nullptr, -1);
            // Taken while the writer handler is still alive, and kept in a string that outlives
            // it.
            xml = wadrel::events::XmlWriterText(w);
        }
        xkstest::PicShapeXKSReader reader;
        // A null result means that the whole text was parsed. On failure the text is printed to
        // show what the reader was given.
        ASSERT_EQ(wadrel::events::ParseXml(xml.data(), xml.size(), wadr::GetZXKS_READER_Interface(), &reader,
                                           "o.xml"),
                  nullptr)
            << xml;
        EXPECT_EQ(reader.restoreFailures, 0);
        ASSERT_EQ(reader.roots.size(), 1u);
        // Totals are compared because the tree changes shape on the way: a group's own edges come
        // back in a child. For "group" that is 3 on both sides: its own stroke, the floating
        // child's and the inner one's.
        EXPECT_EQ(reader.Edges(), xkstest::PicShapeXKSReader::Edges(object));
        const CPicShape* back = reader.roots[0].get();
        EXPECT_EQ(back->IsLocked(), object->IsLocked());
        if (object == drawing.get()) {
            // Valid because the reader makes every object as a ReadShapeObject.
            const auto* read = static_cast<const xkstest::ReadShapeObject*>(back);
            EXPECT_TRUE(back->IsSelected());
            EXPECT_TRUE(read->effects.GetCacheAsBitmap());
            EXPECT_EQ(std::string(read->acceptor.GetUID()), uid);
        }
        // Without the environment variable no file is written, so a normal run leaves nothing
        // behind.
        if (seeds)
            std::ofstream(std::string(seeds) + "/" + name + ".xml", std::ios::binary) << xml;
    }
}

} // namespace pic_shape_xks_tests
