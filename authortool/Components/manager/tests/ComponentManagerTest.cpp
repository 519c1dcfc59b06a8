/*
 * Checks the component listing, the grouping into categories, lookup by name, version
 * requirements, collection definitions and icon ids, using real files in a temporary folder where
 * files are needed. A fixture test first writes packages and documents under an application root
 * and a user root and sets its hooks, then calls Make and queries the manager it returns. The
 * hooks are static and outlive a manager, so the fixture clears them in TearDown and the test
 * outside it that sets them clears them by hand. Tests outside the fixture that create documents
 * call ObjectStoreClassInit themselves.
 */
#include "Components/manager/ComponentManager.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "Components/manager/CollectionDefinition.h"
#include "Components/manager/ComponentVersionReq.h"
#include "Components/ValueInfo.h"
#include "Components/manager/ComponentsFolderInfo.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/SwfPage.h"
#include "XmlCodeView/UCFKestoClient.h"

namespace {

namespace fs = std::filesystem;

using Entries = std::vector<std::pair<std::string, std::string>>;

// Each entry is a name inside the package and its bytes, written by length so that zero bytes
// survive. Opening with trunc replaces an earlier package at the same path, and each entry's
// stream is closed before the update ends.
void WriteZip(const fs::path& path, const Entries& entries)
{
    fs::create_directories(path.parent_path());
    auto package = pkg::zip::ZipPackageFactory::getInstance()->openPackage(path.string(),
                                                                          std::ios_base::out | std::ios_base::trunc);
    package->beginUpdate();
    for (const auto& [entry, bytes] : entries) {
        auto out = package->getFile(entry, false)->open(std::ios_base::out | std::ios_base::trunc |
                                                        std::ios_base::binary);
        out->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out->close();
    }
    package->endUpdate();
    package->close();
}

// A package of ActionScript 3 components; each pair is a name and its
// attributes after className and name.
void WriteSwc(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& components)
{
    // The text is joined without escaping, so names and attributes must already be valid inside
    // XML. The pair Button and minimumPlayerVersion="10" gives an element with className
    // lib:Button, name Button and that attribute.
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><swc><versions><swc version=\"1.2\"/></versions>"
                      "<components>";
    for (const auto& [name, extra] : components)
        xml += "<component className=\"lib:" + name + "\" name=\"" + name + "\" " + extra + "/>";
    xml += "</components></swc>";
    // The library entry is only four bytes long; the component names that the tests expect are
    // written in the catalog alone.
    WriteZip(path, {{"catalog.xml", xml}, {"library.swf", "FWS\x0a"}});
}

// For tests where only the path counts. The folders come first because ofstream creates none.
void Touch(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

// A drawing document with a component symbol shown as one and a plain symbol.
void WriteComponentDocument(const fs::path& path)
{
    // A failed ASSERT in this helper returns from the helper only, and the calling test goes on.
    // The helper must return void for ASSERT to compile.
    fs::create_directories(path.parent_path());
    auto doc = std::make_unique<CSketchDoc>(0);
    ASSERT_TRUE(doc->OnNewDocument());
    struct Symbol {
        const char16_t* name;
        bool component;
    };
    for (const Symbol& s : {Symbol{u"Dial", true}, Symbol{u"Plain", false}}) {
        auto* symbol = new CDocumentPage(doc.get());
        symbol->Create(doc.get(), true);
        symbol->SetSymbolType(CDocumentPage::kMovieClip);
        symbol->SetLabel(s.name);
        // Only Dial gets a class and is shown as a component. Plain is there so that a listing
        // which took in every symbol would fail the check on the Widgets category.
        if (s.component) {
            symbol->GetPropertySymbol().SetActionScriptClass(CString(u"ui.Dial"));
            symbol->GetPropertySymbol().SetVisibleAsComponent(true);
        }
        doc->AddSymbol(symbol, nullptr, false);
    }
    // The binary form keeps the definition whole.
    ASSERT_EQ(doc->DoFileSaveAs(CString::FromUtf8(path.string()).GetString(), 10, false), doc.get());
    doc->SetModifiedFlag(false);
}

// A null list and an empty one both give an empty vector, so a check on the result cannot tell a
// missing category from one without items.
std::vector<std::string> Names(const TVectorOfLibraryItems* list)
{
    std::vector<std::string> names;
    if (!list)
        return names;
    for (CLibraryItem* item : *list) {
        CString name;
        item->GetNameForLibrary(name);
        names.push_back(name.ToUtf8());
    }
    return names;
}

// A null item becomes the text (none), which lets a table of cases state a failed lookup in the
// same column as the names found.
std::string NameOf(CLibraryItem* item)
{
    if (!item)
        return "(none)";
    CString name;
    item->GetNameForLibrary(name);
    return name.ToUtf8();
}

// Gives each test two empty roots and owns the manager, so the reference from Make stays valid
// until TearDown or the next Make.
class ComponentManagerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ObjectStoreClassInit(); }
    void SetUp() override
    {
        // The process id keeps test runs side by side apart. Tests within one process share the
        // path, so it is emptied before each of them.
        base = fs::temp_directory_path() / ("kesto-components-" + std::to_string(::getpid()));
        fs::remove_all(base);
        // The closing slash belongs to the root: the listing joins the root and the sub-folder as
        // plain text, so app/ and Components become app/Components/.
        appRoot = base / "app/";
        userRoot = base / "user/";
        fs::create_directories(appRoot / "Components");
        fs::create_directories(userRoot / "Components");
    }
    void TearDown() override
    {
        // The hooks may hold references to locals of the test body, which are gone by now. They
        // are cleared before the manager is destroyed, and the manager goes before its folders are
        // removed.
        CComponentManager::SetHooks({});
        manager.reset();
        fs::remove_all(base);
    }
    // Write the files and set the hooks before calling this, since tests read the categories and
    // the reported texts straight after it. A second call destroys the first manager and leaves
    // earlier references to it dangling.
    CComponentManager& Make()
    {
        manager = std::make_unique<CComponentManager>(
            std::vector<CString>{CString::FromUtf8(appRoot.string()), CString::FromUtf8(userRoot.string())},
            CString::FromUtf8((userRoot / "Components").string()));
        return *manager;
    }
    // A document publishing for the player version and script version.
    std::unique_ptr<CSketchDoc> Target(int player, int script)
    {
        // EXPECT is used because ASSERT cannot be used in a function that returns a value. A
        // failure is recorded and the document is still returned.
        auto doc = std::make_unique<CSketchDoc>(0);
        EXPECT_TRUE(doc->OnNewDocument());
        if (doc->GetTotalProfiles() == 0)
            doc->AddProfile(u"Default");
        doc->WritePublishProfileInt(u"Vector", u"Version", player);
        doc->WritePublishProfileInt(u"Vector", u"ActionScriptVersion", script);
        return doc;
    }

