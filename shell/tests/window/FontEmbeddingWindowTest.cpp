// Text > Font Embedding... in the whole main window, offscreen, on a copy of
// the TextFields example: a new font on DejaVu Sans with Basic Latin,
// exported for ActionScript as MyFont, is one step that Undo takes away
// and Redo brings back; saved as a folder and as a binary document it opens
// again with its linkage; the program's publish of the saved copy holds
// its outlines with the glyph count the dialog estimated (and the no-break
// space the movie adds beside the space) and its class name (read back with
// python3-yaswfp). On a document without fonts, plus and a family change
// show the header, the family row and the font row under it, each with its
// text on screen. The example's own font, clicked in the tree, shows its
// Numerals range checked and their glyph count on screen. A document
// naming a font the machine lacks offers its mapping once when it is
// shown, and not again for other pages of it.
#include "shell/tests/window/AppWindowHarness.h"
#include "shell/tests/window/ShownDialogs.h"

#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppFramework/SketchDoc.h"
#include "Dialogs/FontEmbeddingTree.h"
#include "Dialogs/FontMappingDialog.h"
#include "Dialogs/ItemTree.h"
#include "Dialogs/ItemTreeNode.h"
#include "AppFramework/SketchDocPages.h"
#include "History/Undo.h"
#include "Library/LinkageProps.h"
#include "ObjectStore/FontElem.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/controls/QtMultiColumnTree.h"
#include "nubraui/dialogs/MessageBox.h"
#include "shell/AlertHandlers.h"
#include "AppDocuments/KsDocument.h"
#include "shell/tests/ShellTestSupport.h"
#include "ui/UI_TarvelControls_Kesto/FontPreviewPopup.h"
#include "ui/UI_TarvelControls_Kesto/KestoListBox.h"

namespace {

namespace fs = std::filesystem;
using kestotest::AppWindowHarness;
using namespace nubraui::controls;

int Steps(CSketchDoc& doc)
{
    int n = 0;
    for (CUndoTransaction* t = doc.GetCurrentUndo(); t; t = t->m_older)
        ++n;
    return n;
}

// Clicks the row of the range list whose label begins with `name`; false
// when there is none.
bool ClickRange(tarvel::UI_KestoListBox& list, const std::u16string& name)
{
    for (size_t i = 0; i < list.GetItemCount(); ++i) {
        UI_ListBoxItem* item = list.GetItem(i);
        if (!item || item->GetLabel().GetText().rfind(name, 0) != 0)
            continue;
        list.ScrollRectIntoView(list.GetItemRect(i));
        const RectF row = list.GetItemRect(i);
        const nubraui::ui::PointF at{row.x + row.width / 2, row.y - list.GetScrollPosition() + row.height / 2};
        using nubraui::ui::MouseEvent;
        list.UI_DoMouseEvent(&list, MouseEvent(MouseEvent::kPress, 1, 1, at, 0));
        list.UI_DoMouseEvent(&list, MouseEvent(MouseEvent::kRelease, 1, 1, at, 0));
        return true;
    }
    return false;
}

// The pixels of a band of rows of an image that stand out from the dark
// list background: the strokes of text (and icons).
int BrightPixels(const QImage& image, int top, int bottom)
{
    int bright = 0;
    for (int y = std::max(0, top); y < std::min(image.height(), bottom); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) > 150)
                ++bright;
    return bright;
}

// The widget that shows a control on screen.
QWidget* WidgetOf(const nubraui::controls::UI_View& control)
{
    nubraui::ui::SubViewPeer* peer = control.UI_GetPeer();
    return peer ? static_cast<QWidget*>(peer->PeerPlatformWindow()) : nullptr;
}

