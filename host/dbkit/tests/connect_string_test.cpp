/*
 * Checks ConnectStringFor over a table of inputs, one parameterized test per case, comparing each
 * result with the expected connect string or with none.
 */
#include "connect_string.h"

#include <gtest/gtest.h>

namespace {

struct ConnectCase {
  std::u16string given;
  std::optional<std::string> expected;
};

class dbkit_connect_string : public testing::TestWithParam<ConnectCase> {};

TEST_P(dbkit_connect_string, becomes_what_the_driver_manager_accepts) {
  EXPECT_EQ(dbkit::ConnectStringFor(GetParam().given), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    cases, dbkit_connect_string,
    testing::Values(ConnectCase{u"vorta", "DSN=vorta"},                       // bare data source name
                    ConnectCase{u"ODBC;DSN=vorta", "DSN=vorta"},              // the platform's prefix is stripped
                    ConnectCase{u"odbc;dsn=AcsData;UID=x", "dsn=AcsData;UID=x"},
                    ConnectCase{u"Driver=SQLite3;Database=/x", "Driver=SQLite3;Database=/x"},
                    ConnectCase{u"", std::nullopt},                           // never the default data source
                    ConnectCase{u"ODBC;", std::nullopt}));

}  // namespace
