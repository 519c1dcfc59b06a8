// Fixtures for the live stage tests that build their own page: a document
// page holding one probe layer, and the same with the document given a
// live stage whose player has the stage movie loaded.
#pragma once

#include <gtest/gtest.h>

#include "AppFramework/SketchDoc.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/tests/TestDocument.h"
#include "Preferences/KSPreferences.h"
#include "LiveStage/LiveStage.h"
#include "LiveStage/LiveStageDocument.h"
#include "Utility/ConfigurationFolders.h"

namespace livestagetest {

// A page of one probe layer made the content of `docPage`, the stage
// movie's marker written and the live stage turned on first; the page
// deleted after.
class ProbePage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(WriteStageMovieMarker(
            SketchUtilities::GetConfigurationPath(true, SketchUtilities::kAppConfig).ToUtf8()));
        kestoprocore::KSPreferences::WriteProfileBool(u"ZuzorArod", u"EnableZuzorArod", true);
        page = new CPicPage;
        page->SetOwner(&docPage);
        docPage.SetContent(page);
        layer = new Probe("layer", nullptr, false);
        page->AddChild(layer);
    }
    void TearDown() override { delete page; }

    CSketchDoc doc;
    CDocumentPage docPage{&doc};
    CPicPage* page = nullptr;
    CPicObj* layer = nullptr;
};

// A probe page whose document has a live stage, its player's stage movie
// loaded.
class ProbePageOnLiveStage : public ProbePage {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProbePage::SetUp());
        manager = &GiveLiveStage(doc);
        manager->GetPlayer(true);
        player = manager->Player();
        ASSERT_TRUE(player);
        ASSERT_TRUE(player->IsMovieLoaded());
    }

    SketchDocStagePlayerManager* manager = nullptr;
    CStagePlayer* player = nullptr;
};

} // namespace livestagetest
