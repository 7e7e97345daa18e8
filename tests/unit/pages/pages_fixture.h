// A Corvane installation with mailboxes and a web root, for the page builders.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "corvane/corvane_context.h"
#include "pages/dispatcher.h"
#include "pages/page_request.h"
#include "support/params_printer.h"
#include "support/temp_dir.h"
#include "support/test_machine.h"

namespace pages_testing {

class Installation : public ::testing::Test {
protected:
    Installation() {
        temp_.Write("MAIL/Admin/PASSWD.CV", "POP3_access: master\r\n");
        temp_.Write("MAIL/bob/PASSWD.CV", "POP3_access: bobpw\r\n");
        temp_.Write("MAIL/maximili/PASSWD.CV", "POP3_access: max\r\n");
        temp_.MakeFolder("MAIL/nopass");
        temp_.MakeFolder("web");
        settings_.MailboxRoot = temp_.str() + "\\MAIL\\";
        settings_.PostmasterName = "ADMIN";
        settings_.PostmasterPassword = "master";
        settings_.HostName = "mail.example.test";
    }

    std::string WebRoot() const { return temp_.str() + "\\web"; }

    // The HTML the dispatcher answers the request with: the route's act, then its page; empty
    // for an answer of the route's own, such as a download.
    std::string Answered(const pages::PageRequest& request, const http::Params& params) const {
        const http::PageAnswer answer = pages::DispatchAction(request, params, WebRoot());
        const auto* page = std::get_if<http::GeneratedPage>(&answer);
        return page ? page->html : std::string();
    }
    // The parameters with others before them.
    static http::Params Concatenated(http::Params first, const http::Params& then) {
        for (const http::Param& param : then)
            first.Add(param);
        return first;
    }

    // What the new-user and new-alias forms need: the user list, Maiser's password, the queue and
    // the alias file's place.
    void PrepareAccounts(std::string_view user_list) {
        temp_.Write("MAIL/CMAIL.USR", user_list);
        temp_.Write("maiser.pw", "maisersecret\r\n");
        temp_.MakeFolder("QUEUE");
        settings_.MaiserPasswordFile = temp_.str() + "\\maiser.pw";
        settings_.MailQueueDir = temp_.str() + "\\QUEUE";
        settings_.AliasFile = temp_.str() + "\\ALIAS.DAT";
        context_.SetSettings(settings_);
    }

    testing_support::TempDir temp_;
    testing_support::TestMachine machine_;
    platform::Files& files_ = machine_.files;
    testing_support::FakeRegistry& registry_ = machine_.registry;
    testing_support::FakeClock& clock_ = machine_.clock;
    testing_support::FakeWindows& windows_ = machine_.windows;
    testing_support::FakeServiceManager& services_ = machine_.services;
    text::LogList session_{1000};
    corvane::CorvaneContext context_{machine_.machine(), session_};
    corvane::CorvaneSettings settings_;
};

}  // namespace pages_testing
