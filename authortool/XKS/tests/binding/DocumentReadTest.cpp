// Whole documents saved by the drawing document as a folder and a package,
// opened again and compared by their canonical text; the opening checks;
// the dependency cache on opening; the pre-scan; reserved files.
#include "XKSBindingTestSupport.h"
#include "XKSBindingTestDoc.h"

#include "AppFramework/SymDependCache.h"
#include "ColorManagement/ColorList.h"
#include "Geometry/QTree.h"
#include "Geometry/Shape.h"
#include "Library/LibraryController.h"
#include "Library/LinkageProps.h"
#include "Library/LibraryDocumentState.h"
#include "ObjectStore/ColorEffect.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/PersistentData.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicVideoStream.h"
#include "ObjectStore/XKSGraphicEffects.h"
#include "Utility/MasterHandlers.h"
#include "XKS/ExplodedXKSContainer.h"
#include "XKSBinding/KestoXKS.h"
#include "XKSBinding/KestoXKSDocument.h"
#include "XKSBinding/KestoXKSOpen.h"
#include "XKS/SampleFileSystem.h"
#include "XKSBinding/ScanXKSHandler.h"
#include "XKS/WadrelClient.h"
#include "XKS/tests/binding/XKSDocumentDump.h"
#include "XKS/tests/XKSTestSupport.h"
#include "mivrel/Archive.h"
#include "mivrel/File.h"

#include <gtest/gtest.h>

#include <functional>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <vector>

using namespace wadr;
namespace stdfs = std::filesystem;

