/*
 * Connects a host view with the player library that runs its movie. Calls to the player go through
 * Slot, which looks up an entry of the library's function table, so one test covers a missing
 * player, a missing table and an empty entry. CreatePlayer and DeletePlayer leave the work on the
 * library to PlayerManager, which also hands over the table; until CreatePlayer has stored a
 * player, the QXP_ operations reach nothing. Calls from the player arrive as virtual operations,
 * some with defaults here that refuse. Text blocks shared with the player carry a guard word,
 * which CStringToQXString writes and QXA_MemFree checks.
 */
#include "TestMovie/PlayerInstance.h"

#include "CallFunctionArgs/CallFunctionParser.h"
#include "Components/UserProps.h"
#include "TestMovie/PlayerManager.h"
#include "JsksDoc/JsksDoc.h"
#include "Utility/Language.h"
#include "mivrel/StringFold.h"
#include "playerengine/Geometry.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The player's functions take their switches as 32-bit integers, so a bool is widened to exactly 1
// or 0 before it crosses.
std::int32_t Flag(bool value)
{
    return value ? 1 : 0;
}

// 5 when the slot is empty; else 1 when it answers 0, 0 otherwise; 3
// without a player.
template <class F, class... A>
std::int32_t ExportAnswer(const PlayerInstance& host, std::size_t slot, A... args)
{
    // The player is tested before the slot because Slot gives null for both cases; in the other
    // order a missing player would be answered as an empty slot.
    if (!host.GetPlayer())
        return kQXNoPlayer;
    F f = host.Slot<F>(slot);
    if (!f)
        return kQXNoSlot;
    return f(host.GetPlayer(), args...) == 0 ? 1 : 0;
}

} // namespace

// The caller gets a pointer to the text, not to the start of the block, so it must not go to plain
// free(). `out` is nulled before anything can fail, and a null `out` is refused without
// allocating.
bool CStringToQXString(const CString& text, char** out)
{
    if (!out)
        return false;
    *out = nullptr;
    const std::string utf8 = text.ToUtf8();
    // Room for the guard, the text and its closing zero: with a four-byte guard, "abc" takes 4 + 3
    // + 1 = 8 bytes and `out` points at byte 4.
    auto* block = static_cast<char*>(std::malloc(utf8.size() + 1 + sizeof(kQXBlockGuard)));
    if (!block)
        return false;
    std::memcpy(block, &kQXBlockGuard, sizeof kQXBlockGuard);
    std::memcpy(block + sizeof kQXBlockGuard, utf8.c_str(), utf8.size() + 1);
    *out = block + sizeof kQXBlockGuard;
    return true;
}

int QXA_MemFree(void* p)
{
    if (!p)
        return 0;
    // Steps back from the text to the guard in front of it. `p` must therefore be a pointer as the
    // host allocator gave it out, not one moved along inside the text.
    char* block = static_cast<char*>(p) - sizeof kQXBlockGuard;
    std::uint32_t guard = 0;
    // Copied out rather than read through a cast pointer, which keeps the read free of alignment
    // and aliasing rules.
    std::memcpy(&guard, block, sizeof guard);
    if (guard != kQXBlockGuard)
        return 1;
    std::memcpy(block, &kQXBlockFreed, sizeof kQXBlockFreed);
    std::free(block);
    return 0;
}

PlayerInstance::PlayerInstance() = default;

PlayerInstance::~PlayerInstance()
{
    if (m_jsksDoc) {
        // Pairs with the OpenJsksDoc call in GetJsksDoc; the scope has to be closed while the
        // object still exists.
        m_jsksDoc->CloseJsksDoc();
        delete m_jsksDoc;
        m_jsksDoc = nullptr;
    }
}

// A null request is parsed as an empty one. An installed handler replaces On_QXA_CallFunction
// completely: the virtual operation is not tried when the handler fails.
QXError PlayerInstance::QXA_CallFunction(const char* request, char**)
{
    CString name;
    QXAFunctionArgList arguments;
    ParseCallFunctionRequest(request ? request : "", name, arguments);
    QXError code = m_callFunctionHandler ? m_callFunctionHandler(name.GetString(), arguments)
                                         : On_QXA_CallFunction(name.GetString(), arguments);
    // The argument objects end here, after the handler has returned, so a handler must copy
    // whatever it wants to keep.
    DeleteFunctionArguments(arguments);
    return code;
}

