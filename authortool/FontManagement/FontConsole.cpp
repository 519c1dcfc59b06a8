// The font manager's developer console commands ("fonts.list",
// "fonts.lang", "fonts.map", "fonts.exportTimer") and the two texts of the
// font embedding dialog.
#include "FontManagement/FontManager.h"

#include "FontManagement/FontMap.h"
#include "Preferences/KSPreferences.h"
#include "Utility/CStringZ.h"
#include "Utility/Language.h"
#include "Utility/URI.h"
#include "revozodod/Console.h"

#include <cstdio>

namespace fontconsole {

using revozodod::UTF16OutputStream;
using revozodod::UTF16String;

// The argument selects the option word when it has at least 2 characters
// and begins it (after lower-casing).
bool Selects(const UTF16String& argument, const char16_t* word)
{
    // "-a" and "-ad" both select "-add"; a lone "-" is too short and "-addx" too long. An empty
    // argument selects nothing.
    const std::u16string option(word);
    UTF16String lower = CString(argument).MakeLower().Str();
    return lower.size() >= 2 && lower.size() <= option.size() && option.compare(0, lower.size(), lower) == 0;
}

// Null when PeekInstance gives no manager or one of another class; the commands test for it before
// they use it.
FontaroFontManager* Manager()
{
    return dynamic_cast<FontaroFontManager*>(FontaroFontManagerBase::PeekInstance());
}

class ListFonts : public revozodod::console::Command {
public:
    using Command::Command;
    static const UTF16String kName, kDescription;
    void Execute(const UTF16String& arguments, UTF16OutputStream& out) override
    {
        if (FontaroFontManager* manager = Manager())
            manager->ConsoleListFonts(arguments, out);
    }
};

// The choice lives in the preferences. An argument that selects neither option keeps the stored
// one, so the command can also be run just to see it. The menu is marked dirty in either case, as
// its font names depend on the choice.
class FontLang : public revozodod::console::Command {
public:
    using Command::Command;
    static const UTF16String kName, kDescription;
    void Execute(const UTF16String& arguments, UTF16OutputStream& out) override
    {
        bool english = kestoprocore::KSPreferences::GetProfileBool(u"Application", u"EnglishFontNames", false);
        if (Selects(arguments, u"-english"))
            english = true;
        else if (Selects(arguments, u"-native"))
            english = false;
        kestoprocore::KSPreferences::WriteProfileBool(u"Application", u"EnglishFontNames", english);
        if (FontaroFontManager* manager = Manager())
            manager->SetMenuDirty();
        out << u"Show " << (english ? u"English" : u"native") << u" font names." << u"\n";
    }
};

class FontMap : public revozodod::console::Command {
public:
    using Command::Command;
    static const UTF16String kName, kDescription;
    void Execute(const UTF16String& arguments, UTF16OutputStream& out) override
    {
        // Static, so the number and the search position carry over from one run of the command to
        // the next, whatever object runs it.
        static int32_t lastSuffixUsed = 0;
        static uint32_t lastKeyUsed = 0;
        FontaroFontManager* manager = Manager();
        if (manager && Selects(arguments, u"-add")) {
            ++lastSuffixUsed;
            char number[16];
            std::snprintf(number, sizeof number, "%i", lastSuffixUsed);
            const CString fake = CString(u"Missing Font ") + CString::FromUtf8(number);
            // The next key with a PostScript name; the keys handed out end
            // the search.
            uint32_t key = lastKeyUsed ? lastKeyUsed : manager->GetFirstKey();
            CString ps;
            // Each step moves on before it reads, and the test keeps the key below GetNextKey.
            // With 10 as the next key to hand out and a search from 8, key 9 is read and then 10 <
            // 10 ends the loop.
            while (ps.IsEmpty() && key + 1 < manager->GetNextKey())
                ps = manager->GetPSName(++key);
            if (ps.IsEmpty()) {
                out << u"No font is left to map " << fake.Str();
            } else {
                // Kept only for a key that was mapped, so a search that found nothing leaves the
                // position as it was.
                lastKeyUsed = key;
                CFontMap::GetInstance()->AddDummyEntry(fake, ps, key);
                out << u"Added " << fake.Str() << u" mapped to " << ps.Str();
            }
        } else if (manager && Selects(arguments, u"-clear")) {
            CFontMap::GetInstance()->Clear();
            out << u"Cleared all mapped fonts";
            // The next -add starts over with "Missing Font 1" and from the first key.
            lastKeyUsed = 0;
            lastSuffixUsed = 0;
        } else if (manager && Selects(arguments, u"-mark")) {
            CFontMap::GetInstance()->MarkAllUsed();
            out << u"Marked all mapped fonts";
        }
        if (manager)
            manager->SetMenuDirty();
        out << u"\n";
    }
};

// Takes whole words, in upper or lower case, not prefixes like the other commands. Any other
// argument leaves the setting alone; the state printed is read back from the preferences, so it
// shows what is stored.
class FontExportTimer : public revozodod::console::Command {
public:
    using Command::Command;
    static const UTF16String kName, kDescription;
    void Execute(const UTF16String& arguments, UTF16OutputStream& out) override
    {
        const UTF16String lower = CString(arguments).MakeLower().Str();
        if (lower == u"enable" || lower == u"on")
            kestoprocore::KSPreferences::WriteProfileBool(u"Settings", u"exportTimer", true);
        else if (lower == u"disable" || lower == u"off")
            kestoprocore::KSPreferences::WriteProfileBool(u"Settings", u"exportTimer", false);
        const bool on = kestoprocore::KSPreferences::GetProfileBool(u"Settings", u"exportTimer", false);
        out << u"Text export Timer is: " << (on ? u"ON" : u"OFF") << u"\n";
    }
};

// RegisterConsoleCommands and UnregisterConsoleCommands both go by these name constants, so a
// command renamed here is still removed.
const UTF16String ListFonts::kName = u"fonts.list";
const UTF16String ListFonts::kDescription = u"fonts.list [-all | -generic | -omitted | <matchstring>] - lists fonts";
const UTF16String FontLang::kName = u"fonts.lang";
const UTF16String FontLang::kDescription = u"fonts.lang [-english | -native ] - Show or set font menu language";
const UTF16String FontMap::kName = u"fonts.map";
const UTF16String FontMap::kDescription =
    u"fonts.map [-add | -clear | -mark ] - Add one fake missing font, clear all, or mark all.";
const UTF16String FontExportTimer::kName = u"fonts.exportTimer";
const UTF16String FontExportTimer::kDescription =
    u"fonts.exportTimer [enable | disable] - Turn on/off the timers for export of Text";

}  // namespace fontconsole

