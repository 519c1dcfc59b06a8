// The media files of XKS documents: working names, the source copy, saving
// into a document folder (content in "bin", the source copy in LIBRARY),
// reading on demand, re-import of a stored media file, the elements of
// bitmap items and instances, and the PNG stand-in.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Library/LibraryController.h"
#include "Library/LibraryFolder.h"
#include "Library/LibraryDocumentState.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaElemXKS.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/PicVideoStream.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/ClipContext.h"
#include "ObjectStore/MediaDocument.h"
#include "ImportExport/tests/PngFixtures.h"
#include "AppFramework/SketchDoc.h"
#include "ObjectStore/standin/XKSUtilities.h"
#include "Preferences/KSPreferences.h"
#include "XKS/ExplodedXKSContainer.h"
#include "XKS/WadrelClient.h"
#include "XKSRecorder.h"

namespace mediaelemxkstest {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, so a comparison with expected text fails
// without a separate check.
std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Makes the folders above the file as needed and replaces a file already there.
void WriteBytes(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Records the media elements' calls.
class MediaRecorder : public xkstest::XKSRecorder
{
public:
    // Turns the call into one line of text for the tests to compare. A null string shows as "-",
    // which keeps it apart from an empty one. Smoothing and deblocking are written without a
    // space, so "10" means on and off.
    wadr::QELTErrorPtr startDOMBitmapItem(const wadr::CXKSDOMMediaItem& r, bool smoothing, bool deblocking,
                                          int quality, bool useImported, wadr::CXKCompressionType compression,
                                          wadr::CXKCompressionType imported, wadr::CStr libraryHref,
                                          wadr::CStr dataHref, int left, int top, int right, int bottom,
                                          bool jpeg) override
    {
        std::ostringstream s;
        s << "bitmap " << (r.m_path ? r.m_path : "-") << " | " << (r.m_mediaHref ? r.m_mediaHref : "-") << " | "
          << smoothing << deblocking << " " << quality << " " << useImported << " " << int{compression} << " "
          << int{imported} << " | " << (libraryHref ? libraryHref : "-") << " | " << (dataHref ? dataHref : "-")
          << " | " << left << " " << top << " " << right << " " << bottom << " " << jpeg;
        items.push_back(s.str());
        record = r;
        // A null answer means success to the writer; a pointer to an error can end the element.
        return nullptr;
    }
    // The parameters without names are left out of the line, so the tests make no claim about
    // them.
    wadr::QELTErrorPtr startDOMSoundItem(const wadr::CXKSDOMMediaItem& r, wadr::CStr libraryHref,
                                         wadr::CStr dataHref, wadr::CStr, wadr::CXKSoundFormatType format, int count,
                                         int options, int compression, int dataLength, bool imported,
                                         wadr::CXKSoundFormatType cacheFormat, int cacheCount, bool,
                                         wadr::CXKDOMSoundItemCompressionFormat,
                                         wadr::CXKDOMSoundItemOrigCompressionFormat) override
    {
        std::ostringstream s;
        s << "sound " << (r.m_path ? r.m_path : "-") << " | " << (libraryHref ? libraryHref : "-") << " | "
          << (dataHref ? dataHref : "-") << " | " << int{format} << " " << count << " " << options << " "
          << compression << " " << dataLength << " " << imported << " " << int{cacheFormat} << " " << cacheCount;
        items.push_back(s.str());
        return nullptr;
    }
    // The script and device marks stand together as two digits. The two last strings may be empty,
    // which leaves blanks at the end of the line that an expected text must contain.
    wadr::QELTErrorPtr startDOMVideoItem(const wadr::CXKSDOMMediaItem& r, wadr::CStr href, wadr::CStr dataHref,
                                         wadr::CXKDOMVideoItemVideoType type, const wadr::CKSReal& frameRate,
                                         const wadr::CKSReal& audioRate, int bits, const wadr::CKSReal& channels,
                                         int width, int height, const wadr::CKSReal& duration, bool script,
                                         bool device, wadr::CStr devicePath, wadr::CStr last) override
    {
        std::ostringstream s;
        s << "video " << (r.m_path ? r.m_path : "-") << " | " << (href ? href : "-") << " | "
          << (dataHref ? dataHref : "-") << " | " << int{type} << " " << frameRate.m_value << " " << audioRate.m_value
          << " " << bits << " " << channels.m_value << " " << width << " " << height << " " << duration.m_value
          << " " << script << device << " " << (devicePath ? devicePath : "-") << " " << (last ? last : "-");
        items.push_back(s.str());
        return nullptr;
    }
    // The rectangle is recorded as it arrives, in twips, twenty to a pixel.
    wadr::QELTErrorPtr startDOMVideoInstance(wadr::CStr name, const wadr::CXKElementAttrs& a, bool flag, int left,
                                             int top, int right, int bottom) override
    {
        std::ostringstream s;
        s << "video instance " << (name ? name : "-") << " " << xkstest::XKSAttrs(a) << " " << flag << " " << left
          << " " << top << " " << right << " " << bottom;
        items.push_back(s.str());
        return nullptr;
    }
    // Takes just the name and the attributes; calls such as addMatrix are found in the trace of
    // the base recorder.
    wadr::QELTErrorPtr startDOMBitmapInstance(wadr::CStr name, const wadr::CXKElementAttrs& a) override
    {
        items.push_back(std::string("instance ") + (name ? name : "-") + " " + xkstest::XKSAttrs(a));
        return nullptr;
    }
    // One line for each recorded call, in the order of the calls, across all saves of a test.
    std::vector<std::string> items;
    wadr::CXKSDOMMediaItem record;
};

// Each test gets a temporary folder, a document in XKS form and a library with one folder named
// Trees.
class MediaElemXKSTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ObjectStoreClassInit();
        wadr::CWadrel::InitClient();
    }
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process number and the test's name keep runs at the same time out of each other's
        // folder. One left over under the same name is removed first.
        m_dir = fs::temp_directory_path() /
                ("media-xks-" + std::to_string(static_cast<long>(getpid())) + "-" + info->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        CMediaElem::s_clock = [] { return int64_t{1349782443}; };
        CMediaDocumentState* state = GetMediaDocumentState(&doc);
        state->xksDocument = true;
        // The first item of a test becomes number 4, so with the fixed clock its stream is "M 4
        // 1349782443" and its data file has the same name with ".dat".
        state->nextMediaNumber = 4;
        CLibraryDocumentState* library = GetLibraryDocumentState(&doc);
        // The library state keeps plain pointers to the fixture's controller and folder. TearDown
        // drops that state before these members are destroyed.
        library->controller = &controller;
        trees.SetID(TLibraryItemID(7, 7));
        trees.SetDocument(&doc);
        controller.Add(&trees);
        library->folders.push_back(&trees);
    }
    void TearDown() override
    {
        // Deleted before the media and library states are forgotten, so the items still find their
        // document's data as they go.
        for (CMediaElem* item : m_items)
            delete item;
        CMediaElem::s_clock = [] { return static_cast<int64_t>(std::time(nullptr)); };
        ForgetMediaDocument(&doc);
        ForgetLibraryDocument(&doc);
        fs::remove_all(m_dir);
    }
    // A 2 x 2 bitmap item named `label`, in the Trees folder when asked.
    CMediaBits* NewBitmap(const char16_t* label, bool inTrees)
    {
        // The label comes before CreateBits, as the document sorts its media by name. The number
        // is taken there too, so the order of NewBitmap calls decides the stream names.
        auto* item = new CMediaBits;
        item->SetLabel(label);
        item->CreateBits(&doc, nullptr, true);
        item->bitmap.Create(SBitmapCore::format32, 2, 2, nullptr);
        const uint32_t pixels[4] = {0xFF102030, 0x80402010, 0, 0xFFFFFFFF};
        // Copied row by row because a row in memory may be longer than the 8 bytes its two pixels
        // need.
        for (int y = 0; y < 2; ++y)
            std::memcpy(item->bitmap.bits + y * item->bitmap.rowBytes, pixels + y * 2, 8);
        // Two pixels at 20 units each make 40. The values are the two x limits and then the two y
        // limits.
        item->bitmap.frame = SRECT{0, 40, 0, 40};
        if (inTrees)
            item->SetParentIDDirect(trees.GetID());
        controller.Add(item);
        m_items.push_back(item);
        return item;
    }
    // Makes a source file directly in the test folder and returns its path.
    fs::path Source(const char* name, const std::string& bytes = "source bytes")
    {
        WriteBytes(m_dir / name, bytes);
        return m_dir / name;
    }
    // Opens the folder document `name` below the test folder.
    wadr::CXKSFile* OpenFolder(const char* name, wadr::CWadrel_Container_OpenMode mode)
    {
        const std::string path = (m_dir / name).string();
        wadr::CXKSFile* file = nullptr;
        EXPECT_EQ(wadr::CWadrel::OpenXKSCustom(path.c_str(), mode, file, wadr::getExplodedXKSContainerFactory(),
                                               "Doc.xks", nullptr),
                  nullptr);
        return file;
    }
    void Close(wadr::CXKSFile* file) { wadr::CWadrel::CloseXKS(file, nullptr, nullptr, nullptr); }
    // Makes the folder document `name` holding the given assets (LIBRARY
    // paths, or "bin/" and a content file name).
    void MakeFolder(const char* name, std::initializer_list<std::pair<std::string, std::string>> assets)
    {
        wadr::CXKSFile* file = OpenFolder(name, wadr::kContainerNew);
        ASSERT_NE(file, nullptr);
        for (const auto& [path, bytes] : assets) {
            const bool bin = path.rfind("bin/", 0) == 0;
            const std::string inside = bin ? path.substr(4) : path;
            xqelt::IQELTOutputStream* out = nullptr;
            ASSERT_EQ(file->openWriteAsset(inside.c_str(), out, nullptr, true, wadr::kCompressionStored,
                                           bin ? wadr::kRootBin : wadr::kRootLibrary, nullptr, false),
                      nullptr);
            ASSERT_NE(out, nullptr);
            out->writeBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            // The stream belongs to the caller and has to end before the container is closed.
            delete out;
        }
        Close(file);
    }
    // A save of the document's own file into the folder document.
    void Save(const char* name, std::initializer_list<CMediaElem*> items, wadr::CWadrel_Container_OpenMode mode)
    {
        CMediaDocumentState* state = GetMediaDocumentState(&doc);
        state->saving = true;
        state->savingFolderForm = true;
        wadr::CXKSFile* file = OpenFolder(name, mode);
        ASSERT_NE(file, nullptr);
        for (CMediaElem* item : items)
            EXPECT_TRUE(item->WriteXKS(&recorder, file));
        Close(file);
        state->saving = false;
        state->savingFolderForm = false;
    }

