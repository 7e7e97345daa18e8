// Every form value that goes into one of Corvane's line-based files, or to its command interface,
// is refused with its field's reason when it holds a control character, with Corvane's command
// interface down and up alike; a list of lines keeps its line breaks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>

#include "pages/dispatcher.h"
#include "pages_fixture.h"
#include "support/corvane_pipe.h"

namespace {

using Lines = std::vector<std::string>;

// Every file below the folder with its contents.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string name = std::filesystem::relative(entry.path(), folder).generic_string();
        files[name] = entry.is_regular_file() ? testing_support::ReadWholeFile(entry.path()) : "(folder)";
    }
    return files;
}

// The commands Corvane was sent, but for the client's own question on connecting (104), which
// comes whenever the connection does.
std::size_t Commands(testing_support::RecordingAnswer& answer) {
    const auto requests = answer.Requests();
    return static_cast<std::size_t>(std::count_if(
        requests.begin(), requests.end(), [](const std::string& request) { return request != "104"; }));
}

std::string Refusal(std::string_view label, bool keeps_line_breaks = false) {
    return "<font color=\"red\">Unable to save: " + std::string(label) +
           (keeps_line_breaks ? " holds a control character other than a line break"
                              : " holds a control character") +
           ", which Corvane's files cannot store.</font><BR>";
}

class StoredFields : public pages_testing::Installation {
protected:
    StoredFields() {
        PrepareAccounts("U;Admin;Postmaster\r\nU;bob;Bob Example\r\n");
        temp_.Write("MAIL/bob/FORWARD", "Forward-To : old@example.test\r\nDeliver-Also : Y\r\n");
    }

    std::string Answer(const http::Params& params, std::string_view user) {
        const http::PageAnswer answer = pages::DispatchAction({context_, settings_, user}, params, WebRoot());
        return std::get<http::GeneratedPage>(answer).html;
    }
};

struct Form {
    const char* name;
    http::Params params;  // a save that would go through
    const char* user;
};

const Form kPassword{
    "password", {"action=mailbox", "service=modpasswd", "save=Save", "accountpasswd=newpw"}, "bob"};
const Form kNewUser{
    "new user",
    {"action=tools", "service=newuser", "accountname=carol", "fullname=Carol", "accountpasswd=pw"},
    "Admin"};
const Form kNewAlias{
    "new alias", {"action=tools", "service=alias", "alias=info", "realaddress=bob"}, "Admin"};
const Form kAutoreply{"autoreply",
                      {"action=mailbox", "service=autoreply", "save=Save", "active=on", "areply=Away",
                       "arStart=20270101", "arEnd=20270110", "exceptions=boss@example.test"},
                      "bob"};
const Form kForward{
    "forwarding",
    {"action=mailbox", "service=forward", "save=Save", "fwd=a@example.test", "fwd=b@example.test"},
    "bob"};

// The form with one parameter's value replaced.
http::Params With(const Form& form, std::string_view name, std::string_view value,
                  std::size_t occurrence = 0) {
    http::Params params;
    bool replaced = false;
    for (const http::Param& param : form.params) {
        if (!replaced && param.name == name && occurrence-- == 0) {
            params.Add(param.name, std::string(value));
            replaced = true;
        } else {
            params.Add(param);
        }
    }
    return params;
}

struct Case {
    const Form& form;
    const char* field;
    std::string value;
    std::size_t occurrence = 0;
    std::string reason;  // empty: stored as typed
};

std::vector<Case> Cases() {
    return {
        {kPassword, "accountpasswd", "newpw\r\nAPOP_secret: injected", 0, Refusal("The password")},
        {kPassword, "accountpasswd", std::string("new\0pw", 6), 0, Refusal("The password")},
        {kNewUser, "accountname", "carol\r\nU;mallory;M", 0, Refusal("The mailbox name")},
        {kNewUser, "fullname", "Carol\r\nU;mallory;Mallory", 0, Refusal("The full name")},
        {kNewUser, "fullname", "Carol\tExample", 0, Refusal("The full name")},
        {kNewUser, "accountpasswd", "pw\nAPOP_secret: x", 0, Refusal("The password")},
        {kNewAlias, "alias", "info\r\nother", 0, Refusal("The alias")},
        {kNewAlias, "realaddress", "bob\x7F", 0, Refusal("The real address")},
        {kAutoreply, "arStart", "2027\r\n0101", 0, Refusal("The start date")},
        {kAutoreply, "arEnd",
         "2027\x01"
         "0110",
         0, Refusal("The end date")},
        {kAutoreply, "exceptions", "boss@example.test\x0B", 0,
         Refusal("The addresses never to send autoreply to", true)},
        {kForward, "fwd", "b@example.test\r\nForward-To : c@example.test", 1,
         Refusal("A forwarding address")},
        // A list of lines keeps its breaks, and the reply text, a file of its own, all it holds.
        {kAutoreply, "areply", "Away\r\nuntil the tenth\r\n\x1B\t", 0, ""},
        {kAutoreply, "exceptions", "boss@example.test\r\nhr@example.test", 0, ""},
    };
}

TEST_F(StoredFields, AControlCharacterIsRefusedWithItsFieldsReasonAndNothingIsWritten) {
    for (const bool interface_up : {false, true}) {
        testing_support::RecordingAnswer answer("Done as asked");
        std::unique_ptr<testing_support::CorvanePipe> pipe;
        if (interface_up)
            pipe = std::make_unique<testing_support::CorvanePipe>(context_, temp_.str(), answer.Answer());
        for (const Case& c : Cases()) {
            SCOPED_TRACE(std::string(interface_up ? "interface up, " : "interface down, ") + c.form.name +
                         ", " + c.field);
            const auto before = Snapshot(temp_.path());
            const std::size_t asked = Commands(answer);
            const std::string page = Answer(With(c.form, c.field, c.value, c.occurrence), c.form.user);
            if (c.reason.empty()) {
                EXPECT_EQ(page.find("Unable to save"), std::string::npos) << page;
                continue;
            }
            EXPECT_NE(page.find(c.reason), std::string::npos) << page;
            EXPECT_EQ(Snapshot(temp_.path()), before);
            EXPECT_EQ(Commands(answer), asked) << "nothing goes to Corvane";
        }
    }
}

}  // namespace
