// A symbol made from a movie clip of another document, whose drawing a bitmap
// fills, brought up to date from that document (twice, the source saved again
// between) and published: the movie defines the bitmap, and the bitmap fill
// of the clip's shape names it, as Debian's python3-yaswfp reads the movie.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SymbolUpdate.h"
#include "Geometry/Path.h"
#include "Geometry/ShapeStyle.h"
#include "Library/LibraryItemSourceInfo.h"
#include "Library/LinkageProps.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaDocument.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "shell/PublishCommand.h"
#include "shell/examples/ExamplesGenerator.h"

namespace symbolupdatepublish {
namespace {

namespace fs = std::filesystem;

// Builds a source and a target document in a scratch folder, updates a clip of the target twice
// from the saved source, then publishes the target and checks the bitmap IDs in the movie. The
// clip finds its origin through its source info: a file path, a library path and an ID, all set
// before the first update. Both documents live in an inner block and are closed there, so the
// publish command works only from target.ksa on disk. A script then lists the movie's bitmaps and
// bitmap fills as words, which the test parses and compares.
std::string ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::u16string U16(const fs::path& path) { return CString::FromUtf8(path.string()).Str(); }

CDocumentPage* NewMovieClip(CSketchDoc& doc, const char16_t* name)
{
    auto* symbol = new CDocumentPage(&doc);
    symbol->Create(&doc, true);
    symbol->SetLabel(name);
    symbol->SetSymbolType(CDocumentPage::kMovieClip);
    doc.AddSymbol(symbol, nullptr, true);
    return symbol;
}

// Walks the document's media list along nextMedia and passes over bitmaps lying in the trash
// folder. The cast relies on IsMediaBits having been asked first. Gives null when no bitmap is
// left, which the caller has to check.
CMediaBits* FirstBitmap(CSketchDoc& doc)
{
    for (CMediaElem* item = MediaDocument::GetFirstMedia(&doc); item; item = item->nextMedia)
        if (item->IsMediaBits() && item->GetParentID() != kTrashFolderID)
            return static_cast<CMediaBits*>(item);
    return nullptr;
}

TEST(SymbolUpdatePublish, AnUpdatedSymbolsBitmapFillNamesTheBitmapTheMovieDefines)
{
    // Asked before any folder or document is made, so a skipped run leaves nothing behind.
    if (std::system("/usr/bin/python3 -c 'import yaswfp' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-yaswfp is not installed (scripts/install-deps installs it)";
    const char* root = std::getenv("KESTO_TEST_ROOT");
    // The process ID keeps runs side by side apart, and the folder is emptied first in case an
    // earlier process with the same ID left files in it.
    const fs::path folder =
        fs::path(root ? root : fs::temp_directory_path().string()) / ("symbol-update-publish-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    ObjectStoreClassInit();
    const fs::path sourceFile = folder / "source.ksa";
    const fs::path document = folder / "target.ksa";
    {
        // The source: the Bitmap example with a clip "Picture" whose drawing
        // is a square the example's bitmap fills.
        CSketchDoc source;
        ASSERT_TRUE(source.OnOpenDocument(
            CString::FromUtf8((fs::path(KESTO_EXAMPLES_DIR) / "Bitmap" / "Bitmap.xks").string()).GetString()));
        CMediaBits* bits = FirstBitmap(source);
        ASSERT_TRUE(bits);
        CDocumentPage* picture = NewMovieClip(source, u"Picture");
        // Value-initialised, so the fields not set below are zero. Both media and bits point into
        // the source's own bitmap item, so the fill is usable only while that item lives.
        SHAPE_FILL fill{};
        fill.style = SHAPE_FILL::fillBitmap;
        fill.media = bits;
        fill.bits = &bits->bitmap;
        // 20 << 16 is 20 with 16 fraction bits: one bitmap pixel spans 20 units, and the square's
        // side of 2000 units covers 100 pixels.
        fill.matrix = MATRIX{20 << 16, 0, 0, 20 << 16, 0, 0};
        const SRECT r{0, 2000, 0, 2000};
        PATH path;
        PathInit(&path);
        PathMakeRect(&path, &r);
        kestoexamples::AddPath(picture->GetContent()->GetLayerFromIndex(0)->FindFrame(0), &path, &fill, nullptr);

        // The target: a new document with an empty clip made from Picture,
        // placed on its stage.
        CSketchDoc target(4);
        ASSERT_TRUE(target.OnNewDocument());
        CDocumentPage* linked = NewMovieClip(target, u"Linked");
        CLibraryItemSourceInfo* info = linked->GetLinkageProps()->GetSourceInfo();
        // The file named here does not exist yet; the first pass of the loop below saves it before
        // the update reads it.
        info->SetFilePath(CString::FromUtf8(sourceFile.string()));
        info->SetLibraryPath(CString(u"Picture"));
        info->SetID(picture->GetID());
        auto* instance = new CPicSymbol(false);
        target.GetFirstPage()->GetContent()->GetLayerFromIndex(0)->FindFrame(0)->AddChild(instance, CPicObj::kLast);
        instance->Attach(linked);
        instance->SetBehavior(2);

        // The second pass updates the symbol that the first one made, so an already updated symbol
        // is covered too.
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(run);
            // Moves the bitmap's library date on by a minute in each pass, to 60 and then 120
            // seconds after the start, so each saved source holds a later bitmap than the one
            // before.
            bits->SetModDateForLibrary(CTime(bits->GetModDateForLibrary().GetTime() + 60));
            ASSERT_TRUE(source.OnSaveDocument(U16(sourceFile).c_str()));
            // A separate document reads the file back, so the update draws on what was saved and
            // not on the live source. It is closed before the target is saved, so the target has
            // to manage without it.
            CSketchDoc saved;
            ASSERT_TRUE(saved.OnOpenDocument(U16(sourceFile).c_str()));
            CDocumentPage* made = UpdateSymbolFromDoc(&saved, linked);
            ASSERT_TRUE(made);
            saved.OnCloseDocument(true);
            linked = made;
        }
        target.SetFolderFormat(false);
        ASSERT_TRUE(target.OnSaveDocument(U16(document).c_str()));
        target.OnCloseDocument(true);
        source.OnCloseDocument(true);
    }
    const fs::path movie = folder / "target.swf";
    std::ostringstream err;
    ASSERT_EQ(kestopro::RunPublishCommand({document.string(), movie.string()}, err), 0) << err.str();

    const fs::path read = folder / "fills.txt";
    const std::string command =
        "/usr/bin/python3 '" KESTO_YASWFP_BITMAPFILLS_SCRIPT "' '" + movie.string() + "' > '" + read.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string lines = ReadWhole(read);
    // Defined bitmaps are a set, so the count below is of distinct IDs.
    std::set<int> bitmaps;
    std::vector<int> fills;
    std::istringstream in(lines);
    for (std::string word; in >> word;) {
        int id = 0, shape = 0;
        // "bitmap 3" stores 3, and "fill 2 3" stores bitmap 3 of shape 2. An unknown word or a
        // missing number falls through to the failure.
        if (word == "bitmap" && in >> id)
            bitmaps.insert(id);
        else if (word == "fill" && in >> shape >> id)
            fills.push_back(id);
        else
            ADD_FAILURE() << "unexpected: " << lines;
    }
    // Exactly one: the second update must not leave another copy of the bitmap in the movie.
    EXPECT_EQ(bitmaps.size(), 1u) << lines;
    ASSERT_FALSE(fills.empty()) << "the clip's shape keeps its bitmap fill\n" << lines;
    for (int id : fills)
        EXPECT_TRUE(bitmaps.count(id)) << "fill of bitmap " << id << " that the movie does not define\n" << lines;
    fs::remove_all(folder);
}

}  // namespace
}  // namespace symbolupdatepublish
