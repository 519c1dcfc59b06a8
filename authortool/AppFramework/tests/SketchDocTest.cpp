// The drawing document's defaults, new documents, messages, paths and the
// services around grid, frame timing and fixed-point values.
#include "AppFramework/SketchDoc.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "AppFramework/FileKinds.h"
#include "AppFramework/LibraryDocument.h"
#include "ColorManagement/ColorList.h"
#include "Library/LibraryController.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "Preferences/KSPreferences.h"
#include "Utility/ConfigurationFolders.h"

namespace {

using kestoprocore::KSPreferences;
namespace fs = std::filesystem;

// An unset variable makes getenv return null, and a std::string must not be built from null, so
// the system's temporary directory steps in.
std::string DocRoot()
{
    const char* root = std::getenv("KESTO_TEST_ROOT");
    return root ? root : fs::temp_directory_path().string();
}

// Stores a copy of each message in order of arrival, so that a test can check both how many were
// sent and what each one carried.
template <class Message>
struct Counter : orrin::messaging::Listener<const Message&>
{
    void ListenToMessage(const Message& m) override { received.push_back(m); }
    std::vector<Message> received;
};

TEST(SketchDoc, NewDocumentsAreNumberedAndTakeTheirDefaults)
{
    ObjectStoreClassInit();
    CSketchDoc first(0);
    ASSERT_TRUE(first.OnNewDocument());
    const CString firstTitle = first.GetTitle();
    // "Untitled-" is nine characters long, so Left(9) is the prefix and substr(9) the number
    // behind it. The check is fatal because std::stoi throws when it finds no digits.
    ASSERT_EQ(firstTitle.Left(9), CString(u"Untitled-"));
    const int n = std::stoi(firstTitle.ToUtf8().substr(9));
    CSketchDoc second(0);
    ASSERT_TRUE(second.OnNewDocument());
    // The counter's starting value is not assumed, as documents made earlier in the process may
    // have moved it. Just the step of one between two neighbours is checked.
    EXPECT_EQ(second.GetTitle(), CString::FromUtf8("Untitled-" + std::to_string(n + 1)));

    // One scene, the default stage, rate and colour, not modified.
    ASSERT_NE(first.GetFirstPage(), nullptr);
    EXPECT_EQ(first.GetFirstPage()->GetNextPage(), nullptr);
    EXPECT_EQ(first.GetCurrentPage(), first.GetFirstPage());
    const SRECT stage = first.PaperBounds();
    EXPECT_EQ(stage.xmin, 0);
    EXPECT_EQ(stage.ymin, 0);
    // At 20 twips to the pixel this is a stage of 550 by 400 pixels.
    EXPECT_EQ(stage.xmax, 11000);
    EXPECT_EQ(stage.ymax, 8000);
    // The rate is in 16.16 fixed point: 0x180000 is 24 << 16, or 24 frames a second.
    EXPECT_EQ(first.GetFrameRate(), 0x180000);
    EXPECT_EQ(first.GetBackgroundColor().all, 0xFFFFFFFFu);
    EXPECT_FALSE(first.IsModified());
    EXPECT_TRUE(first.IsNewDocument());
    EXPECT_NE(first.GetRootStorage(), nullptr);
    EXPECT_NE(first.GetColorList(), nullptr);
    EXPECT_NE(first.GetSpecialFillList(), nullptr);
    EXPECT_NE(first.GetDocumentID(), second.GetDocumentID());
}

TEST(SketchDoc, StageSizeFollowsTheKind)
{
    struct Case
    {
        int kind;
        int32_t width, height;
    };
    // Kinds 0, 3 and 4 share one stage and are the ones that count as animation documents. The
    // others have stages of their own; kind 6, for example, has 4800 by 6400 twips, which is 240
    // by 320 pixels.
    for (const Case& c : {Case{0, 11000, 8000}, Case{3, 11000, 8000}, Case{4, 11000, 8000}, Case{6, 4800, 6400},
                          Case{7, 12800, 19200}, Case{8, 9600, 16000}}) {
        SCOPED_TRACE(c.kind);
        CSketchDoc doc(c.kind);
        doc.LoadDefaults();
        EXPECT_EQ(doc.PaperBounds().xmax, c.width);
        EXPECT_EQ(doc.PaperBounds().ymax, c.height);
        // The vanishing point is the middle of the stage, so it has to be worked out after the
        // size is known: 11000 by 8000 gives (5500, 4000).
        EXPECT_EQ(doc.GetVanishingPoint(), (SPOINT{c.width / 2, c.height / 2}));
        EXPECT_EQ(doc.IsAnAnimationDoc(), c.kind == 0 || c.kind == 3 || c.kind == 4);
    }
    // A stored size wins over the kind's default.
    KSPreferences::WriteProfileInt(u"Document", u"Width (Vaylo for iOS)", 2000);
    // Kind 7 would have a width of 12800 by default. The stored 2000 replaces it, and the
    // vanishing point follows to 1000 instead of staying at 6400.
    CSketchDoc doc(7);
    doc.LoadDefaults();
    EXPECT_EQ(doc.PaperBounds().xmax, 2000);
    EXPECT_EQ(doc.GetVanishingPoint().x, 1000);
}

// A stored default stage side (a user's Document.xml, a downloaded one)
// beyond the stage's 20 to 163840 twips, or no number, gives the kind's
// default as File > New reads it; one within is taken in whole twips. The
// snap-align spacings beyond the Snapping dialog's 0 to 1440 pixels come
// into that range as they are read.
TEST(SketchDoc, StoredStageSizesAndSnapSpacingsOutOfRangeAreReadIntoIt)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The first two values lie just outside the 32-bit integers, where converting a double is
    // undefined, so the range has to be tested on the double itself. NaN fails every ordered
    // comparison and needs to end up with the default too. 163840.5 is refused although it would
    // truncate to the legal 163840, so the range test comes before the truncation, and 12000.7
    // becomes 12000 without rounding up.
    const struct {
        double stored;
        int32_t side;
    } sizes[] = {{2147483648.0, 11000}, {-2147483649.0, 11000}, {1e300, 11000}, {inf, 11000},
                 {std::numeric_limits<double>::quiet_NaN(), 11000}, {-1, 11000}, {19.9, 11000},
                 {163840.5, 11000}, {163840, 163840}, {20, 20}, {12000.7, 12000}};
    // Preferences are shared by the documents of the process, so the present values are read here
    // and written back after the loop. The fallbacks are the kind's own defaults.
    const double width = KSPreferences::GetProfileDouble(u"Document", u"Width (ActionScript 3.0)", 11000);
    const double height = KSPreferences::GetProfileDouble(u"Document", u"Height (ActionScript 3.0)", 8000);
    for (const auto& c : sizes) {
        SCOPED_TRACE(c.stored);
        KSPreferences::WriteProfileDouble(u"Document", u"Width (ActionScript 3.0)", c.stored);
        KSPreferences::WriteProfileDouble(u"Document", u"Height (ActionScript 3.0)", c.stored);
        CSketchDoc doc(4);
        doc.LoadDefaults();
        EXPECT_EQ(doc.PaperBounds().xmax, c.side);
        // One stored number is tried on both sides, but the table gives the expected width. 11000
        // there means that the default was taken, and the height's default is 8000; a number
        // within range is expected unchanged on both sides.
        EXPECT_EQ(doc.PaperBounds().ymax, c.side == 11000 ? 8000 : c.side);
    }
    KSPreferences::WriteProfileDouble(u"Document", u"Width (ActionScript 3.0)", width);
    KSPreferences::WriteProfileDouble(u"Document", u"Height (ActionScript 3.0)", height);

