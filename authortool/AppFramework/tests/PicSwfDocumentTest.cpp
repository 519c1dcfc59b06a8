// A document holding a compiled clip instance: saved as a binary document,
// a package and a folder, and opened again; and the component parameters of
// a symbol's component definition and of a compiled clip instance through
// those forms.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppFramework/MediaDocument.h"
#include "AppFramework/SketchDoc.h"
#include "Components/UserProps.h"
#include "Library/LibraryController.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSwf.h"
#include "ObjectStore/SwfPage.h"
#include "Publish/PubFormatsProperties.h"
#include "Utility/MasterHandlers.h"

namespace {

namespace fs = std::filesystem;

// Saves documents that hold a compiled clip instance or component parameters in several binary
// versions, as a package and as a folder, then opens them and compares what came back. SaveInForm
// picks the save route, and the find helpers locate the instance or symbol in the opened document.
// The parameter lists are built once and shared by the writing and the checking side, so
// identifiers can be compared too. An alert handler collects messages during each test, which lets
// a test demand either silence or a report.
std::string PicSwfScratch(const std::string& name)
{
    const char* root = std::getenv("KESTO_TEST_ROOT");
    return (fs::path(root ? root : fs::temp_directory_path().string()) / name).string();
}

struct PicSwfAlerts : kestoprocore::alerts::AlertHandler
{
    // The former handler is kept and restored on destruction, so handlers must be destroyed in the
    // reverse order of their creation.
    PicSwfAlerts() { previous = kestoprocore::alerts::InstallMasterAlertHandler(this); }
    ~PicSwfAlerts() override { kestoprocore::alerts::InstallMasterAlertHandler(previous); }
    int ShowAlert(const std::u16string& text, const std::u16string&, unsigned) override
    {
        texts.push_back(CString(text).ToUtf8());
        return 1;
    }
    AlertHandler* previous = nullptr;
    std::vector<std::string> texts;
};

// Saves the document as a binary document of the target version, or (target
// 0) in the current package or folder form.
bool SaveInForm(CSketchDoc& doc, const std::string& path, int target, bool folder)
{
    // A save for a given version counts as successful when it returns the same document; a refused
    // one returns null.
    if (target)
        return doc.DoFileSaveAs(CString::FromUtf8(path).GetString(), target, false) == &doc;
    // The folder flag has to be set before saving, as the save call itself is given just the path.
    doc.SetOpenedAsXKSFolder(folder);
    return doc.OnSaveDocument(CString::FromUtf8(path).GetString());
}

// The files of a saved folder pass an independent XML reader, where one is
// installed.
void ExpectWellFormedXml(const std::string& documentPath, std::initializer_list<const char*> files)
{
    // Without the tool the check is skipped, not failed.
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0)
        return;
    for (const char* file : files) {
        // Names are taken relative to the folder that holds the document: for "dial/dial.xks",
        // "LIBRARY/Dial.xml" means "dial/LIBRARY/Dial.xml".
        const std::string xml = (fs::path(documentPath).parent_path() / file).string();
        EXPECT_EQ(std::system(("xmllint --noout '" + xml + "'").c_str()), 0) << file;
    }
}

// The first compiled clip instance on the first keyframe of the first scene.
CPicSwf* FirstPicSwf(CSketchDoc& doc)
{
    CDocumentPage* scene = doc.GetFirstPage();
    CPicPage* content = scene ? scene->GetContent() : nullptr;
    if (!content)
        return nullptr;
    // The search goes through layers, then their frames, then the objects on each frame, and stops
    // at the first match. It looks at direct children of a frame and does not descend into groups.
    for (CPicObj* layer = content->GetFirstChild(); layer; layer = layer->GetNext())
        for (CPicObj* frame = layer->GetFirstChild(); frame; frame = frame->GetNext())
            for (CPicObj* object = frame->GetFirstChild(); object; object = object->GetNext())
                if (object->IsPicSwf())
                    return static_cast<CPicSwf*>(object);
    return nullptr;
}

