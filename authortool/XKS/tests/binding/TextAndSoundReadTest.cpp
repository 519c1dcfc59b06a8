// Classic text and sounds read by the reading handler: whole documents
// saved by the drawing document and opened again, and the text events
// driven directly (run attributes, orientation, boxes, damaged orders).
#include "XKSBindingTestSupport.h"
#include "XKSBindingTestDoc.h"
#include "XKS/tests/XKSTestSupport.h"

#include "Library/LibraryDocumentState.h"
#include "ColorManagement/ColorList.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "Library/LibraryController.h"
#include "ObjectStore/ClipContext.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/FontElem.h"
#include "ObjectStore/PicFont.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/PersistentData.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/XKSGraphicEffects.h"
#include "XKSBinding/KestoXKS.h"
#include "XKSBinding/KestoXKSDocument.h"
#include "XKSBinding/ScanXKSHandler.h"
#include "XKS/tests/binding/XKSDocumentDump.h"
#include "wadrel/WadrelStorage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace wadr;

namespace xksbind {
namespace {

std::u16string Chars(const CPicText& t)
{
    std::u16string s;
    for (int i = 0; i < t.nGlyphs; ++i)
        s.push_back(char16_t(t.glyphs[size_t(i)].ch));
    return s;
}

void Insert(CPicText& t, const std::u16string& s, const CTextStyle* style = nullptr, uint32_t mask = 0)
{
    const int start = t.nGlyphs - 1;
    t.SetSelection(start, start);
    t.InsertValidWideChars(s.c_str(), int(s.size()), t.glyphs[size_t(start)].styleIndex);
    if (style) {
        t.SetSelection(start, start + int(s.size()));
        t.ApplyStyle(const_cast<CTextStyle*>(style), mask, true);
    }
}

// A keyframe with a static text of three runs (an installed face, a
// missing face with bold asked for, a link), a dynamic HTML field with a
// name, a filter and data, and a password input field; the keyframe plays
// a sound item with its samples.
void BuildTextAndSound(TestDoc& doc)
{
    CDocumentPage* scene = AddScene(&doc, u"Scene 1");
    CPicFrame* frame = AddFrame(AddLayer(scene, u"Words", 0), 4);

    auto* label = new CPicText(false);
    CTextStyle plain;
    plain.StyleSetFont(u"DejaVuSans");
    plain.size = 480;
    Insert(*label, u"Hello\rworld", &plain, CTextStyle::kFont | CTextStyle::kSize);
    CTextStyle missing;
    missing.StyleSetFont(u"No Such Face");
    missing.requestedBold = 1;
    missing.color.all = 0xFFCC0000u;
    missing.letterSpacing = 40;
    Insert(*label, u" again", &missing,
           CTextStyle::kFont | CTextStyle::kColor | CTextStyle::kRequestedBold | CTextStyle::kLetterSpacing);
    CTextStyle link;
    link.url = u"http://example.com/";
    link.target = u"_blank";
    link.alignment = 2;
    link.indent = 100;
    Insert(*label, u"!", &link, CTextStyle::kURL | CTextStyle::kTarget | CTextStyle::kAlignment | CTextStyle::kIndent);
    label->frameRect = SRECT{200, 3200, 400, 1400};
    // (Static text has no border; its element carries none.)
    label->editFlags = (label->editFlags & ~CPicText::kBorder) | CPicText::kSelectableStatic;
    MATRIX m;
    MatrixIdentity(&m);
    m.tx = 60;
    m.ty = -20;
    label->SetMatrix(&m);
    frame->AddChild(label, CPicObj::kLast);

    auto* score = new CPicText(false);
    score->SetTextType(CPicText::textDynamic);
    score->editFlags |= CPicText::kRenderAsHTML | CPicText::kMultiline | CPicText::kWordWrap;
    score->instanceName = u"score";
    score->stringId = u"IDS_SCORE";
    score->scrollable = 1;
    CTextStyle green;
    green.color.all = 0xFF00AA00u;
    Insert(*score, u"0");
    Insert(*score, u"00", &green, CTextStyle::kColor);
    score->frameRect = SRECT{0, 2000, 2000, 2600};
    CXKSFilterReader filters;
    CXKSFilterCommon common;
    common.m_blurX = CKSReal(2);
    common.m_blurY = CKSReal(2);
    filters.AddBlurFilter(common);
    filters.HandTo(score);
    score->SetPersistentData(new CPersistentData);
    score->GetPersistentData()->AddDataItem(new CIntegerPersistentData(CString(u"points"), 3));
    score->SetAccessibiltyInfoDirect(false, CString(u"Score"), CString(u"points so far"), CString(), CString(),
                                     false, false);
    frame->AddChild(score, CPicObj::kLast);

    auto* secret = new CPicText(false);
    secret->SetTextType(CPicText::textInput);
    secret->editFlags |= CPicText::kPassword;
    secret->maxLength = 8;
    secret->autoExpand = true;
    Insert(*secret, u"pw");
    secret->frameRect = SRECT{0, 1200, 3000, 3400};
    frame->AddChild(secret, CPicObj::kLast);

    xksdoc::BuildFolders(&doc, CString(u"sounds"));
    auto* beep = new CMediaSound;
    beep->SetLabel(u"beep");
    beep->Create(&doc, true);
    beep->sound.format = 0x0F;
    beep->sound.nSamples = 100;
    beep->sound.samples = CSampleBuffer::Create(beep->sound.SizeBytes());
    beep->sound.dataLen = static_cast<uint32_t>(beep->sound.SizeBytes());
    for (size_t i = 0; i < beep->sound.samples->Size(); ++i)
        beep->sound.samples->Data()[i] = static_cast<uint8_t>(i * 7);
    beep->SetParentIDDirect(xksdoc::BuildFolders(&doc, CString(u"sounds"))->GetID());
    GetLibraryController(&doc)->Add(beep);
    frame->SetSound(beep);
    frame->SetSoundSyncMode(1);
    frame->SetSoundLoops(3);

    // Laid out as the opened document lays them out.
    for (CPicText* t : {label, score, secret})
        t->Compose(false);
    doc.InitColorList();
    doc.GetColorList()->modified = 1;
}

class TextAndSound : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        if (!fonts.Complete())
            GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
    }
    fonttest::ManagedFonts fonts;
};

