// The fixture of the timeline command tests: a document with one scene, a
// stage view on it, the Timeline panel's track control bound to that view,
// recorded alerts and usage events, and the undo check of every command
// against the canonical text of the document.
#pragma once

#include <gtest/gtest.h>
#include "Preferences/tests/UsageEventRecorder.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "SketchView/SketchView.h"
#include "Alerts/tests/AlertTestSupport.h"
#include "AppMessages/testsupport/FakeApplicationViews.h"
#include "ObjectStore/tests/TimelineEditFixture.h"
#include "ObjectStore/tests/TimelineFixture.h"
#include "Timeline/TimelineModel.h"
#include "Timeline/TimelineDialogHost.h"
#include "Timeline/tests/TimelineDialogsScripted.h"
#include "Timeline/TrackControl.h"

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

// The Timeline panel's track control, recording the calls the commands make
// on it; a call named in `failOn` raises the class library's memory
// exception (a failure of the view inside a command).
class RecordingTrackControl : public tarvel::TarvelTrackControl
{
public:
    explicit RecordingTrackControl(CSketchView* view) { SetViewForTimeline(view); }

    CPicLayer* SelectedLayer() const override { return TarvelTrackControl::SelectedLayer(); }
    void FinishEditBox(bool commit) override { Record(commit ? "FinishEditBox" : "CancelEditBox"); }
    void SetFirstVisibleLayer(CPicLayer* layer) override
    {
        Record("SetFirstVisibleLayer");
        TarvelTrackControl::SetFirstVisibleLayer(layer);
    }
    void F4_ClearSelection(bool redraw) override
    {
        Record("F4_ClearSelection");
        TarvelTrackControl::F4_ClearSelection(redraw);
    }
    using TarvelTrackControl::F4_ClearSelection;
    void ClearSelection(bool redraw) override
    {
        Record("ClearSelection");
        TarvelTrackControl::ClearSelection(redraw);
    }
    void SetSelection(const CFrameSelection& item) override
    {
        Record("SetSelection");
        TarvelTrackControl::SetSelection(item);
    }
    void F4_InvalidateSelection() override
    {
        Record("F4_InvalidateSelection");
        TarvelTrackControl::F4_InvalidateSelection();
    }
    void MakeSureLayerIsVisible(CPicLayer* layer) override
    {
        Record("MakeSureLayerIsVisible");
        TarvelTrackControl::MakeSureLayerIsVisible(layer);
    }
    void SetFrameNum(int frame) override
    {
        Record("SetFrameNum");
        TarvelTrackControl::SetFrameNum(frame);
    }
    void F4_UpdateHorzScrollBar() override
    {
        Record("F4_UpdateHorzScrollBar");
        TarvelTrackControl::F4_UpdateHorzScrollBar();
    }
    void F4_UpdateVertScrollBar() override
    {
        Record("F4_UpdateVertScrollBar");
        TarvelTrackControl::F4_UpdateVertScrollBar();
    }

    std::vector<std::string> calls;
    std::string failOn;

private:
    void Record(const char* call);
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
    RecordingTrackControl track{&view};
    // The view in front is the one on the scene.
    std::optional<applicationviews::testsupport::FakeApplicationViews<>> fakeViews;
    kestotest::UsageEventRecorder usage;
};
