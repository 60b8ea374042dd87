/*
 * Streams files between local disk and a server over SFTP, with cancellation by transfer id,
 * progress events and a SHA-256 of the moved bytes. run_transfer registers a cancel flag in
 * state.transfers, runs upload or download as a long job on the server's connection, and removes
 * the flag when the result comes back. Both directions feed every chunk through a Meter, which
 * hashes it on another thread through ssh::Beside, counts it and posts transfer_progress. The
 * final answer is the Meter's {sha256, size}. Upload removes the remote file on failure, and
 * download commits its ReplacingFile only after every chunk is stored.
 */
#include "handlers/transfer_commands.hpp"

#include <openssl/evp.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <memory>
#include <vector>

#include "bridge/handler_support.hpp"
#include "ssh/beside.hpp"
#include "ssh/sftp.hpp"
#include "util/replacing_file.hpp"
#include "util/result.hpp"

namespace kovrane::handlers {

using bridge::with_args;
using ssh::Io;
using ssh::SftpSession;
using ssh::Task;

namespace {

// With 250 ms between posts there are at most four progress events a second, plus the final one
// from finish().
constexpr auto kProgressEvery = std::chrono::milliseconds(250);
const std::string kCancelled = "전송 취소됨";

// Incremental SHA-256 over OpenSSL's EVP interface. hex() finalizes the context, so it is called
// once, after the last add.
class Sha256 {
public:
    Sha256() : context_(EVP_MD_CTX_new()) { EVP_DigestInit_ex(context_.get(), EVP_sha256(), nullptr); }
    void add(std::string_view data) { EVP_DigestUpdate(context_.get(), data.data(), data.size()); }
    std::string hex() {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned length = 0;
        EVP_DigestFinal_ex(context_.get(), digest, &length);
        static constexpr char kDigits[] = "0123456789abcdef";
        std::string text;
        for (unsigned i = 0; i < length; ++i) {
            // Each digest byte becomes two lowercase hex digits, high nibble first: byte 0xa5
            // gives 'a' then '5', so a 32-byte SHA-256 digest yields 64 characters.
            text += kDigits[digest[i] >> 4];
            text += kDigits[digest[i] & 15];
        }
        return text;
    }

private:
    struct Free {
        void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
    };
    // The custom deleter frees the EVP context when the Sha256 is destroyed.
    std::unique_ptr<EVP_MD_CTX, Free> context_;
};

// Counts moved bytes, hashes them, and posts progress at most every kProgressEvery.
class Meter {
public:
    Meter(AppState& state, std::string id, std::uint64_t total, std::shared_ptr<std::atomic<bool>> cancelled)
        : state_(state), id_(std::move(id)), total_(total), cancelled_(std::move(cancelled)) {}

    // The flag is read only at chunk boundaries, so a cancel takes effect before the next read or
    // write, never in the middle of one.
    bool cancelled() const { return *cancelled_; }

    // Hashing runs beside the transfer (on another thread, one chunk at a
    // time, in order); counted() then adds the chunk's bytes.
    void hash(std::string_view data) { sha_.add(data); }
    // A post happens only once kProgressEvery has passed since the last one. With chunks 100 ms
    // apart, the third chunk (at 300 ms) posts, then the sixth, and so on.
    void counted(std::size_t bytes) {
        done_ += bytes;
        const auto now = std::chrono::steady_clock::now();
        if (now - last_ >= kProgressEvery) post(now);
    }

    Json finish() {
        // There is always one last post, so the page sees done equal to every byte moved, even
        // when the final chunk came soon after a timed post. size in the answer is that same
        // count.
        post(std::chrono::steady_clock::now());
        return Json{{"sha256", sha_.hex()}, {"size", done_}};
    }

private:
    void post(std::chrono::steady_clock::time_point now) {
        const double seconds = std::chrono::duration<double>(now - last_).count();
        // The rate is bytes since the previous post divided by the seconds since it: 2,000,000
        // bytes over 0.25 s gives 8,000,000 bytes per second. Zero elapsed time gives a rate of 0
        // instead of a division by zero.
        const double rate = seconds > 0 ? static_cast<double>(done_ - done_at_last_) / seconds : 0;
        state_.emit("transfer_progress", Json{{"transferId", id_}, {"done", done_}, {"total", total_}, {"rate", rate}});
        last_ = now;
        done_at_last_ = done_;
    }

