// Distribute to Layers and Distribute to Keyframes: where the selected
// objects go, the names of the new layers, the lengths of the new
// keyframes, and the one step that takes it back.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "Geometry/ShapeSelect.h"
#include "ObjectStore/PicSymbol.h"
#include "nubraui/clipboard/Clipboard.h"
#include "SketchViewFixture.h"

namespace {

using namespace sketchviewtest;

// The stage document with symbols in its library (a view on it is made
// after it, and goes first).
struct LibraryScene {
    StageDocument d;
    std::vector<std::unique_ptr<CDocumentPage>> symbols;

    ~LibraryScene()
    {
        while (CUndoTransaction::theUndo && d.scene.GetTransactionDepth() > 0)
            d.scene.EndTransaction();
        d.doc.FreeTransactions(0);
        CPicObj::sDeleteContext = &d.doc;
        d.scene.FreeContents();
        for (auto& s : symbols)
            s->FreeContents();
        CPicObj::sDeleteContext = nullptr;
    }

    CDocumentPage* AddSymbol(const char16_t* name)
    {
        auto page = std::make_unique<CDocumentPage>(&d.doc);
        page->SetSymbolNumber(static_cast<uint32_t>(symbols.size() + 1));
        page->SetLabel(name);
        page->SetContent(new CPicPage);
        symbols.push_back(std::move(page));
        return symbols.back().get();
    }

    // An instance of the symbol; a movie clip with the instance name when
    // one is given.
    CPicSymbol* Place(CPicFrame* key, CDocumentPage* symbol, const char16_t* instanceName = nullptr)
    {
        auto* instance = new CPicSymbol(false);
        key->AddChild(instance, CPicObj::kLast);
        instance->Attach(symbol);
        if (instanceName) {
            instance->SetBehavior(2);
            instance->SetInstanceName(instanceName);
        }
        return instance;
    }

    int Steps()
    {
        int n = 0;
        for (CUndoTransaction* t = d.doc.GetCurrentUndo(); t; t = t->m_older)
            ++n;
        return n;
    }

