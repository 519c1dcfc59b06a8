// The font manager's life: construction, the enumeration thread,
// installation of the real and the generic fonts, destruction, and the
// fonts-changed notification.
#include "FontManagement/FontManagerBase.h"

#include <algorithm>

#include "Dodidov/VArovezu.h"
#include "FontManagement/FontMap.h"
#include "Preferences/KSPreferences.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "orrin/Commands.h"
#include "revozodod/Threads.h"

#include <chrono>
#include <iostream>

// Installs the fonts for one shared manager and controls when other threads may see it. The
// constructor publishes the manager in s_instance, and AcquireInstance hands it out after waiting
// for the enumeration thread. That thread runs ThreadFn, which registers the real families, then
// copies some of them into generic fonts, and finally reports its end through m_stateChanged.
// CreationLock guards making and deleting, frfm_mutex_main covers installation, and m_stateLock
// covers the thread's own state. DeleteInstance waits for installation and helper threads before
// it takes the last two locks it needs, so that neither can block it.
std::atomic<FontaroFontManagerBase*> FontaroFontManagerBase::s_instance{nullptr};
std::mutex FontaroFontManagerBase::frfm_mutex_main;
const fontaro::ValueKey* FontaroFontManagerBase::s_nativeKey = nullptr;
const fontaro::ValueKey* FontaroFontManagerBase::s_englishKey = nullptr;
const fontaro::ValueKey* FontaroFontManagerBase::s_gothicKey = nullptr;
const fontaro::ValueKey* FontaroFontManagerBase::s_baseFontKey = nullptr;

// With destSize 4 and the source "Arial" of length 5, count is 3 and dest becomes "Ari" plus the
// 0. With destSize 8, srcLen 6 and a 0 at src[2], two units are copied and dest[2] to dest[6] are
// zeroed. Units after dest[count] stay untouched.
void SafeWideCopy(char16_t* dest, int destSize, const char16_t* src, int srcLen)
{
    if (!dest || destSize < 1)
        return;
    const int count = std::max(0, std::min(srcLen, destSize - 1));
    // A null source counts as already ended, so count zeros are written and src is not read.
    bool ended = !src;
    for (int i = 0; i < count; ++i) {
        if (!ended && src[i] == 0)
            ended = true;
        dest[i] = ended ? char16_t(0) : src[i];
    }
    dest[count] = 0;
}

