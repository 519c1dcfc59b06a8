// Plug-in records, property lists (in memory and read from plug-in files)
// and the plug-in files of a folder tree.
#include "services/pluginhost/tests/HostFixture.h"

#include <unistd.h>

namespace {

using hosttest::HostTest;
using hosttest::Properties;
namespace fs = std::filesystem;

// Checks the plug-in half of the host in three layers: property lists in memory, the plug-in
// records built from them, and the file list a folder walk produces. Properties assembles raw
// resource bytes, which are either checked as they stand or added to a list and looked up again.
// Tests that call Start() work on the host's global lists, so plug-ins and files added in one step
// are still there for the next. Failure cases mostly preset the out parameter to a non-null value,
// so that a null afterwards proves the call wrote it.
class PluginsTest : public HostTest {};

TEST_F(PluginsTest, PropertiesAreCopiedWithTheirPaddingAndTheLaterOfTwoWins)
{
    Start();
    BRPropertyList* list = nullptr;
    ASSERT_EQ(BRAllocatePropertyList(&list), 0);
    // A resource with a count of zero is valid input: the add succeeds and the list stays as it
    // was.
    Properties empty;
    ASSERT_EQ(BRAddProperties(list, empty.List(), 0, 1), 0);
    EXPECT_EQ(list->count, 0);
    Properties resource;
    resource.Add(BRCode("VEND"), BRCode("five"), 0, "12345").Add(BRCode("VEND"), BRCode("next"), 0, "ok").Add(BRCode("VEND"), BRCode("five"), 0, "later");
    // An 8-byte list header, then for each property 16 bytes of vendor, key, id and length, and
    // the data padded to a multiple of 4. "12345" and "later" take 16 + 8 = 24 bytes each, "ok"
    // takes 16 + 4 = 20.
    EXPECT_EQ(resource.Bytes().size(), 8u + 24u + 20u + 24u);
    ASSERT_EQ(BRAddProperties(list, resource.List(), 7, 1), 0);
    // Both "five" entries are kept although they share vendor, key and id. The later one hides the
    // earlier in a lookup but does not replace it.
    EXPECT_EQ(list->count, 3);
    BRProperty* five = nullptr;
    BRProperty* next = nullptr;
    ASSERT_EQ(BRFindProperty(list, BRCode("VEND"), BRCode("five"), 0, &five), 0);
    ASSERT_EQ(BRFindProperty(list, BRCode("VEND"), BRCode("next"), 0, &next), 0);
    ASSERT_NE(five, nullptr);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(PIPropertyData(five->data)), 5), "later");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(PIPropertyData(next->data)), 2), "ok");
    // The 7 handed to BRAddProperties comes back as the refCon of the property.
    EXPECT_EQ(five->refCon, 7);
    // Points at itself only to be non-null. A lookup that finds nothing returns 0, so the null
    // written to the out parameter is the one sign of a miss; here just the id differs, 1 instead
    // of 0.
    BRProperty* none = reinterpret_cast<BRProperty*>(&none);
    ASSERT_EQ(BRFindProperty(list, BRCode("VEND"), BRCode("five"), 1, &none), 0);
    EXPECT_EQ(none, nullptr);
    // The list order is the reverse of the resource's.
    BRPropertyListIterator* iterator = nullptr;
    const BRPropertiesSuite& suite = BRPropertiesSuiteProcs();
    ASSERT_EQ(suite.NewPropertyListIterator(list, &iterator), 0);
    std::string keys;
    BRProperty* p = nullptr;
    // The end of the list is a null property with a result of 0, so both the result and the
    // pointer have to be tested.
    while (suite.NextProperty(iterator, &p) == 0 && p)
        keys += std::string(reinterpret_cast<const char*>(PIPropertyData(p->data)), 2) + ",";
    // Two letters of each value are enough to tell them apart: "later", "ok", "12345". The hidden
    // first "five" shows up here, last.
    EXPECT_EQ(keys, "la,ok,12,");
    // Any iterator made before this add is now out of date and must report that instead of walking
    // on. The property itself has no data and length 0, which is allowed.
    ASSERT_EQ(BRAddProperty(list, BRCode("VEND"), BRCode("more"), 0, nullptr, 0, 0, nullptr), 0);
    EXPECT_EQ(suite.NextProperty(iterator, &p), brerr::kPropertyListChanged);
    suite.DeletePropertyListIterator(iterator);
    BRFreePropertyList(list);
}

