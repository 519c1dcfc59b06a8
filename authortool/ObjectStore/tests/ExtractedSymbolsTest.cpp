// The content a keyframe takes from the frame it is made at: the graphic
// symbols in it start where the span had played them to.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/tests/SymbolFixture.h"

using namespace symboltest;

namespace {

// The first frames of the instances extracted from `key` at `frame`, in order.
std::vector<int> ExtractedFirstFrames(CPicFrame* key, int frame)
{
    auto shown = std::make_unique<CPicShape>(true);
    key->ExtractFrame(frame, shown.get(), nullptr);
    std::vector<int> firsts;
    for (CPicObj* c = shown->GetFirstChild(); c; c = c->GetNext())
        if (c->IsPicSymbol())
            firsts.push_back(static_cast<CPicSymbol*>(c)->GetFrameOffset());
    return firsts;
}

// A looping and a single-frame instance of a five-frame symbol, both first
// at frame 1, on a keyframe of 20 frames, static and a classic tween (which
// gives only its first object): extracted at frame d, the looping instance
// starts at (1 + d) modulo 5, the single-frame one stays.
TEST(ExtractedSymbols, StartWhereTheSpanPlayedThemTo)
{
    SymbolDocument d;
    CDocumentPage* five = d.AddSymbol(1, {5});
    CPicSymbol* loop = d.Place(five);
    CPicSymbol* single = d.Place(five);
    for (CPicSymbol* s : {loop, single})
        s->SetFrameOffset(1);
    single->SetSymMode(CPicSymbol::kSingleFrame);
    const struct {
        int type;
        int frame;
        std::vector<int> firsts;
    } cases[] = {{0, 0, {1, 1}}, {0, 3, {4, 1}}, {0, 7, {3, 1}}, {0, 19, {0, 1}},
                 {1, 0, {1}},    {1, 3, {4}},    {1, 7, {3}}};
    for (const auto& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " at frame " + std::to_string(c.frame));
        d.key->SetKeyMode((d.key->GetKeyMode() & ~0xFF) | c.type);
        EXPECT_EQ(ExtractedFirstFrames(d.key, c.frame), c.firsts);
        EXPECT_EQ(loop->GetFrameOffset(), 1) << "the keyframe's own instance keeps its first frame";
    }
}

} // namespace
