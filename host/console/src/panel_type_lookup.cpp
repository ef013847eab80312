/*
 * Finds the class ID to create for the intercom panel. It reads the connect text from ACS.INI,
 * opens that database and reads the VRT_GUID column of the PANELTYPE row whose NAME equals
 * kPanelTypeName. Each failure becomes a PanelTypeNotFound whose reason names the database: an
 * unopened connection, no matching row, a column that does not parse as a GUID, or an exception
 * from the database classes.
 */
#include "panel_type_lookup.h"

#include <exception>

#include "dbkit/database.h"
#include "dbkit/dynamic_recordset.h"
#include "win32/profile.h"
#include "win32/text.h"

namespace host_console {

namespace {

constexpr char16_t kPanelTypeName[] = u"Talkgate";

std::u16string connect_text() {
  char16_t text[256] = {};
  // A missing key gives the default connect text, and a longer value is cut to the 256-character
  // buffer.
  win32::GetPrivateProfileStringW(u"DataBase", u"Connect", u"ODBC;DSN=vorta", text, 256, u"ACS.INI");
  return text;
}

}  // namespace

std::variant<win32::CLSID, PanelTypeNotFound> find_panel_type_class() {
  const std::u16string connect = connect_text();
  const std::string where = "the host database (" + win32::utf16_to_utf8(connect) + ", from ACS.INI [DataBase] Connect)";
  try {
    CVrtDatabase database({}, false);
    database.VortaOpen(connect, 8, true, true);
    // Opening can fail without throwing, so the connection handle is checked here.
    if (!database.ConnectionHandle()) return PanelTypeNotFound{"cannot open " + where};
    CDynamicRecordset panel_types(u"PANELTYPE", database);
    panel_types.AddAllColumnsToSet();
    panel_types.AddFilterText(u"NAME", kPanelTypeName, FilterComparison::Equal, FilterJoin::And, 255, true);
    panel_types.Open();
    if (panel_types.IsEOF())
      return PanelTypeNotFound{"the panel type \"Talkgate\" is not registered in " + where +
                               "; run panelseed, or name the class with --clsid"};
    const auto& guid_text = panel_types.GetColDataString(u"VRT_GUID");
    const auto clsid = guid_text ? win32::parse_guid(std::u16string_view(*guid_text)) : std::nullopt;
    if (!clsid)
      return PanelTypeNotFound{"the panel type \"Talkgate\" in " + where + " carries no class ID in braces (VRT_GUID " +
                               (guid_text ? "'" + win32::utf16_to_utf8(*guid_text) + "'" : "empty") + ")"};
    return *clsid;
  } catch (const std::exception& error) {
    return PanelTypeNotFound{"cannot read " + where + ": " + error.what()};
  }
}

}  // namespace host_console
