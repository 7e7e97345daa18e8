// Request bytes from a loopback client through the connection worker and the host's own request
// handler, over a copy of the demo installation: whatever the bytes, the server answers with a
// status line or closes the connection, never crashes, and never shows a password or a password
// file that the request did not bring itself. What a request changed in the copy is put back
// before the next one, so that every input meets the same installation.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

#include "host/main_window.h"
#include "http/http_thrd.h"
#include "platform/sockets.h"
#include "support/source_paths.h"
#include "support/temp_dir.h"
#include "text/text.h"

namespace {

namespace fs = std::filesystem;

// The mailboxes' passwords in the copy; the seeds of this target log in with them.
constexpr std::pair<std::string_view, std::string_view> kLogins[] = {
    {"Admin", "admin-pw"}, {"alice", "alice-pw"}, {"bob", "bob-pw"}};

void WriteFile(const fs::path& path, std::string_view contents, std::ios::openmode mode = std::ios::trunc) {
    std::ofstream out(path, std::ios::binary | mode);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    if (!out) abort();
}

// libFuzzer's timer interrupts system calls, and the standard library's copy gives up on an
// interrupted one; so the copy starts again until it goes through.
void CopyTree(const fs::path& from, const fs::path& to) {
    for (int attempt = 0;; ++attempt) {
        std::error_code error;
        fs::remove_all(to, error);
        if (!error) fs::copy(from, to, fs::copy_options::recursive, error);
        if (!error) return;
        if (attempt == 100) {
            std::fprintf(stderr, "request_fuzzer: cannot copy %s: %s\n", from.c_str(),
                         error.message().c_str());
            abort();
        }
    }
}

// Names, sizes and write times: a rewrite through a temporary file changes the time even when it
// keeps the size.
using Snapshot = std::vector<std::tuple<std::string, std::uintmax_t, fs::file_time_type::rep>>;

Snapshot TakeSnapshot(const fs::path& folder) {
    Snapshot entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        entries.emplace_back(entry.path().string(), entry.is_regular_file() ? entry.file_size() : 0,
                             entry.last_write_time().time_since_epoch().count());
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

class Installation {
public:
    Installation() {
        const fs::path demo = testing_support::SourcePath("demo");
        CopyTree(demo, pristine_);
        // The queue's message without a control file, for the queue report's error line.
        fs::copy(testing_support::SourcePath("tests/fixtures/orphan-queue"), pristine_,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        for (const auto& [mailbox, password] : kLogins) {
            WriteFile(pristine_ / "MAIL" / mailbox / "PASSWD.CV",
                      "# Corvane User Information File\r\nPOP3_access: " + std::string(password) +
                          "\r\nAPOP_secret: \r\n");
        }
        // As run.sh does: new aliases go to the copy's own alias file.
        WriteFile(pristine_ / "corvane.ini",
                  "\r\n[Corvane]\r\naliasfile : " + (live_ / "ALIAS.DAT").string() + "\r\n", std::ios::app);
        // Logs of the current period, for the log sections; without them those show none.
        const std::string logs = "bash " + testing_support::SourcePath("tools/prepare-demo-logs.sh") + " " +
                                 pristine_.string() + " >/dev/null 2>&1";
        if (std::system(logs.c_str()) != 0) std::fprintf(stderr, "request_fuzzer: no demo logs\n");
        CopyTree(pristine_, live_);
        snapshot_ = TakeSnapshot(live_);

        const fs::path web = folder_.path() / "web";
        CopyTree(testing_support::SourcePath("web"), web);
        const fs::path pipes = folder_.path() / "pipes";
        fs::create_directory(pipes);
        fs::permissions(pipes, fs::perms::owner_all);
        setenv("CORVANE_PIPE_DIR", pipes.c_str(), 1);
        setenv("CORVANE_ACP", "1252", 1);
        const fs::path ini = folder_.path() / "http.ini";
        WriteFile(ini, "[Defaults]\r\nBindIP=127.0.0.1\r\nAutostart=1\r\nModulePauseControl=1\r\nWebRoot=" +
                           web.string() + "\r\nCorvDir=" + live_.string() + "\r\n");

        host::HostSetup setup;
        setup.executable_path = (folder_.path() / "corvane-http").string();
        setup.http_ini_path = ini.string();
        setup.operator_settings.port = "0";  // any free port: the listener is only there to give the handler
        setup.show_error = [](std::string_view) {};
        server_ = std::make_unique<host::TfmHTTPServerMain>(std::move(setup));
        // A request to start Corvane must not start a program.
        server_->Context().corvane.machine.shell_open = [](std::string_view, std::string_view) { return 42; };
        server_->FormCreate();
        if (!server_->Daemon()) abort();

        auto worker_setup = std::make_shared<http::WorkerSetup>();
        worker_setup->handler = server_->Daemon()->Handler;
        worker_setup->limits = server_->Daemon()->Limits;
        worker_setup->clock = server_->Context().services.clock;
        worker_setup_ = std::move(worker_setup);
        // The worker is served here, on a connection of our own.
        server_->SetActive(false);
        OpenListener();
    }

    ~Installation() { server_.reset(); }

    // The response to the bytes, as far as the server sent one.
    std::string Exchange(std::string_view request) {
        const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (client < 0 || connect(client, reinterpret_cast<const sockaddr*>(&address_), sizeof address_) != 0)
            abort();
        platform::Result<platform::Socket> connection = listener_.Accept();
        if (!connection.ok()) abort();
        std::thread worker([connection = std::move(connection).Value(), setup = worker_setup_]() mutable {
            http::TTCPHttpThrd thread(std::move(connection), setup);
            thread.Execute();
        });
        std::string response = Talk(client, request);
        worker.join();
        close(client);
        if (TakeSnapshot(live_) != snapshot_) Restore();
        return response;
    }

private:
    void OpenListener() {
        const platform::Result<platform::ResolvedAddress> any_port =
            platform::ResolveAddress("127.0.0.1", "0", true);
        if (!any_port.ok()) abort();
        platform::Result<platform::Socket> listener = platform::Socket::Stream(any_port.Value().family);
        if (!listener.ok() || !listener.Value().Bind(any_port.Value()).ok() ||
            !listener.Value().Listen().ok())
            abort();
        listener_ = std::move(listener).Value();
        const platform::Result<platform::SocketAddress> local = listener_.LocalAddress();
        if (!local.ok()) abort();
        address_.sin_family = AF_INET;
        address_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address_.sin_port = htons(static_cast<std::uint16_t>(local.Value().port));
    }

    // Sends the request, then the end of it, and reads at the same time, so that neither side can
    // block the other with full buffers.
    static std::string Talk(int client, std::string_view request) {
        fcntl(client, F_SETFL, fcntl(client, F_GETFL) | O_NONBLOCK);
        std::string response;
        bool sending = true;
        if (request.empty()) {
            shutdown(client, SHUT_WR);
            sending = false;
        }
        for (;;) {
            pollfd wait{client, static_cast<short>(POLLIN | (sending ? POLLOUT : 0)), 0};
            if (poll(&wait, 1, -1) < 0) continue;
            if (sending && (wait.revents & (POLLOUT | POLLERR | POLLHUP))) {
                const ssize_t sent = send(client, request.data(), request.size(), MSG_NOSIGNAL);
                if (sent > 0) request.remove_prefix(static_cast<std::size_t>(sent));
                // The server may close before it has read everything.
                if (sent < 0 && errno != EAGAIN && errno != EINTR) request = {};
                if (request.empty()) {
                    shutdown(client, SHUT_WR);
                    sending = false;
                }
            }
            if (wait.revents & (POLLIN | POLLERR | POLLHUP)) {
                char buffer[65536];
                const ssize_t received = recv(client, buffer, sizeof buffer, 0);
                if (received > 0) {
                    response.append(buffer, static_cast<std::size_t>(received));
                } else if (received == 0 || (errno != EAGAIN && errno != EINTR)) {
                    return response;
                }
            }
        }
    }

    void Restore() {
        CopyTree(pristine_, live_);
        snapshot_ = TakeSnapshot(live_);
    }

    testing_support::TempDir folder_;
    const fs::path pristine_ = folder_.path() / "pristine";
    const fs::path live_ = folder_.path() / "corvane";
    Snapshot snapshot_;
    std::unique_ptr<host::TfmHTTPServerMain> server_;
    std::shared_ptr<const http::WorkerSetup> worker_setup_;
    platform::Socket listener_;
    sockaddr_in address_{};
};

// The request with its percent escapes and plus signs decoded, as the parameters are.
std::string Unescaped(std::string_view request) {
    std::string out;
    for (std::size_t i = 0; i < request.size(); ++i) {
        if (request[i] == '%' && i + 2 < request.size() &&
            std::isxdigit(static_cast<unsigned char>(request[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(request[i + 2]))) {
            out += static_cast<char>(std::stoi(std::string(request.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += request[i] == '+' ? ' ' : request[i];
        }
    }
    return out;
}

bool Holds(std::string_view text, std::string_view what) {
    return text::FindIgnoreCase(text, what) != std::string_view::npos;
}

// What the server must never send unless the request brought it: the passwords, and the text of
// the password files, which lie outside the web root.
void ExpectNoSecrets(std::string_view response, std::string_view request) {
    std::vector<std::string_view> secrets = {"POP3_access"};
    for (const auto& login : kLogins)
        secrets.push_back(login.second);
    const std::string unescaped = Unescaped(request);
    for (const auto secret : secrets) {
        if (Holds(response, secret) && !Holds(request, secret) && !Holds(unescaped, secret)) {
            std::fprintf(stderr, "request_fuzzer: the response shows \"%.*s\"\n",
                         static_cast<int>(secret.size()), secret.data());
            abort();
        }
    }
}

bool StartsWithStatusLine(std::string_view response) {
    constexpr std::string_view kProtocol = "HTTP/1.0 ";
    if (!response.starts_with(kProtocol) || response.size() < kProtocol.size() + 3) return false;
    return std::all_of(response.begin() + kProtocol.size(), response.begin() + kProtocol.size() + 3,
                       [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Installation installation;
    const std::string_view request(reinterpret_cast<const char*>(data), size);
    const std::string response = installation.Exchange(request);
    if (!response.empty() && !StartsWithStatusLine(response)) {
        std::fprintf(stderr, "request_fuzzer: a response without a status line: %.80s\n", response.c_str());
        abort();
    }
    ExpectNoSecrets(response, request);
    return 0;
}