QXError PlayerInstance::On_QXA_CallFunction(const char16_t*, QXAFunctionArgList&)
{
    // A host with neither a handler nor an override reports each function call of its movie as
    // failed.
    return kQXFailed;
}

bool PlayerInstance::QXA_RequestUrl(const char*, bool*, const char*, const char*, void*, unsigned long, const char*)
{
    // Refuses the request and leaves `handled` unwritten.
    return false;
}

void* PlayerInstance::QXA_RequestUrlBytes(const char*, unsigned long&)
{
    // `length` is not written, so a caller may read it only when the pointer is not null.
    return nullptr;
}

void PlayerInstance::AddScaleFactorChangedListener(ScaleFactorListener& listener)
{
    m_scaleFactorBroadcaster.AddListener(listener);
}

void PlayerInstance::RemoveScaleFactorChangedListener(ScaleFactorListener& listener)
{
    m_scaleFactorBroadcaster.RemoveListener(listener);
}

void PlayerInstance::SetPlayerLibrary(PlayerLibrary* library, const QXPFunctionTable* functions)
{
    // Both pointers are borrowed. The table lies inside the PlayerLibrary object and is not
    // copied, so it can be used only as long as that library object lives.
    m_playerLibrary = library;
    m_playerFunctions = functions;
}

bool PlayerInstance::CreatePlayer(const CString& id)
{
    // A second call keeps the running player and ignores `id`; to change the library, call
    // DeletePlayer first. While the library creates the player, m_player is still null, so QXP_
    // calls made from callbacks at that moment get their neutral answers.
    if (!m_player)
        m_player = PlayerManager::Instance()->CreateNewPlayer(&id, this);
    return m_player != nullptr;
}

void PlayerInstance::DeletePlayer()
{
    if (!m_player)
        return;
    // m_player is cleared before the library tears the player down, so callbacks during the
    // teardown find no player to call. m_playerLibrary stays set on purpose:
    // PlayerManager::DeletePlayer reads it from this host.
    QXP* player = m_player;
    m_player = nullptr;
    PlayerManager::Instance()->DeletePlayer(player);
}

JsksDoc* PlayerInstance::GetJsksDoc()
{
    if (m_jsksDoc)
        return m_jsksDoc;
    JsksDoc* scope = JsksDoc::GetJsksDoc(nullptr);
    // A failure is not remembered, so the next call asks for a scope again.
    if (!scope)
        return nullptr;
    m_jsksDoc = scope;
    m_jsksDoc->OpenJsksDoc();
    return m_jsksDoc;
}

// Compares only the start of the locale and ignores case: "de_AT" matches "de" and gives 2,
// "ZH_tw" gives 9. Chinese needs all five characters, so "zh_HK" matches neither entry and gives
// 0, as does any language not in the table. No prefix is the beginning of another, so the order of
// the entries does not matter.
std::int32_t PlayerInstance::LangCodeOf(const CString& locale)
{
    static const struct {
        const char16_t* prefix;
        int length;
        std::int32_t code;
    } kCodes[] = {{u"ja", 2, 1},    {u"de", 2, 2},    {u"fr", 2, 3}, {u"it", 2, 4},
                  {u"es", 2, 7},    {u"zh_CN", 5, 8}, {u"zh_TW", 5, 9}, {u"ko", 2, 10}};
    for (const auto& entry : kCodes)
        if (UTF16StrNCmpIgnoreCase(locale.GetString(), entry.prefix, entry.length) == 0)
            return entry.code;
    return 0;
}

void PlayerInstance::InitLangCode()
{
    const std::int32_t code = LangCodeOf(LangPicker::GetInstance().GetUILocaleOrDefault());
    // Slot gives null without a player too, so the code is simply not sent then; call this after
    // CreatePlayer.
    if (auto set = Slot<qxp::SetLangCode>(kQXP_SetLangCode))
        set(m_player, code);
}

void PlayerInstance::BroadcastScaleFactorChange(double factor)
{
    // The message carries this instance, so one listener added to several hosts can tell whose
    // factor changed.
    m_scaleFactorBroadcaster.BroadcastMessage({this, factor});
}