namespace xksbind {
namespace {

class AlertLog : public kestoprocore::alerts::AlertHandler {
public:
    AlertLog() { m_previous = kestoprocore::alerts::InstallMasterAlertHandler(this); }
    ~AlertLog() override { kestoprocore::alerts::InstallMasterAlertHandler(m_previous); }
    int ShowAlert(const std::u16string& text, const std::u16string&, unsigned) override
    {
        shown.push_back(CString(text.c_str()).ToUtf8());
        return 1;
    }
    std::vector<std::string> shown;

private:
    kestoprocore::alerts::AlertHandler* m_previous;
};

// The example document: two scenes; normal, folder, guide, guided and mask
// layers; keyframes with labels, scripts and tween settings; shapes with
// solid and gradient fills, strokes of several kinds and curves, a drawing
// object and a group; persistent data; three folders; two symbols, one of
// which is left for later; the document's settings and reserved files.
void BuildExample(TestDoc& doc)
{
    doc.SetFrameRate(static_cast<int32_t>(29.97 * 65536.0));
    doc.SetPaperBounds(SRECT{0, 640 * 20, 0, 480 * 20});
    SRGB background;
    background.all = 0xFF336699;
    doc.SetBackgroundColor(background);
    doc.SetMetadataXML(CString(u"<x:xmpmeta>m</x:xmpmeta>"));
    doc.SetMobileSettings(CString(u"<mobile>on</mobile>"));
    doc.AddProfile(CString(u"Main"));
    doc.SetCurrentProfileName(CString(u"Main"));
    doc.WritePublishProfileString(u"Vector", u"Quality", CString(u"80"));
    doc.InitColorList();
    doc.GetColorList()->modified = 1;  // the swatches are written

    auto* data = new CPersistentData;
    data->AddDataItem(new CStringPersistentData(CString(u"author"), CString(u"K\u00e9sto")));
    data->AddDataItem(new CIntegerPersistentData(CString(u"count"), 7));
    doc.SetPersistentData(data);

    CDocumentPage* scene = AddScene(&doc, u"Scene 1");
    CPicLayer* guide = AddLayer(scene, u"Guide", 3);
    CPicLayer* guided = AddLayer(scene, u"Guided", 0);
    guided->AttachGuide(guide);
    AddFrame(guide, 10);
    CPicFrame* tween = AddFrame(guided, 5);
    tween->SetKeyMode(0x2600 | CPicFrame::kClassicTween);
    tween->SetLabel(CString(u"start"), CPicFrame::kLabelName);
    tween->Actions().SetActionText(CString(u"stop();\n"));
    CPicFrame* after = AddFrame(guided, 5);
    after->SetLabel(CString(u"note"), CPicFrame::kLabelComment);
    AddLayer(scene, u"Folder", 1);
    CPicLayer* mask = AddLayer(scene, u"Mask", 2);
    AddFrame(mask, 10);
    CPicLayer* art = AddLayer(scene, u"Art", 0);
    CPicFrame* drawn = AddFrame(art, 10);
    SetShape(drawn, {Solid(0xFF00FF00), Linear(0xFFFFFFFF, 0x80000000)},
             {Stroke(SHAPE_LINE::lineSolid, 40, 0xFF000000), Stroke(SHAPE_LINE::lineDashed, 20, 0xFFFF0000)},
             {{0, 0, 2000, 0, 1, 0, 1}, {2000, 0, 2000, 2000, 1, 0, 2},
              {2000, 2000, 0, 2000, 1, 0, 1, true, 1000, 3000}, {0, 2000, 0, 0, 1, 0, 1},
              {3000, 0, 5000, 0, 2, 0, 0}, {5000, 0, 5000, 2000, 2, 0, 0}, {5000, 2000, 3000, 0, 2, 0, 0}});
    auto* drawing = new CPicShape(false);
    drawing->ReadXKS("", false, false, false, false, nullptr, true);
    SetShape(drawing, {Solid(0xFF0000FF)}, {Stroke(SHAPE_LINE::lineDotted, 20, 0xFF00FFFF)},
             {{-400, -400, 400, -400, 1, 0, 1}, {400, -400, 0, 400, 1, 0, 1}, {0, 400, -400, -400, 1, 0, 1}});
    drawn->AddChild(drawing, CPicObj::kLast);
    auto* group = new CPicShape(false);
    auto* member = new CPicShape(false);
    member->SetFloater(true);
    SetShape(member, {}, {Stroke(SHAPE_LINE::lineRagged, 20, 0xFF123456)}, {{6000, 6000, 7000, 7000, 0, 0, 1}});
    group->AddChild(member, CPicObj::kLast);
    drawn->AddChild(group, CPicObj::kLast);
    group->MergeChildren(true);

    CDocumentPage* second = AddScene(&doc, u"Scene 2");
    CPicFrame* placed = AddFrame(AddLayer(second, u"Layer 1", 0), 1);

    xksdoc::BuildFolders(&doc, CString(u"art/shapes"));
    xksdoc::BuildFolders(&doc, CString(u"sounds"));
    CDocumentPage* late = xksdoc::MakeSymbol(&doc, CString(u"art/shapes/Star"), CDocumentPage::kGraphic, nullptr);
    SetShape(static_cast<CPicShape*>(late->GetContent()->GetLayerFromIndex(0)->GetFirstChild()), {Solid(0xFFFFFF00)},
             {}, {{0, 0, 1000, 0, 1, 0, 0}, {1000, 0, 500, 1000, 1, 0, 0}, {500, 1000, 0, 0, 1, 0, 0}});
    CDocumentPage* early = xksdoc::MakeSymbol(&doc, CString(u"Button"), CDocumentPage::kButton, nullptr);
    AddFrame(AddLayer(early, u"Over", 0), 2);
    // Exported for scripts under a class of its own.
    CLinkageProps* linkage = early->GetLinkageProps();
    linkage->SetLinkageType(CLinkageProps::kExported);
    linkage->SetExportType(CLinkageProps::kExportForAS | CLinkageProps::kExportInFirstFrame);
    linkage->SetIdentifier(CString(u"StartId"));
    linkage->SetClassname(CString(u"game.Start"));
    linkage->SetBaseClassname(CString(u"game.Base"));
    early->SetPersistentData(new CPersistentData);
    early->GetPersistentData()->AddDataItem(new CDoublePersistentData(CString(u"scale"), 1.5));

    // A placed instance of the button: moved, half transparent, with a drop
    // shadow and data of its own.
    auto* instance = new CPicSymbol;
    instance->Attach(early);
    instance->SetBehavior(1);
    instance->SetInstanceName(CString(u"start"));
    instance->SetTrackAsMenu(true);
    MATRIX m;
    MatrixIdentity(&m);
    m.tx = 400;
    m.ty = -200;
    instance->SetMatrix(&m);
    ColorTransformExtended alpha;
    SetColorMatrixForAlpha(50, &alpha);
    instance->GetGraphicEffect()->SetColorEffect(alpha);
    CXKSFilterReader filters;
    CXKSFilterCommon common;
    common.m_blurX = CKSReal(4);
    common.m_blurY = CKSReal(4);
    filters.AddDropShadowFilter(common, CKSColor(0, 0, 0), CKSReal(0.5), CKSReal(45), CKSReal(3), false, false);
    filters.HandTo(instance);
    instance->SetPersistentData(new CPersistentData);
    instance->GetPersistentData()->AddDataItem(new CStringPersistentData(CString(u"role"), CString(u"start")));
    placed->AddChild(instance, CPicObj::kLast);
    // The button placed again as a named movie clip.
    auto* clip = new CPicSymbol;
    clip->Attach(early);
    clip->SetBehavior(2);
    clip->SetInstanceName(CString(u"hero \u00e9t\u00e9"));
    clip->GetCAccessibleInfo()->SetAccessibiltyInfoDirect(false, CString(u"Hero"), CString(u"The player"), CString(u"H"),
                                                          CString(u"2"), true, false);
    placed->AddChild(clip, CPicObj::kLast);

    // A bitmap item in a folder, placed beside the button.
    auto* photo = new CMediaBits;
    photo->SetLabel(u"photo");
    photo->CreateBits(&doc, nullptr, true);
    photo->bitmap.Create(SBitmapCore::format32, 2, 2, nullptr);
    const uint32_t pixels[4] = {0xFF102030, 0x80402010, 0, 0xFFFFFFFF};
    for (int y = 0; y < 2; ++y)
        std::memcpy(photo->bitmap.bits + y * photo->bitmap.rowBytes, pixels + y * 2, 8);
    photo->bitmap.frame = SRECT{0, 40, 0, 40};
    photo->SetParentIDDirect(xksdoc::BuildFolders(&doc, CString(u"sounds"))->GetID());
    GetLibraryController(&doc)->Add(photo);
    auto* shown = new CPicBitmap;
    shown->SetBits(photo);
    placed->AddChild(shown, CPicObj::kLast);
}

std::string FileText(const std::string& path)
{
    return xkstest::ReadDiskFile(path);
}

// Every file of a saved document with its bytes: a folder's files, or a
// package's entries as unzip extracts them. The document file is listed as
// "<document>.xks" whatever its name, and the title in the profile list's
// output names as "<title>".
std::map<std::string, std::string> DocumentFiles(const std::string& path, bool folder)
{
    std::map<std::string, std::string> files;
    std::string dir = path;
    if (!folder) {
        dir = path + ".unzipped";
        stdfs::remove_all(dir);
        EXPECT_EQ(std::system(("unzip -qq -o '" + path + "' -d '" + dir + "'").c_str()), 0) << path;
    }
    const std::string name = stdfs::path(path).stem().string();
    for (const auto& entry : stdfs::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file())
            continue;
        std::string relative = stdfs::relative(entry.path(), dir).string();
        if (!folder && relative == "mimetype")
            continue;  // the package's own type, no file of the document
        if (relative == name + ".xks")
            relative = "<document>.xks";
        std::string bytes = FileText(entry.path().string());
        if (relative == "META-INF/contents.txt")
            bytes = std::regex_replace(bytes, std::regex("^" + name + "\\.xks$", std::regex::multiline),
                                       "<document>.xks");
        // The output names that follow the title the document had when it
        // was written.
        if (relative == "PublishSettings.xml")
            bytes = std::regex_replace(bytes, std::regex(R"re((FileName>)[^<]*(\.[^.<]*</))re"), "$1<title>$2");
        files[relative] = bytes;
    }
    return files;
}

// Two saves of the same document hold the same files with the same bytes,
// except the dependency cache's time stamp (bytes 4 to 19).
void ExpectSameFiles(const std::string& a, bool aFolder, const std::string& b, bool bFolder)
{
    const auto left = DocumentFiles(a, aFolder);
    const auto right = DocumentFiles(b, bFolder);
    std::vector<std::string> leftNames, rightNames;
    for (const auto& [name, bytes] : left)
        leftNames.push_back(name);
    for (const auto& [name, bytes] : right)
        rightNames.push_back(name);
    ASSERT_EQ(leftNames, rightNames);
    EXPECT_GT(leftNames.size(), 8u);
    for (const auto& [name, bytes] : left) {
        SCOPED_TRACE(name);
        const std::string& other = right.at(name);
        if (name == "bin/SymDepend.cache") {
            ASSERT_GE(bytes.size(), 20u);
            ASSERT_GE(other.size(), 20u);
            EXPECT_EQ(bytes.substr(0, 4) + bytes.substr(20), other.substr(0, 4) + other.substr(20));
        } else {
            EXPECT_EQ(bytes, other);
        }
    }
}

class Forms : public ::testing::TestWithParam<bool> {};

TEST_P(Forms, ADocumentReadsBackEqualAndSavesAgainByteForByte)
{
    const bool folder = GetParam();
    const std::string root = xkstest::ScratchFolder(folder ? "roundtrip-folder" : "roundtrip-package");
    const std::string first = folder ? root + "/First" : root + "/First.ksa";
    const std::string second = folder ? root + "/Second" : root + "/Second.ksa";

    TestDoc original;
    BuildExample(original);
    const std::string expected = XKSDocumentDump(&original);
    EXPECT_NE(expected.find("as button named \"start\" tracking as a menu"), std::string::npos) << expected;
    EXPECT_NE(expected.find("as movie clip named \"hero \xc3\xa9t\xc3\xa9\""), std::string::npos);
    ASSERT_TRUE(WriteTestDocument(&original, first, folder));

    TestDoc read;
    ASSERT_TRUE(OpenTestDocument(read, first, folder));
    EXPECT_FALSE(read.IsModified());
    EXPECT_EQ(read.GetOpenedVersionChar(), 'K');
    CLibraryController* controller = GetLibraryController(&read);
    ASSERT_NE(controller, nullptr);
    auto* late = static_cast<CDocumentPage*>(controller->GetItems().GetItemWithPath(CString(u"art/shapes/Star")));
    ASSERT_NE(late, nullptr);
    EXPECT_TRUE(late->IsDelayLoad());
    const int reads = read.pageReads;
    late->AddRef();  // its first reference loads it
    EXPECT_EQ(read.pageReads, reads + 1);
    EXPECT_FALSE(late->IsDelayLoad());
    late->Release();
    EXPECT_EQ(XKSDocumentDump(&read), expected);
    // The clip's accessibility settings come back (the folder format holds
    // them; the package is the folder zipped).
    {
        CPicSymbol* hero = nullptr;
        std::function<void(CPicObj*)> find = [&](CPicObj* object) {
            for (CPicObj* child = object->GetFirstChild(); child && !hero; child = child->GetNext()) {
                CString name;
                child->GetPIInstanceName(name);
                if (dynamic_cast<CPicSymbol*>(child) && name == CString(u"hero \u00e9t\u00e9"))
                    hero = static_cast<CPicSymbol*>(child);
                else
                    find(child);
            }
        };
        for (CDocumentPage* page = read.GetFirstPage(); page && !hero; page = page->GetNextPage())
            if (page->GetContent())
                find(page->GetContent());
        ASSERT_NE(hero, nullptr);
        const CAccessibleInfo& info = *hero->GetCAccessibleInfo();
        EXPECT_EQ(info.GetAccName(), CString(u"Hero"));
        EXPECT_EQ(info.GetAccDescription(), CString(u"The player"));
        EXPECT_EQ(info.GetAccShortcut(), CString(u"H"));
        EXPECT_EQ(info.GetAccRelativeTabIndex(), CString(u"2"));
        EXPECT_TRUE(info.GetAccForceSimple());
        EXPECT_FALSE(info.GetAccIsSilent());
    }
    // Every library item (folders, symbols, the bitmap) keeps its identifier.
    for (CLibraryItem* item : GetLibraryController(&original)->GetItems()) {
        CString path;
        item->GetLibraryPath(path);
        CLibraryItem* back = controller->GetItems().GetItemWithPath(path);
        ASSERT_NE(back, nullptr) << path.ToUtf8();
        EXPECT_EQ(back->GetID().ToString(true).ToUtf8(), item->GetID().ToString(true).ToUtf8()) << path.ToUtf8();
    }
    // The symbol's linkage comes back field for field.
    auto* button = static_cast<CDocumentPage*>(controller->GetItems().GetItemWithPath(CString(u"Button")));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Linkage().GetLinkageType(), CLinkageProps::kExported);
    EXPECT_EQ(button->Linkage().GetIdentifier(), CString(u"StartId"));
    EXPECT_EQ(button->Linkage().GetClassname(), CString(u"game.Start"));
    EXPECT_EQ(button->Linkage().GetBaseClassname(), CString(u"game.Base"));

