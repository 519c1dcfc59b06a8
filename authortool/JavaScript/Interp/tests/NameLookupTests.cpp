// Name and id look-ups in the script classes' tables.
#include <gtest/gtest.h>

#include "JavaScript/Interp/JSNameLookups.h"

namespace {

// The three natives are only keys for the look-up by function pointer and are not called here, so
// they need distinct addresses, not distinct bodies.
bool NativeA(JSContext*, unsigned, JS::Value*) { return true; }
bool NativeB(JSContext*, unsigned, JS::Value*) { return true; }
bool NativeC(JSContext*, unsigned, JS::Value*) { return true; }

TEST(NameLookups, PropertiesAndMethodsByNameIdAndNative)
{
    // Two rows share the id -3, so a look-up by id has to choose between them. The escaped bytes
    // are UTF-8 for the name that the cases below spell in UTF-16.
    static const JSPropertyExtraSpec properties[] = {
        {"name", 0}, {"width", -3}, {"\xC3\xA9t\xC3\xA9", 5}, {"height", -3}, {nullptr, 0},
    };
    // An unknown name gives -1, so no row may use that id, though other negatives such as -3 are
    // valid. "Width" misses because case counts.
    const struct {
        const char16_t* name;
        int id;
    } byName[] = {{u"name", 0}, {u"width", -3}, {u"\u00E9t\u00E9", 5}, {u"Width", -1}, {u"", -1}};
    for (const auto& c : byName)
        EXPECT_EQ(getJSPropertyID(properties, CString(c.name)), c.id) << CString(c.name).ToUtf8();
    EXPECT_EQ(getJSPropertyName(properties, -3), CString(u"width")) << "the earlier of two";
    EXPECT_EQ(getJSPropertyName(properties, 5), CString(u"\u00E9t\u00E9"));
    EXPECT_TRUE(getJSPropertyName(properties, 7).IsEmpty());

    static const JSFunctionSpec methods[] = {
        JS_FN("first", NativeA, 0, 0),
        JS_FN("second", NativeB, 1, 0),
        JS_FS_END,
    };
    EXPECT_EQ(getJSFunctionName(methods, NativeB), CString(u"second"));
    EXPECT_TRUE(getJSFunctionName(methods, NativeC).IsEmpty());

    static const JSPropertyExtraSpec noProperties[] = {{nullptr, 0}};
    static const JSFunctionSpec noMethods[] = {JS_FS_END};
    EXPECT_EQ(getJSPropertyID(noProperties, CString(u"name")), -1);
    // The end row itself holds id 0, so asking for 0 shows that it is not taken as a match.
    EXPECT_TRUE(getJSPropertyName(noProperties, 0).IsEmpty());
    EXPECT_TRUE(getJSFunctionName(noMethods, NativeA).IsEmpty());
}

}  // namespace