    fs::path base, appRoot, userRoot;
    std::unique_ptr<CComponentManager> manager;
};

TEST_F(ComponentManagerTest, TheListingMergesTheRootsOverFoldersOneLevelDeep)
{
    // The file Same/a.jsks lies under both roots and must come from the user's. The file
    // hidden.swc lies two levels down and must not appear, and the third root, missing/, does not
    // exist and must add nothing.
    Touch(appRoot / "Components/Same/a.jsks");
    Touch(userRoot / "Components/Same/a.jsks");
    Touch(appRoot / "Components/top.KSA");
    Touch(appRoot / "Components/low.ksa");
    Touch(appRoot / "Components/Sub/Deeper/hidden.swc");
    ComponentsFolderInfo info({CString::FromUtf8(appRoot.string()), CString::FromUtf8(userRoot.string()),
                               CString::FromUtf8((base / "missing/").string())});
    info.InitData(CString(u"Components"));
    std::vector<std::string> documents;
    for (const CString& path : info.GetDocuments())
        documents.push_back(path.ToUtf8());
    const std::string app = (appRoot / "Components/").string();
    const std::string user = (userRoot / "Components/").string();
    EXPECT_EQ(documents, (std::vector<std::string>{app + "low.ksa", app + "top.KSA", user + "Same/a.jsks"}));
    // Index 7 is past the three categories, yet it still gives the full count.
    EXPECT_EQ(info.GetNumDocuments(7), 3);
    std::vector<std::string> categories;
    for (int i = 0; i < info.GetNumCategories(); ++i) {
        CString path;
        EXPECT_TRUE(info.GetCategoryPath(path, i));
        categories.push_back(path.ToUtf8());
    }
    // Categories follow the path relative to the root, documents the full path. The user's a.jsks
    // is therefore last among the documents but first here, where the capital S of Same sorts
    // before the l of low. The name top.KSA keeps its extension because only lower-case ones are
    // cut.
    EXPECT_EQ(categories, (std::vector<std::string>{user + "Same/a", app + "low", app + "top.KSA"}));
}

