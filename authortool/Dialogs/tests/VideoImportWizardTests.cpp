// The video import form: its answers for the import, one clip named after
// the file, and an accepted file only.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Dialogs/standin/VideoImportWizard.h"
#include "ImportExport/VideoImport.h"
#include "ObjectStore/standin/WizardDataCollection.h"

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

} // namespace
