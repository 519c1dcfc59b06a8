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
    if (function) {
      described.functions.push_back(function->name);
      described.bodies.push_back(function->scriptBytes);
    }
  if (unit.instanceNameMap)
    for (const auto& [name, record] : *unit.instanceNameMap)
      if (record)
        described.instances.push_back(name.ToUtf8() + ":" + record->m_typeName.ToUtf8());
  return described;
}

class ScriptedDozade : public AuthASCDozade {
 public:
  ScriptedDozade(AuthASC* driver, std::shared_ptr<ScriptedCompiler::Link> link)
      : AuthASCDozade(driver), m_link(std::move(link)) {}

 protected:
  bool DoInit() override {
    if (!Alive())
      return false;
    Owner().record.calls.push_back("init");
    return !Owner().scenario.startFails;
  }
  int DoBuildPlugLists(AuthCompilerPlug* mainUnit, const std::vector<AuthCompilerPlug*>& units) override {
    if (!Alive())
      return 1;
    CompileRecord& r = Owner().record;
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
    if (!Alive())
      return 1;
    CompileRecord& r = Owner().record;
    const CompileScenario& s = Owner().scenario;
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
    for (const CompileScenario::AuthMessage& m : s.authMessages)
      driver->HandleAuthError(m.handlerKey, m.code, m.first, m.second);
    for (const CompileScenario::SizeEntry& e : s.sizeEntries)
      driver->HandleAddSizeReportEntry(e.kind, e.name, e.dependency, e.size);
    for (const CompileScenario::Block& b : s.blocks)
      driver->HandleWriteBytes(b.className, b.unitName, b.bytes.empty() ? nullptr : b.bytes.data(),
                               static_cast<int32_t>(b.bytes.size()), b.firstFrame, b.preloader);
    if (s.swfMetadata.size() == 6) {
      const auto& m = s.swfMetadata;
      const auto text = [&](size_t i) { return i < s.swfMetadataTexts.size() ? s.swfMetadataTexts[i] : std::string(); };
      driver->HandleSwfMetadata(m[0], m[1], m[2], m[3], m[4], m[5], text(0), text(1), text(2));
    }
    if (s.preloaderNames.size() == 4)
      driver->SetRSLPreloaderClassNames(s.preloaderNames[0], s.preloaderNames[1], s.preloaderNames[2],
                                        s.preloaderNames[3]);
    if (!s.missingLibraryGroups.empty())
      driver->SetMissingLibraries(s.missingLibraryGroups);
    needsRSLPreloader = s.needsRSLPreloader;
    return s.compileResult;
  }
  int DoParse() override {
    if (!Alive())
      return 1;
    Owner().record.calls.push_back("parse");
    ++Owner().record.parses;
    return Owner().scenario.compileResult;
  }
  int DoAddCompilerPlug(AuthCompilerPlug* unit) override {
    if (!Alive())
      return 1;
    Owner().record.calls.push_back("add " + unit->classname);
    Owner().record.addedUnits.push_back(Describe(*unit));
    return 0;
  }
  int DoExportTagsForFrame(int nextCharacterId, bool firstFrameOnly) override {
    if (!Alive())
      return nextCharacterId;
    Owner().record.calls.push_back(firstFrameOnly ? "frame tags first" : "frame tags");
    return WriteTags(Owner().scenario.frameTags, nextCharacterId);
  }
  int DoExportTagsForClass(int nextCharacterId, const char* className) override {
    if (!Alive())
      return nextCharacterId;
    Owner().record.calls.push_back(std::string("class tags ") + className);
    std::vector<CompileScenario::Tags> tags;
    if (auto it = Owner().scenario.classTags.find(className); it != Owner().scenario.classTags.end())
      tags.push_back(it->second);
    return WriteTags(tags, nextCharacterId);
  }
  std::string DoGetInfoForClass(AuthCompilerPlug* mainUnit, const char* className) override {
    if (!Alive())
      return std::string();
    CompileRecord& r = Owner().record;
    r.calls.push_back(std::string("info ") + className);
    r.infoAsked.push_back(className);
    r.infoFlags = mainUnit ? mainUnit->flags : 0;
    r.includesAtInfo.clear();
    if (mainUnit)
      for (const FrameFunctionInfo* include : mainUnit->includes)
        if (include)
          r.includesAtInfo.push_back(include->scriptBytes);
    auto it = Owner().scenario.classInfo.find(className);
    return it == Owner().scenario.classInfo.end() ? std::string() : it->second;
  }
  bool DoHasSwcDefinition(const char* className) override {
    if (!Alive())
      return false;
    Owner().record.calls.push_back(std::string("swc ") + className);
    for (const std::string& name : Owner().scenario.swcDefinitions)
      if (name == className)
        return true;
    return false;
  }
  std::string DoGenerateClassXML(const char* className) override {
    if (!Alive())
      return std::string();
    Owner().record.calls.push_back(std::string("class xml ") + className);
    return Owner().scenario.classXML;
  }
  int DoAddComponentForExport(const char* className, const char* symbolName, const char* catalogNamespace,
                              const char* toolTip, const char* iconFile, const char* livePreviewFile,
                              const char* customUiFile, int value) override {
    if (!Alive())
      return 1;
    Owner().record.calls.push_back(std::string("component ") + className + "|" + symbolName + "|" + catalogNamespace +
                                   "|" + toolTip + "|" + iconFile + "|" + livePreviewFile + "|" + customUiFile + "|" +
                                   std::to_string(value));
    return 0;
  }
  int DoExportSwc(const char* path) override {
    if (!Alive())
      return 1;
    Owner().record.calls.push_back(std::string("export swc ") + path);
    return Owner().scenario.exportSwcResult;
  }
  std::string DoLinkLivePreviewForClassFromSwc(const char* swcKey, const char* className,
                                               std::vector<uint8_t>& bytes) override {
    if (!Alive())
      return std::string();
    Owner().record.calls.push_back(std::string("link ") + swcKey + " " + className);
    bytes = Owner().scenario.livePreviewMovie;
    return Owner().scenario.livePreviewXml;
  }
  std::string DoLinkLivePreviewFromSwf(const uint8_t*, long swfLength, std::vector<uint8_t>& bytes) override {
    if (!Alive())
      return std::string();
    Owner().record.calls.push_back("link swf " + std::to_string(swfLength));
    bytes = Owner().scenario.livePreviewMovie;
    return Owner().scenario.livePreviewXml;
  }
  int DoCleanup() override {
    if (!Alive())
      return 0;
    Owner().record.calls.push_back("cleanup");
    return 0;
  }

