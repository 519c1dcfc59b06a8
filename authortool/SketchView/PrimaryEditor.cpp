/*
 * Finds the application the desktop has set for a file's type and builds the command line that
 * opens the file in it. GetDesktopEditorForFile turns the extension into a MIME type, walks the
 * lists of defaults in order and takes the first id whose desktop entry is usable. The entry's
 * Exec line is split into words before any path is known, and CommandForFile later puts the path
 * into those words. Nothing is cached, so each lookup reads the environment and the files again,
 * and nothing is started here.
 */
#include "SketchView/PrimaryEditor.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "revozodod/UTF.h"

namespace LaunchAndEdit {

namespace {

namespace fs = std::filesystem;

std::string PrimaryEditorEnv(const char* name)
{
    const char* value = std::getenv(name);
    // A relative or empty value counts as unset, so the callers use their default folder.
    return value && value[0] == '/' ? std::string(value) : std::string();
}

std::string PrimaryEditorHome()
{
    const char* home = std::getenv("HOME");
    return home ? std::string(home) : std::string();
}

std::vector<std::string> PrimaryEditorSplitDirs(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    // A variable that is set but empty takes the fallback as well.
    std::string list = value && value[0] ? value : fallback;
    std::vector<std::string> dirs;
    size_t start = 0;
    // "/a:/b" gives "/a" from 0 to 2 and "/b" from 3 to 5; start then becomes 6, past the size,
    // and the loop ends.
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        std::string dir = list.substr(start, end - start);
        // Empty pieces, as from "::" or a trailing colon, and relative folders are left out.
        if (!dir.empty() && dir[0] == '/')
            dirs.push_back(dir);
        start = end + 1;
    }
    return dirs;
}

std::string PrimaryEditorConfigHome()
{
    std::string dir = PrimaryEditorEnv("XDG_CONFIG_HOME");
    // Without HOME the result stays empty, and the callers then skip the user's folder.
    if (dir.empty() && !PrimaryEditorHome().empty())
        dir = PrimaryEditorHome() + "/.config";
    return dir;
}

std::string PrimaryEditorDataHome()
{
    std::string dir = PrimaryEditorEnv("XDG_DATA_HOME");
    if (dir.empty() && !PrimaryEditorHome().empty())
        dir = PrimaryEditorHome() + "/.local/share";
    return dir;
}

// The folders holding desktop entries, the user's first.
std::vector<std::string> PrimaryEditorApplicationDirs()
{
    std::vector<std::string> dirs;
    if (const std::string home = PrimaryEditorDataHome(); !home.empty())
        dirs.push_back(home + "/applications");
    // These come after the user's folder, so a user's entry hides a system entry with the same id.
    for (const std::string& dir : PrimaryEditorSplitDirs("XDG_DATA_DIRS", "/usr/local/share:/usr/share"))
        dirs.push_back(dir + "/applications");
    return dirs;
}

// The lists of default applications in the order the desktop reads them.
std::vector<std::string> PrimaryEditorDefaultLists()
{
    std::vector<std::string> lists;
    if (const std::string home = PrimaryEditorConfigHome(); !home.empty())
        lists.push_back(home + "/mimeapps.list");
    for (const std::string& dir : PrimaryEditorSplitDirs("XDG_CONFIG_DIRS", "/etc/xdg"))
        lists.push_back(dir + "/mimeapps.list");
    for (const std::string& dir : PrimaryEditorApplicationDirs()) {
        lists.push_back(dir + "/mimeapps.list");
        lists.push_back(dir + "/defaults.list");
    }
    return lists;
}

std::string PrimaryEditorTrim(const std::string& text)
{
    size_t b = 0, e = text.size();
    // The cast matters: isspace is undefined for the negative values a plain char can have with
    // non-ASCII bytes.
    while (b < e && std::isspace(static_cast<unsigned char>(text[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1])))
        --e;
    return text.substr(b, e - b);
}

// The value of `key` in `section` of a desktop-style key file.
bool PrimaryEditorReadKey(const std::string& file, const std::string& section, const std::string& key,
                          std::string& value)
{
    // A file that cannot be opened reads as one without the key, so callers can try lists that may
    // not exist.
    std::ifstream in(file);
    if (!in)
        return false;
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        line = PrimaryEditorTrim(line);
        if (line.empty() || line[0] == '#')
            continue;
        if (line.front() == '[') {
            // Every header sets this anew, so keys of a later section such as "[Desktop Action
            // New]" are not taken for those of "[Desktop Entry]".
            inSection = line == "[" + section + "]";
            continue;
        }
        if (!inSection)
            continue;
        // Split at the first equals sign, so "Exec=app --size=2" keeps "app --size=2". Names must
        // match whole: "Name[de]" is not "Name". The first match wins.
        const size_t eq = line.find('=');
        if (eq != std::string::npos && PrimaryEditorTrim(line.substr(0, eq)) == key) {
            value = PrimaryEditorTrim(line.substr(eq + 1));
            return true;
        }
    }
    return false;
}

// The desktop entry's file for an id: ids name no folders.
std::string PrimaryEditorFindEntry(const std::string& id)
{
    // A slash or a dot name could lead out of the application folders, so such an id finds
    // nothing.
    if (id.empty() || id.find('/') != std::string::npos || id == "." || id == "..")
        return {};
    for (const std::string& dir : PrimaryEditorApplicationDirs()) {
        std::error_code error;
        const fs::path path = fs::path(dir) / id;
        // With the error code, a missing or unreadable folder just lets the search move on.
        if (fs::is_regular_file(path, error))
            return path.string();
    }
    return {};
}

