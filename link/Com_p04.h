#pragma once
// CP04: the link to the device's resident loader over one serial port. The
// lower layer owns the port (exclusive open, fixed line settings, bounded
// transfers); the upper layer speaks the loader's command protocol.
// Every failure comes back as a result code, also kept for LastResult.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "platform/serial_api.h"

// Result codes of the link's own; any other non-zero code is a system error
// code as GetLastError numbers it.
inline constexpr std::int32_t kLinkOk = 0;
inline constexpr std::int32_t kLinkNotConnected = 100001;       // the loader never answered 129
inline constexpr std::int32_t kLinkNoReply = 100002;            // read time-outs expired
inline constexpr std::int32_t kLinkRefused = 100003;            // reply other than 132
inline constexpr std::int32_t kLinkNotUnlocked = 100004;        // StartProgramming before Unlock
inline constexpr std::int32_t kLinkAddressOutOfRange = 100007;  // program word address
inline constexpr std::int32_t kLinkNotProgramming = 100009;     // loader not in programming state
inline constexpr std::int32_t kLinkPortNotOpen = 100016;
inline constexpr std::int32_t kLinkWrongIdentity = 100020;  // identity is not "P04"
// A byte from the loader waited where none was due: its replies can no
// longer be matched to the commands. Beyond the table above, which keeps
// its meanings (100021 is the update's own, kImageWithoutEndRecord).
inline constexpr std::int32_t kLinkRepliesOutOfStep = 100022;
// A reply byte read before the command it answers could have left the wire
// (its bytes' own time at the line's rate, from the moment the first was
// handed to the port): it was sent before the command was heard, so it is
// not the reply, and the replies from there on cannot be trusted.
inline constexpr std::int32_t kLinkReplyTooSoon = 100023;
// The port saw a parity, framing, overrun or break error on the line while
// the loader's replies were due: a byte of them may be lost or altered.
inline constexpr std::int32_t kLinkLineError = 100024;
// A checked read's reply that is not two hexadecimal digits.
inline constexpr std::int32_t kLinkNotHexadecimal = 100025;

// Values of LoaderState.
inline constexpr std::int32_t kLoaderIdle = 0;
inline constexpr std::int32_t kLoaderUnlocked = 2;
inline constexpr std::int32_t kLoaderProgramming = 3;

// How a command reaches the port: a write for each byte, as the wizard has
// always sent them, or the command with its arguments in one write, as a
// station serving many ports asks: the same bytes on the line, a ninth of
// the system calls for a program word.
enum class CommandWrites { ByteByByte, Whole };

// The loader operation bytes and failures belong to: the outermost call of
// the link's under way, or the last one made; row: the image row (its line
// in the HEX file, from 1) being programmed by a write it made, 0 for none.
struct LinkOperation {
  const char* name = "";
  std::int32_t row = 0;
};

// "WriteProgramWord, row 123", or the name alone without a row.
std::string Describe(const LinkOperation& operation);

class CP04 {
 public:
  CP04(platform::SerialApi& serial, platform::Clock& clock);
  ~CP04();
  CP04(const CP04&) = delete;
  CP04& operator=(const CP04&) = delete;

  // Serial port channel.
  void SetPort(std::int32_t n);  // negative n keeps the current port
  std::int32_t Open();
  std::int32_t Close();
  std::int32_t SetBaudRate(std::int32_t rate);
  std::int32_t Purge();
  std::int32_t WriteByte(std::uint8_t b);
  std::int32_t ReadByte(std::int32_t& out);
  void Wait(std::uint32_t milliseconds);
  std::int32_t LastResult() const { return ResultCode; }

  // Loader command protocol.
  std::int32_t Connect(std::int32_t seconds);
  std::int32_t Disconnect();
  std::int32_t Unlock();
  std::int32_t ReadIdentity(char (&text)[4]);
  std::int32_t CheckIdentity();
  std::int32_t CheckIdentity(char (&text)[4]);  // text: the identity read
  std::int32_t ReadVariant(std::int32_t& variant);
  std::int32_t SetLoaderBaudRate(std::int32_t rate);
  std::int32_t ReadVersion(unsigned& major, unsigned& minor);
  std::int32_t WriteVersion(std::int32_t major, std::int32_t minor);
  std::int32_t ReadSerialNumber(std::uint32_t& serial);
  std::int32_t ReadDataByte(std::int32_t address, std::int32_t& value);
  // The same for a read-back that proves what was written: a reply that is
  // not two hexadecimal digits fails (kLinkNotHexadecimal) rather than
  // passing for a value, as ReadDataByte's HexPairValue lets it.
  std::int32_t ReadDataByteChecked(std::int32_t address, std::int32_t& value);
  std::int32_t WriteDataByte(std::int32_t address, std::int32_t value);
  std::int32_t ReadDataWord(std::int32_t address, std::int32_t& value);
  std::int32_t StartProgramming();
  std::int32_t EndProgramming();
  std::int32_t WriteProgramWord(std::uint32_t address, std::uint32_t data);
  // The loader owes nothing once the image's last row is written: after a
  // few character times at the current rate, nothing may be waiting, or a
  // reply went unread and the replies taken since were not theirs.
  std::int32_t ExpectSilence();
  std::int32_t SendHexByte(std::uint32_t value);
  std::int32_t ReceiveHexByte(std::int32_t& value, bool acknowledge);
  // The two characters of a byte, each acknowledged when asked.
  std::int32_t ReceiveHexDigits(std::int32_t (&digits)[2], bool acknowledge);
  static std::int32_t HexPairValue(std::uint32_t high, std::uint32_t low);
  static const char* DeviceName() { return "Satellite de la KST90 SII"; }

