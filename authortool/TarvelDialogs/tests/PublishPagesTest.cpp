// The Publish Settings pages without a window: the page base's property
// handling, the output formats model (default names, what a typed or
// browsed name stores, which names OK refuses, the coupled check boxes) and
// the page registry's orders and look-ups.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "Alerts/tests/AlertTestSupport.h"
#include "Publish/PubFormatsProperties.h"
#include "Stage/tests/StageFixture.h"
#include "TarvelDialogs/PublishPageImages.h"
#include "TarvelDialogs/PublishPageView.h"
#include "TarvelDialogs/PublishSettingsManager.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "shell/App.h"
#include "AppResources/ResourceManager.h"

namespace {

using tarvel::PublishSettingsMgr;
using tarvel::model::PublishPageFormatsModel;
using tarvel::model::PublishPageModel;
using tarvel::model::PublishPageProfileModel;
using F = CPubFormatsProperties;

// A document titled Intro.ksa with one profile, and its formats model.
struct FormatsFixture {
    // Members are destroyed in reverse order, so the formats model goes before the document whose
    // address it was given, and the application outlives both.
    kestopro::App app;
    stagetest::StageDocument d;
    PublishPageFormatsModel formats;
    // The title alone suffices for default names. A path is passed by the tests that need the
    // document's folder: the complete path length and the browse destination.
    explicit FormatsFixture(const char16_t* title = u"Intro.ksa", const char16_t* path = u"")
    {
        app.SetResourceManager(std::make_unique<kestopro::ResourceManager>(KESTO_SOURCE_RESOURCES_DIR));
        d.doc.SetTitle(CString(title));
        // The first character is tested, so "no path" is the empty string. A null pointer must not
        // be passed here.
        if (*path)
            d.doc.SetPathName(path, false);
        d.doc.EnsurePublishProfile();
        // The model is first bound to the document and then reads the profile, so the profile has
        // to be ensured before these two calls.
        formats.InitProperties(&d.doc);
        formats.LoadProperties();
    }
    // Gives direct access to the edited properties. Writing through this reference bypasses
    // SetFileName and its name check, which lets a test prepare a state without raising a message.
    F& props() { return *formats.GetProperties(); }
};

// Counts the objects alive, to see who frees what.
struct CountedProperties : CBaseProperties {
    // Both counters are shared by every instance. This one returns to zero once all objects are
    // destroyed, while saves keeps growing and has to be reset by the test that reads it.
    static inline int alive = 0;
    static inline int saves = 0;
    CountedProperties() { ++alive; }
    ~CountedProperties() override { --alive; }
    void Init(CSketchDoc*) override {}
    void Load() override {}
    void Save() override { ++saves; }
    void SaveDefault() override {}
    int SetVariable(const CString&, const CString&, const char16_t*, int) override { return 0; }
    void GetVariablesList(std::list<CString>&) override {}
    int GetVariable(const CString&, CString&, signed char&) override { return 0; }
    CString GetSectionNameID() override { return CString(u"Counted"); }
};

TEST(PublishPageModel, PropertiesAreFreedWhenReplacedAndRevertWritesOnlyTheBackup)
{
    PublishPageModel page(CString(u"Page"));
    EXPECT_EQ(page.GetPageInfo()->m_label.ToUtf8(), "Page");
    EXPECT_EQ(page.GetPageInfo()->m_layoutName.ToUtf8(), "Page");
    EXPECT_FALSE(page.GetPageInfo()->IsOptional());
    // Nothing made yet: no call reaches anything.
    page.SaveProperties();
    page.RevertProperties();
    EXPECT_TRUE(page.ValidateProperties());

    // The counter is static, so it is reset here to make the totals below start from this page's
    // calls.
    CountedProperties::saves = 0;
    // Ownership of both objects passes to the page. Two calls make four objects, and the second
    // call has to free the first pair for the live count to read 2.
    page.CreateProperties(new CountedProperties, new CountedProperties);
    page.CreateProperties(new CountedProperties, new CountedProperties);
    EXPECT_EQ(CountedProperties::alive, 2) << "the replaced pair was freed";
    auto* edited = page.GetEditedProperties();
    // Reverting writes one object of the pair, so the count goes from 0 to 1. Had it written both,
    // it would read 2 here and 3 after the save that follows.
    page.RevertProperties();
    EXPECT_EQ(CountedProperties::saves, 1);
    page.SaveProperties();
    EXPECT_EQ(CountedProperties::saves, 2);
    // Neither reverting nor saving swaps or recreates the edited object, so a pointer taken
    // earlier still matches.
    EXPECT_EQ(page.GetEditedProperties(), edited);
    // Freeing is asked for explicitly so that the count can be checked while the page itself is
    // still in scope.
    page.DeleteProperties();
    EXPECT_EQ(CountedProperties::alive, 0);
}

TEST(PublishPageModel, TheProfileModelReplacesItsPropertiesAndHasNothingToRevert)
{
    FormatsFixture f;
    PublishPageProfileModel profile;
    profile.InitProperties(&f.d.doc);
    CPubProfileProperties* first = profile.GetProperties();
    ASSERT_TRUE(first);
    profile.LoadProperties();
    // The name is copied, not referenced, because the next InitProperties replaces the properties
    // that first points to.
    const CString name = first->name;
    profile.InitProperties(&f.d.doc);
    EXPECT_TRUE(profile.GetProperties());
    EXPECT_EQ(profile.GetBackupProperties(), nullptr);
    profile.GetProperties()->Load();
    // This changes the name in memory only. With no backup to write, reverting must leave the
    // document alone, so the current profile still has the name copied above.
    profile.GetProperties()->name = CString(u"Changed");
    profile.RevertProperties();
    CString current;
    f.d.doc.GetCurrentProfileName(current);
    EXPECT_EQ(current, name);
}

TEST(PublishPageView, RefreshWithoutAModelClearsNoMasks)
{
    // The two overrides count calls in place of touching controls, which lets the refresh run
    // without a window.
    struct View : tarvel::dialogs::PublishPageView {
        using PublishPageView::PublishPageView;
        int enabled = 0, updated = 0;
        void EnableControls(bool) override { ++enabled; }
        void UpdateControls(bool) override { ++updated; }
    };
    // The page info is declared before the view and the model because both are given its address,
    // so it outlives them.
    tarvel::model::PublishPageInfo info;
    View view(&info);
    view.RefreshControls(true);
    EXPECT_EQ(view.enabled, 1);
    EXPECT_EQ(view.updated, 1);
    PublishPageModel model(&info);
    // The two masks get different bits, so a refresh that cleared just one of them, or copied one
    // to the other, would be noticed.
    model.m_valueChanges = 0x4;
    model.m_enableChanges = 0x2;
    view.SetModel(&model);
    view.RefreshControls(false);
    EXPECT_EQ(model.m_valueChanges, 0u);
    EXPECT_EQ(model.m_enableChanges, 0u);
}

TEST(PublishPageFormatsModel, DefaultNamesComeFromTheTitle)
{
    // The position of a name in the list is the format index, from 0 for the movie to 7 for the
    // Mac projector. Only the last extension is cut, so "a.b.ksa" gives "a.b.swf", and a title
    // that is nothing but ".ksa" is kept whole and gives ".ksa.swf".
    struct Case {
        const char16_t* title;
        std::vector<std::string> names;
    } cases[] = {
        {u"Intro.ksa",
         {"Intro.swf", "Intro.html", "Intro.gif", "Intro.jpg", "Intro.png", "Intro.swc", "Intro.exe", "Intro.app"}},
        {u".ksa", {".ksa.swf"}},
        {u"Untitled", {"Untitled.swf"}},
        {u"a.b.ksa", {"a.b.swf"}},
    };
    for (const Case& c : cases) {
        FormatsFixture f(c.title);
        SCOPED_TRACE(CString(c.title).ToUtf8());
        for (size_t i = 0; i < c.names.size(); ++i) {
            CString name;
            f.formats.GetDefaultFilename(static_cast<int>(i), name);
            EXPECT_EQ(name.ToUtf8(), c.names[i]);
        }
    }
    FormatsFixture f;
    CString outside;
    // The formats run from 0 to 7, so 9 has no extension to append. The call still fills the
    // output string instead of leaving it empty.
    f.formats.GetDefaultFilename(9, outside);
    EXPECT_EQ(outside.ToUtf8(), "Intro") << "an index outside the formats: the title without extension";
}

TEST(PublishPageFormatsModel, ATypedNameDecidesWhetherTheDefaultIsUsed)
{
    // Each row gives the typed text, the text stored, and the two flags expected afterwards. A
    // leading "./" before the default name is dropped and an empty entry brings the default back,
    // whereas any other folder makes the name a custom one even if the file part equals the
    // default.
    struct Case {
        const char16_t* typed;
        const char* stored;
        bool movieDefault;
        bool allDefault;
    } cases[] = {
        {u"./Intro.swf", "Intro.swf", true, true},
        {u"Intro.swf", "Intro.swf", true, true},
        {u"", "Intro.swf", true, true},
        {u"out/Intro.swf", "out/Intro.swf", false, false},
        {u"../Intro.swf", "../Intro.swf", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.typed).ToUtf8());
        FormatsFixture f;
        alerttest::BoxDriver boxes;
        // The starting name differs from every expected result, so a call that stored nothing
        // would fail. The overall flag starts as true, so the rows expecting false show that one
        // custom name is enough to clear it.
        f.props().fileName[F::kSwf] = CString(u"other.swf");
        f.props().defaultNames = true;
        EXPECT_TRUE(f.formats.SetFileName(0, CString(c.typed)));
        EXPECT_EQ(f.formats.GetFileName(0).ToUtf8(), c.stored);
        EXPECT_EQ(f.props().defaultName[F::kSwf], c.movieDefault);
        EXPECT_EQ(f.props().defaultNames, c.allDefault);
        EXPECT_TRUE(boxes.seen.empty());
    }
}

