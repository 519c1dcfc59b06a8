// The help look-up of the two script languages: a keyword's id comes from
// the keyword map without the code model; another identifier is what the
// code model says it is, through the identifier map; no word, no help; the
// maps are read at the first look-up; automation scripts never ask the
// code model.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ActionscriptEditor/ScriptHelpManagers.h"
#include "CodeView/CodeModel/CodeModelManager.h"
#include "CodeView/CodeModel/tests/RecordingConnection.h"
#include "ActionscriptEditor/tests/CodeEditorTestSupport.h"
#include "AppResources/ResourceManager.h"

namespace {

using kestoauth::ActionscriptHelpManager;
using kestoauth::CodeModelManager;
using kestoauth::JavascriptHelpManager;

class ScriptHelpTest : public codeeditortest::CodeEditorTest {
protected:
    void SetUp() override
    {
        CodeEditorTest::SetUp();
        ActionscriptHelpManager::Instance()->ResetMaps();
        JavascriptHelpManager::Instance()->ResetMaps();
    }
};

TEST_F(ScriptHelpTest, ActionScriptKeywordsComeFromTheirMapAndOtherIdentifiersFromTheCodeModel)
{
    ActionscriptHelpManager* help = ActionscriptHelpManager::Instance();
    EXPECT_TRUE(help->GetKeywordMap().empty()) << "the maps are read at the first look-up";
    CodeModelManager* model = CodeModelManager::Instance();
    auto connection = std::make_unique<codemodeltest::RecordingConnection>();
    codemodeltest::RecordingConnection* service = connection.get();
    model->SetConnection(std::move(connection));
    model->SetCurrentFile(u"/w/d.ksa.as");

    const std::string text = "stop();\nvar score = 123;\nball.gotoAndPlay(2);\n";
    EXPECT_EQ(help->GetHelpId(text, 0, 4), "HELPID_AS_STOP") << "a selected keyword";
    EXPECT_EQ(help->GetHelpId(text, 10, 10), "HELPID_AS_VAR") << "the keyword at the caret";
    EXPECT_FALSE(help->GetKeywordMap().empty());
    EXPECT_FALSE(help->GetIdentifierMap().empty());
    EXPECT_TRUE(service->calls.empty()) << "keywords need no code model";

    // Not a keyword: the code model is asked, and answers nothing.
    const int score = static_cast<int>(text.find("score")) + 2;
    EXPECT_EQ(help->GetHelpId(text, score, score), "");
    EXPECT_EQ(service->calls.size(), 1u);
    const int number = static_cast<int>(text.find("123")) + 1;
    EXPECT_EQ(help->GetHelpId(text, number, number), "") << "a number";
    EXPECT_EQ(help->GetHelpId(text, 4, 6), "") << "operators are no identifier";
    EXPECT_EQ(help->GetHelpId("", 0, 0), "");

    // The code model's answer, replaced by the identifier map's value when
    // the map has it; a warning gives nothing.
    const int ball = static_cast<int>(text.find("ball")) + 1;
    service->answers["getHelpId"] = "kesto.display.MovieClip";
    EXPECT_EQ(help->GetHelpId(text, ball, ball), "HELPID_AS_CLASS_MOVIECLIP");
    service->answers["getHelpId"] = "HELPID_UNMAPPED";
    EXPECT_EQ(help->GetHelpId(text, ball, ball), "HELPID_UNMAPPED");
    service->answers["getHelpId"] = "kesto.display.MovieClip";
    model->GetNotifyManager().HandleMessage(reinterpret_cast<const unsigned char*>("*x_1"), 4, 1);
    EXPECT_EQ(help->GetHelpId(text, ball, ball), "");
    service->answers.erase("getHelpId");
    model->GetNotifyManager().HandleMessage(nullptr, 0, 1);
    EXPECT_EQ(help->GetHelpId(text, ball, ball), "") << "no answer: no help id left over";

    // The caret goes to the code model in characters.
    service->calls.clear();
    const std::string accented = "s = \"\xc3\xa9\xc3\xa9\";\nball.play();";
    const int at = static_cast<int>(accented.find("ball")) + 2;
    help->GetHelpId(accented, at, at);
    EXPECT_EQ(service->calls, (std::vector<std::string>{"getHelpId(/w/d.ksa.as," + std::to_string(at - 2) + ",1)"}));
}

TEST_F(ScriptHelpTest, AutomationScriptsUseTheirMapAlone)
{
    JavascriptHelpManager* help = JavascriptHelpManager::Instance();
    CodeModelManager* model = CodeModelManager::Instance();
    auto connection = std::make_unique<codemodeltest::RecordingConnection>();
    codemodeltest::RecordingConnection* service = connection.get();
    model->SetConnection(std::move(connection));
    model->SetCurrentFile(u"/w/d.jsks");
    const std::string text = "var doc = kp.getDocumentDOM();";
    const int call = static_cast<int>(text.find("getDocumentDOM")) + 3;
    EXPECT_EQ(help->GetHelpId(text, call, call), "HELPID_JSKS_GETDOCUMENTDOM");
    EXPECT_EQ(help->GetHelpId(text, 1, 1), "") << "a keyword of no entry";
    EXPECT_EQ(help->GetHelpId(text, 11, 11), "");
    EXPECT_TRUE(service->calls.empty());
}

TEST_F(ScriptHelpTest, AMissingMapIsTriedAgainAtTheNextLookUp)
{
    // Without the application's resources there is no map to read.
    app.SetResourceManager(nullptr);
    ActionscriptHelpManager* help = ActionscriptHelpManager::Instance();
    EXPECT_EQ(help->GetHelpId("stop();", 0, 4), "");
    EXPECT_TRUE(help->GetKeywordMap().empty());
    app.SetResourceManager(std::make_unique<kestopro::ResourceManager>(KESTO_CODE_EDITOR_RESOURCES));
    EXPECT_EQ(help->GetHelpId("stop();", 0, 4), "HELPID_AS_STOP");
}

} // namespace
