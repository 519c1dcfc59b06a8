// A binary document holding a keyframe and button and movie clip instances
// in the forms of older documents (the keyframe's one old action; the
// instances' own class records, a button whose one old action is a go-to
// that waits): it opens, saves as a document folder with the scripts in the
// keyframe and the instances, and opens again with the same scripts. A
// damaged old record leaves its scene unread with a message.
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
#include "Components/UserProps.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "Utility/Colors.h"
#include "Utility/MasterHandlers.h"
#include "Utility/MultiByteText.h"
#include "mivrel/Archive.h"

namespace old_instance_document_tests {

namespace fs = std::filesystem;

std::string OldScratch(const std::string& name)
{
    const char* root = std::getenv("KESTO_TEST_ROOT");
    const fs::path path = fs::path(root ? root : fs::temp_directory_path().string()) / name;
    fs::remove_all(path);
    fs::create_directories(path);
    return path.string();
}

std::string OldFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct OldAlerts : kestoprocore::alerts::AlertHandler
{
    OldAlerts() { previous = kestoprocore::alerts::InstallMasterAlertHandler(this); }
    ~OldAlerts() override { kestoprocore::alerts::InstallMasterAlertHandler(previous); }
    int ShowAlert(const std::u16string& text, const std::u16string&, unsigned) override
    {
        texts.push_back(CString(text).ToUtf8());
        // Yes to every question (going on with a save that drops what the
        // format cannot hold).
        return 6;
    }
    AlertHandler* previous = nullptr;
    std::vector<std::string> texts;
};

// An instance as an older document stored it: under the class record of
// its kind, a schema-5 instance record (matrix, first frame, loop mode, the
// older colour transform, the symbol's number), then the kind's own record,
// which `WriteOwn` writes.
class OldFormInstance : public CPicSymbol
{
public:
    OldFormInstance(const CRuntimeClass* record, std::function<void(CArchive&)> writeOwn)
        : CPicSymbol(false), m_record(record), m_writeOwn(std::move(writeOwn))
    {
    }
    const CRuntimeClass* GetRuntimeClass() const override { return m_record; }
    void Serialize(CArchive& ar) override
    {
        if (!ar.IsStoring()) {
            CPicSymbol::Serialize(ar);
            return;
        }
        CPicObj::Serialize(ar);
        ar << uint8_t{5};
        ar << int32_t{fixed1} << int32_t{0} << int32_t{0} << int32_t{fixed1} << int32_t{1200} << int32_t{800};
        ar << uint16_t{0} << uint16_t{0};
        for (int16_t v : {256, 0, 256, 0, 256, 0, 256, 0})
            ar << v;
        ar << uint16_t{0} << int16_t{0};
        SRGB black{};
        SketchUtilities::SerializeColor(ar, black);
        ar << GetLibraryPageId();
        m_writeOwn(ar);
    }

private:
    const CRuntimeClass* m_record;
    std::function<void(CArchive&)> m_writeOwn;
};

// A keyframe as the oldest documents stored it (schema 4): its duration,
// key mode and acceleration, then its one old action, a go-to-and-play of
// frame 5.
class OldFormKeyframe : public CPicFrame
{
public:
    void Serialize(CArchive& ar) override
    {
        if (!ar.IsStoring()) {
            CPicFrame::Serialize(ar);
            return;
        }
        CPicShape::Serialize(ar);
        ar << uint8_t{4} << static_cast<uint16_t>(GetDuration()) << uint16_t{0} << uint16_t{0};
        CPicAction go;
        go.m_type = 10;
        go.m_frameNumber = 5;
        go.Serialize(ar);
    }
};

CDocumentPage* AddOldSymbol(CSketchDoc& doc, int type, const char16_t* name)
{
    auto* page = new CDocumentPage(&doc);
    page->Create(&doc, true);
    page->SetSymbolType(type);
    page->SetLabel(name);
    doc.AddSymbol(page, doc.GetFirstSymbol(), false);
    return page;
}

// A new document with a button symbol "Go" and a movie clip symbol "Ball",
// one instance of each in the forms `button` and `clip` on a first keyframe
// of the oldest form, saved as a binary document of version 10 at `path`.
void SaveOldDocument(const std::string& path, std::function<void(CArchive&)> button,
                     std::function<void(CArchive&)> clip)
{
    ObjectStoreClassInit();
    auto doc = std::make_unique<CSketchDoc>(0);
    ASSERT_TRUE(doc->OnNewDocument());
    if (doc->GetCount() == 0)
        doc->AddProfile(CString(u"Default"));
    doc->WritePublishProfileInt(u"Vector", u"ActionScriptVersion", 2);
    CDocumentPage* go = AddOldSymbol(*doc, CDocumentPage::kButton, u"Go");
    CDocumentPage* ball = AddOldSymbol(*doc, CDocumentPage::kMovieClip, u"Ball");
    auto* keyframe = new OldFormKeyframe;
    doc->GetFirstPage()->GetContent()->GetLayerFromIndex(0)->InsertFrameAt(keyframe, 0);
    keyframe->SetDuration(1, false);
    auto* oldButton = new OldFormInstance(CPicSymbol::ButtonRecordClass(), std::move(button));
    oldButton->Attach(go);
    keyframe->AddChild(oldButton, CPicObj::kLast);
    auto* oldClip = new OldFormInstance(CPicSymbol::ClipRecordClass(), std::move(clip));
    oldClip->Attach(ball);
    keyframe->AddChild(oldClip, CPicObj::kLast);
    doc->FreeTransactions(0);
    ASSERT_EQ(doc->DoFileSaveAs(CString::FromUtf8(path).GetString(), 10, false), doc.get());
}

// The schema-2 button record: one go-to-and-play of frame 3 that waits 5
// frames.
void WaitingButton(CArchive& ar)
{
    ar << uint8_t{2};
    CPicAction go;
    go.m_type = 10;
    go.m_frameNumber = 3;
    go.m_waitFrames = 5;
    go.Serialize(ar);
}

// The schema-6 movie clip record: its script, a multibyte name, no
// parameters, no accessibility settings, the panel state.
void NamedClip(CArchive& ar)
{
    ar << uint8_t{6};
    CFrameActionContainer script;
    script.SetActionText(CString(u"onClipEvent (enterFrame) {\n\t_x += 2;\n}\n"), true);
    script.SerializeActions(ar);
    MBCString name;
    name.SetBytes("ball1");
    ar << name;
    CUserProps none;
    none.Serialize(ar);
    CAccessibleInfo access;
    access.Serialize(ar, 0);
    ar << int32_t{1};
}

std::vector<CPicSymbol*> Instances(CSketchDoc& doc)
{
    std::vector<CPicSymbol*> found;
    CPicPage* content = doc.GetFirstPage()->GetContent();
    for (CPicObj* layer = content->GetFirstChild(); layer; layer = layer->GetNext())
        for (CPicObj* frame = layer->GetFirstChild(); frame; frame = frame->GetNext())
            for (CPicObj* object = frame->GetFirstChild(); object; object = object->GetNext())
                if (CPicSymbol* symbol = object->GetCPicSymbolPtr())
                    found.push_back(symbol);
    return found;
}

const char kButtonScript[] = "on (release) {\n\tifFrameLoaded (8) {\n\t\tgotoAndPlay(3);\n\t}\n}";
const char kClipScript[] = "onClipEvent (enterFrame) {\n\t_x += 2;\n}\n";

void ExpectOldInstances(CSketchDoc& doc)
{
    doc.GetFirstPage()->AddRef();
    auto* keyframe = static_cast<CPicFrame*>(doc.GetFirstPage()->GetContent()->GetLayerFromIndex(0)->GetFirstChild());
    ASSERT_NE(keyframe, nullptr);
    EXPECT_EQ(keyframe->Actions().GetActionText().ToUtf8(), "gotoAndPlay(5);\n");
    const std::vector<CPicSymbol*> found = Instances(doc);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->GetBehavior(), 1);
    EXPECT_EQ(found[0]->GetLibraryPage()->GetName(), CString(u"Go"));
    EXPECT_EQ(found[0]->Actions().GetActionText().ToUtf8(), kButtonScript);
    MATRIX m{};
    found[0]->GetMatrix(&m);
    EXPECT_EQ(m.tx, 1200);
    EXPECT_EQ(found[1]->GetBehavior(), 2);
    EXPECT_EQ(found[1]->GetLibraryPage()->GetName(), CString(u"Ball"));
    EXPECT_EQ(found[1]->GetInstanceName(), CString(u"ball1"));
    EXPECT_EQ(found[1]->Actions().GetActionText().ToUtf8(), kClipScript);
    doc.GetFirstPage()->Release();
}

