// The SWF size history section without a window: its rows, the growth
// warning, the buttons, the byte, date and time texts and the log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "ObjectStore/tests/TimelineFixture.h"
#include "Preferences/KSPreferences.h"
#include "TarvelPanels/PIDocumentSWFHistorySection.h"
#include "Utility/TraceHost.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"

namespace {

using namespace tarvel;
using History = std::vector<CSketchDoc::SWFHistoryItem>;

// Gives the selection a view that needs no window. The section fills its rows only while the
// selection holds a view as well as a document, so the fixture points the selection at this one
// and a test can take it away again.
class HistoryPiTestView : public CSketchView {
public:
    CFrameSelectionList* GetFrameSelectionList() override { return &frames; }
    SRECT GetScreenRect() override { return SRECT{0, 800, 0, 600}; }
    CFrameSelectionList frames;
};

// Collects trace text for as long as the object lives. The constructor keeps the handler it
// replaces and the destructor puts it back, so nested instances must end in reverse order. Since
// out is declared before previous, the string already exists when the constructor installs this
// handler.
struct HistoryPiTrace : kestoprocore::trace::TraceHandler {
    HistoryPiTrace() : previous(kestoprocore::trace::InstallMasterTraceHandler(this)) {}
    ~HistoryPiTrace() override { kestoprocore::trace::InstallMasterTraceHandler(previous); }
    void HandleAppendString(const std::u16string& text) override { out += text; }
    std::u16string out;
    kestoprocore::trace::TraceHandler* previous;
};

// 2026-12-19 17:05:00 UTC.
constexpr unsigned kHistoryPiTime = 1797699900u;

// Builds the section by hand, with its three rows of controls, and drives it through the real
// model and controller. The members are destroyed in reverse order, so the section goes first and
// the document it reads goes last.
struct HistoryPiFixture : ::testing::Test {
    HistoryPiFixture()
    {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        // The threshold is written for every test because one test below sets it to 100 and does
        // not put it back.
        kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"SWF History Warning Percentage Threshold", 50);
        model.SetManager(&manager);
        manager.GetSelection().document = &t.doc;
        manager.GetSelection().view = &view;
        section = PISection::Make<PIDocumentSWFHistorySection>();
        // The controls must exist before ConnectControls runs and before the first refresh writes
        // into them.
        for (int i = 0; i < 3; ++i) {
            section->warnings[i] = std::make_shared<nubraui::controls::UI_PictureButton>();
            section->sizes[i] = std::make_shared<nubraui::controls::UI_StaticText>();
            section->dates[i] = std::make_shared<nubraui::controls::UI_StaticText>();
            section->times[i] = std::make_shared<nubraui::controls::UI_StaticText>();
            section->debugLabels[i] = std::make_shared<nubraui::controls::UI_StaticText>(u"Debug");
        }
        section->logButton = std::make_shared<UI_TextButton_Kesto>(u"Log");
        section->clearButton = std::make_shared<UI_TextButton_Kesto>(u"Clear");
        section->HideMarks();
        section->CreateController();
        section->ConnectControls();
        // controller() comes from the section, so this has to follow CreateController.
        controller()->SetModel(&model);
    }
    PIDocumentSWFHistoryController* controller() const { return section->GetHistoryController(); }
    // Replaces the whole history and refreshes explicitly, so these tests do not depend on the
    // document's change message.
    void Show(const History& history)
    {
        t.doc.SetSWFHistory(history);
        controller()->UpdateInspector();
    }
    std::vector<std::u16string> Sizes() const
    {
        return {section->sizes[0]->GetText(), section->sizes[1]->GetText(), section->sizes[2]->GetText()};
    }
    std::vector<bool> Warnings() const
    {
        return {section->warnings[0]->IsVisible(), section->warnings[1]->IsVisible(), section->warnings[2]->IsVisible()};
    }
    // A time of 0 stands for a record without a time, whose row shows no date.
    static CSketchDoc::SWFHistoryItem Record(unsigned size, bool debug = false, unsigned time = kHistoryPiTime)
    {
        return {{size, time}, debug};
    }