TEST(PublishPageFormatsModel, ABadNameOfAnIncludedFormatIsToldOnceThenOkFailsSilentlyOnce)
{
    FormatsFixture f;
    // The driver answers a message box with OK and records its text, so the size of seen tells how
    // many messages have been shown so far.
    alerttest::BoxDriver boxes(alerttest::Press(nubraui::dialogs::UI_MessageBox::kButtonOK));
    ASSERT_TRUE(f.formats.IsIncluded(0));
    EXPECT_FALSE(f.formats.SetFileName(0, CString(u"a*b.swf")));
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_NE(boxes.seen[0].text.find(u"cannot contain any of the following characters: [];=,*?<>|."),
              std::u16string::npos);
    EXPECT_EQ(f.formats.GetFileName(0).ToUtf8(), "a*b.swf") << "stored all the same";
    // The refusal in SetFileName leaves one failure pending, and this call uses it up without
    // checking. The next call checks the stored name again, finds the asterisk and shows box 2.
    EXPECT_FALSE(f.formats.ValidateProperties());
    EXPECT_EQ(boxes.seen.size(), 1u) << "the next OK fails without a second message";
    EXPECT_FALSE(f.formats.ValidateProperties());
    EXPECT_EQ(boxes.seen.size(), 2u) << "the one after checks again";

    // An excluded format: the message, but no failure to come.
    f.formats.SetFileName(0, CString(u"Intro.swf"));
    // The movie name was made valid again just before, so the results below depend on the GIF name
    // alone.
    ASSERT_FALSE(f.formats.IsIncluded(2));
    EXPECT_TRUE(f.formats.SetFileName(2, CString(u"x?.gif")));
    EXPECT_EQ(boxes.seen.size(), 3u);
    // The bad GIF name does not block OK, because that format is not included and the earlier call
    // left no failure pending.
    EXPECT_TRUE(f.formats.ValidateProperties());
}

