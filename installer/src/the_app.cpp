// The installer's one application object; Appkit's main runs it.
#include "panelseed.h"

namespace {

Panelseed g_theApp;

}  // namespace