// An instance's parameters: a skin to choose and a volume, in their sorted
// order (the folder reader sorts a compiled clip instance's parameters).
// One list for the whole test, so that the identifiers stay the same.
const CUserProps& PicSwfParameters()
{
    // A function-local static is initialised once, on the first call, so later calls return the
    // very same list.
    static const CUserProps list = [] {
        CUserProps made;
        NameValueInfo skin;
        skin.m_name = CString(u"Skin");
        skin.m_value.SetType(ValueInfo::kValueTypeList);
        for (const char16_t* choice : {u"Steel", u"Glass, clear"})
            skin.m_value.AddValue(CString(choice), ValueInfo::kValueTypeList);
        // Index 1 selects "Glass, clear". The comma inside the choice shows whether a saved list
        // is split in the wrong place.
        skin.m_value.m_listIndex = 1;
        made.Push(&skin);
        NameValueInfo volume;
        volume.m_name = CString(u"Volume");
        volume.m_variable = CString(u"volume");
        volume.m_value.SetType(ValueInfo::kValueTypeNumber);
        volume.m_value.SetValue(CString(u"50"));
        made.Push(&volume);
        return made;
    }();
    return list;
}

// Fills the parts that the definition's parameters have in common; the caller adds the value,
// which depends on the type.
NameValueInfo MakeComponentParameter(const char16_t* name, const char16_t* variable, ValueInfo::ValueType type)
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
    // The order of the pushes matters to the test that reads the list back: positions 0 to 3 are
    // compared in one loop, 3 is the collection, 4 the video skin and 5 the video preview. A new
    // entry belongs at the end unless those positions are changed too.
    static const CUserProps list = [] {
        CUserProps made;
        NameValueInfo number = MakeComponentParameter(u"Speed", u"speed", ValueInfo::kValueTypeNumber);
        number.m_value.SetValue(CString(u"2.5"));
        number.m_category = CString(u"Motion");
        number.m_verbose = 1;
        made.Push(&number);
        // Quotes, angle brackets, an ampersand, a line break and a tab all need care in XML, and
        // the comma could be mistaken for a separator.
        NameValueInfo text = MakeComponentParameter(u"Label \"main\"", u"label", ValueInfo::kValueTypeString);
        text.m_value.SetValue(CString(u"Turn, then <stop>\n\t& wait"));
        made.Push(&text);
        NameValueInfo choice = MakeComponentParameter(u"Mode", u"mode", ValueInfo::kValueTypeList);
        for (const char16_t* c : {u"fast", u"slow, steady", u"off"})
            choice.m_value.AddValue(CString(c), ValueInfo::kValueTypeList);
        // Selects "slow, steady", again a choice with a comma in it.
        choice.m_value.m_listIndex = 1;
        made.Push(&choice);
        NameValueInfo items = MakeComponentParameter(u"Stops", u"stops", ValueInfo::kValueTypeCollection);
        items.m_value.m_collectionClass = CString(u"dial.Stops");
        items.m_value.m_collectionItem = CString(u"dial.Stop");
        items.m_value.m_identifier = CString(u"label");
        // The attributes are described before items are added. "label" becomes attribute 0 and
        // "angle" attribute 1, the latter with "0" as its given value.
        items.m_value.AddCollectionItemAttribute(CString(u"label"), CString(), ValueInfo::kValueTypeString,
                                                 CString(), false);
        items.m_value.AddCollectionItemAttribute(CString(u"angle"), CString(u"0"), ValueInfo::kValueTypeNumber,
                                                 CString(), false);
        for (const char16_t* label : {u"North, true", u"South\nby west"}) {
            items.m_value.AddCollectionItem();
            // Count minus one is the item just added: the first pass fills item 0 with "North,
            // true", the second item 1 with the text holding a line break. The 0 after it picks
            // the "label" attribute.
            items.m_value.SetCollectionItemValue(items.m_value.GetCollectionItemCount() - 1, 0, CString(label));
        }
        made.Push(&items);
        NameValueInfo skin = MakeComponentParameter(u"Skin", u"skin", ValueInfo::kValueTypeVideoSkin);
        skin.m_value.m_values.Push(ValueInfo::SubValue(CString(), CString(u"Steel.swf"), ValueInfo::kValueTypeVideoSkin));
        // The second, empty value makes the count 2, which is checked again after reading in the
        // forms that keep the video skin type.
        skin.m_value.m_values.Push(ValueInfo::SubValue(CString(), CString(), ValueInfo::kValueTypeVideoSkin));
        made.Push(&skin);
        NameValueInfo preview = MakeComponentParameter(u"Preview", u"preview", ValueInfo::kValueTypeVideoPreview);
        preview.m_value.m_values.Push(
            ValueInfo::SubValue(CString(), CString(u"clip.flv"), ValueInfo::kValueTypeVideoPreview));
        made.Push(&preview);
        return made;
    }();
    return list;
}

