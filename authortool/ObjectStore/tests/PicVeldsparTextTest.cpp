// Rich text containers: identity, links of a flow, the text-editing
// interface through the live stage's preview, undo of the stage's own
// steps, the font string, the binary record and the folder element.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicVeldsparDozade.h"
#include "ObjectStore/PicVeldsparFontString.h"
#include "ObjectStore/PicVeldsparText.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "RecordBytes.h"
#include "TestDocument.h"
#include "XKS/XKSNullHandler.h"

namespace picveldspartest {

using recordtest::Bytes;
using recordtest::Load;
using recordtest::Store;

class PicVeldsparTextTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ObjectStoreClassInit(); }

    CPicVeldsparText* Place(int32_t x, int32_t y, int32_t w = 1000, int32_t h = 500)
    {
        const SRECT box{x, x + w, y, y + h};
        auto* text = new CPicVeldsparText(&box, CString(), false);
        t.keyframe->AddChild(text);
        return text;
    }
    // The container in a preview of the recording player; the preview
    // answers `answers` by method name.
    void Preview(CPicVeldsparText* text) { text->PrepareForPlayer(&player); }
    std::int64_t String(const std::string& text) { return player.Atom("string " + text); }
    // The calls of a method on the container's preview object.
    int Calls(CPicVeldsparText* text, const std::string& name)
    {
        return player.CallCount(text->GetPreview().previewObject, name);
    }

    // The player outlives the document, whose containers leave it.
    RecordingStagePlayer player;
    TestDocument t;
};

TEST_F(PicVeldsparTextTest, TheKindNamesItsClassesAndIsMadeByName)
{
    CObject* made = RUNTIME_CLASS(CPicVeldsparText)->CreateObject();
    ASSERT_NE(made, nullptr);
    auto* text = static_cast<CPicVeldsparText*>(made);
    EXPECT_TRUE(text->IsPicVeldsparText());
    EXPECT_TRUE(text->IsPicASObj());
    EXPECT_EQ(text->GetTypeName(), &CPicVeldsparText::TYPE_NAME);
    EXPECT_EQ(*text->GetTypeName(), CString(u"veldsparText"));
    EXPECT_EQ(text->GetPreviewClassname(), CString(u"ks.text.PreviewManager"));
    EXPECT_EQ(text->GetLibraryPathCount(), 2);
    EXPECT_EQ(text->GetPIID(), 20);
    EXPECT_EQ(text->stageType(), 9);
    EXPECT_EQ(text->GetASBasedTransactionDescriptor(), 376);
    EXPECT_EQ(text->GetTextBehavior()->GetPicObj(), text);
    EXPECT_TRUE(text->IsTweenable());
    EXPECT_EQ(text->BreakApartTest(), 0);
    delete made;
}

TEST_F(PicVeldsparTextTest, LinksRunBothWaysAndWalksEndAtCycles)
{
    CPicVeldsparText* a = Place(0, 0);
    CPicVeldsparText* b = Place(2000, 0);
    CPicVeldsparText* c = Place(4000, 0);
    EXPECT_TRUE(a->SetNextConnection(b));
    EXPECT_EQ(b->GetConnectedObject(0), a);
    EXPECT_EQ(a->GetConnectedObject(1), b);
    EXPECT_EQ(a->GetConnectedObject(0), nullptr);
    EXPECT_EQ(b->GetConnectedObject(2), nullptr);
    EXPECT_TRUE(c->SetPrevConnection(b));
    EXPECT_EQ(c->GetParentLinkedContainer(), a);
    EXPECT_EQ(a->GetNextLinkedContainer(), b);
    std::vector<CPicVeldsparText*> chain;
    c->GetOrderedLinkedContainerList(chain);
    EXPECT_EQ(chain, (std::vector<CPicVeldsparText*>{a, b, c}));
    EXPECT_TRUE(a->InChain(c));
    // Links only between containers, of kinds 0 and 1.
    EXPECT_FALSE(a->CanMakeConnection(b->GetConnectionAcceptor(), 2));
    CPicASObj plain(nullptr, CString(), false);
    EXPECT_FALSE(a->CanMakeConnection(&plain, 1));
    // A damaged cycle: every walk still ends.
    c->SetNextConnection(a);
    a->GetOrderedLinkedContainerList(chain);
    EXPECT_EQ(chain.size(), 3u);
    EXPECT_NE(b->GetParentLinkedContainer(), nullptr);
    // Null removes the kind.
    b->SetNextConnection(nullptr);
    EXPECT_EQ(c->GetConnectedObject(0), nullptr);
    EXPECT_EQ(b->GetNextLinkedContainer(), nullptr);
}

