/*
 * Stands in for the hosted compiler by installing a factory that gives each new driver a scripted
 * dozade. The dozade reads its answers from the scenario and notes what it was asked in the
 * record, reaching both through a shared Link. During a compile or a tag export it calls back into
 * RunningDriver(), as set out in the scenario. The Link's owner pointer is cleared when the
 * ScriptedCompiler is destroyed, so each override checks it before touching anything else. A SWC
 * export can also write a real zip package, built by the helpers at the top.
 */
#include "ASCompiler/tests/support/ScriptedCompiler.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "ASCompiler/AuthASC.h"

namespace asctest {

namespace {

// Bitwise CRC-32 in the reflected form that zip uses: start from all ones, shift right, invert at
// the end. The mask 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
// polynomial is mixed in only for a set bit. The text "123456789" gives 0xCBF43926.
uint32_t Crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  // The bytes must be read as unsigned: a negative char such as 0x80 would be sign-extended and
  // disturb the upper 24 bits of the checksum.
  for (const unsigned char c : bytes) {
    crc ^= c;
    for (int k = 0; k < 8; ++k)
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Appends the low `bytes` bytes of the value, lowest first, as zip headers need on any host.
// Le(out, 0x04034b50, 4) appends 50 4B 03 04, which reads as "PK" and two control bytes.
void Le(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A zip package of stored entries.
std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string out, directory;
  for (const auto& [name, bytes] : entries) {
    // Taken before the local header is written, because the directory record has to point at the
    // start of that header and not at the data.
    const auto offset = static_cast<uint32_t>(out.size());
    const uint32_t crc = Crc32(bytes);
    const auto size = static_cast<uint32_t>(bytes.size());
    // Local header: signature, version needed, flags, method 0 (stored), time and date, checksum.
    // Both sizes that follow are the same because nothing is compressed, and the last zero is the
    // length of the extra field. The name and data must come directly after it.
    Le(out, 0x04034b50, 4), Le(out, 20, 2), Le(out, 0, 2), Le(out, 0, 2), Le(out, 0, 4), Le(out, crc, 4);
    Le(out, size, 4), Le(out, size, 4), Le(out, static_cast<uint32_t>(name.size()), 2), Le(out, 0, 2);
    out += name + bytes;
    // The central record repeats the local fields with a second version in front. After the name
    // length come zero lengths for extra field and comment, the disk number, the attributes and
    // then the local header's offset. Field widths must add up to 46 bytes before the name, or
    // readers lose their place.
    Le(directory, 0x02014b50, 4), Le(directory, 20, 2), Le(directory, 20, 2), Le(directory, 0, 2);
    Le(directory, 0, 2), Le(directory, 0, 4), Le(directory, crc, 4), Le(directory, size, 4), Le(directory, size, 4);
    Le(directory, static_cast<uint32_t>(name.size()), 2), Le(directory, 0, 2), Le(directory, 0, 2);
    Le(directory, 0, 2), Le(directory, 0, 2), Le(directory, 0, 4), Le(directory, offset, 4);
    directory += name;
  }
  // The end record needs the directory's position, so it is read before the directory is appended.
  // With no entries the result is just the 22-byte end record, which is a valid empty archive.
  const auto at = static_cast<uint32_t>(out.size());
  out += directory;
  Le(out, 0x06054b50, 4), Le(out, 0, 2), Le(out, 0, 2), Le(out, static_cast<uint32_t>(entries.size()), 2);
  Le(out, static_cast<uint32_t>(entries.size()), 2), Le(out, static_cast<uint32_t>(directory.size()), 4);
  Le(out, at, 4), Le(out, 0, 2);
  return out;
}

// Copies what the tests look at into plain strings, so the record stays usable after the unit is
// gone. Null functions are skipped for names and bodies together, which keeps the two lists in
// step.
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

// Once the owner is gone, each override returns a neutral or failing answer and records nothing.
// Calls are noted in record.calls as short texts, so a test can compare their order.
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
  // Describes the units of this build only, replacing those of the build before, while the call
  // list keeps growing. The main unit must not be null; null entries in the list are skipped.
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
  // Plays the scenario back in a fixed order: definitions, messages, size entries, blocks,
  // metadata, preloader names, missing libraries. Without a running driver it answers 1, yet the
  // compile has already been counted. The callbacks run even when compileResult is a failure, and
  // needsRSLPreloader is set only if the end is reached.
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
    // A block without bytes is passed as a null pointer with length 0, so the driver's handling of
    // that case can be tested.
    for (const CompileScenario::Block& b : s.blocks)
      driver->HandleWriteBytes(b.className, b.unitName, b.bytes.empty() ? nullptr : b.bytes.data(),
                               static_cast<int32_t>(b.bytes.size()), b.firstFrame, b.preloader);
    // Metadata is sent only when exactly six numbers are given. Texts may be fewer than three;
    // those left out are sent as empty strings.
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
  // Answers with compileResult as a compile does, but counts separately and makes no callbacks.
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
  // firstFrameOnly changes only the recorded text; the same frameTags are written either way.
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
    // A scripted failure takes precedence over tags for the same class, and the id comes back
    // unchanged because nothing was written.
    if (auto it = Owner().scenario.classTagFailures.find(className); it != Owner().scenario.classTagFailures.end()) {
      SetExportFailure(it->second);
      return nextCharacterId;
    }
    std::vector<CompileScenario::Tags> tags;
    // A class without an entry writes no tags, though a non-zero nextIdAdvance still moves the id
    // on.
    if (auto it = Owner().scenario.classTags.find(className); it != Owner().scenario.classTags.end())
      tags.push_back(it->second);
    return WriteTags(tags, nextCharacterId);
  }
  // The flags and include bodies are those of the latest request, while infoAsked gathers the
  // names of all requests. A null main unit gives flags 0 and no bodies; a class not in the
  // scenario gives an empty description.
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
    // Kept until the next DoExportSwc, which lists them in its catalog.
    components.emplace_back(className, symbolName);
    Owner().record.calls.push_back(std::string("component ") + className + "|" + symbolName + "|" + catalogNamespace +
                                   "|" + toolTip + "|" + iconFile + "|" + livePreviewFile + "|" + customUiFile + "|" +
                                   std::to_string(value));
    return 0;
  }
  int DoExportSwc(const char* path) override {
    if (!Alive())
      return 1;
    Owner().record.calls.push_back(std::string("export swc ") + path);
    if (Owner().scenario.exportSwcResult == 0 && Owner().scenario.writeSwc && Driver()) {
      // A package of the components added, around the movie.
      std::string catalog = "<?xml version=\"1.0\"?><swc><versions><swc version=\"1.2\"/></versions><components>";
      for (const auto& [className, name] : components)
        catalog += "<component className=\"" + className + "\" name=\"" + name + "\"/>";
      catalog += "</components></swc>";
      // The movie is read from the path given; if that file cannot be opened, library.swf becomes
      // an empty entry.
      std::ifstream in(path, std::ios::binary);
      const std::string movie((std::istreambuf_iterator<char>(in)), {});
      // The stream is a temporary, so the file is flushed and closed at the end of this statement,
      // before the caller can look for it.
      std::ofstream(Driver()->swcFileName.ToUtf8(), std::ios::binary | std::ios::trunc)
          << StoredZip({{"catalog.xml", catalog}, {"library.swf", movie}});
    }
    // Cleared after a failed export too, so the components of one export never show up in the
    // next.
    components.clear();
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
  // Answers 0 even without an owner, unlike the compile calls: there is then nothing left to clean
  // up.
  int DoCleanup() override {
    if (!Alive())
      return 0;
    Owner().record.calls.push_back("cleanup");
    return 0;
  }

 private:
  // Writes each tag at the given id plus its offset and returns the next id. From id 10, two tags
  // with offsets 0 and 1 go to 10 and 11 and the answer is 12; with nextIdAdvance 5 it is 15. The
  // id advances even when no driver is running to receive the tags.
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

  // Shared with the ScriptedCompiler, so the Link can still be asked for its owner after that
  // object is destroyed.
  std::shared_ptr<ScriptedCompiler::Link> m_link;
  std::vector<std::pair<std::string, std::string>> components;
};

}  // namespace

// The owner is set before the factory is installed, so a dozade made through it finds a live
// compiler. The former factory is kept for the destructor.
ScriptedCompiler::ScriptedCompiler(CompileScenario s) : scenario(std::move(s)), link(std::make_shared<Link>()) {
  link->owner = this;
  previous = SetAuthASCDozadeFactory([this](AuthASC* driver) -> std::unique_ptr<AuthASCDozade> {
    ++record.dozadesMade;
    return std::make_unique<ScriptedDozade>(driver, link);
  });
}

// Surviving dozades are cut off first, then the former factory returns. Nested compilers must be
// destroyed in reverse order of creation: the inner one puts back the outer one's factory, which
// holds a pointer to the outer object.
ScriptedCompiler::~ScriptedCompiler() {
  link->owner = nullptr;
  SetAuthASCDozadeFactory(std::move(previous));
}

}  // namespace asctest