// The pixels inside a range row's check box, in a grab of the range list,
// that stand out from the row's background: its check mark.
int CheckMarkPixels(const QImage& grab, tarvel::UI_KestoListBox& list, size_t index)
{
    const double scale = grab.devicePixelRatio();
    const RectF row = list.GetItemRect(index);
    const float top = row.y - list.GetScrollPosition();
    const auto at = [&](float x, float y) {
        return grab.pixel(static_cast<int>(x * scale), static_cast<int>(y * scale));
    };
    const QRgb background = at(row.x + row.width - 4, top + row.height / 2);
    int marked = 0;
    // The box is 12 px from x 6, centred in the row; its frame is left out.
    for (float y = top + row.height / 2 - 4; y < top + row.height / 2 + 4; y += 0.5f)
        for (float x = row.x + 8; x < row.x + 16; x += 0.5f) {
            const QRgb p = at(x, y);
            if (std::abs(qRed(p) - qRed(background)) + std::abs(qGreen(p) - qGreen(background)) +
                    std::abs(qBlue(p) - qBlue(background)) > 90)
                ++marked;
        }
    return marked;
}

TEST(FontEmbeddingWindow, PlusAndAFamilyChangeShowTheHeaderTheFamilyAndTheFontRow)
{
    AppWindowHarness h("kesto_shell_fonts_tests");
    const fs::path folder = kestotest::ScratchFolder("font-embedding-tree-window");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Text", folder / "Text", fs::copy_options::recursive);
    ASSERT_TRUE(h.Open(folder / "Text" / "Text.xks"));

    kestotest::ScriptedAlertHandler alerts;
    kestotest::ShownDialogs dialogs;
    bool shown = false;
    dialogs.WhenShown([&](QDialog& window) {
        shown = true;
        auto* plus = dialogs.Control<UI_InteractiveControlView>("UI_BTN_PLUS");
        auto* family = dialogs.Control<tarvel::KestoFontNamePreviewPopup>("UI_COMBO_FAMILY");
        auto* tree = dialogs.Control<tarvel::dialogs::FontEmbeddingTree>("UI_TREE_FONTS");
        nubraui::controls::QtTreeScrollView* view = nullptr;
        for (auto* scroll : window.findChildren<nubraui::controls::QtTreeScrollView*>())
            if (tree && scroll->Tree() == tree)
                view = scroll;
        if (!plus || !family || !tree || !view) {
            ADD_FAILURE() << "not the Font Embedding dialog";
            return dialogs.current->RequestCancel();
        }
        EXPECT_TRUE(tree->GetOpenedRows().empty()) << "the example embeds no font";
        plus->UI_UserChangedValue(1);
        const int sans = family->FindStringExact(u"DejaVu Sans");
        if (sans < 0) {
            ADD_FAILURE() << "DejaVu Sans is not installed";
            return dialogs.current->RequestCancel();
        }
        family->SetValue(sans);
        family->PopupSelChanged();
        QCoreApplication::processEvents();
        const QImage grab = view->viewport()->grab().toImage();
        grab.save(QString::fromStdString((folder / "font-embedding-tree.png").string()));

        ASSERT_TRUE(tree->GetHeaderRow());
        EXPECT_EQ(CString(tree->GetHeaderRow()->GetColumnTitle(tree->GetHeaderRow()->GetColumnAt(0))).ToUtf8(),
                  "Font:");
        const auto& rows = tree->GetOpenedRows();
        ASSERT_EQ(rows.size(), 2u) << "the family and its font";
        EXPECT_EQ(CString(tree->GetCellString(rows[0], 0)).ToUtf8(), "DejaVu Sans");
        const std::string font = CString(tree->GetCellString(rows[1], 0)).ToUtf8();
        EXPECT_NE(font.find("(Font 1)"), std::string::npos) << font;
        EXPECT_EQ(tree->GetSelectedRowID(), 1) << "the new font stays selected";

        // On screen: the header, then each row in a band of its own below
        // it, with its text (the font row has no icon).
        const double scale = grab.devicePixelRatio();
        int top = static_cast<int>(tarvel::controls::ItemTree::kHeaderHeight * scale);
        EXPECT_GT(BrightPixels(grab, 0, top), 0) << "the header's title";
        for (size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(i);
            const RectF cell = rows[i]->GetCellRect(0);
            EXPECT_GE(cell.y * scale, top) << "below the header and the row above";
            EXPECT_GT(cell.width, 100) << "the column takes the tree's width";
            const int from = static_cast<int>(cell.y * scale);
            const int to = static_cast<int>((cell.y + cell.height) * scale);
            EXPECT_GT(BrightPixels(grab, from, to), 20) << "the row's text";
            top = to;
        }
        dialogs.current->RequestCancel();
    });
    ASSERT_TRUE(h.Choose({"Text", "Font Embedding..."}));
    ASSERT_TRUE(shown);
    h.Close();
}

