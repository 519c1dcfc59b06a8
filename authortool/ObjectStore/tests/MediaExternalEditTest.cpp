// Preparing a media item's file for an external editor: the source copy of
// a folder document, or a PNG file made for a bitmap without a source.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "Library/LibraryDocumentState.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/MediaDocument.h"
#include "ImportExport/tests/PngFixtures.h"
#include "AppFramework/SketchDoc.h"
#include "TestDocument.h"

namespace mediaexternaledittest {

namespace fs = std::filesystem;

// Gives a test its own directory, named from the process ID and the test name so that runs side by
// side do not share files. The home root points inside that directory, and the media items live
// until TearDown.
class MediaExternalEditTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ObjectStoreClassInit(); }
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("media-edit-" + std::to_string(static_cast<long>(getpid())) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an aborted run with the same process ID and test name may have left, since
        // an old sky.png would change the file names the tests expect.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "home");
        const char* previous = std::getenv("KESTO_HOME_ROOT");
        // The value is copied because setenv may invalidate the pointer from getenv. The flag
        // tells an unset variable from an empty one, so TearDown can restore either state.
        m_previousHome = previous ? previous : "";
        m_hadHome = previous != nullptr;
        setenv("KESTO_HOME_ROOT", (m_dir / "home").c_str(), 1);
        t.doc.SetFirstPage(&t.docPage);
    }
    void TearDown() override
    {
        // The history goes first, while the items still exist, and the items are deleted before
        // the document's media and library state is forgotten.
        t.DropHistory();
        t.doc.SetFirstPage(nullptr);
        for (CMediaBits* item : m_items)
            delete item;
        ForgetMediaDocument(&t.doc);
        ForgetLibraryDocument(&t.doc);
        if (m_hadHome)
            setenv("KESTO_HOME_ROOT", m_previousHome.c_str(), 1);
        else
            unsetenv("KESTO_HOME_ROOT");
        fs::remove_all(m_dir);
    }
    CMediaBits* NewItem(const char16_t* label)
    {
        SBitmap pixels;
        pixels.Create(SBitmapCore::format32, 2, 1, nullptr);
        // The first pixel is opaque, so its value survives the PNG round trip whether or not the
        // alpha is premultiplied. The tests compare that pixel.
        const uint32_t row[2] = {0xFF00FF00, 0x40000040};
        std::memcpy(pixels.bits, row, sizeof row);
        auto* item = new CMediaBits;
        item->SetLabel(label);
        item->CreateBits(&t.doc, &pixels, true);
        // The fixture owns the item from here, so a test must not delete it.
        m_items.push_back(item);
        return item;
    }

    TestDocument t;
    std::vector<CMediaBits*> m_items;
    fs::path m_dir;
    std::string m_previousHome;
    bool m_hadHome = false;
};

TEST_F(MediaExternalEditTest, ABitmapWithoutASourceGetsAPngFileOfItsPixels)
{
    CMediaBits* first = NewItem(u"sky.jpg");
    ASSERT_TRUE(first->ExtractFileForExternalEditing());
    const CString made = first->GetSourcePath();
    // The eight characters include the slash, so the whole file name is compared: the .jpg ending
    // has been replaced, not extended to sky.jpg.png.
    EXPECT_TRUE(made.Right(8) == CString(u"/sky.png")) << made.ToUtf8();
    EXPECT_TRUE(first->tempImageLink);
    EXPECT_EQ(first->GetLabel(), CString(u"sky.png"));
    SBitmap read;
    ASSERT_TRUE(pngfixture::Decode({}, read, made));
    EXPECT_EQ(read.GetRGBPixel(0, 0), 0xFF00FF00u);

    // A second bitmap of the same name does not overwrite the file.
    CMediaBits* second = NewItem(u"sky");
    // The label "sky" has no extension but leads to the same sky.png as "sky.jpg" did, hence the
    // -1.
    ASSERT_TRUE(second->ExtractFileForExternalEditing());
    EXPECT_TRUE(second->GetSourcePath().Right(10) == CString(u"/sky-1.png")) << second->GetSourcePath().ToUtf8();
    EXPECT_TRUE(fs::exists(made.ToUtf8()));

    // With an existing source nothing is made.
    EXPECT_FALSE(CreateImageLinkForLaunchAndEdit(second));
}

TEST_F(MediaExternalEditTest, AFolderDocumentHandsOutItsSourceCopy)
{
    CMediaDocumentState* state = GetMediaDocumentState(&t.doc);
    // The document is marked as a folder document before the item gets its path, because the next
    // steps expect SetFullPathName to make a working copy.
    state->xksDocument = true;
    t.doc.SetFolderFormat(true);
    CMediaBits* item = NewItem(u"leaf");
    std::ofstream(m_dir / "leaf.png") << "leaf";
    item->SetFullPathName(CString((m_dir / "leaf.png").u16string()), false);
    const CString copy = item->cachedSourceFile;
    ASSERT_FALSE(copy.IsEmpty());
    EXPECT_TRUE(item->ExtractFileForExternalEditing());
    // The source path now names the working copy, not the leaf.png given above, so an editor
    // leaves the user's original alone.
    EXPECT_EQ(item->GetSourcePath(), copy);

    // Without a working copy: the copy inside the document's LIBRARY.
    item->DeleteCachedXksSourceFileForXKS();
    // The LIBRARY folder is looked up beside the document file: doc/Doc.xks with the saved path
    // leaf.png gives doc/LIBRARY/leaf.png.
    GetLibraryDocumentState(&t.doc)->documentPath = CString((m_dir / "doc" / "Doc.xks").u16string());
    item->SetSavedXksLibraryPath(u"leaf.png");
    std::error_code error;
    fs::create_directories(m_dir / "doc" / "LIBRARY", error);
    std::ofstream(m_dir / "doc" / "LIBRARY" / "leaf.png") << "leaf";
    EXPECT_TRUE(item->ExtractFileForExternalEditing());
    EXPECT_EQ(item->GetSourcePath(), CString((m_dir / "doc" / "LIBRARY" / "leaf.png").u16string()));
}

}  // namespace mediaexternaledittest
