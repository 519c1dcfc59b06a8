// The reading handler driven by events directly: its shared state and
// failures, timelines, layers and keyframes, symbols, shapes with their
// styles and edges, the element extras, and placed instances with their
// colour effects and filters.
#include "XKSBindingTestSupport.h"
#include "XKSBindingTestDoc.h"
#include "XKS/tests/XKSTestSupport.h"

#include "Geometry/Shape.h"
#include "Geometry/ShapeStyle.h"
#include "Library/LibraryController.h"
#include "Library/LibraryDocumentState.h"
#include "ObjectStore/ColorEffect.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/PersistentData.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicVideoStream.h"
#include "ObjectStore/SwfPage.h"
#include "ObjectStore/MediaDocument.h"
#include "Utility/TraceHost.h"
#include "XKSBinding/KestoXKS.h"
#include "XKSBinding/KestoXKSDocument.h"
#include "mivrel/Archive.h"
#include "mivrel/File.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace wadr;

namespace xksbind {
namespace {

// Collects trace text while it lives, so a test can assert how often a message came out. It puts
// itself in as the master trace handler and hands the place back on destruction, so two of these
// must end in the reverse order of their start, as scoped locals do.
class TraceLines : public kestoprocore::trace::TraceHandler {
public:
    // The install call returns the handler it replaces, which is kept for the destructor. It runs
    // in the constructor body, after `lines` is built, so a trace arriving at once already has
    // somewhere to go.
    TraceLines() { m_previous = kestoprocore::trace::InstallMasterTraceHandler(this); }
    // Restoring the earlier handler in the destructor body means that tracing has left this object
    // before `lines` is destroyed. Without it the process-wide handler would point at a dead local
    // after the test.
    ~TraceLines() override { kestoprocore::trace::InstallMasterTraceHandler(m_previous); }
    void HandleAppendString(const std::u16string& text) override { lines.push_back(CString(text.c_str()).ToUtf8()); }
    // Counts the collected lines that contain `part`, not its occurrences: a line holding it twice
    // adds 1. An empty `part` matches each line.
    int Count(const std::string& part) const
    {
        int n = 0;
        for (const std::string& l : lines)
            n += l.find(part) != std::string::npos ? 1 : 0;
        return n;
    }
    std::vector<std::string> lines;

private:
    // The handler in place before this one, held only to be put back.
    kestoprocore::trace::TraceHandler* m_previous;
};

// A document handler over a fresh document, with the document element open.
class Reader : public ::testing::Test {
protected:
    // A fatal failure inside Reset also counts as one of SetUp, so the test body does not run when
    // the document element could not be opened.
    void SetUp() override { Reset(); }
    // Gives a fresh document and handler, also in the middle of a test. Table-driven tests call it
    // for each case because the fixture helpers read results from the first scene and layer, and
    // because a second scene with the same name would be dropped.
    void Reset()
    {
        // The old handler goes first, since it was built on a raw pointer to the document that the
        // next line replaces.
        handler.reset();
        doc = std::make_unique<TestDoc>();
        // The processing flag is static state of the handler class and is switched on before the
        // handler is built. Switching it off also clears the shared model pointer, as the first
        // test below shows.
        CKestoXKSHandler::SetProcessingXKSFile(true);
        handler = std::make_unique<CKestoXKSHandler>(doc.get(), nullptr, true, false, nullptr);
        CXKDocumentAttributes2 a;
        // The document element stays open for the whole test: a timeline started after
        // endDOMDocument is an error. Called from a test body, a failed assertion here ends only
        // Reset, not the test.
        ASSERT_EQ(handler->startDOMDocument2(a, CXKAccessAttribGroup()), nullptr);
    }
    // Tears down in dependency order, handler before document, and then turns the static
    // processing flag off so that it does not carry over into the next test.
    void TearDown() override
    {
        handler.reset();
        doc.reset();
        CKestoXKSHandler::SetProcessingXKSFile(false);
    }

    // Opens a timeline and leaves it open, as Layer and Frame do with their elements. The test
    // must make the matching end calls from the inside out: frame, layer, timeline.
    void Scene(const char* name)
    {
        ASSERT_EQ(handler->startDOMTimeline(name, 0, nullptr), nullptr);
    }
    // Opens a layer in the open timeline. The tests pass 0 for a normal layer and 1 for a folder,
    // and -1 stands for no parent layer; the other arguments are fixed because no test here varies
    // them.
    void Layer(const char* name, int type = 0, int parent = -1)
    {
        ASSERT_EQ(handler->startDOMLayer(name, CKSColor(0, 0, 0), parent, false, CXKLayerType(type),
                                         CXKAnimationType(0), true, false, false, false, CKSReal(1), CKSReal(20), true,
                                         nullptr, false, false),
                  nullptr);
    }
    // Opens a keyframe in the open layer. The tween kind sits in the low byte of `keyMode` and is
    // passed a second time on its own: 0x2600 gives kind 0, and `0x2600 | CPicFrame::kPose` gives
    // kPose.
    void Frame(int duration, int keyMode = 0x2600)
    {
        CXKFrameAttributes a;
        a.m_duration = duration;
        a.m_tweenFlags = keyMode;
        a.m_tweenType = keyMode & 0xFF;
        ASSERT_EQ(handler->startDOMFrame(a), nullptr);
    }
    // Wraps `body` in a complete scene, layer, keyframe and shape, then fetches the shape back
    // from the document. It needs a fresh document, because it looks in the first page, layer 0
    // and first frame. The result belongs to the document and is null when the frame kept no
    // child, so callers check it first.
    CPicShape* ReadShape(const std::function<void(CKestoXKSHandler&)>& body)
    {
        Scene("S");
        Layer("L");
        Frame(1);
        CXKElementAttrs e;
        // EXPECT rather than ASSERT, because the fatal form returns without a value and cannot be
        // used in a function that returns a pointer.
        EXPECT_EQ(handler->startDOMShape(e, true, false), nullptr);
        body(*handler);
        EXPECT_EQ(handler->endDOMShape(), nullptr);
        handler->endDOMFrame();
        handler->endDOMLayer();
        handler->endDOMTimeline();
        CPicPage* content = doc->GetFirstPage()->GetContent();
        CPicObj* frame = content->GetLayerFromIndex(0)->GetFirstChild();
        return static_cast<CPicShape*>(frame->GetFirstChild());
    }

