// Script-backed objects in saved documents: a document saved for version 10
// keeps no such object and reads back without it.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "AppFramework/SketchDoc.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicASObj.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "Utility/MasterHandlers.h"

namespace {

namespace fs = std::filesystem;

// Builds a document with one script-backed object, saves it for version 10 and opens the result to
// see that the object is gone while its keyframe remains. The alert handler installs itself for
// the length of the test, answers each alert with 1 instead of waiting for a user, and puts the
// former handler back when destroyed. FirstKeyframe and FirstScriptObject are used on the opened
// document, and the former also supplies the keyframe when the document is made.
struct ASObjAlerts : kestoprocore::alerts::AlertHandler
{
    ASObjAlerts() { previous = kestoprocore::alerts::InstallMasterAlertHandler(this); }
    ~ASObjAlerts() override { kestoprocore::alerts::InstallMasterAlertHandler(previous); }
    int ShowAlert(const std::u16string&, const std::u16string&, unsigned) override { return 1; }
    AlertHandler* previous = nullptr;
};

CPicObj* FirstKeyframe(CSketchDoc& doc)
{
    CDocumentPage* scene = doc.GetFirstPage();
    CPicPage* content = scene ? scene->GetContent() : nullptr;
    CPicLayer* layer = content ? content->GetLayerFromIndex(0) : nullptr;
    return layer ? layer->FindFrame(0) : nullptr;
}

CPicASObj* FirstScriptObject(CSketchDoc& doc)
{
    CPicObj* keyframe = FirstKeyframe(doc);
    // A missing keyframe and a keyframe without such an object both end in null, so a caller that
    // must tell them apart has to check the keyframe as well.
    for (CPicObj* object = keyframe ? keyframe->GetFirstChild() : nullptr; object; object = object->GetNext())
        if (auto* scripted = mivrel::DynamicDowncast<CPicASObj>(object))
            return scripted;
    return nullptr;
}

// A document with one script-backed object on its first keyframe.
std::unique_ptr<CSketchDoc> MakeScriptObjectDocument()
{
    ObjectStoreClassInit();
    auto doc = std::make_unique<CSketchDoc>(0);
    // Failure is returned as null because fatal test assertions cannot be used in a function that
    // returns a value; the test checks the pointer.
    if (!doc->OnNewDocument())
        return nullptr;
    CPicObj* keyframe = FirstKeyframe(*doc);
    if (!keyframe)
        return nullptr;
    const SRECT box{0, 4000, 0, 2400};
    auto* object = new CPicASObj(&box, CString(u"{\"kind\":\"panel\"}"), false);
    keyframe->AddChild(object, CPicObj::kLast);
    MATRIX m{fixed1, 0, 0, fixed1, 2000, 1600};
    object->SetMatrix(&m);
    object->SetPIInstanceName(CString(u"panel1"));
    object->SetBlendMode(3);
    doc->FreeTransactions(0);
    return doc;
}

TEST(PicASObjDocument, ADocumentSavedForVersion10KeepsNoSuchObject)
{
    ASObjAlerts alerts;
    const char* rootEnv = std::getenv("KESTO_TEST_ROOT");
    const fs::path root = fs::path(rootEnv ? rootEnv : fs::temp_directory_path().string()) / "picasobj-documents";
    fs::remove_all(root);
    fs::create_directories(root);
    const std::string path = (root / "asobj10.ksa").string();
    {
        std::unique_ptr<CSketchDoc> doc = MakeScriptObjectDocument();
        ASSERT_NE(doc, nullptr);
        ASSERT_EQ(doc->DoFileSaveAs(CString::FromUtf8(path).GetString(), 10, false), doc.get());
    }
    CSketchDoc opened(0);
    ASSERT_TRUE(opened.OnOpenDocument(CString::FromUtf8(path).GetString()));
    opened.GetFirstPage()->AddRef();
    EXPECT_EQ(FirstScriptObject(opened), nullptr);
    // Without this check the one above would also pass if the page had failed to load.
    EXPECT_NE(FirstKeyframe(opened), nullptr) << "the rest of the page reads";
    opened.GetFirstPage()->Release();
    fs::remove_all(root);
}

}  // namespace