TEST(PublishPageFormatsModel, CompletePathsOf250CharactersFail)
{
    // The folder and the name together: the folder "/t/" and a name that
    // makes the complete path 249 or 250 long.
    for (int length : {249, 250}) {
        SCOPED_TRACE(length);
        FormatsFixture f(u"Intro.ksa", u"/t/Intro.ksa");
        alerttest::BoxDriver boxes(alerttest::Press(nubraui::dialogs::UI_MessageBox::kButtonOK));
        // The 3 characters of "/t/" and the 4 of ".swf" are taken off the wanted length. For 250
        // that leaves 243 letters, and 3 + 243 + 4 is 250 again.
        const std::u16string name = std::u16string(static_cast<size_t>(length - 3 - 4), u'n') + u".swf";
        f.props().fileName[F::kSwf] = CString(name);
        f.props().defaultName[F::kSwf] = false;
        // The complete paths are built in a copy, since building them overwrites the file names
        // and the fixture must still hold the bare name when it is validated.
        F complete;
        complete = f.props();
        complete.BuildCompleteFileNames();
        ASSERT_EQ(complete.fileName[F::kSwf].GetLength(), length);
        // The limit is exclusive: 249 characters pass without a message, while exactly 250 fail
        // with one.
        EXPECT_EQ(f.formats.ValidateProperties(), length == 249);
        EXPECT_EQ(boxes.seen.size(), length == 249 ? 0u : 1u);
        if (!boxes.seen.empty()) {
            EXPECT_NE(boxes.seen[0].text.find(u"should not exceed 250 characters"), std::u16string::npos);
        }
    }
}

