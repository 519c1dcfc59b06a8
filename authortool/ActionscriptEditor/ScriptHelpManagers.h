// The help managers of the two script languages: ActionScript (the Actions
// panel and ActionScript file views) and the automation scripts. Each is
// one instance for the application, made on first use. Their maps are
// help map resources of type "txt", read at the first look-up that finds a
// map empty (an empty or missing resource is tried again at the next).
#pragma once

#include <string>

#include "ActionscriptEditor/TextEditorHelpManager.h"

namespace kestoauth {

// Keywords (and the common global functions) from "ASKeywordHelpMap"; other
// identifiers by what the code model says they refer to, that answer
// replaced through "ASIdentifierHelpMap" when it is a key there.
class ActionscriptHelpManager : public TextEditorHelpManager {
public:
    static ActionscriptHelpManager* Instance();
    std::string GetHelpId(const std::string& text, int selectionStart, int selectionEnd) override;
    const HelpMap& GetKeywordMap() const { return m_keywords; }
    const HelpMap& GetIdentifierMap() const { return m_identifiers; }
    // Forgets the maps (tests).
    void ResetMaps();

private:
    ActionscriptHelpManager() = default;
    HelpMap m_keywords;
    HelpMap m_identifiers;
};

// The words of "JSKSHelpMap"; the code model is never asked.
class JavascriptHelpManager : public TextEditorHelpManager {
public:
    static JavascriptHelpManager* Instance();
    std::string GetHelpId(const std::string& text, int selectionStart, int selectionEnd) override;
    const HelpMap& GetMap() const { return m_words; }
    void ResetMaps() { m_words.clear(); }

private:
    JavascriptHelpManager() = default;
    HelpMap m_words;
};

} // namespace kestoauth
