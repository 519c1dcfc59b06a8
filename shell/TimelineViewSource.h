// The track controls of the timeline follow the application's stage view in
// front: the application installs their view source as it is made.
#pragma once

namespace kestopro {

void InstallTimelineViewSource();

} // namespace kestopro
