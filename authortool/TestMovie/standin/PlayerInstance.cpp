/*
 * Forwards each operation on a host's player to the player library's entry table, and creates and
 * deletes those players. A library is installed first; CreateNewPlayer then runs its factory and
 * attaches the resulting handle and table to the host. From then on a QXP_ call checks the handle,
 * the table and its own entry before calling through, so a host without a player, or a library
 * lacking an entry, gets a default answer. The scale factor listeners belong to the host and work
 * without a player.
 */
#include "TestMovie/standin/PlayerInstance.h"

#include <algorithm>

namespace {

// Set by InstallPlayerLibrary and kept as a plain pointer, so the table must outlive the players
// made with it. A host keeps the table it was attached with when another library is installed
// later.
const PlayerEntryTable* s_entries = nullptr;
PlayerHosting::Factory s_factory = nullptr;

} // namespace

PlayerInstance::~PlayerInstance() = default;

void PlayerInstance::AttachPlayer(QXPlayerHandle player, const PlayerEntryTable* entries)
{
    m_player = player;
    // A null player takes no table, so a factory that made nothing leaves the host as if detached.
    m_entries = player ? entries : nullptr;
}

void PlayerInstance::DetachPlayer()
{
    m_player = nullptr;
    m_entries = nullptr;
}

int PlayerInstance::QXP_LoadMovie(int level, const std::string& url, bool play)
{
    // The url's text is valid for the length of this call unless the caller keeps the string, so a
    // player that needs it longer has to copy it.
    return m_player && m_entries && m_entries->loadMovie ? m_entries->loadMovie(m_player, level, url.c_str(), play) : 0;
}

int PlayerInstance::QXP_SetQuality(int quality)
{
    return m_player && m_entries && m_entries->setQuality ? m_entries->setQuality(m_player, quality) : 0;
}

int PlayerInstance::QXP_SetPlayerType(QXPlayerType type)
{
    return m_player && m_entries && m_entries->setPlayerType ? m_entries->setPlayerType(m_player, type) : 0;
}

int PlayerInstance::QXP_SetDoNotDisplayWaterMark(bool off)
{
    return m_player && m_entries && m_entries->setDoNotDisplayWaterMark
               ? m_entries->setDoNotDisplayWaterMark(m_player, off)
               : 0;
}

int PlayerInstance::QXP_SetContentsScaleFactor(double factor)
{
    return m_player && m_entries && m_entries->setContentsScaleFactor
               ? m_entries->setContentsScaleFactor(m_player, factor)
               : 0;
}

void PlayerInstance::InitLangCode()
{
    if (m_player && m_entries && m_entries->setLangCode)
        m_entries->setLangCode(m_player, "en");
}

bool PlayerInstance::QXP_GetMovieBounds(std::int32_t& width, std::int32_t& height)
{
    width = height = 0;
    if (!m_player || !m_entries || !m_entries->getMovieBounds)
        return false;
    if (m_entries->getMovieBounds(m_player, &width, &height) == 0)
        return true;
    // The entry may have written to either value before it failed, so both are zeroed again.
    width = height = 0;
    return false;
}

int PlayerInstance::QXP_GotoFrame(std::int32_t frame)
{
    return m_player && m_entries && m_entries->gotoFrame ? m_entries->gotoFrame(m_player, frame) : 0;
}

std::int32_t PlayerInstance::QXP_GetCurrentFrame()
{
    return m_player && m_entries && m_entries->getCurrentFrame ? m_entries->getCurrentFrame(m_player) : 0;
}

std::int32_t PlayerInstance::QXP_GetTotalFrames()
{
    return m_player && m_entries && m_entries->getTotalFrames ? m_entries->getTotalFrames(m_player) : 0;
}

int PlayerInstance::QXP_Play()
{
    return m_player && m_entries && m_entries->play ? m_entries->play(m_player) : 0;
}

int PlayerInstance::QXP_StopPlay()
{
    return m_player && m_entries && m_entries->stopPlay ? m_entries->stopPlay(m_player) : 0;
}

bool PlayerInstance::QXP_IsPlaying()
{
    return m_player && m_entries && m_entries->isPlaying && m_entries->isPlaying(m_player);
}

