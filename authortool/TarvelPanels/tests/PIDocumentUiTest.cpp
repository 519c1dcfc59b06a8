// The document's sections in the real main window, offscreen: with nothing
// selected on a copy of the Welcome example the Properties panel shows its
// title, 550 x 400 px, 24 fps and a white stage swatch; a typed rate is one
// undo step that Edit > Undo and Redo take back and bring again; the rate
// is saved, read back on reopening, and published into the movie.
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "Preferences/KSPreferences.h"
#include "Library/LibraryFolder.h"
#include "Library/LinkageProps.h"
#include "ObjectStore/tests/TimelineFixture.h"
#include "TarvelPanels/PIDocumentPlayerSection.h"
#include "TarvelPanels/PIDocumentSWFHistorySection.h"
#include "TarvelPanels/PIDocumentSections.h"
#include "ui/UI_TarvelControls_Kesto/Fields.h"
#include "TarvelPanels/TarvelPIPanel.h"
#include "History/TransactionDescriptor.h"
#include "nubraui/QtFront.h"
#include "nubraui/controls/ColorSwatch.h"
#include "nubraui/pellow/QtPellowPresenter.h"
#include "revozodod/UTF.h"
#include "selftest/swfdumplib/SwfDump.h"
#include "shell/App.h"
#include "AppDocuments/KsDocument.h"
#include "shell/PublishCommand.h"
#include "AppResources/ResourceManager.h"
#include "shell/tests/ShellTestSupport.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"
#include "ui/documenttabs/DocumentTabs.h"
#include "ui/documenttabs/SketchViewPanel.h"
#include "ui/documenttabs/tests/MainWindowHarness.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/front/PanelHostFront.h"
#include "TarvelPanels/tests/PIPanelTestWindow.h"