    // A document saved after opening saves again byte for byte.
    ASSERT_TRUE(WriteTestDocument(&read, second, folder));
    TestDoc reread;
    ASSERT_TRUE(OpenTestDocument(reread, second, folder));
    EXPECT_EQ(XKSDocumentDump(&reread), expected);
    const std::string third = folder ? root + "/Third" : root + "/Third.ksa";
    ASSERT_TRUE(WriteTestDocument(&reread, third, folder));
    // (The profile list's output names follow the title it was written
    // under: ExpectSameFiles compares it without them.)
    if (folder) {
        for (const char* file : {"/LIBRARY/Button.xml", "/MobileSettings.xml", "/metadata.xml"})
            EXPECT_EQ(FileText(third + file), FileText(second + file)) << file;
    }
    ExpectSameFiles(second, folder, third, folder);
}

INSTANTIATE_TEST_SUITE_P(Reader, Forms, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Folder" : "Package"; });

// An embedded video item and its instance go to a folder document and come
// back: the frames from the item's content file, the instance with its name
// and frame rectangle.
TEST(DocumentRead, EmbeddedVideoAndItsInstanceComeBack)
{
    const std::string path = xkstest::ScratchFolder("video-roundtrip") + "/Doc";
    TestDoc original;
    CDocumentPage* scene = AddScene(&original, u"Scene 1");
    CPicFrame* frame = AddFrame(AddLayer(scene, u"Layer 1", 0), 1);
    auto* item = new CMediaVideoStream(CMediaVideoStream::kVP6);
    item->SetLabel(u"clip");
    item->width = 64;
    item->height = 48;
    item->frameRate = 12;
    ASSERT_TRUE(item->Attach(CMediaVideoStream::kVideoList, "first", 5, 1, CMediaVideoStream::kKeyFrame));
    ASSERT_TRUE(item->Attach(CMediaVideoStream::kVideoList, "second", 6, 1, 0));
    item->CreateVideoStream(&original);
    GetLibraryController(&original)->Add(item);
    auto* instance = static_cast<CPicVideoStream*>(item->MakePicObj());
    instance->SetInstanceName(u"movie");
    frame->AddChild(instance, CPicObj::kLast);
    ASSERT_TRUE(WriteTestDocument(&original, path, true));

    TestDoc read;
    ASSERT_TRUE(OpenTestDocument(read, path, true));
    auto* back = dynamic_cast<CMediaVideoStream*>(GetLibraryController(&read)->GetItems().GetItemWithPath(CString(u"clip")));
    ASSERT_NE(back, nullptr);
    back->AddRef();
    ASSERT_TRUE(back->Loaded());
    EXPECT_EQ(back->mediaType, uint32_t{CMediaVideoStream::kVP6});
    EXPECT_EQ(back->width, 64);
    EXPECT_EQ(back->GetID().ToString(true).ToUtf8(), item->GetID().ToString(true).ToUtf8());
    ASSERT_EQ(back->CountFrames(), 2);
    const uint8_t* data = nullptr;
    int32_t bytes = 0;
    ASSERT_TRUE(back->LinkTo(CMediaVideoStream::kVideoList, &data, &bytes, 1, nullptr));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(bytes)), "second");
    back->Release();
    CPicObj* placed = read.GetFirstPage()->GetContent()->GetLayerFromIndex(0)->GetFirstChild()->GetFirstChild();
    ASSERT_NE(placed, nullptr);
    CPicVideoStream* video = placed->GetCPicVideoStreamPtr();
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->MediaVideoStream(), back);
    EXPECT_EQ(video->InstanceName(), CString(u"movie"));
    EXPECT_EQ(video->FrameRect().xmax, 1280);
}