    // 107374183 is the smallest pixel count whose twips overflow an int: times 20 it is
    // 2147483660, 13 more than the largest int. The limit therefore has to be applied before the
    // conversion to twips.
    const struct {
        int stored;
        int32_t pixels;
    } spacings[] = {{107374183, 1440}, {std::numeric_limits<int>::max(), 1440}, {1441, 1440}, {1440, 1440},
                    {36, 36}, {-7, 0}, {std::numeric_limits<int>::min(), 0}};
    const char16_t* const keys[] = {u"Snap Align Horizontal Spacing", u"Snap Align Vertical Spacing",
                                    u"Snap Align Border Spacing"};
    // The user's three spacings are kept in the order of the keys, so that the same index puts
    // each one back at the end.
    std::vector<int> kept;
    for (const char16_t* key : keys)
        kept.push_back(KSPreferences::GetProfileInt(u"GridGuide", key, 0));
    for (const auto& c : spacings) {
        SCOPED_TRACE(c.stored);
        for (const char16_t* key : keys)
            KSPreferences::WriteProfileInt(u"GridGuide", key, c.stored);
        CSketchDoc doc;
        doc.LoadDefaults();
        EXPECT_EQ(doc.GetSnapAlignHSpacing(), c.pixels);
        EXPECT_EQ(doc.GetSnapAlignVSpacing(), c.pixels);
        EXPECT_EQ(doc.GetSnapAlignBorderSpacing(), c.pixels);
        // The twips come from the limited value, not from the stored one: 1440 pixels give 28800
        // twips.
        EXPECT_EQ(doc.GetSnapAlignHSpacingTwips(), c.pixels * 20);
    }
    for (size_t i = 0; i < kept.size(); ++i)
        KSPreferences::WriteProfileInt(u"GridGuide", keys[i], kept[i]);
}