namespace {

namespace fs = std::filesystem;

// Each character goes in as a press that carries the character and key code 0, and Return closes
// the entry. The keys go straight to the field, so focus and the panel's key routing play no part
// here. The cast widens one byte at a time, so the text has to be ASCII.
void DocUiType(tarvel::UI_HotTextNumber_Kesto& field, const std::string& text)
{
    using nubraui::ui::KeyboardEvent;
    for (char c : text)
        field.UI_DoKeyboardEvent(nullptr, KeyboardEvent(KeyboardEvent::kPress, static_cast<char16_t>(c), 0, true));
    field.UI_DoKeyboardEvent(nullptr, KeyboardEvent(KeyboardEvent::kPress, u'\r', nubraui::ui::kKeyReturn, false));
}

// Reads the whole file in binary mode. A file that cannot be opened gives an empty string rather
// than an error, so a search in the result then finds nothing and the calling check fails.
std::string DocUiReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace

// The stages build on each other and their order matters: the rate of 30 and the class Main are
// left in the document on purpose, because the save, the reopening and the publish at the end look
// for them.
TEST(PIDocumentUi, NothingSelectedShowsTheDocumentAndATypedRateIsOneStepThatIsSavedAndPublished)
{
    ::setenv("KESTO_RESOURCES_DIR", kestopro::ResourceManager::FindResourceFolder().c_str(), 1);
    tarvel::PropertyInspector::ClearAddedClasses();
    // Written before the window and the panel exist, so the section starts from a known setting
    // and not from what the profile held before.
    kestoprocore::KSPreferences::WriteProfileInt(u"PropertyInspector", u"InspectorSectionpiDocumentProperties", 1);
    // The case's own folder, so runs side by side keep apart.
    const fs::path scratch = kestotest::ScratchFolder("document_ui_scratch");
    // The test saves the document later on, so it works on a copy and the example itself stays as
    // it was.
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Welcome", scratch / "Welcome", fs::copy_options::recursive);
    const fs::path copy = scratch / "Welcome" / "Welcome.xks";

    kestotest::MainWindowHarness h("kesto_TarvelPanels_document_ui_tests");
    tarvel::RegisterPropertiesPanel();
    {
        h.Show(QSize(1400, 1100));
        auto settle = [&] { h.Settle(); };
        // Matches by the start of the text, so whatever follows the command word in the menu does
        // not matter.
        auto menuItem = [&](const QString& menu, const QString& prefix) {
            return h.FindMenuItem(menu, [&](QAction* a) { return a->text().startsWith(prefix); });
        };
        // The panel is up before any document is open, so the sections checked below have to
        // appear in response to the opening.
        std::shared_ptr<tarvel::PIPanel> panel = pitest::ShowPropertiesPanel(h);
        ASSERT_TRUE(panel);

        kestopro::BaseDocument* document = h.Open(copy);
        ASSERT_TRUE(document);
        settle();
        tarvel::PropertyInspector* inspector = panel->GetInspector();
        ASSERT_NE(inspector, nullptr);
        // A section that is missing or of another type comes back as a null pointer, so callers
        // assert before use. It is called again after the reopening to get the sections that serve
        // the new document.
        auto acquire = [&] {
            return std::make_pair(std::dynamic_pointer_cast<tarvel::PIDocumentPropertiesSection>(
                                      inspector->AcquireInspectorSection(tarvel::PIDocumentPropertiesSection::kSectionType)),
                                  std::dynamic_pointer_cast<tarvel::PIDocumentHeaderSection>(
                                      inspector->AcquireInspectorSection(tarvel::PIDocumentHeaderSection::kSectionType)));
        };
        ASSERT_EQ(inspector->GetSelectionType(), tarvel::kSelectionTypeDocument);
        auto [section, header] = acquire();
        ASSERT_TRUE(section);
        ASSERT_TRUE(header);
        EXPECT_TRUE(section->IsInserted());
        EXPECT_TRUE(header->IsInserted());
        EXPECT_EQ(header->titleText->GetText(), u"Welcome.xks");
        EXPECT_EQ(section->widthField->GetDisplayText(), u"550");
        EXPECT_EQ(section->heightField->GetDisplayText(), u"400");
        EXPECT_EQ(section->sizeText->GetText(), u"px");
        EXPECT_EQ(section->frameRateField->GetNumber(), 24);
        EXPECT_TRUE(section->frameRateField->IsEnabled());
        // The mask drops the top byte, so only the 24 color bits are compared.
        EXPECT_EQ(section->colorSwatch->GetColorDef().GetRGB().all & 0xFFFFFF, 0xFFFFFFu);

        // The grab shows the white swatch.
        QWidget* view = h.panels->GetPresenter().ViewOf(panel->GetHostWidget());
        ASSERT_TRUE(view);
        // The panel's floating dock is small, and shares its area with the
        // Library when docked: give it room.
        QDockWidget* dock = pitest::GiveDockRoom(h, view);
        ASSERT_TRUE(dock);
        settle();
        // Painting has to be finished before the grab, or the picked pixel could come from an
        // earlier state.
        view->repaint();
        settle();
        const QImage grab = view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        grab.save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "document_properties.png").string()));
        const nubraui::ui::RectF swatch = section->colorSwatch->GetRootFrame();
        const double pr = grab.devicePixelRatio();
        // The swatch frame is in logical units and the image in device pixels, hence the factor.
        // With x 100, width 20 and a ratio of 2, the middle is pixel (100 + 10) * 2 = 220.
        const QColor inSwatch = grab.pixelColor(QPoint(static_cast<int>((swatch.x + swatch.width / 2) * pr),
                                                       static_cast<int>((swatch.y + swatch.height / 2) * pr)));
        EXPECT_EQ(inSwatch, QColor(Qt::white)) << inSwatch.name().toStdString();

        // The swatch's popup opens under the swatch, on the panel.
        const nubraui::ui::RectF onScreen = nubraui::controls::GetGlobalRect(*section->colorSwatch);
        const QPoint viewOrigin = view->mapToGlobal(QPoint(0, 0));
        EXPECT_GE(onScreen.x, viewOrigin.x());
        EXPECT_LE(onScreen.x + onScreen.width, viewOrigin.x() + view->width());
        EXPECT_GE(onScreen.y, viewOrigin.y());
        EXPECT_LE(onScreen.y + onScreen.height, viewOrigin.y() + view->height());

        CSketchDoc* doc = static_cast<kestopro::KsDocument*>(document)->GetSketchDoc();
        ASSERT_TRUE(doc);
        // Only the length of the undo list is used; the redo list and the number are there because
        // the call fills them.
        auto undoSteps = [&] {
            std::vector<TransactionDescriptor> undo, redo;
            int32_t out = 0;
            doc->GetUndoDescriptors(undo, redo, out);
            return undo.size();
        };
        // Later counts are compared with this one, so steps already on the list do no harm.
        const size_t before = undoSteps();

        DocUiType(*section->frameRateField, "30");
        settle();
        // The document keeps the rate with 16 fraction bits, so 30 is stored as 30 << 16 =
        // 1966080, while the field shows the plain number.
        EXPECT_EQ(doc->GetFrameRate(), 30 << 16);
        // Two digits and Return must add one step together, not one for each key.
        EXPECT_EQ(undoSteps(), before + 1);
        EXPECT_EQ(section->frameRateField->GetNumber(), 30);

        QAction* undo = menuItem(QStringLiteral("Edit"), QStringLiteral("Undo"));
        ASSERT_TRUE(undo);
        ASSERT_TRUE(undo->isEnabled());
        undo->trigger();
        settle();
        EXPECT_EQ(doc->GetFrameRate(), 24 << 16);
        EXPECT_EQ(section->frameRateField->GetNumber(), 24) << "the field follows the undone rate";
        QAction* redo = menuItem(QStringLiteral("Edit"), QStringLiteral("Redo"));
        ASSERT_TRUE(redo);
        redo->trigger();
        settle();
        EXPECT_EQ(doc->GetFrameRate(), 30 << 16);
        EXPECT_EQ(section->frameRateField->GetNumber(), 30);

        // The publish section: the class field is typed through the panel;
        // a class name must not be a library item's class, ASCII letter
        // case aside.
        auto player = std::dynamic_pointer_cast<tarvel::PIDocumentPlayerSection>(
            inspector->AcquireInspectorSection(tarvel::PIDocumentPlayerSection::kSectionType));
        ASSERT_TRUE(player);
        EXPECT_TRUE(player->IsInserted());
        EXPECT_EQ(player->asVersionPopup->GetItems(), std::vector<std::u16string>{u"ActionScript 3.0"});
        EXPECT_EQ(player->profileNameText->GetText(), u"Default");
        auto linkage = [&](const char16_t* folder, const char16_t* className) {
            CLibraryFolder* item = doc->MakeLibraryFolder(CString(folder));
            ASSERT_TRUE(item);
            item->GetLinkageProps()->SetClassname(CString(className));
        };
        // Each item sets up one case below: Foo differs from the typed foo only in ASCII case, the
        // accented name differs from its typed form only in the case of non-ASCII letters, and
        // 9Lives is both taken and no valid identifier, as it starts with a digit.
        linkage(u"Hero folder", u"Foo");
        linkage(u"Accent folder", u"\u00c9t\u00e9");
        linkage(u"Digit folder", u"9Lives");
        // Texts pile up here across entries, so they are cleared before a case that counts them
        // afresh.
        RecordingAlerts alerts;
        auto typeClass = [&](const std::u16string& text) {
            using nubraui::ui::KeyboardEvent;
            nubraui::ui::MouseEvent press(nubraui::ui::MouseEvent::kPress, 1, 1, {4, 4}, 0);
            // The press comes first because the keys that follow are given to the panel, which has
            // to pass them on to the class field.
            player->classField->UI_DoMouseEvent(player->classField.get(), press);
            // The longest name typed here has 6 characters, so 32 presses empty the field with
            // plenty to spare; the extra ones must change nothing.
            for (int i = 0; i < 32; ++i)
                panel->UI_DoKeyboardEvent(panel.get(),
                                          KeyboardEvent(KeyboardEvent::kPress, 0, nubraui::ui::kKeyBackspace, false));
            for (char16_t c : text)
                panel->UI_DoKeyboardEvent(panel.get(), KeyboardEvent(KeyboardEvent::kPress, c, 0, true));
            panel->UI_DoKeyboardEvent(panel.get(), KeyboardEvent(KeyboardEvent::kPress, u'\r', nubraui::ui::kKeyReturn, false));
            settle();
        };
        auto storedClass = [&] { return doc->GetPublishProfileString(u"Vector", u"DocumentClass", u"").Str(); };
        const std::u16string unique = u"You must specify a unique class name";
        const std::u16string identifier = u"Class names must be valid identifiers";
        typeClass(u"foo");
        ASSERT_EQ(alerts.texts.size(), 1u);
        // Searching backwards from position 0 can match only at the very start, so this tests a
        // prefix and leaves the rest of the message free.
        EXPECT_EQ(alerts.texts[0].rfind(unique, 0), 0u);
        EXPECT_EQ(storedClass(), u"");
        EXPECT_EQ(player->classField->GetText(), u"") << "the field shows the class before";
        alerts.texts.clear();
        typeClass(u"\u00e9t\u00e9");
        EXPECT_TRUE(alerts.texts.empty()) << "a non-ASCII letter's case counts";
        EXPECT_EQ(storedClass(), u"\u00e9t\u00e9");
        typeClass(u"9Lives");
        ASSERT_EQ(alerts.texts.size(), 2u) << "both messages, uniqueness first";
        EXPECT_EQ(alerts.texts[0].rfind(unique, 0), 0u);
        EXPECT_EQ(alerts.texts[1].rfind(identifier, 0), 0u);
        // A refused name leaves both the stored class and the field at the last accepted one,
        // which is no longer empty at this point.
        EXPECT_EQ(storedClass(), u"\u00e9t\u00e9");
        EXPECT_EQ(player->classField->GetText(), u"\u00e9t\u00e9");
        alerts.texts.clear();
        typeClass(u"Main");
        // This name is accepted without an alert and replaces the earlier one; it is the value
        // expected after the reopening.
        EXPECT_EQ(storedClass(), u"Main");
        EXPECT_TRUE(alerts.texts.empty());

        // The history section follows the document's publishes.
        auto history = std::dynamic_pointer_cast<tarvel::PIDocumentSWFHistorySection>(
            inspector->AcquireInspectorSection(tarvel::PIDocumentSWFHistorySection::kSectionType));
        ASSERT_TRUE(history);
        EXPECT_TRUE(history->IsInserted());
        // With no publishes recorded, the first row is blank and there is nothing to clear.
        EXPECT_EQ(history->sizes[0]->GetText(), u"");
        EXPECT_FALSE(history->clearButton->IsEnabled());
        doc->AddSWFHistoryEntry(10000, 1797699900, false, false, false);
        doc->AddSWFHistoryEntry(15000, 1797699960, true, false, false);
        // The newest entry takes the first row and pushes the older one down. Sizes are in units
        // of 1024 bytes with one decimal: 15000 / 1024 = 14.65 gives 14.6, and 10000 / 1024 = 9.77
        // gives 9.8. Nothing settles in between, so the rows must be up to date when the add
        // returns.
        EXPECT_EQ(history->sizes[0]->GetText(), u"14.6 KB");
        EXPECT_EQ(history->sizes[1]->GetText(), u"9.8 KB");
        // The first row belongs to the entry added with its first flag set, and both its warning
        // and its debug label have to show.
        EXPECT_TRUE(history->warnings[0]->IsVisible());
        EXPECT_TRUE(history->debugLabels[0]->IsVisible());
        EXPECT_TRUE(history->clearButton->IsEnabled());
        view->repaint();
        settle();
        // This picture is only written out for viewing; no check reads it.
        view->grab().toImage().save(
            QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "document_sections.png").string()));
        // The press alone does the clearing, and the document's list and the rows must both be
        // empty straight afterwards.
        history->clearButton->UI_DoMouseEvent(history->clearButton.get(),
                                              nubraui::ui::MouseEvent(nubraui::ui::MouseEvent::kPress, 1, 1, {4, 4}, 0));
        EXPECT_TRUE(doc->GetSWFHistory().empty());
        EXPECT_EQ(history->sizes[0]->GetText(), u"");

        auto* headerController = static_cast<tarvel::PIDocumentHeaderController*>(header->GetController());
        EXPECT_EQ(headerController->GetTrackedDocument(), doc) << "the header follows the shown document's title";
        // Saving comes before the close, since the reopened document can know the new rate and
        // class only from the file.
        ASSERT_TRUE(document->Save());
        ASSERT_TRUE(h.app.CloseSpecificDocument(document, true));
        settle();
        EXPECT_EQ(headerController->GetTrackedDocument(), nullptr) << "the closed document is let go";

        // The earlier document pointers belong to the closed document, so from here on everything
        // goes through the reopened one.
        kestopro::BaseDocument* reopened = h.Open(copy);
        ASSERT_TRUE(reopened);
        settle();
        EXPECT_EQ(static_cast<kestopro::KsDocument*>(reopened)->GetSketchDoc()->GetFrameRate(), 30 << 16);
        auto [again, againHeader] = acquire();
        ASSERT_TRUE(again);
        EXPECT_EQ(again->frameRateField->GetNumber(), 30);
        EXPECT_EQ(static_cast<kestopro::KsDocument*>(reopened)
                      ->GetSketchDoc()
                      ->GetPublishProfileString(u"Vector", u"DocumentClass", u"")
                      .Str(),
                  u"Main");
    }
    // The block above has ended, so the test's own shared pointers to the panel and its sections
    // are gone before the window closes.
    h.Close();

    // Published, the movie's header carries the rate.
    const fs::path movie = scratch / "Welcome.swf";
    std::ostringstream err;
    // The command is given paths, not the document that was open, so the movie is built from the
    // saved copy. Its error text is shown if it fails.
    ASSERT_EQ(kestopro::RunPublishCommand({copy.string(), movie.string()}, err), 0) << err.str();
    const std::string xml = movie.string() + ".xml";
    // The dump tool takes its arguments like a main function: a program name first, then the movie
    // to read and the XML file to write, three in all.
    const char* argv[] = {"swfdump", movie.c_str(), xml.c_str()};
    ASSERT_EQ(swfdumplib::SwfDump(3, argv), 0);
    // The rate is looked for as an attribute in the dump's text. A dump that could not be read is
    // an empty string and fails here too.
    EXPECT_NE(DocUiReadFile(xml).find("fps=\"30\""), std::string::npos);
}
