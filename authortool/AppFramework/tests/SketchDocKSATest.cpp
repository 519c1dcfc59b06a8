// Binary documents: Save As for the targets 8, 9 and 10 written as compound
// files and opened again, the document record of older characters, failed
// saves that leave the file as it was, and the version warnings.
#include "AppFramework/SketchDoc.h"
#include "AppFramework/fuzz/MediaTemplate_p.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppFramework/FileKinds.h"
#include "AppFramework/SketchDocKSA.h"
#include "Geometry/ShapeStyle.h"
#include "Library/LibraryController.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/FontElem.h"
#include "AppFramework/MediaDocument.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicSymbol.h"
#include "IK/tests/PoseFixture.h"
#include "ObjectStore/PersistentData.h"
#include "ObjectStore/PicFont.h"
#include "ObjectStore/PicOval.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/SwfPage.h"
#include "Components/SwcCache.h"
#include "ASCompiler/paths/GlobalRSLPathInfo.h"
#include "Utility/KSAStorage.h"
#include "Utility/MasterHandlers.h"
#include "Utility/TraceHost.h"
#include "XKS/tests/binding/XKSDocumentDump.h"
#include "corvanequib/Corvanequib.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"
#include "mivrel/Collections.h"
#include "Utility/Hashing.h"

namespace {

// The hash of the test's component file bytes (files are entered under the
// hash of their bytes).
CString BallHash()
{
    // These six bytes must stay equal to the ones the compiled clip tests pass to SetBytes. Those
    // tests register the file under this hash by hand, while opening a document enters it under
    // the hash of the bytes it read. If one place changed alone, GetSwcForHash(BallHash()) would
    // find nothing after reopening.
    const uint8_t bytes[] = {'P', 'K', 3, 4, 0, 9};
    return SketchUtilities::MD5HashData(bytes, sizeof bytes);
}

namespace fs = std::filesystem;

// Scratch names are fixed, so files of an earlier run are still there and two runs sharing one
// root write over each other. Tests that check what a folder holds after a save therefore clear it
// first or use a root of their own; give a new test a name no other test uses.
std::string KsaScratch(const std::string& name)
{
    const char* root = std::getenv("KESTO_TEST_ROOT");
    return (fs::path(root ? root : fs::temp_directory_path().string()) / name).string();
}

// A missing file and an empty one both read as an empty string. Tests that care whether a file
// exists ask fs::exists as well, because comparing two results of this function can't tell the two
// apart.
std::string KsaFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Records every message and answers questions with a chosen button.
struct KsaAlerts : kestoprocore::alerts::AlertHandler
{
    // The handler is installed as a raw pointer and the one before it is put back on destruction.
    // Instances must therefore end in the reverse order of their making and must not be copied or
    // moved while installed.
    KsaAlerts() { previous = kestoprocore::alerts::InstallMasterAlertHandler(this); }
    ~KsaAlerts() override { kestoprocore::alerts::InstallMasterAlertHandler(previous); }
    // The button flags are ignored: whatever buttons are offered, the caller gets the value of
    // answer. The texts are kept as UTF-8 so that tests can search them with plain string
    // literals.
    int ShowAlert(const std::u16string& text, const std::u16string& title, unsigned) override
    {
        texts.push_back(CString(text).ToUtf8());
        titles.push_back(CString(title).ToUtf8());
        return answer;
    }
    // A case-sensitive search for a part of a text in all messages recorded so far. Saw("error")
    // is true after "An error occurred opening file", so tests use it to show that no such message
    // came up. Tests interested in one step clear texts before it.
    bool Saw(const std::string& part) const
    {
        for (const std::string& text : texts)
            if (text.find(part) != std::string::npos)
                return true;
        return false;
    }
    AlertHandler* previous = nullptr;
    std::vector<std::string> texts;
    std::vector<std::string> titles;
    // The tests that expect a question to be declined set 7 before the save; the others leave this
    // value as it is.
    int answer = 6;
};

// Reads the streams the storage lists into a map sorted by name. A file that can't be opened as a
// compound file gives an empty map, so a caller asserts that a name is there before using at(),
// which throws for a missing key.
std::map<std::string, std::string> KsaStreams(const std::string& path)
{
    std::map<std::string, std::string> out;
    corvanequib::Storage* storage = nullptr;
    if (corvanequib::StgOpenStorage(path.c_str(), 0x10000, &storage) != corvanequib::kOK)
        return out;
    for (const std::string& name : storage->StreamNames()) {
        corvanequib::Stream* stream = nullptr;
        storage->OpenStream(name.c_str(), 0x10, &stream);
        uint64_t size = 0;
        // The size is asked first because the buffer must have its full length before the one Read
        // call that fills it.
        stream->Stat(&size);
        std::string bytes(size, '\0');
        uint32_t read = 0;
        stream->Read(bytes.data(), static_cast<uint32_t>(size), &read);
        // Streams are released one by one and the storage last, so that nothing holds the file
        // when the test next opens or saves the same path.
        stream->Release();
        out[name] = bytes;
    }
    storage->Release();
    return out;
}

// The record without the time of the creator stamp.
std::string KsaWithoutTime(std::string contents)
{
    // Cuts from the mark up to, but not including, the zero byte that ends the stamp: "a timecount
    // = 123\0b" becomes "a \0b". The rest of the record is still compared byte for byte. Without a
    // mark the record comes back unchanged, and without a zero byte all after the mark goes.
    const size_t at = contents.find("timecount = ");
    if (at != std::string::npos) {
        const size_t end = contents.find('\0', at);
        contents.erase(at, end - at);
    }
    return contents;
}

// Where two byte strings first differ, for failure messages.
std::string KsaFirstDifference(const std::string& a, const std::string& b)
{
    // When one string is the beginning of the other, i stops at the shorter length, so the two
    // sizes in the text tell the reader that only the length differs.
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    char text[160];
    std::snprintf(text, sizeof text, "sizes %zu and %zu, first difference at %zu", a.size(), b.size(), i);
    std::string out = text;
    for (const std::string* s : {&a, &b}) {
        out += " |";
        // Shows up to 16 bytes before the difference and 24 from it on. With i = 20 that is bytes
        // 4 to 43; with i = 5 the start is held at 0, since i - 16 would wrap round in an unsigned
        // type. A shorter string simply ends earlier.
        for (size_t j = i >= 16 ? i - 16 : 0; j < std::min(s->size(), i + 24); ++j) {
            // Without the cast a byte such as 0xEE would be widened as a negative number where
            // char is signed, and would print as ffffffee instead of ee.
            std::snprintf(text, sizeof text, " %02x", static_cast<unsigned char>((*s)[j]));
            out += text;
        }
    }
    return out;
}

// A new document with a second scene, a symbol and settings that differ
// from the defaults.
std::unique_ptr<CSketchDoc> KsaMakeDocument()
{
    ObjectStoreClassInit();
    // Action containers take random script ids: the same seed gives the same
    // ids to pages made or read in the same order.
    std::srand(20);
    auto doc = std::make_unique<CSketchDoc>(0);
    EXPECT_TRUE(doc->OnNewDocument());
    // The publish settings written below belong to a profile, so a document that starts with none
    // gets one first.
    if (doc->GetCount() == 0)
        doc->AddProfile(CString(u"Default"));
    // Reading gives these their defaults when a document lacks them.
    doc->WritePublishProfileInt(u"Vector", u"AS3AutoDeclare", 0);
    doc->WritePublishProfileInt(u"Vector", u"AS3Strict", 0);
    // Create's last argument tells the two kinds apart: false makes a scene, true a symbol. When
    // saved they end up in streams whose names start with "P " and "S ". The test does not delete
    // either page after handing it to the document.
    auto* scene = new CDocumentPage(doc.get());
    scene->Create(doc.get(), false);
    // The scene goes in after the one a new document already has. Tests rely on this shape: two
    // scenes, with this one reached by GetFirstPage()->GetNextPage(), and one symbol.
    doc->AddPage(scene, doc->GetFirstPage());
    auto* symbol = new CDocumentPage(doc.get());
    symbol->Create(doc.get(), true);
    doc->AddSymbol(symbol, nullptr, true);
    SRGB colour{};
    // The colour, the paper size, the frame rate and the metadata below are repeated as literal
    // values in the tests that open the saved file. Change them in both places.
    colour.all = 0xFF123456;
    doc->SetBackgroundColor(colour);
    // The order is xmin, xmax, ymin, ymax. With 20 units to a pixel, 16000 by 9000 is a stage of
    // 800 by 450 pixels, well under the width of 2880 pixels above which older targets give a
    // warning.
    doc->SetPaperBounds(SRECT{0, 16000, 0, 9000});
    // The frame rate is a fixed-point number with 16 bits for the fraction, so 30 frames a second
    // is 30 << 16, or 1966080.
    doc->SetFrameRate(30 << 16);
    doc->SetMetadataXML(CString(u"<meta/>"));
    return doc;
}

}  // namespace

