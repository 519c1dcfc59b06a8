// Saving an opened document again changes nothing: every shipped example
// and a generated document with several scenes, layers, tweens, a symbol
// placed twice, a bitmap and a text give the same bytes when they are
// opened and saved again, as folders, packages and binary documents.
#include "AppFramework/SketchDoc.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppFramework/MediaDocument.h"
#include "AppFramework/SketchDocKSA.h"
#include "AppFramework/tests/SavedSnapshots.h"
#include "FontManagement/FontMap.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "Geometry/GraphicEffectList.h"
#include "Geometry/Path.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeLeak.h"
#include "Geometry/ShapeMerge.h"
#include "Geometry/ShapeStyle.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/FontElem.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicText.h"
#include "SwfReader/SwfMovie.h"
#include "SwfReader/SwfReader.h"
#include "SWFExport/VectorExport.h"
#include "Utility/MasterHandlers.h"
#include "corvanequib/Corvanequib.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "testing/ShippedExamples.h"

namespace {

namespace fs = std::filesystem;
using namespace savedsnapshots;

// Each call wipes what an earlier call or run left under the same name, so two live uses of one
// name would destroy each other's files. Scratch("lock") gives <root>/resave/lock, empty and
// already created; the root is KESTO_TEST_ROOT when set and the system's temporary directory
// otherwise.
fs::path Scratch(const std::string& name)
{
    const char* root = std::getenv("KESTO_TEST_ROOT");
    const fs::path path = fs::path(root ? root : fs::temp_directory_path().string()) / "resave" / name;
    fs::remove_all(path);
    fs::create_directories(path);
    return path;
}

// The package passes the system's zip test, where the tool is installed.
void ExpectUnzipPasses(const fs::path& path)
{
    // Without the tool this check passes silently, so the byte comparisons of the callers have to
    // stand on their own.
    if (std::system("command -v unzip >/dev/null 2>&1") != 0)
        return;
    // The single quotes keep a path with spaces in one argument for the shell.
    EXPECT_EQ(std::system(("unzip -tq '" + path.string() + "' >/dev/null").c_str()), 0) << path;
}

// Collects the alerts raised while it lives, and answers them so that no test waits for a user.
// Handlers nest: each puts back the one it replaced, so they must be destroyed in the reverse
// order of their creation, which scopes and members give. While an inner one is installed, the
// outer one's list does not grow.
class ResaveAlerts : public kestoprocore::alerts::AlertHandler
{
public:
    ResaveAlerts() { m_previous = kestoprocore::alerts::InstallMasterAlertHandler(this); }
    ~ResaveAlerts() override { kestoprocore::alerts::InstallMasterAlertHandler(m_previous); }
    std::vector<std::string> texts;

protected:
    // Questions (a conversion to the folder format) are answered yes.
    int ShowAlert(const std::u16string& text, const std::u16string&, unsigned) override
    {
        // Kept as UTF-8 so that tests can search the text and stream it into failure messages.
        texts.push_back(CString(text).ToUtf8());
        // The same answer goes back for each alert, whether it asks a question or only reports
        // something.
        return 6;
    }

private:
    // The handler found at construction, reinstalled by the destructor.
    AlertHandler* m_previous = nullptr;
};

// A box of the given fill (and stroke) merged into the shape (twips).
void AddBox(SHAPE* shape, SRECT r, uint32_t fillColour, int16_t stroke = 0)
{
    // The box is built alone in a temporary shape and merged only when its line and fill are
    // complete, so the shape passed in may already hold other artwork. SRECT takes x minimum, x
    // maximum, y minimum, y maximum: {4000, 8000, 1000, 3000} is 4000 by 2000 twips, or 200 by 100
    // pixels at 20 twips a pixel.
    SHAPE temp;
    ShapeInit(&temp, nullptr);
    PATH path;
    PathInit(&path);
    PathMakeRect(&path, &r);
    // Line index 0 stands for no outline; it is replaced only when a stroke is asked for, by the
    // index ShapeFindLine gives for an opaque black line of that thickness.
    uint16_t line = 0;
    if (stroke > 0) {
        SHAPE_LINE l;
        ShapeEmptyLine(&l);
        l.thickness = stroke;
        l.fill.color.all = 0xFF000000;
        line = ShapeFindLine(&temp, &l);
    }
    // The path goes in with its line but with fill 0 on both sides; the inside gets its fill from
    // ShapePathFill below.
    ShapeAddPath(&temp, &path, line, 0, 0);
    SHAPE_FILL fill{};
    fill.style = SHAPE_FILL::fillSolid;
    fill.color.all = fillColour;
    ShapePathFill(&temp, ShapeFindFill(&temp, &fill), 1);
    // The merge has to come before the temporary shape is freed, and the simplification after it,
    // since that works on the combined result.
    ShapeMerge(&temp, shape, 3);
    ShapeSimplify(shape);
    ShapeFree(&temp);
    PathFree(&path);
}

// Appends a layer with one frame span for each duration, in order: {10, 1} gives a span over
// frames 0 to 9 and another at frame 10, which FindFrame(10) then finds. The layer joins the
// page's content before its spans are made and is not freed here; the returned pointer is for
// further set-up.
CPicLayer* AddLayer(CDocumentPage* page, const char16_t* name, const std::vector<int>& durations)
{
    auto* layer = new CPicLayer;
    page->GetContent()->AddChild(layer, CPicObj::kLast);
    layer->SetName(name, false);
    for (int d : durations)
        layer->Create()->SetDuration(d);
    return layer;
}

// A pure translation in twips, with no scale or rotation: At(1000, 5000) places an object 50
// pixels across and 250 down.
MATRIX At(int x, int y)
{
    MATRIX m;
    MatrixIdentity(&m);
    m.tx = x;
    m.ty = y;
    return m;
}

// Two scenes and a symbol: the first scene has a shape tween on one layer,
// the symbol placed twice in a classic tween on another, and a bitmap and a
// text on a third; the second scene has a stroked box.
std::unique_ptr<CSketchDoc> MakeDocument()
{
    // The object classes have to be set up before the first document is made. The same call opens
    // the tests that work without this helper.
    ObjectStoreClassInit();
    // A fixed seed makes whatever is drawn from rand() during the build the same on each call, so
    // documents built by separate calls can be compared.
    std::srand(20);
    auto doc = std::make_unique<CSketchDoc>(0);
    EXPECT_TRUE(doc->OnNewDocument());
    // The publish settings written next go into a profile, so there has to be one first.
    if (doc->GetTotalProfiles() == 0)
        doc->AddProfile(u"Default");
    // Settings an opened binary document would otherwise take on.
    doc->WritePublishProfileInt(u"Vector", u"AS3AutoDeclare", 0);
    doc->WritePublishProfileInt(u"Vector", u"AS3Strict", 0);
    doc->WritePublishProfileInt(u"Vector", u"ActionScriptVersion", 3);

    // The symbol is registered before the scenes use it, because the instances below attach to it.
    // The second argument of Create is true here for a symbol and false for the second scene.
    auto* symbol = new CDocumentPage(doc.get());
    symbol->Create(doc.get(), true);
    symbol->SetSymbolType(CDocumentPage::kGraphic);
    symbol->SetLabel(u"Star");
    doc->AddSymbol(symbol, nullptr, false);
    // The box is centred on the symbol's origin, so an instance's translation is also the centre
    // of what it shows.
    AddBox(&symbol->GetContent()->GetLayerFromIndex(0)->FindFrame(0)->shape, SRECT{-400, 400, -400, 400},
           0xFF2255CC, 40);

    CDocumentPage* scene = doc->GetFirstPage();
    CPicLayer* morph = scene->GetContent()->GetLayerFromIndex(0);
    morph->SetName(u"Morph", false);
    // The first span is stretched to ten frames before Create adds the next, so the new key frame
    // lands at frame 10, where the second box is drawn. The layer is then eleven frames long, like
    // the two below it.
    morph->FindFrame(0)->SetDuration(10);
    morph->Create()->SetDuration(1);
    AddBox(&morph->FindFrame(0)->shape, SRECT{0, 2000, 0, 2000}, 0xFFCC2222);
    AddBox(&morph->FindFrame(10)->shape, SRECT{4000, 8000, 1000, 3000}, 0xFF22CC22);
    // Only the low byte, which takes the tween kind, is replaced; the other bits of the default
    // key mode stay set.
    morph->FindFrame(0)->SetKeyMode((CPicFrame::kDefaultKeyMode & ~0xFF) | CPicFrame::kShapeTween);

    CPicLayer* moving = AddLayer(scene, u"Moving", {10, 1});
    // Both key frames hold an instance of the same symbol, one at (1000, 5000) and one at (9000,
    // 5000), so the classic tween between them moves it 8000 twips to the right.
    for (int frame : {0, 10}) {
        auto* instance = new CPicSymbol(false);
        moving->FindFrame(frame)->AddChild(instance, CPicObj::kLast);
        instance->Attach(symbol);
        MATRIX m = At(frame == 0 ? 1000 : 9000, 5000);
        instance->SetMatrix(&m);
    }
    moving->FindFrame(0)->SetKeyMode(CPicFrame::kClassicTween);

    CPicLayer* still = AddLayer(scene, u"Still", {11});
    SBitmap pixels;
    pixels.Create(SBitmapCore::format32, 8, 8, nullptr);
    // A checkerboard: row plus column decides the colour. Pixel 1 is row 0, column 1, an odd sum,
    // and gets 0xFF2255CC; pixel 9 is row 1, column 1, an even sum, and gets 0xFFFFCC33. The
    // pixels are written as one run of 64, which relies on rows of 8 four-byte pixels lying back
    // to back.
    for (int i = 0; i < 64; ++i)
        reinterpret_cast<uint32_t*>(pixels.bits)[i] = (i / 8 + i % 8) % 2 ? 0xFF2255CCu : 0xFFFFCC33u;
    // While the item is created the media clock reads zero, so no time of the run gets into the
    // document and separately built ones agree. The real clock is put back straight after, since
    // s_clock is shared by all media items in the process.
    int64_t (*clock)() = CMediaElem::s_clock;
    CMediaElem::s_clock = [] { return int64_t{0}; };
    auto* item = new CMediaBits;
    item->CreateBits(doc.get(), &pixels, true);
    CMediaElem::s_clock = clock;
    item->compressionKind = CMediaBits::kLossless;
    // The cast relies on a bits item making a CPicBitmap as its placed object.
    auto* picture = static_cast<CPicBitmap*>(item->MakePicObj());
    still->FindFrame(0)->AddChild(picture, CPicObj::kLast);
    picture->matrix = At(6000, 6000);
    auto* text = new CPicText(false);
    const std::u16string words = u"Hello again";
    // A new text already has a first glyph entry, and the inserted characters take that entry's
    // style.
    text->InsertValidWideChars(words.c_str(), static_cast<int>(words.size()), text->glyphs[0].styleIndex);
    still->FindFrame(0)->AddChild(text, CPicObj::kLast);
    MATRIX textAt = At(500, 7000);
    text->SetMatrix(&textAt);
    text->CalcUpdateSelf();  // laid out, as an edit leaves it

    auto* second = new CDocumentPage(doc.get());
    second->Create(doc.get(), false);
    doc->AddPage(second, doc->GetFirstPage());
    AddBox(&second->GetContent()->GetLayerFromIndex(0)->FindFrame(0)->shape, SRECT{200, 3000, 200, 1800},
           0xFFFFCC00, 60);
    // Drops the undo steps that the construction recorded, so callers begin with an empty history.
    // They call it again before the document goes away.
    doc->FreeTransactions(0);
    return doc;
}

// The three forms a document is saved in, under `root`.
struct SavedForm
{
    // Labels the form in failure traces and names the movie published from it.
    const char* name;
    fs::path path;
    bool folder;
    // At most one of the two flags is set; a package is the form with neither.
    bool binary;
};

// The folder form gets a directory of its own, because ExpectResavesUnchanged snapshots the whole
// parent directory of that form. The package and the binary document are compared as single files
// and can share the root.
std::vector<SavedForm> SavedForms(const fs::path& root)
{
    return {{"folder", root / "Folder" / "Doc.xks", true, false},
            {"package", root / "Doc.xks", false, false},
            {"binary", root / "Doc.ksa", false, true}};
}

// Saves the document in each form: the folder and package forms as the
// document's own save, the binary one as a version 10 Save As.
void SaveInEveryForm(CSketchDoc& doc, const std::vector<SavedForm>& forms)
{
    // One document goes through the forms in the order given, so each save starts from the state
    // the one before left. A failed ASSERT leaves only this function, which is why callers wrap it
    // in ASSERT_NO_FATAL_FAILURE.
    for (const SavedForm& form : forms) {
        fs::create_directories(form.path.parent_path());
        // The format is set before each save, since the save itself is told only the path. The
        // binary form also clears it; there the version number 10 picks the format.
        doc.SetFolderFormat(form.folder);
        const CString name = CString::FromUtf8(form.path.string());
        if (form.binary)
            ASSERT_NE(doc.DoFileSaveAs(name.GetString(), 10, false), nullptr) << form.name;
        else
            ASSERT_TRUE(doc.OnSaveDocument(name.GetString())) << form.name;
    }
}

// Publishes an opened document as the publish command does (export with the
// document's profile); true when the movie was written.
bool PublishAsTheCommandDoes(CSketchDoc& doc, const fs::path& movie)
{
    // Receives the cancel state of the export; the result reported to the caller is that of
    // ExportMovie alone.
    bool cancelled = false;
    VectorExport exporter;
    exporter.Setup(CString::FromUtf8(movie.string()), &doc, true);
    // Setup hands over the document, so it has to come before the profile is loaded from it.
    exporter.LoadProfile();
    return exporter.ExportMovie(true, &cancelled);
}

// The streams of a compound file; the document record without the time of
// its creator stamp.
std::map<std::string, std::string> Streams(const fs::path& path)
{
    // A file that cannot be opened as a compound file gives an empty map. Two empty maps compare
    // as equal, so callers check that the first one has streams.
    std::map<std::string, std::string> out;
    corvanequib::Storage* storage = nullptr;
    if (corvanequib::StgOpenStorage(path.string().c_str(), 0x10000, &storage) != corvanequib::kOK)
        return out;
    for (const std::string& name : storage->StreamNames()) {
        corvanequib::Stream* stream = nullptr;
        storage->OpenStream(name.c_str(), 0x10, &stream);
        uint64_t size = 0;
        stream->Stat(&size);
        // The buffer gets its full size from Stat before the read fills it in one call.
        std::string bytes(size, '\0');
        uint32_t read = 0;
        stream->Read(bytes.data(), static_cast<uint32_t>(size), &read);
        stream->Release();
        // The text from "timecount = " up to the next zero byte is cut out and the zero byte is
        // kept: "timecount = 123" and "timecount = 4567" both leave nothing, so stamps with
        // different numbers of digits do not shift the rest of the comparison. Only the first
        // occurrence is cut; with no zero byte after it, the cut runs to the end.
        if (name == "Contents") {
            const size_t at = bytes.find("timecount = ");
            if (at != std::string::npos)
                bytes.erase(at, bytes.find('\0', at) - at);
        }
        out[name] = bytes;
    }
    storage->Release();
    return out;
}

// Equal counts together with each wanted name being present mean the two sets of names are the
// same, so an added stream fails as surely as a lost one.
void ExpectSameStreams(const std::map<std::string, std::string>& want, const std::map<std::string, std::string>& got)
{
    ASSERT_EQ(got.size(), want.size());
    for (const auto& [name, bytes] : want) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(got.count(name));
        // Compared inside EXPECT_TRUE so that a failure prints the first difference and not two
        // whole binary streams.
        EXPECT_TRUE(got.at(name) == bytes) << FirstDifference(bytes, got.at(name));
    }
}

