// Writing documents as folders and packages: what a save leaves on disk, the
// document attributes it writes, and that a failed save at any stage leaves
// the previous document as it was, with no temporary left behind.
#include "Preferences/tests/UsageEventRecorder.h"
#include "AppFramework/SketchDoc.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "AppFramework/FileKinds.h"
#include "AppFramework/SymDependCache.h"
#include "ObjectStore/DocumentPage.h"
#include "Geometry/ShapeStyle.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicOval.h"
#include "ObjectStore/PicPage.h"
#include "Utility/MasterHandlers.h"
#include "XKS/tests/events/XKSHandlerLog.h"

namespace {

namespace fs = std::filesystem;

// The folder is made when missing but not emptied. Tests build their targets below it and pass it
// to Leftovers, since temporaries are looked for beside the target.
std::string SaveRoot()
{
    const char* root = std::getenv("KESTO_TEST_ROOT");
    std::string path = std::string(root ? root : fs::temp_directory_path().c_str()) + "/save";
    fs::create_directories(path);
    return path;
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string rather than an error.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Puts the number together byte by byte, so the result does not depend on the machine's byte
// order: 67 00 00 00 gives 103. The cast to uint8_t keeps bytes of 0x80 and above from being
// sign-extended. The caller makes sure that four bytes follow the position.
uint32_t LE32(const std::string& bytes, size_t at)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
    return v;
}

// Every file below the path with its bytes (a package is one file).
std::map<std::string, std::string> Snapshot(const std::string& path)
{
    std::map<std::string, std::string> out;
    // A package gets the single key "", while a folder's keys are paths relative to it. Two
    // snapshots of one target can thus be compared directly, and a file added, removed or changed
    // makes them differ. Empty directories are not seen.
    if (fs::is_regular_file(path)) {
        out[""] = ReadFile(path);
        return out;
    }
    for (auto& entry : fs::recursive_directory_iterator(path))
        if (entry.is_regular_file())
            out[fs::relative(entry.path(), path).string()] = ReadFile(entry.path().string());
    return out;
}

// Names in the folder that a save leaves only while it runs.
std::vector<std::string> Leftovers(const std::string& folder)
{
    std::vector<std::string> out;
    for (auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // The marks may stand anywhere in the name. Only the folder's direct entries are looked
        // at, so callers pass the parent of the document.
        if (name.find(".saving-") != std::string::npos || name.find(".old-") != std::string::npos)
            out.push_back(name);
    }
    return out;
}

// Asks the shell whether the tool is on the path. Checks with an outside tool are skipped on
// machines without it, so they add to a test but do not decide whether it can run.
bool Have(const char* tool)
{
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Stands in for the alert handler, so a failing save does not wait for an answer and the tests can
// check what the user would have been told.
class WriteXksRecordingAlerts : public kestoprocore::alerts::AlertHandler
{
public:
    std::vector<std::u16string> texts;

protected:
    int ShowAlert(const std::u16string& text, const std::u16string&, unsigned) override
    {
        texts.push_back(text);
        return 0;
    }
};

class WriteXKSTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ObjectStoreClassInit();
        m_previousAlerts = kestoprocore::alerts::InstallMasterAlertHandler(&alerts);
        ASSERT_TRUE(doc.OnNewDocument());
    }
    // The handler goes back before the fixture's own one is destroyed. The failure stage is static
    // and would outlast the test, so it is reset here too, in case an assertion ended the test
    // while it was set.
    void TearDown() override
    {
        kestoprocore::alerts::InstallMasterAlertHandler(m_previousAlerts);
        CSketchDoc::s_failXKSStage = CSketchDoc::XKSStage::kNone;
    }

    // Appends the symbol after the last one, walking the list from its head; in a document without
    // symbols that predecessor is null. The page is handed to the document and not deleted here.
    CDocumentPage* AddSymbol(int type)
    {
        auto* page = new CDocumentPage(&doc);
        page->Create(&doc, true);
        page->SetSymbolType(type);
        CDocumentPage* last = doc.GetFirstSymbol();
        while (last && last->GetNextPage())
            last = last->GetNextPage();
        doc.AddSymbol(page, last, false);
        return page;
    }