TEST_F(ComponentManagerTest, NoLinkLeadsTheListingOutOfTheRoots)
{
    Touch(base / "outside/secret.jsks");
    Touch(base / "outside/folder/other.jsks");
    Touch(appRoot / "Components/kept.jsks");
    // With an error_code, a link that cannot be made does not throw. If the alias link fails, the
    // expected list at the end no longer matches.
    std::error_code error;
    // One link leads out as a file and the next one as a folder, since the listing checks both
    // kinds of entry.
    fs::create_symlink(base / "outside/secret.jsks", appRoot / "Components/link.jsks", error);
    fs::create_directory_symlink(base / "outside/folder", appRoot / "Components/Linked", error);
    // A link that stays inside the configuration folders is followed.
    fs::create_symlink(appRoot / "Components/kept.jsks", appRoot / "Components/alias.jsks", error);
    ComponentsFolderInfo info({CString::FromUtf8(appRoot.string()), CString::FromUtf8(userRoot.string())});
    info.InitData(CString(u"Components"));
    std::vector<std::string> names;
    for (const CString& path : info.GetDocuments())
        names.push_back(fs::path(path.ToUtf8()).filename().string());
    // The alias is listed under its own name and not its target's: links are resolved only to
    // judge where they lead, and the path stored is the one found in the folder. Both names
    // therefore appear.
    EXPECT_EQ(names, (std::vector<std::string>{"alias.jsks", "kept.jsks"}));
}

