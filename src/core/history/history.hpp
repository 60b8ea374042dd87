#pragma once
// The history of every server's figures, its alerts and pending updates: the
// one object the handlers and the sampler talk to. Samples from the sampler and
// from the pages' own polls gather in memory and go to the database in one
// transaction per flush, where the alert rules are evaluated too. Without a
// database (it could not be opened) everything here answers that history is
// off, and the rest of the program goes on.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "history/rules.hpp"
#include "history/sample.hpp"
#include "history/status_sample.hpp"
#include "history/tables.hpp"
#include "history/updates.hpp"
#include "store/database.hpp"
#include "util/json.hpp"
#include "util/result.hpp"

namespace kovrane::history {

inline constexpr char kHistoryOff[] = "기록 저장소를 사용할 수 없어 기록이 꺼져 있습니다";
// The event every alert change sends: {"change": "raised"|"cleared", "alert": {…}}.
inline constexpr char kAlertEvent[] = "history-alert";

class History {
public:
    using Clock = std::function<std::int64_t()>;  // unix milliseconds
    using Emit = std::function<void(const std::string& name, const Json& payload)>;

    History(const std::filesystem::path& file, Clock clock, Emit emit);
    // A history over a database opened elsewhere (tests); null: history off.
    History(std::unique_ptr<store::Database> db, store::OpenReport report, Clock clock, Emit emit);

    static Clock system_clock();

    bool available() const { return db_ != nullptr; }
    // For other features that keep records in the same file.
    store::Database* database() { return db_.get(); }
    Json status() const;
    std::int64_t now_ms() const { return clock_(); }

    // A status run's output. A page's poll is kept only when the server's last
    // sample is older than the floor, so an open page does not multiply rows.
    // `server_name` is the operator's name of the server, for the alert events.
    void record_status(const std::string& server_id, const inspect::ServerStatus& status, std::string_view output,
                       bool from_page, const std::string& server_name = {});
    void record_unreachable(const std::string& server_id);
    // Whether the server has a sample newer than `seconds`.
    bool sampled_within(const std::string& server_id, std::int64_t seconds) const;

    // Writes what gathered, evaluates the rules on it, rolls up and prunes when
    // due, and sends an event per alert change.
    Result<void> flush();

    Settings settings() const;
    Result<Json> update_settings(const Json& changes);
    // Settings for this run only, over the stored ones; nothing is written
    // (a later update_settings stores them with its own changes).
    Result<void> override_settings(const Json& changes);

    Result<Json> query(SeriesQuery query);
    Result<Json> servers();
    Result<void> delete_server(const std::string& server_id);

    Result<Json> rules();
    Result<Json> save_rule(const Json& rule);
    Result<void> delete_rule(std::int64_t rule_id);
    Result<void> mute_rule(std::int64_t rule_id, std::int64_t until);
    Result<Json> alerts(const std::string& server_id, int limit);
    Result<Json> alert_counts();
    Result<void> acknowledge(std::int64_t alert_id);

    // The result of a pending-updates run (or its error), recorded and evaluated.
    Result<Json> record_update_check(const std::string& server_id, std::string_view output, const std::string& error);
    Result<Json> pending_updates(const std::string& server_id);
    // Servers whose last check is older than the setting allows (never checked included).
    std::vector<std::string> due_update_checks(const std::vector<std::string>& connected);

private:
    void load();
    template <class Work>
    Result<void> read(Work&& work);
    // Under mutex_.
    void emit_transitions(const std::vector<Json>& alerts, const std::vector<Transition>& transitions);

    std::unique_ptr<store::Database> db_;
    store::OpenReport report_;
    Clock clock_;
    Emit emit_;
    SampleMaker maker_;

    mutable std::mutex mutex_;  // guards what follows
    Settings settings_;
    std::vector<Rule> rules_;
    RuleEngine engine_;
    std::vector<Sample> pending_;
    std::unordered_map<std::string, std::int64_t> last_sample_;  // unix seconds
    std::unordered_map<std::string, std::string> names_;
    std::int64_t last_prune_ = 0;
};

}  // namespace kovrane::history
