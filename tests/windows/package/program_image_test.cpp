// corvane-http.exe as Windows reads it before it runs a line of it: built for the window
// subsystem, with a manifest that Windows' loader accepts, a version record that names the
// product, the event log's texts in its message table; and its output and status reaching the
// console and the batch of the cmd that started it.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr const char* kExe = CORVANE_HTTP_EXE;

std::string FileBytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ProgramImage, IsBuiltForTheWindowSubsystem) {
    const std::string image = FileBytes(kExe);
    ASSERT_GT(image.size(), sizeof(IMAGE_DOS_HEADER));
    IMAGE_DOS_HEADER dos{};
    std::memcpy(&dos, image.data(), sizeof dos);
    ASSERT_EQ(dos.e_magic, IMAGE_DOS_SIGNATURE);
    ASSERT_GT(image.size(), static_cast<std::size_t>(dos.e_lfanew) + sizeof(IMAGE_NT_HEADERS64));
    IMAGE_NT_HEADERS64 nt{};
    std::memcpy(&nt, image.data() + dos.e_lfanew, sizeof nt);
    ASSERT_EQ(nt.Signature, IMAGE_NT_SIGNATURE);
    EXPECT_EQ(nt.OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI) << "no console opens from Explorer";
}

class Resources : public ::testing::Test {
protected:
    void SetUp() override {
        module_ = LoadLibraryExA(kExe, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module_, nullptr) << GetLastError();
    }
    void TearDown() override {
        if (module_ != nullptr) FreeLibrary(module_);
    }
    HMODULE module_ = nullptr;
};

TEST_F(Resources, TheManifestAsksWhatAServerToolNeedsAndTheLoaderTakesIt) {
    const HRSRC found = FindResourceA(module_, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));  // RT_MANIFEST
    ASSERT_NE(found, nullptr);
    const auto* bytes = static_cast<const char*>(LockResource(LoadResource(module_, found)));
    const std::string manifest(bytes, SizeofResource(module_, found));
    for (const char* part : {"level=\"asInvoker\"", "uiAccess=\"false\"", "PerMonitorV2", "true/pm",
                             "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
                             "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",     // Windows 10 and 11
                             "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"}) {  // Windows 7
        EXPECT_NE(manifest.find(part), std::string::npos) << part;
    }
    // A manifest the loader refuses would keep the program from starting at all.
    ACTCTXA context{};
    context.cbSize = sizeof context;
    context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    context.lpSource = kExe;
    context.lpResourceName = MAKEINTRESOURCEA(1);
    const HANDLE activation = CreateActCtxA(&context);
    EXPECT_NE(activation, INVALID_HANDLE_VALUE) << GetLastError();
    if (activation != INVALID_HANDLE_VALUE) ReleaseActCtx(activation);
}

TEST_F(Resources, TheVersionRecordNamesTheProductItsMakerAndVersion) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(kExe, &ignored);
    ASSERT_GT(size, 0u);
    std::string record(size, '\0');
    ASSERT_TRUE(GetFileVersionInfoA(kExe, 0, size, record.data()));
    const auto value = [&](const char* name) {
        char* text = nullptr;
        UINT length = 0;
        const std::string path = std::string("\\StringFileInfo\\040904E4\\") + name;
        if (!VerQueryValueA(record.data(), path.c_str(), reinterpret_cast<void**>(&text), &length) ||
            length == 0)
            return std::string();
        return std::string(text);
    };
    EXPECT_EQ(value("ProductName"), "Corvane web tools");
    EXPECT_EQ(value("FileDescription"), "Corvane web tools");
    EXPECT_EQ(value("CompanyName"), "Corvane Tools");
    EXPECT_EQ(value("ProductVersion"), std::string(CORVANE_HTTP_VERSION) + ".0");
    EXPECT_EQ(value("FileVersion"), std::string(CORVANE_HTTP_VERSION) + ".0");
    EXPECT_EQ(value("LegalCopyright").rfind("Copyright (C) 20", 0), 0u) << value("LegalCopyright");
    EXPECT_EQ(value("OriginalFilename"), "corvane-http.exe");
}

