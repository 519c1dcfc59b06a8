// The video import wizard: what each page writes into the answers when it
// is left forward, the source page's format checks and Next rule, the
// embedding boxes, the summary's notes, the encoder's polling and the
// player's default preset file; and the wizard on its layout, page by page.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <fstream>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocStage.h"
#include "DialogTestSupport.h"
#include "Dialogs/VideoImportWizardDialog.h"
#include "ImportExport/ExtSedrin.h"
#include "ImportExport/VideoImport.h"
#include "ObjectStore/WizardDataCollection.h"
#include "ObjectStore/tests/HeldDocument.h"
#include "Preferences/KSPreferences.h"
#include "AppFramework/EncoderPreset.h"
#include "TestMovie/tests/TestPlayers.h"
#include "Utility/ConfigurationFolders.h"
#include "Dialogs/SelectSkin.h"
#include "Dialogs/CustomControlAdapters.h"
#include "Dialogs/SelectSkinView.h"
#include "orrin/Timers.h"
#include <optional>
#include "mp4/tests/Mp4Boxes.h"
#include "sedrin/tests/SourceVideo.h"
#include "Dialogs/tests/RecordedMessages.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"
#include "ui/UI_TarvelControls_Kesto/Popups.h"

namespace {

namespace fs = std::filesystem;
using namespace tarvel;
using Set = CVideoImport::SetStr;

fs::path Root()
{
    // KESTO_TEST_ROOT has to be set for the test process, since a path cannot be built from a null
    // pointer.
    return fs::path(std::getenv("KESTO_TEST_ROOT"));
}

fs::path Write(const std::string& name, const std::vector<uint8_t>& bytes)
{
    const fs::path path = Root() / name;
    // The stream is a temporary, so the file is flushed and closed at the end of this statement
    // and can be opened by others as soon as the function returns.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
}

fs::path WriteFlv(const std::string& name)
{
    // A very short file, yet enough for the source page to take it as an FLV that can be embedded.
    return Write(name, {'F', 'L', 'V', 1, 5, 0, 0, 0, 9, 0, 0, 0, 0});
}

CString Text(const CWizardDataCollection& data, const char16_t* key)
{
    // The stand-by text makes a key that was never written look different from one that holds an
    // empty string.
    CString value(u"(none)");
    data.FindString(key, value, CString(u"(none)"));
    return value;
}

double Number(const CWizardDataCollection& data, const char16_t* key)
{
    // Plays the same part for numbers: -99 is not a value the pages write, so a missing answer
    // cannot pass for 0.
    double value = -99;
    data.FindNumber(key, value, -99);
    return value;
}

// A document with a publish profile for the player version and target
// library (none when empty).
HeldDocument TargetedDocument(int version, const char16_t* external = u"")
{
    HeldDocument held = MakeHeldDocument();
    held->AddProfile(CString(u"Default"));
    held->SetCurrentProfile(CString(u"Default"));
    // Checked with EXPECT because a gtest ASSERT can only be used in a function that returns void.
    EXPECT_TRUE(held->WritePublishProfileInt(u"Vector", u"Version", version));
    // An empty library name means that the target is the numbered player. Cases that name a
    // library still carry the version given here.
    held->WritePublishProfileString(u"Vector", u"External Player", CString(external));
    return held;
}

// The wizard's model over its own answers.
struct VideoWizard {
    explicit VideoWizard(const char16_t* path = nullptr, CSketchDoc* doc = nullptr)
        : model(doc, path, false, data, encoder, result)
    {
    }
    // The answers, the encoder and the result have to be declared before the model. The model
    // works directly on these objects, and members are built in the order of their declaration.
    CWizardDataCollection data;
    CSedrinVideoImportEncoder encoder;
    CString result;
    model::VideoImportWizardDialogModel model;
};

// The skins folder of a configuration kind, made when missing.
fs::path SkinsFolder(SketchUtilities::ConfigPathType kind)
{
    // The application's own folder is shared by every test process; the
    // cases that put skins there get a private one (each case runs in a
    // process of its own).
    if (kind == SketchUtilities::kAppConfig) {
        const fs::path app = fs::path(std::getenv("KESTO_TEST_ROOT")) / "app";
        fs::create_directories(app);
        // Has to happen before the folder is asked for below, or the skins would go into the
        // shared application folder. The last argument replaces a value that is already set.
        setenv("KESTO_APP_DIR", app.c_str(), 1);
    }
    return fs::path(
        SketchUtilities::GetConfigurationPath("$$$/private/IDS_SKIN_DIR=VUDUvavaror Skins", true, kind).ToUtf8());
}

TEST(VideoImportWizardModel, TheClipPathIsWrittenWhenItChanges)
{
    VideoWizard empty;
    // Without a path the key is absent, not empty, so later code can tell that no clip was chosen.
    EXPECT_EQ(empty.data.CountKeys(Set::selectFilePath), 0u);
    empty.model.SetClipFilePath(CString(u"/videos/take one.flv"));
    EXPECT_EQ(Text(empty.data, Set::selectFilePath).ToUtf8(), "/videos/take one.flv");
    EXPECT_EQ(empty.model.GetClipName().ToUtf8(), "take one.flv");

    VideoWizard given(u"/videos/clip.flv");
    // A path given to the constructor goes into the answers in the same way as one set later.
    EXPECT_EQ(Text(given.data, Set::selectFilePath).ToUtf8(), "/videos/clip.flv");
    EXPECT_EQ(given.model.GetClipName().ToUtf8(), "clip.flv");
    // Finishing is what copies the clip path to the caller's result. A wizard that is cancelled
    // leaves the result as it was.
    given.model.OnFinish();
    EXPECT_EQ(given.result.ToUtf8(), "/videos/clip.flv");

    // The encoder takes the document's whole frames per second.
    const HeldDocument held = MakeHeldDocument();
    CSketchDoc& doc = *held;
    // The rate is held as a fixed point number with 16 bits of fraction, so 29.97 is multiplied by
    // 65536. The encoder gets 29: the fraction is cut off and not rounded to 30.
    doc.SetFrameRate(static_cast<int32_t>(29.97 * 65536));
    VideoWizard rated(nullptr, &doc);
    EXPECT_EQ(rated.encoder.KSAFrameRate(), 29u);
}

TEST(VideoImportSelectPageModel, URLsFilesAndTheNextRule)
{
    VideoWizard w;
    model::VideoImportSelectPageModel page(&w.model);
    EXPECT_EQ(page.m_sourceType, model::kVideoSourceLocalExternal);
    // The answer says whether the type changed. Setting the type the page already has gives false.
    EXPECT_FALSE(page.SetSourceType(model::kVideoSourceLocalExternal));
    ASSERT_TRUE(page.SetSourceType(model::kVideoSourceURL));
    // The scheme decides how the video is deployed, whatever its letter case. A text without a
    // scheme counts as a relative web path. An empty text still maps to progressive download but
    // keeps Next off, while a scheme that is not known is invalid as well.
    const struct {
        const char16_t* url;
        int method;
        bool next;
    } urls[] = {
        {u"RTMP://a/b.flv", model::kDeployAsNuvel, true},    {u"rtmpte://a/b", model::kDeployAsNuvel, true},
        {u"https://a/b.flv", model::kDeployAsProgressiveDownload, true},
        {u"videos/clip.flv", model::kDeployAsProgressiveDownload, true},
        {u"", model::kDeployAsProgressiveDownload, false}, {u"ftp://a/b.flv", model::kDeployInvalid, false},
        {u"javascript:alert(1)", model::kDeployInvalid, false},
    };
    for (const auto& c : urls) {
        SCOPED_TRACE(CString(c.url).ToUtf8());
        page.m_sourceURL = CString(c.url);
        EXPECT_EQ(page.ConvertSelectionTypeToDeployMethod(model::kVideoSourceURL), c.method);
        EXPECT_EQ(page.DisplayNextOK() && page.IsNextButtonEnabled(), c.next);
    }
    // 7 is none of the source types and must give the invalid method, not a default one.
    EXPECT_EQ(page.ConvertSelectionTypeToDeployMethod(7), model::kDeployInvalid);

    // Blanks are no file for any source.
    page.m_sourceFilePath = CString(u"   ");
    for (int type : {1, 2, 3}) {
        page.SetSourceType(type);
        // The button's state follows from the type and the path just set, so DisplayNextOK is
        // called before the state is read.
        page.DisplayNextOK();
        EXPECT_FALSE(page.IsNextButtonEnabled()) << type;
    }
    // Blanks count as no file chosen, so the user is not told that the format is unsupported.
    EXPECT_FALSE(page.m_unsupportedFileWarned);

    // H.264 named .flv cannot be embedded; an F4V without a supported
    // profile can; the other sources take any file.
    const fs::path h264 = Write("h264.flv", mp4test::AvcFile(77));
    const fs::path f4v = Write("other.f4v", mp4test::AvcFile(44));
    const fs::path flv = WriteFlv("plain.flv");
    const struct {
        fs::path file;
        bool embeddable;
    } files[] = {{h264, false}, {f4v, true}, {flv, true}};
    // Each file is tried with each local source. Next is off in one combination out of nine, the
    // H.264 video named .flv with type 2, which is embedding.
    for (const auto& c : files) {
        SCOPED_TRACE(c.file.string());
        page.m_sourceFilePath = CString::FromUtf8(c.file.string());
        for (int type : {1, 2, 3}) {
            page.SetSourceType(type);
            page.DisplayNextOK();
            EXPECT_EQ(page.IsNextButtonEnabled(), type != 2 || c.embeddable) << type;
        }
    }

    // Leaving the page writes the source, and the clip path.
    page.SetSourceType(model::kVideoSourceEmbedded);
    page.m_sourceURL = CString(u"rtmp://kept");
    ASSERT_TRUE(page.ValidateAndApply());
    EXPECT_EQ(Number(w.data, Set::selectSourceType), 2);
    // Embedding is written as source type 2 and deployment 4.
    EXPECT_EQ(Number(w.data, Set::deployMethod), 4);
    // The typed URL is stored even though the source is a file, so it is still there when the user
    // comes back to it.
    EXPECT_EQ(Text(w.data, Set::selectURLPath).ToUtf8(), "rtmp://kept");
    // The clip is the last file the loop above put on the page.
    EXPECT_EQ(w.model.GetClipName().ToUtf8(), "plain.flv");

    // A page of another wizard writes nothing.
    model::TarvelWizardDialogModel other(nullptr);
    model::VideoImportSelectPageModel stray(&other);
    // The page can only write into the answers of a video wizard. With a plain wizard model it
    // reports failure and does not try.
    EXPECT_FALSE(stray.ValidateAndApply());
}

TEST(VideoImportEmbedPageModel, DefaultsBoxRulesAndOneClip)
{
    VideoWizard w(u"/v/clip.flv");
    model::VideoImportEmbedPageModel page(&w.model);
    ASSERT_TRUE(page.ValidateAndApply());
    // Applied a second time on purpose, as happens when the user goes back and forward again. The
    // clip must be replaced and not added, so the count below stays 1.
    ASSERT_TRUE(page.ValidateAndApply());
    EXPECT_EQ(Number(w.data, Set::importInto), 0);
    EXPECT_EQ(Number(w.data, Set::placeOnStage), 1);
    EXPECT_EQ(Number(w.data, Set::expandTimeline), 1);
    EXPECT_EQ(Number(w.data, Set::audioTrack), 1);
    ASSERT_EQ(w.data.CountKeys(Set::clipItem), 1u);
    CWizardDataCollection* clip = nullptr;
    ASSERT_TRUE(w.data.FindCollection(Set::clipItem, &clip));
    ASSERT_TRUE(clip);
    EXPECT_EQ(Text(*clip, Set::clipName).ToUtf8(), "clip.flv");
    EXPECT_EQ(Number(*clip, Set::clipOutPoint), 0);

    // Off unticks both boxes, on ticks them again; audio or expand on turns
    // placing on.
    page.SetPlaceOnStage(false, true, true);
    EXPECT_FALSE(page.m_expandTimeline);
    // The audio answer is a number and not a flag: 1 with the box ticked and 2 with it cleared.
    EXPECT_EQ(page.m_audioTrack, 2);
    // The call passes false twice and still gets both boxes ticked, so turning placing on is what
    // decides them here.
    page.SetPlaceOnStage(true, false, false);
    EXPECT_TRUE(page.m_expandTimeline);
    EXPECT_EQ(page.m_audioTrack, 1);
    // Written into the field and not through the setter, which would change the two boxes as well.
    page.m_placeOnStage = false;
    // Turning audio off leaves placing as it is. Only turning it on needs a place on the stage and
    // so switches placing on.
    page.SetIncludeAudio(false, false);
    EXPECT_FALSE(page.m_placeOnStage);
    page.SetIncludeAudio(true, false);
    EXPECT_TRUE(page.m_placeOnStage);
    page.m_importInto = 2;
    page.ValidateAndApply();
    EXPECT_EQ(Number(w.data, Set::importInto), 2);
}

TEST(VideoImportCompletePageModel, TheNotesFollowTheSource)
{
    struct Case {
        const char* what;
        int type;
        const char16_t* file;
        const char16_t* url;
        double place;
        // One letter per note in the order given here, with a dot for a hidden one. "EP...YDCSF"
        // shows encode, path, deploy, destination, component, skin and fix URL.
        const char* shown;  // encode path onstage expand library deploy dest component skin fixurl
    };
    const Case cases[] = {
        {"a file elsewhere", 1, u"/elsewhere/clip.flv", u"", 1, "EP...YDCSF"},
        {"streaming", 10, u"/x.flv", u"rtmp://a/b.flv", 1, "EP.....CS."},
        {"a web URL", 10, u"", u"http://a/b.flv", 1, "EP.....CS."},
        {"embedded on stage", 2, u"/x.flv", u"", 1, "EPOX......"},
        {"embedded in the library", 2, u"/x.flv", u"", 0, "EP..L....."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VideoWizard w;
        // The answers are planted directly, in place of the pages that would have written them.
        // The summary is built from the answers alone and needs no earlier page.
        w.data.ReplaceNumber(Set::selectSourceType, c.type);
        w.data.ReplaceNumber(Set::deployMethod, c.type == 2 ? 4 : 0);
        w.data.ReplaceNumber(Set::placeOnStage, c.place);
        w.data.ReplaceString(Set::selectURLPath, c.url);
        w.model.SetClipFilePath(CString(c.file));
        model::VideoImportCompletePageModel page(&w.model);
        // The flags and texts are worked out when the page is shown, so they are read after this
        // call.
        page.OnShowWindow();
        // The order has to match the letters of the expected strings, since the loop below pairs
        // them by position.
        const bool flags[] = {page.m_showEncode,  page.m_showPath,   page.m_showOnStage, page.m_showExpand,
                              page.m_showInLibrary, page.m_showDeploy, page.m_showDest, page.m_showComponent,
                              page.m_showSkin,     page.m_showFixURL};
        std::string shown;
        // A note that is shown against the expectation comes out as "?", so a failing comparison
        // tells an unexpected note from a missing one.
        for (size_t i = 0; i < 10; ++i)
            shown += flags[i] ? c.shown[i] == '.' ? '?' : c.shown[i] : '.';
        EXPECT_EQ(shown, c.shown);
        if (c.type == 1) {
            // A file elsewhere is named in full as the destination, and the deployment note names
            // the file to copy.
            EXPECT_NE(page.m_destText.ToUtf8().find("/elsewhere/clip.flv"), std::string::npos);
            EXPECT_NE(page.m_deployText.ToUtf8().find("copy clip.flv"), std::string::npos);
        }
        if (c.type == 10)
            EXPECT_EQ(page.m_pathText.ToUtf8(), CString(c.url).ToUtf8());
    }
}

// For a saved document a file in the published movie's folder or below it
// is named relative to the movie and needs no copying; a file elsewhere is
// named in full and is to be copied.
TEST(VideoImportCompletePageModel, AFileBesideTheMovieIsNamedRelativeToIt)
{
    const HeldDocument held = TargetedDocument(10);
    CSketchDoc& doc = *held;
    const std::string folder = (Root() / "site").string();
    // The document counts as saved once it has a path. Its folder, "site", is the one the clip's
    // path is measured against.
    doc.SetPathName(CString::FromUtf8(folder + "/movie.ksa").Str().c_str(), false);
    // The third case lies in "site2", whose path begins with the same characters as "site".
    // Comparing plain prefixes would take it for a file in the movie's folder, so the match has to
    // end at a folder boundary.
    const struct {
        const char* what;
        std::string file;
        std::string dest;
        bool deploy;
    } cases[] = {
        {"in the movie's folder", folder + "/clip.flv", "clip.flv", false},
        {"in a subfolder", folder + "/videos/clip.flv", "videos/clip.flv", false},
        {"in a folder whose name starts alike", folder + "2/clip.flv", folder + "2/clip.flv", true},
        {"elsewhere", "/elsewhere/clip.flv", "/elsewhere/clip.flv", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VideoWizard w(nullptr, &doc);
        w.data.ReplaceNumber(Set::selectSourceType, 1);
        w.data.ReplaceNumber(Set::deployMethod, 0);
        w.model.SetClipFilePath(CString::FromUtf8(c.file));
        // The content URL function and the page's text have to agree, so both are held to the same
        // expectation.
        EXPECT_EQ(model::VideoImportCompletePageModel::GetContentURL(&doc, &w.data).ToUtf8(), c.dest);
        model::VideoImportCompletePageModel page(&w.model);
        page.OnShowWindow();
        EXPECT_TRUE(page.m_showDest);
        const std::string dest = page.m_destText.ToUtf8();
        // Compares the end of the sentence including the blank before the path. Without the blank,
        // "clip.flv" would also match the end of a longer path.
        EXPECT_EQ(dest.substr(dest.size() - c.dest.size() - 1), " " + c.dest);
        EXPECT_EQ(page.m_showDeploy, c.deploy);
        // The path note keeps the full path even where the destination is relative.
        EXPECT_EQ(page.m_pathText.ToUtf8(), c.file);
    }
}

TEST(SelectSkin, TheChoiceAndTheRememberedPreferences)
{
    SelectSkin skin;
    skin.Init(CString(u"Chosen.swf"), 3);
    // The list being imitated is None at 0, one skin at 1, the separator at 2 and the custom entry
    // at 3.
    skin.m_skinUrls = {CString(), CString(u"file:///skins/Chosen.swf")};
    skin.m_separatorIndex = 2;
    skin.m_customIndex = 3;
    skin.m_customUrl = CString(u"custom/Skin.swf");
    // None and no selection give empty paths. The custom entry gives its URL but nothing to
    // preview. An index past the list falls back to the path given to Init, also without a
    // preview.
    const struct {
        int selected;
        const char* path;
        const char* preview;
    } cases[] = {
        {0, "", ""},
        {-1, "", ""},
        {1, "Chosen.swf", "file:///skins/Chosen.swf"},
        {3, "custom/Skin.swf", ""},
        {5, "Chosen.swf", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected);
        skin.m_selectedIndex = c.selected;
        EXPECT_EQ(skin.GetSkinPath().ToUtf8(), c.path);
        EXPECT_EQ(skin.GetSkinLivePreviewPath().ToUtf8(), c.preview);
    }
    // The older family and the script 3 family remember their own skin.
    SelectSkin::SetDefaultSkinPath(CString(u"Old.swf"), 2);
    SelectSkin::SetDefaultSkinPath(CString(u"New.swf"), 3);
    // Each family has its own section and key, so remembering "New.swf" for script 3 leaves
    // "Old.swf" alone.
    EXPECT_EQ(kestoprocore::KSPreferences::GetProfileString(u"VideoSkin", u"VideoSkinPath", u"").ToUtf8(), "Old.swf");
    EXPECT_EQ(kestoprocore::KSPreferences::GetProfileString(u"VideoSkinAS3", u"VideoSkinPathAS3", u"").ToUtf8(),
              "New.swf");
    // Version 1 reads the same entry that was written for version 2, because both belong to the
    // older family.
    EXPECT_EQ(SelectSkin::GetDefaultSkinPath(1).ToUtf8(), "Old.swf");
    // What is answered before any colour or alpha has been remembered. Tests that change the two
    // put these values back.
    EXPECT_EQ(SelectSkin::GetDefaultSkinColor().ToUtf8(), "#666666");
    EXPECT_EQ(SelectSkin::GetDefaultSkinAlpha().ToUtf8(), "0.85");
}

TEST(VideoImportSkinPageModel, TheSkinListAndTheAnswersOnNext)
{
    // A user skin named like an application one is listed once.
    const fs::path user = SkinsFolder(SketchUtilities::kUserConfig);
    const fs::path app = SkinsFolder(SketchUtilities::kAppConfig);
    ASSERT_FALSE(user.empty());
    ASSERT_FALSE(app.empty());
    // The files hold three characters and are no playable movies. For being listed and chosen by
    // name that is enough.
    std::ofstream(user / "Fixture.swf") << "FWS";
    std::ofstream(app / "Fixture.swf") << "FWS";
    std::ofstream(app / "Other.swf") << "FWS";
    // The remembered skin is one no folder has: the custom entry, empty.
    SelectSkin::SetDefaultSkinPath(CString(u"Gone.swf"), 0);
    {
        VideoWizard w;
        model::VideoImportSkinPageModel page(&w.model);
        // None, the two skin files, the separator and the custom entry. Fixture.swf is in both
        // folders and counts once.
        ASSERT_EQ(page.m_skinNames.size(), 5u);
        EXPECT_EQ(page.m_skinNames[0].ToUtf8(), "None");
        EXPECT_EQ(std::count(page.m_skinNames.begin(), page.m_skinNames.end(), CString(u"Fixture.swf")), 1);
        EXPECT_EQ(page.m_skinNames.back().ToUtf8(), "Custom Skin URL");
        EXPECT_EQ(page.m_selectedIndex, page.m_customIndex);
        EXPECT_TRUE(page.m_customUrl.IsEmpty());
        // The separator cannot be chosen, and trying leaves the selection alone.
        EXPECT_FALSE(page.Select(page.m_separatorIndex));
        ASSERT_TRUE(page.ValidateAndApply());
        // The custom entry is selected with an empty URL, so the answer is empty. Applying also
        // remembers that empty path, which is why the next block opens on None and not on the
        // custom entry.
        EXPECT_EQ(Text(w.data, Set::componentSkinURL).ToUtf8(), "");
        EXPECT_EQ(Text(w.data, Set::componentSkinColor).ToUtf8(), "#666666");
        EXPECT_EQ(Text(w.data, Set::componentSkinAlpha).ToUtf8(), "0.85");
    }
    {
        // The next run opens on None; a listed skin is remembered by name.
        VideoWizard w;
        model::VideoImportSkinPageModel page(&w.model);
        EXPECT_EQ(page.m_selectedIndex, 0);
        // The place in the list is looked up by name, because it depends on what else the folders
        // hold.
        const auto other = std::find(page.m_skinNames.begin(), page.m_skinNames.end(), CString(u"Other.swf"));
        ASSERT_NE(other, page.m_skinNames.end());
        EXPECT_TRUE(page.Select(static_cast<int>(other - page.m_skinNames.begin())));
        EXPECT_NE(page.GetSkinLivePreviewPath().ToUtf8().find("Other.swf"), std::string::npos);
        ASSERT_TRUE(page.ValidateAndApply());
        // The answer and the remembered skin hold the bare file name. The full location appears in
        // the preview path alone.
        EXPECT_EQ(Text(w.data, Set::componentSkinURL).ToUtf8(), "Other.swf");
        EXPECT_EQ(SelectSkin::GetDefaultSkinPath(0).ToUtf8(), "Other.swf");
    }
    // The skin files are taken away again so that they do not appear in a list built later from
    // the same folders.
    fs::remove(user / "Fixture.swf");
    fs::remove(app / "Fixture.swf");
    fs::remove(app / "Other.swf");
}

// The remembered colour and alpha follow a colourable skin file of the
// script 3 family; None, the custom entry and the older family leave them.
TEST(VideoImportSkinPageModel, TheColourIsRememberedOnlyForASkinFileOfScriptThree)
{
    const fs::path app = SkinsFolder(SketchUtilities::kAppConfig);
    ASSERT_FALSE(app.empty());
    std::ofstream(app / "Tinted.swf") << "FWS";
    // Runs its destructor even when an ASSERT leaves the test early. The error code form of remove
    // keeps a failed deletion from throwing inside the destructor.
    struct Cleanup {
        fs::path file;
        ~Cleanup()
        {
            SelectSkin::SetDefaultSkinColor(CString(u"#666666"));
            SelectSkin::SetDefaultSkinAlpha(CString(u"0.85"));
            std::error_code error;
            fs::remove(file, error);
        }
    } cleanup{app / "Tinted.swf"};
    enum Choice { kFile, kNone, kCustom };
    const struct {
        int script;
        Choice choice;
        bool remembered;
    } cases[] = {
        {3, kFile, true}, {3, kNone, false}, {3, kCustom, false}, {2, kFile, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.script << " " << c.choice);
        // Set afresh for each case, because the first one remembers #123456 and that would
        // otherwise still be there in the next.
        SelectSkin::SetDefaultSkinColor(CString(u"#666666"));
        SelectSkin::SetDefaultSkinAlpha(CString(u"0.85"));
        const HeldDocument held = MakeHeldDocument();
        held->AddProfile(CString(u"Default"));
        // The player version goes with the script version: 8 for script 2 and 10 for script 3. The
        // ASSERT below confirms that the model reads the script meant.
        held->WritePublishProfileInt(u"Vector", u"Version", c.script < 3 ? 8 : 10);
        held->WritePublishProfileInt(u"Vector", u"ActionScriptVersion", c.script);
        VideoWizard w(nullptr, held.get());
        ASSERT_EQ(w.model.GetScriptVersion(), c.script);
        model::VideoImportSkinPageModel page(&w.model);
        const auto tinted = std::find(page.m_skinNames.begin(), page.m_skinNames.end(), CString(u"Tinted.swf"));
        ASSERT_NE(tinted, page.m_skinNames.end());
        const int file = static_cast<int>(tinted - page.m_skinNames.begin());
        // Through another entry first, so each choice is a change.
        ASSERT_TRUE(page.Select(c.choice == kFile ? 0 : file));
        // For the file case the selection goes from None to the file, and for the others from the
        // file to None or the custom entry.
        ASSERT_TRUE(page.Select(c.choice == kFile ? file : c.choice == kNone ? 0 : page.m_customIndex));
        // Written into the fields as the colour controls would do it. Whether they are remembered
        // is decided when the page is applied.
        page.m_skinColor = CString(u"#123456");
        page.m_skinAlpha = CString(u"0.5");
        ASSERT_TRUE(page.ValidateAndApply());
        EXPECT_EQ(SelectSkin::GetDefaultSkinColor().ToUtf8(), c.remembered ? "#123456" : "#666666");
        EXPECT_EQ(SelectSkin::GetDefaultSkinAlpha().ToUtf8(), c.remembered ? "0.5" : "0.85");
        // The answers carry the texts whatever the skin.
        EXPECT_EQ(Text(w.data, Set::componentSkinColor).ToUtf8(), "#123456");
    }
}

// The chooser's model reads the caller's choice, offers its skin as the
// custom URL, and on OK gives the whole choice back and remembers it.
TEST(SelectSkinIlskDialogModel, TheCallersChoiceInAndOut)
{
    SelectSkin choice;
    choice.m_skinColor = CString(u"#102030");
    choice.m_skinAlpha = CString(u"0.4");
    choice.Init(CString(u"http://h/Skin.swf"), 3);
    choice.m_separatorIndex = 2;
    choice.m_customIndex = 3;
    choice.m_selectedIndex = 3;
    {
        // Cancel: only the caller's custom URL has changed.
        model::SelectSkinIlskDialogModel cancelled(&choice);
        // Building the model has already offered the caller's skin as the custom URL. That change
        // stays in the choice even when the dialog is cancelled.
        EXPECT_EQ(cancelled.m_customUrl.ToUtf8(), "http://h/Skin.swf");
        EXPECT_EQ(cancelled.m_skinColor.ToUtf8(), "#102030");
        EXPECT_EQ(cancelled.m_scriptVersion, 3);
        // The URL came from the caller and not from typing, so it does not count as edited.
        EXPECT_FALSE(cancelled.m_customUrlEdited);
    }
    EXPECT_EQ(choice.m_customUrl.ToUtf8(), "http://h/Skin.swf");
    EXPECT_EQ(choice.m_skinPath.ToUtf8(), "http://h/Skin.swf");

    // Put at a known value, so that the colour remembered by OK below is seen as a change.
    SelectSkin::SetDefaultSkinColor(CString(u"#666666"));
    model::SelectSkinIlskDialogModel dialog(&choice);
    // A list made by hand, with a listed skin at index 1. Choice and dialog need entries at the
    // same indexes, since the preview path is looked up by index.
    dialog.m_skinUrls = {CString(), CString(u"file:///s/A.swf"), CString(), CString()};
    dialog.m_selectedIndex = 1;
    dialog.m_skinPath = CString(u"A.swf");
    dialog.m_colorEnabled = true;
    // The top byte is the alpha: 0x80 is 128, and 128 / 255 is about 0.502, which is written as
    // "0.5". The other three bytes become the colour text in lower case.
    dialog.SetColorFromSwatch(0x80abcdefu);
    EXPECT_EQ(dialog.m_skinColor.ToUtf8(), "#abcdef");
    EXPECT_EQ(dialog.m_skinAlpha.ToUtf8(), "0.5");
    ASSERT_TRUE(dialog.ValidateAndApply());
    EXPECT_EQ(choice.GetSkinPath().ToUtf8(), "A.swf");
    // The skin list went back with the choice. Without it the caller could not find the preview of
    // index 1.
    EXPECT_EQ(choice.GetSkinLivePreviewPath().ToUtf8(), "file:///s/A.swf");
    EXPECT_TRUE(choice.m_colorEnabled);
    EXPECT_EQ(choice.m_skinAlpha.ToUtf8(), "0.5");
    // OK also remembers the skin, the colour and the alpha for the next time, here under script
    // version 3.
    EXPECT_EQ(SelectSkin::GetDefaultSkinPath(3).ToUtf8(), "A.swf");
    EXPECT_EQ(SelectSkin::GetDefaultSkinColor().ToUtf8(), "#abcdef");
    SelectSkin::SetDefaultSkinColor(CString(u"#666666"));
    SelectSkin::SetDefaultSkinAlpha(CString(u"0.85"));

    // The alpha text has at most two decimals and no trailing zeros: 0xd9 is 217, and 217 / 255 is
    // about 0.851, giving "0.85", while 255 gives "1". A fully transparent swatch keeps its
    // colour.
    const struct {
        uint32_t argb;
        const char* color;
        const char* alpha;
    } swatches[] = {{0xff000000u, "#000000", "1"}, {0x00000001u, "#000001", "0"}, {0xd9666666u, "#666666", "0.85"}};
    for (const auto& c : swatches) {
        dialog.SetColorFromSwatch(c.argb);
        EXPECT_EQ(dialog.m_skinColor.ToUtf8(), c.color);
        EXPECT_EQ(dialog.m_skinAlpha.ToUtf8(), c.alpha);
    }
}

TEST(SelectSkinIlskDialogModel, TheSizeTextNamesTheSizesAboveZero)
{
    // The sizes that are known come first and the missing ones are named after them. Zero and
    // negative numbers both count as missing.
    const struct {
        int width, height;
        const char* text;
    } cases[] = {
        {320, 240, "Minimum width: 320    Minimum height: 240"},
        {0, 45, "Minimum height: 45    No minimum width"},
        {1000, -1, "Minimum width: 1000    No minimum height"},
        {0, 0, "No minimum width or height"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(model::SkinSizeText(c.width, c.height).ToUtf8(), c.text);
}

// The default preset of a player version comes from "KestoPlayer<N>.xml" in
// the configuration's Encoders folder: only a file of the expected shape
// names one.
TEST(VideoImportSelectPageModel, ThePlayersDefaultPresetFileNamesOnePresetOrNone)
{
    const fs::path encoders =
        fs::path(SketchUtilities::GetConfigurationPath(true, SketchUtilities::kUserConfig, true).ToUtf8()) / "Encoders";
    fs::create_directories(encoders);
    const std::string uuid = "5A3C1E20-7B4D-4E61-9F02-1C2D3E4F5A62";
    // The default mark is written in capitals and still counts, and the root element may be
    // "Encoders" or "encoders".
    const std::string preset = "<preset uuid=\"" + uuid + "\" default=\"TRUE\"/>";
    struct Case {
        const char* what;
        std::string text;
        bool names;
    };
    // The first row has a preset without the default mark before the right one, so the mark and
    // not the position decides. The rows after it each spoil one thing: a second player, a second
    // list, no default, another root, broken XML, no text.
    const Case cases[] = {
        {"the shape asked for", "<Encoders><player><encodingPresets><preset uuid=\"x\"/>" + preset +
                                    "</encodingPresets></player></Encoders>",
         true},
        {"two players", "<encoders><player><encodingPresets>" + preset + "</encodingPresets></player><player/></encoders>",
         false},
        {"two preset lists", "<encoders><player><encodingPresets>" + preset + "</encodingPresets><encodingPresets/>"
                                 "</player></encoders>",
         false},
        {"no default", "<encoders><player><encodingPresets><preset uuid=\"" + uuid + "\" default=\"no\"/>"
                           "</encodingPresets></player></encoders>",
         false},
        {"another root", "<presets><player><encodingPresets>" + preset + "</encodingPresets></player></presets>", false},
        {"not XML", "<encoders><player>", false},
        {"empty", "", false},
    };
    // Each case gets a version number of its own and so a file of its own, and none of them
    // touches the file of a player number used elsewhere in these tests.
    int version = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(encoders / ("KestoPlayer" + std::to_string(version) + ".xml")) << c.text;
        EXPECT_EQ(model::VideoImportSelectPageModel::GetDefaultEncoderPresetForOldPlayer(version).ToUtf8(),
                  c.names ? uuid : "00000000-0000-0000-0000-000000000000");
        ++version;
    }
    // No file was written for 99. A missing file is answered in the same way as one of the wrong
    // shape.
    EXPECT_EQ(model::VideoImportSelectPageModel::GetDefaultEncoderPresetForOldPlayer(99).ToUtf8(),
              "00000000-0000-0000-0000-000000000000");
}

// A damaged preset file installs no encoder and says why; a good one
// installs it with its presets.
TEST(VideoImportSelectPageModel, TheEncodersPresetFileIsReadWhenItIsInstalled)
{
    const fs::path damaged = Root() / "damaged.txt";
    // The fault is on the third line: 15 is below the smallest size of 16 and odd as well. The
    // message has to name that line.
    std::ofstream(damaged) << "[Small]\nuuid = 5A3C1E20-7B4D-4E61-9F02-1C2D3E4F5A61\nsize = 15x15\n";
    EXPECT_FALSE(dialogs::InstallStandAloneEncoder(CString::FromUtf8(damaged.string())));
    EXPECT_FALSE(CExtSedrin::StandAloneEncoder());
    // The reason is kept after the failed installation and has to be asked for separately, since
    // the call itself answers just true or false.
    EXPECT_EQ(dialogs::StandAloneEncoderFault().ToUtf8(),
              damaged.string() + ", line 3: the size is WIDTHxHEIGHT, even, from 16 to 4096, or source");

    const fs::path good = Root() / "good.txt";
    std::ofstream(good) << "[Small]\nuuid = 5A3C1E20-7B4D-4E61-9F02-1C2D3E4F5A61\ngroup = FLV\ncontainer = flv\n"
                           "codec = flv\nsize = 160x120\nbitrate = 200\nframerate = 15\n";
    ASSERT_TRUE(dialogs::InstallStandAloneEncoder(CString::FromUtf8(good.string())));
    ASSERT_TRUE(CExtSedrin::StandAloneEncoder());
    // A successful installation clears the reason left by the failed one above.
    EXPECT_EQ(dialogs::StandAloneEncoderFault().ToUtf8(), "");
    EXPECT_EQ(CExtSedrin::StandAloneEncoder()->PresetList("FLV").size(), 1u);
    // The encoder is held for the whole process, so it is taken out again at the end.
    CExtSedrin::InstallStandAlone(nullptr);
}

// Without a document a launch polls but requests nothing; the page's file
// is handed to the encoder and the page's own becomes a blank.
TEST(VideoImportSelectPageModel, ALaunchWithoutADocumentRequestsNoEncode)
{
    VideoWizard w(u"/videos/take.mp4");
    model::VideoImportSelectPageModel page(&w.model);
    // Building a page makes it the one the timer calls.
    EXPECT_EQ(model::VideoImportSelectPageModel::pTimerHandler, &page);
    page.OnLaunchSedrin();
    EXPECT_TRUE(page.IsPolling());
    EXPECT_EQ(page.FileToEncode().ToUtf8(), "/videos/take.mp4");
    // The page's path is a single blank and not empty. Blanks count as no file, so Next is off
    // until the encoded file is there.
    EXPECT_EQ(page.m_sourceFilePath.ToUtf8(), " ");
    EXPECT_FALSE(page.IsNextButtonEnabled());
    EXPECT_FALSE(page.EncodePending());
    // Six ticks are worth a second each, which gives the 6000 ms below. Without a document there
    // is nothing to ask for, however long the polling goes on.
    for (int i = 0; i < 6; ++i)
        page.TimerFunc();
    EXPECT_EQ(page.ElapsedMs(), 6000u);
    // With no document and so no preset list, the answer is the name of the group.
    EXPECT_EQ(page.GetDefaultEncodingPreset().ToUtf8(), "FLV");
}

// The preset the encoder is asked for once the document lists presets: a
// player library target names its default preset, a target that is not
// installed leaves the group's name, a numbered player reads its file.
TEST(VideoImportSelectPageModel, TheTargetsDefaultPresetIsTheOneAskedFor)
{
    const std::string low = "5A3C1E20-7B4D-4E61-9F02-1C2D3E4F5A01";
    const std::string high = "5A3C1E20-7B4D-4E61-9F02-1C2D3E4F5A02";
    // The library lists two presets and marks the second as its default, so taking simply the
    // first would give Low and not High.
    ASSERT_TRUE(kestotest::AddTestPlayers(
        "PresetDevicePlayer", "<player id=\"PresetDevicePlayer\" name=\"Preset Device\"><path builtin=\"true\"/>"
                              "<encodingPresets><preset uuid=\"" + low + "\" name=\"L\"/><preset uuid=\"" +
                                  high + "\" name=\"H\" default=\"true\"/></encodingPresets></player>"));
    const fs::path encoders =
        fs::path(SketchUtilities::GetConfigurationPath(true, SketchUtilities::kUserConfig, true).ToUtf8()) / "Encoders";
    fs::create_directories(encoders);
    // The file for player 10 names the other preset, so the answer shows which of the two sources
    // was used.
    std::ofstream(encoders / "KestoPlayer10.xml")
        << "<encoders><player><encodingPresets><preset uuid=\"" + low + "\" default=\"true\"/>"
           "</encodingPresets></player></encoders>";
    struct Case {
        const char* what;
        const char16_t* external;
        const char* preset;
    };
    // The documents all carry version 10. The first case shows that a library goes before the
    // numbered player's file, and the second that a library which is not installed does not fall
    // back to that file but to the group's name.
    const Case cases[] = {
        {"a player library", u"PresetDevicePlayer", "High"},
        {"a library that is not installed", u"NoSuchPlayer", "FLV"},
        {"player 10", u"", "Low"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HeldDocument held = TargetedDocument(10, c.external);
        CSketchDoc& doc = *held;
        std::vector<std::unique_ptr<CEncoderPreset>> presets;
        // The document's names for the presets differ from the library's "L" and "H". The match is
        // made by uuid, and the answer is the document's name.
        for (const auto& [name, uuid] : {std::pair{"Low", low}, std::pair{"High", high}}) {
            presets.push_back(std::make_unique<CEncoderPreset>());
            presets.back()->SetName(CString::FromUtf8(name));
            presets.back()->SetCLSID(CString::FromUtf8(uuid));
        }
        // The list has to be in the document before the poll below, which is when the target's
        // default is looked up in it.
        doc.SetEncoderPresetList(presets);
        VideoWizard w(u"/videos/take.mp4", &doc);
        model::VideoImportSelectPageModel page(&w.model);
        page.OnLaunchSedrin();
        page.TimerFunc();
        EXPECT_EQ(page.GetDefaultEncodingPreset().ToUtf8(), c.preset);
    }
}

// A progress bar whose cancel button is found pressed at once.
class StoppingProgress : public kestoprocore::ui::ProgressIndicator {
public:
    // Cancelled from the first question on, so the encoding stops at its earliest check.
    bool CheckCancelButton() override { return true; }
};

class StoppingProgressFactory : public kestoprocore::ui::ProgressIndicatorFactory {
public:
    std::shared_ptr<kestoprocore::ui::ProgressIndicator> CreateProgressIndicator(const std::u16string&,
                                                                                 unsigned) override
    {
        return std::make_shared<StoppingProgress>();
    }
};

// Encoding for embedding with the carried encoder: a video gives the FLV
// file in the folder asked for, at the document's frame rate; a file that
// holds no video says why and gives none; a stop leaves no file.
TEST(VideoImportEncoding, AVideoIsEncodedIntoTheFolderOrSaysWhyOrStops)
{
    const fs::path folder = Root() / "encoding";
    fs::create_directories(folder / "out");
    const fs::path take = folder / "take.mp4";
    ASSERT_TRUE(sedrintest::WriteSourceVideo(take.string(), 160, 120, 250, 25));
    const fs::path notes = folder / "notes.mp4";
    // Named like a video but holding text, so the fault is found when the file is read and not by
    // its name.
    std::ofstream(notes) << "no video";
    const fs::path presets = folder / "presets.txt";
    // The preset asks for 15 frames a second, unlike the document, so the rate measured at the end
    // tells which of the two was followed.
    std::ofstream(presets) << "[Small]\nuuid = 5A3C1E20-7B4D-4E61-9F02-1C2D3E4F5A61\ngroup = FLV\ncontainer = flv\n"
                              "codec = flv\nsize = 160x120\nbitrate = 200\nframerate = 15\n";
    ASSERT_TRUE(dialogs::InstallStandAloneEncoder(CString::FromUtf8(presets.string())));
    const sedrin::Preset preset = CExtSedrin::StandAloneEncoder()->PresetList("FLV").front();
    const HeldDocument held = TargetedDocument(10, u"");
    // The outcomes are kept apart: a failure gives no path and one message, while a stop gives no
    // path and no message, since the user asked for it.
    const struct {
        const char* what;
        fs::path source;
        bool stop;
        std::string encoded;  // empty: none
        const char* says;     // the message's start; empty: none
    } cases[] = {
        {"a video", take, false, (folder / "out" / "take.flv").string(), ""},
        {"no video", notes, false, "", "The file " },
        {"stopped", take, true, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Collects messages for as long as it lives. Made anew for each case, it cannot count a
        // message from the one before.
        dialogtest::RecordedMessages messages;
        if (c.stop)
            kestoprocore::ui::SetProgressIndicatorFactory(std::make_unique<StoppingProgressFactory>());
        const CString encoded = dialogs::EncodeForEmbedding(*held, CString::FromUtf8(c.source.string()), preset,
                                                            CString::FromUtf8((folder / "out").string() + "/"));
        // Put back straight after the call, so that a progress bar that cancels does not reach any
        // later encoding.
        kestoprocore::ui::SetProgressIndicatorFactory(nullptr);
        EXPECT_EQ(encoded.ToUtf8(), c.encoded);
        if (*c.says) {
            ASSERT_EQ(messages.Texts().size(), 1u);
            // rfind with position 0 is a test for the beginning of the text. What follows the
            // colon is the reason and is left open.
            EXPECT_EQ(messages.Texts()[0].rfind(c.says + c.source.string() + " could not be encoded into FLV: ", 0), 0u)
                << messages.Texts()[0];
        } else {
            EXPECT_TRUE(messages.Texts().empty());
        }
    }
    // Only the one video was written, at the document's 24 frames a second.
    std::vector<std::string> written;
    // The stopped case used the same source and folder as the first. The finished take.flv is
    // still there after it, and nothing half written lies beside it.
    for (const auto& entry : fs::directory_iterator(folder / "out"))
        written.push_back(entry.path().filename().string());
    EXPECT_EQ(written, std::vector<std::string>{"take.flv"});
    EXPECT_NEAR(sedrintest::ReadVideoFacts((folder / "out" / "take.flv").string()).frameRate, 24, 0.01);
    CExtSedrin::InstallStandAlone(nullptr);
}

// ----- The wizard on its layout.

struct OnScreen {
    // The order is needed: the resources come first, then the answers and the model, and last the
    // dialog, which takes the model's address.
    dialogtest::TestApp app{KESTO_SOURCE_RESOURCES_DIR};
    VideoWizard w;
    dialogs::VideoImportWizardDialog dialog{&w.model};
    template <class T>
    T& Get(const char* name)
    {
        auto node = dialog.GetNode<T>(name);
        EXPECT_TRUE(node) << name;
        return *node;
    }
    // One button is both Next and Finish. Its text changes with the page, so tests read the text
    // to learn whether a click would end the wizard.
    nubraui::controls::UI_TextButton& Next() { return Get<nubraui::controls::UI_TextButton>("UI_OK"); }
    nubraui::controls::UI_TextButton& Back() { return Get<nubraui::controls::UI_TextButton>("UI_WIZARD_PAGE_BACK"); }
    std::string Page() { return dialog.GetCurrentPage() ? dialog.GetCurrentPage()->GetName() : ""; }
    // Acts as the user's click and so runs the page's handlers, which setting a field of the model
    // would not do.
    void Radio(const char* name) { Get<tarvel::UI_RadioButton_Kesto>(name).UI_UserChangedValue(1); }
    int Run()
    {
        dialog.Launch(u"VideoImportWizard", u"VideoImportWizard", nullptr);
        // Turns the dialog's response into the wizard's answer: 1 for finished, and 2 for anything
        // else.
        return dialog.GetResponse() == 1 ? 1 : 2;
    }
};

TEST(VideoImportWizardDialog, ThePathsThroughThePages)
{
    const fs::path flv = WriteFlv("paths.flv");
    const std::u16string flvPath = CString::FromUtf8(flv.string()).Str();
    {
        // Mobile: Finish on the first page, which writes its answers.
        OnScreen s;
        s.w.model.SetClipFilePath(CString(flvPath));
        dialogtest::ScriptedRun run([&](nubraui::controls::UI_Dialog&) {
            EXPECT_EQ(s.Page(), "show_select_page");
            EXPECT_FALSE(s.Back().IsEnabled());
            // Choosing this deployment makes the first page the last one, so the button changes to
            // Finish without a page change.
            s.Radio("UI_KESTORADIO_VIDIMP_SEDRIN_DEPLOY_DEVICE");
            EXPECT_EQ(s.Next().GetText(), u"Finish");
            EXPECT_TRUE(s.Next().IsEnabled());
            s.Next().Click();
        });
        EXPECT_EQ(s.Run(), 1);
        EXPECT_EQ(Number(s.w.data, Set::selectSourceType), 3);
        EXPECT_EQ(s.w.result.ToUtf8(), flv.string());
        // The skin page was never visited, so its answers are absent and not merely empty.
        EXPECT_EQ(s.w.data.CountKeys(Set::componentSkinURL), 0u);
    }
    {
        // Embedding, back, the component: the skin page; the embedding
        // answers stay. Cancel on the summary leaves the result alone.
        OnScreen s;
        s.w.model.SetClipFilePath(CString(flvPath));
        dialogtest::ScriptedRun run([&](nubraui::controls::UI_Dialog& window) {
            s.Radio("UI_KESTORADIO_VIDIMP_SEDRIN_DEPLOY_EMBED");
            EXPECT_EQ(s.Next().GetText(), u"Next >");
            s.Next().Click();
            EXPECT_EQ(s.Page(), "show_embed_page");
            EXPECT_TRUE(s.Back().IsEnabled());
            // An answer given on the embedding page. It is checked after the wizard has gone back
            // and taken the other path.
            s.Get<nubraui::controls::UI_Popup>("IDC_VIDIMP_SEDRIN_EMBED_IMPORTINTO").UI_UserChangedValue(2);
            s.Next().Click();
            EXPECT_EQ(s.Page(), "show_complete_page");
            s.Back().Click();
            // The second step back, from the embedding page. Going back retraces the pages that
            // were shown.
            s.Back().Click();
            EXPECT_EQ(s.Page(), "show_select_page");
            EXPECT_FALSE(s.Back().IsEnabled());
            s.Radio("UI_KESTORADIO_VIDIMP_SEDRIN_DEPLOY_EXTERNAL");
            s.Next().Click();
            EXPECT_EQ(s.Page(), "show_skin_page");
            s.Next().Click();
            EXPECT_EQ(s.Page(), "show_complete_page");
            EXPECT_EQ(s.Next().GetText(), u"Finish");
            // The pages have written their answers on the way, but the result path is written by
            // Finish alone, so it stays empty.
            window.RequestCancel();
        });
        EXPECT_EQ(s.Run(), 2);
        EXPECT_TRUE(s.w.result.IsEmpty());
        EXPECT_EQ(Number(s.w.data, Set::importInto), 2);
        // The source type is the one chosen last, 1 for the external file. The embedding answers
        // from the first path are left in place beside it.
        EXPECT_EQ(Number(s.w.data, Set::selectSourceType), 1);
        EXPECT_EQ(Text(s.w.data, Set::componentSkinColor).ToUtf8(), "#666666");
    }
}

// Cancel on any page: 2, the result path untouched, nothing imported.
TEST(VideoImportWizardDialog, CancelOnEveryPageGivesTwo)
{
    const fs::path flv = WriteFlv("cancelled.flv");
    // The number is how often Next is clicked before cancelling. Embedding with 2 passes its own
    // page and reaches the summary.
    const struct {
        const char* radio;
        int nexts;
        const char* page;
    } cases[] = {
        {"UI_KESTORADIO_VIDIMP_SEDRIN_DEPLOY_EXTERNAL", 0, "show_select_page"},
        {"UI_KESTORADIO_VIDIMP_SEDRIN_DEPLOY_EXTERNAL", 1, "show_skin_page"},
        {"UI_KESTORADIO_VIDIMP_SEDRIN_DEPLOY_EMBED", 1, "show_embed_page"},
        {"UI_KESTORADIO_VIDIMP_SEDRIN_DEPLOY_EMBED", 2, "show_complete_page"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        OnScreen s;
        s.w.model.SetClipFilePath(CString::FromUtf8(flv.string()));
        // A text planted beforehand. An empty result would not show whether Cancel had cleared it.
        s.w.result = CString(u"untouched");
        dialogtest::ScriptedRun run([&](nubraui::controls::UI_Dialog& window) {
            s.Radio(c.radio);
            for (int i = 0; i < c.nexts; ++i)
                s.Next().Click();
            EXPECT_EQ(s.Page(), c.page);
            window.RequestCancel();
        });
        EXPECT_EQ(s.Run(), 2);
        EXPECT_EQ(s.w.result.ToUtf8(), "untouched");
    }
}

// A player 6 target plays embedded video only: the page opens on it, the
// other deployments and the URL disabled.
TEST(VideoImportWizardDialog, APlayerSixDocumentOpensOnEmbedding)
{
    dialogtest::TestApp app{KESTO_SOURCE_RESOURCES_DIR};
    const HeldDocument held = TargetedDocument(6);
    CSketchDoc& doc = *held;
    VideoWizard w(nullptr, &doc);
    dialogs::VideoImportWizardDialog dialog(&w.model);
    // Counted because the checks are inside the script. If the dialog never opened, none of them
    // would run and the test would pass without having tested anything.
    int runs = 0;
    dialogtest::ScriptedRun run([&](nubraui::controls::UI_Dialog& window) {
        ++runs;
        const auto radio = [&](const char* name) { return dialog.GetNode<tarvel::UI_RadioButton_Kesto>(name); };
        ASSERT_TRUE(radio("UI_KESTORADIO_VIDIMP_SEDRIN_DEPLOY_EMBED"));
        // No source was chosen by the script, so the page itself has moved from its usual first
        // choice to embedding.
        EXPECT_EQ(radio("UI_KESTORADIO_VIDIMP_SEDRIN_DEPLOY_EMBED")->GetValue(), 1);
        EXPECT_TRUE(radio("UI_KESTORADIO_VIDIMP_SEDRIN_DEPLOY_EMBED")->IsEnabled());
        EXPECT_EQ(radio("UI_KESTORADIO_VIDIMP_SEDRIN_DEPLOY_EXTERNAL")->GetValue(), 0);
        EXPECT_FALSE(radio("UI_KESTORADIO_VIDIMP_SEDRIN_DEPLOY_EXTERNAL")->IsEnabled());
        EXPECT_FALSE(radio("UI_KESTORADIO_VIDIMP_SEDRIN_SELECT_URL")->IsEnabled());
        EXPECT_FALSE(radio("UI_KESTORADIO_VIDIMP_SEDRIN_DEPLOY_DEVICE")->IsEnabled());
        window.RequestCancel();
    });
    dialog.Launch(u"VideoImportWizard", u"VideoImportWizard", nullptr);
    EXPECT_EQ(runs, 1);
}

// The mobile deployment follows the target's library: one that does not
// list device video disables it though another installed library has it;
// one that lists it enables it.
TEST(VideoImportWizardDialog, TheMobileRadioFollowsTheTargetLibrarysDeviceVideo)
{
    dialogtest::TestApp app{KESTO_SOURCE_RESOURCES_DIR};
    // The two libraries differ in the deviceVideo feature. Both are installed in both cases, so
    // having it somewhere is not enough to enable the button.
    ASSERT_TRUE(kestotest::AddTestPlayers(
        "MobileVideoPlayer", R"(<player id="MobileVideoPlayer" name="Mobile Video" version="10" minasversion="1">)"
                             R"(<path builtin="true"/><feature name="deviceVideo" supported="true"/></player>)"));
    ASSERT_TRUE(kestotest::AddTestPlayers(
        "PlainPlayer", R"(<player id="PlainPlayer" name="Plain" version="10" minasversion="1">)"
                       R"(<path builtin="true"/></player>)"));
    const struct {
        const char16_t* target;
        bool enabled;
    } cases[] = {{u"PlainPlayer", false}, {u"MobileVideoPlayer", true}};
    for (const auto& c : cases) {
        const bool enabled = c.enabled;
        SCOPED_TRACE(CString(c.target).ToUtf8());
        const HeldDocument held = TargetedDocument(10, c.target);
        CSketchDoc& doc = *held;
        VideoWizard w(nullptr, &doc);
        dialogs::VideoImportWizardDialog dialog(&w.model);
        int runs = 0;
        dialogtest::ScriptedRun run([&](nubraui::controls::UI_Dialog& window) {
            ++runs;
            const auto radio = [&](const char* name) { return dialog.GetNode<tarvel::UI_RadioButton_Kesto>(name); };
            ASSERT_TRUE(radio("UI_KESTORADIO_VIDIMP_SEDRIN_DEPLOY_DEVICE"));
            EXPECT_EQ(radio("UI_KESTORADIO_VIDIMP_SEDRIN_DEPLOY_DEVICE")->IsEnabled(), enabled);
            // Embedding stays possible in both cases, which shows that the missing feature takes
            // away the mobile choice and not the page.
            EXPECT_TRUE(radio("UI_KESTORADIO_VIDIMP_SEDRIN_DEPLOY_EMBED")->IsEnabled());
            window.RequestCancel();
        });
        dialog.Launch(u"VideoImportWizard", u"VideoImportWizard", nullptr);
        EXPECT_EQ(runs, 1);
    }
}

TEST(VideoImportWizardDialog, TheSourcePageFollowsTheURLAndTheBrowsedFile)
{
    const fs::path flv = WriteFlv("browsed.flv");
    OnScreen s;
    nubraui::dialogs::FileDialogRequest asked;
    // Stands in for the system's open dialog. It keeps the request for the checks at the end and
    // answers with the file as if the user had picked it.
    auto previous = nubraui::dialogs::SetFileDialogBackend(
        [&](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest& request) {
            asked = request;
            nubraui::dialogs::FileDialogResult result;
            result.chosen = true;
            result.paths = {CString::FromUtf8(flv.string()).Str()};
            return result;
        });
    dialogtest::ScriptedRun run([&](nubraui::controls::UI_Dialog&) {
        EXPECT_FALSE(s.Next().IsEnabled());
        s.Radio("UI_KESTORADIO_VIDIMP_SEDRIN_SELECT_URL");
        auto& url = s.Get<nubraui::controls::UI_TextEdit>("IDC_VIDIMP_SEDRIN_SELECT_URL_PATH");
        EXPECT_TRUE(url.IsEnabled());
        url.UI_UserEditedText(u"ftp://a/b.flv");
        EXPECT_FALSE(s.Next().IsEnabled());
        url.UI_UserEditedText(u"rtmp://a/b.flv");
        EXPECT_TRUE(s.Next().IsEnabled());
        s.Radio("UI_KESTORADIO_VIDIMP_SEDRIN_SELECT_FILE");
        // The URL was good, but the source is now a file and none has been chosen, so Next goes
        // off again.
        EXPECT_FALSE(s.Next().IsEnabled());
        s.Get<nubraui::controls::UI_TextButton>("IDC_VIDIMP_SEDRIN_SELECT_FILE_BROWSE").Click();
        EXPECT_EQ(s.Get<nubraui::controls::UI_StaticText>("IDC_VIDIMP_SEDRIN_SELECT_FILE_CURRENT").GetText(),
                  CString::FromUtf8(flv.string()).Str());
        // Browsing has set the path, and the page judges it anew without a further click.
        EXPECT_TRUE(s.Next().IsEnabled());
        s.Next().Click();
        EXPECT_EQ(s.Page(), "show_skin_page");
        const std::u16string message =
            s.Get<nubraui::controls::UI_StaticText>("ID_VidimpSedrinSkinPage_Message").GetText();
        EXPECT_EQ(message.substr(0, 16), u"The video's skin");
        EXPECT_NE(message.find(u"select \"Custom\" in"), std::u16string::npos);
        // The first of two clicks: the skin page leads to the summary, and the summary's button
        // finishes.
        s.Next().Click();
        s.Next().Click();
    });
    EXPECT_EQ(s.Run(), 1);
    // The backend refers to local variables of this test, so it must not stay installed after
    // them.
    nubraui::dialogs::SetFileDialogBackend(previous);
    EXPECT_EQ(s.w.result.ToUtf8(), flv.string());
    // The URL typed earlier is kept in the answers, while the source type says that the file is
    // the one used.
    EXPECT_EQ(Text(s.w.data, Set::selectURLPath).ToUtf8(), "rtmp://a/b.flv");
    EXPECT_EQ(Number(s.w.data, Set::selectSourceType), 1);
    EXPECT_EQ(Number(s.w.data, Set::showHelpWhenDone), 0);
    // The open dialog's title and filters are shown localised.
    EXPECT_EQ(asked.title, u"Open");
    ASSERT_EQ(asked.filters.size(), 6u);
    // The description lists the extensions as patterns, while the extension field has them bare.
    // Both are separated by semicolons.
    EXPECT_EQ(asked.filters[0].description, u"Video for Corvane Kesto (*.flv;*.f4v)");
    EXPECT_EQ(asked.filters[0].extension, u"flv;f4v");
    EXPECT_EQ(asked.filters[4].description.substr(0, 19), u"All Video Formats (");
}

} // namespace

namespace {

// The preview's player: records the requests and answers the two queries.
struct SkinPlayer : dialogs::SkinPreviewPlayer {
    void SetVariable(const std::string& name, const std::string& value) override
    {
        sent.push_back("var " + name + "=" + value);
    }
    void CallFunction(const std::string& name) override { sent.push_back("call " + name); }
    bool CallFunction2(const std::string& request, std::string& reply) override
    {
        sent.push_back(request);
        // The size query is recognised by its exact text. Any other query is taken as the question
        // whether the skin can be coloured.
        const bool size = request == R"(<invoke name="getDimensions"/>)";
        const std::optional<std::string>& answer = size ? dimensions : colourable;
        // Answering false stands for a skin that has not loaded yet. The request has been logged
        // by then, so unanswered queries can be counted too.
        if (!answer)
            return false;
        reply = *answer;
        return true;
    }
    void LoadResourceMovie(const std::u16string& name) override { sent.push_back("movie " + CString(name).ToUtf8()); }
    std::vector<std::string> sent;
    // Empty until a test fills it. That lets one player be first silent and then responsive.
    std::optional<std::string> dimensions;
    std::optional<std::string> colourable;
};

} // namespace

// The skin page plays the chosen skin in its preview: a skin file is
// loaded and asked for its size (five times at most) and whether it takes
// a colour; None loads no skin; the custom entry hides the skin, so a
// typed URL never plays; the separator changes nothing.
TEST(VideoImportWizardDialog, TheSkinPagePlaysTheChosenSkinInItsPreview)
{
    const fs::path app = SkinsFolder(SketchUtilities::kAppConfig);
    ASSERT_FALSE(app.empty());
    std::ofstream(app / "Framed.swf") << "FWS";
    std::ofstream(app / "Plain.swf") << "FWS";
    SelectSkin::SetDefaultSkinPath(CString(u"Framed.swf"), 3);
    // Refers to a player that the dialog owns. It is set when the maker runs and may be used while
    // the dialog lives.
    SkinPlayer* player = nullptr;
    custom_controls::SetPlaceholderPlayerPreviewMaker([] { return std::make_shared<nubraui::controls::UI_View>(); });
    dialogs::SetSkinPreviewPlayerMaker([&](nubraui::controls::UI_View&) {
        auto made = std::make_unique<SkinPlayer>();
        // The address has to be taken before the pointer is handed over, because afterwards it is
        // owned elsewhere.
        player = made.get();
        return made;
    });
    // Declared before the wizard and its dialog and therefore destroyed after them, so the makers
    // stay installed as long as the dialog may use them. It also runs when an ASSERT ends the test
    // early.
    struct Restore {
        fs::path folder;
        ~Restore()
        {
            custom_controls::SetPlaceholderPlayerPreviewMaker(nullptr);
            dialogs::SetSkinPreviewPlayerMaker(nullptr);
            std::error_code error;
            fs::remove(folder / "Framed.swf", error);
            fs::remove(folder / "Plain.swf", error);
        }
    } restore{app};

    dialogtest::TestApp testApp{KESTO_SOURCE_RESOURCES_DIR};
    const HeldDocument held = MakeHeldDocument();
    held->AddProfile(CString(u"Default"));
    held->WritePublishProfileInt(u"Vector", u"Version", 10);
    held->WritePublishProfileInt(u"Vector", u"ActionScriptVersion", 3);
    VideoWizard w(nullptr, held.get());
    // A usable clip is needed, or Next on the first page would be off and the skin page out of
    // reach.
    w.model.SetClipFilePath(CString::FromUtf8(WriteFlv("skinned.flv").string()));
    dialogs::VideoImportWizardDialog dialog(&w.model);
    // Time passes only when the test advances this clock, so the number of queries does not depend
    // on the machine's speed.
    auto& clock = orrin::uisupport::ManualTimerBackend::Get();
    const std::string framedUri = "file://" + (app / "Framed.swf").string();
    dialogtest::ScriptedRun run([&](nubraui::controls::UI_Dialog&) {
        ASSERT_TRUE(player);
        // The remembered skin was loaded as the wizard started.
        ASSERT_GE(player->sent.size(), 3u);
        // The loader movie comes first, because the calls that follow are addressed to it. The
        // colour is sent before the skin, so the skin is loaded with its colour already known.
        EXPECT_EQ(player->sent[0], "movie SkinLoaderAS3");
        EXPECT_EQ(player->sent[1],
                  R"(<invoke name="setColor"><arguments><number>0x666666</number><number>0.85</number></arguments></invoke>)");
        EXPECT_EQ(player->sent[2],
                  R"(<invoke name="loadIt"><arguments><string>)" + framedUri + "</string></arguments></invoke>");
        dialog.GetNode<nubraui::controls::UI_TextButton>("UI_OK")->Click();
        ASSERT_EQ(std::string(dialog.GetCurrentPage()->GetName()), "show_skin_page");
        auto& sizeText = *dialog.GetNode<nubraui::controls::UI_StaticText>("UI_WIDTH_HEIGHT");
        auto& swatch = *dialog.GetNode<nubraui::controls::UI_View>("UI_SKIN_COLOR");
        // A skin that never answers: five queries, then no minimum size.
        player->sent.clear();
        // Eight ticks for five expected queries: the three spare ones would show a query that goes
        // on past the limit.
        for (int i = 0; i < 8; ++i)
            clock.Advance(250);
        EXPECT_EQ(std::count(player->sent.begin(), player->sent.end(), R"(<invoke name="getDimensions"/>)"), 5);
        EXPECT_EQ(sizeText.GetText(), u"No minimum width or height");
        // A skin that has not said that it takes a colour counts as one that does not, so the
        // swatch stays off.
        EXPECT_FALSE(swatch.IsEnabled());

        auto& popup = *dialog.GetNode<nubraui::controls::UI_Popup>("UI_POPUP_SKIN");
        const auto names = w.data.CountKeys(Set::componentSkinURL);
        // The skin is already playing, but the answer is written when the page is left forward, so
        // there is none yet.
        EXPECT_EQ(names, 0u);
        int plain = -1, separator = -1;
        // Entries are found by their text, since other skins may be in the folders. The separator
        // is a row of 53 dashes.
        for (size_t i = 0; i < popup.GetItems().size(); ++i) {
            if (popup.GetItems()[i] == u"Plain.swf")
                plain = static_cast<int>(i);
            if (popup.GetItems()[i] == std::u16string(53, u'-'))
                separator = static_cast<int>(i);
        }
        ASSERT_GE(plain, 1);
        // The separator follows the skin files and the custom entry comes right after it, which is
        // why separator + 1 is used below.
        ASSERT_GT(separator, plain);
        // A skin that answers: its size, and a colour it takes.
        player->dimensions = "<object><property id=\"minWidth\"><number>320</number></property>"
                             "<property id=\"minHeight\"><number>42</number></property></object>";
        player->colourable = "<true/>";
        popup.UI_UserChangedValue(plain);
        // One tick is enough now that the player answers: both the size and the colour question
        // are settled by it.
        clock.Advance(250);
        EXPECT_EQ(sizeText.GetText(), u"Minimum width: 320    Minimum height: 42");
        EXPECT_TRUE(swatch.IsEnabled());
        // The separator puts the list back; the same entry again does nothing.
        player->sent.clear();
        popup.UI_UserChangedValue(separator);
        // The popup has already moved to the separator when the page hears of it, so the page has
        // to set it back to the entry before.
        EXPECT_EQ(static_cast<int>(popup.GetValue()), plain);
        popup.UI_UserChangedValue(plain);
        EXPECT_TRUE(player->sent.empty());
        // The custom entry: the skin hidden, the typed URL never played.
        popup.UI_UserChangedValue(separator + 1);
        auto& url = *dialog.GetNode<nubraui::controls::UI_TextEdit>("UI_EDIT_URL");
        EXPECT_TRUE(url.IsEnabled());
        url.UI_UserEditedText(u"http://elsewhere/Skin.swf");
        // Time for eight more ticks, so that a load or a query caused by the typed URL would have
        // shown itself in the log.
        for (int i = 0; i < 8; ++i)
            clock.Advance(250);
        // The whole log since the separator: the skin was hidden, and neither the URL nor a query
        // was sent.
        EXPECT_EQ(player->sent, std::vector<std::string>{R"(<invoke name="hideIt"/>)"});
        EXPECT_FALSE(swatch.IsEnabled());
        // None loads no skin; the typed URL is kept for the custom entry.
        popup.UI_UserChangedValue(0);
        // None is sent as a load with an empty name, which replaces the skin that was playing
        // before.
        EXPECT_EQ(player->sent.back(), R"(<invoke name="loadIt"><arguments><string></string></arguments></invoke>)");
        popup.UI_UserChangedValue(separator + 1);
        EXPECT_EQ(url.GetText(), u"http://elsewhere/Skin.swf");
        dialog.GetNode<nubraui::controls::UI_TextButton>("UI_OK")->Click();
        EXPECT_EQ(std::string(dialog.GetCurrentPage()->GetName()), "show_complete_page");
        dialog.GetNode<nubraui::controls::UI_TextButton>("UI_OK")->Click();
    });
    dialog.Launch(u"VideoImportWizard", u"VideoImportWizard", nullptr);
    EXPECT_EQ(dialog.GetResponse(), 1);
    // The typed URL goes into the answers although it was never played.
    EXPECT_EQ(Text(w.data, Set::componentSkinURL).ToUtf8(), "http://elsewhere/Skin.swf");
    SelectSkin::SetDefaultSkinPath(CString(), 3);
}

// A view's left edge in its window's coordinates.
float LeftInWindow(const nubraui::controls::UI_View& view)
{
    float x = view.GetFrame().x;
    // Frames are relative to the parent view, so the offsets are added up to the top. The controls
    // compared below may sit in different containers.
    for (const nubraui::controls::UI_View* parent = view.GetParentView(); parent; parent = parent->GetParentView())
        x += parent->GetFrame().x;
    return x;
}

// The colour controls end where the URL field ends (the swatch at its
// right end, its label 2 units before it) and the skin list ends 10 units
// before the label.
void ExpectTheColourControlsLinedUp(nubraui::controls::UI_View& window)
{
    using nubraui::controls::FindViewByID;
    nubraui::controls::UI_View* popup = FindViewByID(window, "UI_POPUP_SKIN");
    nubraui::controls::UI_View* swatch = FindViewByID(window, "UI_SKIN_COLOR");
    nubraui::controls::UI_View* label = FindViewByID(window, "UI_COLOR_TEXT");
    nubraui::controls::UI_View* url = FindViewByID(window, "UI_EDIT_URL");
    ASSERT_TRUE(popup && swatch && label && url);
    // Right edges are compared, each the left edge plus the width. The swatch's equals the URL
    // field's.
    EXPECT_FLOAT_EQ(LeftInWindow(*swatch) + swatch->GetFrame().width, LeftInWindow(*url) + url->GetFrame().width);
    // With the swatch at 300, for example, the label would end at 298. The gap belongs to the
    // label's right end, so a longer label grows to the left.
    EXPECT_FLOAT_EQ(LeftInWindow(*label) + label->GetFrame().width, LeftInWindow(*swatch) - 2);
    EXPECT_FLOAT_EQ(LeftInWindow(*popup) + popup->GetFrame().width, LeftInWindow(*label) - 10);
}

// The skin list follows the document's target player (player 8 and up)
// under its feature name, covered while the player does not support it;
// for a script 3 document the swatch's popup offers the alpha field. The
// colour controls line up with the URL field on the wizard's skin page and
// in the chooser dialog.
TEST(VideoImportWizardDialog, TheSkinControlsFollowThePlayerAndLineUpWithTheURLField)
{
    // Player 8 has the list but not the alpha field, which needs script 3. Player 7 lacks both,
    // and its list is covered as well as disabled.
    const struct {
        int player, script;
        bool listEnabled, alphaOffered;
    } cases[] = {{10, 3, true, true}, {8, 2, true, false}, {7, 2, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE("player " + std::to_string(c.player) + ", script " + std::to_string(c.script));
        dialogtest::TestApp testApp{KESTO_SOURCE_RESOURCES_DIR};
        const HeldDocument held = MakeHeldDocument();
        held->AddProfile(CString(u"Default"));
        held->WritePublishProfileInt(u"Vector", u"Version", c.player);
        held->WritePublishProfileInt(u"Vector", u"ActionScriptVersion", c.script);
        VideoWizard w(nullptr, held.get());
        w.model.SetClipFilePath(CString::FromUtf8(WriteFlv("aligned.flv").string()));
        dialogs::VideoImportWizardDialog dialog(&w.model);
        int runs = 0;
        dialogtest::ScriptedRun run([&](nubraui::controls::UI_Dialog& window) {
            ++runs;
            using nubraui::controls::FindViewByID;
            // Found while the first page is still showing, so the controls of the skin page exist
            // before that page is reached.
            auto* popup = dynamic_cast<tarvel::UI_Popup_Kesto*>(FindViewByID(window, "UI_POPUP_SKIN"));
            auto* swatch = dynamic_cast<tarvel::KestoColorSwatchButton*>(FindViewByID(window, "UI_SKIN_COLOR"));
            ASSERT_TRUE(popup && swatch);
            EXPECT_EQ(popup->IsEnabled(), c.listEnabled);
            EXPECT_EQ(popup->GetOverlay() != nullptr, !c.listEnabled);
            EXPECT_EQ(popup->GetFeatureName().ToUtf8(), "Skin:");
            // The option is a bit that forbids alpha, so alpha is offered where the bit is clear.
            EXPECT_EQ((swatch->GetSwatchOptions() & tarvel::KestoColorSwatchButton::kSwatchNoAlpha) == 0,
                      c.alphaOffered);
            // For player 7 the run ends on the first page, because its skin list cannot be used.
            if (c.listEnabled) {
                dialog.GetNode<nubraui::controls::UI_TextButton>("UI_OK")->Click();
                ASSERT_EQ(std::string(dialog.GetCurrentPage()->GetName()), "show_skin_page");
                ExpectTheColourControlsLinedUp(window);
            }
            window.RequestCancel();
        });
        dialog.Launch(u"VideoImportWizard", u"VideoImportWizard", nullptr);
        EXPECT_EQ(runs, 1);
    }

    dialogtest::TestApp testApp{KESTO_SOURCE_RESOURCES_DIR};
    SelectSkin choice;
    choice.m_skinColor = CString(u"#666666");
    choice.m_skinAlpha = CString(u"0.85");
    // The chooser is opened with no skin, so the alignment is measured without one being loaded.
    // The checks are the ones used for the wizard's page.
    choice.Init(CString(), 3);
    int runs = 0;
    dialogtest::ScriptedRun run([&](nubraui::controls::UI_Dialog& window) {
        ++runs;
        auto* swatch =
            dynamic_cast<tarvel::KestoColorSwatchButton*>(nubraui::controls::FindViewByID(window, "UI_SKIN_COLOR"));
        ASSERT_TRUE(swatch);
        EXPECT_EQ(swatch->GetSwatchOptions() & tarvel::KestoColorSwatchButton::kSwatchNoAlpha, 0u);
        ExpectTheColourControlsLinedUp(window);
        window.RequestCancel();
    });
    // Cancel is answered with 2 and OK with 1, as for the wizard.
    EXPECT_EQ(dialogs::DoSelectSkinIlskDialog(choice), 2);
    EXPECT_EQ(runs, 1);
}

// The chooser dialog on a caller's choice: a skin no folder has opens on
// the custom entry with its URL, kept by OK; a listed skin opens on its
// entry; Cancel leaves the choice as it was (its custom URL aside).
TEST(SelectSkinIlskDialog, TheCallersSkinOpensTheDialogAndOKGivesTheChoiceBack)
{
    dialogtest::TestApp testApp{KESTO_SOURCE_RESOURCES_DIR};
    const fs::path app = SkinsFolder(SketchUtilities::kAppConfig);
    ASSERT_FALSE(app.empty());
    std::ofstream(app / "Listed.swf") << "FWS";
    // Takes the skin file away and clears the remembered skin, also after an early end through an
    // ASSERT.
    struct Cleanup {
        fs::path file;
        ~Cleanup()
        {
            std::error_code error;
            fs::remove(file, error);
            SelectSkin::SetDefaultSkinPath(CString(), 3);
        }
    } cleanup{app / "Listed.swf"};
    // The last two cases open on the same skin and differ in the button. After Cancel the choice
    // still has no skin path, although the dialog had the skin selected.
    const struct {
        const char16_t* skin;
        bool ok;
        const char* shownURL;
        const char* chosen;  // GetSkinPath after the run
    } cases[] = {
        {u"http://h/S.swf", true, "http://h/S.swf", "http://h/S.swf"},
        {u"Listed.swf", true, "", "Listed.swf"},
        {u"Listed.swf", false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.skin).ToUtf8() + (c.ok ? " OK" : " Cancel"));
        SelectSkin choice;
        choice.m_skinColor = CString(u"#666666");
        choice.m_skinAlpha = CString(u"0.85");
        choice.Init(CString(c.skin), 3);
        int runs = 0;
        dialogtest::ScriptedRun run([&](nubraui::controls::UI_Dialog& window) {
            ++runs;
            auto* url = dynamic_cast<nubraui::controls::UI_TextEdit*>(nubraui::controls::FindViewByID(window, "UI_EDIT_URL"));
            auto* popup = dynamic_cast<nubraui::controls::UI_Popup*>(nubraui::controls::FindViewByID(window, "UI_POPUP_SKIN"));
            ASSERT_TRUE(url && popup);
            EXPECT_EQ(CString(url->GetText()).ToUtf8(), c.shownURL);
            // The field is usable when the custom entry is selected and disabled when a listed
            // skin is.
            EXPECT_EQ(url->IsEnabled(), std::string(c.shownURL) != "");
            const auto& items = popup->GetItems();
            // The popup's value is an index into its items, so the text at that index is the entry
            // the user sees.
            EXPECT_EQ(items[static_cast<size_t>(popup->GetValue())],
                      std::string(c.shownURL).empty() ? u"Listed.swf" : u"Custom Skin URL");
            if (c.ok)
                window.RequestDefault();
            else
                window.RequestCancel();
        });
        EXPECT_EQ(dialogs::DoSelectSkinIlskDialog(choice), c.ok ? 1 : 2);
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(choice.GetSkinPath().ToUtf8(), c.chosen);
        // The caller's skin is put into the custom URL whichever way the dialog ends. For
        // Listed.swf the field in the dialog was nevertheless shown empty.
        EXPECT_EQ(choice.m_customUrl.ToUtf8(), CString(c.skin).ToUtf8());
        // Remembering belongs to OK. After Cancel there is nothing new to compare.
        if (c.ok)
            EXPECT_EQ(SelectSkin::GetDefaultSkinPath(3).ToUtf8(), c.chosen);
    }
}