TEST(PublishPageFormatsModel, TheMovieAndItsWrapperAreCoupled)
{
    FormatsFixture f;
    f.formats.SetIncluded(0, false);
    EXPECT_FALSE(f.formats.IsIncluded(1)) << "no movie, no wrapper";
    // The return value tells whether another format's box changed too. It is true here because
    // ticking the wrapper also ticked the movie, and false for the GIF image below.
    EXPECT_TRUE(f.formats.SetIncluded(1, true));
    EXPECT_TRUE(f.formats.IsIncluded(0)) << "a wrapper needs its movie";
    EXPECT_FALSE(f.formats.SetIncluded(2, true)) << "the images change nothing else";
    // Index 8 is one past the last format, so the call changes nothing and returns false.
    EXPECT_FALSE(f.formats.SetIncluded(8, true));
    for (int index = 0; index < 8; ++index)
        f.formats.SetIncluded(index, false);
    EXPECT_FALSE(f.formats.SelectionExists());
    // A projector alone counts as a selection, so the check has to cover the last index as well.
    f.formats.SetIncluded(7, true);
    EXPECT_TRUE(f.formats.SelectionExists());
}

TEST(PublishPageFormatsModel, BrowseStoresTheDestinationRelativeToTheDocument)
{
    // The folders are really created on disk. The document lies in the "doc" subfolder so that one
    // destination can be beside it and another one level above.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kesto-publish-browse";
    std::filesystem::create_directories(folder / "doc");
    const std::string documentPath = (folder / "doc" / "Intro.ksa").string();
    struct Case {
        std::filesystem::path chosen;
        const char* stored;
        bool chosenOk;
    } cases[] = {
        {folder / "doc" / "name.swf", "./name.swf", true},
        {folder / "name.swf", "../name.swf", true},
        {folder / "doc" / "never.swf", "Intro.swf", false},
    };
    // Destinations are stored relative to the document's folder, so "doc/name.swf" becomes
    // "./name.swf" and a file one level up becomes "../name.swf". In the last row the dialog is
    // cancelled but still returns a path, which must be ignored.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        FormatsFixture f(u"Intro.ksa", CString::FromUtf8(documentPath).GetString());
        nubraui::dialogs::FileDialogRequest seen;
        // The backend is global and this one captures locals by reference, so the previous one has
        // to be put back before the loop body ends.
        auto previous = nubraui::dialogs::SetFileDialogBackend(
            [&](nubraui::dialogs::FileDialogKind kind, const nubraui::dialogs::FileDialogRequest& request) {
                EXPECT_EQ(kind, nubraui::dialogs::FileDialogKind::kSaveAs);
                seen = request;
                nubraui::dialogs::FileDialogResult result;
                result.chosen = c.chosenOk;
                result.paths = {c.chosen.u16string()};
                return result;
            });
        EXPECT_EQ(f.formats.OnFileNameBrowse(0, nullptr), c.chosenOk);
        nubraui::dialogs::SetFileDialogBackend(previous);
        EXPECT_EQ(f.formats.GetFileName(0).ToUtf8(), c.stored);
        EXPECT_EQ(CString(seen.title).ToUtf8(), "Select Publish Destination");
        ASSERT_EQ(seen.filters.size(), 1u);
        EXPECT_EQ(CString(seen.filters[0].extension).ToUtf8(), "swf");
        EXPECT_EQ(CString(seen.suggestedName).ToUtf8(), "Intro.swf");
    }
    // The Mac projector has neither a description nor an extension.
    FormatsFixture f(u"Intro.ksa", CString::FromUtf8(documentPath).GetString());
    nubraui::dialogs::FileDialogRequest seen;
    auto previous = nubraui::dialogs::SetFileDialogBackend(
        [&](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest& request) {
            seen = request;
            return nubraui::dialogs::FileDialogResult{};
        });
    f.formats.OnFileNameBrowse(7, nullptr);
    nubraui::dialogs::SetFileDialogBackend(previous);
    // A format without an extension still hands the dialog one filter, with empty fields, rather
    // than an empty list.
    ASSERT_EQ(seen.filters.size(), 1u);
    EXPECT_TRUE(seen.filters[0].description.empty());
    EXPECT_TRUE(seen.filters[0].extension.empty());
    std::filesystem::remove_all(folder);
}

