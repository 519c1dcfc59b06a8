/*
 * Turns logging calls into events and data groups of the usage-report library, which is started by
 * the first call that finds no session. A call passes the gate CanLog, then LogEvent sends the
 * plain event, and for calls with values a data group follows under the same category,
 * sub-category and name. The calls share the session pointer and the started flag, and starting or
 * stopping the library changes both under one lock. A failed start leaves the flag set, so later
 * calls are dropped until it is cleared.
 */
#include "Preferences/PemblyHelper.h"

#include "Preferences/PemblyLoader.h"
#include "Utility/CStringZ.h"
#include "Utility/Language.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace {

// The font manager logs from its enumeration thread.
std::atomic<bool> sInitialized{false};
// Null while there is nothing to log to: before a start, after a failed one, or while the start is
// deferred. The session is not owned and is never freed here.
std::atomic<PemblyLogSession*> sPemblyLogSession{nullptr};
// Held through a whole start or stop, so two threads logging for the first time cannot both start
// the library.
std::mutex sStartLock;

// Loaded once and kept for the comparison made with each event; a local static is initialised once
// even when threads race for it.
const CString& UndefinedStr()
{
    static const CString text = [] {
        CStringZ s;
        s.LoadString("$$$/IDS_DESCRIPTOR_UNDEFINED=Undefined");
        return CString(s);
    }();
    return text;
}

bool Empty(const char16_t* text)
{
    return !text || !*text;
}

// Null becomes an empty string, so a caller that must tell the two apart has to look at the
// pointer itself.
std::string Utf8(const char16_t* text)
{
    return text ? mivrel::Utf16ToUtf8(text) : std::string();
}

// The common gate of the logging calls.
bool CanLog(const char16_t* category, const char16_t* name)
{
    // A start is tried only without a session. After a failed one InitializePembly returns at its
    // flag, so repeated calls load nothing.
    if (!sPemblyLogSession && !PemblyHelper::InitializePembly())
        return false;
    return !Empty(category) && !Empty(name);
}

// One event, and with a key a data group holding it. False when the event
// was dropped.
bool LogEvent(const char16_t* category, const char16_t* subCategory, const char16_t* name, const char16_t* key,
              const std::string& value, const char16_t* suffix)
{
    // The name must not be null here, as the comparison reads it; CanLog has turned such names
    // away. An event named with the undefined text is dropped before anything reaches the library.
    if (UndefinedStr().Str() == name)
        return false;
    std::string eventName = Utf8(name);
    if (!Empty(suffix))
        eventName += " " + Utf8(suffix);
    const std::string cat = Utf8(category);
    // Without a key only the event goes out, and a null sub-category stays null instead of
    // becoming an empty text.
    if (Empty(key)) {
        const std::string sub = Utf8(subCategory);
        UTLogEvent(sPemblyLogSession, cat.c_str(), subCategory ? sub.c_str() : nullptr, eventName.c_str(), 0, 0);
        return true;
    }
    // The key stands in for a missing sub-category: with key "Count", value "3" and no
    // sub-category, the event is filed under "Count" and its group holds Count = 3.
    const std::string sub = Utf8(Empty(subCategory) ? key : subCategory);
    UTLogEvent(sPemblyLogSession, cat.c_str(), sub.c_str(), eventName.c_str(), 0, 0);
    uint32_t group = 0;
    UTNewDataGroup(sPemblyLogSession, cat.c_str(), sub.c_str(), eventName.c_str(), &group, 0, 0);
    UTAddToGroup(sPemblyLogSession, group, Utf8(key).c_str(), value.c_str());
    return true;
}

const char* Flag(bool value)
{
    return value ? "true" : "false";
}

// A data group of the given keys and values, after the plain event.
void LogGroup(const char16_t* category, const char16_t* subCategory, const char16_t* name,
              const std::vector<std::pair<const char*, std::string>>& entries)
{
    // No key is passed, so LogEvent sends the plain event alone. When it drops the event, no group
    // may follow.
    if (!LogEvent(category, subCategory, name, nullptr, std::string(), nullptr))
        return;
    const std::string cat = Utf8(category);
    const std::string sub = Utf8(subCategory);
    const std::string event = Utf8(name);
    uint32_t group = 0;
    UTNewDataGroup(sPemblyLogSession, cat.c_str(), subCategory ? sub.c_str() : nullptr, event.c_str(), &group, 0, 0);
    for (const auto& [key, value] : entries)
        UTAddToGroup(sPemblyLogSession, group, key, value.c_str());
}

} // namespace

