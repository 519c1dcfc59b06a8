// Compiled clip items: the schema by document version, the binary record
// and its package item tree, damaged records, the element's href and
// rectangle, the package catalog, and the deferred loads.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "Components/SwcCache.h"
#include "Library/LibraryController.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/SwfPage.h"
#include "ObjectStore/tests/RecordBytes.h"
#include "Utility/Hashing.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "XKS/XKSNullHandler.h"
#include "XMLParser/LibXML2ParseHandler.h"
#include "XmlCodeView/UCFPackagingUtils.h"

namespace {

namespace fs = std::filesystem;

// Exercises CSwfPage and its tree of CSwcItem records: what is written for a document version,
// what is read back, which damaged input is refused, and when a deferred package or zip entry is
// loaded. Fill makes a populated item, recordtest::Store and Load carry it through an archive, and
// PrefixLength finds where the item's own bytes begin. Later tests surround the item with a
// recording handler for the XKS writer, a fake compiler for package loading and a listener for
// added package records. Scratch files share one temporary folder that outlives a run.
std::string SwfPageScratch(const std::string& name)
{
    const fs::path dir = fs::temp_directory_path() / "kesto-swfpage-tests";
    fs::create_directories(dir);
    return (dir / name).string();
}

class SwfPageTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ObjectStoreClassInit();
        // The catalog tests need the parser factory, as InitFromAS3XML parses XML.
        kestopro::InitParserFactory();
    }

    // An item with a stream name, a rectangle, versions and a small package
    // tree.
    void Fill(CSwfPage& item)
    {
        item.Create(&doc, false);
        item.SetRootSymbolID(u"pkg.Ball");
        // xmin 100, xmax 300, ymin 50, ymax 250. The four differ, so a swapped side shows up
        // wherever the rectangle is compared.
        item.SetMovieRect(SRECT{100, 300, 50, 250});
        item.SetMinimumPlayerVersion(9);
        item.SetActionScriptVersion(3);
        // The item carries the package fields itself and so is the root of the tree. One child
        // goes into each of the three containers, under different names, so a list that is skipped
        // or mixed up can be noticed.
        item.m_secondText = u"second";
        item.m_time = CTime(1700000000);
        item.m_flag = true;
        item.m_thirdText = u"third";
        item.m_content = u"<content/>";
        auto asset = std::make_unique<CSwcItem>();
        asset->SetSwcItemName(u"asset");
        item.m_assetMap[CString(u"key")] = std::move(asset);
        auto include = std::make_unique<CSwcItem>();
        include->SetSwcItemName(u"include");
        item.m_includes.push_back(std::move(include));
        auto after = std::make_unique<CSwcItem>();
        after->SetSwcItemName(u"after");
        after->m_time = CTime(42);
        item.m_exportAfter.push_back(std::move(after));
    }

    // The bytes of the media item's and the definition's records, which
    // come before the item's own.
    size_t PrefixLength(CSwfPage& item, int version)
    {
        return recordtest::Store(
                   version,
                   [&](CArchive& ar) {
                       item.CMediaElem::Serialize(ar);
                       item.CPropertySymbol::Serialize(ar);
                   },
                   &doc)
            .size();
    }

    CSketchDoc doc;
};

