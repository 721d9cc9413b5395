#pragma once

#include "platform/registry/Registry.h"
#include "shell/COstrelixApp.h"

#include <cstdint>
#include <string>

namespace vq::test {

// The number of values the program's settings hold under the section (as "Device\\pc7").
inline std::uint32_t StoredSettingCount(const std::string& section) {
    const std::string path = std::string("Software\\") + COstrelixApp::kRegistryKey + "\\Vorquel\\" + section;
    RegistryKey key = nullptr;
    if (RegOpenKeyEx(kRegistryCurrentUser, path, &key) != kRegistrySuccess) return 0;
    std::uint32_t subkeys = 0, values = 0;
    RegQueryInfoKey(key, &subkeys, &values);
    RegCloseKey(key);
    return values;
}

} // namespace vq::test
