// Many requests at once against the server and the stand-in: the workers, the command pipe client,
// the log lists and the shared context all busy together. Under ThreadSanitizer this is where a
// race between two requests would show.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "with_standin.h"

namespace {

using integration_testing::WithStandin;

TEST_F(WithStandin, RequestsServedAtOnceGetWhatEachGetsAlone) {
    StartStandin();
    StartServer();
    // The reader converts charsets, the autoreply form reads the mailbox's files, the status page
    // asks Corvane over the pipe and reads the queues.
    const std::vector<std::string> queries = {
        "action=readmail&account=alice",
        "action=mailbox&account=alice&service=autoreply",
        "action=tools&service=status",
        "action=readmail&account=Admin",
    };
    std::map<std::string, std::string> alone;
    for (const auto& query : queries) {
        alone[query] = Page(query);
        ASSERT_NE(alone[query].find("</html>"), std::string::npos) << query << "\n" << alone[query];
    }

    constexpr int kClients = 8;
    constexpr int kRounds = 3;
    std::vector<std::vector<std::pair<std::string, std::string>>> answers(kClients);
    std::vector<std::thread> clients;
    for (int client = 0; client < kClients; ++client) {
        clients.emplace_back([&, client] {
            // Each client starts at another query, so that different pages overlap.
            for (std::size_t i = 0; i < kRounds * queries.size(); ++i) {
                const std::string& query = queries[(i + static_cast<std::size_t>(client)) % queries.size()];
                answers[static_cast<std::size_t>(client)].emplace_back(query, Page(query));
            }
        });
    }
    for (auto& client : clients)
        client.join();

    for (const auto& of_client : answers) {
        for (const auto& [query, page] : of_client)
            EXPECT_EQ(page, alone[query]) << query;
    }
}

}  // namespace
