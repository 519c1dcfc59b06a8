/*
 * Turns a player library description file into PlayerLibrary entries of the manager.
 * PlayerLibraryParser watches every element start for "player" and makes a PlayerInstanceParser
 * current for each one; that handler fills its own library as child elements arrive and enters it
 * into the manager only at the closing tag. A handler's StartElement returns the handler for the
 * child element, itself or a more specialised one, and its EndElement returns true once its own
 * element is over. Values are written in document order, so a later element overwrites what an
 * earlier one or an attribute set.
 */
#include "playermanager/PlayerLibraryParser.h"

#include "AppFramework/EncoderPreset.h"
#include "Publish/VayloSdkManager.h"
#include "TestMovie/PlayerManager.h"
#include "Utility/Language.h"
#include "mivrel/StringFold.h"

// Compared exactly, case included, so platform="linux" does not match. The extern declaration in
// the header is what gives this const array external linkage.
const char16_t kRunningPlatform[] = u"LINUX";

namespace {

using xmlparser::Attributes;
using xmlparser::GetBoolAttribute;
using xmlparser::GetIntAttribute;
using xmlparser::GetStringAttribute;

// The handler keeps only the raw pointer, so the library must still exist when the element ends.
MemberSetterParser* NameSetter(PlayerLibrary* library)
{
    return new MemberSetterParser([library](const CString& text) { library->SetName(text); }, u"name");
}

MemberSetterParser* DescriptionSetter(PlayerLibrary* library)
{
    return new MemberSetterParser([library](const CString& text) { library->SetDescription(text); }, u"description");
}

} // namespace

void ReadPlayerDescriptionFile(PlayerManager& manager, const CString& path)
{
    PlayerLibraryParser parser(&manager);
    xmlparser::ParseXMLFile(path.Str(), parser);
}

PlayerLibraryParser::PlayerLibraryParser(PlayerManager* manager) : m_manager(manager) {}

void PlayerLibraryParser::StartElement(const std::u16string& name, const Attributes& attrs)
{
    // Checked before the base class sees the element, so a player is picked up at any depth, even
    // inside another handler's element.
    if (name == u"player") {
        SetCurrentHandler(new PlayerInstanceParser(m_manager, attrs));
        return;
    }
    GenericXMLParseHandler::StartElement(name, attrs);
}

PlayerInstanceParser::PlayerInstanceParser(PlayerManager* manager, const Attributes& attrs)
    : m_library(std::make_unique<PlayerLibrary>(manager)), m_manager(manager)
{
    const std::u16string id = GetStringAttribute(attrs, u"id", u"");
    // A missing id leaves m_id untouched, and a library whose id is still empty is dropped at the
    // end tag.
    if (!id.empty())
        m_library->m_id = CString(id);
    m_library->m_version = GetIntAttribute(attrs, u"version", 130);
    m_library->m_asVersion = GetIntAttribute(attrs, u"asversion", 3);
    m_library->m_minASVersion = GetIntAttribute(attrs, u"minasversion", 3);
    m_library->m_name = CString(GetStringAttribute(attrs, u"name", u""));
}

// Defined here because the header only forward-declares PlayerLibrary, and unique_ptr needs the
// full type to delete it.
PlayerInstanceParser::~PlayerInstanceParser() = default;