TEST(SketchDoc, GridSnapAccuracyIsStoredPlusOne)
{
    // Stored 1 is the first accuracy (index 0), which Save Default writes.
    for (auto [stored, accuracy] :
         {std::pair{0, 1}, std::pair{-4, 1}, std::pair{1, 0}, std::pair{3, 2}, std::pair{4, 3}}) {
        SCOPED_TRACE(stored);
        KSPreferences::WriteProfileInt(u"GridGuide", u"Grid Snap Accuracy", stored);
        CSketchDoc doc;
        doc.LoadDefaults();
        // Reading takes one off the stored number, so 3 gives 2 and 4 gives 3. Numbers below 1
        // have no index and give accuracy 1, which is not the same as the 0 that a stored 1 gives.
        EXPECT_EQ(doc.GetGridSnapAccuracy(), accuracy);
    }
}

TEST(SketchDoc, ModifiedMessages)
{
    CSketchDoc doc;
    // The listeners are declared after the document, so they are destroyed before it and do not
    // outlast the broadcasters they are attached to.
    Counter<DocumentModifiedMessage> modified;
    Counter<DocumentTitleChangedMessage> title;
    modified.ListenTo(doc.GetModifiedBroadcaster());
    title.ListenTo(doc.GetTitleChangedBroadcaster());

    doc.SetModifiedFlag(true);
    ASSERT_EQ(modified.received.size(), 1u);
    EXPECT_EQ(modified.received[0].doc, &doc);
    ASSERT_EQ(title.received.size(), 1u);
    EXPECT_TRUE(title.received[0].modified);

    // Modified again: the edit is told, the title is not.
    doc.SetModifiedFlag(true);
    EXPECT_EQ(modified.received.size(), 2u);
    EXPECT_EQ(title.received.size(), 1u);

    // Clearing the flag is no edit, so the modified count stays at 2. The title message goes out
    // because the state really changed; clearing it a second time sends nothing.
    doc.SetModifiedFlag(false);
    EXPECT_EQ(modified.received.size(), 2u);
    ASSERT_EQ(title.received.size(), 2u);
    EXPECT_FALSE(title.received[1].modified);
    doc.SetModifiedFlag(false);
    EXPECT_EQ(title.received.size(), 2u);
}