    WriteXksRecordingAlerts alerts;
    kestoprocore::alerts::AlertHandler* m_previousAlerts = nullptr;
    CSketchDoc doc{0};
};

TEST_F(WriteXKSTest, FolderHoldsEveryPartOfTheDocument)
{
    const std::string root = SaveRoot();
    doc.SetFolderFormat(true);
    AddSymbol(CDocumentPage::kMovieClip);
    AddSymbol(CDocumentPage::kGraphic);
    // In the folder format the path names the .xks file inside the document's folder, and the
    // other parts are written beside it.
    ASSERT_TRUE(doc.WriteXKS(CString::FromUtf8(root + "/Doc/Doc.xks")));

    const std::string folder = root + "/Doc";
    EXPECT_TRUE(fs::is_regular_file(folder + "/Doc.xks"));
    const std::string main = ReadFile(folder + "/DOMDocument.xml");
    // The closing tag shows that the file was written to its end.
    EXPECT_NE(main.find("</DOMDocument>"), std::string::npos);
    EXPECT_NE(main.find("\"2.3\""), std::string::npos);
    EXPECT_TRUE(fs::is_regular_file(folder + "/metadata.xml"));
    // rfind with position 0 can match only at the start, so this is a test for a prefix.
    EXPECT_EQ(ReadFile(folder + "/PublishSettings.xml").rfind("<kesto_profiles>\n", 0), 0u);
    EXPECT_TRUE(fs::is_regular_file(folder + "/MobileSettings.xml"));
    int libraryFiles = 0;
    for (auto& entry : fs::recursive_directory_iterator(folder + "/LIBRARY"))
        libraryFiles += entry.is_regular_file() ? 1 : 0;
    // One file for each of the two symbols added above.
    EXPECT_EQ(libraryFiles, 2);

    const std::string cache = ReadFile(folder + "/bin/SymDepend.cache");
    // 28 bytes is the size without entries: version 4, time stamp 16, entry count 4, marker 4.
    ASSERT_GE(cache.size(), 28u);
    EXPECT_EQ(LE32(cache, 0), 103u);
    // The two symbols are the entries (their timelines refer to nothing).
    EXPECT_EQ(LE32(cache, 20), 2u);
    // Steps over the names, which begin after the count. Each has a two-byte little-endian length
    // and then its bytes, so a name of 8 bytes moves the position by 10. After the last one comes
    // the marker.
    size_t at = 24;
    for (int i = 0; i < 2; ++i)
        at += 2 + (static_cast<uint8_t>(cache[at]) | (static_cast<uint8_t>(cache[at + 1]) << 8));
    EXPECT_EQ(LE32(cache, at), 44478u);

    double version = 0;
    // Takes the version back through the .xks path, as opening the document by that file would
    // need.
    ASSERT_TRUE(GetFileXksVersion(CString::FromUtf8(folder + "/Doc.xks"), version, nullptr));
    EXPECT_DOUBLE_EQ(version, 2.3);
    EXPECT_TRUE(Leftovers(root).empty());
    if (Have("xmllint")) {
        for (const char* file : {"DOMDocument.xml", "PublishSettings.xml"}) {
            EXPECT_EQ(std::system(("xmllint --noout '" + folder + "/" + file + "'").c_str()), 0) << file;
        }
        for (auto& entry : fs::recursive_directory_iterator(folder + "/LIBRARY")) {
            if (entry.is_regular_file()) {
                EXPECT_EQ(std::system(("xmllint --noout '" + entry.path().string() + "'").c_str()), 0);
            }
        }
    }
}

