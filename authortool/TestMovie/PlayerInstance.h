// The host side of one running player: every view that shows a movie
// derives from PlayerInstance. The player library reaches the host through
// the host callbacks (PlayerManager routes them to the virtual operations
// below), and the host drives the player through the QXP_ operations, which
// call the library's player function table; without a player they call
// nothing and give neutral answers.
//
// Texts that cross to a player, and texts a player hands back for the host
// to free, are UTF-8 blocks of the host allocator (QXA_MemAlloc): a guard
// word, then the zero-ended text; they are freed only through QXA_MemFree.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "mivrel/String.h"
#include "orrin/Messaging.h"
#include "playerengine/QXAbi.h"

class CQXAFunctionArg;
class JsksDoc;
class PlayerLibrary;
class PlayerInstance;
struct SPOINT;

namespace kestopro::messaging {

struct PlayerScaleFactorChangedMessage {
    PlayerInstance* instance = nullptr;
    double scaleFactor = 1.0;
};

} // namespace kestopro::messaging

// The arguments of a movie's function call, owned by the list.
using QXAFunctionArgList = std::vector<CQXAFunctionArg*>;

// A block of the host allocator holding the UTF-8 form of `text`; false
// (and `out` null) when it cannot be had.
bool CStringToQXString(const CString& text, char** out);
// Frees a block of the host allocator: 0, or 1 when `p` carries no guard
// word (nothing is freed then); null gives 0.
int QXA_MemFree(void* p);

class PlayerInstance {
public:
    using ScaleFactorListener = orrin::messaging::Listener<const kestopro::messaging::PlayerScaleFactorChangedMessage&>;
    using CallFunctionHandler = std::function<QXError(const char16_t* name, QXAFunctionArgList& arguments)>;
    using ActionHandler = std::function<bool()>;
    using ParameterHandler = std::function<bool(const CString& name, CString& value)>;

    PlayerInstance();
    PlayerInstance(const PlayerInstance&) = delete;
    PlayerInstance& operator=(const PlayerInstance&) = delete;
    // Closes and deletes the script scope; the derived host has deleted its
    // player before (PlayerManager::DeletePlayer).
    virtual ~PlayerInstance();

    // ---- what the player asks of its host
    virtual void GetWindowSize(std::int32_t& width, std::int32_t& height) = 0;
    virtual void BltToScreen(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) = 0;
    // A rectangle of the bitmap the player redrew, its sides in the order
    // the stage core and the capture player send them: top, left, bottom,
    // right (bottom and right just past the rectangle). The frame player
    // sends left, top, right, bottom, both inclusive, and the window that
    // hosts it (KestoPlayerInstance) reads them so.
    virtual void InvalidateRect(std::int32_t top, std::int32_t left, std::int32_t bottom, std::int32_t right) = 0;
    virtual void FillBackground(std::int32_t, std::int32_t, std::int32_t) = 0;
    virtual void RequestResize(std::int32_t width, std::int32_t height) = 0;
    virtual void SetPlayerCursor(QXCursor cursor) = 0;
    virtual void* GetWindowHandle() = 0;
    virtual void* GetBitmapHandle() = 0;
    virtual void Trace(const char* text) = 0;
    virtual void SendError(QXPlayerError error, const char* text) = 0;
    virtual bool AskToKillScript() = 0;
    virtual QXError QXA_LockBits(void** bits) = 0;
    virtual void QXA_UnlockBits() = 0;
    virtual void QXA_SendDebugInfo(const char* text) = 0;
    virtual QXError QXA_PlayerStartDebugger(std::int32_t) { return 0; }
    virtual double QXA_SoundData(const void* data, std::int32_t, std::int32_t, std::int32_t, double) = 0;
    // Reads the request and hands its name and arguments to the call
    // handler, or without one to On_QXA_CallFunction; `result` is not
    // written.
    virtual QXError QXA_CallFunction(const char* request, char** result);
    virtual QXError On_QXA_CallFunction(const char16_t* name, QXAFunctionArgList& arguments);
    virtual bool QXA_RequestUrl(const char* url, bool* handled, const char*, const char*, void* data,
                                unsigned long length, const char*);
    virtual void* QXA_RequestUrlBytes(const char* url, unsigned long& length);
    virtual void QXA_BuildEdges(void*, unsigned int, void*) {}
    virtual bool QXA_InstanceHasInputFocus() { return false; }
    virtual std::int32_t QXA_PlayerIsAborting() { return 0; }
    virtual void AddScaleFactorChangedListener(ScaleFactorListener& listener);
    virtual void RemoveScaleFactorChangedListener(ScaleFactorListener& listener);
    virtual double GetScaleFactor() const { return 1.0; }

    // ---- the player
    QXP* GetPlayer() const { return m_player; }
    const QXPFunctionTable* GetPlayerFunctions() const { return m_playerFunctions; }
    PlayerLibrary* GetPlayerLibrary() const { return m_playerLibrary; }
    // Set by the player manager when it creates the player.
    void SetPlayerLibrary(PlayerLibrary* library, const QXPFunctionTable* functions);
    // Creates the player on the library of `id` (empty: the default one);
    // false without one.
    bool CreatePlayer(const CString& id);
    // Deletes the player, when there is one.
    void DeletePlayer();

    // Script call-outs of the movie run only where the host allows them.
    void SetAllowHVExecute(bool allow) { m_allowHVExecute = allow; }
    bool GetAllowHVExecute() const { return m_allowHVExecute; }
    // The scope call-outs run in, made on first use; null without a script
    // host.
    JsksDoc* GetJsksDoc();