TEST_F(SwfPageTest, SchemaFollowsTheSaveAsVersion)
{
    struct Case
    {
        int version;
        bool stored;
        int schema;
    };
    // Version 6 does not store the item, 7 writes schema 3, 8 writes 4, and 9, 10 and 130 share 5.
    for (const Case& c : {Case{6, false, 0}, Case{7, true, 3}, Case{8, true, 4}, Case{9, true, 5},
                          Case{10, true, 5}, Case{130, true, 5}}) {
        SCOPED_TRACE(c.version);
        CSwfPage item;
        Fill(item);
        bool allowed = false;
        // Permission depends on the archive's version, so the question is asked inside a store of
        // that version.
        recordtest::Store(c.version, [&](CArchive& ar) { allowed = item.AllowSerialize(ar); }, &doc);
        EXPECT_EQ(allowed, c.stored);
        if (!c.stored)
            continue;
        const size_t prefix = PrefixLength(item, c.version);
        const recordtest::Bytes bytes = recordtest::Store(c.version, [&](CArchive& ar) { item.Serialize(ar); }, &doc);
        ASSERT_GT(bytes.size(), prefix);
        // The first byte after the base records is the item's schema.
        EXPECT_EQ(bytes[prefix], c.schema);

        CSwfPage back;
        ASSERT_EQ(recordtest::Load(bytes, [&](CArchive& ar) { back.Serialize(ar); }, &doc), 0);
        EXPECT_EQ(back.GetRootSymbolID(), CString(u"pkg.Ball"));
        // The root symbol's id doubles as the name of the root package item.
        EXPECT_EQ(back.GetSwcItemName(), CString(u"pkg.Ball"));
        EXPECT_EQ(back.GetMovieRect().xmax, 300);
        EXPECT_EQ(back.GetMovieRect().ymin, 50);
        // Schema 3 does not carry the two versions, so after a version 7 record they read 0 and
        // not 9 and 3.
        EXPECT_EQ(back.GetMinimumPlayerVersion(), c.schema >= 4 ? 9 : 0);
        EXPECT_EQ(back.GetActionScriptVersion(), c.schema >= 4 ? 3 : 0);
        EXPECT_EQ(back.m_content, CString(u"<content/>"));
        ASSERT_EQ(back.m_assetMap.count(CString(u"key")), 1u);
        EXPECT_EQ(back.m_assetMap[CString(u"key")]->GetSwcItemName(), CString(u"asset"));
        ASSERT_EQ(back.m_exportAfter.size(), 1u);
        EXPECT_EQ(back.m_exportAfter[0]->m_time.GetTime(), 42);
        // An item read from a record has no package load outstanding.
        EXPECT_TRUE(back.IsSwcProcessed());
    }
}

TEST_F(SwfPageTest, TheRecordStoresTheRectangleAsXmaxXminYmaxYmin)
{
    CSwfPage item;
    item.Create(&doc, false);
    item.SetRootSymbolID(u"R");
    // SRECT lists xmin, xmax, ymin, ymax, here 1, 2, 3, 4. The record swaps each pair, giving 2,
    // 1, 4, 3 as little-endian 32-bit numbers.
    item.SetMovieRect(SRECT{1, 2, 3, 4});
    const size_t prefix = PrefixLength(item, 130);
    const recordtest::Bytes bytes = recordtest::Store(130, [&](CArchive& ar) { item.Serialize(ar); }, &doc);
    // Schema, then "R" as UTF-16 (FF FE FF, length 1, one unit).
    const size_t at = prefix + 1 + 6;
    EXPECT_EQ(recordtest::AsHex(recordtest::Bytes(bytes.begin() + static_cast<long>(prefix) + 1,
                                                  bytes.begin() + static_cast<long>(at))),
              "ff fe ff 01 52 00");
    // Starts at prefix + 7, behind the schema byte and six bytes of string, and takes four numbers
    // of four bytes.
    EXPECT_EQ(recordtest::AsHex(recordtest::Bytes(bytes.begin() + static_cast<long>(at),
                                                  bytes.begin() + static_cast<long>(at) + 16)),
              "02 00 00 00 01 00 00 00 04 00 00 00 03 00 00 00");
}

TEST_F(SwfPageTest, ASchemaTwoPackageRecordDropsItsOldList)
{
    const recordtest::Bytes bytes = recordtest::Store(130, [](CArchive& ar) {
        // Written by hand in the order schema 2 is read: schema, name, second text, time, and the
        // flag as a 32-bit number, where 5 counts as true.
        ar << uint8_t{2} << CString(u"root") << CString(u"ref") << uint32_t{77} << int32_t{5};
        // The old list's count. Its items have to be read through to be dropped, since their
        // strings make the length variable.
        ar << int32_t{1};
        // The dropped item, of schema 1: its flag is one byte.
        ar << uint8_t{1} << CString(u"gone") << CString() << uint32_t{1} << uint8_t{1};
        // A known value right behind the record. It reads back intact if the loader took exactly
        // the bytes of the dropped item; one byte more or less would shift it.
        ar << int32_t{0x5A5A5A5A};
    });
    CSwcItem item;
    int32_t marker = 0;
    ASSERT_EQ(recordtest::Load(bytes, [&](CArchive& ar) {
                  item.Serialize(ar);
                  ar >> marker;
              }),
              0);
    EXPECT_EQ(item.GetSwcItemName(), CString(u"root"));
    EXPECT_EQ(item.m_secondText, CString(u"ref"));
    EXPECT_EQ(item.m_time.GetTime(), 77);
    EXPECT_TRUE(item.m_flag);
    EXPECT_TRUE(item.m_assetMap.empty() && item.m_includes.empty() && item.m_exportAfter.empty());
    EXPECT_EQ(marker, 0x5A5A5A5A);
}

