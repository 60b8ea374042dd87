// Whole-file transfer over SFTP against the real server.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <random>

#include "ssh/sftp.hpp"
#include "bridge_process.hpp"
#include "test_sshd.hpp"
#include "util/base64.hpp"
#include "util/text.hpp"

namespace kovrane::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

std::string read_local(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

void write_local(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::vector<std::string> entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string local_md5(const fs::path& path) {
    std::string out(32, '\0');
    FILE* pipe = ::popen(("md5sum " + text::shell_quote(path.string())).c_str(), "r");
    const std::size_t n = std::fread(out.data(), 1, out.size(), pipe);
    ::pclose(pipe);
    out.resize(n);
    return out;
}

std::string error_of(const bridge::Answer& answer) { return answer ? std::string("(no error)") : answer.error(); }

std::string all_byte_values(int repeat) {
    std::string bytes;
    for (int r = 0; r < repeat; ++r)
        for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
    return bytes;
}

class SftpTest : public BridgeTest {
protected:
    void SetUp() override {
        connect(server("s", env("PASS_USER"), password_auth(env("PASS_PASSWORD")), root("None")));
        dir_ = out("d=$(mktemp -d ~/kvt-sftp.XXXXXX) && printf %s \"$d\"");
        local_ = data_dir() / "local";
        fs::create_directories(local_);
    }
    void TearDown() override {
        if (!dir_.empty()) run("s", "rm -rf " + text::shell_quote(dir_));
    }

    std::string out(const std::string& command) { return run("s", command)["stdout"].get<std::string>(); }
    std::string remote(const std::string& name) const { return dir_ + "/" + name; }

    bridge::Answer upload(const std::string& path, const std::string& bytes, const std::string& id = "s") {
        return call("sftp_upload", {{"serverId", id}, {"remotePath", path}, {"dataB64", base64::encode(bytes)}});
    }
    bridge::Answer download(const std::string& path, const std::string& id = "s") {
        return call("sftp_download", {{"serverId", id}, {"remotePath", path}});
    }
    bridge::Answer download_to(const std::string& path, const fs::path& local, const std::string& id = "s") {
        return call("sftp_download_to_local", {{"serverId", id}, {"remotePath", path}, {"localPath", local.string()}});
    }

    std::string dir_;
    fs::path local_;
};

TEST_F(SftpTest, RoundTripsEveryByteValue) {
    const std::string bytes = all_byte_values(2);
    auto uploaded = upload(remote("bin"), bytes);
    ASSERT_TRUE(uploaded.has_value()) << uploaded.error();
    EXPECT_TRUE(uploaded->is_null());

    // What the server holds, read by the server's own tools.
    std::string listing = out("od -An -tu1 -v " + remote("bin") + " | tr -s ' \\n' ' '");
    std::string expected;
    for (unsigned char c : bytes) expected += " " + std::to_string(c);
    EXPECT_EQ(listing, expected + " ");

    auto text = download(remote("bin"));
    ASSERT_TRUE(text.has_value()) << text.error();
    EXPECT_EQ(*text, base64::encode(bytes));

    auto placed = download_to(remote("bin"), local_ / "bin");
    ASSERT_TRUE(placed.has_value()) << placed.error();
    EXPECT_EQ(*placed, (local_ / "bin").string());
    EXPECT_EQ(read_local(local_ / "bin"), bytes);
}

TEST_F(SftpTest, MovesFilesLargerThanOneChunk) {
    std::mt19937 random(7);
    std::string bytes(2 * ssh::kSftpChunk + ssh::kSftpChunk / 2 + 7, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    write_local(local_ / "original", bytes);

    auto uploaded = upload(remote("big"), bytes);
    ASSERT_TRUE(uploaded.has_value()) << uploaded.error();
    EXPECT_EQ(out("md5sum < " + remote("big") + " | cut -c1-32"), local_md5(local_ / "original") + "\n");

    auto text = download(remote("big"));
    ASSERT_TRUE(text.has_value()) << text.error();
    EXPECT_TRUE(*text == base64::encode(bytes));
    auto placed = download_to(remote("big"), local_ / "big");
    ASSERT_TRUE(placed.has_value()) << placed.error();
    EXPECT_TRUE(read_local(local_ / "big") == bytes);
}

TEST_F(SftpTest, SmallAndEmptyFiles) {
    ASSERT_TRUE(upload(remote("three"), "abc").has_value());
    EXPECT_EQ(download(remote("three")).value_or(""), "YWJj");

    // An empty upload truncates an existing file.
    ASSERT_TRUE(upload(remote("three"), "").has_value());
    EXPECT_EQ(out("wc -c < " + remote("three")), "0\n");
    EXPECT_EQ(download(remote("three")).value_or("not empty"), "");
    ASSERT_TRUE(download_to(remote("three"), local_ / "empty").has_value());
    EXPECT_TRUE(fs::exists(local_ / "empty"));
    EXPECT_EQ(fs::file_size(local_ / "empty"), 0u);
}

TEST_F(SftpTest, RelativePathsAreResolvedByTheServer) {
    const std::string name = fs::path(dir_).filename().string() + "/relative";
    ASSERT_TRUE(upload(name, "from home").has_value());
    EXPECT_EQ(out("cat " + remote("relative")), "from home");
}

TEST_F(SftpTest, UploadCreates0644AndKeepsAnExistingMode) {
    ASSERT_TRUE(upload(remote("new"), "fresh").has_value());
    EXPECT_EQ(out("stat -c %a " + remote("new")), "644\n");

    run("s", "printf 'old and longer content' > " + remote("kept") + " && chmod 600 " + remote("kept"));
    ASSERT_TRUE(upload(remote("kept"), "new").has_value());
    EXPECT_EQ(out("stat -c %a " + remote("kept")), "600\n");
    EXPECT_EQ(out("cat " + remote("kept")), "new");
}

TEST_F(SftpTest, BadBase64FailsBeforeTheServerIsAsked) {
    struct Case {
        std::string data;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"YWJj\n", "Invalid symbol 10, offset 4."},
        {"YWJjZ", "Invalid input length: 5"},
        {"YWI=Yg==", "Invalid symbol 61, offset 3."},
        {"YWJ=", "Invalid last symbol 74, offset 2."},
        {"YWI", "Invalid padding"},
    };
    for (const auto& c : cases) {
        for (const std::string id : {"s", "never-connected"}) {
            auto answer = call("sftp_upload", {{"serverId", id}, {"remotePath", remote("b64")}, {"dataB64", c.data}});
            ASSERT_FALSE(answer.has_value()) << c.data;
            EXPECT_EQ(answer.error(), "Base64 디코딩 실패: " + c.error) << c.data << " on " << id;
        }
    }
    EXPECT_EQ(out("ls -A " + dir_), "");
}

TEST_F(SftpTest, UnknownServer) {
    EXPECT_EQ(error_of(upload(remote("x"), "x", "missing")), manager::kNotConnected);
    EXPECT_EQ(error_of(download(remote("x"), "missing")), manager::kNotConnected);
    EXPECT_EQ(error_of(download_to(remote("x"), local_ / "x", "missing")), manager::kNotConnected);
    EXPECT_TRUE(entries(local_).empty());
}

TEST_F(SftpTest, RemoteFailuresNameThePathAndTheStatus) {
    run("s", "printf 'locked' > " + remote("readonly") + " && chmod 444 " + remote("readonly"));
    struct Case {
        std::string command;
        std::string path;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"sftp_upload", remote("no-such-dir/f"),
         "파일 생성 실패 (" + remote("no-such-dir/f") + "): [SFTP(2)] no such file"},
        {"sftp_upload", "/etc/kvt-denied", "파일 생성 실패 (/etc/kvt-denied): [SFTP(3)] permission denied"},
        {"sftp_upload", remote("readonly"), "파일 생성 실패 (" + remote("readonly") + "): [SFTP(3)] permission denied"},
        {"sftp_download", remote("missing"), "파일 열기 실패 (" + remote("missing") + "): [SFTP(2)] no such file"},
        {"sftp_download", "/etc/shadow", "파일 열기 실패 (/etc/shadow): [SFTP(3)] permission denied"},
        {"sftp_download", dir_, "파일 읽기 실패: [SFTP(4)] failure"},
        // A device that never ends is read only up to the bound.
        {"sftp_download", "/dev/zero", "파일이 너무 큽니다 (50MB 초과): /dev/zero"},
        {"sftp_download_to_local", remote("missing"),
         "파일 열기 실패 (" + remote("missing") + "): [SFTP(2)] no such file"},
        {"sftp_download_to_local", dir_, "파일 읽기 실패: [SFTP(4)] failure"},
    };
    for (const auto& c : cases) {
        Json args{{"serverId", "s"}, {"remotePath", c.path}};
        if (c.command == "sftp_upload") args["dataB64"] = "eA==";
        if (c.command == "sftp_download_to_local") args["localPath"] = (local_ / "target").string();
        auto answer = call(c.command, args);
        ASSERT_FALSE(answer.has_value()) << c.command << " " << c.path;
        EXPECT_EQ(answer.error(), c.error) << c.command;
    }
    EXPECT_EQ(out("cat " + remote("readonly")), "locked");
    // Neither the target nor a temporary file was left behind, and the connection still works.
    EXPECT_TRUE(entries(local_).empty());
    EXPECT_TRUE(upload(remote("after"), "ok").has_value());
}

TEST_F(SftpTest, FailedDownloadLeavesTheLocalTargetUntouched) {
    const fs::path target = local_ / "keep.txt";
    write_local(target, "precious");
    fs::permissions(target, fs::perms(0640));
    for (const std::string& path : {remote("missing"), dir_}) {
        EXPECT_FALSE(download_to(path, target).has_value()) << path;
        EXPECT_EQ(read_local(target), "precious");
        EXPECT_EQ(entries(local_), std::vector<std::string>{"keep.txt"});
    }
    // A download that succeeds replaces the content and keeps the mode.
    ASSERT_TRUE(upload(remote("f"), "replaced").has_value());
    ASSERT_TRUE(download_to(remote("f"), target).has_value());
    EXPECT_EQ(read_local(target), "replaced");
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640));
    EXPECT_EQ(entries(local_), std::vector<std::string>{"keep.txt"});
}