// Opens the document and saves it where it is, in the format it has.
void OpenAndSave(const fs::path& path, bool binary = false)
{
    // A failed ASSERT ends only this helper; the caller goes on to compare the files, and the test
    // still counts as failed.
    CSketchDoc doc(0);
    const CString name = CString::FromUtf8(path.string());
    // Seeded as in MakeDocument and before the open, so values drawn from rand() while opening or
    // saving repeat from round to round.
    std::srand(20);
    ASSERT_TRUE(doc.OnOpenDocument(name.GetString()));
    // Installed after the open, so alerts of the open reach the handler of the test, while those
    // of the save are collected here and shown only if the save fails.
    ResaveAlerts alerts;
    if (binary)
        ASSERT_EQ(doc.DoFileSaveAs(name.GetString(), 10, false), &doc) << (alerts.texts.empty() ? "" : alerts.texts.front());
    else
        ASSERT_TRUE(doc.OnSaveDocument(name.GetString())) << (alerts.texts.empty() ? "" : alerts.texts.front());
    // Run while the document still exists, so its undo steps go before it does.
    doc.FreeTransactions(0);
}

// Opens the saved form and saves it where it is, `rounds` times, and finds
// the files, entries or streams of the first save each time.
void ExpectResavesUnchanged(const SavedForm& form, int rounds)
{
    // Each round is compared with the first save and not with the round before, so a small drift
    // that adds up is caught as well.
    if (form.folder) {
        const auto first = Snapshot(form.path.parent_path());
        for (int round = 0; round < rounds; ++round) {
            SCOPED_TRACE(round);
            OpenAndSave(form.path);
            ExpectSameFiles(first, Snapshot(form.path.parent_path()));
        }
    } else if (form.binary) {
        const auto first = Streams(form.path);
        // Without this, a binary file that cannot be read would match itself as two empty maps.
        ASSERT_FALSE(first.empty());
        for (int round = 0; round < rounds; ++round) {
            SCOPED_TRACE(round);
            OpenAndSave(form.path, true);
            ExpectSameStreams(first, Streams(form.path));
        }
    } else {
        const auto first = PackageSnapshot(form.path);
        for (int round = 0; round < rounds; ++round) {
            SCOPED_TRACE(round);
            OpenAndSave(form.path);
            ExpectUnzipPasses(form.path);
            ExpectSamePackage(first, PackageSnapshot(form.path));
        }
    }
}

}  // namespace