// A new document: a component symbol "Dial" with the definition's
// parameters, and a compiled clip instance with its own (PicSwfParameters)
// on the stage.
std::unique_ptr<CSketchDoc> MakeComponentDocument()
{
    // The object classes are set up before the first document is made, as in the other tests here.
    ObjectStoreClassInit();
    auto doc = std::make_unique<CSketchDoc>(0);
    // A non-fatal check is used because this function returns a value, where a fatal assertion
    // would not compile.
    EXPECT_TRUE(doc->OnNewDocument());
    // A profile must exist before the script version is written into it.
    if (doc->GetCount() == 0)
        doc->AddProfile(CString(u"Default"));
    doc->WritePublishProfileInt(u"Vector", u"ActionScriptVersion", 3);
    auto* dial = new CDocumentPage(doc.get());
    dial->Create(doc.get(), true);
    dial->SetSymbolType(CDocumentPage::kMovieClip);
    dial->SetLabel(u"Dial");
    doc->AddSymbol(dial, doc->GetFirstSymbol(), false);
    dial->GetPropertySymbol().m_userProps = DefinitionParameters();
    // The flag is set after the whole list has been assigned, so that the assignment cannot
    // replace it.
    dial->GetPropertySymbol().m_userProps.m_listFlag = 1;

    CString itemPath(u"Player");
    CSwfPage* item = doc->GetLibraryController()->MakeCompiledClip(itemPath);
    EXPECT_NE(item, nullptr);
    doc->GetLibraryController()->Add(item);
    item->SetMovieRect(SRECT{0, 2000, 0, 1000});
    // A 2 x 2 green custom icon.
    auto* icon = new CMediaBits;
    EXPECT_TRUE(icon->bitmap.Create(SBitmapCore::format32, 2, 2, nullptr));
    // Four 32-bit values cover the 2 x 2 icon, each with full alpha and full green. The pixel read
    // back later at (1, 1) is the last one written here, index 1 + 1 * 2 = 3.
    for (int i = 0; i < 4; ++i)
        reinterpret_cast<uint32_t*>(icon->bitmap.bits)[i] = 0xFF00FF00u;
    item->SetCustomIconBits(icon);
    CPicSwf* instance = item->MakeInstance();
    doc->GetFirstPage()->GetContent()->GetLayerFromIndex(0)->FindFrame(0)->AddChild(instance, CPicObj::kLast);
    // The instance gets its own list, separate from the definition's parameters on "Dial".
    instance->GetUserProps() = PicSwfParameters();
    doc->FreeTransactions(0);
    return doc;
}

CDocumentPage* FindComponentSymbol(CSketchDoc& doc, const char16_t* name)
{
    // Goes through the document's symbols in order and returns the first with this name, or null.
    // The symbol is not held for the caller, who adds a reference before using its content.
    for (CDocumentPage* page = doc.GetFirstSymbol(); page; page = page->GetNextPage())
        if (page->GetName() == CString(name))
            return page;
    return nullptr;
}