// For each target the test saves, looks at the raw streams, opens the file, saves it again for the
// same target and compares the two sets of streams. The last comparison is the strongest: a value
// that is written but not read back would change the second file.
TEST(SketchDocKSA, SaveAsOlderTargetsWritesCompoundFilesThatOpenAgain)
{
    struct Case
    {
        int target;
        char first;
    };
    // The independent reader of compound files; without it the test ends as
    // skipped, never as passed.
    const bool haveOlefile = std::system("/usr/bin/python3 -c 'import olefile' 2>/dev/null") == 0;
    // The first byte of the "Contents" stream tells readers which schema the record follows. The
    // characters rise with the version: '?' is 63, 'C' is 67 and 'G' is 71.
    for (const Case& c : {Case{8, '?'}, Case{9, 'C'}, Case{10, 'G'}}) {
        SCOPED_TRACE(c.target);
        KsaAlerts alerts;
        const std::string path = KsaScratch("doc" + std::to_string(c.target) + ".ksa");
        auto doc = KsaMakeDocument();
        // The script 3 class paths as reading gives them their defaults, so
        // that the document read back is the document written.
        doc->WritePublishProfileString(u"Vector", u"AS3 Package Paths", CString(u"."));
        doc->WritePublishProfileString(u"Vector", u"AS3 Config Const", CString(u"CONFIG::KESTO_AUTHORING=\"true\";"));
        LibraryPathInfo* tail = nullptr;
        // The text gives two entries, and tail receives the last of them. Setting its linkType to
        // 1 makes "." an external path while the library folder stays at 0, which is the list that
        // reading builds by default for the source path "." set above.
        LibraryPathInfo* list = LibraryPathInfo::CreateListFromPathString(
            CString(u"$(AppConfig)/ActionScript 3.0/libs;."), 0, false, &tail);
        tail->linkType = 1;
        doc->SetPublishProfileLibraryPathInfo(list);
        // DoFileSaveAs returns the document when the save worked and a null pointer when it failed
        // or was declined. The other tests read its result in the same way.
        ASSERT_EQ(doc->DoFileSaveAs(CString::FromUtf8(path).GetString(), c.target, false), doc.get());
        // A target below the current version closes the document.
        EXPECT_EQ(doc->GetRootStorage(), nullptr);
        EXPECT_EQ(doc->GetLastSavedVersion(), c.target);
        // The target holds for that one save. Afterwards the document is back at 130, the current
        // version, so a later plain save does not repeat the older target.
        EXPECT_EQ(doc->GetKsaVersionForSaveAs(), 130);

        const auto streams = KsaStreams(path);
        ASSERT_TRUE(streams.count("Contents"));
        EXPECT_EQ(streams.at("Contents")[0], c.first);
        int scenes = 0, symbols = 0;
        for (const auto& [name, bytes] : streams) {
            // rfind with position 0 can match only at the start of the name, so this tests for a
            // prefix. The bool counts as 0 or 1 in the sum.
            scenes += name.rfind("P ", 0) == 0;
            symbols += name.rfind("S ", 0) == 0;
        }
        EXPECT_EQ(scenes, 2);
        EXPECT_EQ(symbols, 1);

        // An independent reader lists the same streams.
        if (haveOlefile) {
            const std::string listing = KsaScratch("listing.txt");
            const std::string command =
                std::string("/usr/bin/python3 ") + KESTO_OLEFILE_SCRIPT + " '" + path + "' > '" + listing + "'";
            // The script's output is compared as a whole: one stream name per line, then "first="
            // with the first character of the record. The expected names come from a sorted map,
            // so the script has to list them in the same order.
            ASSERT_EQ(std::system(command.c_str()), 0);
            std::string expected;
            for (const auto& [name, bytes] : streams)
                expected += name + "\n";
            expected += std::string("first=") + c.first + "\n";
            EXPECT_EQ(KsaFileBytes(listing), expected);
        }

        // This document is also the source of the second save further down, so the checks in
        // between must not change anything that is stored.
        CSketchDoc opened(0);
        ASSERT_TRUE(opened.OnOpenDocument(CString::FromUtf8(path).GetString()));
        EXPECT_FALSE(opened.IsXKS());
        EXPECT_EQ(opened.GetOpenedVersionChar(), c.first);
        EXPECT_EQ(opened.GetBackgroundColor().all, 0xFF123456u);
        EXPECT_EQ(opened.PaperBounds().xmax, 16000);
        EXPECT_EQ(opened.PaperBounds().ymax, 9000);
        EXPECT_EQ(opened.GetFrameRate(), 30 << 16);
        EXPECT_EQ(opened.GetMetadataXML(), CString(u"<meta/>"));
        ASSERT_NE(opened.GetFirstPage(), nullptr);
        ASSERT_NE(opened.GetFirstPage()->GetNextPage(), nullptr);
        ASSERT_NE(opened.GetFirstSymbol(), nullptr);
        // Page content is read at the first hold.
        for (CDocumentPage* page : {opened.GetFirstPage(), opened.GetFirstSymbol()})
            EXPECT_EQ(page->GetContent(), nullptr);

        // Written again for the same target, the document gives the same
        // streams: everything the target holds came back. (The copy is
        // compared as saved: opening switched its script version 1 to 3.)
        opened.WritePublishProfileInt(u"Vector", u"ActionScriptVersion", 1);
        const std::string again = KsaScratch("again" + std::to_string(c.target) + ".ksa");
        // The save has to read the pages that nobody has held yet, and reading draws script ids
        // from rand. Resetting the seed right before it makes those pages draw the ids they had in
        // the first file; with other ids the page streams would differ.
        std::srand(20);
        ASSERT_NE(opened.DoFileSaveAs(CString::FromUtf8(again).GetString(), c.target, false), nullptr);
        const auto second = KsaStreams(again);
        // Equal counts here, together with finding each first name in the second file below, prove
        // that both files hold the same set of names and that no stream was added.
        ASSERT_EQ(second.size(), streams.size());
        for (const auto& [name, bytes] : streams) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(second.count(name));
            // The document record carries the time of its creation, which differs between two
            // saves, so the stamp is cut out on both sides. The other streams have to match in
            // full.
            if (name == "Contents")
                EXPECT_TRUE(KsaWithoutTime(second.at(name)) == KsaWithoutTime(bytes))
                    << KsaFirstDifference(KsaWithoutTime(second.at(name)), KsaWithoutTime(bytes));
            else
                EXPECT_TRUE(second.at(name) == bytes) << KsaFirstDifference(second.at(name), bytes);
        }

        // A fresh copy is needed, because the save above has already touched the pages of the
        // other one. AddRef makes the page read its content from the file, which must therefore
        // still be reachable through the open document.
        CSketchDoc lazy(0);
        ASSERT_TRUE(lazy.OnOpenDocument(CString::FromUtf8(path).GetString()));
        CDocumentPage* symbol = lazy.GetFirstSymbol();
        ASSERT_NE(symbol, nullptr);
        EXPECT_EQ(symbol->GetContent(), nullptr);
        symbol->AddRef();
        EXPECT_NE(symbol->GetContent(), nullptr);
        EXPECT_FALSE(symbol->IsContentDamaged());
        symbol->Release();
        EXPECT_FALSE(alerts.Saw("error"));
    }
    // This comes after the loop so that the other checks run even without the reader. A skip does
    // not hide a failure recorded before it.
    if (!haveOlefile)
        GTEST_SKIP() << "python3-olefile is not installed: the independent check of the streams did not run";
}

// The first object of the first layer's keyframe of a scene.
CPicObj* FirstObject(CDocumentPage* page)
{
    // Returns null for a null page, a page without a layer and an empty keyframe. A page read from
    // a file must be held with AddRef first, as its content is not there before, and the returned
    // object may be used only until the matching Release.
    CPicFrame* frame = page ? page->DefaultLayer() : nullptr;
    return frame ? frame->GetFirstChild() : nullptr;
}

// Version ten keeps the script 3 library paths and constants as texts, and
// reading makes the library path list from them again. The older versions
// keep none of them: reading gives what they predate its defaults (the
// source path's entries and "." as the external path, "." in the source
// path, the application's library folder and the authoring constant).
// A binary document with pose animation opens with its pose span as plain
// keyframes holding each pose, its pose layer a normal layer, its armature
// record gone, and the message said once.
TEST(SketchDocKSA, PoseSpansOfABinaryDocumentOpenAsKeyframes)
{
    // The document is saved with a real pose layer, so the conversion under test happens when the
    // file is opened.
    KsaAlerts alerts;
    auto doc = KsaMakeDocument();
    CPicPage* content = doc->GetFirstPage()->GetContent();
    ASSERT_TRUE(content && doc->GetFirstSymbol());
    posefixture::AddPoseLayer(content, doc->GetFirstSymbol());
    // Two records are stored so that the test sees exactly which one goes. "note" contains the
    // same word in its text, so a reader that dropped records by searching for that word would
    // lose it as well and fail the last check.
    doc->AddPersistentDataItem(new CStringPersistentData(CString(u"armature"), CString(u"<a>DozadeTree</a>")));
    doc->AddPersistentDataItem(new CStringPersistentData(CString(u"note"), CString(u"DozadeTree first")));
    const std::string path = KsaScratch("pose.ksa");
    ASSERT_EQ(doc->DoFileSaveAs(CString::FromUtf8(path).GetString(), 10, false), doc.get());
    // Messages from saving are dropped here, so that the count below covers the opening alone.
    alerts.texts.clear();

    CSketchDoc opened(0);
    ASSERT_TRUE(opened.OnOpenDocument(CString::FromUtf8(path).GetString()));
    // Counting the matches instead of using Saw shows that the message came once, and not once for
    // each pose or layer.
    int told = 0;
    for (const std::string& text : alerts.texts)
        told += text.find("contained Inverse Kinematics animation") != std::string::npos;
    EXPECT_EQ(told, 1);
    posefixture::ExpectPosesAsKeyframes(opened.GetFirstPage()->GetContent());
    // Saving it in an older format names what is lost.
    CStringArray warnings;
    EXPECT_TRUE(opened.BuildSerializeWarningArray(9, warnings));
    bool named = false;
    for (int i = 0; i < warnings.GetSize(); ++i)
        named = named || warnings.GetAt(i) == CString(u"Inverse Kinematics");
    EXPECT_TRUE(named);
    ASSERT_TRUE(opened.GetPersistentData());
    // The armature record has to go together with the pose layer it described. The unrelated
    // record beside it stays.
    EXPECT_EQ(opened.GetPersistentData()->GetDataItem(CString(u"armature")), nullptr);
    EXPECT_NE(opened.GetPersistentData()->GetDataItem(CString(u"note")), nullptr);
}

// One entry of the list is internal (linkType 0) and the other external (1). For target 10 both
// come back as stored. For 9 and 8 the list is built anew from the source path "src": the library
// folder with 0, then "src" and "." with 1, while the source path itself becomes "src;.".
TEST(SketchDocKSA, TheScript3LibraryPathTravelsAsTextsOnlyInVersionTen)
{
    for (int target : {10, 9, 8}) {
        SCOPED_TRACE(target);
        KsaAlerts alerts;
        auto doc = KsaMakeDocument();
        LibraryPathInfo* tail = nullptr;
        LibraryPathInfo* list =
            LibraryPathInfo::CreateListFromPathString(CString(u"lib/a.swc;lib/b.swc"), 0, false, &tail);
        tail->linkType = 1;
        doc->SetPublishProfileLibraryPathInfo(list);
        doc->WritePublishProfileString(u"Vector", u"AS3 Config Const", CString(u"CONFIG::X=1"));
        doc->WritePublishProfileString(u"Vector", u"AS3 Package Paths", CString(u"src"));
        const std::string path = KsaScratch("paths" + std::to_string(target) + ".ksa");
        ASSERT_EQ(doc->DoFileSaveAs(CString::FromUtf8(path).GetString(), target, false), doc.get());
        CSketchDoc opened(0);
        ASSERT_TRUE(opened.OnOpenDocument(CString::FromUtf8(path).GetString()));
        // The fallback "(none)" separates a key that is absent from one stored with an empty text,
        // which an empty fallback could not do.
        auto stored = [&opened](const char16_t* key) {
            return opened.GetPublishProfileString(u"Vector", key, u"(none)");
        };
        std::vector<std::pair<std::string, int>> entries;
        // The linked list is flattened into pairs so that its order, its length and the link types
        // are checked in one comparison.
        for (const LibraryPathInfo* e = opened.GetPublishProfileLibraryPathInfo(); e; e = e->next)
            entries.emplace_back(e->swcPath.ToUtf8(), e->linkType);
        if (target == 10) {
            EXPECT_EQ(stored(u"AS3 Package Paths"), CString(u"src"));
            EXPECT_EQ(stored(u"AS3 Library Paths"), CString(u"lib/a.swc"));
            EXPECT_EQ(stored(u"AS3 External Library Paths"), CString(u"lib/b.swc"));
            EXPECT_EQ(stored(u"AS3 Config Const"), CString(u"CONFIG::X=1"));
            EXPECT_EQ(entries, (std::vector<std::pair<std::string, int>>{{"lib/a.swc", 0}, {"lib/b.swc", 1}}));
        } else {
            EXPECT_EQ(stored(u"AS3 Package Paths"), CString(u"src;."));
            for (const char16_t* key : {u"AS3 Library Paths", u"AS3 External Library Paths"})
                EXPECT_EQ(stored(key), CString(u"(none)")) << CString(key).ToUtf8();
            EXPECT_EQ(stored(u"AS3 Config Const"), CString(u"CONFIG::KESTO_AUTHORING=\"true\";"));
            EXPECT_EQ(entries, (std::vector<std::pair<std::string, int>>{
                                   {"$(AppConfig)/ActionScript 3.0/libs", 0}, {"src", 1}, {".", 1}}));
        }
    }
}