TEST_F(WriteXKSTest, EmptyDependencyCacheIs28Bytes)
{
    const std::string root = SaveRoot();
    doc.SetFolderFormat(true);
    ASSERT_TRUE(doc.WriteXKS(CString::FromUtf8(root + "/Doc/Doc.xks")));
    const std::string cache = ReadFile(root + "/Doc/bin/SymDepend.cache");
    ASSERT_EQ(cache.size(), 28u);
    EXPECT_EQ(LE32(cache, 0), 103u);
    EXPECT_EQ(LE32(cache, 20), 0u);
    // With no entries there are no names and no lists, so the marker follows the count directly
    // and ends the file.
    EXPECT_EQ(LE32(cache, 24), 44478u);
    // A document without media, symbols and folders writes none of them.
    const std::string main = ReadFile(root + "/Doc/DOMDocument.xml");
    for (const char* element : {"<folders", "<media", "<symbols"}) {
        EXPECT_EQ(main.find(element), std::string::npos) << element;
    }
}

// The type must be the first entry and uncompressed, so that a program can recognize the package
// from its leading bytes without unpacking anything.
TEST_F(WriteXKSTest, PackageStartsWithItsStoredTypeAndPassesUnzip)
{
    const std::string root = SaveRoot();
    AddSymbol(CDocumentPage::kMovieClip);
    const std::string package = root + "/Doc.ksa";
    ASSERT_TRUE(doc.WriteXKS(CString::FromUtf8(package)));
    const std::string bytes = ReadFile(package);
    ASSERT_GT(bytes.size(), 60u);
    // The signature of a zip local file header. The fixed part of that header is 30 bytes long.
    EXPECT_EQ(bytes.substr(0, 4), std::string("PK\x03\x04", 4));
    EXPECT_EQ(bytes[8] | (bytes[9] << 8), 0);  // stored
    // The lengths of the name and of the extra field, at offsets 26 and 28. The name starts at 30
    // and the data after both, so for "mimetype" without an extra field the data would start at
    // 38.
    const size_t nameLength = static_cast<uint8_t>(bytes[26]) | (static_cast<uint8_t>(bytes[27]) << 8);
    const size_t extraLength = static_cast<uint8_t>(bytes[28]) | (static_cast<uint8_t>(bytes[29]) << 8);
    EXPECT_EQ(bytes.substr(30, nameLength), "mimetype");
    EXPECT_EQ(bytes.substr(30 + nameLength + extraLength, 27), "application/vnd.corvane.xks");
    double version = 0;
    ASSERT_TRUE(GetFileXksVersion(CString::FromUtf8(package), version, nullptr));
    EXPECT_DOUBLE_EQ(version, 2.3);
    EXPECT_TRUE(Leftovers(root).empty());
    if (Have("unzip")) {
        EXPECT_EQ(std::system(("unzip -tq '" + package + "' >/dev/null").c_str()), 0);
    }

    // Saved again over itself: a copy is updated and replaces the package.
    doc.SetPathName(CString::FromUtf8(package));
    // A second symbol gives the update something new to write into the package.
    AddSymbol(CDocumentPage::kGraphic);
    ASSERT_TRUE(doc.OnSaveDocument(CString::FromUtf8(package)));
    EXPECT_TRUE(Leftovers(root).empty());
    if (Have("unzip")) {
        EXPECT_EQ(std::system(("unzip -tq '" + package + "' >/dev/null").c_str()), 0);
    }
    ASSERT_TRUE(GetFileXksVersion(CString::FromUtf8(package), version, nullptr));
    EXPECT_DOUBLE_EQ(version, 2.3);
}

TEST_F(WriteXKSTest, SavingAndOpeningLogTheirUsageEvents)
{
    const std::string package = SaveRoot() + "/Logged.ksa";
    // Made after the fixture's new document, and before the save. The exact comparison below
    // allows one event for the save and one for the open, in that order, and no others.
    kestotest::UsageEventRecorder usage;
    ASSERT_TRUE(doc.WriteXKS(CString::FromUtf8(package)));
    CSketchDoc opened(0);
    ASSERT_TRUE(opened.OnOpenDocument(CString::FromUtf8(package).GetString()));
    EXPECT_EQ(usage.Names(), (std::vector<std::string>{"Saving Kesto XKS document", "Opening Kesto XKS document"}));
}

