#include "ActionscriptEditor/ScriptHelpManagers.h"

#include <memory>

#include "ActionscriptEditor/CodeHintManager.h"
#include "CodeView/CodeModel/CodeModelManager.h"

namespace kestoauth {

ActionscriptHelpManager* ActionscriptHelpManager::Instance()
{
    static std::unique_ptr<ActionscriptHelpManager> instance(new ActionscriptHelpManager);
    return instance.get();
}

void ActionscriptHelpManager::ResetMaps()
{
    m_keywords.clear();
    m_identifiers.clear();
}

std::string ActionscriptHelpManager::GetHelpId(const std::string& text, int selectionStart, int selectionEnd)
{
    if (m_keywords.empty())
        ReadHelpMap("ASKeywordHelpMap", "txt", m_keywords);
    if (m_identifiers.empty())
        ReadHelpMap("ASIdentifierHelpMap", "txt", m_identifiers);
    const std::string word = GetTextUnderSelection(text, selectionStart, selectionEnd);
    if (word.empty())
        return {};
    if (const auto keyword = m_keywords.find(word); keyword != m_keywords.end())
        return keyword->second;
    if (!isValidIdentifier(word))
        return {};
    CodeModelManager* model = CodeModelManager::Instance();
    // The code model counts characters, the editor bytes.
    model->DoHelpIdLookup(text, GetUTF8CharacterCount(text, selectionEnd), true);
    if (!model->HasHelpId() || model->HasIssuedWarning())
        return {};
    std::string id;
    model->GetHelpId(id);
    if (const auto mapped = m_identifiers.find(id); mapped != m_identifiers.end())
        return mapped->second;
    return id;
}

JavascriptHelpManager* JavascriptHelpManager::Instance()
{
    static std::unique_ptr<JavascriptHelpManager> instance(new JavascriptHelpManager);
    return instance.get();
}

std::string JavascriptHelpManager::GetHelpId(const std::string& text, int selectionStart, int selectionEnd)
{
    if (m_words.empty())
        ReadHelpMap("JSKSHelpMap", "txt", m_words);
    const std::string word = GetTextUnderSelection(text, selectionStart, selectionEnd);
    if (word.empty())
        return {};
    const auto found = m_words.find(word);
    return found == m_words.end() ? std::string() : found->second;
}

} // namespace kestoauth
