/*
 * Runs DataSourceNameFrom on each connect text and expects the data source name listed with it.
 */
#include "data_source_name.h"

#include <gtest/gtest.h>

namespace {

struct ConnectText {
  std::u16string text;
  std::u16string dataSource;
};

class panelseed_data_source_name : public testing::TestWithParam<ConnectText> {};

TEST_P(panelseed_data_source_name, is_taken_from_connect_text) {
  EXPECT_EQ(panelseed::DataSourceNameFrom(GetParam().text), GetParam().dataSource);
}

INSTANTIATE_TEST_SUITE_P(
    cases, panelseed_data_source_name,
    testing::Values(ConnectText{u"ODBC;DSN=vorta", u"vorta"},
                    ConnectText{u"ODBC;dsn=AcsData;UID=x", u"AcsData"},  // any case; ends at ';'
                    ConnectText{u"ODBC;UID=x;Dsn=last", u"last"},
                    ConnectText{u"ODBC;UID=x", u""},                       // no "DSN=": no name
                    ConnectText{u"ODBC;DSN=;UID=x", u""},
                    ConnectText{u"", u""}));

}  // namespace
