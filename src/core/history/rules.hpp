#pragma once
// Alert rules and their evaluation. A rule watches one figure of one server or
// of every server; each subject it watches (a disk's mount point, a unit) is a
// condition of its own that raises once when it has held for the rule's
// duration and clears once when it is over, with a margin below the threshold
// so that a figure hovering at the line raises no flood.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "history/sample.hpp"
#include "util/json.hpp"
#include "util/result.hpp"

namespace kovrane::history {

enum class RuleKind { Cpu, Memory, Disk, Load, Unreachable, UnitFailed, SecurityUpdates };

std::string_view kind_name(RuleKind kind);
std::optional<RuleKind> kind_from_name(std::string_view name);

struct Rule {
    std::int64_t id = 0;
    std::optional<std::string> server_id;  // none: every server
    RuleKind kind = RuleKind::Cpu;
    // Disk: a mount point; unit: a unit name; empty: every one.
    std::string subject;
    // Percent (cpu, memory, disk), load per core, or days (security updates).
    double threshold = 0;
    std::int64_t duration = 0;  // seconds
    bool enabled = true;
    std::int64_t muted_until = 0;  // unix seconds

    bool applies_to(const std::string& server) const { return enabled && (!server_id || *server_id == server); }
};

Json to_json(const Rule& rule);
// Reads a rule the UI sent; the id is taken from `id` when present.
Result<Rule> rule_from_json(const Json& json);

struct Transition {
    enum class Change { Raised, Cleared };
    Change change;
    std::int64_t rule_id;
    RuleKind kind;
    std::string server_id;
    std::string subject;
    double value;
    double threshold;
    std::int64_t at;  // unix seconds
};

// Pending updates as the daily check found them.
struct UpdatesSeen {
    std::string server_id;
    std::int64_t at = 0;
    int security = 0;
    // Days the oldest waiting security update has been seen waiting.
    double oldest_security_days = 0;
};

// Not thread-safe: the history calls it under its own lock.
class RuleEngine {
public:
    std::vector<Transition> evaluate(const std::vector<Rule>& rules, const Sample& sample);
    std::vector<Transition> evaluate(const std::vector<Rule>& rules, const UpdatesSeen& updates);
    // An alert still open in the store: its condition counts as raised.
    void restore(std::int64_t rule_id, const std::string& server_id, const std::string& subject);
    // Forgets a rule's conditions (the rule was changed or deleted).
    void forget(std::int64_t rule_id);

private:
    struct Observation {
        std::string subject;
        double value;
        bool breached;
        bool clear;
    };
    struct Condition {
        std::optional<std::int64_t> breached_since;
        bool raised = false;
    };
    using Key = std::tuple<std::int64_t, std::string, std::string>;  // rule, server, subject

    void apply(const Rule& rule, const std::string& server, std::int64_t now,
               const std::vector<Observation>& observations, bool complete, std::vector<Transition>& out);

    std::map<Key, Condition> conditions_;
};

// The margin under the threshold a figure must fall below to clear.
double clearing_margin(double threshold);

}  // namespace kovrane::history
