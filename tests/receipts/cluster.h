#pragma once
// The throwaway cluster the ctest fixture started (scripts/pg_cluster.sh):
// its folder is in KST_PG_DIR.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <string>

#include "receipts/pq_api.h"

namespace receipts_test {

inline std::string ClusterDir() {
  const char* dir = std::getenv("KST_PG_DIR");
  return dir == nullptr ? "" : dir;
}

inline std::string ClusterPort() {
  std::ifstream file(ClusterDir() + "/port");
  std::string port;
  std::getline(file, port);
  return port;
}

// A database of the cluster over its socket, as its superuser.
inline std::string SocketUri(const std::string& database) {
  return "host=" + ClusterDir() + "/socket port=" + ClusterPort() +
         " user=kst90 dbname=" + database;
}

// The server's scripted stop and start, for the runs it goes away during.
inline int Cluster(const std::string& command) {
  const std::string line =
      std::string(KST_SOURCE_DIR) + "/scripts/pg_cluster.sh " + command + " " + ClusterDir();
  return std::system(line.c_str());
}

// libpq's calls, as the program loads them.
inline const receipts::PqApi& Api() {
  std::string error;
  const receipts::PqApi* api = receipts::LoadPqApi(error);
  EXPECT_NE(api, nullptr) << error;
  return *api;
}

// The running test's name in lower case: a database's, a folder's.
inline std::string TestName() {
  std::string lower;
  for (const char c : std::string(testing::UnitTest::GetInstance()->current_test_info()->name()))
    lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// A new empty database of that name (dropped first if a run left it).
inline std::string FreshDatabase(const std::string& name) {
  const std::string psql =
      "PGOPTIONS=--client-min-messages=warning psql -q -X -v ON_ERROR_STOP=1 -h " + ClusterDir() +
      "/socket -p " + ClusterPort() + " -U kst90 -d postgres -c ";
  std::system((psql + "'DROP DATABASE IF EXISTS " + name + " WITH (FORCE)' >/dev/null").c_str());
  if (std::system((psql + "'CREATE DATABASE " + name + "'").c_str()) != 0) return "";
  return SocketUri(name);
}

}  // namespace receipts_test
