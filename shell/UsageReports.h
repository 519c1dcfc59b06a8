// The opt-in usage reports of the running application: the report library
// started at initialisation, every area's usage events routed to it, and the
// library ended at termination.
#pragma once

namespace kestopro {

class App;

// Registers the start ("UsageReports") and the end on the application's
// hooks, and the Help menu's "Product Improvement Program..." command
// once the commands are registered.
void RegisterUsageReports(App& app);

// Routes the usage events of the areas that report through a hook of their
// own (the undo history, the tools, the font manager) to the report library.
void RouteUsageEvents();

} // namespace kestopro
