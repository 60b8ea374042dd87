/*
 * Keeps the table of per-server Live entries, each shared by pointer. find hands out a copy of the
 * pointer under the lock, so queued work keeps its entry alive after it leaves the table. Adding
 * replaces an entry outright, and removal marks it so that queued work reports not connected.
 * Replacing happens only while the stored session is still the one given.
 */
#include "manager/ssh_manager.hpp"

namespace kovrane::manager {

void SshManager::add_connection(const std::string& id, ssh::SshConnection connection) {
    // Built before taking the lock, so the lock covers only the table change.
    auto live = std::make_shared<Live>(std::move(connection), executor_);
    std::shared_ptr<Live> replaced;
    {
        std::lock_guard guard(table_mutex_);
        auto [slot, inserted] = table_.try_emplace(id, live);
        // Commands already queued on a replaced connection still run on it: they
        // were sent while it was the server's connection.
        if (!inserted) replaced = std::exchange(slot->second, live);
    }
    // `replaced` is released here, outside the lock: freeing a session closes a socket.
}

void SshManager::remove_connection(const std::string& id) {
    std::shared_ptr<Live> removed;
    {
        std::lock_guard guard(table_mutex_);
        auto entry = table_.find(id);
        if (entry == table_.end()) return;
        removed = std::move(entry->second);
        table_.erase(entry);
        // Set under the lock, so any action that finds its turn after removal reports not
        // connected. The entry is freed when the last queued action drops its copy.
        removed->removed = true;
    }
}

std::vector<std::string> SshManager::connection_ids() const {
    std::lock_guard guard(table_mutex_);
    std::vector<std::string> ids;
    // The map keeps its keys sorted, so the ids come out in sorted order.
    for (const auto& [id, live] : table_) ids.push_back(id);
    return ids;
}

bool SshManager::replace_connection(const std::string& id, const ssh::Session* current, ssh::SshConnection fresh) {
    auto live = std::make_shared<Live>(std::move(fresh), executor_);
    std::shared_ptr<Live> replaced;
    {
        std::lock_guard guard(table_mutex_);
        auto entry = table_.find(id);
        // A missing id means the connection was removed. A different session means another
        // connection was added meanwhile. Either way `fresh` is freed along with `live` on return.
        if (entry == table_.end() || entry->second->connection.session.get() != current) return false;
        // The old entry is not marked removed, so actions already queued on it still run on it.
        replaced = std::exchange(entry->second, live);
    }
    return true;
}

bool SshManager::has_connection(const std::string& id) const { return find(id) != nullptr; }

std::shared_ptr<SshManager::Live> SshManager::find(const std::string& id) const {
    std::lock_guard guard(table_mutex_);
    auto entry = table_.find(id);
    return entry == table_.end() ? nullptr : entry->second;
}

}  // namespace kovrane::manager
