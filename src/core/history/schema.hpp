/*
 * Holds the history's first SQLite schema as one script. Raw samples, mounts and hourly roll-ups
 * refer to a server by the small integer id in servers and to a disk by its number in mounts. The
 * alert and update tables use the UI's server id text directly. Settings keep every value as text,
 * and the loader converts it to an integer.
 */
#pragma once
// The history's tables. Figures are packed (see packed.hpp) so that a hundred
// servers fit their 90 days of roll-ups in well under 200 MB; `sqlite3` still
// reads every other column as it stands.
#include <string_view>

namespace kovrane::history {

inline constexpr std::string_view kSchemaV1 = R"sql(
CREATE TABLE settings (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL
);
-- Every server the history has seen, by the UI's server id; a server removed
-- from the list stays here (with its samples) until the operator deletes it.
CREATE TABLE servers (
    id INTEGER PRIMARY KEY,
    server_id TEXT NOT NULL UNIQUE,
    name TEXT NOT NULL DEFAULT ''
);
-- Mount points, numbered once so that a sample names a disk in two bytes.
CREATE TABLE mounts (
    id INTEGER PRIMARY KEY,
    server INTEGER NOT NULL REFERENCES servers(id) ON DELETE CASCADE,
    path TEXT NOT NULL,
    UNIQUE (server, path)
);
-- One row per sample; `connected` 0 is a round in which the server did not answer.
-- `figures` packs cpu, memory, swap, load, net_rx, net_tx and each disk.
CREATE TABLE samples (
    server INTEGER NOT NULL,
    ts INTEGER NOT NULL,
    connected INTEGER NOT NULL,
    figures BLOB,
    PRIMARY KEY (server, ts)
) WITHOUT ROWID;
-- Five-minute roll-ups with the min, mean and max of each figure, an hour of
-- one server to a row (hour = unix time / 3600; `buckets` packs each bucket
-- with samples, see packed.hpp): one row's overhead for twelve buckets keeps
-- ninety days of a hundred servers small. Keyed by time first, so that rows
-- are appended and pages stay full; one server's range is read by point
-- look-ups.
CREATE TABLE rollups (
    hour INTEGER NOT NULL,
    server INTEGER NOT NULL,
    buckets BLOB NOT NULL,
    PRIMARY KEY (hour, server)
) WITHOUT ROWID;
-- Alert rules: server_id NULL applies to every server.
CREATE TABLE alert_rules (
    id INTEGER PRIMARY KEY,
    server_id TEXT,
    kind TEXT NOT NULL,
    subject TEXT NOT NULL DEFAULT '',
    threshold REAL NOT NULL DEFAULT 0,
    duration INTEGER NOT NULL DEFAULT 0,
    enabled INTEGER NOT NULL DEFAULT 1,
    muted_until INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE alerts (
    id INTEGER PRIMARY KEY,
    rule_id INTEGER NOT NULL,
    server_id TEXT NOT NULL,
    kind TEXT NOT NULL,
    subject TEXT NOT NULL,
    value REAL NOT NULL,
    threshold REAL NOT NULL,
    started INTEGER NOT NULL,
    cleared INTEGER,
    acknowledged INTEGER
);
CREATE INDEX alerts_open ON alerts (cleared);
CREATE INDEX alerts_started ON alerts (started);
-- The packages with an update waiting, as apt's lists stood at `checked`;
-- `first_seen` dates a version's wait for the security-update rule.
CREATE TABLE update_checks (
    server_id TEXT PRIMARY KEY,
    checked INTEGER NOT NULL,
    error TEXT NOT NULL DEFAULT ''
);
CREATE TABLE pending_updates (
    server_id TEXT NOT NULL,
    package TEXT NOT NULL,
    version TEXT NOT NULL,
    installed TEXT NOT NULL,
    origin TEXT NOT NULL,
    security INTEGER NOT NULL,
    first_seen INTEGER NOT NULL,
    PRIMARY KEY (server_id, package)
);
INSERT INTO alert_rules (server_id, kind, subject, threshold, duration) VALUES
    (NULL, 'disk', '', 90, 300),
    (NULL, 'unreachable', '', 0, 180);
)sql";

}  // namespace kovrane::history
