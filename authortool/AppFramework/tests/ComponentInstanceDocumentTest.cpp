// A movie clip instance of a component symbol: its parameter values, unique
// id and Properties panel state saved in the binary document and the
// folder, opened again, copied through the clipboard, and its ids handed
// out by the document page it lies in.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppFramework/SketchDoc.h"
#include "Components/PropertyInstance.h"
#include "Components/UserProps.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBits.h"
#include "AppFramework/SketchDocLibrary.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObjCloner.h"
#include "ObjectStore/PicObjVector.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "XKSBinding/XKSClipboardUtilities.h"

namespace {

namespace fs = std::filesystem;

// Tests write under KESTO_TEST_ROOT when it is set, else under the system's temporary folder. Only
// the path is built here; the caller clears and creates the folder.
std::string ComponentScratch(const std::string& name)
{
    const char* root = std::getenv("KESTO_TEST_ROOT");
    return (fs::path(root ? root : fs::temp_directory_path().string()) / name).string();
}

NameValueInfo GaugeParameter(const char16_t* name, const char16_t* variable, ValueInfo::ValueType type,
                             const char16_t* value)
{
    NameValueInfo p;
    p.m_name = CString(name);
    p.m_variable = CString(variable);
    p.m_value.SetType(type);
    if (type == ValueInfo::kValueTypeList) {
        // Both choices are in the list before the value is set, so "linear" is picked from a list
        // that already holds it.
        for (const char16_t* choice : {u"linear", u"log"})
            p.m_value.AddValue(CString(choice), ValueInfo::kValueTypeList);
        p.m_value.SetValue(CString(value));
    } else {
        p.m_value.SetValue(CString(value));
    }
    return p;
}

// The component's parameters: maximum (Number 100), label (String), mode
// (List "linear,log").
CUserProps GaugeDefinition()
{
    CUserProps list;
    for (const NameValueInfo& p : {GaugeParameter(u"maximum", u"maximum", ValueInfo::kValueTypeNumber, u"100"),
                                   GaugeParameter(u"label", u"label", ValueInfo::kValueTypeString, u""),
                                   GaugeParameter(u"mode", u"mode", ValueInfo::kValueTypeList, u"linear")})
        list.Push(&p);
    list.m_listFlag = 1;
    return list;
}

// A new document with one movie clip symbol, Gauge, made into a component, and the first frame of
// the first page's first layer, where Place puts instances. `frame` is a plain pointer into the
// document, so it must not be used once `doc` is gone.
struct GaugeDocument
{
    GaugeDocument()
    {
        // Each fixture runs this again, and the clipboard test once more for its second document,
        // so it has to bear being repeated within one process.
        ObjectStoreClassInit();
        doc = std::make_unique<CSketchDoc>(0);
        // ASSERT_ cannot be used in a constructor, so a failure here is recorded and the set-up
        // goes on.
        EXPECT_TRUE(doc->OnNewDocument());
        gauge = new CDocumentPage(doc.get());
        gauge->Create(doc.get(), true);
        gauge->SetSymbolType(CDocumentPage::kMovieClip);
        gauge->SetLabel(u"Gauge");
        doc->AddSymbol(gauge, doc->GetFirstSymbol(), false);
        gauge->GetPropertySymbol().m_userProps = GaugeDefinition();
        gauge->GetPropertySymbol().m_userProps.m_listFlag = 1;
        gauge->GetPropertySymbol().SetActionScriptClass(CString(u"ui.Gauge"));
        gauge->GetPropertySymbol().SetVisibleAsComponent(true);
        frame = doc->GetFirstPage()->GetContent()->GetLayerFromIndex(0)->FindFrame(0);
    }
    // A movie clip instance of the gauge, placed unless `place` is false.
    CPicSymbol* Place(const char16_t* name, bool place = true)
    {
        // With `place` false no frame holds the instance, so it has no page to take a unique id
        // from until the caller adds it to one.
        auto* instance = new CPicSymbol(false);
        instance->Attach(gauge);
        // FirstMovieClip looks for this same behavior value, so the two must change together.
        instance->SetBehavior(2);
        instance->SetInstanceName(CString(name));
        if (place)
            frame->AddChild(instance, CPicObj::kLast);
        return instance;
    }
    std::unique_ptr<CSketchDoc> doc;
    CDocumentPage* gauge = nullptr;
    CPicObj* frame = nullptr;
};

// gauge1's values: 50, "Fuel", "log".
void SetGaugeValues(CPicSymbol* instance)
{
    CPropertyInstance& component = instance->GetPropertyInstance();
    // Fills the instance's list from the definition. An instance that was never given values has
    // an empty list, and the indexes below would have nothing behind them. They follow the order
    // in GaugeDefinition: maximum, label, mode.
    component.SynchronizeParameters();
    component.m_instanceProps[0].m_value.SetValue(CString(u"50"));
    component.m_instanceProps[1].m_value.SetValue(CString(u"Fuel"));
    component.m_instanceProps[2].m_value.SetValue(CString(u"log"));
    // The values were written straight into the list's elements, so the list itself is told of the
    // change afterwards.
    component.m_instanceProps.UpdateChangeVersion();
}

// Writes each parameter as variable=value in list order, so comparing two results checks the order
// as well as the values. Display names, types and identifiers are left out and need checks of
// their own.
std::vector<std::string> Values(const CUserProps& list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.GetCount(); ++i)
        out.push_back(list[i].m_variable.ToUtf8() + "=" + list[i].m_value.GetValue().ToUtf8());
    return out;
}

