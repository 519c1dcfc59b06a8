/*
 * Checks how a placed symbol instance keeps its action script, through real documents built by the
 * fixture rather than mocks. Instances are serialized to bytes at several document versions, read
 * back and written again, and the tail of the record is compared with what a lone action container
 * writes. Other tests take the script through kind changes, undo and redo, cloning, the equality
 * checks made for export, and the XKS writer, whose calls a recording handler logs. The kind set
 * by SetBehavior governs all of it: 1 is a button, 2 a clip and 0 a graphic, which holds no
 * script, so the kind has to be set before the actions.
 */
#include "AppFramework/SketchDoc.h"
#include "ObjectStore/PicSymbol.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Geometry/tests/ShapeXKSCollector.h"
#include "ObjectStore/PicObjCloner.h"
#include "ObjectStore/tests/RecordBytes.h"
#include "ObjectStore/tests/SymbolFixture.h"

using recordtest::Bytes;
using namespace symboltest;

namespace {

// Three lines long, so the breakpoints set at 1 and 2 below both fall inside it.
const CString kScript(u"on (release) {\n\tplay();\n}");

Bytes StoreInstance(CPicSymbol& s, int version, CSketchDoc* doc)
{
    return recordtest::Store(version, [&](CArchive& ar) { s.Serialize(ar); }, doc);
}

// The actions record the instance writes for the document version, alone.
Bytes ActionsRecord(const CString& text, int version, CSketchDoc* doc)
{
    CActionContainer c;
    c.SetActionText(text, true);
    return recordtest::Store(version, [&](CArchive& ar) { c.SerializeActions(ar); }, doc);
}

// The size test must come first: with a tail longer than the bytes, the start iterator would lie
// before the beginning. An empty tail matches anything.
bool EndsWith(const Bytes& bytes, const Bytes& tail)
{
    return bytes.size() >= tail.size() && std::equal(tail.begin(), tail.end(), bytes.end() - tail.size());
}

TEST(PicSymbolActions, ButtonAndClipRecordsCloseWithTheirActionsAndReadingKeepsThem)
{
    for (int behavior : {1, 2}) {
        for (int version : {8, 10, 130}) {
            SCOPED_TRACE(testing::Message() << "kind " << behavior << " version " << version);
            SymbolDocument d;
            CDocumentPage* page = d.AddSymbol(7, {3});
            CPicSymbol s(false);
            s.Attach(page);
            // A new instance is a graphic and would ignore SetActions, so the kind is set before
            // the script and its breakpoint.
            s.SetBehavior(behavior);
            s.SetInstanceName(CString(u"go"));
            s.SetTrackAsMenu(true);
            s.SetActions(kScript);
            s.Actions().SetBreakpoint(nullptr, 2);

            const Bytes bytes = StoreInstance(s, version, &d.doc);
            CActionContainer alone;
            alone.SetActionText(kScript, true);
            alone.SetBreakpoint(nullptr, 2);
            const Bytes tail = recordtest::Store(version, [&](CArchive& ar) { alone.SerializeActions(ar); }, &d.doc);
            // The same record but for the script identifier (4 bytes after
            // schema and kind), which each container draws for itself.
            ASSERT_GT(bytes.size(), tail.size());
            // The actions record comes last in the instance's record, so it is cut out by length
            // from the end; the assertion above keeps that iterator in range.
            Bytes ours(bytes.end() - tail.size(), bytes.end());
            // Schema and kind fill bytes 0 to 7, so the identifier is bytes 8 to 11. Those are
            // copied from the lone record and all other bytes must match by themselves.
            for (size_t i = 8; i < 12 && i < ours.size(); ++i)
                ours[i] = tail[i];
            EXPECT_EQ(recordtest::AsHex(ours), recordtest::AsHex(tail));

            // Read back whole (the load checks every byte is taken), with
            // the kind, name, flag, script and breakpoint, and written again
            // as the same record.
            CPicSymbol back(false);
            // Starts at 1 so that a load which stops before the extra read fails the check for 0
            // below.
            size_t left = 1;
            EXPECT_EQ(recordtest::Load(bytes,
                                       [&](CArchive& ar) {
                                           back.Serialize(ar);
                                           uint8_t extra = 0;
                                           left = ar.Read(&extra, 1);
                                       },
                                       &d.doc),
                      0);
            EXPECT_EQ(left, 0u);
            EXPECT_EQ(back.GetBehavior(), behavior);
            EXPECT_EQ(back.GetInstanceName(), CString(u"go"));
            // The flag was set on both kinds but survives only for the button: kind 1 reads back
            // true, kind 2 false.
            EXPECT_EQ(back.GetTrackAsMenu(), behavior == 1);
            EXPECT_EQ(back.Actions().GetActionText(), kScript);
            EXPECT_EQ(back.Actions().BreakpointLines(), std::vector<int32_t>{2});
            // No bytes are patched this time, so the identifier read from the record must be the
            // one written again.
            EXPECT_EQ(recordtest::AsHex(StoreInstance(back, version, &d.doc)), recordtest::AsHex(bytes));
            back.Detach();
            s.Detach();
        }
    }

    // A graphic carries no actions record at all.
    SymbolDocument d;
    CPicSymbol graphic(false);
    graphic.Attach(d.AddSymbol(7, {3}));
    graphic.SetActions(kScript);
    EXPECT_TRUE(graphic.Actions().IsEmpty());
    const Bytes plain = StoreInstance(graphic, 130, &d.doc);
    EXPECT_FALSE(EndsWith(plain, ActionsRecord(CString(), 130, &d.doc)));
    graphic.Detach();
}

TEST(PicSymbolActions, ContainerAnswersTheKindOfItsInstance)
{
    CPicSymbol s(false);
    EXPECT_FALSE(s.Actions().IsActionContainerPicButton());
    EXPECT_FALSE(s.Actions().IsActionContainerPicSprite());
    s.SetBehavior(1);
    EXPECT_TRUE(s.Actions().IsActionContainerPicButton());
    EXPECT_FALSE(s.Actions().IsActionContainerPicFrame());
    s.SetBehavior(2);
    EXPECT_FALSE(s.Actions().IsActionContainerPicButton());
    EXPECT_TRUE(s.Actions().IsActionContainerPicSprite());

    // Breakpoints and collapsed regions are what older versions lose.
    s.SetActions(kScript);
    s.Actions().SetBreakpoint(nullptr, 1);
    CStringArray warnings;
    EXPECT_TRUE(s.GetSerializeWarning(7, warnings));
    // The script and its breakpoint together give one warning, not one each.
    EXPECT_EQ(warnings.GetSize(), 1);

    // Made a graphic, the instance drops its script.
    s.SetBehavior(0);
    EXPECT_TRUE(s.Actions().IsEmpty());
}

TEST(PicSymbolActions, UndoRestoresTheScriptAndCopiesKeepIt)
{
    SymbolDocument d;
    CPicSymbol* s = d.Place(d.AddSymbol(1, {5}));
    s->SetBehavior(1);
    s->SetActions(CString(u"on (press) {}"));

    // Both changes sit in one Begin/End pair, so a single Undo takes back the script and the flag
    // together. The first script was set before Begin and is the state undo returns to.
    d.Begin();
    s->SetActions(kScript);
    s->SetTrackAsMenu(true);
    d.End();
    d.scene.Undo();
    EXPECT_EQ(s->Actions().GetActionText(), CString(u"on (press) {}"));
    EXPECT_FALSE(s->GetTrackAsMenu());
    d.scene.Redo();
    EXPECT_EQ(s->Actions().GetActionText(), kScript);
    EXPECT_TRUE(s->GetTrackAsMenu());

    // Turning the button into a graphic drops the script; undo brings it back.
    d.Begin();
    // Only the kind is set here; the script goes as a side effect, and the same undo step has to
    // restore both. What returns is kScript, as the Redo above left it.
    s->SetBehavior(0);
    d.End();
    EXPECT_TRUE(s->Actions().IsEmpty());
    d.scene.Undo();
    EXPECT_EQ(s->GetBehavior(), 1);
    EXPECT_EQ(s->Actions().GetActionText(), kScript);

    PicObjCloner cloner;
    std::unique_ptr<CPicObj> copy(cloner.Clone(s));
    ASSERT_TRUE(copy && copy->IsPicSymbol());
    auto* button = static_cast<CPicSymbol*>(copy.get());
    EXPECT_EQ(button->Actions().GetActionText(), kScript);
    EXPECT_TRUE(button->Actions().IsActionContainerPicButton());
}

TEST(PicSymbolActions, ButtonsShareACharacterOnlyWithEqualActions)
{
    SymbolDocument d;
    CDocumentPage* page = d.AddSymbol(1, {4});
    CPicSymbol* a = d.Place(page);
    CPicSymbol* b = d.Place(page);
    a->SetBehavior(1);
    b->SetBehavior(1);
    EXPECT_TRUE(ButtonsEqualForExport(a, b));
    a->SetActions(kScript);
    EXPECT_FALSE(ButtonsEqualForExport(a, b));
    b->SetActions(kScript);
    EXPECT_TRUE(ButtonsEqualForExport(a, b));
    b->SetTrackAsMenu(true);
    EXPECT_FALSE(ButtonsEqualForExport(a, b));
    EXPECT_FALSE(ButtonsEqualForExport(a, nullptr));

    // Across pages, a go-to relative to the scene keeps them apart.
    SymbolDocument other;
    CPicSymbol* c = d.Place(page);
    c->SetBehavior(1);
    // This button lies in another document's key but is attached to the same page as c, so the
    // symbol is equal and only the script can tell the two apart.
    CPicSymbol* farButton = new CPicSymbol(false);
    other.key->AddChild(farButton, CPicObj::kLast);
    farButton->Attach(page);
    farButton->SetBehavior(1);
    // A bare frame number or a previous/next scene depends on where the button sits, so
    // gotoAndPlay(5) is not shared, while naming "Scene 2" gives the same target from anywhere.
    const struct {
        const char16_t* script;
        bool shared;
    } cases[] = {
        {u"on (release) { prevScene(); }", false},
        {u"on (release) { nextScene(); }", false},
        {u"on (release) { gotoAndPlay(5); }", false},
        {u"on (release) { gotoAndPlay(\"Scene 2\", 5); }", true},
        {u"on (release) { play(); }", true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(CString(k.script).ToUtf8());
        // Cleared before each case so that a scene action found in one script cannot affect the
        // answer for the next.
        ClearFoundSceneActions();
        c->SetActions(CString(k.script));
        farButton->SetActions(CString(k.script));
        EXPECT_EQ(ButtonsEqualForExport(c, farButton), k.shared);
        EXPECT_EQ(c->ContainsSceneSensitiveActions(), !k.shared);
    }
    // The button is held by one document and attached to a page of the other, so the link is cut
    // while both still exist.
    farButton->Detach();

    // Clips: the same symbol, parameter values and actions.
    a->SetBehavior(2);
    b->SetBehavior(2);
    a->SetActions(kScript);
    b->SetActions(kScript);
    EXPECT_TRUE(SpritesEqualForExport(a, b));
    b->SetActions(CString(u"onClipEvent (load) {}"));
    EXPECT_FALSE(SpritesEqualForExport(a, b));
    ClearFoundSceneActions();
}

// Records the script elements an instance writes.
class ScriptElementRecorder : public wadr::shapetest::NullHandler
{
public:
    wadr::QELTErrorPtr startActionscript(const char* breakpoints, const char*, const char*) override
    {
        // A null breakpoint list is logged as "-", which keeps it distinct from an empty one.
        log.push_back(std::string("script ") + (breakpoints ? breakpoints : "-"));
        return nullptr;
    }
    wadr::QELTErrorPtr appendCDATASection(const char* text, int) override
    {
        // Building a std::string from a null pointer is undefined, so null becomes empty text.
        log.push_back(text ? text : "");
        return nullptr;
    }
    wadr::QELTErrorPtr endActionscript() override
    {
        log.push_back("end script");
        return nullptr;
    }
    // Calls in the order they arrive; nothing clears it between writes.
    std::vector<std::string> log;
};

TEST(PicSymbolActions, TheElementCarriesTheScriptOfButtonsAndClipsOnly)
{
    SymbolDocument d;
    CPicSymbol* s = d.Place(d.AddSymbol(7, {2}));
    ScriptElementRecorder w;
    s->WriteXKS(&w, nullptr, -1);
    // Also ensures that the exact comparison below sees the second write alone, since the same
    // recorder is used again.
    EXPECT_TRUE(w.log.empty());

    s->SetBehavior(2);
    s->SetActions(kScript);
    s->Actions().SetBreakpoint(nullptr, 2);
    s->WriteXKS(&w, nullptr, -1);
    EXPECT_EQ(w.log, (std::vector<std::string>{"script 2", "on (release) {\n\tplay();\n}", "end script"}));
}

} // namespace
