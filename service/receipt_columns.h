#pragma once
// The receipt of one update attempt: its columns, defined once here, in the
// order the history has them. Every writer (the history's CSV line, the
// queue's line, the JSON end event, the screen, the shift report) takes
// them from this table. A column is added at the end, with the schema
// version raised, so that files written before read the same.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Raised with each column added; the queue's and the JSON's lines name it.
inline constexpr int kReceiptSchema = 2;

enum class ReceiptColumn {
  When,               // local date and time of the start, with its offset
  Port,               // "COM3"
  SerialNumber,       // ten digits, as the screen shows it; empty until read
  Variant,            // as read from the device
  VersionBefore,      // "2.9", as read from the device
  Image,              // the image's name
  Outcome,            // the attempt's words
  Seconds,            // the attempt's duration, "41.5"
  Reinstall,          // "reinstall" with --reinstall
  Rate,               // the line rate programming ran at
  PortAdvice,         // what stood in the way of the port, lines joined by "; "
  VersionAfter,       // "3.5 (read back)", "3.5 (written)", empty when not updated
  ImageSha256,        // the image's SHA-256
  DataBytesVerified,  // --verify: data bytes found as written
  AdapterSerial,      // the USB adapter's serial number, where the system tells it
  ProgramVersion,     // this program's
  Started,            // ISO 8601 UTC
  Ended,              // ISO 8601 UTC
  Status,             // the exit status of the outcome
  Uuid,               // random (version 4), made as the attempt starts
  RepeatOf,           // station: the first attempt's start (UTC) of a serial number seen before
  // How far the version stamp went: "not-sent", "partial", "acknowledged",
  // "read-back" (schema 2).
  Stamp,
  // What the device holds after: "untouched", "partial-image", "complete",
  // "stamp-partial" (schema 2).
  Holds,
};

inline constexpr std::size_t kReceiptColumnCount =
    static_cast<std::size_t>(ReceiptColumn::Holds) + 1;

struct ReceiptColumnName {
  ReceiptColumn column;
  const char* key;      // the queue's and the JSON's name
  const char* heading;  // the history's and the report's head
};

// Every column, in the history's order.
inline constexpr const std::array<ReceiptColumnName, kReceiptColumnCount> kReceiptColumns = {{
    {ReceiptColumn::When, "when", "Date and time"},
    {ReceiptColumn::Port, "port", "Port"},
    {ReceiptColumn::SerialNumber, "serial", "Serial number"},
    {ReceiptColumn::Variant, "variant", "Variant"},
    {ReceiptColumn::VersionBefore, "version_before", "Version"},
    {ReceiptColumn::Image, "image", "Image"},
    {ReceiptColumn::Outcome, "words", "Outcome"},
    {ReceiptColumn::Seconds, "seconds", "Seconds"},
    {ReceiptColumn::Reinstall, "reinstall", "Reinstall"},
    {ReceiptColumn::Rate, "rate", "Line rate"},
    {ReceiptColumn::PortAdvice, "port_advice", "Port advice"},
    {ReceiptColumn::VersionAfter, "version_after", "Version after"},
    {ReceiptColumn::ImageSha256, "image_sha256", "Image SHA-256"},
    {ReceiptColumn::DataBytesVerified, "data_bytes_verified", "Data bytes verified"},
    {ReceiptColumn::AdapterSerial, "adapter_serial", "Adapter serial"},
    {ReceiptColumn::ProgramVersion, "program_version", "Program version"},
    {ReceiptColumn::Started, "started", "Started (UTC)"},
    {ReceiptColumn::Ended, "ended", "Ended (UTC)"},
    {ReceiptColumn::Status, "status", "Status"},
    {ReceiptColumn::Uuid, "uuid", "UUID"},
    {ReceiptColumn::RepeatOf, "repeat_of", "Repeat of"},
    {ReceiptColumn::Stamp, "stamp", "Stamp"},
    {ReceiptColumn::Holds, "holds", "Device holds"},
}};

class Receipt {
 public:
  std::string& operator[](ReceiptColumn column) { return values_[Index(column)]; }
  const std::string& operator[](ReceiptColumn column) const { return values_[Index(column)]; }
  bool operator==(const Receipt&) const = default;

 private:
  static std::size_t Index(ReceiptColumn column) { return static_cast<std::size_t>(column); }
  std::array<std::string, kReceiptColumnCount> values_{};
};

// The receipt as one line of the queue, without its line end: a flat JSON
// object, {"receipt":1,"uuid":"...",...}, every column a string.
std::string ReceiptLine(const Receipt& receipt);
// The receipt of a queue's line; empty for a line that is not one (a torn
// write). A column this build does not know is left out; one it knows and
// the line lacks is empty.
std::optional<Receipt> ParseReceiptLine(std::string_view line);

// A JSON string, with what JSON requires escaped.
std::string JsonString(std::string_view text);

// A random (version 4) UUID, "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx".
std::string NewUuid();
