// The document's publish section in the real main window, offscreen: the
// script-version popup writes the current profile through the SWF publish
// settings (every key of section "Vector", the compiler bits masked),
// tells the application the document's player changed, and what it wrote
// is kept through a save as a folder (its profile XML) and reopening.
#include <QApplication>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "Preferences/KSPreferences.h"
#include "TarvelPanels/PIDocumentPlayerSection.h"
#include "TarvelPanels/TarvelPIPanel.h"
#include "TarvelPanels/tests/PIPanelTestWindow.h"
#include "credentials/Credentials.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "nubraui/pellow/QtPellowPresenter.h"
#include "shell/App.h"
#include "AppDocuments/KsDocument.h"
#include "AppResources/ResourceManager.h"
#include "ui/documenttabs/tests/MainWindowHarness.h"
#include "ui/pellow/front/PanelHostFront.h"
#include "shell/tests/ShellTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Counts the player-changed messages of the one shared broadcaster. Listening starts in the
// constructor, so changes made before an instance exists are not counted.
struct PlayerChanges : ksadocmodel::messaging::ConstListener<ksadocmodel::messaging::DocumentPlayerChanged> {
    PlayerChanges() { ListenTo(ksadocmodel::messaging::GetDocumentPlayerChangedMessageBroadcaster()); }
    void ListenToMessage(const ksadocmodel::messaging::DocumentPlayerChanged&) override { ++count; }
    int count = 0;
};

}  // namespace