// Target 8 can't hold an oval as a primitive, so saving turns it into a plain shape in the open
// document too; target 9 keeps it. Both cases run the same checks, and the converted flag switches
// the expected results.
TEST(SketchDocKSA, SavingForVersionEightTurnsPrimitivesIntoDrawingObjectsOutsideUndo)
{
    struct Case
    {
        int target;
        bool converted;
    };
    for (const Case& c : {Case{8, true}, Case{9, false}}) {
        SCOPED_TRACE(c.target);
        KsaAlerts alerts;
        auto doc = KsaMakeDocument();
        CPicFrame* frame = doc->GetFirstPage()->DefaultLayer();
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(frame->GetFirstChild(), nullptr);
        auto* oval = new CPicOval;
        frame->AddChild(oval, CPicObj::kLast);
        oval->rect = SRECT{0, 2000, 0, 1200};
        oval->fill = SHAPE_FILL{};
        oval->fill.color.all = 0xff3366ccu;
        ShapeEmptyLine(&oval->stroke);
        // The outline is derived from the rectangle, the fill and the stroke, so it must be
        // rebuilt after all three are set. The edge count is taken from it and has to survive both
        // the conversion and the reading.
        oval->UpdatePrimitiveShape();
        const int edges = oval->shape.nEdges;
        ASSERT_GT(edges, 0);
        // Building the document may have left steps in the history. They are emptied first, so
        // that a null undo step after the save proves that the save added none.
        doc->FreeTransactions(0);
        ASSERT_EQ(doc->GetCurrentUndo(), nullptr);

        const std::string path = KsaScratch("primitive" + std::to_string(c.target) + ".ksa");
        ASSERT_EQ(doc->DoFileSaveAs(CString::FromUtf8(path).GetString(), c.target, false), doc.get());

        // The open document holds what the file holds, marked modified, and
        // the change is no step of the history.
        CPicObj* now = frame->GetFirstChild();
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now->GetNext(), nullptr);
        EXPECT_EQ(now->IsPicOval(), !c.converted);
        // Converting changes the open document, so it counts as modified although it has just been
        // saved. Without a conversion the save leaves it unmodified.
        EXPECT_EQ(doc->IsModified(), c.converted);
        EXPECT_EQ(doc->GetCurrentUndo(), nullptr);
        if (c.converted) {
            ASSERT_TRUE(now->IsPicShape());
            EXPECT_EQ(now->GetObjectBits(), CPicShape::kDrawingObject);
            EXPECT_EQ(now->GetCPicShapePtr()->shape.nEdges, edges);
        }

        CSketchDoc opened(0);
        ASSERT_TRUE(opened.OnOpenDocument(CString::FromUtf8(path).GetString()));
        // The page has to be held before its objects can be read, and it is released only after
        // the last use of read, which points into its content.
        opened.GetFirstPage()->AddRef();
        CPicObj* read = FirstObject(opened.GetFirstPage());
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->IsPicOval(), !c.converted);
        // An oval answers IsPicShape as well, so the edge count can be read in the same way for
        // both targets.
        ASSERT_TRUE(read->IsPicShape());
        EXPECT_EQ(read->GetCPicShapePtr()->shape.nEdges, edges);
        opened.GetFirstPage()->Release();
    }
}

TEST(SketchDocKSA, BitmapsAndSoundsKeepTheirContentInTheirOwnStreams)
{
    for (int target : {8, 10}) {
        SCOPED_TRACE(target);
        KsaAlerts alerts;
        auto doc = KsaMakeDocument();
        SBitmap pixels;
        ASSERT_TRUE(pixels.Create(SBitmapCore::format32, 3, 2, nullptr));
        // Six pixels of four bytes, each different: pixel 2 is 0xFF204060 and pixel 5 is
        // 0xFF50A0F0. No channel passes 255, so none carries into the next. The flat index works
        // because a row of three 32-bit pixels is 12 bytes, without padding.
        for (int i = 0; i < 6; ++i)
            reinterpret_cast<uint32_t*>(pixels.bits)[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x102030);
        auto* bits = new CMediaBits;
        bits->CreateBits(doc.get(), &pixels, true);
        auto* sound = new CMediaSound;
        sound->Create(doc.get(), true);
        sound->SetLabel(u"beep");
        sound->sound.format = 0x0F;
        // The format and the number of samples are set before SizeBytes is asked, since the buffer
        // is created from its answer. The data length must be the same size, or the stored and the
        // read lengths would not agree.
        sound->sound.nSamples = 40;
        sound->sound.samples = CSampleBuffer::Create(sound->sound.SizeBytes());
        sound->sound.dataLen = static_cast<uint32_t>(sound->sound.SizeBytes());
        for (size_t i = 0; i < sound->sound.samples->Size(); ++i)
            sound->sound.Data()[i] = static_cast<uint8_t>(i * 7);
        // The samples are copied out now, so that the comparison at the end does not depend on a
        // buffer the document is free to let go of.
        const std::vector<uint8_t> samples(sound->sound.Data(), sound->sound.Data() + sound->sound.samples->Size());
        // The items' own stream names are noted before the save. Finding streams under these names
        // in the file shows that the save kept the link between item and content.
        const CString bitsStream = bits->streamName;
        const CString soundStream = sound->streamName;

        // Each item's content is in the stream the item names.
        const std::string path = KsaScratch("media" + std::to_string(target) + ".ksa");
        ASSERT_EQ(doc->DoFileSaveAs(CString::FromUtf8(path).GetString(), target, false), doc.get());
        const auto streams = KsaStreams(path);
        ASSERT_TRUE(streams.count(bitsStream.ToUtf8()));
        ASSERT_TRUE(streams.count(soundStream.ToUtf8()));
        EXPECT_FALSE(streams.at(bitsStream.ToUtf8()).empty());
        EXPECT_FALSE(streams.at(soundStream.ToUtf8()).empty());

        CSketchDoc opened(0);
        ASSERT_TRUE(opened.OnOpenDocument(CString::FromUtf8(path).GetString()));
        CMediaBits* readBits = nullptr;
        CMediaSound* readSound = nullptr;
        // The list mixes the kinds of media. The bitmap is found by its kind, as it is the only
        // one in this document, and the sound by its label.
        for (CMediaElem* item = MediaDocument::GetFirstMedia(&opened); item; item = item->nextMedia) {
            if (item->IsMediaBits())
                readBits = static_cast<CMediaBits*>(item);
            else if (item->GetLabel() == CString(u"beep"))
                readSound = dynamic_cast<CMediaSound*>(item);
        }
        ASSERT_NE(readBits, nullptr);
        ASSERT_NE(readSound, nullptr);
        readBits->AddRef();
        ASSERT_TRUE(readBits->Loaded());
        ASSERT_EQ(readBits->bitmap.width, 3);
        ASSERT_EQ(readBits->bitmap.height, 2);
        // Rows are addressed through each bitmap's own rowBytes, because a bitmap that was read
        // may lay out its rows differently from the one made here.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(reinterpret_cast<const uint32_t*>(readBits->bitmap.bits + y * readBits->bitmap.rowBytes)[x],
                          reinterpret_cast<const uint32_t*>(pixels.bits + y * pixels.rowBytes)[x])
                    << x << "," << y;
        readBits->Release();
        readSound->AddRef();
        ASSERT_TRUE(readSound->Loaded());
        EXPECT_EQ(readSound->sound.nSamples, 40u);
        ASSERT_TRUE(readSound->sound.samples);
        EXPECT_EQ(std::vector<uint8_t>(readSound->sound.Data(),
                                       readSound->sound.Data() + readSound->sound.samples->Size()),
                  samples);
        readSound->Release();
        EXPECT_FALSE(alerts.Saw("error"));
    }
}

// A binary document lets go of media content no one uses to save memory;
// content not saved yet is kept where the document reads it again, and the
// next save writes it.
TEST(SketchDocKSA, MediaContentLetGoOfBeforeASaveIsReadBackAndSaved)
{
    KsaAlerts alerts;
    const std::string path = KsaScratch("flushed.ksa");
    {
        // The inner scope ends the document, and with it any hold on the file, before the same
        // path is opened again.
        auto doc = KsaMakeDocument();
        ASSERT_EQ(doc->DoFileSaveAs(CString::FromUtf8(path).GetString(), 10, false), doc.get());
    }
    CSketchDoc opened(0);
    ASSERT_TRUE(opened.OnOpenDocument(CString::FromUtf8(path).GetString()));
    auto* sound = new CMediaSound;
    sound->Create(&opened, true);
    sound->SetLabel(u"late");
    sound->sound.format = 0x0F;
    sound->sound.nSamples = 24;
    sound->sound.samples = CSampleBuffer::Create(sound->sound.SizeBytes());
    sound->sound.dataLen = static_cast<uint32_t>(sound->sound.SizeBytes());
    // The pattern starts at 1, not 0, so a buffer that came back filled with zeros can't pass for
    // the right content.
    for (size_t i = 0; i < sound->sound.samples->Size(); ++i)
        sound->sound.Data()[i] = static_cast<uint8_t>(i * 5 + 1);
    const std::vector<uint8_t> samples(sound->sound.Data(), sound->sound.Data() + sound->sound.samples->Size());
    // Content that was let go of gives an empty vector, so a comparison with the samples fails
    // cleanly instead of reading through a null buffer.
    const auto samplesOf = [](CMediaSound* item) {
        return item->sound.samples ? std::vector<uint8_t>(item->sound.Data(), item->sound.Data() + item->sound.samples->Size())
                                   : std::vector<uint8_t>();
    };

    // The sound was made after the file was opened and has not been saved, so the file holds no
    // copy of it. Letting go of it works only if its bytes are put aside first, and the AddRef
    // below has to find them there.
    opened.FlushMedia();
    EXPECT_FALSE(sound->Loaded()) << "content no one uses is let go of";
    sound->AddRef();
    ASSERT_TRUE(sound->Loaded());
    EXPECT_EQ(samplesOf(sound), samples);
    sound->Release();
    // The content is let go of a second time, so that the save finds it out of memory and must
    // fetch it before writing. This is the case in which a sound could be saved empty.
    opened.FlushMedia();
    ASSERT_TRUE(opened.OnSaveDocument(CString::FromUtf8(path).GetString()));
    EXPECT_FALSE(alerts.Saw("error"));

    CSketchDoc reopened(0);
    ASSERT_TRUE(reopened.OnOpenDocument(CString::FromUtf8(path).GetString()));
    CMediaSound* read = nullptr;
    for (CMediaElem* item = MediaDocument::GetFirstMedia(&reopened); item; item = item->nextMedia) {
        if (item->GetLabel() == CString(u"late"))
            read = dynamic_cast<CMediaSound*>(item);
    }
    ASSERT_NE(read, nullptr);
    read->AddRef();
    ASSERT_TRUE(read->Loaded());
    EXPECT_EQ(samplesOf(read), samples);
    read->Release();
}

TEST(SketchDocKSA, ReadOnlyFileOpensReadOnlyAndStillReadsPages)
{
    KsaAlerts alerts;
    // The file is made read-only below and its mode is set back at the end of the test. As the
    // scratch name is fixed, a later run could not write the file again otherwise.
    const std::string path = KsaScratch("ro.ksa");
    auto doc = KsaMakeDocument();
    ASSERT_NE(doc->DoFileSaveAs(CString::FromUtf8(path).GetString(), 10, false), nullptr);
    ::chmod(path.c_str(), 0444);
    CSketchDoc opened(0);
    ASSERT_TRUE(opened.OnOpenDocument(CString::FromUtf8(path).GetString()));
    // The page is read after the opening, so this shows that the document can still fetch content
    // from a file it may not write to.
    CDocumentPage* page = opened.GetFirstPage();
    page->AddRef();
    EXPECT_NE(page->GetContent(), nullptr);
    EXPECT_FALSE(page->IsContentDamaged());
    page->Release();
    // Saving into the read-only file fails and leaves it alone.
    const std::string before = KsaFileBytes(path);
    EXPECT_EQ(opened.DoFileSaveAs(CString::FromUtf8(path).GetString(), 10, false), nullptr);
    EXPECT_EQ(KsaFileBytes(path), before);
    // A failed save must put the target back just as a successful one does; otherwise the next
    // plain save would still aim at version 10.
    EXPECT_EQ(opened.GetKsaVersionForSaveAs(), 130);
    ::chmod(path.c_str(), 0644);
}