TEST(DocumentRead, PackageToFolderToPackageKeepsEveryFile)
{
    const std::string root = xkstest::ScratchFolder("package-folder-package");
    TestDoc original;
    BuildExample(original);
    ASSERT_TRUE(WriteTestDocument(&original, root + "/A.ksa", false));
    TestDoc a;
    ASSERT_TRUE(OpenTestDocument(a, root + "/A.ksa", false));
    ASSERT_TRUE(WriteTestDocument(&a, root + "/B", true));
    TestDoc b;
    ASSERT_TRUE(OpenTestDocument(b, root + "/B", true));
    ASSERT_TRUE(WriteTestDocument(&b, root + "/C.ksa", false));
    TestDoc c;
    ASSERT_TRUE(OpenTestDocument(c, root + "/C.ksa", false));
    EXPECT_EQ(XKSDocumentDump(&c), XKSDocumentDump(&original));
    // The folder holds the files of the package written from it.
    ExpectSameFiles(root + "/B", true, root + "/C.ksa", false);
}

// The edge coordinates of a folder document are whole numbers of shape units
// (1/256 twip). One on the half-twip grid is read exactly as it stands; one
// off it is moved onto the nearest grid point (halves up), the same for every
// edge that ends there; either is saved again as read. A coordinate spelt any
// other way refuses the document with a message.
TEST(DocumentRead, EdgeCoordinatesAreReadOntoTheHalfTwipGridAndOtherSpellingsAreRefused)
{
    const std::string root = xkstest::ScratchFolder("edge-coordinates");
    {
        TestDoc doc;
        CDocumentPage* scene = AddScene(&doc, u"Scene 1");
        CPicFrame* frame = AddFrame(AddLayer(scene, u"Layer 1", 0), 1);
        SetShape(frame, {Solid(0xFFFF0000)}, {Stroke(SHAPE_LINE::lineSolid, 20, 0xFF000000)},
                 {{0, 0, 1600, 0, 1, 0, 1, true, 800, 300}, {1600, 0, 0, 0, 1, 0, 1}});
        ASSERT_TRUE(WriteTestDocument(&doc, root + "/Written", true));
    }
    const std::string written = FileText(root + "/Written/DOMDocument.xml");
    // The point (1600, 0) twips ends one edge and starts the other.
    const std::string shared = " x=\"409600\"";
    size_t uses = 0;
    for (size_t at = written.find(shared); at != std::string::npos; at = written.find(shared, at + 1))
        ++uses;
    ASSERT_GE(uses, 2u);
    struct Case {
        const char* text;
        bool read;
        int32_t value;
    };
    const Case cases[] = {
        {"409600", true, 409600},     {"409601", true, 409600},     {"409663", true, 409600},
        {"409664", true, 409728},     {"409727", true, 409728},     {"409728", true, 409728},
        {"-409601", true, -409600},   {"-409664", true, -409600},   {"-409665", true, -409728},
        {"409600.5", false, 0},       {"409601.0", false, 0},       {"4.09601e5", false, 0},
        {"0x64001", false, 0},        {"+409601", false, 0},        {" 409601", false, 0},
        {"409601 ", false, 0},        {"", false, 0},               {"2147483648", false, 0},
        {"1600px", false, 0},         {"#64001.00", false, 0},      {"!0 0|1600 0", false, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("x=\"") + c.text + "\"");
        const std::string name = "C" + std::to_string(n++);
        const std::string folder = root + "/" + name;
        stdfs::remove_all(folder);
        stdfs::copy(root + "/Written", folder, stdfs::copy_options::recursive);
        stdfs::rename(folder + "/Written.xks", folder + "/" + name + ".xks");
        const std::string text = std::regex_replace(written, std::regex(shared), std::string(" x=\"") + c.text + "\"");
        xkstest::WriteDiskFile(folder + "/DOMDocument.xml", text);
        AlertLog alerts;
        TestDoc doc;
        ASSERT_EQ(OpenTestDocument(doc, folder, true), c.read);
        if (!c.read) {
            ASSERT_EQ(alerts.shown.size(), 1u);
            EXPECT_NE(alerts.shown[0].find("An error occurred opening file"), std::string::npos) << alerts.shown[0];
            continue;
        }
        EXPECT_TRUE(alerts.shown.empty());
        auto* frame = static_cast<CPicFrame*>(doc.GetFirstPage()->GetContent()->GetLayerFromIndex(0)->GetFirstChild());
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(frame->shape.nEdges, 2);
        int ends = 0;
        QTREE_ITER iter;
        QTreeIterInit(&iter, &frame->shape.qtree, 0, nullptr);
        while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
            for (const SPOINT& p : {e->curve.anchor1, e->curve.anchor2})
                ends += p.x == c.value && p.y == 0 ? 1 : 0;
        }
        EXPECT_EQ(ends, 2);
        ASSERT_TRUE(WriteTestDocument(&doc, root + "/S" + name, true));
        // Saved and read again, the edges are the same.
        TestDoc again;
        ASSERT_TRUE(OpenTestDocument(again, root + "/S" + name, true));
        const std::string dump = XKSDocumentDump(&again);
        EXPECT_EQ(dump, XKSDocumentDump(&doc));
        EXPECT_NE(dump.find(" " + std::to_string(c.value) + ",0"), std::string::npos) << dump;
    }
}

