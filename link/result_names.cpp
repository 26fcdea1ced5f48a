/*
 * Turns a result code into a short English phrase, and into that phrase with the number after it
 * for printing. ResultName covers the link's own codes, the update's image code and the system
 * error codes the serial layers report, and DescribeResult builds its text on it.
 */
#include "link/result_names.h"

#include "link/Com_p04.h"

// One switch serves both kinds of code: each system code is cast to the signed width of the link's
// codes so that it can stand as a case label. Every answer is a string literal, so the returned
// pointer stays valid for the program's whole run.
const char* ResultName(std::int32_t code) {
  switch (code) {
    case kLinkOk:
      return "no error";
    case kLinkNotConnected:
      return "the loader did not answer the wake-up";
    case kLinkNoReply:
      return "no reply within the time-outs";
    case kLinkRefused:
      return "the device refused the command";
    case kLinkNotUnlocked:
      return "programming started before the unlock";
    case kLinkAddressOutOfRange:
      return "address outside the memory the update may write";
    case kLinkNotProgramming:
      return "the loader is not programming";
    case kLinkPortNotOpen:
      return "the port is not open";
    case kLinkWrongIdentity:
      return "the device is not a P04 loader";
    case kLinkRepliesOutOfStep:
      return "a byte came from the device unasked: its replies no longer match the commands";
    case kLinkReplyTooSoon:
      return "a reply came sooner than its command could have reached the device";
    case kLinkLineError:
      return "the line garbled a reply (parity, framing, overrun or break)";
    case kLinkNotHexadecimal:
      return "the reply is not two hexadecimal digits";
    case kImageWithoutEndRecord:
      return "the firmware image ends without its end record";
    case static_cast<std::int32_t>(platform::kErrorFileNotFound):
      return "no such serial port";
    case static_cast<std::int32_t>(platform::kErrorAccessDenied):
      return "access denied: the port is in use or not permitted";
    case static_cast<std::int32_t>(platform::kErrorInvalidHandle):
      return "the port's handle is not valid";
    case static_cast<std::int32_t>(platform::kErrorNotEnoughMemory):
      return "not enough memory";
    case static_cast<std::int32_t>(platform::kErrorGenFailure):
      return "the port does not work";
    case static_cast<std::int32_t>(platform::kErrorSharingViolation):
      return "the port is held by another program";
    case static_cast<std::int32_t>(platform::kErrorInvalidParameter):
      return "the port refused the line settings";
    case static_cast<std::int32_t>(platform::kErrorSemTimeout):
      return "a write timed out";
    case static_cast<std::int32_t>(platform::kErrorOperationAborted):
      return "the transfer was aborted";
    case static_cast<std::int32_t>(platform::kErrorIoDevice):
      return "input/output error on the port";
    case static_cast<std::int32_t>(platform::kErrorDeviceNotConnected):
      return "the adapter is not connected";
    // Any code without a case here reads as this generic phrase, including a system code the
    // serial layer may report beyond this list. DescribeResult still shows the number, so the code
    // itself is never lost.
    default:
      return "system error";
  }
}

// The number follows the phrase in parentheses. For example, kImageWithoutEndRecord gives "the
// firmware image ends without its end record (100021)".
std::string DescribeResult(std::int32_t code) {
  return std::string(ResultName(code)) + " (" + std::to_string(code) + ")";
}
