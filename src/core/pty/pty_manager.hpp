#pragma once
// The table of interactive terminal sessions, by the id the UI chose, and their
// reader threads, which stream each session's output as named events.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pty/pty_session.hpp"
#include "records/server_config.hpp"
#include "ssh/known_hosts.hpp"
#include "util/json.hpp"
#include "util/result.hpp"

namespace kovrane::pty {

class PtyManager {
public:
    using Emit = std::function<void(const std::string& name, const Json& payload)>;

    PtyManager() = default;
    ~PtyManager() { close_all(); }
    PtyManager(const PtyManager&) = delete;
    PtyManager& operator=(const PtyManager&) = delete;

    // Connects (blocking), stores the session under `id` (closing one already
    // stored there) and starts its reader, which emits "pty-output-{id}" with
    // the Base64 of the raw bytes. Errors are the terminal's own texts.
    Result<void> open(const std::string& id, const records::ServerConfig& config, std::uint32_t cols,
                      std::uint32_t rows, ssh::KnownHosts& known_hosts, Emit emit);

    // `bytes` are already decoded. Returns at once; `done` runs when the session
    // has sent them (on its own thread), or with "session not found" (at once),
    // "session closed" or "write: {e}".
    void write(const std::string& id, std::string bytes, pty::PtySession::WriteDone done);

    // Unknown ids and failures are ignored.
    void resize(const std::string& id, std::uint32_t cols, std::uint32_t rows);

    // Removes and closes the session; an unknown id is fine. No output event of
    // the session is emitted after this returns. Does not wait on the network.
    void close(const std::string& id);

    // Drops every session without goodbyes and waits until every reader has
    // ended, so that none outlives the event sink. For process exit.
    void close_all();

private:
    std::shared_ptr<pty::PtySession> find(const std::string& id);
    void start_reader(std::shared_ptr<pty::PtySession> session, std::string event, Emit emit);
    void reader_finished(const pty::PtySession* session);

    std::mutex table_mutex_;
    std::unordered_map<std::string, std::shared_ptr<pty::PtySession>> table_;

    // Sessions whose reader still runs, removed ones included (a reader may
    // still be saying goodbye to the server).
    std::mutex readers_mutex_;
    std::condition_variable readers_done_;
    struct Reader {
        const pty::PtySession* key;  // stays comparable after the session is gone
        std::weak_ptr<pty::PtySession> session;
    };
    std::vector<Reader> readers_;
};

}  // namespace kovrane::pty