TEST(DocumentRead, CompareXksVersionsAndTheOptionValue)
{
    EXPECT_EQ(CSketchDoc::CompareXksVersions(2.3f, 2.3f), 0);
    EXPECT_EQ(CSketchDoc::CompareXksVersions(2.29f, 2.3f), -1);
    EXPECT_EQ(CSketchDoc::CompareXksVersions(2.304f, 2.3f), 0);
    EXPECT_EQ(CSketchDoc::CompareXksVersions(2.305f, 2.3f), 1);
    const std::pair<int, int> options[] = {{0, 1}, {5000, 1440}, {30, 30}};
    for (const auto& [stored, read] : options) {
        TestDoc doc;
        CXKDocumentAttributes2 a;
        a.m_laterValue = stored;
        doc.ReadXKS2(a, CXKAccessAttribGroup());
        EXPECT_EQ(doc.GetXKSOptionValue(), read) << stored;
    }
}

TEST(DocumentRead, VersionsWarningsAndRefusals)
{
    struct Case {
        const char* version;
        const char* creator;
        int kind;
        bool opened;
        int character;
        const char* message;
    };
    const Case cases[] = {
        {"2.25", "Kesto Pro", 0, true, 'J', nullptr},
        {"2.3", "Kesto Pro", 0, true, 'K', nullptr},
        {"2.31", "Kesto Pro 14", 0, true, 'K', "was created with Kesto Pro 14"},
        {"2.31", "", 0, true, 'K', "later release"},
        {"2.3", "Kesto Pro", 1, false, 'K', "Slides and Forms"},
        {"2.3", "Kesto Pro", 2, false, 'K', "Slides and Forms"},
        {"", "Kesto Pro", 0, false, -1, "An error occurred opening file"},
    };
    const std::string root = xkstest::ScratchFolder("versions");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " kind " + std::to_string(c.kind));
        const std::string path = root + "/D" + std::to_string(n++) + ".ksa";
        ASSERT_TRUE(WriteRawDocument(path, false, c.version, c.creator));
        AlertLog alerts;
        TestDoc doc(c.kind);
        EXPECT_EQ(OpenTestDocument(doc, path, false), c.opened);
        EXPECT_EQ(doc.GetOpenedVersionChar(), c.character);
        if (c.message) {
            ASSERT_EQ(alerts.shown.size(), 1u);
            EXPECT_NE(alerts.shown[0].find(c.message), std::string::npos) << alerts.shown[0];
        } else {
            EXPECT_TRUE(alerts.shown.empty());
        }
    }
}

