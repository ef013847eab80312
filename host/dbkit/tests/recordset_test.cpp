/*
 * Exercises CDynamicRecordset against a fresh host database on each backend: filtering, inserting
 * through AddNew and Update, long text and binary values read back, driver errors and refused
 * names. SetUp opens m_database on a new data source for every test. InsertPanelType writes rows
 * with plain SQL, so filter cases read rows the recordset did not write. Rows written through the
 * recordset are checked with QueryInteger on m_dataSource rather than through the recordset.
 * RemainingIds walks a set to its end, and AddTalkgateRow runs the same AddNew-to-Update sequence
 * as the installer.
 */
#include "dbkit/dynamic_recordset.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "dbkit/database.h"
#include "dbkit/db_exception.h"
#include "hostdb/testing/host_databases.h"
#include "win32/text.h"

namespace {

using hostdb::testing::Backend;
using hostdb::testing::HostDatabases;
using hostdb::testing::QueryInteger;

constexpr std::u16string_view kTalkgateGuid = u"{1EBCCD0A-DA53-4050-9E51-F488419A123E}";
constexpr std::u16string_view kOtherGuid = u"{9FFA9AC7-81F0-4169-B878-8434E4AE7885}";

std::vector<std::uint8_t> SampleBytes(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  // The i / 256 term shifts each block of 256 bytes, so the pattern does not repeat with period
  // 256. For example, i = 37 gives 259, stored as 3, and i = 256 gives 1793, stored as 1.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 256);  // every value, zeros too
  return bytes;
}

class dbkit_recordset : public testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    m_dataSource = HostDatabases().FreshHostDatabase(GetParam());
    // An ASSERT in SetUp ends the test, so no test body runs without an open connection.
    ASSERT_EQ(m_database.VortaOpen(m_dataSource, 8, false, true), CResult{CResult::kSuccess});
  }

  void InsertPanelType(int id, const std::string& name, std::u16string_view guid) {
    // PANELCLASS and UI_TYPE are always 3 and 0, so rows differ only in id, name and identifier.
    m_database.ExecuteSQL(u"INSERT INTO PANELTYPE (PANELTYPEID, PANELCLASS, UI_TYPE, NAME, VRT_GUID) VALUES (" +
                          win32::utf8_to_utf16(std::to_string(id) + ", 3, 0, '" + name + "', '") + std::u16string(guid) +
                          u"')");
  }

  // The PANELTYPEIDs of the set from its current row to its end.
  static std::set<std::int32_t> RemainingIds(CDynamicRecordset& set) {
    std::set<std::int32_t> ids;
    // The set is consumed: afterwards it is at EOF, so a caller cannot read the same rows again
    // without reopening.
    for (; !set.IsEOF(); set.MoveNext()) ids.insert(set.GetColDataLong(u"PANELTYPEID").value());
    return ids;
  }

  // Adds the installer's panel-type row through the recordset.
  static void AddTalkgateRow(CDynamicRecordset& set, const std::vector<std::uint8_t>& properties) {
    set.AddNew();
    // These values match the row Panelseed::AddPanelType writes, so a test that adds this row
    // twice hits the same key the installer would.
    set.GetColDataLong(u"PANELTYPEID") = 328;
    set.GetColDataLong(u"PANELCLASS") = 3;
    set.GetColDataLong(u"UI_TYPE") = 0;
    set.GetColDataString(u"NAME") = u"Talkgate";
    set.GetColDataString(u"VRT_GUID") = std::u16string(kTalkgateGuid);
    set.GetColDataLongBinary(u"PANEL_PROPERTIES").m_data = properties;
    // Assigning m_data alone does not get the column written (see
    // update_writes_only_fields_that_were_set), so the column is marked dirty and non-NULL before
    // Update.
    set.SetColFieldDirty(u"PANEL_PROPERTIES", true);
    set.SetColFieldNull(u"PANEL_PROPERTIES", false);
    set.Update();
  }

  std::u16string m_dataSource;
  CVrtDatabase m_database{u"test", false};
};