// The example's own font, chosen in the tree, shows its Numerals range
// checked on screen and the glyph count of those 11 characters.
TEST(FontEmbeddingWindow, TheExamplesFontShowsItsNumeralsCheckedAndTheirGlyphCount)
{
    AppWindowHarness h("kesto_shell_fonts_tests");
    const fs::path folder = kestotest::ScratchFolder("font-embedding-example-window");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "TextFields", folder / "TextFields", fs::copy_options::recursive);
    ASSERT_TRUE(h.Open(folder / "TextFields" / "TextFields.xks"));

    kestotest::ScriptedAlertHandler alerts;
    kestotest::ShownDialogs dialogs;
    bool shown = false;
    dialogs.WhenShown([&](QDialog& window) {
        shown = true;
        auto* tree = dialogs.Control<tarvel::dialogs::FontEmbeddingTree>("UI_TREE_FONTS");
        auto* ranges = dialogs.Control<tarvel::UI_KestoListBox>("UI_INCLUDE_RANGES");
        auto* glyphs = dialogs.Control<UI_StaticText>("UI_GLYPH_COUNT");
        QWidget* list = ranges ? WidgetOf(*ranges) : nullptr;
        auto* label = glyphs ? qobject_cast<QLabel*>(WidgetOf(*glyphs)) : nullptr;
        if (!tree || !ranges || !list || !label) {
            ADD_FAILURE() << "not the Font Embedding dialog on screen";
            return dialogs.current->RequestCancel();
        }
        size_t numerals = ranges->GetItemCount();
        for (size_t i = 0; i < ranges->GetItemCount(); ++i)
            if (ranges->GetItem(i)->GetLabelText().rfind(u"Numerals", 0) == 0)
                numerals = i;
        ASSERT_LT(numerals, ranges->GetItemCount());
        ASSERT_LT(ranges->GetItemRect(numerals).y + ranges->GetItemRect(numerals).height,
                  ranges->GetFrame().height) << "shown without scrolling";
        const size_t unchecked = numerals == 1 ? 2 : 1;  // row 0 is selected
        const auto numeralsChecked = [&] {
            auto* row = dynamic_cast<tarvel::UI_KestoListBoxItem*>(ranges->GetItem(numerals));
            return row && row->IsChecked();
        };
        // From the menu nothing is chosen: nothing checked, nothing counted.
        QCoreApplication::processEvents();
        EXPECT_FALSE(numeralsChecked());
        EXPECT_EQ(CheckMarkPixels(list->grab().toImage(), *ranges, numerals), 0);
        EXPECT_EQ(label->text().toStdString(), "Estimated glyphs: 0");

        // A click on the example's font in the tree.
        const auto& rows = tree->GetOpenedRows();
        ASSERT_EQ(rows.size(), 2u) << "the example's family and its font";
        EXPECT_EQ(CString(tree->GetCellString(rows[0], 0)).ToUtf8(), "DejaVu Sans");
        EXPECT_NE(CString(tree->GetCellString(rows[1], 0)).ToUtf8().find("(Font 1)"), std::string::npos);
        const RectF cell = rows[1]->GetCellRect(0);
        const nubraui::ui::PointF at{cell.x + cell.width / 2, cell.y + cell.height / 2};
        using nubraui::ui::MouseEvent;
        tree->UI_DoMouseEvent(tree, MouseEvent(MouseEvent::kPress, 1, 1, at, 0));
        tree->UI_DoMouseEvent(tree, MouseEvent(MouseEvent::kRelease, 1, 1, at, 0));
        ASSERT_EQ(tree->GetSelectedRowID(), 1);
        QCoreApplication::processEvents();
        window.grab().save(QString::fromStdString((folder / "font-embedding-example.png").string()));

        const QImage shownList = list->grab().toImage();
        EXPECT_TRUE(numeralsChecked());
        EXPECT_GT(CheckMarkPixels(shownList, *ranges, numerals), 4) << "the check mark on screen";
        EXPECT_EQ(CheckMarkPixels(shownList, *ranges, unchecked), 0) << "another range stays unchecked";
        EXPECT_EQ(label->text().toStdString(), "Estimated glyphs: 11") << "the period and the ten digits";
        dialogs.current->RequestCancel();
    });
    ASSERT_TRUE(h.Choose({"Text", "Font Embedding..."}));
    ASSERT_TRUE(shown);
    EXPECT_TRUE(alerts.texts.empty()) << CString(alerts.texts.empty() ? u"" : alerts.texts[0]).ToUtf8();
    h.Close();
}

