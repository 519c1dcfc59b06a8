// The template list: categories of the application's and the user's
// "Templates" folders merged by name, display names from "names.xml",
// natural order, one document per name, and the save file name.
#include "TemplateFolders/TemplateFolderInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Utility/ConfigurationFolders.h"

namespace {

namespace fs = std::filesystem;

fs::path Folder(SketchUtilities::ConfigPathType kind)
{
    return fs::u8path(SketchUtilities::GetConfigurationPath(true, kind, true).ToUtf8());
}

void Touch(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

std::vector<std::string> Categories(TemplateFolderInfo& info)
{
    std::vector<std::string> names;
    for (int i = 0; i < info.GetNumCategories(); ++i) {
        CString name;
        info.GetCategory(name, i);
        names.push_back(name.ToUtf8());
    }
    return names;
}

// Gives each document as "name|folder", so that a test can see which folder the document came from
// as well as its name.
std::vector<std::string> Documents(TemplateFolderInfo& info, int category)
{
    std::vector<std::string> names;
    // Counting comes first because it makes the category current; GetDocumentPath below reads
    // whatever list is current.
    const int count = info.GetNumDocuments(category);
    for (int i = 0; i < count; ++i) {
        CString name, path;
        EXPECT_TRUE(info.GetDocument(name, i, category));
        EXPECT_TRUE(info.GetDocumentPath(path, i, category));
        names.push_back(name.ToUtf8() + "|" + fs::u8path(path.ToUtf8()).parent_path().filename().string());
    }
    return names;
}

// Points the application folder at a test directory and works out both templates folders from it.
// KESTO_TEST_ROOT must be set before a fixture is built, because a path cannot be made from a null
// pointer. The folders are only named here; each test creates those it needs.
struct TemplateFolders : ::testing::Test {
    fs::path app = fs::path(std::getenv("KESTO_TEST_ROOT")) / "app";
    fs::path shipped, user;
    TemplateFolders()
    {
        // Must come before the Folder calls, so that the configuration paths are asked for with
        // the test's application folder in place.
        setenv("KESTO_APP_DIR", app.c_str(), 1);
        shipped = Folder(SketchUtilities::kAppConfig) / "Templates";
        user = Folder(SketchUtilities::kUserConfig) / "Templates";
    }
    ~TemplateFolders() override { unsetenv("KESTO_APP_DIR"); }
};

TEST_F(TemplateFolders, CategoriesOfBothFoldersMergeByNameAndSortNaturallyByDisplayName)
{
    Touch(shipped / "Banner 10" / "Wide.ksa");
    Touch(shipped / "Banner 2" / "Tall.ksa");
    Touch(shipped / "Ads" / "Leaderboard.ksa");
    Touch(shipped / "Ads" / "Skyscraper.ksa");
    Touch(user / "Ads" / "Mine.ksa");
    Touch(user / "Ads" / "Leaderboard.ksa");
    Touch(user / "Mobile" / "Phone.ksa");
    // A display name for the folder "Ads" and for one document.
    std::ofstream(shipped / "names.xml")
        << "<names><name source=\"Ads\" target=\"Advertising\"/><name source=\"Skyscraper\" target=\"A Tower\"/></names>";

    TemplateFolderInfo info;
    info.InitData(CString(u"Templates"));
    // Natural order puts 2 before 10, where plain text order would put "Banner 10" first. "Ads" is
    // sorted and shown as "Advertising".
    EXPECT_EQ(Categories(info), (std::vector<std::string>{"Advertising", "Banner 2", "Banner 10", "Mobile"}));
    // The shipped and the user's "Ads" are one category; the document of
    // both folders comes from the one searched first, the shipped one.
    EXPECT_EQ(Documents(info, 0), (std::vector<std::string>{"Skyscraper|Ads", "Leaderboard|Ads", "Mine|Ads"}));
    // Position 1 is "Leaderboard", which exists in both roots. Going up twice, from the file to
    // "Ads" and on to its root, shows which copy was kept.
    EXPECT_EQ(fs::u8path([&] {
                  CString p;
                  info.GetDocumentPath(p, 1, 0);
                  return p.ToUtf8();
              }()).parent_path().parent_path(),
              shipped);
    CString display;
    EXPECT_TRUE(info.GetLocalizedNameValue(CString(u"Skyscraper"), display));
    EXPECT_EQ(display.ToUtf8(), "A Tower");
    // "Mine" has no entry in the table, so its display name equals the name and the answer is
    // false.
    EXPECT_FALSE(info.GetLocalizedNameValue(CString(u"Mine"), display));

    EXPECT_EQ(info.GetNumDocuments(-1), 0) << "no category";
    CString path;
    // The category has three documents, so position 7 is outside the list.
    EXPECT_FALSE(info.GetDocumentPath(path, 7, 0));
    EXPECT_TRUE(path.IsEmpty());
}

TEST_F(TemplateFolders, ABinaryAndAFolderDocumentOfOneNameGiveTheBinaryAndTheSaveNameIsBuiltFromTheParts)
{
    Touch(shipped / "Ads" / "Banner.ksa");
    Touch(shipped / "Ads" / "Banner" / "DOMDocument.xml");
    Touch(shipped / "Ads" / "Banner" / "Banner.xks");
    Touch(shipped / "Ads" / "Promo" / "DOMDocument.xml");
    Touch(shipped / "Ads" / "Promo" / "Promo.xks");
    Touch(shipped / "Ads" / "notes.txt");
    // The user's folder has to exist before InitData, or the save folder would fall back to the
    // application's and the last check would fail.
    fs::create_directories(user);

    TemplateFolderInfo info;
    info.InitData(CString(u"Templates"));
    ASSERT_EQ(Categories(info), std::vector<std::string>{"Ads"});
    // "Promo" is its own parent because the path of a folder document names the "Promo.xks" inside
    // the folder. The text file is not listed.
    EXPECT_EQ(Documents(info, 0), (std::vector<std::string>{"Banner|Ads", "Promo|Promo"}));

    info.SetCategoryName(CString(u"Mobile"));
    info.SetDocumentName(CString(u"My Ad"));
    EXPECT_EQ(fs::u8path(info.GetTemplateFilename().ToUtf8()), user / "Mobile" / "My Ad.ksa");
}

TEST_F(TemplateFolders, NoTemplatesFolderListsNothing)
{
    TemplateFolderInfo info;
    info.InitData(CString(u"Templates"));
    EXPECT_EQ(info.GetNumCategories(), 0);
    // Index 0 is not negative, so it does become current; ReadDocList then stops at the empty
    // category list and no documents are left to count.
    EXPECT_EQ(info.GetNumDocuments(0), 0);
    CString name;
    EXPECT_FALSE(info.GetDocument(name, 0, 0));
}

TEST_F(TemplateFolders, ACategoryLinkedOutsideTheTemplatesFoldersIsNotListed)
{
    const fs::path outside = fs::path(std::getenv("KESTO_TEST_ROOT")) / "elsewhere";
    // This folder lies beside "app" and so outside both templates folders; once the link to it is
    // resolved, no root matches the start of its path.
    Touch(outside / "Secret.ksa");
    Touch(shipped / "Ads" / "Banner.ksa");
    fs::create_directories(user);
    fs::create_directory_symlink(outside, user / "Leak");
    // A link that stays inside the folders is followed.
    fs::create_directory_symlink(shipped / "Ads", user / "More Ads");

    TemplateFolderInfo info;
    info.InitData(CString(u"Templates"));
    EXPECT_EQ(Categories(info), std::vector<std::string>{"Ads"});
    // Checking the category names alone would miss documents of the linked folder that are joined
    // into another category.
    for (int category = 0; category < info.GetNumCategories(); ++category)
        for (const std::string& document : Documents(info, category))
            EXPECT_EQ(document.find("Secret"), std::string::npos) << document;
}

} // namespace