// Each stage of a binary save is made to fail in turn, once on the document's own file and once on
// a file that holds something else. In each case the bytes on disk must be the same as before.
TEST(SketchDocKSA, FailedBinarySavesLeaveTheFileByteIdentical)
{
    KsaAlerts alerts;
    const std::string own = KsaScratch("own.ksa");
    const std::string other = KsaScratch("other.ksa");
    auto doc = KsaMakeDocument();
    ASSERT_NE(doc->DoFileSaveAs(CString::FromUtf8(own).GetString(), 10, false), nullptr);
    { std::ofstream(other) << "another document that must survive"; }

    CSketchDoc opened(0);
    ASSERT_TRUE(opened.OnOpenDocument(CString::FromUtf8(own).GetString()));
    opened.GetFirstPage()->AddRef();
    // A page marked as modified gives the save something to write in the page stage. It is held
    // first, because its content must be loaded before the change means anything.
    opened.GetFirstPage()->SetModified(true);
    opened.GetFirstPage()->Release();
    using Stage = CSketchDoc::KSAStage;
    for (Stage stage : {Stage::kCreate, Stage::kContents, Stage::kPages, Stage::kCommit}) {
        for (const std::string& path : {own, other}) {
            SCOPED_TRACE(path);
            SCOPED_TRACE(static_cast<int>(stage));
            if (stage == Stage::kCreate && path == own)
                continue;  // a save into its own file makes no new file
            const std::string before = KsaFileBytes(path);
            // The switch is static and so applies to every document. It is set right before the
            // one save that should fail and cleared directly after it, so that no later save is
            // hit.
            CSketchDoc::s_failKSAStage = stage;
            EXPECT_EQ(opened.DoFileSaveAs(CString::FromUtf8(path).GetString(), 10, false), nullptr);
            CSketchDoc::s_failKSAStage = Stage::kNone;
            EXPECT_EQ(KsaFileBytes(path), before);
            EXPECT_TRUE(opened.LastSaveFailed());
        }
    }
    // Commit failures inside the storage leave it too.
    corvanequib::SetCommitFaultHook([](const char* step) { return std::string(step) == "rename"; });
    const std::string before = KsaFileBytes(other);
    // Here the document's own steps succeed and the failure comes from the storage layer, at its
    // "rename" step. The hook is global too and is removed before anything else is saved.
    EXPECT_EQ(opened.DoFileSaveAs(CString::FromUtf8(other).GetString(), 10, false), nullptr);
    corvanequib::SetCommitFaultHook(nullptr);
    EXPECT_EQ(KsaFileBytes(other), before);
    // And afterwards the document still saves, pages included.
    EXPECT_NE(opened.DoFileSaveAs(CString::FromUtf8(other).GetString(), 10, false), nullptr);
    // The same number of streams as in the document's own file shows that the failed attempts did
    // not make the document forget a page or take one for already written.
    EXPECT_EQ(KsaStreams(other).size(), KsaStreams(own).size());
}

namespace {

// Writes a document's record with an older schema character and reads it
// into a fresh document through the archive alone.
std::unique_ptr<CSketchDoc> KsaRoundTripRecord(CSketchDoc& source, int schemaChar, std::string* bytes = nullptr)
{
    CMemFile file;
    {
        // Both the schema character and the target version are set just for this one Serialize
        // call and then put back to 0 and 130. Leaving them set would make later saves write old
        // records.
        CSketchDoc::s_storeSchemaChar = schemaChar;
        // Version 8 is the oldest target that is set here. A character that stands for an earlier
        // version is written with target 8, so only the record's own schema is older.
        source.SetKsaVersionForSaveAs(KsaVersionOfChar(schemaChar) < 8 ? 8 : KsaVersionOfChar(schemaChar));
        CArchive ar(&file, CArchive::store);
        ar.SetDocument(&source);
        source.Serialize(ar);
        // The archive buffers what it is given. Closing it moves the rest into the memory file,
        // whose length and bytes are used below.
        ar.Close();
        CSketchDoc::s_storeSchemaChar = 0;
        source.SetKsaVersionForSaveAs(130);
    }
    if (bytes)
        bytes->assign(reinterpret_cast<const char*>(file.GetData()), static_cast<size_t>(file.GetLength()));
    // Writing left the position at the end, so the file is rewound before the second archive reads
    // it. Only the document record passes through here; there is no storage, so the fresh document
    // has no page streams to read from.
    file.SeekToBegin();
    auto doc = std::make_unique<CSketchDoc>(0);
    CArchive ar(&file, CArchive::load);
    ar.SetDocument(doc.get());
    doc->Serialize(ar);
    return doc;
}

// Returns the cause of an archive exception, -2 for another library exception and -1 when the
// record loads. The archive exception is caught first, because the handler for the base class
// would otherwise take it and the cause would be lost.
int KsaLoadCause(const std::string& bytes)
{
    CMemFile file;
    file.Write(bytes.data(), bytes.size());
    file.SeekToBegin();
    CSketchDoc doc(0);
    CArchive ar(&file, CArchive::load);
    ar.SetDocument(&doc);
    try {
        doc.Serialize(ar);
    } catch (const CArchiveException& e) {
        return e.m_cause;
    } catch (const CException&) {
        return -2;
    }
    return -1;
}

}  // namespace

TEST(SketchDocKSA, RecordCharactersGateTheirRows)
{
    KsaAlerts alerts;
    // Above 'K' the record is refused with cause 3.
    EXPECT_EQ(KsaLoadCause(std::string("L") + std::string(64, '\0')), 3);
    // 0x7F is 127, far above 'K' at 75. The record is a single byte long, so the refusal must come
    // from the character alone, before anything after it is read.
    EXPECT_EQ(KsaLoadCause("\x7f"), 3);

    auto source = KsaMakeDocument();
    source->SetMetadataXML(CString());
    {
        auto doc = KsaRoundTripRecord(*source, '8');
        EXPECT_EQ(doc->GetOpenedVersionChar(), '8');
    }
    // Below 31 the grid spacing is one value for both directions.
    {
        // '0' is 0x30, the last character before 0x31, where the record gains a second spacing
        // value. The vertical spacing is therefore expected to equal the horizontal one, whatever
        // the source held.
        auto doc = KsaRoundTripRecord(*source, '0');
        EXPECT_EQ(doc->GetGridSpacingX(), source->GetGridSpacingX());
        EXPECT_EQ(doc->GetGridSpacingY(), doc->GetGridSpacingX());
    }
    // Colours survive, also in the oldest forms that hold them.
    for (int c : {int('G'), int('?'), int('0'), 11}) {
        // Three of the values are printable characters (71, 63 and 48); the last is the plain
        // number 11, a record older than the printable ones. KsaRoundTripRecord takes an int so
        // that both can be passed.
        SCOPED_TRACE(c);
        auto doc = KsaRoundTripRecord(*source, c);
        EXPECT_EQ(doc->GetBackgroundColor().all, 0xFF123456u);
        EXPECT_EQ(doc->PaperBounds().xmax, 16000);
    }
}

TEST(SketchDocKSA, TheMoviesAccessibilityIsKept)
{
    KsaAlerts alerts;
    auto source = KsaMakeDocument();
    // The flags are a mix of true and false and the texts all differ, so a value read into the
    // wrong place shows up in at least one of the checks below.
    source->GetAccessibleInfo().SetAccessibiltyInfoDirect(true, CString::FromUtf8("Movie"), CString::FromUtf8("About"),
                                                          CString(), CString::FromUtf8("3"), false, true);
    auto doc = KsaRoundTripRecord(*source, 'K');
    const CAccessibleInfo& info = doc->GetAccessibleInfo();
    EXPECT_TRUE(info.GetAccIsSilent());
    EXPECT_TRUE(info.GetAccNoAutoLabeling());
    EXPECT_FALSE(info.GetAccForceSimple());
    EXPECT_EQ(info.GetAccName().ToUtf8(), "Movie");
    EXPECT_EQ(info.GetAccDescription().ToUtf8(), "About");
    EXPECT_EQ(info.GetAccRelativeTabIndex().ToUtf8(), "3");
}

TEST(SketchDocKSA, StoredOptionExistsFromCharacterEight)
{
    KsaAlerts alerts;
    auto source = KsaMakeDocument();
    // Both records come from the same source document and from neighbouring characters, so a
    // difference in length can come only from the rows that the higher one adds.
    std::string with, without;
    auto eight = KsaRoundTripRecord(*source, '8', &with);
    auto seven = KsaRoundTripRecord(*source, '7', &without);
    // Row 74 is the only row that '8' adds to '7': four bytes.
    EXPECT_EQ(with.size(), without.size() + 4);
}

TEST(SketchDocKSA, RecordOfCharacterOneHasNoSceneAndFailsToOpen)
{
    KsaAlerts alerts;
    const std::string path = KsaScratch("one.ksa");
    // The file is built by hand, because the save offers no target this old. It is a valid
    // compound file whose "Contents" stream holds the single byte 1, so the opening gets past the
    // container and fails in the record.
    KSA_IStorage* storage = nullptr;
    ASSERT_EQ(BexwStgCreateDocfile(CString::FromUtf8(path).GetString(), 0x11012, 0, &storage), 0);
    KSA_IStream* stream = nullptr;
    ASSERT_EQ(storage->CreateStream("Contents", 0x1011, 0, 0, &stream), 0);
    const uint8_t record[] = {1};
    uint32_t written = 0;
    stream->Write(record, 1, &written);
    stream->Release();
    ASSERT_EQ(storage->Commit(0), 0);
    storage->Release();

    CSketchDoc doc(0);
    EXPECT_FALSE(doc.OnOpenDocument(CString::FromUtf8(path).GetString()));
    EXPECT_EQ(doc.GetFirstPage(), nullptr);
    // One message, not two: the failure inside the record and the failed opening must not both
    // speak up.
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_NE(alerts.texts[0].find("An error occurred opening file"), std::string::npos);
    EXPECT_NE(alerts.texts[0].find("one.ksa"), std::string::npos);

    // A file that is no compound file fails the same way.
    { std::ofstream(KsaScratch("text.ksa")) << "plain text"; }
    CSketchDoc other(0);
    EXPECT_FALSE(other.OnOpenDocument(CString::FromUtf8(KsaScratch("text.ksa")).GetString()));
    // The messages are not cleared between the two openings, so a total of 2 means that this one
    // also gave exactly one.
    EXPECT_EQ(alerts.texts.size(), 2u);
}

TEST(SketchDocKSA, TrashedPagesAreNeitherListedNorStreamed)
{
    KsaAlerts alerts;
    auto doc = KsaMakeDocument();
    CDocumentPage* symbol = doc->GetFirstSymbol();
    // Moving the symbol to the trash folder does not delete it: it is still in the document when
    // the save runs. The save has to leave it out of the streams and out of the document record,
    // as a listed page without a stream could not be read.
    symbol->SetParentID(kTrashFolderID);
    const std::string path = KsaScratch("trash.ksa");
    ASSERT_NE(doc->DoFileSaveAs(CString::FromUtf8(path).GetString(), 10, false), nullptr);
    for (const auto& [name, bytes] : KsaStreams(path))
        EXPECT_NE(name.rfind("S ", 0), 0u) << name;
    CSketchDoc opened(0);
    ASSERT_TRUE(opened.OnOpenDocument(CString::FromUtf8(path).GetString()));
    EXPECT_EQ(opened.GetFirstSymbol(), nullptr);
}