bool PrimaryEditorReadEntry(const std::string& entry, Application& application)
{
    std::string name, exec, hidden;
    // A hidden entry is refused, and the lookup goes on to the next id.
    if (PrimaryEditorReadKey(entry, "Desktop Entry", "Hidden", hidden) && hidden == "true")
        return false;
    if (!PrimaryEditorReadKey(entry, "Desktop Entry", "Exec", exec))
        return false;
    std::vector<std::string> command = SplitDesktopCommand(exec);
    if (command.empty())
        return false;
    // The file's name stands in: "/usr/share/applications/paint.desktop" becomes "paint".
    if (!PrimaryEditorReadKey(entry, "Desktop Entry", "Name", name) || name.empty())
        name = fs::path(entry).stem().string();
    // Desktop files hold any bytes: malformed UTF-8 becomes replacement
    // characters instead of a conversion that throws.
    application.path = revozodod::utility::UTF8to16(entry);
    application.name = revozodod::utility::UTF8to16(name);
    // The caller's application is written only after every check has passed, so a refused entry
    // leaves it untouched.
    application.command = std::move(command);
    return true;
}

} // namespace

std::string MimeTypeForFile(const std::u16string& file)
{
    std::string extension = fs::path(file).extension().string();
    // Lower case first, so "Photo.PNG" finds ".png"; the cast keeps tolower defined for non-ASCII
    // bytes.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static const std::pair<const char*, const char*> kTypes[] = {
        {".png", "image/png"},   {".jpg", "image/jpeg"}, {".jpeg", "image/jpeg"}, {".gif", "image/gif"},
        {".bmp", "image/bmp"},   {".tif", "image/tiff"}, {".tiff", "image/tiff"}, {".webp", "image/webp"},
        {".svg", "image/svg+xml"},
        {".wav", "audio/x-wav"}, {".mp3", "audio/mpeg"}, {".aif", "audio/x-aiff"}, {".aiff", "audio/x-aiff"},
        {".aifc", "audio/x-aiff"}, {".ogg", "audio/ogg"}, {".oga", "audio/ogg"}, {".flac", "audio/flac"},
        {".au", "audio/basic"}, {".snd", "audio/basic"},
    };
    for (const auto& [ext, type] : kTypes)
        if (extension == ext)
            return type;
    return {};
}

bool GetDesktopEditorForFile(const std::u16string& file, Application& application)
{
    const std::string type = MimeTypeForFile(file);
    if (type.empty())
        return false;
    for (const std::string& list : PrimaryEditorDefaultLists()) {
        std::string ids;
        if (!PrimaryEditorReadKey(list, "Default Applications", type, ids))
            continue;
        size_t start = 0;
        // The value may hold several ids, as in "a.desktop;b.desktop;". One without a usable entry
        // gives way to the next, and then to the next list.
        while (start < ids.size()) {
            size_t end = ids.find(';', start);
            if (end == std::string::npos)
                end = ids.size();
            const std::string entry = PrimaryEditorFindEntry(PrimaryEditorTrim(ids.substr(start, end - start)));
            if (!entry.empty() && PrimaryEditorReadEntry(entry, application))
                return true;
            start = end + 1;
        }
    }
    return false;
}

bool ReadDesktopEntry(const std::u16string& entryFile, Application& application)
{
    return PrimaryEditorReadEntry(revozodod::utility::UTF16to8(entryFile), application);
}

std::vector<std::string> SplitDesktopCommand(const std::string& line)
{
    std::vector<std::string> out;
    std::string current;
    bool inWord = false, quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // A backslash is special only inside quotes, where the next character is taken as it
            // stands.
            if (c == '\\' && i + 1 < line.size()) {
                current += line[++i];
            } else if (c == '"') {
                quoted = false;
            } else {
                current += c;
            }
        } else if (c == '"') {
            // The quote itself starts a word, so "" yields an empty argument, and a"b c"d yields
            // the single word ab cd.
            quoted = inWord = true;
        } else if (c == ' ' || c == '\t') {
            if (inWord)
                out.push_back(std::move(current));
            // A moved-from string has unspecified contents, so it is cleared before the next word.
            current.clear();
            inWord = false;
        } else {
            current += c;
            inWord = true;
        }
    }
    // An unclosed quote spoils the whole line; the empty result makes the entry unusable.
    if (quoted)
        return {};
    if (inWord)
        out.push_back(std::move(current));
    return out;
}

std::vector<std::string> CommandForFile(const Application& application, const std::u16string& file)
{
    // The path is filled into words already split, so one with spaces stays a single argument.
    const std::string path = revozodod::utility::UTF16to8(file);
    std::vector<std::string> out;
    bool named = false;
    for (const std::string& argument : application.command) {
        // A lone list code stands for the file; a code inside a word is
        // replaced there.
        std::string word;
        bool dropped = false;
        for (size_t i = 0; i < argument.size(); ++i) {
            // A percent sign at the very end has no code after it and is kept.
            if (argument[i] != '%' || i + 1 == argument.size()) {
                word += argument[i];
                continue;
            }
            const char code = argument[++i];
            switch (code) {
            case '%': word += '%'; break;
            case 'f': case 'F': case 'u': case 'U':
                // All four codes take the plain path: "--in=%f" with /tmp/a.png becomes
                // "--in=/tmp/a.png".
                word += path;
                named = true;
                break;
            default:
                // Icon, name and entry codes add nothing here.
                dropped = argument.size() == 2;
                break;
            }
        }
        // Words that only codes left empty, such as "%i" or "%i%c", are dropped; an argument that
        // was empty in the entry is kept.
        if (!dropped && !(word.empty() && !argument.empty()))
            out.push_back(std::move(word));
    }
    // A command without a file code gets the path as its last argument; an empty command stays
    // empty.
    if (!out.empty() && !named)
        out.push_back(path);
    return out;
}

} // namespace LaunchAndEdit
