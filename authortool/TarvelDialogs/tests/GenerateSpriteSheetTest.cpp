// Generate Sprite Sheet: the rows made of document objects and their
// names, the model's settings, file names and export, and the dialog run
// through scripted modal runs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "AppFramework/SketchDoc.h"
#include "Alerts/tests/AlertTestSupport.h"
#include "Dialogs/tests/DialogTestSupport.h"
#include "Dialogs/tests/LayoutRuns.h"
#include "Utility/MasterHandlers.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeLeak.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeStyle.h"
#include "ImageExport/PNGExport.h"
#include "Library/LibraryController.h"
#include "Library/LibraryFolder.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/FontElem.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "Preferences/KSPreferences.h"
#include "Preferences/tests/UsageEventRecorder.h"
#include "SpriteSheets/src/DataLayoutPluginManager.h"
#include "SpriteSheets/src/PackedFrame.h"
#include "TarvelDialogs/GenerateSpriteSheetDialog.h"
#include "TarvelDialogs/GenerateSpriteSheetDialogModel.h"
#include "TarvelDialogs/TexturePackerPreview.h"
#include "TarvelDialogs/tests/FileChooser.h"
#include "nubraui/controls/Controls.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"
#include "ui/UI_TarvelControls_Kesto/KestoListBox.h"
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"
#include "TarvelDialogs/tests/SpriteSheetSymbols.h"

namespace {

namespace fs = std::filesystem;
using kestoprocore::KSPreferences;
using Model = tarvel::model::GenerateSpriteSheetDialogModel;
using namespace nubraui::controls;

// The program's message boxes while it lives: each is kept and answered.
struct Alerts : kestoprocore::alerts::AlertHandler {
    // The assignment stands in the body, which runs after the member initializers, so the null
    // default of `previous` does not overwrite the handler it saves.
    explicit Alerts(int answer) : answer(answer) { previous = kestoprocore::alerts::InstallMasterAlertHandler(this); }
    ~Alerts() override { kestoprocore::alerts::InstallMasterAlertHandler(previous); }
    int ShowAlert(const std::u16string& text, const std::u16string&, unsigned) override
    {
        // The caption and the flags are dropped; the tests look at the text alone, and each box
        // gets the same answer whatever it asks.
        seen.push_back(text);
        return answer;
    }
    int answer;
    std::vector<std::u16string> seen;
    kestoprocore::alerts::AlertHandler* previous = nullptr;
};

// A data format that lists the frames, one line each.
class LinesFormat : public SpriteSheet::IExport {
public:
    // The identifier equals the "DataFormat" value that ClearSettings stores, which ties the
    // stored setting to this format. The extension gives the data file its name, "sheet.txt"
    // beside "sheet.png", and the display name is what the dialog's popup lists.
    LinesFormat()
    {
        extension = u"txt";
        identifier = u"Sparrow v2-Starling";
        displayName = u"Lines";
        encoding = CString(SpriteSheet::c_str_UTF8Encoding);
    }
    bool FeatureIsSupported(const CString&) override { return true; }
    bool StartExport(TexturePacker*, CString&) override { return true; }
    bool ExportFrame(const SpriteSheetFrame&, bool, CString& text) override
    {
        // One line for each call, so a symbol of three frames must leave "frame" three times in
        // the data file.
        text += u"frame\n";
        return true;
    }
    bool FinishExport(TexturePacker*, CString&) override { return true; }
    void Cleanup() override {}
};

LinesFormat& Format()
{
    // A function static, because the loader hands out its address each time it runs and the object
    // has to outlive the tests that use the list.
    static LinesFormat format;
    return format;
}

void InstallFormat()
{
    // The loader is set before Reset, so that formats loaded from then on come from it and the
    // tests do not depend on installed plug-ins.
    SpriteSheet::DataLayoutPluginManager::SetLoader([](std::vector<SpriteSheet::IExport*>& formats) {
        formats.push_back(&Format());
    });
    SpriteSheet::DataLayoutPluginManager::GetInstance().Reset();
}

// Every key of the section back to its default.
void ClearSettings()
{
    // The keys are pointers, so one side of the comparison is made a string to compare the
    // characters and not the addresses. The image format gets 2 (32-bit PNG) and the other keys 0.
    for (const char16_t* key : {u"ImageSize", u"SheetWidth", u"SheetHeight", u"PackingAlgorithm", u"ShapePadding",
                                u"BorderPadding", u"BackgroundColorR", u"BackgroundColorG", u"BackgroundColorB",
                                u"BackgroundColorA", u"JpegQuality", u"ImageFormat"})
        KSPreferences::WriteProfileInt(u"SpriteSheet", key, key == std::u16string(u"ImageFormat") ? 2 : 0);
    // These three must follow the loop, which has just set them to 0.
    KSPreferences::WriteProfileInt(u"SpriteSheet", u"JpegQuality", 80);
    KSPreferences::WriteProfileInt(u"SpriteSheet", u"SheetWidth", 1024);
    KSPreferences::WriteProfileInt(u"SpriteSheet", u"SheetHeight", 1024);
    for (const char16_t* key : {u"AllowTrim", u"AllowRotate", u"StackDuplicateFrames"})
        KSPreferences::WriteProfileBool(u"SpriteSheet", key, false);
    KSPreferences::WriteProfileString(u"SpriteSheet", u"DataFormat", u"Sparrow v2-Starling");
    KSPreferences::WriteProfileString(u"SpriteSheet", u"Export Dir", u"");
    KSPreferences::WriteProfileString(u"Open Document", u"Open Document Dir", u"");
}

// A document with a symbol "Walk" of `frames` frames (a box in each), and
// the scene's default layer to place instances on.
struct SheetDocument {
    CSketchDoc doc{0};
    CDocumentPage* walk = nullptr;
    CDocumentPage* hero = nullptr;
    // The fixture does not free it: each test that builds a SheetDocument deletes it near its own
    // end. Placed bitmaps share this one item.
    CMediaBits* tree = nullptr;

