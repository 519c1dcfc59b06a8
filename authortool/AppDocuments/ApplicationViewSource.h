// The application's stage views as the areas below it ask for them
// (AppMessages/ApplicationViews.h): the view of a drawing and the view in
// front as the application there is answers them, and its activations of
// document views. The application installs it as it is made.
#pragma once

namespace kestopro {

void InstallApplicationViewSource();

} // namespace kestopro
