// The recovery copy written by a copy of the process (StartAutoRecoverCopy)
// beside the one the program writes itself (DoAutoRecover): the same copy
// for random documents in each form; the program's media working files and
// the lock on its file as they were; nothing left of a copy stopped at any
// moment.
#include "AppFramework/SketchDoc.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "AppFramework/bench/BenchDocument.h"
#include "AppFramework/tests/SavedSnapshots.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaDocument.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "Utility/DetachedWork.h"
#include "Utility/MasterHandlers.h"
#include "XmlCodeView/UCFPackagingUtils.h"

namespace {

namespace fs = std::filesystem;
using savedsnapshots::ExpectSameFiles;
using savedsnapshots::ExpectSamePackage;
using savedsnapshots::PackageSnapshot;
using savedsnapshots::Snapshot;
using utility::DetachedWork;

fs::path RecoveryScratch(const std::string& name)
{
    const char* root = std::getenv("KESTO_TEST_ROOT");
    const fs::path folder = fs::path(root ? root : fs::temp_directory_path().string()) / "recovery-copy" / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

CString RecoveryPath(const fs::path& path)
{
    return CString::FromUtf8(path.string());
}

// A bitmap of 8 by 8 pixels of the seed's colours, placed in a new layer.
CMediaBits* AddRecoveryBitmap(CSketchDoc& doc, uint32_t seed)
{
    SBitmap pixels;
    pixels.Create(SBitmapCore::format32, 8, 8, nullptr);
    for (int i = 0; i < 64; ++i)
        reinterpret_cast<uint32_t*>(pixels.bits)[i] = 0xFF000000u | (seed * 2654435761u + i * 40503u);
    auto* item = new CMediaBits;
    item->CreateBits(&doc, &pixels, true);
    item->compressionKind = CMediaBits::kLossless;
    auto* layer = new CPicLayer;
    doc.GetFirstPage()->GetContent()->AddChild(layer, CPicObj::kLast);
    layer->Create()->AddChild(item->MakePicObj(), CPicObj::kLast);
    return item;
}

// A document of the seed: drawn shapes in layers, movie clips, maybe a bitmap.
std::unique_ptr<CSketchDoc> RandomRecoveryDocument(uint32_t seed)
{
    std::mt19937 random(seed);
    auto doc = std::make_unique<CSketchDoc>(0);
    EXPECT_TRUE(doc->OnNewDocument());
    if (doc->GetTotalProfiles() == 0)
        doc->AddProfile(u"Default");
    benchdoc::AddDrawnShapes(*doc, 1 + static_cast<int>(random() % 400), 1 + static_cast<int>(random() % 30));
    CDocumentPage* last = nullptr;
    for (int s = static_cast<int>(random() % 4); s > 0; --s) {
        auto* page = new CDocumentPage(doc.get());
        page->Create(doc.get(), true);
        page->SetSymbolType(CDocumentPage::kMovieClip);
        benchdoc::FillLayer(page->GetContent(), 1 + static_cast<int>(random() % 4), random() % 2);
        doc->AddSymbol(page, last, false);
        last = page;
    }
    if (random() % 2)
        AddRecoveryBitmap(*doc, seed);
    doc->FreeTransactions(0);
    return doc;
}

// What the copy at `path` holds: a package's entries without their dates,
// or a folder's files.
std::vector<std::pair<std::string, std::string>> HeldByCopy(const fs::path& path)
{
    if (path.extension() != ".xks")
        return PackageSnapshot(path, false);
    std::vector<std::pair<std::string, std::string>> files;
    for (auto& [name, bytes] : Snapshot(path.parent_path()))
        files.emplace_back(name, bytes);
    return files;
}

// The copy the copy of the process writes, waited for; its own working
// files are gone with it.
bool WriteDetachedCopy(CSketchDoc& doc, const fs::path& path)
{
    std::unique_ptr<DetachedWork> copy = doc.StartAutoRecoverCopy(RecoveryPath(path).GetString());
    if (!copy)
        return false;
    const bool written = copy->Wait(std::chrono::minutes(2)) == DetachedWork::State::kSucceeded;
    EXPECT_FALSE(fs::exists(MediaDocument::WorkingFolderOfCopy(copy->Process())));
    return written;
}

class RecoveryCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ObjectStoreClassInit();
        CSketchDoc::g_bSuppressForcedAlerts = true;
    }
    void TearDown() override { CSketchDoc::g_bSuppressForcedAlerts = false; }
};

