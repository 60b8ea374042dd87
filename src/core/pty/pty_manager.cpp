#include "pty/pty_manager.hpp"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <thread>

#include "pty/pty_connect.hpp"
#include "util/base64.hpp"
#include "util/result.hpp"

namespace kovrane::pty {

namespace {

// The longest a reader waits between passes when nothing wakes it.
constexpr std::chrono::milliseconds kPassLimit{30};

// One pass: whatever the server has sent, as at most one event, then a wait for
// more. Ends when the session is closed.
void read_until_closed(pty::PtySession& session, const std::string& event, const PtyManager::Emit& emit) {
    for (;;) {
        const int send_directions = session.send_queued();
        const pty::PtySession::Burst burst = session.read_burst();
        const Json payload = burst.bytes.empty() ? Json() : Json(base64::encode(burst.bytes));
        const bool alive = session.deliver_if_alive([&] {
            if (burst.bytes.empty()) return;
            try {
                emit(event, payload);
            } catch (...) {
                // A failure to deliver is dropped; the terminal goes on.
            }
        });
        if (!alive) {
            session.drop_queued();
            return;
        }
        session.wait(burst, send_directions, kPassLimit);
    }
}

}  // namespace

Result<void> PtyManager::open(const std::string& id, const records::ServerConfig& config, std::uint32_t cols,
                              std::uint32_t rows, ssh::KnownHosts& known_hosts, Emit emit) {
    auto session = pty::connect_terminal(config, cols, rows, known_hosts);
    if (!session) return std::unexpected(session.error());

    std::shared_ptr<pty::PtySession> replaced;
    {
        std::lock_guard guard(table_mutex_);
        auto& slot = table_[id];
        replaced = std::exchange(slot, *session);
    }
    // The replaced session's reader ends and says goodbye; leaving it running
    // would leave a second reader on the id.
    if (replaced) replaced->close();

    try {
        start_reader(*session, "pty-output-" + id, std::move(emit));
    } catch (const std::system_error& error) {
        {
            std::lock_guard guard(table_mutex_);
            auto found = table_.find(id);
            if (found != table_.end() && found->second == *session) table_.erase(found);
        }
        return std::unexpected(std::string("thread error: ") + error.what());
    }
    return {};
}

void PtyManager::write(const std::string& id, std::string bytes, pty::PtySession::WriteDone done) {
    auto session = find(id);
    if (!session) {
        done(std::unexpected("session not found"));
        return;
    }
    session->queue_write(std::move(bytes), std::move(done));
}

void PtyManager::resize(const std::string& id, std::uint32_t cols, std::uint32_t rows) {
    if (auto session = find(id)) session->queue_resize(cols, rows);
}

void PtyManager::close(const std::string& id) {
    std::shared_ptr<pty::PtySession> removed;
    {
        std::lock_guard guard(table_mutex_);
        auto found = table_.find(id);
        if (found == table_.end()) return;
        removed = std::move(found->second);
        table_.erase(found);
    }
    removed->close();
}

void PtyManager::close_all() {
    {
        std::lock_guard guard(table_mutex_);
        table_.clear();
    }
    std::unique_lock lock(readers_mutex_);
    for (const Reader& reader : readers_) {
        if (auto session = reader.session.lock()) session->abandon();
    }
    readers_done_.wait(lock, [&] { return readers_.empty(); });
}

std::shared_ptr<pty::PtySession> PtyManager::find(const std::string& id) {
    std::lock_guard guard(table_mutex_);
    auto found = table_.find(id);
    return found == table_.end() ? nullptr : found->second;
}

void PtyManager::start_reader(std::shared_ptr<pty::PtySession> session, std::string event, Emit emit) {
    std::lock_guard guard(readers_mutex_);
    readers_.push_back({session.get(), session});
    try {
        std::thread([this, session, event = std::move(event), emit = std::move(emit)]() mutable {
            read_until_closed(*session, event, emit);
            session->farewell();
            const pty::PtySession* key = session.get();
            // The last holder frees the libssh2 session and closes the socket,
            // which must happen before close_all() may return.
            session.reset();
            emit = nullptr;
            reader_finished(key);
        }).detach();
    } catch (...) {
        readers_.pop_back();
        throw;
    }
}

void PtyManager::reader_finished(const pty::PtySession* session) {
    std::lock_guard guard(readers_mutex_);
    std::erase_if(readers_, [&](const Reader& reader) { return reader.key == session; });
    readers_done_.notify_all();
}

}  // namespace kovrane::pty
