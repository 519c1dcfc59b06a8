// The statement records: their text forms, their stored forms per document
// version and what each stored form keeps.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "ActionsPanel/UIActionRecords.h"
#include "ActionsPanel/tests/ActionListTestSupport.h"
#include "Utility/MultiByteText.h"

using namespace actiontest;

namespace {

// Marks the text as an expression: the second argument 1 makes records print it bare, so
// Expr(u"clipUrl") gives loadMovieNum(clipUrl, ...).
UIActionParam Expr(const char16_t* text)
{
    return UIActionParam(text, 1);
}

// Marks the text as a plain string with 0. Whether quotes appear depends on the record: tell
// target prints Literal(u"box") as "box", while with and delete print the same kind of value bare.
UIActionParam Literal(const char16_t* text)
{
    return UIActionParam(text, 0);
}

// Turns a fill function into a maker, so a table row can describe a record without holding one.
// Each call of the maker builds a new T, lets fill change the constructed values and hands over
// the raw pointer. The caller has to take ownership: the loops below put it in a unique_ptr or add
// it to a list.
template <class T>
std::function<UIAction*()> With(std::function<void(T&)> fill)
{
    // fill is captured by value because the returned maker outlives this call; a reference to the
    // parameter would dangle by the time a test loop runs the maker.
    return [fill]() {
        T* action = new T;
        fill(*action);
        return static_cast<UIAction*>(action);
    };
}

// Writes by hand the run of fields that records for version 8 carry after the schema and their own
// values: three empty strings, -1 and the implied number. Keep the order and widths as they are,
// since the expected bytes are compared exactly.
void Block(CArchive& ar, int32_t implied = 0)
{
    ar << CString() << CString() << CString() << int32_t{-1} << implied;
}

}  // namespace

