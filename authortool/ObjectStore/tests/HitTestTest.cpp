// Selection, hit testing, lasso answers and drawing walks of pages and
// layers, with masks, guides and hidden layers.
#include <gtest/gtest.h>

#include <string>

#include "AppFramework/SketchDoc.h"
#include "ObjectStore/DrawContext.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "Preferences/KSPreferences.h"
#include "TimelineFixture.h"

namespace hit_test_tests {

// A stage object hit inside its rectangle, answering a fixed lasso code and
// logging its drawing.
class Patch : public CPicShape
{
public:
    // The patch borrows the log and appends to it when drawn, so the string has to outlive any
    // drawing. The lasso code is what PathCompare returns whatever path it is given.
    Patch(std::string name, SRECT rect, std::string* log, int lasso = 0)
        : m_name(std::move(name)), m_rect(rect), m_log(log), m_lasso(lasso)
    {
    }
    // Half-open on both axes: a rectangle from 0 to 100 is hit at 0 and at 99 but not at 100, so
    // rectangles that share an edge never both answer.
    bool HitTest(CPicHitTest* probe) override
    {
        return probe->point.x >= m_rect.xmin && probe->point.x < m_rect.xmax && probe->point.y >= m_rect.ymin &&
               probe->point.y < m_rect.ymax;
    }
    int PathCompare(PATH*, int, bool) override { return m_lasso; }
    void GetBounds(CPicBounds* bounds, bool, bool) override { bounds->Add(&m_rect, -kLastFrame, kLastFrame); }
    void Draw(CDraw*) override { *m_log += m_name + ' '; }
    void DrawMovie(IMovieBuilder*) override { *m_log += m_name + ' '; }

private:
    std::string m_name;
    SRECT m_rect;
    std::string* m_log;
    int m_lasso;
};

// Writes the clip calls as words into the same log the patches write their names to, so one string
// shows how clipping and drawing interleave. Handle kinds and highlight categories are kept apart,
// in call order.
class LoggingDraw : public CDraw
{
public:
    LoggingDraw(std::string* log, unsigned flags) : m_log(log), m_flags(flags) {}
    // The flags are fixed at construction; with kCanClip the tree makes clip calls, with 0 it
    // makes none.
    unsigned GetFlags() const override { return m_flags; }
    void DefineClip() override { *m_log += "define "; }
    void BeginClip() override { *m_log += "begin "; }
    void EndClip() override { *m_log += "end "; }
    void DrawHandle(const SPOINT& p, int kind) override { handles.push_back(kind); }
    void DrawHighlightRect(const SRECT*, bool, int category) override { categories.push_back(category); }
    std::vector<int> handles;
    std::vector<int> categories;

private:
    std::string* m_log;
    unsigned m_flags;
};

// The export counterpart of LoggingDraw, using the same words so that both walks can be compared.
// The owner stays null unless a test sets it, and then the export is an ordinary one.
class LoggingBuilder : public IMovieBuilder
{
public:
    explicit LoggingBuilder(std::string* log) : m_log(log) {}
    int FrameNum() const override { return 0; }
    // Counts up before returning, so the first ID is 1 and no ID repeats within one builder.
    int CreateNewLayerID(CPicLayer*) override { return ++m_ids; }
    void RestoreLayerID(int) override {}
    void DefineClip() override { *m_log += "define "; }
    void BeginClip() override { *m_log += "begin "; }
    void EndClip() override { *m_log += "end "; }
    CPicObj* GetExportAsBitmapOwnerClip() override { return owner; }
    CPicObj* owner = nullptr;

private:
    std::string* m_log;
    int m_ids = 0;
};

// A clip instance exported as a bitmap (`exported`) whose bitmap object may
// stand in for it (`enabled`).
class BitmapClip : public CPicObj
{
public:
    BitmapClip(bool enabled, bool exported)
    {
        // The base pointer refers to the member below, so the effects live exactly as long as this
        // object and are not allocated separately.
        m_effects = &effects;
        effects.AddCapabilities(GraphicEffectInstance::kSupportsExportAsBitmap);
        // Mode 2 makes the clip count as exported in these tests, mode 0 does not.
        effects.SetBitmapMode(exported ? 2 : 0);
        effects.SetBitmapObjectEnabled(enabled);
    }
    // The effects member is destroyed before the base destructor runs, so the base pointer is
    // cleared here while it still points at a live object.
    ~BitmapClip() override { m_effects = nullptr; }
    GraphicEffectInstance effects{this};
};

class HitTestTest : public ::testing::Test
{
protected:
    // Adds a layer holding one patch on its first frame. Each call puts its layer above the
    // earlier ones, so the order of calls in a test is the order from bottom to top.
    CPicLayer* Layer(const char16_t* name, const char* patch, SRECT rect, int lasso = 0)
    {
        CPicLayer* layer = t.AddLayer({1}, name);
        layer->FindFrame(0)->AddChild(new Patch(patch, rect, &log, lasso));
        return layer;
    }
    static CPicHitTest At(int x, int y)
    {
        CPicHitTest probe;
        probe.point = SPOINT{x, y};
        return probe;
    }