TEST_F(SwfPageTest, DamagedRecordsRaiseTheArchiveExceptionNotACrash)
{
    CSwfPage item;
    Fill(item);
    const recordtest::Bytes bytes = recordtest::Store(130, [&](CArchive& ar) { item.Serialize(ar); }, &doc);
    const size_t prefix = PrefixLength(item, 130);
    // Every truncation fails with a cause.
    for (size_t length = 0; length < bytes.size(); ++length) {
        SCOPED_TRACE(length);
        CSwfPage back;
        // Where the cut falls decides what the reader misses first, so any cause but 0 will do.
        // What matters is that no shortened record passes as a complete one.
        EXPECT_NE(recordtest::Load(recordtest::Bytes(bytes.begin(), bytes.begin() + static_cast<long>(length)),
                                   [&](CArchive& ar) { back.Serialize(ar); }, &doc),
                  0);
    }
    // A schema above the current one.
    recordtest::Bytes newer = bytes;
    // The item's highest schema is 5, so 6 is the first one refused.
    newer[prefix] = 6;
    CSwfPage later;
    EXPECT_EQ(recordtest::Load(newer, [&](CArchive& ar) { later.Serialize(ar); }, &doc), 3);

    struct Case
    {
        const char* name;
        recordtest::Bytes bytes;
        int cause;
    };
    const recordtest::Bytes huge = recordtest::Store(130, [](CArchive& ar) {
        // Schema, two empty strings, time and flag, then the first container count at the largest
        // signed 32-bit value. The expected cause is badIndex, so the count itself is refused, not
        // the missing data behind it.
        ar << uint8_t{4} << CString() << CString() << uint32_t{0} << int32_t{0} << int32_t{0x7FFFFFFF};
    });
    const recordtest::Bytes negative = recordtest::Store(130, [](CArchive& ar) {
        // A zero count for the first container, so the -1 lands on the count of includes.
        ar << uint8_t{4} << CString() << CString() << uint32_t{0} << int32_t{0} << int32_t{0} << int32_t{-1};
    });
    // The package tree numbers its schemas apart from the item: 5 is current for CSwfPage but too
    // new for CSwcItem, which ends at 4.
    const recordtest::Bytes schema5 = recordtest::Store(130, [](CArchive& ar) { ar << uint8_t{5}; });
    // Includes nested a thousand deep.
    const recordtest::Bytes deep = recordtest::Store(130, [](CArchive& ar) {
        // An include's record starts right after the count, so each pass opens one more level and
        // closes none. The nesting is refused with the same cause as a bad count.
        for (int i = 0; i < 1000; ++i)
            ar << uint8_t{4} << CString() << CString() << uint32_t{0} << int32_t{0} << int32_t{0} << int32_t{1};
    });
    for (const Case& c : {Case{"huge count", huge, CArchiveException::badIndex},
                          Case{"negative count", negative, CArchiveException::badIndex},
                          Case{"schema 5", schema5, 3}, Case{"deep nesting", deep, CArchiveException::badIndex}}) {
        SCOPED_TRACE(c.name);
        CSwcItem tree;
        EXPECT_EQ(recordtest::Load(c.bytes, [&](CArchive& ar) { tree.Serialize(ar); }), c.cause);
    }
}

