// Linked rich text containers saved in a binary document and opened again,
// laid out on the document's own live stage.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocModel.h"
#include "AppFramework/SketchDocVersions.h"
#include "SketchView/SketchView.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicVeldsparDozade.h"
#include "ObjectStore/PicVeldsparText.h"
#include "ObjectStore/ThreeDInstance.h"
#include "ObjectStore/tests/RecordBytes.h"
#include "ObjectStore/tests/TimelineFixture.h"
#include "Preferences/KSPreferences.h"
#include "LiveStage/LiveStage.h"
#include "LiveStage/LiveStageDocument.h"
#include "Stage/core/StageCoreLibrary.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Utility/ConfigurationFolders.h"
#include "playerengine/BitBuffer.h"
#include "playerengine/Geometry.h"

namespace veldspar_saved_chain_test {

namespace fs = std::filesystem;

class OpenedView : public CSketchView
{
public:
    SRECT GetScreenRect() override { return SRECT{0, 400, 0, 300}; }
    void SPV_GetClientRect(StageDeviceRect& out) override { out = StageDeviceRect{0, 0, 400, 300}; }
    bool IsActiveView() override { return true; }
    CBitBuffer& Bits() { return bits_; }
};

CPicObj* FirstKeyframe(CSketchDoc& doc)
{
    CDocumentPage* scene = doc.GetFirstPage();
    CPicPage* content = scene ? scene->GetContent() : nullptr;
    CPicLayer* layer = content ? content->GetLayerFromIndex(0) : nullptr;
    return layer ? layer->FindFrame(0) : nullptr;
}

std::vector<CPicVeldsparText*> Containers(CPicPage* content)
{
    std::vector<CPicVeldsparText*> out;
    CPicLayer* layer = content ? content->GetLayerFromIndex(0) : nullptr;
    CPicObj* keyframe = layer ? layer->FindFrame(0) : nullptr;
    for (CPicObj* child = keyframe ? keyframe->GetFirstChild() : nullptr; child; child = child->GetNext())
        if (child->IsPicVeldsparText())
            out.push_back(static_cast<CPicVeldsparText*>(child));
    return out;
}

std::vector<CPicVeldsparText*> Containers(CSketchDoc& doc)
{
    return Containers(doc.GetFirstPage() ? doc.GetFirstPage()->GetContent() : nullptr);
}

std::u16string Chars(CPicText* text)
{
    std::u16string out;
    for (int i = 0; text && i + 1 < text->GetLength(); ++i)
        out.push_back(static_cast<char16_t>(text->glyphs[size_t(i)].ch));
    return out;
}

class LiveStageVeldsparSavedChain : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fonts.Complete())
            GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
        ASSERT_NO_FATAL_FAILURE(livestagetest::PrepareLiveStage());
        const char* rootEnv = std::getenv("KESTO_TEST_ROOT");
        root = fs::path(rootEnv ? rootEnv : fs::temp_directory_path().string()) / "veldspar-saved-chain";
        fs::remove_all(root);
        fs::create_directories(root);
        // The save's question whether to go on with what it cannot keep.
        alerts.answer = alertstyle::kAnswerYes;
    }
    void TearDown() override
    {
        for (auto& doc : opened)
            if (doc && doc->GetFirstPage())
                doc->GetFirstPage()->Release();
        opened.clear();
        fs::remove_all(root);
    }

    // A new document whose first keyframe holds a container in each box,
    // in the fixture font at 20 pixels; the first holds `text` ("|" between
    // paragraphs), the others nothing.
    std::unique_ptr<CSketchDoc> Make(const std::vector<SRECT>& boxes, const std::u16string& text)
    {
        auto doc = std::make_unique<CSketchDoc>(0);
        if (!doc->OnNewDocument())
            return nullptr;
        CPicObj* keyframe = FirstKeyframe(*doc);
        if (!keyframe)
            return nullptr;
        for (size_t i = 0; i < boxes.size(); ++i) {
            std::u16string markup = u"<TextFlow fontFamily=\"DejaVu Sans\" fontSize=\"20\"><p>";
            for (char16_t c : i == 0 ? text : std::u16string())
                markup += c == u'|' ? std::u16string(u"</p><p>") : std::u16string(1, c);
            markup += u"</p></TextFlow>";
            auto* container = new CPicVeldsparText(&boxes[i], CString(markup), false);
            keyframe->AddChild(container, CPicObj::kLast);
        }
        doc->FreeTransactions(0);
        return doc;
    }
    // The document saved in the binary form and opened again as a new
    // document with its own live stage.
    CSketchDoc* SaveAndReopen(CSketchDoc& doc, const char* name)
    {
        const std::string path = (root / name).string();
        if (doc.DoFileSaveAs(CString::FromUtf8(path).GetString(), 10, false) != &doc) {
            ADD_FAILURE() << "the save failed";
            return nullptr;
        }
        auto read = std::make_unique<CSketchDoc>(0);
        if (!read->OnOpenDocument(CString::FromUtf8(path).GetString())) {
            ADD_FAILURE() << "the saved document does not open";
            return nullptr;
        }
        read->GetFirstPage()->AddRef();
        opened.push_back(std::move(read));
        return opened.back().get();
    }
    // The document's page drawn on its live stage; each container's
    // laid-out text.
    std::vector<std::u16string> LaidOut(CSketchDoc& doc) { return LaidOut(doc, doc.GetFirstPage()->GetContent()); }
    std::vector<std::u16string> LaidOut(CSketchDoc& doc, CPicPage* content)
    {
        GiveLiveStage(doc);
        auto* player = static_cast<CStagePlayer*>(doc.GetStagePlayerManager().GetPlayer(true));
        if (!player)
            return {};
        player->InitializeVeldspar(true);
        if (!player->IsMovieLoaded())
            return {};
        CBitBuffer bits;
        if (!bits.CreateBits(400, 300))
            return {};
        SRGB white;
        white.all = 0xFFFFFFFFu;
        MATRIX identity;
        MatrixIdentity(&identity);
        player->DrawPage(content, &identity, &bits, white, 0, false);
        std::vector<std::u16string> out;
        for (CPicVeldsparText* container : Containers(content))
            out.push_back(Chars(container->StageText()));
        return out;
    }

    // The size of each character each container shows (as laid out last).
    static std::vector<std::vector<int>> Sizes(CSketchDoc& doc)
    {
        std::vector<std::vector<int>> out;
        for (CPicVeldsparText* container : Containers(doc)) {
            out.emplace_back();
            CPicText* text = container->StageText();
            for (int i = 0; text && i + 1 < text->GetLength(); ++i)
                out.back().push_back(text->StyleOf(i).size);
        }
        return out;
    }

    fonttest::ManagedFonts fonts;
    RecordingAlerts alerts;
    fs::path root;
    std::vector<std::unique_ptr<CSketchDoc>> opened;
};

