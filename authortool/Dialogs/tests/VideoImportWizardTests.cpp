// The video import form: its answers for the import, one clip named after
// the file, an accepted file only; for the playback component the source
// kind, the URL and the skin fields, refused with a reason when they would
// not load.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Dialogs/standin/VideoImportWizard.h"
#include "ImportExport/ExtSedrin.h"
#include "ImportExport/VideoImport.h"
#include "ObjectStore/standin/WizardDataCollection.h"
#include "Utility/ConfigurationFolders.h"

namespace {

TEST(VideoImportWizardModel, AnswersNameOneClipAfterTheFile)
{
    const std::filesystem::path file = std::filesystem::path(std::getenv("KESTO_TEST_ROOT")) / "My clip.flv";
    std::ofstream(file) << "FLV";
    tarvel::model::VideoImportWizardModel form(nullptr, CString::FromUtf8(file.string()), false);
    EXPECT_FALSE(form.m_placeOnStage);
    EXPECT_TRUE(form.ValidateAndApply());
    form.m_importInto = 1;
    form.m_audioTrack = 0;
    CWizardDataCollection answers;
    form.WriteAnswers(answers);
    EXPECT_EQ(CVideoImport::DeployMethodFromCollectionEx(&answers), CVideoImport::kDeployEmbed);
    EXPECT_EQ(CVideoImport::FindInt(&answers, CVideoImport::SetStr::importInto, -1), 1);
    EXPECT_EQ(CVideoImport::FindInt(&answers, CVideoImport::SetStr::audioTrack, -1), 0);
    EXPECT_FALSE(CVideoImport::FindBool(&answers, CVideoImport::SetStr::placeOnStage, true));
    EXPECT_TRUE(CVideoImport::FindBool(&answers, CVideoImport::SetStr::expandTimeline, false));
    ASSERT_EQ(answers.CountKeys("clip"), 1);
    std::string name;
    EXPECT_TRUE(answers.FindCollection("clip")->FindString("clipname", name));
    EXPECT_EQ(name, "My clip");

    form.m_path = CString(u"/no/such/clip.flv");
    EXPECT_FALSE(form.ValidateAndApply());
    form.m_path = CString();
    EXPECT_FALSE(form.ValidateAndApply());
}

std::string Text(const CWizardDataCollection& answers, const char16_t* key)
{
    std::string value = "(none)";
    answers.FindString(CString(key).ToUtf8(), value);
    return value;
}

TEST(VideoImportWizardModel, APlaybackComponentTakesTheFileOrTheURLWithItsSkin)
{
    using Form = tarvel::model::VideoImportWizardModel;
    using Set = CVideoImport::SetStr;
    const std::filesystem::path file = std::filesystem::path(std::getenv("KESTO_TEST_ROOT")) / "movie.flv";
    std::ofstream(file) << "FLV";
    Form form(nullptr, CString::FromUtf8(file.string()), true);
    form.m_deployment = Form::kComponent;
    form.m_skinURL = CString(u"Skin.swf");
    EXPECT_TRUE(form.ValidateAndApply());
    CWizardDataCollection local;
    form.WriteAnswers(local);
    EXPECT_EQ(CVideoImport::FindInt(&local, Set::selectSourceType, -1), 1);
    EXPECT_EQ(CVideoImport::DeployMethodFromCollectionEx(&local), CVideoImport::kDeployProgressive);
    EXPECT_EQ(Text(local, Set::componentSkinURL), "Skin.swf");
    EXPECT_EQ(Text(local, Set::componentSkinColor), "#666666");
    EXPECT_EQ(Text(local, Set::componentSkinAlpha), "0.85");
    EXPECT_EQ(Text(local, Set::selectURLPath), "(none)");

    // A URL source: the method comes from the URL, the file plays no part.
    form.m_deployment = Form::kComponentFromURL;
    form.m_path = CString();
    const struct {
        const char16_t* url;
        int method;  // -1: refused
    } urls[] = {
        {u"rtmp://host/app/clip.flv", CVideoImport::kDeployKestoCom},
        {u"RTMPT://host/app/live", CVideoImport::kDeployNuvel},
        {u"http://host/media/clip.flv", CVideoImport::kDeployProgressive},
        {u"media/clip.flv", CVideoImport::kDeployProgressive},
        {u"", -1},
        {u"ftp://host/clip.flv", -1},
        {u"javascript:alert(1)", -1},
        {u"http:clip.flv", -1},
        {u"http://host/a clip.flv", -1},
    };
    for (const auto& c : urls) {
        SCOPED_TRACE(CString(c.url).ToUtf8());
        form.m_url = CString(c.url);
        ASSERT_EQ(form.ValidateAndApply(), c.method >= 0);
        if (c.method < 0) {
            EXPECT_FALSE(form.Problem().IsEmpty());
            continue;
        }
        CWizardDataCollection answers;
        form.WriteAnswers(answers);
        EXPECT_EQ(CVideoImport::FindInt(&answers, Set::selectSourceType, -1), CVideoImport::kSourceTypeURL);
        EXPECT_EQ(CVideoImport::DeployMethodFromCollectionEx(&answers), c.method);
        EXPECT_EQ(Text(answers, Set::selectURLPath), CString(c.url).ToUtf8());
    }

    // The skin colour and alpha as the component takes them.
    form.m_url = CString(u"http://host/clip.flv");
    const struct {
        const char16_t* color;
        const char16_t* alpha;
        bool accepted;
    } skins[] = {
        {u"#00ff7F", u"1", true},  {u"#000000", u"0.0", true}, {u"000000", u"0.5", false},
        {u"#00ff7", u"0.5", false}, {u"#00ff7g", u"0.5", false}, {u"#000000", u"1.5", false},
        {u"#000000", u"-0.1", false}, {u"#000000", u"", false}, {u"#000000", u"0.5\"", false},
    };
    for (const auto& c : skins) {
        form.m_skinColor = CString(c.color);
        form.m_skinAlpha = CString(c.alpha);
        EXPECT_EQ(form.ValidateAndApply(), c.accepted) << CString(c.color).ToUtf8() << " " << CString(c.alpha).ToUtf8();
    }
    // Embedding does not look at the skin, nor writes it.
    form.m_deployment = Form::kEmbed;
    form.m_path = CString::FromUtf8(file.string());
    EXPECT_TRUE(form.ValidateAndApply());
    CWizardDataCollection embedded;
    form.WriteAnswers(embedded);
    EXPECT_EQ(Text(embedded, Set::componentSkinURL), "(none)");
    EXPECT_EQ(CVideoImport::FindInt(&embedded, Set::selectSourceType, -1), 2);
    form.m_deployment = 7;
    EXPECT_FALSE(form.ValidateAndApply());
}


// The default preset of a player version comes from "KestoPlayer<N>.xml" in
// the configuration's Encoders folder: only a file of the expected shape
// names one.
TEST(VideoImportWizardModel, ThePlayersDefaultPresetFileNamesOnePresetOrNone)
{
    const std::filesystem::path encoders =
        std::filesystem::path(SketchUtilities::GetConfigurationPath(true, SketchUtilities::kUserConfig, true).ToUtf8()) /
        "Encoders";
    std::filesystem::create_directories(encoders);
    const std::string uuid = "5A3C1E20-7B4D-4E61-9F02-1C2D3E4F5A62";
    const std::string preset = "<preset uuid=\"" + uuid + "\" default=\"TRUE\"/>";
    struct Case {
        const char* what;
        std::string text;
        bool names;
    };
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
    int version = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(encoders / ("KestoPlayer" + std::to_string(version) + ".xml")) << c.text;
        EXPECT_EQ(tarvel::model::VideoImportWizardModel::GetDefaultEncoderPresetForOldPlayer(version).ToUtf8(),
                  c.names ? uuid : "00000000-0000-0000-0000-000000000000");
        ++version;
    }
    EXPECT_EQ(tarvel::model::VideoImportWizardModel::GetDefaultEncoderPresetForOldPlayer(99).ToUtf8(),
              "00000000-0000-0000-0000-000000000000");
}