TEST_F(PicVeldsparTextTest, HeightKeepsItsFloorAndWidthStays)
{
    struct Case
    {
        int height;
        int32_t bottom;
    } cases[] = {{50, 220}, {120, 220}, {500, 600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        CPicVeldsparText* text = Place(0, 100, 800, 300);
        text->SetHeight(c.height);
        text->SetWidth(5000);
        EXPECT_EQ(text->GetBox().ymin, 100);
        EXPECT_EQ(text->GetBox().ymax, c.bottom);
        EXPECT_EQ(text->GetBox().xmax, 800);
    }
}

TEST_F(PicVeldsparTextTest, TheLightweightClassOnlyForAPlainUnlinkedText)
{
    CPicVeldsparText* plain = Place(0, 0);
    CPicVeldsparText* named = Place(2000, 0);
    named->SetInstanceName(CString(u"field"));
    CPicVeldsparText* a = Place(0, 2000);
    CPicVeldsparText* b = Place(2000, 2000);
    a->SetNextConnection(b);
    EXPECT_EQ(plain->GetStageClassname(), CString(u"ks.text.TCMText"));
    EXPECT_EQ(plain->GetRuntimeClassname(), CString(u"ks.text.TCMRuntimeManager"));
    for (CPicVeldsparText* text : {named, a, b}) {
        EXPECT_EQ(text->GetStageClassname(), CString(u"ks.text.VeldsparTextField"));
        EXPECT_EQ(text->GetRuntimeClassname(), CString(u"ks.text.RuntimeManager"));
    }
    // An editable or password text of the preview is not lightweight.
    Preview(plain);
    for (const char* question : {"getIsEditable", "getIsPassword"}) {
        SCOPED_TRACE(question);
        player.m_answers.clear();
        player.m_answers[question] = player.BoolToAtom(true);
        EXPECT_EQ(plain->GetStageClassname(), CString(u"ks.text.VeldsparTextField"));
    }
}

TEST_F(PicVeldsparTextTest, WithoutAPreviewTheTextAnswersItsDefaults)
{
    CPicVeldsparText* text = Place(0, 0);
    EXPECT_EQ(text->GetLength(), -1);
    EXPECT_TRUE(text->IsValid());
    EXPECT_TRUE(text->Empty());
    EXPECT_FALSE(text->IsRange());
    EXPECT_EQ(text->GetFontString(0, 5), CString());
    int paragraph = 7, index = 7;
    EXPECT_FALSE(text->GetLineAndIndexForRawIndex(3, paragraph, index));
    EXPECT_EQ(paragraph, -1);
    EXPECT_EQ(index, -1);
    EXPECT_TRUE(VeldsparDozade::containerControllerHasText(text));
    // An edit without a preview leaves no undo step.
    const int steps = t.UndoCount();
    text->ReplaceText(CString(u"x"), 0, 0);
    EXPECT_EQ(t.UndoCount(), steps);
}

TEST_F(PicVeldsparTextTest, TheTextInterfaceAsksThePreview)
{
    CPicVeldsparText* text = Place(0, 0);
    Preview(text);
    ASSERT_TRUE(text->GetPreview().Initialized());
    // Lengths above 1 gain one.
    for (auto [stage, answer] : {std::pair{1, 1}, std::pair{4, 5}, std::pair{0, 0}}) {
        player.m_answers["getLength"] = player.IntToAtom(stage);
        EXPECT_EQ(text->GetLength(), answer) << stage;
    }
    player.m_answers["getTextAfterParagraphPosition"] = String("a\r\nb\r\nc");
    CString after;
    text->GetTextAfterParagraphPosition(0, 0, after);
    EXPECT_EQ(after, CString(u"a b c"));

    // Inserting replaces the selection; an inverted selection changes
    // nothing.
    player.m_answers["getStartSelection"] = player.IntToAtom(5);
    player.m_answers["getEndSelection"] = player.IntToAtom(3);
    text->InsertChars(CString(u"xy"));
    EXPECT_EQ(Calls(text, "replaceWord"), 0);
    text->ClearSelection();
    EXPECT_EQ(Calls(text, "deleteWord"), 0);
    player.m_answers["getStartSelection"] = player.IntToAtom(3);
    player.m_answers["getEndSelection"] = player.IntToAtom(5);
    const int steps = t.UndoCount();
    text->InsertChars(CString(u"xy"));
    EXPECT_EQ(t.UndoCount(), steps + 1) << "the edit is one step";
    ASSERT_EQ(Calls(text, "replaceWord"), 1);
    const auto* call = player.LastCall(text->GetPreview().previewObject, "replaceWord");
    ASSERT_EQ(call->arguments.size(), 4u);
    EXPECT_EQ(player.AtomToInt(call->arguments[0]), text->PreviewID());
    EXPECT_EQ(player.Text(call->arguments[1]), "string xy");
    EXPECT_EQ(player.AtomToInt(call->arguments[2]), 3);
    EXPECT_EQ(player.AtomToInt(call->arguments[3]), 2);

    // Empty holds only blanks and carriage returns.
    player.m_answers["getTextInFlow"] = String(" \r ");
    EXPECT_TRUE(text->Empty());
    player.m_answers["getTextInFlow"] = String(" a");
    EXPECT_FALSE(text->Empty());
}

TEST_F(PicVeldsparTextTest, LinksIMEAndListsGoToTheFirstContainersPreview)
{
    CPicVeldsparText* a = Place(0, 0);
    CPicVeldsparText* b = Place(3000, 0);
    // Without a preview: false, empty, and the value unchanged.
    EXPECT_FALSE(VeldsparDozade::addPrevNextXn(a, b, 1));
    EXPECT_FALSE(VeldsparDozade::isIMEComposing(a));
    EXPECT_EQ(VeldsparDozade::getTextObjectProperties({a, b}), CString());
    EXPECT_EQ(VeldsparDozade::getTextObjectProperties({}), CString());
    for (double value : {-3.5, 0.0, 12.0})
        EXPECT_EQ(VeldsparDozade::adjustNumericProperty(2, value, {a}), value);
    EXPECT_FALSE(b->GetPreview().Initialized());

    Preview(a);
    ASSERT_NE(a->getVeldsparPreviewManager(), nullptr);
    // The preview is told its container once, by the container's host object.
    ASSERT_EQ(Calls(a, "setContainer"), 1);
    EXPECT_EQ(player.LastCall(a->GetPreview().previewObject, "setContainer")->arguments.at(0),
              a->GetPreview().hostObject);
    a->getVeldsparPreviewManager();
    EXPECT_EQ(Calls(a, "setContainer"), 1);

    player.m_answers["addPrevNextXn"] = player.TrueAtom();
    EXPECT_TRUE(VeldsparDozade::addPrevNextXn(a, b, 1));
    EXPECT_TRUE(b->GetPreview().Initialized()) << "the other container is prepared for the player";
    const auto* call = player.LastCall(a->GetPreview().previewObject, "addPrevNextXn");
    ASSERT_NE(call, nullptr);
    ASSERT_EQ(call->arguments.size(), 5u);
    EXPECT_EQ(player.AtomToInt(call->arguments[0]), a->PreviewID());
    EXPECT_EQ(player.AtomToInt(call->arguments[1]), b->PreviewID());
    EXPECT_EQ(player.AtomToInt(call->arguments[2]), 1);

    player.m_answers["GetObjectTextProperties"] = String("char/fontSize\t12\n");
    EXPECT_EQ(VeldsparDozade::getTextObjectProperties({a, b}), CString(u"char/fontSize\t12\n"));
    EXPECT_EQ(Calls(a, "GetObjectTextProperties"), 1);
}

TEST_F(PicVeldsparTextTest, TheFontStringNamesEachRunWithItsSize)
{
    CPicVeldsparText* text = Place(0, 0);
    Preview(text);
    player.m_answers["getFontString"] = String("0,5,Arial,1,0,12;5,9,Times,0,1,14");
    const std::u16string fonts = text->GetFontString(0, 9).Str();
    EXPECT_NE(fonts.find(u", ("), std::u16string::npos);
    EXPECT_NE(fonts.find(u", 12 pts)"), std::u16string::npos);
    EXPECT_NE(fonts.find(u", 14 pts)"), std::u16string::npos);
}

TEST(VeldsparFontStringParser, ItemsAreReadUntilOneHasTooFewFields)
{
    struct Item
    {
        std::u16string name, size;
        int start, end;
        bool bold, italic;
    };
    struct Case
    {
        const char16_t* text;
        std::vector<Item> items;
    } cases[] = {
        {u"0,5,Arial,1,0,12;5,9,Times,0,1",
         {{u"Arial", u"12", 0, 5, true, false}, {u"Times", u"", 5, 9, false, true}}},
        {u"0,5,Arial,1,0,12;5,9,Times,0,1,14;",
         {{u"Arial", u"12", 0, 5, true, false}, {u"Times", u"14", 5, 9, false, true}}},
        {u"0,5,Arial,0", {}},
        {u"0,5,Arial,yes,true,10;3,4,Courier,1,1", {{u"Arial", u"10", 0, 5, false, false}, {u"Courier", u"", 3, 4, true, true}}},
        {u"1,2,A,1,1;bad;3,4,B,1,1", {{u"A", u"", 1, 2, true, true}}},
        {u"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(CString(c.text).ToUtf8()));
        VeldsparFontStringParser parser{CString(c.text)};
        VeldsparFontItem item;
        for (const Item& want : c.items) {
            ASSERT_TRUE(parser.GetNext(item));
            EXPECT_EQ(item.name.Str(), want.name);
            EXPECT_EQ(item.size.Str(), want.size);
            EXPECT_EQ(item.start, want.start);
            EXPECT_EQ(item.end, want.end);
            EXPECT_EQ(item.bold, want.bold);
            EXPECT_EQ(item.italic, want.italic);
        }
        EXPECT_FALSE(parser.GetNext(item));
    }
    // An item of too few fields stays empty.
    VeldsparFontStringParser bad{CString(u"0,5,Arial,0")};
    VeldsparFontItem item;
    item.name = CString(u"x");
    EXPECT_FALSE(bad.GetNext(item));
    EXPECT_TRUE(item.name.IsEmpty());
    EXPECT_EQ(item.start, -1);
}

TEST_F(PicVeldsparTextTest, AnUnappliedUndoStepRetiresItsGeneration)
{
    CPicVeldsparText* text = Place(0, 0);
    Preview(text);
    player.m_undoGeneration = 7;
    {
        CVeldsparUndoItem undo(text, true, -1);
        EXPECT_EQ(undo.Generation(), 7);
        CVeldsparUndoItem redo(text, false, 4);
        EXPECT_EQ(redo.Generation(), 4);
    }
    EXPECT_EQ(player.m_undoCalls, (std::vector<std::string>{"retire 7"}));
    player.m_undoCalls.clear();
    {
        CVeldsparUndoItem undo(text, true, 9);
        undo.Apply();
        EXPECT_TRUE(undo.Applied());
    }
    EXPECT_EQ(player.m_undoCalls, (std::vector<std::string>{"undo 9"}));
    EXPECT_EQ(Calls(text, "undoManagerCall"), 1);
    // A player that let the container go is not called again.
    player.m_undoCalls.clear();
    {
        CVeldsparUndoItem undo(text, true, 3);
        text->ReleaseStagePlayerDisplayObjs(&player);
    }
    EXPECT_TRUE(player.m_undoCalls.empty());
    // Without a player nothing is undone or retired.
    CPicVeldsparText* alone = Place(0, 0);
    player.m_undoCalls.clear();
    {
        CVeldsparUndoItem undo(alone, true, -1);
        EXPECT_EQ(undo.Generation(), -1);
    }
    EXPECT_TRUE(player.m_undoCalls.empty());
}

TEST_F(PicVeldsparTextTest, StringIdAndVariableAreUndone)
{
    CPicVeldsparText* text = Place(0, 0);
    t.Begin();
    text->SetStringId(CString(u"id1"));
    text->SetVariable(CString(u"v1"));
    t.End();
    EXPECT_EQ(text->GetStringId(), CString(u"id1"));
    t.Undo();
    EXPECT_EQ(text->GetStringId(), CString());
    EXPECT_EQ(text->GetVariable(), CString());
    t.Redo();
    EXPECT_EQ(text->GetStringId(), CString(u"id1"));
    EXPECT_EQ(text->GetVariable(), CString(u"v1"));
}

TEST_F(PicVeldsparTextTest, TheRecordKeepsIdsVariableAndChildIds)
{
    CPicVeldsparText* text = Place(0, 0);
    text->SetStringId(CString(u"sid"));
    text->SetVariable(CString(u"var"));
    // Two inline objects with identifiers (one numbered, one not) and one
    // without.
    auto* numbered = new CPicASObj(nullptr, CString(), false);
    auto* unnumbered = new CPicASObj(nullptr, CString(), false);
    auto* anonymous = new CPicASObj(nullptr, CString(), false);
    text->AddChild(anonymous);
    text->AddChild(unnumbered);
    text->AddChild(numbered);
    numbered->GenerateUniqueID();
    unnumbered->GenerateUniqueID();
    text->SetChildID(numbered, 3);
    struct Case
    {
        int version;
        uint8_t schema;
    } cases[] = {{10, 0}, {11, 1}, {130, 1}, {8, 1}, {0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const Bytes base = Store(c.version, [&](CArchive& ar) { text->CPicASObj::Serialize(ar); }, &t.doc);
        const Bytes all = Store(c.version, [&](CArchive& ar) { text->Serialize(ar); }, &t.doc);
        ASSERT_GT(all.size(), base.size());
        EXPECT_EQ(all[base.size()], c.schema);
    }
    const Bytes bytes = Store(130, [&](CArchive& ar) { ar.WriteObject(text); }, &t.doc);
    CObject* read = nullptr;
    ASSERT_EQ(Load(bytes, [&](CArchive& ar) { read = ar.ReadObject(RUNTIME_CLASS(CPicObj)); }, &t.doc), 0);
    ASSERT_NE(read, nullptr);
    ASSERT_TRUE(read->IsKindOf(RUNTIME_CLASS(CPicVeldsparText)));
    auto* back = static_cast<CPicVeldsparText*>(read);
    EXPECT_EQ(back->GetStringId(), CString(u"sid"));
    EXPECT_EQ(back->GetVariable(), CString(u"var"));
    std::vector<int> ids;
    for (CPicObj* child = back->GetFirstChild(); child; child = child->GetNext())
        ids.push_back(back->FindChildID(child));
    EXPECT_EQ(ids, (std::vector<int>{-1, -1, 3}));
    EXPECT_EQ(back->ChildIds().size(), 2u) << "only children with identifiers are numbered";
    delete read;
}

TEST_F(PicVeldsparTextTest, TheFolderFormsMapBlendsIdentifiersAndCentres)
{
    for (auto [model, folder] : {std::pair{3, 10}, std::pair{13, 14}, std::pair{2, 8}, std::pair{14, 6},
                                 std::pair{1, 11}, std::pair{0, 11}}) {
        EXPECT_EQ(CPicVeldsparText::BlendToXKS(model), folder) << model;
    }
    EXPECT_EQ(CPicVeldsparText::BlendFromXKS(11), 1);
    EXPECT_EQ(CPicVeldsparText::BlendFromXKS(99), 1);
    EXPECT_EQ(CPicVeldsparText::BlendFromXKS(10), 3);

    CPicVeldsparText* text = Place(0, 0);
    const std::string uid35(35, 'a'), uid36(36, 'b');
    ASSERT_TRUE(text->ReadXKS("name", true, true, false, false, uid35.c_str(), 10, nullptr, 0, 0, 0, 0, 0, 0, "s",
                              "v"));
    EXPECT_EQ(text->GetUID()[0], 0) << "a 35-character identifier is ignored";
    EXPECT_EQ(text->GetInstanceName(), CString(u"name"));
    EXPECT_TRUE(text->IsLocked());
    EXPECT_EQ(text->GetBlendMode(), 3);
    EXPECT_FALSE(text->HasCenter3D()) << "a centre at 0, 0, 0 is unset";
    EXPECT_EQ(text->GetStringId(), CString(u"s"));
    ASSERT_TRUE(text->ReadXKS("", false, false, false, false, uid36.c_str(), 11, nullptr, 0, 0, 0, 1.5, 2, 0, "", ""));
    EXPECT_EQ(std::string(text->GetUID()), uid36);
    EXPECT_EQ(text->GetBlendMode(), 1);
    ASSERT_TRUE(text->HasCenter3D());
    EXPECT_EQ(text->GetStoredCenter3D().x, 30);
    EXPECT_EQ(text->GetStoredCenter3D().y, 40);
    EXPECT_EQ(text->GetStringId(), CString(u"s")) << "an empty id leaves the one there";

    // Inline objects read with the element get their numbers from the map,
    // by exact identifier.
    auto* known = new CPicASObj(nullptr, CString(), false);
    auto* unknown = new CPicASObj(nullptr, CString(), false);
    auto* plain = new CPicASObj(nullptr, CString(), false);
    text->AddChild(known);
    text->AddChild(unknown);
    text->AddChild(plain);
    known->SetUID(std::string(36, 'k').c_str());
    unknown->SetUID(std::string(36, 'u').c_str());
    text->CreateUIDToChildIDMapEntry(std::string(36, 'k').c_str(), 4);
    text->CreateUIDToChildIDMapEntry(std::string(36, 'K').c_str(), 5);
    ASSERT_TRUE(text->ReadXKS2());
    EXPECT_EQ(text->FindChildID(known), 4);
    EXPECT_EQ(text->FindChildID(unknown), -1);
    EXPECT_EQ(text->FindChildID(plain), -1);
    EXPECT_EQ(text->FindChildByID(4), known);
}

// Records the element's calls as text.
class ElementWriter : public wadr::CXKSNullHandler
{
public:
    QELTErrorPtr startDOMVeldsparText(const wadr::CXKElementAttrs& attrs, int top, int left, int right, int bottom,
                                      wadr::CKSBlendMode blend, const wadr::CKSMatrix3D*, const wadr::CKSReal&,
                                      const wadr::CKSReal&, const wadr::CKSReal&, const wadr::CKSReal&,
                                      const wadr::CKSReal&, const wadr::CKSReal&, CStr stringId,
                                      CStr variable) override
    {
        calls.push_back("start " + std::to_string(top) + " " + std::to_string(left) + " " + std::to_string(right) +
                        " " + std::to_string(bottom) + " blend " + std::to_string(int(blend)) + " " + stringId + " " +
                        variable);
        return nullptr;
    }
    QELTErrorPtr endDOMVeldsparText() override
    {
        calls.push_back("end");
        return nullptr;
    }
    QELTErrorPtr startProperty(wadr::CXKSPropertyType kind) override
    {
        calls.push_back("property " + std::to_string(int(kind)));
        return nullptr;
    }
    QELTErrorPtr appendXML(CStr text, int count) override
    {
        calls.push_back(std::string("xml ") + (text ? text : "") + " " + std::to_string(count));
        return nullptr;
    }
    QELTErrorPtr addVeldsparFont(CStr name, CStr psName, bool bold, bool italic) override
    {
        calls.push_back(std::string("font ") + name + (bold ? " bold" : "") + (italic ? " italic" : ""));
        return nullptr;
    }
    QELTErrorPtr startMarkupElement(CStr uid, int id, wadr::CXKMarkupReferenceType type) override
    {
        calls.push_back("reference " + std::to_string(id) + " " + std::to_string(int(type)) + " " +
                        std::string(uid ? uid : "").substr(0, 1));
        return nullptr;
    }
    std::vector<std::string> calls;
};

TEST_F(PicVeldsparTextTest, TheElementWritesMarkupReferencesAndOnlyWhatItHas)
{
    CPicVeldsparText* lone = Place(100, 200, 1000, 500);
    lone->SetData(CString(u"<flow/>"));
    lone->SetStringId(CString(u"sid"));
    ElementWriter writer;
    lone->WriteXKS(&writer, nullptr, 0);
    EXPECT_EQ(writer.calls,
              (std::vector<std::string>{"start 200 100 1100 700 blend 11 sid ", "property 21", "property 46",
                                        "xml <flow/> -1", "end"}));

    CPicVeldsparText* a = Place(0, 0);
    CPicVeldsparText* b = Place(2000, 0);
    a->SetNextConnection(b);
    ElementWriter linked;
    b->WriteXKS(&linked, nullptr, 0);
    EXPECT_NE(std::find(linked.calls.begin(), linked.calls.end(), "property 47"), linked.calls.end());
    EXPECT_NE(std::find_if(linked.calls.begin(), linked.calls.end(),
                           [](const std::string& s) { return s.rfind("reference -1 1", 0) == 0; }),
              linked.calls.end());
    // With links suppressed, a container without children writes no
    // references.
    ConnectionInitiator::s_suppressXnSer = true;
    ElementWriter suppressed;
    b->WriteXKS(&suppressed, nullptr, 0);
    ConnectionInitiator::s_suppressXnSer = false;
    EXPECT_EQ(std::find(suppressed.calls.begin(), suppressed.calls.end(), "property 47"), suppressed.calls.end());

    // The preview's fonts are written; the saved copy of the markup wins.
    Preview(a);
    player.m_answers["getFontString"] = String("0,5,Arial,1,0,12");
    player.m_answers["getLength"] = player.IntToAtom(5);
    a->SetSerializeData(CString(u"<saved/>"));
    ElementWriter fonts;
    a->WriteXKS(&fonts, nullptr, 0);
    EXPECT_NE(std::find(fonts.calls.begin(), fonts.calls.end(), "property 58"), fonts.calls.end());
    EXPECT_NE(std::find_if(fonts.calls.begin(), fonts.calls.end(),
                           [](const std::string& s) { return s.rfind("font ", 0) == 0; }),
              fonts.calls.end());
    EXPECT_NE(std::find(fonts.calls.begin(), fonts.calls.end(), "xml <saved/> -1"), fonts.calls.end());
}

} // namespace picveldspartest

// ---------------------------------------------------------------------------
// Conversion to classic text

#include "ObjectStore/PicText.h"
#include "ObjectStore/PicVeldsparConvert.h"

namespace picveldspartest {

std::u16string Chars(CPicText* text)
{
    std::u16string out;
    for (int i = 0; i + 1 < text->GetLength(); ++i)
        out.push_back(static_cast<char16_t>(text->glyphs[size_t(i)].ch));
    return out;
}

TEST(VeldsparToClassic, TheDescriptionGivesTypeFrameRunsAndParagraphs)
{
    const CString description(
        u"<DOMDynamicText top=\"10\" left=\"20\" width=\"104\" height=\"24\" fontRenderingMode=\"device\" "
        u"selectable=\"true\" lineType=\"multiline\">"
        u"<textRuns><DOMTextRun><characters>He\u00ADllo</characters><textAttrs><DOMTextAttrs size=\"12\" "
        u"fillColor=\"#ff8000\" alignment=\"end\" face=\"NoSuchFontAnywhere\"/></textAttrs></DOMTextRun></textRuns>"
        u"<textRuns/>"
        u"<textRuns><DOMTextRun><characters>World</characters><textAttrs><DOMTextAttrs size=\"120\" leading=\"144\" "
        u"fillColor=\"ff\" alignment=\"distribute\"/></textAttrs></DOMTextRun></textRuns>"
        u"</DOMDynamicText>");
    veldspar2classic::BuildResult result;
    std::unique_ptr<CPicText> text(veldspar2classic::buildPicTextFromXML(description, &result));
    ASSERT_TRUE(result.parsed);
    EXPECT_EQ(text->GetTextType(), CPicText::textDynamic);
    EXPECT_EQ(text->frameRect.xmin, 400);
    EXPECT_EQ(text->frameRect.ymin, 200);
    EXPECT_EQ(text->frameRect.xmax, 400 + 2000);
    EXPECT_EQ(text->frameRect.ymax, 200 + 400);
    EXPECT_EQ(text->GetLineType(), 1);
    EXPECT_EQ(text->editFlags & CPicText::kNotSelectable, 0u);
    EXPECT_NE(text->editFlags & CPicText::kDeviceFonts, 0u);
    // Soft hyphens go; one paragraph break between paragraphs, none after
    // the last, none for an empty one.
    EXPECT_EQ(Chars(text.get()), u"Hello\rWorld");
    const CTextStyle& hello = text->StyleOf(0);
    EXPECT_EQ(hello.size, 240);
    EXPECT_EQ(hello.color.rgb.red, 255);
    EXPECT_EQ(hello.color.rgb.green, 128);
    EXPECT_EQ(hello.color.rgb.blue, 0);
    EXPECT_EQ(hello.alignment, 1);
    EXPECT_EQ(hello.missingFontName, CString(u"NoSuchFontAnywhere"));
    const CTextStyle& world = text->StyleOf(6);
    EXPECT_EQ(world.size, 1920) << "sizes above 96 points are clamped";
    EXPECT_EQ(world.color.rgb.red, 0);
    EXPECT_EQ(world.color.rgb.blue, 255);
    EXPECT_EQ(world.alignment, 0);
    // Leading 144 scaled to 115.2 points; without metrics 1.2 x 96 goes.
    EXPECT_NEAR(world.lineSpacing, (115.2 - (0.25 + 0.75 + 0.2) * 96) * 20, 1.0);
}

TEST(VeldsparToClassic, DamagedOrHostileDescriptionsGiveAnEmptyText)
{
    std::u16string deep;
    for (int i = 0; i < 400; ++i)
        deep += u"<a>";
    for (int i = 0; i < 400; ++i)
        deep += u"</a>";
    for (const CString& description :
         {CString(u"<DOMStaticText"), CString(deep), CString(u""), CString(u"<Other/>"),
          CString(std::u16string(veldspar2classic::kMaxDescriptionLength + 1, u' '))}) {
        veldspar2classic::BuildResult result;
        std::unique_ptr<CPicText> text(veldspar2classic::buildPicTextFromXML(description, &result));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->GetLength(), 1);
    }
}

TEST(VeldsparToClassic, StaticTextTakesTheOrientationAndNoNames)
{
    std::unique_ptr<CPicText> text(veldspar2classic::buildPicTextFromXML(CString(
        u"<DOMStaticText top=\"0\" left=\"0\" width=\"50\" height=\"50\" orientation=\"vertical right to left\">"
        u"<textRuns><DOMTextRun><characters>ab</characters></DOMTextRun></textRuns></DOMStaticText>")));
    EXPECT_EQ(text->GetTextType(), CPicText::textStatic);
    EXPECT_EQ(text->StyleOf(0).orientation, 1);
    EXPECT_EQ(text->StyleOf(0).flowReversed, 1);
}

TEST_F(PicVeldsparTextTest, AttributesCarryOverAndDeviceTextLosesItsRotation)
{
    CPicVeldsparText* container = Place(0, 0);
    container->SetInstanceName(CString(u"field"));
    container->SetStringId(CString(u"sid"));
    MATRIX rotated{0, fixed1, -fixed1, 0, 1000, 2000};
    container->SetMatrix(&rotated);
    struct Case
    {
        const char16_t* description;
        bool removed;
        const char16_t* name;
    } cases[] = {
        {u"<DOMDynamicText fontRenderingMode=\"device\"><textRuns><DOMTextRun><characters>a</characters>"
         u"</DOMTextRun></textRuns></DOMDynamicText>",
         true, u"field"},
        {u"<DOMDynamicText fontRenderingMode=\"advanced\"><textRuns><DOMTextRun><characters>a</characters>"
         u"</DOMTextRun></textRuns></DOMDynamicText>",
         false, u"field"},
        {u"<DOMStaticText fontRenderingMode=\"device\"><textRuns><DOMTextRun><characters>a</characters>"
         u"</DOMTextRun></textRuns></DOMStaticText>",
         true, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(CString(c.description).ToUtf8()));
        std::unique_ptr<CPicText> text(veldspar2classic::buildPicTextFromXML(CString(c.description)));
        EXPECT_EQ(veldspar2classic::copyObjAttributes(container, text.get()), c.removed);
        EXPECT_EQ(text->GetInstanceName(), CString(c.name));
        MATRIX m;
        text->GetMatrix(&m);
        MATRIX source;
        container->GetMatrix(&source);
        EXPECT_EQ(m.tx, source.tx + 40);
        EXPECT_EQ(m.ty, source.ty + 40);
        EXPECT_EQ(m.b == 0 && m.c == 0, c.removed);
    }
}

TEST_F(PicVeldsparTextTest, LinkedContainersConvertToUnlinkedClassicTextsInTheirPlaces)
{
    CPicVeldsparText* a = Place(0, 0);
    CPicVeldsparText* b = Place(3000, 0);
    a->SetNextConnection(b);
    // No player: nothing converts.
    EXPECT_EQ(veldspar2classic::ChangeAllToClassic(&t.doc, false), 0);

    // The preview describes each container.
    a->PrepareForPlayer(&player);
    b->PrepareForPlayer(&player);
    const std::int64_t ida = a->PreviewID(), idb = b->PreviewID();
    player.m_onInvoke = [&](std::int64_t, const RecordingStagePlayer::ScriptCall& call) -> std::int64_t {
        if (call.name != "getVeldspar2ClassicPropertiesString" || call.arguments.empty())
            return 0;
        const std::int64_t id = player.AtomToInt(call.arguments[0]);
        const char* word = id == ida ? "Hello" : id == idb ? "World" : "";
        return String(std::string("<DOMDynamicText width=\"54\" height=\"24\"><textRuns><DOMTextRun><characters>") +
                      word + "</characters></DOMTextRun></textRuns></DOMDynamicText>");
    };
    veldspar2classic::VeldsparBreakLinks(a, nullptr);
    EXPECT_EQ(a->GetConnectedObject(1), nullptr);
    EXPECT_EQ(b->GetConnectedObject(0), nullptr);
    std::vector<std::u16string> texts;
    for (CPicObj* child = t.keyframe->GetFirstChild(); child; child = child->GetNext()) {
        if (child->IsPicVeldsparText()) {
            auto* text = veldspar2classic::buildPicTextFromXML(
                VeldsparDozade::getVeldsparToClassicObjectProperties(static_cast<CPicVeldsparText*>(child)));
            texts.push_back(Chars(text));
            EXPECT_EQ(text->frameRect.xmax - text->frameRect.xmin, 1000);
            delete text;
        }
    }
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"Hello", u"World"}));
}

} // namespace picveldspartest

