/*
 * Simulates the loader one received byte at a time: ReceiveTimed logs the byte, applies the line
 * faults, and hands it to the Handle state machine, which moves between asleep, command,
 * parameter-collecting and hex-sending states. Commands that take arguments go through
 * ExpectParameters, gather hexadecimal pairs, and then run in Execute, which writes the program
 * and data memories and picks the answer. Multi-character replies are queued by StartHexReply and
 * released one character per acknowledgement. Once Replay is given a script, recorded bytes are
 * returned instead and the state machine is bypassed. DumpMemories and LoadMemories write and read
 * back the same text layout.
 */
#include "simulator/loader_device.h"

#include "simulator/line.h"

#include <charconv>
#include <cstdio>
#include <sstream>
#include <string>
#include <string_view>

namespace sim {

namespace {

constexpr std::uint8_t kProgramHighMask = 0x6D;  // the host XORs these into every word exchange
constexpr std::uint8_t kProgramLowMask = 0xD2;
// Under the garbage fault, every byte the device sends is replaced by this one, after the answer
// is fully built.
constexpr std::uint8_t kJunk = 0xF0;
constexpr std::uint8_t kFarewell = kAck;       // any byte answers the leave command
constexpr std::uint8_t kOtherRateByte = 0x00;  // a second byte after 158's 132 other than ours

// Accepts uppercase digits only, so a lowercase parameter character counts as a non-digit and ends
// the command with a refusal.
std::optional<std::uint8_t> HexDigitValue(std::uint8_t c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
  return std::nullopt;
}

// A whole string of hexadecimal digits, as the dump writes them.
std::optional<unsigned> HexNumber(std::string_view text) {
  // from_chars accepts both letter cases, but the end and error checks reject a sign, a prefix,
  // any trailing text, or a value that overflows unsigned.
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Only the low four bits are used, so StartHexReply can pass a whole byte for its low digit and a
// shifted byte for its high digit.
char HexDigit(unsigned value) {
  return "0123456789ABCDEF"[value & 0xF];
}

}  // namespace

// Only these ten divisor codes are known; any other makes command 158 answer with a refusal and
// leaves the rate unchanged.
std::optional<std::uint32_t> RateForDivisor(std::uint8_t divisor) {
  switch (divisor) {
    case 255:
      return 4800;
    case 129:
      return 9600;
    case 86:
      return 14400;
    case 64:
      return 19200;
    case 32:
      return 38400;
    case 21:
      return 56000;
    case 20:
      return 57600;
    case 10:
      return 115200;
    case 9:
      return 128000;
    case 4:
      return 256000;
    default:
      return std::nullopt;
  }
}

LoaderDevice::LoaderDevice(DeviceConfig config) : config_(std::move(config)) {
  program_.fill(kErasedWord);
  data_.fill(kErasedByte);
  // Stores the serial number low byte first at addresses 120 to 123; every other data byte apart
  // from the two version bytes stays erased.
  for (std::size_t i = 0; i < 4; ++i) {
    data_[kSerialNumberAddress + i] = static_cast<std::uint8_t>(config_.serial_number >> (8 * i));
  }
  data_[kVersionMajorAddress] = config_.version_major;
  data_[kVersionMinorAddress] = config_.version_minor;
}

bool LoaderDevice::Dead() const {
  return faults_.silent ||
         (faults_.silent_after_bytes && bytes_received_ > *faults_.silent_after_bytes);
}

// Same answer as ReceiveTimed, with the timing dropped.
std::vector<std::uint8_t> LoaderDevice::Receive(std::uint8_t byte) {
  std::vector<std::uint8_t> bytes;
  for (const SentByte& sent : ReceiveTimed(byte)) bytes.push_back(sent.byte);
  return bytes;
}

void LoaderDevice::Replay(std::vector<ReplayedByte> script) {
  replay_ = std::move(script);
  replayed_ = 0;
  // Setting the rate from the first recorded byte makes the first answer go at its recorded rate,
  // even before any host byte has been heard.
  if (!replay_->empty()) baud_rate_ = replay_->front().rate;
}

std::vector<SentByte> LoaderDevice::ReceiveTimed(std::uint8_t byte) {
  // The count and the log include every byte, even on a dead or replaying device, so lost_byte and
  // silent_after_bytes refer to the same numbering as BytesReceived.
  ++bytes_received_;
  log_.push_back({Direction::kToDevice, byte});
  if (replay_) {
    std::vector<SentByte> answer;
    // Sends every recorded byte whose host_byte count has been reached, so one host byte can
    // release several answers or none.
    for (; replayed_ < replay_->size() && (*replay_)[replayed_].host_byte <= bytes_received_;
         ++replayed_) {
      const ReplayedByte& recorded = (*replay_)[replayed_];
      // Recorded as read, so its own byte time before that.
      const std::uint64_t own = ByteTimeUs(recorded.rate);
      // The recorded time marks the end of the byte; subtracting its own byte time gives its
      // start. At 9600 baud, after_us 3000 becomes idle 3000 - 1146 = 1854, and it never drops
      // below zero.
      answer.push_back(
          {recorded.byte,
           static_cast<std::uint32_t>(recorded.after_us > own ? recorded.after_us - own : 0),
           true});
      log_.push_back({Direction::kFromDevice, recorded.byte});
    }
    // The rate the next bytes go at, which the line reads before the next byte.
    if (replayed_ < replay_->size()) baud_rate_ = (*replay_)[replayed_].rate;
    return answer;
  }
  // With silent_after_bytes 5, bytes one to five are answered and the sixth onward are not.
  if (Dead()) return {};
  std::vector<SentByte> answer;
  // A stray armed by the previous program word goes first, at_once, even if the byte just received
  // is then lost.
  if (stray_armed_) answer.push_back({kAck, 0, true});
  stray_armed_ = false;
  // A lost byte never reaches Handle, so the state machine acts as if that byte was never sent.
  if (faults_.lost_byte != bytes_received_) {
    stray_last_ = false;
    for (const std::uint8_t sent : Handle(byte)) answer.push_back({sent});
    // Only the final byte, the appended stray 132, gets the configured idle gap after the
    // acknowledgement.
    if (stray_last_) answer.back().idle_us = faults_.stray_delay_us;
  }
  std::vector<SentByte> reaching_host;
  for (SentByte sent : answer) {
    if (faults_.garbage) sent.byte = kJunk;
    log_.push_back({Direction::kFromDevice, sent.byte});
    // Lost reply bytes are still counted and logged, so lost_reply_byte numbers every byte the
    // device sent, matching BytesSent.
    if (faults_.lost_reply_byte != ++bytes_sent_) reaching_host.push_back(sent);
  }
  return reaching_host;
}

std::vector<std::uint8_t> LoaderDevice::Handle(std::uint8_t byte) {
  switch (state_) {
    case State::kAsleep:
      // Asleep, the loader listens for the wake-up alone.
      if (byte != kWakeUp) return {};
      if (faults_.give_up_on_wake_up) return {kGiveUp};
      state_ = State::kCommand;
      return {kReady};
    case State::kCommand:
      return Command(byte);
    case State::kParameters: {
      const auto digit = HexDigitValue(byte);
      if (!digit) {
        state_ = State::kCommand;
        return {kRefusal};
      }
      if (pending_digit_.empty()) {
        pending_digit_ = static_cast<char>(byte);
      } else {
        const auto high = *HexDigitValue(static_cast<std::uint8_t>(pending_digit_[0]));
        parameters_.push_back(static_cast<std::uint8_t>(high * 16 + *digit));
        pending_digit_.clear();
      }
      // With four characters expected, the fourth digit completes the second byte, 2 * 2 is no
      // longer below 4, and Execute runs.
      if (parameters_.size() * 2 < parameter_characters_) return {};
      state_ = State::kCommand;
      return Execute();
    }
    case State::kSendingHex:
      // Each character of a reply waits for its 132; anything else breaks
      // the reply off and counts as the next command.
      if (byte != kAck) {
        hex_out_.clear();
        state_ = State::kCommand;
        return Command(byte);
      }
      // For identity "P04" there are six characters: StartHexReply sends the first, the next five
      // 132s each release one, and the sixth 132 gets no reply and returns to command state.
      if (hex_out_.empty()) {
        state_ = State::kCommand;
        return {};
      }
      {
        const auto next = static_cast<std::uint8_t>(hex_out_.front());
        hex_out_.erase(0, 1);
        return {next};
      }
  }
  return {};
}

bool LoaderDevice::Refuses(std::uint8_t command) const {
  return faults_.refused_command && *faults_.refused_command == command;
}

std::vector<std::uint8_t> LoaderDevice::Command(std::uint8_t command) {
  switch (command) {
    case kWakeUp:
      // A wake-up from an already awake loader gets the same answer again and changes no state.
      return {faults_.give_up_on_wake_up ? kGiveUp : kReady};
    case kUnlock:
      if (!Refuses(command)) unlocked_ = true;
      return Acknowledge(!Refuses(command));
    case kReadIdentity: {
      if (Refuses(command)) return {kRefusal};
      std::vector<std::uint8_t> identity(config_.identity.begin(), config_.identity.end());
      identity.resize(3, ' ');
      return StartHexReply(identity);
    }
    case kReadVariant:
      if (Refuses(command)) return {kRefusal};
      return StartHexReply({config_.variant});
    case kReadDataByte:
      return ExpectParameters(command, 2);
    case kWriteDataByte:
      return ExpectParameters(command, 4);
    case kWriteProgramWord:
      return ExpectParameters(command, 8);
    case kStartProgramming: {
      // Programming starts only after a successful unlock; without one the answer is a refusal.
      const bool accepted = unlocked_ && !Refuses(command);
      if (accepted) programming_ = true;
      return Acknowledge(accepted);
    }
    case kEndProgramming:
      programming_ = false;
      return {};
    case kSetBaudRate:
      return ExpectParameters(command, 2);
    case kLeave:
      // Leaving also clears unlock and programming, so the next session has to unlock again.
      state_ = State::kAsleep;
      unlocked_ = false;
      programming_ = false;
      return {kFarewell};
    default:
      return {};  // not a command: ignored
  }
}

// The counts passed here are hex characters, not bytes: 2, 4 and 8 give one, two and four
// parameter bytes for Execute to index.
std::vector<std::uint8_t> LoaderDevice::ExpectParameters(std::uint8_t command,
                                                         std::size_t characters) {
  command_ = command;
  parameter_characters_ = characters;
  parameters_.clear();
  pending_digit_.clear();
  state_ = State::kParameters;
  return {};
}

std::vector<std::uint8_t> LoaderDevice::Execute() {
  const std::vector<std::uint8_t>& p = parameters_;
  switch (command_) {
    case kReadDataByte:
      if (Refuses(command_)) return {kRefusal};
      return StartHexReply({data_[p[0]]});
    case kWriteDataByte:
      if (Refuses(command_) || faults_.refused_data_address == p[0]) return {kRefusal};
      data_[p[0]] =
          faults_.misstored_data_address == p[0] ? static_cast<std::uint8_t>(~p[1]) : p[1];
      if (faults_.stray_after_data_address == p[0]) return {kAck, kAck};
      return {kAck};
    case kWriteProgramWord: {
      // The count goes up before the drop check, so a dropped word still takes its number and the
      // numbering of later faults does not shift.
      ++program_words_received_;
      if (faults_.dropped_program_word == program_words_received_) return {};
      // Each parameter byte is XORed with its mask: p[0] = 0x6D and p[1] = 0xD3 give address 0 *
      // 256 + 1 = 1.
      const std::size_t address = static_cast<std::size_t>(p[0] ^ kProgramHighMask) * 256 +
                                  static_cast<std::size_t>(p[1] ^ kProgramLowMask);
      const auto word =
          static_cast<std::uint16_t>((p[2] ^ kProgramHighMask) * 256 + (p[3] ^ kProgramLowMask));
      const bool refused_here =
          faults_.refused_program_word && *faults_.refused_program_word == program_words_received_;
      const bool accepted =
          programming_ && address < kProgramWords && !refused_here && !Refuses(command_);
      if (accepted) program_[address] = word;
      std::vector<std::uint8_t> answer = Acknowledge(accepted);
      if (faults_.stray_after_program_word == program_words_received_) {
        if (faults_.stray_during_next_command) {
          stray_armed_ = true;
        } else {
          answer.push_back(kAck);
          stray_last_ = true;
        }
      }
      return answer;
    }
    case kSetBaudRate: {
      const auto rate = RateForDivisor(p[0]);
      if (!rate || Refuses(command_)) return {kRefusal};
      // 132 and one more byte still go at the old rate; the new one follows.
      if (!faults_.keeps_rate_after_ack) baud_rate_ = *rate;
      return {kAck, faults_.other_byte_after_rate_ack ? kOtherRateByte : kAck};
    }
    default:
      return {};
  }
}

// Each caller passes at least one value, which front() needs; two characters go out per value,
// high digit first.
std::vector<std::uint8_t> LoaderDevice::StartHexReply(std::vector<std::uint8_t> values) {
  hex_out_.clear();
  for (const std::uint8_t value : values) {
    hex_out_ += HexDigit(value >> 4u);
    hex_out_ += HexDigit(value);
  }
  const auto first = static_cast<std::uint8_t>(hex_out_.front());
  hex_out_.erase(0, 1);
  state_ = State::kSendingHex;
  return {first};
}

std::vector<std::uint8_t> LoaderDevice::Acknowledge(bool accepted) {
  return {accepted ? kAck : kRefusal};
}

std::vector<std::uint8_t> LoaderDevice::BytesInLog(Direction direction) const {
  std::vector<std::uint8_t> bytes;
  for (const LogEntry& entry : log_) {
    if (entry.direction == direction) bytes.push_back(entry.byte);
  }
  return bytes;
}

void LoaderDevice::PrintLog(std::ostream& out) const {
  char line[16];
  for (const LogEntry& entry : log_) {
    std::snprintf(line, sizeof line, "%s %02X\n",
                  entry.direction == Direction::kToDevice ? "->" : "<-", entry.byte);
    out << line;
  }
}

void LoaderDevice::DumpMemories(std::ostream& out) const {
  char cell[16];
  out << "program memory (words)";
  for (std::size_t address = 0; address < kProgramWords; ++address) {
    if (address % 8 == 0) {
      // Each line starts with a newline, so the header stays on its own line and the final '\n'
      // ends the last row; that makes 1024 program rows and 16 data rows.
      std::snprintf(cell, sizeof cell, "\n%04zX:", address);
      out << cell;
    }
    std::snprintf(cell, sizeof cell, " %04X", static_cast<unsigned>(program_[address]));
    out << cell;
  }
  out << "\ndata memory (bytes)";
  for (std::size_t address = 0; address < kDataBytes; ++address) {
    if (address % 16 == 0) {
      std::snprintf(cell, sizeof cell, "\n%02zX:", address);
      out << cell;
    }
    std::snprintf(cell, sizeof cell, " %02X", static_cast<unsigned>(data_[address]));
    out << cell;
  }
  out << '\n';
}

bool LoaderDevice::LoadMemories(std::istream& in) {
  // The rows are parsed into these locals, and the members change only once the whole text has
  // been accepted.
  std::array<std::uint16_t, kProgramWords> program{};
  std::array<std::uint8_t, kDataBytes> data{};
  std::size_t program_cells = 0;
  std::size_t data_cells = 0;
  bool in_data = false;
  std::string line;
  while (std::getline(in, line)) {
    if (line == "program memory (words)") continue;
    if (line == "data memory (bytes)") {
      in_data = true;
      continue;
    }
    // "ADDR: CELL CELL ...", each line starting where the previous ended.
    std::istringstream cells(line);
    std::string address_text;
    if (!(cells >> address_text) || address_text.back() != ':') return false;
    address_text.pop_back();
    const std::optional<unsigned> address = HexNumber(address_text);
    // The row address has to equal the number of cells read so far in its section, for example
    // "0008:" after eight program words; an address that fails to parse compares unequal and
    // rejects the text.
    if (address != (in_data ? data_cells : program_cells)) return false;
    std::string cell;
    while (cells >> cell) {
      const std::optional<unsigned> value = HexNumber(cell);
      // Each cell has to be exactly four digits for words and two for bytes, so "FF" in the
      // program section is rejected.
      if (!value || cell.size() != (in_data ? 2u : 4u)) return false;
      if (in_data) {
        if (data_cells == kDataBytes) return false;
        data[data_cells++] = static_cast<std::uint8_t>(*value);
      } else {
        if (program_cells == kProgramWords) return false;
        program[program_cells++] = static_cast<std::uint16_t>(*value);
      }
    }
  }
  // A dump that is cut short, or that lacks the data section, is rejected as a whole.
  if (program_cells != kProgramWords || data_cells != kDataBytes) return false;
  program_ = program;
  data_ = data;
  return true;
}

}  // namespace sim
