#pragma once
// PostgresCluster: a throwaway PostgreSQL server for tests, on 127.0.0.1 and
// a port of the caller's choice, with one empty database. Started by the
// constructor and stopped, its folder removed, by the destructor (through
// host/db/pg-cluster.sh). If the process dies first, the script's watchdog
// stops it. Works as root (the server runs as "postgres") and as any user.

#include <cstdint>
#include <filesystem>
#include <string>

namespace hostdb::testing {

/// A port on 127.0.0.1 that is free at the moment of asking.
std::uint16_t FreeLoopbackPort();

class PostgresCluster {
 public:
  /// Throws std::runtime_error when the server cannot be started.
  PostgresCluster(std::uint16_t port, std::string database);
  ~PostgresCluster();
  PostgresCluster(const PostgresCluster&) = delete;
  PostgresCluster& operator=(const PostgresCluster&) = delete;

  std::uint16_t Port() const noexcept { return m_port; }
  const std::string& Database() const noexcept { return m_database; }

 private:
  std::filesystem::path m_folder;
  std::uint16_t m_port;
  std::string m_database;
};

}  // namespace hostdb::testing
