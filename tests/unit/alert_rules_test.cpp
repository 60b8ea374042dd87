// Alert rules over tables of samples: threshold and duration, hysteresis,
// clearing, subjects of their own (disks, units) and unreachable servers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "history/rules.hpp"

namespace {

using namespace kovrane;
using namespace kovrane::history;

// One round of a scenario: the sample time in seconds, the CPU value, and the transitions expected
// in that round, written as changes() prints them.
struct Step {
    std::int64_t at;
    std::optional<double> value;  // none: the server did not answer
    std::string expect;           // "", "raised", "cleared"
};

// Builds a sample for web1; an empty value marks the round as not connected and leaves the Cpu
// figure unset.
Sample cpu_sample(std::int64_t at, std::optional<double> value) {
    Sample sample;
    sample.server_id = "web1";
    sample.ts = at;
    sample.connected = value.has_value();
    if (value) sample[Figure::Cpu] = *value;
    return sample;
}

// Joins the transitions as "raised" or "cleared" with commas in the engine's order, so an empty
// string means the round changed nothing.
std::string changes(const std::vector<Transition>& transitions) {
    std::string text;
    for (const Transition& t : transitions) {
        if (!text.empty()) text += ",";
        text += t.change == Transition::Change::Raised ? "raised" : "cleared";
    }
    return text;
}

// With threshold 90 and duration 120, the value must stay high from its first high sample for 120
// s, so samples at 0, 60 and 120 raise at 120. Once raised, 88 does not clear but 85 does, so
// values hovering around 90 neither clear nor raise again.
TEST(AlertRules, ThresholdForADurationWithHysteresis) {
    const Rule rule{.id = 1, .kind = RuleKind::Cpu, .threshold = 90, .duration = 120};
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"raises once the duration has passed, once",
         {{0, 95, ""}, {60, 96, ""}, {120, 97, "raised"}, {180, 99, ""}, {240, 92, ""}}},
        {"a dip below the threshold restarts the count",
         {{0, 95, ""}, {60, 80, ""}, {120, 95, ""}, {180, 95, ""}, {240, 95, "raised"}}},
        {"clears only below the margin, and once",
         {{0, 95, ""}, {120, 95, "raised"}, {180, 88, ""}, {240, 85, "cleared"}, {300, 50, ""}}},
        {"hovering at the line raises no flood",
         {{0, 91, ""}, {120, 91, "raised"}, {180, 89, ""}, {240, 91, ""}, {300, 89.5, ""}, {360, 90.5, ""}}},
        {"a round without an answer neither clears nor counts",
         {{0, 95, ""}, {120, 95, "raised"}, {180, std::nullopt, ""}, {240, 10, "cleared"}}},
    };
    // Each case gets a fresh engine, because the engine keeps state between evaluate calls: when a
    // condition began and whether it is raised.
    for (const Case& c : cases) {
        RuleEngine engine;
        for (const Step& step : c.steps)
            EXPECT_EQ(changes(engine.evaluate({rule}, cpu_sample(step.at, step.value))), step.expect)
                << c.name << " at " << step.at;
    }
    // With duration 0, one sample exactly at the threshold raises at once, so reaching the
    // threshold counts as crossing it.
    RuleEngine engine;
    Rule instant = rule;
    instant.duration = 0;
    EXPECT_EQ(changes(engine.evaluate({instant}, cpu_sample(0, 90))), "raised");
}

// A rule tied to db1 ignores web1's samples, and the disabled rule never fires. Once the rule is
// tied to web1, it raises on the first sample because its duration is left unset.
TEST(AlertRules, RulesApplyToTheirServerAndSkipWhenDisabled) {
    RuleEngine engine;
    Rule other{.id = 1, .server_id = "db1", .kind = RuleKind::Cpu, .threshold = 50};
    Rule off{.id = 2, .kind = RuleKind::Cpu, .threshold = 50, .enabled = false};
    EXPECT_EQ(changes(engine.evaluate({other, off}, cpu_sample(0, 99))), "");
    other.server_id = "web1";
    EXPECT_EQ(changes(engine.evaluate({other, off}, cpu_sample(60, 99))), "raised");
}

