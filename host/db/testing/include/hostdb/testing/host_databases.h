#pragma once
// The host databases of one test process, for tests of everything that uses
// the host database (Dbkit, the installer, the host console).
//
// Register once per test program:
//   const auto* const kHostDatabases = testing::AddGlobalTestEnvironment(new hostdb::testing::HostDatabaseEnvironment);
// It makes a scratch folder with the project's ODBC files and points the
// driver manager at them. Data sources:
//   "vorta"        SQLite, <folder>/vorta.sqlite
//   "vorta_pg"     PostgreSQL, a throwaway cluster on 127.0.0.1, started at first use
//   "vorta_nofile" SQLite whose database file does not exist
// Tests then ask FreshHostDatabase for an empty host database of a backend.
// Used from the test thread only.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace hostdb::testing {

class PostgresCluster;

enum class Backend { Sqlite, Postgres };

/// "sqlite" or "postgres".
std::string BackendName(Backend backend);
/// Names the cases of INSTANTIATE_TEST_SUITE_P(..., Values(Backend::Sqlite, Backend::Postgres), BackendTestName).
std::string BackendTestName(const ::testing::TestParamInfo<Backend>& info);

class HostDatabaseEnvironment : public ::testing::Environment {
 public:
  HostDatabaseEnvironment();
  ~HostDatabaseEnvironment() override;

  void SetUp() override;
  void TearDown() override;

  /// Re-creates the backend's database with the host tables and no rows, and
  /// returns its data source name. Nothing may be connected to it.
  std::u16string FreshHostDatabase(Backend backend);

  const std::filesystem::path& Folder() const noexcept { return m_folder; }

 private:
  void RecreatePostgresDatabase();

  std::filesystem::path m_folder;
  std::uint16_t m_postgresPort = 0;
  std::unique_ptr<PostgresCluster> m_postgres;
};

/// The registered environment.
HostDatabaseEnvironment& HostDatabases();

/// One integer answered by a query, read through plain ODBC (not Dbkit), so
/// that tests check what is really stored: e.g. "SELECT COUNT(*) FROM PANELTYPE".
std::int64_t QueryInteger(std::u16string_view dataSource, const std::string& query);

}  // namespace hostdb::testing