 private:
  int WriteTags(const std::vector<CompileScenario::Tags>& tags, int nextCharacterId) {
    AuthASC* driver = RunningDriver();
    for (const CompileScenario::Tags& t : tags)
      if (driver)
        driver->HandleWriteTags(nextCharacterId + t.idOffset, t.className, t.bytes.empty() ? nullptr : t.bytes.data(),
                                static_cast<int32_t>(t.bytes.size()));
    const int advance = Owner().scenario.nextIdAdvance != 0 ? Owner().scenario.nextIdAdvance
                                                            : static_cast<int>(tags.size());
    return nextCharacterId + advance;
  }

  // Only called while the compiler lives (see Alive).
  ScriptedCompiler& Owner() const { return *m_link->owner; }
  bool Alive() const { return m_link && m_link->owner; }

  std::shared_ptr<ScriptedCompiler::Link> m_link;
};

}  // namespace

ScriptedCompiler::ScriptedCompiler(CompileScenario s) : scenario(std::move(s)), link(std::make_shared<Link>()) {
  link->owner = this;
  previous = SetAuthASCDozadeFactory([this](AuthASC* driver) -> std::unique_ptr<AuthASCDozade> {
    ++record.dozadesMade;
    return std::make_unique<ScriptedDozade>(driver, link);
  });
}

ScriptedCompiler::~ScriptedCompiler() {
  link->owner = nullptr;
  SetAuthASCDozadeFactory(std::move(previous));
}

}  // namespace asctest