    // The object classes are initialised before the document makes any objects, and the settings
    // are reset before a test can build a model, since a model reads them as it is built. The
    // checks here are EXPECT because gtest's ASSERT macros cannot be used in a constructor.
    SheetDocument()
    {
        ObjectStoreClassInit();
        InstallFormat();
        ClearSettings();
        EXPECT_TRUE(doc.OnNewDocument());
        // The title is the source of the default image name "Untitled-1" that the file name tests
        // expect.
        doc.SetTitle(CString(u"Untitled-1"));
        walk = AddSymbol(u"Walk", CDocumentPage::kGraphic, 3);
        hero = AddSymbol(u"Hero", CDocumentPage::kMovieClip, 1);
        tree = new CMediaBits;
        // 4 by 2 pixels at 32 bits is eight words with 16 bytes to a row, so the loop below can
        // fill the bitmap as one run with opaque green.
        EXPECT_TRUE(tree->bitmap.Create(SBitmapCore::format32, 4, 2, nullptr));
        for (int i = 0; i < 8; ++i)
            reinterpret_cast<uint32_t*>(tree->bitmap.bits)[i] = 0xFF00FF00u;
        tree->SetLabel(u"tree.png");
    }
    ~SheetDocument() { doc.FreeTransactions(0); }

    CDocumentPage* AddSymbol(const char16_t* name, int type, int frames)
    {
        return spritesheettest::AddRectangleSymbol(doc, name, type, frames);
    }

    // Places an instance on the first page's default layer. Without a name the instance stays
    // unnamed, which is what makes the model number it ("Walk instance 1"); with one, the row
    // takes that name unchanged, even when another instance has it too.
    CPicSymbol* Place(CDocumentPage* symbol, const char16_t* instanceName = nullptr)
    {
        // The instance joins the layer before it is attached to its symbol, and a movie clip then
        // gets behaviour 2.
        auto* instance = new CPicSymbol(false);
        doc.GetFirstPage()->DefaultLayer()->AddChild(instance, CPicObj::kLast);
        instance->Attach(symbol);
        if (symbol->GetSymbolType() == CDocumentPage::kMovieClip)
            instance->SetBehavior(2);
        if (instanceName)
            instance->SetInstanceName(CString(instanceName));
        return instance;
    }