    CSketchDoc doc;
    CLibraryController controller;
    CLibraryFolder trees{CString(u"Trees")};
    MediaRecorder recorder;
    std::vector<CMediaElem*> m_items;
    fs::path m_dir;
};

TEST_F(MediaElemXKSTest, WorkingFilesSourceCopyAndLibraryPath)
{
    CMediaBits* tree = NewBitmap(u"tree", true);
    EXPECT_EQ(tree->streamName, CString(u"M 4 1349782443"));
    // The reference is the bare file name. The working file has the same name inside the
    // document's temporary folder.
    std::string href;
    ASSERT_TRUE(tree->GetCachedXksMediaFilenameHref(href));
    EXPECT_EQ(href, "M 4 1349782443.dat");
    const CString temp = MediaDocument::GetXksTempFolder(&doc);
    EXPECT_EQ(tree->GetCachedXksMediaFilename(), temp + u"M 4 1349782443.dat");

    const fs::path source = Source("tree.png", "PNG bytes of a tree");
    tree->SetFullPathName(CString(source.u16string()), false);
    // The copy keeps the source's own file name and lies in a folder named after the stream, so
    // equal file names of two items do not meet.
    EXPECT_EQ(tree->cachedSourceFile, temp + u"M 4 1349782443/tree.png");
    EXPECT_EQ(ReadBytes(tree->cachedSourceFile.ToUtf8()), "PNG bytes of a tree");
    CString path;
    // The path is built from the folder, the label and the extension of the source file: "Trees",
    // "tree" and ".png".
    EXPECT_EQ(tree->GetXksLibraryPath(path), CString(u"Trees/tree.png"));
    // The loaded content went into the working content file.
    EXPECT_TRUE(fs::exists(tree->GetCachedXksMediaFilename().ToUtf8()));

    // Setting the same source again copies nothing again.
    fs::remove(tree->cachedSourceFile.ToUtf8());
    // The copy was deleted just before. That it stays away shows that the second call with an
    // unchanged path did nothing.
    tree->SetFullPathName(CString(source.u16string()), false);
    EXPECT_FALSE(fs::exists(tree->cachedSourceFile.ToUtf8()));

    // The extension follows the source file; a folder or an unreadable
    // path makes no copy.
    CMediaBits* logo = NewBitmap(u"logo.gif", false);
    logo->SetFullPathName(CString(Source("logo.png").u16string()), false);
    // The label's own ".gif" gives way to the extension of the source, so the result is "logo.png"
    // and not "logo.gif.png".
    EXPECT_EQ(logo->GetXksLibraryPath(path), CString(u"logo.png"));
    // A copy's name keeps its " copy": its file stays apart from the
    // original's.
    CMediaBits* copy = NewBitmap(u"logo.png copy", false);
    copy->SetFullPathName(CString(Source("logo.png").u16string()), false);
    // Here ".png copy" is not taken for an extension, so the source's extension is added after the
    // whole label.
    EXPECT_EQ(copy->GetXksLibraryPath(path), CString(u"logo.png copy.png"));
    logo->SetFullPathName(CString(m_dir.u16string()), false);
    // A folder cannot be copied. The earlier copy is given up as well, and with no copy to follow,
    // the library path falls back to the label.
    EXPECT_TRUE(logo->cachedSourceFile.IsEmpty());
    EXPECT_EQ(logo->GetXksLibraryPath(path), CString(u"logo.gif"));

    // A document opened from a version-10 binary document makes no copy.
    GetMediaDocumentState(&doc)->ksaVersionOpened = 10;
    CMediaBits* old = NewBitmap(u"old", false);
    // Answers false and leaves the item without a copy, although the source file exists.
    EXPECT_FALSE(old->CacheSourceFileForXKS(CString(Source("old.png").u16string())));
    EXPECT_TRUE(old->cachedSourceFile.IsEmpty());
}

