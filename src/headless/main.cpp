// kovrane-bridge: the command bridge over standard input and output, for
// automation, browser tests and benchmarks. One JSON request per input line,
// one JSON answer or event per output line; task answers may come out of order.
#include <condition_variable>
#include <cstring>
#include <iostream>
#include <mutex>
#include <string>

#include "bridge/app_state.hpp"
#include "handlers/command_table.hpp"
#include "ssh/known_hosts.hpp"
#include "util/json.hpp"

namespace {

using kovrane::Json;

class Output {
public:
    void write(const Json& message) {
        const std::string line = message.dump(-1, ' ', false, Json::error_handler_t::replace);
        std::lock_guard guard(mutex_);
        std::cout << line << '\n' << std::flush;
    }

private:
    std::mutex mutex_;
};

// Counts answers still owed, so that the end of input waits for them.
class Pending {
public:
    void add() {
        std::lock_guard guard(mutex_);
        ++count_;
    }
    void done() {
        std::lock_guard guard(mutex_);
        if (--count_ == 0) drained_.notify_all();
    }
    void wait_all() {
        std::unique_lock lock(mutex_);
        drained_.wait(lock, [&] { return count_ == 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable drained_;
    long count_ = 0;
};

int usage() {
    std::cerr << "usage: kovrane-bridge [--data-dir DIR]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Uploads arrive as one line of many megabytes; unsynced streams read it ten times faster.
    std::ios::sync_with_stdio(false);
    // Answers are written by worker threads under Output's lock; an input stream
    // tied to the output would flush it from this thread without that lock.
    std::cin.tie(nullptr);
    std::filesystem::path data_dir = kovrane::ssh::default_data_dir();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--data-dir") == 0 && i + 1 < argc) {
            data_dir = argv[++i];
        } else {
            return usage();
        }
    }

    Output output;
    Pending pending;
    {
        kovrane::bridge::AppState state(data_dir);
        state.set_event_sink([&output](const std::string& name, const Json& payload) {
            output.write({{"event", name}, {"payload", payload}});
        });
        for (std::string line; std::getline(std::cin, line);) {
            if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
            Json request = kovrane::parse_untrusted_json(line);
            Json id = nullptr;
            if (request.is_object() && request.contains("id") &&
                (request["id"].is_string() || request["id"].is_number()))
                id = request["id"];
            const bool well_formed = request.is_object() && !id.is_null() && request.contains("cmd") &&
                                     request["cmd"].is_string() &&
                                     (!request.contains("args") || request["args"].is_object());
            if (!well_formed) {
                output.write({{"id", id},
                              {"err",
                               "요청 형식 오류: {\"id\": 문자열 또는 숫자, \"cmd\": 명령 이름, \"args\": 객체} "
                               "형태의 JSON 한 줄이어야 합니다"}});
                continue;
            }
            const Json args = request.contains("args") ? request["args"] : Json::object();
            pending.add();
            kovrane::handlers::dispatch(state, request["cmd"].get<std::string>(), args,
                                        [&output, &pending, id](kovrane::bridge::Answer answer) {
                                            if (answer) {
                                                output.write({{"id", id}, {"ok", std::move(*answer)}});
                                            } else {
                                                output.write({{"id", id}, {"err", answer.error()}});
                                            }
                                            pending.done();
                                        });
        }
        // Streams run until stopped: the end of input stops them, and they answer.
        state.streams.stop_all();
        pending.wait_all();
    }
    return 0;
}