TEST(SketchDoc, PathsTitlesAndRootPaths)
{
    CSketchDoc doc;
    doc.SetPathName(u"/x/Movie.ksa");
    EXPECT_EQ(doc.GetTitle(), CString(u"Movie.ksa"));
    doc.SetPathName(u"/x/NoExtension");
    EXPECT_EQ(doc.GetTitle(), CString(u"NoExtension"));
    EXPECT_EQ(doc.GetRootPathName(), CString(u"/x/NoExtension"));
    // A null path empties the path name but leaves the title as the last path set it.
    doc.SetPathName(nullptr);
    EXPECT_TRUE(doc.GetPathName().IsEmpty());
    EXPECT_EQ(doc.GetTitle(), CString(u"NoExtension"));

    // The root path is the document file itself until the document is in folder format; then it is
    // the folder that holds the file. The path name is the same in both cases, so the flag alone
    // decides.
    doc.SetPathName(u"/x/Doc/Doc.xks");
    EXPECT_EQ(doc.GetRootPathName(), CString(u"/x/Doc/Doc.xks"));  // a package named .xks
    doc.SetFolderFormat(true);
    EXPECT_EQ(doc.GetRootPathName(), CString(u"/x/Doc"));
}

TEST(SketchDoc, ReadOnlyAndRevert)
{
    const std::string path = DocRoot() + "/Doc.ksa";
    // The temporary stream is closed at the end of this statement, so the file is complete on disk
    // before the document asks about it.
    std::ofstream(path) << "x";
    CSketchDoc doc;
    doc.SetPathName(CString::FromUtf8(path));
    EXPECT_FALSE(doc.IsReadOnly());
    EXPECT_FALSE(doc.CanBeReverted());  // not modified
    doc.SetModifiedFlag(true);
    EXPECT_TRUE(doc.CanBeReverted());
    ::chmod(path.c_str(), 0444);
    // The permissions changed after the path was set and the answer follows, so the file is looked
    // at on each call and not remembered from SetPathName.
    EXPECT_TRUE(doc.IsReadOnly());
    EXPECT_FALSE(doc.CanBeReverted());
    ::chmod(path.c_str(), 0644);
    fs::remove(path);
    EXPECT_FALSE(doc.IsReadOnly());
    // Reverting needs a modified document and a file that is there and writable. Here the document
    // is still modified and no longer read-only, so it is the missing file that gives false.
    EXPECT_FALSE(doc.CanBeReverted());
}

TEST(SketchDoc, FrameDelayAt44100)
{
    struct Case
    {
        int32_t rate;
        int32_t delay;
    };
    // The delay is 44100 divided by the rate, to the nearest multiple of 8: 24 frames give 1837.5
    // and so 1840, 12 frames give 3675 and so 3672. A negative rate mirrors the positive one. Rate
    // 1 is 1/65536 of a frame a second; its 2890137600 does not fit 32 bits and gives INT32_MIN,
    // as does the division by zero.
    for (const Case& c : {Case{24 << 16, 1840}, Case{30 << 16, 1472}, Case{12 << 16, 3672}, Case{0, INT32_MIN},
                          Case{1, INT32_MIN}, Case{-(24 << 16), -1840}}) {
        SCOPED_TRACE(c.rate);
        CSketchDoc doc;
        doc.SetFrameRate(c.rate);
        EXPECT_EQ(doc.GetFrameDelay44(), c.delay);
    }
}

TEST(SketchDoc, FixedValuesKeepTheDecimalTheyWereReadAs)
{
    CSketchDoc doc;
    // 0.1 * 65536 is 6553.6, truncated to 6553. Dividing back would give about 0.09999, so the
    // exact 0.1 on the next line can come only from the remembered double.
    EXPECT_EQ(doc.GetFixedForXKSDouble(0.1), 6553);
    EXPECT_EQ(doc.GetXKSDoubleForFixed(6553), 0.1);
    // The first double stays.
    EXPECT_EQ(doc.GetFixedForXKSDouble(6553.5 / 65536.0), 6553);
    EXPECT_EQ(doc.GetXKSDoubleForFixed(6553), 0.1);
    // Unseen values divide, and are remembered.
    EXPECT_EQ(doc.GetXKSDoubleForFixed(98304), 1.5);
    EXPECT_EQ(doc.GetFixedForXKSDouble(-0.5), -32768);
    // A number beyond the fixed-point range is held at the largest value and does not wrap round.
    EXPECT_EQ(doc.GetFixedForXKSDouble(1e12), INT32_MAX);
}

