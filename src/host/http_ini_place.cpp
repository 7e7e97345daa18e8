// Which http.ini the program reads.
#include "host/http_ini_place.h"

#include "host/main_window.h"
#include "host/product.h"
#include "platform/known_folders.h"

namespace host {

std::string FolderOf(std::string_view path) {
    const auto separator = path.find_last_of("/\\");
    return separator == std::string_view::npos ? std::string() : std::string(path.substr(0, separator + 1));
}

std::string SystemHttpIniPath() {
#ifdef CORVANE_HTTP_SYSTEM_INI
    return CORVANE_HTTP_SYSTEM_INI;
#else
    // The settings folder that the Windows package makes, where an administrator's edits survive
    // upgrades and Program Files stays as installed.
    const std::string machine_data = platform::MachineDataFolder();
    if (machine_data.empty()) return {};
    return machine_data + std::string(kSettingsFolderName) + "\\http.ini";
#endif
}

std::string ChooseHttpIni(const HostSetup& setup, const platform::Files& files) {
    if (!setup.http_ini_path.empty()) return setup.http_ini_path;
    // A copy unpacked anywhere keeps its own settings beside it, even where one is installed.
    const std::string beside_program = FolderOf(setup.executable_path) + "http.ini";
    if (setup.system_http_ini_path.empty() || files.FileExists(beside_program)) return beside_program;
    return setup.system_http_ini_path;
}

}  // namespace host
