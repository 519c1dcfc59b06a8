// The video export's options: the form starts from the exporter and OK
// writes it back, refusing stop times that are no time, and 0.
#include <gtest/gtest.h>

#include "Dialogs/standin/ExportVideoDialog.h"
#include "ImportExport/EnhancedQuickTimeExport.h"

namespace exportvideodialogtest {

using tarvel::model::ExportVideoModel;

TEST(ExportVideoDialog, OkWritesTheAnswersAndRefusesNoTime)
{
    struct Case {
        bool stopAtEnd;
        const char16_t* time;
        bool accepted;
        std::int32_t stopMode;
        std::uint32_t stopValue;
    };
    // Times are read into milliseconds: "1:30" is 90 seconds, so 90000, and "0.5" gives 500. The
    // last refused one, 4294967.295, would be 4294967295, the highest 32-bit value. A refused row
    // keeps mode 0 and value 7.
    const Case cases[] = {
        {false, u"1:30", true, 1, 90000}, {false, u"0.5", true, 1, 500}, {true, u"nonsense", true, 0, 0},
        {false, u"0", false, 0, 7}, {false, u"1:60", false, 0, 7}, {false, u"", false, 0, 7},
        {false, u"4294967.295", false, 0, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.time).ToUtf8());
        EnhancedQuickTimeExport exporter;
        // The 7 is a stop value in milliseconds, which is why the form must open with "0.007".
        exporter.SetPropsFromCommandLine(false, true, 7);
        tarvel::dialogs::SetExportVideoAnswerer([&](ExportVideoModel& model) {
            EXPECT_TRUE(model.m_stopAtEnd);
            EXPECT_EQ(model.m_stopTimeText.Str(), u"0.007");
            model.m_transparent = true;
            model.m_stopAtEnd = c.stopAtEnd;
            model.m_stopTimeText = CString(c.time);
            model.m_convertInSedrin = false;
            return 1;
        });
        EXPECT_EQ(tarvel::dialogs::DoExportQuicktimeEnhancedDialog(24, &exporter), c.accepted ? 1 : 0);
        EXPECT_EQ(exporter.GetSettings().transparent, c.accepted ? 1 : 0);
        EXPECT_EQ(exporter.GetSettings().stopMode, c.stopMode);
        EXPECT_EQ(exporter.GetSettings().stopValue, c.stopValue);
        // The conversion starts on and the form turns it off, so it stays on exactly where the
        // answers were refused.
        EXPECT_EQ(exporter.GetConvertVideoInSedrin(), !c.accepted);
    }
    // Cancel changes nothing; installed, the exporter's options ask the form.
    tarvel::dialogs::InstallExportVideoDialog();
    EnhancedQuickTimeExport exporter;
    // Replaces the answerer of the loop, whose lambda refers to a loop variable that is gone by
    // now.
    tarvel::dialogs::SetExportVideoAnswerer([](ExportVideoModel& model) {
        model.m_transparent = true;
        return 0;
    });
    EXPECT_FALSE(exporter.EditOptions());
    EXPECT_EQ(exporter.GetSettings().transparent, 0);
    // The answerer is global state and would otherwise reach later tests.
    tarvel::dialogs::SetExportVideoAnswerer(nullptr);
}

} // namespace