TEST_P(TextAndSound, ReadBackEqualAndSaveAgainByteForByte)
{
    const bool folder = GetParam();
    const std::string root = xkstest::ScratchFolder(folder ? "text-folder" : "text-package");
    const std::string first = folder ? root + "/First" : root + "/First.ksa";
    const std::string second = folder ? root + "/Second" : root + "/Second.ksa";

    TestDoc original;
    BuildTextAndSound(original);
    const std::string expected = XKSDocumentDump(&original);
    ASSERT_NE(expected.find("font \"No Such Face\" size 480 bold 0,1"), std::string::npos) << expected;
    ASSERT_NE(expected.find("sound \"sounds/beep\" sync 1 loops 3"), std::string::npos) << expected;
    ASSERT_TRUE(WriteTestDocument(&original, first, folder));

    TestDoc read;
    ASSERT_TRUE(OpenTestDocument(read, first, folder));
    EXPECT_EQ(XKSDocumentDump(&read), expected);

    ASSERT_TRUE(WriteTestDocument(&read, second, folder));
    TestDoc reread;
    ASSERT_TRUE(OpenTestDocument(reread, second, folder));
    EXPECT_EQ(XKSDocumentDump(&reread), expected);
    // An opened document saves again byte for byte.
    const std::string third = folder ? root + "/Third" : root + "/Third.ksa";
    ASSERT_TRUE(WriteTestDocument(&reread, third, folder));
    // Item identifiers included: a read item keeps the one it was saved with.
    if (folder) {
        EXPECT_EQ(xkstest::ReadDiskFile(third + "/DOMDocument.xml"), xkstest::ReadDiskFile(second + "/DOMDocument.xml"));
    }
}

