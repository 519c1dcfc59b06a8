// A stage view and a document as the live stage player sees them, for the
// live stage's tests: the view records its invalidations. And the renderer's
// drawing of a page with the measure the stage's pixels are held to by it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicShapeIter.h"
#include "ObjectStore/StageDisplayObject.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/StagePlayer.h"
#include "Renderer/Draw.h"
#include "Preferences/KSPreferences.h"
#include "LiveStage/LiveStage.h"
#include "LiveStage/LiveStageDocument.h"
#include "StageView/StageView.h"
#include "LiveStage/ViewStage.h"
#include "Stage/core/StageCoreLibrary.h"
#include "TestMovie/PlayerManager.h"
#include "Utility/ConfigurationFolders.h"
#include "playerengine/BitBuffer.h"

namespace livestagetest {

class TestView : public CStagePlayerView {
public:
    CPicPage* PageObj() override { return nullptr; }
    CSketchDoc* GetDocument() override { return nullptr; }
    int ActiveFrame() override { return frame; }
    SFIXED GetScale() override { return fixed1; }
    void DocToDevice(MATRIX* out, bool, bool) override { *out = MATRIX{3277, 0, 0, 3277, 0, 0}; }
    void SetStagePlayer(IStagePlayer*) override {}
    IStagePlayer* GetStagePlayer(bool) override { return nullptr; }
    void DrawUnderOverLay(CBitBuffer*, const StageDeviceRect&, bool) override {}
    void SPV_InvalidateRect(const StageDeviceRect* rect, bool) override
    {
        invalidated.push_back(rect ? *rect : StageDeviceRect{-1, -1, -1, -1});
    }
    void SPV_GetInvalidRect(StageDeviceRect& out) override { out = pending; }
    void SPV_ValidateBufferRect() override { ++validations; }
    void RefreshSelectionHandles() override { ++handleRefreshes; }
    bool IsFloatingSymbolView() override { return floating; }
    int GetMode() override { return mode; }
    void InvalidateMotionObjectPath(CPicObj*) override { ++motionPathInvalidations; }