TEST_F(WriteXKSTest, FolderSavedUnderANewNameKeepsItsFilesButNotItsOldName)
{
    const std::string root = SaveRoot();
    doc.SetFolderFormat(true);
    ASSERT_TRUE(doc.OnSaveDocument(CString::FromUtf8(root + "/A/A.xks")));
    // The test sets the path itself after the save. The next save then knows which folder the
    // document comes from and can take its other files along.
    doc.SetPathName(CString::FromUtf8(root + "/A/A.xks"));
    // A file the document knows nothing about: it must travel to the new folder, while the old
    // A.xks must not.
    std::ofstream(root + "/A/notes.txt") << "kept";
    const auto before = Snapshot(root + "/A");
    ASSERT_TRUE(doc.OnSaveDocument(CString::FromUtf8(root + "/B/B.xks")));
    EXPECT_TRUE(fs::is_regular_file(root + "/B/B.xks"));
    EXPECT_FALSE(fs::exists(root + "/B/A.xks"));
    EXPECT_EQ(ReadFile(root + "/B/notes.txt"), "kept");
    // Saving elsewhere may read the old folder but must not change, add or remove a file in it.
    EXPECT_EQ(Snapshot(root + "/A"), before);
    EXPECT_TRUE(Leftovers(root).empty());
}

TEST_F(WriteXKSTest, SameFolderSaveKeepsUnchangedSymbolFiles)
{
    const std::string root = SaveRoot();
    doc.SetFolderFormat(true);
    CDocumentPage* symbol = AddSymbol(CDocumentPage::kMovieClip);
    const CString path = CString::FromUtf8(root + "/Doc/Doc.xks");
    ASSERT_TRUE(doc.OnSaveDocument(path));
    doc.SetPathName(path);
    // The first save has cleared the flag. That is the condition for the second save to reuse the
    // symbol's file.
    EXPECT_FALSE(symbol->IsModified());
    std::string file;
    for (auto& entry : fs::recursive_directory_iterator(root + "/Doc/LIBRARY"))
        if (entry.is_regular_file())
            file = entry.path().string();
    ASSERT_FALSE(file.empty());
    // The inode tells the two cases apart: a hard link shares the inode of the first file, while a
    // copy or a rewritten file has another, even with equal bytes.
    struct stat before{};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    ASSERT_TRUE(doc.OnSaveDocument(path));
    struct stat after{};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    // The same file, linked into the new folder rather than written again.
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_TRUE(Leftovers(root).empty());
}

// For the package and the folder format in turn, makes one good save, then fails a save at each
// listed stage and compares the target with the snapshot taken before.
TEST_F(WriteXKSTest, FailedSavesLeaveThePreviousDocumentAsItWas)
{
    const std::string root = SaveRoot();
    AddSymbol(CDocumentPage::kMovieClip);
    using Stage = CSketchDoc::XKSStage;
    for (bool folder : {false, true}) {
        // Forgets the path of the previous round, so the first save in the other format does not
        // start from the package written before.
        doc.SetPathName(nullptr);
        doc.SetFolderFormat(folder);
        // The target is what lies on disk and is compared, the folder itself or the package. The
        // path handed to the save differs from it only for a folder, where it names the .xks file
        // inside.
        const std::string target = folder ? root + "/F" : root + "/P.ksa";
        const CString path = CString::FromUtf8(folder ? target + "/F.xks" : target);
        ASSERT_TRUE(doc.OnSaveDocument(path));
        doc.SetPathName(path);
        const auto before = Snapshot(target);
        ASSERT_FALSE(before.empty());
        for (Stage stage : {Stage::kOpen, Stage::kWriter, Stage::kAttributes, Stage::kReservedFiles,
                            Stage::kFolders, Stage::kMedia, Stage::kSymbols, Stage::kScenes, Stage::kSwatches,
                            Stage::kPrinter, Stage::kPublishHistory, Stage::kDeletions, Stage::kEnd,
                            Stage::kDependencyCache, Stage::kClose, Stage::kCheck}) {
            SCOPED_TRACE(::testing::Message() << (folder ? "folder " : "package ") << static_cast<int>(stage));
            CSketchDoc::s_failXKSStage = stage;
            alerts.texts.clear();
            // Set before each attempt, so that the check below shows that a failed save does not
            // clear it. Otherwise the user could close the document and lose the changes.
            doc.SetModifiedFlag(true);
            EXPECT_FALSE(doc.OnSaveDocument(path));
            // Reset before the assertions, one of which can leave the test at once.
            CSketchDoc::s_failXKSStage = Stage::kNone;
            // One failure gives one message, not one for each level the error passes through.
            ASSERT_EQ(alerts.texts.size(), 1u);
            EXPECT_EQ(alerts.texts[0].rfind(u"Unable to save the document as \"", 0), 0u);
            EXPECT_TRUE(doc.IsModified());
            EXPECT_TRUE(doc.LastSaveFailed());
            EXPECT_EQ(Snapshot(target), before);
            EXPECT_TRUE(Leftovers(root).empty());
        }
        // A read-only target is left alone.
        ::chmod(target.c_str(), folder ? 0555 : 0444);
        // A process with root rights may write despite the mode bits, and then the save would
        // rightly succeed, so the refusal is checked only where the bits take effect.
        if (::access(target.c_str(), W_OK) != 0) {  // not when running with every permission
            EXPECT_FALSE(doc.OnSaveDocument(path));
            EXPECT_EQ(Snapshot(target), before);
            EXPECT_TRUE(Leftovers(root).empty());
        }
        ::chmod(target.c_str(), folder ? 0755 : 0644);
        // And the document still saves afterwards.
        EXPECT_TRUE(doc.OnSaveDocument(path));
    }
}

