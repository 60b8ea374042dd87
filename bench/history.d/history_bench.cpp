// The history's own costs, by simulation on the real database code: a hundred
// servers sampled every 60 s (parsing the status output, recording, one write
// transaction per round with roll-ups), the size of 90 days of that, and a
// 30-day chart query for one server. The servers' own work is not part of it.
#include <sqlite3.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "history/history.hpp"
#include "history/tables.hpp"
#include "inspect/status_parser.hpp"

namespace {

namespace fs = std::filesystem;
using namespace kovrane;
using namespace kovrane::history;

// A hundred simulated servers, each sampled once per round. Rounds are kInterval seconds of
// simulated time apart, so one day is 86400 / 60 = 1440 rounds.
constexpr int kServers = 100;
constexpr std::int64_t kInterval = 60;

// User plus system CPU time of this process in seconds. For example, 1 s 600000 µs user and 0 s
// 500000 µs system give 1 + 1.1 = 2.1.
double cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A status output as a Debian 12 server prints it, its figures moving with `tick`.
std::string status_output(int server, std::int64_t tick) {
    // The counters grow with the tick, so each sample differs from the last. At tick 10, server 5
    // has busy 100000 + 10 × 305 = 103050 of a total of 1060000, leaving 956950 idle.
    const std::uint64_t busy = 100000 + static_cast<std::uint64_t>(tick) * (300 + server);
    const std::uint64_t total = 1000000 + static_cast<std::uint64_t>(tick) * 6000;
    const std::uint64_t net = static_cast<std::uint64_t>(tick) * 120000;
    return "---CPU---\ncpu  " + std::to_string(busy) + " 0 0 " + std::to_string(total - busy) +
           " 0 0 0 0 0 0\n---MEM---\n8254771200 " + std::to_string(3000000000ULL + (tick % 97) * 10000000) +
           "\n---DISK---\n52521566208 20000000000 29833580544\n---UPTIME---\nup 3 weeks\n---LOAD---\n0.4" +
           std::to_string(tick % 10) + " 0.35 0.30\n---OS---\nDebian GNU/Linux 12 (bookworm)\n---HOST---\nweb" +
           std::to_string(server) +
           "\n---KERNEL---\n6.1.0-18-amd64\n---SWAP---\n1023406080 52428800\n---CORES---\n4\n"
           "---DISKS---\n20000000000 29833580544 /\n1000000000 9000000000 /var/lib/mysql\n---FAILED---\n---NET---\n" +
           std::to_string(net) + " " + std::to_string(net / 3) + "\n";
}

}  // namespace

int main(int argc, char** argv) {
    // Simulated days come from the first argument, 90 by default; a non-numeric argument reads as
    // 0 and runs no rounds.
    const int days = argc > 1 ? std::atoi(argv[1]) : 90;
    // A directory per process id, so two runs at once never share a database file.
    const fs::path dir = fs::temp_directory_path() / ("kovrane-history-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Simulated wall clock in milliseconds, read by the history through the lambda below. It moves
    // forward 60000 per round, so 90 days pass without waiting.
    std::int64_t now_ms = 1'700'000'000'000;
    History history(
        dir / "kovrane.db", [&] { return now_ms; }, nullptr);
    if (!history.available()) {
        std::fprintf(stderr, "history unavailable: %s\n", history.status().dump().c_str());
        return 1;
    }
    // Every commit on the history's connection, to show one write transaction per round.
    std::int64_t commits = 0;
    (void)history.database()->read([&](SQLite::Database& sql) {
        // The hook bumps the counter passed as its user data; returning 0 lets each commit go
        // ahead, where a non-zero return would turn it into a rollback.
        sqlite3_commit_hook(
            sql.getHandle(),
            [](void* count) {
                ++*static_cast<std::int64_t*>(count);
                return 0;
            },
            &commits);
    });
    // 90 days give 90 × 1440 = 129600 rounds of 100 records each.
    const std::int64_t rounds = days * 86400 / kInterval;
    double round_cpu = 0;
    std::int64_t measured = 0;
    const double started = cpu_seconds();
    for (std::int64_t tick = 0; tick < rounds; ++tick) {
        const double before = cpu_seconds();
        for (int server = 0; server < kServers; ++server) {
            const std::string output = status_output(server, tick);
            inspect::ServerStatus status = inspect::parse_status(output, "web" + std::to_string(server));
            // The CPU figure is set directly, cycling through 20 to 49 with (tick + server) % 30.
            status.cpu_percent = 20 + (tick + server) % 30;
            history.record_status("web" + std::to_string(server), status, output, false);
        }
        // One flush per round, after all hundred records; a failed flush ends the run with status
        // 1.
        if (!history.flush()) return 1;
        // The last day is the steady state: its rounds are what a running program pays.
        if (tick >= rounds - 1440) {
            // `before` was taken ahead of the server loop, so each measured round covers parsing,
            // recording and the flush. With one day or less, every round is measured.
            round_cpu += cpu_seconds() - before;
            ++measured;
        }
        now_ms += kInterval * 1000;
    }
    const double simulated_cpu = cpu_seconds() - started;
    // The WAL file is added when present, since committed pages may still sit there rather than in
    // the main file.
    const auto size = fs::file_size(dir / "kovrane.db") +
                      (fs::exists(dir / "kovrane.db-wal") ? fs::file_size(dir / "kovrane.db-wal") : 0);

    // Queries end at the simulated now, in seconds, and reach 30 days back; each of the 20 runs
    // asks for a different server, web0 to web19.
    const std::int64_t to = now_ms / 1000;
    double query_ms = 0;
    std::size_t points = 0;
    constexpr int kQueries = 20;
    for (int i = 0; i < kQueries; ++i) {
        const auto begin = std::chrono::steady_clock::now();
        const Json series = *history.query({"web" + std::to_string(i), "cpu", to - 30 * 86400, to, 7200});
        query_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
        points = series["points"].size();
    }
    // A run with no measured rounds prints 0 instead of dividing by zero.
    const double per_round = measured ? round_cpu / static_cast<double>(measured) : 0;
    std::printf("history: %d servers, %d days simulated in %.1f s of CPU\n", kServers, days, simulated_cpu);
    // Share of one core: a round costing 6 ms every 60 s is 0.006 / 60 × 100 = 0.01 %.
    std::printf("  core CPU per 60-s round (parse, record, one transaction): %.2f ms = %.3f %% of a core\n",
                per_round * 1000, per_round / kInterval * 100);
    std::printf("  write transactions: %lld in %lld rounds\n", static_cast<long long>(commits),
                static_cast<long long>(rounds));
    std::printf("  30-day chart query for one server (%zu points): %.1f ms mean of %d\n", points, query_ms / kQueries,
                kQueries);
    std::printf("  database size: %.1f MB\n", static_cast<double>(size) / 1e6);
    fs::remove_all(dir);
    return 0;
}