    TimelineDocument t;
    // Destroyed before t, because members go in reverse order. The patches in t still hold its
    // address then, so a Patch must not log from a destructor.
    std::string log;
};

TEST_F(HitTestTest, MasksClipDrawingAndHitsAndAreDrawnAgainWithoutClipping)
{
    // Bottom to top: two masked layers under one mask, then a free layer.
    CPicLayer* a = Layer(u"a", "A", SRECT{0, 100, 0, 100});
    // B covers x 200 to 299 and the mask 0 to 249, so B shows and is hit only from 200 to 249.
    CPicLayer* b = Layer(u"b", "B", SRECT{200, 300, 0, 100});
    CPicLayer* mask = Layer(u"mask", "M", SRECT{0, 250, 0, 100});
    Layer(u"free", "F", SRECT{500, 600, 0, 100});
    mask->SetClipLayer(true);
    a->AttachMask(mask);
    b->AttachMask(mask);

    // Each masked layer gets a clip of its own: the mask is drawn between define and begin to form
    // it, and the layer's content between begin and end. M therefore appears twice, once for A and
    // once for B.
    LoggingDraw clipping(&log, CDraw::kCanClip);
    t.content->Draw(&clipping);
    EXPECT_EQ(log, "define M begin A end define M begin B end F ");

    log.clear();
    // Without the flag the mask is drawn as plain content straight after each layer it masks,
    // which puts it on top of that layer.
    LoggingDraw plain(&log, 0);
    t.content->Draw(&plain);
    EXPECT_EQ(log, "A M B M F ");

    // Export shares one clip between consecutive layers under one mask.
    log.clear();
    LoggingBuilder builder(&log);
    t.content->DrawMovie(&builder);
    EXPECT_EQ(log, "define M begin A B end F ");

    // A masked layer is hit only where the mask is hit too. At 220 both B and the mask answer, at
    // 280 only B does, and at 150 only the mask, which never counts by itself.
    const struct
    {
        int x;
        bool hit;
    } cases[] = {
        {50, true},    // A inside the mask
        {220, true},   // B inside the mask
        {280, false},  // B outside the mask
        {550, true},   // the free layer
        {150, false},  // the mask alone is not hit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        CPicHitTest probe = At(c.x, 50);
        EXPECT_EQ(t.content->HitTest(&probe), c.hit);
    }
    // The same point that missed above now hits B, because the probe asks for layers as if they
    // had no mask.
    CPicHitTest unmasked = At(280, 50);
    unmasked.layersWithoutMasking = true;
    EXPECT_TRUE(t.content->HitTest(&unmasked));
}

TEST_F(HitTestTest, ExportOfAClipAsABitmapStopsAfterItsFirstDrawnLayer)
{
    // Bottom to top: a masked layer, a guide, two plain layers.
    CPicLayer* masked = Layer(u"masked", "A", SRECT{0, 100, 0, 100});
    CPicLayer* mask = Layer(u"mask", "M", SRECT{0, 100, 0, 100});
    Layer(u"guide", "G", SRECT{0, 100, 0, 100})->SetGuide(true);
    Layer(u"b", "B", SRECT{0, 100, 0, 100});
    mask->SetClipLayer(true);
    masked->AttachMask(mask);

    // The first flag enables the bitmap object and the second marks the clip as exported. Only
    // with both does the walk stop after A; with either one missing it goes on to B. The guide G
    // is left out in each case.
    const struct
    {
        bool first, second;
        const char* drawn;
    } cases[] = {
        {true, true, "define M begin A end "},
        {true, false, "define M begin A end B "},
        {false, true, "define M begin A end B "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drawn);
        // The constructor takes enabled first and exported second, the same order as the fields of
        // the case.
        BitmapClip clip(c.first, c.second);
        LoggingBuilder builder(&log);
        builder.owner = &clip;
        log.clear();
        t.content->DrawMovie(&builder);
        EXPECT_EQ(log, c.drawn);
    }
}

TEST_F(HitTestTest, HiddenLayersFollowTheInvisibleLayerSetting)
{
    CPicLayer* hidden = Layer(u"hidden", "H", SRECT{0, 100, 0, 100});
    Layer(u"shown", "S", SRECT{200, 300, 0, 100});
    CPicLayer* guide = Layer(u"guide", "G", SRECT{0, 100, 0, 100});
    guide->SetGuide(true);
    hidden->SetHidden(true, false);

    // Under the fixture's initial setting the hidden layer is still drawn and hit, while the guide
    // is not drawn even though it is visible.
    LoggingDraw draw(&log, 0);
    t.content->Draw(&draw);
    EXPECT_EQ(log, "H S ");
    CPicHitTest probe = At(50, 50);
    EXPECT_TRUE(t.content->HitTest(&probe));

    // With setting 0 the hidden layer drops out of both drawing and hit testing. The guide covers
    // the same rectangle as H, so the miss at 50 also shows that a guide is not hit.
    t.doc.SetInvisibleLayerSetting(0);
    log.clear();
    t.content->Draw(&draw);
    EXPECT_EQ(log, "S ");
    EXPECT_FALSE(t.content->HitTest(&probe));
}

TEST_F(HitTestTest, TopmostChildAnswersFirst)
{
    CPicLayer* layer = Layer(u"layer", "low", SRECT{0, 100, 0, 100});
    layer->FindFrame(0)->AddChild(new Patch("high", SRECT{50, 150, 0, 100}, &log));
    // x = 60 lies in both patches, 120 only in the upper one (50 to 149) and 200 in neither.
    CPicHitTest probe = At(60, 10);
    EXPECT_TRUE(layer->FindFrame(0)->HitTest(&probe));
    probe = At(120, 10);
    EXPECT_TRUE(t.content->HitTest(&probe));
    probe = At(200, 10);
    EXPECT_FALSE(t.content->HitTest(&probe));
}

TEST_F(HitTestTest, LassoAnswersCombine)
{
    CPicFrame* frame = t.AddLayer({1})->FindFrame(0);
    // A frame without children answers 0, the neutral value for the combining below.
    EXPECT_EQ(frame->PathCompare(nullptr, 0, false), 0);
    frame->AddChild(new Patch("a", SRECT{0, 1, 0, 1}, &log, 2));
    frame->AddChild(new Patch("b", SRECT{0, 1, 0, 1}, &log, 0));
    // The children's codes combine as bits: 2 with 0 stays 2, and adding 1 gives 3.
    EXPECT_EQ(frame->PathCompare(nullptr, 0, false), 2);
    frame->AddChild(new Patch("c", SRECT{0, 1, 0, 1}, &log, 1));
    EXPECT_EQ(frame->PathCompare(nullptr, 0, false), 3);
}

TEST_F(HitTestTest, ContactSensitiveLassoIgnoresPartlyTouchedMaskedLayers)
{
    Layer(u"plain", "P", SRECT{0, 1, 0, 1}, 2);
    CPicLayer* masked = Layer(u"masked", "A", SRECT{0, 1, 0, 1}, 3);
    CPicLayer* mask = Layer(u"mask", "M", SRECT{0, 1, 0, 1}, 0);
    mask->SetClipLayer(true);
    masked->AttachMask(mask);

    // With the setting on, the masked layer's 3 is dropped and only the plain layer's 2 remains.
    // With it off, 2 and 3 combine to 3.
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"Contact Sensitive Selection", 1);
    EXPECT_EQ(t.content->PathCompare(nullptr, 0, false), 2);
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"Contact Sensitive Selection", 0);
    EXPECT_EQ(t.content->PathCompare(nullptr, 0, false), 3);
    // The preference is written through a static call and outlives the fixture, so it is put back
    // to 1 for the tests that run later in the same process.
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"Contact Sensitive Selection", 1);
}