// Records the document element and the export properties.
class AttributeRecorder : public wadr::testing::LogHandler
{
public:
    // Used for the older target version. It records no width, and the null it returns means no
    // error, so the writer goes on.
    wadr::QELTErrorPtr startDOMDocument(const wadr::CXKDocumentAttributes& a,
                                        const wadr::CXKAccessAttribGroup&) override
    {
        element = "startDOMDocument";
        version = a.m_xksVersion;
        frameRate = a.m_frameRate.toDouble();
        return nullptr;
    }
    wadr::QELTErrorPtr startDOMDocument2(const wadr::CXKDocumentAttributes2& a,
                                         const wadr::CXKAccessAttribGroup&) override
    {
        element = "startDOMDocument2";
        version = a.m_xksVersion;
        frameRate = a.m_frameRate.toDouble();
        width = a.m_width.toDouble();
        return nullptr;
    }
    // Keeps only the key, since the tests ask whether a property was set and not to what.
    wadr::QELTErrorPtr setExportProperty(wadr::CStr key, void*) override
    {
        properties.push_back(key);
        return nullptr;
    }

    std::string element, version;
    double frameRate = 0, width = 0;
    std::vector<std::string> properties;
};

TEST_F(WriteXKSTest, DocumentAttributesFollowTheTargetVersion)
{
    // One target version and what it must produce: the start call, the version string and whether
    // the 2.1 export property is set.
    struct Case
    {
        int saveAs;
        const char* element;
        const char* version;
        bool property21;
    };
    // 114 is the one target here that uses the older start call and lacks the 2.1 property. From
    // 115 on, both the newer call and the property are expected.
    for (const Case& c : {Case{114, "startDOMDocument", "2.0", false}, Case{115, "startDOMDocument2", "2.1", true},
                          Case{120, "startDOMDocument2", "2.2", true}, Case{130, "startDOMDocument2", "2.3", true}}) {
        SCOPED_TRACE(c.saveAs);
        doc.SetKsaVersionForSaveAs(c.saveAs);
        AttributeRecorder recorder;
        doc.SetXKSExportProperties(&recorder, false);
        ASSERT_TRUE(doc.WriteXKSDocumentAttributes(nullptr, &recorder));
        EXPECT_EQ(recorder.element, c.element);
        EXPECT_EQ(recorder.version, c.version);
        const bool has21 = std::find(recorder.properties.begin(), recorder.properties.end(),
                                     "/wadrel/export/property/xksversion2_1") != recorder.properties.end();
        EXPECT_EQ(has21, c.property21);
    }
    doc.SetKsaVersionForSaveAs(130);
    // Rates are 16.16 fixed-point numbers: 0x180000 / 65536 is 24. 0x1DF851 / 65536 is about
    // 29.96999, so the writer must give the intended 29.97 and not the bare quotient.
    for (auto [rate, written] : {std::pair{0x180000, 24.0}, std::pair{0x1DF851, 29.97}, std::pair{0xC0000, 12.0}}) {
        SCOPED_TRACE(rate);
        doc.SetFrameRate(rate);
        AttributeRecorder recorder;
        ASSERT_TRUE(doc.WriteXKSDocumentAttributes(nullptr, &recorder));
        EXPECT_DOUBLE_EQ(recorder.frameRate, written);
        EXPECT_DOUBLE_EQ(recorder.width, 550.0);
    }
}

