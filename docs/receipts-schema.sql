-- The receipts' tables, as --receipts-init creates them.
BEGIN;
CREATE TABLE IF NOT EXISTS schema_version (
  version integer PRIMARY KEY,
  applied timestamptz NOT NULL DEFAULT now()
);

-- version 1
CREATE TABLE stations (
  station_id text PRIMARY KEY,
  first_seen timestamptz NOT NULL DEFAULT now()
);
CREATE TABLE receipts (
  uuid uuid PRIMARY KEY,
  station_id text NOT NULL REFERENCES stations,
  operator text,
  port text,
  adapter_serial text,
  serial_number text,
  variant text,
  version_before text,
  version_after text,
  image text,
  image_sha256 text,
  outcome text NOT NULL,
  exit_status integer,
  started timestamptz,
  ended timestamptz,
  program_version text,
  receipt_version integer,
  receipt text NOT NULL,
  received timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX receipts_serial ON receipts (serial_number, started);
CREATE INDEX receipts_started ON receipts (started);
INSERT INTO schema_version (version) VALUES (1);
COMMIT;