namespace {

// A function-local static is built on first use, so the logger exists whichever thread or static
// initializer asks first.
FontaroFontManagerBase::UsageLogger& Logger()
{
    static FontaroFontManagerBase::UsageLogger logger;
    return logger;
}

std::mutex& LoggerLock()
{
    static std::mutex lock;
    return lock;
}

void LogUsage(const char* event, uint64_t value)
{
    // The lock stays held while the logger runs, so a logger must not call SetUsageLogger or cause
    // another usage event on the same thread: std::mutex is not recursive.
    std::lock_guard<std::mutex> guard(LoggerLock());
    if (Logger())
        Logger()("Sketch Command", event, "Count", int64_t(value));
}

uint32_t TickCount()
{
    using namespace std::chrono;
    // Cut to 32 bits, the count wraps after 2^32 ms, about 49.7 days. The clock's epoch is
    // unspecified, so the value is useful for differences, not as a time of day.
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The generic device fonts in the order they are made.
struct GenericRow {
    const char16_t* english;
    const char16_t* native;
    const char16_t* platform;
    bool gothic;
};

// The English names are also matched as text in AddGenericFonts and InsertFont, to choose the
// remembered key and the fallback font. A renamed row needs the same change there.
constexpr GenericRow kGenericRows[] = {
    {u"_sans", u"_sans", u"Helvetica", false},
    {u"_serif", u"_serif", u"Times", false},
    {u"_typewriter", u"_typewriter", u"Courier", false},
    {u"_gothic", u"_\u30B4\u30B7\u30C3\u30AF", u"Osaka", true},
    {u"_gothicMono", u"_\u7B49\u5E45", u"Osaka\u2212\u7B49\u5E45", true},
    {u"_mincho", u"_\u660E\u671D", u"\u30D2\u30E9\u30AE\u30CE\u660E\u671D Pro W3", false},
};

}  // namespace

void FontaroFontManagerBase::SetUsageLogger(UsageLogger logger)
{
    std::lock_guard<std::mutex> guard(LoggerLock());
    Logger() = std::move(logger);
}

std::mutex& FontaroFontManagerBase::CreationLock()
{
    static std::mutex lock;
    return lock;
}

// ---------------------------------------------------------------------------
// Construction and destruction

FontaroFontManagerBase::FontaroFontManagerBase(bool useThread) : m_useThread(useThread)
{
    // Both key counters start at the reserved range's first id, so this must come before
    // InstallFonts, which hands out keys.
    m_firstKey = uint32_t(orrin::uisupport::SyntheticCmdMgr::Get().ReserveCmdRange(int32_t(kReservedKeyCount)));
    m_nextKey = m_firstKey;
    m_permissive = true;
    // InsertFont attaches values to the generic copies under these four keys, so they must exist
    // before installation.
    s_nativeKey = fontaro::NewKey("nativeFamilyName");
    s_englishKey = fontaro::NewKey("englishFamilyName");
    s_gothicKey = fontaro::NewKey("gothicFlag");
    s_baseFontKey = fontaro::NewKey("baseFontDict");
    // The thread must not read the preference store (main thread only).
    m_englishNamesAtStart = kestoprocore::KSPreferences::GetProfileBool(u"Application", u"EnglishFontNames", false);
    m_systemSet = fontaro::FontSet::New(true);
    m_genericSet = fontaro::FontSet::New(false);
    m_installed = false;
    s_instance = this;
    // Called from a base constructor, the virtual InstallFonts resolves to this class's version,
    // even when a derived manager is being built.
    if (!useThread)
        InstallFonts();
}

FontaroFontManagerBase::~FontaroFontManagerBase()
{
    // The thread uses the maps, lists and keys released below, so it is joined first.
    // DeleteInstance holds the main lock here, which cannot block the join: ThreadFn gives that
    // lock up before it reports its end.
    EndEnumerationThread();
    m_genericNameStrings.clear();
    for (FRFamilyListRef& list : m_familyLists)
        list.reset();
    fontaro::FreeKey(s_nativeKey);
    fontaro::FreeKey(s_englishKey);
    fontaro::FreeKey(s_gothicKey);
    fontaro::FreeKey(s_baseFontKey);
    if (s_instance == this) {
        s_instance = nullptr;
        // The map's keys are this manager's: a later manager reads it anew.
        CFontMap::DeleteInstance();
    }
}

// ---------------------------------------------------------------------------
// The instance and the enumeration thread

namespace {
thread_local bool t_holdsMainLock = false;
// The "EnglishFontNames" choice a helper thread was started with (-1: none);
// such a thread never reads the preference store itself.
thread_local int t_englishNamesOfThread = -1;
}

// Keeping the previous value lets scopes nest: with an outer scope of true and an inner one of
// false, the thread goes -1, 1, 0, then back to 1 and -1.
FontaroFontManagerBase::HelperThreadNames::HelperThreadNames(bool english)
    : m_previous(t_englishNamesOfThread)
{
    t_englishNamesOfThread = english ? 1 : 0;
}

FontaroFontManagerBase::HelperThreadNames::~HelperThreadNames()
{
    t_englishNamesOfThread = m_previous;
}

// Must not be nested on one thread, since the second lock() would wait for the first. The flag is
// set after locking and cleared before unlocking, so it is true only while the lock is held.
FontaroFontManagerBase::MainLockHolder::MainLockHolder()
{
    frfm_mutex_main.lock();
    t_holdsMainLock = true;
}

FontaroFontManagerBase::MainLockHolder::~MainLockHolder()
{
    t_holdsMainLock = false;
    frfm_mutex_main.unlock();
}

// Answers for the calling thread alone. The enumeration thread locks the mutex directly, so this
// is false there; AcquireInstance recognises that thread by its id instead.
bool FontaroFontManagerBase::MainLockHolder::HeldHere()
{
    return t_holdsMainLock;
}

FontaroFontManagerBase* FontaroFontManagerBase::AcquireInstance(FontaroFontManagerBase* (*make)(), bool wait)
{
    // A thread that holds the main lock (a font menu fill) has its manager
    // installed already; waiting for the lock would never end.
    if (MainLockHolder::HeldHere())
        if (FontaroFontManagerBase* held = s_instance.load())
            return held;
    // Installation asking for its own manager holds the locks already (and
    // the manager cannot go away before installation ends).
    if (FontaroFontManagerBase* installing = s_instance.load(); installing && installing->OnEnumerationThread())
        return installing;
    FontaroFontManagerBase* manager = nullptr;
    {
        // Two first callers cannot both make a manager: the constructor sets s_instance before the
        // lock is released, and the second caller finds it.
        std::lock_guard<std::mutex> creation(CreationLock());
        manager = s_instance;
        if (!manager)
            manager = make();
    }
    if (!wait)
        return manager;
    manager->WaitForInstallation();
    {
        // Taken and released at once, just to let a current holder, such as a MainLockHolder
        // scope, finish. The caller does not own the lock on return.
        std::lock_guard<std::mutex> waitForLock(frfm_mutex_main);
    }
    return manager;
}

FontaroFontManagerBase* FontaroFontManagerBase::GetInstance()
{
    // The base class is made only when no manager exists; a derived manager made earlier is
    // returned as it is.
    return AcquireInstance([]() -> FontaroFontManagerBase* { return CreateInstance<FontaroFontManagerBase>(); },
                           true);
}

void FontaroFontManagerBase::DeleteInstance()
{
    FontaroFontManagerBase* manager = nullptr;
    {
        std::lock_guard<std::mutex> creation(CreationLock());
        manager = s_instance;
    }
    if (!manager)
        return;
    // Outside the creation lock: the enumeration thread may ask for the
    // instance (the missing-font map does) before it ends.
    manager->WaitForInstallation();
    // Threads that need the main lock end before it is taken.
    manager->EndHelperThreads();
    // The creation lock was free during the waits, so another thread may have deleted or replaced
    // the manager meanwhile. The comparison keeps this call from deleting it twice.
    std::lock_guard<std::mutex> creation(CreationLock());
    if (s_instance != manager)
        return;
    std::lock_guard<std::mutex> lock(frfm_mutex_main);
    delete manager;
    s_instance = nullptr;
}

void FontaroFontManagerBase::InitUsingThreads()
{
    // Testing and setting the flag under one lock lets several waiters call this and still start a
    // single thread. The new thread needs the same lock to record its id, so m_thread is stored
    // before it gets further.
    std::lock_guard<std::mutex> guard(m_stateLock);
    if (m_threadStarted || !m_useThread)
        return;
    m_threadStarted = true;
    m_thread = revozodod::threads::CreateNamedThread("frInitThread", 3, [this] { ThreadFn(this); });
}

void FontaroFontManagerBase::ThreadFn(FontaroFontManagerBase* manager)
{
    std::string error;
    {
        std::unique_lock<std::mutex> lock(frfm_mutex_main);
        {
            std::lock_guard<std::mutex> guard(manager->m_stateLock);
            // Recorded before InstallFonts because code running under it depends on the id:
            // AcquireInstance returns without waiting, and UseEnglishNames takes the value read at
            // construction.
            manager->m_threadId = std::this_thread::get_id();
        }
        // A failure becomes text so that the end is still reported below; otherwise
        // WaitForInstallation would block for good. m_installed stays false if InstallFonts itself
        // threw.
        try {
            manager->InstallFonts();
            CFontMap::GetInstance();
        } catch (const std::exception& e) {
            error = e.what();
        } catch (...) {
            error = "unknown error";
        }
    }
    if (!error.empty())
        std::cerr << "kestopro: the installed fonts could not be read: " << error << "\n";
    {
        std::lock_guard<std::mutex> guard(manager->m_stateLock);
        // Error and end flag change under one lock, so a waiter that sees the end also sees the
        // error.
        manager->m_installError = error;
        manager->m_enumerationEnded = true;
    }
    manager->m_stateChanged.notify_all();
}

// Takes m_stateLock, so it must not be called by code that already holds it.
bool FontaroFontManagerBase::OnEnumerationThread() const
{
    std::lock_guard<std::mutex> guard(m_stateLock);
    return m_threadStarted && m_threadId == std::this_thread::get_id();
}

void FontaroFontManagerBase::WaitForInstallation()
{
    if (!m_useThread || OnEnumerationThread())
        return;
    // Starts the thread if nobody has, since the wait below would otherwise have nothing to end
    // it. It locks m_stateLock itself, hence the call before guard.
    InitUsingThreads();
    std::unique_lock<std::mutex> guard(m_stateLock);
    m_stateChanged.wait(guard, [this] { return m_enumerationEnded; });
}

void FontaroFontManagerBase::EndEnumerationThread()
{
    std::shared_ptr<revozodod::threads::Thread> thread;
    {
        std::lock_guard<std::mutex> guard(m_stateLock);
        // The pointer is copied so that the lock is free during the wait and the join; the thread
        // needs it to report its end. Leaving on a null pointer also avoids WaitForInstallation
        // starting a thread just to end it.
        thread = m_thread;
    }
    if (!thread)
        return;
    WaitForInstallation();
    // The end flag is set before ThreadFn notifies, so the wait alone could return while the
    // thread still uses m_stateChanged. The join closes that gap.
    thread->Join();
}

std::string FontaroFontManagerBase::GetInstallError() const
{
    std::lock_guard<std::mutex> guard(m_stateLock);
    return m_installError;
}

bool FontaroFontManagerBase::UseEnglishNames() const
{
    // The order matters: both kinds of background thread are answered from stored values before
    // the preference store is reached.
    if (OnEnumerationThread())
        return m_englishNamesAtStart;
    if (t_englishNamesOfThread >= 0)
        return t_englishNamesOfThread != 0;
    return kestoprocore::KSPreferences::GetProfileBool(u"Application", u"EnglishFontNames", false);
}

// ---------------------------------------------------------------------------
// Installation

void FontaroFontManagerBase::InstallFonts()
{
    if (m_installed)
        return;
    uint64_t enumerated = 0;
    m_familiesInstalled = 0;
    m_stylesInstalled = 0;
    // Real fonts come first because InsertFont copies an installed font and gives up when that
    // font has no registered family.
    AddRealFonts(enumerated, m_familiesInstalled, m_stylesInstalled);
    AddGenericFonts();
    m_installTime = TickCount();
    // Set last, so IsInstalled does not report true while fonts are still being added.
    m_installed = true;
    LogUsage("Font families installed", m_familiesInstalled);
    LogUsage("Font styles installed", m_stylesInstalled);
}

void FontaroFontManagerBase::AddRealFonts(uint64_t& enumerated, uint64_t& registered, uint64_t& styles)
{
    FRFamilyListRef list = GetFamilyList(m_systemSet);
    enumerated = list->GetNumFamilies();
    for (size_t i = 0; i < list->GetNumFamilies(); ++i) {
        FRFamilyRef family = list->GetNthFamily(i);
        // A refused family counts as enumerated but adds neither to registered nor to styles.
        if (RegisterFontFamily(family, true)) {
            ++registered;
            styles += family->GetNumFonts();
        }
    }
}

void FontaroFontManagerBase::AddGenericFonts()
{
    for (const GenericRow& row : kGenericRows) {
        // The layout font is a separate face kept for the gothic key; it is found while the
        // "_gothicMono" row is handled and does not affect that row's own key.
        if (CString(row.english) == u"_gothicMono")
            m_gothicLayoutFont = FindFont("HiraKakuPro-W3", fontaro::kSelectorAny);
        const uint32_t key = InsertFont(row.platform, row.native, 0, row.english, row.gothic);
        const CString english(row.english);
        if (english == u"_sans")
            m_sansKey = key;
        else if (english == u"_gothic")
            m_gothicKey = key;
        else if (english == u"_mincho")
            m_minchoKey = key;
    }
}

// Makes a generic font as a renamed copy of an installed one. For "_gothic", Osaka is tried, then
// Helvetica; "_sans" has no fallback, so without Helvetica it yields 0. A result of 0 means
// nothing was added to the generic set or the name map.
uint32_t FontaroFontManagerBase::InsertFont(const CString& platformName, const CString& nativeName, uint32_t,
                                            const CString& englishName, bool gothic)
{
    FRFontRef font = LookupFont(platformName);
    if (!font) {
        const char16_t* fallback = nullptr;
        if (englishName == u"_mincho")
            fallback = u"Arial";
        else if (englishName == u"_gothic")
            fallback = u"Helvetica";
        else if (englishName == u"_gothicMono")
            fallback = u"Courier";
        if (fallback)
            font = LookupFont(fallback);
        if (!font)
            return 0;
    }
    if (!FindFamilyForFont(font))
        return 0;

    auto values = fontaro::FontValuesNew();
    fontaro::FontValuesSetFullName(*values, 0, nativeName.View());
    fontaro::FontValuesSetFullName(*values, 1, englishName.View());
    const std::string psName = englishName.ToUtf8();
    if (!psName.empty())
        fontaro::FontValuesSetFontName(*values, psName);
    FRFontRef copy = fontaro::NewCopiedFont(font, *values);

    // The font stores the bare address of the string. Holding each CString through a unique_ptr
    // keeps that address fixed when the vector grows.
    m_genericNameStrings.push_back(std::make_unique<CString>(nativeName));
    copy->SetValue(s_nativeKey, reinterpret_cast<intptr_t>(m_genericNameStrings.back().get()));
    m_genericNameStrings.push_back(std::make_unique<CString>(englishName));
    copy->SetValue(s_englishKey, reinterpret_cast<intptr_t>(m_genericNameStrings.back().get()));
    copy->SetValue(s_baseFontKey, intptr_t(GetFontMenuID(font)));
    if (gothic)
        copy->SetValue(s_gothicKey, 1);

    m_genericSet->AddFont(copy);
    // Both names lead to the same copy; for "_sans" they are equal and make one entry.
    m_genericNames[nativeName] = copy;
    m_genericNames[englishName] = copy;
    const uint32_t key = GetFontMenuID(copy);
    if (key) {
        // The first key stays and the last one moves, so the pair spans the generic keys made; a
        // row that failed leaves both unchanged.
        if (!m_firstGenericKey)
            m_firstGenericKey = key;
        m_lastGenericKey = key;
    }
    return key;
}

FRFamilyListRef FontaroFontManagerBase::GetFamilyList(const FRFontSetRef& set)
{
    const bool english = UseEnglishNames();
    // System lists use slot 0 (English) and 1 (native), generic lists 3 and 4. A changed name
    // preference therefore picks another slot instead of returning a list in the wrong order.
    const size_t index = (set == m_genericSet ? 3 : 0) + (english ? 0 : 1);
    if (!m_familyLists[index])
        m_familyLists[index] = set->NewList(english ? 0 : 1);
    return m_familyLists[index];
}

void FontaroFontManagerBase::DeleteFullFamilyLists()
{
    // Covers the system set's slots; the generic lists from slot 3 on are kept.
    for (size_t i = 0; i < 3; ++i)
        m_familyLists[i].reset();
}

void FontaroFontManagerBase::DropFontCaches()
{
    // Only results that can be looked up again are dropped. The key maps stay, so font keys
    // already handed out keep their meaning.
    m_lookupCache.clear();
    m_siblings.clear();
    m_deviceFontCache.clear();
}

bool FontaroFontManagerBase::IsGothicFlagged(const FRFontRef& font) const
{
    // Presence is the flag: InsertFont sets this key for gothic rows alone, so the value need not
    // be read. An empty font gives false.
    return font && s_gothicKey && font->IsKeyDefined(s_gothicKey);
}

void FontaroFontManagerBase::NotifyFontsAreDirty(bool fontSetChanged)
{
    // Cleared before the broadcast, so no receiver of this message runs ahead of the clearing.
    VArovezu::ClearCaches();
    ksadocmodel::messaging::FontsChangedMessage message;
    message.fontSetChanged = fontSetChanged;
    ksadocmodel::messaging::GetFontsChangedMessageBroadcaster().BroadcastMessage(message);
}
