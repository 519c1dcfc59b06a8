// The timers a toolkit peer runs for its node on Qt: one Qt timer per id,
// made on first use, restarted by each install and stopped on removal.
#pragma once

#include <QObject>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>

namespace nubraui::ui {

class QtPeerTimers {
public:
    // Starts timer `id` (again) every `seconds`; each timeout calls `fire`
    // with the id, in the thread of `context`.
    void Install(QObject* context, int id, double seconds, bool precise, std::function<void(int)> fire)
    {
        std::unique_ptr<QTimer>& timer = m_timers[id];
        if (!timer) {
            timer = std::make_unique<QTimer>();
            QObject::connect(timer.get(), &QTimer::timeout, context, [fire = std::move(fire), id] { fire(id); });
        }
        timer->setTimerType(precise ? Qt::PreciseTimer : Qt::CoarseTimer);
        timer->start(std::max(1, static_cast<int>(std::lround(seconds * 1000.0))));
    }
    void Remove(int id)
    {
        if (QTimer* timer = Find(id))
            timer->stop();
    }
    void Clear() { m_timers.clear(); }
    QTimer* Find(int id) const
    {
        auto it = m_timers.find(id);
        return it == m_timers.end() ? nullptr : it->second.get();
    }

private:
    std::map<int, std::unique_ptr<QTimer>> m_timers;
};

} // namespace nubraui::ui
