/*
 * Names and validates alert rules and runs the per-subject conditions behind them. Each evaluate
 * overload turns a sample or an updates check into observations (subject, value, breached, clear)
 * for every rule that applies. apply walks these through a map keyed by rule, server and subject,
 * and appends a Raised or Cleared transition when a condition changes state. restore and forget
 * adjust that map so it matches open alerts or a changed rule.
 */
#include "history/rules.hpp"

#include <array>
#include <cmath>
#include <utility>

namespace kovrane::history {

namespace {

// kind_name and kind_from_name both search this table; an unknown name yields no kind, which
// rule_from_json reports as an error.
constexpr std::array<std::pair<RuleKind, std::string_view>, 7> kKinds = {{
    {RuleKind::Cpu, "cpu"},
    {RuleKind::Memory, "memory"},
    {RuleKind::Disk, "disk"},
    {RuleKind::Load, "load"},
    {RuleKind::Unreachable, "unreachable"},
    {RuleKind::UnitFailed, "unit_failed"},
    {RuleKind::SecurityUpdates, "security_updates"},
}};

// Unreachable and failed-unit rules never compare against the threshold, so for them it is only
// checked for being finite.
bool has_threshold(RuleKind kind) { return kind != RuleKind::Unreachable && kind != RuleKind::UnitFailed; }

bool is_percent(RuleKind kind) { return kind == RuleKind::Cpu || kind == RuleKind::Memory || kind == RuleKind::Disk; }

}  // namespace

std::string_view kind_name(RuleKind kind) {
    for (const auto& [value, name] : kKinds)
        if (value == kind) return name;
    return "";
}

std::optional<RuleKind> kind_from_name(std::string_view name) {
    for (const auto& [value, known] : kKinds)
        if (known == name) return value;
    return std::nullopt;
}

// A threshold of 90 clears only below 85.5; a threshold of 0 still gets a margin of 0.01.
double clearing_margin(double threshold) { return std::max(std::abs(threshold) * 0.05, 0.01); }

Json to_json(const Rule& rule) {
    return Json{{"id", rule.id},
                {"serverId", rule.server_id ? Json(*rule.server_id) : Json(nullptr)},
                {"kind", kind_name(rule.kind)},
                {"subject", rule.subject},
                {"threshold", rule.threshold},
                {"duration", rule.duration},
                {"enabled", rule.enabled},
                {"mutedUntil", rule.muted_until}};
}

Result<Rule> rule_from_json(const Json& json) {
    if (!json.is_object()) return std::unexpected("규칙은 객체여야 합니다");
    Rule rule;
    try {
        if (json.contains("id") && !json["id"].is_null()) rule.id = json["id"].get<std::int64_t>();
        if (json.contains("serverId") && !json["serverId"].is_null()) {
            rule.server_id = json["serverId"].get<std::string>();
            // An empty server id means every server, the same as null.
            if (rule.server_id->empty()) rule.server_id.reset();
        }
        const auto kind = kind_from_name(json.value("kind", std::string()));
        if (!kind) return std::unexpected("알 수 없는 규칙 종류입니다: " + json.value("kind", std::string()));
        rule.kind = *kind;
        rule.subject = json.value("subject", std::string());
        rule.threshold = json.value("threshold", 0.0);
        rule.duration = json.value("duration", std::int64_t{0});
        rule.enabled = json.value("enabled", true);
        rule.muted_until = json.value("mutedUntil", std::int64_t{0});
    } catch (const Json::exception&) {
        return std::unexpected("규칙의 값 형식이 잘못되었습니다");
    }
    if (!std::isfinite(rule.threshold)) return std::unexpected("임계값은 숫자여야 합니다");
    // An absent threshold stays 0, so it fails for the percent kinds.
    if (rule.duration < 0 || rule.duration > 30 * 86400)
        return std::unexpected("지속 시간은 0초에서 30일 사이여야 합니다");
    if (is_percent(rule.kind) && (rule.threshold <= 0 || rule.threshold > 100))
        return std::unexpected("임계값은 0 초과 100 이하의 백분율이어야 합니다");
    if (has_threshold(rule.kind) && !is_percent(rule.kind) && rule.threshold < 0)
        return std::unexpected("임계값은 0 이상이어야 합니다");
    return rule;
}

void RuleEngine::apply(const Rule& rule, const std::string& server, std::int64_t now,
                       const std::vector<Observation>& observations, bool complete, std::vector<Transition>& out) {
    const auto transition = [&](Transition::Change change, const std::string& subject, double value) {
        out.push_back({change, rule.id, rule.kind, server, subject, value, rule.threshold, now});
    };
    for (const Observation& seen : observations) {
        Condition& condition = conditions_[Key{rule.id, server, seen.subject}];
        if (seen.breached) {
            if (!condition.breached_since) condition.breached_since = now;
            // A condition raises once per episode. With duration 300 and breaches seen at 1000,
            // 1200 and 1300, it raises at 1300.
            if (!condition.raised && now - *condition.breached_since >= rule.duration) {
                condition.raised = true;
                transition(Transition::Change::Raised, seen.subject, seen.value);
            }
        } else {
            // A value between the threshold and the margin restarts the duration clock. A raised
            // condition stays raised until the value drops below the margin.
            condition.breached_since.reset();
            if (condition.raised && seen.clear) {
                condition.raised = false;
                transition(Transition::Change::Cleared, seen.subject, seen.value);
            }
        }
    }
    // The empty subject sorts first, so lower_bound lands on this rule and server's first
    // condition; the loop stops at another pair's key.
    if (!complete) return;
    // Subjects this round no longer lists (a unit no longer failed, a disk
    // unmounted) are over.
    for (auto it = conditions_.lower_bound(Key{rule.id, server, ""});
         it != conditions_.end() && std::get<0>(it->first) == rule.id && std::get<1>(it->first) == server;) {
        const std::string& subject = std::get<2>(it->first);
        bool listed = false;
        for (const Observation& seen : observations) listed = listed || seen.subject == subject;
        if (!listed) {
            // A raised condition that vanished is cleared with value 0; raised or not, its entry
            // is erased.
            if (it->second.raised) transition(Transition::Change::Cleared, subject, 0);
            it = conditions_.erase(it);
        } else {
            ++it;
        }
    }
}

std::vector<Transition> RuleEngine::evaluate(const std::vector<Rule>& rules, const Sample& sample) {
    std::vector<Transition> out;
    for (const Rule& rule : rules) {
        if (!rule.applies_to(sample.server_id)) continue;
        std::vector<Observation> observations;
        const auto threshold = [&](const std::string& subject, double value) {
            observations.push_back(
                {subject, value, value >= rule.threshold, value < rule.threshold - clearing_margin(rule.threshold)});
        };
        bool complete = false;
        switch (rule.kind) {
            case RuleKind::Unreachable:
                // A single unnamed subject. It is never swept, since complete stays false.
                observations.push_back({"", sample.connected ? 0.0 : 1.0, !sample.connected, sample.connected});
                break;
            case RuleKind::SecurityUpdates:
                break;
            default:
                // A round without an answer says nothing about the server's figures.
                if (!sample.connected) break;
                // A figure missing from the sample, or a load with no core count, yields no
                // observation, so the sweep clears that condition.
                complete = true;
                if (rule.kind == RuleKind::Cpu && sample[Figure::Cpu]) threshold("", *sample[Figure::Cpu]);
                if (rule.kind == RuleKind::Memory && sample[Figure::Memory]) threshold("", *sample[Figure::Memory]);
                if (rule.kind == RuleKind::Load && sample[Figure::Load] && sample.cores > 0)
                    threshold("", *sample[Figure::Load] / sample.cores);
                if (rule.kind == RuleKind::Disk) {
                    for (const DiskUse& disk : sample.disks)
                        if (rule.subject.empty() || rule.subject == disk.mount) threshold(disk.mount, disk.percent);
                }
                if (rule.kind == RuleKind::UnitFailed) {
                    // A failed unit is always breached and never clear; it clears only when a
                    // complete round stops listing it.
                    for (const std::string& unit : sample.failed_units)
                        if (rule.subject.empty() || rule.subject == unit)
                            observations.push_back({unit, 1, true, false});
                }
                break;
        }
        apply(rule, sample.server_id, sample.ts, observations, complete, out);
    }
    return out;
}

std::vector<Transition> RuleEngine::evaluate(const std::vector<Rule>& rules, const UpdatesSeen& updates) {
    std::vector<Transition> out;
    for (const Rule& rule : rules) {
        if (rule.kind != RuleKind::SecurityUpdates || !rule.applies_to(updates.server_id)) continue;
        // With threshold 7 and updates waiting 8 days, the rule is breached. At 5 days it is
        // neither breached nor clear, so a raised alert stays raised; it clears only at zero.
        const bool breached = updates.security > 0 && updates.oldest_security_days >= rule.threshold;
        apply(rule, updates.server_id, updates.at,
              {{"", static_cast<double>(updates.security), breached, updates.security == 0}}, false, out);
    }
    return out;
}

void RuleEngine::restore(std::int64_t rule_id, const std::string& server_id, const std::string& subject) {
    // This sets no breach start. A later breach then starts the clock without raising again, while
    // a clear observation emits Cleared.
    conditions_[Key{rule_id, server_id, subject}].raised = true;
}

void RuleEngine::forget(std::int64_t rule_id) {
    // A figure that is still breached raises again once the rule's duration passes.
    std::erase_if(conditions_, [rule_id](const auto& entry) { return std::get<0>(entry.first) == rule_id; });
}

}  // namespace kovrane::history