TEST_F(PluginsTest, APluginIsNamedByItsNamePropertyAndNeedsAKnownAdapter)
{
    Start();
    const fs::path file = hosttest::CopyPlugin(KESTO_SAMPLE_PLUGIN, folder, "Sample-Plugin.so");
    // One file is registered twice with different property lists, which gives two separate
    // records. The name comes from the list alone, never from the file name.
    BRPlugin* named = AddFilePlugin(file, Properties().Name("Named One").Entry(""));
    BRPlugin* unnamed = AddFilePlugin(file, Properties().Entry(""));
    ASSERT_NE(named, nullptr);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_STREQ(named->name, "Named One");
    EXPECT_EQ(unnamed->name, nullptr);
    BRPlugin* found = nullptr;
    EXPECT_EQ(BRGetNamedPlugin("Named One", &found), 0);
    EXPECT_EQ(found, named);
    // found still holds the record of the lookup before, so the null check also shows that a miss
    // clears it. A plug-in without a name has a null name and cannot be reached this way.
    EXPECT_EQ(BRGetNamedPlugin("Unnamed", &found), brerr::kPluginNotFound);
    EXPECT_EQ(found, nullptr);
    BRPluginList* list = brGlobals().plugins;
    // Taken before the refused add, to show that a failure leaves no half-made record in the list.
    const std::int32_t count = list->count;
    BRPlatformFileSpecification item{};
    ASSERT_TRUE(BRMakeFileSpecification(file.c_str(), &item));
    BRPlugin* refused = reinterpret_cast<BRPlugin*>(&refused);
    EXPECT_EQ(BRPluginsSuiteProcs().AddPlugin(nullptr, &item, nullptr, "No Such Adapter", nullptr, &refused),
              brerr::kNoAdapter);
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(list->count, count);
    // A file whose item changed under its path is not found.
    BRPlatformFileSpecification stale = item;
    // Flipping one bit guarantees a reference that differs from the real one while the path stays
    // correct. The path alone is therefore not enough to identify a file.
    stale.reference.bytes[0] ^= 1;
    EXPECT_EQ(BRPluginsSuiteProcs().AddPlugin(nullptr, &stale, nullptr, "Brambel 2 Adapter", nullptr, &refused),
              brerr::kPluginNotFound);
}