TEST(PIDocumentPublishUi, TheScriptVersionPopupWritesTheProfileThroughTheSwfSettingsKeptOnReopening)
{
    ::setenv("KESTO_RESOURCES_DIR", kestopro::ResourceManager::FindResourceFolder().c_str(), 1);
    // Lives on the stack and is installed for the whole process, so it is declared before the
    // harness that runs on top of it, and the earlier store is put back at the end.
    credentials::MemoryStore secrets;
    credentials::CredentialStore* previousSecrets = credentials::InstallCredentialStore(&secrets);
    tarvel::PropertyInspector::ClearAddedClasses();
    kestoprocore::KSPreferences::WriteProfileInt(u"PropertyInspector", u"InspectorSectionpiDocumentProperties", 1);
    // The case's own folder, so runs side by side keep apart.
    const fs::path scratch = kestotest::ScratchFolder("document_publish_ui_scratch");
    // The test saves over the document, so it works on a copy and leaves the example folder as it
    // was.
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Welcome", scratch / "Welcome", fs::copy_options::recursive);
    const fs::path copy = scratch / "Welcome" / "Welcome.xks";

    kestotest::MainWindowHarness h("kesto_TarvelPanels_document_publish_ui_tests");
    tarvel::RegisterPropertiesPanel();
    {
        // This inner scope ends before h.Close(), so the shared pointers to the panel and its
        // sections are let go before the window is closed.
        h.Show(QSize(1400, 1100));
        std::shared_ptr<tarvel::PIPanel> panel = pitest::ShowPropertiesPanel(h);
        ASSERT_TRUE(panel);
        kestopro::BaseDocument* document = h.Open(copy);
        ASSERT_TRUE(document);
        h.Settle();
        CSketchDoc* doc = static_cast<kestopro::KsDocument*>(document)->GetSketchDoc();
        ASSERT_TRUE(doc);
        // A fresh profile of a few keys, with a lower script version for the
        // choice to raise (the example's own profile holds every key).
        doc->DeleteAllProfiles();
        doc->EnsurePublishProfile();
        // The fallback coming back shows that the fresh profile has no such key, so the "2" read
        // further down must have been written by the popup's choice.
        EXPECT_EQ(doc->GetPublishProfileString(u"Vector", u"AS3Strict", u"(none)"), CString(u"(none)"));
        // Three values with different fates: the choice has to replace ActionScriptVersion 2 with
        // 3, while Version 10 and Compress Movie 0 have to come through it unchanged.
        doc->WritePublishProfileInt(u"Vector", u"Version", 10);
        doc->WritePublishProfileInt(u"Vector", u"Compress Movie", 0);
        doc->WritePublishProfileInt(u"Vector", u"ActionScriptVersion", 2);
        // Cleared after the setup writes, so that the IsModified check below speaks for the
        // popup's choice alone.
        doc->SetModifiedFlag(false);

        tarvel::PropertyInspector* inspector = panel->GetInspector();
        ASSERT_NE(inspector, nullptr);
        auto player = std::dynamic_pointer_cast<tarvel::PIDocumentPlayerSection>(
            inspector->AcquireInspectorSection(tarvel::PIDocumentPlayerSection::kSectionType));
        ASSERT_TRUE(player);
        EXPECT_TRUE(player->IsInserted());
        // With a single item, index 0 is ActionScript 3.0 even though the profile holds version 2.
        // Choosing it is therefore a real change.
        ASSERT_EQ(player->asVersionPopup->GetItems(), std::vector<std::u16string>{u"ActionScript 3.0"});
        EXPECT_TRUE(player->asVersionPopup->IsEnabled());

        // Made only now, after the profile writes above, so the count covers nothing but the
        // choice.
        PlayerChanges changes;
        player->asVersionPopup->UI_UserChose(0);
        // The pending change arrives while the window settles, so a count read before this could
        // miss the second message.
        h.Settle();
        EXPECT_EQ(changes.count, 2) << "the script version's change, then the pending one";
        EXPECT_TRUE(doc->IsModified());
        // Reads a key of the live document. A missing key gives "(none)", which no expected value
        // equals, so it cannot pass for an empty one.
        auto stored = [&doc](const char16_t* key) {
            return doc->GetPublishProfileString(u"Vector", key, u"(none)").Str();
        };
        EXPECT_EQ(stored(u"ActionScriptVersion"), u"3");
        // 4102 is 4096 + 4 + 2, the sum of the values checked separately as AS3AutoDeclare (4096),
        // AS3Coach (4) and AS3Strict (2).
        EXPECT_EQ(stored(u"AS3Flags"), u"4102");
        EXPECT_EQ(stored(u"AS3Strict"), u"2");
        EXPECT_EQ(stored(u"AS3AutoDeclare"), u"4096");
        EXPECT_EQ(stored(u"Quality"), u"80");
        EXPECT_EQ(stored(u"Version"), u"10");
        EXPECT_EQ(stored(u"Compress Movie"), u"0") << "the profile's own value is kept";
        EXPECT_EQ(stored(u"ScriptStuckDelay"), u"15");

        QWidget* view = h.panels->GetPresenter().ViewOf(panel->GetHostWidget());
        ASSERT_TRUE(view);
        // The view gets its room and is settled and repainted before the grab, so the picture
        // shows the final layout. No check reads the picture.
        pitest::GiveDockRoom(h, view);
        h.Settle();
        view->repaint();
        h.Settle();
        view->grab().toImage().save(
            QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "document_publish.png").string()));

        ASSERT_TRUE(document->Save());
        // The folder's profile list holds every section's values, as an
        // independent reader sees them.
        const fs::path settings = scratch / "Welcome" / "PublishSettings.xml";
        // Read as plain bytes and not through the document classes, so a mistake made alike in
        // writing and reading cannot hide.
        std::ifstream in(settings, std::ios::binary);
        const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Element names carry no spaces: the key "Compress Movie" is stored as CompressMovie. The
        // Gif and Html elements show that sections the popup never touched are written too.
        for (const char* element : {"<ActionScriptVersion>3</ActionScriptVersion>", "<AS3Flags>4102</AS3Flags>",
                                    "<CompressMovie>0</CompressMovie>", "<PublishGifProperties enabled=\"true\">",
                                    "<PublishHtmlProperties enabled=\"true\">"})
            EXPECT_NE(saved.find(element), std::string::npos) << element;
        // The well-formedness check runs only where xmllint is installed. Elsewhere it is passed
        // over and the test can still succeed.
        if (std::system("command -v xmllint > /dev/null 2>&1") == 0) {
            EXPECT_EQ(std::system(("xmllint --noout '" + settings.string() + "'").c_str()), 0);
        }
        // Closed before the second Open, so the values below have to come from the saved folder.
        // From here on document and doc must not be used.
        ASSERT_TRUE(h.app.CloseSpecificDocument(document, true));
        h.Settle();
        kestopro::BaseDocument* reopened = h.Open(copy);
        ASSERT_TRUE(reopened);
        h.Settle();
        CSketchDoc* again = static_cast<kestopro::KsDocument*>(reopened)->GetSketchDoc();
        ASSERT_TRUE(again);
        // The same reading as stored, but bound to the reopened document.
        auto kept = [&again](const char16_t* key) {
            return again->GetPublishProfileString(u"Vector", key, u"(none)").Str();
        };
        EXPECT_EQ(kept(u"ActionScriptVersion"), u"3");
        EXPECT_EQ(kept(u"AS3Flags"), u"4102");
        EXPECT_EQ(kept(u"AS3Strict"), u"2");
        EXPECT_EQ(kept(u"AS3Coach"), u"4");
        EXPECT_EQ(kept(u"Quality"), u"80");
        EXPECT_EQ(kept(u"Compress Movie"), u"0");
        EXPECT_EQ(again->GetASVersion(), 3);
        // Asked for again after reopening, so the popup's value is checked against the new
        // document: item 0 for the stored version 3.
        auto reacquired = std::dynamic_pointer_cast<tarvel::PIDocumentPlayerSection>(
            inspector->AcquireInspectorSection(tarvel::PIDocumentPlayerSection::kSectionType));
        ASSERT_TRUE(reacquired);
        EXPECT_EQ(reacquired->asVersionPopup->GetValue(), 0);
    }
    // The window goes first and the credential store is put back after it, so the application
    // never runs on a store that has been swapped beneath it.
    h.Close();
    credentials::InstallCredentialStore(previousSecrets);
}