// Checks the statement text each record gives, first with its constructed values and then with
// single fields changed. Rows named "new ..." leave fill empty, so they also pin the defaults a
// constructor must set.
TEST(UIActionRecordsTest, TextForms)
{
    struct Case
    {
        const char* name;
        // Called once per row; the loop owns the record it returns.
        std::function<UIAction*()> make;
        // The exact text in UTF-8, where blanks count too: the method row with a return type
        // expects two of them before the brace.
        const char* text;
    };
    // Event bits build up the button texts. 0x81 is press (1) plus key (0x80), and the key code
    // then picks the name: 1 gives <Left>, 65 gives the character A, and 9 has no name, so the
    // quotes stay empty. 0x18 sets rollOver and rollOut, printed in that order. A value that is
    // missing prints as not_set_yet in some records and as nothing in others: with an empty
    // location, load variables shows the placeholder and load movie shows only the comma and a
    // blank.
    const Case cases[] = {
        // Loading and printing.
        {"new load movie", With<UIActionLoadMovie>([](auto&) {}), "loadMovieNum(\"\", 0);"},
        {"new print", With<UIActionPrint>([](auto&) {}), "printNum(0, \"bmovie\");"},
        {"level form, empty location",
         With<UIActionLoadMovie>([](auto& a) { a.m_url = Expr(u"clipUrl"), a.m_location.m_value = CString(); }),
         "loadMovieNum(clipUrl, );"},
        {"variables, empty location",
         With<UIActionLoadVariables>([](auto& a) { a.m_url = Expr(u"clipUrl"), a.m_location.m_value = CString(); }),
         "loadVariablesNum(clipUrl, not_set_yet);"},
        {"target form keeps the expression", With<UIActionLoadMovie>([](auto& a) { a.SetTargetType(1); }),
         "loadMovie(\"\", 0);"},
        {"level form turns the location into an expression",
         With<UIActionLoadMovie>([](auto& a) {
             // The order counts. The literal has to be in place before the type goes back to 0,
             // because that last call is what turns the location into an expression; box therefore
             // prints bare, without the quotes of a literal.
             a.SetTargetType(1);
             a.m_location = Literal(u"box");
             a.SetTargetType(0);
         }),
         "loadMovieNum(\"\", box);"},
        {"variables by POST",
         With<UIActionLoadVariables>([](auto& a) { a.m_url = Expr(u"dataUrl"), a.m_method = 2; }),
         "loadVariablesNum(dataUrl, 0, \"POST\");"},
        {"unknown method adds nothing", With<UIActionLoadMovie>([](auto& a) { a.m_method = 9; }),
         "loadMovieNum(\"\", 0);"},
        {"unload level", With<UIActionUnloadMovie>([](auto& a) { a.m_location = Expr(u"3"); }), "unloadMovieNum(3);"},
        {"unload target",
         With<UIActionUnloadMovie>([](auto& a) { a.m_targetType = 1, a.m_location = Expr(u"_root.box"); }),
         "unloadMovie(_root.box);"},
        {"print as bitmap, target, bmax",
         With<UIActionPrint>([](auto& a) {
             // Target type 1 drops the Num ending and the bitmap flag changes the name, giving
             // printAsBitmap. Bounding box 2 prints as bmax, where a new record prints bmovie.
             a.m_targetType = 1, a.m_asBitmap = 1, a.m_boundingBox = 2, a.m_location = Expr(u"_root.box");
         }),
         "printAsBitmap(_root.box, \"bmax\");"},
        // Target and event blocks.
        {"new button handler", With<UIActionOnMouseEvent>([](auto&) {}), "on (release) {"},
        {"press and a named key", With<UIActionOnMouseEvent>([](auto& a) { a.m_events = 0x81, a.m_keyCode = 1; }),
         "on (press, keyPress \"<Left>\") {"},
        {"a key by its character", With<UIActionOnMouseEvent>([](auto& a) { a.m_events = 0x80, a.m_keyCode = 65; }),
         "on (keyPress \"A\") {"},
        {"a key without a name", With<UIActionOnMouseEvent>([](auto& a) { a.m_events = 0x80, a.m_keyCode = 9; }),
         "on (keyPress \"\") {"},
        {"a quote key is escaped", With<UIActionOnMouseEvent>([](auto& a) { a.m_events = 0x80, a.m_keyCode = 34; }),
         "on (keyPress \"\\\"\") {"},
        {"rollOver before rollOut", With<UIActionOnMouseEvent>([](auto& a) { a.m_events = 0x18; }),
         "on (rollOver, rollOut) {"},
        {"event text replaces the bits",
         With<UIActionOnMouseEvent>([](auto& a) { a.m_events = 0x1FF, a.m_eventText = CString(u"dragOut"); }),
         "on (dragOut) {"},
        {"no event", With<UIActionOnMouseEvent>([](auto& a) { a.m_events = 0; }), "on () {"},
        {"new clip handler", With<UIActionOnSpriteEvent>([](auto&) {}), "onClipEvent (load) {"},
        {"every clip event", With<UIActionOnSpriteEvent>([](auto& a) { a.m_events = 0x1FF; }),
         "onClipEvent (load, enterFrame, unload, mouseMove, mouseDown, mouseUp, keyDown, keyUp, data) {"},
        {"new frame test", With<UIActionIfFrameLoaded>([](auto&) {}), "ifFrameLoaded (1) {"},
        {"frame test with scene and label",
         With<UIActionIfFrameLoaded>([](auto& a) {
             // Frame type 1 makes the frame a quoted label, and a quote inside it is escaped: l"b
             // becomes "l\"b". The scene text goes between its quotes as it stands. With no scene
             // and the default type, the row above prints just the bare number 1.
             a.m_scene.m_value = CString(u"S\"1");
             a.SetFrameType(1);
             a.m_frame.m_value = CString(u"l\"b");
         }),
         "ifFrameLoaded (\"S\"1\", \"l\\\"b\") {"},
        {"tell target", With<UIActionTellTarget>([](auto& a) { a.m_target = Literal(u"box"); }),
         "tellTarget (\"box\") {"},
        {"with", With<UIActionWith>([](auto& a) { a.m_object = Literal(u"x"); }), "with (x) {"},
        {"implied end tell target", With<UIActionEndTellTarget>([](auto& a) { a.SetImpliedBrace(); }), ""},
        {"implied end on shows", With<UIActionEndOnMouseEvent>([](auto& a) { a.SetImpliedBrace(); }), "}"},
        // Declarations and clip calls.
        {"new var", With<UIActionVar>([](auto&) {}), "var not_set_yet;"},
        {"static private",
         With<UIActionVar>([](auto& a) { a.m_modifiers = 6, a.m_variables.m_value = CString(u"x"); }),
         "static private var x;"},
        {"public wins over private",
         With<UIActionVar>([](auto& a) { a.m_modifiers = 3, a.m_variables.m_value = CString(u"x"); }),
         "public var x;"},
        {"protected static",
         With<UIActionVar>([](auto& a) { a.m_modifiers = 0x84, a.m_variables.m_value = CString(u"x"); }),
         "static protected var x;"},
        {"const", With<UIActionVar>([](auto& a) { a.m_isConst = 1, a.m_variables.m_value = CString(u"x"); }),
         "const x;"},
        {"custom attribute",
         With<UIActionVar>([](auto& a) {
             // The attribute text comes first with its own line break kept, then one blank, then
             // the declaration. The next row shows that the text also steers the keyword: an
             // attribute of const leaves var out.
             a.m_customAttr = CString(u"[Inspectable]\n");
             a.m_variables.m_value = CString(u"x");
         }),
         "[Inspectable]\n var x;"},
        {"an attribute holding const suppresses var",
         With<UIActionVar>([](auto& a) { a.m_customAttr = CString(u"const"), a.m_variables.m_value = CString(u"x"); }),
         "const x;"},
        {"duplicate",
         With<UIActionCloneSprite>([](auto& a) {
             // Three expressions, so none is quoted; the remove row below passes a literal and
             // gets "box" in quotes.
             a.m_target = Expr(u"_root.box"), a.m_newName = Expr(u"copyName"), a.m_depth = Expr(u"10");
         }),
         "duplicateMovieClip(_root.box, copyName, 10);"},
        {"remove", With<UIActionRemoveSprite>([](auto& a) { a.m_target = Literal(u"box"); }),
         "removeMovieClip(\"box\");"},
        {"delete", With<UIActionDelete>([](auto& a) { a.m_target = Literal(u"obj.prop"); }), "delete obj.prop;"},
        {"strict", With<UIActionStrict>([](auto&) {}), "#strict"},
        {"include", With<UIActionInclude>([](auto& a) { a.m_path.m_value = CString(u"lib.txt"); }),
         "#include \"lib.txt\""},
        {"include in apostrophes", With<UIActionInclude>([](auto& a) { a.m_path.m_value = CString(u"'lib.txt'"); }),
         "#include 'lib.txt'"},
        {"include without hash",
         With<UIActionInclude>([](auto& a) { a.m_hashForm = 0, a.m_path.m_value = CString(u"lib.txt"); }),
         "include \"lib.txt\""},
        // Switch and clip initialisation.
        {"new switch", With<UIActionSwitch>([](auto&) {}), "switch (not_set_yet) {"},
        {"case", With<UIActionCase>([](auto& a) { a.SetCondition(CString(u"  1 ")); }), "case 1 :"},
        {"default", With<UIActionCase>([](auto& a) { a.m_bIsDefaultCase = true; }), "default :"},
        {"initclip order", With<UIActionInitClip>([](auto& a) { a.m_order.m_value = CString(u"12"); }),
         "#initclip 12"},
        {"initclip", With<UIActionInitClip>([](auto&) {}), "#initclip"},
        {"endinitclip", With<UIActionEndClip>([](auto&) {}), "#endinitclip"},
        // Method calls.
        {"empty invoke", With<UIActionInvoke>([](auto&) {}), "();"},
        {"qualified method",
         With<UIActionInvoke>([](auto& a) {
             // The method string supplies only the name between the dot and the parenthesis, here
             // open; the qualifier before the dot is dropped and m_object is printed in its place.
             // Since the parentheses hold something, the method takes arguments and m_arguments is
             // printed: w.open(1);
             a.m_methodString = CString(u"@Widget.open(x)");
             a.m_object.m_value = CString(u"w");
             a.m_arguments.m_value = CString(u"1");
         }),
         "w.open(1);"},
        {"method without arguments",
         With<UIActionInvoke>([](auto& a) {
             // Empty parentheses in the method string mean that the method takes no arguments, so
             // the 1 set below is left out of the text.
             a.m_methodString = CString(u".close()");
             a.m_object.m_value = CString(u"w");
             a.m_arguments.m_value = CString(u"1");
         }),
         "w.close();"},
        {"plain function", With<UIActionInvoke>([](auto& a) { a.m_methodString = CString(u"stop"); }), "stop();"},
        {"method definition",
         With<UIActionMethod>([](auto& a) {
             // A method definition prints as an assignment to a member, which is why its end
             // record closes with }; and not with a plain brace.
             a.m_object.m_value = CString(u"o");
             a.m_methodName.m_value = CString(u"f");
             a.m_parameters.m_value = CString(u"a, b");
         }),
         "o.f = function(a, b) {"},
        {"method with a return type",
         With<UIActionMethod>([](auto& a) {
             // Same record as above plus a return type, which goes after the parameter list as :T.
             a.m_object.m_value = CString(u"o");
             a.m_methodName.m_value = CString(u"f");
             a.m_parameters.m_value = CString(u"a");
             a.m_returnType = CString(u"T");
         }),
         "o.f = function(a):T  {"},
        {"end method", With<UIActionEndMethod>([](auto&) {}), "};"},
        {"call on an object",
         With<UIActionCallFunctionNoXML>([](auto& a) {
             // The object and a dot precede the name. Without an object the name stands alone,
             // unless it starts with a dot itself: .f then gets the placeholder in front and
             // prints as not_set_yet.f();
             a.m_object.m_value = CString(u"o");
             a.m_function.m_value = CString(u"f");
             a.m_arguments.m_value = CString(u"1");
         }),
         "o.f(1);"},
        {"plain call", With<UIActionCallFunctionNoXML>([](auto& a) { a.m_function.m_value = CString(u"f"); }), "f();"},
        {"dotted call without object",
         With<UIActionCallXMLFunction>([](auto& a) { a.m_function.m_value = CString(u".f"); }), "not_set_yet.f();"},
        // Declarations.
        {"class header",
         With<UIActionClass>([](auto& a) {
             // Fills each optional part of the header, to fix their order: dynamic, class, name,
             // extends, implements. A part left empty takes its keyword with it, as the intrinsic
             // row shows.
             a.m_name = CString(u"a.C");
             a.m_extends = CString(u"B");
             a.m_implements = CString(u"I, J");
             a.m_dynamic = 1;
         }),
         "dynamic class a.C extends B implements I, J {"},
        {"intrinsic class", With<UIActionClass>([](auto& a) { a.m_name = CString(u"C"), a.m_intrinsic = 1; }),
         "intrinsic class C {"},
        {"interface", With<UIActionInterface>([](auto& a) { a.m_name = CString(u"I"), a.m_extends = CString(u"J"); }),
         "interface I extends J {"},
        {"interface alone", With<UIActionInterface>([](auto& a) { a.m_name = CString(u"I"); }), "interface I {"},
        {"package", With<UIActionPackageDefinition>([](auto& a) { a.m_name = CString(u"a.b"); }), "package a.b{"},
        {"namespace",
         With<UIActionNamespaceDefinition>([](auto& a) {
             // Attributes go before the keyword and the value after "= ", printed as given, so the
             // quotes around urn:x come from the value itself. This form ends without a semicolon,
             // unlike the config namespace below.
             a.m_name = CString(u"N");
             a.m_attributes = CString(u"public");
             a.m_value = CString(u"\"urn:x\"");
         }),
         "public namespace N= \"urn:x\""},
        {"config namespace", With<UIActionConfigNamespaceDefinition>([](auto& a) { a.m_name = CString(u"CONFIG"); }),
         "config namespace CONFIG;"},
        {"import", With<UIActionImport>([](auto& a) { a.m_path.m_value = CString(u"a.b.*"); }), "import a.b.*;"},
        {"end class", With<UIActionEndClass>([](auto&) {}), "}"},
        // Exceptions.
        {"try", With<UIActionTry>([](auto&) {}), "try {"},
        {"catch", With<UIActionCatch>([](auto& a) { a.m_variable.m_value = CString(u"e:Error"); }),
         "catch (e:Error) {"},
        {"empty catch", With<UIActionCatch>([](auto&) {}), "catch (not_set_yet) {"},
        {"finally", With<UIActionFinally>([](auto&) {}), "finally {"},
        {"throw", With<UIActionThrow>([](auto& a) { a.m_expr.m_value = CString(u"err"); }), "throw err;"},
    };
    for (const Case& c : cases) {
        // Puts the row's name into each failure message, as the assertions in the loop share the
        // same source lines for all rows.
        SCOPED_TRACE(c.name);
        std::unique_ptr<UIAction> action(c.make());
        EXPECT_EQ(Text(*action), c.text);
        // The list's flags give the same plain text.
        EXPECT_EQ(U8(action->GetActionText(0x10)), c.text);
    }
}

