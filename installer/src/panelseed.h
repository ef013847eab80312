#pragma once
// Panelseed: the add-on installer's application. Its start-up registers the
// intercom panel type "Talkgate" under the translator's class identifier in
// the host database named by ACS.INI, records the outcome in the registry value
// "Talkgate Return" (0 from the first moment, 1 only after success) and ends
// the program: exit code 0 when the value ends at 1 (recorded), else 1.
// Messages go to the platform's message box; progress and failures to the
// host's "VortaError.log".

#include "appkit/vrt_app.h"

class CDynamicRecordset;
class CVrtDatabase;

class Panelseed : public CVrtApp {
 public:
  Panelseed();

 protected:
  /// Does all the work and returns false, so that the program ends.
  bool InitInstance() override;

 private:
  /// Adds the panel-type row unless one has the class identifier; reports success.
  bool AddPanelType(CVrtDatabase& database);
  /// Stores the installer's "BinaryXML" resource 129 as the row's properties; reports whether it did.
  bool StoreProperties(CDynamicRecordset& panelTypes);
};