// What Values gives after SetGaugeValues has run on an instance; a change to one needs the same
// change in the other.
const std::vector<std::string> kGaugeValues{"maximum=50", "label=Fuel", "mode=log"};

// Searches the first page only, layer by layer, and looks at the direct children of each frame,
// not inside them. Place appends, so with gauge1 placed before gauge2 the answer is gauge1. Null
// means no page, no content or no such instance.
CPicSymbol* FirstMovieClip(CSketchDoc& doc)
{
    CDocumentPage* scene = doc.GetFirstPage();
    CPicPage* content = scene ? scene->GetContent() : nullptr;
    if (!content)
        return nullptr;
    for (CPicObj* layer = content->GetFirstChild(); layer; layer = layer->GetNext())
        for (CPicObj* frame = layer->GetFirstChild(); frame; frame = frame->GetNext())
            for (CPicObj* object = frame->GetFirstChild(); object; object = object->GetNext())
                if (CPicSymbol* s = object->GetCPicSymbolPtr(); s && s->GetBehavior() == 2)
                    return s;
    return nullptr;
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, so a search in the result fails and no error is raised here.
std::string FileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Ids are numbered in the order in which they are asked for: `first` gets id, `second` id + 1, and
// `loose` gets 0 while it lies in no frame. Once placed, `loose` gets id + 2, which shows that the
// earlier question used up no number.
TEST(ComponentInstanceDocument, IdsComeFromTheDocumentPageOnceAndOnlyWhenPlaced)
{
    GaugeDocument d;
    CPicSymbol* first = d.Place(u"a");
    CPicSymbol* second = d.Place(u"b");
    CPicSymbol* loose = d.Place(u"c", false);
    // The Properties panel's question notes the kind of each instance.
    EXPECT_EQ(first->GetPropertyInstance().GetComponentPIState(), CPropertyInstance::kPIStateUnset);
    // The returned value is not needed; the call is made because it records on the instance
    // whether its symbol is a component at that moment.
    first->GetPIID();
    EXPECT_EQ(first->GetPropertyInstance().GetComponentPIState(), CPropertyInstance::kPIStateComponent);
    // Assigning an empty definition replaces the contents and not the object, so the address
    // compared with m_definition at the end of the test stays the same. `second` is asked while
    // the symbol is no component and is noted as plain.
    d.gauge->GetPropertySymbol() = CPropertySymbol();
    second->GetPIID();
    EXPECT_EQ(second->GetPropertyInstance().GetComponentPIState(), CPropertyInstance::kPIStatePlain);
    // Makes the symbol visible as a component again for the id checks. The parameters stay
    // cleared, as nothing below reads them.
    d.gauge->GetPropertySymbol().SetVisibleAsComponent(true);
    const unsigned id = first->GetPropertyInstance().GetUniqueId();
    EXPECT_NE(id, 0u);
    EXPECT_EQ(first->GetPropertyInstance().GetUniqueId(), id) << "kept";
    EXPECT_EQ(second->GetPropertyInstance().GetUniqueId(), id + 1) << "the page's next";
    EXPECT_EQ(loose->GetPropertyInstance().GetUniqueId(), 0u) << "not placed: none, nothing stored";
    EXPECT_EQ(loose->GetPropertyInstance().m_uniqueId, 0u);
    d.frame->AddChild(loose, CPicObj::kLast);
    EXPECT_EQ(loose->GetPropertyInstance().GetUniqueId(), id + 2);

    // A copy is a new instance: its id is its own.
    PicObjCloner cloner;
    CPicObj* made = cloner.Clone(first);
    ASSERT_NE(made, nullptr);
    auto* copy = made->GetCPicSymbolPtr();
    ASSERT_NE(copy, nullptr);
    // The field is read directly because GetUniqueId can hand out an id while answering, which
    // would hide whether the clone had carried one over.
    EXPECT_EQ(copy->GetPropertyInstance().m_uniqueId, 0u);
    EXPECT_EQ(copy->GetPropertyInstance().m_definition, &d.gauge->GetPropertySymbol());
    // The clone was never added to a frame, so the test deletes it itself.
    delete made;
}

// Saves the same two instances as two binary versions, as a package and as a folder, then opens
// each and compares. gauge1 carries values, an id and panel state, while gauge2 carries none, so
// the test also shows that missing values are not filled in on the way.
TEST(ComponentInstanceDocument, ValuesIdAndStateSurviveEveryForm)
{
    struct Case
    {
        const char* name;
        int target;  // a binary version, or 0 for the package or folder
        bool folder;
    };
    const Case cases[] = {{"gauge8.ksa", 8, false},
                          {"gauge10.ksa", 10, false},
                          {"gauge.xks", 0, false},
                          {"gauge/gauge.xks", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The number is the case's place in the array, worked out from the address of `c`, so the
        // loop must take it by reference. "gauge10.ksa" gets component-1, a folder no other case
        // writes to.
        const std::string root = ComponentScratch(std::string("component-") + std::to_string(&c - cases));
        // Files left by an earlier run would otherwise still be there and could be opened in place
        // of a fresh save.
        fs::remove_all(root);
        fs::create_directories(root);
        const std::string path = root + "/" + c.name;
        // Needed for "gauge/gauge.xks", whose own folder does not exist yet; for the other names
        // the parent is `root` and nothing happens.
        fs::create_directories(fs::path(path).parent_path());
        // Says which fields to compare at the end: targets 8 and 10 are checked for the panel
        // state and the stored text, the package and the folder for the instance text.
        const bool keepsState = c.target != 0;
        unsigned id = 0;
        CUserProps definition;
        {
            // The source document lives in this inner scope and is destroyed before the file is
            // opened, so the checks below read what was saved and not live objects. `id` and
            // `definition` are declared outside to outlast it.
            GaugeDocument d;
            CPicSymbol* gauge1 = d.Place(u"gauge1");
            d.Place(u"gauge2");
            SetGaugeValues(gauge1);
            gauge1->GetPropertyInstance().SetComponentPIState(CPropertyInstance::kPIStateComponent);
            gauge1->GetPropertyInstance().SetInstanceText("<bindings/>");
            gauge1->GetPropertyInstance().m_storedText = CString(u"kept");
            // Asking is what gives a placed instance its id, so it is done before the save; the
            // opened instance must then hold the same number.
            id = gauge1->GetPropertyInstance().GetUniqueId();
            definition = d.gauge->GetPropertySymbol().m_userProps;
            d.doc->FreeTransactions(0);
            if (c.target) {
                // This save answers with a document, and success here means getting back the very
                // one that was saved.
                ASSERT_EQ(d.doc->DoFileSaveAs(CString::FromUtf8(path).GetString(), c.target, false), d.doc.get());
            } else {
                // The flag picks the form OnSaveDocument writes, a folder or a single package, so
                // it has to be set before the save.
                d.doc->SetOpenedAsXKSFolder(c.folder);
                ASSERT_TRUE(d.doc->OnSaveDocument(CString::FromUtf8(path).GetString()));
            }
            if (c.folder) {
                const std::string xml = FileText(fs::path(path).parent_path() / "DOMDocument.xml");
                EXPECT_NE(xml.find("Fuel"), std::string::npos) << "the values are in the folder";
                // The check for well-formed XML runs only where xmllint is installed; elsewhere it
                // is passed over without a failure.
                if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
                    const std::string dom = (fs::path(path).parent_path() / "DOMDocument.xml").string();
                    EXPECT_EQ(std::system(("xmllint --noout '" + dom + "'").c_str()), 0);
                }
            }
        }
        CSketchDoc opened(0);
        ASSERT_TRUE(opened.OnOpenDocument(CString::FromUtf8(path).GetString()));
        opened.GetFirstPage()->AddRef();
        CPicSymbol* read = FirstMovieClip(opened);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetInstanceName(), CString(u"gauge1"));
        ASSERT_TRUE(read->IsComponent());
        const CPropertyInstance& component = read->GetPropertyInstance();
        EXPECT_EQ(Values(component.m_instanceProps), kGaugeValues);
        EXPECT_EQ(component.m_uniqueId, id);
        EXPECT_NE(component.m_definition, nullptr);
        EXPECT_TRUE(read->GetLibraryPage()->GetPropertySymbol().IsVisibleAsComponent());
        EXPECT_EQ(read->GetLibraryPage()->GetPropertySymbol().GetActionScriptClass(), CString(u"ui.Gauge"));
        // The definition's identifiers come back, and the instance's
        // parameters keep them: renaming a parameter's name and variable in
        // the definition still finds the instance's value.
        const CUserProps& readDefinition = read->GetLibraryPage()->GetPropertySymbol().m_userProps;
        EXPECT_TRUE(readDefinition.IsEqual(definition, 1));
        // The counts must agree before the loop, which uses the definition's indexes on the
        // instance's list.
        ASSERT_EQ(component.m_instanceProps.GetCount(), readDefinition.GetCount());
        for (int i = 0; i < readDefinition.GetCount(); ++i)
            EXPECT_EQ(component.m_instanceProps[i].m_uuid, readDefinition[i].m_uuid) << i;
        // Works on copies, so the opened document stays as it was read. With both the name and the
        // variable changed to "most", the identifier is the remaining link between the two lists,
        // and the instance's 50 must still be found through it.
        CUserProps renamed = readDefinition;
        renamed[0].m_name = CString(u"most");
        renamed[0].m_variable = CString(u"most");
        CUserProps values = component.m_instanceProps;
        values.SynchronizeTo(renamed);
        EXPECT_EQ(values[0].m_value.GetValue(), CString(u"50")) << "found by its identifier";
        if (keepsState) {
            EXPECT_EQ(component.GetComponentPIState(), CPropertyInstance::kPIStateComponent);
            EXPECT_EQ(component.m_storedText, CString(u"kept"));
        } else {
            EXPECT_EQ(component.GetInstanceText(), "<bindings/>");
        }
        // The second instance, which sets no values, reads none.
        CPicObj* next = read->GetNext();
        // gauge2 was appended to the same frame straight after gauge1, so it is the next sibling.
        // SetGaugeValues never ran on it, and its list must come back empty, not filled with the
        // definition's 100, "" and "linear".
        ASSERT_NE(next, nullptr);
        ASSERT_NE(next->GetCPicSymbolPtr(), nullptr);
        EXPECT_EQ(next->GetCPicSymbolPtr()->GetPropertyInstance().m_instanceProps.GetCount(), 0);
    }
}