// Flag 1 asks for a listing with marks: a warning is wrapped in 0x08 characters and an error in
// 0x07. Flag 0 gives the bare text of the same record.
TEST(UIActionRecordsTest, MarkedListingsShowWarningsAndErrors)
{
    UIActionTry tried;
    // A new try already counts as a warning. Mind the escapes when adding rows: a hex escape takes
    // in all hex digits that follow, so "\x08try" works because t is not one, but "\x08catch"
    // would read c and a as part of the number and needs a split literal.
    EXPECT_EQ(U8(tried.GetActionText(1)), "\x08try {\x08");
    UIActionEndTry end;
    EXPECT_EQ(U8(end.GetActionText(1)), "}");
    // The end record printed without marks above; the error text alone brings them on. The text
    // itself is not printed, it only changes the wrapping.
    end.m_errorText = CString(u"error");
    EXPECT_EQ(U8(end.GetActionText(1)), "\x07}\x07");
    // The error is still set here, so this shows that the marks depend on the flag and not only on
    // the record.
    EXPECT_EQ(U8(end.GetActionText(0)), "}");
    // The contrast to try: a record without a warning or an error prints the same with the flag
    // set.
    UIActionUnloadMovie level;
    EXPECT_EQ(U8(level.GetActionText(1)), "unloadMovieNum(0);");
    // One string serves all three calls, which also shows that each call replaces what was there;
    // text that was appended would fail the second comparison.
    CString text;
    UIActionVar().GetSaveAsWarningText(text);
    EXPECT_EQ(U8(text), "ActionScript: Colon syntax for strong typing (AS2.0)");
    UIActionCatch().GetSaveAsWarningText(text);
    EXPECT_EQ(U8(text), "ActionScript: Exception Handling");
    // The end of a switch yields only the common prefix and question marks, not the name of a
    // feature.
    UIActionEndSwitch().GetSaveAsWarningText(text);
    EXPECT_EQ(U8(text), "ActionScript: ???");
}

