// Test support of the ActionScript 3 settings: the message boxes shown,
// and one runtime shared library definition of the application's list.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "ASCompiler/paths/GlobalRSLPathInfo.h"
#include "Utility/MasterHandlers.h"

namespace as3settingstest {

// The message boxes shown while it lives (each answered with OK).
class RecordingAlerts : public kestoprocore::alerts::AlertHandler {
public:
    RecordingAlerts() : m_previous(kestoprocore::alerts::InstallMasterAlertHandler(this)) {}
    ~RecordingAlerts() override { kestoprocore::alerts::InstallMasterAlertHandler(m_previous); }
    std::vector<std::string> texts;
    std::vector<unsigned> flags;  // the style of each, as texts

protected:
    int ShowAlert(const std::u16string& text, const std::u16string&, unsigned style) override
    {
        texts.push_back(CString(text.c_str()).ToUtf8());
        flags.push_back(style);
        return 1;
    }

private:
    kestoprocore::alerts::AlertHandler* m_previous;
};

// The application's definition of one library while it lives.
struct KnownLibrary {
    KnownLibrary(const char16_t* path, std::initializer_list<std::pair<const char16_t*, const char16_t*>> pairs,
                 const char16_t* feature = u"")
        : definition(new GlobalRSLPathInfo(CString(path)))
    {
        definition->resolvedSwcPath = definition->swcPath;
        definition->featureName = feature;
        for (const auto& [url, policy] : pairs)
            definition->AddURLs(url, policy);
        GlobalRSLPathInfoList::GetSingleton()->Accept(definition);
    }
    ~KnownLibrary()
    {
        GlobalRSLPathInfoList* list = GlobalRSLPathInfoList::GetSingleton();
        GlobalRSLPathInfo** link = &list->head;
        while (*link && *link != definition)
            link = &(*link)->next;
        if (!*link)
            return;
        *link = definition->next;
        if (definition->next)
            definition->next->prev = definition->prev;
        delete definition;
    }
    KnownLibrary(const KnownLibrary&) = delete;
    KnownLibrary& operator=(const KnownLibrary&) = delete;
    GlobalRSLPathInfo* definition;
};

} // namespace as3settingstest