bool PemblyHelper::InitializePembly()
{
    std::lock_guard<std::mutex> guard(sStartLock);
    // A thread that waited for the lock gets the first thread's outcome here instead of starting
    // the library again.
    if (sInitialized)
        return sPemblyLogSession != nullptr;
    sInitialized = true;
    char version[32];
    std::snprintf(version, sizeof version, "%d.%d.%d", 13, 0, 1);
    const LangPicker& lang = LangPicker::GetInstance();
    const std::string language = lang.first.ToUtf8();
    CStringZ productName;
    productName.LoadString("$$$/private/IDS_KESTO_NAME_PRO=Kesto Professional Ostwyn");
    const std::string product = productName.ToUtf8();
    // The loader only stores this choice and hands it on while starting the library, so the call
    // has to come before the initialisation.
    corvane::pembly::CorvanePemblyEnableCrashDetection(true);
    // The product state of a product in normal use.
    constexpr int kProductState = 0;
    // The null folder and policy make the loader fall back to the "Frameworks" folder and the
    // product code. A result of 0 can also mean a deferred start, which leaves no handle to log
    // with.
    if (corvane::pembly::CorvanePemblyInitialize("OSTWYN", product.c_str(), version, "808", language.c_str(),
                                                 kProductState, 0, nullptr, nullptr) == 0)
        sPemblyLogSession = corvane::pembly::CorvanePemblyGetLogHandle();
    if (sPemblyLogSession) {
        const std::u16string startName = lang.first.Str() + u" and " + lang.second.Str();
        // LogEvent is called directly because it never takes the lock held here.
        LogEvent(u"Application", u"Localized licenced and used Language", startName.c_str(), nullptr,
                 std::string(), nullptr);
    }
    return sPemblyLogSession != nullptr;
}

void PemblyHelper::TerminatePembly()
{
    std::lock_guard<std::mutex> guard(sStartLock);
    if (!sInitialized)
        return;
    corvane::pembly::CorvanePemblyTerminate();
    sPemblyLogSession = nullptr;
    // Lets a later logging call start the library again.
    sInitialized = false;
}

void PemblyHelper::LogPemblyEvent(const char16_t* category, const char16_t* subCategory, const char16_t* name,
                                  const char16_t* suffix)
{
    if (CanLog(category, name))
        LogEvent(category, subCategory, name, nullptr, std::string(), suffix);
}

void PemblyHelper::LogPemblyInteger(const char16_t* category, const char16_t* subCategory, const char16_t* name,
                                    const char16_t* key, int value, const char16_t* suffix)
{
    // An empty key must stop here, because LogEvent would take it for an event without a value.
    if (CanLog(category, name) && !Empty(key))
        LogEvent(category, subCategory, name, key, std::to_string(value), suffix);
}

void PemblyHelper::LogPemblyPublish(const char16_t* category, const char16_t* subCategory, const char16_t* name,
                                    bool swf, const CString& playerName, bool html, bool gif, bool png, bool jpeg)
{
    if (!CanLog(category, name) || !(swf || html || gif || png || jpeg))
        return;
    // With only swf set, "Publish SWF" is "true" and the other four formats are "false"; the
    // player name is sent either way.
    LogGroup(category, subCategory, name,
             {{"Publish SWF", Flag(swf)},
              {"Player Name", playerName.ToUtf8()},
              {"Publish HTML", Flag(html)},
              {"Publish GIF", Flag(gif)},
              {"Publish PNG", Flag(png)},
              {"Publish JPEG", Flag(jpeg)}});
}

void PemblyHelper::LogPemblySpriteSheetPublish(const char16_t* category, const char16_t* subCategory,
                                               const char16_t* name, const CString& layoutFormat,
                                               const CString& imageExtension, int colorDepth, bool alpha,
                                               unsigned imageSize, const CString& packingAlgorithm,
                                               unsigned sheetWidth, unsigned sheetHeight, bool autosized,
                                               unsigned frameCount, unsigned symbolCount)
{
    if (!CanLog(category, name))
        return;
    LogGroup(category, subCategory, name,
             {{"Image Extension", imageExtension.ToUtf8()},
              {"Image Color Depth", std::to_string(colorDepth)},
              {"Use Alpha Channel", Flag(alpha)},
              {"Sheet Width", std::to_string(sheetWidth)},
              {"Sheet Height", std::to_string(sheetHeight)},
              {"Autosized", Flag(autosized)},
              {"Image Size", std::to_string(imageSize)},
              {"Layout Format", layoutFormat.ToUtf8()},
              {"Number of Frames", std::to_string(frameCount)},
              {"Number of Symbols", std::to_string(symbolCount)},
              {"Packing Algorithm", packingAlgorithm.ToUtf8()}});
}

void PemblyHelper::UseLogSession(PemblyLogSession* session)
{
    // A session given here also counts as started, so InitializePembly returns true without
    // touching the loader. Null clears the flag as well, and the next logging call goes through a
    // normal start.
    sPemblyLogSession = session;
    sInitialized = session != nullptr;
}