    AppState& state_;
    std::string id_;
    std::uint64_t total_;
    std::shared_ptr<std::atomic<bool>> cancelled_;
    Sha256 sha_;
    std::uint64_t done_ = 0;
    std::uint64_t done_at_last_ = 0;
    // The clock starts at construction, so the first timed post is due kProgressEvery after the
    // Meter is made.
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

struct CloseFile {
    // LocalFile closes the stdio file when it goes out of scope, on every co_return path of
    // upload.
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using LocalFile = std::unique_ptr<std::FILE, CloseFile>;

// Finds the size by seeking to the end and reading the position, then rewinds so reading starts at
// byte 0. A negative ftell or a failed seek reports errno's text.
Result<std::uint64_t> local_size(std::FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0) return std::unexpected(std::string(std::strerror(errno)));
    const long size = std::ftell(file);
    if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) return std::unexpected(std::string(std::strerror(errno)));
    return static_cast<std::uint64_t>(size);
}

// Sends the whole local file through `file` and closes it.
Task<Result<Json>> send_all(Io& io, std::FILE* local, ssh::SftpFile& file, Meter& meter) {
    // One buffer of the SFTP write-slice size is reused for every chunk, so memory stays flat
    // whatever the file size.
    std::vector<char> buffer(ssh::kSftpWriteSlice);
    for (;;) {
        if (meter.cancelled()) co_return std::unexpected(kCancelled);
        const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), local);
        // An fread that returns 0 means either end of file or an error, and ferror tells the two
        // apart.
        if (n == 0) {
            if (std::ferror(local))
                co_return std::unexpected("로컬 파일 읽기 실패: " + std::string(std::strerror(errno)));
            break;
        }
        const std::string_view chunk(buffer.data(), n);
        // Hashing is about as slow as sending: the two run side by side on the
        // same (unchanging) chunk.
        ssh::Beside hashing(io, [&meter, chunk] { meter.hash(chunk); });
        // The write runs while the hash reads the same bytes, so the buffer must not be refilled
        // until both have finished.
        auto written = co_await file.write_all(chunk);
        // The hash is awaited even when the write failed, because the hashing thread still reads
        // the buffer through chunk.
        co_await hashing.result(io);
        if (!written) co_return std::unexpected("파일 쓰기 실패: " + written.error());
        // Bytes are counted only after a successful write, so progress never includes unsent data.
        meter.counted(n);
    }
    // A failed close counts as a write failure: the transfer is not reported complete until close
    // succeeds.
    if (auto closed = co_await file.close(); !closed) co_return std::unexpected("파일 쓰기 실패: " + closed.error());
    co_return meter.finish();
}

Task<Result<Json>> upload(Io& io, AppState& state, std::string local_path, std::string remote_path,
                          std::shared_ptr<std::atomic<bool>> cancelled, std::string id) {
    // Binary mode passes the bytes through unchanged.
    LocalFile local(std::fopen(local_path.c_str(), "rb"));
    if (!local) co_return std::unexpected("로컬 파일 열기 실패: " + std::string(std::strerror(errno)));
    auto total = local_size(local.get());
    if (!total) co_return std::unexpected("로컬 파일 열기 실패: " + total.error());

    auto sftp = co_await SftpSession::start(io, std::chrono::milliseconds(0));
    if (!sftp) co_return std::unexpected("SFTP 세션 실패: " + sftp.error());
    Meter meter(state, id, *total, std::move(cancelled));
    Result<Json> sent;
    {
        // The inner block ends the remote file handle's life before the remove below runs.
        auto file = co_await sftp->open_write(remote_path);
        if (!file) co_return std::unexpected("파일 생성 실패 (" + remote_path + "): " + file.error());
        sent = co_await send_all(io, local.get(), *file, meter);
        // On failure the handle is closed here and its result ignored, so the remote file is
        // closed before it is removed.
        if (!sent) (void)co_await file->close();
    }
    // Any failure, cancellation included, removes the partial remote file. The result of the
    // removal is ignored, and the original error is what gets answered.
    if (!sent) (void)co_await sftp->remove(remote_path);
    co_return sent;
}

