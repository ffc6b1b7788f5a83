/*
 * Sends good and bad requests from a client that accepts compressed answers, and checks that each
 * reply is plain JSON whose length, status and success flag agree.
 */
#include "TestService.h"

using ReplyTest = ServiceTest;

TEST_F(ReplyTest, AnswersGoOutUncompressedWhateverTheClientOffers)
{
    const std::string token = tokenFor(Fixture::kCashier);
    // What the terminal's HTTP client offers on every request.
    httplib::Headers headers = workspace(token, Fixture::kAlphaStore, "POS_GARMENT", "till-1");
    headers.emplace("Accept-Encoding", "zstd, br, gzip, deflate");
    struct Case {
        std::string path;
        int status;
    };
    const std::vector<Case> cases = {
        { "/api/sync/bootstrap?deviceId=till-1&productPage=1&customerPage=1", 200 },
        { "/api/sync/bootstrap?deviceId=till-1&productCursor=0", 200 },
        { "/api/workspaces/mine", 200 },
        { "/api/sync/delta?since=yesterday", 400 },
        { "/api/no-such-thing", 404 },
    };
    httplib::Client client("127.0.0.1", port());
    // With decompression off the body keeps the bytes that were sent, so its size can be compared
    // with Content-Length.
    client.set_decompress(false);
    for (const Case& item : cases) {
        SCOPED_TRACE(item.path);
        const auto reply = client.Get(item.path, headers);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, item.status);
        EXPECT_FALSE(reply->has_header("Content-Encoding"));
        EXPECT_EQ(reply->get_header_value("Content-Type"), "application/json");
        EXPECT_EQ(reply->get_header_value("Content-Length"), std::to_string(reply->body.size()));
        // Parsing without exceptions turns a broken body into a discarded value, which fails the
        // object check below and does not throw.
        const json body = json::parse(reply->body, nullptr, false);
        ASSERT_TRUE(body.is_object());
        EXPECT_EQ(body["success"], item.status == 200);
        EXPECT_EQ(body.contains("message"), item.status != 200);
    }
}
