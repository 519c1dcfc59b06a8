/*
 * Builds the colouring word lists on demand: each getter passes its own cached string, resource
 * name and folder to Get, which fills the string through ReadWordList while it is empty. The
 * shipped list has to be read before the user's files, because the first step replaces the list
 * and the second appends to it. Getters return copies, so a later Reset does not change what a
 * caller holds.
 */
#include "ActionscriptEditor/TextEditorColoringManager.h"

#include <optional>

#include "ActionscriptEditor/StringUtilities.h"
#include "revozodod/FileSupport.h"
#include "AppResources/ResourceManager.h"

namespace kestoauth {

using revozodod::filesupport::Dir;
using revozodod::filesupport::File;

TextEditorColoringManager& TextEditorColoringManager::Instance()
{
    static TextEditorColoringManager manager;
    return manager;
}

std::string& TextEditorColoringManager::Get(std::string& list, const char* resourceName, const char16_t* folderName)
{
    if (list.empty())
        ReadWordList(resourceName, "txt", Dir::PrefDir(), folderName, list);
    return list;
}

std::string TextEditorColoringManager::GetASKeywords()
{
    return Get(m_asKeywords, "ASKeywords", u"ActionscriptKeywords");
}

std::string TextEditorColoringManager::GetJSKSKeywords()
{
    return Get(m_jsksKeywords, "JSKSKeywords", u"JavascriptKeywords");
}

std::string TextEditorColoringManager::GetASIdentifiers()
{
    return Get(m_asIdentifiers, "ASIdentifiers", u"ActionscriptIdentifiers");
}

std::string TextEditorColoringManager::GetJSKSIdentifiers()
{
    return Get(m_jsksIdentifiers, "JSKSIdentifiers", u"JavascriptIdentifiers");
}

void TextEditorColoringManager::ReadWordList(const char* resourceName, const char* resourceType, const Dir& folder,
                                             const char16_t* folderName, std::string& list)
{
    ReadDefaultWordList(resourceName, resourceType, list);
    ReadCustomWordList(folder, folderName, list);
}

void TextEditorColoringManager::ReadDefaultWordList(const char* resourceName, const char* resourceType,
                                                    std::string& list)
{
    // Cleared first, so a missing resource leaves an empty list and not the words of an earlier
    // read.
    list.clear();
    if (const kestopro::ResourceManager* resources = kestopro::GetAppResourceManager())
        if (std::optional<std::string> text = resources->GetText(resourceName, resourceType))
            list = std::move(*text);
}

void TextEditorColoringManager::ReadCustomWordList(const Dir& folder, const char16_t* folderName, std::string& list)
{
    const Dir words(folder, folderName);
    if (!words.Exists())
        return;
    for (auto it = words.BeginFiles(false); it != words.EndFiles(); ++it) {
        const File& file = *it;
        if (file.GetExtension(true) != u".txt" || file.GetTitle().empty())
            continue;
        std::string bytes;
        // One unreadable or oversized file is skipped, and the others still count.
        if (!ReadFile(file, bytes))
            continue;
        // The line feed keeps words apart where two texts meet: "var" followed by "let" would
        // otherwise read as "varlet".
        list += '\n';
        list += bytes;
    }
}

void TextEditorColoringManager::Reset()
{
    // An empty string is the sign for "not read yet", so clearing makes the next getter read
    // again.
    m_asKeywords.clear();
    m_jsksKeywords.clear();
    m_asIdentifiers.clear();
    m_jsksIdentifiers.clear();
}

} // namespace kestoauth
