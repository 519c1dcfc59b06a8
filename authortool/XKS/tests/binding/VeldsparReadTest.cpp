// Rich text containers through the document folder: written by the
// document's own save, read back by its own opening.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "FontManagement/FontMap.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicVeldsparText.h"
#include "XKS/tests/XKSTestSupport.h"
#include "XKSBindingTestDoc.h"
#include "XKSBindingTestSupport.h"

namespace xksbind {
namespace {

CPicVeldsparText* Container(CPicFrame* frame, int32_t x, const char16_t* markup)
{
    const SRECT box{x, x + 2000, 100, 700};
    auto* text = new CPicVeldsparText(&box, CString(markup), false);
    frame->AddChild(text, CPicObj::kLast);
    return text;
}

TEST(VeldsparRead, LinkedContainersComeBackWithMarkupLinksAndNames)
{
    // The application's font manager, which checks rich text fonts.
    fonttest::ManagedFonts fonts;
    const std::string path = xkstest::ScratchFolder("veldspar-roundtrip") + "/Doc";
    TestDoc original;
    CDocumentPage* scene = AddScene(&original, u"Scene 1");
    CPicFrame* frame = AddFrame(AddLayer(scene, u"Layer 1", 0), 1);
    CPicVeldsparText* a = Container(frame, 0, u"<flow><p>Hello &amp; more</p></flow>");
    CPicVeldsparText* b = Container(frame, 3000, u"");
    ASSERT_TRUE(a->SetNextConnection(b));
    a->SetStringId(CString(u"greeting"));
    a->SetVariable(CString(u"hello_var"));
    a->SetPIInstanceName(CString(u"first"));
    a->SetBlendMode(3);
    ASSERT_TRUE(WriteTestDocument(&original, path, true));
    // An independent reader takes the written document.
    const std::string check = "xmllint --noout '" + path + "/DOMDocument.xml' 2>/dev/null";
    EXPECT_EQ(std::system(check.c_str()), 0);

    // The first container names a font of its text; reading registers it
    // with the document's rich text fonts.
    std::string xml = xkstest::ReadDiskFile(path + "/DOMDocument.xml");
    const size_t markup = xml.find("<property46>");
    ASSERT_NE(markup, std::string::npos);
    xml.insert(markup, "<property58><VeldsparFont name=\"Fancy\" postScriptName=\"Fancy-Heavy\" bold=\"true\"/>"
                       "</property58>");
    xkstest::WriteDiskFile(path + "/DOMDocument.xml", xml);

    TestDoc read;
    ASSERT_TRUE(OpenTestDocument(read, path, true));
    ASSERT_TRUE(read.GetVeldsparFontMap().count(u"2Fancy"));
    EXPECT_EQ(read.GetVeldsparFontMap().at(u"2Fancy").psName, CString(u"Fancy-Heavy"));
    EXPECT_TRUE(read.GetVeldsparFontMap().at(u"2Fancy").registered);
    // A font this machine lacks is a missing font of the document.
    EXPECT_TRUE(read.HasMissingFonts());
    ASSERT_NE(CFontMap::PeekInstance(), nullptr);
    const auto& missing = CFontMap::PeekInstance()->GetEntries();
    ASSERT_TRUE(missing.count(u"Fancy-Heavy"));
    EXPECT_EQ(missing.at(u"Fancy-Heavy").substitute, CFontMap::PeekInstance()->GetSystemChosenFontString());
    EXPECT_TRUE(missing.at(u"Fancy-Heavy").used);
    EXPECT_TRUE(missing.at(u"Fancy-Heavy").listed);
    CPicObj* keyframe = read.GetFirstPage()->GetContent()->GetLayerFromIndex(0)->GetFirstChild();
    ASSERT_NE(keyframe, nullptr);
    std::vector<CPicVeldsparText*> back;
    for (CPicObj* child = keyframe->GetFirstChild(); child; child = child->GetNext())
        if (child->IsPicVeldsparText())
            back.push_back(static_cast<CPicVeldsparText*>(child));
    // Without a live stage the containers are not converted.
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0]->GetData(), CString(u"<flow><p>Hello &amp; more</p></flow>"));
    EXPECT_EQ(back[0]->GetStringId(), CString(u"greeting"));
    EXPECT_EQ(back[0]->GetVariable(), CString(u"hello_var"));
    EXPECT_EQ(back[0]->GetInstanceName(), CString(u"first"));
    EXPECT_EQ(back[0]->GetBlendMode(), 3);
    EXPECT_EQ(back[0]->GetBox().xmax - back[0]->GetBox().xmin, 2000);
    MATRIX before, after;
    a->GetMatrix(&before);
    back[0]->GetMatrix(&after);
    EXPECT_EQ(after.tx, before.tx);
    EXPECT_EQ(after.ty, before.ty);
    EXPECT_EQ(back[0]->GetBox().ymin, 100);
    EXPECT_EQ(back[0]->GetConnectedObject(1), back[1]);
    EXPECT_EQ(back[1]->GetConnectedObject(0), back[0]);
}

} // namespace
} // namespace xksbind
