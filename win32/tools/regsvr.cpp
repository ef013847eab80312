// vrt-regsvr: registers or unregisters a COM in-process server by calling its
// DllRegisterServer or DllUnregisterServer export, as regsvr32 does.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "win32/com.h"
#include "win32/drive.h"
#include "win32/module.h"

namespace {

constexpr const char* kUsage =
    "usage: vrt-regsvr [-u] LIBRARY\n"
    "  Registers the COM library LIBRARY (calls its DllRegisterServer export),\n"
    "  or with -u unregisters it (DllUnregisterServer). The registry lives in\n"
    "  $VRT_DRIVE_C/Windows/registry.reg.\n";

}  // namespace

int main(int argc, char** argv) {
  bool unregister = false;
  std::string library;
  // Flags and the library may come in any order, and -u or /u may repeat; a second library name or
  // any other dash argument is rejected with status 2.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      std::cout << kUsage;
      return 0;
    }
    if (arg == "-u" || arg == "/u") {
      unregister = true;
    } else if (library.empty() && !arg.starts_with("-")) {
      library = arg;
    } else {
      std::cerr << "vrt-regsvr: unexpected argument '" << arg << "'\n" << kUsage;
      return 2;
    }
  }
  if (library.empty()) {
    std::cerr << kUsage;
    return 2;
  }
  const char* export_name = unregister ? "DllUnregisterServer" : "DllRegisterServer";
  try {
    win32::SharedLibrary module(std::filesystem::absolute(library));
    // Both exports take no arguments and return an HRESULT, so one function type serves either
    // name; a null result means the library lacks that export.
    auto entry = module.function<win32::DllRegisterServerFn>(export_name);
    if (!entry) {
      std::cerr << "vrt-regsvr: " << library << " does not export " << export_name << "\n";
      return 1;
    }
    const win32::HRESULT hr = entry();
    if (win32::FAILED(hr)) {
      // The HRESULT is printed as eight hex digits.
      std::fprintf(stderr, "vrt-regsvr: %s in %s failed with 0x%08X\n", export_name, library.c_str(),
                   static_cast<unsigned>(hr));
      return 1;
    }
    std::cout << export_name << " in " << library << " succeeded (registry: "
              << (win32::drive_c_root() / "Windows" / "registry.reg").string() << ")\n";
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "vrt-regsvr: " << error.what() << "\n";
    return 1;
  }
}