TEST_F(HitTestTest, SelectingMakesTheLayerCurrentAndLockedObjectsStayUnselected)
{
    CPicLayer* lower = Layer(u"lower", "L", SRECT{0, 1, 0, 1});
    CPicLayer* upper = Layer(u"upper", "U", SRECT{0, 1, 0, 1});
    upper->SetCurrent();
    CPicObj* object = lower->FindFrame(0)->GetFirstChild();

    // A quiet selection changes only the bit.
    object->Select(true, true);
    EXPECT_TRUE(object->IsSelected());
    EXPECT_TRUE(upper->IsCurrent());
    // Clears the bit again, so that the selection below is a real change and not a repeat.
    object->Select(false, true);

    t.Begin();
    object->Select(true, false);
    t.End();
    EXPECT_TRUE(object->IsSelected());
    // Selecting without the quiet flag also makes the object's layer current, which takes that
    // state away from the upper layer.
    EXPECT_TRUE(lower->IsCurrent());
    EXPECT_FALSE(upper->IsCurrent());

    // Locking deselects; unlocking does not reselect; a locked object
    // cannot be selected and records nothing.
    t.Begin();
    object->Lock(true, false);
    t.End();
    EXPECT_FALSE(object->IsSelected());
    // Counted after the lock has been recorded, so any step added by the refused selection would
    // show as a difference.
    const int steps = t.UndoCount();
    t.Begin();
    object->Select(true, false);
    t.End();
    EXPECT_FALSE(object->IsSelected());
    EXPECT_EQ(t.UndoCount(), steps);
    object->Lock(false, false);
    EXPECT_FALSE(object->IsSelected());
}