TEST(OldInstanceDocument, OldKeyframeButtonAndClipRecordsOpenSaveAsAFolderAndComeBackWithTheirScripts)
{
    const std::string root = OldScratch("old-instances");
    const std::string binary = root + "/old.ksa";
    SaveOldDocument(binary, WaitingButton, NamedClip);

    OldAlerts alerts;
    CSketchDoc opened(0);
    ASSERT_TRUE(opened.OnOpenDocument(CString::FromUtf8(binary).GetString()));
    ExpectOldInstances(opened);
    for (const std::string& text : alerts.texts)
        EXPECT_EQ(text.find("could not be read"), std::string::npos) << text;

    const std::string folder = root + "/folder/Old.xks";
    fs::create_directories(fs::path(folder).parent_path());
    opened.SetFolderFormat(true);
    alerts.texts.clear();
    ASSERT_EQ(opened.DoFileSaveAs(CString::FromUtf8(folder).GetString(), 130, false), &opened)
        << (alerts.texts.empty() ? std::string() : alerts.texts.front());
    const std::string dom = (fs::path(folder).parent_path() / "DOMDocument.xml").string();
    if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system(("xmllint --noout '" + dom + "'").c_str()), 0);
    }
    const std::string xml = OldFileText(dom);
    EXPECT_NE(xml.find("gotoAndPlay(5);"), std::string::npos);
    EXPECT_NE(xml.find("ifFrameLoaded (8) {"), std::string::npos);
    EXPECT_NE(xml.find("_x += 2;"), std::string::npos);

    CSketchDoc again(0);
    ASSERT_TRUE(again.OnOpenDocument(CString::FromUtf8(folder).GetString()));
    ExpectOldInstances(again);
}