// Body of a QXP_ operation: calls the slot with the player first, or returns `none`. It returns
// from the enclosing function, so nothing placed after it would run. __VA_OPT__ adds the comma
// only when there are further arguments, which lets QXP_TotalFrames and QXP_GotoFrame share the
// macro.
#define KESTO_QXP_CALL(type, slot, none, ...)                                                                    \
    do {                                                                                                         \
        auto f = Slot<type>(slot);                                                                               \
        return f ? f(m_player __VA_OPT__(, ) __VA_ARGS__) : none;                                                \
    } while (false)

std::int32_t PlayerInstance::QXP_IsPlaying() { KESTO_QXP_CALL(qxp::IntQuery, kQXP_IsPlaying, 0); }
std::int32_t PlayerInstance::QXP_TotalFrames() { KESTO_QXP_CALL(qxp::IntQuery, kQXP_TotalFrames, 0); }
std::int32_t PlayerInstance::QXP_CurrentFrame() { KESTO_QXP_CALL(qxp::IntQuery, kQXP_CurrentFrame, 0); }
bool PlayerInstance::QXP_GotoFrame(std::int32_t frame) { KESTO_QXP_CALL(qxp::GotoFrame, kQXP_GotoFrame, false, frame); }
bool PlayerInstance::QXP_Play(bool play) { KESTO_QXP_CALL(qxp::Play, kQXP_Play, false, Flag(play)); }
bool PlayerInstance::QXP_StopPlay() { KESTO_QXP_CALL(qxp::BoolQuery, kQXP_StopPlay, false); }
std::int32_t PlayerInstance::QXP_KestoVersion() { KESTO_QXP_CALL(qxp::IntQuery, kQXP_KestoVersion, 0); }

PlayerInstance::ZoomRect PlayerInstance::QXP_GetZoomRect()
{
    ZoomRect rect;
    auto f = Slot<qxp::GetZoomRect>(kQXP_GetZoomRect);
    if (!f)
        return rect;
    // The player fills four numbers in its own order and they are stored rearranged: 1, 2, 3, 4
    // from the player become {2, 4, 1, 3} in `values`. The zeros set beforehand stay where the
    // player writes nothing.
    std::int32_t a = 0, b = 0, c = 0, d = 0;
    f(m_player, &a, &b, &c, &d);
    rect.values[0] = b;
    rect.values[1] = d;
    rect.values[2] = a;
    rect.values[3] = c;
    return rect;
}

bool PlayerInstance::QXP_SetZoomRect(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d)
{
    KESTO_QXP_CALL(qxp::SetZoomRect, kQXP_SetZoomRect, false, a, b, c, d);
}

bool PlayerInstance::QXP_LoadMovie(std::int32_t level, const char* url, bool play)
{
    auto f = Slot<qxp::LoadMovie>(kQXP_LoadMovie);
    // The player answers 0 for success, so the comparison turns it into true; without a slot the
    // result is false.
    return f && f(m_player, level, url, Flag(play)) == 0;
}

bool PlayerInstance::QXP_SetVariable(char* name, char* value) { KESTO_QXP_CALL(qxp::SetVariable, kQXP_SetVariable, false, name, value); }
bool PlayerInstance::QXP_KillEdittextFocus() { KESTO_QXP_CALL(qxp::BoolQuery, kQXP_KillEdittextFocus, false); }

bool PlayerInstance::QXP_GetMovieBounds(std::int32_t& width, std::int32_t& height)
{
    KESTO_QXP_CALL(qxp::GetMovieBounds, kQXP_GetMovieBounds, false, &width, &height);
}

