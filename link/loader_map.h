#pragma once
// The device's resident loader as the link and the update see it: its
// command and status bytes, and the map of the device's memories.

#include <cstdint>

namespace loader {

// Command bytes.
inline constexpr std::uint8_t kCmdLeave = 4;
inline constexpr std::uint8_t kCmdWakeUp = 128;
inline constexpr std::uint8_t kCmdUnlock = 131;
inline constexpr std::uint8_t kCmdReadIdentity = 134;
inline constexpr std::uint8_t kCmdReadVariant = 135;
inline constexpr std::uint8_t kCmdReadDataByte = 137;
inline constexpr std::uint8_t kCmdWriteDataByte = 139;
inline constexpr std::uint8_t kCmdWriteProgramWord = 141;
inline constexpr std::uint8_t kCmdStartProgramming = 144;
inline constexpr std::uint8_t kCmdEndProgramming = 145;
inline constexpr std::uint8_t kCmdSetBaudRate = 158;

// Status bytes.
inline constexpr std::int32_t kReady = 129;
inline constexpr std::int32_t kAck = 132;
inline constexpr std::int32_t kGiveUp = 133;  // wake-up answer on which the link lets the port go

inline constexpr char kExpectedIdentity[] = "P04";

// Program memory, in words: the loader takes words from kFirstProgramWord
// to below kProgramWordLimit; the image rows address it up to
// kProgramMemoryEnd, the rest of the device's program space.
inline constexpr std::uint32_t kFirstProgramWord = 48;
inline constexpr std::uint32_t kProgramWordLimit = 7104;
inline constexpr std::uint32_t kProgramMemoryEnd = 8192;

// Data memory (EEPROM), in bytes; image rows address it from word
// kDataMemoryRowAddress on.
inline constexpr std::int32_t kDataMemorySize = 256;
inline constexpr std::int32_t kDataMemoryRowAddress = 8448;
inline constexpr std::int32_t kSerialNumberAddress = 120;  // 4 bytes, least significant first
inline constexpr std::int32_t kVersionMajorAddress = 126;
inline constexpr std::int32_t kVersionMinorAddress = 127;

// Data bytes that identify the device rather than hold firmware: the serial
// number and the version stamp.
constexpr bool IsIdentityByte(std::int32_t address) {
  return (address >= kSerialNumberAddress && address < kSerialNumberAddress + 4) ||
         address == kVersionMajorAddress || address == kVersionMinorAddress;
}

}  // namespace loader