    // Declared before the handler, so that by C++ member order the handler is destroyed first even
    // if TearDown did not run.
    std::unique_ptr<TestDoc> doc;
    std::unique_ptr<CKestoXKSHandler> handler;
};

// The list of hrefs being read, the document handler and the model are shared between handlers. A
// handler built with a null href answers to MAINXKSDOC, and hrefs compare without regard to case,
// as Sym.xml against sym.XML shows.
TEST_F(Reader, HrefsAndTheDocumentHandlerAreSharedByNestedHandlers)
{
    EXPECT_TRUE(handler->IsParsingPackage(CString(u"MAINXKSDOC")));
    EXPECT_EQ(CKestoXKSHandler::m_pDOMDocumentHandler, handler.get());
    {
        // Built with false as its third argument, where the fixture passes true, so it adds its
        // href but does not take over as document handler. The block limits its life: once it is
        // destroyed its href is gone, while the model pointer stays.
        CKestoXKSHandler nested(doc.get(), nullptr, false, false, u"Sym.xml");
        EXPECT_TRUE(handler->IsParsingPackage(CString(u"sym.XML")));
        EXPECT_EQ(CKestoXKSHandler::m_pDOMDocumentHandler, handler.get());
    }
    EXPECT_FALSE(handler->IsParsingPackage(CString(u"Sym.xml")));
    EXPECT_EQ(CKestoXKSHandler::m_pXKSModel, doc.get());
    // Ending the processing clears the shared model pointer although the fixture's handler still
    // exists. TearDown makes the same call again, which does no harm.
    CKestoXKSHandler::SetProcessingXKSFile(false);
    EXPECT_EQ(CKestoXKSHandler::m_pXKSModel, nullptr);
}

// "one" repeats "One" apart from case and makes no page. Its start still succeeds and its end is
// still called, so the reader must balance the dropped timeline; otherwise "Three" would not be
// appended after "Two".
TEST_F(Reader, ScenesKeepTheirOrderAndARepeatedNameIsDropped)
{
    for (const char* name : {"One", "Two", "one", "Three"}) {
        Scene(name);
        handler->endDOMTimeline();
    }
    std::vector<std::string> names;
    for (CDocumentPage* p = doc->GetFirstPage(); p; p = p->GetNextPage())
        names.push_back(p->GetName().ToUtf8());
    EXPECT_EQ(names, (std::vector<std::string>{"One", "Two", "Three"}));
}

// Each element needs its parent open: a layer without a timeline, a keyframe without a layer and a
// timeline after the document's end all return an error. The error object is shared and static,
// and the layer failure leaves severity 0 in it.
TEST_F(Reader, TimelineLayerAndFrameFailuresWithoutTheirParent)
{
    EXPECT_NE(handler->startDOMLayer("L", CKSColor(0, 0, 0), -1, false, CXKLayerType(0), CXKAnimationType(0), true,
                                     false, false, false, CKSReal(1), CKSReal(20), true, nullptr, false, false),
              nullptr);
    EXPECT_EQ(CKestoXKSHandler::sQELTError.m_severity, 0);
    CXKFrameAttributes a;
    EXPECT_NE(handler->startDOMFrame(a), nullptr);
    // The ends of what never started change nothing.
    EXPECT_EQ(handler->endDOMFrame(), nullptr);
    EXPECT_EQ(handler->endDOMLayer(), nullptr);
    // Closing the document element takes away the parent a timeline needs, so the start that
    // follows must fail.
    handler->endDOMDocument();
    EXPECT_NE(handler->startDOMTimeline("S", 0, nullptr), nullptr);
}

// The folder is given a keyframe of length 2, which is accepted and then not kept. In the normal
// layer the zero-length keyframe disappears, so the one of length 4 is both the first child and
// the last.
TEST_F(Reader, ZeroLengthKeyframesGoAndFolderLayersKeepNoFrames)
{
    Scene("S");
    Layer("Folder", 1);
    Frame(2);
    handler->endDOMFrame();
    handler->endDOMLayer();
    Layer("Normal", 0);
    Frame(0);
    handler->endDOMFrame();
    Frame(4);
    handler->endDOMFrame();
    handler->endDOMLayer();
    handler->endDOMTimeline();
    CPicPage* content = doc->GetFirstPage()->GetContent();
    // Layers keep the order they were started in: index 0 is the first one read.
    CPicLayer* folder = content->GetLayerFromIndex(0);
    CPicLayer* normal = content->GetLayerFromIndex(1);
    ASSERT_TRUE(folder && normal);
    EXPECT_TRUE(folder->IsFolder());
    EXPECT_EQ(folder->GetFirstChild(), nullptr);
    ASSERT_NE(normal->GetFirstChild(), nullptr);
    EXPECT_EQ(static_cast<CPicFrame*>(normal->GetFirstChild())->GetDuration(), 4);
    EXPECT_EQ(normal->GetFirstChild()->GetNext(), nullptr);
}

// A new symbol already has a layer of its own. The first layer read is poured into that one
// instead of being added beside it, so two layers read give exactly two. If the first is a folder,
// the own layer becomes that folder and loses its frame.
TEST_F(Reader, ASymbolTakesOverItsOwnLayerAndFrameUnlessItsFirstLayerIsAFolder)
{
    CXKSDOMItem item;
    for (const char* path : {"Plain", "Foldered"}) {
        item.m_path = path;
        ASSERT_EQ(handler->startDOMSymbolItem(item, CXKSymbolType(2), CKSReal(0), CKSReal(0), CKSReal(0), CKSReal(0), 0,
                                              false, 0, false, false, CXKFixedPointPoint{0, 0}),
                  nullptr);
        CDocumentPage* symbol = static_cast<CDocumentPage*>(handler->GetLibraryItemWithPath(CString::FromUtf8(path)));
        ASSERT_NE(symbol, nullptr);
        // Taken before any layer is read, so the later pointer comparison proves the same object
        // was reused and not replaced by a lookalike.
        CPicLayer* own = symbol->GetContent()->GetLayerFromIndex(0);
        Scene(path);
        const bool folder = std::string(path) == "Foldered";
        Layer("First", folder ? 1 : 0);
        if (!folder) {
            Frame(5);
            handler->endDOMFrame();
        }
        handler->endDOMLayer();
        Layer("Second");
        Frame(1);
        handler->endDOMFrame();
        handler->endDOMLayer();
        handler->endDOMTimeline();
        ASSERT_EQ(handler->endDOMSymbolItem(), nullptr);
        CPicPage* content = symbol->GetContent();
        EXPECT_EQ(content->GetLayerFromIndex(0), own) << path;
        EXPECT_EQ(own->GetName().ToUtf8(), "First");
        ASSERT_NE(content->GetLayerFromIndex(1), nullptr);
        // A third layer would mean that the symbol's own layer had stayed behind next to the two
        // that were read.
        EXPECT_EQ(content->GetLayerFromIndex(2), nullptr);
        if (folder) {
            // The frame the symbol was made with must go too, since folder layers hold none.
            EXPECT_EQ(own->GetFirstChild(), nullptr);
        } else {
            ASSERT_NE(own->GetFirstChild(), nullptr);
            EXPECT_EQ(static_cast<CPicFrame*>(own->GetFirstChild())->GetDuration(), 5);
            EXPECT_EQ(own->GetFirstChild()->GetNext(), nullptr);
        }
    }
    // Symbols are not scenes.
    EXPECT_EQ(doc->GetFirstPage(), nullptr);
}

// Seven matrices on a keyframe of duration 3 make two full groups of three, and the seventh is
// dropped. A static keyframe given the same matrices keeps none. Both keyframes are in one layer,
// so the second is reached through GetNext.
TEST_F(Reader, PoseMatricesAreCutIntoWholeGroupsOfTheDuration)
{
    Scene("S");
    Layer("L");
    for (int kind : {CPicFrame::kPose, CPicFrame::kStatic}) {
        Frame(3, 0x2600 | kind);
        handler->startProperty(CXKSPropertyType(2));
        for (int i = 0; i < 7; ++i) {
            CKSMatrix m;
            m.m_tx = CKSReal(i);
            ASSERT_EQ(handler->addMatrix(m), nullptr);
        }
        handler->endProperty(CXKSPropertyType(2));
        handler->endDOMFrame();
    }
    handler->endDOMLayer();
    handler->endDOMTimeline();
    CPicLayer* layer = doc->GetFirstPage()->GetContent()->GetLayerFromIndex(0);
    auto* pose = static_cast<CPicFrame*>(layer->GetFirstChild());
    auto* plain = static_cast<CPicFrame*>(pose->GetNext());
    ASSERT_EQ(pose->PoseMatrices().size(), 2u);
    EXPECT_EQ(pose->PoseMatrices()[1].size(), 3u);
    // Group 1, entry 2 is matrix 1 * 3 + 2 = 5, whose tx was set to 5. The stored value is 100
    // because translations are held at 20 units to one unit read.
    EXPECT_EQ(pose->PoseMatrices()[1][2].tx, 5 * 20);
    EXPECT_TRUE(plain->PoseMatrices().empty());
}

// Entries go to whatever is open when they arrive: the document at first, then the symbol. The
// document's count is still 3 at the end, which shows that the symbol's entry did not leak into
// it.
TEST_F(Reader, PersistentDataGoesToItsOwner)
{
    handler->startProperty(CXKSPropertyType(29));
    // This name comes twice with different types. The second entry replaces both value and type,
    // so the two count as one item.
    handler->addPersistentData("n", CXKPersistentDataType(1), "42abc");
    handler->addPersistentData("n", CXKPersistentDataType(0), "later wins");
    // Bytes are read as pairs of hex digits and written back in upper case. 0aFf1 has a lone last
    // digit, which is dropped, leaving 0AFF.
    handler->addPersistentData("bytes", CXKPersistentDataType(5), "0aFf1");
    // One bad pair empties the whole value: 0a is valid but zz is not, and the result is an empty
    // string rather than 0A. The item itself still exists and is counted.
    handler->addPersistentData("bad", CXKPersistentDataType(5), "0azz");
    // An entry of type 9 is skipped without making an item, so the count below is 3: n, bytes and
    // bad.
    handler->addPersistentData("ignored", CXKPersistentDataType(9), "x");
    handler->endProperty(CXKSPropertyType(29));
    ASSERT_NE(doc->GetPersistentData(), nullptr);
    EXPECT_EQ(doc->GetPersistentData()->GetCount(), 3);
    EXPECT_EQ(doc->GetPersistentData()->GetDataItem(CString(u"n"))->XKSValue(), "later wins");
    EXPECT_EQ(doc->GetPersistentData()->GetDataItem(CString(u"bytes"))->XKSValue(), "0AFF");
    EXPECT_EQ(doc->GetPersistentData()->GetDataItem(CString(u"bad"))->XKSValue(), "");

    CXKSDOMItem item;
    item.m_path = "Owner";
    handler->startDOMSymbolItem(item, CXKSymbolType(1), CKSReal(0), CKSReal(0), CKSReal(0), CKSReal(0), 0, false, 0,
                                false, false, CXKFixedPointPoint{0, 0});
    handler->startProperty(CXKSPropertyType(29));
    handler->addPersistentData("k", CXKPersistentDataType(2), "1.5");
    handler->endProperty(CXKSPropertyType(29));
    handler->endDOMSymbolItem();
    auto* symbol = static_cast<CDocumentPage*>(handler->GetLibraryItemWithPath(CString(u"Owner")));
    ASSERT_NE(symbol->GetPersistentData(), nullptr);
    // A value of type 2 is parsed as a number and printed with six decimals, so the text is not
    // kept as it was read.
    EXPECT_EQ(symbol->GetPersistentData()->GetDataItem(CString(u"k"))->XKSValue(), "1.500000");
    EXPECT_EQ(doc->GetPersistentData()->GetCount(), 3);
}

// A report of type 2 with number 15 leaves its value to be looked up by attribute name, still
// percent-encoded. The lookup consumes it: the second call returns null, although two more reports
// for the same name came in with number 14 or type 1.
TEST_F(Reader, RejectedAttributeValuesAreFoundOnceByNameAndOwner)
{
    xqelt::QELTError report;
    report.m_number = 15;
    const char* name = "code";
    const char* value = "stop()%3B%20x%0A";
    // The report carries its strings as integers cast from pointers: slot 1 holds the attribute
    // name and slot 2 the value. They are literals here, so they outlive each call.
    report.m_extra[1] = reinterpret_cast<intptr_t>(name);
    report.m_extra[2] = reinterpret_cast<intptr_t>(value);
    handler->handleError(xqelt::QELTError_type(2), &report);
    report.m_number = 14;
    handler->handleError(xqelt::QELTError_type(2), &report);
    handler->handleError(xqelt::QELTError_type(1), &report);
    EXPECT_STREQ(handler->FindBadAttributeValue("code", nullptr), value);
    EXPECT_EQ(handler->FindBadAttributeValue("code", nullptr), nullptr);
    EXPECT_FALSE(CKestoXKSHandler::m_xksParsingError);
    // Only this report, of type 3, raises the static parsing-error flag; the three before it left
    // it false.
    handler->handleError(xqelt::QELTError_type(3), &report);
    EXPECT_TRUE(CKestoXKSHandler::m_xksParsingError);
}

// The script element brings no code of its own, and the text comes from the rejected "code" value
// reported just before. Space, tab, line feed and carriage return are decoded from %20, %09, %0A
// and %0D, while %41 stays as three characters instead of turning into A.
TEST_F(Reader, AFrameScriptTakesBackItsRejectedCode)
{
    Scene("S");
    Layer("L");
    Frame(1);
    xqelt::QELTError report;
    report.m_number = 15;
    report.m_extra[1] = reinterpret_cast<intptr_t>("code");
    report.m_extra[2] = reinterpret_cast<intptr_t>("a%20b%09c%0Ad%0De%41");
    handler->handleError(xqelt::QELTError_type(2), &report);
    handler->startActionscript(nullptr, nullptr, nullptr);
    ASSERT_EQ(handler->endActionscript(), nullptr);
    handler->endDOMFrame();
    handler->endDOMLayer();
    handler->endDOMTimeline();
    auto* frame = static_cast<CPicFrame*>(doc->GetFirstPage()->GetContent()->GetLayerFromIndex(0)->GetFirstChild());
    EXPECT_EQ(frame->Actions().GetActionText().ToUtf8(), "a b\tc\nd\re%41");
}

// Points come as anchor, out tangent, in tangent, anchor, so four points make two anchors. (0.5,
// 0) becomes the first anchor's out tangent and (0.5, 1) the second one's in tangent. The curve is
// fetched under the target it was started with, 1; target 6 is refused.
TEST_F(Reader, CustomEaseOfTwoAnchors)
{
    Scene("S");
    Layer("L");
    Frame(5, 0x2600 | CPicFrame::kClassicTween);
    EXPECT_NE(handler->startCustomEase(CXKCustomEaseTarget(6)), nullptr);
    ASSERT_EQ(handler->startCustomEase(CXKCustomEaseTarget(1)), nullptr);
    const double pts[4][2] = {{0, 0}, {0.5, 0}, {0.5, 1}, {1, 1}};
    for (auto& p : pts)
        handler->addPoint(CKSReal(p[0]), CKSReal(p[1]));
    ASSERT_EQ(handler->endCustomEase(), nullptr);
    handler->endDOMFrame();
    handler->endDOMLayer();
    handler->endDOMTimeline();
    auto* f = static_cast<CPicFrame*>(doc->GetFirstPage()->GetContent()->GetLayerFromIndex(0)->GetFirstChild());
    CustomEase curve;
    ASSERT_TRUE(f->GetCustomEase(1, curve));
    ASSERT_EQ(curve.GetNumPoints(), 2);
    EXPECT_DOUBLE_EQ(curve.GetPoint(0).outTangent.x, 0.5);
    EXPECT_DOUBLE_EQ(curve.GetPoint(1).inTangent.x, 0.5);
    EXPECT_DOUBLE_EQ(curve.GetPoint(1).anchor.y, 1);
}

// Shape events: what the shape holds once its element ends.
TEST_F(Reader, FillsAfterAGapAreNotUsed)
{
    // Fill 2 is never defined, so the table ends after fill 1. Fill 3 is accepted when read but
    // does not count.
    CPicShape* shape = ReadShape([](CKestoXKSHandler& h) {
        for (unsigned i : {1u, 3u}) {
            h.startFillStyle(i);
            h.addSolidColor(CKSColor(255, 0, 0), CKSReal(1));
            h.endFillStyle();
        }
    });
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->shape.nFills, 1);
}

// The style tables are scratch shared by every shape read: what one shape
// numbered, up to the highest index, is gone when the next one starts.
TEST_F(Reader, TheStylesOfOneShapeNeverReachTheNext)
{
    Scene("S");
    Layer("L");
    Frame(1);
    // Reads one shape with the given style numbers and no edges. It may be called repeatedly
    // inside one open keyframe, and the shapes then follow each other as siblings.
    auto shapeWith = [&](std::initializer_list<unsigned> fills, std::initializer_list<unsigned> strokes) {
        CXKElementAttrs e;
        EXPECT_EQ(handler->startDOMShape(e, true, false), nullptr);
        for (unsigned i : fills) {
            handler->startFillStyle(i);
            handler->addSolidColor(CKSColor(255, 0, 0), CKSReal(1));
            handler->endFillStyle();
        }
        CXKSStrokeAttr attrs;
        attrs.m_weight = CKSReal(1);
        for (unsigned i : strokes) {
            handler->startStrokeStyle(i);
            handler->startSolidStroke(attrs, CXKSolidStrokeSolidStyle(0));
            handler->addSolidColor(CKSColor(0, 0, 255), CKSReal(1));
            handler->endStrokeStyle();
        }
        EXPECT_EQ(handler->endDOMShape(), nullptr);
    };
    // Fills 1 to 3 are counted and the highest index is cut off by the gap; strokes 1 and 2
    // likewise. The highest index is there to put something in the last slot, which must be
    // cleared as well.
    shapeWith({1, 2, 3, unsigned(shapeXKSMaxStyles)}, {1, 2, unsigned(shapeXKSMaxStyles)});
    // Were fills 2 and 3 still in the table, this shape would count three fills instead of one,
    // and the strokes of the first shape would show up as well.
    shapeWith({1}, {});
    shapeWith({}, {1});
    handler->endDOMFrame();
    handler->endDOMLayer();
    handler->endDOMTimeline();
    CPicObj* frame = doc->GetFirstPage()->GetContent()->GetLayerFromIndex(0)->GetFirstChild();
    auto* first = static_cast<CPicShape*>(frame->GetFirstChild());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->shape.nFills, 3);
    EXPECT_EQ(first->shape.nLines, 2);
    auto* second = static_cast<CPicShape*>(first->GetNext());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->shape.nFills, 1);
    EXPECT_EQ(second->shape.nLines, 0);
    auto* third = static_cast<CPicShape*>(second->GetNext());
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->shape.nFills, 0);
    EXPECT_EQ(third->shape.nLines, 1);
}