// The document as it stands in the program, untitled, saved as a package or
// as a folder and changed since: the copy written by the copy of the process
// holds what the program's own copy holds, and the document is as it was.
TEST_F(RecoveryCopyTest, TheDetachedCopyHoldsWhatTheCopyWrittenInPlaceHolds)
{
    const fs::path root = RecoveryScratch("same");
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        for (const char* form : {"untitled", "package", "folder"}) {
            SCOPED_TRACE(std::string(form) + " seed " + std::to_string(seed));
            const fs::path folder = root / (std::string(form) + std::to_string(seed));
            fs::create_directories(folder);
            std::unique_ptr<CSketchDoc> doc = RandomRecoveryDocument(seed);
            fs::path copy = folder / "RECOVER_Untitled-1.ksa";
            const std::string form_(form);
            if (form_ != "untitled") {
                const bool inFolder = form_ == "folder";
                const fs::path own = inFolder ? folder / "Doc" / "Doc.xks" : folder / "Doc.ksa";
                fs::create_directories(own.parent_path());
                doc->SetFolderFormat(inFolder);
                ASSERT_TRUE(doc->OnSaveDocument(RecoveryPath(own).GetString()));
                doc->SetPathName(RecoveryPath(own).GetString());
                benchdoc::AddDrawnShapes(*doc, 5, 5, 1000);
                copy = inFolder ? folder / "RECOVER_Doc" / "RECOVER_Doc.xks" : folder / "RECOVER_Doc.ksa";
            }
            doc->SetModifiedFlag(true);
            ASSERT_TRUE(doc->DoAutoRecover(RecoveryPath(copy).GetString()));
            const auto inPlace = HeldByCopy(copy);
            fs::remove_all(copy.extension() == ".xks" ? copy.parent_path() : copy);
            const CString path = doc->GetPathName();
            ASSERT_TRUE(WriteDetachedCopy(*doc, copy));
            ASSERT_FALSE(inPlace.empty());
            ExpectSamePackage(inPlace, HeldByCopy(copy));
            EXPECT_TRUE(doc->IsModified());
            EXPECT_EQ(doc->GetPathName(), path);
            EXPECT_FALSE(doc->IsWritingCopy());
            EXPECT_TRUE(doc->IsRealSave());
        }
    }
}