    // An instance of the shared tree bitmap. It is never named, so its row is numbered as well:
    // "tree.png instance 1".
    CPicBitmap* PlaceBitmap()
    {
        auto* instance = new CPicBitmap;
        doc.GetFirstPage()->DefaultLayer()->AddChild(instance, CPicObj::kLast);
        instance->SetBits(tree);
        return instance;
    }
};

// The rows' names in list order, as UTF-8 so that a failed comparison prints readable text.
std::vector<std::string> Names(const Model& model)
{
    std::vector<std::string> names;
    for (const auto& item : model.Items())
        names.push_back(item->GetName().ToUtf8());
    return names;
}

TEST(SpriteSheetDialogItems, OnlySymbolsAndBitmapsGiveRowsAndStageRowsAreNamedApart)
{
    SheetDocument d;
    // A null object gives no row and is not an error. The same null answer is what the refused
    // kinds of object below get.
    EXPECT_EQ(GenerateSpriteSheetDialogData::Create(nullptr), nullptr);
    auto* shape = new CPicShape;
    d.doc.GetFirstPage()->DefaultLayer()->AddChild(shape, CPicObj::kLast);
    EXPECT_EQ(GenerateSpriteSheetDialogData::Create(shape), nullptr) << "a shape";
    EXPECT_EQ(GenerateSpriteSheetDialogData::Create(d.doc.GetFirstPage()->DefaultLayer()), nullptr) << "a layer";
    {
        // Library folders, sounds, video, fonts and components make no rows,
        // as the library hands them over.
        CLibraryFolder folder(CString(u"Art"));
        CMediaSound sound;
        CMediaVideoStream video;
        CFontElem font;
        // The widget is a movie clip with two frames, which would otherwise make a row. Being
        // shown as a component is what rules it out, both as a library item and through an
        // instance on the stage.
        CDocumentPage* widget = d.AddSymbol(u"Widget", CDocumentPage::kMovieClip, 2);
        widget->GetPropertySymbol().SetVisibleAsComponent(true);
        const struct {
            CLibraryItem* item;
            const char* what;
        } none[] = {{&folder, "a folder"}, {&sound, "a sound"}, {&video, "a video"}, {&font, "a font"},
                    {widget, "a component"}};
        // The cast goes sideways from the library item to the visitor interface, because Create
        // takes that interface and not a library item.
        for (const auto& n : none)
            EXPECT_EQ(GenerateSpriteSheetDialogData::Create(dynamic_cast<ksadocmodel::IAcceptVisitor*>(n.item)), nullptr)
                << n.what;
        EXPECT_EQ(GenerateSpriteSheetDialogData::Create(d.Place(widget)), nullptr) << "a component's instance";
    }

    Model model(&d.doc, nullptr);
    // The shape in the middle gives no row and uses up no number, so the second Walk is still
    // "instance 2". The two instances named "hero" keep their equal names and are not numbered.
    model.AddStageObjects({d.Place(d.walk), shape, d.Place(d.walk), d.Place(d.hero, u"hero"), d.Place(d.hero, u"hero"),
                           d.PlaceBitmap()});
    EXPECT_EQ(Names(model), (std::vector<std::string>{"Walk instance 1", "Walk instance 2", "hero", "hero",
                                                      "tree.png instance 1"}));
    // Three frames for each Walk, one for each Hero and one for the bitmap: 3 + 3 + 1 + 1 + 1
    // gives the 9 included frames checked below.
    const int64_t frames[] = {3, 3, 1, 1, 1};
    for (size_t i = 0; i < model.Items().size(); ++i) {
        EXPECT_EQ(model.Items()[i]->NumFrames(), frames[i]) << i;
        EXPECT_TRUE(model.Items()[i]->included);
    }
    // The two rows named "hero" clash while both are on the sheet.
    EXPECT_TRUE(model.HasDuplicateNames());
    EXPECT_EQ(model.IncludedFrames(), 9);
    // The second "hero" taken off the sheet: no two included names alike.
    model.SelectSymbolItem(3, false);
    // The row is switched off and not removed, so it can still be read at index 3.
    EXPECT_FALSE(model.Items()[3]->included);
    EXPECT_FALSE(model.HasDuplicateNames());
    // An index outside the list does nothing.
    model.SelectSymbolItem(99, false);
    model.SelectSymbolItem(-1, false);
    // Five rows less the one switched off. The calls with 99 and -1 changed nothing.
    EXPECT_EQ(model.IncludedCount(), 4u);

    // Library rows keep the library's names; a bitmap is one frame.
    auto page = GenerateSpriteSheetDialogData::Create(d.walk);
    ASSERT_NE(page, nullptr);
    // A library row ignores a new name, and the number passed to SuggestName is ignored too: it
    // stays "Walk".
    page->SetName(CString(u"other"));
    EXPECT_EQ(page->GetName(), CString(u"Walk"));
    EXPECT_EQ(page->SuggestName(7), CString(u"Walk"));
    EXPECT_EQ(page->NumFrames(), 3);
    auto bits = GenerateSpriteSheetDialogData::Create(d.tree);
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(bits->NumFrames(), 1);
    EXPECT_EQ(bits->GetName(), CString(u"tree.png"));

    // Once the symbol's timeline is gone an instance's row counts no frame,
    // the library page's row -1, and the page makes no new row.
    auto instance = GenerateSpriteSheetDialogData::Create(d.Place(d.walk));
    ASSERT_NE(instance, nullptr);
    // The timeline is kept aside so that it can be put back below. Both rows were made while it
    // was still there, since Create refuses the page without it.
    CPicPage* timeline = d.walk->GetContent();
    d.walk->SetContent(nullptr);
    EXPECT_EQ(instance->NumFrames(), 0);
    EXPECT_EQ(page->NumFrames(), -1);
    EXPECT_EQ(GenerateSpriteSheetDialogData::Create(d.walk), nullptr);
    d.walk->SetContent(timeline);
    // The count is taken from the symbol at each call and not stored with the row, so it returns
    // to 3 with the timeline.
    EXPECT_EQ(instance->NumFrames(), 3);

    // Names differing only in case are different names.
    Model cased(&d.doc, nullptr);
    // Both are instances of the same symbol, so the case of the typed name is all that tells the
    // rows apart.
    cased.AddStageObjects({d.Place(d.hero, u"A"), d.Place(d.hero, u"a")});
    EXPECT_EQ(Names(cased), (std::vector<std::string>{"A", "a"}));
    EXPECT_FALSE(cased.HasDuplicateNames());
    delete d.tree;
}

TEST(SpriteSheetDialogItems, TheLibrarySelectionGivesRowsUnderTheirOwnNames)
{
    SheetDocument d;
    CLibraryController* library = d.doc.GetLibraryController();
    ASSERT_NE(library, nullptr);
    // Deselects the whole library first, so that the two symbols selected next are the entire
    // selection.
    library->SelectAll(false);
    d.walk->Select(true);
    d.hero->Select(true);
    // The recorder must exist before the model, because building the model from the library
    // selection is what sends the usage event.
    kestotest::UsageEventRecorder events;
    Model model(&d.doc, nullptr);
    std::vector<std::string> names = Names(model);
    // Sorted, so the test does not depend on the order in which the library hands over its
    // selection.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Hero", "Walk"}));
    EXPECT_EQ(model.IncludedCount(), 2u);
    EXPECT_EQ(events.Lines(), std::vector<std::string>{"Sketch Command|Create Sprite Sheet|From Library"});
    delete d.tree;
}

TEST(GenerateSpriteSheetModel, StoredSettingsLoadAsTheirChoices)
{
    SheetDocument d;
    // The stored size choice, width and height, followed by what the model makes of them. A custom
    // choice (9) of 512 by 512 turns into the named 512 choice, while 512 by 256 stays custom.
    // Choice 3 gives 256 by 256 whatever pair is stored, here 0 and 0. The choices -1 and 10 lie
    // outside the list and fall back to automatic.
    const struct {
        int size, width, height;
        Model::ImageSize choice;
        unsigned long sheetWidth, sheetHeight;
    } cases[] = {
        {9, 512, 512, Model::kImageSize512, 512, 512},
        {9, 512, 256, Model::kImageSizeCustom, 512, 256},
        {3, 0, 0, Model::kImageSize256, 256, 256},
        {-1, 0, 0, Model::kImageSizeAuto, 0, 0},
        {10, 0, 0, Model::kImageSizeAuto, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        KSPreferences::WriteProfileInt(u"SpriteSheet", u"ImageSize", c.size);
        KSPreferences::WriteProfileInt(u"SpriteSheet", u"SheetWidth", c.width);
        KSPreferences::WriteProfileInt(u"SpriteSheet", u"SheetHeight", c.height);
        // A new model for each row, built after the writes, because the stored values are read
        // when a model is built.
        Model model(&d.doc, nullptr);
        EXPECT_EQ(model.GetImageSize(), c.choice);
        // The sheet's sides are compared only for a fixed size; in automatic mode the packer's
        // autosize flag is checked in their place.
        if (c.choice != Model::kImageSizeAuto) {
            EXPECT_FALSE(model.Packer().GetAutosize());
            EXPECT_EQ(model.Packer().GetSheetWidth(), c.sheetWidth);
            EXPECT_EQ(model.Packer().GetSheetHeight(), c.sheetHeight);
        } else {
            EXPECT_TRUE(model.Packer().GetAutosize());
        }
    }
    // A quality of 0 and a format outside the four are ignored; a colour
    // keeps its low 8 bits.
    KSPreferences::WriteProfileInt(u"SpriteSheet", u"JpegQuality", 0);
    KSPreferences::WriteProfileInt(u"SpriteSheet", u"ImageFormat", 7);
    // 0x1FF keeps its low byte, 0xFF, which lands in bits 16 to 23. Green, blue and alpha are
    // still 0 from ClearSettings, hence the expected 0x00FF0000.
    KSPreferences::WriteProfileInt(u"SpriteSheet", u"BackgroundColorR", 0x1FF);
    // A packing algorithm outside the known ones gives MaxRects.
    KSPreferences::WriteProfileInt(u"SpriteSheet", u"PackingAlgorithm", 5);
    Model model(&d.doc, nullptr);
    EXPECT_EQ(model.GetJpegQuality(), 80);
    EXPECT_EQ(model.GetImageFormat(), Model::kImageFormatPng32);
    EXPECT_EQ(model.GetBackgroundColor(), 0x00FF0000u);
    EXPECT_EQ(model.Packer().GetPackingAlgorithm(), TexturePacker::kMaxRects);
    delete d.tree;
}

TEST(GenerateSpriteSheetModel, SizesFormatsAndFileNames)
{
    SheetDocument d;
    Model model(&d.doc, nullptr);
    // A square standard size is its named choice, any other pair custom.
    model.SetImageSize(Model::kImageSizeCustom);
    // The choice is worked out again after each side. The named 512 choice is expected once the
    // second side makes the pair square, and a width of 300 beside the height of 512 turns it back
    // to custom.
    model.SetSheetHeight(512);
    model.SetSheetWidth(512);
    EXPECT_EQ(model.GetImageSize(), Model::kImageSize512);
    model.SetSheetWidth(300);
    EXPECT_EQ(model.GetImageSize(), Model::kImageSizeCustom);
    EXPECT_EQ(model.Packer().GetSheetWidth(), 300u);

    // The colour starts with alpha 0, so the change to 24-bit shows. The 8-bit step has to come
    // first, because 24-bit overwrites the alpha with 0xFF.
    model.SetBackgroundColor(0x00123456);
    model.SetImageFormat(Model::kImageFormatPng8);
    EXPECT_EQ(model.GetBackgroundColor(), 0x00123456u) << "8-bit keeps the alpha";
    model.SetImageFormat(Model::kImageFormatPng24);
    EXPECT_EQ(model.GetBackgroundColor(), 0xFF123456u) << "24-bit is opaque";
    // The exporter must hold the same opaque colour as the model, since it is what writes the
    // file.
    EXPECT_EQ(model.GetPngExporter()->background.all, 0xFF123456u);
    EXPECT_EQ(model.GetPngExporter()->depthFormat, PNGExport::kDepth24);

    // The stored name has no extension and the visible name gets the one of the current format, so
    // "/a/b.png" typed under JPEG (3) shows as "/a/b.jpg". Spaces around the name are dropped, and
    // in the last row the "://" of an address becomes one underscore.
    const struct {
        const char16_t* typed;
        int format;
        const char16_t* stored;
        const char16_t* visible;
    } names[] = {
        {u" /a/b.png ", 2, u"/a/b", u"/a/b.png"},
        {u"/a/b.png", 3, u"/a/b", u"/a/b.jpg"},
        {u"http://x/y.png", 0, u"http_x/y", u"http_x/y.png"},
    };
    for (const auto& n : names) {
        model.SetImageFormat(n.format);
        model.SetImageFileName(CString(n.typed));
        EXPECT_EQ(model.GetImageFileName(), CString(n.stored));
        CString visible;
        model.GetVisibleFileName(visible, false);
        EXPECT_EQ(visible, CString(n.visible));
    }
    // A document frame rate of 0 gives no duration.
    model.AddStageObjects({d.Place(d.walk)});
    uint64_t frames = 0;
    // Both start at -1, a value the call must replace, so a result left unwritten would fail the
    // checks.
    float rate = -1, duration = -1;
    // The frame count is still reported. The rate and the duration are both 0, so nothing is
    // divided by the rate of 0.
    d.doc.SetFrameRate(0);
    model.GetSymbolInfo(0, frames, rate, duration);
    EXPECT_EQ(frames, 3u);
    EXPECT_EQ(rate, 0.0f);
    EXPECT_EQ(duration, 0.0f);
    // Frame rates are in 16.16 fixed point: 3 << 16 is three frames a second, so Walk's three
    // frames last 1 second.
    d.doc.SetFrameRate(3 << 16);
    model.GetSymbolInfo(0, frames, rate, duration);
    EXPECT_EQ(duration, 1.0f);

    // A model without a document has no exporters; it still takes a format.
    Model bare(nullptr, nullptr);
    // There is no exporter to pass a colour or a depth to, so each SetImageFormat call below must
    // cope with a null one and still keep the choice.
    ASSERT_EQ(bare.GetPngExporter(), nullptr);
    for (int format : {Model::kImageFormatPng8, Model::kImageFormatPng24, Model::kImageFormatPng32,
                       Model::kImageFormatJpeg}) {
        bare.SetImageFormat(format);
        EXPECT_EQ(bare.GetImageFormat(), format);
    }
    delete d.tree;
}

TEST(GenerateSpriteSheetModel, TheFirstNameAndTypedNamesStayInTheirFolder)
{
    const fs::path home = fs::temp_directory_path() / "kesto-sheet-home";
    fs::remove_all(home);
    fs::create_directories(home / "Documents");
    const char* oldHome = std::getenv("HOME");
    // Copied into a string, because setenv may invalidate the pointer that getenv returned.
    const std::string saved = oldHome ? oldHome : "";
    // The default image folder is looked up under HOME, so the test points it at a directory of
    // its own and does not depend on the user's files.
    setenv("HOME", home.c_str(), 1);
    {
        // The inner block destroys the document and the model while HOME still points at the
        // test's directory.
        SheetDocument d;
        Model model(&d.doc, nullptr);
        const CString documents = CString::FromUtf8((home / "Documents").string());
        // The document has no path and no export folder is remembered, so the name is the title
        // inside Documents.
        EXPECT_EQ(model.GetImageFileName(), documents + u"/Untitled-1");
        // The last rows: the document saved in a folder that is not there
        // (yet), a typed name still keeping to that folder.
        const CString missing = CString::FromUtf8((home / "gone").string());
        // For a relative name, steps that climb out of the folder are cut away: "../../etc/sheet"
        // leaves "sheet" and "sub/../../x" leaves "x", while "sub/y" stays inside and is kept
        // whole. An absolute path is taken as typed. A name with nothing left, such as "", ".png"
        // or "..", falls back to the document's own name.
        const struct {
            bool inMissingFolder;
            const char16_t* typed;
            CString expected;
        } cases[] = {
            {false, u"", documents + u"/Untitled-1"},
            {false, u".png", documents + u"/Untitled-1"},
            {false, u"sheet", documents + u"/sheet"},
            {false, u"../../etc/sheet", documents + u"/sheet"},
            {false, u"sub/../../x", documents + u"/x"},
            {false, u"/elsewhere/sheet", CString(u"/elsewhere/sheet")},
            {true, u"sheet", missing + u"/sheet"},
            {true, u"../../etc/sheet", missing + u"/sheet"},
            {true, u"sub/../../x", missing + u"/x"},
            {true, u"sub/y", missing + u"/sub/y"},
            {true, u"..", missing + u"/Doc"},
        };
        for (const auto& c : cases) {
            // The path is set at the first row that needs it and stays for the rest, so the rows
            // for the missing folder have to come last. The model was built before this, which
            // shows that the folder is read from the document at each call.
            if (c.inMissingFolder && d.doc.GetPathName().IsEmpty()) {
                d.doc.SetPathName((missing + u"/Doc.xks").GetString(), false);
                // Confirms that naming the document there did not create the folder, so the rows
                // that follow really resolve against a path that does not exist.
                EXPECT_FALSE(fs::exists(home / "gone"));
            }
            EXPECT_EQ(model.ResolveTypedFileName(CString(c.typed)).ToUtf8(), c.expected.ToUtf8())
                << CString(c.typed).ToUtf8() << (c.inMissingFolder ? " in the missing folder" : "");
        }
        delete d.tree;
    }
    if (oldHome)
        setenv("HOME", saved.c_str(), 1);
    fs::remove_all(home);
}

// A document folder's image goes beside the folder, and stays there once
// that folder is the remembered export folder.
TEST(GenerateSpriteSheetModel, ADocumentFoldersImageStaysBesideIt)
{
    SheetDocument d;
    // The document is stored uncompressed, as the folder /work/Doc with Doc.xks inside it. The
    // image name is therefore expected in /work and not inside the folder.
    d.doc.SetPathName(u"/work/Doc/Doc.xks", false);
    d.doc.SetTitle(CString(u"Doc"));
    d.doc.SetUncompressed(true);
    // Run first with nothing remembered and then with /work remembered, which is the folder the
    // first export would leave behind. Both must give the same name.
    for (const char16_t* exportDir : {u"", u"/work"}) {
        SCOPED_TRACE(CString(exportDir).ToUtf8());
        KSPreferences::WriteProfileString(u"SpriteSheet", u"Export Dir", exportDir);
        Model model(&d.doc, nullptr);
        // This is the stored name without its extension. It reads like the document folder's own
        // path, but the file it stands for is /work/Doc.png.
        EXPECT_EQ(model.GetImageFileName(), CString(u"/work/Doc"));
        CString shown;
        // With true the name is shown relative. For a document folder it is relative to the
        // parent, /work, which is why there is no "../" before "Doc.png".
        model.GetVisibleFileName(shown, true);
        EXPECT_EQ(shown, CString(u"Doc.png"));
    }
    delete d.tree;
}

TEST(GenerateSpriteSheetModel, ExportWritesTheSheetAndRemembersTheFolderOnlyWhenItWent)
{
    const fs::path folder = fs::temp_directory_path() / "kesto-sheet-export";
    fs::remove_all(folder);
    fs::create_directories(folder);
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    SheetDocument d;
    // Both ways of having nothing on the sheet: first a model without rows, then one whose two
    // rows are switched off.
    for (bool withItems : {false, true}) {
        // Nothing on the sheet (no rows, or every row unchecked): the
        // settings are kept, nothing is written.
        SCOPED_TRACE(withItems);
        Model model(&d.doc, nullptr);
        if (withItems) {
            model.AddStageObjects({d.Place(d.walk), d.PlaceBitmap()});
            model.SelectSymbolItem(0, false);
            model.SelectSymbolItem(1, false);
            ASSERT_EQ(model.IncludedCount(), 0u);
        }
        model.SetImageFileName(CString::FromUtf8((folder / "none").string()));
        // Written after the model was built, so the model does not know of the 1. Reading 0 after
        // the export shows that the model's own setting was stored even though no sheet was made.
        KSPreferences::WriteProfileInt(u"SpriteSheet", u"ImageFormat", 1);
        model.SetImageFormat(0);
        {
            // Answers 1 to any box, and the check that none was seen shows that an empty sheet is
            // not reported as an error.
            Alerts boxes(1);
            EXPECT_TRUE(model.ValidateAndApply());
            EXPECT_TRUE(boxes.seen.empty());
        }
        EXPECT_EQ(KSPreferences::GetProfileInt(u"SpriteSheet", u"ImageFormat", -1), 0);
        EXPECT_FALSE(fs::exists(folder / "none.png"));
        EXPECT_FALSE(fs::exists(folder / "none.txt"));
    }
    Model model(&d.doc, nullptr);
    model.AddStageObjects({d.Place(d.walk)});
    // Given without an extension: the export adds ".png" for the image and the data format's "txt"
    // for the data file beside it.
    model.SetImageFileName(CString::FromUtf8((folder / "sheet").string()));
    {
        Alerts boxes(1);
        EXPECT_TRUE(model.ValidateAndApply());
        EXPECT_TRUE(boxes.seen.empty());
    }
    EXPECT_TRUE(fs::exists(folder / "sheet.png"));
    std::ifstream data(folder / "sheet.txt");
    std::string text((std::istreambuf_iterator<char>(data)), std::istreambuf_iterator<char>());
    // One line for each of Walk's three frames, which shows that the rows reached the data format
    // through the packer. The text is searched for and not compared whole, so anything around it
    // is accepted.
    EXPECT_NE(text.find("frame\nframe\nframe\n"), std::string::npos) << text;
    // The remembered value is the folder alone, without the file name.
    EXPECT_EQ(KSPreferences::GetProfileString(u"SpriteSheet", u"Export Dir", u""), CString::FromUtf8(folder.string()));

    // Declining to replace the file fails and remembers nothing.
    const fs::path other = folder / "other";
    fs::create_directories(other);
    // The old file holds three bytes, so its size tells later whether it was written over.
    std::ofstream(other / "sheet.png") << "old";
    model.SetImageFileName(CString::FromUtf8((other / "sheet").string()));
    {
        // The answer 7 declines the question. The visible name is checked first to make sure that
        // the export really aims at the existing file.
        Alerts boxes(7);
        CString visible;
        model.GetVisibleFileName(visible, false);
        EXPECT_EQ(visible, CString::FromUtf8((other / "sheet.png").string()));
        EXPECT_FALSE(model.ValidateAndApply());
        ASSERT_EQ(boxes.seen.size(), 1u);
        EXPECT_NE(boxes.seen[0].find(u"Do you want to overwrite it?"), std::u16string::npos);
    }
    // Still the three bytes of "old": declining left the file alone.
    EXPECT_EQ(fs::file_size(other / "sheet.png"), 3u);
    // Still the folder of the export before, not "other".
    EXPECT_EQ(KSPreferences::GetProfileString(u"SpriteSheet", u"Export Dir", u""), CString::FromUtf8(folder.string()));
    fs::remove_all(folder);
    delete d.tree;
}

TEST(GenerateSpriteSheetDialog, FileSizesInWholeUnits)
{
    // The size is cut to a whole number of the largest unit that fits: 1572864 bytes is 1.5 MB and
    // shows as 1 MB, and 1023 is one short of a KB and stays in bytes. The last value is built as
    // a 64-bit number because 3 << 30 does not fit in a signed 32-bit int.
    const struct {
        uint64_t bytes;
        const char16_t* text;
    } cases[] = {
        {1023, u"Output file size: 1023 bytes"},
        {1024, u"Output file size: 1 KB"},
        {1572864, u"Output file size: 1 MB"},
        {uint64_t{3} << 30, u"Output file size: 3 GB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tarvel::dialogs::GenerateSpriteSheetDialog::FileSizeText(c.bytes), CString(c.text));
}

// Finds a control by its id and checks its type. A wrong id or type is recorded as a failure under
// the control's name and null is returned, so callers that go on to use several controls assert on
// the pointers first. The check is EXPECT because an ASSERT cannot return from a function that has
// a result.
template <class T> T* Control(UI_Dialog& window, const char* name)
{
    auto* control = dynamic_cast<T*>(FindViewByID(window, name));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

TEST(GenerateSpriteSheetDialog, ShowsTheItemsAndFollowsEveryChange)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    SheetDocument d;
    // One frame a second in 16.16 fixed point, so a row's duration in seconds equals its frame
    // count.
    d.doc.SetFrameRate(1 << 16);
    CLibraryController* library = d.doc.GetLibraryController();
    ASSERT_NE(library, nullptr);
    library->SelectAll(false);
    d.hero->Select(true);
    d.walk->Select(true);
    // Runs while the dialog is open and must close the window itself, here with the cancel at its
    // end. A failed ASSERT returns from this callback and not from the whole test.
    dialogtest::LayoutRuns run([&](UI_Dialog& window) {
        auto* list = Control<tarvel::UI_KestoListBox>(window, "UI_KESTO_LISTBOX");
        auto* selected = Control<UI_StaticText>(window, "uiSelectedSymbolsStr");
        auto* total = Control<UI_StaticText>(window, "uiTotalFramesStr");
        auto* format = Control<UI_Popup>(window, "uiImageFormatPopup");
        auto* quality = Control<UI_NumberEdit>(window, "uiJpegQuality");
        auto* name = Control<UI_TextEdit>(window, "uiFileNameEdit");
        auto* swatch = Control<tarvel::KestoColorSwatchButton>(window, "uiBackgroundColorSwatch");
        auto* width = Control<UI_NumberEdit>(window, "uiImageWidth");
        auto* height = Control<UI_NumberEdit>(window, "uiImageHeight");
        auto* size = Control<UI_Popup>(window, "uiImageSizePopup");
        auto* dataFormat = Control<UI_Popup>(window, "uiDataFormatPopup");
        ASSERT_TRUE(list && selected && total && format && quality && name && swatch && width && height && size &&
                    dataFormat);
        ASSERT_EQ(list->GetItemCount(), 2u);
        EXPECT_EQ(selected->GetText(), u"2 symbols selected");
        // Hero's one frame and Walk's three.
        EXPECT_EQ(total->GetText(), u"Sprite Sheet: 4 frames");
        EXPECT_EQ(dataFormat->GetItems(), std::vector<std::u16string>{u"Lines"});
        // The Hero row: one frame at one frame a second.
        const size_t heroRow = list->GetItem(0)->GetLabelText() == u"Hero" ? 0 : 1;
        list->SelectItem(heroRow, true, true);
        list->ItemRequestsSelectionChange(dynamic_cast<tarvel::UI_KestoListBoxItem*>(list->GetItem(heroRow)), 0,
                                          false);
        EXPECT_EQ(Control<UI_StaticText>(window, "uiNumberOfFramesStr")->GetText(), u"1 frame");
        // The animation preview plays the selected row's frames: Hero's
        // one, then Walk's three.
        auto* animation = Control<SpriteSheet::UI_TexturePacker_Preview>(window, "UI_ANIMATION_PREVIEW");
        ASSERT_TRUE(animation);
        EXPECT_EQ(animation->GetFrameCount(), 1u);
        list->SelectItem(1 - heroRow, true, true);
        list->ItemRequestsSelectionChange(dynamic_cast<tarvel::UI_KestoListBoxItem*>(list->GetItem(1 - heroRow)), 0,
                                          false);
        EXPECT_EQ(animation->GetFrameCount(), 3u);
        // The preview's frame field is limited to the selected row's frames, so its maximum
        // follows the selection.
        EXPECT_EQ(animation->GetFrameField()->GetMaximum(), 3);
        // Back to Hero, because the duration below holds for a single frame: 1 frame at 1 fps is 1
        // second, while Walk would show 3.
        list->SelectItem(heroRow, true, true);
        list->ItemRequestsSelectionChange(dynamic_cast<tarvel::UI_KestoListBoxItem*>(list->GetItem(heroRow)), 0,
                                          false);
        EXPECT_EQ(Control<UI_StaticText>(window, "uiDurationStr")->GetText(), u"Duration: 1 second");
        EXPECT_EQ(Control<UI_StaticText>(window, "uiFrameRateStr")->GetText(), u"Frame rate: 1 fps");
        // The stored format is 2, a PNG, so the JPEG quality starts hidden.
        EXPECT_FALSE(quality->IsVisible());
        EXPECT_EQ(swatch->GetSwatchOptions(), 10u);
        // The stored background has alpha 0, which the swatch presents as no colour at all.
        EXPECT_EQ(swatch->GetColor().alpha, 0.0f);
        EXPECT_TRUE(swatch->mNoColor);
        // JPEG: the quality shows, the name ends in ".jpg", the background
        // is opaque and the swatch offers no alpha.
        format->UI_UserChose(3);
        EXPECT_TRUE(quality->IsVisible());
        EXPECT_EQ(CString(name->GetText()).Right(4), CString(u".jpg"));
        EXPECT_EQ(swatch->GetSwatchOptions(), 9u);
        EXPECT_EQ(swatch->GetColor().alpha, 1.0f);
        EXPECT_FALSE(swatch->mNoColor);
        // 512 by 512 typed: the 512 entry.
        size->UI_UserChose(9);
        height->UI_UserEditedText(u"512");
        height->UI_UserCommitted();
        width->UI_UserEditedText(u"512");
        width->UI_UserCommitted();
        EXPECT_EQ(size->GetValue(), 4);
        window.RequestCancel();
    });
    tarvel::dialogs::DoGenerateSpriteSheetDialog(&d.doc, nullptr);
    EXPECT_EQ(run.runs, 1);
    delete d.tree;
}

// The information texts keep room for their longest forms whatever they
// showed when the window was laid out, the two headings are bold, and the
// image settings' controls stand in one column beside their labels; with
// nothing checked the counts are 0 and Export writes nothing.
TEST(GenerateSpriteSheetDialog, InformationTextsShowWholeAndTheImageSettingsLineUp)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    SheetDocument d;
    CLibraryController* library = d.doc.GetLibraryController();
    ASSERT_NE(library, nullptr);
    library->SelectAll(false);
    d.hero->Select(true);
    std::u16string shownName;
    dialogtest::LayoutRuns run([&](UI_Dialog& window) {
        // Each text is paired with its longest expected form. The window was laid out with shorter
        // ones, such as "1 frame", so a width fitted to the text shown at that moment would be too
        // small for these.
        const struct {
            const char* name;
            const char16_t* longest;
        } texts[] = {
            {"uiSelectedSymbolsStr", u"9999 symbols selected"},
            {"uiNumberOfFramesStr", u"99999 frames"},
            {"uiFrameRateStr", u"Frame rate: 120.5 fps"},
            {"uiDurationStr", u"Duration: 9999.5 seconds"},
            {"uiTotalFramesStr", u"Sprite Sheet: 99999 frames"},
            {"uiImageFileSizeStr", u"Output file size: 1023 bytes"},
        };
        for (const auto& t : texts) {
            SCOPED_TRACE(t.name);
            auto* text = Control<UI_StaticText>(window, t.name);
            ASSERT_TRUE(text);
            // Measured in the control's own font, so a bold heading is compared with its bold
            // width. Rounding up keeps a fraction of a unit from being cut off.
            EXPECT_GE(text->GetFrame().width, std::ceil(text->MeasureInOwnFont(t.longest).width));
        }
        EXPECT_EQ(Control<UI_StaticText>(window, "uiSymbolInfoStr")->GetFontStyleName(), u"Bold");
        EXPECT_EQ(Control<UI_StaticText>(window, "uiTotalFramesStr")->GetFontStyleName(), u"Bold");
        EXPECT_EQ(Control<UI_StaticText>(window, "uiSelectedSymbolsStr")->GetFontStyleName(), u"");
        // The x position with the parent's offset added, so that controls inside different groups
        // can be compared. It goes up one level, and a missing control counts as 0 after its
        // failure is recorded.
        const auto left = [&](const char* name) {
            auto* view = Control<UI_View>(window, name);
            EXPECT_TRUE(view) << name;
            return view ? view->GetFrame().x + (view->GetParentView() ? view->GetParentView()->GetFrame().x : 0) : 0;
        };
        // The right edge: the left edge worked out above plus the view's width.
        const auto right = [&](const char* name) { return left(name) + Control<UI_View>(window, name)->GetFrame().width; };
        for (const char* control : {"uiBackgroundColorSwatch", "uiImageSizePopup", "uiImageWidth", "uiImageHeight"})
            EXPECT_EQ(left(control), left("uiImageFormatPopup")) << control;
        // Labels differ in length, so they line up on their right edges, next to the column of
        // controls, and the controls on their left edges.
        for (const char* label : {"uiBackgroundColorSwatch_label", "uiImageSizePopup_label", "uiImageWidth_label",
                                  "uiImageHeight_label"})
            EXPECT_EQ(right(label), right("uiImageFormatPopup_label")) << label;
        // The quality field stands beside the format popup, 8 units to its right, and not in the
        // column.
        EXPECT_EQ(left("uiJpegQuality"), right("uiImageFormatPopup") + 8);
        // The only row unchecked with a click on its box: both counts 0,
        // and Export closes without writing a file.
        auto* list = Control<tarvel::UI_KestoListBox>(window, "UI_KESTO_LISTBOX");
        ASSERT_TRUE(list && list->GetItemCount() == 1);
        // A press and a release at the same point make up the click. The point is given in the
        // list's coordinates and falls on the check box of the first row.
        for (const int action : {nubraui::ui::MouseEvent::kPress, nubraui::ui::MouseEvent::kRelease})
            list->UI_DoMouseEvent(nullptr, nubraui::ui::MouseEvent(action, 1, 1, {12, 9}, 0));
        EXPECT_EQ(Control<UI_StaticText>(window, "uiSelectedSymbolsStr")->GetText(), u"0 symbols selected");
        EXPECT_EQ(Control<UI_StaticText>(window, "uiTotalFramesStr")->GetText(), u"Sprite Sheet: 0 frames");
        // Read before the click on Export, because that click closes the window and its controls
        // cannot be used afterwards.
        shownName = Control<UI_TextEdit>(window, "uiFileNameEdit")->GetText();
        // The folder is created here so that a missing folder cannot be the reason why no file
        // appears: with it in place, the checks at the end show that Export chose to write
        // nothing.
        fs::create_directories(fs::path(CString(shownName).ToUtf8()).parent_path());
        Control<UI_TextButton>(window, "uiDoExportButton")->Click();
    });
    tarvel::dialogs::DoGenerateSpriteSheetDialog(&d.doc, nullptr);
    EXPECT_EQ(run.runs, 1);
    // An empty name would make the checks for missing files below pass without meaning anything.
    ASSERT_FALSE(shownName.empty());
    const fs::path image(CString(shownName).ToUtf8());
    EXPECT_TRUE(fs::exists(image.parent_path()));
    EXPECT_FALSE(fs::exists(image));
    // The extension is replaced on a copy, since the same path names the image above. This is the
    // data file that the Lines format would have written.
    EXPECT_FALSE(fs::exists(fs::path(image).replace_extension(".txt")));
    delete d.tree;
}

// Export as the dialog shows the remembered folder (a "../" name beside
// the document's folder): the sheet goes to that folder.
TEST(GenerateSpriteSheetDialog, ExportKeepsTheNameItShowsAndCloses)
{
    const fs::path root = fs::temp_directory_path() / "kesto-sheet-relative";
    fs::remove_all(root);
    fs::create_directories(root / "doc");
    fs::create_directories(root / "out");
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    SheetDocument d;
    d.doc.SetPathName(CString::FromUtf8((root / "doc" / "Doc.xks").string()).GetString(), false);
    // The export folder is a sibling of the document's folder, so the relative name has to climb
    // one level: from root/doc to "../out/Doc.png".
    KSPreferences::WriteProfileString(u"SpriteSheet", u"Export Dir",
                                      CString::FromUtf8((root / "out").string()).GetString());
    d.doc.GetLibraryController()->SelectAll(false);
    d.walk->Select(true);
    dialogtest::LayoutRuns run([&](UI_Dialog& window) {
        auto* name = Control<UI_TextEdit>(window, "uiFileNameEdit");
        ASSERT_TRUE(name);
        EXPECT_EQ(name->GetText(), u"../out/Doc.png");
        // The name goes back through the field in its relative form, so Export must resolve it
        // against the document's folder to reach root/out. Export also closes the window, so no
        // cancel is needed.
        Control<UI_TextButton>(window, "uiDoExportButton")->Click();
    });
    tarvel::dialogs::DoGenerateSpriteSheetDialog(&d.doc, nullptr);
    EXPECT_EQ(run.runs, 1);
    EXPECT_TRUE(fs::exists(root / "out" / "Doc.png"));
    // The same file name in the document's own folder would mean that the "../out/" part had been
    // lost.
    EXPECT_FALSE(fs::exists(root / "doc" / "Doc.png"));
    fs::remove_all(root);
    delete d.tree;
}

// Browse puts the chosen file in the name field and Export writes there; a
// cancelled chooser keeps the name. The chooser offers the format's files.
TEST(GenerateSpriteSheetDialog, BrowseChoosesTheImageFile)
{
    const fs::path root = fs::temp_directory_path() / "kesto-sheet-browse";
    fs::remove_all(root);
    fs::create_directories(root);
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    SheetDocument d;
    d.doc.GetLibraryController()->SelectAll(false);
    d.walk->Select(true);
    const std::u16string chosen = CString::FromUtf8((root / "chosen.png").string()).Str();
    // Created before the dialog runs and kept until the requests have been checked; it puts the
    // earlier file dialog back at the end of the test.
    dialogtest::FileChooser chooser;
    chooser.paths = {chosen};
    dialogtest::LayoutRuns run([&](UI_Dialog& window) {
        auto* name = Control<UI_TextEdit>(window, "uiFileNameEdit");
        auto* browse = Control<UI_TextButton>(window, "uiFileBrowseButton");
        ASSERT_TRUE(name && browse);
        browse->Click();
        EXPECT_EQ(name->GetText(), chosen);
        // With no paths left, the next run of the chooser counts as cancelled.
        chooser.paths.clear();
        // JPEG changes the extension in the name field before the second Browse, so the chooser
        // must then offer "jpg" files and suggest "chosen.jpg".
        Control<UI_Popup>(window, "uiImageFormatPopup")->UI_UserChose(3);
        browse->Click();
        EXPECT_EQ(CString(name->GetText()).Right(10), CString(u"chosen.jpg")) << "a cancelled chooser keeps the name";
        // Back to PNG before Export, so the file written is chosen.png, the one first picked.
        Control<UI_Popup>(window, "uiImageFormatPopup")->UI_UserChose(2);
        Control<UI_TextButton>(window, "uiDoExportButton")->Click();
    });
    tarvel::dialogs::DoGenerateSpriteSheetDialog(&d.doc, nullptr);
    EXPECT_EQ(run.runs, 1);
    const auto& asked = chooser.requests;
    // Two clicks on Browse, two requests: the cancelled one is kept as well. The size is asserted
    // before the requests are read by index.
    ASSERT_EQ(asked.size(), 2u);
    ASSERT_EQ(asked[0].filters.size(), 1u);
    EXPECT_EQ(asked[0].filters[0].extension, u"png");
    EXPECT_EQ(asked[1].filters[0].extension, u"jpg");
    EXPECT_EQ(asked[1].suggestedName, u"chosen.jpg");
    EXPECT_TRUE(fs::exists(root / "chosen.png"));
    fs::remove_all(root);
    delete d.tree;
}

// The background swatch: a colour picked while there is no colour gets the
// alpha the colour had before; picking alpha 0 keeps the alpha to restore;
// a colour of another alpha is taken as it is.
TEST(GenerateSpriteSheetDialog, TheSwatchRestoresTheAlphaOfTheColourBefore)
{
    dialogtest::TestApp app(KESTO_SOURCE_RESOURCES_DIR);
    SheetDocument d;
    d.doc.GetLibraryController()->SelectAll(false);
    d.walk->Select(true);
    // Stored before the dialog opens, so the swatch starts without a colour.
    KSPreferences::WriteProfileInt(u"SpriteSheet", u"BackgroundColorA", 0);
    dialogtest::LayoutRuns run([&](UI_Dialog& window) {
        auto* swatch = Control<tarvel::KestoColorSwatchButton>(window, "uiBackgroundColorSwatch");
        ASSERT_TRUE(swatch);
        // The steps build on each other: each starts from the colour and the remembered alpha that
        // the step before it left, so their order matters.
        const struct {
            nubraui::drawbot::ColorRGBA picked;
            float alpha;
            bool none;
        } steps[] = {
            // No colour before: red with the alpha remembered (opaque).
            {{1, 0, 0, 0}, 1.0f, false},
            // Alpha 0 picked: no colour, the opaque alpha remembered.
            {{0, 1, 0, 0}, 0.0f, true},
            // Again no alpha: the remembered one comes back.
            {{0, 0, 1, 0}, 1.0f, false},
            // Half alpha: taken as picked.
            {{0, 0, 1, 0.5f}, 127 / 255.0f, false},
        };
        for (const auto& step : steps) {
            // SetColor puts the colour in the swatch and the message then reports it as a user's
            // pick. The dialog may answer by changing the alpha, so the swatch is read again after
            // both.
            swatch->SetColor(step.picked);
            swatch->SendChangedMessage();
            // 8-bit alpha moves in steps of 1/255, about 0.004, so a tolerance of 0.002 lets
            // rounding pass and still catches a value one step too low, such as 126/255 for the
            // half alpha.
            EXPECT_NEAR(swatch->GetColor().alpha, step.alpha, 0.002) << step.picked.green << step.picked.blue;
            EXPECT_EQ(swatch->mNoColor, step.none);
            // Only the alpha may be replaced. The blue part stays as picked, even in the step that
            // ends with no colour.
            EXPECT_FLOAT_EQ(swatch->GetColor().blue, step.picked.blue);
        }
        window.RequestCancel();
    });
    tarvel::dialogs::DoGenerateSpriteSheetDialog(&d.doc, nullptr);
    EXPECT_EQ(run.runs, 1);
    delete d.tree;
}

} // namespace