TEST(SketchDocKSA, SaveAsWarnsAndAdjustsThePublishSettings)
{
    // A version-8 document saved under its own path for the current version
    // asks the conversion question with both names.
    {
        // The file on disk is version 8 while the open document saves as the current version by
        // default, which is what brings up the question. The answer 7 declines it, and the save
        // then returns false without an error message.
        KsaAlerts alerts;
        const std::string path = KsaScratch("v8.ksa");
        auto doc = KsaMakeDocument();
        ASSERT_NE(doc->DoFileSaveAs(CString::FromUtf8(path).GetString(), 8, false), nullptr);
        CSketchDoc opened(0);
        ASSERT_TRUE(opened.OnOpenDocument(CString::FromUtf8(path).GetString()));
        // Messages from the save and the opening above are dropped, so that the first text and
        // title below belong to the question.
        alerts.texts.clear();
        alerts.titles.clear();
        alerts.answer = 7;
        const std::string before = KsaFileBytes(path);
        EXPECT_FALSE(opened.OnSaveDocument(CString::FromUtf8(KsaScratch("v8.xks")).GetString()));
        ASSERT_EQ(alerts.texts.size(), 1u) << alerts.texts.back();
        EXPECT_NE(alerts.texts[0].find("Kesto 8"), std::string::npos) << alerts.texts[0];
        EXPECT_NE(alerts.texts[0].find("Kesto Ostwyn"), std::string::npos);
        EXPECT_EQ(alerts.titles[0], "Kesto Compatibility") << alerts.texts[0];
        // Declined: nothing written.
        EXPECT_FALSE(fs::exists(KsaScratch("v8.xks")));
        EXPECT_EQ(KsaFileBytes(path), before);
        // An auto-recovery write never asks.
        alerts.texts.clear();
        // With write purpose 1 the check returns true, meaning that the write may go ahead,
        // without showing anything.
        opened.SetWritePurpose(1);
        EXPECT_TRUE(opened.PromptForSaveAsWarning());
        EXPECT_TRUE(alerts.texts.empty());
    }
    // A stage wider than 2880 pixels is lost by targets up to 11.
    {
        auto doc = KsaMakeDocument();
        // Widths are stored at 20 units to a pixel, so 3000 * 20 is 60000 units, above the limit
        // of 2880 pixels or 57600 units. The height of 8000 units, 400 pixels, stays below it, so
        // exactly one warning is expected.
        doc->SetPaperBounds(SRECT{0, 3000 * 20, 0, 8000});
        CStringArray warnings;
        EXPECT_TRUE(doc->GetSerializeWarning(11, warnings));
        ASSERT_EQ(warnings.GetSize(), 1);
        EXPECT_EQ(warnings.GetAt(0), CString(u"Stage size larger than 2880 pixels"));
        CStringArray none;
        // The current version can hold this stage, so the same document gives no warning. The
        // function's result says whether anything was added to the array.
        EXPECT_FALSE(doc->GetSerializeWarning(130, none));

        KsaAlerts alerts;
        // Declining must leave no trace: no file under the new name, and the document back at the
        // current version.
        alerts.answer = 7;
        const std::string path = KsaScratch("wide.ksa");
        EXPECT_EQ(doc->DoFileSaveAs(CString::FromUtf8(path).GetString(), 10, false), nullptr);
        ASSERT_EQ(alerts.texts.size(), 1u);
        EXPECT_NE(alerts.texts[0].find("Stage size larger than 2880 pixels"), std::string::npos);
        EXPECT_FALSE(fs::exists(path));
        EXPECT_EQ(doc->GetKsaVersionForSaveAs(), 130);
    }
    // Target 10 with the 10.2 player writes version 10 and the plain player.
    {
        KsaAlerts alerts;
        auto doc = KsaMakeDocument();
        doc->WritePublishProfileString(u"Vector", u"External Player", CString(u"kestoplayer10.2"));
        // 13 is a player version that target 10 can't keep. The save lowers it to 10 and changes
        // the player's name with it in the open document too, so both settings still agree
        // afterwards.
        doc->WritePublishProfileInt(u"Vector", u"Version", 13);
        ASSERT_NE(doc->DoFileSaveAs(CString::FromUtf8(KsaScratch("p10.ksa")).GetString(), 10, false), nullptr);
        EXPECT_EQ(doc->GetPublishProfileInt(u"Vector", u"Version", 0), 10);
        EXPECT_EQ(doc->GetPublishProfileString(u"Vector", u"External Player", u""), CString(u"KestoPlayer10"));
        EXPECT_EQ(doc->GetXksFormatVersion(), 2.3f);
    }
    // Save As for the current version of a current document asks nothing and
    // writes the player version.
    {
        KsaAlerts alerts;
        auto doc = KsaMakeDocument();
        // A new document was not read from a file and has no character yet. 'K' is the highest
        // character the reader accepts, and setting it makes the document count as current, so no
        // question is asked.
        doc->SetOpenedVersionChar('K');
        ASSERT_NE(doc->DoFileSaveAs(CString::FromUtf8(KsaScratch("cur.ksa")).GetString(), 130, false), nullptr);
        EXPECT_TRUE(alerts.texts.empty());
        // The stored value is not of interest, only whether the key was written. found tells that
        // apart from the fallback 0.
        signed char found = 0;
        doc->GetPublishProfileInt(u"Vector", u"Version", 0, &found);
        EXPECT_TRUE(found);
        EXPECT_NE(doc->GetRootStorage(), nullptr);  // not closed
    }
    // Version names.
    EXPECT_EQ(CSketchDoc::VersionName(9), CString(u"Kesto Dunmere3"));
    // A version without a name gives an empty text, so callers have to be ready for it when they
    // build a message.
    EXPECT_EQ(CSketchDoc::VersionName(5), CString());
}

namespace {

// Records the trace lines written while it lives.
struct KsaTrace : kestoprocore::trace::TraceHandler
{
    // Works like KsaAlerts: it installs itself, remembers the handler before it and puts that back
    // at the end, so instances must be nested and not copied.
    KsaTrace() { previous = kestoprocore::trace::InstallMasterTraceHandler(this); }
    ~KsaTrace() override { kestoprocore::trace::InstallMasterTraceHandler(previous); }
    void HandleAppendString(const std::u16string& text) override { lines.push_back(CString(text).ToUtf8()); }
    kestoprocore::trace::TraceHandler* previous = nullptr;
    std::vector<std::string> lines;
};

}  // namespace