    // The rows from the top: the layer's name (a name the page made reads
    // "new"), then in brackets the objects of its first keyframe by their
    // index in `objects` ("-" for others).
    std::string Rows(const std::vector<CPicObj*>& objects)
    {
        std::string out;
        for (CPicObj* row = d.content->GetLastChild(); row; row = row->GetPrev()) {
            CPicLayer* layer = row->GetCPicLayerPtr();
            std::string name = layer->GetName().ToUtf8();
            if (name.starts_with("Layer "))
                name = "new";
            out += (out.empty() ? "" : " ") + name + "[";
            for (CPicObj* child = layer->FindFrame(0)->GetFirstChild(); child; child = child->GetNext()) {
                auto found = std::find(objects.begin(), objects.end(), child);
                out += found == objects.end() ? std::string("-") : std::to_string(found - objects.begin());
            }
            out += "]";
        }
        return out;
    }
};

std::string KeySpans(CPicLayer* layer)
{
    std::string out;
    for (CPicObj* key = layer->GetFirstChild(); key; key = key->GetNext()) {
        CPicFrame* frame = key->GetCPicFramePtr();
        out += (out.empty() ? "[" : " [") + std::to_string(frame->FrameNum()) + ".." +
               std::to_string(frame->FrameNum() + frame->GetDuration() - 1) + "]";
    }
    return out;
}

TEST(SketchViewDistribute, TheCommandsNeedASelectedObjectAndKeyframesAUsableLayer)
{
    struct Case {
        const char* name;
        bool selected;
        bool lockCurrent;
        bool editingText;
        bool layers, keyframes;
    } cases[] = {
        {"nothing selected", false, false, false, false, false},
        {"an object selected", true, false, false, true, true},
        {"the current layer locked", true, true, false, true, false},
        {"a text being edited", true, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryScene s;
        TestSketchView view;
        CPicLayer* objects = s.d.AddLayer({3}, u"objects");
        CPicLayer* current = s.d.AddLayer({3}, u"current");
        CPicSymbol* instance = s.Place(objects->FindFrame(0), s.AddSymbol(u"Ball"));
        current->SetLocked(c.lockCurrent, false);
        instance->Select(c.selected, false);
        view.SetPage(&s.d.scene);
        // Selecting makes the object's layer current; another one is.
        current->SetCurrent();
        if (c.editingText)
            view.SetEditedText(instance);
        EXPECT_EQ(view.OnUpdateDistributeToLayers(), c.layers);
        EXPECT_EQ(view.OnUpdateDistributeToKeyFrames(), c.keyframes);
        view.SetEditedText(nullptr);
    }
}

TEST(SketchViewDistribute, EachSelectedObjectGetsALayerNamedAfterIt)
{
    LibraryScene s;
    TestSketchView view;
    CPicLayer* locked = s.d.AddLayer({3}, u"K");
    CPicLayer* layer = s.d.AddLayer({3}, u"L");
    CDocumentPage* ball = s.AddSymbol(u"Ball");
    CPicFrame* key = layer->FindFrame(0);
    // From the back: an instance, a named movie clip, a shape object, an
    // instance left unselected; on the locked layer a selected instance.
    std::vector<CPicObj*> objects{s.Place(key, ball), s.Place(key, s.AddSymbol(u"Cat"), u"hero")};
    auto* shape = new CPicShape(false);
    key->AddChild(shape, CPicObj::kLast);
    objects.push_back(shape);
    objects.push_back(s.Place(key, ball));
    objects.push_back(s.Place(locked->FindFrame(0), ball));
    for (int i : {0, 1, 2, 4})
        objects[i]->Select(true, false);
    layer->SetCurrent();
    locked->SetLocked(true, false);
    view.SetPage(&s.d.scene);
    const std::string before = s.Rows(objects);
    ASSERT_EQ(before, "L[0123] K[4]");

    view.OnDistributeToLayers();
    // The new layers stand in the objects' order above the layer that was
    // current; the objects of the locked layer and the unselected one stay.
    EXPECT_EQ(s.Rows(objects), "Ball[0] hero[1] new[2] L[3] K[4]");
    EXPECT_TRUE(objects[0]->IsSelected());
    EXPECT_EQ(s.Steps(), 1);
    s.d.scene.Undo();
    EXPECT_EQ(s.Rows(objects), before);
    // The layer that was current before the step is current again, and a
    // redo makes the first new layer current as the step did.
    CPicPage* content = s.d.scene.GetContent();
    EXPECT_EQ(content->GetCurrentLayer(), layer);
    s.d.scene.Redo();
    ASSERT_NE(content->GetCurrentLayer(), nullptr);
    EXPECT_EQ(content->GetCurrentLayer()->GetName(), CString(u"Ball"));
    s.d.scene.Undo();
    EXPECT_EQ(content->GetCurrentLayer(), layer);
}

TEST(SketchViewDistribute, NewKeyframesFollowTheCurrentSpan)
{
    struct Case {
        const char* name;
        bool motion;
        int keyLength;
        bool keepOne;       // an unselected object stays on the keyframe
        const char* spans;  // the current layer's keyframes afterwards
    } cases[] = {
        // Two objects: a keyframe of one frame each after the span.
        {"plain objects", false, 3, true, "[0..2] [3..3] [4..4]"},
        // Objects of a motion tween span take the span's length; the
        // emptied keyframe shrinks to one frame.
        {"a motion tween object", true, 10, false, "[0..0] [1..10] [11..20]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryScene s;
        TestSketchView view;
        CPicLayer* layer = s.d.AddLayer({c.keyLength}, u"L");
        CPicFrame* key = layer->FindFrame(0);
        if (c.motion) {
            layer->SetToTweenLayer();
            key->SetKeyMode(CPicFrame::kMotionSpan);
        }
        CDocumentPage* ball = s.AddSymbol(u"Ball");
        CPicSymbol* first = s.Place(key, ball);
        CPicSymbol* second = s.Place(key, ball);
        if (c.keepOne)
            s.Place(key, ball);
        first->Select(true, false);
        second->Select(true, false);
        layer->SetCurrent();
        view.SetPage(&s.d.scene);
        const std::string before = KeySpans(layer);

        view.OnDistributeToKeyFrames();
        EXPECT_EQ(KeySpans(layer), c.spans);
        CPicFrame* firstKey = first->GetParent()->GetCPicFramePtr();
        CPicFrame* secondKey = second->GetParent()->GetCPicFramePtr();
        EXPECT_NE(firstKey, key);
        EXPECT_EQ(firstKey->GetNext(), secondKey);
        EXPECT_EQ(view.ActiveFrame(), secondKey->FrameNum());
        EXPECT_EQ(s.Steps(), 1);
        s.d.scene.Undo();
        EXPECT_EQ(KeySpans(layer), before);
        EXPECT_EQ(first->GetParent(), key);
    }
}

// Selected loose art of two separate squares: each square goes to a layer
// of its own with the new layer's name, as loose art again; the clipboard,
// text and private data alike, is as it was; pixel snapping and multiple-
// frame editing come back as they were.
TEST(SketchViewDistribute, EachSeparateAreaOfLooseArtGetsADefaultNamedLayer)
{
    LibraryScene s;
    TestSketchView view;
    CPicLayer* layer = s.d.AddLayer({3}, u"L");
    CPicFrame* key = layer->FindFrame(0);
    AddFilledRect(key, SRECT{0, 1000, 0, 1000}, kRed);
    AddFilledRect(key, SRECT{4000, 5000, 0, 1000}, kRed);
    ShapeSimplify(&key->shape);
    ShapeSelectAll(&key->shape, 1);
    layer->SetCurrent();
    view.SetPage(&s.d.scene);
    ASSERT_TRUE(view.OnUpdateDistributeToLayers());
    nubraui::clipboard::Content held;
    held.data["Kesto11Picture"] = {1, 2, 3};
    held.hasText = true;
    held.text = u"from elsewhere";
    nubraui::clipboard::PutContent(held);
    s.d.doc.SetSnapToPixels(1);
    view.SetOnionMode(CSketchView::kEditMultiple);
    const int edgesBefore = key->shape.nEdges;

    view.OnDistributeToLayers();
    EXPECT_EQ(s.Rows({}), "new[] new[] L[]");
    EXPECT_EQ(key->shape.nEdges, 0);
    std::vector<SRECT> areas;
    int edges = 0;
    for (CPicObj* row = s.d.content->GetLastChild(); row; row = row->GetPrev()) {
        CPicLayer* l = row->GetCPicLayerPtr();
        if (l == layer)
            continue;
        CPicFrame* target = l->FindFrame(0);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->GetFirstChild(), nullptr);
        EXPECT_TRUE(ShapeHasSelection(&target->shape));
        edges += target->shape.nEdges;
        SRECT tight, stroked;
        ShapeBounds(&target->shape, 0, &tight, &stroked);
        areas.push_back(tight);
    }
    EXPECT_EQ(edges, edgesBefore);
    ASSERT_EQ(areas.size(), 2u);
    // The two squares, one per layer, the back one first from the top.
    EXPECT_NE(areas[0].xmin, areas[1].xmin);
    for (const SRECT& r : areas)
        EXPECT_EQ((r.xmax - r.xmin) >> 8, 1000);  // shape units: 1/256 twip

    std::vector<uint8_t> bytes;
    EXPECT_TRUE(nubraui::clipboard::GetData("Kesto11Picture", bytes));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3}));
    std::u16string text;
    EXPECT_TRUE(nubraui::clipboard::GetText(text));
    EXPECT_EQ(text, u"from elsewhere");
    EXPECT_EQ(s.d.doc.GetSnapToPixels(), 1);
    EXPECT_EQ(view.GetOnionMode(), CSketchView::kEditMultiple);
    EXPECT_EQ(s.Steps(), 1);
    s.d.scene.Undo();
    EXPECT_EQ(s.Rows({}), "L[]");
}

// With multiple-frame editing on, Distribute to Keyframes works on the
// current frame alone, switches the editing back on, and relative frame
// markers start as many frames earlier as keyframes were made.
TEST(SketchViewDistribute, KeyframesComeBackToMultipleFrameEditingWithTheMarkersMovedBack)
{
    LibraryScene s;
    TestSketchView view;
    CPicLayer* layer = s.d.AddLayer({3}, u"L");
    CPicFrame* key = layer->FindFrame(0);
    CDocumentPage* ball = s.AddSymbol(u"Ball");
    s.Place(key, ball)->Select(true, false);
    s.Place(key, ball)->Select(true, false);
    layer->SetCurrent();
    view.SetPage(&s.d.scene);
    view.SetMarkersFollowPlayhead(true);
    view.SetOnionMode(CSketchView::kEditMultiple);
    const int start = view.GetFrameMarkStart();
    view.OnDistributeToKeyFrames();
    EXPECT_EQ(KeySpans(layer), "[0..0] [1..1] [2..2]");
    EXPECT_EQ(view.GetOnionMode(), CSketchView::kEditMultiple);
    EXPECT_EQ(view.GetFrameMarkStart(), start - 2);
}

} // namespace