TEST(ComponentInstanceDocument, ACustomIconBitmapSurvivesABinarySaveAndNeverJoinsTheMedia)
{
    const std::string root = ComponentScratch("component-icon");
    fs::remove_all(root);
    fs::create_directories(root);
    const std::string path = root + "/icon.ksa";
    {
        GaugeDocument d;
        d.Place(u"gauge1");
        auto* bits = new CMediaBits;
        ASSERT_TRUE(bits->bitmap.Create(SBitmapCore::format32, 3, 2, nullptr));
        // A 32-bit row of 3 pixels takes 12 bytes with no padding, so the 3 x 2 = 6 pixels lie end
        // to end and one index reaches them all.
        for (int i = 0; i < 6; ++i)
            reinterpret_cast<uint32_t*>(bits->bitmap.bits)[i] = 0xFF0000FFu;
        // The definition takes the bitmap over, so the test does not delete it.
        d.gauge->GetPropertySymbol().SetCustomIconBits(bits);
        ASSERT_TRUE(d.gauge->GetPropertySymbol().HasCustomIcon());
        d.doc->FreeTransactions(0);
        ASSERT_EQ(d.doc->DoFileSaveAs(CString::FromUtf8(path).GetString(), 10, false), d.doc.get());
    }
    CSketchDoc opened(0);
    ASSERT_TRUE(opened.OnOpenDocument(CString::FromUtf8(path).GetString()));
    opened.GetFirstPage()->AddRef();
    CPicSymbol* read = FirstMovieClip(opened);
    ASSERT_NE(read, nullptr);
    const CPropertySymbol& definition = read->GetLibraryPage()->GetPropertySymbol();
    ASSERT_TRUE(definition.HasCustomIcon());
    EXPECT_EQ(definition.GetCustomIconBits()->bitmap.width, 3);
    // The last pixel of the last row, so a bitmap cut short or read with a wrong row size would
    // show here.
    EXPECT_EQ(definition.GetCustomIconBits()->bitmap.GetRGBPixel(2, 1), 0xFF0000FFu);
    std::vector<CLibraryItem*> media;
    LibraryOf(opened).BuildLibraryItemList(media, 4);
    EXPECT_TRUE(media.empty()) << "the icon is the definition's, not a library bitmap";
    fs::remove_all(root);
}