// A bitmap fill that a paste moves onto its own bitmap item: the pasted
// item keeps a working copy of the source file of the item the fill had.
TEST_F(MediaElemXKSTest, APastedBitmapFillCachesTheSourceOfTheItemItCameFrom)
{
    // Stands in for a running paste: it maps the one copied item to the one pasted item and
    // answers null for anything else.
    struct Paste : CClipContext
    {
        CMediaElem* from = nullptr;
        CMediaElem* to = nullptr;
        CMediaElem* GetItem(CMediaElem* media) override { return media == from ? to : nullptr; }
        CMediaElem* ReadMedia(CMediaElem*) override { return nullptr; }
    };
    // This item has no document. It serves as the holder of the source path that the pasted item
    // is to take over.
    CMediaBits copied;   // the item of the document copied from
    copied.SetFullPathName(CString(Source("wall.png", "wall's source").u16string()), false);
    CMediaBits* pasted = NewBitmap(u"wall", false);
    ASSERT_TRUE(pasted->cachedSourceFile.IsEmpty());

    Paste paste;
    paste.from = &copied;
    paste.to = pasted;
    // The swap finds the paste through this global pointer, so it has to be set before the call.
    theClipContext = &paste;
    SHAPE_FILL fill{};
    fill.style = SHAPE_FILL::fillBitmap;
    fill.media = &copied;
    const bool swapped = CPicShape::SwapMediaInBitmapFill(&fill, &doc, false);
    // Cleared before the first check that can leave the test, because it points to a local object.
    theClipContext = nullptr;

    EXPECT_TRUE(swapped);
    EXPECT_EQ(fill.media, pasted);
    EXPECT_EQ(ReadBytes(pasted->cachedSourceFile.ToUtf8()), "wall's source");
    // Swapping gives the fill a use of the new item. The fill here is a plain structure that never
    // releases it, so the test does so by hand.
    EXPECT_EQ(pasted->useCount, 1);   // the fill's use
    pasted->Release();
}

