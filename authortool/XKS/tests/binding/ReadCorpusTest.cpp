// The seeds of the document read fuzz target: packages written from test
// documents (rewritten into the corpus folder when KESTO_WRITE_SEEDS is
// set), each read back into a document; the seeds of element kinds keep
// holding them.
#include "XKSBindingTestSupport.h"
#include "XKSBindingTestDoc.h"

#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "XKSBinding/KestoXKSDocument.h"
#include "XKS/tests/binding/XKSDocumentDump.h"
#include "XKS/tests/XKSTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace xksbind {
namespace {

namespace stdfs = std::filesystem;

TEST(ReadCorpus, SeedsReadBack)
{
    const std::string corpus = KESTO_XKS_READ_CORPUS;
    if (std::getenv("KESTO_WRITE_SEEDS")) {
        const std::string root = xkstest::ScratchFolder("read-seeds");
        TestDoc small;
        CDocumentPage* scene = AddScene(&small, u"Scene 1");
        CPicFrame* frame = AddFrame(AddLayer(scene, u"Layer 1", 0), 3);
        SetShape(frame, {Solid(0xFFFF0000), Linear(0xFF000000, 0xFFFFFFFF)},
                 {Stroke(SHAPE_LINE::lineSolid, 20, 0xFF000000), Stroke(SHAPE_LINE::lineStipple, 40, 0xFF00FF00)},
                 {{0, 0, 400, 0, 1, 2, 1}, {400, 0, 400, 400, 1, 0, 2}, {400, 400, 0, 0, 1, 0, 1, true, 100, 300}});
        xksdoc::MakeSymbol(&small, CString(u"lib/Later"), CDocumentPage::kMovieClip, nullptr);
        xksdoc::MakeSymbol(&small, CString(u"Now"), 5, nullptr);
        small.SetKsaVersionForSaveAs(120);  // format version 2.2
        ASSERT_TRUE(WriteTestDocument(&small, root + "/small.ksa", false));
        stdfs::copy_file(root + "/small.ksa", corpus + "/small.ksa", stdfs::copy_options::overwrite_existing);
    }
    // The seeds of element kinds no other seed holds, and what each holds
    // once read.
    const std::map<std::string, std::vector<std::string>> kinds = {
        {"primitives.ksa", {"oval ", "rectangle "}},
        {"filters.ksa", {"filters 8"}},
        {"cubic-radial-bitmap-fills.ksa", {"radial ", "cubic 0 61440", "bitmap of \"Bitmap 1\""}},
        {"custom-ease.ksa", {"ease 0 0,0 "}},
        {"sound-envelope.ksa", {"envelope 3"}},
        {"video-item-and-instance.ksa", {"media \"Video 1\""}},
        {"instances.ksa", {"instance of \"plain\"", "filters 1"}},
        {"off-grid-edges.ksa", {" 409600,0"}},
    };
    size_t kindSeeds = 0;
    int seeds = 0;
    for (const auto& entry : stdfs::directory_iterator(corpus)) {
        SCOPED_TRACE(entry.path().string());
        const std::string path = xkstest::ScratchFolder("read-corpus") + "/seed.ksa";
        stdfs::copy_file(entry.path(), path, stdfs::copy_options::overwrite_existing);
        TestDoc doc;
        // Damaged seeds need only read without harm.
        const bool opened = OpenTestDocument(doc, path, false);
        if (entry.path().filename().string().rfind("damaged", 0) != 0) {
            EXPECT_TRUE(opened);
            const std::string dump = XKSDocumentDump(&doc);
            EXPECT_NE(dump.find("scene \"Scene 1\""), std::string::npos);
            if (const auto kind = kinds.find(entry.path().filename().string()); kind != kinds.end()) {
                ++kindSeeds;
                for (const std::string& held : kind->second)
                    EXPECT_NE(dump.find(held), std::string::npos) << held;
            }
        }
        ++seeds;
    }
    EXPECT_GE(seeds, 1);
    EXPECT_EQ(kindSeeds, kinds.size());
}

}  // namespace
}  // namespace xksbind