TEST_F(SwfPageTest, FixedAndLibraryAnswers)
{
    CSwfPage item;
    CString kind;
    item.GetKindForLibrary(kind, true);
    EXPECT_EQ(kind, CString(u"Compiled Clip"));
    item.GetKindForLibrary(kind, false);
    EXPECT_EQ(kind, CString(u"Compiled Clip"));
    EXPECT_EQ(item.GetBitmapIndexForLibrary(), 13);
    item.m_visibleAsComponent = 1;
    item.m_customIconID = 5;
    // With the component flag at 1 and the custom icon at 5, the index changes from 13 to 21.
    EXPECT_EQ(item.GetBitmapIndexForLibrary(), 21);
    EXPECT_TRUE(item.IsMediaSwfPage() && item.IsPropertySwfPage() && item.AllowASExport() && item.Loaded());
    EXPECT_TRUE(item.HasProperties() && item.IsPreviewable());
    EXPECT_FALSE(item.IsPlayable() || item.IsEditable() || item.IsUpdatable() || item.IsDuplicatable() ||
                 item.NeedsUpdating());
    EXPECT_TRUE(item.IsCompiledClip());
    // Asked through the media base, the way code holding a CMediaElem gets to the item without a
    // cast of its own.
    EXPECT_EQ(static_cast<CMediaElem&>(item).GetCSwfPagePtr(), &item);

    // A new item reports empty bounds: the rectangle adds nothing.
    SRECT bounds{10, 20, 10, 20};
    // GetBounds widens the rectangle passed in and does not overwrite it, so the caller has to put
    // a sensible start value there. The empty movie rectangle leaves 10 and 20 alone.
    item.GetBounds(&bounds);
    EXPECT_EQ(bounds.xmin, 10);
    EXPECT_EQ(bounds.xmax, 20);
    item.SetMovieRect(SRECT{0, 100, -5, 5});
    // Joining x 10 to 20 with 0 to 100 gives 0 to 100, and the lower y bound drops from 10 to -5.
    item.GetBounds(&bounds);
    EXPECT_EQ(bounds.xmin, 0);
    EXPECT_EQ(bounds.xmax, 100);
    EXPECT_EQ(bounds.ymin, -5);
}

TEST_F(SwfPageTest, TheHrefEndsInXmlOnce)
{
    CLibraryController* controller = doc.GetLibraryController();
    ASSERT_NE(controller, nullptr);
    struct Case
    {
        const char16_t* path;
        const char16_t* href;
    };
    // The ending is compared without its dot: Boxxml ends in xml and stays as it is, while xm is
    // shorter than the ending and gets .xml added.
    for (const Case& c : {Case{u"Shapes/Circle", u"Shapes/Circle.xml"}, Case{u"Shapes/Disc.xml", u"Shapes/Disc.xml"},
                          Case{u"Boxxml", u"Boxxml"}, Case{u"xm", u"xm.xml"}}) {
        SCOPED_TRACE(CString(c.path).ToUtf8());
        CString path(c.path);
        CSwfPage* item = controller->MakeCompiledClip(path);
        ASSERT_NE(item, nullptr);
        controller->Add(item);
        EXPECT_EQ(item->GetXKSHref(), CString(c.href));
    }
}

// The element's values as the writer receives them.
class SwfPageRecordingHandler : public wadr::CXKSNullHandler
{
public:
    // The sides arrive as xmin, ymin, xmax, ymax, unlike SRECT's own order. The null return stands
    // for no error, so the writer goes on; the other overrides do the same.
    QELTErrorPtr startDOMCompiledClipItem(const wadr::CXKSDOMMediaItem&, const wadr::CXKItemPropsAtts&, int player,
                                          int script, CStr href, CStr root, int xmin, int ymin, int xmax, int ymax,
                                          bool embedded, CStr key) override
    {
        values = {player, script, xmin, ymin, xmax, ymax, embedded ? 1 : 0};
        // The parameters hide the members of the same name, hence this->. A null pointer must not
        // reach std::string, so an empty text takes its place.
        this->href = href ? href : "";
        this->root = root ? root : "";
        return nullptr;
    }
    // The tree is logged as a flat list of start events, so the position in the list is what shows
    // where an item belongs.
    QELTErrorPtr startSwcItem(CStr name, CStr, unsigned, bool, CStr, CStr content) override
    {
        events.push_back(std::string("item ") + name + " " + (content ? content : ""));
        return nullptr;
    }
    QELTErrorPtr startIncludesItem(CStr name, CStr, int, bool, CStr, CStr) override
    {
        events.push_back(std::string("include ") + name);
        return nullptr;
    }
    QELTErrorPtr startExportAfterItem(CStr name, CStr, int, bool, CStr, CStr) override
    {
        events.push_back(std::string("after ") + name);
        return nullptr;
    }
    QELTErrorPtr startAssetMapItem(CStr key) override
    {
        events.push_back(std::string("key ") + key);
        return nullptr;
    }
    QELTErrorPtr startProperty(wadr::CXKSPropertyType type) override
    {
        events.push_back("property " + std::to_string(static_cast<int>(type)));
        return nullptr;
    }

