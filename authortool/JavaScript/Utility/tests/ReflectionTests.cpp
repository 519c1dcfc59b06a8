// The reflection map: parameter signatures, type defaults, return types and
// the one record a class keeps.
#include <gtest/gtest.h>

#include "JavaScript/Utility/JSDOMReflection.h"

namespace {

// Writes each parameter as name:type with a blank after it, adding "=" and the default only if
// there is one. A default that is empty text therefore still shows as "b:String=", unlike a
// parameter without a default.
std::string Describe(const std::vector<KestoDOMParameter>& params)
{
    std::string out;
    for (const KestoDOMParameter& p : params)
        out += p.name + ":" + p.type + (p.hasDefault ? "=" + p.defaultValue : "") + " ";
    return out;
}

TEST(Reflection, ParameterSignatures)
{
    // A second colon announces a default. Text after it is taken as it stands, as in
    // "numFrames:int:1"; with nothing after it the type decides: 0 for int, true for Boolean,
    // empty for String and null for the other types tried. Runs of blanks and tabs separate
    // parameters, and a word without a colon is dropped.
    const struct {
        const char* signature;
        const char* described;
    } cases[] = {
        {"theTypeStr:String theName:String theRegPointStr:String", "theTypeStr:String theName:String theRegPointStr:String "},
        {"textString:String startIndex:int: endIndex:int:", "textString:String startIndex:int=0 endIndex:int=0 "},
        {"options:String:", "options:String= "},
        {"numFrames:int:1 allLayers:Boolean: frameNum:int:", "numFrames:int=1 allLayers:Boolean=true frameNum:int=0 "},
        {"duration:int:0 stretchExistingKeyframes:Boolean:false", "duration:int=0 stretchExistingKeyframes:Boolean=false "},
        {"jsPoint:Object  toggleSel:Boolean\t\tshiftSel:Boolean", "jsPoint:Object toggleSel:Boolean shiftSel:Boolean "},
        {"nocolon a:Object", "a:Object "},
        {"a:Array: b:Thing: c:Object:", "a:Array=null b:Thing=null c:Object=null "},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Describe(CJSDOMReflection::parseParameters(c.signature)), c.described) << c.signature;
}

TEST(Reflection, ReturnTypesLookupsAndTheFirstRecord)
{
    KestoDOMMethod method;
    // Both words for no return value are tried in more than one spelling, since the check must not
    // depend on case.
    for (const char* none : {"void", "Void", "NONE", "none"}) {
        method.returnType = none;
        EXPECT_FALSE(method.methodHasReturnType()) << none;
    }
    method.returnType = "Boolean";
    EXPECT_TRUE(method.methodHasReturnType());

    static const JSPropertyExtraSpec props[] = {
        {"width", 0, 1, "int"}, {"quality", 1, 3, ""}, {"width", 2, 1, "Number"}, {nullptr, 0, 0, ""}};
    EXPECT_EQ(CJSDOMReflection::getPropertyReturnType("width", props), "int") << "the first of two rows";
    EXPECT_EQ(CJSDOMReflection::getPropertyReturnType("quality", props), "") << "an empty type stays empty";
    // A name missing from the table is taken as "String", whereas a listed name with an empty type
    // keeps the empty type.
    EXPECT_EQ(CJSDOMReflection::getPropertyReturnType("missing", props), "String");

    static const JSFunctionExtraSpec methods[] = {
        {"go", nullptr, 2, "Boolean", "a:int b:String:"}, {nullptr, nullptr, 0, "", ""}};
    static const JSFunctionExtraSpec otherMethods[] = {{nullptr, nullptr, 0, "", ""}};
    CJSDOMReflection& reflection = CJSDOMReflection::getInstance();
    reflection.addObjectToDOMMap("ReflectionTestClass", props, methods);
    // The second registration brings an empty method table, so if it replaced or cleared the
    // record the method count below would be 0 instead of 1.
    reflection.addObjectToDOMMap("ReflectionTestClass", props, otherMethods);
    const KestoDOMObject* record = reflection.Find("ReflectionTestClass");
    ASSERT_TRUE(record);
    ASSERT_EQ(record->methods.size(), 1u) << "a class registered twice keeps its first record";
    EXPECT_EQ(record->methods[0].nargs, 2);
    EXPECT_EQ(record->methods[0].className, "ReflectionTestClass");
    EXPECT_EQ(Describe(record->methods[0].params), "a:int b:String= ");
    ASSERT_EQ(record->properties.size(), 3u);
    // The third column decides: "quality" has 3 and comes out read-only, while "width" has 1 and
    // stays writable.
    EXPECT_TRUE(record->properties[1].readOnly);
    EXPECT_FALSE(record->properties[0].readOnly);
    // The third row itself says "Number", but the type is looked up by name and the first "width"
    // row answers.
    EXPECT_EQ(record->properties[2].type, "int") << "same name, the first row's type";

    static const JSPropertyExtraSpec onlyClosing[] = {{nullptr, 0, 0, ""}};
    EXPECT_TRUE(reflection.buildObjectInfoMap("Empty", onlyClosing, otherMethods).properties.empty());
}

}  // namespace