// A copy of the Text example in `folder` whose texts all name a face that
// no machine has; empty when the example names no face to replace.
fs::path CopyNamingAMissingFace(const fs::path& folder)
{
    const fs::path copy = folder / "Text";
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Text", copy, fs::copy_options::recursive);
    const fs::path dom = copy / "DOMDocument.xml";
    std::stringstream text;
    text << std::ifstream(dom).rdbuf();
    std::string xml = text.str();
    const std::string installed = "face=\"NimbusSans-Regular\"";
    const std::string missing = "face=\"KestoNoSuchFace-Regular\"";
    int named = 0;
    for (size_t at = xml.find(installed); at != std::string::npos; at = xml.find(installed, at)) {
        xml.replace(at, installed.size(), missing);
        ++named;
    }
    if (named == 0)
        return {};
    std::ofstream(dom, std::ios::trunc) << xml;
    return copy;
}

// The application's dialog handler with the missing-font check an
// interactive window installs (the harness's window is not interactive).
struct MissingFontCheck {
    kestopro::KsKestoDialogHandler handler;
    kestoprocore::ui::KestoDialogHandler* previous = kestoprocore::ui::InstallMasterKestoDialogHandler(&handler);
    MissingFontCheck()
    {
        kestopro::KsKestoDialogHandler::SetMissingFontCheck(
            [](CSketchDoc* document) { tarvel::dialogs::DoMissingFontCheckAndShow(document); });
    }
    ~MissingFontCheck()
    {
        kestopro::KsKestoDialogHandler::SetMissingFontCheck(nullptr);
        kestoprocore::ui::InstallMasterKestoDialogHandler(previous);
    }
    MissingFontCheck(const MissingFontCheck&) = delete;
    MissingFontCheck& operator=(const MissingFontCheck&) = delete;
};

