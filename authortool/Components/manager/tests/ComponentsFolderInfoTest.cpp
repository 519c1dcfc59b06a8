// The listing of a configuration sub-folder over two roots, read only
// through the categorised folder list it derives from: which files are
// listed, which root wins, the category entry of each file, and that every
// category index gives the whole list.
#include "Components/manager/ComponentsFolderInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Utility/ConfigurationFolders.h"
#include "Utility/Localizer.h"

namespace {

namespace fs = std::filesystem;

// The listing looks at paths only, so one byte of content is enough. The folders are made first
// because ofstream creates none.
void MakeFile(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

// The two vectors keep the order in which the list gives them, and entries at the same index need
// not belong to the same file.
struct Listing {
    std::vector<std::string> documents;
    std::vector<std::string> categories;
};

class ComponentsFolderListing : public ::testing::Test {
protected:
    // KESTO_TEST_ROOT must be set in the environment before these tests run.
    fs::path base = fs::path(std::getenv("KESTO_TEST_ROOT")) / "listing";
    // The closing slash serves both the listing, which appends the sub-folder as plain text, and
    // Short, which then matches this whole folder and not another whose name merely begins with
    // app.
    std::string app = (base / "app").string() + "/";
    std::string user = (base / "user").string() + "/";

    // "app:" or "user:" in place of the root a path lies under.
    std::string Short(const CString& path) const
    {
        const std::string text = path.ToUtf8();
        // Searching backwards from position 0 can match only at the very start of the text.
        if (text.rfind(app, 0) == 0)
            return "app:" + text.substr(app.size());
        if (text.rfind(user, 0) == 0)
            return "user:" + text.substr(user.size());
        return text;
    }
    // The reverse of Short: app:Commands/x.jsks becomes the path Commands/x.jsks under the
    // application root. The colon must be present, and a prefix other than app means the user's
    // root.
    fs::path Full(const std::string& shortPath) const
    {
        const size_t colon = shortPath.find(':');
        return fs::path(shortPath.substr(0, colon) == "app" ? app : user) / shortPath.substr(colon + 1);
    }
    // The documents as the category's list gives them, and the categories.
    Listing Read(CategorizedFolderInfo& info, int category) const
    {
        Listing listing;
        const int count = info.GetNumDocuments(category);
        for (int i = 0; i < count; ++i) {
            CString path;
            EXPECT_TRUE(info.GetDocumentPath(path, i, category));
            listing.documents.push_back(Short(path));
        }
        CString past;
        // Valid indexes run from 0 to count - 1, so the index equal to count must be refused, also
        // when the list is empty and count is 0.
        EXPECT_FALSE(info.GetDocumentPath(past, count, category));
        for (int i = 0; i < info.GetNumCategories(); ++i) {
            CString path;
            EXPECT_TRUE(info.GetCategoryPath(path, i));
            listing.categories.push_back(Short(path));
        }
        return listing;
    }
};

TEST_F(ComponentsFolderListing, FilesOfTheFolderAndItsDirectSubFoldersMergedOverTheRoots)
{
    struct Case {
        const char* what;
        std::vector<std::string> files;
        std::vector<std::string> documents;
        std::vector<std::string> categories;
    };
    // Expected documents are in order of their full path, so those under app come before those
    // under user. The second case keeps Dial.KSA and Dial.ksa side by side, which needs a file
    // system that tells case apart; their keys differ, so neither replaces the other.
    const std::vector<Case> cases = {
        {"a script under both roots is listed once, from the second root",
         {"app:Commands/Tools/run.jsks", "user:Commands/Tools/run.jsks"},
         {"user:Commands/Tools/run.jsks"},
         {"user:Commands/Tools/run"}},
        {"an extension in capitals keeps the whole path as category",
         {"app:Commands/Dial.KSA", "app:Commands/Dial.ksa", "app:Commands/Tool.JSKS"},
         {"app:Commands/Dial.KSA", "app:Commands/Dial.ksa", "app:Commands/Tool.JSKS"},
         {"app:Commands/Dial.KSA", "app:Commands/Dial", "app:Commands/Tool.JSKS"}},
        {"two levels down is not listed",
         {"app:Commands/top.swc", "app:Commands/Sub/mid.swc", "app:Commands/Sub/Deeper/deep.jsks"},
         {"app:Commands/Sub/mid.swc", "app:Commands/top.swc"},
         {"app:Commands/Sub/mid.swc", "app:Commands/top.swc"}},
        {"a sub-folder missing under the first root contributes nothing",
         {"user:Commands/own.jsks", "app:Other/elsewhere.jsks"},
         {"user:Commands/own.jsks"},
         {"user:Commands/own"}},
        {"the same name in two sub-folders gives two files",
         {"app:Commands/A/x.jsks", "user:Commands/B/x.jsks", "user:Commands/x.jsks"},
         {"app:Commands/A/x.jsks", "user:Commands/B/x.jsks", "user:Commands/x.jsks"},
         {"app:Commands/A/x", "user:Commands/B/x", "user:Commands/x"}},
        {"neither root holds the sub-folder", {"app:Other/a.jsks", "user:Other/b.jsks"}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Files left by the case before would be listed again, so the roots start empty each time.
        fs::remove_all(base);
        for (const std::string& file : c.files)
            MakeFile(Full(file));
        ComponentsFolderInfo info({CString::FromUtf8(app), CString::FromUtf8(user)});
        info.InitData(CString(u"Commands"));
        CategorizedFolderInfo& list = info;
        const Listing listing = Read(list, 0);
        EXPECT_EQ(listing.documents, c.documents);
        EXPECT_EQ(listing.categories, c.categories);
        // Whatever category is asked for, its documents are all of them.
        for (int category : {1, list.GetNumCategories(), 50}) {
            // The number of categories is itself one past the last valid index, and 50 lies far
            // beyond it; both must still give the whole list.
            EXPECT_EQ(Read(list, category).documents, c.documents) << "category " << category;
        }
    }
}

TEST_F(ComponentsFolderListing, EntriesAreNamedByTheirLastPartAndAnotherFolderReplacesTheLists)
{
    MakeFile(Full("app:Components/Video/Player.swc"));
    MakeFile(Full("user:Components/Widgets.ksa"));
    MakeFile(Full("user:Commands/run.jsks"));
    ComponentsFolderInfo info({CString::FromUtf8(app), CString::FromUtf8(user)});
    info.InitData(CString(u"Components"));
    CategorizedFolderInfo& list = info;

    // Two files under Components give two categories. The script lies under Commands and must not
    // be counted until the second InitData.
    ASSERT_EQ(list.GetNumCategories(), 2);
    CString name;
    EXPECT_TRUE(list.GetCategory(name, 0));
    // Only .ksa and .jsks are cut from a category entry, so the package keeps .swc while the
    // document below is named Widgets.
    EXPECT_EQ(name.ToUtf8(), "Player.swc");
    EXPECT_TRUE(list.GetCategory(name, 1));
    EXPECT_EQ(name.ToUtf8(), "Widgets");
    // Asks for document 1 of category 0. The name comes without .ksa although the listed path
    // keeps it.
    EXPECT_TRUE(list.GetDocument(name, 1, 0));
    EXPECT_EQ(name.ToUtf8(), "Widgets");
    // The default entry's text is the localised one of its key.
    struct Translated : Localizer {
        std::optional<std::u16string> Lookup(std::string_view key) const override
        {
            // Answers this one key only, so another key would read as not translated.
            if (key == "$$$/IDS_DEFAULT_COMPONENT_CATEGORY")
                return u"\u2039Standard\u203A";
            return std::nullopt;
        }
    } translated;
    const Localizer* previous = SetLocalizer(&translated);
    const CString defaultText = list.GetDefaultDocString();
    SetLocalizer(previous);
    EXPECT_EQ(defaultText, CString(u"\u2039Standard\u203A"));

    // Filling the same object again must drop the Components entries, leaving the single script.
    info.InitData(CString(u"Commands"));
    EXPECT_EQ(Read(list, 0).documents, (std::vector<std::string>{"user:Commands/run.jsks"}));
    EXPECT_EQ(Read(list, 0).categories, (std::vector<std::string>{"user:Commands/run"}));
}

TEST_F(ComponentsFolderListing, ByDefaultTheApplicationFolderThenTheLocalDataOneAreListedWithoutBeingMade)
{
    const CString appConfig = SketchUtilities::GetConfigurationPath(false, SketchUtilities::kAppConfig);
    const CString localData = SketchUtilities::GetConfigurationPath(false, SketchUtilities::kLocalData);
    ASSERT_FALSE(localData.IsEmpty());
    // Noted before the object exists, so the last check works on a machine that has the folder and
    // on one that has not: listing must not change the answer.
    const bool localDataWasThere = fs::exists(fs::path(localData.ToUtf8()));
    std::vector<CString> roots;
    // An empty application folder is expected to be left out of the roots, not kept as an empty
    // entry. The comparison below also fixes the order, with local data last.
    if (!appConfig.IsEmpty())
        roots.push_back(appConfig);
    roots.push_back(localData);
    ComponentsFolderInfo info;
    EXPECT_EQ(info.GetRoots(), roots);
    info.InitData(CString(u"Components"));
    EXPECT_EQ(fs::exists(fs::path(localData.ToUtf8())), localDataWasThere);
}

} // namespace
