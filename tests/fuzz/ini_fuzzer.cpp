// The ini readers: Corvane's TIniList with each separator its files use, and the program's own
// http.ini. Whatever follows, a key given first keeps its value, a section other than Defaults
// changes nothing of http.ini, and its limits stay usable.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "corvane/ini_list.h"
#include "host/http_ini.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "ini_fuzzer: %s\n", what);
    abort();
}

void CheckIniList(std::string_view input) {
    for (const char separator : {':', '=', '#'}) {
        const auto list = corvane::TIniList::FromText(input, separator);
        for (const auto& entry : list.entries())
            list.FindValue(entry.section, entry.key);
        if (!list.entries().empty()) {
            list.ReadSection(list.entries().front().section, true);
            list.ReadSection(list.entries().back().section, false);
        }
        if (separator == '#') continue;
        const std::string first =
            std::string("[Fuzz]\r\nFirst ") + separator + " kept\r\n" + std::string(input);
        if (corvane::TIniList::FromText(first, separator).FindValue("FUZZ", "first") != "kept")
            Fail("a key given first lost its value");
    }
}

bool SameHttpIni(const host::HttpIni& a, const host::HttpIni& b) {
    return a.BindPort == b.BindPort && a.BindIP == b.BindIP && a.LogCut == b.LogCut &&
           a.WebRoot == b.WebRoot && a.CorvDir == b.CorvDir && a.Autostart == b.Autostart &&
           a.ModulePauseControl == b.ModulePauseControl &&
           a.Limits.MaxHeaderBytes == b.Limits.MaxHeaderBytes &&
           a.Limits.MaxBodyBytes == b.Limits.MaxBodyBytes &&
           a.Limits.MaxConnections == b.Limits.MaxConnections &&
           a.Limits.RequestTimeout == b.Limits.RequestTimeout &&
           a.Limits.HeaderTimeout == b.Limits.HeaderTimeout && a.Drives == b.Drives;
}

void CheckHttpIni(std::string_view input) {
    const host::HttpIni ini = host::ParseHttpIni(input);
    if (ini.Limits.MaxHeaderBytes < 1 || ini.Limits.MaxBodyBytes < 1 || ini.Limits.MaxConnections < 1 ||
        ini.Limits.RequestTimeout < 1 || ini.Limits.HeaderTimeout < 1)
        Fail("a limit below 1");
    if (ini.BindIP.size() > 15) Fail("BindIP longer than 15 characters");

    if (host::ParseHttpIni("[Defaults]\r\nLogCut=4242\r\n" + std::string(input)).LogCut != 4242)
        Fail("a key given first lost its value");
    const std::string other =
        std::string(input) + "\r\n[Other]\r\nBindPort=7\r\nBindIP=10.0.0.1\r\nDriveQ=/q\r\n";
    if (!SameHttpIni(host::ParseHttpIni(other), ini)) Fail("another section changed http.ini");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    CheckIniList(input);
    CheckHttpIni(input);
    return 0;
}
