// How the host finds the class to create for an intercom panel: the row of the
// panel-type table named "Talkgate" in the host database that ACS.INI's [DataBase]
// Connect text names (default "ODBC;DSN=vorta"), as Panelseed wrote it.
#pragma once

#include <string>
#include <variant>

#include "win32/types.h"

namespace host_console {

struct PanelTypeNotFound {
  std::string reason;  // for the operator: what is missing and what to do
};

std::variant<win32::CLSID, PanelTypeNotFound> find_panel_type_class();

}  // namespace host_console