// Without a document the form starts polling on Launch but launches
// nothing, lists nothing and encodes nothing.
TEST(VideoImportWizardModel, WithoutADocumentTheEncoderIsNotLaunched)
{
    const std::filesystem::path file = std::filesystem::path(std::getenv("KESTO_TEST_ROOT")) / "clip.mp4";
    std::ofstream(file) << "video";
    tarvel::model::VideoImportWizardModel form(nullptr, CString::FromUtf8(file.string()), true);
    form.OnLaunchSedrin();
    EXPECT_TRUE(form.IsPolling());
    form.TimerFunc();
    EXPECT_TRUE(form.PresetNames().empty());
    EXPECT_FALSE(form.StartEncode());
    EXPECT_FALSE(form.IsEncoding());
    EXPECT_EQ(form.m_path.ToUtf8(), file.string());
    EXPECT_EQ(form.GetDefaultEncodingPreset().ToUtf8(), "FLV");
}

// A damaged preset file installs no encoder and says why; a good one
// installs it with its presets.
TEST(VideoImportWizardModel, TheEncodersPresetFileIsReadWhenItIsInstalled)
{
    const std::filesystem::path folder = std::filesystem::path(std::getenv("KESTO_TEST_ROOT"));
    const std::filesystem::path damaged = folder / "damaged.txt";
    std::ofstream(damaged) << "[Small]\nuuid = 5A3C1E20-7B4D-4E61-9F02-1C2D3E4F5A61\nsize = 15x15\n";
    EXPECT_FALSE(tarvel::dialogs::InstallStandAloneEncoder(CString::FromUtf8(damaged.string())));
    EXPECT_FALSE(CExtSedrin::StandAloneEncoder());
    EXPECT_EQ(tarvel::dialogs::StandAloneEncoderFault().ToUtf8(),
              damaged.string() + ", line 3: the size is WIDTHxHEIGHT, even, from 16 to 4096, or source");

    const std::filesystem::path good = folder / "good.txt";
    std::ofstream(good) << "[Small]\nuuid = 5A3C1E20-7B4D-4E61-9F02-1C2D3E4F5A61\ngroup = FLV\ncontainer = flv\n"
                           "codec = flv\nsize = 160x120\nbitrate = 200\nframerate = 15\n";
    ASSERT_TRUE(tarvel::dialogs::InstallStandAloneEncoder(CString::FromUtf8(good.string())));
    ASSERT_TRUE(CExtSedrin::StandAloneEncoder());
    EXPECT_EQ(tarvel::dialogs::StandAloneEncoderFault().ToUtf8(), "");
    EXPECT_EQ(CExtSedrin::StandAloneEncoder()->PresetList("FLV").size(), 1u);
    CExtSedrin::InstallStandAlone(nullptr);
}

} // namespace