TEST(SketchDoc, SnapToGridAndToggles)
{
    CSketchDoc doc;
    // The two coordinates lie on either side of 300, the half-way mark between the grid lines at
    // 200 and 400, so x goes up and y goes down. Paper type 1 snaps x alone; type 3 snaps y as
    // well.
    SPOINT p{310, 290};
    doc.SnapToGrid(p);  // paper type 0: unchanged
    EXPECT_EQ(p, (SPOINT{310, 290}));
    doc.SetPaperType(1);
    doc.SnapToGrid(p);
    EXPECT_EQ(p, (SPOINT{400, 290}));
    doc.SetPaperType(3);
    doc.SnapToGrid(p);
    EXPECT_EQ(p, (SPOINT{400, 200}));

    doc.SetPaperType(1);
    doc.ToggleGrid();
    EXPECT_EQ(doc.GetPaperType(), 0);
    // Switching the grid on again gives type 3, not the type 1 that was there before it was
    // switched off.
    doc.ToggleGrid();
    EXPECT_EQ(doc.GetPaperType(), 3);

    doc.AddBreakpoint(2);
    // Removing 3 returns 2 both when 3 was never added and after it was. The breakpoint added as 2
    // is not removed, so the document still reports breakpoints at the end.
    EXPECT_EQ(doc.RemoveBreakpoint(3), 2);
    doc.AddBreakpoint(3);
    EXPECT_EQ(doc.RemoveBreakpoint(3), 2);
    EXPECT_TRUE(doc.HasBreakpoints());
}

TEST(SketchDoc, DeletionListsKeepOrderAndCase)
{
    CSketchDoc doc;
    // Folders are stored with a closing slash and compared without regard to case, so "A/" is a
    // duplicate of "a" and the first spelling stays. An empty name adds nothing. Passing false
    // takes a folder off the list again, whatever its case.
    doc.DeleteXKSFolderOnNextSave(true, u"a/b");
    doc.DeleteXKSFolderOnNextSave(true, u"a");
    doc.DeleteXKSFolderOnNextSave(true, u"A/");
    doc.DeleteXKSFolderOnNextSave(true, u"");
    EXPECT_EQ(doc.GetFoldersToDelete(), (std::vector<CString>{CString(u"a/b/"), CString(u"a/")}));
    doc.DeleteXKSFolderOnNextSave(false, u"A/B");
    EXPECT_EQ(doc.GetFoldersToDelete(), (std::vector<CString>{CString(u"a/")}));

    // The asset's file name and the library item's name go to separate lists, and a null leaves
    // its list alone. Asset names also ignore case, both for duplicates and for the queries below.
    doc.DeleteXKSAssetsOnNextSave(true, u"Pic.dat", u"Photos/Pic", nullptr);
    doc.DeleteXKSAssetsOnNextSave(true, u"PIC.DAT", nullptr, nullptr);
    doc.DeleteXKSAssetsOnNextSave(true, u"Other.dat", nullptr, nullptr);
    EXPECT_EQ(doc.GetAssetsToDelete(), (std::vector<CString>{CString(u"Pic.dat"), CString(u"Other.dat")}));
    EXPECT_EQ(doc.GetItemsToDelete(), (std::vector<CString>{CString(u"Photos/Pic")}));
    EXPECT_TRUE(doc.IsXKSAssetQueuedForDeletion(u"OTHER.dat"));
    doc.DeleteXKSAssetsOnNextSave(false, u"pic.dat", nullptr, nullptr);
    EXPECT_EQ(doc.GetAssetsToDelete(), (std::vector<CString>{CString(u"Other.dat")}));
    EXPECT_FALSE(doc.IsXKSAssetQueuedForDeletion(u"Pic.dat"));
    EXPECT_FALSE(doc.IsXKSAssetQueuedForDeletion(u""));
}