TEST_F(SftpTest, DownloadWritesThroughASymbolicLink) {
    write_local(local_ / "real", "old");
    fs::create_symlink("real", local_ / "link");
    ASSERT_TRUE(upload(remote("f"), "through the link").has_value());
    ASSERT_TRUE(download_to(remote("f"), local_ / "link").has_value());
    EXPECT_TRUE(fs::is_symlink(local_ / "link"));
    EXPECT_EQ(read_local(local_ / "real"), "through the link");
}

TEST_F(SftpTest, LocalTargetThatCannotBeCreated) {
    write_local(local_ / "plain", "x");
    struct Case {
        fs::path target;
        std::string error;
    };
    const std::vector<Case> cases = {
        {local_ / "no-such-folder" / "f", "로컬 파일 생성 실패: No such file or directory"},
        {local_ / "plain" / "f", "로컬 파일 생성 실패: Not a directory"},
        {local_, "로컬 파일 생성 실패: Is a directory"},
    };
    ASSERT_TRUE(upload(remote("f"), "data").has_value());
    for (const auto& c : cases) {
        auto answer = download_to(remote("f"), c.target);
        ASSERT_FALSE(answer.has_value()) << c.target;
        EXPECT_EQ(answer.error(), c.error) << c.target;
    }
    EXPECT_EQ(entries(local_), std::vector<std::string>{"plain"});
}

