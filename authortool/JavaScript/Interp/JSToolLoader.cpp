/*
 * Turns the script files of the tools folder into tools of the panel and reads the two kinds of
 * XML that go with them. LoadPluginTools lists the scripts, opens each as a CPluginTool, adds it
 * to the script slot, runs its configureTool and, for the application's own manager, passes the
 * arrangement file to RearrangeTools. Settings files take a second path: a name is first resolved
 * inside the tools folder, then its property nodes become typed items keyed by variable. Bad input
 * is mostly dropped quietly: a script that does not open is skipped, and an unreadable number
 * becomes 0.
 */
#include "JavaScript/Interp/JSToolLoader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#include "JavaScript/Interp/PluginTool.h"
#include "DrawingTools/ToolManager.h"
#include "DrawingTools/ToolSettingsXML.h"
#include "Utility/ConfigurationFolders.h"
#include "Utility/Localizer.h"
#include "Utility/TraceHost.h"
#include "revozodod/NumberText.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMaxToolFiles = 256;
constexpr int kScriptToolSlot = 9;
constexpr size_t kMaxConfigBytes = 1 << 20;

// Paths cross between CString and the file system as UTF-8 in both directions, so the two helpers
// have to change together.
fs::path ToPath(const CString& text) { return fs::path(text.ToUtf8()); }
CString FromPath(const fs::path& path) { return CString::FromUtf8(path.string()); }

bool ParseInteger(const CString& text, int& out) { return ParseToolSettingInteger(text, out); }

// The ".jsks" files directly in the folder (any letter case), regular files
// only (no links), sorted by name so that the order does not depend on the
// file system.
std::vector<CString> ListToolScripts(const CString& folder)
{
    std::vector<CString> files;
    std::error_code ec;
    const fs::path dir = ToPath(folder);
    if (!fs::is_directory(dir, ec))
        return files;
    // The error_code overloads do not throw. An error while stepping ends the loop, and the
    // scripts found up to then are still returned.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code statError;
        // symlink_status describes the link itself, so a link to a regular file is not taken for
        // one.
        if (!fs::is_regular_file(it->symlink_status(statError)))
            continue;
        std::string extension = it->path().extension().string();
        // The cast to unsigned char matters: tolower is undefined for negative values other than
        // EOF, which bytes above 127 can be.
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (extension != ".jsks")
            continue;
        files.push_back(FromPath(it->path()));
    }
    // Sorted before the cut, so that with more than 256 scripts the same first 256 are kept each
    // time.
    std::sort(files.begin(), files.end());
    if (files.size() > static_cast<size_t>(kMaxToolFiles))
        files.resize(kMaxToolFiles);
    return files;
}

bool ReadArrangement(const CString& path, std::vector<std::pair<std::u16string, int>>& list)
{
    std::error_code ec;
    const fs::path file = ToPath(path);
    // On an error file_size gives the largest possible value, so a file whose size cannot be read
    // is refused as too big. A file of exactly 1048576 bytes still passes.
    if (!fs::is_regular_file(file, ec) || fs::file_size(file, ec) > kMaxConfigBytes)
        return false;
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ParseToolConfig(bytes.data(), bytes.size(), list);
}

} // namespace

CString GetToolsDir()
{
    return SketchUtilities::GetConfigurationPath(true, SketchUtilities::kUserConfig) + CString(u"Tools/");
}

CString ResolveToolsFile(const CString& name, size_t maxBytes)
{
    if (name.IsEmpty())
        return CString();
    const fs::path relative = ToPath(name);
    if (relative.is_absolute())
        return CString();
    // Compares whole path components: "a/../b" is refused, while a file called "a..b" is not.
    for (const fs::path& part : relative)
        if (part == "..")
            return CString();
    std::error_code ec;
    // The folder is resolved as well as the file, because the comparison below only works when
    // links are resolved on both sides.
    const fs::path folder = fs::weakly_canonical(ToPath(GetToolsDir()), ec);
    if (ec)
        return CString();
    const fs::path full = fs::weakly_canonical(folder / relative, ec);
    if (ec || !fs::is_regular_file(full, ec))
        return CString();
    // A link inside the folder may still point out of it.
    const auto [folderEnd, fullAt] = std::mismatch(folder.begin(), folder.end(), full.begin(), full.end());
    // The comparison goes component by component, not by characters: for a folder "/u/Tools", the
    // file "/u/Tools2/x" stops matching at "Tools2" and is refused.
    if (folderEnd != folder.end())
        return CString();
    if (maxBytes > 0 && fs::file_size(full, ec) > maxBytes)
        return CString();
    return FromPath(full);
}