// The fixture for tests built on MakeDocument. Its alert handler is installed for the whole test,
// and most tests end by checking that it heard nothing. The members are destroyed in reverse
// order, so the handler is removed before the fonts.
class ResaveGenerated : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The generated document lays out a text, which needs the test fonts. A skip in SetUp
        // keeps the test body from running at all.
        if (!fonts.Complete())
            GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
    }
    fonttest::ManagedFonts fonts;
    ResaveAlerts alerts;
};

// Saves the generated document as a folder, checks that its parts really are there, then opens and
// saves it twice in place and compares all files with the first save.
TEST_F(ResaveGenerated, FolderOpenedAndSavedAgainGivesTheSameFiles)
{
    const fs::path folder = Scratch("generated-folder") / "Doc";
    fs::create_directories(folder);
    const fs::path path = folder / "Doc.xks";
    {
        // The inner scope destroys the document before its files are read and opened again, so the
        // later rounds see only what is on disk.
        auto doc = MakeDocument();
        doc->SetFolderFormat(true);
        ASSERT_TRUE(doc->OnSaveDocument(CString::FromUtf8(path.string()).GetString()));
        doc->FreeTransactions(0);
    }
    const auto first = Snapshot(folder);
    // These checks keep the comparison from passing on a document that lost its content in the
    // first save: the symbol's file, the bitmap's data, both tween kinds, the text and the second
    // scene must all have been written.
    ASSERT_TRUE(first.count("LIBRARY/Star.xml"));
    ASSERT_TRUE(first.count("bin/M 1 0.dat"));
    ASSERT_TRUE(first.count("DOMDocument.xml"));
    const std::string& xml = first.at("DOMDocument.xml");
    for (const char* part : {"Hello again", "tweenType=\"1\"", "tweenType=\"2\"", "DOMBitmapInstance", "Scene 2"})
        EXPECT_NE(xml.find(part), std::string::npos) << part;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        OpenAndSave(path);
        ExpectSameFiles(first, Snapshot(folder));
    }
    // The message part is evaluated only when the check fails, and then the list has a first
    // element, so front() is not called on an empty list.
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// The package counterpart of the folder test. The snapshot is a sequence of entries and not a map,
// so the position of an entry can be checked too: "mimetype" has to come first.
TEST_F(ResaveGenerated, PackageOpenedAndSavedAgainGivesTheSameEntries)
{
    const fs::path path = Scratch("generated-package") / "Doc.xks";
    {
        auto doc = MakeDocument();
        doc->SetFolderFormat(false);
        ASSERT_TRUE(doc->OnSaveDocument(CString::FromUtf8(path.string()).GetString()));
        doc->FreeTransactions(0);
    }
    ExpectUnzipPasses(path);
    const auto first = PackageSnapshot(path);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.front().first, "mimetype");
    for (const char* name : {"DOMDocument.xml", "LIBRARY/Star.xml", "bin/M 1 0.dat", "META-INF/contents.txt"})
        EXPECT_TRUE(std::any_of(first.begin(), first.end(), [&](const auto& e) { return e.first == name; })) << name;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        OpenAndSave(path);
        ExpectUnzipPasses(path);
        ExpectSamePackage(first, PackageSnapshot(path));
    }
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// A symbol whose file cannot be read when it is loaded is never written
// over: saving the folder or package into itself fails with a message naming
// the symbol, and the document on disk stays as it was.
TEST_F(ResaveGenerated, ADamagedSymbolFileIsNeverWrittenOver)
{
    // The text breaks off inside an attribute, so it is not well-formed XML.
    const std::string garbage = "<DOMSymbolItem name=\"Star\"><timeline><DOMTimeline name=";
    for (const bool folderForm : {true, false}) {
        SCOPED_TRACE(folderForm ? "folder" : "package");
        const fs::path root = Scratch(folderForm ? "damaged-folder" : "damaged-package");
        // The folder form lies one level deeper, so that in both forms the root holds the whole
        // document and nothing else.
        const fs::path path = folderForm ? root / "Doc" / "Doc.xks" : root / "Doc.xks";
        fs::create_directories(path.parent_path());
        {
            auto doc = MakeDocument();
            doc->SetFolderFormat(folderForm);
            ASSERT_TRUE(doc->OnSaveDocument(CString::FromUtf8(path.string()).GetString()));
            doc->FreeTransactions(0);
        }
        if (folderForm) {
            // The stream is a temporary: it is flushed and closed at the end of this statement,
            // before the snapshot is taken.
            std::ofstream(path.parent_path() / "LIBRARY" / "Star.xml", std::ios::binary | std::ios::trunc) << garbage;
        } else {
            // The symbol's entry replaced in a copy of the package.
            auto package = pkg::zip::ZipPackageFactory::getInstance()->openPackage(path.string(), std::ios_base::in);
            // The entry is emptied and rewritten in the opened package, which is then saved under
            // another name. The original is still open for reading until close(), so the damaged
            // copy is moved over it only after that.
            auto file = package->getFile("LIBRARY/Star.xml", true);
            auto out = file->open(std::ios_base::out | std::ios_base::trunc | std::ios_base::binary);
            out->write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
            out->close();
            package->saveAs((root / "damaged.zip").string(), std::ios_base::out | std::ios_base::trunc);
            package->close();
            fs::rename(root / "damaged.zip", path);
        }
        // Taken after the damage and over the whole root, so a failed save that left an extra file
        // behind would show up as well.
        const auto before = Snapshot(root);

        alerts.texts.clear();
        {
            CSketchDoc doc(0);
            const CString name = CString::FromUtf8(path.string());
            ASSERT_TRUE(doc.OnOpenDocument(name.GetString()));
            CDocumentPage* symbol = doc.GetFirstSymbol();
            ASSERT_NE(symbol, nullptr);
            // Holding the symbol makes it read its content, so the damage is known when
            // IsContentDamaged is asked.
            symbol->AddRef();
            EXPECT_TRUE(symbol->IsContentDamaged());
            symbol->Release();
            // Messages from the open and the load are dropped, so the one naming the symbol has to
            // come from the refused save.
            alerts.texts.clear();
            EXPECT_FALSE(doc.OnSaveDocument(name.GetString()));
            doc.FreeTransactions(0);
        }
        bool named = false;
        // Other messages may come with it; one that names the symbol is enough.
        for (const std::string& text : alerts.texts)
            named = named || text.find("\"Star\" could not be read") != std::string::npos;
        EXPECT_TRUE(named) << (alerts.texts.empty() ? "no message" : alerts.texts.front());
        ExpectSameFiles(before, Snapshot(root));
    }
    alerts.texts.clear();
}