    std::vector<int> values;
    std::string href, root;
    std::vector<std::string> events;
};

TEST_F(SwfPageTest, TheElementPassesXminYminXmaxYmaxAndThePackageTree)
{
    CString path(u"Clips/Ball");
    CSwfPage* item = doc.GetLibraryController()->MakeCompiledClip(path);
    ASSERT_NE(item, nullptr);
    doc.GetLibraryController()->Add(item);
    // Fills in rectangle, versions and tree once the item is in the library: the href then comes
    // from the library path and the root name from Fill.
    Fill(*item);
    SwfPageRecordingHandler handler;
    ASSERT_TRUE(item->WriteXKS(&handler, nullptr));
    // Player and script version, the rectangle 100, 300, 50, 250 reordered to xmin, ymin, xmax,
    // ymax, then the embedded flag.
    EXPECT_EQ(handler.values, (std::vector<int>{9, 3, 100, 50, 300, 250, 0}));
    EXPECT_EQ(handler.href, "Clips/Ball.xml");
    EXPECT_EQ(handler.root, "pkg.Ball");
    // The root item comes first, then a property start ahead of each filled container: the asset
    // map with the key before its item, the includes, and the items to export after.
    EXPECT_EQ(handler.events, (std::vector<std::string>{"item pkg.Ball <content/>", "property 1", "key key",
                                                        "item asset ", "property 19", "include include",
                                                        "property 45", "after after"}));
}