    TimelineDocument t;
    HistoryPiTestView view;
    PIManager manager{nullptr};
    PIDocumentModel model;
    std::shared_ptr<PIDocumentSWFHistorySection> section;
};

TEST_F(HistoryPiFixture, AnEmptyHistoryOrNoDocumentShowsEmptyRowsAndNoButtons)
{
    Show({});
    EXPECT_EQ(Sizes(), std::vector<std::u16string>(3));
    EXPECT_EQ(Warnings(), std::vector<bool>(3, false));
    EXPECT_FALSE(section->debugLabels[0]->IsVisible());
    EXPECT_FALSE(section->logButton->IsEnabled());
    EXPECT_FALSE(section->clearButton->IsEnabled());
    EXPECT_EQ(controller()->GetLogToolTip(), u"");
    EXPECT_EQ(controller()->GetClearToolTip(), u"");

    // One record turns Clear on first, so the disabled button checked below is a real change and
    // not a leftover of the empty history.
    Show({Record(10)});
    EXPECT_TRUE(section->clearButton->IsEnabled());
    // The document and its one record stay selected. Taking away the view alone is enough to empty
    // the rows.
    manager.GetSelection().view = nullptr;
    controller()->UpdateInspector();
    EXPECT_EQ(Sizes(), std::vector<std::u16string>(3)) << "no view";
    EXPECT_FALSE(section->clearButton->IsEnabled());
}

// A row is compared with the record after it, which is the older movie. From 10000 to 15000 bytes
// is growth of exactly 50 percent and warns, while 14999 stays just below. A last record has
// nothing to be compared with and never warns.
TEST_F(HistoryPiFixture, ARowWarnsWhenItsMovieGrewByTheThresholdOverTheNextOne)
{
    struct Case {
        History history;
        std::vector<bool> warnings;
        bool log;
    };
    // In the third case 10000 after 20000 is a shrink, 20000 after 5000 is growth of 300 percent,
    // and 5000 has no older record. In the fourth, 30000 after 20000 is exactly 50 percent.
    const Case cases[] = {
        {{Record(15000), Record(10000)}, {true, false, false}, false},
        {{Record(14999), Record(10000)}, {false, false, false}, false},
        {{Record(10000), Record(20000), Record(5000)}, {false, true, false}, false},
        // The third row is compared with a fourth record no row shows.
        {{Record(1), Record(2), Record(30000), Record(20000)}, {false, false, true}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.history.size());
        Show(c.history);
        EXPECT_EQ(Warnings(), c.warnings);
        // Log is on only for the history of four records, which is more than the three rows can
        // show. Its tooltip is present or empty along with it.
        EXPECT_EQ(section->logButton->IsEnabled(), c.log);
        EXPECT_EQ(controller()->GetLogToolTip().empty(), !c.log);
        EXPECT_TRUE(section->clearButton->IsEnabled());
    }
    // The new threshold takes effect at the next refresh, without a new section. 19999 after 10000
    // is just under 100 percent, and 20000 reaches it.
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"SWF History Warning Percentage Threshold", 100);
    Show({Record(19999), Record(10000)});
    EXPECT_EQ(Warnings(), std::vector<bool>(3, false));
    Show({Record(20000), Record(10000)});
    EXPECT_EQ(Warnings(), (std::vector<bool>{true, false, false}));
}

TEST_F(HistoryPiFixture, RowsShowSizeDateTimeAndTheDebugMark)
{
    Show({Record(2048, true), Record(100, false, 0)});
    // The third row has no record and must read as empty text, not as "0 B".
    EXPECT_EQ(Sizes(), (std::vector<std::u16string>{u"2.0 KB", u"100 B", u""}));
    EXPECT_EQ(section->dates[0]->GetText(), u"2026-12-19");
    EXPECT_EQ(section->times[0]->GetText(), u"17:05");
    EXPECT_EQ(section->dates[1]->GetText(), u"") << "no time";
    EXPECT_TRUE(section->debugLabels[0]->IsVisible());
    EXPECT_FALSE(section->debugLabels[1]->IsVisible());
}

