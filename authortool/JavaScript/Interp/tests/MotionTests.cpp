// The Frame's items and motion tween methods and the Timeline's motion
// methods, on a small document shown in a stage view.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "AppFramework/SketchDoc.h"
#include "History/Undo.h"
#include "JavaScript/Interp/tests/JSInterpTestSupport.h"
#include "JavaScript/Utility/JSUtilities.h"
#include "ObjectStore/ColorEffect.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "Utility/ConfigurationFolders.h"
#include "XKSBinding/XKSClipboardUtilities.h"

namespace jstest {
namespace {

// A movie clip instance on frame 0 of a ten-frame layer.
constexpr char16_t kClip[] =
    u"document.addNewRectangle({left:0,top:0,right:100,bottom:50}, 0, false, true);"
    u"document.selectAll(); document.convertToSymbol('movie clip', 'Clip', 'top left');"
    u"document.getTimeline().insertFrames(9);";

class MotionTest : public StageDocumentTest {
protected:
    void SetUp() override
    {
        StageDocumentTest::SetUp();
        XKSClipboardUtilities::InstallClipboardDocumentServices();
    }
    CString Run(const std::u16string& script) { return RunScript(script, u"motion.jsks"); }
    // The value, or "error: " and the message; `tl` the scene's timeline,
    // `fr` its first layer's frames.
    CString Try(const std::u16string& script)
    {
        return Run(u"var tl = document.getTimeline(); var fr = tl.layers[0].frames;"
                   u" try { String((function () { " +
                   script + u" })()); } catch (e) { 'error: ' + e.message; }");
    }
    // True when the script stopped without an error it could catch.
    bool Stops(const std::u16string& script)
    {
        return Try(script).Find(u"While executing") == 0;
    }
    // A motion tween over the first layer's frames 0 to 9, made by the model
    // on the page's frame selection.
    void MakeMotionTween()
    {
        Run(u"document.getTimeline().setSelectedFrames(0, 10);");
        CPicPage* page = doc->GetFirstPage()->GetContent();
        int frames = -1;
        CFrameSelection span;
        page->CreateNewMotionObject(&page->GetFrameSelection(), u"", frames, span, nullptr);
    }
    CPicFrame* Frame(int index) { return doc->GetFirstPage()->GetContent()->GetLayerFromIndex(0)->FindFrame(index); }
};

TEST_F(MotionTest, AddItemMovesShapeElementsOnlyAndNeverAFrame)
{
    Run(u"document.addNewRectangle({left:0,top:0,right:50,bottom:50}, 0, false, true);"
        u"document.addNewPrimitiveRectangle({left:100,top:0,right:150,bottom:50}, 0);"
        u"document.addNewPrimitiveOval({left:200,top:0,right:250,bottom:50});"
        u"document.selectNone(); var tl = document.getTimeline(); tl.insertFrames(9); tl.insertBlankKeyframe(5);");
    EXPECT_EQ(Try(u"return fr[0].elements.length + ',' + fr[5].elements.length;"), CString(u"3,0"));
    // The primitives move to the end of the other frame's list, one by one.
    EXPECT_EQ(Try(u"var els = fr[0].elements; fr[5].addItem(els[1]); fr[5].addItem(els[2]);"
                  u" return [fr[0].elements.length, fr[5].elements.length].join();"),
              CString(u"1,2"));
    EXPECT_EQ(Try(u"var a = fr[5].elements[0]; fr[5].addItem(a); return fr[5].elements[1] === a;"), CString(u"true"));
    // The frame's own drawing, this frame or another frame are refused.
    EXPECT_EQ(Try(u"fr[0].addItem(fr[0].elements[0]);"),
              CString(u"error: The item that you are trying to add already exists."));
    EXPECT_EQ(Try(u"fr[0].addItem(fr[0]);"), CString(u"error: The item that you are trying to add already exists."));
    EXPECT_EQ(Try(u"fr[5].addItem(fr[0].elements[0]);"), CString(u"error: addItem: Argument number 1 is invalid."));
    EXPECT_EQ(Try(u"fr[5].addItem(fr[0]);"), CString(u"error: addItem: Argument number 1 is invalid."));
    EXPECT_EQ(Try(u"fr[5].addItem({});"), CString(u"error: addItem: Argument number 1 is invalid."));
    EXPECT_EQ(Try(u"return fr[0].elements.length + ',' + fr[5].elements.length;"), CString(u"1,2"));
}

TEST_F(MotionTest, AnInstanceIsNoItemToAdd)
{
    Run(kClip);
    EXPECT_EQ(Try(u"tl.insertBlankKeyframe(5); fr = tl.layers[0].frames; return fr[5].addItem(fr[0].elements[0]);"),
              CString(u"error: addItem: Argument number 1 is invalid."));
}

TEST_F(MotionTest, AMotionTweenGivesItsXmlAndTakesItBack)
{
    Run(kClip);
    EXPECT_EQ(Try(u"return [fr[0].isMotionObject(), fr[0].convertToFrameByFrameAnimation()].join();"), CString(u"false,false"));
    EXPECT_TRUE(Stops(u"fr[0].getMotionObjectXML();")) << "a frame without motion fails without a message";
    MakeMotionTween();
    ASSERT_TRUE(Frame(0)->IsMotionObject(true));
    EXPECT_EQ(Try(u"fr = tl.layers[0].frames; var x = fr[0].getMotionObjectXML();"
                  u" return [fr[0].isMotionObject(), /^\\s*(<\\?xml[^>]*>\\s*)?<AnimationCore/.test(x)].join();"),
              CString(u"true,true"));
    const int length = Frame(0)->GetDuration();
    EXPECT_EQ(Try(u"var x = fr[0].getMotionObjectXML(); fr[0].setMotionObjectXML(x); return fr[0].isMotionObject();"),
              CString(u"true"));
    EXPECT_EQ(Frame(0)->GetDuration(), length);
    EXPECT_TRUE(Stops(u"fr[0].convertMotionObjectTo2D();"));
    EXPECT_EQ(Try(u"fr[0].convertMotionObjectTo3D(); return fr[0].is3DMotionObject();"), CString(u"true"));
    EXPECT_EQ(Try(u"fr[0].convertMotionObjectTo2D(); return fr[0].is3DMotionObject();"), CString(u"false"));
    EXPECT_EQ(Try(u"return typeof fr[0].hasMotionPath();"), CString(u"boolean"));
    EXPECT_EQ(Try(u"fr[0].setMotionObjectDuration(-5); return tl.layers[0].frames[0].duration;"), CString(u"1"));
    EXPECT_EQ(Try(u"tl.removeMotionObject(0); return tl.layers[0].frames[0].isMotionObject();"), CString(u"false"));
}

TEST_F(MotionTest, TheMotionClipboardWorksOnTheActiveTimelineOnly)
{
    Run(kClip);
    EXPECT_EQ(Try(u"document.addNewScene('Other'); var other = document.timelines[1]; document.editScene(0);"
                  u" return other.copyMotion();"),
              CString(u"error: copyMotion: Timeline object needs to be the active timeline."));
    EXPECT_EQ(Try(u"return tl.copyMotion(-1);"), CString(u"false"));
}

// A stage view whose timeline selection is the page's own, as the
// Timeline panel gives it.
class SelectionView : public TestStageView {
public:
    CFrameSelectionList* GetFrameSelectionList() override
    {
        CPicPage* content = GetPage() ? GetPage()->GetContent() : nullptr;
        return content ? &content->GetFrameSelection() : nullptr;
    }
};

class MotionObjectTest : public MotionTest {
protected:
    void SetUp() override
    {
        MotionTest::SetUp();
        view.SetPage(nullptr);
        selectionView.SetPage(doc->GetFirstPage());
        fakeViews.emplace([this] { return &selectionView; },
                          [this](CSketchDoc* d) -> CSketchView* { return d == doc.get() ? &selectionView : nullptr; });
    }
    void TearDown() override
    {
        fakeViews.reset();
        selectionView.SetPage(nullptr);
        MotionTest::TearDown();
    }
    SelectionView selectionView;
};

TEST_F(MotionObjectTest, CreateMotionObjectTweensTheFramesAndRemoveTakesTheTweenAway)
{
    Run(kClip);
    EXPECT_EQ(Try(u"tl.createMotionObject(0, 10); fr = tl.layers[0].frames;"
                  u" return [fr[0].isMotionObject(), fr[0].duration, fr[9].isMotionObject()].join();"),
              CString(u"true,10,true"));
    EXPECT_TRUE(Frame(0)->IsMotionObject(true));
    EXPECT_EQ(Try(u"tl.removeMotionObject(0, 10); return tl.layers[0].frames[0].isMotionObject();"), CString(u"false"));
    // A refused frame range makes no tween.
    EXPECT_EQ(Try(u"tl.createMotionObject('a'); return tl.layers[0].frames[0].isMotionObject();"),
              CString(u"error: createMotionObject: Argument number 1 is invalid."));
    EXPECT_FALSE(Frame(0)->IsMotionObject(true));
}

// An instance's alpha written at a frame of its motion tween is keyed in
// the motion at that frame with the value written, whether the script sets
// the element's colour properties or the document's instance alpha (the
// parameter: script setting the alpha of `c` to `a`).
class TweenAlphaTest : public MotionObjectTest, public ::testing::WithParamInterface<const char16_t*> {};

TEST_P(TweenAlphaTest, IsKeyedWithTheValueWritten)
{
    Run(kClip);
    ASSERT_EQ(Try(u"tl.createMotionObject(0, 10); return tl.layers[0].frames[0].isMotionObject();"), CString(u"true"));
    // Keys of 50, 40 then 100, and 50 again: the last equals the first
    // frame's, which the instance keeps. The mode the instance has already,
    // written again at frame 5, keys nothing.
    EXPECT_EQ(Try(u"function key(f, a) { tl.currentFrame = f; var c = tl.layers[0].frames[f].elements[0]; " +
                  std::u16string(GetParam()) +
                  u" } key(0, 50); key(5, 40); key(5, 100); key(9, 50);"
                  u" tl.currentFrame = 5; var e = tl.layers[0].frames[5].elements[0]; e.colorMode = 'alpha';"
                  u" return e.colorMode;"),
              CString(u"alpha"));
    for (const auto& [frame, alpha] : {std::pair{0, 50}, std::pair{5, 100}, std::pair{9, 50}}) {
        int kind = -1, amount = -1;
        SRGB tint{};
        ASSERT_TRUE(Frame(0)->GetColorTransformSettingsForMotionObject(frame, false, kind, amount, tint));
        EXPECT_EQ(kind, ColorTransformExtended::kAlpha) << "frame " << frame;
        EXPECT_EQ(amount, alpha) << "frame " << frame;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, TweenAlphaTest,
    ::testing::Values(u"c.colorMode = 'alpha'; c.colorAlphaPercent = a;",
                      u"document.selectNone(); document.selection = [c]; document.setInstanceAlpha(a);"),
    [](const ::testing::TestParamInfo<const char16_t*>& info) {
        return std::string(info.index == 0 ? "ElementColour" : "DocumentInstanceAlpha");
    });

// The configuration scripts behind Copy Motion and Paste Motion for
// classic tweens, run as the view runs them.
CString ConfigurationScript(const char* name)
{
    std::ifstream in(std::string(KESTO_EXAMPLES_DIR) + "/../resources/firstrun/JavaScript/" + name, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return CString::FromUtf8(text);
}

TEST_F(MotionTest, ClassicMotionIsCopiedAsXmlAndPastedAfterIt)
{
    Run(kClip);
    Run(u"var tl = document.getTimeline(); tl.insertKeyframe(9); tl.currentFrame = 9;"
        u" var c = tl.layers[0].frames[9].elements[0]; c.x += 100; c.colorMode = 'alpha'; c.colorAlphaPercent = 40;"
        u" var f = tl.layers[0].frames[0]; f.tweenType = 'motion'; f.tweenEasing = 30; f.hasCustomEase = true;"
        u" f.setCustomEase('all', [{x:0,y:0},{x:0.5,y:0},{x:0.5,y:1},{x:1,y:1}]); tl.setSelectedFrames(0, 10, true);");
    EXPECT_EQ(Run(ConfigurationScript("CopyMotion.jsks").Str()), CString(u"copied"));
    EXPECT_NE(Try(u"return kesto.getPrefString('MotionClipboard', 'ClassicMotion');").Find(u"<key offset=\"9\""), -1);
    EXPECT_EQ(Try(u"tl.setSelectedFrames(10, 11, true); return 'ok';"), CString(u"ok"));
    EXPECT_EQ(Run(ConfigurationScript("PasteMotion.jsks").Str()), CString(u"pasted"));
    EXPECT_EQ(Try(u"var f = tl.layers[0].frames; var a = f[0].elements[0], b = f[19].elements[0];"
                  u" return [tl.layers[0].frameCount, f[10].startFrame, f[10].tweenType, f[10].tweenEasing,"
                  u" f[10].hasCustomEase, f[10].getCustomEase('all').length, f[19].startFrame, b.x - a.x,"
                  u" b.colorMode == f[9].elements[0].colorMode, b.colorAlphaPercent].join();"),
              CString(u"20,10,motion,30,true,4,19,100,true,40"));
    // As ActionScript: a classic tween has none.
    EXPECT_EQ(Run(ConfigurationScript("CopyMotionAsAS3.jsks").Str()), CString(u""));
}

// Paste Motion Special for classic tweens has no properties to leave out:
// it runs the configuration's Paste Motion script, and pastes nothing
// without that script or without a copied motion.
TEST_F(MotionTest, ClassicMotionSpecialPastesAllOfTheCopiedMotion)
{
    Run(kClip);
    Run(u"var tl = document.getTimeline(); tl.insertKeyframe(9); tl.currentFrame = 9;"
        u" var c = tl.layers[0].frames[9].elements[0]; c.x += 100; c.colorMode = 'alpha'; c.colorAlphaPercent = 40;"
        u" var f = tl.layers[0].frames[0]; f.tweenType = 'motion'; f.tweenEasing = 30; f.hasCustomEase = true;"
        u" f.setCustomEase('all', [{x:0,y:0},{x:0.5,y:0},{x:0.5,y:1},{x:1,y:1}]); tl.setSelectedFrames(0, 10, true);");
    ASSERT_EQ(Run(ConfigurationScript("CopyMotion.jsks").Str()), CString(u"copied"));
    EXPECT_EQ(Try(u"tl.setSelectedFrames(10, 11, true); return 'ok';"), CString(u"ok"));
    const std::filesystem::path scripts =
        std::filesystem::path(SketchUtilities::GetConfigurationPath(true, SketchUtilities::kUserConfig).ToUtf8()) /
        "JavaScript";
    const std::filesystem::path paste = scripts / "PasteMotion.jsks";
    std::filesystem::remove(paste);
    EXPECT_EQ(Run(ConfigurationScript("PasteMotionSpecial.jsks").Str()), CString(u""));
    EXPECT_EQ(Try(u"return tl.layers[0].frameCount;"), CString(u"10"));

    std::filesystem::create_directories(scripts);
    std::ofstream(paste, std::ios::binary) << ConfigurationScript("PasteMotion.jsks").ToUtf8();
    EXPECT_EQ(Run(ConfigurationScript("PasteMotionSpecial.jsks").Str()), CString(u"pasted"));
    EXPECT_EQ(Try(u"var f = tl.layers[0].frames; var a = f[0].elements[0], b = f[19].elements[0];"
                  u" return [tl.layers[0].frameCount, f[10].startFrame, f[10].tweenType, f[10].tweenEasing,"
                  u" f[10].hasCustomEase, f[10].getCustomEase('all').length, f[19].startFrame, b.x - a.x,"
                  u" b.colorMode == f[9].elements[0].colorMode, b.colorAlphaPercent].join();"),
              CString(u"20,10,motion,30,true,4,19,100,true,40"));

    Run(u"kesto.setPrefString('MotionClipboard', 'ClassicMotion', '');");
    EXPECT_EQ(Run(ConfigurationScript("PasteMotionSpecial.jsks").Str()), CString(u""));
    EXPECT_EQ(Try(u"return tl.layers[0].frameCount;"), CString(u"20"));
    std::filesystem::remove(paste);
}

}  // namespace
}  // namespace jstest
