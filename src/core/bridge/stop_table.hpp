#pragma once
// Stop flags of running long work (transfers, streams), by the id the UI chose.
// The flag is checked by the work itself; the connection's thread is woken so a
// job waiting on a quiet server sees it at once.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "ssh/driver.hpp"

namespace kovrane::bridge {

class StopTable {
public:
    using Flag = std::shared_ptr<std::atomic<bool>>;

    // A new flag under `id`; null when the id is in use.
    Flag add(const std::string& id) {
        std::lock_guard lock(mutex_);
        auto [entry, added] = entries_.try_emplace(id);
        if (!added) return nullptr;
        entry->second.flag = std::make_shared<std::atomic<bool>>(false);
        return entry->second.flag;
    }
    // The connection the work runs on, to wake when it is stopped.
    void attach(const std::string& id, const std::shared_ptr<ssh::SessionDriver>& driver) {
        std::lock_guard lock(mutex_);
        if (auto found = entries_.find(id); found != entries_.end()) found->second.driver = driver;
    }
    void remove(const std::string& id) {
        std::lock_guard lock(mutex_);
        entries_.erase(id);
    }
    // An unknown id is fine: the work has ended already.
    void stop(const std::string& id) {
        std::lock_guard lock(mutex_);
        if (auto found = entries_.find(id); found != entries_.end()) stop(found->second);
    }
    void stop_all() {
        std::lock_guard lock(mutex_);
        for (auto& [id, entry] : entries_) stop(entry);
    }

private:
    struct Entry {
        Flag flag;
        std::weak_ptr<ssh::SessionDriver> driver;
    };
    static void stop(Entry& entry) {
        *entry.flag = true;
        if (auto driver = entry.driver.lock()) driver->wake();
    }

    std::mutex mutex_;
    std::map<std::string, Entry> entries_;
};

}  // namespace kovrane::bridge