// A document saved for version 10, the one binary form the application
// writes: the script-backed object's record of that version has no field
// for links (nor do objects keep their link identifiers), so the save names
// the links among what it cannot keep, and each container is written with
// the text the chain showed in it: opened again, the containers are
// unlinked and show the same lines. Linked: three boxes, the first holding
// the flow. Unlinked: two boxes with texts of their own, kept as they are.
TEST_F(LiveStageVeldsparSavedChain, AVersion10DocumentKeepsWhatEachContainerOfAChainShowed)
{
    std::unique_ptr<CSketchDoc> doc = Make({SRECT{1000, 2700, 400, 1500}, SRECT{4000, 5700, 400, 1500},
                                            SRECT{7000, 8700, 400, 2000}},
                                           u"1234 5678 9012 3456 7890 12|34");
    ASSERT_NE(doc, nullptr);
    std::vector<CPicVeldsparText*> made = Containers(*doc);
    ASSERT_EQ(made.size(), 3u);
    ASSERT_TRUE(made[0]->SetNextConnection(made[1]));
    ASSERT_TRUE(made[1]->SetNextConnection(made[2]));
    EXPECT_EQ(LaidOut(*doc), (std::vector<std::u16string>{u"1234 5678 ", u"9012 3456 ", u"7890 12\r34"}));

    CSketchDoc* read = SaveAndReopen(*doc, "Chain.ksa");
    ASSERT_NE(read, nullptr);
    bool named = false;
    for (const std::u16string& text : alerts.texts)
        named = named || text.find(u"Links between Veldspar text containers") != std::u16string::npos;
    EXPECT_TRUE(named) << "the save names the links it cannot keep";
    std::vector<CPicVeldsparText*> back = Containers(*read);
    ASSERT_EQ(back.size(), 3u);
    for (CPicVeldsparText* container : back) {
        EXPECT_EQ(container->GetConnectedObject(0), nullptr);
        EXPECT_EQ(container->GetConnectedObject(1), nullptr);
    }
    // Each container was written with the text the chain showed in it.
    EXPECT_EQ(LaidOut(*read), (std::vector<std::u16string>{u"1234 5678 ", u"9012 3456 ", u"7890 12\r34"}));
    // The saved document stays as it was: linked, the flow in its first
    // container, nothing left to be written in place of the markup.
    EXPECT_EQ(made[0]->GetNextLinkedContainer(), made[1]);
    EXPECT_EQ(made[1]->GetNextLinkedContainer(), made[2]);
    EXPECT_NE(made[0]->GetData().Find(u"7890 12"), -1);
    for (CPicVeldsparText* container : made)
        EXPECT_FALSE(container->GetSerializeData().has_value());

    // A chain whose second container has text of its own, in another size,
    // after what the first has no room for: the second is written with
    // both, each in its own size.
    std::unique_ptr<CSketchDoc> joined =
        Make({SRECT{1000, 2700, 400, 1500}, SRECT{4000, 5700, 400, 2000}}, u"1234 5678 9012 ");
    ASSERT_NE(joined, nullptr);
    std::vector<CPicVeldsparText*> pair = Containers(*joined);
    pair[1]->SetData(CString(u"<TextFlow fontFamily=\"DejaVu Sans\" fontSize=\"10\"><p>ab</p></TextFlow>"));
    ASSERT_TRUE(pair[0]->SetNextConnection(pair[1]));
    const std::vector<std::u16string> joinedBefore = LaidOut(*joined);
    ASSERT_EQ(joinedBefore.size(), 2u);
    EXPECT_EQ(joinedBefore[0], u"1234 5678 ");
    const std::vector<std::vector<int>> sizesBefore = Sizes(*joined);
    CSketchDoc* readJoined = SaveAndReopen(*joined, "Joined.ksa");
    ASSERT_NE(readJoined, nullptr);
    EXPECT_EQ(LaidOut(*readJoined), joinedBefore);
    EXPECT_EQ(Sizes(*readJoined), sizesBefore);
    EXPECT_EQ(Sizes(*readJoined)[1].back(), Sizes(*readJoined)[1].front() / 2);

    // A paragraph that ends where the first box does: the next container
    // starts with the next paragraph.
    std::unique_ptr<CSketchDoc> ended =
        Make({SRECT{1000, 2700, 400, 1500}, SRECT{4000, 5700, 400, 2000}}, u"1234 5678|9012");
    ASSERT_NE(ended, nullptr);
    std::vector<CPicVeldsparText*> cut = Containers(*ended);
    ASSERT_TRUE(cut[0]->SetNextConnection(cut[1]));
    const std::vector<std::u16string> endedBefore = LaidOut(*ended);
    ASSERT_EQ(endedBefore, (std::vector<std::u16string>{u"1234 5678", u"9012"}));
    CSketchDoc* readEnded = SaveAndReopen(*ended, "Ended.ksa");
    ASSERT_NE(readEnded, nullptr);
    EXPECT_EQ(LaidOut(*readEnded), endedBefore);

    std::unique_ptr<CSketchDoc> apart = Make({SRECT{1000, 2700, 400, 1500}, SRECT{4000, 5700, 400, 1500}}, u"ab");
    ASSERT_NE(apart, nullptr);
    Containers(*apart)[1]->SetData(CString(
        u"<TextFlow fontFamily=\"DejaVu Sans\" fontSize=\"20\"><p>cd</p></TextFlow>"));
    EXPECT_EQ(LaidOut(*apart), (std::vector<std::u16string>{u"ab", u"cd"}));
    CSketchDoc* readApart = SaveAndReopen(*apart, "Apart.ksa");
    ASSERT_NE(readApart, nullptr);
    EXPECT_EQ(LaidOut(*readApart), (std::vector<std::u16string>{u"ab", u"cd"}));
    for (CPicVeldsparText* container : Containers(*readApart))
        EXPECT_EQ(container->GetNextLinkedContainer(), nullptr);
}

