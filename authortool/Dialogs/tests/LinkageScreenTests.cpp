// The Linkage Properties and shared library address dialogs on screen
// (offscreen), modal over the application's main window: what they show
// for a movie clip of a script version 3 document, a class typed and
// confirmed, and the address typed.
#include "Dialogs/LinkagePropertiesDialog.h"
#include "Dialogs/SharedLibraryURLDialog.h"

#include "Dialogs/tests/DialogScreenSupport.h"

#include "ASCompiler/AuthASC.h"
#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocLibrary.h"
#include "Library/LinkageProps.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "Preferences/KSPreferences.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using dialogscreen::WhenModal;

// Fixture for both tests: the application is started before each test and stopped after it, and
// the implicit import table is loaded straight into AuthASC's static members in between.
class LinkageScreenTest : public testing::Test, protected dialogscreen::MainWindowApp {
protected:
    void SetUp() override
    {
        Start();
        // The player's implicit imports, as shipped.
        std::ifstream table(std::filesystem::path(KESTO_AS3_CONFIG_DIR) / "implicitImports.xml", std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration. If the table cannot be opened, the string is simply empty.
        const std::string xml((std::istreambuf_iterator<char>(table)), std::istreambuf_iterator<char>());
        AuthASC::ReadImplicitImports(xml.data(), xml.size(), AuthASC::s_implicitImports, AuthASC::s_importNames);
        AuthASC::s_loadedImplicitImports = true;
    }
    void TearDown() override { Stop(); }
};

// Writes a picture only when the variable is set and not empty. Its value is a path prefix:
// "out/link" with "url" gives "out/link-url.png".
void Shot(QDialog& dialog, const char* which)
{
    if (const char* shot = std::getenv("KESTO_LINKAGE_SHOT"); shot && *shot)
        dialog.grab().save(QString::fromUtf8(shot) + "-" + which + ".png");
}

TEST_F(LinkageScreenTest, TheClassOfAMovieClipIsTypedAndConfirmed)
{
    ObjectStoreClassInit();
    CSketchDoc doc(4);
    ASSERT_TRUE(doc.OnNewDocument());
    if (doc.GetTotalProfiles() == 0)
        doc.AddProfile(CString(u"Default"));
    doc.WritePublishProfileInt(u"Vector", u"ActionScriptVersion", 3);
    doc.WritePublishProfileInt(u"Vector", u"Version", 10);
    auto* clip = new CDocumentPage(&doc);
    clip->Create(&doc, true);
    clip->SetLabel(u"Box shape");
    clip->SetSymbolType(CDocumentPage::kMovieClip);
    doc.AddSymbol(clip, nullptr, true);

    // A class without a definition is no warning here.
    kestoprocore::KSPreferences::WriteProfileString(u"Warning Dialog Windows", u"ActionScript Class Warning",
                                                    u"TRUE");
    bool seen = false;
    // Registered before the dialog is opened, because the call that opens it further down returns
    // only once the dialog is closed; the callback runs in between.
    WhenModal([&](QDialog& dialog) {
        // A failed ASSERT_TRUE returns from the callback at once, which would leave the modal
        // dialog open and the test waiting. The destructor runs on that path too and rejects the
        // dialog. It holds a reference to the flag, so it sees the value at exit, not the one at
        // construction.
        struct CancelUnlessDone {
            QDialog& dialog;
            bool& done;
            ~CancelUnlessDone()
            {
                if (!done)
                    dialog.reject();
            }
        } guard{dialog, seen};
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Linkage Properties");
        QCheckBox* exportAS = nullptr;
        for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
            if (box->text().toStdString() == "Export for ActionScript")
                exportAS = box;
        Shot(dialog, "unlinked");
        ASSERT_TRUE(exportAS);
        exportAS->click();
        QApplication::processEvents();
        Shot(dialog, "exported");
        // Set before OK is clicked, so that the guard does not reject a dialog that has been
        // confirmed.
        seen = true;
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->text() == "OK")
                button->click();
    });
    tarvel::dialogs::DoLinkagePropertiesDialog(&doc, clip);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(clip->GetLinkageProps()->IsExportedForAS());
    // The callback types no class: the expected name is the label "Box shape" with its space
    // dropped.
    EXPECT_EQ(clip->GetLinkageProps()->GetClassname().ToUtf8(), "Boxshape");
    EXPECT_TRUE(clip->GetLinkageProps()->GetBaseClassname().IsEmpty()) << "the default base class is not stored";
    // The preference is not part of the document, so it is set back for whatever runs next.
    kestoprocore::KSPreferences::WriteProfileString(u"Warning Dialog Windows", u"ActionScript Class Warning",
                                                    u"FALSE");
}

TEST_F(LinkageScreenTest, TheSharedLibraryAddressIsTyped)
{
    ObjectStoreClassInit();
    CSketchDoc doc(4);
    ASSERT_TRUE(doc.OnNewDocument());
    bool seen = false;
    WhenModal([&](QDialog& dialog) {
        QLineEdit* field = dialog.findChild<QLineEdit*>();
        // Without a field the dialog is rejected by hand, and the flag stays false so that the
        // test fails instead of hanging.
        if (!field) {
            dialog.reject();
            return;
        }
        field->setText("lib.swf");
        // QLineEdit::setText emits textChanged but not textEdited, so the signal that real typing
        // sends is emitted here as well.
        field->textEdited("lib.swf");
        QApplication::processEvents();
        Shot(dialog, "url");
        seen = true;
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->text() == "OK")
                button->click();
    });
    tarvel::dialogs::DoSharedLibraryURLDialog(&doc);
    EXPECT_TRUE(seen);
    // Read from the document's library after the dialog has closed, so it checks what OK stored
    // and not what the field showed.
    EXPECT_EQ(LibraryOf(doc).GetExportURL().ToUtf8(), "lib.swf");
}

} // namespace
