#pragma once
// Running a command that needs secrets without the secrets ever standing in a
// command text, a program argument or the output: each secret is written to an
// owner-only file in an owner-only directory over SFTP, the command finds the
// file's path in a shell variable of the secret's name, and the files are
// removed when the run ends, whatever its outcome.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/secret_map.hpp"
#include "records/server_config.hpp"
#include "ssh/exec.hpp"
#include "util/result.hpp"

namespace kovrane::ssh {

// Below the login user's home directory; each run has a directory of its own in it.
inline constexpr std::string_view kSecretBase = ".kovrane-secrets";
// Where a root run keeps its root-owned copies: "{prefix}{run id}".
inline constexpr std::string_view kRootCopyPrefix = "/tmp/.kovrane-secrets-";
// A run directory this much older than a new one is left over from a run that
// never cleaned up (the process or the server went away mid-run). Younger ones
// may belong to a command still running on another connection.
inline constexpr std::int64_t kStaleAfterSeconds = 3600;

// Names must be usable as shell variable names; the error is Korean.
Result<void> check_secret_names(const std::vector<records::NamedSecret>& secrets);

// The shell text that runs `command` with each secret's file path in its
// variable. `run_dir` holds the files as written; for a root run, `root_copy` is
// the directory the wrapper creates (root-owned, 0700) and moves them into, so
// that only root can read them while the command runs. Empty `root_copy`: the
// command reads the files where they were written. Either way the wrapper
// removes what it made when it exits, also when the terminal hangs up.
std::string secrets_wrapper(std::string_view command, const std::vector<records::NamedSecret>& secrets,
                            const std::string& run_dir, const std::string& root_copy);

// The variable that names the file holding a command text too long to be sent
// in an exec request.
inline constexpr std::string_view kCommandFileVariable = "KOVRANE_COMMAND_FILE";

// Runs a command text of any length (with root rights when `as_root`): a short
// one with no secrets directly; otherwise writes the files (the secrets, and
// the text itself when it is too long to send), runs the command and removes
// the files; clears run directories left over by interrupted runs first. The
// text is wrapped for root once; the error texts are the execution path's, the
// root method's, or the file steps' own. With `stream`, see `exec`.
Task<Result<CommandResult>> run_command(Io& io, const records::ServerConfig& config, std::string command,
                                        std::vector<records::NamedSecret> secrets, bool as_root,
                                        OutputStream* stream = nullptr, bool* stopped = nullptr);

}  // namespace kovrane::ssh
