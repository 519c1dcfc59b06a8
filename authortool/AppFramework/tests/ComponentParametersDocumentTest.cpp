// Component parameters in documents: a movie clip symbol's component
// definition and a compiled clip instance's parameter list, saved as binary
// documents of several versions, as a package and as a folder, and opened
// again.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Components/UserProps.h"
#include "Library/LibraryController.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSwf.h"
#include "ObjectStore/SwfPage.h"
#include "AppFramework/SketchDoc.h"
#include "Utility/MasterHandlers.h"

namespace componentparametersdocumenttest {

namespace fs = std::filesystem;

// Puts test files under KESTO_TEST_ROOT when that is set and under the system's temporary
// directory otherwise. The name may contain subfolders, but nothing is created here, so a caller
// that needs a folder makes it itself.
std::string Scratch(const std::string& name)
{
    const char* root = std::getenv("KESTO_TEST_ROOT");
    return (fs::path(root ? root : fs::temp_directory_path().string()) / name).string();
}

// Answers every question with its first button and keeps the texts.
struct QuietAlerts : kestoprocore::alerts::AlertHandler
{
    // Installing hands back the handler that was in place. The destructor puts that one back, so
    // handlers of this kind must end in the reverse order of their creation.
    QuietAlerts() { previous = kestoprocore::alerts::InstallMasterAlertHandler(this); }
    ~QuietAlerts() override { kestoprocore::alerts::InstallMasterAlertHandler(previous); }
    int ShowAlert(const std::u16string& text, const std::u16string&, unsigned) override
    {
        texts.push_back(CString(text).ToUtf8());
        return 1;
    }
    AlertHandler* previous = nullptr;
    std::vector<std::string> texts;
};

// The type is set before any caller fills m_value, so values are added to a ValueInfo that already
// has its type. Fields not set here or by the caller keep their defaults.
NameValueInfo Parameter(const char16_t* name, const char16_t* variable, ValueInfo::ValueType type)
{
    NameValueInfo p;
    p.m_name = CString(name);
    p.m_variable = CString(variable);
    p.m_value.SetType(type);
    return p;
}

// The definition's parameters: a number, a text, a choice, a collection, a
// video skin and a video preview. One list for the whole test, so that the
// identifiers stay the same.
const CUserProps& DefinitionParameters()
{
    // The lambda runs on the first call only. MakeDocument and the comparison after reopening both
    // call this function, so they work from one object.
    static const CUserProps list = [] {
        CUserProps made;
        NameValueInfo number = Parameter(u"Speed", u"speed", ValueInfo::kValueTypeNumber);
        number.m_value.SetValue(CString(u"2.5"));
        number.m_category = CString(u"Motion");
        number.m_verbose = 1;
        made.Push(&number);
        // The quotes, angle brackets and ampersand in this name and value have a meaning in XML,
        // so the folder form is well-formed only if they are escaped on writing. The commas here
        // and further down check that a value containing one is not split.
        NameValueInfo text = Parameter(u"Label \"main\"", u"label", ValueInfo::kValueTypeString);
        text.m_value.SetValue(CString(u"Turn, then <stop> & wait"));
        made.Push(&text);
        NameValueInfo choice = Parameter(u"Mode", u"mode", ValueInfo::kValueTypeList);
        for (const char16_t* c : {u"fast", u"slow, steady", u"off"})
            choice.m_value.AddValue(CString(c), ValueInfo::kValueTypeList);
        // The selection is deliberately not index 0, so it differs from an index that was simply
        // left at zero.
        choice.m_value.m_listIndex = 1;
        made.Push(&choice);
        NameValueInfo items = Parameter(u"Stops", u"stops", ValueInfo::kValueTypeCollection);
        items.m_value.m_collectionClass = CString(u"dial.Stops");
        items.m_value.m_collectionItem = CString(u"dial.Stop");
        items.m_value.m_identifier = CString(u"label");
        // Attributes are addressed by position in the order they are added: label is 0 and angle
        // is 1.
        items.m_value.AddCollectionItemAttribute(CString(u"label"), CString(), ValueInfo::kValueTypeString,
                                                 CString(), false);
        items.m_value.AddCollectionItemAttribute(CString(u"angle"), CString(u"0"), ValueInfo::kValueTypeNumber,
                                                 CString(), false);
        for (const char16_t* label : {u"North, true", u"South"}) {
            // Each call appends one item, so the count minus one is the new item's index. The
            // first round sets item 0 to "North, true", the second sets item 1 to "South". Only
            // attribute 0, the label, is set.
            items.m_value.AddCollectionItem();
            items.m_value.SetCollectionItemValue(items.m_value.GetCollectionItemCount() - 1, 0, CString(label));
        }
        made.Push(&items);
        NameValueInfo skin = Parameter(u"Skin", u"skin", ValueInfo::kValueTypeVideoSkin);
        // The skin has two sub-values, a file name and an empty second one. The test expects both
        // back from each form that knows the type, and a single empty value from version 7.
        skin.m_value.m_values.Push(ValueInfo::SubValue(CString(), CString(u"Steel.swf"), ValueInfo::kValueTypeVideoSkin));
        skin.m_value.m_values.Push(ValueInfo::SubValue(CString(), CString(), ValueInfo::kValueTypeVideoSkin));
        made.Push(&skin);
        NameValueInfo preview = Parameter(u"Preview", u"preview", ValueInfo::kValueTypeVideoPreview);
        preview.m_value.m_values.Push(
            ValueInfo::SubValue(CString(), CString(u"clip.flv"), ValueInfo::kValueTypeVideoPreview));
        made.Push(&preview);
        return made;
    }();
    return list;
}

// The compiled clip instance's parameters, in their sorted order (the
// folder reader sorts them).
const CUserProps& InstanceParameters()
{
    // "Autoplay" sorts before "Volume", so the positions are the same before and after the folder
    // reader's sort, and the test can read index 1 as the volume.
    static const CUserProps list = [] {
        CUserProps made;
        NameValueInfo on = Parameter(u"Autoplay", u"autoPlay", ValueInfo::kValueTypeBoolean);
        on.m_value.SetBoolean(1);
        made.Push(&on);
        NameValueInfo volume = Parameter(u"Volume", u"volume", ValueInfo::kValueTypeNumber);
        volume.m_value.SetValue(CString(u"50"));
        made.Push(&volume);
        return made;
    }();
    return list;
}

// A new document: a component symbol "Dial" with the definition's
// parameters, and a compiled clip instance with its own on the stage.
std::unique_ptr<CSketchDoc> MakeDocument()
{
    ObjectStoreClassInit();
    auto doc = std::make_unique<CSketchDoc>(0);
    // GoogleTest's ASSERT macros return without a value, so they cannot be used in a function that
    // returns one. EXPECT records the failure and the function goes on.
    EXPECT_TRUE(doc->OnNewDocument());
    // The next setting is written to a publish profile, so a document that starts without one is
    // given a profile first.
    if (doc->GetCount() == 0)
        doc->AddProfile(CString(u"Default"));
    doc->WritePublishProfileInt(u"Vector", u"ActionScriptVersion", 3);
    // The page is created, typed and labelled before it joins the document. Nothing here deletes
    // it: it is handed over with AddSymbol.
    auto* dial = new CDocumentPage(doc.get());
    dial->Create(doc.get(), true);
    dial->SetSymbolType(CDocumentPage::kMovieClip);
    dial->SetLabel(u"Dial");
    doc->AddSymbol(dial, doc->GetFirstSymbol(), false);
    dial->GetPropertySymbol().m_userProps = DefinitionParameters();
    // Set after the assignment and on the symbol's own list, because the shared list is const. The
    // test expects to read this flag back as 1.
    dial->GetPropertySymbol().m_userProps.m_listFlag = 1;

    CString itemPath(u"Player");
    CSwfPage* item = doc->GetLibraryController()->MakeCompiledClip(itemPath);
    EXPECT_NE(item, nullptr);
    doc->GetLibraryController()->Add(item);
    item->SetMovieRect(SRECT{0, 2000, 0, 1000});
    CPicSwf* instance = item->MakeInstance();
    doc->GetFirstPage()->GetContent()->GetLayerFromIndex(0)->FindFrame(0)->AddChild(instance, CPicObj::kLast);
    instance->GetUserProps() = InstanceParameters();
    doc->FreeTransactions(0);
    return doc;
}

// Returns the first symbol whose name equals the given one, or null when there is none.
// MakeDocument adds "Dial", which is what both tests look up.
CDocumentPage* FindSymbol(CSketchDoc& doc, const char16_t* name)
{
    for (CDocumentPage* page = doc.GetFirstSymbol(); page; page = page->GetNextPage())
        if (page->GetName() == CString(name))
            return page;
    return nullptr;
}

// Searches the first page only, layer by layer and frame by frame, among the objects directly in
// each frame. A compiled clip nested inside another object is not found. The result is null when
// the page, its content or such an object is missing.
CPicSwf* FirstInstance(CSketchDoc& doc)
{
    CPicPage* content = doc.GetFirstPage() ? doc.GetFirstPage()->GetContent() : nullptr;
    if (!content)
        return nullptr;
    for (CPicObj* layer = content->GetFirstChild(); layer; layer = layer->GetNext())
        for (CPicObj* frame = layer->GetFirstChild(); frame; frame = frame->GetNext())
            for (CPicObj* object = frame->GetFirstChild(); object; object = object->GetNext())
                if (object->IsPicSwf())
                    return static_cast<CPicSwf*>(object);
    return nullptr;
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// vector, so a caller comparing two reads must first check that one is not empty, or two missing
// files would count as equal.
std::vector<uint8_t> Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(ComponentParametersDocument, DefinitionAndInstanceParametersComeBackFromEveryDocumentForm)
{
    struct Case
    {
        const char* name;
        int target; // 0: the current package or folder form
        bool folder;
    };
    // A numbered target is saved with DoFileSaveAs, target 0 with OnSaveDocument. In the last case
    // the path names a file inside a folder of its own, and the XML files are looked for beside
    // it.
    const Case cases[] = {
        {"dial10.ksa", 10, false}, {"dial8.ksa", 8, false}, {"dial7.ksa", 7, false},
        {"dial.xks", 0, false},    {"dial/dial.xks", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The loop variable is a reference into the array, so this pointer difference is the
        // case's index: the folder form works in "components-4". Iterating by value would break
        // it.
        const std::string root = Scratch(std::string("components-") + std::to_string(&c - cases));
        // Clears what an earlier run left, so that the file opened below can only come from this
        // run's save.
        fs::remove_all(root);
        const std::string path = root + "/" + c.name;
        fs::create_directories(fs::path(path).parent_path());
        // Stays installed for the whole round, so questions raised while saving and while
        // reopening are both answered.
        QuietAlerts alerts;
        {
            // The enclosing block destroys this document before the file is opened again, so the
            // checks below see what was read from disk and not the live objects.
            std::unique_ptr<CSketchDoc> doc = MakeDocument();
            if (c.target) {
                // Success is reported by returning the document itself. The version 5 test shows
                // the other outcome, a null result.
                ASSERT_EQ(doc->DoFileSaveAs(CString::FromUtf8(path).GetString(), c.target, false), doc.get());
            } else {
                // The package and the folder share the .xks extension, so this flag tells them
                // apart and has to be set before saving.
                doc->SetOpenedAsXKSFolder(c.folder);
                ASSERT_TRUE(doc->OnSaveDocument(CString::FromUtf8(path).GetString()));
            }
        }
        // The shell's "command -v" succeeds only where xmllint is installed. Elsewhere this check
        // is skipped and the folder form is tested by reading it back alone.
        if (c.folder && std::system("command -v xmllint >/dev/null 2>&1") == 0) {
            for (const char* file : {"DOMDocument.xml", "LIBRARY/Dial.xml"}) {
                const std::string xml = (fs::path(path).parent_path() / file).string();
                // With --noout, xmllint prints no document and exits with zero only if the file
                // parses. The single quotes keep a path with spaces in one argument.
                EXPECT_EQ(std::system(("xmllint --noout '" + xml + "'").c_str()), 0) << file;
            }
        }

        CSketchDoc opened(0);
        ASSERT_TRUE(opened.OnOpenDocument(CString::FromUtf8(path).GetString()));
        // The binary record keeps the identifiers, the folder's XML does not.
        const signed char ids = c.target ? 1 : 0;
        CDocumentPage* dial = FindSymbol(opened, u"Dial");
        ASSERT_NE(dial, nullptr);
        // A folder's symbol is read from its own file when first used.
        dial->AddRef();
        EXPECT_TRUE(dial->GetPropertySymbol().IsSmart()) << "parameters make the symbol a component";
        const CUserProps& read = dial->GetPropertySymbol().m_userProps;
        const CUserProps& wrote = DefinitionParameters();
        // This has to stop the test on failure, because the checks below index the list up to
        // entry 5.
        ASSERT_EQ(read.GetCount(), wrote.GetCount());
        EXPECT_EQ(read.m_listFlag, 1);
        // The first four parameters come back alike from each form. Entries 4 and 5, the video
        // types, depend on the target and are checked on their own below.
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(read[i].IsEqual(wrote[i], ids));
            EXPECT_EQ(read[i].m_variable, wrote[i].m_variable);
            EXPECT_EQ(read[i].m_category, wrote[i].m_category);
        }
        EXPECT_EQ(read[3].m_value.m_identifier, CString(u"label"));
        // Item 0, attribute 0 is the first label, which must come back whole and not end at its
        // comma.
        EXPECT_EQ(read[3].m_value.GetCollectionItemValue(0, 0), CString(u"North, true"));

        // Older versions do not know the video types: an empty Default.
        const ValueInfo& skin = read[4].m_value;
        const ValueInfo& preview = read[5].m_value;
        // Version 7 loses both video types, version 8 keeps the skin but loses the preview, and
        // version 10 and the two current forms keep both. A lost type still leaves its parameter
        // in the list, which is why the count above holds for each form.
        if (c.target == 7) {
            EXPECT_EQ(skin.m_valueType, ValueInfo::kValueTypeDefault);
            EXPECT_EQ(skin.GetCount(), 1);
            EXPECT_TRUE(skin.GetValue().IsEmpty());
        } else {
            EXPECT_EQ(skin.m_valueType, ValueInfo::kValueTypeVideoSkin);
            EXPECT_EQ(skin.GetValue(0), CString(u"Steel.swf"));
            EXPECT_EQ(skin.GetCount(), 2) << "the live-preview location is looked up again";
        }
        if (c.target == 7 || c.target == 8) {
            EXPECT_EQ(preview.m_valueType, ValueInfo::kValueTypeDefault);
            EXPECT_TRUE(preview.GetValue().IsEmpty());
        } else {
            EXPECT_TRUE(preview.IsEqual(wrote[5].m_value));
        }

        // read, skin and preview all refer into the symbol's data, so the page is released only
        // after the last check on them.
        dial->Release();

        // The page is held while an object inside it is examined. The matching Release comes after
        // the last use of instance.
        opened.GetFirstPage()->AddRef();
        CPicSwf* instance = FirstInstance(opened);
        ASSERT_NE(instance, nullptr);
        EXPECT_TRUE(instance->GetUserProps().IsEqual(InstanceParameters(), ids));
        EXPECT_EQ(instance->GetUserProps()[1].m_variable, CString(u"volume"));
        opened.GetFirstPage()->Release();
        opened.FreeTransactions(0);
    }
}

TEST(ComponentParametersDocument, Version5KeepsNoParameterTextsSoTheSaveIsRefused)
{
    const std::string path = Scratch("dial5.ksa");
    QuietAlerts alerts;
    {
        std::unique_ptr<CSketchDoc> doc = MakeDocument();
        // A good version 10 file is put at the path first, so that the refused save has something
        // it could damage. Its bytes are then compared before and after.
        ASSERT_EQ(doc->DoFileSaveAs(CString::FromUtf8(path).GetString(), 10, false), doc.get());
    }
    const std::vector<uint8_t> before = Bytes(path);
    ASSERT_FALSE(before.empty());
    {
        std::unique_ptr<CSketchDoc> doc = MakeDocument();
        // A second, fresh document is saved over the same path, and null marks the refusal.
        EXPECT_EQ(doc->DoFileSaveAs(CString::FromUtf8(path).GetString(), 5, false), nullptr);
    }
    EXPECT_EQ(Bytes(path), before) << "the file saved before stays as it was";
    EXPECT_FALSE(alerts.texts.empty()) << "the failed save is reported";

    // Without parameters a document still saves for version 5.
    std::unique_ptr<CSketchDoc> plain = MakeDocument();
    // Both places that hold parameters must be emptied, the symbol's definition here and the clip
    // instance's list on the next line. The symbol and the instance themselves stay in the
    // document.
    FindSymbol(*plain, u"Dial")->GetPropertySymbol().m_userProps.Clear();
    FirstInstance(*plain)->GetUserProps().Clear();
    EXPECT_EQ(plain->DoFileSaveAs(CString::FromUtf8(Scratch("plain5.ksa")).GetString(), 5, false), plain.get());
}

} // namespace componentparametersdocumenttest