    void SetCallFunctionHandler(CallFunctionHandler handler) { m_callFunctionHandler = std::move(handler); }
    void SetAcceptHandler(ActionHandler handler) { m_acceptHandler = std::move(handler); }
    void SetCancelHandler(ActionHandler handler) { m_cancelHandler = std::move(handler); }
    void SetGetParameterHandler(ParameterHandler handler) { m_getParameterHandler = std::move(handler); }
    void SetSetParameterHandler(ParameterHandler handler) { m_setParameterHandler = std::move(handler); }
    const ActionHandler& GetAcceptHandler() const { return m_acceptHandler; }
    const ActionHandler& GetCancelHandler() const { return m_cancelHandler; }
    const ParameterHandler& GetGetParameterHandler() const { return m_getParameterHandler; }
    const ParameterHandler& GetSetParameterHandler() const { return m_setParameterHandler; }

    // The interface language's code to the player (slot 82).
    void InitLangCode();
    // The language code of a locale ("en_US" 0, "ja" 1, "de" 2, ...).
    static std::int32_t LangCodeOf(const CString& locale);
    void BroadcastScaleFactorChange(double factor);

    // ---- driving the player
    std::int32_t QXP_IsPlaying();
    std::int32_t QXP_TotalFrames();
    std::int32_t QXP_CurrentFrame();
    bool QXP_GotoFrame(std::int32_t frame);
    bool QXP_Play(bool play = true);
    bool QXP_StopPlay();
    std::int32_t QXP_KestoVersion();
    struct ZoomRect {
        std::int32_t values[4] = {0, 0, 0, 0};
    };
    ZoomRect QXP_GetZoomRect();
    bool QXP_SetZoomRect(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d);
    bool QXP_LoadMovie(std::int32_t level, const char* url, bool play);
    bool QXP_SetVariable(char* name, char* value);
    bool QXP_KillEdittextFocus();
    bool QXP_GetMovieBounds(std::int32_t& width, std::int32_t& height);
    bool QXP_ClearScript();
    bool QXP_SetLoop(std::int32_t loop);
    bool QXP_GetLoop();
    bool QXP_SetQuality(std::int32_t quality);
    std::int32_t QXP_GetQuality();
    bool QXP_PushData(bool flag, std::int32_t value);
    bool QXP_PushDataBuf(unsigned char* data, std::int32_t length);
    std::int32_t QXP_GetScaleMode();
    bool QXP_SetScaleMode(std::int32_t mode);
    bool QXP_Home();
    bool QXP_Zoom100();
    bool QXP_ZoomF(std::int32_t factor, const SPOINT* at = nullptr);
    bool QXP_ZoomRectEmpty();
    bool QXP_HasEdittextFocus();
    bool QXP_IsRunning();
    bool QXP_Run();
    bool QXP_Suspend();
    bool QXP_DoPlay();
    bool QXP_CancelCapture(bool cancel);
    bool QXP_SetCamera(QXMatrix* matrix);
    bool QXP_SetPlayerType(QXPlayerType type);
    bool QXP_CallFunction(const char* request);
    void QXP_ShowRedrawRegions();
    // `result` receives a block of the host allocator, freed with QXA_MemFree.
    bool QXP_CallFunction2(const char* request, char** result);
    bool QXP_SetTransparentBackground(bool transparent);
    bool QXP_EnableRequestUrlBytes(bool enable);
    bool QXP_SetMovieBounds(std::int32_t width, std::int32_t height);
    bool QXP_World3DToScreenGlobal(QXVector3D* world, QXPoint* screen);
    bool QXP_ScreenGlobalToWorld3D(QXPoint* screen, double z, QXVector3D* world);
    std::int32_t QXP_GetSelectedTextRange(unsigned* start, unsigned* end);
    std::int32_t QXP_GetCompositionRange(unsigned* start, unsigned* end);
    std::int32_t QXP_GetTextBoundsForCharacterRange(unsigned start, unsigned end, void* bounds);
    std::int32_t QXP_CharacterIndexForPoint(QXPoint& point, unsigned* index);
    bool QXP_SetDoNotDisplayWaterMark(bool off);
    std::int32_t QXP_StartMP4Export(const char* path, bool a, bool b, bool c, bool d);
    std::int32_t QXP_StopMP4Export();
    std::int32_t QXP_CurrentMP4ExportTime();
    bool QXP_SetContentsScaleFactor(double factor);

    // The slot of the player's table (null without a player or an entry).
    template <class F>
    F Slot(std::size_t slot) const
    {
        if (!m_player || !m_playerFunctions || slot >= kQXPFunctionSlots)
            return nullptr;
        return QXSlotAs<F>(m_playerFunctions->entries[slot]);
    }

protected:
    QXP* m_player = nullptr;
    const QXPFunctionTable* m_playerFunctions = nullptr;

private:
    friend class PlayerManager;
    JsksDoc* m_jsksDoc = nullptr;
    bool m_allowHVExecute = false;
    PlayerLibrary* m_playerLibrary = nullptr;
    CallFunctionHandler m_callFunctionHandler;
    ActionHandler m_acceptHandler;
    ActionHandler m_cancelHandler;
    ParameterHandler m_getParameterHandler;
    ParameterHandler m_setParameterHandler;
    orrin::messaging::Broadcaster<const kestopro::messaging::PlayerScaleFactorChangedMessage&> m_scaleFactorBroadcaster;
};