TEST_P(dbkit_recordset, filter_on_identifier_selects_matching_rows) {
  InsertPanelType(1, "Talkgate", kTalkgateGuid);
  InsertPanelType(2, "Other", kOtherGuid);
  const struct {
    std::u16string guid;
    bool ignoreCase;
    std::set<std::int32_t> ids;
  } cases[] = {
      {std::u16string(kTalkgateGuid), false, {1}},
      {win32::ascii_lower(kTalkgateGuid), true, {1}},
      {win32::ascii_lower(kTalkgateGuid), false, {}},
      {u"{00000000-0000-0000-0000-000000000000}", true, {}},
  };
  // Each case uses a fresh recordset, so one filter cannot leak into the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(win32::utf16_to_utf8(c.guid) + (c.ignoreCase ? " ignoring case" : ""));
    CDynamicRecordset set(u"PANELTYPE", m_database);
    set.AddAllColumnsToSet();
    // The 255 is the length limit for the value; bad_table_and_filter_raise_db_exception shows
    // that a 256-character value is refused.
    set.AddFilterText(u"VRT_GUID", c.guid, FilterComparison::Equal, FilterJoin::And, 255, c.ignoreCase);
    set.Open();
    // IsEOF right after Open means the filter matched nothing.
    EXPECT_EQ(set.IsEOF(), c.ids.empty());
    EXPECT_EQ(RemainingIds(set), c.ids);
  }
}

// Row 3 shares its name with row 2 and its identifier with row 1, so only a real AND or OR picks
// the expected ids.
TEST_P(dbkit_recordset, filters_combine_in_order_with_and_or) {
  InsertPanelType(1, "Talkgate", kTalkgateGuid);
  InsertPanelType(2, "Other", kOtherGuid);
  InsertPanelType(3, "Other", kTalkgateGuid);

  CDynamicRecordset both(u"PANELTYPE", m_database);
  both.AddAllColumnsToSet();
  both.AddFilterText(u"NAME", u"Other", FilterComparison::Equal, FilterJoin::And, 64, false);
  both.AddFilterText(u"VRT_GUID", kTalkgateGuid, FilterComparison::Equal, FilterJoin::And, 255, false);
  both.Open();
  // NAME = Other AND VRT_GUID = Talkgate identifier matches only row 3.
  EXPECT_EQ(RemainingIds(both), (std::set<std::int32_t>{3}));

  CDynamicRecordset either(u"PANELTYPE", m_database);
  either.AddAllColumnsToSet();
  either.AddFilterText(u"NAME", u"Talkgate", FilterComparison::Equal, FilterJoin::And, 64, false);
  either.AddFilterText(u"VRT_GUID", kOtherGuid, FilterComparison::Equal, FilterJoin::Or, 255, false);
  either.Open();
  // NAME = Talkgate OR VRT_GUID = other identifier matches rows 1 and 2, not row 3.
  EXPECT_EQ(RemainingIds(either), (std::set<std::int32_t>{1, 2}));
}