// The gauge's icon: 32-bit blue pixels, or 8-bit pixels indexing a palette
// of red and half-transparent green.
CMediaBits* GaugeIcon(bool indexed)
{
    auto* bits = new CMediaBits;
    if (indexed) {
        SColorTable table{};
        table.n = 2;
        table.colors[0].all = 0xFFFF0000u;
        table.colors[1].all = 0x8000FF00u;
        // EXPECT_ is used because ASSERT_ needs a function that returns nothing, and this one
        // returns the bitmap.
        EXPECT_TRUE(bits->bitmap.Create(SBitmapCore::format8, 3, 2, &table));
        // Rows are stepped by rowBytes because three one-byte pixels are padded to a row of 4
        // bytes. The pattern (x + y) % 2 gives 0 1 0 in the first row and 1 0 1 in the second, so
        // swapped or shifted rows can be told apart.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                bits->bitmap.bits[y * bits->bitmap.rowBytes + x] = static_cast<uint8_t>((x + y) % 2);
    } else {
        EXPECT_TRUE(bits->bitmap.Create(SBitmapCore::format32, 3, 2, nullptr));
        for (int i = 0; i < 6; ++i)
            reinterpret_cast<uint32_t*>(bits->bitmap.bits)[i] = 0xFF0000FFu;
    }
    // The caller owns the bitmap until it hands it to SetCustomIconBits.
    return bits;
}