// The unit is chosen before rounding: 1048575 bytes is still below a megabyte, so it shows as
// 1024.0 KB and not as 1.0 MB. The last two sizes do not fit a signed 32-bit integer and would
// come out negative if read as one.
TEST(HistoryPiTexts, ByteTextsFallIntoTheirUnitsAndReadSizesAsUnsigned)
{
    // The log forms are right-aligned to nine characters, which "1024.0 KB" fills exactly. The
    // padded form gives a plain byte size a trailing space, so that its B stands under the K of
    // "KB".
    struct Case {
        uint32_t bytes;
        const char16_t* panel;
        const char16_t* log;
        const char16_t* padded;
    };
    const Case cases[] = {
        {0, u"0 B", u"      0 B", u"     0 B "},
        {1023, u"1023 B", u"   1023 B", u"  1023 B "},
        {1024, u"1.0 KB", u"   1.0 KB", u"   1.0 KB"},
        {1536, u"1.5 KB", u"   1.5 KB", u"   1.5 KB"},
        {1048575, u"1024.0 KB", u"1024.0 KB", u"1024.0 KB"},
        {1048576, u"1.0 MB", u"   1.0 MB", u"   1.0 MB"},
        {1073741824, u"1.0 GB", u"   1.0 GB", u"   1.0 GB"},
        {2147483648u, u"2.0 GB", u"   2.0 GB", u"   2.0 GB"},
        {3221225472u, u"3.0 GB", u"   3.0 GB", u"   3.0 GB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(PIDocumentSWFHistoryController::CalcByteText(c.bytes, false, false), c.panel);
        EXPECT_EQ(PIDocumentSWFHistoryController::CalcByteText(c.bytes, true, false), c.log);
        EXPECT_EQ(PIDocumentSWFHistoryController::CalcByteText(c.bytes, true, true), c.padded);
    }
}

TEST_F(HistoryPiFixture, TheLogListsEveryRecordInColumnsAndClearEmptiesTheRowsAtOnce)
{
    Show({Record(100, true), Record(20), Record(3), Record(4)});
    // Installed after the refresh, so that it collects what the button writes.
    HistoryPiTrace trace;
    section->logButton->UI_UserChangedValue(1);
    // All four records are listed, though the panel shows three. Each size is below 1024, so none
    // gets the trailing space. A row without the debug mark still ends in the three spaces that
    // separate the columns.
    const std::u16string expected =
        u"SWF History Log\n"
        u"---------------\n"
        u"\n"
        u"Entry      Size         Date       Time\n"
        u"-----      ----         ----       ----\n"
        u"    1     100 B   2026-12-19      17:05   DEBUG\n"
        u"    2      20 B   2026-12-19      17:05   \n"
        u"    3       3 B   2026-12-19      17:05   \n"
        u"    4       4 B   2026-12-19      17:05   \n"
        u"\n";
    EXPECT_EQ(trace.out, expected);

    // One record of 1024 bytes or more pads every byte size.
    Show({Record(5), Record(4096)});
    const std::u16string log = controller()->BuildLog();
    // The 4096 byte record switches the padding on for the whole log, so "5 B" is followed by four
    // spaces instead of three.
    EXPECT_NE(log.find(u"    1      5 B    2026-12-19"), std::u16string::npos);
    EXPECT_NE(log.find(u"    2    4.0 KB   2026-12-19"), std::u16string::npos);

    // Clear: the document's list empties and the rows follow its message.
    section->clearButton->UI_UserChangedValue(1);
    EXPECT_TRUE(t.doc.GetSWFHistory().empty());
    EXPECT_EQ(Sizes(), std::vector<std::u16string>(3));
    EXPECT_FALSE(section->clearButton->IsEnabled());
    // A publish is heard the same way.
    t.doc.AddSWFHistoryEntry(777, kHistoryPiTime, false, false, false);
    // No refresh is called here, so the new row can only come from the document's own message.
    EXPECT_EQ(Sizes(), (std::vector<std::u16string>{u"777 B", u"", u""}));
}

} // namespace