// The record of the current version keeps the links: a page of a chain of
// three and an unlinked container stored and read back flows through the
// chain on the stage as before, once the page is read and its links joined,
// and the unlinked container stays apart.
TEST_F(LiveStageVeldsparSavedChain, ARecordThatKeepsTheLinksReadsBackIntoTheSameFlow)
{
    std::unique_ptr<CSketchDoc> doc = Make({SRECT{1000, 2700, 400, 1500}, SRECT{4000, 5700, 400, 1500},
                                            SRECT{7000, 8700, 400, 2000}, SRECT{1000, 2700, 3000, 4000}},
                                           u"1234 5678 9012 3456 7890 12|34");
    ASSERT_NE(doc, nullptr);
    std::vector<CPicVeldsparText*> made = Containers(*doc);
    ASSERT_EQ(made.size(), 4u);
    ASSERT_TRUE(made[0]->SetNextConnection(made[1]));
    ASSERT_TRUE(made[1]->SetNextConnection(made[2]));
    made[3]->SetData(CString(u"<TextFlow fontFamily=\"DejaVu Sans\" fontSize=\"20\"><p>apart</p></TextFlow>"));
    const std::vector<std::u16string> before = LaidOut(*doc);
    ASSERT_EQ(before, (std::vector<std::u16string>{u"1234 5678 ", u"9012 3456 ", u"7890 12\r34", u"apart"}));

    const int version = VersionsOf(*doc).GetKsaVersionForSaveAs();
    ASSERT_GE(version, 11);
    CDocumentPage* scene = doc->GetFirstPage();
    const recordtest::Bytes bytes =
        recordtest::Store(version, [&](CArchive& ar) { scene->SerializeContent(ar); }, doc.get());
    CDocumentPage back(ModelOf(doc.get()));
    ASSERT_EQ(recordtest::Load(bytes, [&](CArchive& ar) { back.SerializeContent(ar); }, doc.get()), 0);
    ASSERT_NE(back.GetContent(), nullptr);
    std::vector<CPicVeldsparText*> read = Containers(back.GetContent());
    ASSERT_EQ(read.size(), 4u);
    EXPECT_EQ(read[0]->GetNextLinkedContainer(), read[1]);
    EXPECT_EQ(read[1]->GetNextLinkedContainer(), read[2]);
    EXPECT_EQ(read[2]->GetNextLinkedContainer(), nullptr);
    EXPECT_EQ(read[3]->GetConnectedObject(0), nullptr);
    EXPECT_EQ(read[3]->GetConnectedObject(1), nullptr);
    EXPECT_EQ(LaidOut(*doc, back.GetContent()), before);
}

