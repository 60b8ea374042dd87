#include "manager/ssh_manager.hpp"

namespace kovrane::manager {

std::shared_ptr<ssh::SessionDriver> SshManager::drive(std::shared_ptr<ssh::Session> session) {
    auto threads = threads_;
    auto key = std::make_shared<ssh::SessionDriver*>(nullptr);
    // Held until the driver is listed: its thread cannot report its end before.
    std::lock_guard guard(threads->mutex);
    auto driver = ssh::SessionDriver::start(std::move(session), [threads, key] {
        std::lock_guard guard(threads->mutex);
        threads->drivers.erase(*key);
        --threads->running;
        threads->idle.notify_all();
    });
    if (!driver) return nullptr;
    *key = driver.get();
    ++threads->running;
    threads->drivers[driver.get()] = driver;
    return driver;
}

bool SshManager::add_connection(const std::string& id, ssh::SshConnection connection) {
    auto driver = drive(std::move(connection.session));
    if (!driver) return false;
    auto live = std::make_shared<Live>(std::move(connection.config), std::move(driver));
    std::shared_ptr<Live> replaced;
    {
        std::lock_guard guard(table_mutex_);
        auto [slot, inserted] = table_.try_emplace(id, live);
        // Commands already queued on a replaced connection still run on it: they
        // were sent while it was the server's connection.
        if (!inserted) replaced = std::exchange(slot->second, live);
    }
    // `replaced` is released here, outside the lock.
    return true;
}

void SshManager::remove_connection(const std::string& id) {
    std::shared_ptr<Live> removed;
    {
        std::lock_guard guard(table_mutex_);
        auto entry = table_.find(id);
        if (entry == table_.end()) return;
        removed = std::move(entry->second);
        table_.erase(entry);
        removed->removed = true;
    }
}

std::vector<std::string> SshManager::connection_ids() const {
    std::lock_guard guard(table_mutex_);
    std::vector<std::string> ids;
    for (const auto& [id, live] : table_) ids.push_back(id);
    return ids;
}

bool SshManager::replace_connection(const std::string& id, const ssh::SessionDriver* current,
                                    ssh::SshConnection fresh) {
    const auto is_current = [&](const std::map<std::string, std::shared_ptr<Live>>::iterator& entry) {
        return entry != table_.end() && entry->second->driver.get() == current;
    };
    {
        std::lock_guard guard(table_mutex_);
        if (!is_current(table_.find(id))) return false;
    }
    auto driver = drive(std::move(fresh.session));
    if (!driver) return false;
    auto live = std::make_shared<Live>(std::move(fresh.config), std::move(driver));
    // Whichever of the two is dropped goes outside the lock.
    std::shared_ptr<Live> dropped = live;
    {
        std::lock_guard guard(table_mutex_);
        auto entry = table_.find(id);
        if (!is_current(entry)) return false;
        dropped = std::exchange(entry->second, live);
    }
    return true;
}

bool SshManager::has_connection(const std::string& id) const { return find(id) != nullptr; }

std::shared_ptr<SshManager::Live> SshManager::find(const std::string& id) const {
    std::lock_guard guard(table_mutex_);
    auto entry = table_.find(id);
    return entry == table_.end() ? nullptr : entry->second;
}

void SshManager::close_all() {
    std::map<std::string, std::shared_ptr<Live>> dropped;
    {
        std::lock_guard guard(table_mutex_);
        dropped.swap(table_);
    }
    for (auto& [id, live] : dropped) live->removed = true;
    dropped.clear();
    std::unique_lock lock(threads_->mutex);
    for (auto& [key, weak] : threads_->drivers) {
        if (auto driver = weak.lock()) driver->abandon();
    }
    threads_->idle.wait(lock, [&] { return threads_->running == 0; });
}

}  // namespace kovrane::manager
