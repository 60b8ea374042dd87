/*
 * History keeps server samples and alerts in a store::Database and runs alert rules over them.
 * record_status and record_unreachable queue samples under mutex_ and track each server's last
 * sample time. flush drains the queue in time order through the rule engine, then writes samples,
 * alert transitions, roll-ups and a periodic prune in one write before emitting alert events.
 * Settings, rules and the engine's open-alert state are cached in memory: they are loaded at
 * construction, and rules are reloaded after each rule change. Without a database most calls do
 * nothing or answer kHistoryOff.
 */
#include "history/history.hpp"

#include <chrono>
#include <iostream>

#include "history/alert_tables.hpp"
#include "store/migrations.hpp"

namespace kovrane::history {

namespace {

// Pruning runs at most once an hour: flush compares the seconds since last_prune_ with 3600.
constexpr std::int64_t kPruneEvery = 3600;
// The shortest spacing of samples an open page adds.
constexpr std::int64_t kPageFloor = 10;

}  // namespace

// Gives milliseconds since the Unix epoch, and callers divide by 1000 where they need seconds.
History::Clock History::system_clock() {
    return [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
}

// Delegates with a null database so every member is set; the load() in that constructor returns at
// once because db_ is still null. The file is then opened with the migrations, a moved-aside file
// or an open error is written to stderr, and load() runs again with the database in place.
History::History(const std::filesystem::path& file, Clock clock, Emit emit)
    : History(nullptr, {}, std::move(clock), std::move(emit)) {
    auto [db, report] = store::Database::open(file, store::migrations());
    db_ = std::move(db);
    report_ = std::move(report);
    if (report_.set_aside)
        std::cerr << "kovrane: damaged history file moved to " << report_.set_aside->string() << '\n';
    if (!report_.error.empty()) std::cerr << "kovrane: " << report_.error << '\n';
    load();
}

// Takes a database that is already open, or null to run with history off.
History::History(std::unique_ptr<store::Database> db, store::OpenReport report, Clock clock, Emit emit)
    : db_(std::move(db)), report_(std::move(report)), clock_(std::move(clock)), emit_(std::move(emit)) {
    load();
}

void History::load() {
    // With no database the cached settings, rules and engine keep their defaults.
    if (!db_) return;
    (void)db_->read([&](SQLite::Database& sql) {
        settings_ = load_settings(sql);
        rules_ = load_rules(sql);
        // Tells the engine about each alert still open in the table.
        for (const OpenAlert& open : open_alerts(sql)) engine_.restore(open.rule_id, open.server_id, open.subject);
    });
}

Json History::status() const {
    return Json{{"available", db_ != nullptr},
                {"path", report_.path.string()},
                {"error", report_.error},
                {"setAside", report_.set_aside ? Json(report_.set_aside->string()) : Json(nullptr)}};
}

// Shared guard for read-only calls: without a database it answers kHistoryOff instead of running
// work.
template <class Work>
Result<void> History::read(Work&& work) {
    if (!db_) return std::unexpected(kHistoryOff);
    return db_->read(std::forward<Work>(work));
}

void History::record_status(const std::string& server_id, const inspect::ServerStatus& status, std::string_view output,
                            bool from_page, const std::string& server_name) {
    if (!db_) return;
    const std::int64_t now = clock_();
    {
        std::lock_guard guard(mutex_);
        if (!server_name.empty()) names_[server_id] = server_name;
        // A sample from an open page is dropped when the server was sampled less than floor
        // seconds ago. floor is 10, or the configured interval when that is shorter: an interval
        // of 5 gives 5, while an interval of 0 or 60 gives 10.
        if (from_page) {
            const auto last = last_sample_.find(server_id);
            const std::int64_t floor = settings_.interval > 0 ? std::min(kPageFloor, settings_.interval) : kPageFloor;
            if (last != last_sample_.end() && now / 1000 - last->second < floor) return;
        }
        // last_sample_ holds seconds, while the clock gives milliseconds.
        last_sample_[server_id] = now / 1000;
    }
    // The sample is built outside the lock, and the lock is taken again only to queue it.
    Sample sample = maker_.make(server_id, now, status, output);
    std::lock_guard guard(mutex_);
    pending_.push_back(std::move(sample));
}

void History::record_unreachable(const std::string& server_id) {
    if (!db_) return;
    Sample sample = maker_.unreachable(server_id, clock_());
    std::lock_guard guard(mutex_);
    last_sample_[server_id] = sample.ts;
    pending_.push_back(std::move(sample));
}

bool History::sampled_within(const std::string& server_id, std::int64_t seconds) const {
    std::lock_guard guard(mutex_);
    const auto last = last_sample_.find(server_id);
    // A server that has never been sampled gives false.
    return last != last_sample_.end() && clock_() / 1000 - last->second < seconds;
}

Result<void> History::flush() {
    if (!db_) return {};
    const std::int64_t now = clock_() / 1000;
    std::vector<Json> alerts;
    std::vector<Transition> transitions;
    // The lock is held through evaluation, the write and the events, so samples recorded meanwhile
    // wait and go into the next flush.
    std::lock_guard guard(mutex_);
    std::vector<Sample> samples = std::move(pending_);
    // Clearing after the move leaves pending_ empty and usable, whatever state the move left it
    // in.
    pending_.clear();
    // Samples of one server in time order, so durations count forward.
    std::ranges::stable_sort(samples, {}, &Sample::ts);
    for (const Sample& sample : samples) {
        // Samples are evaluated in sorted order; the stable sort keeps queue order for equal
        // timestamps.
        auto changes = engine_.evaluate(rules_, sample);
        transitions.insert(transitions.end(), changes.begin(), changes.end());
    }
    const bool prune_due = now - last_prune_ >= kPruneEvery;
    auto written = db_->write([&](SQLite::Database& sql) {
        if (!samples.empty()) insert_samples(sql, samples);
        alerts = record_transitions(sql, transitions);
        // roll_up gets the current bucket index, which is seconds divided by kBucketSeconds.
        roll_up(sql, now / kBucketSeconds);
        if (prune_due) prune(sql, now, settings_);
    });
    // A failed write answers its error, emits no events and leaves last_prune_ as it was, so
    // pruning is tried again on the next flush.
    if (!written) return written;
    if (prune_due) last_prune_ = now;
    emit_transitions(alerts, transitions);
    return {};
}

void History::emit_transitions(const std::vector<Json>& alerts, const std::vector<Transition>& transitions) {
    if (!emit_) return;
    // Emits one kAlertEvent for each index present in both lists.
    for (std::size_t i = 0; i < alerts.size() && i < transitions.size(); ++i) {
        const bool raised = transitions[i].change == Transition::Change::Raised;
        Json alert = alerts[i];
        // The operator's name of the server, for notices outside the page (the tray).
        const auto name = names_.find(transitions[i].server_id);
        // Falls back to the server id when no name has been recorded for the server.
        alert["serverName"] = name != names_.end() ? name->second : transitions[i].server_id;
        emit_(kAlertEvent, Json{{"change", raised ? "raised" : "cleared"}, {"alert", std::move(alert)}});
    }
}

Settings History::settings() const {
    std::lock_guard guard(mutex_);
    return settings_;
}

Result<Json> History::update_settings(const Json& changes) {
    if (!db_) return std::unexpected(kHistoryOff);
    std::lock_guard guard(mutex_);
    // Settings are merged first, then saved, and only then cached, so a failed merge or save
    // leaves the in-memory settings unchanged.
    auto merged = merge_settings(settings_, changes);
    if (!merged) return std::unexpected(merged.error());
    auto saved = db_->write([&](SQLite::Database& sql) { save_settings(sql, *merged); });
    if (!saved) return std::unexpected(saved.error());
    settings_ = *merged;
    return to_json(settings_);
}

Result<void> History::override_settings(const Json& changes) {
    // Changes only the cached settings. Nothing is written, and there is no database check.
    std::lock_guard guard(mutex_);
    auto merged = merge_settings(settings_, changes);
    if (!merged) return std::unexpected(merged.error());
    settings_ = *merged;
    return {};
}

Result<Json> History::query(SeriesQuery query) {
    {
        std::lock_guard guard(mutex_);
        const std::int64_t interval = settings_.interval > 0 ? settings_.interval : 60;
        // gap_after is two and a half intervals in integer arithmetic: an interval of 60 gives
        // 150, and 7 gives 17. An interval of 0 or less is treated as 60.
        query.gap_after = interval * 5 / 2;
    }
    Result<Json> answer = Json(nullptr);
    auto done = read([&](SQLite::Database& sql) { answer = query_series(sql, query); });
    if (!done) return std::unexpected(done.error());
    return answer;
}

Result<Json> History::servers() {
    Json answer;
    auto done = read([&](SQLite::Database& sql) { answer = list_servers(sql); });
    if (!done) return std::unexpected(done.error());
    return answer;
}

Result<void> History::delete_server(const std::string& server_id) {
    if (!db_) return std::unexpected(kHistoryOff);
    std::lock_guard guard(mutex_);
    // The server's last-sample time and its server-bound rules leave the caches before its rows
    // are deleted.
    last_sample_.erase(server_id);
    std::erase_if(rules_, [&](const Rule& rule) { return rule.server_id == server_id; });
    return db_->write([&](SQLite::Database& sql) { history::delete_server(sql, server_id); });
}

Result<Json> History::rules() {
    std::lock_guard guard(mutex_);
    if (!db_) return std::unexpected(kHistoryOff);
    Json list = Json::array();
    for (const Rule& rule : rules_) list.push_back(to_json(rule));
    return list;
}

Result<Json> History::save_rule(const Json& json) {
    if (!db_) return std::unexpected(kHistoryOff);
    auto rule = rule_from_json(json);
    if (!rule) return std::unexpected(rule.error());
    std::lock_guard guard(mutex_);
    Result<std::int64_t> id = 0;
    auto saved = db_->write([&](SQLite::Database& sql) {
        id = history::save_rule(sql, *rule);
        // The cached rule list is reloaded inside the same write, and only when the save
        // succeeded.
        if (id) rules_ = load_rules(sql);
    });
    if (!saved) return std::unexpected(saved.error());
    if (!id) return std::unexpected(id.error());
    // The answered rule carries the id the database assigned when the rule was new.
    rule->id = *id;
    // A changed rule starts counting afresh; its open alerts clear on the next sample.
    engine_.forget(*id);
    (void)db_->read([&](SQLite::Database& sql) {
        // Only the saved rule's open alerts are handed back to the engine after forget.
        for (const OpenAlert& open : open_alerts(sql))
            if (open.rule_id == *id) engine_.restore(open.rule_id, open.server_id, open.subject);
    });
    return to_json(*rule);
}

Result<void> History::delete_rule(std::int64_t rule_id) {
    if (!db_) return std::unexpected(kHistoryOff);
    std::lock_guard guard(mutex_);
    bool found = false;
    auto done = db_->write([&](SQLite::Database& sql) {
        // Open alerts of the rule are closed at the current time in seconds.
        found = history::delete_rule(sql, rule_id, clock_() / 1000);
        rules_ = load_rules(sql);
    });
    if (!done) return done;
    // A missing id is reported after the write, which has still reloaded the rules.
    if (!found) return std::unexpected("규칙을 찾을 수 없습니다: " + std::to_string(rule_id));
    engine_.forget(rule_id);
    return {};
}

Result<void> History::mute_rule(std::int64_t rule_id, std::int64_t until) {
    if (!db_) return std::unexpected(kHistoryOff);
    std::lock_guard guard(mutex_);
    bool found = false;
    auto done = db_->write([&](SQLite::Database& sql) {
        found = history::mute_rule(sql, rule_id, until);
        // The reload puts the new muted_until into the cached rules that flush evaluates.
        rules_ = load_rules(sql);
    });
    if (!done) return done;
    if (!found) return std::unexpected("규칙을 찾을 수 없습니다: " + std::to_string(rule_id));
    return {};
}

Result<Json> History::alerts(const std::string& server_id, int limit) {
    Json answer;
    // Muted state in the list is judged at the current time in seconds.
    auto done = read([&](SQLite::Database& sql) { answer = list_alerts(sql, server_id, limit, clock_() / 1000); });
    if (!done) return std::unexpected(done.error());
    return answer;
}

Result<Json> History::alert_counts() {
    Json answer;
    auto done = read([&](SQLite::Database& sql) { answer = history::alert_counts(sql, clock_() / 1000); });
    if (!done) return std::unexpected(done.error());
    return answer;
}

Result<void> History::acknowledge(std::int64_t alert_id) {
    if (!db_) return std::unexpected(kHistoryOff);
    bool found = false;
    auto done =
        db_->write([&](SQLite::Database& sql) { found = history::acknowledge(sql, alert_id, clock_() / 1000); });
    if (!done) return done;
    if (!found) return std::unexpected("알림을 찾을 수 없습니다: " + std::to_string(alert_id));
    return {};
}

Result<Json> History::record_update_check(const std::string& server_id, std::string_view output,
                                          const std::string& error) {
    if (!db_) return std::unexpected(kHistoryOff);
    // A given error takes precedence. Otherwise, output that parse_pending_updates rejects sets a
    // fixed problem text.
    std::string problem = error;
    std::vector<PendingUpdate> updates;
    if (problem.empty()) {
        auto parsed = parse_pending_updates(output);
        if (parsed) {
            updates = std::move(*parsed);
        } else {
            problem = "이 서버에는 apt가 없어 대기 중인 업데이트를 확인할 수 없습니다";
        }
    }
    const std::int64_t now = clock_() / 1000;
    std::lock_guard guard(mutex_);
    Json answer;
    std::vector<Json> alerts;
    std::vector<Transition> transitions;
    auto done = db_->write([&](SQLite::Database& sql) {
        const UpdatesSeen seen = record_updates(sql, server_id, now, updates, problem);
        // Rules are evaluated only when the check succeeded, so a failed check neither raises nor
        // clears alerts.
        if (problem.empty()) transitions = engine_.evaluate(rules_, seen);
        alerts = record_transitions(sql, transitions);
        // The answer is read inside the same write, so it already includes what was just recorded.
        answer = pending_updates_json(sql, server_id);
    });
    if (!done) return std::unexpected(done.error());
    emit_transitions(alerts, transitions);
    return answer;
}

Result<Json> History::pending_updates(const std::string& server_id) {
    Json answer;
    auto done = read([&](SQLite::Database& sql) { answer = pending_updates_json(sql, server_id); });
    if (!done) return std::unexpected(done.error());
    return answer;
}

std::vector<std::string> History::due_update_checks(const std::vector<std::string>& connected) {
    std::vector<std::string> due;
    // settings() takes the lock, so this function works on a copy from here on.
    const Settings current = settings();
    if (!db_ || current.updates_hours <= 0) return due;
    std::vector<std::pair<std::string, std::int64_t>> checks;
    (void)db_->read([&](SQLite::Database& sql) { checks = last_checks(sql); });
    const std::int64_t now = clock_() / 1000;
    for (const std::string& id : connected) {
        const auto known = std::ranges::find(checks, id, &std::pair<std::string, std::int64_t>::first);
        // A connected server is due when it has no recorded check or its last one is at least
        // updates_hours old. With updates_hours set to 24, a check 86,400 seconds ago is due. An
        // updates_hours of 0 or less returned an empty list above.
        if (known == checks.end() || now - known->second >= current.updates_hours * 3600) due.push_back(id);
    }
    return due;
}

}  // namespace kovrane::history
