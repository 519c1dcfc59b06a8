/*
 * Sorts the answers of the code-model service into the manager's results and tells the warning
 * listeners about them. HandleMessage copies the bytes into a string, settles the kind, lets
 * HandleWarning or ClearWarning broadcast, and only then writes the result. The object keeps no
 * answer itself: results and broadcaster belong to the manager, which is held by reference and
 * must outlive it.
 */
#include "CodeView/CodeModel/CodeModelNotifyManager.h"

#include <cctype>

#include "CodeView/CodeModel/CodeModelManager.h"
#include "Preferences/KSPreferences.h"
#include "Utility/Localizer.h"

namespace kestoauth {

CodeModelNotifyManager::CodeModelNotifyManager(CodeModelManager& manager)
    : m_manager(manager),
      m_warningsEnabled(kestoprocore::KSPreferences::GetProfileInt(u"Settings", u"Enable Code Hint Warnings", 1) != 0)
{
}

bool CodeModelNotifyManager::ConvertBytesToString(const unsigned char* data, int length, std::string& out)
{
    if (data && length > 0)
        out.assign(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
    return true;
}

void CodeModelNotifyManager::HandleMessage(const unsigned char* data, int length, int kind)
{
    std::string text;
    ConvertBytesToString(data, length, text);
    // The first byte outranks the kind passed in: "*_1" sent as kind 4 lands in the completion
    // result and leaves the help id untouched.
    if (length > 0 && data && data[0] == '*')
        kind = kWarning;
    switch (kind) {
    case kWarning:
        HandleWarning(text);
        m_manager.m_completionResult = text;
        ++m_manager.m_completionAnswers;
        break;
    case kCompletion:
        ClearWarning();
        // An empty answer is stored like any other, which is how the previous completion is
        // emptied.
        m_manager.m_completionResult = text;
        ++m_manager.m_completionAnswers;
        break;
    case kHelpId:
        ClearWarning();
        m_manager.m_helpIdResult = text;
        break;
    default:
        break;
    }
}

void CodeModelNotifyManager::HandleWarning(std::string text)
{
    if (!m_warningsEnabled)
        return;
    const size_t bar = text.find('_');
    if (bar == std::string::npos)
        return;
    // The leading decimal digits of the code (0 when there are none).
    const std::string digits = text.substr(bar + 1, bar + 2);
    size_t i = 0;
    while (i < digits.size() && std::isspace(static_cast<unsigned char>(digits[i])))
        ++i;
    bool negative = false;
    if (i < digits.size() && (digits[i] == '-' || digits[i] == '+'))
        negative = digits[i++] == '-';
    long code = 0;
    // Reading stops once the value reaches 100000, so a long run of digits cannot overflow; such a
    // value matches neither code below.
    for (; i < digits.size() && std::isdigit(static_cast<unsigned char>(digits[i])) && code < 100000; ++i)
        code = code * 10 + (digits[i] - '0');
    if (negative)
        code = -code;
    CodeModelWarningMessage message;
    if (code == 1) {
        message.level = 1;
        message.text = LoadLocalizedText("$$$/IDS_CODEHINT_BUSY_BUILDING=Building code hint cache.");
    } else if (code == 2) {
        message.level = 2;
        message.text = LoadLocalizedText("$$$/IDS_CODEHINT_TOO_MANY_FILES=Unable to build code hint cache.");
        message.tooltip = LoadLocalizedText("$$$/IDS_CODEHINT_TOO_MANY_FILES_TOOLTIP=Please save the associated KSA "
                                            "into a different folder. There are too many files on the classpath.");
    } else {
        return;
    }
    m_manager.GetWarningBroadcaster().BroadcastMessage(message);
}

void CodeModelNotifyManager::ClearWarning()
{
    if (!m_warningsEnabled)
        return;
    // A default message has level 0 and empty texts; it goes out even when no warning came before
    // it.
    m_manager.GetWarningBroadcaster().BroadcastMessage(CodeModelWarningMessage());
}

} // namespace kestoauth