// A document opened from its binary form and shown at once, nothing
// selected: each rich text container draws its text, on the stage and
// through the renderer, not the placeholder of a script-backed object
// without a preview (a crossed box).
TEST_F(LiveStageVeldsparSavedChain, AnOpenedDocumentShowsEachContainersTextBeforeAnySelection)
{
    std::unique_ptr<CSketchDoc> made =
        Make({SRECT{1000, 2700, 400, 2400}, SRECT{4000, 5700, 400, 2400}}, u"ab");
    ASSERT_NE(made, nullptr);
    Containers(*made)[1]->SetData(
        CString(u"<TextFlow fontFamily=\"DejaVu Sans\" fontSize=\"20\"><p>cd</p></TextFlow>"));
    // Each way of drawing is tried on a document just opened, the first
    // draw of its view.
    for (const bool onStage : {true, false}) {
        SCOPED_TRACE(onStage ? "on the stage" : "through the renderer");
        CSketchDoc* read = SaveAndReopen(*made, onStage ? "Staged.ksa" : "Rendered.ksa");
        ASSERT_NE(read, nullptr);
        const std::vector<CPicVeldsparText*> containers = Containers(*read);
        ASSERT_EQ(containers.size(), 2u);
        std::vector<CString> held;
        for (CPicVeldsparText* container : containers)
            held.push_back(container->GetData());
        GiveLiveStage(*read);
        OpenedView view;
        view.SetPage(read->GetFirstPage());
        view.DeselectAll();
        view.SetUseZuzorArod(onStage);
        view.InvalidateDocRect(nullptr, false, true);
        view.InvalidateBufferRect(nullptr);
        ASSERT_TRUE(view.UpdateBuffer());
        ASSERT_EQ(view.DrawsOnStage() && onStage, onStage);
        MATRIX toDevice;
        view.DocToDevice(&toDevice, false, false);
        for (CPicVeldsparText* container : containers) {
            // The box under the container's matrix, from its corner.
            CPicBounds raw;
            container->GetRawBounds(&raw);
            const SRECT own{0, raw.m_rect.xmax - raw.m_rect.xmin, 0, raw.m_rect.ymax - raw.m_rect.ymin};
            MATRIX placed;
            container->GetMatrix(&placed);
            MatrixConcat(&placed, &toDevice, &placed);
            SRECT box;
            MatrixTransformRect(&placed, &own, &box);
            // Dark pixels in the box's top band (where the one line of text
            // stands) and in its lower half (where only the placeholder's
            // diagonals would cross), the box's edges left out.
            const int32_t x0 = box.xmin + 3, x1 = box.xmax - 3, y0 = box.ymin + 3, y1 = box.ymax - 3;
            const int32_t middle = (box.ymin + box.ymax) / 2;
            ASSERT_TRUE(x0 >= 0 && x1 <= 400 && y0 >= 0 && y1 <= 300 && middle > y0 + 10);
            auto ink = [&](int32_t top, int32_t bottom) {
                long dark = 0;
                for (int32_t y = top; y < bottom; ++y)
                    for (int32_t x = x0; x < x1; ++x) {
                        const auto* p = reinterpret_cast<const uint8_t*>(&view.Bits().Row(y)[x]);
                        dark += p[0] < 128 && p[1] < 128 && p[2] < 128;
                    }
                return dark;
            };
            EXPECT_GT(ink(y0, y0 + 30), 20) << "the container's text";
            EXPECT_EQ(ink(middle, y1), 0) << "the placeholder's diagonals";
        }
        // What the document holds is unchanged by the drawing.
        for (size_t i = 0; i < containers.size(); ++i)
            EXPECT_TRUE(containers[i]->GetData() == held[i]);
    }
}