void FontaroFontManager::RegisterConsoleCommands()
{
    using revozodod::console::CommandRegistrar;
    using revozodod::console::CommandRegistry;
    using namespace fontconsole;
    // The result of this first registration stands for all four commands; the other three results
    // are dropped. UnregisterConsoleCommands removes the whole set or nothing by it.
    m_ownsConsoleCommands =
        CommandRegistry::RegisterCommand(ListFonts::kName, ListFonts::kDescription,
                                         &CommandRegistrar<ListFonts>::CreateCommand);
    CommandRegistry::RegisterCommand(FontLang::kName, FontLang::kDescription, &CommandRegistrar<FontLang>::CreateCommand);
    CommandRegistry::RegisterCommand(FontMap::kName, FontMap::kDescription, &CommandRegistrar<FontMap>::CreateCommand);
    CommandRegistry::RegisterCommand(FontExportTimer::kName, FontExportTimer::kDescription,
                                     &CommandRegistrar<FontExportTimer>::CreateCommand);
}

void FontaroFontManager::UnregisterConsoleCommands()
{
    if (!m_ownsConsoleCommands)
        return;
    using revozodod::console::CommandRegistry;
    for (const auto* name : {&fontconsole::ListFonts::kName, &fontconsole::FontLang::kName,
                             &fontconsole::FontMap::kName, &fontconsole::FontExportTimer::kName})
        CommandRegistry::UnregisterCommand(*name);
}

// A single style stays on the family's line, as in "Foo - Regular"; with more styles each gets a
// line of its own below the name. The totals belong to the caller and are added to, not set.
void FontaroFontManager::ConsoleListFamily(revozodod::utility::UTF16OutputStream& out, const CString& name,
                                           const FRFamilyRef& family, size_t count, uint64_t& families,
                                           uint64_t& styles)
{
    out << name.Str() << u" ";
    if (count > 1)
        out << u"\n";
    for (size_t i = 0; i < count; ++i) {
        CString style;
        GetFontName(family->GetNthFont(i), kFRNameStyle, style, kFRScriptPreference);
        out << u"- " << style.Str() << u"\n";
    }
    families += 1;
    styles += count;
}