// A failed ASSERT_ in here leaves this helper only; the calling test carries on.
void ExpectGaugeIcon(const CPropertySymbol& definition, bool indexed)
{
    ASSERT_TRUE(definition.HasCustomIcon());
    const SBitmap& icon = definition.GetCustomIconBits()->bitmap;
    EXPECT_EQ(icon.width, 3);
    EXPECT_EQ(icon.height, 2);
    if (!indexed) {
        EXPECT_EQ(icon.GetRGBPixel(2, 1), 0xFF0000FFu);
        return;
    }
    // An indexed icon must come back indexed and not turned into 32-bit colour, so the format,
    // both palette entries with their alpha, and the raw indexes are compared. bits[rowBytes] is
    // the first pixel of the second row, (0 + 1) % 2 = 1.
    EXPECT_EQ(icon.format, SBitmapCore::format8);
    ASSERT_NE(icon.colorTable, nullptr);
    ASSERT_EQ(icon.colorTable->n, 2);
    EXPECT_EQ(icon.colorTable->colors[0].all, 0xFFFF0000u);
    EXPECT_EQ(icon.colorTable->colors[1].all, 0x8000FF00u);
    EXPECT_EQ(icon.bits[0], 0);
    EXPECT_EQ(icon.bits[1], 1);
    EXPECT_EQ(icon.bits[icon.rowBytes], 1);
}

// Every XML file of a document folder, and whether one holds `text`.
bool FolderXmlHolds(const fs::path& folder, const std::string& text)
{
    bool found = false;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // The folder's empty settings files hold no document.
        if (entry.path().extension() != ".xml" || fs::file_size(entry.path()) == 0)
            continue;
        if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
            EXPECT_EQ(std::system(("xmllint --noout '" + entry.path().string() + "'").c_str()), 0)
                << entry.path();
        }
        // Once the text is found no further file is searched, but the loop goes on so that every
        // remaining XML file still gets its xmllint check.
        found = found || FileText(entry.path()).find(text) != std::string::npos;
    }
    return found;
}

