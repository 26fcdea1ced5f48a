// libpq.dll under Wine: a missing DLL and a DLL that is not libpq are each
// told plainly, and nothing is loaded.
#include <gtest/gtest.h>

#include <cstdlib>

#include "receipts/pq_api.h"

namespace {

TEST(PqApiWin32Test, AMissingOrWrongDllIsToldPlainly) {
  const struct {
    const char* path;
    const char* words;
  } cases[] = {
      {"C:\\nowhere\\libpq.dll",
       "PostgreSQL's client library cannot be loaded from C:\\nowhere\\libpq.dll"},
      // A DLL every Windows has, without libpq's functions.
      {"C:\\windows\\system32\\kernel32.dll",
       "C:\\windows\\system32\\kernel32.dll is not PostgreSQL's client library: it lacks "
       "PQconnectStartParams, PQconnectPoll"},
  };
  for (const auto& c : cases) {
    _putenv_s("KST90_LIBPQ", c.path);
    std::string error;
    EXPECT_EQ(receipts::LoadPqApi(error), nullptr) << c.path;
    EXPECT_NE(error.find(c.words), std::string::npos) << error;
  }
  _putenv_s("KST90_LIBPQ", "");
  std::string error;
  EXPECT_EQ(receipts::LoadPqApi(error), nullptr);  // none beside the test
  EXPECT_NE(error.find("libpq.dll"), std::string::npos) << error;
}

}  // namespace
