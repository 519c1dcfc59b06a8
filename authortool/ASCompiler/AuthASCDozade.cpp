/*
 * Puts the same guard in front of the compiler's side of every operation: a dozade that has not
 * started, or a missing required pointer, gets the failure value, and otherwise the matching Do
 * method runs. Apart from building the lists, the operations hold a Call meanwhile, which pushes
 * the driver on a stack shared by all dozades. Callbacks that carry no dozade find their driver at
 * the top of that stack. The installed factory is shared in the same way, and Init must succeed
 * before an operation does any work.
 */
#include "ASCompiler/AuthASCDozade.h"

#include <utility>

namespace {

// Built at its first use, so a factory can be installed from another file's static initialiser
// whatever the order of initialisation.
AuthASCDozadeFactory& InstalledFactory() {
  static AuthASCDozadeFactory factory;
  return factory;
}

// The drivers whose calls into the compiler run, innermost last.
std::vector<AuthASC*>& RunningDrivers() {
  static std::vector<AuthASC*> drivers;
  return drivers;
}

}  // namespace

AuthASCDozade::Call::Call(AuthASCDozade& dozade) : m_dozade(dozade) {
  // The depth belongs to this dozade but the stack to all of them: if a callback uses a second
  // dozade, that one's driver is on top until its call ends.
  ++m_dozade.m_callDepth;
  RunningDrivers().push_back(m_dozade.m_driver);
}

AuthASCDozade::Call::~Call() {
  // Pops without looking at which driver is on top, so Calls must end in the reverse order of
  // their start, as scoped objects do.
  RunningDrivers().pop_back();
  --m_dozade.m_callDepth;
}

AuthASCDozade::~AuthASCDozade() = default;

AuthASC* AuthASCDozade::RunningDriver() {
  const std::vector<AuthASC*>& drivers = RunningDrivers();
  return drivers.empty() ? nullptr : drivers.back();
}

bool AuthASCDozade::Init() {
  // Only success is remembered: after a failed start the next Init runs DoInit again.
  if (!m_initialized)
    m_initialized = DoInit();
  return m_initialized;
}

int AuthASCDozade::ASC_BuildPlugLists(AuthCompilerPlug* mainUnit, const std::vector<AuthCompilerPlug*>& units) {
  // No Call is held here, so an implementation that runs Java or other compiler code while
  // building has to open its own.
  if (!m_initialized || !mainUnit)
    return 1;
  return DoBuildPlugLists(mainUnit, units) == 0 ? 0 : 1;
}

int AuthASCDozade::ASC_Compile(bool& needsRSLPreloader) {
  needsRSLPreloader = false;
  if (!m_initialized)
    return 1;
  Call call(*this);
  bool needs = false;
  const int result = DoCompile(needs) == 0 ? 0 : 1;
  // A compile that sets the flag and then fails still reports false, since the flag counts only
  // with result 0.
  needsRSLPreloader = result == 0 && needs;
  return result;
}

int AuthASCDozade::ASC_Parse() {
  if (!m_initialized)
    return 1;
  Call call(*this);
  return DoParse() == 0 ? 0 : 1;
}

int AuthASCDozade::ASC_AddCompilerPlug(AuthCompilerPlug* unit) {
  if (!m_initialized || !unit)
    return 1;
  Call call(*this);
  return DoAddCompilerPlug(unit) == 0 ? 0 : 1;
}

int AuthASCDozade::ASC_AddBaseClassInstanceNames(const char* className, const InstanceNameMap& instances) {
  if (!m_initialized || !className)
    return 0;
  Call call(*this);
  DoAddBaseClassInstanceNames(className, instances);
  return 0;
}

int AuthASCDozade::ASC_ExportTagsForFrame(int nextCharacterId, bool firstFrameOnly) {
  if (!m_initialized)
    return nextCharacterId;
  Call call(*this);
  return DoExportTagsForFrame(nextCharacterId, firstFrameOnly);
}

int AuthASCDozade::ASC_ExportTagsForClass(int nextCharacterId, const char* className) {
  // Cleared before the checks, so a refused call does not leave the reason of an earlier one
  // behind.
  m_exportFailure.clear();
  if (!m_initialized || !className)
    return nextCharacterId;
  Call call(*this);
  return DoExportTagsForClass(nextCharacterId, className);
}

int AuthASCDozade::ASC_Cleanup() {
  if (!m_initialized)
    return 1;
  Call call(*this);
  return DoCleanup() == 0 ? 0 : 1;
}

std::string AuthASCDozade::ASC_GetInfoForClass(AuthCompilerPlug* mainUnit, const char* className) {
  if (!m_initialized || !mainUnit || !className)
    return std::string();
  Call call(*this);
  return DoGetInfoForClass(mainUnit, className);
}

bool AuthASCDozade::ASC_HasSwcDefinition(const char* className) {
  if (!m_initialized || !className)
    return false;
  Call call(*this);
  return DoHasSwcDefinition(className);
}

int AuthASCDozade::ASC_AddComponentForExport(const char* className, const char* symbolName,
                                             const char* catalogNamespace, const char* toolTip, const char* iconFile,
                                             const char* livePreviewFile, const char* customUiFile, int value) {
  if (!m_initialized)
    return 1;
  // Null texts become empty ones, so DoAddComponentForExport gets no null pointer.
  auto text = [](const char* t) { return t ? t : ""; };
  Call call(*this);
  return DoAddComponentForExport(text(className), text(symbolName), text(catalogNamespace), text(toolTip),
                                 text(iconFile), text(livePreviewFile), text(customUiFile), value) == 0
             ? 0
             : 1;
}

int AuthASCDozade::ASC_ExportSwc(const char* swcPath) {
  if (!m_initialized || !swcPath)
    return 1;
  Call call(*this);
  return DoExportSwc(swcPath) == 0 ? 0 : 1;
}

std::string AuthASCDozade::ASC_LinkLivePreviewForClassFromSwc(const char* swcKey, const char* className,
                                                             std::vector<uint8_t>& bytes) {
  bytes.clear();
  if (!m_initialized || !swcKey || !className)
    return std::string();
  Call call(*this);
  return DoLinkLivePreviewForClassFromSwc(swcKey, className, bytes);
}

std::string AuthASCDozade::ASC_LinkLivePreviewFromSwf(const uint8_t* swf, long swfLength,
                                                     std::vector<uint8_t>& bytes) {
  bytes.clear();
  // A null movie passes only with length 0: null with 10 bytes is refused, null with 0 goes on to
  // the compiler.
  if (!m_initialized || (!swf && swfLength > 0) || swfLength < 0)
    return std::string();
  Call call(*this);
  return DoLinkLivePreviewFromSwf(swf, swfLength, bytes);
}

std::string AuthASCDozade::ASC_GenerateClassXML(const char* className) {
  if (!m_initialized || !className)
    return std::string();
  Call call(*this);
  return DoGenerateClassXML(className);
}

bool AuthASCDozade::ASC_DumpSwf(const std::string& swfPath, const std::string& dumpPath) {
  if (!m_initialized)
    return false;
  Call call(*this);
  return DoDumpSwf(swfPath, dumpPath);
}

AuthASCDozadeFactory SetAuthASCDozadeFactory(AuthASCDozadeFactory factory) {
  return std::exchange(InstalledFactory(), std::move(factory));
}

bool HasAuthASCDozadeFactory() { return static_cast<bool>(InstalledFactory()); }

std::unique_ptr<AuthASCDozade> MakeAuthASCDozade(AuthASC* driver) {
  const AuthASCDozadeFactory& factory = InstalledFactory();
  return factory ? factory(driver) : nullptr;
}
