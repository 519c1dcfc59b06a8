// A turned instance exported to the library by script: the bitmap is as
// large as the instance's drawing turned, not its upright rectangle turned.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "AppFramework/SketchDoc.h"
#include "JavaScript/Interp/tests/JSInterpTestSupport.h"

namespace jstest {
namespace {

class TurnedInstanceExportTest : public StageDocumentTest, public ::testing::WithParamInterface<double> {
protected:
    CString Try(const std::u16string& script)
    {
        return RunScript(u"var d = document; try { String(eval(" + Quoted(script) + u")); } catch (e) { 'error: ' + e.message; }",
                         u"turned.jsks");
    }
};

// Two squares at opposite corners of a 100 x 50 px drawing made a graphic,
// turned about its centre and exported: the bitmap's pixels against the
// squares' corners turned by hand.
TEST_P(TurnedInstanceExportTest, ATurnedInstanceExportedToTheLibraryIsAsLargeAsItsDrawingTurned)
{
    const double degrees = GetParam();
    {
        // The drawing made a graphic, selected alone.
        ASSERT_EQ(Try(u"d.addNewRectangle({left:0,top:0,right:20,bottom:20}, 0, false, true);"
                      u" d.addNewRectangle({left:80,top:30,right:100,bottom:50}, 0, false, true);"
                      u" d.selectAll(); d.convertToSymbol('graphic', 'Pair', 'center'); d.selectAll();"
                      u" d.selection.length"),
                  CString(u"1"));
        ASSERT_EQ(Try(u"d.selection[0].rotation = " + CString(std::to_string(degrees).c_str()).Str() +
                      u"; typeof d.exportInstanceToLibrary(1, 'Turned')"),
                  CString(u"undefined"));
        const CString size = Try(u"var i = d.library.items.filter(function (i) { return i.name == 'Turned'; })[0];"
                                 u" i.name + ' ' + i.hPixels + ' ' + i.vPixels");
        int w = 0, h = 0;
        char name[32] = {};
        ASSERT_EQ(std::sscanf(size.ToUtf8().c_str(), "%31s %d %d", name, &w, &h), 3) << size.ToUtf8();
        EXPECT_STREQ(name, "Turned") << "a bitmap of that name, with its pixels";
        // The eight corners turned (about any point: the size does not
        // care), in pixels.
        const double r = degrees * 3.14159265358979323846 / 180, c = std::cos(r), s = std::sin(r);
        double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
        for (const double px : {0.0, 20.0, 80.0, 100.0})
            for (const double py : {0.0, 20.0, 30.0, 50.0}) {
                const bool corner = (px <= 20 && py <= 20) || (px >= 80 && py >= 30);
                if (!corner)
                    continue;
                const double x = px * c - py * s, y = px * s + py * c;
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
        EXPECT_NEAR(w, x1 - x0, 2.5) << size.ToUtf8();
        EXPECT_NEAR(h, y1 - y0, 2.5) << size.ToUtf8();
    }
}

INSTANTIATE_TEST_SUITE_P(Turns, TurnedInstanceExportTest, ::testing::Values(0.0, 30.0, -50.0, 120.0));

}  // namespace
}  // namespace jstest
