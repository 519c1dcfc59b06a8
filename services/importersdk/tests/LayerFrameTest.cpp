// The layer and frame modules: layers counted from the top row, new rows
// beside a reference, masks, names copied within the caller's buffer,
// labels made unique, rotations, tweens and scripts (which an editor showing
// them hears of).
#include <gtest/gtest.h>

#include <cstring>

#include "ObjectStore/PicPage.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "services/importersdk/tests/SdkFixture.h"

namespace {

using sdktest::SdkDocument;
using sdktest::Stranger;

// The layer names from the top row down.
std::vector<std::string> Rows(SdkDocument& doc)
{
    std::vector<std::string> names;
    unsigned short count = 0;
    // EXPECT_ is used rather than ASSERT_ because gtest's fatal macros need a function that
    // returns void, and this one returns the names. A failed call is reported and the loop goes
    // on.
    EXPECT_EQ(doc.layers->GetNumberOfLayers(count, &doc.s.d.scene), 0);
    for (unsigned short i = 0; i < count; ++i) {
        void* layer = nullptr;
        EXPECT_EQ(doc.layers->GetLayer(layer, &doc.s.d.scene, i), 0);
        char name[64];
        EXPECT_EQ(doc.layers->GetLayerName(layer, name, sizeof name), 0);
        names.push_back(name);
    }
    return names;
}

// The fixture starts with one layer, "Base", and the test adds rows around it. Each placement is
// checked by reading the whole order back through Rows, so a layer put in the wrong row shows up
// even when the call returned 0.
TEST(LayerModule, LayersCountFromTheTopRowAndNewOnesGoBesideTheReference)
{
    SdkDocument doc;
    ZNXLayerModule* m = doc.layers;
    ASSERT_NE(m, nullptr);
    void* top = nullptr;
    ASSERT_EQ(m->CreateLayer(top, &doc.s.d.scene, true, 5), 0);
    ASSERT_EQ(m->SetLayerName(top, "Top"), 0);
    EXPECT_EQ(Rows(doc), (std::vector<std::string>{"Top", "Base"}));
    void* layer = nullptr;
    // Indices start at 0. With "Top" at 0 and "Base" at 1, index 2 is the first one past the end.
    EXPECT_EQ(m->GetLayer(layer, &doc.s.d.scene, 2), 10);
    unsigned short frames = 0;
    ASSERT_EQ(doc.frames->GetNumberOfFrames(frames, top), 0);
    EXPECT_EQ(frames, 5);

    void* above = nullptr;
    // This overload takes a reference layer: true puts the new row just above it, false just
    // below. The overload without a reference uses the same flag for the top or bottom of the
    // whole parent, which is why "Bottom" lands under "BelowBase" further on.
    ASSERT_EQ(m->CreateLayer(above, &doc.s.d.scene, doc.layer, true, 0), 0);
    m->SetLayerName(above, "AboveBase");
    void* below = nullptr;
    ASSERT_EQ(m->CreateLayer(below, &doc.s.d.scene, doc.layer, false, 0), 0);
    m->SetLayerName(below, "BelowBase");
    void* bottom = nullptr;
    ASSERT_EQ(m->CreateLayer(bottom, &doc.s.d.scene, false, 0), 0);
    m->SetLayerName(bottom, "Bottom");
    EXPECT_EQ(Rows(doc), (std::vector<std::string>{"Top", "AboveBase", "Base", "BelowBase", "Bottom"}));

    void* folder = nullptr;
    ASSERT_EQ(m->CreateLayerGroup(folder, &doc.s.d.scene, true), 0);
    m->SetLayerName(folder, "Folder");
    void* inside = nullptr;
    // The folder's handle serves as the parent here. Rows inside a folder are still counted in the
    // scene's own numbering, directly after the folder, so "Folder" is row 0 and "Inside" is row
    // 1.
    ASSERT_EQ(m->CreateLayer(inside, folder, false, 0), 0);
    m->SetLayerName(inside, "Inside");
    EXPECT_EQ(Rows(doc)[0], "Folder");
    EXPECT_EQ(Rows(doc)[1], "Inside");
    // Folders are CPicLayer objects too, and GetParentLayer gives the enclosing folder. The
    // module's GetParent answers a different question and passes over the folder.
    EXPECT_EQ(static_cast<CPicLayer*>(inside)->GetParentLayer(), static_cast<CPicLayer*>(folder));
    void* parent = nullptr;
    ASSERT_EQ(m->GetParent(parent, inside), 0);
    EXPECT_EQ(parent, static_cast<void*>(doc.s.d.content)) << "the timeline, not the folder";
    EXPECT_EQ(m->CreateLayer(layer, top, false, 0), 5) << "a layer that is no folder";
    // The move is tried only if the layer was first made in the folder, because && stops at a
    // false left side. The target of the move, "Inside", lies within the folder being moved, so
    // accepting it would tie the tree into a loop.
    EXPECT_EQ(m->CreateLayer(layer, folder, false, 0) == 0 && m->MoveLayer(folder, inside) == 5, true)
        << "a folder never goes into itself";
    // With the scene as target, the moved layer becomes the first row: "Bottom" goes from the last
    // row to row 0, above the folder.
    ASSERT_EQ(m->MoveLayer(bottom, &doc.s.d.scene), 0);
    EXPECT_EQ(Rows(doc)[0], "Bottom");
}

// The results tell two cases apart: a null handle gives 9, while a handle that is not null but
// unknown or of another kind gives 5. A layer is a valid handle, yet it is refused where a scene
// is wanted.
TEST(LayerModule, HandlesOfTheWrongKindAreRefused)
{
    SdkDocument doc;
    ZNXLayerModule* m = doc.layers;
    unsigned short count = 9;
    EXPECT_EQ(m->GetNumberOfLayers(count, nullptr), 9);
    EXPECT_EQ(m->GetNumberOfLayers(count, Stranger()), 5);
    EXPECT_EQ(m->GetNumberOfLayers(count, doc.layer), 5);
    void* layer = doc.layer;
    // A layer cannot mask itself. The handle is of the right kind, so the result is 9 and not the
    // 5 that the scene gets on the next call.
    EXPECT_EQ(m->AddLayerToMaskLayer(layer, layer), 9);
    EXPECT_EQ(m->AddLayerToMaskLayer(layer, &doc.s.d.scene), 5);
    EXPECT_FALSE(doc.layer->IsClipper()) << "unchanged";
    void* masked = nullptr;
    ASSERT_EQ(m->CreateLayer(masked, &doc.s.d.scene, true, 0), 0);
    // The first argument becomes the mask and the second the layer under it, so it is doc.layer
    // that turns into a clipper.
    ASSERT_EQ(m->AddLayerToMaskLayer(layer, masked), 0);
    EXPECT_TRUE(doc.layer->IsClipper());
    EXPECT_EQ(m->SetLayerNameUC(Stranger(), u"x"), 5);
    EXPECT_EQ(m->SetLayerColor(nullptr, ZNXColor{}), 9);
    EXPECT_EQ(m->DeleteLayer(&doc.s.d.scene), 5);
    // Starting from 7 shows that GetObjectCount clears the count even when it refuses the handle.
    unsigned long objects = 7;
    EXPECT_EQ(m->GetObjectCount(Stranger(), &objects), 5);
    EXPECT_EQ(objects, 0u);
    ASSERT_EQ(m->GetObjectCount(layer, &objects), 0);
    EXPECT_EQ(objects, 0u);
}

// The size counts units including the terminator. "Seventh" has seven units, so size 8 holds all
// of it, size 4 leaves room for "Sev", and size 1 for the terminator alone. A cut name is still
// terminated and still returns 0.
TEST(LayerModule, LayerNamesNeverPassTheCallersSize)
{
    SdkDocument doc;
    doc.layer->SetName(u"Seventh", false);
    struct Case {
        unsigned long size;
        std::u16string written;
    };
    for (const Case& c : {Case{1, u""}, Case{4, u"Sev"}, Case{8, u"Seventh"}, Case{100, u"Seventh"}}) {
        char16_t buffer[16];
        // The filler makes a write past the given size visible: after a call with size 4, units 4
        // to 15 must still be '#'.
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        ASSERT_EQ(doc.layers->GetLayerNameUC(doc.layer, buffer, c.size), 0);
        EXPECT_EQ(std::u16string(buffer), c.written) << c.size;
        if (c.size < 16)
            for (unsigned long i = c.size; i < 16; ++i)
                EXPECT_EQ(buffer[i], u'#') << "unit " << i << " of size " << c.size;
    }
    // With size 0 not even a terminator may be written, so a single unit is enough to catch a
    // stray write. The call still returns 0.
    char16_t untouched = u'#';
    EXPECT_EQ(doc.layers->GetLayerNameUC(doc.layer, &untouched, 0), 0);
    EXPECT_EQ(untouched, u'#');
    // One byte more than the size passed below, so bytes[4] is a guard behind "Sev" and its
    // terminator.
    char bytes[5];
    std::memset(bytes, '#', sizeof bytes);
    ASSERT_EQ(doc.layers->GetLayerName(doc.layer, bytes, 4), 0);
    EXPECT_STREQ(bytes, "Sev");
    EXPECT_EQ(bytes[4], '#');
}

TEST(LayerModule, DeletingALayerIsItsOwnUndoStep)
{
    SdkDocument doc;
    void* extra = nullptr;
    // The flag stays set over both calls. Creating a layer under it leaves the undo text empty,
    // whereas deleting one still records "Delete Layer", so deletion does not follow the rule that
    // the other edits of an import may rely on.
    g_bImporting = true;
    ASSERT_EQ(doc.layers->CreateLayer(extra, &doc.s.d.scene, true, 0), 0);
    EXPECT_EQ(doc.UndoText(), "off Undo ");
    ASSERT_EQ(doc.layers->DeleteLayer(extra), 0);
    g_bImporting = false;
    EXPECT_EQ(doc.UndoText(), "on Undo Delete Layer");
    EXPECT_EQ(Rows(doc), std::vector<std::string>{"Base"});
}

// The order of the calls matters, since each expected label depends on those the other keyframes
// hold at that moment. The four frames lie on one layer, each one frame long.
TEST(FrameModule, LabelsAreMadeUniqueWithCase)
{
    SdkDocument doc;
    ZNXFrameModule* m = doc.frames;
    ASSERT_NE(m, nullptr);
    void* second = nullptr;
    void* third = nullptr;
    void* fourth = nullptr;
    ASSERT_EQ(m->CreateFrame(second, doc.layer, 1, 1), 0);
    ASSERT_EQ(m->CreateFrame(third, doc.layer, 2, 1), 0);
    ASSERT_EQ(m->CreateFrame(fourth, doc.layer, 3, 1), 0);
    ASSERT_EQ(m->AssignFrameLabel(doc.frame, "intro", false), 0);
    ASSERT_EQ(m->AssignFrameLabel(second, "intro - 0", false), 0);
    // Reads the label back from the frame, because with unique set the stored text may differ from
    // the text passed in.
    auto label = [&](void* frame, const char* text, bool unique) {
        EXPECT_EQ(m->AssignFrameLabel(frame, text, unique), 0);
        return static_cast<CPicFrame*>(frame)->GetLabel().ToUtf8();
    };
    // "intro" is held by the first frame and "intro - 0" by the second, so the numbering, which
    // starts at 0, moves on to 1. Without the unique flag the next call stores a second "intro" as
    // it is.
    EXPECT_EQ(label(third, "intro", true), "intro - 1");
    EXPECT_EQ(label(third, "intro", false), "intro");
    // Takes "intro" off the third frame again. Otherwise the next check would meet a real
    // duplicate there and could not show that a frame is not compared with its own label.
    EXPECT_EQ(label(third, "outro", false), "outro");
    EXPECT_EQ(label(doc.frame, "intro", true), "intro") << "the keyframe itself is not compared";
    EXPECT_EQ(label(fourth, "Intro", true), "Intro") << "letter case counts";
    EXPECT_EQ(m->AssignFrameLabel(doc.layer, "x", false), 5);
    void* found = nullptr;
    // Frames are found by position: the fourth frame starts at 3, and 4 is the first position past
    // the end.
    ASSERT_EQ(m->GetFrame(found, doc.layer, 3), 0);
    EXPECT_EQ(found, fourth);
    EXPECT_EQ(m->GetFrame(found, doc.layer, 4), 4);
    void* parent = nullptr;
    ASSERT_EQ(m->GetParent(parent, fourth), 0);
    EXPECT_EQ(parent, static_cast<void*>(doc.layer));
    EXPECT_EQ(m->GetParent(parent, doc.layer), 5);
}

TEST(FrameModule, RotationsTweensAndBookmarks)
{
    SdkDocument doc;
    ZNXFrameModule* m = doc.frames;
    ASSERT_EQ(m->SetFrameRotation(doc.frame, false, 2), 0);
    // The flag chooses the rotation kind, false giving 2 and true giving 1, and the number is
    // stored as the count of turns.
    EXPECT_EQ(doc.frame->GetRotateKind(), 2);
    EXPECT_EQ(doc.frame->GetRotateTimes(), 2);
    ASSERT_EQ(m->SetFrameRotation(doc.frame, true, 1), 0);
    EXPECT_EQ(doc.frame->GetRotateKind(), 1);
    // The mode starts with bit 0x200 set. The tween must leave 0x1A01, which is 0x1000 + 0x800 +
    // 0x200 + 0x1, so the other three bits come from the call. The mask 0x1FFF leaves higher bits
    // out of the comparison.
    doc.frame->SetKeyMode(0x200);
    ASSERT_EQ(m->CreateMotionTween(doc.frame), 0);
    EXPECT_EQ(doc.frame->GetKeyMode() & 0x1FFF, 0x1A01);
    ASSERT_EQ(m->SetBookmark(doc.frame, true), 0);
    EXPECT_TRUE(doc.frame->IsBookmark());
    EXPECT_EQ(m->SetBookmark(Stranger(), true), 5);
    // The frame is still valid, so the 4 comes from the lack of a view. This has to stay the last
    // step, as the earlier tween needs the view.
    ZNXKestoApplication::GetInstance()->SetView(nullptr);
    EXPECT_EQ(m->CreateMotionTween(doc.frame), 4);
}

TEST(FrameModule, ScriptsAreKeptCheckedOrMadeCanonical)
{
    SdkDocument doc;
    ZNXFrameModule* m = doc.frames;
    EXPECT_EQ(m->HasActions(doc.frame), 8);
    // The script itself is good, so the mode alone is refused, and that happens before anything is
    // stored: HasActions still gives 8, its answer for a frame without a script.
    EXPECT_EQ(m->SetActionScript(doc.frame, "stop();", static_cast<ZNXFrameModule::ZNXASEditMode>(3)), 9);
    EXPECT_EQ(m->HasActions(doc.frame), 8) << "nothing stored";
    // Text that does not parse gives 14 but is stored all the same. A caller must not read a
    // result other than 0 as "the frame is unchanged".
    EXPECT_EQ(m->SetActionScript(doc.frame, "if (", ZNXFrameModule::kZNXKeepText), 14);
    EXPECT_EQ(doc.frame->Actions().GetActionText().ToUtf8(), "if (");
    EXPECT_EQ(m->HasActions(doc.frame), 0);
    ASSERT_EQ(m->SetActionScript(doc.frame, "stop( ) ;gotoAndPlay(5)", ZNXFrameModule::kZNXKeepText), 0);
    EXPECT_EQ(doc.frame->Actions().GetActionText().ToUtf8(), "stop( ) ;gotoAndPlay(5)");
    // The same script as above, now rewritten: inner spaces go, each statement gets its own line,
    // and the last one gains its semicolon.
    ASSERT_EQ(m->SetActionScript(doc.frame, "stop( ) ;gotoAndPlay(5)", ZNXFrameModule::kZNXNormalise), 0);
    EXPECT_EQ(doc.frame->Actions().GetActionText().ToUtf8(), "stop();\ngotoAndPlay(5);");
    EXPECT_EQ(m->SetActionScript(Stranger(), "stop();", ZNXFrameModule::kZNXKeepText), 5);
}

// A script an importer sets on the frame an editor shows reaches that
// editor as a script's change, in its stored form, whether it is kept,
// made canonical or does not parse.
TEST(FrameModule, AScriptSetOnTheShownFrameReachesItsEditor)
{
    namespace msg = ksadocmodel::messaging;
    struct Editor : orrin::messaging::Listener<const msg::UpdateActionTextMessage&> {
        explicit Editor(CActionTextContainer* shown) : shown(shown)
        {
            msg::GetUpdateActionTextMessageBroadcaster().AddListener(*this);
        }
        void ListenToMessage(const msg::UpdateActionTextMessage& m) override
        {
            // Messages about other containers, or not caused by a script, are passed over. The
            // text is read from the container while the message is being delivered, so the test
            // also proves that the script was stored before the message went out.
            if (m.container == shown && m.fromScript)
                text = m.container->GetActionText().ToUtf8();
        }
        CActionTextContainer* shown;
        std::string text;
    };
    const struct {
        const char* script;
        ZNXFrameModule::ZNXASEditMode mode;
        int result;
        const char* shown;
    } cases[] = {
        {"stop();", ZNXFrameModule::kZNXKeepText, 0, "stop();"},
        {"stop( ) ;gotoAndPlay(5)", ZNXFrameModule::kZNXNormalise, 0, "stop();\ngotoAndPlay(5);"},
        {"if (", ZNXFrameModule::kZNXKeepText, 14, "if ("},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // A new document for each case, so that no script or listener from the case before can
        // supply the expected text.
        SdkDocument doc;
        int editorBuffer = 0;
        // Gives the frame's container a live buffer, as if an editor were showing it. The test
        // never reads the int; it is there for its address.
        doc.frame->Actions().SetLiveBuffer(&editorBuffer);
        Editor editor(&doc.frame->Actions());
        EXPECT_EQ(doc.frames->SetActionScript(doc.frame, c.script, c.mode), c.result);
        EXPECT_EQ(editor.text, c.shown);
    }
}

} // namespace