Task<Result<Json>> download(Io& io, AppState& state, std::string remote_path, std::string local_path,
                            std::shared_ptr<std::atomic<bool>> cancelled, std::string id) {
    auto sftp = co_await SftpSession::start(io, std::chrono::milliseconds(0));
    if (!sftp) co_return std::unexpected("SFTP 세션 실패: " + sftp.error());
    auto file = co_await sftp->open_read(remote_path);
    if (!file) co_return std::unexpected("파일 열기 실패 (" + remote_path + "): " + file.error());
    // If the remote size cannot be read, total is reported as 0 instead of failing the download.
    const std::uint64_t total = (co_await file->size()).value_or(0);
    // Nothing is placed at local_path until commit() succeeds.
    auto local = ReplacingFile::create(local_path);
    if (!local) co_return std::unexpected("로컬 파일 생성 실패: " + local.error());

    Meter meter(state, id, total, std::move(cancelled));
    // Two buffers: while one chunk is hashed and written to disk, the next one
    // arrives into the other, so the network never waits for the hash.
    std::vector<char> buffers[2] = {std::vector<char>(ssh::kSftpChunk), std::vector<char>(ssh::kSftpChunk)};
    // Holds the disk store of the previous chunk. It is empty before the first chunk and after
    // each wait.
    std::optional<ssh::Beside<Result<void>>> storing;
    // turn goes 0, 1, 0, and so on: chunk k is read into buffers[k % 2] while buffers[(k - 1) % 2]
    // may still be being hashed and written.
    for (int turn = 0;; turn ^= 1) {
        Result<void> previous;
        if (meter.cancelled()) {
            // On cancel the pending store is still awaited, because it reads a buffer and writes
            // the local file, both of which are destroyed on return.
            if (storing) (void)co_await storing->result(io);
            co_return std::unexpected(kCancelled);
        }
        // This network read fills the current buffer while the previous store works on the other
        // one.
        auto n = co_await file->read(buffers[turn]);
        // The wait comes after the read, which is what lets the two overlap. A write failure is
        // checked before a read failure, so it takes precedence when both happen.
        if (storing) previous = co_await storing->result(io);
        storing.reset();
        if (!previous) co_return std::unexpected("파일 쓰기 실패: " + previous.error());
        if (!n) co_return std::unexpected("파일 읽기 실패: " + n.error());
        // A zero-byte read ends the loop. The previous store has already been awaited by then, so
        // nothing is still writing.
        if (*n == 0) break;
        const std::string_view chunk(buffers[turn].data(), *n);
        // The task holds only references and a view. They stay valid because storing is always
        // awaited before the buffers, local or meter go away.
        storing.emplace(io, [&local, &meter, chunk]() -> Result<void> {
            meter.hash(chunk);
            return local->write(chunk);
        });
        // Bytes are counted when their store starts. If that store later fails, the download still
        // ends with an error.
        meter.counted(*n);
        co_await io.yield();  // the connection's other channels take their turn
    }
    // Only a successful commit puts the file at local_path. Every earlier exit leaves it
    // untouched.
    if (auto placed = local->commit(); !placed) co_return std::unexpected("파일 쓰기 실패: " + placed.error());
    co_return meter.finish();
}

// Registers the cancel flag, runs the transfer on the server's connection and
// forgets the flag when it answers.
void run_transfer(AppState& state, const std::string& server_id, const std::string& transfer_id,
                  std::function<Task<Result<Json>>(Io&, std::shared_ptr<std::atomic<bool>>)> work, Reply reply) {
    auto cancelled = state.transfers.add(transfer_id);
    // A false result from add means the id is already in progress, and the request is refused
    // before the connection is used.
    if (!cancelled) return reply(std::unexpected("이미 진행 중인 전송 ID입니다: " + transfer_id));
    state.ssh.with_connection<Json>(
        server_id, ssh::JobKind::Long,
        [work = std::move(work), cancelled](Io& io, const records::ServerConfig&) { return work(io, cancelled); },
        [&state, transfer_id, reply = std::move(reply)](Result<Json> result) {
            // The flag is removed before replying, on success, failure or cancel, so the id can be
            // reused at once.
            state.transfers.remove(transfer_id);
            reply(std::move(result));
        });
}

}  // namespace

void sftp_upload_file(std::string_view name, const Json& args, AppState& state, Reply reply) {
    with_args<std::string, std::string, std::string, std::string>(
        name, args, reply, {"serverId", "localPath", "remotePath", "transferId"},
        [&](const std::string& id, std::string local_path, std::string remote_path, std::string transfer_id) {
            // The paths and the transfer id are captured by value, because the work lambda runs on
            // the connection after this handler has returned.
            run_transfer(
                state, id, transfer_id,
                [&state, local_path, remote_path, transfer_id](Io& io, std::shared_ptr<std::atomic<bool>> cancelled) {
                    return upload(io, state, local_path, remote_path, std::move(cancelled), transfer_id);
                },
                std::move(reply));
        });
}

void sftp_download_file(std::string_view name, const Json& args, AppState& state, Reply reply) {
    with_args<std::string, std::string, std::string, std::string>(
        name, args, reply, {"serverId", "remotePath", "localPath", "transferId"},
        [&](const std::string& id, std::string remote_path, std::string local_path, std::string transfer_id) {
            // Same flow as upload. Note the argument order: remotePath comes before localPath.
            run_transfer(
                state, id, transfer_id,
                [&state, local_path, remote_path, transfer_id](Io& io, std::shared_ptr<std::atomic<bool>> cancelled) {
                    return download(io, state, remote_path, local_path, std::move(cancelled), transfer_id);
                },
                std::move(reply));
        });
}

void transfer_cancel(std::string_view name, const Json& args, AppState& state, Reply reply) {
    with_args<std::string>(name, args, reply, {"transferId"}, [&](const std::string& transfer_id) {
        // Answers null at once. The transfer sees the flag at its next chunk boundary and fails
        // with kCancelled.
        state.transfers.stop(transfer_id);
        reply(Json(nullptr));
    });
}

}  // namespace kovrane::handlers
