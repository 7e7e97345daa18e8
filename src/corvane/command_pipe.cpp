// The client of Corvane's command interface.
#include "corvane/command_pipe.h"

#include <charconv>
#include <random>
#include <vector>

namespace corvane {
namespace {

std::vector<std::string_view> SplitFields(std::string_view message) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const auto bar = message.find('|', start);
        fields.push_back(
            message.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        if (bar == std::string_view::npos) return fields;
        start = bar + 1;
    }
}

}  // namespace

TPipeClient::TPipeClient(std::string_view name) {
    if (name.find('\\') != std::string_view::npos) throw EPipe("Invalid character in pipe name");
    pipe_name_ = "\\\\.\\pipe\\" + std::string(name);
}

void TPipeClient::SetServerName(std::string_view server, bool running) {
    if (server == server_name_) return;
    if (running) throw EPipe("Cannot change servername if running");
    server_name_ = std::string(server);
    const auto pipe = pipe_name_.find("pipe\\");
    pipe_name_ = "\\\\" + server_name_ + "\\pipe\\" + pipe_name_.substr(pipe + 5);
}

TPipeClientWrapper::TPipeClientWrapper(CorvaneContext& context, std::string_view pipe_name,
                                       std::string_view server_name)
    : context_(context), client_(pipe_name) {
    if (!server_name.empty()) client_.SetServerName(server_name, false);
    thread_ = std::thread([this] { Run(); });
}

TPipeClientWrapper::~TPipeClientWrapper() {
    Stop();
}

void TPipeClientWrapper::Stop() {
    std::shared_ptr<platform::PipeConnection> connection;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        connection = connection_;
    }
    if (connection) connection->Stop();
    changed_.notify_all();
    {
        std::lock_guard lock(mutex_);
        for (const auto& [key, ready] : waiters_)
            ready->notify_one();
    }
    if (thread_.joinable()) thread_.join();
}

void TPipeClientWrapper::Run() {
    // The platform addresses pipes of the local machine by their name alone.
    const std::string name = client_.PipeName().substr(client_.PipeName().rfind('\\') + 1);
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        lock.unlock();
        platform::Result<std::unique_ptr<platform::PipeConnection>> opened = platform::OpenPipe(name);
        if (opened.ok()) {
            std::shared_ptr<platform::PipeConnection> connection = std::move(opened).Value();
            lock.lock();
            const bool stop_now = stopping_;
            if (!stop_now) connection_ = connection;
            lock.unlock();
            if (!stop_now) {
                OnConnect(*connection);
                platform::Result<std::string> message = connection->ReadMessage();
                for (; message.ok(); message = connection->ReadMessage())
                    OnMessage(message.Value());
                // A Corvane that went away, or our own stop, is no error.
                if (!message.Failed(platform::ErrorKind::kStopped) &&
                    !message.Failed(platform::ErrorKind::kPeerClosed))
                    OnError(message.Error());
                OnDisconnect();
                lock.lock();
                connection_.reset();
                lock.unlock();
            }
        } else {
            OnError(opened.Error());
        }
        lock.lock();
        changed_.wait_for(lock, std::chrono::seconds(1), [this] { return stopping_; });
    }
}

void TPipeClientWrapper::OnConnect(platform::PipeConnection& connection) {
    LogMessage(context_, "Connected.", true);
    connected_ = true;
    // The reply to this request is the frame window, taken by the reader itself: a wait here would
    // hold up the very thread that reads the reply.
    const std::int64_t id = NewRequestId();
    frame_request_id_ = id;
    // A pipe that breaks at once ends the read that follows; that says so.
    platform::IgnoreFailure(connection.Write(std::to_string(id) + "|" + std::to_string(kCommandFrameWindow)));
}

void TPipeClientWrapper::OnDisconnect() {
    LogMessage(context_, "Disconnected.", true);
    context_.PipeFrameWindow = 0;
    connected_ = false;
}

void TPipeClientWrapper::OnError(const platform::SystemError& error) {
    // The once-a-second failures while Corvane's daemon is absent are not worth a line each.
    if (connected_) LogMessage(context_, "Error " + std::to_string(error.code), true);
}

void TPipeClientWrapper::OnMessage(std::string_view message) {
    const auto fields = SplitFields(message);
    if (fields.size() != 3) {
        LogMessage(context_, "Reply error", true);
        return;
    }
    const std::string key(fields[0]);
    const std::string status(fields[1]);
    const std::string data(fields[2]);
    if (key == std::to_string(frame_request_id_.load())) {
        frame_request_id_ = -1;
        platform::WindowHandle handle = 0;
        const auto [end, error] = std::from_chars(data.data(), data.data() + data.size(), handle);
        const bool number = error == std::errc() && end == data.data() + data.size();
        context_.PipeFrameWindow = status == "0" && number ? handle : 0;
        return;
    }
    std::string value = data;
    if (status != "0") {
        value = std::string(kRefusalMark) + data;
        LogMessage(context_, "Error - " + status + " " + data, true);
    }
    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard lock(mutex_);
        // A reply nobody waits for does not stay for ever.
        while (!reply_table_.empty() && now - reply_table_.front().arrived > kUnclaimedReplyLife) {
            reply_table_.pop_front();
        }
        reply_table_.push_back({key, std::move(value), now});
        const auto [first, last] = waiters_.equal_range(key);
        for (auto waiter = first; waiter != last; ++waiter)
            waiter->second->notify_one();
    }
}

void TPipeClientWrapper::SendCommand(int command, std::int64_t request_id,
                                     std::optional<std::string_view> parameter) {
    std::shared_ptr<platform::PipeConnection> connection;
    {
        std::lock_guard lock(mutex_);
        connection = connection_;
    }
    if (!connected_ || !connection) {
        LogMessage(context_, "Command failed - command interface is down", true);
        return;
    }
    std::string request = std::to_string(request_id) + "|" + std::to_string(command);
    if (parameter) request.append("|").append(*parameter);
    if (const platform::Result<void> written = connection->Write(request); !written.ok())
        OnError(written.Error());
}

std::optional<std::string> TPipeClientWrapper::WaitReply(std::int64_t request_id) {
    const std::string key = std::to_string(request_id);
    std::unique_lock lock(mutex_);
    std::optional<std::string> value;
    // Each waiter is woken by its own reply alone: waking every waiter at every reply made the
    // reader thread the bottleneck once many pages waited at once.
    std::condition_variable ready;
    const auto waiter = waiters_.emplace(key, &ready);
    ready.wait_for(lock, kReplyWait, [&] {
        for (auto entry = reply_table_.begin(); entry != reply_table_.end(); ++entry) {
            if (entry->key != key) continue;
            value = std::move(entry->value);
            reply_table_.erase(entry);
            return true;
        }
        return stopping_;
    });
    waiters_.erase(waiter);
    return value;
}

std::int64_t TPipeClientWrapper::NewRequestId() {
    thread_local std::mt19937_64 generator{std::random_device{}()};
    return std::uniform_int_distribution<std::int64_t>(0, 2147483646)(generator);
}

}  // namespace corvane
