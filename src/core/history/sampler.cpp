/*
 * Runs one background thread that wakes every tick and either starts a sampling round, when the
 * interval has passed or sample_now asked for one, or flushes the history's buffered page polls. A
 * round hands each connection's status run to the SSH manager; each completion records the status,
 * or, when the remote run failed, records the server as unreachable and hands a copy of its
 * connection to reconnect on the connects pool. All completions of a round share one Round, whose
 * destructor flushes the history once the last of them lets it go. The sets sampling_,
 * reconnecting_ and checking_updates_, guarded by mutex_, allow one run of each kind per server at
 * a time.
 */
#include "history/sampler.hpp"

#include <atomic>
#include <chrono>
#include <memory>

#include "inspect/fixed_commands.hpp"
#include "inspect/live_status.hpp"
#include "ssh/exec.hpp"
#include "ssh/root_wrap.hpp"

namespace kovrane::history {

namespace {

// How often the thread looks at the clock; rounds and flushes of the pages'
// polls happen on these ticks.
constexpr auto kTick = std::chrono::milliseconds(500);

// What one status run yields: the parsed status, the raw script output for record_status, and the
// connection's configured name.
struct Observed {
    inspect::ServerStatus status;
    std::string output;
    std::string name;
};

// A round's outstanding answers; the last one writes the round in one transaction.
struct Round {
    // Counts itself in rounds_in_flight_ while alive, so run() leaves the flush to the round while
    // any of its answers are outstanding.
    Round(History& h, std::atomic<int>& r) : history(h), rounds(r) { ++rounds; }
    // Runs when the last shared copy goes: after the round's final completion callback, or at the
    // end of start_round if nothing was queued.
    ~Round() {
        (void)history.flush();
        --rounds;
    }
    History& history;
    std::atomic<int>& rounds;
};

}  // namespace

Sampler::Sampler(History& history, manager::SshManager& ssh, ssh::KnownHosts& known_hosts, TaskThreads& connects)
    : history_(history), ssh_(ssh), known_hosts_(known_hosts), connects_(connects) {
    // Without an available history no thread starts; stop() then only sets the flag, because
    // thread_ is not joinable.
    if (history_.available()) thread_ = std::thread([this] { run(); });
}

Sampler::~Sampler() { stop(); }

void Sampler::stop() {
    {
        std::lock_guard guard(mutex_);
        // Set under the mutex so that the wait's predicate cannot miss it between its check and
        // its sleep.
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void Sampler::sample_now() {
    {
        std::lock_guard guard(mutex_);
        round_now_ = true;
    }
    wake_.notify_all();
}

void Sampler::run() {
    using Clock = std::chrono::steady_clock;
    // The first round comes one interval after start; with interval 0 no round is ever due, and
    // only sample_now starts one.
    Clock::time_point next_round = Clock::now() + std::chrono::seconds(history_.settings().interval);
    // Update checks are first looked at 30 s after start and then every 5 minutes.
    Clock::time_point next_update_look = Clock::now() + std::chrono::seconds(30);
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        wake_.wait_for(lock, kTick, [this] { return stopping_ || round_now_; });
        if (stopping_) break;
        // Re-read on every tick so that a new setting applies. For example, if it is lowered from
        // 300 to 60 while 250 s remain, the check at the end of the loop pulls the round in to 60
        // s from now. A raise leaves next_round where it was.
        const std::int64_t interval = history_.settings().interval;
        // Clearing the request here makes one sample_now call give one round.
        const bool forced = std::exchange(round_now_, false);
        const bool due = interval > 0 && Clock::now() >= next_round;
        // Released before the work because start_round and the completions lock mutex_ themselves,
        // and std::mutex is not recursive.
        lock.unlock();
        if (forced || due) {
            // With interval 0 a forced round sets the next one 60 s ahead, but it cannot become
            // due while the interval stays 0.
            next_round = Clock::now() + std::chrono::seconds(interval > 0 ? interval : 60);
            start_round();
        } else if (rounds_in_flight_ == 0) {
            (void)history_.flush();  // the pages' polls; during a round they go with it
        }
        if (Clock::now() >= next_update_look) {
            next_update_look = Clock::now() + std::chrono::minutes(5);
            start_update_checks();
        }
        lock.lock();
        // A changed interval takes effect from now on.
        if (interval > 0 && next_round - Clock::now() > std::chrono::seconds(interval))
            next_round = Clock::now() + std::chrono::seconds(interval);
    }
}

void Sampler::start_round() {
    const std::int64_t interval = history_.settings().interval;
    // Every completion lambda holds a copy, so the Round lives until the last answer of this
    // round.
    auto round = std::make_shared<Round>(history_, rounds_in_flight_);
    for (const std::string& id : ssh_.connection_ids()) {
        // A page polled it within the interval (a little slack for the tick).
        if (interval > 0 && history_.sampled_within(id, interval - 1)) continue;
        {
            // A server still busy with the last round's run (or a reconnect) is
            // not queued again: a silent server would pile rounds up.
            std::lock_guard guard(mutex_);
            // A server stays in sampling_ until its completion callback erases it, and it stays in
            // reconnecting_ until its reconnect attempt ends.
            if (reconnecting_.contains(id) || !sampling_.insert(id).second) continue;
        }
        // Filled with a copy of the connection only when the remote run fails. This separates that
        // case, which is recorded and reconnected, from an error result that never ran the worker,
        // which is neither.
        auto dead = std::make_shared<std::optional<ssh::SshConnection>>();
        ssh_.with_connection<Observed>(
            id,
            [dead](ssh::SshConnection& connection) -> Result<Observed> {
                auto result = ssh::exec(*connection.session, inspect::status_script());
                if (!result) {
                    *dead = connection;
                    return std::unexpected(result.error());
                }
                return Observed{inspect::live_status(connection, result->stdout_text), std::move(result->stdout_text),
                                connection.config.name};
            },
            [this, round, id, dead](Result<Observed> observed) {
                {
                    std::lock_guard guard(mutex_);
                    // Cleared before anything is recorded, whatever the outcome, so that the next
                    // round may queue the server again.
                    sampling_.erase(id);
                }
                if (observed) {
                    history_.record_status(id, observed->status, observed->output, false, observed->name);
                } else if (*dead) {
                    history_.record_unreachable(id);
                    // Moves the connection out of the shared slot; reconnect ignores it if a
                    // reconnect of this id is already under way.
                    reconnect(id, std::move(**dead));
                }
            });
    }
}

void Sampler::reconnect(const std::string& id, ssh::SshConnection dead) {
    {
        std::lock_guard guard(mutex_);
        // reconnecting_ deduplicates attempts, and while an attempt runs it also keeps start_round
        // from queuing this server.
        if (!reconnecting_.insert(id).second) return;
    }
    const bool started = connects_.start([this, id, dead = std::move(dead)] {
        auto fresh = ssh::connect(dead.config, known_hosts_);
        if (fresh) ssh_.replace_connection(id, dead.session.get(), std::move(*fresh));
        std::lock_guard guard(mutex_);
        // Erased whether or not the connect succeeded, so a failed attempt lets the next round try
        // the server again.
        reconnecting_.erase(id);
    });
    // If the pool refuses the task, the mark is dropped here; otherwise rounds would skip this
    // server from now on.
    if (!started) {
        std::lock_guard guard(mutex_);
        reconnecting_.erase(id);
    }
}

void Sampler::start_update_checks() {
    // The history picks the due ids from the current connections; these automatic checks discard
    // their result.
    for (const std::string& id : history_.due_update_checks(ssh_.connection_ids()))
        check_updates(id, false, [](Result<Json>) {});
}

void Sampler::check_updates(const std::string& server_id, bool refresh, std::function<void(Result<Json>)> done) {
    {
        std::lock_guard guard(mutex_);
        // A second request for the same server gets an error at once, on the caller's thread,
        // without touching the connection.
        if (!checking_updates_.insert(server_id).second) {
            done(std::unexpected("이 서버의 업데이트 확인이 이미 진행 중입니다"));
            return;
        }
    }
    ssh_.with_connection<std::string>(
        server_id,
        [refresh](ssh::SshConnection& connection) -> Result<std::string> {
            if (refresh) {
                auto updated = ssh::exec_sudo(connection, kRefreshListsCommand);
                if (!updated) return std::unexpected(updated.error());
                // The refresh counts only if its marker appears in stdout; otherwise the error
                // carries both stdout and stderr.
                if (updated->stdout_text.find("---REFRESHED---") == std::string::npos)
                    return std::unexpected("패키지 목록을 새로 받지 못했습니다: " + updated->stdout_text +
                                           updated->stderr_text);
            }
            auto listed = ssh::exec(*connection.session, kPendingUpdatesCommand);
            if (!listed) return std::unexpected(listed.error());
            return std::move(listed->stdout_text);
        },
        [this, server_id, done = std::move(done)](Result<std::string> output) {
            {
                std::lock_guard guard(mutex_);
                checking_updates_.erase(server_id);
            }
            // Not being connected is passed straight to done and leaves the update record as it
            // was. Any other failure is recorded as an error with empty output.
            if (!output && output.error() == manager::kNotConnected) {
                done(std::unexpected(output.error()));
                return;
            }
            done(history_.record_update_check(server_id, output ? *output : "", output ? "" : output.error()));
        });
}

}  // namespace kovrane::history