TEST_P(dbkit_recordset, add_new_and_update_write_exactly_one_row_with_its_values) {
  const std::vector<std::uint8_t> properties = SampleBytes(5000);  // longer than one read piece
  {
    CDynamicRecordset set(u"PANELTYPE", m_database);
    set.AddAllColumnsToSet();
    set.AddFilterText(u"VRT_GUID", kTalkgateGuid, FilterComparison::Equal, FilterJoin::And, 255, true);
    set.Open();
    // The table must be empty here, so the count of 1 below proves that exactly one row was
    // written.
    ASSERT_TRUE(set.IsEOF());
    AddTalkgateRow(set, properties);
    set.Close();
  }

  // Closing the set first makes sure the insert is done before the row is counted.
  EXPECT_EQ(QueryInteger(m_dataSource, "SELECT COUNT(*) FROM PANELTYPE"), 1);
  EXPECT_EQ(QueryInteger(m_dataSource,
                         "SELECT COUNT(*) FROM PANELTYPE WHERE PANELTYPEID = 328 AND PANELCLASS = 3 AND UI_TYPE = 0 "
                         "AND NAME = 'Talkgate' AND VRT_GUID = '{1EBCCD0A-DA53-4050-9E51-F488419A123E}'"),
            1);
  // The bytes themselves, not a reference to them, are stored.
  EXPECT_EQ(QueryInteger(m_dataSource, "SELECT LENGTH(PANEL_PROPERTIES) FROM PANELTYPE"), 5000);

  CDynamicRecordset readBack(u"PANELTYPE", m_database);
  readBack.AddAllColumnsToSet();
  readBack.Open();
  ASSERT_FALSE(readBack.IsEOF());
  EXPECT_EQ(readBack.GetColDataLong(u"UI_TYPE"), 0);
  EXPECT_EQ(readBack.GetColDataString(u"VRT_GUID"), std::u16string(kTalkgateGuid));
  EXPECT_FALSE(readBack.IsColFieldNull(u"PANEL_PROPERTIES"));
  EXPECT_EQ(readBack.GetColDataLongBinary(u"PANEL_PROPERTIES").m_data, properties);
}

TEST_P(dbkit_recordset, update_writes_only_fields_that_were_set) {
  CDynamicRecordset set(u"PANELTYPE", m_database);
  set.AddAllColumnsToSet();
  set.Open();
  set.AddNew();
  set.GetColDataLong(u"PANELTYPEID") = 7;
  set.GetColDataLong(u"PANELCLASS") = 0;
  set.GetColDataLong(u"UI_TYPE") = 0;
  set.GetColDataString(u"NAME") = u"";
  set.GetColDataString(u"VRT_GUID") = std::u16string(kOtherGuid);
  // The bytes are assigned but the column is not marked dirty, so the expected result is
  // PANEL_PROPERTIES IS NULL.
  set.GetColDataLongBinary(u"PANEL_PROPERTIES").m_data = SampleBytes(10);  // not marked dirty: not written
  set.Update();

  // PANELCLASS 0 and NAME '' must be stored as values, not NULL, because zero and empty are values
  // that were set.
  EXPECT_EQ(QueryInteger(m_dataSource,
                         "SELECT COUNT(*) FROM PANELTYPE WHERE PANELCLASS = 0 AND NAME = '' AND PANEL_PROPERTIES IS NULL"),
            1);
}

TEST_P(dbkit_recordset, text_round_trips_beyond_one_read_piece) {
  std::u16string value;
  while (value.size() < 3000) value += u"Gr\u00f6\u00dfe \u2713 \U0001D11E ";
  {
    CDynamicRecordset set(u"VRTCONFIG", m_database);
    set.AddAllColumnsToSet();
    set.Open();
    set.AddNew();
    set.GetColDataString(u"CONFIGNAME") = u"Talkgate";
    set.GetColDataString(u"CONFIGVALUE") = value;
    set.Update();
  }
  CDynamicRecordset readBack(u"VRTCONFIG", m_database);
  readBack.AddAllColumnsToSet();
  readBack.Open();
  ASSERT_FALSE(readBack.IsEOF());
  EXPECT_EQ(readBack.GetColDataString(u"CONFIGVALUE"), value);
}

TEST_P(dbkit_recordset, duplicate_key_raises_driver_diagnostics) {
  CDynamicRecordset set(u"PANELTYPE", m_database);
  set.AddAllColumnsToSet();
  set.Open();
  AddTalkgateRow(set, SampleBytes(4));
  try {
    // The second row repeats PANELTYPEID 328, so its Update is expected to throw.
    AddTalkgateRow(set, SampleBytes(4));
    FAIL() << "no exception";
  } catch (const CVrtDbException& e) {
    // SQLite reports the general state with native code 19, while PostgreSQL reports its own
    // SQLSTATE.
    if (GetParam() == Backend::Sqlite) {
      EXPECT_EQ(e.SqlState(), "HY000");
      EXPECT_EQ(e.NativeError(), 19);  // SQLITE_CONSTRAINT
    } else {
      EXPECT_EQ(e.SqlState(), "23505");  // unique_violation
    }
    EXPECT_FALSE(e.Diagnostics().front().m_message.empty());
  }
  // The failed insert must leave no row behind, so only the first row is counted.
  EXPECT_EQ(QueryInteger(m_dataSource, "SELECT COUNT(*) FROM PANELTYPE"), 1);
}