// Damaged old records: a newer button schema, a clip schema beyond the
// newest, an old action of a newer form than any. The document opens; its scene cannot be
// read, says so and keeps its stored bytes from being written over.
TEST(OldInstanceDocument, ADamagedOldRecordLeavesItsSceneUnreadWithAMessage)
{
    struct Case
    {
        const char* what;
        std::function<void(CArchive&)> button;
        std::function<void(CArchive&)> clip;
    };
    const Case cases[] = {
        {"button schema 12", [](CArchive& ar) { ar << uint8_t{12} << uint8_t{0}; }, NamedClip},
        {"clip schema 9", WaitingButton, [](CArchive& ar) { ar << uint8_t{9} << uint8_t{0}; }},
        {"an old action of a newer form", [](CArchive& ar) { ar << uint8_t{2} << uint8_t{11} << uint8_t{10}; },
         NamedClip},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string root = OldScratch("old-damaged");
        const std::string binary = root + "/damaged.ksa";
        SaveOldDocument(binary, c.button, c.clip);
        OldAlerts alerts;
        CSketchDoc opened(0);
        ASSERT_TRUE(opened.OnOpenDocument(CString::FromUtf8(binary).GetString()));
        CDocumentPage* scene = opened.GetFirstPage();
        scene->AddRef();
        EXPECT_TRUE(scene->IsContentDamaged());
        EXPECT_FALSE(scene->GetDamageReason().IsEmpty());
        EXPECT_FALSE(alerts.texts.empty());
        scene->Release();
    }
}

} // namespace old_instance_document_tests