TEST(DocumentRead, AnActionScript2DocumentOpensAsActionScript3)
{
    const std::string root = xkstest::ScratchFolder("as2");
    TestDoc source;
    AddFrame(AddLayer(AddScene(&source, u"Scene 1"), u"Layer 1", 0), 1);
    source.SetASVersion(2);
    ASSERT_TRUE(WriteTestDocument(&source, root + "/Old.ksa", false));
    AlertLog alerts;
    TestDoc doc;
    ASSERT_TRUE(OpenTestDocument(doc, root + "/Old.ksa", false));
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_NE(alerts.shown[0].find("ActionScript 2.0 is no longer supported"), std::string::npos) << alerts.shown[0];
    EXPECT_EQ(doc.GetASVersion(), 3);
    EXPECT_EQ(doc.GetSwitchedFromASVersion(), 2);
    EXPECT_EQ(doc.GetPublishProfileInt(u"Vector", u"ActionScriptVersion", 0), 3);
}

TEST(DocumentRead, ButtonAndClipScriptsComeBackInBothFormats)
{
    const std::string root = xkstest::ScratchFolder("instance-script");
    const CString buttonScript(u"on (release) {\n\tnextFrame();\n}");
    const CString clipScript(u"onClipEvent (load) {\n\tstop();\n}");
    TestDoc source;
    CPicFrame* frame = AddFrame(AddLayer(AddScene(&source, u"Scene 1"), u"Layer 1", 0), 1);
    CDocumentPage* buttonPage = xksdoc::MakeSymbol(&source, CString(u"Button"), CDocumentPage::kButton, nullptr);
    CDocumentPage* clipPage = xksdoc::MakeSymbol(&source, CString(u"Clip"), CDocumentPage::kMovieClip, nullptr);
    auto* button = new CPicSymbol;
    button->Attach(buttonPage);
    button->SetBehavior(1);
    button->SetActions(buttonScript);
    button->Actions().SetBreakpoint(nullptr, 2);
    frame->AddChild(button, CPicObj::kLast);
    auto* clip = new CPicSymbol;
    clip->Attach(clipPage);
    clip->SetBehavior(2);
    clip->SetActions(clipScript);
    frame->AddChild(clip, CPicObj::kLast);
    frame->Actions().SetActionText(CString(u"stop();"), true);

    for (bool folder : {true, false}) {
        SCOPED_TRACE(folder ? "folder" : "binary");
        const std::string path = root + (folder ? "/Scripts" : "/Scripts.ksa");
        ASSERT_TRUE(WriteTestDocument(&source, path, folder));
        if (folder) {
            const std::string text = FileText(path + "/DOMDocument.xml");
            EXPECT_NE(text.find("nextFrame();"), std::string::npos) << text;
        }

        TestDoc read;
        ASSERT_TRUE(OpenTestDocument(read, path, folder));
        std::vector<CPicSymbol*> back;
        std::function<void(CPicObj*)> find = [&](CPicObj* object) {
            for (CPicObj* child = object->GetFirstChild(); child; child = child->GetNext()) {
                if (child->IsPicSymbol())
                    back.push_back(static_cast<CPicSymbol*>(child));
                find(child);
            }
        };
        find(read.GetFirstPage()->GetContent());
        ASSERT_EQ(back.size(), 2u);
        EXPECT_EQ(back[0]->GetBehavior(), 1);
        EXPECT_EQ(back[0]->Actions().GetActionText(), buttonScript);
        EXPECT_EQ(back[0]->Actions().BreakpointLines(), std::vector<int32_t>{2});
        EXPECT_EQ(back[1]->GetBehavior(), 2);
        EXPECT_EQ(back[1]->Actions().GetActionText(), clipScript);
        EXPECT_EQ(back[1]->Actions().GetBreakpointCount(), 0);
        auto* frameBack =
            static_cast<CPicFrame*>(read.GetFirstPage()->GetContent()->GetLayerFromIndex(0)->GetFirstChild());
        ASSERT_NE(frameBack, nullptr);
        EXPECT_EQ(frameBack->Actions().GetActionText(), CString(u"stop();"));
        EXPECT_FALSE(read.IsModified());
    }
}

