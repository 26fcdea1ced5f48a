// The simulated loader on its own: answers byte by byte, memories, faults.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "simulator/loader_device.h"

namespace {

using sim::LoaderDevice;

// Feeds text to the device and returns everything it answered.
std::string Exchange(LoaderDevice& device, const std::string& to_device) {
  // Each byte's reply, possibly empty, is appended in order, so the result is the whole answer
  // stream for the text.
  std::string answer;
  for (const char c : to_device) {
    for (const std::uint8_t b : device.Receive(static_cast<std::uint8_t>(c))) {
      answer += static_cast<char>(b);
    }
  }
  return answer;
}

// Sends the wake-up and discards its reply, so the returned device starts awake.
LoaderDevice AwakeDevice(sim::DeviceConfig config = {}) {
  LoaderDevice device(std::move(config));
  Exchange(device, "\x80");
  return device;
}

TEST(LoaderDeviceTest, AnswersEachCommandAsTheProtocolSays) {
  const struct {
    const char* what;
    std::string setup;  // sent first, answer ignored
    std::string to_device;
    std::string from_device;
  } cases[] = {
      {"wake-up", "", "\x80", "\x81"},
      {"unlock", "", "\x83", "\x84"},
      {"identity, one character per acknowledgement", "", "\x86\x84\x84\x84\x84\x84\x84", "503034"},
      {"variant", "", "\x87\x84\x84", "01"},
      {"data byte 127", "",
       "\x89"
       "7F\x84\x84",
       "04"},
      {"data write", "",
       "\x8B"
       "10AA",
       "\x84"},
      {"program word before start", "",
       "\x8D"
       "6DD26DD2",
       "\x15"},
      {"start before unlock", "", "\x90", "\x15"},
      {"start after unlock", "\x83", "\x90", "\x84"},
      {"program word", "\x83\x90",
       "\x8D"
       "6CF1522D",
       "\x84"},
      {"program word beyond the memory", "\x83\x90",
       "\x8D"
       "4DD26DD2",
       "\x15"},
      {"end programming answers nothing", "\x83\x90", "\x91", ""},
      {"baud rate", "",
       "\x9E"
       "0A",
       "\x84\x84"},
      {"unknown divisor", "",
       "\x9E"
       "11",
       "\x15"},
      {"not a hexadecimal digit", "",
       "\x89"
       "g",
       "\x15"},
      {"leave", "", "\x04", "\x84"},
      {"not a command", "", "\x42", ""},
  };
  // A fresh device per case keeps one case's unlock or programming state out of the next; the
  // setup bytes put it in the state the case needs.
  for (const auto& c : cases) {
    LoaderDevice device = AwakeDevice();
    Exchange(device, c.setup);
    EXPECT_EQ(Exchange(device, c.to_device), c.from_device) << c.what;
  }
}

TEST(LoaderDeviceTest, StoresWhatItIsSentUnmasked) {
  LoaderDevice device = AwakeDevice();
  Exchange(device,
           "\x83\x90\x8D"
           "6CF1522D\x8B"
           "10AA");
  // The word is kept as sent, 0x3FFF, with no mask; the next cell stays erased, and the data write
  // puts 0xAA at 0x10.
  EXPECT_EQ(device.program()[0x123], 0x3FFF);
  EXPECT_EQ(device.program()[0x124], sim::kErasedWord);
  EXPECT_EQ(device.data()[0x10], 0xAA);
  EXPECT_EQ(device.ProgramWordsReceived(), 1u);
}

TEST(LoaderDeviceTest, AsleepItHearsOnlyTheWakeUpAndLeavingPutsItBackToSleep) {
  LoaderDevice device;
  EXPECT_EQ(Exchange(device, "\x83\x86\x04"), "");
  EXPECT_EQ(Exchange(device, "\x80\x83\x04"), "\x81\x84\x84");
  // The leave at the end of the second exchange is answered and puts the device back to sleep,
  // clearing the unlock too.
  EXPECT_FALSE(device.Awake());
  EXPECT_FALSE(device.Unlocked());
  EXPECT_EQ(Exchange(device, "\x83"), "");
}

TEST(LoaderDeviceTest, SwitchesItsRateAfterAnsweringAtTheOldOne) {
  LoaderDevice device = AwakeDevice();
  EXPECT_EQ(Exchange(device,
                     "\x9E"
                     "0"),
            "");
  // After the command and one digit nothing is answered and the rate is unchanged; the second
  // digit completes the command.
  EXPECT_EQ(device.BaudRate(), 9600u);
  EXPECT_EQ(Exchange(device, "A"), "\x84\x84");
  // Both acknowledgements went out at the old rate; only then is the rate 115200.
  EXPECT_EQ(device.BaudRate(), 115200u);
  Exchange(device,
           "\x9E"
           "81");
  EXPECT_EQ(device.BaudRate(), 9600u);
}

TEST(LoaderDeviceTest, KeepsSerialNumberAndVersionInItsDataMemory) {
  LoaderDevice device({.serial_number = 0x17D78400, .version_major = 2, .version_minor = 9});
  const std::vector<std::uint8_t> identity(device.data().begin() + 120,
                                           device.data().begin() + 128);
  // The serial number is stored low byte first: 0x17D78400 gives 00 84 D7 17 at 120 to 123, then
  // two 0xFF bytes, then major 2 and minor 9 at 126 and 127.
  EXPECT_EQ(identity, (std::vector<std::uint8_t>{0x00, 0x84, 0xD7, 0x17, 0xFF, 0xFF, 2, 9}));
}

TEST(LoaderDeviceTest, InjectedFaultsFire) {
  // Each fault gets its own device, so the reply can come from that fault alone.
  LoaderDevice give_up;
  give_up.faults().give_up_on_wake_up = true;
  EXPECT_EQ(Exchange(give_up, "\x80"), "\x85");

  LoaderDevice garbage;
  garbage.faults().garbage = true;
  EXPECT_EQ(Exchange(garbage, "\x80"), "\xF0");

  LoaderDevice silent;
  silent.faults().silent = true;
  EXPECT_EQ(Exchange(silent, "\x80"), "");
  EXPECT_EQ(silent.BytesReceived(), 1u);

  LoaderDevice dies = AwakeDevice();
  dies.faults().silent_after_bytes = 2;
  // The wake-up was byte 1, so with a limit of 2 the first unlock is answered and the second is
  // not.
  EXPECT_EQ(Exchange(dies, "\x83\x83"), "\x84");

  LoaderDevice refuses = AwakeDevice();
  refuses.faults().refused_command = sim::kUnlock;
  EXPECT_EQ(Exchange(refuses, "\x83"), "\x15");
  EXPECT_FALSE(refuses.Unlocked());

  LoaderDevice third_word = AwakeDevice();
  third_word.faults().refused_program_word = 3;
  // Replies run unlock, start, then one per word; the third word is refused and its cell stays
  // erased, while the fourth is still stored.
  EXPECT_EQ(Exchange(third_word,
                     "\x83\x90\x8D"
                     "6DA26DD2\x8D"
                     "6DA36DD2\x8D"
                     "6DA06DD2\x8D"
                     "6DA16DD2"),
            "\x84\x84\x84\x84\x15\x84");
  EXPECT_EQ(third_word.program()[0x72], sim::kErasedWord);
  EXPECT_EQ(third_word.program()[0x73], 0);

  // The second unlock never arrives; the third is answered.
  LoaderDevice loses_one_in = AwakeDevice();
  loses_one_in.faults().lost_byte = 3;
  // Bytes are counted from the wake-up, so byte 3 is the second unlock.
  EXPECT_EQ(Exchange(loses_one_in, "\x83\x83\x83"), "\x84\x84");

  // The first character of the variant is lost; the loader still waits for its 132.
  LoaderDevice loses_one_out = AwakeDevice();
  loses_one_out.faults().lost_reply_byte = 2;
  // Replies are counted likewise: the wake-up's reply is 1, so reply 2 is the variant's first
  // character.
  EXPECT_EQ(Exchange(loses_one_out, "\x87"), "");
  EXPECT_EQ(Exchange(loses_one_out, "\x84\x84"), "1");
}

// The faults that put replies out of step with the commands, and those of
// one data byte: each changes the exchange it is set for and no other.
TEST(LoaderDeviceTest, OutOfStepAndDataByteFaultsFire) {
  LoaderDevice device = AwakeDevice({.version_major = 2, .version_minor = 4});
  device.faults().stray_after_program_word = 1;
  device.faults().dropped_program_word = 2;
  device.faults().refused_data_address = sim::kVersionMajorAddress;
  device.faults().misstored_data_address = sim::kVersionMinorAddress;
  EXPECT_EQ(Exchange(device, "\x83\x90"), "\x84\x84");
  // The stray fault adds an unasked 132 after the first word; the second word is dropped,
  // unanswered and unstored, and the third is answered normally.
  EXPECT_EQ(Exchange(device,
                     "\x8D"
                     "6DA26DD2"),
            "\x84\x84");  // the word's 132, then one unasked
  EXPECT_EQ(Exchange(device,
                     "\x8D"
                     "6DA36DD2"),
            "");
  EXPECT_EQ(Exchange(device,
                     "\x8D"
                     "6DA06DD2"),
            "\x84");
  EXPECT_EQ(device.program()[0x70], 0);
  EXPECT_EQ(device.program()[0x71], sim::kErasedWord);
  EXPECT_EQ(device.program()[0x72], 0);
  // The dropped word still counts as received, so three are counted though two were stored.
  EXPECT_EQ(device.ProgramWordsReceived(), 3u);

  // The write to 0x7E, the major version's address, is refused and the 2 stays; the write of 5 to
  // 0x7F is acknowledged yet stored as 0xFA; the write to 0x10 is unaffected.
  EXPECT_EQ(Exchange(device,
                     "\x8B"
                     "7E03"),
            "\x15");
  EXPECT_EQ(Exchange(device,
                     "\x8B"
                     "7F05"),
            "\x84");
  EXPECT_EQ(Exchange(device,
                     "\x8B"
                     "10AA"),
            "\x84");
  EXPECT_EQ(device.data()[sim::kVersionMajorAddress], 2);
  EXPECT_EQ(device.data()[sim::kVersionMinorAddress], 0xFA);  // acknowledged, yet not 5
  EXPECT_EQ(device.data()[0x10], 0xAA);
}

TEST(LoaderDeviceTest, LogsAndDumpsWhatHappened) {
  LoaderDevice device = AwakeDevice();
  std::ostringstream log;
  device.PrintLog(log);
  // One line per byte in hex, "->" for bytes to the device and "<-" for its replies; here just the
  // wake-up and its answer.
  EXPECT_EQ(log.str(), "-> 80\n<- 81\n");

  std::ostringstream dump;
  device.DumpMemories(dump);
  const std::string text = dump.str();
  // Program memory dumps as rows of four-digit words from 0000 to a last row at 1FF8, data memory
  // as rows of two-digit bytes, row 70 ending with the identity bytes 0x78 to 0x7F.
  EXPECT_NE(text.find("\n0000: FFFF FFFF"), std::string::npos);
  EXPECT_NE(text.find("\n1FF8: FFFF"), std::string::npos);
  EXPECT_NE(text.find("\n70: FF FF FF FF FF FF FF FF 4E E5 93 18 FF FF 03 04\n"),
            std::string::npos);
}

// A dump read back gives the same device; anything else leaves it as it was.
TEST(LoaderDeviceTest, LoadsWhatItDumped) {
  LoaderDevice written = AwakeDevice({.serial_number = 423456789});
  Exchange(written,
           "\x83\x90\x8D"
           "6CF1522D\x8B"
           "7A5C");  // a program word, and data byte 0x7A := 0x5C
  std::ostringstream dump;
  written.DumpMemories(dump);

  // Built with other settings, the loaded device still ends equal to the written one, so a load
  // replaces the identity bytes as well.
  LoaderDevice loaded({.version_major = 2, .version_minor = 0});
  std::istringstream in(dump.str());
  ASSERT_TRUE(loaded.LoadMemories(in));
  EXPECT_EQ(loaded.program(), written.program());
  EXPECT_EQ(loaded.data(), written.data());

  const std::string text = dump.str();
  const std::string broken[] = {
      text.substr(0, text.size() - 4),                            // cut short
      text + "100: 00\n",                                         // one byte too many
      std::string(text).replace(text.find("0008:"), 5, "0010:"),  // a line out of place
      std::string(text).replace(text.find(" FFFF"), 5, " FFZF"),  // not hexadecimal
      std::string(text).replace(text.find(" FFFF"), 5, " FFF"),   // a cell too short
  };
  // Each broken dump goes into a fresh device that is compared with a default one, so a failed
  // load must leave both memories as constructed.
  for (const std::string& bad : broken) {
    LoaderDevice untouched;
    std::istringstream bad_in(bad);
    EXPECT_FALSE(untouched.LoadMemories(bad_in)) << bad.substr(0, 80);
    EXPECT_EQ(untouched.data(), LoaderDevice().data());
    EXPECT_EQ(untouched.program(), LoaderDevice().program());
  }
}

}  // namespace