// On screen, a row chosen in the Font Mapping dialog lets its family popup
// take the keyboard from a click: the family typed there completes in the
// field and goes into the row on Return.
TEST(FontEmbeddingWindow, AFamilyTypedIntoTheMappingPopupOnScreenGoesIntoTheRow)
{
    AppWindowHarness h("kesto_shell_fonts_tests");
    const fs::path folder = kestotest::ScratchFolder("font-mapping-typed-window");
    const fs::path copy = CopyNamingAMissingFace(folder);
    ASSERT_FALSE(copy.empty());
    const MissingFontCheck check;
    kestotest::ScriptedAlertHandler alerts;
    kestotest::ShownDialogs dialogs;
    bool shown = false;
    std::string mapped;
    dialogs.WhenShown([&](QDialog& window) {
        shown = true;
        auto* tree = dialogs.Control<tarvel::controls::ItemTree>("UI_ITEM_TREE");
        auto* family = dialogs.Control<tarvel::KestoFontNamePreviewPopup>("UI_COMBO_FAMILY");
        QWidget* field = family ? WidgetOf(*family) : nullptr;
        if (!tree || !field || tree->GetTopLevelRows().size() != 1) {
            ADD_FAILURE() << "not the Font Mapping dialog of one missing face";
            return dialogs.current->RequestCancel();
        }
        tree->SelectRow(tree->GetTopLevelRows().front().get(), true, false);
        QCoreApplication::processEvents();
        ASSERT_TRUE(field->isEnabled());
        // A click opens the list and focuses the popup; Escape closes it.
        QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(20, field->height() / 2));
        QCoreApplication::processEvents();
        if (QWidget* list = QApplication::activePopupWidget())
            QTest::keyClick(list, Qt::Key_Escape);
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), field) << "the click gave the popup the keyboard";
        const auto row = [&] {
            return CString(tree->GetItemTreeNode(tree->GetTopLevelRows().front().get())->GetLabel(1)).ToUtf8();
        };
        const std::string before = row();
        QTest::keyClicks(QApplication::focusWidget(), "DejaVu Se");
        EXPECT_EQ(CString(family->UI_Popup::GetValueString()).ToUtf8(), "DejaVu Serif") << "completed";
        EXPECT_EQ(row(), before) << "typing changes no row";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        mapped = row();
        window.grab().save(QString::fromStdString((folder / "font-mapping-typed.png").string()));
        dialogs.current->RequestCancel();
    });
    ASSERT_TRUE(h.Open(copy / "Text.xks"));
    h.SettleUntil([&] { return shown; });
    ASSERT_TRUE(shown);
    EXPECT_EQ(mapped, "DejaVu Serif") << "Return takes the typed family";
    h.Close();
}

TEST(FontEmbeddingWindow, ADocumentNamingAMissingFontOffersItsMappingOnce)
{
    AppWindowHarness h("kesto_shell_fonts_tests");
    const fs::path folder = kestotest::ScratchFolder("font-mapping-window");
    const fs::path copy = CopyNamingAMissingFace(folder);
    ASSERT_FALSE(copy.empty());
    const MissingFontCheck check;
    kestotest::ScriptedAlertHandler alerts;
    kestotest::ShownDialogs dialogs;
    int shown = 0;
    std::vector<std::string> listed;
    std::string explanation;
    std::function<void(QDialog&)> answer = [&](QDialog& window) {
        ++shown;
        auto* tree = dialogs.Control<tarvel::controls::ItemTree>("UI_ITEM_TREE");
        auto* label = dialogs.Control<UI_StaticText>("ID_Fontmapping_SomeText");
        if (!tree || !label) {
            ADD_FAILURE() << "not the Font Mapping dialog";
            return dialogs.current->RequestCancel();
        }
        explanation = CString(label->GetText()).ToUtf8();
        for (const auto& row : tree->GetTopLevelRows())
            if (auto* item = tree->GetItemTreeNode(row.get()))
                listed.push_back(CString(item->GetLabel(0)).ToUtf8());
        window.grab().save(QString::fromStdString((folder / "font-mapping.png").string()));
        // Cancel: the mapping file stays as it is.
        dialogs.current->RequestCancel();
        dialogs.WhenShown(answer);
    };
    dialogs.WhenShown(answer);
    auto* opened = dynamic_cast<kestopro::KsDocument*>(h.Open(copy / "Text.xks"));
    CSketchDoc* doc = opened ? opened->GetSketchDoc() : nullptr;
    ASSERT_TRUE(doc);
    h.SettleUntil([&] { return shown > 0; });
    EXPECT_EQ(shown, 1) << "offered when the document is shown";
    EXPECT_NE(explanation.find("Text"), std::string::npos) << "names the document: " << explanation;
    EXPECT_EQ(listed, std::vector<std::string>{"KestoNoSuchFace-Regular"}) << "the missing face, once";
    EXPECT_TRUE(doc->IsMissingFontCheckDone());

    // Another page of the same document shown: no second offer.
    CDocumentPage* first = PagesOf(*doc).GetCurrentPage();
    ASSERT_TRUE(h.Choose({"Insert", "Scene"}));
    EXPECT_NE(PagesOf(*doc).GetCurrentPage(), first) << "the new scene is shown";
    h.Settle();
    EXPECT_EQ(shown, 1) << "once per document";
    EXPECT_TRUE(alerts.texts.empty()) << CString(alerts.texts.empty() ? u"" : alerts.texts[0]).ToUtf8();
    h.Close();
}