INSTANTIATE_TEST_SUITE_P(Reader, TextAndSound, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Folder" : "Package"; });

// Opening without the pre-scan after a read that met none of its events
// gives the document the scan gives: shapes only (no scan runs), text in a
// missing face on the stage, and the same text only in a symbol left for
// later, where only the scan sees it.
TEST_P(TextAndSound, AReadWithoutTheScanOpensWhatTheScanOpens)
{
    const bool folder = GetParam();
    const std::string root = xkstest::ScratchFolder(folder ? "quiet-read-folder" : "quiet-read-package");
    struct Case {
        const char* name;
        const char* file;
        bool missingFonts;
        std::function<void(TestDoc&)> build;
    };
    auto missingText = [] {
        auto* text = new CPicText(false);
        CTextStyle face;
        face.StyleSetFont(u"No Such Face");
        Insert(*text, u"later", &face, CTextStyle::kFont);
        text->frameRect = SRECT{0, 2000, 0, 600};
        return text;
    };
    const Case cases[] = {
        {"shapes", "Shapes", false,
         [](TestDoc& doc) {
             CPicFrame* frame = AddFrame(AddLayer(AddScene(&doc, u"Scene 1"), u"Art", 0), 2);
             auto* shape = new CPicShape(false);
             SetShape(shape, {Solid(0xFF336699)}, {Stroke(1, 20, 0xFF000000)},
                      {{0, 0, 1000, 0, 1, 1, 0}, {1000, 0, 500, 800, 1, 1, 0}, {500, 800, 0, 0, 1, 1, 0}});
             frame->AddChild(shape, CPicObj::kLast);
         }},
        {"text and sound", "Text", true, [](TestDoc& doc) { BuildTextAndSound(doc); }},
        {"text left for later", "Later", true,
         [&](TestDoc& doc) {
             AddFrame(AddLayer(AddScene(&doc, u"Scene 1"), u"Art", 0), 1);
             CDocumentPage* note = xksdoc::MakeSymbol(&doc, CString(u"Note"), CDocumentPage::kGraphic, nullptr);
             CPicText* text = missingText();
             AddFrame(AddLayer(note, u"Words", 0), 1)->AddChild(text, CPicObj::kLast);
             text->Compose(false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDoc source;
        c.build(source);
        const std::string path = root + "/" + c.file + (folder ? "" : ".ksa");
        ASSERT_TRUE(WriteTestDocument(&source, path, folder));
        std::string dumps[2];
        bool missing[2] = {};
        for (const bool skip : {false, true}) {
            CXKSScan::SetSkipAfterAQuietRead(skip);
            TestDoc read;
            const bool opened = OpenTestDocument(read, path, folder);
            CXKSScan::SetSkipAfterAQuietRead(true);
            ASSERT_TRUE(opened);
            // (The dump loads the symbols left for later.)
            missing[skip] = read.HasMissingFonts();
            dumps[skip] = XKSDocumentDump(&read);
        }
        EXPECT_EQ(missing[0], c.missingFonts);
        EXPECT_EQ(missing[1], missing[0]);
        EXPECT_EQ(dumps[1], dumps[0]);
    }
}

// A document handler with a scene, a layer and an open keyframe.
class TextEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fonts.Complete())
            GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
        doc = std::make_unique<TestDoc>();
        CKestoXKSHandler::SetProcessingXKSFile(true);
        handler = std::make_unique<CKestoXKSHandler>(doc.get(), nullptr, true, false, nullptr);
        CXKDocumentAttributes2 a;
        ASSERT_EQ(handler->startDOMDocument2(a, CXKAccessAttribGroup()), nullptr);
        ASSERT_EQ(handler->startDOMTimeline("S", 0, nullptr), nullptr);
        ASSERT_EQ(handler->startDOMLayer("L", CKSColor(0, 0, 0), -1, false, CXKLayerType(0), CXKAnimationType(0), true,
                                         false, false, false, CKSReal(1), CKSReal(20), true, nullptr, false, false),
                  nullptr);
        CXKFrameAttributes f;
        f.m_duration = 1;
        ASSERT_EQ(handler->startDOMFrame(f), nullptr);
    }
    void TearDown() override
    {
        handler.reset();
        doc.reset();
        CKestoXKSHandler::SetProcessingXKSFile(false);
    }
    CPicFrame* Frame() const
    {
        return static_cast<CPicFrame*>(doc->GetFirstPage()->GetContent()->GetLayerFromIndex(0)->GetFirstChild());
    }
    // One run: its characters in pieces, then its attributes.
    void Run(std::initializer_list<const char*> pieces, int alignment = 0, double size = 12)
    {
        ASSERT_EQ(handler->startDOMTextRun(), nullptr);
        handler->startProperty(CXKSPropertyType(4));
        for (const char* p : pieces)
            EXPECT_EQ(handler->appendText(p, p ? int(std::strlen(p)) : 0), nullptr);
        handler->endProperty(CXKSPropertyType(4));
        EXPECT_EQ(handler->addDOMTextAttrs(false, CWDTextAlign(alignment), false, false, CXKDOMTextCharPosition(0),
                                           "DejaVuSans", CKSColor(0, 0, 0), CKSReal(1), CKSReal(0), false, CKSReal(0),
                                           CKSReal(0), CKSReal(0), CKSReal(0), CKSReal(size), -1, "", "", false,
                                           false),
                  nullptr);
        EXPECT_EQ(handler->endDOMTextRun(), nullptr);
    }
    void Finish()
    {
        handler->endDOMFrame();
        handler->endDOMLayer();
        handler->endDOMTimeline();
    }
    CPicText* EndStatic()
    {
        EXPECT_EQ(handler->endDOMStaticText(), nullptr);
        Finish();
        CPicObj* field = Frame()->GetFirstChild();
        return field && field->IsPicText() ? static_cast<CPicText*>(field) : nullptr;
    }

    fonttest::ManagedFonts fonts;
    std::unique_ptr<TestDoc> doc;
    std::unique_ptr<CKestoXKSHandler> handler;
};

TEST_F(TextEvents, RunsTakeTheirLastPieceAndMappedAlignment)
{
    CXKSDOMTextAbstract box;
    box.m_left = CKSReal(-10000);
    box.m_top = CKSReal(5);
    box.m_width = CKSReal(10000);
    box.m_height = CKSReal(30);
    ASSERT_EQ(handler->startDOMStaticText(box, CXKAccessAttribGroup(), CXKSDOMStaticTextOrientation(0), false),
              nullptr);
    Run({"ab", "cd"}, 1);  // two pieces: the second stays; centre
    Run({}, 2);             // no characters: nothing inserted; right
    Run({"e"}, 7, 10.51);   // unknown alignment: left; 10.51 pt truncates to 210 twips
    CPicText* field = EndStatic();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(Chars(*field), u"cde\r");
    EXPECT_EQ(field->StyleOf(0).alignment, 2);
    EXPECT_EQ(field->StyleOf(2).alignment, 0);
    EXPECT_EQ(field->StyleOf(2).size, 210);
    // A box far to the left is held at -115,200 twips; its width too.
    EXPECT_EQ(field->frameRect.xmin, -115200);
    EXPECT_EQ(field->frameRect.xmax - field->frameRect.xmin, 115200);
    EXPECT_EQ(field->frameRect.ymin, 100);
    EXPECT_EQ(field->visibleBounds.ymin, 60);
}

// A box of negative size (its right or bottom edge before its left or top
// one) is read as a frame closed at its left and top edges, so the layout
// starts from a frame inside the stage's range.
TEST_F(TextEvents, ABoxOfNegativeSizeIsReadClosed)
{
    // A little, and beyond the 32-bit range of twips.
    for (double size : {-50.0, -1e12}) {
        CXKSDOMTextAbstract box;
        box.m_left = CKSReal(10);
        box.m_top = CKSReal(5);
        box.m_width = CKSReal(size);
        box.m_height = CKSReal(size);
        ASSERT_EQ(handler->startDOMInputText(box, CXKAccessAttribGroup(), 4, false, true, nullptr, false,
                                             CXKSDynamicOrInputTextAttrsLineType(0)),
                  nullptr);
        Run({"ab"});
        ASSERT_EQ(handler->endDOMInputText(), nullptr);
    }
    Finish();
    int fields = 0;
    for (CPicObj* object = Frame()->GetFirstChild(); object; object = object->GetNext()) {
        ASSERT_TRUE(object->IsPicText());
        SCOPED_TRACE(++fields);
        const SRECT& frame = static_cast<CPicText*>(object)->frameRect;
        EXPECT_EQ(frame.xmin, 200);
        EXPECT_EQ(frame.ymin, 100);
        EXPECT_GE(frame.xmax, frame.xmin);
        EXPECT_GE(frame.ymax, frame.ymin);
        EXPECT_LE(frame.xmax, 115200);
        EXPECT_LE(frame.ymax, 115200);
    }
    EXPECT_EQ(fields, 2);
}

TEST_F(TextEvents, AStaticOrientationDoesNotTurnTheNextDynamicField)
{
    CXKSDOMTextAbstract box;
    box.m_width = CKSReal(100);
    box.m_height = CKSReal(20);
    ASSERT_EQ(handler->startDOMStaticText(box, CXKAccessAttribGroup(), CXKSDOMStaticTextOrientation(2), false),
              nullptr);
    Run({"\xe6\x97\xa5"});
    ASSERT_EQ(handler->endDOMStaticText(), nullptr);
    ASSERT_EQ(handler->startDOMDynamicText(box, CXKAccessAttribGroup(), true, false, false, "v", false,
                                           CXKSDynamicOrInputTextAttrsLineType(1)),
              nullptr);
    Run({"x"});
    ASSERT_EQ(handler->endDOMDynamicText(), nullptr);
    Finish();
    CPicObj* first = Frame()->GetFirstChild();
    ASSERT_TRUE(first && first->IsPicText() && first->GetNext() && first->GetNext()->IsPicText());
    auto* vertical = static_cast<CPicText*>(first);
    auto* dynamic = static_cast<CPicText*>(first->GetNext());
    EXPECT_EQ(vertical->StyleOf(0).orientation, 1);
    EXPECT_EQ(vertical->StyleOf(0).flowReversed, 1);
    EXPECT_EQ(dynamic->StyleOf(0).orientation, 0);
    EXPECT_EQ(dynamic->GetLineType(), 1);
    EXPECT_TRUE(dynamic->variable.IsEmpty());  // editable fields keep no variable
}

TEST_F(TextEvents, DamagedOrdersAreRefusedSafely)
{
    // Runs, attributes and characters without a field go nowhere.
    EXPECT_EQ(handler->startDOMTextRun(), nullptr);
    EXPECT_EQ(handler->appendText("lost", 4), nullptr);
    // An end without its field fails and drops what was gathered.
    EXPECT_NE(handler->endDOMStaticText(), nullptr);
    EXPECT_NE(handler->endDOMInputText(), nullptr);
    // A field inside a field is refused; the outer one still ends well.
    CXKSDOMTextAbstract box;
    ASSERT_EQ(handler->startDOMInputText(box, CXKAccessAttribGroup(), 4, false, true, nullptr, false,
                                         CXKSDynamicOrInputTextAttrsLineType(3)),
              nullptr);
    EXPECT_NE(handler->startDOMStaticText(box, CXKAccessAttribGroup(), CXKSDOMStaticTextOrientation(0), false),
              nullptr);
    Run({"12345"});
    ASSERT_EQ(handler->endDOMInputText(), nullptr);
    Finish();
    CPicObj* field = Frame()->GetFirstChild();
    ASSERT_TRUE(field && field->IsPicText());
    EXPECT_EQ(field->GetNext(), nullptr);
    auto* input = static_cast<CPicText*>(field);
    EXPECT_EQ(Chars(*input), u"12345\r");
    EXPECT_EQ(input->maxLength, 4);
    EXPECT_EQ(input->GetLineType(), 3);
    EXPECT_TRUE(input->editFlags & CPicText::kBorder);
}

TEST_F(TextEvents, SoundsOfKeyframesAndPlacements)
{
    // A keyframe naming a sound that is not in the library gets none.
    handler->endDOMFrame();
    CXKFrameAttributes f;
    f.m_duration = 1;
    f.m_soundName = "missing.wav";
    ASSERT_EQ(handler->startDOMFrame(f), nullptr);
    // Placements outside a paste, or naming nothing, leave no object.
    EXPECT_EQ(handler->addDOMSoundInstance("missing.wav"), nullptr);
    EXPECT_EQ(handler->addDOMSoundInstance(nullptr), nullptr);
    Finish();
    CPicFrame* second = static_cast<CPicFrame*>(Frame()->GetNext());
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->HasSound());
    EXPECT_EQ(second->GetFirstChild(), nullptr);
}

