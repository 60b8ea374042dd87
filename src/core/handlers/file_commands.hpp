#pragma once
// Commands that move whole files between the operator's machine and a connected
// server over the SFTP subsystem of its live connection.
#include "bridge/command_bridge.hpp"

namespace kovrane::handlers {

using bridge::AppState;
using bridge::Reply;

void sftp_upload(std::string_view name, const Json& args, AppState& state, Reply reply);
void sftp_download(std::string_view name, const Json& args, AppState& state, Reply reply);
void sftp_download_to_local(std::string_view name, const Json& args, AppState& state, Reply reply);

}  // namespace kovrane::handlers
