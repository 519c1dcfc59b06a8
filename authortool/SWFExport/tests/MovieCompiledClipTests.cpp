// Compiled clip instances in the movie: the movie asks the instances and
// their items (CPicSwf, CSwfPage) which placements share a character.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Library/LinkageProps.h"
#include "MovieTestSupport.h"
#include "ObjectStore/PicSwf.h"
#include "ObjectStore/SwfPage.h"
#include "SWFExport/MBUILDER.h"
#include "SWFExport/MObject.h"
#include "SWFExport/MovieObjects.h"

namespace movietest {
namespace {

// Adds at most one per line: the comparison with npos is 0 or 1, so a line that held the phrase
// twice would still count once. The result is therefore the number of trace lines that carry the
// warning.
int SwfScriptVersionWarnings(const RecordingTrace& trace)
{
    int count = 0;
    for (const std::string& line : trace.Lines())
        count += line.find("requires ActionScript 2.0") != std::string::npos;
    return count;
}

}  // namespace

// Instances of one item with equal scripts share one character; a script 3
// movie cannot hold a clip compiled for script 2 and names the item.
TEST(MovieCompiledClips, InstancesOfOneItemShareOneCharacter)
{
    // secondItem gives b an item of its own; scriptedSecond keeps the item shared and makes only
    // the script of b differ. characters is the expected number of movie characters whose source
    // is a CPicSwf.
    struct Case
    {
        const char* what;
        bool secondItem;
        bool scriptedSecond;
        int characters;
    };
    const Case cases[] = {{"one item", false, false, 1},
                          {"two items", true, false, 2},
                          {"different scripts", false, true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MovieDocument d;
        CDocumentPage* scene = d.AddScene(u"Scene 1");
        auto* first = d.Keep(new CSwfPage);
        first->SetLabel(u"First");
        first->SetActionScriptVersion(2);
        first->SetMovieRect(SRECT{0, 400, 0, 400});
        // Both placements come from the same item unless the case asks for two.
        CSwfPage* second = first;
        if (c.secondItem) {
            second = d.Keep(new CSwfPage);
            second->SetLabel(u"Second");
            second->SetActionScriptVersion(2);
        }
        CPicLayer* layer = d.AddLayer(scene, {2});
        CPicSwf* a = d.Put(layer, 0, first->MakeInstance());
        CPicSwf* b = d.Put(layer, 0, second->MakeInstance());
        a->SetName(CString(u"a"));
        b->SetName(CString(u"b"));
        // a stays without a script, so this alone makes the two instances of one item differ and
        // raises the count from 1 to 2.
        if (c.scriptedSecond)
            b->SetActionText(CString(u"stop();"), false);
        EXPECT_EQ(GetMovieObjects().SwfItem(a), first);
        EXPECT_EQ(GetMovieObjects().SwfActionScriptVersion(first), 2);
        EXPECT_EQ(GetMovieObjects().InstanceActions(b), &b->Actions());
        CString name;
        EXPECT_TRUE(GetMovieObjects().GetInstanceName(b, name));
        EXPECT_EQ(name, CString(u"b"));
        // The recorder must exist before the build, as the warnings are raised while the movie is
        // made.
        RecordingTrace trace;
        MovieSettings settings;
        settings.actionScript = 3;
        int characters = 0;
        // The callback gets the context when its characters are already listed, so the linked list
        // can be walked there.
        BuildMovie(d, {scene}, settings, {}, [&](CMovieContext& context) {
            for (MCharacter* m = context.characters; m; m = m->next)
                characters += m->source && m->source->GetCPicSwfPtr() ? 1 : 0;
        });
        EXPECT_EQ(characters, c.characters);
        // The warning is given per item, not per instance or per character: two instances with
        // different scripts make 2 characters but still 1 warning, while two items make 2.
        EXPECT_EQ(SwfScriptVersionWarnings(trace), c.secondItem ? 2 : 1) << testing::PrintToString(trace.Lines());
        bool named = false;
        // The first item is placed in all three cases, so its label must turn up whatever the
        // second one is.
        for (const std::string& line : trace.Lines())
            named = named || line.find("component 'First'") != std::string::npos;
        EXPECT_TRUE(named);
    }
}

// A compiled clip of the library exported in the first frame joins the
// movie's characters, with its linkage, though no frame places it; without
// linkage it stays out.
TEST(MovieCompiledClips, ALinkedItemJoinsTheMovieWithoutAnInstance)
{
    for (bool exported : {true, false}) {
        SCOPED_TRACE(exported);
        MovieDocument d;
        CDocumentPage* scene = d.AddScene(u"Scene 1");
        // One frame with nothing placed on it, so the clip can only get in through its linkage.
        d.AddLayer(scene, {1});
        auto* clip = d.Keep(new CSwfPage);
        clip->SetLabel(u"Clip");
        clip->SetActionScriptVersion(2);
        clip->SetMovieRect(SRECT{0, 400, 0, 400});
        CLinkageProps* linkage = clip->GetLinkageProps();
        // Only the type differs between the two rounds. The export flags and the identifier are
        // set in both, which shows that they do not bring the clip in by themselves.
        linkage->SetLinkageType(exported ? CLinkageProps::kExported : CLinkageProps::kNoLinkage);
        linkage->SetExportType(CLinkageProps::kExportForAS | CLinkageProps::kExportInFirstFrame);
        linkage->SetIdentifier(u"Clip");
        int characters = 0;
        // A character counts only when it points at this very page and this very linkage object;
        // both are compared by address.
        BuildMovie(d, {scene}, {}, {}, [&](CMovieContext& context) {
            for (MCharacter* m = context.characters; m; m = m->next)
                characters += m->source == clip && m->linkage == linkage ? 1 : 0;
        });
        EXPECT_EQ(characters, exported ? 1 : 0);
    }
}

}  // namespace movietest