// The copy writes media working files of its own: the program's stay as
// they were (a new bitmap has none yet, and still has none after the copy,
// which holds the bitmap). A saved document keeps the lock on its file
// through either copy.
TEST_F(RecoveryCopyTest, TheProgramsWorkingFilesAndLockStayAsTheyWere)
{
    const fs::path folder = RecoveryScratch("own");
    auto doc = std::make_unique<CSketchDoc>(0);
    ASSERT_TRUE(doc->OnNewDocument());
    const fs::path own = folder / "Doc.ksa";
    doc->SetFolderFormat(false);
    ASSERT_TRUE(doc->OnSaveDocument(RecoveryPath(own).GetString()));
    doc->SetPathName(RecoveryPath(own).GetString());
    ASSERT_TRUE(doc->IsXKSFileLocked());
    CMediaBits* bitmap = AddRecoveryBitmap(*doc, 7);
    doc->SetModifiedFlag(true);
    const fs::path working = bitmap->GetCachedXksMediaFilename().ToUtf8();
    ASSERT_FALSE(working.empty());
    EXPECT_FALSE(fs::exists(working));
    const fs::path copy = folder / "RECOVER_Doc.ksa";

    // Another program cannot lock the file while the document holds it.
    auto lockedByTheDocument = [&] {
        const int fd = ::open(own.c_str(), O_RDONLY | O_CLOEXEC);
        const bool refused = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        if (fd >= 0)
            ::close(fd);
        return refused;
    };
    ASSERT_TRUE(lockedByTheDocument());

    ASSERT_TRUE(WriteDetachedCopy(*doc, copy));
    EXPECT_FALSE(fs::exists(working)) << "the copy's working file is its own";
    std::vector<CString> names;
    ASSERT_TRUE(UCFPackagingUtils::GetPackageListing(RecoveryPath(copy), names));
    bool bitmapHeld = false;
    for (const CString& name : names)
        bitmapHeld = bitmapHeld || (name.ToUtf8().rfind("bin/", 0) == 0 && name.ToUtf8() != "bin/SymDepend.cache");
    EXPECT_TRUE(bitmapHeld);
    EXPECT_TRUE(doc->IsXKSFileLocked());
    EXPECT_TRUE(lockedByTheDocument());

    ASSERT_TRUE(doc->DoAutoRecover(RecoveryPath(copy).GetString()));
    EXPECT_TRUE(fs::exists(working)) << "the program's own copy writes the program's file";
    EXPECT_TRUE(doc->IsXKSFileLocked());
    EXPECT_TRUE(lockedByTheDocument());
}

// A copy stopped at any moment of its write leaves nothing beside its
// target once its leftovers are removed: the target is the complete copy or
// nothing at all.
TEST_F(RecoveryCopyTest, ACopyStoppedAtAnyMomentLeavesNothingHalfDone)
{
    const fs::path root = RecoveryScratch("stopped");
    std::unique_ptr<CSketchDoc> doc = RandomRecoveryDocument(3);
    benchdoc::AddDrawnShapes(*doc, 3000);
    doc->SetModifiedFlag(true);
    for (const int ms : {0, 1, 3, 10, 30, 100, 300}) {
        for (const bool folderForm : {false, true}) {
            SCOPED_TRACE(std::to_string(ms) + (folderForm ? " ms, folder" : " ms, package"));
            const fs::path folder = root / (std::to_string(ms) + (folderForm ? "f" : "p"));
            fs::create_directories(folder);
            doc->SetFolderFormat(folderForm);
            const fs::path copy = folderForm ? folder / "RECOVER_Doc" / "RECOVER_Doc.xks" : folder / "RECOVER_Doc.ksa";
            std::unique_ptr<DetachedWork> work = doc->StartAutoRecoverCopy(RecoveryPath(copy).GetString());
            ASSERT_TRUE(work);
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            work->Stop();
            const bool written = work->Check() == DetachedWork::State::kSucceeded;
            CSketchDoc::RemoveLeftoversOfStoppedCopy(work->Process(), RecoveryPath(copy).GetString());
            EXPECT_FALSE(fs::exists(MediaDocument::WorkingFolderOfCopy(work->Process())));
            std::vector<std::string> left;
            for (const auto& entry : fs::directory_iterator(folder))
                left.push_back(entry.path().filename().string());
            const std::string target = folderForm ? "RECOVER_Doc" : "RECOVER_Doc.ksa";
            if (written || !left.empty()) {
                EXPECT_EQ(left, std::vector<std::string>{target});
                CString text;
                const bool read = folderForm
                                      ? UCFPackagingUtils::ReadXMLFile(RecoveryPath(copy.parent_path() / "DOMDocument.xml"), text)
                                      : UCFPackagingUtils::ExtractFileFromPackageToString(RecoveryPath(copy),
                                                                                          CString(u"DOMDocument.xml"), text);
                EXPECT_TRUE(read && text.Find(u"</DOMDocument>") >= 0) << "a complete copy";
            }
        }
    }
}

}  // namespace
