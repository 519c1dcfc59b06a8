// Filter presets: a named filter list stored as a small XML file in a
// "Filters" folder of the configuration folders, so that a stack of filters
// made once can be given to other objects later.
//
// The file: UTF-8 with a byte-order mark, lines ending in LF:
//   <?xml version="1.0"?>
//   <kesto_preset version="1.0">
//   <TAB><filter name="Blur" enabled="true" blurX="4.00000" .../>   one per filter
//   </kesto_preset>
// Each filter writes its own line (CGraphicEffect::GetPresetString). The
// reader reads, for every element whatever its name and depth, the kind
// named by its "name" attribute with the attributes of that kind, once a
// positive "version" has been met (the root's).
//
// Presets are listed from the "Filters" folders of $(LocAppConfig),
// $(AppConfig) and $(LocalData), a later folder hiding a file of the same
// title in an earlier one, and always saved into the $(LocalData) one.
// Titles become file names: a title holding a path separator, a NUL, or
// being "." or ".." is refused.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "XMLParser/ParseHandler.h"
#include "mivrel/String.h"
#include "playerengine/Geometry.h"

class CGradientGlowEffect;
class CGraphicEffect;
class CObList;
class ConfigurationFileList;

class CPresetManager
{
public:
    CPresetManager();
    ~CPresetManager();
    CPresetManager(const CPresetManager&) = delete;
    CPresetManager& operator=(const CPresetManager&) = delete;

    // Lists the preset files again (natural order).
    void ReloadPresets();
    const std::vector<CString>& GetPresetNames() const { return m_presetNames; }

    // Whether a preset file of the name (with its extension) exists in any
    // of the folders; `path` is the file a save of that name replaces (in
    // the local-data folder, whether it exists yet or not).
    bool DoesPresetFileExist(const CString& nameWithExtension, CString& path);
    // Writes the preset into the local-data folder through a temporary file
    // that then takes the preset's name; false when the title is refused or
    // the file could not be written (an existing preset is then untouched).
    bool SavePreset(const CString& title, const CObList* filters);
    // The preset lines of the filters, joined.
    CString GetPresetListXML(const CObList* filters);
    // The filters of a listed preset (the caller owns the list and its
    // filters), or null for an empty name, a name not listed or a missing
    // file. A file without a positive version gives an empty list.
    CObList* LoadPreset(const CString& title);
    void DeletePresets(const std::vector<CString>& titles);
    // Renames pairwise within the folder of each old file; pairs with equal
    // names, unlisted old names or refused new names are skipped.
    void RenamePresets(const std::vector<CString>& oldTitles, const std::vector<CString>& newTitles);

    // A stop list "[#rrggbbaa:ratio], ..." into the gradient (at most 15
    // stops); false when any stop does not read.
    static bool ConvertColorStrToGradient(const CString& text, CGradientGlowEffect* filter);
    static bool ParseColorPositionStr(int index, const CString& stop, CGradientGlowEffect* filter);
    // Whether a title can name a preset file.
    static bool IsValidPresetTitle(const CString& title);

    // The list the last LoadPreset built (not owned).
    CObList* m_loadedList = nullptr;

private:
    CString m_folderName;
    std::unique_ptr<ConfigurationFileList> m_fileList;
    std::vector<CString> m_presetNames;
};

// "#rrggbbaa" or "#rrggbb" (alpha 255), any letter case; false (the colour
// untouched) for anything else.
bool ConvertColorStrToSRGB(const CString& text, SRGB& color);

// The parse handler of a preset file: appends the filters it reads to
// `list`. `presetVersion` is the last positive version met.
class FilterPresetParserHandler : public revozodod::xml::AbstractParseHandler
{
public:
    explicit FilterPresetParserHandler(CObList* list) : m_list(list) {}

    void StartElement(const std::u16string& name, const revozodod::xml::AttributeList& attributes) override;
    void StartElementWithNamespace(const std::u16string& qualifiedName, const std::u16string& uri,
                                   const std::u16string& localName,
                                   const revozodod::xml::AttributeList& attributes) override;

    // The builders: a new filter of the kind with its defaults, the
    // attributes read over them when the version is positive.
    static CGraphicEffect* ParseDropShadow(int version, const revozodod::xml::AttributeList& attributes);
    static CGraphicEffect* ParseBlur(int version, const revozodod::xml::AttributeList& attributes);
    static CGraphicEffect* ParseGlow(int version, const revozodod::xml::AttributeList& attributes);
    static CGraphicEffect* ParseBevel(int version, const revozodod::xml::AttributeList& attributes);
    static CGraphicEffect* ParseGradientGlow(int version, const revozodod::xml::AttributeList& attributes);
    static CGraphicEffect* ParseGradientBevel(int version, const revozodod::xml::AttributeList& attributes);
    static CGraphicEffect* ParseAdjustColor(int version, const revozodod::xml::AttributeList& attributes);

    int m_presetVersion = 0;

private:
    CObList* m_list;
};