void ToolConfigParseHandler::StartElement(const std::u16string& name, const xmlparser::Attributes& attrs)
{
    if (name == u"tool") {
        auto found = attrs.find(u"name");
        if (found != attrs.end()) {
            // The index counts the named tools since the last outermost tool began. With B nested
            // in A and C after them, the list is (A, 0), (B, 1), (C, 0).
            m_list.emplace_back(found->second, m_index);
            ++m_index;
        }
        // A tool without a name still counts as a level, so that its end
        // tag never takes the depth below 0.
        ++m_depth;
    } else if (name == u"separator" && m_index == 0) {
        // Reached only while no named tool is open, so a separator within a group leaves no entry.
        m_list.emplace_back(std::u16string(), -1);
    }
}

void ToolConfigParseHandler::EndElement(const std::u16string& name)
{
    if (name != u"tool")
        return;
    if (m_depth > 0)
        --m_depth;
    // Only the end of the outermost tool starts a new group; ending a nested one keeps the count
    // going.
    if (m_depth == 0)
        m_index = 0;
}

bool ParseToolConfig(const char* bytes, size_t size, std::vector<std::pair<std::u16string, int>>& list)
{
    const std::string text(bytes, size);
    // Refused before the parser sees the text, so no entity declared in a document type is ever
    // expanded. The list is cleared here because the handler, which otherwise clears it, has not
    // been made yet.
    if (text.find("<!DOCTYPE") != std::string::npos) {
        list.clear();
        return false;
    }
    ToolConfigParseHandler handler(list);
    try {
        return xmlparser::ParseXMLBuffer(bytes, size, handler);
    } catch (...) {
        // The list may already hold the entries read before the failure, so callers must go by the
        // result.
        return false;
    }
}

CToolSettingItem* MakeToolSetting(ToolSettingType type, const CString& name, const CString& variable,
                                  const CString& defaultValue, int index, std::vector<CString> list,
                                  const CString& min, const CString& max, const CString&)
{
    CToolSettingItem* item = nullptr;
    switch (type) {
    case kToolSettingInteger: {
        int value = 0;
        if (!ParseInteger(defaultValue, value))
            value = 0;
        item = new CIntegerToolSettingItem(name, variable, value, index);
        break;
    }
    case kToolSettingDouble: {
        double value = 0;
        // The test of value against itself is true only for NaN, which is replaced by 0 like text
        // that is no number.
        if (!revozodod::utility::StringToNumber(defaultValue.Str(), value, revozodod::utility::kAllowBlanks) ||
            value != value)
            value = 0;
        item = new CDoubleToolSettingItem(name, variable, value, index);
        break;
    }
    case kToolSettingString: item = new CStringToolSettingItem(name, variable, defaultValue, index); break;
    case kToolSettingBoolean: item = new CBooleanToolSettingItem(name, variable, defaultValue, index); break;
    case kToolSettingList: {
        auto* choices = new CListToolSettingItem(name, variable, index);
        for (const CString& entry : list)
            choices->AddString(entry);
        int chosen = 0;
        // The default of a list is read as a number, not as the text of a choice.
        if (!ParseInteger(defaultValue, chosen))
            chosen = 0;
        choices->SetCurrentValue(chosen);
        item = choices;
        break;
    }
    // A property without a known type ends here and gives no item.
    default: return nullptr;
    }
    item->SetLimitValues(min, max);
    return item;
}

// Null only when there are no property nodes or the list is empty; if every property is skipped,
// the result is an empty settings object.
CToolSettings* MakeToolSettings(const CToolSettingsXML& file, const CString& path)
{
    const std::vector<CToolSettingsXMLItem*> items = file.GetChildrenNodes();
    if (items.empty())
        return nullptr;
    auto settings = std::make_unique<CToolSettings>();
    settings->filePath = path;
    int count = 0;
    for (const CToolSettingsXMLItem* item : items) {
        ToolSettingType type = kToolSettingNone;
        CString name, variable, defaultValue, min, max, maxLength;
        std::vector<CString> list;
        // The attributes are collected first, since the item can be built only once its type,
        // limits and choices are all known.
        for (const auto& [attribute, value] : item->Attributes()) {
            if (attribute == u"type") {
                const ToolSettingType parsed = ToolSettingTypeOf(value);
                if (parsed != kToolSettingNone)
                    type = parsed;
            } else if (attribute == u"defaultValue") {
                defaultValue = value;
            } else if (attribute == u"list") {
                list = SplitToolSettingList(value);
            } else if (attribute == u"min") {
                min = value;
            } else if (attribute == u"max") {
                max = value;
            } else if (attribute == u"maxlength") {
                maxLength = value;
            } else if (attribute == u"variable") {
                variable = value;
            } else if (attribute == u"name") {
                name = value;
            }
        }
        // The first property of a variable wins.
        if (settings->GetItem(variable))
            continue;
        // Only a property that gives an item takes a number: if the second of three has an unknown
        // type, the first gets 0 and the third gets 1.
        if (CToolSettingItem* made =
                MakeToolSetting(type, name, variable, defaultValue, count, list, min, max, maxLength)) {
            settings->AddItem(variable, made);
            ++count;
        }
    }
    return settings.release();
}