TEST_F(ComponentManagerTest, FilesAreGroupedByTheirFolderUnderTheRoots)
{
    // One.swc and Two.swc lie directly in Components under different roots, and their components
    // are expected together in one category.
    WriteSwc(appRoot / "Components/One.swc", {{"Alpha", ""}});
    WriteSwc(userRoot / "Components/Two.swc", {{"Beta", ""}});
    WriteSwc(appRoot / "Components/User Interface/Buttons.swc", {{"Button", ""}, {"CheckBox", ""}});
    WriteSwc(userRoot / "Components/Video/Player.swc", {{"Player", ""}});
    // The user's package replaces the application's of the same place.
    WriteSwc(appRoot / "Components/Video/Skins.swc", {{"OldSkin", ""}});
    WriteSwc(userRoot / "Components/Video/Skins.swc", {{"NewSkin", ""}});
    WriteComponentDocument(appRoot / "Components/Widgets.ksa");
    Touch(appRoot / "Components/readme.txt");

    CComponentManager& m = Make();
    std::vector<std::string> categories;
    for (const auto& [name, list] : m.GetCategories())
        categories.push_back(name.ToUtf8());
    // Packages directly in the folder go to Standard Components, those in a sub-folder to a
    // category of that folder's name, and the document to one named after its file. The text file
    // adds no category.
    EXPECT_EQ(categories, (std::vector<std::string>{"Standard Components", "User Interface", "Video", "Widgets"}));
    EXPECT_EQ(Names(m.GetCategory(CString(u"Standard Components"))), (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_EQ(Names(m.GetCategory(CString(u"User Interface"))), (std::vector<std::string>{"Button", "CheckBox"}));
    // OldSkin is gone because the user's Skins.swc has the same relative path and took the place
    // of the application's. Player comes before NewSkin, which follows the order of the package
    // files, not of the component names.
    EXPECT_EQ(Names(m.GetCategory(CString(u"Video"))), (std::vector<std::string>{"Player", "NewSkin"}));
    EXPECT_EQ(Names(m.GetCategory(CString(u"Widgets"))), (std::vector<std::string>{"Dial"}));
    for (CLibraryItem* item : *m.GetCategory(CString(u"User Interface"))) {
        auto* clip = dynamic_cast<CSwfPage*>(item);
        // ASSERT stops the test here, since the next line reads through the pointer.
        ASSERT_NE(clip, nullptr);
        EXPECT_TRUE(clip->IsVisibleAsComponent());
    }

    // A refresh lists the same again; a clear forgets everything.
    EXPECT_EQ(m.RefreshComponentList(), 1);
    EXPECT_EQ(m.GetCategories().size(), 4u);
    EXPECT_EQ(m.ClearComponentList(), 1);
    EXPECT_TRUE(m.GetCategories().empty());
}

TEST_F(ComponentManagerTest, ADocumentOpenInAWindowIsReportedAndLeftOut)
{
    WriteComponentDocument(appRoot / "Components/Widgets.ksa");
    std::vector<std::string> shown;
    // The first hook answers whether a path is open in a window, and the last one receives the
    // text to show. Find gives a position, so 0 or more means the name occurs in the path. The
    // hooks must be in place before Make, because the report is expected as soon as it returns.
    CComponentManager::SetHooks({[](const CString& path) { return path.Find(u"Widgets.ksa") >= 0; }, nullptr,
                                 [&](const CString& text) { shown.push_back(text.ToUtf8()); }});
    CComponentManager& m = Make();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find((appRoot / "Components/Widgets.ksa").string() + " is already open in another window."),
              std::string::npos);
    // This holds both for a category without items and for one that does not exist.
    EXPECT_TRUE(Names(m.GetCategory(CString(u"Widgets"))).empty());
}

TEST_F(ComponentManagerTest, FindingAComponentHonoursCategoryNamesAndVersions)
{
    // Button asks for player 10 and Label for none, so the cases below can fail on the player
    // version and on the script version separately.
    WriteSwc(appRoot / "Components/User Interface/Buttons.swc",
             {{"Button", "minimumPlayerVersion=\"10\""}, {"Label", ""}});
    WriteSwc(appRoot / "Components/Data/Data.swc", {{"DataSet", ""}});
    CComponentManager& m = Make();
    // The data set asks for a player by name that no document targets.
    auto* dataSet = dynamic_cast<CSwfPage*>(m.GetCategory(CString(u"Data"))->front());
    ASSERT_NE(dataSet, nullptr);
    // Changes the item held in the manager's own list, so the lookups below meet the new
    // requirement. The package on disk stays as it was.
    dataSet->SetMinPlayerVersionName(CString(u"Other Player"));

    const std::unique_ptr<CSketchDoc> player9 = Target(9, 3);
    const std::unique_ptr<CSketchDoc> player10 = Target(10, 3);
    const std::unique_ptr<CSketchDoc> script2 = Target(10, 2);
    struct Case {
        const char16_t* name;
        CSketchDoc* doc;
        const char* found;
    };
    // Button needs 10, so the document for player 10 finds it and the one for player 9 does not.
    // Label sets no minimum and is found for player 9, but script version 2 is not the package's
    // 3. UI Components leads to the same item as User Interface.
    const Case cases[] = {
        {u"User Interface/Button", player10.get(), "Button"},
        {u"UI Components/Button", player10.get(), "Button"},
        {u"User Interface/Button", player9.get(), "(none)"},
        {u"User Interface/Label", player9.get(), "Label"},
        {u"User Interface/Label", script2.get(), "(none)"},
        {u"User Interface/Missing", player10.get(), "(none)"},
        {u"Nowhere/Label", player10.get(), "(none)"},
        // Without a category the name is the category too.
        {u"Label", player10.get(), "(none)"},
        // A named player is only passed over by the old data category name.
        {u"Data/DataSet", player10.get(), "(none)"},
        {u"Data Components/DataSet", player10.get(), "DataSet"},
        // Without a document the player version is 0.
        {u"User Interface/Label", nullptr, "(none)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.name).ToUtf8() + (c.doc ? "" : " without a document"));
        EXPECT_EQ(NameOf(m.FindComponent(CString(c.name), c.doc)), c.found);
    }

    // Without a document the active one is asked.
    CComponentManager::SetHooks({nullptr, [&] { return player10.get(); }, nullptr});
    // The same call with a null document now succeeds, because the active document publishes for
    // player 10 and script version 3.
    EXPECT_EQ(NameOf(m.FindComponent(CString(u"User Interface/Button"), nullptr)), "Button");
}

TEST(ComponentVersionReq, CompiledClipsNeedTheirPlayerNameOrVersionAndTheirScriptVersion)
{
    // No fixture runs the class setup for this suite. Several tests make this call in one process,
    // so it has to bear being repeated.
    ObjectStoreClassInit();
    auto doc = std::make_unique<CSketchDoc>(0);
    ASSERT_TRUE(doc->OnNewDocument());
    struct Case {
        const char16_t* minName;
        int minPlayer;
        int clipPlayer;
        int clipScript;
        int docPlayer;
        const char16_t* docName;
        int docScript;
        bool accepted;
    };
    // In the third row the minimum is 8 and the clip's own version 9, so 9 is required and a
    // document for 8 is refused. In the fifth the higher value is 11, which the document just
    // reaches. The matching name Air lets player 1 pass against 20 and 30. The last row asks for
    // script version 0, so the clip's 2 does not matter.
    const Case cases[] = {
        {u"", 0, 10, 3, 9, u"P9", 3, false},   // the clip's own version counts without a minimum
        {u"", 0, 10, 3, 10, u"P10", 3, true},
        {u"", 8, 9, 3, 8, u"P8", 3, false},    // the higher of the two
        {u"", 11, 9, 3, 10, u"P10", 3, false},
        {u"", 11, 9, 3, 11, u"P11", 3, true},
        {u"", 0, 0, 3, 0, u"", 3, true},       // nothing required
        {u"Air", 0, 10, 3, 99, u"Other", 3, false},
        {u"Air", 20, 30, 3, 1, u"Air", 3, true}, // a name sets the versions aside
        {u"", 0, 9, 2, 9, u"P9", 3, false},
        {u"", 0, 9, 2, 9, u"P9", 0, true},     // any script version
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << CString(c.minName).ToUtf8() << " " << c.minPlayer << " " << c.clipPlayer
                                        << " " << c.docPlayer << " " << c.docScript);
        // Each row gets a new clip in the shared document, so no setting carries over from the row
        // before.
        auto* clip = new CSwfPage;
        clip->Create(doc.get(), true);
        clip->SetMinPlayerVersionName(CString(c.minName));
        clip->SetMinPlayerVersion(c.minPlayer);
        clip->SetMinimumPlayerVersion(c.clipPlayer);
        clip->SetActionScriptVersion(c.clipScript);
        EXPECT_EQ(DoesSwfPageMatchVersionReq(clip, c.docPlayer, CString(c.docName), c.docScript), c.accepted);
    }
    // A null clip is refused rather than read.
    EXPECT_FALSE(DoesSwfPageMatchVersionReq(nullptr, 10, CString(), 3));
    doc->SetModifiedFlag(false);
}

TEST(ComponentVersionReq, SymbolsNeedTheirPlayerNameOrVersionAndAScriptVersionRange)
{
    ObjectStoreClassInit();
    auto doc = std::make_unique<CSketchDoc>(0);
    ASSERT_TRUE(doc->OnNewDocument());
    auto* page = new CDocumentPage(doc.get());
    page->Create(doc.get(), true);
    doc->AddSymbol(page, nullptr, false);
    struct Case {
        const char16_t* minName;
        int minPlayer;
        int minScript;
        int docPlayer;
        const char16_t* docName;
        int docScript;
        bool accepted;
    };
    // A minimum script version of 1 takes documents with 1 or 2 but not 3, a minimum of 2 refuses
    // 1, and a minimum of 3 refuses 2. The value 7 falls under none of these rules, so script
    // version 1 passes. A player minimum of 9 refuses 8 and accepts exactly 9.
    const Case cases[] = {
        {u"", 0, 0, 0, u"", 0, true},
        {u"", 9, 0, 8, u"P8", 3, false},
        {u"", 9, 0, 9, u"P9", 3, true},
        {u"Air", 0, 0, 9, u"P9", 3, false},
        {u"Air", 30, 0, 1, u"Air", 3, true},
        {u"", 0, 3, 9, u"P9", 2, false},
        {u"", 0, 3, 9, u"P9", 3, true},
        {u"", 0, 1, 9, u"P9", 1, true},
        {u"", 0, 1, 9, u"P9", 2, true},
        {u"", 0, 1, 9, u"P9", 3, false},
        {u"", 0, 2, 9, u"P9", 1, false},
        {u"", 0, 7, 9, u"P9", 1, true}, // other values ask nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << CString(c.minName).ToUtf8() << " " << c.minPlayer << " " << c.minScript
                                        << " " << c.docPlayer << " " << c.docScript);
        // One page serves all the rows here, so each row must set all three values or one of them
        // would linger from the row before.
        CPropertySymbol& definition = page->GetPropertySymbol();
        definition.SetMinPlayerVersionName(CString(c.minName));
        definition.SetMinPlayerVersion(c.minPlayer);
        definition.SetMinActionScriptVersion(c.minScript);
        EXPECT_EQ(DoesDocPageMatchVersionReq(page, c.docPlayer, CString(c.docName), c.docScript), c.accepted);
    }
    EXPECT_FALSE(DoesDocPageMatchVersionReq(nullptr, 10, CString(), 3));
    doc->SetModifiedFlag(false);
}