// Font placements name their item by library path; they are kept only
// inside a paste, in either element form, and only for a font item.
TEST_F(TextEvents, FontPlacementsBindToTheItemOfTheirPathInsideAPaste)
{
    CXKSDOMItem record;
    record.m_path = "type/Body";
    ASSERT_EQ(handler->startDOMFontItem(record, "DejaVuSans", 3, false, false, false, CKSReal(12), 0, false, false,
                                        nullptr, nullptr, -1),
              nullptr);
    ASSERT_EQ(handler->endDOMFontItem(), nullptr);
    CFontElem* body = doc->GetFirstFont();
    ASSERT_NE(body, nullptr);
    CWDPrivAttrs attributes;
    attributes.setValue("libraryItemName", "type/Body");
    auto placeBoth = [&] {
        EXPECT_EQ(handler->addDOMFontInstance("type/Body"), nullptr);
        EXPECT_EQ(handler->startPrototypeElement("DOMFontInstance", &attributes, nullptr, nullptr), nullptr);
        EXPECT_EQ(handler->endPrototypeElement("DOMFontInstance", nullptr, nullptr), nullptr);
        // A folder and unknown or missing paths are no font items.
        EXPECT_EQ(handler->addDOMFontInstance("type"), nullptr);
        EXPECT_EQ(handler->addDOMFontInstance("nothing"), nullptr);
        EXPECT_EQ(handler->addDOMFontInstance(nullptr), nullptr);
    };
    // Outside a paste: no placement.
    placeBoth();
    {
        struct Paste : CClipContext {
            Paste() { theClipContext = this; }
            ~Paste() override { theClipContext = nullptr; }
        } paste;
        placeBoth();
    }
    Finish();
    int placements = 0;
    for (CPicObj* child = Frame()->GetFirstChild(); child; child = child->GetNext()) {
        CPicFont* font = child->GetCPicFontPtr();
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->GetFont(), body);
        ++placements;
    }
    EXPECT_EQ(placements, 2) << "the two forms inside the paste only";
}

