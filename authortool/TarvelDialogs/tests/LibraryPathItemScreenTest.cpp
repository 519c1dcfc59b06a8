// The library path item dialog on screen (offscreen), modal over the
// application's main window, on a runtime shared library entry of a
// document's library path: the URL list with its header row, URLs edited
// in place and confirmed, applied through the settings model, and the
// document saved and opened again with them.
#include "TarvelDialogs/LibraryPathItemIlskDialog.h"
#include "TarvelDialogs/PackagesSettingsAS3IlskModel.h"

#include "Dialogs/tests/DialogScreenSupport.h"

#include "ASCompiler/paths/LibraryPathInfo.h"
#include "AppFramework/SketchDoc.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "Publish/PubSwfProperties.h"
#include "nubraui/controls/QtMultiColumnTree.h"
#include "ui/UI_TarvelControls_Kesto/TreeCellEditors.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using dialogscreen::WhenModal;
using tarvel::controls::ItemTree;

// Picks the folder for the test's output: KESTO_TEST_ROOT if it is set, otherwise gtest's
// temporary directory, with "libpathitem" below it. The string from TempDir lives until the end of
// the return expression, long enough for the path to copy it.
fs::path Scratch()
{
    const char* root = std::getenv("KESTO_TEST_ROOT");
    return fs::path(root ? root : ::testing::TempDir().c_str()) / "libpathitem";
}

// Starts the application with its main window for each test and stops it afterwards. gtest calls
// TearDown even when the test body returned early from a failed ASSERT.
class LibraryPathItemScreenTest : public testing::Test, protected dialogscreen::MainWindowApp {
protected:
    void SetUp() override
    {
        Start();
        nubraui::controls::InstallQtTreeSupport();
    }
    void TearDown() override { Stop(); }
};

