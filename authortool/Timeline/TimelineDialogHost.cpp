/*
 * Keeps one dialog host pointer, null until set, which the setter replaces and the getter returns.
 */
#include "Timeline/TimelineDialogHost.h"

namespace tarvel {
namespace dialogs {

namespace {

TimelineDialogHost* gHost = nullptr;

} // namespace

void SetTimelineDialogHost(TimelineDialogHost* host)
{
    gHost = host;
}

TimelineDialogHost* GetTimelineDialogHost()
{
    return gHost;
}

} // namespace dialogs

} // namespace tarvel
