/*
 * Runs the add-on install as the application's start-up. InitInstance sets the registry value to
 * 0, reads the connect text from ACS.INI, opens the database named by its DSN and, when connected,
 * calls AddPanelType; only when that reports success is the value set to 1. AddPanelType requires
 * the VRTCONFIG table and looks for a PANELTYPE row whose VRT_GUID equals the translator's class
 * identifier, ignoring case. It inserts a row only when none exists, and StoreProperties fills
 * PANEL_PROPERTIES from a resource when it can. Failures are shown in a message box and logged;
 * host-library exceptions are absorbed, while others are rethrown after logging.
 */
#include "panelseed.h"

#include <cstdint>
#include <exception>
#include <string>

#include "data_source_name.h"
#include "dbkit/database.h"
#include "dbkit/dynamic_recordset.h"
#include "logkit/logger.h"
#include "reskit/result.h"
#include "reskit/vrt_exception.h"
#include "talkgate/identifiers.h"
#include "vrt_registry.h"
#include "win32/message_box.h"
#include "win32/module.h"
#include "win32/profile.h"
#include "win32/text.h"

namespace {

constexpr char16_t kAddOnKey[] = u"SOFTWARE\\Vorta\\Vigilon\\Add On";
constexpr char16_t kReturnValue[] = u"Talkgate Return";

constexpr char16_t kApplying[] = u"Talkgate Add On is being applied...";
constexpr char16_t kLoginFailed[] = u"Talkgate Add On failed to login!";
constexpr char16_t kUnexpectedForDetails[] =
    u"Unexpected application error occurred!  Check the VortaError.log for details.";
constexpr char16_t kUnexpected[] = u"Unexpected application error occurred!  Check the VortaError.log.";

constexpr std::int32_t kPanelTypeId = 328;
constexpr std::int32_t kPanelClass = 3;
constexpr std::int32_t kUiType = 0;
constexpr char16_t kPanelTypeName[] = u"Talkgate";

constexpr std::uint32_t kConnectTextSize = 256;
constexpr int kPropertiesResourceId = 129;

// Every entry goes to VortaError.log with source "Panelseed"; the caller passes its own __LINE__.
void Log(std::uint32_t code, std::int32_t line, std::u16string_view text, const std::exception* pException = nullptr) {
  CLogger::LogError(u"VortaError.log", CResult{code}, u"Panelseed", line, pException, text, false);
}

void Show(const char16_t* text) { win32::MessageBoxW(nullptr, text, nullptr, win32::MB_OK); }

std::u16string ReadConnectText() {
  char16_t connect[kConnectTextSize] = {};
  // Without ACS.INI or its key, the default "ODBC;DSN=vorta" applies, giving the data source
  // "vorta".
  win32::GetPrivateProfileStringW(u"DataBase", u"Connect", u"ODBC;DSN=vorta", connect, kConnectTextSize, u"ACS.INI");
  return connect;
}

}  // namespace

Panelseed::Panelseed() : CVrtApp(true, true, nullptr) {}

bool Panelseed::InitInstance() {
  CVrtRegistry addOn(false, kAddOnKey, win32::RegistryRoot::LocalMachine);
  addOn.Open();
  // The value is reset before any work, so a failed run never leaves a 1 from an earlier success.
  addOn.WriteDword(kReturnValue, 0);
  std::uint32_t talkgateReturn = 0;
  bool bRecorded = false;  // whether the registry holds the final 1
  Log(CResult::kSuccess, __LINE__, kApplying);

  try {
    const std::u16string dataSource = panelseed::DataSourceNameFrom(ReadConnectText());
    CVrtDatabase database(u"", true);
    database.VortaOpen(dataSource, 8, false, false);  // judged by the connection below, as the host does
    if (database.ConnectionHandle() != nullptr) {
      if (AddPanelType(database)) {
        talkgateReturn = 1;
        // A failed registry write leaves bRecorded false, so the exit code is 1 even though the
        // summary reports 1.
        bRecorded = addOn.WriteDword(kReturnValue, talkgateReturn);
      }
      database.Close();
    } else {
      Show(kLoginFailed);
      Log(CResult::kFailure, __LINE__, kLoginFailed);
    }
  } catch (const CVrtException& e) {
    Show(kUnexpectedForDetails);
    Log(CResult::kFailure, __LINE__, kUnexpectedForDetails, &e);
    talkgateReturn = 0;
    bRecorded = false;
  } catch (...) {
    Show(kUnexpectedForDetails);
    Log(CResult::kFailure, __LINE__, kUnexpectedForDetails);
    // Any other exception leaves without the summary entry or an exit code being set.
    throw;
  }

  const std::u16string summary =
      u"Talkgate Add On applied with return code [" + win32::utf8_to_utf16(std::to_string(talkgateReturn)) + u"].";
  Log(talkgateReturn == 1 ? CResult::kSuccess : CResult::kFailure, __LINE__, summary);
  // Exit 0 needs both the success and the recorded 1.
  SetExitCode(talkgateReturn == 1 && bRecorded ? 0 : 1);
  return false;
}