TEST(DocumentRead, AnOldestKeyframeActionSavesAsItsScriptAndComesBack)
{
    const std::string root = xkstest::ScratchFolder("oldest-action");
    TestDoc source;
    CPicFrame* frame = AddFrame(AddLayer(AddScene(&source, u"Scene 1"), u"Layer 1", 0), 1);
    // The one action record of an oldest keyframe: go to and play frame 5.
    CPicAction go;
    go.m_type = 10;
    go.m_frameNumber = 5;
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        go.Serialize(ar);
        ar.Close();
    }
    std::vector<uint8_t> bytes(file.GetData(), file.GetData() + file.GetLength());
    CMemFile in(bytes.data(), bytes.size());
    CArchive ar(&in, CArchive::load);
    frame->Actions().SerializeOldAction(ar);
    ASSERT_EQ(frame->Actions().GetActionText(), CString(u"gotoAndPlay(5);\n"));
    ASSERT_TRUE(WriteTestDocument(&source, root + "/Old", true));

    TestDoc read;
    ASSERT_TRUE(OpenTestDocument(read, root + "/Old", true));
    auto* back = static_cast<CPicFrame*>(read.GetFirstPage()->GetContent()->GetLayerFromIndex(0)->GetFirstChild());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Actions().GetActionText(), CString(u"gotoAndPlay(5);\n"));
}

TEST(DocumentRead, ALargePublishSettingsFileIsReadWhole)
{
    const std::string root = xkstest::ScratchFolder("large-reserved");
    TestDoc source;
    AddFrame(AddLayer(AddScene(&source, u"Scene 1"), u"Layer 1", 0), 1);
    source.AddProfile(CString(u"Big"));
    source.SetCurrentProfileName(CString(u"Big"));
    std::string big;
    while (big.size() < 300 * 1024)
        big += "value " + std::to_string(big.size()) + ";";
    source.WritePublishProfileString(u"Vector", u"DocumentClass", CString::FromUtf8(big));
    ASSERT_TRUE(WriteTestDocument(&source, root + "/Big", true));
    const std::string written = FileText(root + "/Big/PublishSettings.xml");
    ASSERT_GT(written.size(), 300u * 1024u);
    const std::string element = "<DocumentClass>" + big + "</DocumentClass>";
    EXPECT_NE(written.find(element), std::string::npos);
    TestDoc read;
    ASSERT_TRUE(OpenTestDocument(read, root + "/Big", true));
    EXPECT_EQ(read.GetPublishProfileString(u"Vector", u"DocumentClass", u"").ToUtf8(), big);
    ASSERT_TRUE(WriteTestDocument(&read, root + "/Again", true));
    EXPECT_NE(FileText(root + "/Again/PublishSettings.xml").find(element), std::string::npos);
}