TEST(SketchDoc, TemporaryFolderIsPrivateAndGoesWithTheDocument)
{
    // Declared outside the block so that the path is still known when the document's destructor
    // has run.
    std::string folder;
    {
        CSketchDoc doc;
        folder = doc.GetXksTempFolder().ToUtf8();
        ASSERT_FALSE(folder.empty());
        EXPECT_EQ(folder.back(), '/');
        EXPECT_EQ(doc.GetXksTempFolder().ToUtf8(), folder);
        // The mask strips the file type bits from st_mode; what remains must give access to the
        // owner alone.
        struct stat info{};
        ASSERT_EQ(::stat(folder.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
    EXPECT_FALSE(fs::exists(folder));
}

TEST(SketchDoc, ClosingATemporaryFolderDocumentRemovesOnlyItsFolder)
{
    const CString config = SketchUtilities::GetConfigurationPath(true, SketchUtilities::kUserConfig);
    // An empty path would make the names below relative to the working directory, so the test
    // stops here.
    ASSERT_FALSE(config.IsEmpty());
    const std::string base = config.ToUtf8();
    // A folder named after its document file goes with the document.
    fs::create_directories(base + "TMPdoc");
    std::ofstream(base + "TMPdoc/TMPdoc.xks") << "x";
    std::ofstream(base + "TMPdoc/DOMDocument.xml") << "x";
    // This neighbour of the temporary files shows whether a close deleted more than its own: it
    // must survive each of the cases that look for it.
    std::ofstream(base + "keep.txt") << "x";
    {
        CSketchDoc doc;
        // No path name is set, so the close has to find what to delete from the path the document
        // was opened from.
        doc.SetOpenedFromPath(CString::FromUtf8(base + "TMPdoc/TMPdoc.xks"));
        doc.OnCloseDocument(true);
    }
    EXPECT_FALSE(fs::exists(base + "TMPdoc"));
    // A temporary ".xks" lying in the configuration folder itself deletes
    // only itself.
    std::ofstream(base + "TMPloose.xks") << "x";
    {
        CSketchDoc doc;
        doc.SetOpenedFromPath(CString::FromUtf8(base + "TMPloose.xks"));
        doc.OnCloseDocument(true);
    }
    EXPECT_FALSE(fs::exists(base + "TMPloose.xks"));
    EXPECT_TRUE(fs::exists(base + "keep.txt"));
    // A binary temporary file is deleted on its own.
    std::ofstream(base + "TMPbin.ksa") << "x";
    {
        CSketchDoc doc;
        doc.SetOpenedFromPath(CString::FromUtf8(base + "TMPbin.ksa"));
        doc.OnCloseDocument(true);
    }
    EXPECT_FALSE(fs::exists(base + "TMPbin.ksa"));
    EXPECT_TRUE(fs::exists(base + "keep.txt"));
}

TEST(SketchDoc, LibraryStateLivesWithTheDocument)
{
    // The document is on the heap because it has to be deleted while the second controller is
    // still alive.
    auto* doc = new CSketchDoc;
    EXPECT_EQ(GetLibraryDocumentState(doc), &doc->LibraryState());
    EXPECT_NE(GetLibraryController(doc), nullptr);
    {
        CLibraryController other;
        other.SetDocument(doc);
        // The controller set last is the one found for the document, in place of the document's
        // own.
        EXPECT_EQ(GetLibraryController(doc), &other);
        delete doc;
        // The controller outlives the document without reaching it.
        EXPECT_EQ(GetLibraryDocumentState(doc), nullptr);
    }
}

TEST(SketchDoc, PublishWritersKeepTheCachesAndMarkTheDocument)
{
    CSketchDoc doc;
    doc.AddProfile(CString(u"Default"));
    EXPECT_EQ(doc.GetASVersion(), 3);  // a new document defaults to 3
    doc.WritePublishProfileInt(u"Vector", u"ActionScriptVersion", 2);
    EXPECT_EQ(doc.GetASVersion(), 2);
    EXPECT_TRUE(doc.IsModified());
    // The flag is cleared first, so that the refused null object below can be seen to leave the
    // document unmodified.
    doc.SetModifiedFlag(false);
    EXPECT_FALSE(doc.WritePublishProfileOb(u"Vector", u"x", nullptr));
    EXPECT_FALSE(doc.IsModified());
    doc.SetInvisibleLayerSetting(0);
    // The fallback is 1, so a result of 0 proves that the setting reached the publish profile.
    EXPECT_EQ(doc.GetPublishProfileInt(u"Vector", u"Invisible Layer", 1), 0);
}

}  // namespace