bool PlayerInstance::QXP_ClearScript() { KESTO_QXP_CALL(qxp::BoolQuery, kQXP_ClearScript, false); }
bool PlayerInstance::QXP_SetLoop(std::int32_t loop) { KESTO_QXP_CALL(qxp::IntSetter, kQXP_SetLoop, false, loop); }
bool PlayerInstance::QXP_GetLoop() { KESTO_QXP_CALL(qxp::BoolQuery, kQXP_GetLoop, false); }
bool PlayerInstance::QXP_SetQuality(std::int32_t quality) { KESTO_QXP_CALL(qxp::IntSetter, kQXP_SetQuality, false, quality); }
std::int32_t PlayerInstance::QXP_GetQuality() { KESTO_QXP_CALL(qxp::IntQuery, kQXP_GetQuality, 0); }
bool PlayerInstance::QXP_PushData(bool flag, std::int32_t value) { KESTO_QXP_CALL(qxp::PushData, kQXP_PushData, false, Flag(flag), value); }
bool PlayerInstance::QXP_PushDataBuf(unsigned char* data, std::int32_t length)
{
    KESTO_QXP_CALL(qxp::PushDataBuf, kQXP_PushDataBuf, false, data, length);
}
std::int32_t PlayerInstance::QXP_GetScaleMode() { KESTO_QXP_CALL(qxp::IntQuery, kQXP_GetScaleMode, 0); }
bool PlayerInstance::QXP_SetScaleMode(std::int32_t mode) { KESTO_QXP_CALL(qxp::IntSetter, kQXP_SetScaleMode, false, mode); }
// Home, 100% and zoom by a factor share one slot, told apart by the first number: 0, 1 and 3. The
// first two send zeros for everything else.
bool PlayerInstance::QXP_Home() { KESTO_QXP_CALL(qxp::Zoom, kQXP_Zoom, false, 0, 0, 0, 0, 0); }
bool PlayerInstance::QXP_Zoom100() { KESTO_QXP_CALL(qxp::Zoom, kQXP_Zoom, false, 1, 0, 0, 0, 0); }

bool PlayerInstance::QXP_ZoomF(std::int32_t factor, const SPOINT* at)
{
    // A null point is sent as 0, 0, so the player cannot tell it from a point at the origin.
    KESTO_QXP_CALL(qxp::Zoom, kQXP_Zoom, false, 3, factor, at ? at->x : 0, at ? at->y : 0, 0);
}

bool PlayerInstance::QXP_ZoomRectEmpty() { KESTO_QXP_CALL(qxp::BoolQuery, kQXP_ZoomRectEmpty, false); }
bool PlayerInstance::QXP_HasEdittextFocus() { KESTO_QXP_CALL(qxp::BoolQuery, kQXP_HasEdittextFocus, false); }
bool PlayerInstance::QXP_IsRunning() { KESTO_QXP_CALL(qxp::BoolQuery, kQXP_IsRunning, false); }
bool PlayerInstance::QXP_Run() { KESTO_QXP_CALL(qxp::BoolQuery, kQXP_Run, false); }
bool PlayerInstance::QXP_Suspend() { KESTO_QXP_CALL(qxp::BoolQuery, kQXP_Suspend, false); }
bool PlayerInstance::QXP_DoPlay() { KESTO_QXP_CALL(qxp::BoolQuery, kQXP_DoPlay, false); }
bool PlayerInstance::QXP_CancelCapture(bool cancel) { KESTO_QXP_CALL(qxp::IntSetter, kQXP_CancelCapture, false, Flag(cancel)); }
bool PlayerInstance::QXP_SetCamera(QXMatrix* matrix) { KESTO_QXP_CALL(qxp::SetCamera, kQXP_SetCamera, false, matrix); }
bool PlayerInstance::QXP_SetPlayerType(QXPlayerType type) { KESTO_QXP_CALL(qxp::IntSetter, kQXP_SetPlayerType, false, type); }
bool PlayerInstance::QXP_CallFunction(const char* request) { KESTO_QXP_CALL(qxp::CallFunction, kQXP_CallFunction, false, request); }

void PlayerInstance::QXP_ShowRedrawRegions()
{
    if (auto f = Slot<qxp::ShowRedrawRegions>(kQXP_ShowRedrawRegions))
        f(m_player);
}

bool PlayerInstance::QXP_CallFunction2(const char* request, char** result)
{
    KESTO_QXP_CALL(qxp::CallFunction2, kQXP_CallFunction2, false, request, result);
}

bool PlayerInstance::QXP_SetTransparentBackground(bool transparent)
{
    KESTO_QXP_CALL(qxp::IntSetter, kQXP_SetTransparentBackground, false, Flag(transparent));
}

bool PlayerInstance::QXP_EnableRequestUrlBytes(bool enable)
{
    KESTO_QXP_CALL(qxp::IntSetter, kQXP_EnableRequestUrlBytes, false, Flag(enable));
}