// A property list resource read from outside is checked against its size
// before anything of it is used.
TEST_F(PluginsTest, BadPropertyListsAreRefused)
{
    // The list is 8 + 16 + 4 = 28 bytes with one real property. A count of 2 would put the next
    // property header at byte 28, just past the end.
    auto withCount = [](std::int32_t count) {
        Properties p;
        p.Add(BRCode("VEND"), BRCode("data"), 0, "abcd");
        std::memcpy(p.Bytes().data() + 4, &count, 4);
        return p.Bytes();
    };
    // The length field is the last of the four in the property header, at byte 8 + 12 = 20. Four
    // data bytes follow it, so 5 is already too long. 0x7FFFFFFC is a multiple of 4 that overflows
    // 32 bits once the 16-byte header is added, so the check must not compute that sum in a signed
    // 32-bit value.
    auto withLength = [](std::int32_t length) {
        Properties p;
        p.Add(BRCode("VEND"), BRCode("data"), 0, "abcd");
        std::memcpy(p.Bytes().data() + 8 + 12, &length, 4);
        return p.Bytes();
    };
    // These cases have a correct outer length and fail on what is inside. "abcd" carries no
    // terminating zero, and the code entry begins with a length byte of 9 although only the 4
    // characters of "Main" follow.
    auto host = [](std::int32_t key, const std::string& data) {
        Properties p;
        p.Host(key, data);
        return p.Bytes();
    };
    std::string badEntry = hosttest::Exports({{"Sample Suite", 1}});
    std::int32_t tooLong = 400;
    // Export data starts with the number of entries, and the first entry's own length comes right
    // after it, at byte 4. 400 reaches far beyond the few bytes present.
    std::memcpy(badEntry.data() + 4, &tooLong, 4);
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        BRErr error;
    };
    const Case cases[] = {
        {"a good list", withCount(1), 0},
        {"no properties", Properties().Bytes(), 0},
        {"shorter than its header", {0, 0, 0}, brerr::kBadPropertyList},
        {"more properties than bytes", withCount(2), brerr::kBadPropertyList},
        {"a negative count", withCount(-1), brerr::kBadPropertyList},
        {"a negative length", withLength(-4), brerr::kBadPropertyList},
        {"a length past the end", withLength(5), brerr::kBadPropertyList},
        {"a huge length", withLength(0x7FFFFFFC), brerr::kBadPropertyList},
        {"a name without its end", host(brprop::kName, "abcd"), brerr::kBadPropertyList},
        {"a code entry longer than its data", host(brprop::kCodeEntry, std::string(1, '\x09') + "Main"),
         brerr::kBadPropertyList},
        {"good exports", host(brprop::kExports, hosttest::Exports({{"A", 1}, {"Sample Suite", 2}})), 0},
        {"an export entry past the end", host(brprop::kExports, badEntry), brerr::kBadPropertyList},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(BRCheckPropertyList(c.bytes.data(), c.bytes.size()), c.error);
    }
}

TEST_F(PluginsTest, APluginFilesPropertiesAreReadFromItsExportedList)
{
    Start();
    const fs::path file = hosttest::CopyPlugin(KESTO_SAMPLE_PLUGIN, folder, "Sample-Plugin.so");
    PIPropertyList* list = nullptr;
    ASSERT_EQ(BRReadPluginFileProperties(file.c_str(), &list), 0);
    ASSERT_NE(list, nullptr);
    // The sample's exported list holds a name, a code entry and its exports.
    EXPECT_EQ(list->count, 3);
    BRPlugin* plugin = nullptr;
    BRURL* url = brMakeURL(file.string());
    ASSERT_EQ(BRAddPluginSpecification(nullptr, url, list, "Brambel 2 Adapter", nullptr, &plugin), 0);
    brReleaseURL(url);
    // The caller owns the list that was read and frees it through the Blocks suite. Everything
    // below reads the plug-in after that, so it must not depend on this block.
    BRBlocksSuiteProcs().FreeBlock(list);
    EXPECT_STREQ(plugin->name, "Sample Plugin");
    PIProperty* exports = nullptr;
    ASSERT_EQ(BRFindPluginProperty(plugin, brprop::kVendor, brprop::kExports, 0, &exports), 0);
    EXPECT_TRUE(brExportsContain(exports, "Sample Suite", 1));
    // Exporting version 1 does not satisfy a request for version 2.
    EXPECT_FALSE(brExportsContain(exports, "Sample Suite", 2));

    // Where code may come from: not a file others may change, nor one in a
    // folder others may change, nor a relative path, nor a text file.
    const fs::path open = hosttest::Scratch("open");
    const fs::path writable = hosttest::CopyPlugin(KESTO_SAMPLE_PLUGIN, open, "Writable.so");
    fs::permissions(writable, fs::perms::others_write, fs::perm_options::add);
    const fs::path shared = hosttest::Scratch("shared");
    const fs::path inShared = hosttest::CopyPlugin(KESTO_SAMPLE_PLUGIN, shared, "Sample-Plugin.so");
    fs::permissions(shared, fs::perms::others_write, fs::perm_options::add);
    std::ofstream(folder / "text.so") << "not a shared object";
    // Names the very file that was read successfully above, so the form of the path is the sole
    // reason for the refusal.
    const std::string relative = fs::relative(file, fs::current_path()).string();
    for (const std::string& path : {writable.string(), inShared.string(), (folder / "text.so").string(), relative,
                                    (folder / "missing.so").string()}) {
        SCOPED_TRACE(path);
        list = reinterpret_cast<PIPropertyList*>(&list);
        EXPECT_EQ(BRReadPluginFileProperties(path.c_str(), &list), brerr::kPluginNotFound);
        EXPECT_EQ(list, nullptr);
    }
    fs::permissions(shared, fs::perms::others_write, fs::perm_options::remove);
}

