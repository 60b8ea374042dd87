#include "handlers/file_commands.hpp"

#include <algorithm>
#include <memory>
#include <span>
#include <vector>

#include "bridge/handler_support.hpp"
#include "ssh/sftp.hpp"
#include "util/base64.hpp"
#include "util/replacing_file.hpp"
#include "util/result.hpp"

namespace kovrane::handlers {

using bridge::Answer;
using bridge::run_and_answer;
using bridge::with_args;
using ssh::Io;
using ssh::SftpFile;
using ssh::SftpSession;
using ssh::Task;

namespace {

Task<Result<SftpSession>> start_sftp(Io& io) {
    // Transfers have no time limit on the server's answers, as before.
    auto sftp = co_await SftpSession::start(io, std::chrono::milliseconds(0));
    if (!sftp) co_return std::unexpected("SFTP 세션 실패: " + sftp.error());
    co_return sftp;
}

Task<Result<SftpFile>> open_for_reading(SftpSession& sftp, const std::string& path) {
    auto file = co_await sftp.open_read(path);
    if (!file) co_return std::unexpected("파일 열기 실패 (" + path + "): " + file.error());
    co_return file;
}

// Fills some of `free_space` and answers how many bytes came; 0 at the end.
Task<Result<std::size_t>> read_some(Io& io, SftpFile& file, std::span<char> free_space) {
    auto n = co_await file.read(free_space);
    co_await io.yield();  // a long read leaves room for the connection's other channels
    if (!n) co_return std::unexpected("파일 읽기 실패: " + n.error());
    co_return n;
}

// The SFTP session is declared before the file in each function below, so the
// file handle is always closed before the session is shut down.

Task<Result<Json>> upload(Io& io, std::string path, std::shared_ptr<const std::string> bytes) {
    auto sftp = co_await start_sftp(io);
    if (!sftp) co_return std::unexpected(sftp.error());
    auto file = co_await sftp->open_write(path);
    if (!file) co_return std::unexpected("파일 생성 실패 (" + path + "): " + file.error());
    auto written = co_await file->write_all(*bytes);
    if (written) written = co_await file->close();
    if (!written) co_return std::unexpected("파일 쓰기 실패: " + written.error());
    co_return Json(nullptr);
}

// What a page reads whole through the Base64 command (the editor's files,
// small downloads); larger files go to a local file. Also ends a read that
// would never end (a device such as /dev/zero).
constexpr std::size_t kBase64ReadLimit = 50 * 1024 * 1024;

Task<Result<Json>> download_base64(Io& io, std::string path) {
    auto sftp = co_await start_sftp(io);
    if (!sftp) co_return std::unexpected(sftp.error());
    auto file = co_await open_for_reading(*sftp, path);
    if (!file) co_return std::unexpected(file.error());

    // Encoded as it arrives, whole groups of three bytes at a time, so only the
    // text is held whole. The buffer is twice a chunk so that every read still
    // asks for at least a chunk.
    std::string text;
    std::vector<char> buffer(2 * ssh::kSftpChunk);
    std::size_t filled = 0;
    std::size_t read = 0;
    for (;;) {
        auto n = co_await read_some(io, *file, std::span(buffer).subspan(filled));
        if (!n) co_return std::unexpected(n.error());
        filled += *n;
        read += *n;
        if (read > kBase64ReadLimit) co_return std::unexpected("파일이 너무 큽니다 (50MB 초과): " + path);
        if (*n == 0 || filled >= ssh::kSftpChunk) {
            const std::size_t whole = *n == 0 ? filled : filled / 3 * 3;
            text += base64::encode(std::string_view(buffer.data(), whole));
            std::copy(buffer.begin() + whole, buffer.begin() + filled, buffer.begin());
            filled -= whole;
        }
        if (*n == 0) break;
    }
    co_return Json(std::move(text));
}

Task<Result<Json>> download_to(Io& io, std::string path, std::string local_path) {
    auto sftp = co_await start_sftp(io);
    if (!sftp) co_return std::unexpected(sftp.error());
    auto file = co_await open_for_reading(*sftp, path);
    if (!file) co_return std::unexpected(file.error());
    auto local = ReplacingFile::create(local_path);
    if (!local) co_return std::unexpected("로컬 파일 생성 실패: " + local.error());

    std::vector<char> buffer(ssh::kSftpChunk);
    for (;;) {
        auto n = co_await read_some(io, *file, buffer);
        if (!n) co_return std::unexpected(n.error());
        if (*n == 0) break;
        auto written = local->write(std::string_view(buffer.data(), *n));
        if (!written) co_return std::unexpected("파일 쓰기 실패: " + written.error());
    }
    if (auto placed = local->commit(); !placed) co_return std::unexpected("파일 쓰기 실패: " + placed.error());
    co_return Json(local_path);
}

// A page reads and writes small files (the editor) through the Base64 commands:
// those run as commands. A download to a local file may be of any size.
void run_on_server(AppState& state, const std::string& id, manager::Action<Json> action, Reply reply,
                   ssh::JobKind kind = ssh::JobKind::Command) {
    run_and_answer(state, id, std::move(action), std::move(reply), kind);
}

}  // namespace

void sftp_upload(std::string_view name, const Json& args, AppState& state, Reply reply) {
    with_args<std::string, std::string, std::string>(
        name, args, reply, {"serverId", "remotePath", "dataB64"},
        [&](std::string id, std::string path, std::string data_b64) {
            // Decoding a large file takes a while, so it happens on a worker; it
            // still comes first, so bad data fails alike with or without a connection.
            asio::post(state.pool, [&state, reply = std::move(reply), id = std::move(id), path = std::move(path),
                                    data_b64 = std::move(data_b64)]() mutable {
                auto decoded = base64::decode(data_b64);
                if (!decoded) {
                    reply(std::unexpected("Base64 디코딩 실패: " + decoded.error()));
                    return;
                }
                std::string().swap(data_b64);
                auto bytes = std::make_shared<const std::string>(std::move(*decoded));
                run_on_server(
                    state, id,
                    [path = std::move(path), bytes](Io& io, const records::ServerConfig&) {
                        return upload(io, path, bytes);
                    },
                    std::move(reply));
            });
        });
}

void sftp_download(std::string_view name, const Json& args, AppState& state, Reply reply) {
    with_args<std::string, std::string>(
        name, args, reply, {"serverId", "remotePath"}, [&](const std::string& id, std::string path) {
            run_on_server(
                state, id,
                [path = std::move(path)](Io& io, const records::ServerConfig&) { return download_base64(io, path); },
                std::move(reply));
        });
}

void sftp_download_to_local(std::string_view name, const Json& args, AppState& state, Reply reply) {
    with_args<std::string, std::string, std::string>(
        name, args, reply, {"serverId", "remotePath", "localPath"},
        [&](const std::string& id, std::string path, std::string local_path) {
            run_on_server(
                state, id,
                [path = std::move(path), local_path = std::move(local_path)](Io& io, const records::ServerConfig&) {
                    return download_to(io, path, local_path);
                },
                std::move(reply), ssh::JobKind::Long);
        });
}

}  // namespace kovrane::handlers
