// Native libraries by path: only shared objects inside the script host's
// extension folders load.
#include "services/pluginhost/edge/SharedLibrary.h"

#include "services/pluginhost/tests/HostFixture.h"

#include "Utility/ConfigurationFolders.h"

namespace {

namespace fs = std::filesystem;

// Loads copies of a test extension from different places and checks which of them LoadLibrary
// accepts. SetUp finds the user's external library folder, which counts as an extension folder,
// and a scratch folder that does not. Each case runs the whole cycle of load, symbol lookup and
// free, with MSharedLibrary::LiveCount() compared before and after to catch objects left behind.
class SharedLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        libraries = SketchUtilities::GetConfigurationPath("$$$/private/IDS_EXTERNAL_LIBRARIES_DIR=External Libraries",
                                                          true, SketchUtilities::kUserConfig)
                        .ToUtf8();
        // With an empty path, libraries / "Link.so" would become a relative path, so the set-up
        // stops here.
        ASSERT_FALSE(libraries.empty());
        fs::create_directories(libraries);
        outside = hosttest::Scratch("outside");
    }
    static std::u16string Utf16(const fs::path& path) { return path.u16string(); }
    fs::path libraries;
    fs::path outside;
};

TEST_F(SharedLibraryTest, OnlyLibrariesInsideTheExtensionFoldersLoad)
{
    const fs::path inside = hosttest::CopyPlugin(KESTO_TEST_EXTENSION, libraries, "My-Ext.so");
    fs::create_directories(libraries / "Packaged");
    hosttest::CopyPlugin(KESTO_TEST_EXTENSION, libraries / "Packaged", "Packaged.so");
    const fs::path away = hosttest::CopyPlugin(KESTO_TEST_EXTENSION, outside, "My-Ext.so");
    // The link lies inside but its target does not, so the decision has to rest on the resolved
    // path. create_symlink throws if Link.so already exists.
    fs::create_symlink(away, libraries / "Link.so");
    std::ofstream(libraries / "Text.so") << "text";
    const fs::path writable = hosttest::CopyPlugin(KESTO_TEST_EXTENSION, libraries, "Writable.so");
    // Differs from the accepted My-Ext.so only in its name and this permission.
    fs::permissions(writable, fs::perms::others_write, fs::perm_options::add);
    struct Case {
        const char* what;
        std::u16string path;
        bool loads;
    };
    const Case cases[] = {
        {"a library inside", Utf16(inside), true},
        {"a folder X holding X.so", Utf16(libraries / "Packaged"), true},
        {"a library outside", Utf16(away), false},
        {"a link inside leading outside", Utf16(libraries / "Link.so"), false},
        {"a text file", Utf16(libraries / "Text.so"), false},
        {"a missing path", Utf16(libraries / "Missing.so"), false},
        {"a file others may change", Utf16(writable), false},
        {"a relative path", u"My-Ext.so", false},
        {"an empty path", u"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Compared as a difference, so libraries loaded elsewhere in the process do not matter.
        const int live = MSharedLibrary::LiveCount();
        MSharedLibrary* library = LoadLibrary(c.path.c_str());
        EXPECT_EQ(library != nullptr, c.loads);
        if (!library) {
            EXPECT_EQ(MSharedLibrary::LiveCount(), live);  // nothing left allocated
            continue;
        }
        EXPECT_NE(GetProcAddress(library, "HV_InitWrapper"), nullptr);
        // An unknown symbol gives null and leaves the library usable.
        EXPECT_EQ(GetProcAddress(library, "No_Such_Entry"), nullptr);
        EXPECT_EQ(FreeLibrary(library), 1);
        EXPECT_EQ(MSharedLibrary::LiveCount(), live);
    }
    // Null is accepted by both calls: freeing it counts as success, looking up in it finds
    // nothing.
    EXPECT_EQ(FreeLibrary(nullptr), 1);
    EXPECT_EQ(GetProcAddress(nullptr, "HV_InitWrapper"), nullptr);
}

} // namespace
