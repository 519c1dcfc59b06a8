// The fixture of the timeline view tests: a document with one scene, a
// stage view on it and a track control bound to that view, sized and with
// its grid dimensions set as the panel sets them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SketchView/SketchView.h"
#include "ObjectStore/tests/TimelineEditFixture.h"
#include "ObjectStore/tests/TimelineFixture.h"
#include "Timeline/TrackControl.h"

class TrackTestView : public CSketchView
{
public:
    SRECT GetScreenRect() override { return SRECT{0, 800, 0, 600}; }
};

class TrackControlTest : public ::testing::Test
{
protected:
    TrackControlTest();
    ~TrackControlTest() override;

    // Binds the control to the view with a client area of width by height.
    void Bind(float width = 600, float height = 300);
    // Layers from the top: each with keyframes of the given durations.
    std::vector<CPicLayer*> Layers(int count, std::vector<int> durations = {5});
    CPicLayer* Named(const char* name);
    int UndoSteps() const { return t.UndoCount(); }

    // The theme colours come first: the control reads its marker colours
    // when it is made.
    struct ThemeColors {
        ThemeColors();
    } themeColors;
    TestClassScope classes;
    TimelineDocument t;
    RecordingAlerts alerts;
    TrackTestView view;
    tarvel::TarvelTrackControl control;
};

// The shipped layout text of the Timeline panel ("timelinepanel").
std::string TimelinePanelLayoutText();

// A rectangle as "x,y,w,h".
std::string TrackRectText(const tarvel::TRect& r);