bool Panelseed::AddPanelType(CVrtDatabase& database) {
  try {
    // Without VRTCONFIG, no row is written and the result is failure.
    if (!database.TableExists(u"VRTCONFIG", false)) {
      Show(kUnexpected);
      Log(CResult::kFailure, __LINE__, kUnexpected);
      return false;
    }
    const std::u16string classId = win32::format_guid_u16(talkgate::CLSID_TalkgateTrans);
    CDynamicRecordset panelTypes(u"PANELTYPE", database);
    panelTypes.AddAllColumnsToSet();
    // Ignoring case lets a stored identifier in lowercase count as already registered.
    panelTypes.AddFilterText(u"VRT_GUID", classId, FilterComparison::Equal, FilterJoin::And, 255, true);
    panelTypes.Open();
    // An insert happens only when no row matches, so a second run adds nothing.
    if (panelTypes.IsEOF()) {
      panelTypes.AddNew();
      panelTypes.GetColDataLong(u"PANELTYPEID") = kPanelTypeId;
      panelTypes.GetColDataLong(u"PANELCLASS") = kPanelClass;
      panelTypes.GetColDataLong(u"UI_TYPE") = kUiType;
      panelTypes.GetColDataString(u"NAME") = kPanelTypeName;
      panelTypes.GetColDataString(u"VRT_GUID") = classId;
      // A false return does not stop the insert; the row is then written with PANEL_PROPERTIES
      // NULL.
      StoreProperties(panelTypes);  // the row is complete without them
      panelTypes.Update();
    }
    panelTypes.Close();
    return true;
  } catch (const CVrtException& e) {
    Show(kUnexpected);
    Log(CResult::kFailure, __LINE__, kUnexpected, &e);
    return false;
  } catch (...) {
    Show(kUnexpected);
    Log(CResult::kFailure, __LINE__, kUnexpected);
    throw;
  }
}

bool Panelseed::StoreProperties(CDynamicRecordset& panelTypes) {
  try {
    // The address of a function in this program locates the file it was loaded from, and the
    // resource is looked up next to that file.
    const auto resource = win32::find_resource(win32::module_path_of(reinterpret_cast<const void*>(&ReadConnectText)),
                                               u"BinaryXML", kPropertiesResourceId);
    // With no resource, the column is never marked dirty, so Update leaves it NULL.
    if (!resource) return false;
    CLongBinary& properties = panelTypes.GetColDataLongBinary(u"PANEL_PROPERTIES");
    properties.m_data.resize(resource->size());
    // Converts each std::byte to a uint8_t in place, after the resize has set the length.
    for (std::size_t i = 0; i < resource->size(); ++i) properties.m_data[i] = std::to_integer<std::uint8_t>((*resource)[i]);
    // Both marks are needed, because Update writes only the fields marked dirty.
    panelTypes.SetColFieldDirty(u"PANEL_PROPERTIES", true);
    panelTypes.SetColFieldNull(u"PANEL_PROPERTIES", false);
    return true;
  } catch (const std::exception& e) {
    Show(kUnexpected);
    Log(CResult::kFailure, __LINE__, kUnexpected, &e);
    return false;
  } catch (...) {
    Show(kUnexpected);
    Log(CResult::kFailure, __LINE__, kUnexpected);
    return false;
  }
}
