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
using bridge::with_args;
using ssh::SftpFile;
using ssh::SftpSession;
using ssh::SshConnection;

namespace {

Result<SftpSession> start_sftp(SshConnection& connection) {
    auto sftp = SftpSession::start(*connection.session);
    if (!sftp) return std::unexpected("SFTP 세션 실패: " + sftp.error());
    return sftp;
}

Result<SftpFile> open_for_reading(SftpSession& sftp, const std::string& path) {
    auto file = sftp.open_read(path);
    if (!file) return std::unexpected("파일 열기 실패 (" + path + "): " + file.error());
    return file;
}

// Fills some of `free_space` and answers how many bytes came; 0 at the end.
Result<std::size_t> read_some(SftpFile& file, std::span<char> free_space) {
    auto n = file.read(free_space);
    if (!n) return std::unexpected("파일 읽기 실패: " + n.error());
    return n;
}

// The SFTP session is declared before the file in each function below, so the
// file handle is always closed before the session is shut down.

Result<Json> upload(SshConnection& connection, const std::string& path, std::string_view bytes) {
    auto sftp = start_sftp(connection);
    if (!sftp) return std::unexpected(sftp.error());
    auto file = sftp->open_write(path);
    if (!file) return std::unexpected("파일 생성 실패 (" + path + "): " + file.error());
    auto written = file->write_all(bytes);
    if (written) written = file->close();
    if (!written) return std::unexpected("파일 쓰기 실패: " + written.error());
    return Json(nullptr);
}

Result<Json> download_base64(SshConnection& connection, const std::string& path) {
    auto sftp = start_sftp(connection);
    if (!sftp) return std::unexpected(sftp.error());
    auto file = open_for_reading(*sftp, path);
    if (!file) return std::unexpected(file.error());

    // Encoded as it arrives, whole groups of three bytes at a time, so only the
    // text is held whole. The buffer is twice a chunk so that every read still
    // asks for at least a chunk.
    std::string text;
    std::vector<char> buffer(2 * ssh::kSftpChunk);
    std::size_t filled = 0;
    for (;;) {
        auto n = read_some(*file, std::span(buffer).subspan(filled));
        if (!n) return std::unexpected(n.error());
        filled += *n;
        if (*n == 0 || filled >= ssh::kSftpChunk) {
            const std::size_t whole = *n == 0 ? filled : filled / 3 * 3;
            text += base64::encode(std::string_view(buffer.data(), whole));
            std::copy(buffer.begin() + whole, buffer.begin() + filled, buffer.begin());
            filled -= whole;
        }
        if (*n == 0) break;
    }
    return Json(std::move(text));
}

Result<Json> download_to(SshConnection& connection, const std::string& path, const std::string& local_path) {
    auto sftp = start_sftp(connection);
    if (!sftp) return std::unexpected(sftp.error());
    auto file = open_for_reading(*sftp, path);
    if (!file) return std::unexpected(file.error());
    auto local = ReplacingFile::create(local_path);
    if (!local) return std::unexpected("로컬 파일 생성 실패: " + local.error());

    std::vector<char> buffer(ssh::kSftpChunk);
    for (;;) {
        auto n = read_some(*file, buffer);
        if (!n) return std::unexpected(n.error());
        if (*n == 0) break;
        auto written = local->write(std::string_view(buffer.data(), *n));
        if (!written) return std::unexpected("파일 쓰기 실패: " + written.error());
    }
    if (auto placed = local->commit(); !placed) return std::unexpected("파일 쓰기 실패: " + placed.error());
    return Json(local_path);
}

void run_on_server(AppState& state, const std::string& id, std::function<Result<Json>(SshConnection&)> action,
                   Reply reply) {
    state.ssh.with_connection<Json>(id, std::move(action), std::move(reply));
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
                    [path = std::move(path), bytes](SshConnection& connection) {
                        return upload(connection, path, *bytes);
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
                [path = std::move(path)](SshConnection& connection) { return download_base64(connection, path); },
                std::move(reply));
        });
}

void sftp_download_to_local(std::string_view name, const Json& args, AppState& state, Reply reply) {
    with_args<std::string, std::string, std::string>(
        name, args, reply, {"serverId", "remotePath", "localPath"},
        [&](const std::string& id, std::string path, std::string local_path) {
            run_on_server(
                state, id,
                [path = std::move(path), local_path = std::move(local_path)](SshConnection& connection) {
                    return download_to(connection, path, local_path);
                },
                std::move(reply));
        });
}

}  // namespace kovrane::handlers