TEST_P(dbkit_recordset, update_brings_back_the_record_current_before_add_new) {
  InsertPanelType(1, "Other", kOtherGuid);
  CDynamicRecordset set(u"PANELTYPE", m_database);
  set.AddAllColumnsToSet();
  set.Open();
  ASSERT_EQ(set.GetColDataLong(u"PANELTYPEID"), 1);

  set.AddNew();
  // GetColDataLong yields an optional-like value, so a NULL column shows as having no value.
  EXPECT_FALSE(set.GetColDataLong(u"PANELTYPEID").has_value());  // a new row starts NULL
  EXPECT_TRUE(set.IsColFieldNull(u"PANEL_PROPERTIES"));
  AddTalkgateRow(set, {});

  // After Update the set is back on the row that was current before AddNew, not on the inserted
  // row.
  EXPECT_EQ(set.GetColDataLong(u"PANELTYPEID"), 1);
  EXPECT_EQ(set.GetColDataString(u"NAME"), u"Other");
}

TEST_P(dbkit_recordset, columns_are_found_by_name_in_any_case_and_checked_for_kind) {
  InsertPanelType(1, "Other", kOtherGuid);
  CDynamicRecordset set(u"PANELTYPE", m_database);
  set.AddAllColumnsToSet();
  set.Open();

  // The lowercase "name" finds the NAME column.
  EXPECT_EQ(set.GetColDataString(u"name"), u"Other");
  EXPECT_THROW(set.GetColDataLong(u"NOSUCHCOLUMN"), CVrtDbException);
  // NAME holds text, so reading it as a long is a kind mismatch and throws, just like an unknown
  // column.
  EXPECT_THROW(set.GetColDataLong(u"NAME"), CVrtDbException);
  EXPECT_THROW(set.GetColDataLongBinary(u"PANELTYPEID"), CVrtDbException);
}

TEST_P(dbkit_recordset, bad_table_and_filter_raise_db_exception) {
  // A table name carrying a second statement is refused in the constructor; the check below shows
  // nothing was executed.
  EXPECT_THROW(CDynamicRecordset(u"PANELTYPE; DROP TABLE VRTCONFIG", m_database), CVrtDbException);
  EXPECT_TRUE(m_database.TableExists(u"VRTCONFIG", false));

  CDynamicRecordset set(u"PANELTYPE", m_database);
  EXPECT_THROW(set.AddFilterText(u"VRT_GUID", std::u16string(256, u'x'), FilterComparison::Equal, FilterJoin::And,
                                 255, true),
               CVrtDbException);
  // A quote in the column name is refused before any SQL is built.
  EXPECT_THROW(set.AddFilterText(u"VRT_GUID'--", u"x", FilterComparison::Equal, FilterJoin::And, 255, true),
               CVrtDbException);

  CDynamicRecordset missing(u"NOSUCHTABLE", m_database);
  missing.AddAllColumnsToSet();
  try {
    missing.Open();
    FAIL() << "no exception";
  } catch (const CVrtDbException& e) {
    // A missing table fails only at Open, with a driver SQLSTATE in the exception.
    EXPECT_FALSE(e.SqlState().empty()) << e.what();
  }
  // A failed Open leaves the set closed.
  EXPECT_FALSE(missing.IsOpen());
}

// Every test runs twice, once per backend, and BackendTestName names the instances.
INSTANTIATE_TEST_SUITE_P(backends, dbkit_recordset, testing::Values(Backend::Sqlite, Backend::Postgres),
                         hostdb::testing::BackendTestName);

}  // namespace
