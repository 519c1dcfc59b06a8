// The media and compiled clip elements on a small document shown in a
// stage view: Video's kind and item, a sound element as the Bitmap class
// sees it, and CompiledClipInstance's colour effect, blend mode,
// background, accessibility and parameters.
#include <memory>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "Components/UserProps.h"
#include "JavaScript/Interp/tests/JSInterpTestSupport.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSwf.h"
#include "ObjectStore/PicSymbol.h"
#include "Components/ComponentDefinition.h"
#include "ObjectStore/PicVideoStream.h"
#include "ObjectStore/SwfPage.h"
#include "ObjectStore/PicVeldsparText.h"

namespace jstest {
namespace {

// Compared as a whole with the result of Try, so it carries the "error: " prefix that Try puts
// before a caught message. The tests expect it both for objects whose record is gone and for
// members that the element behind the object can't answer.
constexpr char16_t kInvalid[] =
    u"error: Invalid JavaScript object. The original object may have been deleted or the document may have been closed.";

// Connects the two sides of each test: C++ puts items on the first frame, and scripts read the
// same frame through `el`.
class PeripheryTest : public StageDocumentTest {
protected:
    // The value, or "error: " and the message.
    CString Try(const std::u16string& script)
    {
        // The script becomes the body of a function, so it hands back its value with return, and a
        // script without one yields "undefined". `el` is read again on every call, so it reflects
        // elements added from C++ in between. Properties put on window stay from one call to the
        // next, which the tests for dead objects rely on.
        return RunScript(u"var el = document.getTimeline().layers[0].frames[0].elements; try { String((function () { " +
                             script + u" })()); } catch (e) { 'error: ' + e.message; }",
                         u"periphery.jsks");
    }
    // The same layer 0 and frame 0 that `el` reads in Try, so the children's order here is the
    // order of the script's indexes.
    CPicFrame* Frame() { return doc->GetFirstPage()->GetContent()->GetLayerFromIndex(0)->FindFrame(0); }
    template <class Item>
    Item* Place(Item* item)
    {
        // An item that makes no element leaves the frame unchanged. The item comes back either
        // way, so making and placing it can be one expression. Appending last means the first item
        // placed is el[0].
        if (CPicObj* placed = item->MakePicObj())
            Frame()->AddChild(placed, CPicObj::kLast);
        return item;
    }
    CMediaVideoStream* NewVideo(uint32_t type, const char16_t* name)
    {
        // The codec is the same for every video made here. The kind that scripts see follows from
        // the media type set below: kScriptVideo reads as "video" and kOtherCodec as "embedded
        // video".
        auto* video = new CMediaVideoStream(CMediaVideoStream::kOtherCodec);
        video->CreateVideoStream(doc.get());
        video->SetMediaType(type);
        video->SetLabel(name);
        return video;
    }
};

TEST_F(PeripheryTest, VideosTellTheirKindAndTakeOnlyVideoItems)
{
    CMediaVideoStream* embedded = Place(NewVideo(CMediaVideoStream::kOtherCodec, u"clip"));
    Place(NewVideo(CMediaVideoStream::kScriptVideo, u"live"));
    // Added to the library but never placed: it serves only as an item of the wrong kind for the
    // assignments below.
    auto* bits = new CMediaBits;
    SBitmap core;
    core.Create(SBitmapCore::format32, 2, 2, nullptr);
    bits->CreateBits(doc.get(), &core, true);
    bits->SetLabel(u"pixels");
    EXPECT_EQ(Try(u"return [el[0].instanceType, el[0].libraryItem.name, el[1].instanceType, el[1].libraryItem.name,"
                  u" el[0] instanceof Video, el[0] instanceof Instance, el[0].elementType].join();"),
              CString(u"embedded video,clip,video,live,true,true,instance"));
    // Null and its own item keep the item; another video item is taken.
    EXPECT_EQ(Try(u"el[0].libraryItem = null; el[0].libraryItem = el[0].libraryItem; return el[0].libraryItem.name;"),
              CString(u"clip"));
    // Taking the other item also changes instanceType from "embedded video" to "video", because
    // the kind is read from the item and not kept by the element.
    EXPECT_EQ(Try(u"el[0].libraryItem = el[1].libraryItem; return el[0].instanceType + ',' + el[0].libraryItem.name;"),
              CString(u"video,live"));
    auto* shown = static_cast<CPicVideoStream*>(Frame()->GetFirstChild());
    // The script above left el[0] on the item "live". Putting the first item back gives the
    // refused writes below a known pointer to be compared with, and makes the last assignment in
    // this test a real change.
    shown->SetVideoStream(embedded);
    // Each value is script source text: a library item of another kind, a number, the name of an
    // existing video item, a plain object and the document. Even the right name is refused, since
    // only an item object counts.
    for (const char16_t* value : {u"document.library.items.filter(function (i) { return i.name == 'pixels'; })[0]",
                                  u"4", u"'clip'", u"{}", u"document"}) {
        EXPECT_EQ(Try(std::u16string(u"el[0].libraryItem = ") + value + u";"),
                  CString(u"error: Value should be a VideoItem object."))
            << CString(value).ToUtf8();
        // A refused write must leave the element on its old item and not detach it.
        EXPECT_EQ(shown->MediaVideoStream(), embedded);
    }
    // The write marks nothing modified.
    doc->SetModifiedFlag(false, false);
    Try(u"el[0].libraryItem = el[1].libraryItem;");
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(PeripheryTest, ASoundElementIsSeenThroughTheBitmapClass)
{
    auto* sound = new CMediaSound;
    sound->Create(doc.get(), true);
    Place(sound);
    // Only general element data such as x can be read. `loop` is undefined at first, and join()
    // prints that as nothing, hence the trailing comma.
    EXPECT_EQ(Try(u"var s = el[0]; return [s.elementType, s instanceof Bitmap, s instanceof Instance, s instanceof Element,"
                  u" typeof s.x, s.loop].join();"),
              CString(u"instance,true,true,true,number,"));
    // These members need a bitmap behind the object, so reading them on a sound throws the invalid
    // object message instead of giving undefined.
    for (const char16_t* member : {u"instanceType", u"libraryItem", u"hPixels", u"vPixels"})
        EXPECT_EQ(Try(std::u16string(u"return el[0].") + member + u";"), CString(kInvalid)) << CString(member).ToUtf8();
    // For a Video element null is quietly ignored. Here even that write fails, because the element
    // is checked before the value.
    EXPECT_EQ(Try(u"el[0].libraryItem = null;"), CString(kInvalid));
    // `loop` is an ordinary property of the object: kept for the run, the
    // document untouched.
    doc->SetModifiedFlag(false, false);
    EXPECT_EQ(Try(u"el[0].loop = true; return el[0].loop;"), CString(u"true"));
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(PeripheryTest, RichTextContainersAreASElementsOfTheirTypeName)
{
    // The horizontal edges come first and the vertical ones after them. The width is 4000 units,
    // which scripts read as 200 pixels, at 20 units each.
    const SRECT box{0, 4000, 0, 2000};
    auto* text = new CPicVeldsparText(&box);
    Frame()->AddChild(text, CPicObj::kLast);
    EXPECT_EQ(Try(u"var t = el[0]; return [t instanceof ASElement, t instanceof Element, t.elementType, t.width].join();"),
              CString(u"true,true,veldsparText,200"));
    // The property is read-only and the write raises no error, so only reading it back shows that
    // nothing changed.
    EXPECT_EQ(Try(u"el[0].elementType = 'shape'; return el[0].elementType;"), CString(u"veldsparText"));
    EXPECT_EQ(CPicVeldsparText::TYPE_NAME, CString(u"veldsparText"));
}

// Puts a single compiled clip on the frame, so el[0] in the scripts and `clip` in C++ are the same
// element.
class CompiledClipTest : public PeripheryTest {
protected:
    void SetUp() override
    {
        PeripheryTest::SetUp();
        item = new CSwfPage;
        item->Create(doc.get(), true);
        // The item gets its rectangle and label before Place makes an element from it.
        item->SetMovieRect(SRECT{0, 2000, 0, 1000});
        item->SetLabel(u"movie");
        Place(item);
        // The cast holds because the clip is the frame's only child.
        clip = static_cast<CPicSwf*>(Frame()->GetFirstChild());
    }
    CSwfPage* item = nullptr;
    CPicSwf* clip = nullptr;
};

TEST_F(CompiledClipTest, ColourTermsBlendModesAndBackgrounds)
{
    // The clip has no schema, so the joined text ends in an empty entry.
    EXPECT_EQ(Try(u"var c = el[0]; return [c.instanceType, c.libraryItem.name, c instanceof CompiledClipInstance,"
                  u" c instanceof Instance, c.elementType, c.blendMode, c.colorMode, c.schema].join();"),
              CString(u"compiled clip,movie,true,true,instance,normal,none,"));
    // Multipliers in 1/256 read as percents, rounded.
    ColorTransform t = clip->GetColorEffect();
    // 32 of 256 is 12.5 percent and reads as 13, and -32 reads as -13, so halves round away from
    // zero. 128 gives exactly 50.
    t.aa = 32;
    t.ra = -32;
    t.ga = 128;
    // The terms were changed directly, so the flags are calculated again before the transform goes
    // to the clip.
    t.CalcFlags();
    clip->SetColorTransform(&t, true, 0);
    EXPECT_EQ(Try(u"var c = el[0]; return [c.colorAlphaPercent, c.colorRedPercent, c.colorGreenPercent].join();"),
              CString(u"13,-13,50"));
    EXPECT_EQ(Try(u"el[0].colorRedAmount = -40; return el[0].colorRedAmount;"), CString(u"-40"));
    // -40 was accepted just above, while 300 lies outside the range and throws rather than being
    // clamped.
    EXPECT_EQ(Try(u"el[0].colorRedAmount = 300;"), CString(u"error: Invalid value for property colorRedAmount."));
    // Mode names match in any letter case and read back in lower case.
    EXPECT_EQ(Try(u"el[0].blendMode = 'MULTIPLY'; return el[0].blendMode;"), CString(u"multiply"));
    EXPECT_EQ(clip->GetBlendMode(), 3);
    // A name of no mode and an unreadable colour change nothing.
    EXPECT_EQ(Try(u"el[0].blendMode = 'sideways';"), CString(u"error: Invalid value for property blendMode."));
    EXPECT_EQ(clip->GetBlendMode(), 3);
    EXPECT_EQ(Try(u"el[0].backgroundColor = '#12AB34'; return el[0].backgroundColor;"), CString(u"#12AB34"));
    EXPECT_EQ(Try(u"el[0].backgroundColor = {};"), CString(u"error: Invalid value for property backgroundColor."));
    EXPECT_EQ(Try(u"return el[0].backgroundColor;"), CString(u"#12AB34"));
    EXPECT_EQ(Try(u"var c = el[0]; c.useBackgroundColor = true; c.cacheAsBitmap = true; c.visible = false;"
                  u" return [c.useBackgroundColor, c.cacheAsBitmap, c.visible].join();"),
              CString(u"true,true,false"));
    // Tint values read only in the tint mode; the amount carries over.
    EXPECT_EQ(Try(u"return el[0].tintPercent;"), CString(u"error: Invalid value for property tintPercent."));
    // Once the mode is chosen, the property that threw a moment ago can be read.
    EXPECT_EQ(Try(u"el[0].colorMode = 'tint'; return el[0].colorMode + ',' + el[0].tintPercent;"), CString(u"tint,0"));
    EXPECT_EQ(Try(u"el[0].colorMode = 'sepia';"), CString(u"error: Invalid value for property colorMode."));
}

TEST_F(CompiledClipTest, AccessibilityLibraryItemAndDeprecatedScript)
{
    doc->SetModifiedFlag(false, false);
    EXPECT_EQ(Try(u"var c = el[0]; c.accName = 'Play'; c.tabIndex = 4; c.forceSimple = true;"
                  u" return [c.accName, c.tabIndex, c.forceSimple].join();"),
              CString(u"Play,4,true"));
    // The flag was cleared at the start of the test, so these accessibility writes set it, unlike
    // the writes to a Video's libraryItem.
    EXPECT_TRUE(doc->IsModified());
    // Silent: only silent itself changes.
    EXPECT_EQ(Try(u"var c = el[0]; c.silent = true; c.accName = 'Stop'; return [c.silent, c.accName].join();"),
              CString(u"true,Play"));
    // Read-only: assigning changes nothing.
    EXPECT_EQ(Try(u"el[0].libraryItem = null; return el[0].libraryItem.name;"), CString(u"movie"));
    m_output.text_.clear();
    EXPECT_EQ(Try(u"el[0].actionScript = 'x'; return el[0].actionScript;"), CString());
    // The notice appears twice because the write and the read each print one. The assigned text
    // isn't kept, so the read gives an empty string.
    EXPECT_EQ(m_output.text_, u"The 'CompiledClipInstance.actionScript' JS API has been deprecated.\n\n"
                              u"The 'CompiledClipInstance.actionScript' JS API has been deprecated.\n\n");
}

TEST_F(CompiledClipTest, ParametersComeAsNamedArraysOverTheSameRecords)
{
    // The order of this list gives the indexes: label is p[0] and count is p[1].
    for (const char16_t* name : {u"label", u"count"}) {
        NameValueInfo parameter;
        parameter.m_name = CString(name);
        parameter.m_value.SetType(ValueInfo::kValueTypeString);
        parameter.m_value.SetValue(CString(u"x"));
        // The item's definition lists them, and the instance holds them.
        item->m_userProps.Push(&parameter);
        // The definition and the instance each hold their own record. That is why the definition
        // can still supply "x" further down, after the instance's label has become "Y".
        clip->GetUserProps().Push(&parameter);
    }
    // Within one array the name and the index give the same object, but a second read of the
    // property makes new objects, so p[0] and q[0] differ.
    EXPECT_EQ(Try(u"var p = el[0].parameters, q = el[0].parameters; return [p.length, p.label === p[0], p.count === p[1],"
                  u" p[0] === q[0], p[0] instanceof Parameter].join();"),
              CString(u"2,true,true,false,true"));
    // Both arrays edit the same records.
    EXPECT_EQ(Try(u"var p = el[0].parameters, q = el[0].parameters; p.label.value = 'Y'; return q.label.value;"),
              CString(u"Y"));
    // The script's write went through to the instance's own list, not just to the script object.
    EXPECT_EQ(clip->GetUserProps()[0].m_value.GetValue(), CString(u"Y"));
    // The instance follows its definition: an emptied list is filled again
    // with the definition's values, and a definition without parameters
    // leaves none.
    clip->GetUserProps().Clear();
    EXPECT_EQ(Try(u"var p = el[0].parameters; return [p.length, p.label.value].join();"), CString(u"2,x"));
    item->m_userProps.Clear();
    // The read just before this had filled the instance's list with two entries again. They are
    // gone now, so reading the property also drops parameters that the definition no longer has.
    EXPECT_EQ(Try(u"return el[0].parameters.length;"), CString(u"0"));
}

// A component instance with one parameter of each kind the tests change.
class ComponentTest : public PeripheryTest {
protected:
    void SetUp() override
    {
        PeripheryTest::SetUp();
        // Draws a rectangle, selects it and converts it to a symbol, which leaves an instance of
        // Comp as the frame's only element. The cast on the next statement relies on that.
        RunScript(u"document.addNewRectangle({left:0,top:0,right:100,bottom:50}, 0, false, true);"
                  u"document.getTimeline().layers[0].frames[0].elements[0].selected = true;"
                  u"document.convertToSymbol('movie clip', 'Comp', 'top left');",
                  u"make.jsks");
        CDocumentPage* page = static_cast<CPicSymbol*>(Frame()->GetFirstChild())->GetLibraryPage();
        page->GetPropertySymbol().SetVisibleAsComponent(true);
        // A second instance of the same library page, appended after the first, so scripts find it
        // as el[1]. The parameters are added to this instance.
        instance = new CPicSymbol(true);
        instance->SetBehavior(2);
        instance->Attach(page);
        Frame()->AddChild(instance, CPicObj::kLast);
        CUserProps& props = instance->GetPropertyInstance().m_instanceProps;
        // Builds one record and appends it to the instance. The type decides how `values` is used:
        // as named numbers for an Object, as text elements for an Array or List, and otherwise as
        // a single value.
        auto add = [&props](const char16_t* name, const char16_t* variable, ValueInfo::ValueType type,
                            std::initializer_list<const char16_t*> values) {
            NameValueInfo p;
            p.m_name = CString(name);
            p.m_variable = CString(variable);
            p.m_value.SetType(type);
            for (const char16_t* v : values) {
                // For an Object the strings are the elements' names, and each element gets the
                // number 4 as its value.
                if (type == ValueInfo::kValueTypeObject)
                    p.m_value.AddValue(CString(v), CString(u"4"), ValueInfo::kValueTypeNumber);
                else if (type == ValueInfo::kValueTypeArray || type == ValueInfo::kValueTypeList)
                    p.m_value.AddValue(CString(v), ValueInfo::kValueTypeString);
                else
                    p.m_value.SetValue(CString(v));
            }
            // A Collection starts with no rows but with one attribute, title, which gives each row
            // its shape.
            if (type == ValueInfo::kValueTypeCollection)
                p.m_value.AddCollectionItemAttribute(CString(u"title"), CString(u"t"), ValueInfo::kValueTypeString,
                                                     CString(), false);
            props.Push(&p);
        };
        // The order of these calls fixes the indexes the tests use, from p[0] for label to p[7]
        // for rows. Only label has a variable name. A new parameter belongs at the end, or those
        // indexes shift.
        add(u"label", u"labelVar", ValueInfo::kValueTypeString, {u"OK"});
        add(u"count", u"", ValueInfo::kValueTypeNumber, {u"1"});
        add(u"on", u"", ValueInfo::kValueTypeBoolean, {u"true"});
        add(u"tint", u"", ValueInfo::kValueTypeColor, {u"#FFFFFF"});
        add(u"items", u"", ValueInfo::kValueTypeArray, {u"a", u"b"});
        // The doubled y lets a test tell selecting by text, which finds the first one, from
        // selecting by index.
        add(u"choice", u"", ValueInfo::kValueTypeList, {u"x", u"y", u"y"});
        add(u"pad", u"", ValueInfo::kValueTypeObject, {u"left", u"top"});
        add(u"rows", u"", ValueInfo::kValueTypeCollection, {});
        // Building the component edits the document, so the flag is cleared last. A later check
        // then sees only what the test itself did.
        doc->SetModifiedFlag(false, false);
    }
    // The records behind the script objects, for checking them or removing them without going
    // through a script.
    CUserProps& Props() { return instance->GetPropertyInstance().m_instanceProps; }
    // The value, or "error: " and the message, with `p` the parameters.
    CString TryP(const std::u16string& script) { return Try(u"var p = el[1].parameters; " + script); }
    CPicSymbol* instance = nullptr;
};

TEST_F(ComponentTest, ParametersAreNamedObjectsOverTheInstancesRecords)
{
    EXPECT_EQ(Try(u"var c = el[1]; return [c instanceof ComponentInstance, c instanceof SymbolInstance, c.instanceType,"
                  u" el[0] instanceof ComponentInstance].join();"),
              CString(u"true,true,symbol,true"));
    // The key p.label comes from the record's name, while the object's own name property gives its
    // variable. So p[0].name is "labelVar", and count, which has no variable, gives an empty text.
    EXPECT_EQ(TryP(u"return [p.length, p.label === p[0], p.rows === p[7], p[0].name, p[1].name, p[0].valueType,"
                   u" p[6].valueType, p[0] instanceof Parameter].join();"),
              CString(u"8,true,true,labelVar,,String,Object,true"));
    // The values by type: elements as objects, an Object's under their names.
    EXPECT_EQ(TryP(u"var v = p.items.value, o = p.pad.value; return [v.length, v[1].value, v[1].valueType, o.top.value,"
                   u" o[0].name, p.choice.listIndex, p.rows.value.length].join();"),
              CString(u"2,b,String,4,left,0,0"));
    // Category and verbose are deprecated.
    m_output.text_.clear();
    EXPECT_EQ(TryP(u"return [p[0].category, p[0].verbose].join();"), CString(u",0"));
    // Each read of either property prints its own notice.
    EXPECT_EQ(m_output.text_, u"The 'category' JS API has been deprecated.\n\nThe 'verbose' JS API has been deprecated.\n\n");
}

TEST_F(ComponentTest, ValuesAreStoredByTheirTypesRules)
{
    const struct {
        const char16_t* parameter;
        // Script source text, so strings carry their own quotes and 12.5 is passed as a number.
        const char16_t* given;
        const char16_t* stored;
    } cases[] = {
        {u"label", u"'Cancel'", u"Cancel"},   {u"count", u"'abc'", u"0"},         {u"count", u"12.5", u"12.5"},
        {u"on", u"'yes'", u"false"},          {u"on", u"'true'", u"true"},        {u"tint", u"'FF0000'", u"#FF0000"},
        {u"tint", u"'#12'", u"#000000"},      {u"tint", u"'#11223344'", u"#112233"},
    };
    // The rows run in order on the same records. Text that is no number is stored as 0, and of the
    // two texts tried for the Boolean only "true" gives true. A colour gains a missing #, becomes
    // #000000 when it can't be read, and keeps the first six of eight digits. Reading through a
    // new parameters array shows the stored value rather than one kept by the script object.
    for (const auto& c : cases) {
        EXPECT_EQ(TryP(std::u16string(u"p.") + c.parameter + u".value = " + c.given + u"; return el[1].parameters." +
                       c.parameter + u".value;"),
                  CString(c.stored))
            << CString(c.parameter).ToUtf8() << " " << CString(c.given).ToUtf8();
    }
    // A List selects the first equal element and keeps its selection for
    // a text no element has; its elements never change.
    EXPECT_EQ(TryP(u"var c = p.choice; c.value = 'y'; var a = c.listIndex; c.value = 'zz';"
                   u" return [a, c.listIndex, c.value.map(function (e) { return e.value; }).join('')].join();"),
              CString(u"1,1,xyy"));
    // Index 2 is the second y, which assigning the text "y" can't reach.
    EXPECT_EQ(TryP(u"p.choice.listIndex = 2; return p.choice.listIndex;"), CString(u"2"));
    // The list has three elements, so 2 is the last index and 3 throws instead of being clamped.
    EXPECT_EQ(TryP(u"p.choice.listIndex = 3;"), CString(u"error: listIndex: Argument number 1 is invalid."));
    // Elements take their text; the Array's selection follows.
    EXPECT_EQ(TryP(u"var e = p.items.value[1]; e.value = 'q'; return [p.items.value[1].value, p.items.listIndex].join();"),
              CString(u"q,1"));
    // Only the element's value changes; it keeps its name and its place.
    EXPECT_EQ(TryP(u"var e = p.pad.value.top; e.value = 9; return [p.pad.value.top.value, p.pad.value[1].name].join();"),
              CString(u"9,top"));
    // A Collection is rebuilt from objects up to the first that is none.
    EXPECT_EQ(TryP(u"p.rows.value = [{title: 1}, 5, {title: 2}]; var r = p.rows.value; return [r.length, r[0].title].join();"),
              CString(u"1,1"));
    // An empty array is accepted and removes the row left by the assignment above.
    EXPECT_EQ(TryP(u"p.rows.value = []; return p.rows.value.length;"), CString(u"0"));
    // No undo step, no modified mark: only the list's change counter.
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(ComponentTest, ArrayAndObjectParametersInsertAndRemoveElements)
{
    EXPECT_EQ(TryP(u"p.items.insertItem(0, 'ignored', 'first'); var v = p.items.value;"
                   u" return [v.length, v[0].value, v[0].valueType, v[0].name, v[1].value].join();"),
              CString(u"3,first,???,,a"));
    // The array has three elements by now, so index 99 is taken as the end and the new one becomes
    // element 3.
    EXPECT_EQ(TryP(u"p.items.insertItem(99, '', '7', 'Number'); var v = p.items.value; return [v.length, v[3].valueType].join();"),
              CString(u"4,Number"));
    // An Object does keep the name, so the element can be reached as o.mid. The type given as
    // "int" reads back as "Number".
    EXPECT_EQ(TryP(u"p.pad.insertItem(1, 'mid', '2', 'int'); var o = p.pad.value; return [o.length, o.mid.value, o[1].valueType].join();"),
              CString(u"3,2,Number"));
    EXPECT_EQ(TryP(u"p.label.insertItem(0, 'n', 'v');"),
              CString(u"error: The method insertItem can only be called on a parameter with valueType of Array or Object."));
    // A List has elements too, but it is refused just like a plain value.
    EXPECT_EQ(TryP(u"p.choice.removeItem(0);"),
              CString(u"error: The method removeItem can only be called on a parameter with valueType of Array or Object."));
    // Index and name alone aren't enough: the value is required, and only the type may be left
    // out.
    EXPECT_EQ(TryP(u"p.items.insertItem(0);"),
              CString(u"error: Wrong number of arguments passed to function \"insertItem\"."));
    // An element object addresses a position: past the elements it is dead.
    EXPECT_EQ(TryP(u"window.last = p.items.value[3]; p.items.removeItem(3); p.items.removeItem(0);"
                   u" var v = p.items.value; return [v.length, v[0].value, v[1].value].join();"),
              CString(u"2,a,b"));
    // The array went from four elements to two, and the object kept on window still addresses
    // position 3, so reading it throws. It doesn't move along to another element.
    EXPECT_EQ(Try(u"return last.value;"), CString(kInvalid));
    // With two elements left, 2 is the first index past the end. insertItem accepts such an index,
    // but removeItem throws.
    for (const char16_t* index : {u"2", u"-1"})
        EXPECT_EQ(TryP(std::u16string(u"p.items.removeItem(") + index + u");"),
                  CString(u"error: removeItem: Argument number 1 is invalid."));
    // Entry 4 is the items parameter. The refused calls removed nothing from it.
    EXPECT_EQ(Props()[4].m_value.GetCount(), 2);
}

TEST_F(ComponentTest, ParameterObjectsDieWithTheirRecords)
{
    // Stored on window so that the object outlives this run and can be used after its record is
    // gone.
    EXPECT_EQ(TryP(u"window.kept = p[0]; return kept.value;"), CString(u"OK"));
    // Removes the records from C++, so the script object isn't told and has to find out at its
    // next use.
    Props().Clear();
    EXPECT_EQ(Try(u"return kept.value;"), CString(kInvalid));
    // Writing fails as reading does, and no record is made anew for the value.
    EXPECT_EQ(Try(u"kept.value = 'x';"), CString(kInvalid));
    // Only the kept object is dead. The element still answers and gives an empty list.
    EXPECT_EQ(Try(u"return el[1].parameters.length;"), CString(u"0"));
}

}  // namespace
}  // namespace jstest
