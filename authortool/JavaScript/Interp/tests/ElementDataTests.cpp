// The Element's persistent data, publish flag and transformation point
// methods on a small document shown in a stage view.
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "JavaScript/Interp/tests/JSInterpTestSupport.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PersistentData.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"

namespace jstest {
namespace {

// A movie clip instance (el[0]) and a drawn oval (el[1]).
constexpr char16_t kClipAndShape[] =
    u"document.addNewRectangle({left:0,top:0,right:100,bottom:50}, 0, false, true);"
    u"document.selectAll(); document.convertToSymbol('movie clip', 'Clip', 'top left');"
    u"document.selectNone(); document.addNewOval({left:300,top:300,right:350,bottom:350}, false, false);"
    u"document.selectNone();";

// Puts one element that can hold persistent data and one that cannot on the first frame, then
// works on them through scripts. The base class supplies the document and its stage view. Nothing
// stays selected, so scripts reach the elements through the timeline.
class ElementDataTest : public StageDocumentTest {
protected:
    void SetUp() override
    {
        // The base makes the document first; the script needs it to draw into.
        StageDocumentTest::SetUp();
        Run(kClipAndShape);
    }
    CString Run(const std::u16string& script) { return RunScript(script, u"data.jsks"); }
    // The value, or "error: " and the message; `c` the clip, `s` the shape.
    CString Try(const std::u16string& script)
    {
        // The elements are looked up again for each call and told apart by type, so neither an
        // undo between calls nor their order in the frame matters. The script becomes a function
        // body, so it has to say return to give a value; otherwise the result is "undefined".
        return Run(u"var el = document.getTimeline().layers[0].frames[0].elements;"
                   u" var c = el.filter(function (e) { return e.elementType == 'instance'; })[0];"
                   u" var s = el.filter(function (e) { return e.elementType == 'shape'; })[0];"
                   u" try { String((function () { " +
                   script + u" })()); } catch (e) { 'error: ' + e.message; }");
    }
    // The clip as an object of the store, for checks that a script cannot make. It is recognised
    // by its support for persistent data, which the oval lacks; null means there is none.
    CPicObj* Clip()
    {
        CPicFrame* frame = doc->GetFirstPage()->GetContent()->GetLayerFromIndex(0)->FindFrame(0);
        for (CPicObj* o = frame->GetFirstChild(); o; o = o->GetNext())
            if (o->ObjSupportsPersistentData())
                return o;
        return nullptr;
    }
};

TEST_F(ElementDataTest, StoringReplacesAndEachUndoGoesBackOneStore)
{
    // A single integer loses its fraction, 7.9 to 7. The type name is accepted in any case and
    // reads back in lower case.
    EXPECT_EQ(Try(u"c.setPersistentData('n', 'InTeGeR', 7.9); return [c.getPersistentData('n'),"
                  u" c.getPersistentDataType('n')].join();"),
              CString(u"7,integer"));
    // Storing under a used name replaces both value and type, so there is still one name.
    EXPECT_EQ(Try(u"c.setPersistentData('n', 'string', 'text'); return [c.getPersistentData('n'),"
                  u" c.getPersistentDataType('n'), c.getPersistentDataNames().length].join();"),
              CString(u"text,string,1"));
    doc->Undo();
    EXPECT_EQ(Try(u"return c.getPersistentData('n');"), CString(u"7"));
    doc->Undo();
    // With the item gone, reading it gives 0 and not an error.
    EXPECT_EQ(Try(u"return [c.hasPersistentData('n'), c.getPersistentData('n')].join();"), CString(u"false,0"));
    // Removing is a step of its own too.
    Run(u"document.getTimeline().layers[0].frames[0].elements.forEach(function (e) {"
        u" if (e.elementType == 'instance') e.setPersistentData('k', 'double', 2.5); });");
    EXPECT_EQ(Try(u"return [c.removePersistentData('k'), c.removePersistentData('k'), c.hasPersistentData('k')].join();"),
              CString(u"true,false,false"));
    // One Undo brings the item back, so the second removal, which found nothing, left no step of
    // its own.
    doc->Undo();
    EXPECT_EQ(Try(u"return c.getPersistentData('k');"), CString(u"2.5"));
}

TEST_F(ElementDataTest, ValuesAreConvertedByTheirTypeName)
{
    // Array entries are rounded, unlike a single integer: the results match adding a half and
    // dropping the fraction, 1.5 to 2 and -1.7 to -1. Entries that are not numbers become 0. A
    // missing item reads as 0 with an empty type name, made visible by JSON.stringify.
    const struct {
        const char16_t* store;
        const char16_t* reads;
    } cases[] = {
        {u"c.setPersistentData('a', 'integerArray', [1.5, -1.7, 's', 2]); return c.getPersistentData('a');", u"2,-1,0,2"},
        {u"c.setPersistentData('a', 'doublearray', [1.5, 2, 'x']); return c.getPersistentData('a');", u"1.5,2,0"},
        {u"c.setPersistentData('a', 'double', -0.25); return c.getPersistentData('a');", u"-0.25"},
        {u"c.setPersistentData('a', 'bytearray', 'hi'); return c.getPersistentData('a');", u"hi"},
        {u"return [c.getPersistentData('missing'), JSON.stringify(c.getPersistentDataType('missing'))].join();",
         u"0,\"\""},
        {u"c.setPersistentData('b', 'integerarray', 5);", u"error: setPersistentData: Argument number 3 is invalid."},
    };
    // The rows share one clip, so each store under 'a' replaces the last. Nothing may succeed
    // under 'b', which is checked after the loops.
    for (const auto& c : cases) {
        EXPECT_EQ(Try(c.store), CString(c.reads)) << CString(c.store).ToUtf8();
    }
    // A type outside the table or an empty array makes no item: the call
    // fails without a message.
    for (const char16_t* store : {u"c.setPersistentData('b', 'speed', 1);", u"c.setPersistentData('b', 'integerarray', []);",
                                  u"c.setPersistentData('b', 'bytearray', '');"}) {
        // The catch in Try does not see this kind of failure, so the text starts with the
        // interpreter's own report.
        EXPECT_EQ(Try(store).Find(u"While executing"), 0) << CString(store).ToUtf8();
    }
    EXPECT_EQ(Try(u"return c.hasPersistentData('b');"), CString(u"false"));
    // Two bytes a code unit, low byte first.
    Run(u"document.getTimeline().layers[0].frames[0].elements.forEach(function (e) {"
        u" if (e.elementType == 'instance') e.setPersistentData('bytes', 'bytearray', '\\u0102A'); });");
    ASSERT_NE(Clip(), nullptr);
    ASSERT_NE(Clip()->GetPersistentData(), nullptr);
    const CPersistentDataItem* item = Clip()->GetPersistentData()->GetDataItem(CString(u"bytes"));
    ASSERT_NE(item, nullptr);
    // Checked before the cast below, which does not test the type itself.
    ASSERT_EQ(item->GetType(), CPersistentDataItem::kByteArray);
    EXPECT_EQ(static_cast<const CByteArrayPersistentData*>(item)->GetData(),
              (std::vector<uint8_t>{0x02, 0x01, 0x41, 0x00}));
}

TEST_F(ElementDataTest, ShapesTakeNoDataAndSaySoWhereTheMethodChanges)
{
    for (const char16_t* method :
         {u"setPersistentData('a', 'integer', 1)", u"getPersistentData('a')", u"removePersistentData('a')",
          u"setPublishPersistentData('a', 'f', true)", u"getPublishPersistentData('a', 'f')"}) {
        const std::u16string call(method);
        // The part before the bracket, as the message starts with the method's name.
        const std::u16string name = call.substr(0, call.find(u'('));
        EXPECT_EQ(Try(u"return s." + call + u";"),
                  CString(u"error: " + name + u": Element does not support persistent data."));
    }
    // These three answer quietly for a shape. The type is undefined here, while a clip without the
    // item gives an empty string.
    EXPECT_EQ(Try(u"return [s.hasPersistentData('a'), s.getPersistentDataNames().length,"
                  u" typeof s.getPersistentDataType('a')].join();"),
              CString(u"false,0,undefined"));
}

TEST_F(ElementDataTest, APublishFlagIsAnIntegerItemOfItsOwn)
{
    // The item's name is put together from a fixed prefix, the format and the data name:
    // PUB_PRST_DATA + _EMBED_SWF_ + score. It shows up among the names, but no item called score
    // has to exist.
    EXPECT_EQ(Try(u"c.setPublishPersistentData('score', '_EMBED_SWF_', true);"
                  u" return [c.getPublishPersistentData('score', '_EMBED_SWF_'),"
                  u" c.getPublishPersistentData('score', 'other'), c.hasPersistentData('score'),"
                  u" c.getPersistentDataNames().join('|')].join();"),
              CString(u"true,false,false,PUB_PRST_DATA_EMBED_SWF_score"));
    // Another item under the flag's name does not count.
    EXPECT_EQ(Try(u"c.setPersistentData('PUB_PRST_DATAxy', 'string', '1');"
                  u" return c.getPublishPersistentData('y', 'x');"),
              CString(u"false"));
    // Clearing a flag removes its item. The one name left is the string item from above, and
    // clearing a flag that was not set adds nothing.
    EXPECT_EQ(Try(u"c.setPublishPersistentData('score', '_EMBED_SWF_', false);"
                  u" c.setPublishPersistentData('never', '_EMBED_SWF_', false);"
                  u" return [c.getPublishPersistentData('score', '_EMBED_SWF_'), c.getPersistentDataNames().length].join();"),
              CString(u"false,1"));
    // A single Undo restores the flag, so the clearing of 'never' left no step.
    doc->Undo();
    EXPECT_EQ(Try(u"return c.getPublishPersistentData('score', '_EMBED_SWF_');"), CString(u"true"));
}

TEST_F(ElementDataTest, TheTransformationPointIsReadAndSetInOwnCoordinates)
{
    // The method and the property must agree. A half pixel survives, being 10 twentieths.
    EXPECT_EQ(Try(u"c.setTransformationPoint({x: 12.5, y: -4}); var p = c.getTransformationPoint();"
                  u" var q = c.transformationPoint; return [p.x, p.y, q.x, q.y].join();"),
              CString(u"12.5,-4,12.5,-4"));
    EXPECT_EQ(Try(u"c.setTransformationPoint(5);"), CString(u"error: setTransformationPoint: Argument number 1 is invalid."));
    // Compared up to the word error, which leaves the wording of this message open.
    EXPECT_EQ(Try(u"c.setTransformationPoint({x: 'a'}); return c.getTransformationPoint().x;").Left(6),
              CString(u"error:"));
    // Both refused calls left the point where it was.
    EXPECT_EQ(Try(u"var p = c.getTransformationPoint(); return [p.x, p.y].join();"), CString(u"12.5,-4"));
}

}  // namespace
}  // namespace jstest
