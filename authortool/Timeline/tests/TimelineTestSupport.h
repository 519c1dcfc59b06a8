// The fixture of the timeline command tests: a document with one scene, a
// stage view on it, the Timeline panel's track control bound to that view,
// recorded alerts and usage events, and the undo check of every command
// against the canonical text of the document.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AppFramework/SketchView.h"
#include "Dialogs/tests/AlertTestSupport.h"
#include "ObjectStore/tests/TimelineEditFixture.h"
#include "ObjectStore/tests/TimelineFixture.h"
#include "Timeline/TimelineModel.h"
#include "Timeline/standin/TimelineDialogs.h"
#include "Timeline/standin/TimelineViews.h"

// The stage view as the document tab's node gives it: its frame selection
// is the one of the Timeline panel's track control, null without a panel.
class TimelineStageView : public CSketchView
{
public:
    SRECT GetScreenRect() override { return SRECT{0, 800, 0, 600}; }
    CFrameSelectionList* GetFrameSelectionList() override
    {
        tarvel::TarvelTrackControl* track = tarvel::FindTimelineTrackControl();
        return track ? track->GetFrameSelectionList() : nullptr;
    }
};

class TimelineCommandTest : public ::testing::Test
{
protected:
    TimelineCommandTest();
    ~TimelineCommandTest() override;

    TimelineModel Model() { return TimelineModel(&t.scene, t.content); }
    // The canonical text of the document with the page's own dump, without
    // the scene's current frame: the stage view moves that as the playhead,
    // outside the undo history.
    std::string Dump();
    int UndoSteps() const { return t.UndoCount(); }
    // Collects the page's changes, as the application does after each edit
    // when it redraws.
    void Settle();
    // Runs the command; it adds one undo step (`steps`) that undo takes back
    // to the page before it and redo gives again as the command left it.
    void ExpectUndoRedo(const std::function<void()>& command, int steps = 1);
    // Runs the command with the track control failing on `call`: the page
    // and the undo history stay as they were.
    void ExpectRolledBack(const char* call, const std::function<void()>& command);

    // The rows from the top: name, then ">" and the parent's name.
    std::string Rows();
    CPicLayer* Named(const char* name);
    static CFrameSelectionList Select(std::vector<CFrameSelection> items);
    // The hidden (h), locked (l) and outline (o) flags of the rows: "A:h B: C:hl".
    std::string Flags();

    TestClassScope classes;
    TimelineDocument t;
    RecordingAlerts alerts;
    // The message boxes the commands show (closed without a button).
    alerttest::BoxDriver boxes;
    TimelineStageView view;
    tarvel::TarvelTrackControl track{&view};
    std::vector<std::string> usage;
};