TEST_F(SftpTest, LocalTargetWithoutWritePermission) {
    ASSERT_TRUE(upload(remote("f"), "data").has_value());
    // A folder the unprivileged user owns, holding a read-only file and a folder it may not write.
    fs::permissions(data_dir(), fs::perms(0755));
    const fs::path home = data_dir() / "nobody";
    fs::create_directories(home / "closed");
    write_local(home / "readonly", "unchanged");
    ASSERT_EQ(::chown(home.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chown((home / "readonly").c_str(), 65534, 65534), 0);
    fs::permissions(home / "readonly", fs::perms(0444));
    fs::permissions(home / "closed", fs::perms(0755));

    // As an unprivileged local user, since root may write anywhere.
    BridgeProcess bridge(home, {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    Json config = server("s", env("PASS_USER"), password_auth(env("PASS_PASSWORD")), root("None"));
    ASSERT_TRUE(bridge.call("connect_server", {{"config", config}}).contains("ok"));
    for (const fs::path& target : {home / "closed" / "f", home / "readonly"}) {
        Json answer = bridge.call("sftp_download_to_local",
                                  {{"serverId", "s"}, {"remotePath", remote("f")}, {"localPath", target.string()}});
        EXPECT_EQ(answer["err"], "로컬 파일 생성 실패: Permission denied") << target;
    }
    EXPECT_EQ(read_local(home / "readonly"), "unchanged");
    EXPECT_TRUE(fs::is_empty(home / "closed"));
    // The same user may write its own folder.
    Json answer =
        bridge.call("sftp_download_to_local",
                    {{"serverId", "s"}, {"remotePath", remote("f")}, {"localPath", (home / "mine").string()}});
    EXPECT_EQ(answer["ok"], (home / "mine").string());
    struct stat info {};
    ASSERT_EQ(::stat((home / "mine").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 65534u);
    const mode_t mask = ::umask(0);  // the bridge inherited it
    ::umask(mask);
    EXPECT_EQ(info.st_mode & 0777, 0666u & ~mask);  // as for any new file, not the temporary file's 0600
}

}  // namespace
}  // namespace kovrane::testing