// A document holding a container turned in depth, saved in each of the
// application's forms and opened again by a document that can have a live
// stage: opened from the folder or the package, the container becomes the
// classic text its flow laid out, with the one message; opened from the
// binary form it stays a container, with its markup and its box, and no
// message, and the stage lays its text out again. That form's record keeps
// no turn, which its save names among what it loses.
TEST_F(LiveStageVeldsparSavedChain, OnlyAFolderOrPackageDocumentIsConvertedWhenOpenedABinaryOneKeepsItsContainer)
{
    struct Form
    {
        const char* name;
        const char* file;
        bool binary;
        bool folder;
    };
    const Form forms[] = {{"binary, version 10", "Turned10.ksa", true, false},
                          {"folder", "Turned/Turned.xks", false, true},
                          {"package", "Turned.ksa", false, false}};
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        std::unique_ptr<CSketchDoc> doc = Make({SRECT{1000, 5000, 400, 1600}}, u"Turned");
        ASSERT_NE(doc, nullptr);
        CPicVeldsparText* made = Containers(*doc).front();
        Matrix3D turned;
        turned.move(-3000, -1000, 0);
        turned.rotateAxis(0, 50 * 3.14159265f / 180);
        turned.move(3000, 1000, 0);
        made->SetMatrix3D(turned, false);
        ASSERT_TRUE(made->HasMatrix3D());
        const CString markup = made->GetData();
        const fs::path path = root / form.file;
        fs::create_directories(path.parent_path());
        if (form.binary) {
            alerts.texts.clear();
            ASSERT_EQ(doc->DoFileSaveAs(CString::FromUtf8(path.string()).GetString(), 10, false), doc.get());
            bool warned = false;
            for (const std::u16string& text : alerts.texts)
                warned = warned || text.find(u"3D Transformation") != std::u16string::npos;
            EXPECT_TRUE(warned) << "the version's record keeps no turn, and the save says so";
        } else {
            doc->SetOpenedAsXKSFolder(form.folder);
            ASSERT_TRUE(doc->OnSaveDocument(CString::FromUtf8(path.string()).GetString()));
        }
        alerts.texts.clear();

        auto read = std::make_unique<CSketchDoc>(0);
        ASSERT_TRUE(read->OnOpenDocument(CString::FromUtf8(path.string()).GetString()));
        read->GetFirstPage()->AddRef();
        opened.push_back(std::move(read));
        CSketchDoc& back = *opened.back();
        int messages = 0;
        for (const std::u16string& text : alerts.texts)
            messages += text.find(u"converted to classic text") != std::u16string::npos;
        const std::vector<CPicVeldsparText*> containers = Containers(back);
        CPicObj* keyframe = FirstKeyframe(back);
        ASSERT_NE(keyframe, nullptr);
        if (!form.binary) {
            EXPECT_EQ(messages, 1);
            EXPECT_TRUE(containers.empty());
            CPicObj* first = keyframe->GetFirstChild();
            ASSERT_TRUE(first && first->IsPicText());
            EXPECT_EQ(Chars(static_cast<CPicText*>(first)), u"Turned");
            continue;
        }
        EXPECT_EQ(messages, 0);
        ASSERT_EQ(containers.size(), 1u);
        CPicVeldsparText* kept = containers.front();
        EXPECT_TRUE(kept->GetData() == markup);
        EXPECT_EQ(kept->GetBox().xmax - kept->GetBox().xmin, 4000);
        EXPECT_EQ(kept->GetBox().ymax - kept->GetBox().ymin, 1200);
        EXPECT_FALSE(kept->HasMatrix3D());
        EXPECT_EQ(LaidOut(back), (std::vector<std::u16string>{u"Turned"}));
        EXPECT_EQ(Containers(back).size(), 1u) << "drawn on the stage, it stays a container";
    }
}

} // namespace veldspar_saved_chain_test
