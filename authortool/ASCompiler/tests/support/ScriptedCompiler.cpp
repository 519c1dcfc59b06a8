#include "ASCompiler/tests/support/ScriptedCompiler.h"

#include <utility>

#include "ASCompiler/AuthASC.h"

namespace asctest {

namespace {

CompileRecord::Unit Describe(const AuthCompilerPlug& unit) {
  CompileRecord::Unit described;
  described.classname = unit.classname;
  described.base_classname = unit.base_classname;
  described.scriptname = unit.scriptname;
  described.handlerKey = unit.handlerKey;
  described.class_provided = unit.class_provided;
  for (const FrameFunctionInfo* function : unit.includes)
    if (function)
      described.functions.push_back(function->name);
  if (unit.instanceNameMap)
    for (const auto& [name, record] : *unit.instanceNameMap)
      if (record)
        described.instances.push_back(name.ToUtf8() + ":" + record->m_typeName.ToUtf8());
  return described;
}

class ScriptedDozade : public AuthASCDozade {
 public:
  ScriptedDozade(AuthASC* driver, ScriptedCompiler& owner) : AuthASCDozade(driver), m_owner(owner) {}

 protected:
  bool DoInit() override {
    m_owner.record.calls.push_back("init");
    return !m_owner.scenario.startFails;
  }
  int DoBuildPlugLists(AuthCompilerPlug* mainUnit, const std::vector<AuthCompilerPlug*>& units) override {
    CompileRecord& r = m_owner.record;
    r.calls.push_back("build");
    r.mainFlags = mainUnit->flags;
    r.mainPathspec = mainUnit->pathspec;
    r.docClass = mainUnit->docClassPlug ? mainUnit->docClassPlug->classname : std::string();
    r.units.clear();
    for (const AuthCompilerPlug* unit : units)
      if (unit)
        r.units.push_back(Describe(*unit));
    return 0;
  }
  int DoCompile(bool& needsRSLPreloader) override {
    CompileRecord& r = m_owner.record;
    const CompileScenario& s = m_owner.scenario;
    r.calls.push_back("compile");
    ++r.compiles;
    r.depthInCompile = CallDepth();
    r.runningInCompile = RunningDriver();
    AuthASC* driver = RunningDriver();
    if (!driver)
      return 1;
    for (const std::string& name : s.definitionsAsked)
      driver->HandleFindDefinition(name);
    for (const CompileScenario::Message& m : s.messages)
      driver->HandleError(m.handlerKey, m.file, m.keepLocation, m.line, m.column, m.text, std::string(), m.code,
                          m.warning);
    for (const CompileScenario::Block& b : s.blocks)
      driver->HandleWriteBytes(b.className, b.unitName, b.bytes.empty() ? nullptr : b.bytes.data(),
                               static_cast<int32_t>(b.bytes.size()), b.firstFrame, b.preloader);
    needsRSLPreloader = s.needsRSLPreloader;
    return s.compileResult;
  }
  int DoParse() override {
    m_owner.record.calls.push_back("parse");
    ++m_owner.record.parses;
    return m_owner.scenario.compileResult;
  }
  int DoAddCompilerPlug(AuthCompilerPlug* unit) override {
    m_owner.record.calls.push_back("add " + unit->classname);
    m_owner.record.addedUnits.push_back(Describe(*unit));
    return 0;
  }
  int DoExportTagsForFrame(int nextCharacterId, bool firstFrameOnly) override {
    m_owner.record.calls.push_back(firstFrameOnly ? "frame tags first" : "frame tags");
    return WriteTags(m_owner.scenario.frameTags, nextCharacterId);
  }
  int DoExportTagsForClass(int nextCharacterId, const char* className) override {
    m_owner.record.calls.push_back(std::string("class tags ") + className);
    std::vector<CompileScenario::Tags> tags;
    if (auto it = m_owner.scenario.classTags.find(className); it != m_owner.scenario.classTags.end())
      tags.push_back(it->second);
    return WriteTags(tags, nextCharacterId);
  }
  int DoCleanup() override {
    m_owner.record.calls.push_back("cleanup");
    return 0;
  }

 private:
  int WriteTags(const std::vector<CompileScenario::Tags>& tags, int nextCharacterId) {
    AuthASC* driver = RunningDriver();
    for (const CompileScenario::Tags& t : tags)
      if (driver)
        driver->HandleWriteTags(nextCharacterId + t.idOffset, t.className, t.bytes.empty() ? nullptr : t.bytes.data(),
                                static_cast<int32_t>(t.bytes.size()));
    const int advance = m_owner.scenario.nextIdAdvance != 0 ? m_owner.scenario.nextIdAdvance
                                                            : static_cast<int>(tags.size());
    return nextCharacterId + advance;
  }

  ScriptedCompiler& m_owner;
};

}  // namespace

ScriptedCompiler::ScriptedCompiler(CompileScenario s) : scenario(std::move(s)) {
  previous = SetAuthASCDozadeFactory([this](AuthASC* driver) -> std::unique_ptr<AuthASCDozade> {
    ++record.dozadesMade;
    return std::make_unique<ScriptedDozade>(driver, *this);
  });
}

ScriptedCompiler::~ScriptedCompiler() { SetAuthASCDozadeFactory(std::move(previous)); }

}  // namespace asctest