TEST_F(HitTestTest, HighlightCategoriesAndHandles)
{
    CPicFrame* frame = t.AddLayer({1})->FindFrame(0);
    auto* shape = new CPicShape;
    frame->AddChild(shape);
    LoggingDraw draw(&log, 0);
    SRECT rect{0, 1, 0, 1};
    shape->DrawHighlightRect(&draw, &rect, false);
    shape->SetFloater(true);
    shape->DrawHighlightRect(&draw, &rect, false);
    shape->SetObjectBits(2);
    shape->DrawHighlightRect(&draw, &rect, false);

    // A group of floater shapes with its first object bit set.
    auto* group = new CPicShape;
    frame->AddChild(group);
    auto* inner = new CPicShape;
    inner->SetFloater(true);
    group->AddChild(inner);
    group->SetObjectBits(1);
    EXPECT_TRUE(group->IsFloaterGroup());
    EXPECT_TRUE(group->GetMultiPicObj());
    group->DrawHighlightRect(&draw, &rect, false);
    // One category per call above: the plain shape gives 2, the floater 0, the floater with object
    // bits 2 gives 3, and the group of floaters gives 1.
    EXPECT_EQ(draw.categories, (std::vector<int>{2, 0, 3, 1}));

    // No transformation point and no default: no centre handle.
    shape->DrawCenterPoint(&draw);
    EXPECT_TRUE(draw.handles.empty());
    const SPOINT center{10, 10};
    // Once a centre is set the same call draws a handle of kind 134; the registration point
    // follows with kind 4.
    shape->SetCenter(&center);
    shape->DrawCenterPoint(&draw);
    shape->DrawRegPoint(&draw);
    EXPECT_EQ(draw.handles, (std::vector<int>{134, 4}));
}

} // namespace hit_test_tests