TEST_F(SwfPageTest, TheCatalogGivesTimeBoundsAndClassDefinitions)
{
    struct Case
    {
        const char* name;
        const char* xml;
        bool parsed;
        int64_t time;
        SRECT rect;
        std::vector<std::string> classes;
    };
    // What the rectangle holds when the catalog gives no bounds. It differs from bounds without
    // attributes, which give 0 on all four sides.
    const SRECT empty{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue};
    // Modified times are in milliseconds: 1700000000123 becomes 1700000000, and 12 becomes 0. A
    // side missing from movieBounds reads as 0, as ymin does in the full case, and a classDef
    // without an id adds no class. A component is found both directly under swc and inside
    // components.
    const Case cases[] = {
        {"bounds without attributes", "<swc><movieBounds/></swc>", true, -1, SRECT{0, 0, 0, 0}, {}},
        {"every part",
         "<swc xmlns='urn:catalog'><components><component className='a.B' modified='1700000000123'/></components>"
         "<libraries><library><movieBounds xmin='-20' xmax='400' ymax='300'/><classDef id='a.B'/><classDef/>"
         "<classDef id='a.C'/></library></libraries></swc>",
         true, 1700000000, SRECT{-20, 400, 0, 300}, {"a.B", "a.C"}},
        {"short modified", "<swc><component modified='12'/></swc>", true, 0, empty, {}},
        {"names compared exactly", "<swc><MovieBounds xmin='5'/><classdef id='x'/></swc>", true, -1, empty, {}},
        {"not XML", "<swc><movieBounds", false, -1, empty, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSwfPage item;
        // Starts at -1, so a catalog without a modified time is told apart from one whose time
        // comes out as 0.
        item.m_time = CTime(-1);
        item.m_xmlProps = CString::FromUtf8(c.xml);
        EXPECT_EQ(item.InitFromAS3XML(), c.parsed);
        EXPECT_EQ(item.m_time.GetTime(), c.time);
        EXPECT_EQ(item.GetMovieRect().xmin, c.rect.xmin);
        EXPECT_EQ(item.GetMovieRect().xmax, c.rect.xmax);
        EXPECT_EQ(item.GetMovieRect().ymin, c.rect.ymin);
        EXPECT_EQ(item.GetMovieRect().ymax, c.rect.ymax);
        std::vector<std::string> classes;
        for (const CString& name : item.GetClassDefinitions())
            classes.push_back(name.ToUtf8());
        EXPECT_EQ(classes, c.classes);
    }
}

// A compiler that hands out a fixed catalog and preview.
class SwfPageFakeCompiler : public ISwfPageCompiler
{
public:
    // Keeps the hash and class it was asked for, so the test can compare them with the item's key
    // and the cache, and answers a catalog whose sides are 1, 2, 3, 4.
    bool LinkLivePreviewForClassFromSwc(CSketchDoc*, const CString& hash, const CString& className,
                                        std::string& catalog, std::vector<uint8_t>& livePreview) override
    {
        linkedHash = hash;
        linkedClass = className;
        catalog = "<swc><component modified='1600000000000'/><movieBounds xmin='1' xmax='2' ymin='3' ymax='4'/>"
                  "<classDef id='pkg.Ball'/></swc>";
        // Three bytes, the length later expected of the item's linked preview movie.
        livePreview = {'F', 'W', 'S'};
        return true;
    }
    CString linkedHash, linkedClass;
};

TEST_F(SwfPageTest, ThePackageLoadsOnFirstNeed)
{
    const std::string package = SwfPageScratch("ball.swc");
    {
        std::ofstream out(package, std::ios::binary);
        // Any bytes do: the fake compiler does not open the package, and the class definition
        // comes from its catalog.
        out << "package bytes";
    }
    CSwfPage* item = new CSwfPage;
    item->Create(&doc, true);
    item->m_actionScriptClass = u"pkg.Ball";
    // Nothing is loaded here; the item counts as unprocessed until something needs its data.
    item->SetDeferredSwcLoadAS3(CString::FromUtf8(package));
    EXPECT_FALSE(item->IsSwcProcessed());

    // Without a compiler the load fails with the integer exception 0.
    ISwfPageCompiler* const installed = GetSwfPageCompiler();
    // Taken out for the failure cases. The compiler is one setting shared by all items, so the
    // previous one is kept to be put back.
    SetSwfPageCompiler(nullptr);
    SRECT bounds;
    RectSetEmpty(&bounds);
    // Asking for the bounds starts the load, so the failure reaches a caller that wanted no more
    // than a rectangle.
    EXPECT_THROW(item->GetBounds(&bounds), int);

    // Storing an item whose package cannot load writes it as it stands.
    item->SetDeferredSwcLoadAS3(CString::FromUtf8(package));
    // Unlike GetBounds, Serialize lets no exception out when the load fails. The record it writes
    // is complete, and an item read from it has nothing pending.
    const recordtest::Bytes stored = recordtest::Store(130, [&](CArchive& ar) { item->Serialize(ar); }, &doc);
    CSwfPage unloaded;
    EXPECT_EQ(recordtest::Load(stored, [&](CArchive& ar) { unloaded.Serialize(ar); }, &doc), 0);
    EXPECT_TRUE(unloaded.IsSwcProcessed());

    // The deferral is set anew before each attempt, so the next access tries the load again.
    item->SetDeferredSwcLoadAS3(CString::FromUtf8(package));
    SwfPageFakeCompiler compiler;
    SetSwfPageCompiler(&compiler);
    item->GetBounds(&bounds);
    // compiler is a local object, so the earlier one goes back as soon as the load is done.
    SetSwfPageCompiler(installed);
    EXPECT_TRUE(item->IsSwcProcessed());
    EXPECT_EQ(bounds.xmin, 1);
    EXPECT_EQ(bounds.ymax, 4);
    EXPECT_EQ(compiler.linkedClass, CString(u"pkg.Ball"));
    // The item's key, the hash given to the compiler and the cache entry agree, which ties the
    // item to its package.
    EXPECT_EQ(item->GetSwcKey(), compiler.linkedHash);
    CSwc* swc = doc.GetSwcCache()->GetSwcForHash(compiler.linkedHash);
    ASSERT_NE(swc, nullptr);
    EXPECT_TRUE(swc->HasDefinition(u"pkg.Ball"));
    EXPECT_TRUE(swc->GetUsedForExport());
    EXPECT_EQ(item->m_linkedLivePreviewMovie.PeekSwfLength(), 3u);
    // The fake catalog's 1600000000000 milliseconds, in seconds.
    EXPECT_EQ(item->m_time.GetTime(), 1600000000);
    // The load happens behind a mere question, so it must not mark the document as changed.
    EXPECT_FALSE(doc.IsModified());
    // Once loaded nothing is pending.
    EXPECT_TRUE(item->ProcessDeferredSwcLoadAS3());
}

TEST_F(SwfPageTest, ContentComesFromItsZipEntryOnFirstNeed)
{
    const std::string source = SwfPageScratch("catalog.xml");
    {
        std::ofstream out(source, std::ios::binary);
        out << "<catalog/>";
    }
    const std::string zip = SwfPageScratch("content.zip");
    // The scratch folder keeps its files between runs, so a zip left by an earlier one is removed
    // first.
    std::remove(zip.c_str());
    ASSERT_TRUE(UCFPackagingUtils::createUCFPackage(CString::FromUtf8(zip), {CString::FromUtf8(source)},
                                                    {CString(u"catalog.xml")}));
    struct Case
    {
        const char* name;
        std::string zip;
        const char16_t* entry;
        const char16_t* content;
    };
    // Three ways to fail: the entry is not in the zip, the zip does not exist, or the file is no
    // zip. In all three the old content stays.
    for (const Case& c : {Case{"entry", zip, u"catalog.xml", u"<catalog/>"},
                          Case{"missing entry", zip, u"nothing.xml", u"old"},
                          Case{"missing zip", SwfPageScratch("none.zip"), u"catalog.xml", u"old"},
                          Case{"not a zip", source, u"catalog.xml", u"old"}}) {
        SCOPED_TRACE(c.name);
        CSwcItem item;
        item.m_content = u"old";
        item.SetDeferredLoad(CString::FromUtf8(c.zip), c.entry);
        EXPECT_TRUE(item.HasDeferredLoad());
        // Storing reads the content first.
        const recordtest::Bytes bytes = recordtest::Store(130, [&](CArchive& ar) { item.Serialize(ar); });
        // The deferral is dropped after a failed read too, so the next store does not try it
        // again.
        EXPECT_FALSE(item.HasDeferredLoad());
        EXPECT_EQ(item.m_content, CString(c.content));
        CSwcItem back;
        ASSERT_EQ(recordtest::Load(bytes, [&](CArchive& ar) { back.Serialize(ar); }), 0);
        EXPECT_EQ(back.m_content, CString(c.content));
    }
}

// Hears the package records that XKS reading adds.
struct SwfPageSwcListener : ksadocmodel::messaging::ConstListener<ksadocmodel::messaging::SwcAddedMessage>
{
    // Listening starts with construction, so the listener has to exist before the first ReadXKS2
    // whose message is to be heard.
    SwfPageSwcListener() { ListenTo(ksadocmodel::messaging::GetSwcAddedMessageBroadcaster()); }
    void ListenToMessage(const ksadocmodel::messaging::SwcAddedMessage& message) override
    {
        heard.push_back(message.swc);
    }
    // The addresses as they were sent, in order; comparing them tells a new record from one
    // already stored.
    std::vector<CSwc*> heard;
};

TEST_F(SwfPageTest, TheElementsEndBindsTheItemToItsPackageRecord)
{
    SwfPageSwcListener listener;
    const std::vector<uint8_t> bytes{'P', 'K', 3, 4, 1};
    const CString hash = SketchUtilities::MD5HashData(bytes.data(), static_cast<unsigned long>(bytes.size()));
    CSwfPage first;
    // The record claims another hash: it is entered under its bytes'.
    first.SetSwcKey(u"K");
    auto record = std::make_unique<CSwc>();
    record->SetHash(u"K");
    record->SetBytes(bytes);
    // Taken before the move, which leaves record empty.
    CSwc* added = record.get();
    EXPECT_TRUE(first.ReadXKS2(std::move(record), &doc));
    ASSERT_EQ(listener.heard, std::vector<CSwc*>{added});
    EXPECT_EQ(doc.GetSwcCache()->GetSwcForHash(u"K"), nullptr);
    EXPECT_EQ(doc.GetSwcCache()->GetSwcForHash(hash), added);
    // The item's key follows the corrected hash; if it stayed K, it would match nothing in the
    // cache.
    EXPECT_EQ(first.GetSwcKey(), hash);
    EXPECT_TRUE(added->GetUsedForExport());

    // A second record of the same bytes gives way to the stored one.
    CSwfPage second;
    second.SetSwcKey(hash);
    auto again = std::make_unique<CSwc>();
    again->SetHash(hash);
    again->SetBytes(bytes);
    EXPECT_TRUE(second.ReadXKS2(std::move(again), &doc));
    // The message names the stored record and not the new one, so listeners get the object that
    // stays in the cache.
    EXPECT_EQ(listener.heard.back(), added);

    // A record without bytes enters nothing and waits like no record.
    CSwfPage empty;
    empty.SetSwcKey(u"E");
    auto bare = std::make_unique<CSwc>();
    bare->SetHash(u"E");
    EXPECT_TRUE(empty.ReadXKS2(std::move(bare), &doc));
    EXPECT_EQ(doc.GetSwcCache()->GetSwcForHash(u"E"), nullptr);

    // Without a record the item waits for one under its hash.
    CSwfPage third;
    third.SetSwcKey(u"L");
    EXPECT_TRUE(third.ReadXKS2(nullptr, &doc));
    // One message came from first and one from second; neither the record without bytes nor the
    // absent record sent any.
    EXPECT_EQ(listener.heard.size(), 2u);
    auto* late = new CSwc;
    late->SetHash(u"L");
    doc.GetSwcCache()->AddSwcToCache(u"L", late);
    // Binds the items that wait for a hash, so the late record has to be in the cache before this
    // call.
    doc.GetSwcCache()->ResolvePendingReferences();
    EXPECT_TRUE(late->GetUsedForExport());

    // Without a document nothing happens.
    EXPECT_TRUE(third.ReadXKS2(std::make_unique<CSwc>(), nullptr));
}

TEST_F(SwfPageTest, ADeletedItemGoesToTheTrashAndStopsUsingItsPackage)
{
    CString path(u"Gone");
    CSwfPage* item = doc.GetLibraryController()->MakeCompiledClip(path);
    ASSERT_NE(item, nullptr);
    doc.GetLibraryController()->Add(item);
    auto* swc = new CSwc;
    swc->SetHash(u"D");
    // Enters the item as a user of the package, which Delete has to undo for the export flag to
    // go.
    doc.GetSwcCache()->AddSwcToCache(u"D", swc)->AddReference(item);
    item->SetSwcKey(u"D");
    EXPECT_EQ(FindSwfPage(&doc, item->mediaNumber), item);
    item->Delete();
    EXPECT_TRUE(CSketchDoc::IsInTrash(item));
    EXPECT_FALSE(swc->GetUsedForExport());
    // The item still exists in the trash, so its number can be read, but the lookup passes over
    // it.
    EXPECT_EQ(FindSwfPage(&doc, item->mediaNumber), nullptr);
}

// Writes the seed corpus of the record fuzz target into the folder named by
// KESTO_SEED_DIR (run by hand: --gtest_also_run_disabled_tests).
TEST_F(SwfPageTest, DISABLED_WriteFuzzSeeds)
{
    const char* dir = std::getenv("KESTO_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    // Goes into the cache under H before the loop, so items with that key have a package there
    // when they are stored.
    auto* swc = new CSwc;
    swc->SetHash(u"H");
    swc->SetBytes({1, 2, 3});
    swc->SetDefinitions({CString(u"pkg.Ball")});
    doc.GetSwcCache()->AddSwcToCache(u"H", swc);
    // Six files: versions 7, 8 and 130 give schemas 3, 4 and 5, without and with a package key,
    // under names such as v7 and v7-swc.
    for (const bool embedded : {false, true}) {
        for (int version : {7, 8, 130}) {
            CSwfPage item;
            Fill(item);
            if (embedded)
                item.SetSwcKey(u"H");
            const recordtest::Bytes bytes =
                recordtest::Store(version, [&](CArchive& ar) { item.Serialize(ar); }, &doc);
            const std::string name = std::string(dir) + "/v" + std::to_string(version) + (embedded ? "-swc" : "");
            std::FILE* f = std::fopen(name.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            // One byte goes ahead of the record, so a seed file is one byte longer than the stored
            // bytes.
            std::fputc(1, f);
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
    }
}

}  // namespace
