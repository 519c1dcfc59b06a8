// Convert to Symbol and New Symbol on the stage: where the instance goes,
// the names and kinds of the new symbol, the two steps and their undo, the
// refusals, and the conversions that would lose objects.
#include <gtest/gtest.h>

#include <stdexcept>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SymbolDialogs.h"
#include "SketchView/standin/StageAlerts.h"
#include "SketchView/SymbolEditing.h"
#include "Library/LibraryController.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObjVector.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicUpdate.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "SketchViewFixture.h"
#include "XKS/tests/binding/XKSDocumentDump.h"

namespace {

using namespace sketchviewtest;

// A view whose reading of the objects into the symbol can be made to fail,
// or to throw.
class SymbolView : public TestSketchView
{
public:
    // Both faults strike before the base class runs, so the objects vector is left as the caller
    // passed it. The throw is tested first and wins if both flags are set.
    bool ReadTransferObjects(CDocumentPage* page, const std::vector<uint8_t>& bytes, TVectorOfPicObj& objects) override
    {
        if (throwRead)
            throw std::runtime_error("unreadable objects");
        if (failRead)
            return false;
        return TestSketchView::ReadTransferObjects(page, bytes, objects);
    }
    bool failRead = false;
    bool throwRead = false;
};

struct SymbolCreateScene {
    // The document comes first so that it outlives the view, and so that the layer and frame below
    // can be taken from it.
    StageDocument d;
    CPicLayer* layer = d.AddLayer({1});
    CPicFrame* frame = layer->FindFrame(0);
    SymbolView view;
    SymbolCreateScene()
    {
        layer->SetCurrent();
        view.SetPage(&d.scene);
        view.Zoom(3277, nullptr);
    }
    ~SymbolCreateScene()
    {
        view.SetPage(&d.scene);
    }
    // Adds a box and selects it without clearing the selection. Several calls therefore build up
    // one selection, and a conversion takes those boxes together.
    CPicShape* AddBox(SRECT r)
    {
        CPicShape* box = AddDrawingBox(frame, r);
        box->Select(true, true);
        return box;
    }
    std::string UndoText() { return sketchviewtest::UndoText(view); }
    // Gives the instance when it is the single object on the frame, and null when the frame is
    // empty or holds more than one object. A test that gets a pointer thus also knows that the
    // converted objects have left the stage.
    CPicSymbol* OnlyInstance()
    {
        CPicObj* first = frame->GetFirstChild();
        return first && !first->GetNext() ? first->GetCPicSymbolPtr() : nullptr;
    }
};

TEST(SketchViewSymbolCreate, TheInstanceStandsAtTheRegistrationPointOfTheBounds)
{
    // The box spans x 100 to 301 and y 40 to 90. Its centre is at 200.5 by 65, and the odd width
    // shows that the half is dropped, giving 200. Point 0 is the top left corner and 8 the bottom
    // right, while -1 falls back to the centre.
    struct Case {
        const char* name;
        int regPoint;
        SPOINT at;
    };
    const Case cases[] = {
        {"center", 4, {200, 65}},
        {"bottom right", 8, {301, 90}},
        {"top left", 0, {100, 40}},
        {"undefined", -1, {200, 65}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SymbolCreateScene s;
        // The rectangle lists both x values first and then both y values, which is easy to misread
        // as two corners.
        s.AddBox(SRECT{100, 301, 40, 90});
        CString name;
        CDocumentPage* page = s.view.DoConvertToSymbol(0, name, c.regPoint, kNoParentID, false, nullptr);
        ASSERT_NE(nullptr, page);
        CPicSymbol* instance = s.OnlyInstance();
        ASSERT_NE(nullptr, instance);
        EXPECT_EQ(page, instance->GetLibraryPage());
        EXPECT_FALSE(instance->FirstFrameEmpty()) << "the instance shows the symbol's objects";
        // The registration point becomes the origin of the symbol, so the translation of the
        // instance's matrix is where that point lies on the stage.
        EXPECT_EQ(c.at.x, instance->Get2DMatrix().tx);
        EXPECT_EQ(c.at.y, instance->Get2DMatrix().ty);
        // The symbol's drawing sits where the objects were.
        CPicBounds b;
        // These bounds are the same in each case, because moving the origin must be made up for
        // inside the symbol. With the bottom right point the instance stands at 301 by 90, so the
        // drawing has to lie at -201 to 0 by -50 to 0 in the symbol.
        instance->GetBounds(&b, true, true);
        EXPECT_EQ(100, b.m_rect.xmin);
        EXPECT_EQ(301, b.m_rect.xmax);
        EXPECT_EQ(40, b.m_rect.ymin);
        EXPECT_EQ(90, b.m_rect.ymax);
    }
}

TEST(SketchViewSymbolCreate, KindsAndNamesOfTheNewSymbol)
{
    struct Case {
        const char* name;
        int type;
        const char16_t* given;
        const char* expected;
    };
    // Types 0, 1 and 2 are graphic, button and movie clip. An empty name asks for a numbered one,
    // and a slash in a given name is turned into a dash.
    const Case cases[] = {
        {"graphic", 0, u"", "Symbol 1"},
        {"button", 1, u"", "Symbol 1"},
        {"movie clip", 2, u"", "Symbol 1"},
        {"a slash", 2, u"a/b", "a-b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SymbolCreateScene s;
        s.AddBox(SRECT{0, 200, 0, 200});
        // The name goes in as the wish and comes back as the name really used, so it is compared
        // with the page's name below.
        CString name(c.given);
        CDocumentPage* page = s.view.DoConvertToSymbol(c.type, name, 4, kNoParentID, false, nullptr);
        ASSERT_NE(nullptr, page);
        EXPECT_EQ(c.type, page->GetSymbolType());
        // The placed instance is of the symbol's kind.
        CPicObj* placed = s.frame->GetFirstChild();
        ASSERT_TRUE(placed && placed->IsPicSymbol());
        // The kind of an instance is kept apart from the type of its symbol, so a conversion has
        // to set both; here they must be the same number.
        EXPECT_EQ(c.type, placed->GetCPicSymbolPtr()->GetBehavior());
        EXPECT_EQ(c.expected, name.ToUtf8());
        EXPECT_EQ(c.expected, page->GetName().ToUtf8());
    }

    // A fresh scene with nothing selected. The numbering starts at Symbol 1 again, since names are
    // counted per document.
    SymbolCreateScene s;
    CString first;
    ASSERT_NE(nullptr, s.view.CreateNewSymbolNoDialog(0, first, 0, kNoParentID));
    CString second;
    ASSERT_NE(nullptr, s.view.CreateNewSymbolNoDialog(0, second, 0, kNoParentID));
    EXPECT_EQ("Symbol 2", second.ToUtf8()) << "the first free number";
    // The recorder is set up after the two successful calls, so the single alert it must hold
    // belongs to the refused one.
    stagealerts::RecordingAlerts alerts;
    // A name that was given is never changed to make it unique: when it is taken, the call returns
    // null and warns. Numbering applies to empty names, as above.
    CString taken(u"Symbol 1");
    EXPECT_EQ(nullptr, s.view.CreateNewSymbolNoDialog(0, taken, 0, kNoParentID));
    ASSERT_EQ(1u, alerts.calls.size());
    EXPECT_EQ("caution The name \"Symbol 1\" is already taken. Please use a different name.", alerts.calls[0]);
}

TEST(SketchViewSymbolCreate, ConvertingIsTwoStepsThatUndoToTheObjectsInTheirOrder)
{
    SymbolCreateScene s;
    // The stacking order is back, keep, front, with the unselected box between the two selected
    // ones. Undo has to put the converted boxes back on either side of it, which a simple append
    // would get wrong.
    CPicShape* back = s.AddBox(SRECT{0, 200, 0, 200});
    // This box is built by hand because AddBox would select it and so draw it into the conversion.
    auto* keep = new CPicShape(false);
    s.frame->AddChild(keep, CPicObj::kLast);
    AddFilledRect(keep, SRECT{1000, 1200, 0, 200}, kRed);
    keep->SetObjectBits(CPicShape::kDrawingObject);
    CPicShape* front = s.AddBox(SRECT{100, 300, 100, 300});
    (void)back;
    (void)front;
    const std::string before = XKSDocumentDump(&s.d.doc);
    CString name;
    ASSERT_NE(nullptr, s.view.DoConvertToSymbol(0, name, 4, kNoParentID, false, nullptr));
    EXPECT_EQ("on Undo Convert to Symbol", s.UndoText());
    int children = 0;
    for (CPicObj* child = s.frame->GetFirstChild(); child; child = child->GetNext())
        ++children;
    EXPECT_EQ(2, children) << "the kept box and the instance";
    // One undo for each of the two steps; after the first alone the stage would not yet be back to
    // its start.
    s.view.HandleEditUndo();
    s.view.HandleEditUndo();
    const std::string after = XKSDocumentDump(&s.d.doc);
    // The symbol stays in the library; the stage is as it was.
    EXPECT_EQ(before, after.substr(0, after.find("symbol \"Symbol 1\"")));
}

TEST(SketchViewSymbolCreate, ANullInstanceIsRefusedWithItsMessage)
{
    SymbolCreateScene s;
    // A symbol instance that was never attached to a library page is what the message calls a null
    // instance.
    auto* empty = new CPicSymbol;
    s.frame->AddChild(empty, CPicObj::kLast);
    empty->Select(true, true);
    stagealerts::RecordingAlerts alerts;
    // The gate stays open for such a selection; the refusal comes when the command itself runs.
    ASSERT_TRUE(s.view.CanConvertToSymbol());
    s.view.OnConvertToSymbol();
    ASSERT_EQ(1u, alerts.calls.size());
    EXPECT_EQ("caution You cannot create a symbol that contains a null instance.", alerts.calls[0]);
    EXPECT_EQ(empty, s.frame->GetFirstChild());
    EXPECT_EQ(nullptr, s.d.doc.GetFirstSymbol());
    // Undo is off and its label empty, so the refusal has left no step behind.
    EXPECT_EQ("off Undo ", s.UndoText());
}

TEST(SketchViewSymbolCreate, NewSymbolSelectsItsItemAndOpensItWithoutTouchingTheStage)
{
    SymbolCreateScene s;
    CPicShape* box = s.AddBox(SRECT{0, 200, 0, 200});
    std::vector<CDocumentPage*> opened;
    // The hook stands in for opening the symbol and records the pages it is asked for. It captures
    // a local vector, so it must not outlive this test.
    auto previous = symbolediting::SetEditSymbolHook(
        [&](CDocumentPage* page, bool, int) { opened.push_back(page); });
    CDocumentPage* page = s.view.OnSymbolCreate();
    // The former hook is put back before the first ASSERT, because a failing ASSERT returns at
    // once and would leave the hook pointing at a dead vector.
    symbolediting::SetEditSymbolHook(previous);
    ASSERT_NE(nullptr, page);
    ASSERT_EQ(1u, opened.size());
    EXPECT_EQ(page, opened[0]);
    // The box is selected, and still it must stay as the sole object on the frame: a new symbol
    // takes nothing from the selection, unlike a conversion.
    EXPECT_EQ(box, s.frame->GetFirstChild());
    EXPECT_EQ(nullptr, box->GetNext());
    EXPECT_EQ("Symbol 1", page->GetName().ToUtf8());
    CLibraryController* controller = s.d.doc.GetLibraryController();
    ASSERT_NE(nullptr, controller);
    EXPECT_TRUE(page->IsSelected());
}

TEST(SketchViewSymbolCreate, NoConversionLosesTheObjects)
{
    {
        SCOPED_TRACE("a kind without instances of its own");
        SymbolCreateScene s;
        s.AddBox(SRECT{0, 200, 0, 200});
        CString name;
        // Type 3 is outside the three kinds tested above. The objects must still end up in a
        // symbol with an instance on the stage, and the page keeps the type it was given.
        ASSERT_NE(nullptr, s.view.DoConvertToSymbol(3, name, 4, kNoParentID, false, nullptr));
        CPicSymbol* instance = s.OnlyInstance();
        ASSERT_NE(nullptr, instance);
        ASSERT_NE(nullptr, instance->GetLibraryPage());
        EXPECT_EQ(3, instance->GetLibraryPage()->GetSymbolType());
    }
    {
        SCOPED_TRACE("a document that cannot be read back");
        SymbolCreateScene s;
        CPicShape* box = s.AddBox(SRECT{0, 200, 0, 200});
        // The read happens in the middle of a conversion, so its failure must leave the stage as
        // it was: the same box object, alone on the frame, with no undo step.
        s.view.failRead = true;
        CString name;
        s.view.DoConvertToSymbol(0, name, 4, kNoParentID, false, nullptr);
        EXPECT_EQ(box, s.frame->GetFirstChild());
        EXPECT_EQ(nullptr, box->GetNext());
        EXPECT_EQ("off Undo ", s.UndoText());
    }
}

// The live stage loads no request data while the objects move into the
// symbol, and may again afterwards, whether the conversion worked, failed
// or threw; a refused conversion leaves it alone.
TEST(SketchViewSymbolCreate, TheRequestBytePathIsOffForTheWholeConversion)
{
    struct Case {
        const char* what;
        bool nullInstance;
        bool failRead;
        bool throwRead;
        bool converts;
    };
    for (const Case& c :
         {Case{"a conversion", false, false, false, true}, Case{"a failed read", false, true, false, false},
          Case{"a read that throws", false, false, true, false}, Case{"a null instance", true, false, false, false}}) {
        SCOPED_TRACE(c.what);
        SymbolCreateScene s;
        // The recorder replaces the live stage of the document. It notes the objects added to it
        // and, for each switch of the request path, the new state together with how many objects
        // had been added by then.
        RecordingStagePlayerManager& stage = RecordStage(s.d.doc);
        s.AddBox(SRECT{0, 200, 0, 200});
        if (c.nullInstance) {
            auto* empty = new CPicSymbol;
            // The null instance is selected next to a proper box, so one such object among several
            // is enough to refuse the whole conversion.
            s.frame->AddChild(empty, CPicObj::kLast);
            empty->Select(true, true);
        }
        s.view.failRead = c.failRead;
        s.view.throwRead = c.throwRead;
        // Building the scene may already have added objects to the stage. Clearing the list makes
        // the counts below start at zero.
        stage.m_added.clear();
        CString name;
        CDocumentPage* page = nullptr;
        if (c.throwRead) {
            EXPECT_THROW(s.view.DoConvertToSymbol(0, name, 4, kNoParentID, false, nullptr), std::runtime_error);
        } else {
            page = s.view.DoConvertToSymbol(0, name, 4, kNoParentID, false, nullptr);
        }
        EXPECT_EQ(c.converts, page != nullptr && s.OnlyInstance() != nullptr);
        if (c.nullInstance) {
            // The refusal comes before the path is switched at all, so not even an off and on pair
            // may show up.
            EXPECT_TRUE(stage.m_requestURLBytes.empty());
            continue;
        }
        // Exactly one switch off and one switch on are expected, also when the exception leaves
        // the call. Otherwise the live stage would stay without its request data after a failure.
        ASSERT_EQ(2u, stage.m_requestURLBytes.size());
        EXPECT_FALSE(stage.m_requestURLBytes[0].first);
        EXPECT_EQ(0u, stage.m_requestURLBytes[0].second) << "off before anything moves";
        EXPECT_TRUE(stage.m_requestURLBytes[1].first);
        // Equal counts mean that nothing was added after the path came back on. An object added
        // later would make the final list longer than the count noted at the switch.
        EXPECT_EQ(stage.m_added.size(), stage.m_requestURLBytes[1].second) << "on after the last object moved";
        if (c.converts) {
            // Without this, a conversion that added nothing would pass the count checks with zero
            // on both sides.
            EXPECT_FALSE(stage.m_added.empty());
        }
    }
}

TEST(SketchViewSymbolCreate, ACancelledDialogLeavesAnUnmodifiedDocumentUnmodified)
{
    SymbolCreateScene s;
    s.AddBox(SRECT{0, 200, 0, 200});
    // Adding the box may have marked the document, so the flag is cleared to make any later mark
    // the dialog's doing.
    s.d.doc.SetModifiedFlag(false, false);
    // An empty optional is the answer of a user who cancels. The former answerer is put back right
    // after the call.
    auto previous = tarvel::dialogs::SetCreateSymbolAnswerer(
        [](bool, TLibraryItemID) -> std::optional<tarvel::dialogs::CreateSymbolAnswer> { return std::nullopt; });
    EXPECT_EQ(nullptr, s.view.DoSymbolCreate(kNoParentID, true));
    tarvel::dialogs::SetCreateSymbolAnswerer(previous);
    EXPECT_FALSE(s.d.doc.IsModified());
    EXPECT_EQ(nullptr, s.d.doc.GetFirstSymbol());
}

} // namespace
