// The images' SHA-256: the digest code against the standard's own examples,
// the digests built in against CMake's digest of the HEX files, and a
// damaged row noticed at start-up.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "update/device_check.h"
#include "update/firmware_images.h"
#include "update/sha256.h"

namespace {

TEST(Sha256Test, GivesTheStandardsDigests) {
  const struct {
    std::string input;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      // Two blocks, the padding in the second.
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Sha256Hex(c.input), c.digest) << c.input.size();
}

// The HEX files end each record with a line feed, so CMake's digest of the
// file is the images' own (KST_IMAGE_A_SHA256, KST_IMAGE_B_SHA256).
TEST(ImageDigestTest, TheBuiltInDigestsAreTheHexFilesAndHold) {
  EXPECT_STREQ(FirmwareSha256A, KST_IMAGE_A_SHA256);
  EXPECT_STREQ(FirmwareSha256B, KST_IMAGE_B_SHA256);
  EXPECT_EQ(DigestOfRows(FirmwareImageA), KST_IMAGE_A_SHA256);
  EXPECT_STREQ(ImageSha256(4), KST_IMAGE_B_SHA256);
  EXPECT_EQ(ImageSha256(5), nullptr);
  EXPECT_EQ(DamagedImages(), "");
}

TEST(ImageDigestTest, OneChangedCharacterChangesTheDigest) {
  std::vector<ImageRow> rows(3);
  std::strcpy(rows[0], ":020060003412");
  std::strcpy(rows[1], ":00000001FF");
  const std::string whole = DigestOfRows(rows.data());
  rows[0][5] = '1';
  EXPECT_NE(DigestOfRows(rows.data()), whole);
}

}  // namespace
