// The application the shell's file targets read their files with: made and
// initialised once on the headless front, its configuration in the scratch
// folder of AppFramework/fuzz/DocumentInput_p.h (HOME and the XDG folders
// point there). Alerts answer 0, so no question is ever answered yes, and
// what the application reports to standard error is dropped.
#pragma once

#include <iostream>
#include <sstream>

#include "AppFramework/fuzz/DocumentInput_p.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "orrin/AppBase.h"
#include "shell/App.h"

namespace fuzzapp {

inline kestopro::App& TheApp()
{
    static kestopro::App* app = [] {
        (void)fuzzdocument::ScratchFolder();
        ObjectStoreClassInit();
        static orrin::app::HeadlessFront front;
        static std::ostringstream report;
        auto* made = new kestopro::App;
        made->SetUIFront(&front);
        made->SetReportStream(&report);
        made->Initialize();
        return made;
    }();
    return *app;
}

// Standard error goes nowhere while one lives.
class QuietErrors {
public:
    QuietErrors() : m_previous(std::cerr.rdbuf(m_sink.rdbuf())) {}
    ~QuietErrors() { std::cerr.rdbuf(m_previous); }
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;

private:
    std::ostringstream m_sink;
    std::streambuf* m_previous;
};

} // namespace fuzzapp