TEST(PublishSettingsMgr, RegistersEightModelsInNameOrderUnderTwoHeaders)
{
    kestopro::App app;
    // Any registry left by an earlier test is dropped first, so that Instance builds a new one
    // with just the built-in models.
    PublishSettingsMgr::Terminate();
    PublishSettingsMgr* registry = PublishSettingsMgr::Instance();
    // The leading null stands for earlier contents. It must survive the call, and the names are
    // therefore collected from index 1.
    std::vector<PublishPageModel*> models{nullptr};
    registry->FillVectorOfPublishPageModels(models);
    std::vector<std::string> names;
    for (size_t i = 1; i < models.size(); ++i)
        names.push_back(models[i]->GetPageInfo()->m_layoutName.ToUtf8());
    EXPECT_EQ(models.front(), nullptr) << "appended behind what the vector held";
    EXPECT_EQ(names, (std::vector<std::string>{"PublishFormatSettings", "PublishGIFSettings", "PublishHTMLSettings_hc",
                                               "PublishJPGSettings", "PublishPNGSettings", "PublishProfileSettings",
                                               "PublishSWCSettings", "PublishSWFSettings"}));
    EXPECT_EQ(registry->GetModel(CString(u"PublishHTMLSettings")), nullptr);
    EXPECT_NE(registry->GetModel(CString(u"PublishHTMLSettings_hc")), nullptr);
    EXPECT_EQ(registry->GetModel(CString(u"PUBLISH")), nullptr) << "headers are not in the map";

    // The tree has six pages under its headers, against eight models in the map: the formats and
    // profile models belong to no header.
    const auto& top = registry->GetTopLevelModels();
    ASSERT_EQ(top.size(), 2u);
    std::vector<std::vector<std::string>> tree;
    for (auto* header : top) {
        tree.push_back({header->GetInfo()->m_label.ToUtf8()});
        for (auto* child : header->m_children)
            tree.back().push_back(child->GetInfo()->m_label.ToUtf8());
    }
    EXPECT_EQ(tree, (std::vector<std::vector<std::string>>{
                        {"PUBLISH", "Kesto (.swf)", "SWC"},
                        {"OTHER FORMATS", "HTML Wrapper", "GIF Image", "JPEG Image", "PNG Image"}}));
    std::vector<unsigned> ids;
    // The IDs are collected in tree order, header by header, so the expected list starts with 982
    // for the movie and 979 for SWC.
    for (auto* header : top)
        for (auto* child : header->m_children)
            ids.push_back(child->GetInfo()->m_pageID);
    EXPECT_EQ(ids, (std::vector<unsigned>{982, 979, 976, 975, 977, 978}));

    // Views come in name order, not tree order, and each is already connected to the model
    // registered under its own layout name.
    std::vector<tarvel::dialogs::PublishPageView*> views;
    registry->FillVectorOfPublishPageViews(views);
    std::vector<std::string> viewNames;
    for (auto* view : views) {
        viewNames.push_back(view->GetPageInfo()->m_layoutName.ToUtf8());
        EXPECT_EQ(view->GetModel(), registry->GetModel(view->GetPageInfo()->m_layoutName));
    }
    EXPECT_EQ(viewNames, (std::vector<std::string>{"PublishGIFSettings", "PublishHTMLSettings_hc", "PublishJPGSettings",
                                                   "PublishPNGSettings", "PublishSWCSettings", "PublishSWFSettings"}));

    // A second model of a taken name joins its header, the map keeps the first.
    PublishPageModel* first = registry->GetModel(CString(u"PublishGIFSettings"));
    auto* header = static_cast<PublishPageModel*>(top[1]);
    auto* second = new PublishPageModel(CString(u"PublishGIFSettings"));
    // The map and the tree part ways here: a look-up by name keeps returning the first model,
    // while the header's children end with the new one.
    registry->RegisterModel(second, header);
    EXPECT_EQ(registry->GetModel(CString(u"PublishGIFSettings")), first);
    EXPECT_EQ(header->m_children.back(), second);
    // A null model is accepted and has no expectation attached; the call merely has to return.
    registry->RegisterModel(nullptr, header);
    // The registry now holds a duplicate page, so it is discarded to keep later tests from seeing
    // it.
    PublishSettingsMgr::Terminate();
}