bool PlayerInstance::QXP_SetMovieBounds(std::int32_t width, std::int32_t height)
{
    auto f = Slot<bool (*)(QXP*, std::int32_t, std::int32_t)>(kQXP_SetMovieBounds);
    return f ? f(m_player, width, height) : false;
}

bool PlayerInstance::QXP_World3DToScreenGlobal(QXVector3D* world, QXPoint* screen)
{
    KESTO_QXP_CALL(qxp::World3DToScreenGlobal, kQXP_World3DToScreenGlobal, false, world, screen);
}

bool PlayerInstance::QXP_ScreenGlobalToWorld3D(QXPoint* screen, double z, QXVector3D* world)
{
    KESTO_QXP_CALL(qxp::ScreenGlobalToWorld3D, kQXP_ScreenGlobalToWorld3D, false, screen, z, world);
}

std::int32_t PlayerInstance::QXP_GetSelectedTextRange(unsigned* start, unsigned* end)
{
    // Without a slot the answer is 1 here and in the three text queries below, not the 0 of the
    // other integer queries, and the outputs stay unwritten.
    KESTO_QXP_CALL(qxp::TextRange, kQXP_GetSelectedTextRange, 1, start, end);
}

std::int32_t PlayerInstance::QXP_GetCompositionRange(unsigned* start, unsigned* end)
{
    KESTO_QXP_CALL(qxp::TextRange, kQXP_GetCompositionRange, 1, start, end);
}

std::int32_t PlayerInstance::QXP_GetTextBoundsForCharacterRange(unsigned start, unsigned end, void* bounds)
{
    KESTO_QXP_CALL(qxp::TextBounds, kQXP_GetTextBoundsForCharacterRange, 1, start, end, bounds);
}

std::int32_t PlayerInstance::QXP_CharacterIndexForPoint(QXPoint& point, unsigned* index)
{
    KESTO_QXP_CALL(qxp::CharacterIndex, kQXP_CharacterIndexForPoint, 1, point, index);
}

// An older or smaller library may leave this slot empty; that counts as success, while a missing
// player does not. Otherwise 0 from the player means true.
bool PlayerInstance::QXP_SetDoNotDisplayWaterMark(bool off)
{
    if (!m_player)
        return false;
    auto f = Slot<qxp::IntSetter>(kQXP_SetDoNotDisplayWaterMark);
    return !f || f(m_player, Flag(off)) == 0;
}

std::int32_t PlayerInstance::QXP_StartMP4Export(const char* path, bool a, bool b, bool c, bool d)
{
    return ExportAnswer<qxp::StartMP4Export>(*this, kQXP_StartMP4Export, path, Flag(a), Flag(b), Flag(c), Flag(d));
}

std::int32_t PlayerInstance::QXP_StopMP4Export()
{
    return ExportAnswer<qxp::MP4Query>(*this, kQXP_StopMP4Export);
}

std::int32_t PlayerInstance::QXP_CurrentMP4ExportTime()
{
    if (!m_player)
        return kQXNoPlayer;
    // Returns the player's number unchanged, where ExportAnswer would reduce it to 1 or 0.
    auto f = Slot<qxp::MP4Query>(kQXP_CurrentMP4ExportTime);
    return f ? f(m_player) : kQXNoSlot;
}

bool PlayerInstance::QXP_SetContentsScaleFactor(double factor)
{
    if (!m_player)
        return false;
    // Same rule as for the watermark: an empty slot gives true, a missing player false.
    auto f = Slot<qxp::SetContentsScaleFactor>(kQXP_SetContentsScaleFactor);
    return !f || f(m_player, factor) == 0;
}

#undef KESTO_QXP_CALL

// The call of a custom panel's movie stands with the player, above the
// component parameters it sends.
bool CUserProps::GetViaExternalInterface(PlayerInstance* player) const
{
    if (!player)
        return false;
    const std::string xml = GetUpdateInvokeXML().ToUtf8();
    char* result = nullptr;
    // The returned bool is not used. `result` starts as null and stays so when there is no player
    // or slot, so the pointer alone decides whether an answer came.
    player->QXP_CallFunction2(xml.c_str(), &result);
    if (!result)
        return false;
    // The text of the answer is not read; the block still has to go back through the host
    // allocator, because it begins with a guard word.
    QXA_MemFree(result);
    return true;
}