    std::vector<StageDeviceRect> invalidated;
    StageDeviceRect pending;
    int validations = 0;
    int handleRefreshes = 0;
    int motionPathInvalidations = 0;
    bool floating = false;
    int mode = 0;
    int frame = 0;
};

// A document view of `width` by `height` pixels, active, that draws into a
// bitmap of its own.
template <int32_t width = 640, int32_t height = 480>
class SizedView : public CSketchView
{
public:
    SRECT GetScreenRect() override { return SRECT{0, kWidth, 0, kHeight}; }
    void SPV_GetClientRect(StageDeviceRect& out) override { out = StageDeviceRect{0, 0, kWidth, kHeight}; }
    bool IsActiveView() override { return true; }
    CBitBuffer& Bits() { return bits_; }
    static constexpr int32_t kWidth = width, kHeight = height;
};

// A scroll view that goes wherever it is asked to, showing `width` by
// `height` pixels (a view's with SetScrollHost).
template <int32_t width = 640, int32_t height = 480>
class FreeScroll : public SketchScrollHost
{
public:
    SRECT GetContentRect() override { return content; }
    void SetContentRect(const SRECT& rect) override { content = rect; }
    SRECT GetViewedContentRect() override { return viewed; }
    void ScrollIntoView(const SRECT& rect) override { viewed = rect; }
    SRECT content{0, 0, 0, 0};
    SRECT viewed{0, width, 0, height};
};

// A walk over the objects given, in order.
class ListWalk : public CPicShapeIter {
public:
    explicit ListWalk(std::vector<CPicObj*> objects) : m_objects(std::move(objects)) {}
    void Reset() override { m_at = 0; }
    CPicObj* Next() override { return m_at < m_objects.size() ? m_objects[m_at++] : nullptr; }

private:
    std::vector<CPicObj*> m_objects;
    std::size_t m_at = 0;
};

// A 550 × 400 pixel document of ActionScript 3 (by default) in full preview.
class TestDocument : public LiveStageDocument {
public:
    SRECT PaperBounds() override { return SRECT{0, 11000, 0, 8000}; }
    int DrawMode() override { return 4; }
    double FieldOfView() override { return 55; }
    SPOINT VanishingPoint() override { return SPOINT{5500, 4000}; }
    bool UndoModeIsDocLevel() override { return true; }
    int ActionScriptVersion() override { return version; }
    void SetPlayerAborted(bool aborted) override { this->aborted = aborted; }
    bool aborted = false;
    int version = 3;
};

// A live stage of its own for a test view and document, its stage movie
// loaded, with an external shape of id 4 made on it (0 where none was).
struct StageWithAShape {
    StageWithAShape()
    {
        player.LoadStageMovie(&doc);
        QXAtom args[2] = {0, player.IntToAtom(4)};
        shape = player.CreateASObject("authoring.authExternalShape", 1, args);
    }
    PlayerManager manager;
    TestView view;
    TestDocument doc;
    CStagePlayer player{&view, &doc, &manager};
    QXAtom shape = 0;
};

// The object store's classes registered, the stage movie's marker written
// and the live stage turned on in the preferences: what a document needs
// before it is given a live stage that draws rich text.
inline void PrepareLiveStage()
{
    ObjectStoreClassInit();
    ASSERT_TRUE(
        WriteStageMovieMarker(SketchUtilities::GetConfigurationPath(true, SketchUtilities::kAppConfig).ToUtf8()));
    kestoprocore::KSPreferences::WriteProfileBool(u"ZuzorArod", u"EnableZuzorArod", true);
}

// A stage player for `view` and `doc` (the stage movie's marker written
// first) into `player`, its stage movie loaded and `view` its active view.
inline void LoadedStagePlayer(std::unique_ptr<CStagePlayer>& player, CStagePlayerView& view, LiveStageDocument& doc,
                              PlayerManager& manager)
{
    ASSERT_TRUE(
        WriteStageMovieMarker(SketchUtilities::GetConfigurationPath(true, SketchUtilities::kAppConfig).ToUtf8()));
    player = std::make_unique<CStagePlayer>(&view, &doc, &manager);
    player->LoadStageMovie(&doc);
    ASSERT_TRUE(player->IsMovieLoaded());
    player->SetActiveView(&view);
}

// `view`'s stage in `player` into `stage`, drawing no timelines, showing
// `page` (given the stage player id 7) on its one level.
inline void PageOnViewStage(CStagePlayer& player, CStagePlayerView& view, CPicPage& page, ViewStage*& stage)
{
    stage = player.ViewStageOf(&view);
    ASSERT_NE(stage, nullptr);
    stage->drawTimeline = [](CPicObj*, DrawContext&) {};
    page.SetStagePlayerId(7);
    stage->SetPage(&page);
    ASSERT_EQ(stage->Levels().size(), 1u);
}

// A display object of `shape` given the text loaded under `key` by the
// stage movie's "LoadText"; answers its atom.
inline std::int64_t LoadedText(CStagePlayer& player, CPicShape& shape, const char* key)
{
    StageDisplayObject* d = player.GetMemoryManager().CreateStageDisplayObject(&shape);
    QXAtom args[3] = {player.Root(), d->Atom(), player.StringToAtom(key, false)};
    player.InvokeBoundMethod(player.BoundRootMethod("LoadText"), 2, args);
    return d->Atom();
}

// The first line of a text's second column of lines: the first that stands
// no further left than the line before it (-1 where there is none).
inline int SecondColumnsFirstLine(const CPicText* text)
{
    for (int i = 1; i < text->nLines; ++i)
        if (text->lines[size_t(i)].x >= text->lines[size_t(i - 1)].x)
            return i;
    return -1;
}

// `object` drawn by the renderer at full quality into `bits` (of the size
// wanted), mapped by `toPixels`, over `background`: what the stage's drawing
// is compared with.
inline void DrawByRenderer(CPicObj* object, const MATRIX& toPixels, CBitBuffer& bits, SRGB background)
{
    CDrawBits draw(&bits, true, true);
    draw.viewOptions.fullQuality = true;
    draw.Concat(&toPixels);
    draw.SetFrame(0);
    draw.FillBackground(background);
    object->Draw(&draw);
    draw.DrawFlush();
}

// `page` drawn at 20 twips a pixel, `width` × `height` pixels on white, by
// the live stage `player` into `staged` and by the renderer into `rendered`.
inline void DrawBothWays(CStagePlayer* player, CPicPage* page, int32_t width, int32_t height, CBitBuffer& staged,
                         CBitBuffer& rendered)
{
    SRGB white;
    white.all = 0xFFFFFFFFu;
    const SRECT twips{0, width * 20, 0, height * 20}, pixels{0, width, 0, height};
    ASSERT_TRUE(staged.CreateBits(width, height));
    ASSERT_TRUE(rendered.CreateBits(width, height));
    MATRIX onStage, toPixels;
    MatrixMap(&twips, &twips, &onStage);
    MatrixMap(&twips, &pixels, &toPixels);
    player->DrawPage(page, &onStage, &staged, white, 0, false);
    DrawByRenderer(page, toPixels, rendered, white);
}

// Where two drawings (of one size) differ by more than `by` in any channel,
// a flag a pixel, row by row.
inline std::vector<bool> Differences(CBitBuffer& a, CBitBuffer& b, int by = 2)
{
    std::vector<bool> off(static_cast<std::size_t>(a.width()) * static_cast<std::size_t>(a.height()));
    for (int32_t y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const uint8_t*>(a.Row(y));
        const auto* q = reinterpret_cast<const uint8_t*>(b.Row(y));
        for (int32_t x = 0; x < a.width(); ++x) {
            bool differs = false;
            for (int c = 0; c < 4; ++c)
                differs = differs || std::abs(int{p[x * 4 + c]} - int{q[x * 4 + c]}) > by;
            off[static_cast<std::size_t>(y) * static_cast<std::size_t>(a.width()) + static_cast<std::size_t>(x)] =
                differs;
        }
    }
    return off;
}

// The share of the pixels of `a` and `b` (of one size) that differ by more
// than `by` in any channel.
inline double Outliers(CBitBuffer& a, CBitBuffer& b, int by = 2)
{
    const std::vector<bool> off = Differences(a, b, by);
    return static_cast<double>(std::count(off.begin(), off.end(), true)) /
           (static_cast<double>(a.width()) * a.height());
}

// Editing views drawn through the live stage while it lives (the stage
// movie's marker written and the live stage turned on first), as before
// after.
struct ViewsOnStage {
    ViewsOnStage()
    {
        WriteStageMovieMarker(SketchUtilities::GetConfigurationPath(true, SketchUtilities::kAppConfig).ToUtf8());
        kestoprocore::KSPreferences::WriteProfileBool(u"ZuzorArod", u"EnableZuzorArod", true);
        was = CStagePlayer::ViewsOnStage();
        CStagePlayer::SetViewsOnStage(true);
    }
    ~ViewsOnStage() { CStagePlayer::SetViewsOnStage(was); }
    bool was;
};

// `from`'s pixels copied into `to`, made the same size.
inline void Copy(CBitBuffer& from, CBitBuffer& to)
{
    ASSERT_TRUE(to.CreateBits(from.width(), from.height()));
    for (int32_t y = 0; y < from.height(); ++y)
        std::copy(from.Row(y), from.Row(y) + from.width(), to.Row(y));
}

// The view drawn through the stage into `staged`, then by the renderer
// (left in the view's bits); answers the share of outliers.
template <class View>
double DrawBothWays(View& view, CBitBuffer& staged)
{
    view.InvalidateBufferRect(nullptr);
    EXPECT_TRUE(view.UpdateBuffer());
    Copy(view.Bits(), staged);
    view.SetUseZuzorArod(false);
    view.InvalidateBufferRect(nullptr);
    EXPECT_TRUE(view.UpdateBuffer());
    view.SetUseZuzorArod(true);
    return Outliers(view.Bits(), staged);
}

#ifdef KESTO_EXAMPLES_DIR
// The example `name` (examples/<name>/<name>.xks) opened, with a live
// stage of its own.
struct OpenExample {
    explicit OpenExample(const std::string& name)
    {
        const std::filesystem::path file = std::filesystem::path(KESTO_EXAMPLES_DIR) / name / (name + ".xks");
        opened = doc.OnOpenDocument(CString::FromUtf8(file.string()).GetString());
        if (opened)
            manager = &GiveLiveStage(doc);
    }
    CSketchDoc doc{0};
    bool opened = false;
    SketchDocStagePlayerManager* manager = nullptr;
};

// The example `name` opened and its first page shown in a `View` at 100 %
// (the view left as made where the example did not open).
template <class View>
struct ExampleOnView {
    explicit ExampleOnView(const std::string& name) : example(name)
    {
        if (!example.opened)
            return;
        view.SetPage(example.doc.GetFirstPage());
        view.Zoom(SFIXED{3277}, nullptr);
    }
    OpenExample example;
    View view;
};
#endif

} // namespace livestagetest
