// The Timeline's ruler guides and playback in the stage view.
#include <string>

#include "AppFramework/SketchDoc.h"
#include "JavaScript/Interp/tests/JSInterpTestSupport.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/GuideLine.h"
#include "ObjectStore/PicPage.h"

namespace jstest {
namespace {

// Scripts act on the document through Try while Guides looks at the stored page directly, so a
// test can compare what a script sees with what the page holds.
class TimelineGuidesTest : public StageDocumentTest {
protected:
    // The value, or "error: " and the message; `tl` the scene's timeline.
    CString Try(const std::u16string& script)
    {
        // The inner function lets a script use return, and String makes the answer comparable
        // text: true becomes "true". A throw comes back as text too.
        return RunScript(u"var tl = document.getTimeline(); try { String((function () { " + script +
                             u" })()); } catch (e) { 'error: ' + e.message; }",
                         u"guides.jsks");
    }
    // A reference to the page's own list, so a test can store a position that is no whole number
    // of pixels.
    VectorOfCGuideLine& Guides() { return doc->GetFirstPage()->GetContent()->GetGuides(); }
};

TEST_F(TimelineGuidesTest, GuidesAreStoredInTwipsAndReadBackInOrder)
{
    EXPECT_EQ(Try(u"return tl.setGuidelines('<guidelines><guideline direction=\"v\">100</guideline>"
                  u"<guideline direction=\"h\">50</guideline></guidelines>');"),
              CString(u"true"));
    ASSERT_EQ(Guides().size(), 2u);
    EXPECT_TRUE(Guides()[0].IsVertical());
    // 100 pixels at 20 twips each.
    EXPECT_EQ(Guides()[0].Location(), 2000);
    EXPECT_FALSE(Guides()[1].IsVertical());
    EXPECT_EQ(Guides()[1].Location(), 1000);
    EXPECT_EQ(Try(u"return tl.getGuidelines().replace(/\\n/g, '');"),
              CString(u"<guidelines><guideline direction=\"v\">100</guideline>"
                      u"<guideline direction=\"h\">50</guideline></guidelines>"));
    // A position between whole pixels reads rounded toward zero.
    Guides()[1] = CGuideLine(false, 1010);
    // 1010 / 20 is 50.5. The "<" straight after 50 in the pattern rules out a fraction.
    EXPECT_EQ(Try(u"return /\"h\">50</.test(tl.getGuidelines());"), CString(u"true"));
    // False here does not mean the guides were kept: the list is empty afterwards.
    EXPECT_EQ(Try(u"return tl.setGuidelines('');"), CString(u"false"));
    EXPECT_TRUE(Guides().empty());
    EXPECT_EQ(Try(u"return tl.setGuidelines();"), CString(u"error: setGuidelines: Argument number 1 is invalid."));
}

TEST_F(TimelineGuidesTest, PlaybackStartsAndStopsOnceInTheStageView)
{
    EXPECT_EQ(Try(u"tl.stopPlayback(); return 1;"), CString(u"1"));
    EXPECT_FALSE(view.Playing());
    EXPECT_EQ(Try(u"tl.startPlayback(); tl.startPlayback(); return 1;"), CString(u"1"));
    EXPECT_TRUE(view.Playing());
    // One stop is enough after two starts, so starts are not counted.
    EXPECT_EQ(Try(u"tl.stopPlayback(); return 1;"), CString(u"1"));
    EXPECT_FALSE(view.Playing());
}

TEST_F(TimelineGuidesTest, BoundsJoinTheLayersShownAtTheFrame)
{
    EXPECT_EQ(Try(u"return tl.getBounds();"), CString(u"0"));
    // The layer added next spans 200 to 300 across from top 0: hidden it leaves the right edge at
    // 110, counted it gives 300 and top 0.
    EXPECT_EQ(Try(u"document.addNewRectangle({left:10,top:20,right:110,bottom:70}, 0, false, true);"
                  u" var r = tl.getBounds(1); return [r.left, r.top, r.right, r.bottom].join();"),
              CString(u"10,20,110,70"));
    // A hidden layer counts only when asked for.
    EXPECT_EQ(Try(u"tl.addNewLayer('B'); document.addNewRectangle({left:200,top:0,right:300,bottom:40}, 0, false, true);"
                  u" tl.layers[tl.findLayerIndex('B')[0]].visible = false;"
                  u" var a = tl.getBounds(1, false), b = tl.getBounds(1, true); return [a.right, b.right, b.top].join();"),
              CString(u"110,300,0"));
    // A frame with nothing shown answers the number 0, not an error.
    EXPECT_EQ(Try(u"return tl.getBounds(5);"), CString(u"0"));
}

}  // namespace
}  // namespace jstest