TEST(PublishPageImageModels, TextSettingsReadAsLeadingIntegersClampedTo32Bits)
{
    struct Case {
        const char16_t* text;
        int value;
    };
    // Leading blanks and a sign are accepted, and reading stops at the first character that is no
    // digit, so "  -12px" gives -12. A leading zero does not mean octal: "0255" is 255, not 173.
    // Text without leading digits gives 0.
    for (const Case c : {Case{u"0255", 255}, Case{u"", 0}, Case{u"  -12px", -12}, Case{u"+7", 7}, Case{u"abc", 0},
                         Case{u"99999999999999999999", 2147483647}, Case{u"-99999999999999999999", -2147483647 - 1}}) {
        SCOPED_TRACE(CString(c.text).ToUtf8());
        EXPECT_EQ(tarvel::model::IntegerOfText(CString(c.text)), c.value);
    }
}

TEST(PublishPageImageModels, ValidatingWritesTheIntegersBackAsDecimalText)
{
    FormatsFixture f;
    f.d.doc.WritePublishProfileString(u"PublishGifProperties", u"MaxColors", CString(u"0255"));
    f.d.doc.WritePublishProfileString(u"PublishGifProperties", u"LoopCount", CString(u""));
    f.d.doc.WritePublishProfileString(u"PublishPNGProperties", u"MaxColors", CString(u"0128"));
    tarvel::model::PublishPageInfo info;
    tarvel::model::PublishPageGIFModel gif(&info);
    tarvel::model::PublishPagePNGModel png(&info);
    // The casts give both pointers the common base type, without which the braced list would have
    // no single element type to loop over.
    for (tarvel::model::PublishPageModel* model : {static_cast<tarvel::model::PublishPageModel*>(&gif),
                                                  static_cast<tarvel::model::PublishPageModel*>(&png)}) {
        model->InitProperties(&f.d.doc);
        model->LoadProperties();
        // Validation comes before saving because it turns the parsed integers back into text. The
        // "0128" read from the profile is thus saved as "128".
        EXPECT_TRUE(model->ValidateProperties());
        model->SaveProperties();
    }
    // The empty loop count was read as 0, and that integer is what gets stored, so the profile
    // ends up with "0" where it had an empty string.
    EXPECT_EQ(gif.m_repeatCount, 0);
    CString text;
    text = f.d.doc.GetPublishProfileString(u"PublishGifProperties", u"MaxColors", u"");
    EXPECT_EQ(text.ToUtf8(), "255");
    text = f.d.doc.GetPublishProfileString(u"PublishGifProperties", u"LoopCount", u"");
    EXPECT_EQ(text.ToUtf8(), "0");
    text = f.d.doc.GetPublishProfileString(u"PublishPNGProperties", u"MaxColors", u"");
    EXPECT_EQ(text.ToUtf8(), "128");
}

} // namespace