// Every name in a folder, with sub-folders.
std::vector<std::string> KsaListing(const std::string& folder)
{
    // Folders are listed as well as files. The names are sorted because the order of directory
    // iteration is not specified, and two listings of the same folder could otherwise differ.
    // Contents are not looked at.
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.push_back(fs::relative(entry.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

// The document written as a folder and as a package, also one named like a
// folder's document file, opens again with the same content, without a
// message, and leaves the folder around it as it was; saved again it keeps
// its form.
TEST(SketchDocKSA, TheDocumentOpensAgainFromAFolderAndAPackageOfAnyName)
{
    struct Case
    {
        const char* name;
        bool folder;
    };
    // The form does not follow from the name: "Doc.ksa" is written as a package here, although
    // other tests use that ending for binary documents, and "Doc.xks" can be a package or the
    // document file of a folder.
    for (const Case& c : {Case{"Doc.ksa", false}, Case{"Doc.xks", false}, Case{"Doc/Doc.xks", true}}) {
        SCOPED_TRACE(c.name);
        const std::string root = KsaScratch(std::string("reopen-") + (c.folder ? "folder" : c.name));
        fs::remove_all(root);
        // Only the root is created. In the folder case the "Doc" folder below it does not exist
        // yet, so the save has to make it.
        fs::create_directories(root);
        const std::string path = root + "/" + c.name;
        KsaAlerts alerts;
        auto doc = KsaMakeDocument();
        // The dump is taken before the first save, so it shows the document as built; comparing
        // with a dump made afterwards could hide something the save itself changed.
        const std::string expected = XKSDocumentDump(doc.get());
        doc->SetOpenedAsXKSFolder(c.folder);
        ASSERT_TRUE(doc->OnSaveDocument(CString::FromUtf8(path).GetString()));
        ASSERT_EQ(IsAZipContainer(CString::FromUtf8(path)), !c.folder);
        const std::vector<std::string> written = KsaListing(root);

        // The first round reads what the new document wrote, the second what the reopened one
        // wrote in the round before. A loss that appears only when a document that was read is
        // saved again shows up in round 1.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            // Made before the document, so that trace lines from its opening are recorded. The
            // check below expects none at all, as a value the reader could not use would be
            // reported here.
            KsaTrace trace;
            CSketchDoc opened(0);
            ASSERT_TRUE(opened.OnOpenDocument(CString::FromUtf8(path).GetString()));
            EXPECT_TRUE(opened.IsXKS());
            EXPECT_EQ(opened.IsOpenedAsXKSFolder(), c.folder);
            EXPECT_EQ(XKSDocumentDump(&opened), expected);
            EXPECT_EQ(KsaListing(root), written);
            EXPECT_TRUE(trace.lines.empty()) << trace.lines.front();
                // Saved into its own place, it stays what it was.
            opened.SetModifiedFlag(true);
            ASSERT_TRUE(opened.OnSaveDocument(CString::FromUtf8(path).GetString()));
            EXPECT_EQ(IsAZipContainer(CString::FromUtf8(path)), !c.folder);
            EXPECT_EQ(KsaListing(root), written);
        }
    }
}

// An ".xks" file that is neither a package nor the document file of a
// folder fails to open with a message and adds nothing beside it.
TEST(SketchDocKSA, AStrayXksFileFailsToOpenAndLeavesItsFolderAlone)
{
    const std::string root = KsaScratch("stray");
    fs::create_directories(root);
    { std::ofstream(root + "/note.xks") << "not a document"; }
    KsaAlerts alerts;
    CSketchDoc doc(0);
    EXPECT_FALSE(doc.OnOpenDocument(CString::FromUtf8(root + "/note.xks").GetString()));
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_NE(alerts.texts[0].find("An error occurred opening file"), std::string::npos) << alerts.texts[0];
    // Exactly the one file put there: the failed opening may not leave a folder, a cache or a
    // temporary file behind.
    EXPECT_EQ(KsaListing(root), std::vector<std::string>{"note.xks"});
}

// Replaces the stream of the document's second scene with bytes no page
// record starts with.
void KsaDamageSecondScene(const std::string& path)
{
    // The scene's stream name is chosen by the document, so a probe opens the file to ask for it.
    // The probe is closed again before the storage is opened for writing. An ASSERT that fails in
    // here ends this helper alone, and the calling test goes on.
    std::string stream;
    {
        CSketchDoc probe(0);
        ASSERT_TRUE(probe.OnOpenDocument(CString::FromUtf8(path).GetString()));
        stream = probe.GetFirstPage()->GetNextPage()->GetStreamName().ToUtf8();
    }
    corvanequib::Storage* storage = nullptr;
    ASSERT_EQ(corvanequib::StgOpenStorage(path.c_str(), corvanequib::kModeReadWrite | corvanequib::kModeTransacted,
                                          &storage),
              corvanequib::kOK);
    corvanequib::Stream* out = nullptr;
    // Creating a stream under an existing name with kModeCreate replaces it, so the old content is
    // gone and the document record, which names the stream, is left as it was.
    ASSERT_EQ(storage->CreateStream(stream.c_str(), corvanequib::kModeReadWrite | corvanequib::kModeCreate, &out),
              corvanequib::kOK);
    const std::string garbage(64, '\xEE');
    uint32_t written = 0;
    out->Write(garbage.data(), static_cast<uint32_t>(garbage.size()), &written);
    out->Release();
    // The storage is opened as transacted, so the damage reaches the file with this Commit;
    // releasing it without one would discard the change.
    ASSERT_EQ(storage->Commit(0), corvanequib::kOK);
    storage->Release();
}

// A scene whose stored content cannot be read is never written over: saving
// the document, as a binary document into its own file or as a folder, fails
// with a message naming the scene and leaves the disk as it was, whether the
// scene was loaded before the save or only by it.
TEST(SketchDocKSA, ASceneThatFailedToLoadIsNeverWrittenOver)
{
    struct Case
    {
        const char* name;
        bool folder;
        bool loadFirst;
    };
    // Four combinations of two questions: whether the save goes into the binary file or a new
    // folder, and whether the damage is known before the save or discovered by it.
    for (const Case& c : {Case{"binary, loaded before", false, true}, Case{"binary, loaded by the save", false, false},
                          Case{"folder, loaded before", true, true}, Case{"folder, loaded by the save", true, false}}) {
        SCOPED_TRACE(c.name);
        const std::string path = KsaScratch("damaged.ksa");
        const std::string folder = KsaScratch("damaged-folder");
        fs::remove_all(folder);
        {
            auto doc = KsaMakeDocument();
            // The message has to name the scene, so it gets a label that the check can look for in
            // quotes.
            doc->GetFirstPage()->GetNextPage()->SetLabel(u"Second Scene");
            ASSERT_NE(doc->DoFileSaveAs(CString::FromUtf8(path).GetString(), 10, false), nullptr);
        }
        KsaDamageSecondScene(path);
        const std::string before = KsaFileBytes(path);

        KsaAlerts alerts;
        CSketchDoc opened(0);
        ASSERT_TRUE(opened.OnOpenDocument(CString::FromUtf8(path).GetString()));
        CDocumentPage* damaged = opened.GetFirstPage()->GetNextPage();
        ASSERT_NE(damaged, nullptr);
        if (c.loadFirst) {
            // The failed load marks the page as damaged, and the mark must outlast the Release. If
            // the save took the page for an empty one that was loaded, it would write that over
            // the stored bytes.
            damaged->AddRef();
            EXPECT_TRUE(damaged->IsContentDamaged());
            damaged->Release();
        }
        alerts.texts.clear();
        const std::string target = c.folder ? folder + "/Doc.xks" : path;
        if (c.folder)
            opened.SetFolderFormat(true);
        // The folder is saved as the current version and the binary file as version 10. In both
        // cases the save must fail before it touches the disk, and in the cases without an earlier
        // load it is the save itself that sets the damage mark checked next.
        EXPECT_EQ(opened.DoFileSaveAs(CString::FromUtf8(target).GetString(), c.folder ? 130 : 10, false), nullptr);
        EXPECT_TRUE(damaged->IsContentDamaged());
        EXPECT_TRUE(alerts.Saw("\"Second Scene\" could not be read")) << (alerts.texts.empty() ? "" : alerts.texts[0]);
        EXPECT_EQ(KsaFileBytes(path), before);
        EXPECT_FALSE(fs::exists(folder + "/Doc.xks"));
        EXPECT_FALSE(fs::exists(folder + "/DOMDocument.xml"));
    }
}

// A guard holds every page loaded while it lives; when a page cannot be
// loaded it holds none, and the document is marked so that the next guard
// does not try again.
TEST(SketchDocKSA, AllPagesStayLoadedWhileTheGuardLives)
{
    KsaAlerts alerts;
    const std::string path = KsaScratch("allpages.ksa");
    // The document is a temporary that ends with this statement, so the file is free when it is
    // opened below.
    ASSERT_NE(KsaMakeDocument()->DoFileSaveAs(CString::FromUtf8(path).GetString(), 10, false), nullptr);
    {
        CSketchDoc opened(0);
        ASSERT_TRUE(opened.OnOpenDocument(CString::FromUtf8(path).GetString()));
        const std::vector<CDocumentPage*> pages = {opened.GetFirstPage(), opened.GetFirstPage()->GetNextPage(),
                                                   opened.GetFirstSymbol()};
        {
            StTempLoadAllPages all(&opened);
            EXPECT_EQ(StTempLoadAllPages::s_TempAllPagesLoader, &all);
            EXPECT_TRUE(StTempLoadAllPages::s_AllLoaded);
            for (CDocumentPage* page : pages) {
                EXPECT_NE(page->GetContent(), nullptr);
                // Exactly one hold for each page: a guard that held a page twice would leave it
                // loaded after the guard has gone.
                EXPECT_EQ(page->GetRefCount(), 1);
            }
        }
        EXPECT_EQ(StTempLoadAllPages::s_TempAllPagesLoader, nullptr);
        for (CDocumentPage* page : pages)
            EXPECT_EQ(page->GetRefCount(), 0);
        // The mark stands for a failed attempt, so a guard that loaded everything must leave it
        // unset, and the next guard will load the pages again.
        EXPECT_FALSE(opened.AllPagesLoadedMark());
    }

    KsaDamageSecondScene(path);
    CSketchDoc damaged(0);
    ASSERT_TRUE(damaged.OnOpenDocument(CString::FromUtf8(path).GetString()));
    {
        StTempLoadAllPages all(&damaged);
        EXPECT_FALSE(StTempLoadAllPages::s_AllLoaded);
        // The first scene can be read and comes before the damaged one, so the guard had already
        // held it. Finding 0 here shows that such holds are given back when a later page fails.
        EXPECT_EQ(damaged.GetFirstPage()->GetRefCount(), 0);
        EXPECT_EQ(damaged.GetFirstSymbol()->GetRefCount(), 0);
    }
    EXPECT_TRUE(damaged.AllPagesLoadedMark());
    {
        // Marked: the next guard loads nothing.
        StTempLoadAllPages again(&damaged);
        // The symbol itself can be read, so its count of 0 means that the marked document made the
        // guard stop before loading, not that loading failed.
        EXPECT_FALSE(StTempLoadAllPages::s_AllLoaded);
        EXPECT_EQ(damaged.GetFirstSymbol()->GetRefCount(), 0);
    }
}

// Font items saved in each form and opened again keep their settings. The
// binary record has no room for the embedding ranges and characters, and
// writes its flags word as 0; the text style record before version 10 gives
// a font that is not installed an installed substitute.
TEST(SketchDocKSA, FontItemsKeepTheirSettingsInEveryForm)
{
    // Each row lists what its form is able to keep, and the checks at the end read their expected
    // values from it. A new form needs a row, not new checks.
    struct Case
    {
        const char* name;
        int target;  // 0: the current folder or package form
        bool folder;
        bool keepsEmbedding;  // the flags, ranges and characters
        bool keepsMissingFont;
    };
    const Case cases[] = {
        {"fonts9.ksa", 9, false, false, false},
        {"fonts10.ksa", 10, false, false, true},
        {"fonts.xks", 0, false, true, true},
        {"fonts/fonts.xks", 0, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The index of the row, 0 to 3, names the folder. It is taken from the address of c, so
        // the loop variable must stay a reference into cases; a copy would give a meaningless
        // number.
        const std::string root = KsaScratch(std::string("fontitems-") + std::to_string(&c - cases));
        fs::remove_all(root);
        fs::create_directories(root);
        const std::string path = root + "/" + c.name;
        KsaAlerts alerts;
        auto doc = KsaMakeDocument();
        auto* item = new CFontElem;
        item->Create(doc.get(), true);
        item->SetLabel(u"Body Font", false);
        // The item gives out its style as const, so a copy is changed and then handed back as a
        // whole.
        CTextStyle style = *item->GetTextStyle();
        style.StyleSetFont(u"NoSuchFontAnywhere");
        style.SetBoldItalic(u"NoSuchFontAnywhere", true, false, true);
        style.size = 250;  // 12.5 points
        item->SetTextStyle(style);
        // The number also matters for later items: after reading, the document's next font number
        // must be above 7, or a new font could take one that is in use.
        item->SetFontID(7);
        item->SetEmbedRanges(u"1|2|4|3");
        item->SetIncludedCharacters(u"abc\u00e9");
        item->SetIncludeVariants(true);
        const TLibraryItemID id = item->GetID();

        if (c.target) {
            ASSERT_EQ(doc->DoFileSaveAs(CString::FromUtf8(path).GetString(), c.target, false), doc.get());
        } else {
            doc->SetOpenedAsXKSFolder(c.folder);
            ASSERT_TRUE(doc->OnSaveDocument(CString::FromUtf8(path).GetString()));
        }
        if (c.folder) {
            // Only the folder form leaves the XML as a file of its own that can be searched
            // directly.
            const std::string xml = KsaFileBytes(root + "/fonts/DOMDocument.xml");
            EXPECT_NE(xml.find("<DOMFontItem "), std::string::npos);
            EXPECT_NE(xml.find("embedRanges=\"1|2|4|3\""), std::string::npos);
            // The XML check by the outside tool runs only where the tool is installed; the test
            // does not depend on it.
            if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
                EXPECT_EQ(std::system(("xmllint --noout '" + root + "/fonts/DOMDocument.xml'").c_str()), 0);
            }
        }

        CSketchDoc opened(0);
        ASSERT_TRUE(opened.OnOpenDocument(CString::FromUtf8(path).GetString()));
        const CFontElem* read = opened.GetFirstFont();
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetNextFont(), nullptr);
        EXPECT_EQ(read->GetName(), CString(u"Body Font"));
        const CTextStyle* back = read->GetTextStyle();
        // The style record for target 9 puts an installed font in place of the missing one, and
        // which one depends on the machine, so the font is checked only where its name is kept.
        if (c.keepsMissingFont) {
            EXPECT_EQ(back->fontKey, 0u);
            EXPECT_EQ(back->missingFontName.ToUtf8(), "NoSuchFontAnywhere");
            // The faces asked for of a font that is not installed.
            EXPECT_TRUE(back->bold || back->requestedBold);
            EXPECT_FALSE(back->italic || back->requestedItalic);
        }
        EXPECT_EQ(read->GetTextStyle()->size, 250);
        EXPECT_EQ(read->GetFontID(), 7);
        EXPECT_GT(opened.GetNextFontNumber(), 7);
        EXPECT_EQ(read->GetID(), id);
        EXPECT_EQ(read->GetEmbedRanges(), CString(c.keepsEmbedding ? u"1|2|4|3" : u""));
        EXPECT_EQ(read->GetIncludedCharacters(), CString(c.keepsEmbedding ? u"abc\u00e9" : u""));
        EXPECT_EQ(read->GetFlags(), c.keepsEmbedding ? uint32_t(CFontElem::kIncludeVariants) : 0u);
        EXPECT_TRUE(read->IsValid());
        // The name with a trailing star has to find the item labelled without it.
        EXPECT_EQ(CFontElem::FindFontElem(&opened, u"Body Font*"), read);
    }
}

// A font record of a schema this program does not know fails the open with
// a message and no crash.
TEST(SketchDocKSA, DamagedFontRecordsFailToOpen)
{
    KsaAlerts alerts;
    const std::string path = KsaScratch("fontsdamaged.ksa");
    {
        auto doc = KsaMakeDocument();
        auto* item = new CFontElem;
        item->Create(doc.get(), true);
        // The label must be a text that occurs nowhere else in the file, because the record is
        // found by searching the raw bytes for it.
        item->SetLabel(u"QQFONTNAMEQQ", false);
        ASSERT_EQ(doc->DoFileSaveAs(CString::FromUtf8(path).GetString(), 10, false), doc.get());
    }
    // The record starts with its schema byte, right before the name's
    // UTF-16 form (a length mark, then the units).
    const std::string bytes = KsaFileBytes(path);
    std::string name;
    // Builds the name as UTF-16 with the low byte first: 'Q' becomes 0x51 0x00, and the 12 letters
    // give 24 bytes. The braces make a string of two characters, including the zero.
    for (char ch : std::string("QQFONTNAMEQQ"))
        name += std::string{ch, '\0'};
    const size_t at = bytes.find(name);
    ASSERT_NE(at, std::string::npos);
    // Walks back from the name to the nearest byte with the value 3, the schema this program
    // writes. Between the two lies only the length mark, so the byte must be at most seven places
    // before the name; the assertion below stops the test if the record's layout has changed.
    size_t schemaAt = at;
    while (schemaAt > 0 && static_cast<uint8_t>(bytes[schemaAt]) != 3)
        --schemaAt;
    ASSERT_GT(schemaAt, at - 8);
    // 4 is the first value above the known schema and 0xFF the highest a byte can hold, so both
    // ends of the unknown range are tried.
    for (uint8_t damage : {uint8_t{4}, uint8_t{0xFF}}) {
        SCOPED_TRACE(int(damage));
        std::string broken = bytes;
        // One byte is replaced and nothing moves, so the container stays valid and the failure
        // comes from the font record.
        broken[schemaAt] = static_cast<char>(damage);
        const std::string brokenPath = KsaScratch("fontsdamaged-" + std::to_string(damage) + ".ksa");
        {
            std::ofstream out(brokenPath, std::ios::binary);
            out << broken;
        }
        alerts.texts.clear();
        CSketchDoc opened(0);
        EXPECT_FALSE(opened.OnOpenDocument(CString::FromUtf8(brokenPath).GetString()));
        EXPECT_FALSE(alerts.texts.empty());
    }
}

namespace {

// A document whose first scene places its one font item.
std::unique_ptr<CSketchDoc> KsaFontPlacementDocument()
{
    // The helper returns a value, so it can't use ASSERT. A missing layer is recorded as a
    // failure, and the placement is then skipped instead of being added through a null pointer.
    auto doc = KsaMakeDocument();
    auto* item = new CFontElem;
    item->Create(doc.get(), true);
    item->SetLabel(u"Caption Font", false);
    item->SetFontID(5);
    CPicFrame* frame = doc->GetFirstPage()->DefaultLayer();
    EXPECT_NE(frame, nullptr);
    if (frame)
        frame->AddChild(new CPicFont(item), CPicObj::kLast);
    // The history is emptied, so that no undo step from building the document holds on to the item
    // or its placement.
    doc->FreeTransactions(0);
    return doc;
}

}  // namespace

// A font placement saved at each binary target opens bound to the item of
// the reading document, its use counted.
TEST(SketchDocKSA, FontPlacementsOpenBoundToTheirItem)
{
    for (int target : {9, 10}) {
        SCOPED_TRACE(target);
        KsaAlerts alerts;
        auto doc = KsaFontPlacementDocument();
        const std::string path = KsaScratch("fontplacement" + std::to_string(target) + ".ksa");
        ASSERT_EQ(doc->DoFileSaveAs(CString::FromUtf8(path).GetString(), target, false), doc.get());

        CSketchDoc opened(0);
        ASSERT_TRUE(opened.OnOpenDocument(CString::FromUtf8(path).GetString()));
        CFontElem* item = opened.GetFirstFont();
        ASSERT_NE(item, nullptr);
        opened.GetFirstPage()->AddRef();
        CPicObj* read = FirstObject(opened.GetFirstPage());
        ASSERT_NE(read, nullptr);
        ASSERT_TRUE(read->IsPicFont());
        // Compares pointers: the placement must lead to the very item in the library, not to a
        // copy with the same settings, or later changes to the item would not reach it.
        EXPECT_EQ(read->GetCPicFontPtr()->GetFont(), item);
        EXPECT_EQ(item->GetFontID(), 5);
        EXPECT_GE(item->GetRefCount(), 1u);
        opened.GetFirstPage()->Release();
    }
}

// Writes the font placement seeds of the binary document fuzz targets into
// the folder named by KESTO_SEED_DIR (run by hand with
// --gtest_also_run_disabled_tests): "font-placement10.ksa" for the binary
// document target, "binary-font-placement10.bin" (the form byte 0, then the
// file) for the target that opens documents of every form.
TEST(SketchDocKSA, DISABLED_WriteFontPlacementFuzzSeeds)
{
    const char* dir = std::getenv("KESTO_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    KsaAlerts alerts;
    auto doc = KsaFontPlacementDocument();
    const std::string path = (fs::path(dir) / "font-placement10.ksa").string();
    ASSERT_EQ(doc->DoFileSaveAs(CString::FromUtf8(path).GetString(), 10, false), doc.get());
    // Opened after the save above, whose file is read back and copied in behind the form byte, so
    // both seeds hold the same document.
    std::ofstream out(fs::path(dir) / "binary-font-placement10.bin", std::ios::binary);
    out << '\0' << KsaFileBytes(path);
}

// Seeds of the media content target: each kind's content as the binary
// document's stream and as the folder's media file (see
// fuzz/MediaTemplate_p.h). KESTO_SEED_DIR=... --gtest_also_run_disabled_tests.
TEST(SketchDocKSA, DISABLED_WriteMediaContentFuzzSeeds)
{
    const char* dir = std::getenv("KESTO_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    // The names go with the kinds by position, so the list has to follow the numbering that
    // TemplateOf uses.
    const char* names[fuzzmedia::kKinds] = {"bitmap", "sound", "video"};
    for (int kind = 0; kind < fuzzmedia::kKinds; ++kind) {
        const fuzzmedia::Template& t = fuzzmedia::TemplateOf(kind);
        ASSERT_FALSE(t.stream.empty()) << names[kind];
        ASSERT_FALSE(t.content.empty()) << names[kind];
        // The folder form keeps an item's content in the "bin" folder beside the folder of the
        // template, under the stream's name with ".dat" added.
        const std::vector<uint8_t> file = fuzzmedia::ReadAll(t.folder.parent_path() / "bin" / (t.stream + ".dat"));
        ASSERT_FALSE(file.empty()) << names[kind];
        for (bool folder : {false, true}) {
            std::ofstream out(fs::path(dir) / (std::string(folder ? "folder-" : "binary-") + names[kind]),
                              std::ios::binary);
            // The first byte tells the target what follows: the low bits hold the kind and 0x10
            // marks the folder form. A sound (1) from a folder gives 0x11, the same sound from a
            // binary document 0x01.
            out.put(static_cast<char>(kind | (folder ? 0x10 : 0)));
            const std::vector<uint8_t>& bytes = folder ? file : t.content;
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
    }
}

// A compiled clip item with its package tree and package record comes back
// from every form its target stores it in.
TEST(SketchDocKSA, CompiledClipItemsComeBackInEveryForm)
{
    struct Case
    {
        const char* name;
        int target;  // 0: the current folder or package form
        bool folder;
        bool keepsVersions;
        bool keepsPackage;
    };
    const Case cases[] = {
        {"clip8.ksa", 8, false, true, false},
        {"clip10.ksa", 10, false, true, true},
        {"clip.xks", 0, false, true, true},
        {"clip/clip.xks", 0, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string root = KsaScratch(std::string("compiledclip-") + std::to_string(&c - cases));
        fs::remove_all(root);
        fs::create_directories(root);
        const std::string path = root + "/" + c.name;
        KsaAlerts alerts;
        auto doc = KsaMakeDocument();
        CString itemPath(u"Clips/Ball");
        // Making the item does not put it into the library; the Add call after the check does
        // that.
        CSwfPage* item = doc->GetLibraryController()->MakeCompiledClip(itemPath);
        ASSERT_NE(item, nullptr);
        doc->GetLibraryController()->Add(item);
        item->SetRootSymbolID(u"pkg.Ball");
        item->SetMovieRect(SRECT{-100, 300, 50, 250});
        item->SetMinimumPlayerVersion(9);
        item->SetActionScriptVersion(3);
        item->m_time = CTime(1700000000);
        item->m_flag = true;
        item->m_content = u"<content a=\"1\"/>";
        auto asset = std::make_unique<CSwcItem>();
        asset->SetSwcItemName(u"asset");
        auto nested = std::make_unique<CSwcItem>();
        nested->SetSwcItemName(u"nested");
        // Ownership moves into the tree here, so the nested item is finished before the move; the
        // local pointer is null afterwards. The same holds for the two moves below.
        asset->m_includes.push_back(std::move(nested));
        item->m_assetMap[CString(u"k1")] = std::move(asset);
        auto after = std::make_unique<CSwcItem>();
        after->SetSwcItemName(u"after");
        after->m_time = CTime(42);
        item->m_exportAfter.push_back(std::move(after));
        auto* swc = new CSwc;
        const std::vector<uint8_t> ballBytes{'P', 'K', 3, 4, 0, 9};
        swc->SetHash(BallHash());
        swc->SetBytes(ballBytes);
        swc->SetDefinitions({CString(u"pkg.Ball")});
        // The link has two sides: the cache entry records the item as a user, and the item stores
        // the key. The save writes only files that have a user, and the reader finds the file by
        // the key, so setting one side alone would lose it.
        doc->GetSwcCache()->AddSwcToCache(BallHash(), swc)->AddReference(item);
        item->SetSwcKey(BallHash());
        // A file no item uses stays out of every written form.
        auto* unused = new CSwc;
        unused->SetHash(CString(u"unused"));
        unused->SetBytes({'P', 'K', 9, 9});
        doc->GetSwcCache()->AddSwcToCache(CString(u"unused"), unused);

        if (c.target) {
            ASSERT_EQ(doc->DoFileSaveAs(CString::FromUtf8(path).GetString(), c.target, false), doc.get());
        } else {
            doc->SetOpenedAsXKSFolder(c.folder);
            ASSERT_TRUE(doc->OnSaveDocument(CString::FromUtf8(path).GetString()));
        }
        if (c.folder) {
            // Saving again replaces the package's file.
            ASSERT_TRUE(doc->OnSaveDocument(CString::FromUtf8(path).GetString()));
            // After two saves there must still be one component file: the second save may not
            // leave the first one's file lying beside its own.
            int packages = 0;
            for (const auto& entry : fs::directory_iterator(root + "/clip/bin"))
                packages += entry.path().extension() == ".swc";
            EXPECT_EQ(packages, 1);
            const std::string xml = KsaFileBytes(root + "/clip/DOMDocument.xml");
            EXPECT_NE(xml.find("<DOMCompiledClipItem "), std::string::npos);
            // The file is written once, in the document's list after the
            // items, with its class names; the item names it by its hash.
            const size_t list = xml.find("<swcCache>");
            ASSERT_NE(list, std::string::npos);
            EXPECT_EQ(xml.find("<swcCache>", list + 1), std::string::npos);
            EXPECT_GT(list, xml.find("<DOMCompiledClipItem "));
            EXPECT_NE(xml.find("pkg.Ball", list), std::string::npos);
            // The first and the last occurrence being the same means that there is exactly one in
            // the whole document.
            EXPECT_EQ(xml.find("binHref"), xml.rfind("binHref")) << "one file element";
            if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
                EXPECT_EQ(std::system(("xmllint --noout '" + root + "/clip/DOMDocument.xml'").c_str()), 0);
                // An independent reader finds one file in the list, and its
                // bytes under the name the list gives.
                const std::string names = root + "/swc-names.txt";
                ASSERT_EQ(std::system(("xmllint --xpath 'string(//*[local-name()=\"swcCache\"]/*/@binHref)' '" +
                                       root + "/clip/DOMDocument.xml' > '" + names + "'")
                                          .c_str()),
                          0);
                // The tool ends its output with a line break, which is not part of the file name
                // and is cut off before the path is built.
                std::string binName = KsaFileBytes(names);
                while (!binName.empty() && (binName.back() == '\n' || binName.back() == '\r'))
                    binName.pop_back();
                ASSERT_FALSE(binName.empty());
                // The length is given because the bytes contain a zero, at which a plain literal
                // would end. "\t" is the byte 9, so this is the same content as in BallHash.
                EXPECT_EQ(KsaFileBytes(root + "/clip/bin/" + binName), std::string("PK\3\4\0\t", 6));
            }
        } else if (!c.target && std::system("command -v unzip >/dev/null 2>&1") == 0) {
            EXPECT_EQ(std::system(("unzip -tq '" + path + "' >/dev/null").c_str()), 0);
            // Counts the names ending in ".swc" in the package. The result 1 shows that the used
            // file was written and the unused one left out.
            EXPECT_EQ(std::system(("test \"$(unzip -Z1 '" + path + "' | grep -c '\\.swc$')\" = 1").c_str()), 0)
                << "the used file only";
        }

        CSketchDoc opened(0);
        ASSERT_TRUE(opened.OnOpenDocument(CString::FromUtf8(path).GetString()));
        CSwfPage* read = nullptr;
        for (CMediaElem* media = MediaDocument::GetFirstMedia(&opened); media; media = media->nextMedia)
            if (media->GetCSwfPagePtr())
                read = media->GetCSwfPagePtr();
        ASSERT_NE(read, nullptr);
        CString libraryPath;
        read->GetLibraryPath(libraryPath);
        EXPECT_EQ(libraryPath, CString(u"Clips/Ball"));
        EXPECT_EQ(read->GetRootSymbolID(), CString(u"pkg.Ball"));
        EXPECT_EQ(read->GetMovieRect().xmin, -100);
        EXPECT_EQ(read->GetMovieRect().xmax, 300);
        EXPECT_EQ(read->GetMovieRect().ymin, 50);
        EXPECT_EQ(read->GetMovieRect().ymax, 250);
        EXPECT_EQ(read->GetActionScriptVersion(), c.keepsVersions ? 3 : 0);
        EXPECT_EQ(read->GetMinimumPlayerVersion(), c.keepsVersions ? 9 : 0);
        EXPECT_TRUE(read->IsSwcProcessed());
        EXPECT_EQ(read->m_time.GetTime(), 1700000000);
        EXPECT_TRUE(read->m_flag);
        EXPECT_EQ(read->m_content, CString(u"<content a=\"1\"/>"));
        // The key is checked before the map is read with [], which would quietly add an empty
        // entry for a missing one and then follow a null pointer.
        ASSERT_EQ(read->m_assetMap.count(CString(u"k1")), 1u);
        const CSwcItem& readAsset = *read->m_assetMap[CString(u"k1")];
        EXPECT_EQ(readAsset.GetSwcItemName(), CString(u"asset"));
        ASSERT_EQ(readAsset.m_includes.size(), 1u);
        EXPECT_EQ(readAsset.m_includes[0]->GetSwcItemName(), CString(u"nested"));
        ASSERT_EQ(read->m_exportAfter.size(), 1u);
        EXPECT_EQ(read->m_exportAfter[0]->m_time.GetTime(), 42);
        // Version 8 has no room for the package record, so the item comes back with an empty key
        // and the cache stays empty. The item's own settings are kept all the same.
        EXPECT_EQ(read->GetSwcKey(), (c.keepsPackage ? BallHash() : CString()));
        CSwc* readSwc = opened.GetSwcCache()->GetSwcForHash(BallHash());
        if (c.keepsPackage) {
            ASSERT_NE(readSwc, nullptr);
            EXPECT_EQ(readSwc->GetBytes(), (std::vector<uint8_t>{'P', 'K', 3, 4, 0, 9}));
            EXPECT_TRUE(readSwc->HasDefinition(u"pkg.Ball"));
            EXPECT_EQ(readSwc->GetDefinitions().size(), 1u);
            EXPECT_TRUE(readSwc->GetUsedForExport());
        } else {
            EXPECT_EQ(readSwc, nullptr);
        }
        EXPECT_EQ(opened.GetSwcCache()->GetSwcForHash(u"unused"), nullptr);
        EXPECT_EQ(opened.GetSwcCache()->GetCount(), c.keepsPackage ? 1u : 0u);
        if (c.folder) {
            // A file no item uses any more leaves the folder with the next
            // save, and the list with it.
            doc->GetSwcCache()->GetSwcForHash(BallHash())->RemoveReference(item);
            // Both sides of the link are undone, in the document that wrote the folder. The next
            // save then finds a file without a user and has to remove it from the folder and drop
            // the list.
            item->SetSwcKey(CString());
            ASSERT_TRUE(doc->OnSaveDocument(CString::FromUtf8(path).GetString()));
            int packages = 0;
            for (const auto& entry : fs::directory_iterator(root + "/clip/bin"))
                packages += entry.path().extension() == ".swc";
            EXPECT_EQ(packages, 0);
            EXPECT_EQ(KsaFileBytes(root + "/clip/DOMDocument.xml").find("<swcCache>"), std::string::npos);
        }
    }
}


// The folder's list of component files read back when it is damaged: a
// file listed under a hash its bytes do not have is entered under theirs
// (the item naming the real hash still finds it); a missing file, or a name
// leading out of the bin folder, enters nothing and the document opens with
// its item.
TEST(SketchDocKSA, AFolderListOfComponentFilesEntersOnlyWhatItsBytesAre)
{
    const std::string root = KsaScratch("swclist-damaged");
    const fs::path folder = fs::path(root) / "list";
    const std::string path = (folder / "list.xks").string();
    std::string binName;
    // Writes a whole, undamaged folder and notes the name of the component file in binName. Its
    // document ends with the lambda, so nothing holds the folder when it is damaged. A failed
    // ASSERT leaves only the lambda, so the caller checks binName afterwards.
    auto save = [&] {
        fs::remove_all(root);
        fs::create_directories(folder);
        KsaAlerts alerts;
        auto doc = KsaMakeDocument();
        CString itemPath(u"Ball");
        CSwfPage* item = doc->GetLibraryController()->MakeCompiledClip(itemPath);
        ASSERT_NE(item, nullptr);
        doc->GetLibraryController()->Add(item);
        auto* swc = new CSwc;
        swc->SetHash(BallHash());
        swc->SetBytes({'P', 'K', 3, 4, 0, 9});
        swc->SetDefinitions({CString(u"pkg.Ball")});
        doc->GetSwcCache()->AddSwcToCache(BallHash(), swc)->AddReference(item);
        item->SetSwcKey(BallHash());
        doc->SetOpenedAsXKSFolder(true);
        ASSERT_TRUE(doc->OnSaveDocument(CString::FromUtf8(path).GetString()));
        binName = swc->GetBinName().ToUtf8();
    };
    // Replaces the first match after the start of the list. The item earlier in the document names
    // the same hash, and that mention must stay as it is, because the test checks that the item
    // still finds its file. Returns false when the list or the text is missing.
    auto edit = [&](const std::string& from, const std::string& to) {
        const fs::path dom = folder / "DOMDocument.xml";
        std::string xml = KsaFileBytes(dom.string());
        const size_t list = xml.find("<swcCache>");
        const size_t at = list == std::string::npos ? list : xml.find(from, list);
        if (at == std::string::npos)
            return false;
        xml.replace(at, from.size(), to);
        std::ofstream(dom, std::ios::binary | std::ios::trunc) << xml;
        return true;
    };
    struct Damage
    {
        const char* what;
        std::function<void()> make;
        bool entered;
    };
    // The steps take binName by reference, so they use the name from the save that ran just before
    // them, not the empty one at the time the table is made. Matching the name with its quotes
    // puts "../" right at its start, where it leads out of the bin folder.
    const Damage damages[] = {
        {"none", [] {}, true},
        {"another hash claimed", [&] { ASSERT_TRUE(edit(BallHash().ToUtf8(), "claimed-hash")); }, true},
        {"a missing file", [&] { fs::remove(folder / "bin" / binName); }, false},
        {"a name out of the folder", [&] { ASSERT_TRUE(edit("\"" + binName + "\"", "\"../" + binName + "\"")); }, false},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        // Each row starts from a newly written folder, so the damage of one row is not carried
        // into the next.
        save();
        ASSERT_FALSE(binName.empty());
        damage.make();
        KsaAlerts alerts;
        CSketchDoc opened(0);
        ASSERT_TRUE(opened.OnOpenDocument(CString::FromUtf8(path).GetString()));
        CSwfPage* read = nullptr;
        for (CMediaElem* media = MediaDocument::GetFirstMedia(&opened); media; media = media->nextMedia)
            if (media->GetCSwfPagePtr())
                read = media->GetCSwfPagePtr();
        ASSERT_NE(read, nullptr) << "the item opens";
        // The hash written in the list is not believed: in no row may the file be found under the
        // claimed one.
        EXPECT_EQ(opened.GetSwcCache()->GetSwcForHash(u"claimed-hash"), nullptr);
        CSwc* swc = opened.GetSwcCache()->GetSwcForHash(BallHash());
        EXPECT_EQ(opened.GetSwcCache()->GetCount(), damage.entered ? 1u : 0u);
        if (damage.entered) {
            ASSERT_NE(swc, nullptr);
            EXPECT_TRUE(swc->HasDefinition(u"pkg.Ball"));
            // The list comes after the items in the document, so the item is read before the cache
            // entry exists and the two must be joined later. The export flag shows that this
            // happened.
            EXPECT_TRUE(swc->GetUsedForExport()) << "the item read before its file is bound to it";
            EXPECT_EQ(swc->GetBinName().ToUtf8(), binName) << "kept for the next save";
            EXPECT_EQ(swc->GetComponentName(), CString(u"Ball")) << "its first user's library name";
        }
    }
    fs::remove_all(root);
}

// The library's controller (what the Library panel lists) holds every item
// a binary document reads, not only its folders.
TEST(SketchDocKSA, TheLibraryControllerHoldsEverySymbolRead)
{
    KsaAlerts alerts;
    const std::string path = KsaScratch("controller.ksa");
    ASSERT_NE(KsaMakeDocument()->DoFileSaveAs(CString::FromUtf8(path).GetString(), 10, false), nullptr);
    CSketchDoc opened(0);
    ASSERT_TRUE(opened.OnOpenDocument(CString::FromUtf8(path).GetString()));
    ASSERT_NE(opened.GetFirstSymbol(), nullptr);
    ASSERT_NE(opened.GetLibraryController(), nullptr);
    // Looks for the very same object the document lists, so a controller that built its own
    // entries would not pass.
    EXPECT_TRUE(opened.GetLibraryController()->GetItems().Contains(opened.GetFirstSymbol()));
}