namespace {

// Every operation that takes a handle refuses one that no module handed out
// and no document of the import holds, without using it; a frame of
// another document is such a handle too.
TEST(ModuleHandles, EveryOperationRefusesAStranger)
{
    SdkDocument doc;
    sketchviewtest::SceneDocument other;
    // These are live objects of the right types in a second document, so a check of the type alone
    // would accept them. They are refused because they do not belong to the import's document.
    CPicLayer* otherLayer = other.d.AddLayer({1});
    for (void* h : {Stranger(), static_cast<void*>(otherLayer), static_cast<void*>(otherLayer->FindFrame(0)),
                    static_cast<void*>(&other.d.scene)}) {
        void* out = nullptr;
        unsigned short count = 0;
        unsigned long objects = 0;
        char16_t name[8];
        char bytes[8];
        ZNXLayerModule* l = doc.layers;
        EXPECT_EQ(l->GetNumberOfLayers(count, h), 5);
        EXPECT_EQ(l->GetLayer(out, h, 0), 5);
        EXPECT_EQ(l->GetParent(out, h), 5);
        EXPECT_EQ(l->CreateLayer(out, h, true, 1), 5);
        EXPECT_EQ(l->CreateLayer(out, h, doc.layer, true, 1), 5);
        // The scene is good and only the reference layer is foreign. Operations with two handles
        // are tried with the bad one in each place, so checking just the first would fail here.
        EXPECT_EQ(l->CreateLayer(out, &doc.s.d.scene, h, true, 1), 5);
        EXPECT_EQ(l->CreateLayerGroup(out, h, true), 5);
        EXPECT_EQ(l->GetObjectCount(h, &objects), 5);
        EXPECT_EQ(l->GetLayerNameUC(h, name, 8), 5);
        EXPECT_EQ(l->GetLayerName(h, bytes, 8), 5);
        EXPECT_EQ(l->SetLayerName(h, "x"), 5);
        EXPECT_EQ(l->SetLayerColor(h, ZNXColor{}), 5);
        EXPECT_EQ(l->SetLayerAttributes(h, ZNXLayerModule::ZNXLayerAttributes{}), 5);
        EXPECT_EQ(l->AddLayerToMaskLayer(h, doc.layer), 5);
        EXPECT_EQ(l->AddLayerToMaskLayer(doc.layer, h), 5);
        EXPECT_EQ(l->DeleteLayer(h), 5);
        EXPECT_EQ(l->MoveLayer(h, &doc.s.d.scene), 5);
        EXPECT_EQ(l->MoveLayer(doc.layer, h), 5);
        ZNXFrameModule* f = doc.frames;
        EXPECT_EQ(f->GetNumberOfFrames(count, h), 5);
        EXPECT_EQ(f->GetFrame(out, h, 0), 5);
        EXPECT_EQ(f->GetParent(out, h), 5);
        EXPECT_EQ(f->CreateFrame(out, h, 0, 1), 5);
        EXPECT_EQ(f->AssignFrameLabel(h, "x", true), 5);
        EXPECT_EQ(f->SetBookmark(h, true), 5);
        EXPECT_EQ(f->CreateMotionTween(h), 5);
        EXPECT_EQ(f->SetFrameRotation(h, true, 1), 5);
        EXPECT_EQ(f->SetActionScript(h, "stop();", ZNXFrameModule::kZNXKeepText), 5);
        EXPECT_EQ(f->HasActions(h), 5);
        ZNXLibraryModule* lib = doc.library;
        EXPECT_EQ(lib->CreateFolder(out, "x", h), 5);
        EXPECT_EQ(lib->CreateItem(out, "x", ZNXLibraryModule::kZNXMovieClip, h), 5);
        ZNXRect rect{};
        // SetScale9 answers 8 for a handle it cannot use, unlike the 5 given by the calls around
        // it.
        EXPECT_EQ(lib->SetScale9(h, true, rect), 8);
        EXPECT_EQ(lib->MoveItemToFolder(h, nullptr), 5);
        EXPECT_EQ(lib->SelectItemInFolder(out, h, "x"), 5);
        EXPECT_EQ(lib->RemoveItem(h), 5);
        EXPECT_EQ(doc.scenes->SetSceneName(h, "x"), 5);
        EXPECT_EQ(doc.scenes->SetCurrentScene(h), 5);
        EXPECT_EQ(doc.shapes->CreateGroup(out, h), 5);
        EXPECT_EQ(doc.shapes->BeginCreateContourShape(out, h, ZNXShapeModule::kZNXAfterLast), 5);
        void* shape = h;
        EXPECT_EQ(doc.shapes->SetDrawingObject(shape, true), 5);
    }
    // After every refused call the other document must still hold its one layer, with no sibling
    // added and no symbol made.
    EXPECT_EQ(other.d.scene.GetContent()->GetFirstChild(), otherLayer) << "the other document is untouched";
    EXPECT_EQ(otherLayer->GetNext(), nullptr);
    EXPECT_EQ(other.d.doc.GetFirstSymbol(), nullptr);
}

} // namespace