// Follows the icon's own file through repeated saves: named, kept, left alone by a copy, removed
// and made again. Those steps look into the folder's "bin" and so run for the folder cases; the
// package case checks the name and the icon after opening.
TEST(ComponentInstanceDocument, ACustomIconBitmapSurvivesTheFolderAndThePackage)
{
    struct Case
    {
        const char* name;
        bool folder;
        bool indexed;
    };
    const Case cases[] = {{"icon.xks", false, false}, {"icon/icon.xks", true, false}, {"icon8/icon8.xks", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string root = ComponentScratch(std::string("component-icon-") + std::to_string(&c - cases));
        fs::remove_all(root);
        fs::create_directories(root);
        const std::string path = root + "/" + c.name;
        fs::create_directories(fs::path(path).parent_path());
        // Outlives the source document because the opened definition is compared with it. In the
        // folder cases it is read again after the icon is replaced, so it holds the name of the
        // last save.
        CString assetName;
        {
            GaugeDocument d;
            d.Place(u"gauge1");
            d.gauge->GetPropertySymbol().SetCustomIconBits(GaugeIcon(c.indexed));
            d.doc->FreeTransactions(0);
            d.doc->SetOpenedAsXKSFolder(c.folder);
            ASSERT_TRUE(d.doc->OnSaveDocument(CString::FromUtf8(path).GetString()));
            assetName = d.gauge->GetPropertySymbol().m_iconAssetName;
            ASSERT_FALSE(assetName.IsEmpty()) << "a name is made on the first save";
            EXPECT_EQ(assetName.Right(4), CString(u".dat"));
            if (c.folder) {
                const fs::path folder = fs::path(path).parent_path();
                EXPECT_TRUE(FolderXmlHolds(folder, assetName.ToUtf8())) << "the icon element names its file";
                // Two rows of 4 bytes, padding included, make 8 for the indexed icon; two rows of
                // 3 x 4 = 12 bytes make 24 for the 32-bit one.
                EXPECT_EQ(fs::file_size(folder / "bin" / assetName.ToUtf8()), c.indexed ? 8u : 24u)
                    << "rows times row bytes";
                // A second save keeps the name.
                ASSERT_TRUE(d.doc->OnSaveDocument(CString::FromUtf8(path).GetString()));
                EXPECT_EQ(d.gauge->GetPropertySymbol().m_iconAssetName, assetName);
                // A copy of the definition holds a bitmap of its own and no
                // file yet: it shows the icon, and deleting it leaves the
                // original's icon file in place.
                {
                    CPropertySymbol copy(d.gauge->GetPropertySymbol());
                    ExpectGaugeIcon(copy, c.indexed);
                    EXPECT_NE(copy.GetCustomIconBits(), d.gauge->GetPropertySymbol().GetCustomIconBits());
                    EXPECT_TRUE(copy.m_iconAssetName.IsEmpty()) << "the copy writes a file of its own";
                    // Asks for the copy's files to be deleted at the next save. The copy has no
                    // asset name, so the request must not reach the file that belongs to the
                    // original.
                    copy.DeleteXKSComponentAssetsOnNextSave(1, d.doc.get());
                }
                // A deletion asked for above takes effect with this save, after the copy itself is
                // gone, so the file can be checked only now.
                ASSERT_TRUE(d.doc->OnSaveDocument(CString::FromUtf8(path).GetString()));
                EXPECT_TRUE(fs::exists(folder / "bin" / assetName.ToUtf8()));
                // An icon removed takes its file with the next save; one set
                // again gets a new file.
                {
                    // The bitmap is copied before the icon is removed, since the definition owns
                    // its own and the pointer must not be used after it is set to null.
                    std::unique_ptr<CMediaBits> kept(
                        CPropertySymbol::CopyIconBits(d.gauge->GetPropertySymbol().GetCustomIconBits()));
                    d.gauge->GetPropertySymbol().SetCustomIconBits(nullptr);
                    // The name is cleared at once, but the file goes with the save that follows.
                    // `assetName` still holds the old name, which the next checks look for on disk
                    // and in the XML.
                    EXPECT_TRUE(d.gauge->GetPropertySymbol().m_iconAssetName.IsEmpty());
                    ASSERT_TRUE(d.doc->OnSaveDocument(CString::FromUtf8(path).GetString()));
                    EXPECT_FALSE(fs::exists(folder / "bin" / assetName.ToUtf8())) << "the removed icon's file goes";
                    EXPECT_FALSE(FolderXmlHolds(folder, assetName.ToUtf8()));
                    // release hands the bitmap to the definition; with get, both it and `kept`
                    // would delete the same object.
                    d.gauge->GetPropertySymbol().SetCustomIconBits(kept.release());
                    ASSERT_TRUE(d.doc->OnSaveDocument(CString::FromUtf8(path).GetString()));
                    assetName = d.gauge->GetPropertySymbol().m_iconAssetName;
                    ASSERT_FALSE(assetName.IsEmpty());
                    EXPECT_TRUE(fs::exists(folder / "bin" / assetName.ToUtf8()));
                }
            }
        }
        CSketchDoc opened(0);
        ASSERT_TRUE(opened.OnOpenDocument(CString::FromUtf8(path).GetString()));
        opened.GetFirstPage()->AddRef();
        CPicSymbol* read = FirstMovieClip(opened);
        ASSERT_NE(read, nullptr);
        const CPropertySymbol& definition = read->GetLibraryPage()->GetPropertySymbol();
        ExpectGaugeIcon(definition, c.indexed);
        EXPECT_EQ(definition.m_iconAssetName, assetName);
        std::vector<CLibraryItem*> media;
        LibraryOf(opened).BuildLibraryItemList(media, 4);
        EXPECT_TRUE(media.empty()) << "the icon is the definition's, not a library bitmap";
        fs::remove_all(root);
    }
}

// Spoils one thing about a saved icon at a time and opens the folder again. The document must
// still open, with the component and its class in place and just the icon dropped.
TEST(ComponentInstanceDocument, ADamagedIconInAFolderOpensTheComponentWithoutIt)
{
    const std::string root = ComponentScratch("component-icon-damaged");
    const fs::path folder = fs::path(root) / "icon";
    const std::string path = (folder / "icon.xks").string();
    std::string assetName;
    // Each damage is made on a fresh save.
    auto save = [&] {
        fs::remove_all(root);
        fs::create_directories(folder);
        // The document is local to the lambda, so it is closed by the time the damage is made to
        // its files.
        GaugeDocument d;
        d.Place(u"gauge1");
        d.gauge->GetPropertySymbol().SetCustomIconBits(GaugeIcon(false));
        d.doc->FreeTransactions(0);
        d.doc->SetOpenedAsXKSFolder(true);
        ASSERT_TRUE(d.doc->OnSaveDocument(CString::FromUtf8(path).GetString()));
        // Read again after each save, as every save here comes from a new document that makes its
        // own name.
        assetName = d.gauge->GetPropertySymbol().m_iconAssetName.ToUtf8();
    };
    // The XML file that names the icon, with `from` replaced by `to`.
    auto edit = [&](const std::string& from, const std::string& to) {
        // Changes the first match in the first file that has one, then stops. The stream is a
        // temporary and is closed at the end of its statement, so the file is complete before the
        // document is opened.
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (entry.path().extension() != ".xml")
                continue;
            std::string text = FileText(entry.path());
            const size_t at = text.find(from);
            if (at == std::string::npos)
                continue;
            text.replace(at, from.size(), to);
            std::ofstream(entry.path(), std::ios::binary | std::ios::trunc) << text;
            return true;
        }
        // False makes the caller's ASSERT_TRUE fail, so a damage that matched nothing is reported
        // and not taken for an undamaged icon.
        return false;
    };
    struct Damage
    {
        const char* what;
        std::function<void()> make;
    };
    // The lambdas hold `assetName` by reference and read it when run, so they see the name of the
    // latest save. The true icon is 24 bytes in rows of 12: a file cut to 10 is too short, a width
    // of 3000 would need 12000 bytes a row, and a row size of 6 holds half the pixels.
    const Damage damages[] = {
        {"a short pixel file", [&] { fs::resize_file(folder / "bin" / assetName, 10); }},
        {"a missing pixel file", [&] { fs::remove(folder / "bin" / assetName); }},
        {"a file outside the folder",
         [&] { ASSERT_TRUE(edit("href=\"" + assetName, "href=\"../../" + assetName)); }},
        {"a width the file does not hold",
         [&] { ASSERT_TRUE(edit("bitmapWidth=\"3\"", "bitmapWidth=\"3000\"")); }},
        {"a row size that is not the width's", [&] { ASSERT_TRUE(edit("bitmapValue1=\"12\"", "bitmapValue1=\"6\"")); }},
        {"no pixel format", [&] { ASSERT_TRUE(edit("colorDepth=\"5\"", "colorDepth=\"4\"")); }},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        // Starts from a clean folder each time; otherwise the damage of the case before would
        // still be there and could be the reason the icon is missing.
        save();
        damage.make();
        CSketchDoc opened(0);
        ASSERT_TRUE(opened.OnOpenDocument(CString::FromUtf8(path).GetString()));
        opened.GetFirstPage()->AddRef();
        CPicSymbol* read = FirstMovieClip(opened);
        ASSERT_NE(read, nullptr);
        const CPropertySymbol& definition = read->GetLibraryPage()->GetPropertySymbol();
        EXPECT_FALSE(definition.HasCustomIcon());
        EXPECT_EQ(definition.GetActionScriptClass(), CString(u"ui.Gauge")) << "the rest of the definition stays";
        // SetGaugeValues is not called in this test, so the instance has no values of its own to
        // bring back.
        EXPECT_EQ(Values(read->GetPropertyInstance().m_instanceProps).size(), 0u);
    }
    fs::remove_all(root);
}