// Fixes the exact bytes written for a document version. The version picks the schema number, which
// is stored first and decides which fields follow: switch writes schema 0 for 6, load movie 1 for
// 7 and 2 for 8, namespace 3 for 9. The numbers belong to each record, not to the version: var for
// 7 is already at schema 2, and invoke for 6 at schema 1.
TEST(UIActionRecordsTest, StoredFormsPerDocumentVersion)
{
    struct Case
    {
        const char* name;
        // The document version the record is stored for; the expected side does not depend on it.
        int version;
        std::function<void(CArchive&)> write;
        // Writes the same bytes value by value, without calling any Serialize of a record. The
        // integer types are spelled out because their width decides how many bytes go into the
        // archive.
        std::function<void(CArchive&)> expected;
    };
    const Case cases[] = {
        {"load movie for 7, no block", 7,
         [](CArchive& ar) {
             // The method is set to 1 to make its place visible: it is the 1 between the two
             // strings below, where the row for version 8 has a 0. The "0" after it is the
             // location a new record starts with.
             UIActionLoadMovie a;
             a.m_url = Literal(u"u");
             a.m_method = 1;
             a.Serialize(ar);
         },
         [](CArchive& ar) {
             ar << int32_t{1} << int32_t{0} << CString(u"u") << int32_t{0} << int32_t{1} << CString(u"0")
                << int32_t{1} << int32_t{0};
         }},
        {"load movie for 8 adds the block", 8, [](CArchive& ar) { UIActionLoadMovie().Serialize(ar); },
         [](CArchive& ar) {
             // Same fields in the same order as for version 7; only the schema number and the
             // block at the end are new.
             ar << int32_t{2} << int32_t{0} << CString() << int32_t{0} << int32_t{0} << CString(u"0") << int32_t{1}
                << int32_t{0};
             Block(ar);
         }},
        {"switch for 6, multibyte", 6,
         [](CArchive& ar) {
             // For version 6 the text is written as multibyte characters and not as a wide string,
             // so the expected side has to wrap it in MBCString.
             UIActionSwitch a;
             a.m_condition.m_value = CString(u"x");
             a.Serialize(ar);
         },
         [](CArchive& ar) { ar << int32_t{0} << MBCString(CString(u"x")); }},
        {"var for 7: schema 2", 7,
         [](CArchive& ar) {
             // Schema 2 keeps the modifiers after the text, here 4 for static.
             UIActionVar a;
             a.m_variables.m_value = CString(u"x");
             a.m_modifiers = 4;
             a.Serialize(ar);
         },
         [](CArchive& ar) { ar << int32_t{2} << CString(u"x") << uint32_t{4}; }},
        {"var for 6: the text alone", 6,
         [](CArchive& ar) {
             // Same record as in the row above, but schema 0 has no place for the modifiers, so
             // static is lost without an error.
             UIActionVar a;
             a.m_variables.m_value = CString(u"x");
             a.m_modifiers = 4;
             a.Serialize(ar);
         },
         [](CArchive& ar) { ar << int32_t{0} << MBCString(CString(u"x")); }},
        {"end record for 7 writes nothing", 7, [](CArchive& ar) { UIActionEndWith().Serialize(ar); },
         [](CArchive&) {}},
        {"strict for 8", 8, [](CArchive& ar) { UIActionStrict().Serialize(ar); },
         [](CArchive& ar) {
             // The record has no fields of its own, so the block follows the schema directly. End
             // records go further for version 7 and write nothing at all, not even a schema,
             // except the end of a package.
             ar << int32_t{2};
             Block(ar);
         }},
        {"class for 7", 7,
         [](CArchive& ar) {
             // The three strings are name, extends and implements, of which only the first is
             // filled; the two flags come last as numbers.
             UIActionClass a;
             a.m_name = CString(u"C");
             a.m_dynamic = 1;
             a.m_intrinsic = 1;
             a.Serialize(ar);
         },
         [](CArchive& ar) {
             ar << int32_t{1} << CString(u"C") << CString() << CString() << int32_t{1} << int32_t{1};
         }},
        {"class for 8", 8, [](CArchive& ar) { UIActionClass().Serialize(ar); },
         [](CArchive& ar) {
             ar << int32_t{2} << CString() << CString() << CString() << int32_t{0} << int32_t{0};
             Block(ar);
         }},
        {"namespace for 9", 9,
         [](CArchive& ar) {
             // Schema 3 puts the value and then the attributes after everything that schema 2
             // writes.
             UIActionNamespaceDefinition a;
             a.m_name = CString(u"N");
             a.m_value = CString(u"v");
             a.m_attributes = CString(u"public");
             a.Serialize(ar);
         },
         [](CArchive& ar) {
             ar << int32_t{3} << CString(u"N") << int32_t{-1} << int32_t{0} << CString(u"v") << CString(u"public");
         }},
        {"namespace for 8", 8,
         [](CArchive& ar) {
             // A value is set on purpose: schema 2 stops after the two numbers, so it must not
             // turn up in the bytes.
             UIActionNamespaceDefinition a;
             a.m_name = CString(u"N");
             a.m_value = CString(u"v");
             a.Serialize(ar);
         },
         [](CArchive& ar) { ar << int32_t{2} << CString(u"N") << int32_t{-1} << int32_t{0}; }},
        {"interface for 9", 9,
         [](CArchive& ar) {
             // The custom attribute is stored from schema 3 on and sits behind the block, not next
             // to the other strings.
             UIActionInterface a;
             a.m_customAttr = CString(u"[A]\n");
             a.Serialize(ar);
         },
         [](CArchive& ar) {
             ar << int32_t{3} << CString() << CString();
             Block(ar);
             ar << CString(u"[A]\n");
         }},
        {"package for 7", 7, [](CArchive& ar) { UIActionPackageDefinition().Serialize(ar); },
         [](CArchive& ar) { ar << int32_t{1}; }},
        {"end package for 7 keeps its schema", 7, [](CArchive& ar) { UIActionEndPackageDefinition().Serialize(ar); },
         [](CArchive& ar) { ar << int32_t{1}; }},
        {"invoke for 6: wide method, multibyte values", 6,
         [](CArchive& ar) {
             // A mixed form: the method string stays wide even for version 6, while object and
             // arguments are multibyte. The two numbers at the end are the extra values; setting
             // only the second to 5 shows which comes last.
             UIActionInvoke a;
             a.m_methodString = CString(u".f(a)");
             a.m_object.m_value = CString(u"o");
             a.m_extraValue2 = 5;
             a.Serialize(ar);
         },
         [](CArchive& ar) {
             ar << int32_t{1} << CString(u".f(a)") << MBCString(CString(u"o")) << MBCString(CString()) << int32_t{0}
                << int32_t{5};
         }},
        {"try for 7: the schema alone", 7, [](CArchive& ar) { UIActionTry().Serialize(ar); },
         [](CArchive& ar) { ar << int32_t{1}; }},
        {"catch for 7", 7,
         [](CArchive& ar) {
             // Try stores its schema alone for version 7, while catch adds its variable as a wide
             // string.
             UIActionCatch a;
             a.m_variable.m_value = CString(u"e");
             a.Serialize(ar);
         },
         [](CArchive& ar) { ar << int32_t{1} << CString(u"e"); }},
        {"a version below 6 takes the newest schema", 5, [](CArchive& ar) { UIActionTry().Serialize(ar); },
         [](CArchive& ar) {
             // Version 5 matches none of the older forms and gets what version 8 would get: schema
             // 2 with the block.
             ar << int32_t{2};
             Block(ar);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both sides go through Store, so the comparison is between whole byte runs: one field too
        // many, too few or out of order fails the row. The hand-written side passes 0 as its
        // version.
        EXPECT_EQ(Store(c.version, c.write), Store(0, c.expected));
    }
}

TEST(UIActionRecordsTest, ReadingOlderAndNewerSchemas)
{
    // One above the newest schema fails with cause 3, whatever follows.
    const std::pair<int, int32_t> newest[] = {{7, 2}, {8, 2}, {9, 2}, {10, 2}, {11, 2}, {13, 2}, {25, 2}, {30, 2},
        {31, 2}, {32, 2}, {33, 2}, {34, 2}, {36, 2}, {39, 3}, {50, 2}, {53, 2}, {54, 2}, {55, 2}, {57, 2}, {58, 2},
        {59, 3}, {60, 2}, {61, 2}, {62, 2}, {63, 2}, {64, 2}, {65, 2}, {69, 2}, {70, 2}, {71, 2}, {73, 3}, {75, 2},
        {76, 2}, {77, 2}, {78, 3}, {79, 2}, {83, 3}};
    // Padding that gives the reader enough bytes for its fields. Without it a load could fail for
    // lack of data, and neither the cause 3 nor the success below would say anything about the
    // schema.
    const Bytes zeros(64, 0);
    for (const auto& [type, newestSchema] : newest) {
        SCOPED_TRACE(type);
        // A copy in a plain variable, because the lambdas below need to capture it and C++17 does
        // not let a lambda capture a structured binding.
        const int32_t schema = newestSchema;
        std::unique_ptr<UIAction> action(UIActionFactory::GetInstance().NewAction(type));
        // The cast fixes the stored width at four bytes. Type 39 has 3 as its newest schema, so
        // this writes 4 for it, and the load must stop with cause 3.
        Bytes bytes = Store(0, [&](CArchive& ar) { ar << int32_t(schema + 1); });
        bytes.insert(bytes.end(), zeros.begin(), zeros.end());
        EXPECT_EQ(Load(bytes, [&](CArchive& ar) { action->Serialize(ar); }), 3);
        // A second record of the same type, so that nothing the failed load may have set can
        // affect this one.
        std::unique_ptr<UIAction> fine(UIActionFactory::GetInstance().NewAction(type));
        Bytes current = Store(0, [&](CArchive& ar) { ar << schema; });
        current.insert(current.end(), zeros.begin(), zeros.end());
        // -1 stands for a load without an error, here and in the checks that follow.
        EXPECT_EQ(Load(current, [&](CArchive& ar) { fine->Serialize(ar); }), -1);
    }

    // Old schemas: multibyte texts, no block; fields a schema lacks keep
    // their construction values.
    UIActionSwitch old;
    // Schema 0 holds the multibyte text and nothing else; the whole input is the number and k.
    EXPECT_EQ(Load(Store(0, [](CArchive& ar) { ar << int32_t{0} << MBCString(CString(u"k")); }),
                   [&](CArchive& ar) { old.Serialize(ar); }),
              -1);
    EXPECT_EQ(Text(old), "switch (k) {");
    EXPECT_EQ(old.m_reserved, -1);
    UIActionOnMouseEvent button;
    // Load reports through this how many bytes the record did not read, which tells a field that
    // was skipped from one that was read and dropped.
    size_t left = 0;
    EXPECT_EQ(Load(Store(0, [](CArchive& ar) { ar << int32_t{0} << uint32_t{1} << uint32_t{0} << int32_t{7}; }),
                   [&](CArchive& ar) { button.Serialize(ar); }, &left),
              -1);
    // Schema 0 of the button record reads two numbers after the schema, the events and the key
    // code. The trailing 7 is bait: its four bytes must stay unread. A reader that took a third
    // field would leave 0.
    EXPECT_EQ(left, 4u);
    EXPECT_EQ(Text(button), "on (press) {");
    UIActionVar var;
    // Schema 1 lies between the two written forms above: multibyte text, but already with
    // modifiers. The 2 reads back as private.
    EXPECT_EQ(Load(Store(0, [](CArchive& ar) { ar << int32_t{1} << MBCString(CString(u"v")) << uint32_t{2}; }),
                   [&](CArchive& ar) { var.Serialize(ar); }),
              -1);
    EXPECT_EQ(Text(var), "private var v;");
    UIActionInvoke invoke;
    // Set to something other than 0 first, so the check below shows that reading schema 0, which
    // has no extra values, resets the field and does not just leave it alone.
    invoke.m_extraValue1 = 3;
    EXPECT_EQ(Load(Store(0, [](CArchive& ar) {
                  ar << int32_t{0} << CString(u"f()") << MBCString(CString()) << MBCString(CString());
              }),
                   [&](CArchive& ar) { invoke.Serialize(ar); }, &left),
              -1);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(invoke.m_extraValue1, 0);
    // Stored marks: a case's default flag of 5 is a default; a delete and a
    // with read back as expressions; the frame test's frame follows its type.
    UIActionCase label;
    // Any text would do for the condition; what matters is that a flag other than 0 or 1 still
    // counts as true.
    EXPECT_EQ(Load(Store(0, [](CArchive& ar) { ar << int32_t{1} << CString() << int32_t{5}; }),
                   [&](CArchive& ar) { label.Serialize(ar); }),
              -1);
    EXPECT_TRUE(label.m_bIsDefaultCase);
    UIActionDelete del;
    // The stored mark is 0, yet the target must come back as an expression: the record does not
    // take the mark from the file.
    EXPECT_EQ(Load(Store(0, [](CArchive& ar) { ar << int32_t{1} << CString(u"a.b") << int32_t{0}; }),
                   [&](CArchive& ar) { del.Serialize(ar); }),
              -1);
    EXPECT_EQ(del.m_target.m_isExpression, 1);
    UIActionIfFrameLoaded frame;
    // The last number is the frame type. With 2 the frame is an expression and prints bare, where
    // type 1 would put it in quotes.
    EXPECT_EQ(Load(Store(0, [](CArchive& ar) { ar << int32_t{1} << CString() << CString(u"f") << int32_t{2}; }),
                   [&](CArchive& ar) { frame.Serialize(ar); }),
              -1);
    EXPECT_EQ(Text(frame), "ifFrameLoaded (f) {");
}

// Sends one filled record at a time through a whole list, written for a version and read again,
// and compares the statement text before and after. A field that a schema drops has to appear in
// the row's lossy map, so a change to a stored form shows up here even if writer and reader still
// agree.
TEST(UIActionRecordsTest, FilledRecordsReadBackForEachVersion)
{
    struct Case
    {
        const char* name;
        std::function<UIAction*()> make;
        // What the text becomes after a round trip, where the stored form
        // loses something; empty: the text is kept.
        std::map<int, const char*> lossy;
    };
    const Case cases[] = {
        {"load movie",
         With<UIActionLoadMovie>([](auto& a) {
             // The accented letter is there for the older forms: it has to survive the trip
             // through a stored form that may hold multibyte text.
             a.m_url = Literal(u"m\u00e9.swf"), a.m_location = Expr(u"_root.b"), a.m_method = 1, a.m_targetType = 1;
         }),
         {}},
        {"load variables",
         With<UIActionLoadVariables>([](auto& a) { a.m_url = Expr(u"u"), a.m_location = Expr(u"3"), a.m_method = 2; }),
         {}},
        {"unload", With<UIActionUnloadMovie>([](auto& a) { a.m_location = Literal(u"box"), a.m_targetType = 1; }), {}},
        {"print",
         With<UIActionPrint>([](auto& a) { a.m_location = Expr(u"2"), a.m_boundingBox = 1, a.m_asBitmap = 1; }), {}},
        {"tell target", With<UIActionTellTarget>([](auto& a) { a.m_target = Expr(u"_root.a"); }), {}},
        {"with", With<UIActionWith>([](auto& a) { a.m_object = Expr(u"o"); }), {}},
        {"frame test",
         With<UIActionIfFrameLoaded>([](auto& a) { a.m_scene.m_value = CString(u"S"), a.m_frame.m_value = CString(u"7"); }),
         {}},
        {"button", With<UIActionOnMouseEvent>([](auto& a) { a.m_events = 0x85, a.m_keyCode = 14; }), {}},
        {"button with event text",
         With<UIActionOnMouseEvent>([](auto& a) { a.m_events = 0x100, a.m_eventText = CString(u"press"); }),
         {{6, "on () {"}}},
        {"clip events", With<UIActionOnSpriteEvent>([](auto& a) { a.m_events = 0x12; }), {}},
        {"var",
         With<UIActionVar>([](auto& a) {
             // Modifiers 5 is static (4) plus public (1). The const flag is not stored for any
             // version tried here, so the text comes back with var; for version 6 the modifiers go
             // as well, which leaves var n:Number = 0;
             a.m_variables.m_value = CString(u"n:Number = 0"), a.m_modifiers = 5, a.m_isConst = 1;
         }),
         {{6, "var n:Number = 0;"}, {7, "static public var n:Number = 0;"}, {8, "static public var n:Number = 0;"},
          {130, "static public var n:Number = 0;"}}},
        {"duplicate",
         With<UIActionCloneSprite>([](auto& a) {
             // One literal and one expression side by side, so a mark stored for the wrong
             // parameter would move the quotes in the text.
             a.m_target = Literal(u"a"), a.m_newName = Expr(u"b"), a.m_depth.m_value = CString(u"3");
         }),
         {}},
        {"remove", With<UIActionRemoveSprite>([](auto& a) { a.m_target = Expr(u"t"); }), {}},
        {"delete", With<UIActionDelete>([](auto& a) { a.m_target.m_value = CString(u"o.p"); }), {}},
        {"include", With<UIActionInclude>([](auto& a) { a.m_hashForm = 0, a.m_path.m_value = CString(u"x.txt"); }),
         {{6, "#include \"x.txt\""}, {7, "#include \"x.txt\""}, {8, "#include \"x.txt\""}, {130, "#include \"x.txt\""}}},
        {"switch", With<UIActionSwitch>([](auto& a) { a.m_condition.m_value = CString(u"s"); }), {}},
        {"case", With<UIActionCase>([](auto& a) { a.m_condition.m_value = CString(u"2"); }), {}},
        {"default", With<UIActionCase>([](auto& a) { a.m_bIsDefaultCase = true; }), {}},
        {"initclip", With<UIActionInitClip>([](auto& a) { a.m_order.m_value = CString(u"4"); }), {}},
        {"invoke",
         With<UIActionInvoke>([](auto& a) {
             // The qualifier in the method string does not print, but the (x) decides whether the
             // arguments do. If the string came back cut short, 1, 2 would vanish from the text.
             a.m_methodString = CString(u"@Q.go(x)"), a.m_object.m_value = CString(u"w");
             a.m_arguments.m_value = CString(u"1, 2");
         }),
         {}},
        {"method",
         With<UIActionMethod>([](auto& a) {
             // The return type is not stored for any of the four versions, so the text always
             // loses its :T part.
             a.m_object.m_value = CString(u"o"), a.m_methodName.m_value = CString(u"f");
             a.m_parameters.m_value = CString(u"a"), a.m_returnType = CString(u"T");
         }),
         {{6, "o.f = function(a) {"}, {7, "o.f = function(a) {"}, {8, "o.f = function(a) {"},
          {130, "o.f = function(a) {"}}},
        {"call",
         With<UIActionCallXMLFunction>([](auto& a) {
             a.m_object.m_value = CString(u"o"), a.m_function.m_value = CString(u"f");
             a.m_arguments.m_value = CString(u"1");
         }),
         {}},
        {"class",
         With<UIActionClass>([](auto& a) {
             // The custom attribute has no place in the class's stored form, not even for the
             // highest version tried, unlike that of the interface below.
             a.m_name = CString(u"C"), a.m_extends = CString(u"B"), a.m_implements = CString(u"I");
             a.m_intrinsic = 1, a.m_customAttr = CString(u"[X]");
         }),
         {{7, "intrinsic class C extends B implements I {"}, {8, "intrinsic class C extends B implements I {"},
          {130, "intrinsic class C extends B implements I {"}}},
        {"interface",
         With<UIActionInterface>([](auto& a) {
             // The attribute is lost for 7 and 8 only. There is no entry for 130, because schema
             // 3, used from version 9 on, stores it.
             a.m_name = CString(u"I"), a.m_extends = CString(u"J"), a.m_customAttr = CString(u"[X]");
         }),
         {{7, "interface I extends J {"}, {8, "interface I extends J {"}}},
        {"package", With<UIActionPackageDefinition>([](auto& a) { a.m_name = CString(u"p.q"); }), {}},
        {"namespace",
         With<UIActionNamespaceDefinition>([](auto& a) {
             // Schema 2 keeps the name alone, so for version 8 both the attribute and the value
             // disappear and namespace N is left. For 130 the full text must come back.
             a.m_name = CString(u"N"), a.m_value = CString(u"\"u\""), a.m_attributes = CString(u"private");
         }),
         {{8, "namespace N"}}},
        {"config namespace",
         With<UIActionConfigNamespaceDefinition>([](auto& a) { a.m_name = CString(u"C"), a.m_value = CString(u"1"); }),
         {}},
        {"import", With<UIActionImport>([](auto& a) { a.m_path.m_value = CString(u"a.B"); }), {}},
        {"catch", With<UIActionCatch>([](auto& a) { a.m_variable.m_value = CString(u"e"); }), {}},
        {"throw", With<UIActionThrow>([](auto& a) { a.m_expr.m_value = CString(u"new Error()"); }), {}},
    };
    for (const Case& c : cases) {
        // 6, 7 and 8 each lead to a different schema in many records, and 130 stands for
        // everything above them that uses the newest one.
        for (int version : {6, 7, 8, 130}) {
            SCOPED_TRACE(::testing::Message() << c.name << " for " << version);
            UIActionList list;
            // The list takes the new record; nothing in this test deletes it.
            list.Add(c.make());
            const UIAction& original = *list.GetAt(0);
            // Skips pairs that cannot occur in a document, such as a record newer than the
            // version. Because of this a row needs no lossy entry for such a version, but a record
            // that wrongly reports itself incompatible would pass unnoticed.
            if (original.IsActionIncompatibleWithVersion(static_cast<unsigned>(version)))
                continue;
            // Starts at 0 and not at -1, so the check below passes only if ReadList really reports
            // success.
            int cause = 0;
            auto back = ReadList(WriteList(list, version), &cause);
            // These two checks have to end the test on failure, since the lines after them use the
            // list that was read and its first record.
            ASSERT_EQ(cause, -1);
            ASSERT_EQ(back->GetCount(), 1);
            // The text alone is not enough: several end records print the same brace, so a wrong
            // type could go unseen.
            EXPECT_EQ(back->GetAt(0)->GetActionType(), original.GetActionType());
            auto lossy = c.lossy.find(version);
            // Without an entry for this version the original's own text is the measure; with one,
            // the entry replaces it.
            EXPECT_EQ(Text(*back->GetAt(0)), lossy == c.lossy.end() ? Text(original) : std::string(lossy->second));
        }
    }
}

// Fills records by attribute name and value, both given as text, and checks the result through the
// printed statement.
TEST(UIActionRecordsTest, NamedAttributes)
{
    struct Case
    {
        const char* name;
        std::function<UIAction*()> make;
        // A vector and not a map, so the attributes are applied in the order written and two names
        // that differ only in case can stand in one row.
        std::vector<std::pair<const char16_t*, const char16_t*>> attributes;
        const char* text;
    };
    // Names must match exactly, and one the record does not know changes nothing: with takes
    // target and ignores object, throw takes expr and ignores Expr. Values are as strict: TRUE
    // makes no default case, True makes no dynamic class, and Const leaves the var a var. For var,
    // the name attributes clears the modifiers whatever its value says, so the 7 set beforehand is
    // gone. The include path is stripped of both layers of quotes, and printing adds one pair
    // again.
    const Case cases[] = {
        {"with target", With<UIActionWith>([](auto&) {}), {{u"target", u"o"}, {u"object", u"x"}}, "with (o) {"},
        {"var: attributes clear the modifiers, kind is exact",
         With<UIActionVar>([](auto& a) { a.m_modifiers = 7; }),
         {{u"attributes", u"whatever"}, {u"variables", u"v"}, {u"kind", u"Const"}, {u"customAttr", u"[A]"}},
         "[A] var v;"},
        {"var const", With<UIActionVar>([](auto&) {}), {{u"variables", u"v"}, {u"kind", u"const"}}, "const v;"},
        {"delete target", With<UIActionDelete>([](auto&) {}), {{u"target", u"a.b"}}, "delete a.b;"},
        {"include path loses its quotes", With<UIActionInclude>([](auto&) {}), {{u"path", u"\"\"x.txt\""}},
         "#include \"x.txt\""},
        {"switch keeps blanks", With<UIActionSwitch>([](auto&) {}), {{u"condition", u" y "}}, "switch ( y ) {"},
        {"case trims; TRUE is no default", With<UIActionCase>([](auto&) {}),
         {{u"condition", u"  x "}, {u"bIsDefaultCase", u"TRUE"}}, "case x :"},
        {"default", With<UIActionCase>([](auto&) {}), {{u"bIsDefaultCase", u"true"}}, "default :"},
        {"call function", With<UIActionCallXMLFunction>([](auto&) {}),
         {{u"object", u"o"}, {u"function", u"f"}, {u"arguments", u"1"}}, "o.f(1);"},
        {"class flags are exactly true", With<UIActionClass>([](auto&) {}),
         {{u"name", u"C"}, {u"dynamic", u"True"}, {u"intrinsic", u"true"}, {u"implements", u"I"}},
         "intrinsic class C implements I {"},
        {"interface", With<UIActionInterface>([](auto&) {}), {{u"name", u"I"}, {u"extends", u"J"}},
         "interface I extends J {"},
        {"namespace", With<UIActionNamespaceDefinition>([](auto&) {}), {{u"name", u"N"}, {u"value", u"v"}},
         "namespace N= v"},
        {"import", With<UIActionImport>([](auto&) {}), {{u"path", u"a.b"}}, "import a.b;"},
        {"catch", With<UIActionCatch>([](auto&) {}), {{u"variable", u"e"}}, "catch (e) {"},
        {"throw", With<UIActionThrow>([](auto&) {}), {{u"expr", u"x"}, {u"Expr", u"y"}}, "throw x;"},
        {"ends ignore names", With<UIActionEndWith>([](auto&) {}), {{u"target", u"o"}}, "}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<UIAction> action(c.make());
        // Unknown names have to pass through here without harm, as some rows include them on
        // purpose.
        for (const auto& [name, value] : c.attributes)
            action->SetAttribute(CString(name), CString(value));
        EXPECT_EQ(Text(*action), c.text);
    }
}

// Shows which fields count when two records are compared. Equal does not mean the same text: const
// on a var, the form of an include and the return type of a method all change the printed
// statement, yet the records stay equal. Code that looks for changes cannot rely on IsEqual alone
// for these.
TEST(UIActionRecordsTest, Equality)
{
    struct Case
    {
        const char* name;
        std::function<UIAction*()> a;
        std::function<UIAction*()> b;
        // The expected answer of a compared with b; the loop does not ask the other way round.
        bool equal;
    };
    const Case cases[] = {
        {"load movie and load variables with the same fields", With<UIActionLoadMovie>([](auto&) {}),
         With<UIActionLoadVariables>([](auto&) {}), false},
        {"load movies differing in the location's mark", With<UIActionLoadMovie>([](auto&) {}),
         With<UIActionLoadMovie>([](auto& a) { a.m_location.m_isExpression = 0; }), false},
        {"vars differing only in const", With<UIActionVar>([](auto&) {}),
         With<UIActionVar>([](auto& a) { a.m_isConst = 1; }), true},
        {"vars differing in modifiers", With<UIActionVar>([](auto&) {}),
         With<UIActionVar>([](auto& a) { a.m_modifiers = 1; }), false},
        {"includes differing only in form", With<UIActionInclude>([](auto&) {}),
         With<UIActionInclude>([](auto& a) { a.m_hashForm = 0; }), true},
        {"methods differing only in return type", With<UIActionMethod>([](auto&) {}),
         With<UIActionMethod>([](auto& a) { a.m_returnType = CString(u"T"); }), true},
        {"invokes: arguments ignored without a parenthesis",
         With<UIActionInvoke>([](auto& a) { a.m_methodString = CString(u".f()"); }),
         With<UIActionInvoke>([](auto& a) {
             // The second record differs in two ways, its arguments and its implied brace, and
             // still counts as equal: with empty parentheses the arguments are not used, and an
             // invoke does not compare the brace. End records do compare it, as a later row shows.
             a.m_methodString = CString(u".f()");
             a.m_arguments.m_value = CString(u"1");
             a.SetImpliedBrace();
         }),
         true},
        {"invokes: arguments compared when taken",
         With<UIActionInvoke>([](auto& a) { a.m_methodString = CString(u".f(x)"); }),
         With<UIActionInvoke>([](auto& a) {
             // The x between the parentheses means that arguments are taken, so an empty list and
             // 1 now make the records differ.
             a.m_methodString = CString(u".f(x)");
             a.m_arguments.m_value = CString(u"1");
         }),
         false},
        {"call functions differing in formatted text", With<UIActionCallXMLFunction>([](auto&) {}),
         With<UIActionCallXMLFunction>([](auto& a) { a.m_formattedText = CString(u"f()"); }), false},
        {"cases: default or not", With<UIActionCase>([](auto&) {}),
         With<UIActionCase>([](auto& a) { a.m_bIsDefaultCase = true; }), false},
        {"namespace and config namespace", With<UIActionNamespaceDefinition>([](auto&) {}),
         With<UIActionConfigNamespaceDefinition>([](auto&) {}), false},
        {"classes differing in custom attributes", With<UIActionClass>([](auto&) {}),
         With<UIActionClass>([](auto& a) { a.m_customAttr = CString(u"[A]"); }), false},
        {"end records by implied brace", With<UIActionEndTry>([](auto&) {}),
         With<UIActionEndTry>([](auto& a) { a.SetImpliedBrace(); }), false},
        {"frame tests by frame", With<UIActionIfFrameLoaded>([](auto&) {}),
         With<UIActionIfFrameLoaded>([](auto& a) { a.m_frame.m_value = CString(u"2"); }), false},
        {"catches alike", With<UIActionCatch>([](auto& a) { a.m_variable.m_value = CString(u"e"); }),
         With<UIActionCatch>([](auto& a) { a.m_variable.m_value = CString(u"e"); }), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<UIAction> a(c.a());
        std::unique_ptr<UIAction> b(c.b());
        EXPECT_EQ(a->IsEqual(b.get()), c.equal);
        // Holds for each row whatever its expected answer, so a record must match itself even if
        // its fields are empty.
        EXPECT_TRUE(a->IsEqual(a.get()));
        // A null pointer is a valid argument and compares as different; it must not be
        // dereferenced.
        EXPECT_FALSE(a->IsEqual(nullptr));
    }
}