TEST_F(MediaElemXKSTest, SavingWritesContentAndSourceCopyOnceAndReadingLoadsItBack)
{
    CMediaBits* tree = NewBitmap(u"tree", true);
    tree->SetFullPathName(CString(Source("tree.png", "the tree's source").u16string()), false);
    // Remembered before the save, which empties the field; the check that the file is gone needs
    // the old path.
    const CString working = tree->cachedSourceFile;
    Save("doc", {tree}, wadr::kContainerNew);

    const fs::path bin = m_dir / "doc" / "bin" / "M 4 1349782443.dat";
    const fs::path copy = m_dir / "doc" / "LIBRARY" / "Trees" / "tree.png";
    ASSERT_TRUE(fs::exists(bin));
    EXPECT_EQ(ReadBytes(copy), "the tree's source");
    EXPECT_FALSE(tree->xksContentModified);
    EXPECT_EQ(tree->GetSavedXksLibraryPath(), CString(u"Trees/tree.png"));
    // The size is that of the source copy, the 17 bytes of "the tree's source", and not that of
    // the content file.
    EXPECT_EQ(tree->assetSize, 17u);
    // The working copy is gone; the source now points into the folder.
    EXPECT_TRUE(tree->cachedSourceFile.IsEmpty());
    EXPECT_FALSE(fs::exists(working.ToUtf8()));
    EXPECT_EQ(tree->GetSourcePath(), CString(u"./LIBRARY/Trees/tree.png"));
    // The line reads: smoothing on, deblocking off, quality 50, imported data used, compression 0,
    // imported compression 1, then the library path, the data file, the frame of 40 by 40 and no
    // JPEG mark.
    ASSERT_EQ(recorder.items.size(), 1u);
    EXPECT_EQ(recorder.items[0], "bitmap Trees/tree | ./LIBRARY/Trees/tree.png | 10 50 1 0 1 | Trees/tree.png | "
                                 "M 4 1349782443.dat | 0 0 40 40 0");

    // A second save without changes writes nothing.
    WriteBytes(bin, "kept");
    // Both saved files now hold marker text, so a save that wrote either of them again would show.
    WriteBytes(copy, "kept too");
    Save("doc", {tree}, wadr::kContainerUpdate);
    EXPECT_EQ(ReadBytes(bin), "kept");
    EXPECT_EQ(ReadBytes(copy), "kept too");
    // The marker is no bitmap content. The working file still has the real bytes, and the second
    // document needs them in the folder to load the item.
    WriteBytes(bin, ReadBytes(tree->GetCachedXksMediaFilename().ToUtf8()));

    // Another document reads the item from the folder on demand.
    CSketchDoc other;
    GetMediaDocumentState(&other)->xksDocument = true;
    // The stored data files are found relative to this path, in "bin" beside "Doc.xks".
    GetLibraryDocumentState(&other)->documentPath = CString((m_dir / "doc" / "Doc.xks").u16string());
    other.SetFolderFormat(true);
    auto* read = new CMediaBits;
    // Attached without being created, so no new number is taken; the stream name comes from the
    // data reference in the next call.
    read->SetDocument(&other);
    ASSERT_TRUE(read->SetToDelayLoadFromXKS("M 4 1349782443.dat"));
    EXPECT_EQ(MediaDocument::GetFirstMedia(&other), read);
    // The reference alone reads nothing. The content comes with the first use.
    EXPECT_FALSE(read->Loaded());
    read->AddRef();
    ASSERT_TRUE(read->Loaded());
    EXPECT_TRUE(read->contentStored);
    // Compares the 8 bytes of pixels in each row and leaves out whatever lies between rows.
    for (int y = 0; y < 2; ++y)
        EXPECT_EQ(std::memcmp(read->bitmap.bits + y * read->bitmap.rowBytes,
                              tree->bitmap.bits + y * tree->bitmap.rowBytes, 8),
                  0);
    read->Release();
    // The item goes before its document's state is forgotten, and it is not in the fixture's list.
    delete read;
    ForgetMediaDocument(&other);
    ForgetLibraryDocument(&other);
}

// An MP3 sound item keeps only the low four bits of its format in the
// element; its binary file of data + copy + 1 bytes gives the MP3 bits back.
TEST_F(MediaElemXKSTest, AnMP3SoundItemComesBackFromItsBinaryFile)
{
    auto* item = new CMediaSound;
    item->SetLabel(u"drums");
    // The low four bits give 15, which is all the element can carry. The upper part, 0x20, has to
    // come back from the binary file.
    item->sound.format = 0x2F;
    item->sound.nSamples = 1152;
    item->sound.dataLen = 10;
    item->cacheSound.format = 0x01;
    // The 144 samples take two bytes each, which gives the 288 bytes filled below.
    item->cacheSound.nSamples = 144;
    item->exportCompression = 16;
    // The element keeps the low four bits here as well, so 0x13 is written as 3.
    item->exportOptions = 0x13;
    item->useImportedMP3Quality = true;
    item->CreateSound(&doc, nullptr);
    // The format, sample counts and data length must be set by now, since they decide how much
    // room is made.
    ASSERT_TRUE(item->AllocateBuffer());
    // Takes back the use that came with the buffer. Lowering the count by hand, unlike Release,
    // cannot free the samples about to be filled in.
    --item->useCount;
    std::memcpy(item->sound.Data(), "mp3 frames", 10);
    std::memset(item->cacheSound.Data(), 0x80, 288);
    controller.Add(item);
    m_items.push_back(item);
    Save("doc", {item}, wadr::kContainerNew);

    const std::string stream = "M 4 1349782443";
    // 10 bytes of MP3 data, 288 bytes of the uncompressed copy and one more byte make 299.
    ASSERT_EQ(fs::file_size(m_dir / "doc" / "bin" / (stream + ".dat")), 10u + 288u + 1u);
    ASSERT_EQ(recorder.items.size(), 1u);
    // In order: format 15, 1152 samples, options 3, compression 16, 10 bytes of data, imported
    // quality on, then format 1 and 144 samples of the copy.
    EXPECT_EQ(recorder.items[0], "sound drums | drums | " + stream + ".dat | 15 1152 3 16 10 1 1 144");

    CSketchDoc other;
    GetMediaDocumentState(&other)->xksDocument = true;
    GetLibraryDocumentState(&other)->documentPath = CString((m_dir / "doc" / "Doc.xks").u16string());
    other.SetFolderFormat(true);
    auto* read = new CMediaSound;
    read->SetDocument(&other);
    wadr::CXKSDOMMediaItem record;
    // The element's values come first, because loading the binary file needs the lengths and
    // sample counts given here to divide it up.
    ASSERT_TRUE(read->ReadXKS(record, "", (stream + ".dat").c_str(), "", wadr::CXKSoundFormatType(15), 1152, 3, 16,
                              10, true, wadr::CXKSoundFormatType(1), 144, false, false));
    ASSERT_TRUE(read->SetToDelayLoadFromXKS((stream + ".dat").c_str()));
    read->AddRef();
    ASSERT_TRUE(read->Loaded());
    // The element gave 15, and the load has added the upper bits again.
    EXPECT_EQ(read->sound.format, 0x2F);
    EXPECT_EQ(std::memcmp(read->sound.Data(), "mp3 frames", 10), 0);
    ASSERT_TRUE(read->cacheSound.samples);
    // Byte 287 is the last of the copy, so the whole copy was read and not just its start.
    EXPECT_EQ(read->cacheSound.Data()[287], 0x80);
    read->Release();
    delete read;
    ForgetMediaDocument(&other);
    ForgetLibraryDocument(&other);
}