// Copies one instance out of a document and reads it into a second one while the first is still
// open. With both alive, comparing pointers shows that the symbol, the definition and the icon
// belong to the target.
TEST(ComponentInstanceDocument, TheClipboardCarriesTheValuesIntoAnotherDocument)
{
    GaugeDocument from;
    CPicSymbol* gauge1 = from.Place(u"gauge1");
    SetGaugeValues(gauge1);
    from.gauge->GetPropertySymbol().SetCustomIconBits(GaugeIcon(true));
    from.doc->FreeTransactions(0);
    TVectorOfPicObj copied;
    copied.push_back(gauge1);
    const char* bytes = nullptr;
    uint64_t count = 0;
    ASSERT_TRUE(XKSClipboardUtilities::CopyObjectsToClipboard(from.doc.get(), copied, bytes, count));
    const std::vector<unsigned char> data(bytes, bytes + count);
    // The copy call allocates the bytes with new[] and leaves them to the caller, so they are
    // moved into a vector and freed at once.
    delete[] bytes;

    ObjectStoreClassInit();
    CSketchDoc into(0);
    ASSERT_TRUE(into.OnNewDocument());
    CPicObj* frame = into.GetFirstPage()->GetContent()->GetLayerFromIndex(0)->FindFrame(0);
    TVectorOfPicObj objects;
    {
        // Covers the reading as well as the adding, because reading also brings the Gauge symbol
        // into the target document.
        TransactionBlock block(into.GetFirstPage());
        block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(103));
        ASSERT_TRUE(XKSClipboardUtilities::ReadObjectsFromClipboard(&into, nullptr, kNoParentID, data, objects,
                                                                    false));
        // The objects read lie in no frame yet; appending them one by one keeps their order.
        for (CPicObj* object : objects)
            frame->AddChild(object, CPicObj::kLast);
        block.EndTransaction();
    }
    ASSERT_EQ(objects.size(), 1u);
    CPicSymbol* pasted = objects[0]->GetCPicSymbolPtr();
    ASSERT_NE(pasted, nullptr);
    ASSERT_NE(pasted->GetLibraryPage(), nullptr);
    EXPECT_NE(pasted->GetLibraryPage(), from.gauge);
    EXPECT_TRUE(pasted->IsComponent());
    EXPECT_EQ(Values(pasted->GetPropertyInstance().m_instanceProps), kGaugeValues);
    // The instance must point at the definition in its own document; a pointer to the source's
    // would be left dangling once that document closes.
    EXPECT_EQ(pasted->GetPropertyInstance().m_definition, &pasted->GetLibraryPage()->GetPropertySymbol());
    // The definition's icon comes along, a bitmap of the copy's own.
    ExpectGaugeIcon(pasted->GetLibraryPage()->GetPropertySymbol(), true);
    EXPECT_NE(pasted->GetLibraryPage()->GetPropertySymbol().GetCustomIconBits(),
              from.gauge->GetPropertySymbol().GetCustomIconBits());
}