TEST_F(LibraryPathItemScreenTest, EditedURLsAreConfirmedAppliedSavedAndComeBack)
{
    ObjectStoreClassInit();
    CSketchDoc doc(4);
    ASSERT_TRUE(doc.OnNewDocument());
    // A profile is added only if the new document has none, since the library path entry is stored
    // on a publish profile.
    if (doc.GetTotalProfiles() == 0)
        doc.AddProfile(CString(u"Default"));
    auto* entry = new LibraryPathInfo(CString(u"libs/engine.swc"));
    entry->linkType = 2;
    entry->AddURLs(u"engine.swz", u"");
    entry->AddURLs(u"http://cdn.example.com/engine.swz", u"http://cdn.example.com/crossdomain.xml");
    doc.SetPublishProfileLibraryPathInfo(entry);

    CPubSwfProperties properties;
    properties.Init(&doc);
    properties.Load();
    tarvel::model::PackagesSettingsAS3IlskModel model(&properties, &doc);
    model.AddLibPathEntries();
    ASSERT_FALSE(model.m_libPathList.empty());
    // The dialog edits the entry held by the model's list, not the pointer created above, so the
    // changes reach the document only through the model's apply step further down.
    LibraryPathInfo* edited = model.m_libPathList[0]->mLibPathInfo;

    bool checked = false;
    // Registered before the dialog is opened, because that call does not return until the dialog
    // closes.
    WhenModal([&](QDialog& dialog) {
        // A failed check leaves the dialog by Cancel, so the run ends.
        struct CancelUnlessDone {
            QDialog& dialog;
            bool& done;
            // Runs on every way out of the lambda, including the return hidden in a failed ASSERT.
            // Without the reject, the modal dialog would stay open and the test would hang.
            ~CancelUnlessDone()
            {
                if (!done)
                    dialog.reject();
            }
        } guard{dialog, checked};
        EXPECT_TRUE(dialog.isModal());
        nubraui::controls::QtTreeScrollView* scroll = nullptr;
        for (QWidget* child : dialog.findChildren<QWidget*>())
            if (auto* found = dynamic_cast<nubraui::controls::QtTreeScrollView*>(child))
                scroll = found;
        ASSERT_TRUE(scroll);
        auto* tree = dynamic_cast<ItemTree*>(scroll->Tree());
        ASSERT_TRUE(tree);
        auto* header = tree->GetHeaderRow();
        ASSERT_TRUE(header);
        EXPECT_EQ(header->GetColumnTitle(header->GetColumnAt(0)), u"Path/URL");
        EXPECT_EQ(header->GetColumnTitle(header->GetColumnAt(1)), u"Policy File");
        ASSERT_EQ(tree->GetTopLevelRows().size(), 2u);
        EXPECT_TRUE(scroll->isVisible());
        EXPECT_GE(scroll->height(), 100);
        const QImage grab = dialog.grab().toImage();
        EXPECT_FALSE(grab.isNull());
        // Pictures are written only on request; an empty variable counts as unset.
        if (const char* shot = std::getenv("KESTO_LIBPATH_SHOT"); shot && *shot)
            grab.save(QString::fromUtf8(shot));

        // The first URL typed over in its cell's editor, then the second
        // row's policy file.
        tree->SelectAndRevealRow(tree->GetItemTreeNode(tree->GetTopLevelRow(0)));
        tree->EditItem(tree->GetTopLevelRow(0), 0, true);
        // Lets Qt handle pending events so that the cell editor is on screen before the search
        // below, which accepts visible line edits only.
        QApplication::processEvents();
        QLineEdit* field = nullptr;
        for (QLineEdit* each : scroll->findChildren<QLineEdit*>())
            if (each->isVisible())
                field = each;
        ASSERT_TRUE(field) << "the cell editor is on screen";
        EXPECT_EQ(field->text(), QStringLiteral("engine.swz"));
        // Selecting everything makes the typed text replace "engine.swz" instead of being inserted
        // into it. Return then confirms the edit.
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("rsl/engine.swz"));
        QTest::keyClick(field, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(tree->GetCellString(tree->GetTopLevelRow(0), 0), u"rsl/engine.swz");

        tree->SelectAndRevealRow(tree->GetItemTreeNode(tree->GetTopLevelRow(1)));
        tree->EditItem(tree->GetTopLevelRow(1), 1, true);
        auto* editor = dynamic_cast<nubraui::controls::UI_TreeCellTextEdit*>(tree->GetCellEditor());
        ASSERT_TRUE(editor);
        // This edit goes through the control's own calls, where the first used real key events, so
        // both routes into a cell are exercised.
        editor->UI_UserEditedText(u"http://cdn.example.com/policy.xml");
        editor->FinishInteractiveChange();
        QApplication::processEvents();
        // The second picture gets its own name: shot.png becomes shot-edited.png.
        if (const char* shot = std::getenv("KESTO_LIBPATH_SHOT"); shot && *shot)
            dialog.grab().toImage().save(QString::fromUtf8(shot).replace(".png", "-edited.png"));

        QPushButton* ok = nullptr;
        for (auto* button : dialog.findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("OK"))
                ok = button;
        ASSERT_TRUE(ok);
        // Set before the click, so that the guard does not reject a dialog that OK has already
        // accepted.
        checked = true;
        ok->click();
    });
    const int defaultLinkType = LibraryPathInfo::GetDefaultLinkTypeForPublishProfileValue(model.m_defaultLibraryLinkage);
    EXPECT_TRUE(tarvel::dialogs::DoLibraryPathItemIlskDialog(edited, defaultLinkType));
    // Shows that the script got as far as OK rather than stopping at a failed check.
    ASSERT_TRUE(checked);

    // The list is built again so that its labels show the edited URLs. Index 0 is the entry itself
    // and index 2 the row of its first URL.
    model.AddLibPathEntries();
    ASSERT_GE(model.m_libPathList.size(), 4u);
    EXPECT_EQ(model.m_libPathList[2]->mLabel.ToUtf8(), "RSL URL: rsl/engine.swz");
    // The order matters: the model applies its list to the properties, Save carries them into the
    // document, and only then is the document written to disk.
    EXPECT_TRUE(model.ValidateAndApply());
    properties.Save();

    const fs::path folder = Scratch() / "Engine";
    // Clears what an earlier run left behind; an old file containing the same URL would otherwise
    // be picked up by the scan at the end.
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path path = folder / "Engine.xks";
    doc.SetFolderFormat(true);
    ASSERT_TRUE(doc.OnSaveDocument(path.u16string().c_str()));

    // A second document reads the file, so the values checked below come from disk and not from
    // the first document's memory.
    CSketchDoc opened(4);
    ASSERT_TRUE(opened.OnOpenDocument(path.u16string().c_str()));
    const LibraryPathInfo* back = opened.GetPublishProfileLibraryPathInfo();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->swcPath.ToUtf8(), "libs/engine.swc");
    EXPECT_EQ(back->linkType, 2);
    ASSERT_EQ(back->GetURLsCount(), 2);
    EXPECT_EQ(back->rslURLs[0].ToUtf8(), "rsl/engine.swz");
    // The empty policy file has to survive as an empty string, because URLs and policy files are
    // paired by index; losing it would move policy.xml to the first URL.
    EXPECT_EQ(back->policyFileURLs[0].ToUtf8(), "");
    EXPECT_EQ(back->rslURLs[1].ToUtf8(), "http://cdn.example.com/engine.swz");
    EXPECT_EQ(back->policyFileURLs[1].ToUtf8(), "http://cdn.example.com/policy.xml");

    // The profile the folder keeps is well-formed XML to another reader.
    int read = 0;
    for (const auto& file : fs::recursive_directory_iterator(folder))
        if (file.path().extension() == ".xml") {
            std::ifstream in(file.path());
            std::stringstream text;
            text << in.rdbuf();
            // XML files without the edited URL are skipped, so only those that hold the entry are
            // checked and counted.
            if (text.str().find("rsl/engine.swz") == std::string::npos)
                continue;
            // The single quotes keep a path with spaces as one argument. xmllint has to be
            // installed, as the shell's failure to find it also gives a nonzero result.
            const std::string check = "xmllint --noout '" + file.path().string() + "'";
            EXPECT_EQ(std::system(check.c_str()), 0) << file.path();
            ++read;
        }
    // Without this count the loop would pass even if no file contained the URL.
    EXPECT_GT(read, 0) << "a file of the folder holds the URLs";
    opened.OnCloseDocument(true);
    doc.OnCloseDocument(true);
}

} // namespace