TEST(CollectionDefinition, NothingIsFetchedWithoutADocumentOrForOlderScripts)
{
    ObjectStoreClassInit();
    // Removes hooks that an earlier test may have left, so that no active document is supplied in
    // the first part.
    CComponentManager::SetHooks({});
    ValueInfo value;
    value.SetType(ValueInfo::kValueTypeCollection);
    value.m_collectionItem = CString(u"ui.Mark");
    // The result is true although nothing was fetched, so true does not tell a caller that
    // attributes were added.
    EXPECT_TRUE(FetchCollectionDefinition(value));
    EXPECT_EQ(value.GetCollectionItemAttributeCount(), 0);
    EXPECT_TRUE(GetXMLFromClassPath(CString(u"ui.Mark"), 3).empty());

    auto doc = std::make_unique<CSketchDoc>(0);
    ASSERT_TRUE(doc->OnNewDocument());
    CComponentManager::SetHooks({nullptr, [&] { return doc.get(); }, nullptr});
    // A document is active from here on, so the empty results now come from script version 2 and
    // from the empty class name.
    EXPECT_TRUE(GetXMLFromClassPath(CString(u"ui.Mark"), 2).empty());
    EXPECT_TRUE(GetXMLFromClassPath(CString(), 3).empty());

    // Attributes already there are kept, whatever the class says.
    value.AddCollectionItemAttribute(CString(u"kept"), CString(), ValueInfo::kValueTypeString, CString(), false);
    // The value already holds one attribute, so its count stays 1 and the name is unchanged.
    EXPECT_TRUE(FetchCollectionDefinition(value));
    ASSERT_EQ(value.GetCollectionItemAttributeCount(), 1);
    EXPECT_EQ(value.GetCollectionItemAttributeName(0), CString(u"kept"));
    // The hook refers to the local doc and no fixture clears it, so it must go before doc is
    // destroyed.
    CComponentManager::SetHooks({});
    doc->SetModifiedFlag(false);
}

TEST(ComponentDefinitionIcons, IconIdsOutOfRangeReadAsNone)
{
    CPropertySymbol definition;
    const std::pair<int, int> set[] = {{0, 0}, {35, 35}, {36, 0}, {-1, 0}, {7, 7}};
    // Each pair is the id set and the id read back. 35 is the highest one kept, while 36 and -1
    // both turn into 0.
    for (const auto& [id, kept] : set) {
        definition.SetCustomIconID(id);
        EXPECT_EQ(definition.GetCustomIconID(), kept) << id;
    }
    // A stored id beyond the icons reads as 0 and stays so.
    definition.m_customIconID = 40;
    // The first read goes through a const reference while the field still holds 40. The second
    // goes through the plain object, and after it the field itself must be 0.
    EXPECT_EQ(static_cast<const CPropertySymbol&>(definition).GetCustomIconID(), 0);
    EXPECT_EQ(definition.GetCustomIconID(), 0);
    EXPECT_EQ(definition.m_customIconID, 0);
    definition.SetCustomIconID(3);
    // Id 3 is within the range, yet setting an id alone does not count as having a custom icon.
    EXPECT_FALSE(definition.HasCustomIcon());
}

} // namespace