// A new document's first save writes what the saved document writes when
// it is opened and saved again (its output names follow the saved file's
// name, not the "Untitled" title it had), in every form.
TEST_F(ResaveGenerated, ANewDocumentsFirstSaveIsWhatItsNextSaveWrites)
{
    const fs::path root = Scratch("generated-new");
    // A fresh document is built for each form. Saving one document in all three would make only
    // the first of them a first save.
    for (const SavedForm& form : SavedForms(root)) {
        SCOPED_TRACE(form.name);
        {
            auto doc = MakeDocument();
            ASSERT_NO_FATAL_FAILURE(SaveInEveryForm(*doc, {form}));
            doc->FreeTransactions(0);
        }
        // The file name in the publish settings follows the saved name, so Doc.xks gives Doc.swf.
        // It is checked in the folder form, where the settings are a file of their own.
        if (form.folder)
            EXPECT_NE(Snapshot(form.path.parent_path())
                          .at("PublishSettings.xml")
                          .find("<kestoFileName>Doc.swf</kestoFileName>"),
                      std::string::npos);
        ExpectResavesUnchanged(form, 1);
    }
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// Checks the binary form in two ways: saving it again in place gives the same streams, and
// converting it to a folder gives the same main document and symbol files as the folder save made
// directly from the source document.
TEST_F(ResaveGenerated, BinaryOpenedAndSavedAgainGivesTheSameStreamsAndTheFolderSavesXML)
{
    const fs::path root = Scratch("generated-binary");
    const fs::path path = root / "Doc.ksa";
    const fs::path folder = root / "Folder" / "Doc";
    fs::create_directories(folder);
    {
        // The same document saved as a folder and then as a binary document.
        auto doc = MakeDocument();
        doc->SetFolderFormat(true);
        ASSERT_TRUE(doc->OnSaveDocument(CString::FromUtf8((folder / "Doc.xks").string()).GetString()));
        // Seeded again because the folder save may have drawn from rand(); the binary save then
        // starts from the same point whatever came before it.
        std::srand(20);
        ASSERT_NE(doc->DoFileSaveAs(CString::FromUtf8(path.string()).GetString(), 10, false), nullptr);
        doc->FreeTransactions(0);
    }
    const auto first = Streams(path);
    ASSERT_FALSE(first.empty());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        OpenAndSave(path, true);
        ExpectSameStreams(first, Streams(path));
    }

    // Opened from the binary document and saved as a folder, the document
    // is written as the folder save of the same document writes it.
    const fs::path converted = root / "Converted" / "Doc";
    fs::create_directories(converted);
    {
        CSketchDoc doc(0);
        // Seeded as for the direct folder save, so values drawn during the open and the conversion
        // follow the same sequence.
        std::srand(20);
        ASSERT_TRUE(doc.OnOpenDocument(CString::FromUtf8(path.string()).GetString()));
        // Set before the Save As: version 130 is written both as a folder and as a package, and
        // this flag decides between them.
        doc.SetFolderFormat(true);
        ASSERT_NE(doc.DoFileSaveAs(CString::FromUtf8((converted / "Doc.xks").string()).GetString(), 130, false),
                  nullptr);
        doc.FreeTransactions(0);
    }
    const auto want = Snapshot(folder);
    const auto got = Snapshot(converted);
    // Only these two files are compared; the test makes no claim about the others in the folder.
    for (const char* name : {"DOMDocument.xml", "LIBRARY/Star.xml"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(want.count(name));
        ASSERT_TRUE(got.count(name));
        EXPECT_TRUE(got.at(name) == want.at(name)) << FirstDifference(want.at(name), got.at(name));
    }
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// The generated document publishes from each form it is saved in, as the
// publish command does (open, then export with the document's profile): a
// movie with the frames of both scenes.
TEST_F(ResaveGenerated, PublishesFromEveryFormat)
{
    const fs::path root = Scratch("generated-publish");
    const std::vector<SavedForm> forms = SavedForms(root);
    {
        auto doc = MakeDocument();
        ASSERT_NO_FATAL_FAILURE(SaveInEveryForm(*doc, forms));
        doc->FreeTransactions(0);
    }
    for (const SavedForm& form : forms) {
        SCOPED_TRACE(form.name);
        const fs::path movie = root / (std::string(form.name) + ".swf");
        CSketchDoc doc(0);
        ASSERT_TRUE(doc.OnOpenDocument(CString::FromUtf8(form.path.string()).GetString()));
        // The result is kept and asserted only after the pages have been looked at, so a failed
        // export still reports which page was damaged.
        const bool written = PublishAsTheCommandDoes(doc, movie);
        // Walks two separate lists, the scenes and then the symbols, each linked through
        // GetNextPage.
        for (CDocumentPage* first : {doc.GetFirstPage(), doc.GetFirstSymbol()})
            for (CDocumentPage* page = first; page; page = page->GetNextPage())
                EXPECT_FALSE(page->IsContentDamaged()) << page->GetNameForMessages().ToUtf8();
        doc.FreeTransactions(0);
        ASSERT_TRUE(written);
        const std::string bytes = FileBytes(movie);
        CSwfReader reader;
        std::unique_ptr<CSwf> swf = reader.Read(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), true);
        ASSERT_TRUE(swf);
        // The first scene's layers last 10 + 1, 10 + 1 and 11 frames, so it is eleven frames long,
        // and the second scene adds its single frame.
        EXPECT_EQ(swf->m_frameCount, 12) << "eleven frames of the first scene and one of the second";
    }
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// For each example: the folder saved in place must equal the committed files, then a package and
// renamed copies in each form must survive saving again. The first part ties the examples to the
// writer, so a change in what a save writes fails here until the examples are saved anew.
TEST(Resave, EveryShippedExampleSavesByteIdentical)
{
    ObjectStoreClassInit();
    int examples = 0;
    for (const std::string& name : kestotest::ShippedExampleNames(KESTO_EXAMPLES_DIR)) {
        const fs::path committed = fs::path(KESTO_EXAMPLES_DIR) / name / (name + ".xks");
        SCOPED_TRACE(name);
        ++examples;
        // The work is done on a copy, so the committed example stays untouched. The copy keeps the
        // example's folder name around the document.
        const fs::path copy = Scratch(name) / name;
        fs::copy(fs::path(KESTO_EXAMPLES_DIR) / name, copy, fs::copy_options::recursive);
        // The reference is the example as shipped, not as a first save of this run would write it.
        const auto before = Snapshot(copy);
        ResaveAlerts alerts;
        {
            CSketchDoc doc(0);
            const CString path = CString::FromUtf8((copy / (name + ".xks")).string());
            ASSERT_TRUE(doc.OnOpenDocument(path.GetString()));
            ASSERT_TRUE(doc.OnSaveDocument(path.GetString()));
            doc.FreeTransactions(0);
        }
        ExpectSameFiles(before, Snapshot(copy));

        // Saved as a package, opened and saved again: the same entries.
        const fs::path package = Scratch(name + "-package") / (name + ".xks");
        {
            CSketchDoc doc(0);
            ASSERT_TRUE(doc.OnOpenDocument(CString::FromUtf8((copy / (name + ".xks")).string()).GetString()));
            // Opened from the folder and switched to a package before saving to a new path; the
            // folder copy is only read here and stays the source for the steps below.
            doc.SetFolderFormat(false);
            ASSERT_TRUE(doc.OnSaveDocument(CString::FromUtf8(package.string()).GetString()));
            doc.FreeTransactions(0);
        }
        const auto saved = PackageSnapshot(package);
        OpenAndSave(package);
        ExpectUnzipPasses(package);
        ExpectSamePackage(saved, PackageSnapshot(package));

        // Saved under a new name in every form, opened and saved again: the
        // same files, entries and streams (the output names follow the new
        // name from the first save on).
        const fs::path renamed = Scratch(name + "-renamed");
        const std::vector<SavedForm> forms = {{"folder", renamed / "Copy" / "Copy.xks", true, false},
                                              {"package", renamed / "Copy.xks", false, false},
                                              {"binary", renamed / "Copy.ksa", false, true}};
        for (const SavedForm& form : forms) {
            SCOPED_TRACE(form.name);
            {
                // Opened anew for each form, so each one is the first save under the new name.
                CSketchDoc doc(0);
                ASSERT_TRUE(doc.OnOpenDocument(CString::FromUtf8((copy / (name + ".xks")).string()).GetString()));
                ASSERT_NO_FATAL_FAILURE(SaveInEveryForm(doc, {form}));
                doc.FreeTransactions(0);
            }
            ExpectResavesUnchanged(form, 2);
        }
        EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
    }
    // Guards against passing without testing anything, for instance when the example directory
    // yields no names.
    EXPECT_GE(examples, 5);
}

// An opened document holds one lock on its file, and reading its media from
// the file leaves the lock in place.
TEST(Resave, TheDocumentKeepsItsFileLockWhileItsMediaAreRead)
{
    ObjectStoreClassInit();
    const fs::path copy = Scratch("lock") / "Bitmap";
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Bitmap", copy, fs::copy_options::recursive);
    const std::string file = (copy / "Bitmap.xks").string();
    CSketchDoc doc(0);
    ASSERT_TRUE(doc.OnOpenDocument(CString::FromUtf8(file).GetString()));
    EXPECT_TRUE(doc.IsXKSFileLocked());
    CMediaElem* item = MediaDocument::GetFirstMedia(&doc);
    ASSERT_NE(item, nullptr);
    // The item is held while Loaded() is asked and let go afterwards, so the lock is checked again
    // after both the read and the release.
    item->AddRef();
    EXPECT_TRUE(item->Loaded());
    item->Release();
    EXPECT_TRUE(doc.IsXKSFileLocked());
    // Another writer cannot take the file.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // flock ties a lock to the open file description, so this separately opened descriptor
    // competes with the document's lock even inside one process. LOCK_NB makes the call fail at
    // once instead of waiting for a lock that this same thread would have to release.
    EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    ::close(fd);
    doc.FreeTransactions(0);
}

// A changed font set reaches every text of the document: a text with a font
// that is missing now records it in the font map.
TEST_F(ResaveGenerated, AChangedFontSetUpdatesTheFontMappingsOfEveryText)
{
    auto doc = MakeDocument();
    CPicText* text = nullptr;
    // Goes down from layers to frames to placed objects; the test on text in each loop ends all
    // three at the first text found.
    for (CPicObj* layer = doc->GetFirstPage()->GetContent()->GetFirstChild(); layer && !text; layer = layer->GetNext())
        for (CPicObj* frame = layer->GetFirstChild(); frame && !text; frame = frame->GetNext())
            for (CPicObj* object = frame->GetFirstChild(); object && !text; object = object->GetNext())
                if (object->IsPicText())
                    text = static_cast<CPicText*>(object);
    ASSERT_NE(text, nullptr);
    // The font is not installed, so setting it reports false, yet the style keeps the name, as the
    // font map entry expected below shows.
    ASSERT_FALSE(text->styles[0].StyleSetFont(CString(u"Gone Grotesk")));
    text->CalcUpdateSelf();

    // The counter-check: a message that leaves fontSetChanged at its default adds no entry, which
    // also shows that the layout above did not add one.
    ksadocmodel::messaging::FontsChangedMessage unchanged;
    ksadocmodel::messaging::GetFontsChangedMessageBroadcaster().BroadcastMessage(unchanged);
    EXPECT_FALSE(CFontMap::GetInstance()->GetEntries().count(CString(u"Gone Grotesk")));
    ksadocmodel::messaging::FontsChangedMessage changed;
    changed.fontSetChanged = true;
    ksadocmodel::messaging::GetFontsChangedMessageBroadcaster().BroadcastMessage(changed);
    EXPECT_TRUE(CFontMap::GetInstance()->GetEntries().count(CString(u"Gone Grotesk")));
    // The font map is one instance for the whole process, so the entry is removed before other
    // tests can see it.
    CFontMap::GetInstance()->DeleteFont(CString(u"Gone Grotesk"));
    doc->FreeTransactions(0);
}

// A motion tween span moved at its last frame keeps its motion through every
// document form: reopened, it shows the same in-between placements, and the
// published movie has one frame per frame of the span.
TEST_F(ResaveGenerated, AMotionTweenSurvivesEveryFormat)
{
    const fs::path root = Scratch("generated-motion");
    // The order matters: the save loop below takes index 0 as the folder and index 2 as the binary
    // document.
    const fs::path forms[] = {root / "Folder" / "Doc.xks", root / "Doc.xks", root / "Doc.ksa"};
    // Recomputes the in-between records, then applies the record of the frame after the object's
    // own matrix. With the object at (2000, 3000) and a record moving by (4000, -1000), the result
    // is (6000, 2000). A frame without a record gives the object's own placement.
    auto placedAt = [](CPicFrame* span, int frame) {
        span->CalcMotionObjectBetween(0, -1);
        MATRIX own, placed;
        span->GetKeyObject()->GetMatrix(&own);
        placed = own;
        if (CBetweenInfo* record = span->GetBetweenInfo(static_cast<unsigned>(frame), 0))
            MatrixConcat(&own, &record->m_matrix, &placed);
        return placed;
    };
    // Declared outside the scope of the first document, since the reopened ones are compared with
    // these values after it is gone.
    MATRIX end{}, middle{};
    {
        auto doc = MakeDocument();
        CDocumentPage* scene = doc->GetFirstPage();
        CPicLayer* layer = AddLayer(scene, u"Tweened", {11});
        CPicFrame* span = layer->FindFrame(0);
        auto* instance = new CPicSymbol(false);
        span->AddChild(instance, CPicObj::kLast);
        instance->Attach(doc->GetFirstSymbol());
        MATRIX m = At(2000, 3000);
        instance->SetMatrix(&m);
        int last = 0;
        CFrameSelection selection;
        ASSERT_TRUE(span->CreateNewMotionObject(nullptr, last, selection));
        // The current frame is moved to the span's last before the instance is transformed, so the
        // move is recorded there and the start keeps its place.
        scene->GetContent()->SetCurrentFrame(10);
        MATRIX move = At(4000, -1000);
        instance->Transform(&move);
        end = placedAt(span, 10);
        middle = placedAt(span, 5);
        EXPECT_EQ(end.tx, 6000);
        EXPECT_EQ(end.ty, 2000);
        // The middle is only required to lie strictly between start and end here; its exact value
        // is compared after reopening.
        EXPECT_GT(middle.tx, 2000);
        EXPECT_LT(middle.tx, 6000);
        for (size_t i = 0; i < std::size(forms); ++i) {
            fs::create_directories(forms[i].parent_path());
            doc->SetFolderFormat(i == 0);
            const CString name = CString::FromUtf8(forms[i].string());
            if (i == 2)
                ASSERT_NE(doc->DoFileSaveAs(name.GetString(), 10, false), nullptr);
            else
                ASSERT_TRUE(doc->OnSaveDocument(name.GetString()));
        }
        doc->FreeTransactions(0);
    }
    for (const fs::path& path : forms) {
        SCOPED_TRACE(path.string());
        CSketchDoc doc(0);
        ASSERT_TRUE(doc.OnOpenDocument(CString::FromUtf8(path.string()).GetString()));
        // Pages are read when first held.
        doc.GetFirstPage()->AddRef();
        // The symbol is held as well, since the tweened instance shows it. Both are released again
        // before the document goes away.
        doc.GetFirstSymbol()->AddRef();
        ASSERT_NE(doc.GetFirstPage()->GetContent(), nullptr);
        CPicLayer* layer = nullptr;
        // The layer is found by its name, so the test does not depend on where it stands among the
        // other layers.
        for (CPicObj* child = doc.GetFirstPage()->GetContent()->GetFirstChild(); child; child = child->GetNext())
            if (auto* l = dynamic_cast<CPicLayer*>(child); l && l->GetName() == CString(u"Tweened"))
                layer = l;
        ASSERT_NE(layer, nullptr);
        CPicFrame* span = layer->FindFrame(0);
        ASSERT_TRUE(span->IsMotionObject(true));
        EXPECT_EQ(span->GetDuration(), 11);
        const MATRIX reopenedEnd = placedAt(span, 10);
        const MATRIX reopenedMiddle = placedAt(span, 5);
        EXPECT_EQ(reopenedEnd.tx, end.tx);
        EXPECT_EQ(reopenedEnd.ty, end.ty);
        EXPECT_EQ(reopenedMiddle.tx, middle.tx);
        EXPECT_EQ(reopenedMiddle.ty, middle.ty);
        doc.GetFirstSymbol()->Release();
        doc.GetFirstPage()->Release();
        doc.FreeTransactions(0);
    }
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// A motion tween span whose target fades and blurs towards its last frame
// keeps both through every document form: reopened, its in-between frames
// show the same colour and filter values.
TEST_F(ResaveGenerated, AMotionTweensColourAndFiltersSurviveEveryFormat)
{
    const fs::path root = Scratch("generated-motion-effects");
    const fs::path forms[] = {root / "Folder" / "Doc.xks", root / "Doc.xks", root / "Doc.ksa"};
    // What one frame of the span shows. Both values stay zero when the frame has no record, and
    // the blur also when the first filter is not a blur.
    struct Shown {
        int16_t alpha = 0;
        float blurX = 0;
    };
    // Recomputes the in-between records before reading one, so the values come from the span's
    // motion and not from an earlier calculation.
    auto shownAt = [](CPicFrame* span, int frame) {
        span->CalcMotionObjectBetween(0, -1);
        Shown shown;
        if (CBetweenInfo* record = span->GetBetweenInfo(static_cast<unsigned>(frame), 0)) {
            shown.alpha = record->m_colorTransform.aa;
            if (auto* blur = dynamic_cast<CBlurEffect*>(GetGraphicEffectAt(record->GetFilters(), 0)))
                shown.blurX = blur->GetBlurX();
        }
        return shown;
    };
    Shown end, middle;
    {
        auto doc = MakeDocument();
        CDocumentPage* scene = doc->GetFirstPage();
        CPicLayer* layer = AddLayer(scene, u"Faded", {11});
        CPicFrame* span = layer->FindFrame(0);
        auto* instance = new CPicSymbol(false);
        span->AddChild(instance, CPicObj::kLast);
        instance->Attach(doc->GetFirstSymbol());
        MATRIX m = At(4000, 4000);
        instance->SetMatrix(&m);
        OwnedGraphicEffectList filters(new CObList(10));
        filters->AddTail(new CBlurEffect);
        instance->ChangeGraphicEffectsList(filters.get(), 0, 0, -1, -1);
        int last = 0;
        CFrameSelection selection;
        ASSERT_TRUE(span->CreateNewMotionObject(nullptr, last, selection));
        // From here on the alpha and the blur are set at the last frame, while the values given
        // before the span was made remain those of its start.
        scene->GetContent()->SetCurrentFrame(10);
        instance->SetColorEffectAlpha(20, 0);
        // The list from above is changed and handed over again, so the start and the end differ
        // only in the blur's width.
        static_cast<CBlurEffect*>(GetGraphicEffectAt(filters.get(), 0))->SetBlurX(24);
        instance->ChangeGraphicEffectsList(filters.get(), 0, 1, -1, -1);
        end = shownAt(span, 10);
        middle = shownAt(span, 5);
        // Full alpha is 256 here, and 20 percent of it is 51.2, stored as 51.
        EXPECT_EQ(end.alpha, 51);
        EXPECT_FLOAT_EQ(end.blurX, 24);
        EXPECT_GT(middle.alpha, 51);
        EXPECT_LT(middle.alpha, 256);
        // Frame 5 is half way to frame 10, and 14 is the midpoint of a straight line from 4 to 24.
        EXPECT_FLOAT_EQ(middle.blurX, 14);
        // The saves run with the current frame inside the span, so what is written must not depend
        // on standing at either end of it.
        scene->GetContent()->SetCurrentFrame(5);
        for (size_t i = 0; i < std::size(forms); ++i) {
            fs::create_directories(forms[i].parent_path());
            doc->SetFolderFormat(i == 0);
            const CString name = CString::FromUtf8(forms[i].string());
            if (i == 2)
                ASSERT_NE(doc->DoFileSaveAs(name.GetString(), 10, false), nullptr);
            else
                ASSERT_TRUE(doc->OnSaveDocument(name.GetString()));
        }
        doc->FreeTransactions(0);
    }
    for (const fs::path& path : forms) {
        SCOPED_TRACE(path.string());
        CSketchDoc doc(0);
        ASSERT_TRUE(doc.OnOpenDocument(CString::FromUtf8(path.string()).GetString()));
        doc.GetFirstPage()->AddRef();
        doc.GetFirstSymbol()->AddRef();
        ASSERT_NE(doc.GetFirstPage()->GetContent(), nullptr);
        CPicLayer* layer = nullptr;
        for (CPicObj* child = doc.GetFirstPage()->GetContent()->GetFirstChild(); child; child = child->GetNext())
            if (auto* l = dynamic_cast<CPicLayer*>(child); l && l->GetName() == CString(u"Faded"))
                layer = l;
        ASSERT_NE(layer, nullptr);
        CPicFrame* span = layer->FindFrame(0);
        ASSERT_TRUE(span->IsMotionObject(true));
        EXPECT_TRUE(span->HasColorChanges());
        EXPECT_TRUE(span->HasFilterProperties());
        const Shown reopenedEnd = shownAt(span, 10);
        const Shown reopenedMiddle = shownAt(span, 5);
        EXPECT_EQ(reopenedEnd.alpha, end.alpha);
        EXPECT_FLOAT_EQ(reopenedEnd.blurX, end.blurX);
        EXPECT_EQ(reopenedMiddle.alpha, middle.alpha);
        EXPECT_FLOAT_EQ(reopenedMiddle.blurX, middle.blurX);
        doc.GetFirstSymbol()->Release();
        doc.GetFirstPage()->Release();
        doc.FreeTransactions(0);
    }
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// The characters of every font a movie defines (its code tables).
std::u16string PublishedCodes(const CSwf& swf)
{
    // The codes of all the movie's fonts are joined in tag order; duplicates stay, which does not
    // matter to callers that only search the result.
    std::u16string codes;
    for (const auto& tag : swf.m_tags) {
        // Tags 48 and 75 are DefineFont2 and DefineFont3, which share the layout read below. Other
        // tags are passed over.
        if (tag->m_code != 48 && tag->m_code != 75)
            continue;
        // After the id: flags, language, name, glyph count, offsets, the
        // code table's offset, the outlines, then the codes.
        const unsigned char* body = tag->m_data;
        const size_t length = tag->m_dataLen;
        // Five bytes is the least a font can have here: flags, language, name length and a
        // two-byte glyph count.
        if (length < 5)
            continue;
        // Two flags set the widths: 0x08 gives four-byte offsets instead of two-byte ones, 0x04
        // two-byte character codes instead of single bytes.
        const bool wideOffsets = (body[0] & 0x08) != 0;
        const bool wideCodes = (body[0] & 0x04) != 0;
        // The name follows its length byte, so a name of 5 bytes puts the glyph count at 8 and the
        // offset table at 10.
        const size_t countAt = 3 + size_t(body[2]);
        if (countAt + 2 > length)
            continue;
        const size_t count = body[countAt] | body[countAt + 1] << 8;
        const size_t table = countAt + 2;
        if (count == 0)
            continue;
        const size_t entry = wideOffsets ? 4 : 2;
        // The table has one offset per glyph and one more for the code table, hence count + 1. A
        // table that does not fit in the tag is skipped before any of it is read.
        if (table + entry * (count + 1) > length)
            continue;
        // Points at the extra last entry, the code table's offset, which is counted from the start
        // of the offset table. With the table at 10 and a stored offset of 46, the codes begin at
        // 56.
        const unsigned char* p = body + table + entry * count;
        const size_t codesAt =
            table + (wideOffsets ? size_t(p[0] | p[1] << 8 | p[2] << 16 | size_t(p[3]) << 24) : size_t(p[0] | p[1] << 8));
        // Stops early when the codes would run past the end of the tag, so a short tag gives fewer
        // characters and no read beyond its data.
        for (size_t i = 0; i < count && codesAt + (wideCodes ? 2 : 1) * (i + 1) <= length; ++i)
            codes.push_back(wideCodes ? char16_t(body[codesAt + 2 * i] | body[codesAt + 2 * i + 1] << 8)
                                      : char16_t(body[codesAt + i]));
    }
    return codes;
}

// Embedding choices set on a dynamic text (a range of glyphs, or characters
// to include) are one undo step that makes the document's first font item,
// and they reach the published font from every form the document is saved in.
TEST_F(ResaveGenerated, EmbeddingChoicesOfADynamicTextReachThePublishedFontFromEveryFormat)
{
    struct Case
    {
        const char* name;
        // Chooses the setter and the getter: true goes through the glyph ranges, false through the
        // list of included characters.
        bool ranges;
        const char16_t* value;
        std::u16string wanted;
    };
    // Range 3 stands for the ten digits. Each case also looks for one character it did not ask
    // for, 'x' or '5'; neither is in "Hello again" or "ab", so the document's own texts cannot
    // make that check fail.
    const Case cases[] = {{"digits", true, u"3", u"0123456789"}, {"included characters", false, u"xyz", u"xyz"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path root = Scratch(std::string("embedding-") + (c.ranges ? "ranges" : "chars"));
        const std::vector<SavedForm> forms = SavedForms(root);
        {
            auto doc = MakeDocument();
            // The generated document has no font item, so one found later was made by the
            // embedding choice.
            ASSERT_EQ(doc->GetFirstFont(), nullptr);
            CDocumentPage* scene = doc->GetFirstPage();
            CPicLayer* layer = AddLayer(scene, u"Field", {11});
            auto* text = new CPicText(false);
            const std::u16string words = u"ab";
            text->InsertValidWideChars(words.c_str(), static_cast<int>(words.size()), text->glyphs[0].styleIndex);
            layer->FindFrame(0)->AddChild(text, CPicObj::kLast);
            text->SetTextType(CPicText::textDynamic);
            MATRIX at = At(500, 9000);
            text->SetMatrix(&at);
            text->CalcUpdateSelf();
            // Empties the history after the field is set up, so the steps counted below are those
            // of the embedding choice alone.
            doc->FreeTransactions(0);

            scene->BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(0));
            if (c.ranges)
                text->SetUniGlyphRanges(CString(c.value), false);
            else
                text->SetIncludedChars(CString(c.value));
            scene->EndTransaction();
            int steps = 0;
            // Follows the undo list from the newest step to the oldest.
            for (CUndoTransaction* t = doc->GetCurrentUndo(); t; t = t->m_older)
                ++steps;
            EXPECT_EQ(steps, 1);
            CFontElem* item = doc->GetFirstFont();
            ASSERT_NE(item, nullptr);
            // One item only, and named as the first of the document.
            EXPECT_EQ(item->GetNextFont(), nullptr);
            EXPECT_EQ(item->GetName(), CString(u"Font 1"));
            EXPECT_EQ(c.ranges ? item->GetEmbedRanges() : item->GetIncludedCharacters(), CString(c.value));

            ASSERT_NO_FATAL_FAILURE(SaveInEveryForm(*doc, forms));
            doc->FreeTransactions(0);
        }
        for (const SavedForm& form : forms) {
            SCOPED_TRACE(form.name);
            const fs::path movie = root / (std::string(form.name) + ".swf");
            CSketchDoc doc(0);
            ASSERT_TRUE(doc.OnOpenDocument(CString::FromUtf8(form.path.string()).GetString()));
            const bool written = PublishAsTheCommandDoes(doc, movie);
            doc.FreeTransactions(0);
            ASSERT_TRUE(written);
            const std::string bytes = FileBytes(movie);
            CSwfReader reader;
            std::unique_ptr<CSwf> swf =
                reader.Read(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), true);
            ASSERT_TRUE(swf);
            const std::u16string codes = PublishedCodes(*swf);
            for (char16_t wanted : c.wanted)
                EXPECT_NE(codes.find(wanted), std::u16string::npos) << "no glyph for " << char(wanted);
            // Only what was asked for: the digits do not bring the letters, nor the letters the digits.
            EXPECT_EQ(codes.find(c.ranges ? u'x' : u'5'), std::u16string::npos);
        }
    }
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// A document opened from its folder and saved as a package beside that
// folder writes the package file and leaves the folder it is saved in,
// and everything else there, as they were.
TEST_F(ResaveGenerated, AFolderDocumentSavedAsAPackageLeavesTheFolderAroundIt)
{
    const fs::path root = Scratch("folder-to-package");
    const fs::path folder = root / "Walk";
    fs::create_directories(folder);
    fs::create_directories(root / "Other");
    // Neighbours of the document that the package save must leave alone.
    std::ofstream(root / "keep.txt") << "kept";
    std::ofstream(root / "Other" / "inside.txt") << "inside";
    auto doc = MakeDocument();
    doc->SetFolderFormat(true);
    ASSERT_TRUE(doc->OnSaveDocument(CString::FromUtf8((folder / "Walk.xks").string()).GetString()));
    const fs::path package = root / "Walk single.ksa";
    // The document is still in folder format when this starts. Version 130 with the .ksa name has
    // to turn it into a package, whereas version 10 would write the binary form.
    ASSERT_NE(doc->DoFileSaveAs(CString::FromUtf8(package.string()).GetString(), 130, false), nullptr);
    doc->FreeTransactions(0);
    EXPECT_TRUE(fs::is_regular_file(package)) << "a package, not a folder";
    EXPECT_TRUE(fs::exists(folder / "Walk.xks")) << "the document's folder stays";
    EXPECT_TRUE(fs::exists(root / "keep.txt"));
    EXPECT_TRUE(fs::exists(root / "Other" / "inside.txt"));
    EXPECT_FALSE(fs::exists(root / "Walk single.xks")) << "no document written into the folder around";
    // The document is a package now: saved again in place it stays one,
    // and it opens.
    EXPECT_FALSE(doc->IsFolderFormat());
    // Marks the document as changed, so the save in place has something to write.
    doc->SetModifiedFlag(true, true);
    ASSERT_TRUE(doc->OnSaveDocument(CString::FromUtf8(package.string()).GetString()));
    EXPECT_TRUE(fs::is_regular_file(package));
    EXPECT_FALSE(fs::exists(root / "Walk single.xks"));
    // Opened while the first document still exists, after its last save.
    CSketchDoc reopened(0);
    EXPECT_TRUE(reopened.OnOpenDocument(CString::FromUtf8(package.string()).GetString()));
    reopened.FreeTransactions(0);
}
