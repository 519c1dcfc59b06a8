// The command attachment through which the Timeline menu commands and the
// Insert menu's tween commands reach the timeline command layer. It keeps
// only the stage view of the active drawing document (null for script,
// text and compiled-movie tabs, and with no document open): for each
// command and each enabling question it makes a TimelineModel on that
// view's page with the view's current frame and frame selection. Command
// names are looked up in the command registry once, and again after the
// registry changed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "orrin/Commands.h"

class CSketchView;

namespace kestopro {

class TimelineCommandAttachment : public orrin::uisupport::CommandAttachment
{
public:
    ~TimelineCommandAttachment() override = default;

    // The one attachment, made on the first call.
    static TimelineCommandAttachment* GetInstance();

    // True when the id is one of its commands and a drawing view is set.
    bool DoHandleCommand(std::int32_t id) override;
    // Sets `enabled` false first; answers the final enabled flag (false for
    // ids that are not its own and without a drawing view). Only the motion
    // tween commands replace the item text; the check mark is never written.
    bool DoCommandEnabled(std::int32_t id, bool& enabled, bool& checked, std::u16string& itemText) override;

    void SetDrawingView(CSketchView* view) { m_view = view; }
    CSketchView* GetDrawingView() const { return m_view; }

private:
    TimelineCommandAttachment() = default;
    // The command's index in the table, or -1.
    static int CommandIndex(std::int32_t id);
    void LayerProperties();

    CSketchView* m_view = nullptr;
    static std::unique_ptr<TimelineCommandAttachment> mInstance;
};

} // namespace kestopro
