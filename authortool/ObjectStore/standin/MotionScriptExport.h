// Stand-in for the motion script export of the ActionScript 3 code
// generation until it exists: the factory of the motion exporter (one
// instance) and the temporary script map a motion tween span asks for the
// exporter. The factory makes no exporter, so no code is written; a test
// installs a maker in the code generation's place. The code generation
// subsystem replaces this header's content; callers keep including it.
#pragma once

#include <functional>
#include <memory>

#include "mivrel/String.h"

class CPicFrame;

class MotionExporter
{
public:
    virtual ~MotionExporter() = default;
    // Writes the ActionScript 3 code that plays the span's motion on its
    // target (named through CPicFrame::GetMotionTargetInstanceName with
    // assign) into `script`; nothing when the span gives no motion data.
    virtual void GetMotionScript(CPicFrame* span, CString& script) = 0;
};

class MotionExporterFactory
{
public:
    static MotionExporterFactory s_singleton;
    // Makes the exporter of a script map; empty, or answering null: none.
    std::function<std::unique_ptr<MotionExporter>()> make;
};

inline MotionExporterFactory MotionExporterFactory::s_singleton{};

// A temporary script map of a timeline: the exporter a factory makes for
// it, made on the first request and released with the map.
class MotionScriptMap
{
public:
    MotionExporter* GetScriptExporterForFactory(MotionExporterFactory* factory)
    {
        if (!m_exporter && factory && factory->make)
            m_exporter = factory->make();
        return m_exporter.get();
    }

private:
    std::unique_ptr<MotionExporter> m_exporter;
};
