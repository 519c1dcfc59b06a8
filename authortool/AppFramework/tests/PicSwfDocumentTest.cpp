// A document holding a compiled clip instance: saved as a binary document,
// a package and a folder, and opened again.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "AppFramework/MediaDocument.h"
#include "AppFramework/SketchDoc.h"
#include "Library/LibraryController.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSwf.h"
#include "ObjectStore/SwfPage.h"
#include "Utility/MasterHandlers.h"

namespace {

namespace fs = std::filesystem;

std::string PicSwfScratch(const std::string& name)
{
    const char* root = std::getenv("KESTO_TEST_ROOT");
    return (fs::path(root ? root : fs::temp_directory_path().string()) / name).string();
}

struct PicSwfAlerts : kestoprocore::alerts::AlertHandler
{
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

// The first compiled clip instance on the first keyframe of the first scene.
CPicSwf* FirstPicSwf(CSketchDoc& doc)
{
    CDocumentPage* scene = doc.GetFirstPage();
    CPicPage* content = scene ? scene->GetContent() : nullptr;
    if (!content)
        return nullptr;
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
    static const CUserProps list = [] {
        CUserProps made;
        NameValueInfo skin;
        skin.m_name = CString(u"Skin");
        skin.m_value.SetType(ValueInfo::kValueTypeList);
        for (const char16_t* choice : {u"Steel", u"Glass, clear"})
            skin.m_value.AddValue(CString(choice), ValueInfo::kValueTypeList);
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

}  // namespace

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
        const std::string root = PicSwfScratch(std::string("picswf-") + std::to_string(&c - cases));
        fs::remove_all(root);
        fs::create_directories(root);
        const std::string path = root + "/" + c.name;
        fs::create_directories(fs::path(path).parent_path());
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
            if (c.folderForms)
                instance->GetPropertyInstance().m_parameterText = "<bindings/>";
            doc->FreeTransactions(0);
            if (c.target) {
                ASSERT_EQ(doc->DoFileSaveAs(CString::FromUtf8(path).GetString(), c.target, false), doc.get());
            } else {
                doc->SetOpenedAsXKSFolder(c.folder);
                ASSERT_TRUE(doc->OnSaveDocument(CString::FromUtf8(path).GetString()));
            }
        }
        if (c.folder && std::system("command -v xmllint >/dev/null 2>&1") == 0) {
            const std::string xml = (fs::path(path).parent_path() / "DOMDocument.xml").string();
            EXPECT_EQ(std::system(("xmllint --noout '" + xml + "'").c_str()), 0);
        }

        CSketchDoc opened(0);
        ASSERT_TRUE(opened.OnOpenDocument(CString::FromUtf8(path).GetString()));
        opened.GetFirstPage()->AddRef();
        CPicSwf* read = FirstPicSwf(opened);
        ASSERT_NE(read, nullptr);
        ASSERT_NE(read->GetSwfPage(), nullptr);
        CString libraryPath;
        read->GetSwfPage()->GetLibraryPath(libraryPath);
        EXPECT_EQ(libraryPath, CString(u"Clips/Ball"));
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
            EXPECT_EQ(read->GetPropertyInstance().m_parameterText, "<bindings/>");
            EXPECT_EQ(std::string(read->GetUID()), "0123456789abcdef0123456789abcdef0123");
            EXPECT_EQ(read->GetColorEffect().m_kind, ColorTransformExtended::kAlpha);
            EXPECT_EQ(read->GetBlendMode(), 3);
            EXPECT_EQ(read->GetActionText(), CString(u"stop();"));
        } else {
            EXPECT_TRUE(read->GetActionText().IsEmpty());
        }
        CPicBounds bounds;
        read->GetBounds(&bounds, true, true);
        EXPECT_EQ(bounds.m_rect.xmin, 1200);
        EXPECT_EQ(bounds.m_rect.xmax, 3200);
        opened.GetFirstPage()->Release();
        opened.FreeTransactions(0);
        // Version 8 cannot publish the document's script version and says so.
        if (c.target != 8) {
            EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
        }
    }
}