// An embedded video item writes its element and its content file; another
// document loads the frames from that file. Its instance writes the item's
// path, its name and its frame rectangle.
TEST_F(MediaElemXKSTest, AVideoItemComesBackFromItsContentFile)
{
    auto* item = new CMediaVideoStream(CMediaVideoStream::kOtherCodec);
    item->SetLabel(u"clip");
    item->frameRate = 24;
    item->width = 64;
    item->height = 48;
    ASSERT_TRUE(item->Attach(CMediaVideoStream::kVideoList, "frame", 5, 1, CMediaVideoStream::kKeyFrame));
    item->CreateVideoStream(&doc);
    // Marks the content as not yet saved, so that the save writes the data file.
    item->xksContentModified = true;
    controller.Add(item);
    m_items.push_back(item);
    Save("doc", {item}, wadr::kContainerNew);
    const std::string stream = "M 4 1349782443";
    // The expected line reads: type 9, 24 frames a second, no audio, 64 by 48, duration 0 and both
    // marks off. The device path and the last string are empty, hence the two blanks at its end.
    ASSERT_EQ(recorder.items.size(), 1u);
    // The data file, and an FLV copy of the frames in the library folder.
    EXPECT_EQ(recorder.items[0], "video clip | clip.flv | " + stream + ".dat | 9 24 0 0 0 64 48 0 00  ");
    ASSERT_TRUE(fs::exists(m_dir / "doc" / "bin" / (stream + ".dat")));
    EXPECT_TRUE(fs::exists(m_dir / "doc" / "LIBRARY" / "clip.flv"));

    CPicVideoStream instance;
    instance.SetVideoStream(item);
    instance.SetInstanceName(u"movie");
    instance.WriteXKS(&recorder, nullptr, 0);
    ASSERT_EQ(recorder.items.size(), 2u);
    // The frame of 64 by 48 pixels becomes 1280 by 960 at 20 units to the pixel.
    EXPECT_EQ(recorder.items[1], "video instance clip {name=\"movie\" ----} 1 0 0 1280 960");

    CSketchDoc other;
    GetMediaDocumentState(&other)->xksDocument = true;
    GetLibraryDocumentState(&other)->documentPath = CString((m_dir / "doc" / "Doc.xks").u16string());
    other.SetFolderFormat(true);
    auto* read = new CMediaVideoStream;
    read->SetDocument(&other);
    wadr::CXKSDOMMediaItem record;
    // The element passes zeros for type, rate and size, so the values checked after the load must
    // come from the content file.
    ASSERT_TRUE(read->ReadXKS(record, "", (stream + ".dat").c_str(), 0, 0, 0, 0, 0, 0, 0, 0, false, false, "", ""));
    ASSERT_TRUE(read->SetToDelayLoadFromXKS((stream + ".dat").c_str()));
    read->AddRef();
    ASSERT_TRUE(read->Loaded());
    EXPECT_EQ(read->mediaType, uint32_t{CMediaVideoStream::kOtherCodec});
    EXPECT_EQ(read->width, 64);
    const uint8_t* data = nullptr;
    uint32_t flags = 0;
    // Frame 0 is the one attached before the save. It is compared while the use is still held.
    ASSERT_TRUE(read->LinkTo(CMediaVideoStream::kVideoList, &data, nullptr, 0, &flags));
    EXPECT_EQ(std::memcmp(data, "frame", 5), 0);
    EXPECT_EQ(flags, 1u);
    read->Release();
    delete read;
    ForgetMediaDocument(&other);
    ForgetLibraryDocument(&other);
}

TEST_F(MediaElemXKSTest, NoSourceCopyWhenThePreferenceSaysSo)
{
    // The setting is global to the process. It is put back to 0 further down, where the second
    // check needs the other value.
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"DontCopySourceMediaFileIntoXks", 1);
    CMediaBits* tree = NewBitmap(u"tree", true);
    tree->SetFullPathName(CString(Source("tree.png").u16string()), false);
    Save("doc", {tree}, wadr::kContainerNew);
    EXPECT_TRUE(fs::exists(m_dir / "doc" / "bin" / "M 4 1349782443.dat"));
    // The content file is still written; the preference holds back just the copy in the library
    // folder.
    EXPECT_FALSE(fs::exists(m_dir / "doc" / "LIBRARY" / "Trees" / "tree.png"));

    // Read-only checks look at "bin" only.
    fs::create_directories(m_dir / "folder" / "bin");
    fs::create_directories(m_dir / "folder" / "LIBRARY" / "Trees");
    WriteBytes(m_dir / "folder" / "bin" / "M 4 1349782443.dat", "x");
    WriteBytes(m_dir / "folder" / "LIBRARY" / "Trees" / "tree.png", "x");
    for (const char* f : {"bin/M 4 1349782443.dat", "LIBRARY/Trees/tree.png"})
        fs::permissions(m_dir / "folder" / f, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // The save above cleared this mark, and the check looks at modified items.
    tree->xksContentModified = true;
    const std::u16string folder = (m_dir / "folder").u16string();
    std::vector<CString> readOnly;
    tree->CanWriteModifiedItemToXKS(reinterpret_cast<const unsigned short*>(folder.c_str()), &readOnly);
    // Both files are read-only, but with source copies switched off the save would touch just the
    // one in "bin".
    EXPECT_EQ(readOnly.size(), 1u);
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"DontCopySourceMediaFileIntoXks", 0);
    // The check adds to the list, so the entry of the first call has to go before the second
    // count.
    readOnly.clear();
    tree->CanWriteModifiedItemToXKS(reinterpret_cast<const unsigned short*>(folder.c_str()), &readOnly);
    // With source copies on again, the file in the library folder is checked as well, which makes
    // two.
    EXPECT_EQ(readOnly.size(), 2u);
}