// A folder tree: a link back to an ancestor ends, the default filter skips
// "(x)" folders and ".xSYM" files, a folder with "Contents" is one bundle,
// and a folder added twice lists its files once.
TEST_F(PluginsTest, TheFilesOfAFolderTree)
{
    const fs::path tree = hosttest::Scratch("tree");
    fs::create_directories(tree / "inner" / "deeper");
    fs::create_directories(tree / "(Disabled)");
    fs::create_directories(tree / "Bundle.plugin" / "Contents");
    for (const fs::path& file : {tree / "one.so", tree / "inner" / "two.so", tree / "inner" / "deeper" / "three.so",
                                 tree / "(Disabled)" / "hidden.so", tree / "inner" / "two.xSYM",
                                 tree / "Bundle.plugin" / "Contents" / "Bundle.so"})
        std::ofstream(file) << "x";
    // Without a stop at folders already being walked, this link would lead the scan round
    // tree/inner/deeper without end.
    fs::create_directory_symlink(tree, tree / "inner" / "deeper" / "back");
    fs::create_symlink(tree / "one.so", tree / "inner" / "alias.so");
    BRPlatformFileSpecification item{};
    ASSERT_TRUE(BRMakeFileSpecification(tree.c_str(), &item));
    // Start-up itself scans the folder, so the list is already filled when names() first reads it.
    Start(nullptr, &item);
    BRFileList* files = brGlobals().files;
    // Paths are made relative to the tree and sorted, so the checks do not depend on the order of
    // the walk. An entry with a url is a bundle, listed as its folder and not by the files within.
    auto names = [&] {
        std::vector<std::string> listed;
        for (BRFile* file = files->head; file; file = file->next)
            listed.push_back(fs::path(file->item.path).lexically_relative(tree).string() + (file->url ? " (bundle)" : ""));
        std::sort(listed.begin(), listed.end());
        return listed;
    };
    // Six files and one file link were made. The "(Disabled)" file and the .xSYM file drop out,
    // and Bundle.so is stood for by its folder, which leaves five. The walk lists alias.so as well
    // as its target one.so.
    const std::vector<std::string> expected = {"Bundle.plugin (bundle)", "inner/alias.so", "inner/deeper/three.so",
                                               "inner/two.so", "one.so"};
    EXPECT_EQ(names(), expected);
    ASSERT_EQ(BRAddFiles(nullptr, &item), 0);
    EXPECT_EQ(files->count, 5);
    // A file the list holds already, given again by its own path or
    // through a link, is not listed twice.
    BRPlatformFileSpecification single{};
    ASSERT_TRUE(BRMakeFileSpecification((tree / "inner" / "two.so").c_str(), &single));
    ASSERT_EQ(BRAddFiles(nullptr, &single), 0);
    ASSERT_TRUE(BRMakeFileSpecification((tree / "inner" / "alias.so").c_str(), &single));
    ASSERT_EQ(BRAddFiles(nullptr, &single), 0);
    EXPECT_EQ(names(), expected);
    // The first folder given is the plug-ins folder.
    BRPlatformFileSpecification runtime{};
    BRRuntimeSuiteProcs().GetRuntimePluginsFolder(&runtime);
    // The adds since start-up have not changed this folder.
    EXPECT_STREQ(runtime.path, tree.c_str());
    // Only an absolute path names a folder to scan.
    BRPlatformFileSpecification relative{};
    std::strcpy(relative.path, "tree");
    EXPECT_EQ(BRAddFiles(nullptr, &relative), brerr::kCannotAdd);
}

} // namespace