TEST(DocumentRead, ASelfIncludingSymbolFailsAloneAndTheReadGoesOn)
{
    const std::string folder = xkstest::ScratchFolder("self-include") + "/Doc";
    CXKSFile* file = nullptr;
    ASSERT_EQ(CWadrel::OpenXKSCustom(folder.c_str(), kContainerNew, file, getExplodedXKSContainerFactory(), "Doc.xks",
                                     nullptr),
              nullptr);
    IXKSHandler* w = nullptr;
    ASSERT_EQ(file->createWriterXML(w, false, "DOMDocument.xml", kCompressionDeflated), nullptr);
    CXKDocumentAttributes2 a;
    a.m_xksVersion = "2.3";
    ASSERT_EQ(w->startDOMDocument2(a, CXKAccessAttribGroup()), nullptr);
    w->startProperty(CXKSPropertyType(37));
    w->addInclude("Loop.xml", 2, true, nullptr, 0);
    w->endProperty(CXKSPropertyType(37));
    w->startProperty(CXKSPropertyType(42));
    w->startDOMTimeline2("Scene 1", 0, nullptr, nullptr);
    w->endDOMTimeline2();
    w->endProperty(CXKSPropertyType(42));
    w->endDOMDocument2();
    ASSERT_EQ(file->deleteXMLWriter(w), nullptr);
    // The symbol's own file includes it again, to be read at once.
    ASSERT_EQ(file->createWriterXML(w, true, "LIBRARY/Loop.xml", kCompressionDeflated), nullptr);
    CXKSDOMItem item;
    item.m_path = "Loop";
    w->startDOMSymbolItem(item, CXKSymbolType(2), CKSReal(0), CKSReal(0), CKSReal(0), CKSReal(0), 0, false, 0, false,
                          false, CXKFixedPointPoint{0, 0});
    w->startProperty(CXKSPropertyType(37));
    w->addInclude("Loop.xml", 2, true, nullptr, 0);
    w->endProperty(CXKSPropertyType(37));
    w->endDOMSymbolItem();
    ASSERT_EQ(file->deleteXMLWriter(w), nullptr);
    for (auto kind : {kReservedMetadata, kReservedPublishSettings, kReservedMobileSettings}) {
        xqelt::IQELTOutputStream* out = nullptr;
        ASSERT_EQ(file->openWriteReserved(kind, out, kCompressionDeflated, nullptr), nullptr);
        delete out;
    }
    ASSERT_EQ(CWadrel::CloseXKS(file, nullptr, nullptr, nullptr), nullptr);

    TestDoc read;
    EXPECT_TRUE(OpenTestDocument(read, folder, true));
    ASSERT_NE(read.GetFirstPage(), nullptr);
    EXPECT_EQ(read.GetFirstPage()->GetName().ToUtf8(), "Scene 1");
    EXPECT_NE(GetLibraryController(&read)->GetItems().GetItemWithPath(CString(u"Loop")), nullptr);
}

TEST(DocumentRead, ADependencyCacheThatDoesNotReadLoadsEverySymbolLeftForLater)
{
    const std::string root = xkstest::ScratchFolder("symdepend-load");
    TestDoc source;
    BuildExample(source);
    ASSERT_TRUE(WriteTestDocument(&source, root + "/Doc", true));
    {
        TestDoc read;
        ASSERT_TRUE(OpenTestDocument(read, root + "/Doc", true));
        EXPECT_FALSE(read.GetSymDependCacheObject()->MustRebuild());
        EXPECT_GT(read.GetSymDependCacheObject()->GetEntryCount(), 0u);
    }
    ASSERT_TRUE(stdfs::remove(root + "/Doc/bin/SymDepend.cache"));
    TestDoc read;
    ASSERT_TRUE(OpenTestDocument(read, root + "/Doc", true));
    EXPECT_TRUE(read.GetSymDependCacheObject()->MustRebuild());
    auto* late = static_cast<CDocumentPage*>(
        GetLibraryController(&read)->GetItems().GetItemWithPath(CString(u"art/shapes/Star")));
    ASSERT_NE(late, nullptr);
    EXPECT_FALSE(late->IsDelayLoad());
    EXPECT_EQ(XKSDocumentDump(&read), XKSDocumentDump(&source));
}

TEST(PreScan, NoFileOrNoQuestionScansNothing)
{
    std::unique_ptr<CXKSScan> scan(CXKSScan::RunScan(nullptr, nullptr, 7));
    EXPECT_EQ(scan->m_completed, 0);
    EXPECT_EQ(scan->m_foundRichText + scan->m_foundArmature + scan->m_foundMissingFont, 0);
}

TEST(PreScan, StopsWhenEveryQuestionAskedIsAnswered)
{
    CXKSScan scan(nullptr, CXKSScan::kRichText);
    CScanXKSHandler handler(&scan, nullptr);
    CScanXKSHandler::sQELTError.reset();
    EXPECT_EQ(handler.endIKTree(), nullptr);
    EXPECT_EQ(scan.m_foundArmature, 1);
    xqelt::QELTError* stop = handler.startDOMVeldsparText(CXKElementAttrs(), 0, 0, 0, 0, CKSBlendMode(0), nullptr,
                                                          CKSReal(0), CKSReal(0), CKSReal(0), CKSReal(0), CKSReal(0),
                                                          CKSReal(0), nullptr, nullptr);
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->m_severity, 3);
    // Fonts: only when asked; a font item name ("*") the library lacks is
    // missing, an empty name never.
    CXKSScan fonts(nullptr, CXKSScan::kMissingFonts);
    CScanXKSHandler f(&fonts, nullptr);
    auto attrs = [&](const char* face) {
        return f.addDOMTextAttrs(false, CWDTextAlign(0), false, false, CXKDOMTextCharPosition(0), face,
                                 CKSColor(0, 0, 0), CKSReal(1), CKSReal(0), false, CKSReal(0), CKSReal(0), CKSReal(0),
                                 CKSReal(0), CKSReal(12), 0, nullptr, nullptr, false, false);
    };
    EXPECT_EQ(attrs(""), nullptr);
    EXPECT_EQ(fonts.m_foundMissingFont, 0);
    EXPECT_NE(attrs("Shared Font*"), nullptr);
    EXPECT_EQ(fonts.m_foundMissingFont, 1);
}

}  // namespace
}  // namespace xksbind