// A package entry with a size, a date and a checksum.
class Entry : public IKSItem {
public:
    Entry(uint32_t size, uint32_t date, uint32_t crc) : m_size(size), m_date(date), m_crc(crc) {}
    uint32_t getSize() override { return m_size; }
    bool getCRC32(uint32_t& crc) override
    {
        crc = m_crc;
        return true;
    }
    bool getModDateTime(uint32_t& stamp) override
    {
        stamp = m_date;
        return true;
    }
    void remove() override {}
    const char* getPath() override { return ""; }
    bool isFolder() override { return false; }

private:
    uint32_t m_size, m_date, m_crc;
};

TEST(MediaReimport, OnlyAChangedSourceCopyIsImportedAgain)
{
    Entry data(400, 100, 7);
    Entry same(1000, 50, 0xABCD);
    Entry newer(1000, 200, 0xABCD);
    Entry grown(1001, 50, 0xABCD);
    Entry edited(1000, 50, 0x1234);
    const struct {
        IKSItem* data;
        IKSItem* source;
        bool folder;
        uint32_t storedSize, storedStamp;
        int decision;
    } cases[] = {
        {nullptr, nullptr, false, 1000, 0xABCD, -1},  // neither file: nothing
        {nullptr, &same, false, 1000, 0xABCD, 1},     // only the source copy
        {&data, nullptr, false, 1000, 0xABCD, 0},     // only the data file
        {&data, &same, false, 1000, 0xABCD, 0},       // package, unchanged
        {&data, &edited, false, 1000, 0xABCD, 1},     // package, another checksum
        {&data, &grown, false, 1000, 0xABCD, 1},      // package, another size
        {&data, &edited, false, 1000, 0, 0},          // package, no stored checksum
        {&data, &same, true, 1000, 0, 0},             // folder, same size, older
        {&data, &newer, true, 1000, 0, 1},            // folder, same size, newer than the data
        {&data, &grown, true, 1000, 0, 1},            // folder, another size
        {&data, &grown, true, 0, 0, 0},               // folder, no stored size
    };
    for (const auto& c : cases)
        EXPECT_EQ(CKestoXKSHandler::ReimportDecision(c.data, c.source, c.folder, c.storedSize, c.storedStamp),
                  c.decision)
            << (c.data ? "data " : "") << (c.source ? "source " : "") << c.folder << " " << c.storedSize;
}

} // namespace
}  // namespace xksbind
