// The toolkit on Qt (offscreen) and the application with the shipped
// resources, once for the benchmark program, whichever benchmark asks
// first; the code editor's component installed.
#pragma once

#include <QApplication>

#include <cstdlib>
#include <memory>

#include "nubraui/texteditor/QtTextEditor.h"
#include "shell/App.h"
#include "AppResources/ResourceManager.h"

namespace codeeditorbench {

inline void MakeApplication()
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "kesto_CodeEditor_bench";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
    static kestopro::App app;
    static const bool once = [] {
        app.SetResourceManager(std::make_unique<kestopro::ResourceManager>(KESTO_CODE_EDITOR_RESOURCES));
        nubratexteditor::InstallQtTextEditor();
        return true;
    }();
    (void)once;
}

} // namespace codeeditorbench