TEST_F(WriteXKSTest, ArmatureAndScreenSymbolsAreNeverWritten)
{
    const std::string root = SaveRoot();
    doc.SetFolderFormat(true);
    AddSymbol(5);
    AddSymbol(CDocumentPage::kScreen);
    ASSERT_TRUE(doc.WriteXKS(CString::FromUtf8(root + "/Doc/Doc.xks")));
    EXPECT_EQ(ReadFile(root + "/Doc/DOMDocument.xml").find("<symbols"), std::string::npos);
    int libraryFiles = 0;
    // The iterator throws when the folder does not exist, so this also requires that LIBRARY is
    // made for a document that writes no symbols.
    for (auto& entry : fs::recursive_directory_iterator(root + "/Doc/LIBRARY"))
        libraryFiles += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(libraryFiles, 0);
}

TEST_F(WriteXKSTest, ElementMatricesKeepTheDecimalsTheDocumentRead)
{
    auto* layer = new CPicLayer;
    // The layer joins the page's content first, then the frame it creates takes the oval, so the
    // oval is part of the document when its matrix is converted and saved.
    doc.GetFirstPage()->GetContent()->AddChild(layer, CPicObj::kLast);
    CPicFrame* frame = layer->Create();
    auto* oval = new CPicOval;
    frame->AddChild(oval, CPicObj::kLast);
    oval->rect = SRECT{0, 2000, 0, 1200};
    oval->fill = SHAPE_FILL{};
    oval->fill.color.all = 0xff3366ccu;
    ShapeEmptyLine(&oval->stroke);
    // Called once the rectangle, fill and stroke are set, as the shape is brought up to date from
    // them.
    oval->UpdatePrimitiveShape();
    // As a read gives them: 0.1 and -0.3 become 16.16 numbers that the
    // document remembers.
    MATRIX m{doc.GetFixedForXKSDouble(0.1), 0, 0, doc.GetFixedForXKSDouble(-0.3), 247, -19};
    oval->SetMatrix(&m);

    wadr::CKSMatrix out;
    ASSERT_TRUE(oval->GetXKSMatrix(out));
    // Compared exactly on purpose. 0.1 * 65536 is 6553.6, which no 16.16 number can hold, so the
    // value can come back as 0.1 only if the document remembers the decimal it read.
    EXPECT_EQ(out.m_a.toDouble(), 0.1);
    EXPECT_EQ(out.m_d.toDouble(), -0.3);
    // The translation is kept in twentieths: 247 / 20 is 12.35.
    EXPECT_DOUBLE_EQ(out.m_tx.toDouble(), 12.35);

    const std::string root = SaveRoot();
    doc.SetFolderFormat(true);
    ASSERT_TRUE(doc.WriteXKS(CString::FromUtf8(root + "/Matrix/Matrix.xks")));
    const std::string main = ReadFile(root + "/Matrix/DOMDocument.xml");
    EXPECT_NE(main.find("\"0.1\""), std::string::npos) << main;
    EXPECT_NE(main.find("\"-0.3\""), std::string::npos);
    // 6553 / 65536 is 0.0999908, so these digits would show that the fixed-point value was written
    // in place of the remembered decimal.
    EXPECT_EQ(main.find("0.09999"), std::string::npos);
}

}  // namespace
