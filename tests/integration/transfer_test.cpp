// Streamed transfers by path against the real server: checksums, progress
// events, cancel, and nothing partial left on either side.
#include <atomic>
#include <fstream>
#include <mutex>
#include <random>
#include <thread>

#include "test_sshd.hpp"
#include "util/text.hpp"

namespace kovrane::testing {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class TransferTest : public BridgeTest {
protected:
    void SetUp() override {
        state().set_event_sink([this](const std::string& name, const Json& payload) {
            if (name != "transfer_progress") return;
            std::lock_guard lock(mutex_);
            events_.push_back(payload);
            if (cancel_on_first_ && events_.size() == 1) {
                std::thread([this, id = payload["transferId"].get<std::string>()] {
                    call("transfer_cancel", {{"transferId", id}});
                }).detach();
            }
        });
        connect(server("s", env("PASS_USER"), password_auth(env("PASS_PASSWORD")), root("None")));
        dir_ = out("d=$(mktemp -d ~/kvt-transfer.XXXXXX) && printf %s \"$d\"");
        local_ = data_dir() / "local";
        fs::create_directories(local_);
    }
    void TearDown() override {
        if (!dir_.empty()) run("s", "rm -rf " + text::shell_quote(dir_));
    }

    std::string out(const std::string& command) { return run("s", command)["stdout"].get<std::string>(); }
    std::string remote(const std::string& name) const { return dir_ + "/" + name; }
    std::vector<Json> events() {
        std::lock_guard lock(mutex_);
        return events_;
    }

    std::string dir_;
    fs::path local_;
    std::mutex mutex_;
    std::vector<Json> events_;
    std::atomic<bool> cancel_on_first_{false};
};

TEST_F(TransferTest, UploadAndDownloadAnswerTheChecksumTheServerComputes) {
    std::mt19937 random(11);
    std::string bytes(9 * 1024 * 1024 + 17, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    std::ofstream(local_ / "src.bin", std::ios::binary) << bytes;

    auto up = call("sftp_upload_file", {{"serverId", "s"},
                                        {"localPath", (local_ / "src.bin").string()},
                                        {"remotePath", remote("up.bin")},
                                        {"transferId", "u1"}});
    ASSERT_TRUE(up.has_value()) << up.error();
    const std::string server_sha = out("sha256sum " + remote("up.bin") + " | cut -d' ' -f1 | tr -d '\\n'");
    EXPECT_EQ((*up)["sha256"], server_sha);
    EXPECT_EQ((*up)["size"], bytes.size());

    auto down = call("sftp_download_file", {{"serverId", "s"},
                                            {"remotePath", remote("up.bin")},
                                            {"localPath", (local_ / "back.bin").string()},
                                            {"transferId", "d1"}});
    ASSERT_TRUE(down.has_value()) << down.error();
    EXPECT_EQ((*down)["sha256"], server_sha);

    // Progress came for both, ending at the whole size, with the total known.
    std::map<std::string, Json> last;
    for (const Json& event : events()) last[event["transferId"]] = event;
    for (const char* id : {"u1", "d1"}) {
        ASSERT_TRUE(last.contains(id)) << id;
        EXPECT_EQ(last[id]["done"], bytes.size());
        EXPECT_EQ(last[id]["total"], bytes.size());
    }
}

TEST_F(TransferTest, FailedOrCancelledTransfersLeaveNothingPartial) {
    // A file big enough that the first progress event comes long before the end.
    out("head -c 300M /dev/zero > " + remote("big"));
    cancel_on_first_ = true;
    auto down = call("sftp_download_file", {{"serverId", "s"},
                                            {"remotePath", remote("big")},
                                            {"localPath", (local_ / "big").string()},
                                            {"transferId", "d2"}});
    ASSERT_FALSE(down.has_value());
    EXPECT_EQ(down.error(), "전송 취소됨");
    EXPECT_TRUE(names_in(local_).empty());

    std::ofstream(local_ / "src", std::ios::binary) << std::string(300 * 1024 * 1024, 'x');
    {
        std::lock_guard lock(mutex_);
        events_.clear();
    }
    auto up = call("sftp_upload_file", {{"serverId", "s"},
                                        {"localPath", (local_ / "src").string()},
                                        {"remotePath", remote(".part")},
                                        {"transferId", "u2"}});
    ASSERT_FALSE(up.has_value());
    EXPECT_EQ(up.error(), "전송 취소됨");
    cancel_on_first_ = false;
    EXPECT_EQ(out("ls -A " + dir_), "big\n");

    auto missing = call("sftp_upload_file", {{"serverId", "s"},
                                             {"localPath", (local_ / "nope").string()},
                                             {"remotePath", remote("x")},
                                             {"transferId", "u3"}});
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error(), "로컬 파일 열기 실패: No such file or directory");
    auto unwritable = call("sftp_upload_file", {{"serverId", "s"},
                                                {"localPath", (local_ / "src").string()},
                                                {"remotePath", "/etc/kvt-nope"},
                                                {"transferId", "u4"}});
    ASSERT_FALSE(unwritable.has_value());
    EXPECT_THAT(unwritable.error(), ::testing::StartsWith("파일 생성 실패 (/etc/kvt-nope): "));
    // The connection still works.
    EXPECT_EQ(out("echo ok"), "ok\n");
}

}  // namespace
}  // namespace kovrane::testing