AbstractSubParseHandler* PlayerInstanceParser::StartElement(const std::u16string& name, const Attributes& attrs)
{
    PlayerLibrary* library = m_library.get();
    if (name == u"path") {
        // The attributes are tried in this order and the first true one decides, so a path with
        // both extTarget and platform captures no text. "builtin" also discards text captured by
        // earlier path elements, and once it is set later platform paths are skipped.
        if (GetBoolAttribute(attrs, u"builtin", false)) {
            library->m_builtIn = true;
            m_captureText.clear();
        } else if (GetBoolAttribute(attrs, u"extTarget", false)) {
            library->m_extTarget = true;
        } else if (GetBoolAttribute(attrs, u"builtinvaylo", false)) {
            library->m_builtInVayloPending = true;
        } else if (!library->m_builtIn && GetStringAttribute(attrs, u"platform", u"") == kRunningPlatform) {
            // The text buffer is not cleared here, so several paths for this system are joined:
            // "dir/" and then "p3.so" give "dir/p3.so".
            m_captureTarget = &m_captureText;
            m_captureElement = name;
        }
        return this;
    }
    if (name == u"name")
        return NameSetter(library);
    if (name == u"stagesize") {
        library->SetStageSize(GetIntAttribute(attrs, u"width", 0), GetIntAttribute(attrs, u"height", 0));
        return this;
    }
    if (name == u"description")
        return DescriptionSetter(library);
    // Returning this handler keeps it in charge of the children, which is how a publishobject2
    // inside gets read.
    if (name == u"publishobject")
        return this;
    if (name == u"publishobject2") {
        const std::u16string id = GetStringAttribute(attrs, u"id", u"");
        const std::u16string version = GetStringAttribute(attrs, u"version", u"");
        if (!id.empty())
            library->m_publishObject2ID = CString(id);
        if (!version.empty())
            library->m_publishObject2Version = CString(version);
        // The flag is cleared on first use, so one builtinvaylo path registers only the first
        // publishobject2 that follows it. The path element has to come before that publish object.
        if (library->m_builtInVayloPending) {
            library->m_builtInVayloPending = false;
            tarvel::VayloSdkManager::GetInstance()->AddToBuiltinSdkList(CString(version));
        }
        const std::u16string intVersion = GetStringAttribute(attrs, u"intversion", u"");
        if (!intVersion.empty())
            library->m_publishObject2IntVersion = CString(intVersion);
        return this;
    }
    if (name == u"language") {
        const std::u16string id = GetStringAttribute(attrs, u"id", u"");
        // Without an id the name and description inside go straight to the player, whatever the
        // locale.
        if (id.empty())
            return this;
        const CString locale = LangPicker::GetInstance().GetUILocaleOrDefault();
        // Only as many characters as the id has are compared, ignoring case: "en" and "EN" match
        // the locale "en_US", "en_GB" does not.
        if (UTF16StrNCmpIgnoreCase(locale.GetString(), id.c_str(), static_cast<int>(id.size())) == 0)
            return new LanguageParser(library);
        return new IgnoreElementParser(u"language");
    }
    if (name == u"encodingPresets")
        return new PresetsParser(library);
    if (name == u"feature") {
        const std::u16string feature = GetStringAttribute(attrs, u"name", u"");
        const std::u16string supported = GetStringAttribute(attrs, u"supported", u"");
        if (feature.empty() || supported.empty())
            return this;
        // Only the exact text "true" counts as supported; "TRUE" records 0. "force" is accepted
        // for deviceSound alone.
        bool flag = supported == u"true";
        if (feature == u"deviceSound" && supported == u"force") {
            library->m_forceDeviceSound = true;
            flag = true;
        }
        if (feature == u"deviceVideo") {
            const int limit = GetIntAttribute(attrs, u"importWarningSizeLimitMB", -1);
            if (limit > 0)
                library->m_importWarningSizeLimitMB = limit;
        }
        if (feature == u"mobileAuthoringApp") {
            const std::u16string application = GetStringAttribute(attrs, u"appSpec", u"");
            if (!application.empty())
                library->m_mobileAuthoringAppSpec = CString(application);
        }
        library->SetFeatureAvailable(CString(feature), flag ? 1 : 0);
        return this;
    }
    // Skipped whole, so a name or feature inside cannot change the player.
    if (name == u"custom")
        return new IgnoreElementParser(u"custom");
    if (name == u"customactions")
        return this;
    if (name == u"playerDefinitionPath") {
        const std::u16string as2 = GetStringAttribute(attrs, u"as2", u"");
        const std::u16string as3 = GetStringAttribute(attrs, u"as3", u"");
        if (!as2.empty())
            library->m_as2PlayerDefinitionPath = CString(as2);
        if (!as3.empty())
            library->m_as3PlayerDefinitionPath = CString(as3);
        return this;
    }
    // Unknown elements are transparent: their children are handled as if they stood directly in
    // the player.
    return this;
}

void PlayerInstanceParser::Characters(const std::u16string& text)
{
    if (m_captureTarget)
        *m_captureTarget += text;
}

bool PlayerInstanceParser::EndElement(const std::u16string& name)
{
    // Ends the capture of a path; text outside such an element has no target and is ignored.
    if (!m_captureElement.empty() && name == m_captureElement) {
        m_captureTarget = nullptr;
        m_captureElement.clear();
        return false;
    }
    if (name != u"player")
        return false;
    PlayerLibrary* library = m_library.get();
    if (!library->m_builtIn)
        library->m_path = CString(m_captureText);
    // A built-in player needs no path; any other needs a non-empty one for this system.
    const bool complete =
        !library->m_name.IsEmpty() && !library->m_id.IsEmpty() && (library->m_builtIn || !library->m_path.IsEmpty());
    if (!complete || !m_manager)
        return true;
    // A match on either the id or the name is enough to drop the new player, so the first one read
    // stays. The result is still true, because the element is over either way.
    if (m_manager->GetPlayerLibraryByID(library->m_id) || m_manager->GetPlayerLibraryByName(library->m_name))
        return true;
    m_manager->AddPlayerLibrary(std::move(m_library));
    return true;
}

AbstractSubParseHandler* PresetsParser::StartElement(const std::u16string& name, const Attributes& attrs)
{
    if (name != u"preset")
        return this;
    const std::u16string uuid = GetStringAttribute(attrs, u"uuid", u"");
    const std::u16string presetName = GetStringAttribute(attrs, u"name", u"");
    // A preset without a uuid or a name is skipped, and the rest of the list is still read.
    if (uuid.empty() || presetName.empty())
        return this;
    auto* preset = new CEncoderPreset;
    preset->SetCLSID(CString(uuid));
    preset->SetName(CString(presetName));
    preset->SetDefault(GetBoolAttribute(attrs, u"default", false));
    m_library->AddEncoderPreset(preset);
    return this;
}

AbstractSubParseHandler* LanguageParser::StartElement(const std::u16string& name, const Attributes&)
{
    if (name == u"name")
        return NameSetter(m_library);
    if (name == u"description")
        return DescriptionSetter(m_library);
    return this;
}

bool MemberSetterParser::EndElement(const std::u16string& name)
{
    // Ends of nested elements return false, so their text is collected too. The setter also runs
    // for an element without text, with an empty string.
    if (name != m_elementName)
        return false;
    if (m_setter)
        m_setter(CString(m_text));
    return true;
}