// Each case fills style 1 in its own way and checks the single fill that the shape ends up with.
// The trace count guards both sides: the bitmap case must report its failed load once and the
// others not at all.
TEST_F(Reader, FillStyleValues)
{
    struct Case {
        const char* what;
        std::function<void(CKestoXKSHandler&)> body;
        std::function<void(const SHAPE_FILL&)> check;
    };
    const Case cases[] = {
        {"focal -1",
         [](CKestoXKSHandler& h) {
             // The two focal cases fit scaling by 255, adding 0.5 and cutting toward zero: -1
             // gives -254.5 and so -254, and 0.5 gives 128. Negative values therefore do not round
             // like positive ones.
             CKSGradient g;
             g.m_focalPointRatio = CKSReal(-1);
             h.startRadialGradient(g);
             h.endRadialGradient();
         },
         [](const SHAPE_FILL& f) { EXPECT_EQ(f.focalPoint, -254); }},
        {"focal 0.5",
         [](CKestoXKSHandler& h) {
             CKSGradient g;
             g.m_focalPointRatio = CKSReal(0.5);
             h.startRadialGradient(g);
             h.endRadialGradient();
         },
         [](const SHAPE_FILL& f) { EXPECT_EQ(f.focalPoint, 128); }},
        {"spread 2, interpolation 1",
         [](CKestoXKSHandler& h) {
             // One entry is enough for the gradient. Its ratio 1 is stored as 255, and its colour
             // is packed with alpha in the top byte: alpha 0.5 becomes 0x80, followed by 01, 02,
             // 03.
             CKSGradient g;
             g.m_spreadMethod = CWDSpreadMethod(2);
             g.m_interpolationMethod = CWDGradientInterpolationMethod(1);
             h.startLinearGradient(g);
             h.addGradientEntry(CKSReal(1), CKSColor(1, 2, 3), CKSReal(0.5));
             h.endLinearGradient();
         },
         [](const SHAPE_FILL& f) {
             EXPECT_EQ(f.gradFlags, 9);
             EXPECT_EQ(f.gradCount, 1);
             EXPECT_EQ(f.posArray[0], 255);
             EXPECT_EQ(f.colorArray[0].all, 0x80010203u);
         }},
        {"spread 7",
         [](CKestoXKSHandler& h) {
             // A spread method outside the known values is not an error: the flags come out as 0.
             CKSGradient g;
             g.m_spreadMethod = CWDSpreadMethod(7);
             h.startLinearGradient(g);
             h.endLinearGradient();
         },
         [](const SHAPE_FILL& f) { EXPECT_EQ(f.gradFlags, 0); }},
        {"missing bitmap",
         [](CKestoXKSHandler& h) {
             // The path is not in the library. The fill keeps its place in the table as opaque
             // solid red, so later style numbers do not shift and edges using it still have a
             // fill.
             h.startBitmapFill("nowhere/pic.png", true);
             h.endBitmapFill();
         },
         [](const SHAPE_FILL& f) {
             EXPECT_EQ(f.style, SHAPE_FILL::fillSolid);
             EXPECT_EQ(f.color.all, 0xFFFF0000u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        // Installed after Reset and destroyed with the iteration, so it collects only the lines of
        // the current case.
        TraceLines trace;
        CPicShape* shape = ReadShape([&](CKestoXKSHandler& h) {
            h.startFillStyle(1);
            c.body(h);
            h.endFillStyle();
            // Fill 1 on one side, nothing on the other and no stroke: 0 means none. The three
            // lines below take absolute end points and return to the start, making a closed
            // triangle for the fill to cover.
            h.startEdge(1, 0, 0, nullptr, nullptr);
            h.setEdgeAnchorPoint(CXKSCoord{0}, CXKSCoord{0});
            h.addLineEdge(CXKSCoord{5120}, CXKSCoord{0}, false, false, false, false);
            h.addLineEdge(CXKSCoord{0}, CXKSCoord{5120}, false, false, false, false);
            h.addLineEdge(CXKSCoord{0}, CXKSCoord{0}, false, false, false, false);
            h.endEdge();
        });
        ASSERT_NE(shape, nullptr);
        ASSERT_EQ(shape->shape.nFills, 1);
        c.check(shape->shape.fills[0]);
        EXPECT_EQ(trace.Count("Could not load scene"), std::string(c.what) == "missing bitmap" ? 1 : 0);
    }
}

// Each case gives a stroke kind its attributes, and the stored style, three parameters and
// thickness are compared. The weight 4 is stored as 80, at 20 units each, except for the hairline,
// whose thickness is 1 whatever the weight.
TEST_F(Reader, StrokeStyleValues)
{
    struct Case {
        const char* what;
        std::function<void(CKestoXKSHandler&, const CXKSStrokeAttr&)> start;
        int kind, p1, p2, p3, thickness;
    };
    CXKSStrokeAttr attrs;
    attrs.m_weight = CKSReal(4);
    // The dash lengths fit rounding to hundredths and then cutting the value times 20 toward zero:
    // 0.995 becomes 1.00 and 20, 0.99 gives 19.8 and 19, -0.995 gives -20. Ragged pattern 9 and
    // wave length 4 come out as 0 while wave height 2 is kept. The stipple's distinct inputs show
    // the stored order: dot size, variation, density.
    const Case cases[] = {
        {"dash 0.995", [](CKestoXKSHandler& h, const CXKSStrokeAttr& a) { h.startDashedStroke(a, CKSReal(0.995), CKSReal(3)); }, 1, 20, 60, 0, 80},
        {"dash 0.99", [](CKestoXKSHandler& h, const CXKSStrokeAttr& a) { h.startDashedStroke(a, CKSReal(0.99), CKSReal(-0.995)); }, 1, 19, -20, 0, 80},
        {"hairline", [](CKestoXKSHandler& h, const CXKSStrokeAttr& a) { h.startSolidStroke(a, CXKSolidStrokeSolidStyle(1)); }, 0, 0, 0, 0, 1},
        {"ragged 9", [](CKestoXKSHandler& h, const CXKSStrokeAttr& a) { h.startRaggedStroke(a, CXKRaggedStrokePattern(9), CXKRaggedStrokeWaveHeight(2), CXKRaggedStrokeWaveLength(4)); }, 3, 0, 2, 0, 80},
        {"stipple", [](CKestoXKSHandler& h, const CXKSStrokeAttr& a) { h.startStippleStroke(a, CXKStippleDensity(3), CXKStippleDotSize(1), CXKStippleVariation(2)); }, 4, 1, 2, 3, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        CPicShape* shape = ReadShape([&](CKestoXKSHandler& h) {
            h.startStrokeStyle(1);
            c.start(h, attrs);
            h.addSolidColor(CKSColor(0, 0, 255), CKSReal(1));
            h.endStrokeStyle();
            h.startEdge(0, 0, 1, nullptr, nullptr);
            h.setEdgeAnchorPoint(CXKSCoord{0}, CXKSCoord{0});
            h.addLineEdge(CXKSCoord{5120}, CXKSCoord{0}, false, false, false, true);
            h.endEdge();
        });
        ASSERT_NE(shape, nullptr);
        ASSERT_EQ(shape->shape.nLines, 1);
        EXPECT_EQ(shape->shape.nFills, 0);  // the colour went to the stroke
        const SHAPE_LINE& l = shape->shape.lines[0];
        EXPECT_EQ(l.style, c.kind);
        EXPECT_EQ(l.param1, c.p1);
        EXPECT_EQ(l.param2, c.p2);
        EXPECT_EQ(l.param3, c.p3);
        EXPECT_EQ(l.thickness, c.thickness);
        EXPECT_EQ(l.fill.color.all, 0xFF0000FFu);
        QTREE_ITER iter;
        QTreeIterInit(&iter, &shape->shape.qtree, 0, nullptr);
        SHAPE_EDGE* e = ShapeEdgeIterNext(&iter);
        ASSERT_NE(e, nullptr);
        // Stroke number 1 with the bit 0x8000 set. Code that uses this field as a style index has
        // to strip that bit first.
        EXPECT_EQ(e->line, 0x8001);
    }
}

// Refused calls return an error without wrecking the open element: the shape still ends normally
// after all of them. Style numbers start at 1, so 0 cannot be defined even though an edge may use
// it to mean none.
TEST_F(Reader, UnsafeShapeInputIsRefused)
{
    Scene("S");
    Layer("L");
    Frame(1);
    CXKElementAttrs e;
    ASSERT_EQ(handler->startDOMShape(e, true, false), nullptr);
    EXPECT_NE(handler->startFillStyle(0), nullptr);
    EXPECT_NE(handler->startFillStyle(32767), nullptr);
    EXPECT_NE(handler->startStrokeStyle(40000), nullptr);
    // An edge's style number is limited as well, although no style has been defined yet.
    EXPECT_NE(handler->startEdge(1, 0, 32767, nullptr, nullptr), nullptr);
    // Refused because no cubic anchor has been set; the same call succeeds once the next line sets
    // one.
    EXPECT_NE(handler->addQuadPoint(CXKSCoord{0}, CXKSCoord{0}, false, false), nullptr);
    handler->setCubicAnchorPoint(CXKSCoord{0}, CXKSCoord{0});
    for (int i = 0; i < 60; ++i)
        ASSERT_EQ(handler->addQuadPoint(CXKSCoord{i}, CXKSCoord{0}, false, false), nullptr);
    // The list of points has a fixed limit: sixty are taken after the anchor and one more is an
    // error instead of being written past the end.
    EXPECT_NE(handler->addQuadPoint(CXKSCoord{61}, CXKSCoord{0}, false, false), nullptr);
    EXPECT_EQ(handler->endDOMShape(), nullptr);
    // A group end with nothing but the keyframe under it.
    EXPECT_NE(handler->endDOMGroup(), nullptr);
    // A shape inside an element passed over.
    handler->startDOMVideoInstance("Clip", CXKElementAttrs(), false, 0, 0, 0, 0);
    // The library holds no "Clip", so the video instance is passed over. A shape cannot start
    // inside it, and the refused start needs no end: the next call closes the video instance.
    EXPECT_NE(handler->startDOMShape(e, true, false), nullptr);
    EXPECT_EQ(handler->endDOMVideoInstance(), nullptr);
    // A gradient entry of a swatch list with no gradient in it.
    handler->startProperty(CXKSPropertyType(35));
    EXPECT_NE(handler->addGradientEntry(CKSReal(0), CKSColor(0, 0, 0), CKSReal(1)), nullptr);
    handler->endProperty(CXKSPropertyType(35));
}

// Contents of a passed-over element are accepted and dropped, with the ends counted so that the
// reader finds its way back to the keyframe. Two instances are read but only one trace line names
// the kind.
TEST_F(Reader, ElementsPassedOverBalanceTheirEndsAndAreNamedOnce)
{
    TraceLines trace;
    Scene("S");
    Layer("L");
    Frame(1);
    for (int i = 0; i < 2; ++i) {
        handler->startDOMCompiledClipInstance("Clip", CXKAccessAttribGroup(), CXKElementAttrs(), 0, CKSBlendMode(0),
                                              false);
        CKSMatrix m;
        EXPECT_EQ(handler->addMatrix(m), nullptr);
        handler->startProperty(CXKSPropertyType(29));
        handler->addPersistentData("x", CXKPersistentDataType(0), "y");
        handler->endProperty(CXKSPropertyType(29));
        handler->startActionscript(nullptr, nullptr, nullptr);
        EXPECT_EQ(handler->endActionscript(), nullptr);
        EXPECT_EQ(handler->endDOMCompiledClipInstance(), nullptr);
    }
    // A compiled clip item without a library path makes no item; its
    // contents go nowhere and its end balances.
    CXKSDOMMediaItem clip;
    EXPECT_NE(handler->startDOMCompiledClipItem(clip, CXKItemPropsAtts(), 0, 0, nullptr, nullptr, 0, 0, 0, 0, false,
                                                nullptr),
              nullptr);
    handler->startSwcItem("root", nullptr, 0, false, nullptr, nullptr);
    handler->startProperty(CXKSPropertyType(29));
    handler->addPersistentData("x", CXKPersistentDataType(0), "y");
    handler->endProperty(CXKSPropertyType(29));
    EXPECT_EQ(handler->endSwcItem(), nullptr);
    EXPECT_EQ(handler->endDOMCompiledClipItem(), nullptr);
    // Succeeds only if the passed-over elements above were all closed; a leftover one would still
    // be on top here.
    EXPECT_EQ(handler->endDOMFrame(), nullptr);
    EXPECT_EQ(trace.Count("compiled clip instances"), 1);
    // Data read inside a passed-over element must not fall through to the nearest real owner,
    // which in the end would be the document.
    EXPECT_EQ(doc->GetPersistentData(), nullptr);
    for (CMediaElem* media = MediaDocument::GetFirstMedia(doc.get()); media; media = media->nextMedia)
        EXPECT_EQ(media->GetCSwfPagePtr(), nullptr);
}

// A compiled clip item element: the first package item is the item's own
// root, later ones its children (asset map entries under the open key);
// nesting stops where the binary record could no longer store it.
TEST_F(Reader, PackageItemsFillTheClipsTreeAsDeepAsItCanBeStored)
{
    CXKSDOMMediaItem clip;
    clip.m_path = "Clips/Deep";
    ASSERT_EQ(handler->startDOMCompiledClipItem(clip, CXKItemPropsAtts(), 9, 3, "Clips/Deep.xml", "pkg.Deep", 1, 2,
                                                3, 4, false, "K"),
              nullptr);
    // Becomes the clip item's own root rather than a child of it, which is why the name and
    // content are later read from the page itself.
    handler->startSwcItem("pkg.Deep", "s", 5, true, "t", "c");
    handler->startAssetMapItem("key");
    handler->startSwcItem("asset", nullptr, 0, false, nullptr, nullptr);
    // Nests far deeper than can be stored. The results are not checked because the levels beyond
    // the limit are not kept, but each start still gets its end, and those ends must all succeed
    // for the tree to return to the asset.
    for (int i = 0; i < 300; ++i)
        handler->startIncludesItem("level", nullptr, i, false, nullptr, nullptr);
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(handler->endIncludesItem(), nullptr);
    handler->endSwcItem();
    handler->endAssetMapItem();
    handler->startExportAfterItem("after", nullptr, 7, false, nullptr, nullptr);
    handler->endExportAfterItem();
    handler->endSwcItem();
    // A second root is passed over.
    handler->startSwcItem("other", nullptr, 0, false, nullptr, nullptr);
    handler->endSwcItem();
    EXPECT_EQ(handler->endDOMCompiledClipItem(), nullptr);

    CSwfPage* item = nullptr;
    for (CMediaElem* media = MediaDocument::GetFirstMedia(doc.get()); media; media = media->nextMedia)
        if (media->GetCSwfPagePtr())
            item = media->GetCSwfPagePtr();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetSwcItemName(), CString(u"pkg.Deep"));
    EXPECT_EQ(item->m_content, CString(u"c"));
    // The rectangle came in as 1, 2, 3, 4, and the third number is xmax.
    EXPECT_EQ(item->GetMovieRect().xmax, 3);
    EXPECT_EQ(item->GetSwcKey(), CString(u"K"));
    // Fatal on purpose: the loop below uses operator[], which would insert an empty entry for an
    // absent key and then follow its null pointer.
    ASSERT_EQ(item->m_assetMap.count(CString(u"key")), 1u);
    ASSERT_EQ(item->m_exportAfter.size(), 1u);
    EXPECT_EQ(item->m_exportAfter[0]->m_time.GetTime(), 7);
    // Starts at 2 because the walk begins at the asset, already one level under the root. Each
    // nested include adds 1 until a node has none.
    int depth = 2;  // the root and the asset
    for (const CSwcItem* at = item->m_assetMap[CString(u"key")].get(); !at->m_includes.empty();
         at = at->m_includes[0].get())
        ++depth;
    EXPECT_EQ(depth, CSwcItem::kMaxDepth);

    // The tree read is stored and read back whole.
    CMemFile stored;
    {
        CArchive ar(&stored, CArchive::store);
        item->GetRootSwcItem().Serialize(ar);
        // Closed before the bytes are copied out, so that everything written has reached the
        // memory file.
        ar.Close();
    }
    std::vector<uint8_t> bytes(stored.GetData(), stored.GetData() + stored.GetLength());
    CMemFile loaded(bytes.data(), bytes.size());
    CArchive in(&loaded, CArchive::load);
    CSwcItem back;
    EXPECT_NO_THROW(back.Serialize(in));
    EXPECT_EQ(back.m_assetMap.count(CString(u"key")), 1u);
}

// An instance element around `body`, in a keyframe of a new scene; the
// keyframe.
class Instances : public Reader {
protected:
    // Runs `body` inside an open keyframe of a fresh scene and returns that keyframe, which the
    // document owns. An ASSERT failing inside the lambda leaves only the lambda: the elements are
    // still closed here and the caller carries on.
    CPicFrame* InFrame(const std::function<void()>& body)
    {
        Scene("S");
        Layer("L");
        Frame(1);
        body();
        handler->endDOMFrame();
        handler->endDOMLayer();
        handler->endDOMTimeline();
        return static_cast<CPicFrame*>(doc->GetFirstPage()->GetContent()->GetLayerFromIndex(0)->GetFirstChild());
    }
    // Returns the error pointer instead of asserting, so tests can also check refusals. After a
    // null result the caller owes an endDOMSymbolInstance2; after an error it does not.
    QELTErrorPtr Start(const char* path, int type = 1)
    {
        return handler->startDOMSymbolInstance2(path, CXKAccessAttribGroup(), CXKElementAttrs(), CXKSymbolType(type),
                                                CKSBlendMode(0), nullptr, CKSReal(0), CKSReal(0), CKSReal(0),
                                                CKSReal(0), CKSReal(0), CKSReal(0), CXKSymbolInstance_loop(0), 0,
                                                false, false, nullptr, nullptr, false, true, true);
    }
};

// The first instance creates the symbol, along with the folders of its path, and the second finds
// it there. The symbol is a movie clip although the instances are started with type 1. In the
// path, &#038 is decoded to an ampersand before the lookup.
TEST_F(Instances, AMissingSymbolBecomesAnEmptyMovieClipThatLaterInstancesShare)
{
    CPicFrame* frame = InFrame([&] {
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(Start("parts/wheels/Wheel&#038Hub"), nullptr);
            CKSMatrix m;
            m.m_tx = CKSReal(10);
            EXPECT_EQ(handler->addMatrix(m), nullptr);
            handler->startProperty(CXKSPropertyType(29));
            handler->addPersistentData("role", CXKPersistentDataType(0), "front");
            handler->endProperty(CXKSPropertyType(29));
            EXPECT_EQ(handler->endDOMSymbolInstance2(), nullptr);
        }
        // Types other than button, graphic and movie clip are refused.
        EXPECT_NE(Start("parts/wheels/Wheel&#038Hub", 3), nullptr);
    });
    CLibraryController* controller = GetLibraryController(doc.get());
    auto* wheel = static_cast<CDocumentPage*>(controller->GetItems().GetItemWithPath(CString(u"parts/wheels/Wheel&Hub")));
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(wheel->GetSymbolType(), CDocumentPage::kMovieClip);
    EXPECT_NE(controller->GetItems().GetItemWithPath(CString(u"parts/wheels")), nullptr);
    int instances = 0;
    for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext()) {
        ASSERT_TRUE(child->IsPicSymbol());
        // Pointer equality shows that one library item is shared, not two of the same name.
        EXPECT_EQ(static_cast<CPicSymbol*>(child)->GetLibraryPage(), wheel);
        MATRIX m;
        child->GetMatrix(&m);
        // The translation 10 was scaled by 20.
        EXPECT_EQ(m.tx, 200);
        ASSERT_NE(child->GetPersistentData(), nullptr);
        EXPECT_EQ(child->GetPersistentData()->GetDataItem(CString(u"role"))->XKSValue(), "front");
        ++instances;
    }
    // The third start, with type 3, was refused and must leave no child behind.
    EXPECT_EQ(instances, 2);
    // The data was read inside the instances, so it belongs to them and the document gets none.
    EXPECT_EQ(doc->GetPersistentData(), nullptr);
}

TEST_F(Instances, ColourEffects)
{
    struct Case {
        const char* what;
        // The inputs stand in the order addColor takes them, with blue before green, while the
        // expected values below run alpha, red, green, blue. Keep the two orders apart when adding
        // a case.
        double brightness, tint, am, rm, bm, gm, ao, ro, bo, go;
        int kind, percent;
        int16_t aa, ra, ga, ba, rb;
    };
    // Multipliers are stored with 256 as 1, so 0.5 gives 128. Alpha 0.99495 counts as full and
    // leaves no effect, while 0.9948 is 99 percent and gives 0.99 * 256 = 253. Offsets lose their
    // fraction toward zero, -10.5 to -10, yet 10.996 is near enough to become 11. The last two
    // cases pin down the blue and green positions.
    const Case cases[] = {
        {"brightness", 0.5, 0, 1, 1, 1, 1, 0, 0, 0, 0, ColorTransformExtended::kBrightness, 50, 256, 128, 128, 128,
         128},
        {"alpha", 0, 0, 0.5, 1, 1, 1, 0, 0, 0, 0, ColorTransformExtended::kAlpha, 50, 128, 256, 256, 256, 0},
        {"alpha near 1", 0, 0, 0.99495, 1, 1, 1, 0, 0, 0, 0, ColorTransformExtended::kNone, 0, 256, 256, 256, 256, 0},
        {"alpha 99", 0, 0, 0.9948, 1, 1, 1, 0, 0, 0, 0, ColorTransformExtended::kAlpha, 99, 253, 256, 256, 256, 0},
        {"offset down", 0, 0, 1, 1, 1, 1, 0, -10.5, 0, 0, ColorTransformExtended::kAdvanced, 0, 256, 256, 256, 256,
         -10},
        {"offset up", 0, 0, 1, 1, 1, 1, 0, 10.996, 0, 0, ColorTransformExtended::kAdvanced, 0, 256, 256, 256, 256, 11},
        {"fifth is blue", 0, 0, 1, 1, 0.5, 1, 0, 0, 0, 0, ColorTransformExtended::kAdvanced, 0, 256, 256, 256, 128, 0},
        {"sixth is green", 0, 0, 1, 1, 1, 0.5, 0, 0, 0, 0, ColorTransformExtended::kAdvanced, 0, 256, 256, 128, 256,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        CPicFrame* frame = InFrame([&] {
            ASSERT_EQ(Start("S"), nullptr);
            EXPECT_EQ(handler->addColor(CKSColor(0, 0, 0), CKSReal(c.brightness), CKSReal(c.tint), CKSReal(c.am),
                                        CKSReal(c.rm), CKSReal(c.bm), CKSReal(c.gm), CKSReal(c.ao), CKSReal(c.ro),
                                        CKSReal(c.bo), CKSReal(c.go)),
                      nullptr);
            EXPECT_EQ(handler->endDOMSymbolInstance2(), nullptr);
        });
        ASSERT_NE(frame->GetFirstChild(), nullptr);
        const ColorTransformExtended& e = frame->GetFirstChild()->GetGraphicEffect()->GetColorEffect();
        EXPECT_EQ(e.m_kind, c.kind);
        // The percentage is compared only for the kinds that are described by one.
        if (c.kind != ColorTransformExtended::kAdvanced && c.kind != ColorTransformExtended::kNone) {
            EXPECT_EQ(e.m_percent, c.percent);
        }
        EXPECT_EQ(e.aa, c.aa);
        EXPECT_EQ(e.ra, c.ra);
        EXPECT_EQ(e.ga, c.ga);
        EXPECT_EQ(e.ba, c.ba);
        EXPECT_EQ(e.rb, c.rb);
    }
}

// Filters gather on the instance that is open. The blur read before it is accepted but not
// attached, so only the drop shadow and the gradient glow are counted. The gradient entries go to
// the glow while it is open and make no filters of their own.
TEST_F(Instances, FiltersReadInsideTheElementReachItInOrder)
{
    CXKSFilterCommon common;
    CXKGradientFilterExtras extras;
    CPicFrame* frame = InFrame([&] {
        // Filters before the element never reach it.
        EXPECT_EQ(handler->addBlurFilter(common), nullptr);
        ASSERT_EQ(Start("S"), nullptr);
        EXPECT_EQ(handler->addDropShadowFilter(common, CKSColor(0, 0, 0), CKSReal(1), CKSReal(45), CKSReal(4),
                                               false, false),
                  nullptr);
        EXPECT_EQ(handler->startGradientGlowFilter(common, extras), nullptr);
        for (double ratio : {0.0, 0.5, 1.0})
            EXPECT_EQ(handler->addGradientEntry(CKSReal(ratio), CKSColor(255, 0, 0), CKSReal(1)), nullptr);
        EXPECT_EQ(handler->endGradientGlowFilter(), nullptr);
        EXPECT_EQ(handler->endDOMSymbolInstance2(), nullptr);
        // An end without its gradient filter is refused.
        EXPECT_NE(handler->endGradientBevelFilter(), nullptr);
    });
    ASSERT_NE(frame->GetFirstChild(), nullptr);
    const CObList* filters = frame->GetFirstChild()->GetGraphicEffect()->GetFilters();
    ASSERT_NE(filters, nullptr);
    EXPECT_EQ(filters->GetCount(), 2);
}

// A bitmap that cannot be found is not an error: its matrix and matte colour are accepted,
// dropped, and the end balances. A path that finds an item of the wrong kind is an error, and then
// no end follows. The one child left is the symbol instance.
TEST_F(Instances, AMissingBitmapDropsItsElement)
{
    CPicFrame* frame = InFrame([&] {
        EXPECT_EQ(handler->startDOMBitmapInstance("nowhere.png", CXKElementAttrs()), nullptr);
        CKSMatrix m;
        EXPECT_EQ(handler->addMatrix(m), nullptr);
        EXPECT_EQ(handler->addMatteColor(CKSColor(1, 2, 3), CKSReal(1)), nullptr);
        EXPECT_EQ(handler->endDOMBitmapInstance(), nullptr);
        // A path naming a symbol is no bitmap.
        ASSERT_EQ(Start("Sym"), nullptr);
        EXPECT_EQ(handler->endDOMSymbolInstance2(), nullptr);
        EXPECT_NE(handler->startDOMBitmapInstance("Sym", CXKElementAttrs()), nullptr);
    });
    int children = 0;
    for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext())
        ++children;
    EXPECT_EQ(children, 1);
}

TEST_F(Instances, VideoItemsAndTheirInstances)
{
    TraceLines trace;
    CXKSDOMMediaItem media;
    media.m_path = "Clips/Intro";
    // Neither a data file nor a source: refused.
    EXPECT_NE(handler->startDOMVideoItem(media, nullptr, nullptr, CXKDOMVideoItemVideoType(2), CKSReal(12),
                                         CKSReal(0), 0, CKSReal(0), 320, 240, CKSReal(1), false, false, "", ""),
              nullptr);
    // A data file the document does not hold: the item is left out.
    ASSERT_EQ(handler->startDOMVideoItem(media, "M 3 1349782443.dat", nullptr, CXKDOMVideoItemVideoType(2),
                                         CKSReal(12), CKSReal(0), 0, CKSReal(0), 320, 240, CKSReal(1), false, false,
                                         "", ""),
              nullptr);
    EXPECT_EQ(handler->endDOMVideoItem(), nullptr);
    EXPECT_EQ(handler->GetLibraryItemWithPath(CString(u"Clips/Intro")), nullptr);
    EXPECT_EQ(trace.Count("media items without files"), 1);

    // Built by hand so that an instance has a real item to refer to. The stream is created and the
    // label set before the item is added to the library; the test keeps the pointer only to
    // compare it and does not delete it.
    auto* item = new CMediaVideoStream(CMediaVideoStream::kSpark);
    item->SetLabel(u"Intro");
    item->CreateVideoStream(doc.get());
    GetLibraryController(doc.get())->Add(item);
    CPicFrame* frame = InFrame([&] {
        CXKElementAttrs attrs;
        attrs.m_name = "movie";
        ASSERT_EQ(handler->startDOMVideoInstance("Intro", attrs, true, 0, 0, 6400, 4800), nullptr);
        EXPECT_EQ(handler->endDOMVideoInstance(), nullptr);
        // A missing item drops its element.
        EXPECT_EQ(handler->startDOMVideoInstance("nowhere", CXKElementAttrs(), true, 0, 0, 10, 10), nullptr);
        EXPECT_EQ(handler->endDOMVideoInstance(), nullptr);
    });
    ASSERT_NE(frame->GetFirstChild(), nullptr);
    // The second instance named no existing item and must not have left an element after the
    // first.
    EXPECT_EQ(frame->GetFirstChild()->GetNext(), nullptr);
    CPicVideoStream* instance = frame->GetFirstChild()->GetCPicVideoStreamPtr();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->MediaVideoStream(), item);
    EXPECT_EQ(instance->InstanceName(), CString(u"movie"));
    // The frame rectangle is stored as read, without the factor of 20 that matrix translations
    // get.
    EXPECT_EQ(instance->FrameRect().xmax, 6400);
    EXPECT_EQ(instance->FrameRect().ymax, 4800);
}

}  // namespace
}  // namespace xksbind
