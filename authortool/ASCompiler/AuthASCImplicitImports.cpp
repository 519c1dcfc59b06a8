// The implicit imports of frame scripts and generated classes, chosen from
// the shipped table "implicitImports.xml" for the target player, and the
// player's global class library that every compile is checked against.
#include <cstdlib>
#include <memory>

#include "AppFramework/SketchDoc.h"
#include "ASCompiler/AuthASC.h"
#include "ASCompiler/PlayerClasses.h"
#include "AppFramework/DocumentServices.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/XmlParsing.h"

namespace {

// A version attribute as a number times ten, truncated toward zero; `def`
// when absent or no number.
int32_t TenthsAttribute(const xmlparser::Attributes& attrs, const char16_t* name, int32_t def) {
  // The default is scaled down for the read and up again after it: with `def` 40 an absent
  // attribute reads as 4.0 and gives 40, while "1.5" gives 15.
  const double value = xmlparser::GetDoubleAttribute(attrs, name, def / 10.0);
  const double tenths = value * 10.0;
  // Written as a negated range test so that NaN fails it too; converting NaN or a value outside
  // the range to int32_t would be undefined.
  if (!(tenths > -2147483648.0 && tenths < 2147483648.0))
    return def;
  return static_cast<int32_t>(tenths);
}

class ImplicitImportsParseHandler : public GenericXMLParseHandler {
 public:
  ImplicitImportsParseHandler(std::vector<AuthASC::ImplicitImport>& table, std::vector<CString>& names)
      : m_table(table), m_names(names) {
    // The caller's tables are emptied first, so reading again replaces the entries instead of
    // doubling them.
    m_table.clear();
    m_names.clear();
  }

  void StartElement(const std::u16string& element, const xmlparser::Attributes& attrs) override {
    // Until the list element has been seen, each element is only compared with its name, so
    // entries in front of it are ignored.
    if (!m_rootSeen) {
      m_rootSeen = element == u"implicitImportsList";
      return;
    }
    if (element != u"implicitImport")
      return;
    const std::u16string name = xmlparser::GetStringAttribute(attrs, u"name", u"");
    if (name.empty())
      return;
    // The name list keeps the table's own spelling, which FindImplicitImport compares with; the
    // import statement below uses the runtime form.
    m_names.emplace_back(name);
    AuthASC::ImplicitImport entry;
    entry.text = (u"import " + playerclasses::ToRuntime(CString(name)) + u";\n").ToUtf8();
    // An entry without versions counts as SWF 9, Vaylo 1.0 (10) and Kesto Lite 4.0 (40).
    const int swf = xmlparser::GetIntAttribute(attrs, u"swfVersion", 9);
    entry.swfVersion = swf;
    entry.vayloVersion = TenthsAttribute(attrs, u"vayloVersion", 10);
    entry.kestoLiteVersion = TenthsAttribute(attrs, u"kestoLiteVersion", 40);
    m_table.push_back(std::move(entry));
  }
  void EndElement(const std::u16string&) override {}
  void Characters(const std::u16string&) override {}

 private:
  std::vector<AuthASC::ImplicitImport>& m_table;
  std::vector<CString>& m_names;
  bool m_rootSeen = false;
};

// The number after `prefix` in the player's name, times ten (0 without the
// prefix or a number after it).
int32_t TargetAfter(const CString& playerName, const char16_t* prefix) {
  const CString p(prefix);
  if (playerName.Find(prefix) < 0)
    return 0;
  const std::string rest = playerName.Mid(p.GetLength()).ToUtf8();
  // strtod stops at the first character that is not part of the number. "Kesto Lite 4" with the
  // prefix "Kesto Lite " leaves "4", which gives 40.
  const double value = std::strtod(rest.c_str(), nullptr);
  const double tenths = value * 10.0;
  if (!(tenths > 0.0 && tenths < 2147483648.0))
    return 0;
  return static_cast<int32_t>(tenths);
}

}  // namespace

std::vector<AuthASC::ImplicitImport> AuthASC::s_implicitImports;
std::vector<CString> AuthASC::s_importNames;
bool AuthASC::s_loadedImplicitImports = false;

bool AuthASC::ReadImplicitImports(const char* bytes, size_t length, std::vector<ImplicitImport>& table,
                                  std::vector<CString>& names) {
  // Fills the caller's tables and leaves the shared ones alone.
  ImplicitImportsParseHandler handler(table, names);
  return xmlparser::ParseXMLBuffer(bytes, length, handler);
}