void FontaroFontManager::ConsoleListFonts(const revozodod::UTF16String& argument, revozodod::utility::UTF16OutputStream& out)
{
    if (!IsInstalled())
        return;
    // An argument that selects no option is taken as the start of a family name, whereas an empty
    // one lists all usable families.
    enum class Mode { kAll, kGeneric, kOmitted, kMatch } mode = Mode::kMatch;
    if (argument.empty() || fontconsole::Selects(argument, u"-all"))
        mode = Mode::kAll;
    if (fontconsole::Selects(argument, u"-generic"))
        mode = Mode::kGeneric;
    else if (fontconsole::Selects(argument, u"-omitted"))
        mode = Mode::kOmitted;
    const std::u16string prefix = CString(argument).MakeLower().Str();
    out << u"\n";
    uint64_t families = 0, styles = 0;
    for (const FRFamilyRef& family :
         GetFontFamilyVector(mode == Mode::kGeneric ? GetGenericFontSet() : GetSystemFontSet())) {
        // An empty family has no first face, and the name, the usable test and the gothic test
        // below all rest on that face.
        if (!family || family->GetNumFonts() == 0)
            continue;
        const FRFontRef first = family->GetNthFont(0);
        CString name;
        GetFontName(first, kFRNameFamily, name, kFRScriptPreference);
        const size_t count = family->GetNumFonts();
        const bool usable = OKToUseFont(first);
        switch (mode) {
        case Mode::kGeneric:
            // The faces of a gothic flagged family are listed as families of their own: three
            // faces add 3 to both totals. Any other generic family adds one to each, however many
            // faces it has.
            if (count > 1 && IsGothicFlagged(first)) {
                for (size_t i = 0; i < count; ++i) {
                    CString faceName;
                    GetFontName(family->GetNthFont(i), kFRNameFamily, faceName, kFRScriptPreference);
                    out << faceName.Str() << u"\n";
                }
                families += count;
                styles += count;
            } else {
                out << name.Str() << u"\n";
                families += 1;
                styles += 1;
            }
            break;
        case Mode::kOmitted:
            if (!usable)
                ConsoleListFamily(out, name, family, count, families, styles);
            break;
        case Mode::kAll:
            if (usable)
                ConsoleListFamily(out, name, family, count, families, styles);
            break;
        case Mode::kMatch:
            // Compares the lower-cased start of the name with the prefix: "fo" matches "Foobar"
            // through "Fo". A name shorter than the prefix yields a shorter piece and so does not
            // match.
            if (usable && CString(name.Str().substr(0, prefix.size())).MakeLower().Str() == prefix)
                ConsoleListFamily(out, name, family, count, families, styles);
            break;
        }
    }
    out << u"---------------------------" << u"\n";
    out << u"Listed Font Families: " << CString::FromUtf8(std::to_string(families)).Str() << u"\n";
    out << u"Listed Font Styles: " << CString::FromUtf8(std::to_string(styles)).Str() << u"\n";
}

std::u16string FontaroFontManager::GetFontInfoString(uint32_t key)
{
    const FRFontRef font = GetFontStyleRefFromMenuID(key);
    if (!font)
        return std::u16string();
    auto localised = [](const char* id) {
        CStringZ text;
        text.LoadString(id);
        return CString(text).Str();
    };
    std::u16string text = localised("$$$/FontaroFontManager/GetFontInfoString/FontName=Font Name: ");
    CString ui;
    GetFontUIName(key, ui);
    text += ui.Str();
    text += u"\n";
    text += localised("$$$/FontaroFontManager/GetFontInfoString/VendorID=Vendor ID: ");
    const std::string vendor = font->GetVendorID();
    text += vendor.empty() ? localised("$$$/FontaroFontManager/GetFontInfoString/Unknown=unknown")
                           : CString::FromUtf8(vendor).Str();
    for (const std::u16string& more : {font->GetCopyrightString(), font->GetLicenseInfoURL()}) {
        if (more.empty())
            continue;
        // The vendor line ends without a newline, so the first of these texts adds it; after one
        // that already ends in a newline no blank line is put in.
        if (text.empty() || text.back() != u'\n')
            text += u"\n";
        text += more.substr(0, 4096);
    }
    return text;
}

// Makes the query part of a web address from the font's vendor, family and PostScript names and
// the application's language. Without a font it is empty.
CString FontaroFontManager::GetFontParameters(uint32_t key)
{
    const FRFontRef font = GetFontStyleRefFromMenuID(key);
    if (!font)
        return CString();
    CString text;
    // The first value present gets the "?", so without a vendor the text starts with "?Name=".
    // Empty values are left out together with their names, and just the value is escaped.
    auto add = [&text](const char16_t* name, const CString& value) {
        if (value.IsEmpty())
            return;
        text += text.IsEmpty() ? CString(u"?") : CString(u"&");
        text += CString(name) + CURI::Escape(value);
    };
    // Trailing blanks are padding: "AB  " becomes "AB", and an ID of blanks alone becomes empty,
    // so that add leaves it out.
    std::string vendor = font->GetVendorID();
    while (!vendor.empty() && vendor.back() == ' ')
        vendor.pop_back();
    add(u"ID=", CString::FromUtf8(vendor));
    CString family;
    GetFontName(font, kFRNameFamily, family, kFRScriptPreference);
    add(u"Name=", family);
    add(u"PSName=", GetPSName(key));
    add(u"applanguage=", LangPicker::GetInstance().GetLocale());
    return text;
}