// Changes a value and the order of the parameters in one transaction, so a single Undo has to
// restore both.
TEST(ComponentInstanceDocument, UndoPutsTheValuesBack)
{
    GaugeDocument d;
    CPicSymbol* gauge1 = d.Place(u"gauge1");
    SetGaugeValues(gauge1);
    d.doc->FreeTransactions(0);
    {
        TransactionBlock block(d.doc->GetFirstPage());
        block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(103));
        // Records the instance as it is, so it must come before the edits; called after them, it
        // would save 75 and the new order as the state to return to.
        gauge1->SaveUndo();
        CUserProps& list = gauge1->GetPropertyInstance().m_instanceProps;
        list[0].m_value.SetValue(CString(u"75"));
        // Puts maximum behind label: maximum, label, mode becomes label, maximum, mode, with mode
        // staying last.
        list.Move(0, 1);
        list.UpdateChangeVersion();
        block.EndTransaction();
    }
    EXPECT_EQ(Values(gauge1->GetPropertyInstance().m_instanceProps),
              (std::vector<std::string>{"label=Fuel", "maximum=75", "mode=log"}));
    // Undo is asked of the page the transaction was opened on.
    d.doc->GetFirstPage()->Undo();
    EXPECT_EQ(Values(gauge1->GetPropertyInstance().m_instanceProps), kGaugeValues);
    // Undo puts back the instance's data, and the link to the symbol's live definition has to
    // survive that.
    EXPECT_EQ(gauge1->GetPropertyInstance().m_definition, &d.gauge->GetPropertySymbol());
}

}  // namespace