// ---------------------------------------------------------------------------
// Embedding choices of editable text live on font items

#include "ObjectStore/FontElem.h"

namespace picveldspartest {

TEST_F(PicVeldsparTextTest, EmbeddingChoicesOfEditableTextGoToAFontItemInTheSameStep)
{
    struct Case
    {
        const char* name;
        bool ranges;
        const char16_t* value;
    } cases[] = {{"ranges", true, u"3"}, {"included characters", false, u"xyz"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDocument doc;
        auto* text = new CPicText(1);
        doc.keyframe->AddChild(text);
        text->SetTextType(CPicText::textDynamic);
        ASSERT_TRUE(text->IsEditable());
        CTextStyle style;
        style.missingFontName = u"Some Font";
        text->ApplyStyle(&style, CTextStyle::kFont, false);
        text->SetText(CString(u"ab"));
        ASSERT_EQ(doc.doc.GetFirstFont(), nullptr);
        const int steps = doc.UndoCount();
        doc.Begin();
        if (c.ranges)
            text->SetUniGlyphRanges(CString(c.value), false);
        else
            text->SetIncludedChars(CString(c.value));
        doc.End();
        EXPECT_EQ(doc.UndoCount(), steps + 1);
        CFontElem* item = doc.doc.GetFirstFont();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetName(), CString(u"Font 1"));
        if (c.ranges) {
            EXPECT_EQ(item->GetEmbedRanges(), CString(c.value));
        } else {
            EXPECT_EQ(item->GetIncludedCharacters(), CString(c.value));
        }
        // Static text hands nothing over.
        auto* fixed = new CPicText(1);
        doc.keyframe->AddChild(fixed);
        fixed->SetUniGlyphRanges(CString(u"5"), false);
        EXPECT_EQ(item->GetEmbedRanges(), c.ranges ? CString(c.value) : CString());
    }
}

} // namespace picveldspartest

