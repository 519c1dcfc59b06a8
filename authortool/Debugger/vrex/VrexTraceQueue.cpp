/*
 * Push appends under the mutex, and Drain swaps the whole vector out under it, so the text is
 * joined without blocking the pushing threads. The two vectors trade places at each drain and keep
 * their capacity.
 */
#include "Debugger/vrex/VrexTraceQueue.h"

bool VrexTraceQueue::Push(std::u16string line)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_lines.size() >= m_capacity) {
        ++m_dropped;
        return false;
    }
    m_lines.push_back(std::move(line));
    return true;
}

std::u16string VrexTraceQueue::Drain()
{
    std::size_t dropped = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Emptied before the swap; lines left over from the last drain would otherwise go back
        // into the queue.
        m_spare.clear();
        m_spare.swap(m_lines);
        dropped = m_dropped;
        m_dropped = 0;
    }
    // Only the consumer touches the spare buffer outside the lock.
    std::size_t size = 0;
    for (const std::u16string& line : m_spare)
        size += line.size() + 1;
    std::u16string text;
    // Lines "ab" and "c" need 3 + 2 = 5 characters with their line feeds; 32 more leave room for
    // the dropped-lines note.
    text.reserve(size + (dropped ? 32 : 0));
    for (const std::u16string& line : m_spare) {
        text += line;
        text += u'\n';
    }
    if (dropped) {
        const std::string count = std::to_string(dropped);
        text += u"\u2026 ";
        text.append(count.begin(), count.end());
        text += dropped == 1 ? u" line dropped\n" : u" lines dropped\n";
    }
    return text;
}

std::size_t VrexTraceQueue::Pending() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines.size();
}