void PlayerInstance::QXP_SetLoop(bool loop)
{
    if (m_player && m_entries && m_entries->setLoop)
        m_entries->setLoop(m_player, loop);
}

bool PlayerInstance::QXP_GetLoop()
{
    return m_player && m_entries && m_entries->getLoop && m_entries->getLoop(m_player);
}

int PlayerInstance::QXP_ZoomF(std::int32_t factor)
{
    return m_player && m_entries && m_entries->zoom ? m_entries->zoom(m_player, factor) : 0;
}

int PlayerInstance::QXP_Zoom100()
{
    return m_player && m_entries && m_entries->zoom100 ? m_entries->zoom100(m_player) : 0;
}

int PlayerInstance::QXP_Home()
{
    return m_player && m_entries && m_entries->home ? m_entries->home(m_player) : 0;
}

bool PlayerInstance::QXP_ZoomRectEmpty()
{
    // Answers true without a player or entry, unlike the other queries: no player means no zoom
    // rectangle.
    return !m_player || !m_entries || !m_entries->zoomRectEmpty || m_entries->zoomRectEmpty(m_player);
}

int PlayerInstance::QXP_GetScaleMode()
{
    return m_player && m_entries && m_entries->getScaleMode ? m_entries->getScaleMode(m_player) : 0;
}

bool PlayerInstance::QXP_HasEdittextFocus()
{
    return m_player && m_entries && m_entries->hasEdittextFocus && m_entries->hasEdittextFocus(m_player);
}

// A true result with no reply means the function ran and gave none; an answer of zero length still
// sets the reply, to an empty string.
bool PlayerInstance::QXP_CallFunction2(const std::string& invoke, std::optional<std::string>& reply)
{
    reply.reset();
    if (!m_player || !m_entries || !m_entries->callFunction2)
        return false;
    char* answer = nullptr;
    if (m_entries->callFunction2(m_player, invoke.c_str(), &answer) != 0)
        return false;
    if (answer) {
        // The text is copied before memFree releases the player's memory.
        reply = std::string(answer);
        // The player allocated the answer; it releases it too.
        if (m_entries->memFree)
            m_entries->memFree(m_player, answer);
    }
    return true;
}

int PlayerInstance::AddScaleFactorChangedListener(ScaleFactorListener listener)
{
    m_listeners.emplace_back(m_nextListener, std::move(listener));
    // Ids count up from 1 and are not reused: after 1 and 2 are added and 2 is removed, the next
    // is 3. A stale id therefore can't remove a newer listener.
    return m_nextListener++;
}

void PlayerInstance::RemoveScaleFactorChangedListener(int id)
{
    m_listeners.erase(std::remove_if(m_listeners.begin(), m_listeners.end(),
                                     [id](const auto& entry) { return entry.first == id; }),
                      m_listeners.end());
}

void PlayerInstance::BroadcastScaleFactorChange(double factor)
{
    // Iterates over a copy, so a listener may add or remove listeners while it runs. One removed
    // during the broadcast is still called this time; one added waits for the next.
    const auto listeners = m_listeners;
    for (const auto& [id, listener] : listeners)
        if (listener)
            listener(factor);
}

namespace PlayerHosting {

void InstallPlayerLibrary(const PlayerEntryTable* entries, Factory factory)
{
    s_entries = entries;
    s_factory = factory;
}

QXPlayerHandle CreateNewPlayer(const std::string& playerID, PlayerInstance& host)
{
    if (!s_entries || !s_factory)
        return nullptr;
    // The factory runs before the attach, so callbacks it makes into the host don't find the new
    // player there yet.
    QXPlayerHandle player = s_factory(playerID, host);
    host.AttachPlayer(player, s_entries);
    return player;
}

void DeletePlayer(PlayerInstance& host)
{
    QXPlayerHandle player = host.GetPlayer();
    const PlayerEntryTable* entries = host.GetEntries();
    // Detaching clears the host's handle and table, hence the copies above. It comes before
    // destroy so that host callbacks made during destruction find no player to call into.
    host.DetachPlayer();
    if (player && entries && entries->destroy)
        entries->destroy(player);
}

} // namespace PlayerHosting