  // Faster programming, asked for on the command line. Moves the loader and
  // the host to rate, one of the loader's own (IsLoaderRate), and confirms
  // it by reading the variant again at the new rate. Whatever goes wrong on
  // the way, both sides are brought back to 9600. Returns 0 whenever the
  // loader answers at one of the two rates (GetSettings().BaudRate tells
  // which), otherwise the code of the last attempt to reach it.
  std::int32_t ChangeLineRate(std::int32_t rate, std::int32_t variant);
  static bool IsLoaderRate(std::int32_t rate);

  // The image row the next writes program, 0 for none; Connect clears it.
  void SetImageRow(std::int32_t row) { ImageRow = row; }
  void SetCommandWrites(CommandWrites writes) { Writes = writes; }
  const LinkOperation& Operation() const { return Current; }

  // Read access to the link's state.
  bool IsOpen() const { return Handle != platform::kInvalidHandle; }
  std::int32_t GetPort() const { return Port; }
  std::uint32_t GetConnected() const { return Connected; }
  std::int32_t GetLoaderState() const { return LoaderState; }
  std::uint32_t GetRetryLimit() const { return RetryLimit; }
  const platform::Dcb& GetSettings() const { return Settings; }
  const platform::CommTimeouts& GetTimeouts() const { return Timeouts; }

 private:
  std::int32_t Finish(std::int32_t code);  // stores code as ResultCode and returns it
  std::int32_t SystemError();              // Finish with the platform's last error
  // The loader answers each command with a known number of bytes and
  // nothing else, so its replies are matched to the commands by their
  // order: a byte already waiting when a command is to go means that order
  // is lost. Each command of a session is sent only on an empty input.
  std::int32_t InStep();
  // Fails with kLinkLineError when the port saw a line error since it last asked.
  std::int32_t LineClean();
  // Line errors the port saw so far belong to no reply: after the wake-up and
  // a change of rate, where bytes framed at the other rate are expected.
  std::int32_t ForgetLineErrors();
  // A byte that answers the command or acknowledgement written last: read
  // as ReadByte reads, then refused when it came sooner than that command
  // could have been heard (kLinkReplyTooSoon) or the line saw an error.
  std::int32_t ReadReply(std::int32_t& out);
  // The acknowledgement of a character of a hexadecimal reply, which the
  // next character answers.
  std::int32_t WriteAcknowledgement();
  // How long n bytes take on the wire at the port's rate (11 bits each at
  // 8E1), rounded down so that the check built on it errs for the reply.
  std::uint64_t WireMicroseconds(std::uint32_t bytes) const;
  std::int32_t SendCommand(std::uint8_t command) { return SendBytes(&command, 1); }
  // The command, then each argument as two hexadecimal characters.
  template <std::size_t N>
  std::int32_t SendCommand(std::uint8_t command, const std::uint32_t (&arguments)[N]) {
    std::uint8_t bytes[1 + 2 * N] = {command};
    for (std::size_t i = 0; i < N; ++i) HexDigits(arguments[i], &bytes[1 + 2 * i]);
    return SendBytes(bytes, 1 + 2 * N);
  }
  // A command's bytes on an empty input, written as Writes says.
  std::int32_t SendBytes(const std::uint8_t* bytes, std::uint32_t count);
  std::int32_t WriteBytes(const std::uint8_t* bytes, std::uint32_t count);
  // The two characters of a byte's value: only its low byte, as a larger
  // value (a data byte decoded from a malformed image row) would give
  // characters past "F", 141 among them, which the loader takes for commands.
  static void HexDigits(std::uint32_t value, std::uint8_t* digits);
  // Drops what has arrived, without the purge's wait: bytes from before a
  // change of rate, or left by a session that failed, answer nothing to come.
  std::int32_t DropInput();
  std::int32_t ProgramWordExchange(std::uint32_t address, std::uint32_t data);
  // The port set to rate and read back; Settings change only when it took it.
  std::int32_t SetHostRate(std::uint32_t rate);
  std::int32_t SwitchBothSides(std::int32_t rate, std::int32_t variant);
  std::int32_t BackToLineRate(std::int32_t rate, std::int32_t variant);
  std::int32_t ConfirmVariant(std::int32_t variant);

  // Names the operation for as long as it lasts, unless it runs inside another.
  class OperationScope {
   public:
    OperationScope(CP04& link, const char* name, bool row_bound = false);
    ~OperationScope() { --link_.Depth; }
    OperationScope(const OperationScope&) = delete;
    OperationScope& operator=(const OperationScope&) = delete;

   private:
    CP04& link_;
  };

  platform::SerialApi& serial_;
  platform::Clock& clock_;

  platform::PortHandle Handle = platform::kInvalidHandle;
  platform::Dcb Settings{};
  platform::Dcb SavedSettings{};
  platform::CommTimeouts Timeouts{};
  platform::CommTimeouts SavedTimeouts{};
  std::int32_t Port = 2;
  std::uint32_t Connected = 0;
  std::int32_t LoaderState = kLoaderIdle;
  std::int32_t ResultCode = kLinkOk;
  std::uint32_t RetryLimit = 0;  // a refused program word is not sent again
  LinkOperation Current;
  std::int32_t Depth = 0;  // operations under way, nested
  std::int32_t ImageRow = 0;
  CommandWrites Writes = CommandWrites::ByteByByte;
  // The earliest instant, on the clock's microseconds, at which a reply to
  // what was written last can have been read.
  std::uint64_t ReplyNotBefore = 0;
};
