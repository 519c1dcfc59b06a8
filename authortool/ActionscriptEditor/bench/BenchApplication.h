// The toolkit on Qt (offscreen) and the application with the shipped
// resources, once for the benchmark program, whichever benchmark asks
// first; the code editor's component installed. The program's own main
// ends them after the benchmarks, before the program's end.
#pragma once

#include <QApplication>

#include <cstdlib>
#include <memory>

#include "nubraui/texteditor/QtTextEditor.h"
#include "shell/App.h"
#include "AppResources/ResourceManager.h"

namespace codeeditorbench {

struct Application {
    Application()
    {
        app.SetResourceManager(std::make_unique<kestopro::ResourceManager>(KESTO_CODE_EDITOR_RESOURCES));
        nubratexteditor::InstallQtTextEditor();
    }

    static inline int argc = 1;
    static inline char name[] = "kesto_CodeEditor_bench";
    static inline char* argv[] = {name, nullptr};
    QApplication qt{argc, argv};
    kestopro::App app;
};

inline std::unique_ptr<Application>& TheApplication()
{
    static std::unique_ptr<Application> application;
    return application;
}

inline void MakeApplication()
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!TheApplication())
        TheApplication() = std::make_unique<Application>();
}

// The toolkit's teardown needs its own per-process objects, which it makes
// as they are first used and which therefore go before an application
// still standing at the program's end: it must end first.
inline void EndApplication()
{
    TheApplication().reset();
}

} // namespace codeeditorbench