TEST_F(MediaElemXKSTest, DataReferencesNameTheStreamAndAWorkingFileInsideTheTemporaryFolder)
{
    struct Case
    {
        const char* href;
        const char16_t* stream;
        const char16_t* working;  // below the temporary folder
    };
    // The stream name is the last part without its extension, cut to 31 characters. In the working
    // name each slash and each dot but the last becomes "0": "../../etc/passwd.dat" turns into six
    // zeros, "etc", "0" and "passwd.dat", a single file name that cannot leave the temporary
    // folder.
    const Case cases[] = {
        {"bin/M 4 1.dat", u"M 4 1", u"bin0M 4 1.dat"},
        {"M 1234567890 1234567890 123456789012.dat", u"M 1234567890 1234567890 1234567",
         u"M 1234567890 1234567890 123456789012.dat"},
        {"../../etc/passwd.dat", u"passwd", u"000000etc0passwd.dat"},
        {"x.d/../../at", u"at", u"x0d00000.0at"},
    };
    const CString temp = MediaDocument::GetXksTempFolder(&doc);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.href);
        auto* item = new CMediaBits;
        // Listed at once, so the item is deleted even if a check below ends the test early.
        m_items.push_back(item);
        item->SetDocument(&doc);
        ASSERT_TRUE(item->SetToDelayLoadFromXKS(c.href));
        EXPECT_EQ(item->streamName, CString(c.stream));
        EXPECT_LE(item->streamName.GetLength(), 31);
        EXPECT_EQ(item->GetCachedXksMediaFilename(), temp + c.working);
        // Taking up a reference is no change: a save must not treat an item as modified when its
        // content has not even been read.
        EXPECT_FALSE(item->contentModified);
        EXPECT_FALSE(item->xksContentModified);
    }
    auto* none = new CMediaBits;
    m_items.push_back(none);
    EXPECT_FALSE(none->SetToDelayLoadFromXKS(""));
    // A working file that is not a ".dat" file is never read.
    WriteBytes(m_items[3]->GetCachedXksMediaFilename().ToUtf8(), "anything");
    // Entry 3 is the last row of the table, whose working file "x0d00000.0at" ends in ".0at". The
    // file exists, but its extension keeps it from being read.
    m_items[3]->AddRef();
    EXPECT_FALSE(m_items[3]->Loaded());
}

TEST_F(MediaElemXKSTest, ARenameMovesTheSourceCopyUnlessAnotherItemTookTheName)
{
    for (bool taken : {false, true}) {
        SCOPED_TRACE(taken);
        const std::string folder = taken ? "taken" : "free";
        // Items of the first round stay alive in the second, so the second one has another number.
        // The data file's name is therefore taken from the item further down and not written out.
        CMediaBits* item = NewBitmap(u"a.png", false);
        item->SetSavedXksLibraryPath(u"a.png");
        // With both marks cleared, the save has no content to write and the rename is all that is
        // left to do.
        item->contentModified = false;
        item->xksContentModified = false;
        MakeFolder(folder.c_str(), {{"a.png", "a's source"}, {"bin/" + item->streamName.ToUtf8() + ".dat", "c"}});
        // The new label has no extension; the saved path still supplies ".png", so the target is
        // "b.png".
        item->SetLabel(u"b");
        if (taken)
            NewBitmap(u"a.png", false);
        Save(folder.c_str(), {item}, wadr::kContainerUpdate);
        // When a second item now bears the name "a.png", the file at that path counts as its own
        // and must not be moved away. Otherwise the file moves and keeps its bytes.
        EXPECT_EQ(fs::exists(m_dir / folder / "LIBRARY" / "a.png"), taken);
        EXPECT_EQ(fs::exists(m_dir / folder / "LIBRARY" / "b.png"), !taken);
        if (!taken) {
            EXPECT_EQ(ReadBytes(m_dir / folder / "LIBRARY" / "b.png"), "a's source");
        }
        // The item's saved path follows the new name in both rounds, whether or not a file was
        // moved.
        EXPECT_EQ(item->GetSavedXksLibraryPath(), CString(u"b.png"));
    }
}