CToolSettings* LoadToolSettings(const CString& fileName)
{
    const CString path = ResolveToolsFile(fileName, CToolSettingsXML::kMaxFileBytes);
    if (path.IsEmpty())
        return nullptr;
    CToolSettingsXML file(path);
    return MakeToolSettings(file, path);
}

void LoadPluginTools(CToolManager* manager, bool useDefaultArrangement)
{
    // Decided before a null manager is replaced below. Any other manager gets the script tools but
    // no arrangement.
    const bool single = manager == nullptr || manager == CToolManager::Get();
    if (!manager)
        manager = CKestoToolManager::GetInstance();
    if (!manager)
        return;
    const std::vector<CString> files = ListToolScripts(GetToolsDir());
    // Kept across the files: once slot 9 has no room the search moves past it and does not come
    // back, so the remaining scripts are not added.
    int searchSlot = kScriptToolSlot;
    const CString plugin(LoadLocalizedText("$$$/IDS_PLUGIN_TOOL=Plugin Tool"));
    for (size_t i = 0; i < files.size(); ++i) {
        auto tool = std::make_unique<CPluginTool>();
        if (!tool->OpenJsksDocument(files[i]))
            continue;
        tool->SetStandardEntryPoints(files[i]);
        // Room in slot 9 only; later slots never take script tools.
        CToolButtonDescriptor* slot = nullptr;
        while (searchSlot < CToolManager::kMaxSlots) {
            slot = manager->GetToolDescriptor(searchSlot);
            if (slot && slot->GetEntryCount() < CToolButtonDescriptor::kMaxEntries)
                break;
            slot = nullptr;
            ++searchSlot;
        }
        if (!slot || searchSlot != kScriptToolSlot)
            continue;
        CPluginTool* raw = tool.release();
        // The complement keeps the IDs negative and distinct: file 0 gets -1, file 1 gets -2. A
        // skipped file leaves a gap.
        const int commandID = ~static_cast<int>(i);
        // The raw pointer is deleted here only when the manager refuses it; an accepted tool is
        // left to the manager.
        if (!manager->AddToolDescriptor(kScriptToolSlot, commandID, -1, 0, raw, CString(u"plugin"), CString())) {
            delete raw;
            continue;
        }
        // The new tool is taken to be the last entry of the slot.
        const int entry = slot->GetEntryCount() - 1;
        SingleToolDescriptor* added = slot->GetEntry(entry);
        added->iconID = -1;
        added->menuString = plugin;
        added->toolTip = plugin;
        // Every tool script runs with full rights: say which ones did.
        CString line(LoadLocalizedText("$$$/IDS_PLUGIN_TOOL_LOADED=Tool script loaded: @0"));
        line.Replace(u"@0", files[i].GetString());
        // Written before configureTool runs, so the line appears even when that call fails.
        kestoprocore::trace::TraceHost::Get().AppendLine(line.Str(), true);
        // A failure only marks the entry point; the tool stays in the slot.
        if (!manager->RunScript(slot, entry, CString(u"configureTool"), raw))
            raw->entryPointFailed[CPluginTool::kConfigureTool] = true;
    }
    if (!single)
        return;
    const CString arrangement =
        useDefaultArrangement
            ? SketchUtilities::GetConfigurationPath(false, SketchUtilities::kAppConfig) + CString(u"Tools/toolDefaultConfig.xml")
            : GetToolsDir() + CString(u"toolConfig.xml");
    std::vector<std::pair<std::u16string, int>> list;
    if (!ReadArrangement(arrangement, list))
        return;
    std::vector<std::pair<std::u16string, bool>> placement;
    placement.reserve(list.size());
    // True only for the second and later tools of a group; the first tool (0) and a separator (-1)
    // both give false.
    for (const auto& [name, index] : list)
        placement.emplace_back(name, index > 0);
    manager->RearrangeTools(placement);
}

void InstallPluginToolLoader()
{
    // The lambda captures nothing, so the manager can keep it for as long as the program runs.
    CToolManager::SetPluginToolLoader([](CToolManager* manager, bool useDefault) { LoadPluginTools(manager, useDefault); });
}
