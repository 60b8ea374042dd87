/*
 * Stores alert rules, and the alerts they raise, in SQLite and reads them back as Rule values or
 * JSON for the page. Rules are loaded, inserted or updated, muted and deleted through alert_rules.
 * record_transitions turns raised and cleared transitions into inserted or closed alerts rows and
 * rereads each touched row as JSON. Every alert read joins its rule to report whether it is muted,
 * and kAlertColumns fixes the column order that alert_json reads by index. An alert is open while
 * its cleared column is NULL.
 */
#include "history/alert_tables.hpp"

#include <SQLiteCpp/Statement.h>

namespace kovrane::history {

namespace {

// The column order here is the index order alert_json reads (0 is id, 10 is muted_until), so
// changing one means changing the other. coalesce gives 0 when the rule row is gone, so such an
// alert is never muted.
constexpr const char* kAlertColumns =
    "a.id, a.rule_id, a.server_id, a.kind, a.subject, a.value, a.threshold, a.started, a.cleared, a.acknowledged, "
    "coalesce(r.muted_until, 0)";

// muted is true only while the rule's muted_until is later than now: muted_until 1000 is muted at
// now 999 but not at now 1000.
Json alert_json(SQLite::Statement& row, std::int64_t now) {
    // cleared and acknowledged stay NULL until set, and come out as JSON null.
    const auto optional_time = [&](int column) {
        const SQLite::Column value = row.getColumn(column);
        return value.isNull() ? Json(nullptr) : Json(value.getInt64());
    };
    return Json{{"id", row.getColumn(0).getInt64()},
                {"ruleId", row.getColumn(1).getInt64()},
                {"serverId", row.getColumn(2).getString()},
                {"kind", row.getColumn(3).getString()},
                {"subject", row.getColumn(4).getString()},
                {"value", row.getColumn(5).getDouble()},
                {"threshold", row.getColumn(6).getDouble()},
                {"started", row.getColumn(7).getInt64()},
                {"cleared", optional_time(8)},
                {"acknowledged", optional_time(9)},
                {"muted", row.getColumn(10).getInt64() > now}};
}

Rule rule_from_row(SQLite::Statement& row) {
    Rule rule;
    rule.id = row.getColumn(0).getInt64();
    if (!row.getColumn(1).isNull()) rule.server_id = row.getColumn(1).getString();
    // An unknown kind falls back to Cpu, but load_rules skips such rows before calling here.
    rule.kind = kind_from_name(row.getColumn(2).getString()).value_or(RuleKind::Cpu);
    rule.subject = row.getColumn(3).getString();
    rule.threshold = row.getColumn(4).getDouble();
    rule.duration = row.getColumn(5).getInt64();
    rule.enabled = row.getColumn(6).getInt() != 0;
    rule.muted_until = row.getColumn(7).getInt64();
    return rule;
}

}  // namespace

std::vector<Rule> load_rules(SQLite::Database& db) {
    std::vector<Rule> rules;
    SQLite::Statement list(db,
                           "SELECT id, server_id, kind, subject, threshold, duration, enabled, muted_until "
                           "FROM alert_rules ORDER BY id");
    while (list.executeStep()) {
        // Rows whose kind name is not recognized are skipped rather than failed. They stay in the
        // table but are not loaded.
        if (kind_from_name(list.getColumn(2).getString())) rules.push_back(rule_from_row(list));
    }
    return rules;
}

Result<std::int64_t> save_rule(SQLite::Database& db, const Rule& rule) {
    // An id of 0 means a new rule. The INSERT binds 7 parameters, and the UPDATE binds the same 7
    // plus the id as the 8th, for its WHERE.
    const char* sql = rule.id == 0 ? "INSERT INTO alert_rules (server_id, kind, subject, threshold, duration, enabled, "
                                     "muted_until) VALUES (?, ?, ?, ?, ?, ?, ?)"
                                   : "UPDATE alert_rules SET server_id = ?, kind = ?, subject = ?, threshold = ?, "
                                     "duration = ?, enabled = ?, muted_until = ? WHERE id = ?";
    SQLite::Statement save(db, sql);
    if (rule.server_id) {
        save.bind(1, *rule.server_id);
    } else {
        // bind with no value binds NULL.
        save.bind(1);
    }
    save.bind(2, std::string(kind_name(rule.kind)));
    save.bind(3, rule.subject);
    save.bind(4, rule.threshold);
    save.bind(5, rule.duration);
    save.bind(6, rule.enabled ? 1 : 0);
    save.bind(7, rule.muted_until);
    if (rule.id != 0) save.bind(8, rule.id);
    // Zero changed rows comes from an UPDATE whose id is not in the table, and the error names
    // that id.
    if (save.exec() == 0) return std::unexpected("규칙을 찾을 수 없습니다: " + std::to_string(rule.id));
    // A new rule's id is the rowid SQLite has just assigned.
    return rule.id == 0 ? db.getLastInsertRowid() : rule.id;
}

bool delete_rule(SQLite::Database& db, std::int64_t rule_id, std::int64_t now) {
    // The rule's open alerts are closed at now before the rule row is deleted. The answer is
    // whether a rule row was actually deleted.
    SQLite::Statement close(db, "UPDATE alerts SET cleared = ? WHERE rule_id = ? AND cleared IS NULL");
    close.bind(1, now);
    close.bind(2, rule_id);
    close.exec();
    SQLite::Statement remove(db, "DELETE FROM alert_rules WHERE id = ?");
    remove.bind(1, rule_id);
    return remove.exec() > 0;
}

bool mute_rule(SQLite::Database& db, std::int64_t rule_id, std::int64_t until) {
    SQLite::Statement mute(db, "UPDATE alert_rules SET muted_until = ? WHERE id = ?");
    mute.bind(1, until);
    mute.bind(2, rule_id);
    // Answers false when no rule has that id.
    return mute.exec() > 0;
}

// All three statements are prepared once and reset for each transition. A raise yields exactly one
// new id. A clear may close several open rows matching rule, server and subject, or none, and
// collects their ids through RETURNING. Each touched row is then reread together with its rule.
std::vector<Json> record_transitions(SQLite::Database& db, const std::vector<Transition>& transitions) {
    std::vector<Json> alerts;
    SQLite::Statement raise(db,
                            "INSERT INTO alerts (rule_id, server_id, kind, subject, value, threshold, started) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?)");
    SQLite::Statement clear(db,
                            "UPDATE alerts SET cleared = ? WHERE rule_id = ? AND server_id = ? AND subject = ? "
                            "AND cleared IS NULL RETURNING id");
    SQLite::Statement read(db, std::string("SELECT ") + kAlertColumns +
                                   " FROM alerts a LEFT JOIN alert_rules r ON r.id = a.rule_id WHERE a.id = ?");
    for (const Transition& change : transitions) {
        std::vector<std::int64_t> ids;
        if (change.change == Transition::Change::Raised) {
            raise.reset();
            raise.bind(1, change.rule_id);
            raise.bind(2, change.server_id);
            raise.bind(3, std::string(kind_name(change.kind)));
            raise.bind(4, change.subject);
            raise.bind(5, change.value);
            raise.bind(6, change.threshold);
            raise.bind(7, change.at);
            raise.exec();
            ids.push_back(db.getLastInsertRowid());
        } else {
            clear.reset();
            clear.bind(1, change.at);
            clear.bind(2, change.rule_id);
            clear.bind(3, change.server_id);
            clear.bind(4, change.subject);
            while (clear.executeStep()) ids.push_back(clear.getColumn(0).getInt64());
        }
        for (const std::int64_t id : ids) {
            read.reset();
            read.bind(1, id);
            // muted is judged at change.at, the transition's own time, not at the current clock.
            if (read.executeStep()) alerts.push_back(alert_json(read, change.at));
        }
    }
    return alerts;
}

std::vector<OpenAlert> open_alerts(SQLite::Database& db) {
    std::vector<OpenAlert> open;
    // Called by History on load, and after saving a rule, to hand the rule engine the alerts that
    // are still open.
    SQLite::Statement list(db, "SELECT rule_id, server_id, subject FROM alerts WHERE cleared IS NULL");
    while (list.executeStep())
        open.push_back({list.getColumn(0).getInt64(), list.getColumn(1).getString(), list.getColumn(2).getString()});
    return open;
}

// Runs the same query twice, first for open alerts and then for closed ones, each newest first.
// limit binds ?1 in both passes, so a limit of 50 can give up to 100 rows. An empty server_id
// drops the ?2 filter and lists every server.
Json list_alerts(SQLite::Database& db, const std::string& server_id, int limit, std::int64_t now) {
    Json alerts = Json::array();
    // The numbered parameters let limit stay ?1 whether or not the server filter is present.
    const std::string filter = server_id.empty() ? "" : " AND a.server_id = ?2";
    for (const char* state : {"a.cleared IS NULL", "a.cleared IS NOT NULL"}) {
        SQLite::Statement list(db, std::string("SELECT ") + kAlertColumns +
                                       " FROM alerts a LEFT JOIN alert_rules r ON r.id = a.rule_id WHERE " + state +
                                       filter + " ORDER BY a.started DESC, a.id DESC LIMIT ?1");
        list.bind(1, limit);
        if (!server_id.empty()) list.bind(2, server_id);
        while (list.executeStep()) alerts.push_back(alert_json(list, now));
    }
    return alerts;
}

bool acknowledge(SQLite::Database& db, std::int64_t alert_id, std::int64_t now) {
    // Only a row whose acknowledged is NULL is updated, so a second acknowledge keeps the first
    // time. The answer is whether the alert exists, so a repeat still answers true.
    SQLite::Statement ack(db, "UPDATE alerts SET acknowledged = ? WHERE id = ? AND acknowledged IS NULL");
    ack.bind(1, now);
    ack.bind(2, alert_id);
    ack.exec();
    SQLite::Statement exists(db, "SELECT 1 FROM alerts WHERE id = ?");
    exists.bind(1, alert_id);
    return exists.executeStep();
}

Json alert_counts(SQLite::Database& db, std::int64_t now) {
    Json counts = Json::object();
    // Counts, per server, the alerts that are open, unacknowledged and whose rule is not muted at
    // now. An alert whose rule is gone still counts, since coalesce gives 0. Servers with no such
    // alerts are absent from the object.
    SQLite::Statement list(db,
                           "SELECT a.server_id, count(*) FROM alerts a LEFT JOIN alert_rules r ON r.id = a.rule_id "
                           "WHERE a.cleared IS NULL AND a.acknowledged IS NULL AND coalesce(r.muted_until, 0) <= ? "
                           "GROUP BY a.server_id");
    list.bind(1, now);
    while (list.executeStep()) counts[list.getColumn(0).getString()] = list.getColumn(1).getInt64();
    return counts;
}

}  // namespace kovrane::history
