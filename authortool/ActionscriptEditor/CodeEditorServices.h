// The code editor's part of the application's start-up and shut-down: the
// editor presets are read at start-up (step "CodeEditorPresets"), the code
// hint and code model managers end with the application (steps
// "CodeHints" and "CodeModel").
#pragma once

namespace kestopro {
class Application;
}

namespace kestoauth {

// Registers the hooks; call before the application is initialised.
void RegisterCodeEditorServices(kestopro::Application& app);

} // namespace kestoauth