TEST_F(Resources, EveryEventHasItsTextWithItsStrings) {
    const struct {
        DWORD id;
        std::vector<const char*> strings;
        std::string text;
    } events[] = {
        {0x40000001,
         {"127.0.0.1:80 (HTTP)"},
         "Corvane web tools started. It listens on 127.0.0.1:80 (HTTP)."},
        {0x40000002, {}, "Corvane web tools stopped."},
        {0xC0000003,
         {"127.0.0.1:80", "10048"},
         "Corvane web tools is not listening: 127.0.0.1:80 could not be bound (error 10048). Another program "
         "may "
         "be using the port; set BindPort in http.ini to a free one."},
        {0xC0000004,
         {"C:\\web", "C:\\http.ini"},
         "Corvane web tools is not listening: the web root folder C:\\web does not exist. Set WebRoot in "
         "C:\\http.ini to the folder that holds template.html."},
        {0xC0000005,
         {"HTTPS not started: no certificate."},
         "Corvane web tools is not listening: HTTPS, which TLSPort asks for, cannot start. HTTPS not "
         "started: no certificate."},
        {0xC0000006,
         {"C:\\http.ini", "The settings file C:\\http.ini cannot be read. Access is denied."},
         "Corvane web tools is not listening, since it cannot read its settings: The settings file "
         "C:\\http.ini cannot be read. Access is denied."},
        {0x40000064, {"any text"}, "any text"},
        {0xC0000065, {"any error"}, "any error"},
    };
    for (const auto& event : events) {
        SCOPED_TRACE(event.id);
        std::vector<DWORD_PTR> arguments;
        for (const char* text : event.strings)
            arguments.push_back(reinterpret_cast<DWORD_PTR>(text));
        char buffer[1024] = {};
        const DWORD length =
            FormatMessageA(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ARGUMENT_ARRAY, module_, event.id,
                           MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), buffer, sizeof buffer,
                           arguments.empty() ? nullptr : reinterpret_cast<va_list*>(arguments.data()));
        std::string text(buffer, length);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        EXPECT_EQ(text, event.text);
    }
}

// What the console shows from its first line on; empty when it cannot be read.
std::string ConsoleText(DWORD process_on_it) {
    FreeConsole();
    if (!AttachConsole(process_on_it)) return {};
    std::string text;
    const HANDLE screen = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (screen != INVALID_HANDLE_VALUE && GetConsoleScreenBufferInfo(screen, &info)) {
        for (SHORT row = 0; row <= info.dwCursorPosition.Y; ++row) {
            std::string line(static_cast<std::size_t>(info.dwSize.X), ' ');
            DWORD read = 0;
            ReadConsoleOutputCharacterA(screen, line.data(), static_cast<DWORD>(line.size()), {0, row},
                                        &read);
            line.resize(read);
            while (!line.empty() && line.back() == ' ')
                line.pop_back();
            text += line + "\n";
        }
    }
    if (screen != INVALID_HANDLE_VALUE) CloseHandle(screen);
    FreeConsole();
    return text;
}

TEST(ConsoleOfTheStarter, AToolTypedIntoCmdWritesThereAndCmdGetsItsStatus) {
    // A batch file in a console of its own, as an administrator would run it; the program gets no
    // handles of its own, as from a prompt. Wine hands a window program the console of the cmd that
    // starts it even without AttachConsole, which only Windows leaves to the program; what Wine
    // shows is that the output and the status reach the batch.
    char temp[MAX_PATH] = {};
    GetTempPathA(sizeof temp, temp);
    const std::string batch =
        std::string(temp) + "corvane-console-test-" + std::to_string(GetCurrentProcessId()) + ".bat";
    {
        std::ofstream out(batch, std::ios::binary);
        out << "@echo off\r\n\"" << kExe << "\" --version\r\necho status %errorlevel%\r\n\"" << kExe
            << "\" --stop-service\r\necho status %errorlevel%\r\necho done\r\npause >nul\r\n";
    }
    std::string command = "cmd.exe /c \"" + batch + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr,
                               nullptr, &startup, &process));
    std::string text;
    for (int attempt = 0; attempt < 300 && text.find("done") == std::string::npos; ++attempt) {
        Sleep(100);
        text = ConsoleText(process.dwProcessId);
    }
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    DeleteFileA(batch.c_str());
    EXPECT_NE(text.find("corvane-http " CORVANE_HTTP_VERSION "\nstatus 0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Failed to open service HTTPServerForCorvane."), std::string::npos) << text;
    EXPECT_NE(text.find("\nstatus 1060\n"), std::string::npos) << text;
}

}  // namespace
