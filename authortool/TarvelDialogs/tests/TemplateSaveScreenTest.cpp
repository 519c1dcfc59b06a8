// Save as Template on screen (offscreen), modal over the application's main
// window: its category is an editable combo box whose typed text and chosen
// item both reach the model.
#include "TarvelDialogs/TemplateSaveIlskDialog.h"

#include "Dialogs/tests/DialogScreenSupport.h"

#include "AppFramework/SketchDoc.h"
#include "Utility/ConfigurationFolders.h"
#include "AppDocuments/KsDocument.h"
#include "AppResources/ResourceManager.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using dialogscreen::WhenModal;

class TemplateSaveScreenTest : public testing::Test, protected dialogscreen::MainWindowApp {
protected:
    void SetUp() override
    {
        Start();
        app->SetResourceManager(std::make_unique<kestopro::ResourceManager>(KESTO_SOURCE_RESOURCES_DIR));
    }
    void TearDown() override { Stop(); }
};

TEST_F(TemplateSaveScreenTest, TheCategoryCanBeTypedOrChosen)
{
    fs::create_directories(
        fs::u8path(SketchUtilities::GetConfigurationPath(true, SketchUtilities::kUserConfig, true).ToUtf8()) /
        "Templates" / "Ads");
    auto* document = dynamic_cast<kestopro::KsDocument*>(app->CreateKSADocument(4));
    ASSERT_TRUE(document && document->GetSketchDoc());
    tarvel::model::TemplateSaveIlskDialogModel model(document->GetSketchDoc());
    tarvel::dialogs::TemplateSaveIlskDialog dialog(&model);
    bool checked = false;
    WhenModal([&](QDialog& shown) {
        QComboBox* combo = shown.findChild<QComboBox*>();
        ASSERT_TRUE(combo);
        EXPECT_TRUE(combo->isEditable()) << "popup type 1 takes typed text";
        EXPECT_EQ(combo->count(), 1);
        EXPECT_TRUE(combo->currentText().isEmpty()) << "no category until one is given";
        ASSERT_TRUE(combo->lineEdit());
        QTest::keyClicks(combo->lineEdit(), QStringLiteral("Mobile"));
        QApplication::processEvents();
        EXPECT_EQ(model.category.ToUtf8(), "Mobile");
        combo->activated(0);
        QApplication::processEvents();
        EXPECT_EQ(model.category.ToUtf8(), "Ads");
        EXPECT_EQ(combo->currentText(), QStringLiteral("Ads"));
        checked = true;
        shown.reject();
    });
    dialog.Launch(u"TemplateSave", u"", nullptr);
    EXPECT_TRUE(checked);
    EXPECT_EQ(dialog.GetResponse(), 0);
}

} // namespace
