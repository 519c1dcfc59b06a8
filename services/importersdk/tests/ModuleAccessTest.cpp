// Module access: modules by exact name and compatible version, one list
// per access object, the same module objects for every access object, and
// the UTF-8 text of plug-ins.
#include <gtest/gtest.h>

#include "services/importersdk/tests/SdkFixture.h"

namespace {

using sdktest::Stranger;

// The rows cover a later minor version, an earlier and a later major one, a name in the wrong case
// and an empty name; these are refused with status 1.
TEST(ModuleAccess, AModuleIsFoundByItsExactNameAndACompatibleVersion)
{
    importersdk::InstallModules();
    struct Case {
        const char* name;
        long version;
        int status;
    };
    const Case cases[] = {
        {"ZNXShapeModule", 0x60000, 0},  {"ZNXShapeModule", 0x60001, 1}, {"ZNXShapeModule", 0x50000, 1},
        {"ZNXShapeModule", 0x70000, 1},  {"znxshapemodule", 0x60000, 1}, {"", 0x60000, 1},
        {"ZNXFrameModule", 0x60000, 0},  {"ZNXLayerModule", 0x60000, 0}, {"ZNXMovieModule", 0x60000, 0},
        {"ZNXMathModule", 0x60000, 0},   {"ZNXLibraryModule", 0x60000, 0}, {"ZNXSceneModule", 0x60000, 0},
        {"ZNXTextModule", 0x60000, 0},   {"ZNXBitmapModule", 0x60000, 0}, {"ZNXUtilsModule", 0x60000, 0},
        {"ZNXItemInstanceModule", 0x60000, 0}, {"ZNXDialogModule", 0x60000, 0},
        {"ZNXGraphicsModule", 0x60000, 0}, {"ZNXGraphicsModule", 0x60001, 1},
    };
    for (const Case& c : cases) {
        ZNXMAC access;
        // The pointer starts at a recognisable non-null value, so a refused call that wrote null
        // or a module into it would be noticed.
        void* module = Stranger();
        EXPECT_EQ(access.ZNXAcquireModule(c.name, c.version, &module), c.status) << c.name << " " << c.version;
        if (c.status == 0)
            EXPECT_NE(module, nullptr) << c.name;
        else
            EXPECT_EQ(module, Stranger()) << c.name << ": untouched";
    }
}

// Two requests through one access object and one through another must give the same pointer. The
// status of each is asserted first, since three nulls would also compare equal.
TEST(ModuleAccess, AccessObjectsShareTheModulesAndTheListHoldsThirteenNames)
{
    importersdk::InstallModules();
    ZNXMAC first, second;
    void* a = nullptr;
    void* b = nullptr;
    void* c = nullptr;
    ASSERT_EQ(first.ZNXAcquireModule("ZNXShapeModule", 0x60000, &a), 0);
    ASSERT_EQ(first.ZNXAcquireModule("ZNXShapeModule", 0x60000, &b), 0);
    ASSERT_EQ(second.ZNXAcquireModule("ZNXShapeModule", 0x60000, &c), 0);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
    std::vector<std::string> names;
    ZNXModuleList& list = ZNXModuleList_v6_0();
    // GetNext returns the entry at pos and moves pos on, so the loop ends when pos becomes null.
    // The comparison covers the order of the names as well as their presence.
    for (POSITION pos = list.GetHeadPosition(); pos;)
        names.push_back(static_cast<ZNXModuleInfoDescriptor*>(list.GetNext(pos))->name.ToUtf8());
    EXPECT_EQ(names, (std::vector<std::string>{"ZNXGraphicsModule", "ZNXSceneModule", "ZNXDialogModule",
                                               "ZNXLibraryModule", "ZNXTextModule", "ZNXMathModule",
                                               "ZNXItemInstanceModule", "ZNXUtilsModule", "ZNXMovieModule",
                                               "ZNXBitmapModule", "ZNXLayerModule", "ZNXFrameModule",
                                               "ZNXShapeModule"}));
    ZNXMAC unused; // destroying one that never acquired anything is fine
}

TEST(ModuleAccess, PlugInTextIsUtf8AndBytesThatAreNoneBecomeReplacementCharacters)
{
    struct Case {
        const char* utf8;
        std::u16string text;
    };
    // Malformed input can give several replacement characters: E2 82 cut short gives two and the
    // overlong C0 AF gives two, but the three bytes of the surrogate give one. In the fourth row
    // the literal is split because b is a hex digit and would otherwise be read as part of the
    // \xFF escape.
    const Case cases[] = {
        {"Box", u"Box"},
        {"\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"a\xFF" "b", u"a\uFFFDb"},
        {"\xC3", u"\uFFFD"},                 // cut short at the end
        {"\xE2\x82" "x", u"\uFFFD\uFFFDx"},  // cut short before a letter
        {"\xC0\xAF", u"\uFFFD\uFFFD"},       // overlong
        {"\xED\xA0\x80", u"\uFFFD"},        // a surrogate
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConvertImporterToCString(c.utf8).Str(), c.text) << c.utf8;
    // Null text is accepted and converts to an empty string, so a caller may pass an absent name
    // without testing it first.
    EXPECT_TRUE(ConvertImporterToCString(nullptr).IsEmpty());
}

} // namespace
