// The armature bindings: once the player connects to the stage movie, the
// methods of the root's inverse-kinematics structure and shape objects are
// bound in their tables' order.
#include "LiveStage/LiveStage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Stage/core/StageCoreLibrary.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/testsupport/RecordingPlayer.h"
#include "TestMovie/PlayerManager.h"

namespace {

using recordingplayer::Log;

// The recording library logs each call the player makes, so the test checks the binding by reading
// the log back and comparing it with the kMethods tables.
TEST(LiveStageIK, ConnectingBindsTheStructureAndShapeMethodsInOrder)
{
    Log().Clear();
    PlayerManager manager;
    manager.AddLinkedPlayerLibrary(CString(recordingplayer::kLibraryID), CString(u"Recording"),
                                   &recordingplayer::Initialize);
    // Chosen before the player is built, so that the player below runs on the recording library.
    CStagePlayer::UseLibrary(CString(recordingplayer::kLibraryID));
    livestagetest::TestView view;
    livestagetest::TestDocument doc;
    {
        // The inner scope ends the player's life before line-up with the stage core library is
        // restored below.
        CStagePlayer player(&view, &doc, &manager);
        ASSERT_TRUE(player.GetPlayer());
        player.LoadStageMovie(&doc);
        ASSERT_TRUE(player.IsMovieLoaded());
        // Each structure is looked up once on the root, however many of its methods are bound.
        EXPECT_EQ(Log().Lines("GetProperty root ikStructure").size(), 1u);
        EXPECT_EQ(Log().Lines("GetProperty root ikShape").size(), 1u);
        const IKTreeCollection& trees = player.IKTrees();
        const IKShape& shape = player.IKShapes();
        EXPECT_EQ(trees.player, &player);
        EXPECT_EQ(shape.player, &player);
        EXPECT_NE(trees.structure, 0);
        EXPECT_NE(shape.shape, 0);
        // Comparing whole vectors checks order and count together: a missing, repeated or swapped
        // binding fails as surely as a wrong name.
        std::vector<std::string> wanted;
        for (const char* name : IKTreeCollection::kMethods)
            wanted.push_back(std::string("BindToMethod prop ikStructure ") + name);
        EXPECT_EQ(Log().Lines("BindToMethod prop ikStructure "), wanted);
        wanted.clear();
        for (const char* name : IKShape::kMethods)
            wanted.push_back(std::string("BindToMethod prop ikShape ") + name);
        EXPECT_EQ(Log().Lines("BindToMethod prop ikShape "), wanted);
        for (std::int64_t bound : trees.methods)
            EXPECT_NE(bound, 0);
        for (std::int64_t bound : shape.methods)
            EXPECT_NE(bound, 0);
        // The sizes pin the tables themselves, since the loops above would also accept a shortened
        // one.
        EXPECT_EQ(trees.methods.size(), 18u);
        EXPECT_EQ(shape.methods.size(), 10u);
    }
    // The library choice is static and outlives this test, so it is put back for the tests that
    // follow.
    CStagePlayer::UseLibrary(CString(kStageCoreLibraryID));
}

} // namespace
