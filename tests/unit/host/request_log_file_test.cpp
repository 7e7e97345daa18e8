#include "host/request_log_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "host/main_window.h"
#include "support/fake_clock.h"
#include "support/fake_registry.h"
#include "support/fake_service_manager.h"
#include "support/temp_dir.h"

namespace {

using Lines = std::vector<std::string>;
using testing_support::FakeClock;

class RequestLog : public ::testing::Test {
protected:
    RequestLog() { clock_->SetDate(2027, 1, 6, 9, 15, 2, 60); }

    std::string Path(std::string_view name) const { return (dir_.path() / name).string(); }
    std::string Read(std::string_view name) const { return files_.ReadFile(Path(name)).ValueOr({}); }
    Lines Names() const {
        Lines names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    testing_support::TempDir dir_;
    platform::Files files_;
    std::shared_ptr<FakeClock> clock_ = std::make_shared<FakeClock>();
    Lines reports_;
    std::function<void(std::string_view)> report_ = [this](std::string_view text) {
        reports_.emplace_back(text);
    };
};

TEST_F(RequestLog, DayFilesAreNamedAfterTheSetting) {
    platform::LocalTime day;
    day.year = 2027;
    day.month = 1;
    day.day = 4;
    const struct {
        const char* setting;
        const char* file;
    } cases[] = {
        {"requests.log", "requests-2027-01-04.log"},
        {"C:\\logs\\requests.log", "C:\\logs\\requests-2027-01-04.log"},
        {"/var/log/corvane-http/requests", "/var/log/corvane-http/requests-2027-01-04"},
        {"C:\\logs.d\\requests", "C:\\logs.d\\requests-2027-01-04"},
        {"requests.old.txt", "requests.old-2027-01-04.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        EXPECT_EQ(host::DayFileName(c.setting, day), c.file);
    }
}

TEST_F(RequestLog, WritesEveryLineWithItsTimeAndListIntoTheFileOfItsDay) {
    {
        host::RequestLogFile log(files_, clock_, Path("requests.log"), 14, report_);
        log.Record("request", "Listening for HTTP connections on 127.0.0.1:80");
        clock_->SetDate(2027, 1, 6, 23, 59, 59, -300);
        log.Record("session", "Host is: demo.corvane.test");
        log.Flush();
        EXPECT_EQ(Read("requests-2027-01-06.log"),
                  "2027-01-06T09:15:02+01:00 [request] Listening for HTTP connections on 127.0.0.1:80\r\n"
                  "2027-01-06T23:59:59-05:00 [session] Host is: demo.corvane.test\r\n");
        // Past midnight, the next day's file; the lines queued at the end are written before it closes.
        clock_->SetDate(2027, 1, 7, 0, 0, 1, 60);
        log.Record("request", "Stop listening.");
    }
    EXPECT_EQ(Read("requests-2027-01-07.log"), "2027-01-07T00:00:01+01:00 [request] Stop listening.\r\n");
    EXPECT_TRUE(reports_.empty());
}

TEST_F(RequestLog, KeepsTheNewestDaysFilesAndNoOthersOfItsOwn) {
    for (const char* name : {"requests-2027-01-01.log", "requests-2027-01-03.log", "requests-2027-01-04.log",
                             "requests-2026-12-31.log", "requests.log", "requests-2027-1-2.log",
                             "requests-2027-01-02.txt", "other-2027-01-01.log", "audit.log"}) {
        dir_.Write(name, "x\r\n");
    }
    host::RequestLogFile log(files_, clock_, Path("requests.log"), 3, report_);
    log.Record("request", "the 6th");
    log.Flush();
    // The 6th, the 5th and the 4th are the newest three days.
    EXPECT_EQ(Names(), (Lines{"audit.log", "other-2027-01-01.log", "requests-2027-01-02.txt",
                              "requests-2027-01-04.log", "requests-2027-01-06.log", "requests-2027-1-2.log",
                              "requests.log"}));
}

TEST_F(RequestLog, NoWorkerWaitsForTheDiskAndLinesItCouldNotTakeAreCounted) {
    std::mutex mutex;
    std::condition_variable changed;
    bool writing = false;
    bool released = false;
    std::string written;
    // A disk that takes the first write only when the test lets it.
    const host::RequestLogFile::Append stalled = [&](const std::string&, std::string_view bytes,
                                                     std::string*) {
        std::unique_lock lock(mutex);
        writing = true;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
        written.append(bytes);
        return true;
    };
    host::RequestLogFile log(files_, clock_, Path("requests.log"), 14, report_, stalled);
    log.Record("request", "first");
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return writing; });
    }
    // Each of these returns at once, whether the queue takes the line or not.
    const std::size_t more = host::RequestLogFile::kQueuedLines + 5;
    for (std::size_t i = 0; i < more; ++i)
        log.Record("request", "line " + std::to_string(i));
    {
        std::lock_guard lock(mutex);
        released = true;
    }
    changed.notify_all();
    log.Flush();
    std::lock_guard lock(mutex);
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'),
              static_cast<long>(1 + 1 + host::RequestLogFile::kQueuedLines));
    EXPECT_NE(
        written.find(" [request] 5 lines were not written: they came faster than the disk took them\r\n"),
        std::string::npos);
    EXPECT_NE(written.find(" [request] line 9999\r\n"), std::string::npos);
    EXPECT_EQ(written.find(" [request] line 10000\r\n"), std::string::npos);
}

TEST_F(RequestLog, AFileThatCannotBeWrittenIsReportedOnceUntilItCanAgain) {
    host::RequestLogFile log(files_, clock_, Path("missing/requests.log"), 14, report_);
    log.Record("request", "one");
    log.Flush();
    log.Record("request", "two");
    log.Flush();
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_TRUE(reports_[0].starts_with("The request log file " + Path("missing/requests-2027-01-06.log") +
                                        " cannot be written: "))
        << reports_[0];
    dir_.MakeFolder("missing");
    log.Record("request", "three");
    log.Flush();
    EXPECT_EQ(Read("missing/requests-2027-01-06.log"), "2027-01-06T09:15:02+01:00 [request] three\r\n");
}

TEST_F(RequestLog, TheServerWritesBothListsBesideItsHttpIni) {
    dir_.MakeFolder("bin/web");
    dir_.Write("bin/http.ini", "[Defaults]\r\nRequestLogFile=requests.log\r\nRequestLogDays=2\r\n");
    host::HostSetup setup;
    setup.services.registry = std::make_shared<testing_support::FakeRegistry>();
    setup.services.service_manager = std::make_shared<testing_support::FakeServiceManager>();
    setup.services.clock = clock_;
    setup.executable_path = Path("bin/corvane-http");
    {
        host::TfmHTTPServerMain window(std::move(setup));
        window.FormCreate();
        window.RequestLog().Append("a request line");
        window.Context().request_log_file->Flush();
    }
    const std::string day = Read("bin/requests-2027-01-06.log");
    EXPECT_NE(day.find(" [session] Host is: "), std::string::npos) << day;
    EXPECT_NE(day.find("2027-01-06T09:15:02+01:00 [request] a request line\r\n"), std::string::npos) << day;
}

}  // namespace