CFontElem* Heading(CSketchDoc& doc) { return CFontElem::FindFontElem(&doc, CString(u"Heading")); }

TEST(FontEmbeddingWindow, ANewExportedFontIsOneStepSurvivesSavingAndIsNamedInTheMovie)
{
    AppWindowHarness h("kesto_shell_fonts_tests");
    const fs::path folder = kestotest::ScratchFolder("font-embedding-window");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "TextFields", folder / "TextFields", fs::copy_options::recursive);
    auto* opened = dynamic_cast<kestopro::KsDocument*>(h.Open(folder / "TextFields" / "TextFields.xks"));
    CSketchDoc* doc = opened ? opened->GetSketchDoc() : nullptr;
    ASSERT_TRUE(doc);
    const int steps = Steps(*doc);

    kestotest::ScriptedAlertHandler alerts;
    kestotest::ShownDialogs dialogs;
    bool shown = false;
    int estimate = -1;
    std::string warning;
    dialogs.WhenShown([&](QDialog& window) {
        shown = true;
        auto* plus = dialogs.Control<UI_InteractiveControlView>("UI_BTN_PLUS");
        auto* name = dialogs.Control<UI_TextEdit>("UI_SYMBOL_NAME");
        auto* family = dialogs.Control<tarvel::KestoFontNamePreviewPopup>("UI_COMBO_FAMILY");
        auto* ranges = dialogs.Control<tarvel::UI_KestoListBox>("UI_INCLUDE_RANGES");
        auto* exported = dialogs.Control<UI_Checkbox>("UI_CB_EXPORT_ACTIONSCRIPT");
        auto* className = dialogs.Control<UI_TextEdit>("UI_CLASS");
        auto* glyphs = dialogs.Control<UI_StaticText>("UI_GLYPH_COUNT");
        if (!plus || !name || !family || !ranges || !exported || !className || !glyphs) {
            ADD_FAILURE() << "not the Font Embedding dialog";
            return dialogs.current->RequestCancel();
        }
        plus->UI_UserChangedValue(1);
        name->UI_UserEditedText(u"Heading");
        name->UI_UserCommitted();
        const int sans = family->FindStringExact(u"DejaVu Sans");
        if (sans < 0) {
            ADD_FAILURE() << "DejaVu Sans is not installed";
            return dialogs.current->RequestCancel();
        }
        family->SetValue(sans);
        family->PopupSelChanged();
        EXPECT_TRUE(ClickRange(*ranges, u"Basic Latin"));
        exported->Toggle();
        className->UI_UserEditedText(u"MyFont");
        className->UI_UserCommitted();
        const std::u16string label = glyphs->GetText();
        const size_t digits = label.find_first_of(u"0123456789");
        if (digits != std::u16string::npos)
            estimate = std::stoi(CString(label.substr(digits)).ToUtf8());
        QCoreApplication::processEvents();
        window.grab().save(QString::fromStdString((folder / "font-embedding.png").string()));
        // MyFont has no class file: OK warns that the class is made when
        // the movie is published, and goes on.
        dialogs.WhenShown([&](QDialog&) {
            auto* box = dynamic_cast<nubraui::dialogs::UI_MessageBox*>(dialogs.current);
            if (box)
                warning = CString(box->GetText().c_str()).ToUtf8();
            dialogs.current->RequestDefault();
        });
        dialogs.current->RequestDefault();
    });
    ASSERT_TRUE(h.Choose({"Text", "Font Embedding..."}));
    ASSERT_TRUE(shown);
    EXPECT_TRUE(alerts.texts.empty()) << CString(alerts.texts.empty() ? u"" : alerts.texts[0]).ToUtf8();
    EXPECT_NE(warning.find("could not be found"), std::string::npos) << warning;
    EXPECT_GT(estimate, 90) << "Basic Latin's glyphs";
    EXPECT_EQ(Steps(*doc), steps + 1) << "one step";
    CFontElem* made = Heading(*doc);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetLinkageProps()->GetClassname().ToUtf8(), "MyFont");
    EXPECT_TRUE(made->GetLinkageProps()->IsExportedForAS());
    const std::string ranges = made->GetEmbedRanges().ToUtf8();
    EXPECT_FALSE(ranges.empty());

    ASSERT_TRUE(h.Choose({"Edit", h.UndoText()}));
    EXPECT_FALSE(Heading(*doc)) << "Undo takes the font away";
    QMenu* edit = h.Menu("Edit");
    ASSERT_TRUE(edit);
    Q_EMIT edit->aboutToShow();
    ASSERT_GE(edit->actions().size(), 2);
    ASSERT_TRUE(h.Choose({"Edit", edit->actions()[1]->text()}));
    ASSERT_TRUE(Heading(*doc)) << "Redo brings it back";

    const fs::path folderForm = folder / "Saved" / "Saved.xks";
    const fs::path binary = folder / "Saved.ksa";
    fs::create_directories(folderForm.parent_path());
    doc->SetOpenedAsXKSFolder(true);
    ASSERT_TRUE(doc->OnSaveDocument(folderForm.u16string().c_str()));
    doc->SetOpenedAsXKSFolder(false);
    ASSERT_TRUE(doc->DoFileSaveAs(kestotest::U16(binary).c_str(), 130, false));
    h.Settle();
    ASSERT_TRUE(h.app.CloseAllOpenDocuments(false));
    for (const fs::path& saved : {folderForm, binary}) {
        SCOPED_TRACE(saved.string());
        auto* ks = dynamic_cast<kestopro::KsDocument*>(h.Open(saved));
        CSketchDoc* again = ks ? ks->GetSketchDoc() : nullptr;
        ASSERT_TRUE(again);
        CFontElem* font = Heading(*again);
        ASSERT_TRUE(font);
        EXPECT_EQ(font->GetLinkageProps()->GetClassname().ToUtf8(), "MyFont");
        EXPECT_TRUE(font->GetLinkageProps()->IsExportedForAS());
        EXPECT_EQ(font->GetEmbedRanges().ToUtf8(), ranges);
        EXPECT_TRUE(CFontElem::FindFontElem(again, CString(u"Font 1"))) << "the example's own font stays";
        ASSERT_TRUE(h.app.CloseAllOpenDocuments(false));
    }
    h.Close();

    // The program's publish of the saved copy, read by an independent
    // reader: the outlines of the new font carry the class name.
    if (std::system("/usr/bin/python3 -c 'import yaswfp' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-yaswfp is not installed (scripts/install-deps installs it)";
    const fs::path movie = folder / "Saved.swf";
    const std::string publish = std::string("'") + KESTO_PROGRAM + "' --publish '" + binary.string() + "' '" +
                                movie.string() + "' > '" + (folder / "publish.txt").string() + "' 2>&1";
    ASSERT_EQ(std::system(publish.c_str()), 0);
    const fs::path listing = folder / "fonts.txt";
    const std::string read = std::string("/usr/bin/python3 '") + KESTO_YASWFP_FONTCLASSES_SCRIPT + "' '" +
                             movie.string() + "' > '" + listing.string() + "'";
    ASSERT_EQ(std::system(read.c_str()), 0);
    std::map<int, int> glyphCounts;
    std::map<std::string, int> classes;
    std::ifstream in(listing);
    std::string kind;
    while (in >> kind) {
        int id = 0;
        if (kind == "font") {
            int count = 0;
            in >> id >> count;
            glyphCounts[id] = count;
        } else if (kind == "class") {
            std::string named;
            in >> id >> named;
            classes[named] = id;
        }
    }
    ASSERT_EQ(classes.count("MyFont"), 1u) << "the class name in the movie";
    const int id = classes["MyFont"];
    ASSERT_EQ(glyphCounts.count(id), 1u) << "the class names the new font's outlines";
    // The movie adds the no-break space beside the space.
    EXPECT_EQ(glyphCounts[id], estimate + 1) << "the glyphs the dialog estimated";
}

} // namespace
