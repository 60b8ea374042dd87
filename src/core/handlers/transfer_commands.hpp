#pragma once
// Transfers between a local file and a server, by path and streamed: memory
// stays at a few chunks whatever the size. Each transfer has an id the UI
// chose; it reports "transfer_progress" events (transferId, done, total,
// rate) a few times a second, can be cancelled by that id, and answers the
// SHA-256 of the bytes it moved so the page can compare with the server.
// A failed or cancelled transfer leaves no partial file on either side.
#include "bridge/command_bridge.hpp"

namespace kovrane::handlers {

using bridge::AppState;
using bridge::Reply;

// serverId, localPath, remotePath, transferId → {sha256, size}. Writes
// exactly remotePath (the page passes a temporary name beside the target and
// renames it once verified); removes it when the transfer does not complete.
void sftp_upload_file(std::string_view name, const Json& args, AppState& state, Reply reply);
// serverId, remotePath, localPath, transferId → {sha256, size}. The local file
// is written beside its target and put in its place only when complete.
void sftp_download_file(std::string_view name, const Json& args, AppState& state, Reply reply);
// transferId → null. The transfer stops at its next chunk with "전송 취소됨".
void transfer_cancel(std::string_view name, const Json& args, AppState& state, Reply reply);

}  // namespace kovrane::handlers