bool AuthASC::LoadImplicitImportsXML() {
  static bool loadedWell = false;
  if (s_loadedImplicitImports)
    return loadedWell;
  // Set before the load is tried, so a failed load is not repeated; later calls return the
  // remembered false.
  s_loadedImplicitImports = true;
  if (!LoadAS3ConfigPath())
    return false;
  ImplicitImportsParseHandler handler(s_implicitImports, s_importNames);
  loadedWell = xmlparser::ParseXMLFile((s_as3ConfigPath + u"implicitImports.xml").Str(), handler);
  return loadedWell;
}

bool AuthASC::FindImplicitImport(const CString& className) {
  LoadImplicitImportsXML();
  // An exact, case-sensitive match that takes no account of the entry's versions.
  for (const CString& name : s_importNames)
    if (name.GetLength() == className.GetLength() && name.Str() == className.Str())
      return true;
  return false;
}

void AuthASC::AddImplicitImports(int flags, int swfVersion, const documentservices::PlayerTarget* player) {
  LoadImplicitImportsXML();
  // With an empty table, only the namespace directive can still give the function something to
  // hold.
  if (s_implicitImports.empty() && !(flags & kASCFlagUseAS3Namespace))
    return;
  int32_t vayloTarget = 0;
  int32_t liteTarget = 0;
  if (player) {
    vayloTarget = TargetAfter(player->name, u"Corvane Vaylo ");
    liteTarget = TargetAfter(player->name, u"Kesto Lite ");
  }
  std::string text;
  for (const ImplicitImport& entry : s_implicitImports) {
    // A Vaylo target looks at the Vaylo version alone, a Lite target needs both the SWF and the
    // Lite version, and other players go by SWF version. For Vaylo 1.5 (15) an entry of 10 is
    // taken and one of 20 is not; a version of 0 keeps an entry out.
    bool take = false;
    if (vayloTarget != 0)
      take = entry.vayloVersion > 0 && entry.vayloVersion <= vayloTarget;
    else if (liteTarget != 0)
      take = entry.swfVersion > 0 && entry.swfVersion <= swfVersion && entry.kestoLiteVersion > 0 &&
             entry.kestoLiteVersion <= liteTarget;
    else
      take = entry.swfVersion > 0 && entry.swfVersion <= swfVersion;
    if (take)
      text += entry.text;
  }
  if (flags & kASCFlagUseAS3Namespace)
    text += "use namespace AS3\n";
  auto include = new FrameFunctionInfo;
  // ConvertMainPlug looks for exactly this name to keep just the last such function, so the two
  // spellings must stay equal.
  include->name = "implicitImports";
  include->scriptBytes = text;
  include->hoisting = true;
  mainPlug.includes.push_back(include);
}

CString AuthASC::GetTargetPlayerglobalPath(CSketchDoc* doc, const documentservices::PlayerTarget* player,
                                           const CString& base) {
  // Declared outside the block because `player` may point to it until the method returns.
  documentservices::PlayerTarget target;
  if (doc && !player) {
    const CString id = doc->GetPublishProfileString(u"Vector", u"External Player", u"");
    if (!id.IsEmpty() && documentservices::FindPlayer(id, target))
      player = &target;
  }
  if (!player || player->as3DefinitionPath.IsEmpty())
    return CString();
  // A copy is resolved, so the player's own record keeps its path.
  CString path = player->as3DefinitionPath;
  AuthASCPackageManager::ResolvePath(path, base);
  return path;
}

CString AuthASC::GetOwnPlayerglobalFolder() {
  return SketchUtilities::GetConfigurationPath("$$$/private/IDS_ACTIONSCRIPT3_DIR=ActionScript 3.0", false,
                                               SketchUtilities::kAppConfig) +
         u"QX9";
}

CString AuthASC::GetPlayerglobalPath(CSketchDoc* doc, const documentservices::PlayerTarget* player) {
  // Without a document the base is empty. A target that names no definition path falls back to the
  // library in the application's own folder.
  const CString path = GetTargetPlayerglobalPath(doc, player, doc ? doc->GetRootPathName() : CString());
  return path.IsEmpty() ? GetOwnPlayerglobalFolder() + u"/playerglobal.swc" : path;
}
