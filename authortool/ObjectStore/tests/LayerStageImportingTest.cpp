// While a document is opened or files are imported into one, its layers
// give the live stage no keyframe; before and after, the keyframe covering
// the frame asked for.
#include <gtest/gtest.h>

#include "AppFramework/SketchDoc.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "TimelineFixture.h"

namespace layer_stage_importing_tests {

// The flag as it was, back at the end of the scope.
struct ImportingFlag {
    explicit ImportingFlag(bool on) : was(CSketchDoc::s_isImporting) { CSketchDoc::s_isImporting = on; }
    ~ImportingFlag() { CSketchDoc::s_isImporting = was; }
    ImportingFlag(const ImportingFlag&) = delete;
    ImportingFlag& operator=(const ImportingFlag&) = delete;
    bool was;
};

TEST(LayerStageImporting, ALayerGivesTheStageNoKeyframeWhileTheDocumentIsRead)
{
    TimelineDocument t;
    // Keyframes over frames 0..1 and 2..4.
    CPicLayer* layer = t.AddLayer({2, 3}, u"layer");
    ASSERT_NE(layer->FindFrame(0), nullptr);
    ASSERT_NE(layer->FindFrame(2), layer->FindFrame(0));
    const struct {
        const char* what;
        bool importing;
    } rows[] = {{"before", false}, {"while importing", true}, {"after", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ImportingFlag flag(row.importing);
        // The document's flag is the one the object store reads.
        EXPECT_EQ(CDocumentModel::s_isImporting, row.importing);
        for (int frame : {0, 1, 2, 4}) {
            SCOPED_TRACE(frame);
            CPicFrame* expected = row.importing ? nullptr : layer->FindFrame(frame);
            EXPECT_EQ(layer->stageFrameForFrameNumber(frame), expected);
        }
        EXPECT_EQ(layer->stageFrameForFrameNumber(5), nullptr) << "no keyframe past the last";
    }
}

} // namespace layer_stage_importing_tests
