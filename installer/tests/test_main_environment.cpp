// Every test of this program may use the host databases.
#include "hostdb/testing/host_databases.h"

namespace {

const auto* const kHostDatabases = testing::AddGlobalTestEnvironment(new hostdb::testing::HostDatabaseEnvironment);

}  // namespace
