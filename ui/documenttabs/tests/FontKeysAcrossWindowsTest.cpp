// Each window started in one process (as each test of this program starts
// one) makes its own font manager, which reserves new ids for the items of
// Text > Font. The stage's command handler outlives the window: its font ids
// must move to the new manager's, or the new menu's faces stay disabled.
#include "ui/documenttabs/tests/StageWindowFixture.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "FontManagement/FontManagerBase.h"
#include "StageCommands/ViewCommandHandler.h"
#include "orrin/Commands.h"

namespace {

class FontKeysAcrossWindowsTest : public StageWindowTest {};

TEST_F(FontKeysAcrossWindowsTest, ASecondWindowEnablesTheFacesOfItsOwnFontManagerAndDropsTheOldIds)
{
    int32_t before = 0;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first window" : "second window");
        if (round == 1) {
            TearDown();
            SetUp();
        }
        ASSERT_TRUE(OpenExample());
        FontaroFontManagerBase* fonts = FontaroFontManagerBase::PeekInstance();
        ASSERT_TRUE(fonts);
        const auto first = int32_t(fonts->GetFirstKey());
        ViewCommandHandler* handler = ViewCommandHandler::GetInstance();
        EXPECT_EQ(handler->GetFontRangeStart(), first);
        // The first and the last id of the manager's range are the handler's.
        for (const int32_t id : {first, first + int32_t(FontaroFontManagerBase::kReservedKeyCount) - 1}) {
            orrin::uisupport::EnablementParms parms;
            parms.commandID = id;
            orrin::uisupport::CommandRouter::Get().UpdateEnablement(parms);
            EXPECT_TRUE(parms.enabled) << id;
            EXPECT_TRUE(handler->HasCommandHandler(id)) << id;
        }
        if (round == 1) {
            ASSERT_NE(before, first);
            // The ids of the manager that went lead nowhere.
            EXPECT_FALSE(handler->HasCommandHandler(before));
            EXPECT_FALSE(handler->HasCommandEnabler(before));
        }
        before = first;
    }
}

} // namespace