// Disk and unit rules track each subject on its own, so each over-full mount and each failed unit
// gets its own transition.
TEST(AlertRules, DisksAndUnitsAreConditionsOfTheirOwn) {
    RuleEngine engine;
    const Rule disk{.id = 1, .kind = RuleKind::Disk, .threshold = 90, .duration = 0};
    const Rule unit{.id = 2, .kind = RuleKind::UnitFailed};
    Sample sample;
    sample.server_id = "web1";
    sample.disks = {{"/", 50}, {"/srv", 95}};
    sample.failed_units = {"kvt-broken.service"};
    // Two raises are expected: only /srv is over 90, duration 0 raises at once, and the unit rule
    // fires for the one failed unit.
    const auto first = engine.evaluate({disk, unit}, sample);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].subject, "/srv");
    EXPECT_EQ(first[1].subject, "kvt-broken.service");
    // Next round: /srv is fine again and the unit is no longer failed.
    sample.ts = 60;
    sample.disks = {{"/", 50}, {"/srv", 20}};
    sample.failed_units = {};
    // Both subjects clear in one round when /srv falls to 20 and the failed list empties.
    const auto second = engine.evaluate({disk, unit}, sample);
    EXPECT_EQ(changes(second), "cleared,cleared");
    // An unmounted disk clears as well.
    sample.ts = 120;
    sample.disks = {{"/srv", 99}};
    EXPECT_EQ(changes(engine.evaluate({disk}, sample)), "raised");
    sample.ts = 180;
    // A mount missing from the sample counts as recovered, so its alert does not stay raised
    // forever.
    sample.disks = {};
    EXPECT_EQ(changes(engine.evaluate({disk}, sample)), "cleared");
}

// Unanswered rounds at 0, 60, 120, 180 and 240 meet the 180 s duration at 180 and raise once, the
// round at 240 adds nothing, and the first answered round clears.
TEST(AlertRules, UnreachableForADurationAndLoadPerCore) {
    RuleEngine engine;
    const Rule unreachable{.id = 1, .kind = RuleKind::Unreachable, .duration = 180};
    std::string seen;
    for (std::int64_t at = 0; at <= 240; at += 60) seen += changes(engine.evaluate({unreachable}, cpu_sample(at, {})));
    EXPECT_EQ(seen, "raised");
    EXPECT_EQ(changes(engine.evaluate({unreachable}, cpu_sample(300, 5))), "cleared");

    // Load is compared per core: 5.0 over 4 cores is 1.25, under the 1.5 threshold, and over 2
    // cores it is 2.5, above it.
    const Rule load{.id = 2, .kind = RuleKind::Load, .threshold = 1.5};
    Sample sample = cpu_sample(0, 5);
    sample[Figure::Load] = 5.0;
    sample.cores = 4;  // 1.25 per core
    EXPECT_EQ(changes(engine.evaluate({load}, sample)), "");
    sample.cores = 2;  // 2.5 per core
    EXPECT_EQ(changes(engine.evaluate({load}, sample)), "raised");
}

// The last field is compared with the threshold of 3: 1.0 stays quiet, 3.5 raises, 4.5 stays
// raised without repeating, and the round with 0 and 0 clears.
TEST(AlertRules, SecurityUpdatesOlderThanTheSetDays) {
    RuleEngine engine;
    const Rule rule{.id = 1, .kind = RuleKind::SecurityUpdates, .threshold = 3};
    EXPECT_EQ(changes(engine.evaluate({rule}, UpdatesSeen{"web1", 0, 2, 1.0})), "");
    EXPECT_EQ(changes(engine.evaluate({rule}, UpdatesSeen{"web1", 1, 2, 3.5})), "raised");
    EXPECT_EQ(changes(engine.evaluate({rule}, UpdatesSeen{"web1", 2, 2, 4.5})), "");
    EXPECT_EQ(changes(engine.evaluate({rule}, UpdatesSeen{"web1", 3, 0, 0})), "cleared");
}

// rule_from_json rejects an unknown kind, a CPU threshold over a percentage, a negative duration
// and a threshold that is not a number, each with its own message.
TEST(AlertRules, RulesFromTheUiAreChecked) {
    struct Case {
        Json json;
        const char* error;  // nullptr: accepted
    };
    const std::vector<Case> cases = {
        {{{"kind", "disk"}, {"threshold", 90}, {"duration", 300}, {"subject", "/"}}, nullptr},
        {{{"kind", "unreachable"}, {"duration", 180}}, nullptr},
        {{{"kind", "gpu"}}, "알 수 없는 규칙 종류"},
        {{{"kind", "cpu"}, {"threshold", 150}}, "백분율"},
        {{{"kind", "cpu"}, {"threshold", 50}, {"duration", -1}}, "지속 시간"},
        {{{"kind", "cpu"}, {"threshold", "high"}}, "형식"},
    };
    for (const Case& c : cases) {
        const auto rule = rule_from_json(c.json);
        if (!c.error) {
            EXPECT_TRUE(rule) << c.json.dump() << ": " << rule.error();
        } else {
            ASSERT_FALSE(rule) << c.json.dump();
            // Only a fragment of the message is matched, so the rest of the text can change
            // without breaking the test.
            EXPECT_NE(rule.error().find(c.error), std::string::npos) << rule.error();
        }
    }
}

}  // namespace