// ---------------------------------------------------------------------------
// A whole document converted

#include "ObjectStore/PicLayer.h"
#include "ObjectStore/tests/TimelineFixture.h"

namespace picveldspartest {

TEST(VeldsparConversion, ADocumentsLinkedContainersBecomeClassicTextsWithOneMessage)
{
    ObjectStoreClassInit();
    RecordingStagePlayer player;
    RecordingAlerts alerts;
    TimelineDocument d;
    CPicLayer* layer = d.AddLayer({1});
    CPicObj* frame = layer->GetFirstChild();
    auto place = [&](int32_t x) {
        const SRECT box{x, x + 1000, 0, 500};
        auto* text = new CPicVeldsparText(&box, CString(u"<flow/>"), false);
        frame->AddChild(text, CPicObj::kLast);
        return text;
    };
    CPicVeldsparText* a = place(0);
    CPicVeldsparText* b = place(2000);
    CPicVeldsparText* kept = place(4000);
    a->SetNextConnection(b);
    a->SetPIInstanceName(CString(u"first"));
    b->SetSelected(true);
    std::vector<CPicVeldsparText*> all;
    veldspar2classic::GetAllVeldsparObjectsInDoc(ModelOf(&d.doc), all);
    EXPECT_EQ(all, (std::vector<CPicVeldsparText*>{a, b, kept}));

    // Without a player nothing changes and nothing is said.
    EXPECT_EQ(veldspar2classic::ChangeAllToClassic(ModelOf(&d.doc), true), 0);
    EXPECT_TRUE(alerts.texts.empty());

    RecordStage(PlayersOf(d.doc)).SetPlayer(&player);
    for (CPicVeldsparText* text : {a, b, kept})
        text->PrepareForPlayer(&player);
    const std::int64_t ida = a->PreviewID(), idb = b->PreviewID();
    player.m_onInvoke = [&](std::int64_t, const RecordingStagePlayer::ScriptCall& call) -> std::int64_t {
        if (call.name != "getVeldspar2ClassicPropertiesString" || call.arguments.empty())
            return 0;
        const std::int64_t id = player.AtomToInt(call.arguments[0]);
        if (id != ida && id != idb)
            return 0;  // the third is not described: it stays
        const std::string word = id == ida ? "Hello" : "World";
        return player.Atom("string <DOMDynamicText width=\"54\" height=\"24\"><textRuns><DOMTextRun><characters>" +
                           word + "</characters><textAttrs><DOMTextAttrs size=\"12\" fillColor=\"#ff0000\"/>"
                           "</textAttrs></DOMTextRun></textRuns></DOMDynamicText>");
    };
    EXPECT_EQ(veldspar2classic::ChangeAllToClassic(ModelOf(&d.doc), true), 2);
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_NE(alerts.texts[0].find(u"The text has been converted to classic text."), std::u16string::npos);
    EXPECT_EQ(alerts.texts[0].find(u"Some transformations"), std::u16string::npos);
    EXPECT_TRUE(d.doc.IsModified());

    std::vector<std::u16string> texts;
    std::vector<CPicObj*> order;
    for (CPicObj* child = frame->GetFirstChild(); child; child = child->GetNext()) {
        order.push_back(child);
        if (!child->IsPicText())
            continue;
        auto* text = static_cast<CPicText*>(child);
        texts.push_back(Chars(text));
        EXPECT_EQ(text->frameRect.xmax - text->frameRect.xmin, 1000) << "the width less the 4-pixel gutter";
        EXPECT_EQ(text->StyleOf(0).size, 240);
        EXPECT_EQ(text->StyleOf(0).color.rgb.red, 255);
        EXPECT_TRUE(text->convertedFromRichText);
    }
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"Hello", u"World"}));
    ASSERT_EQ(order.size(), 3u);
    EXPECT_TRUE(order[0]->IsPicText() && order[1]->IsPicText());
    EXPECT_EQ(order[2], kept);
    EXPECT_EQ(static_cast<CPicText*>(order[0])->GetInstanceName(), CString(u"first"));
    EXPECT_TRUE(order[1]->IsSelected());
    RecordStage(PlayersOf(d.doc)).SetPlayer(nullptr);
}

} // namespace picveldspartest