std::vector<uint8_t> ComponentFileBytes(const std::string& path)
{
    // Binary mode keeps the bytes as they are on disk, so two readings can be compared exactly.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// Asks for the movie path three times: for an unsaved document, for no document, and for a saved
// one whose settings name a relative file.
TEST(PicSwfDocument, ThePublishedMoviePathComesFromThePublishSettings)
{
    ObjectStoreClassInit();
    PicSwfAlerts alerts;
    auto doc = std::make_unique<CSketchDoc>(0);
    ASSERT_TRUE(doc->OnNewDocument());
    if (doc->GetCount() == 0)
        doc->AddProfile(CString(u"Default"));
    CString path;
    GetSwfPath(doc.get(), path);
    EXPECT_TRUE(path.IsEmpty()) << "an unsaved document";
    GetSwfPath(nullptr, path);
    EXPECT_TRUE(path.IsEmpty());

    CPubFormatsProperties formats;
    // The settings are loaded before they are changed, so saving them writes back the loaded
    // values along with the changed ones.
    formats.Init(doc.get());
    formats.Load();
    // Both the general and the per-format default name are switched off, so that the file name
    // given below is the one used.
    formats.defaultNames = false;
    formats.defaultName[CPubFormatsProperties::kSwf] = false;
    formats.fileName[CPubFormatsProperties::kSwf] = CString(u"out/m.swf");
    formats.Save();
    const std::string root = PicSwfScratch("picswf-publish-path");
    fs::remove_all(root);
    fs::create_directories(root);
    const std::string file = root + "/movie.ksa";
    ASSERT_EQ(doc->DoFileSaveAs(CString::FromUtf8(file).GetString(), 130, false), doc.get());
    GetSwfPath(doc.get(), path);
    // The relative name is resolved against the document's folder: "movie.ksa" in the root with
    // "out/m.swf" gives "out/m.swf" under that root, not under the working folder.
    EXPECT_EQ(path.ToUtf8(), root + "/out/m.swf");
}

// Gives one instance a value for each property under test, saves it in four forms and reads it
// back. Properties that depend on the form are checked under the case's folderForms flag.
TEST(PicSwfDocument, AnInstanceComesBackFromEveryDocumentForm)
{
    struct Case
    {
        const char* name;
        int target;  // 0: the current package or folder form
        bool folder;
        // The binary record keeps neither the script nor the instance's
        // colour and blend; these versions keep no connection identifier.
        bool folderForms;
    };
    const Case cases[] = {
        {"swf8.ksa", 8, false, false},
        {"swf10.ksa", 10, false, false},
        {"swf.xks", 0, false, true},
        {"swf/swf.xks", 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The loop variable refers into the array, so the subtraction yields the case's index and
        // each case gets its own folder, such as "picswf-2" for "swf.xks". Taking the case by
        // value would break this.
        const std::string root = PicSwfScratch(std::string("picswf-") + std::to_string(&c - cases));
        fs::remove_all(root);
        fs::create_directories(root);
        const std::string path = root + "/" + c.name;
        fs::create_directories(fs::path(path).parent_path());
        // A new handler for each case starts with no messages. It is declared before the opened
        // document and so outlives it, catching alerts raised while that document closes.
        PicSwfAlerts alerts;
        {
            ObjectStoreClassInit();
            auto doc = std::make_unique<CSketchDoc>(0);
            ASSERT_TRUE(doc->OnNewDocument());
            if (doc->GetCount() == 0)
                doc->AddProfile(CString(u"Default"));
            // Settings an opened binary document would otherwise take on.
            doc->WritePublishProfileInt(u"Vector", u"AS3AutoDeclare", 0);
            doc->WritePublishProfileInt(u"Vector", u"AS3Strict", 0);
            doc->WritePublishProfileInt(u"Vector", u"ActionScriptVersion", 3);
            CString itemPath(u"Clips/Ball");
            CSwfPage* item = doc->GetLibraryController()->MakeCompiledClip(itemPath);
            ASSERT_NE(item, nullptr);
            doc->GetLibraryController()->Add(item);
            item->SetMovieRect(SRECT{0, 2000, 0, 1000});
            CPicSwf* instance = item->MakeInstance();
            ASSERT_NE(instance, nullptr);
            CPicObj* keyframe = doc->GetFirstPage()->GetContent()->GetLayerFromIndex(0)->FindFrame(0);
            keyframe->AddChild(instance, CPicObj::kLast);
            // Unit scale with a shift of 1200 and 800; the position and bounds checks below rest
            // on these numbers.
            MATRIX m{fixed1, 0, 0, fixed1, 1200, 800};
            instance->SetMatrix(&m);
            instance->SetName(CString(u"ball1"));
            instance->SetUID("0123456789abcdef0123456789abcdef0123");
            ColorTransformExtended effect;
            SetColorMatrixForAlpha(40, &effect);
            instance->SetColorEffect(effect);
            instance->SetBlendMode(3);
            instance->SetActionText(CString(u"stop();"), false);
            instance->SetAccessibiltyInfoDirect(false, CString(u"Ball"), CString(), CString(), CString(u"3"), false,
                                                false);
            instance->GetUserProps() = PicSwfParameters();
            // The connection text is set just for the forms in which it is expected back.
            if (c.folderForms)
                instance->GetPropertyInstance().SetInstanceText("<bindings/>");
            doc->FreeTransactions(0);
            // The original document is destroyed at the end of this block, so what is checked
            // below comes from the saved file.
            ASSERT_TRUE(SaveInForm(*doc, path, c.target, c.folder));
        }
        if (c.folder)
            ExpectWellFormedXml(path, {"DOMDocument.xml"});

        CSketchDoc opened(0);
        ASSERT_TRUE(opened.OnOpenDocument(CString::FromUtf8(path).GetString()));
        // The scene is held while its content is examined and released after the last check on it.
        opened.GetFirstPage()->AddRef();
        CPicSwf* read = FirstPicSwf(opened);
        ASSERT_NE(read, nullptr);
        ASSERT_NE(read->GetSwfPage(), nullptr);
        CString libraryPath;
        read->GetSwfPage()->GetLibraryPath(libraryPath);
        EXPECT_EQ(libraryPath, CString(u"Clips/Ball"));
        // The link must work both ways: the instance knows its library item, and the item lists
        // exactly this instance.
        EXPECT_EQ(read->GetSwfPage()->GetInstances(), std::vector<CPicSwf*>{read});
        EXPECT_EQ(read->GetSwfPage()->GetUsageForLibrary(), 1);
        EXPECT_EQ(read->matrix.tx, 1200);
        EXPECT_EQ(read->matrix.ty, 800);
        EXPECT_EQ(read->GetInstanceName(), CString(u"ball1"));
        EXPECT_EQ(read->GetAccName(), CString(u"Ball"));
        EXPECT_EQ(read->GetAccRelativeTabIndex(), CString(u"3"));
        // The binary record keeps the parameters' identifiers, the folder's
        // XML does not.
        EXPECT_TRUE(read->GetUserProps().IsEqual(PicSwfParameters(), c.folderForms ? 0 : 1));
        EXPECT_EQ(read->GetUserProps()[1].m_variable, CString(u"volume"));
        if (c.folderForms) {
            EXPECT_EQ(read->GetPropertyInstance().GetInstanceText(), "<bindings/>");
            EXPECT_EQ(std::string(read->GetUID()), "0123456789abcdef0123456789abcdef0123");
            EXPECT_EQ(read->GetColorEffect().m_kind, ColorTransformExtended::kAlpha);
            EXPECT_EQ(read->GetBlendMode(), 3);
        }
        // The instance's script comes back from every form.
        EXPECT_EQ(read->GetActionText(), CString(u"stop();"));
        CPicBounds bounds;
        read->GetBounds(&bounds, true, true);
        // The movie rectangle runs from 0 to 2000 across and the matrix shifts it by 1200, giving
        // 1200 to 3200.
        EXPECT_EQ(bounds.m_rect.xmin, 1200);
        EXPECT_EQ(bounds.m_rect.xmax, 3200);
        opened.GetFirstPage()->Release();
        opened.FreeTransactions(0);
        // Version 8 cannot publish the document's script version and says so.
        if (c.target != 8) {
            // The streamed text is evaluated only when the check fails, and then the list has at
            // least one entry, so taking the first is valid.
            EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
        }
    }
}

// Follows two parameter lists through five forms: the one defined on the "Dial" symbol and the one
// on the compiled clip instance. The first four definition parameters must survive everywhere,
// while the two video types depend on the target version.
TEST(ComponentParametersDocument, DefinitionAndInstanceParametersComeBackFromEveryDocumentForm)
{
    struct Case
    {
        const char* name;
        int target; // 0: the current package or folder form
        bool folder;
    };
    const Case cases[] = {
        {"dial10.ksa", 10, false}, {"dial8.ksa", 8, false}, {"dial7.ksa", 7, false},
        {"dial.xks", 0, false},    {"dial/dial.xks", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string root = PicSwfScratch(std::string("components-") + std::to_string(&c - cases));
        fs::remove_all(root);
        const std::string path = root + "/" + c.name;
        // Creates the scratch folder as well as the extra level that the folder form needs, since
        // missing parents are made too.
        fs::create_directories(fs::path(path).parent_path());
        PicSwfAlerts alerts;
        {
            std::unique_ptr<CSketchDoc> doc = MakeComponentDocument();
            ASSERT_TRUE(SaveInForm(*doc, path, c.target, c.folder));
        }
        if (c.folder)
            ExpectWellFormedXml(path, {"DOMDocument.xml", "LIBRARY/Dial.xml"});

        CSketchDoc opened(0);
        ASSERT_TRUE(opened.OnOpenDocument(CString::FromUtf8(path).GetString()));
        // Every form keeps the identifiers.
        const signed char ids = 1;
        CDocumentPage* dial = FindComponentSymbol(opened, u"Dial");
        ASSERT_NE(dial, nullptr);
        // A folder's symbol is read from its own file when first used.
        dial->AddRef();
        EXPECT_TRUE(dial->GetPropertySymbol().IsSmart()) << "parameters make the symbol a component";
        const CUserProps& read = dial->GetPropertySymbol().m_userProps;
        const CUserProps& wrote = DefinitionParameters();
        ASSERT_EQ(read.GetCount(), wrote.GetCount());
        EXPECT_EQ(read.m_listFlag, 1);
        // Number, text, choice and collection are expected unchanged in all the forms. The video
        // parameters at 4 and 5 are left to the checks by version below.
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(read[i].IsEqual(wrote[i], ids));
            EXPECT_EQ(read[i].m_variable, wrote[i].m_variable);
            EXPECT_EQ(read[i].m_category, wrote[i].m_category);
        }
        EXPECT_EQ(read[3].m_value.m_identifier, CString(u"label"));
        EXPECT_EQ(read[3].m_value.GetCollectionItemValue(0, 0), CString(u"North, true"));

        // Older versions do not know the video types: an empty Default.
        const ValueInfo& skin = read[4].m_value;
        const ValueInfo& preview = read[5].m_value;
        // For version 7 the two skin values shrink to a single empty one; version 8 already keeps
        // the type and "Steel.swf".
        if (c.target == 7) {
            EXPECT_EQ(skin.m_valueType, ValueInfo::kValueTypeDefault);
            EXPECT_EQ(skin.GetCount(), 1);
            EXPECT_TRUE(skin.GetValue().IsEmpty());
        } else {
            EXPECT_EQ(skin.m_valueType, ValueInfo::kValueTypeVideoSkin);
            EXPECT_EQ(skin.GetValue(0), CString(u"Steel.swf"));
            EXPECT_EQ(skin.GetCount(), 2) << "the live-preview location is looked up again";
        }
        // The preview type needs a later version than the skin: version 8 keeps the skin but turns
        // the preview into an empty Default, and version 10 keeps both.
        if (c.target == 7 || c.target == 8) {
            EXPECT_EQ(preview.m_valueType, ValueInfo::kValueTypeDefault);
            EXPECT_TRUE(preview.GetValue().IsEmpty());
        } else {
            EXPECT_TRUE(preview.IsEqual(wrote[5].m_value));
        }

        dial->Release();

        opened.GetFirstPage()->AddRef();
        CPicSwf* instance = FirstPicSwf(opened);
        ASSERT_NE(instance, nullptr);
        EXPECT_TRUE(instance->GetUserProps().IsEqual(PicSwfParameters(), ids));
        EXPECT_EQ(instance->GetUserProps()[1].m_variable, CString(u"volume"));
        // The compiled clip's custom icon.
        ASSERT_NE(instance->GetSwfPage(), nullptr);
        // Fatal, because the next lines go through the icon's pointer.
        ASSERT_TRUE(instance->GetSwfPage()->HasCustomIcon());
        EXPECT_EQ(instance->GetSwfPage()->GetCustomIconBits()->bitmap.width, 2);
        EXPECT_EQ(instance->GetSwfPage()->GetCustomIconBits()->bitmap.GetRGBPixel(1, 1), 0xFF00FF00u);
        opened.GetFirstPage()->Release();
        opened.FreeTransactions(0);
    }
}

// Saves for version 10 first to have a file in place, then tries version 5 on the same path. The
// refusal must leave that file byte for byte as it was.
TEST(ComponentParametersDocument, Version5KeepsNoParameterTextsSoTheSaveIsRefused)
{
    const std::string path = PicSwfScratch("dial5.ksa");
    PicSwfAlerts alerts;
    {
        std::unique_ptr<CSketchDoc> doc = MakeComponentDocument();
        ASSERT_EQ(doc->DoFileSaveAs(CString::FromUtf8(path).GetString(), 10, false), doc.get());
    }
    const std::vector<uint8_t> before = ComponentFileBytes(path);
    // An empty reading would make the later comparison pass without proving anything.
    ASSERT_FALSE(before.empty());
    {
        std::unique_ptr<CSketchDoc> doc = MakeComponentDocument();
        EXPECT_EQ(doc->DoFileSaveAs(CString::FromUtf8(path).GetString(), 5, false), nullptr);
    }
    EXPECT_EQ(ComponentFileBytes(path), before) << "the file saved before stays as it was";
    EXPECT_FALSE(alerts.texts.empty()) << "the failed save is reported";

    // Without parameters a document still saves for version 5.
    std::unique_ptr<CSketchDoc> plain = MakeComponentDocument();
    // Both lists are emptied, the symbol's definition here and the instance's own below, so that
    // no parameter text is left to stand in the way of the save.
    FindComponentSymbol(*plain, u"Dial")->GetPropertySymbol().m_userProps.Clear();
    FirstPicSwf(*plain)->GetUserProps().Clear();
    EXPECT_EQ(plain->DoFileSaveAs(CString::FromUtf8(PicSwfScratch("plain5.ksa")).GetString(), 5, false), plain.get());
}