TEST_F(MediaElemXKSTest, AProgramMadeBitmapExportsItsPixelsAsTheSourceCopy)
{
    CMediaBits* made = NewBitmap(u"made", false);
    // The item has no source file. This mark makes the save write its pixels as one, in the place
    // and format the saved path gives, and the save then clears it.
    made->exportSourceOnSave = true;
    made->SetSavedXksLibraryPath(u"made.png");
    Save("doc", {made}, wadr::kContainerNew);
    EXPECT_FALSE(made->exportSourceOnSave);
    const fs::path png = m_dir / "doc" / "LIBRARY" / "made.png";
    ASSERT_TRUE(fs::exists(png));
    SBitmap read;
    // With no bytes given, the helper reads the file named by the last argument.
    ASSERT_TRUE(pngfixture::Decode({}, read, CString(png.u16string())));
    EXPECT_EQ(read.width, 2);
    // Pixels are asked for by x and then y: the first and last entries of the source array, and
    // below them the third, which lies at x 0 in row 1.
    EXPECT_EQ(read.GetRGBPixel(0, 0), 0xFF102030u);
    EXPECT_EQ(read.GetRGBPixel(1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(read.GetRGBPixel(0, 1), 0u);

    // A compiled clip's path exports nothing: without a file it fails.
    wadr::CXKSFile* file = OpenFolder("doc", wadr::kContainerUpdate);
    // The message about the missing file goes to standard output and is caught there, so it can be
    // checked.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(made->SerializeBinaryAssetToXKS(file, u"clip.swc"));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("file verification on media file failed"),
              std::string::npos);
    // Paths that would leave LIBRARY are refused.
    EXPECT_FALSE(made->SerializeBinaryAssetToXKS(file, u"../out.png"));
    Close(file);
    // Seen from the library folder, "../out.png" would be this file beside it.
    EXPECT_FALSE(fs::exists(m_dir / "doc" / "out.png"));
}

TEST_F(MediaElemXKSTest, AStoredMediaFileIsImportedAgainAsANewItem)
{
    SBitmap pixels;
    pixels.Create(SBitmapCore::format32, 3, 1, nullptr);
    // Colours are multiplied by alpha: opaque red, red at half strength with alpha 0x80, and a
    // fully transparent pixel.
    const uint32_t row[3] = {0xFFFF0000, 0x80800000, 0};
    std::memcpy(pixels.bits, row, sizeof row);
    const fs::path png = m_dir / "red.png";
    {
        const std::vector<uint8_t> bytes = pngfixture::Encode(pixels);
        ASSERT_FALSE(bytes.empty());
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete when it is read for the asset below.
        std::ofstream(png, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    MakeFolder("doc", {{"Photos/red.png", ReadBytes(png)}});

    // The reader that loads the item is asked to name it after its element.
    struct Namer : XKSUtilities::MediaItemNamer
    {
        // Notes each request instead of renaming the item, so the test can see which item was
        // passed on and under what name.
        std::vector<std::pair<CMediaElem*, std::string>> asked;
        void SetMediaItemName(CMediaElem* item, const char* itemName) override { asked.emplace_back(item, itemName); }
    } namer;
    wadr::CXKSFile* file = OpenFolder("doc", wadr::kContainerUpdate);
    // The source is given with a backslash and still finds "Photos/red.png". The last argument
    // names the data file, from which the new item's stream name is taken.
    CMediaElem* item = XKSUtilities::LoadMediaFileFromXKS(&namer, file, &doc, "Photos/red", "Photos\\red.png",
                                                          "M 9 77.dat");
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(namer.asked.size(), 1u);
    EXPECT_EQ(namer.asked[0].first, item);
    EXPECT_EQ(namer.asked[0].second, "Photos/red");
    m_items.push_back(item);
    EXPECT_EQ(item->streamName, CString(u"M 9 77"));
    ASSERT_TRUE(item->IsMediaBits());
    auto* bits = static_cast<CMediaBits*>(item);
    EXPECT_EQ(bits->bitmap.GetRGBPixel(0, 0), 0xFFFF0000u);
    // PNG stores colours not multiplied by alpha, so red 0x80 at alpha 0x80 goes into the file as
    // 0xFF and has to be multiplied again on import.
    EXPECT_EQ(bits->bitmap.GetRGBPixel(1, 0), 0x80800000u);
    EXPECT_TRUE(bits->bitmap.transparent);
    // Three pixels at 20 units each give 60.
    EXPECT_EQ(bits->bitmap.frame.xmax, 60);
    EXPECT_EQ(XKSUtilities::GetItemByName(&doc, item->GetLabel()), item);
    // The import must leave no preset behind, or the next item created would take this stream
    // name.
    EXPECT_TRUE(CMediaElem::s_presetStreamName.IsEmpty());

    // Sources outside LIBRARY, without an extension or not a PNG file.
    for (const char* href : {"../doc/LIBRARY/Photos/red.png", "Photos/red", "/etc/passwd.png"})
        EXPECT_EQ(XKSUtilities::LoadMediaFileFromXKS(&namer, file, &doc, "x", href, "M 1 1.dat"), nullptr) << href;
    EXPECT_EQ(namer.asked.size(), 1u);  // nothing imported, nothing named
    Close(file);
}

TEST_F(MediaElemXKSTest, TheMediaRecordCarriesSourceTimePathBaseAndStamp)
{
    CMediaBits* tree = NewBitmap(u"tree", true);
    tree->SetFullPathName(u"C:\\art\\tree.png", false);
    tree->openedPathBase = 1;
    tree->assetModStamp = 0x5A215C00;
    // One more than 32 bits can hold, plus 2: the record's field keeps the low 32 bits, which is
    // the 2 expected below.
    tree->assetSize = 0x100000002ull;
    CXKSMediaRecord record;
    tree->SetLinkageForXKSMediaItem(record);
    EXPECT_STREQ(record.record.m_mediaHref, "C:\\art\\tree.png");
    EXPECT_EQ(record.record.m_mediaValue2, 0);
    EXPECT_EQ(record.record.m_mediaValue3, 0x5A215C00);
    EXPECT_EQ(record.record.m_mediaValue4, 2);
    EXPECT_TRUE(record.record.m_flag4);
    ASSERT_NE(record.record.m_text1, nullptr);

    CMediaBits read;
    wadr::CXKSDOMMediaItem in = record.record;
    // In memory this is "a", two backslashes, "b", two slashes and "c.png". Reading turns
    // backslashes into slashes and makes one of each doubled separator.
    in.m_mediaHref = "a\\\\b//c.png";
    read.GetLinkageForXKSMediaItem(in);
    EXPECT_EQ(read.GetSourcePath(), CString(u"a/b/c.png"));
    EXPECT_EQ(read.openedPathBase, 1);
    EXPECT_EQ(read.GetID(), tree->GetID());
    // An unexpected value must not reach the item: the path base is still 1 after reading 7.
    in.m_mediaValue2 = 7;
    read.GetLinkageForXKSMediaItem(in);
    EXPECT_EQ(read.openedPathBase, 1);
}

TEST_F(MediaElemXKSTest, BitmapElementsReadAndWriteTheirSettings)
{
    struct Case
    {
        int compressionType;
        bool useImported;
        int kind;
    };
    // With imported data in use, the kind follows the compression type, 1 or 0. Without it, type 0
    // becomes kind 2.
    for (const Case& c : {Case{1, true, 1}, Case{0, true, 0}, Case{0, false, 2}}) {
        CMediaBits item;
        wadr::CXKSDOMMediaItem record;
        ASSERT_TRUE(item.ReadXKS(record, "Photos/sky.jpg", false, true, 80, c.useImported, c.compressionType, 0,
                                 0x80000000, 0, 0, 0, true));
        EXPECT_EQ(item.compressionKind, c.kind);
        EXPECT_EQ(item.GetSavedXksLibraryPath(), CString(u"Photos/sky.jpg"));
    }

    // Read and written back without loading: no bounds become zeros, the
    // JPEG mark is the element's.
    auto* item = new CMediaBits;
    m_items.push_back(item);
    item->SetDocument(&doc);
    item->SetLabel(u"sky");
    controller.Add(item);
    wadr::CXKSDOMMediaItem record;
    // The lowest integer as the left edge says that the element had no bounds. It must not be
    // written back as a number, so the line expected below has four zeros.
    item->ReadXKS(record, "sky.jpg", true, false, 50, true, 0, 0, static_cast<int>(0x80000000), 0, 0, 0, true);
    MakeFolder("doc", {{"bin/M 1 1.dat", "stored"}});
    ASSERT_TRUE(item->SetToDelayLoadFromXKS("M 1 1.dat"));
    item->contentStored = false;
    wadr::CXKSFile* file = OpenFolder("doc", wadr::kContainerUpdate);
    EXPECT_TRUE(item->WriteXKS(&recorder, file));
    Close(file);
    // The empty second field means that an empty source path was passed and not a null one, which
    // would show as "-". The JPEG mark at the end comes from the element, as no content was
    // loaded.
    ASSERT_EQ(recorder.items.size(), 1u);
    EXPECT_EQ(recorder.items[0], "bitmap sky |  | 10 50 1 0 0 | sky.jpg | M 1 1.dat | 0 0 0 0 1");

    // A fatal answer of the writer ends the element with false.
    struct Failing : MediaRecorder
    {
        // The error is a member and outlives the call that returns its address.
        xqelt::QELTError error{xqelt::kQELTErrorWriter, 7, xqelt::kQELTSeverityError, "no"};
        // The start of the item still succeeds through the base recorder, so this covers a failure
        // that comes when the element is closed.
        wadr::QELTErrorPtr endDOMBitmapItem() override { return &error; }
    } failing;
    file = OpenFolder("doc", wadr::kContainerUpdate);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(item->WriteXKS(&failing, file));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("XKS Writer - Error - no"), std::string::npos);
    Close(file);
}

TEST_F(MediaElemXKSTest, BitmapInstanceElements)
{
    CMediaBits* tree = NewBitmap(u"tree", true);
    CPicBitmap instance;
    instance.SetBits(tree);
    MATRIX m;
    MatrixIdentity(&m);
    // 200 units are 10 pixels, the value that the matrix element shows.
    m.tx = 200;
    instance.SetMatrix(&m);
    // The identifier has 36 characters; the reader further down drops a shorter one.
    instance.SetUID("0123456789abcdef0123456789abcdef0123");
    instance.WriteXKS(&recorder, nullptr, 0);
    ASSERT_EQ(recorder.items.size(), 1u);
    EXPECT_EQ(recorder.items[0], "instance Trees/tree {name=\"\" ---- id=0123456789abcdef0123456789abcdef0123}");
    const xkstest::Trace elements = recorder.Elements();
    EXPECT_NE(std::find(elements.begin(), elements.end(), "addMatrix 1 0 0 1 10 0"), elements.end());
    // Writing an instance also records its item as used, which is how the document learns what the
    // page depends on.
    EXPECT_EQ(doc.GetSymDependCache(), std::vector<CLibraryItem*>{tree});

    // Nothing without an item; the reader's flags and identifier.
    CPicBitmap empty;
    // The number of recorded lines must not grow, since an instance without an item has nothing to
    // refer to.
    empty.WriteXKS(&recorder, nullptr, 0);
    EXPECT_EQ(recorder.items.size(), 1u);
    CPicBitmap read;
    read.SetBits(tree);
    // An identifier of the wrong length does not fail the element: the call succeeds and the
    // identifier stays empty.
    EXPECT_TRUE(read.ReadXKS(true, true, false, false, "short"));
    EXPECT_EQ(std::string(read.GetUID()), "");
    EXPECT_TRUE(read.ReadXKS(true, false, true, false, "0123456789abcdef0123456789abcdef0123"));
    EXPECT_EQ(std::string(read.GetUID()), "0123456789abcdef0123456789abcdef0123");
    // Both instances let go of the bitmap here, while it still exists; the fixture deletes it
    // after the test.
    instance.SetBits(nullptr);
    read.SetBits(nullptr);
}

}  // namespace mediaelemxkstest