// ---------------------------------------------------------------------------
// Inline objects spread over a flow

#include "ObjectStore/ChangedConnectionTracker.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/tests/SymbolFixture.h"

namespace picveldspartest {

TEST(VeldsparInlineObjects, AFixUpGivesEveryContainerOfTheFlowTheSameInlineObject)
{
    ObjectStoreClassInit();
    symboltest::SymbolDocument d;
    CDocumentPage* symbol = d.AddSymbol(5, {1});
    auto place = [&](int32_t x) {
        const SRECT box{x, x + 1000, 0, 500};
        auto* text = new CPicVeldsparText(&box, CString(), false);
        d.key->AddChild(text, CPicObj::kLast);
        return text;
    };
    CPicVeldsparText* a = place(0);
    CPicVeldsparText* b = place(2000);
    ASSERT_TRUE(a->SetNextConnection(b));
    auto* inline3 = new CPicSymbol(false);
    a->AddChild(inline3, CPicObj::kLast);
    inline3->Attach(symbol);
    ASSERT_NE(inline3->GetConnectionAcceptor(), nullptr);
    inline3->GetConnectionAcceptor()->GenerateUniqueID();
    a->SetChildID(inline3, 3);
    EXPECT_EQ(b->FindChildByID(3), inline3) << "found through the chain";

    {
        ChangedConnectionTracker tracker;
        tracker.Record(a, true);
        tracker.Record(b, true);
        b->CustomFixConnections(1, &tracker);
    }
    CPicObj* copy = b->GetFirstChild();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(b->FindChildID(copy), 3);
    EXPECT_EQ(copy->FindInLibrary(), inline3->FindInLibrary());
    ASSERT_NE(copy->GetConnectionAcceptor(), nullptr);
    const std::string uid = copy->GetConnectionAcceptor()->GetUID();
    EXPECT_EQ(uid.size(), 36u);
    EXPECT_EQ(b->UIDToChildIds().at(uid), 3);
    // A holds it already: nothing more is made.
    int children = 0;
    for (CPicObj* child = a->GetFirstChild(); child; child = child->GetNext())
        ++children;
    EXPECT_EQ(children, 1);
}

} // namespace picveldspartest

