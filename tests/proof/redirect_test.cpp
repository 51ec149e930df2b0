// SPDX-License-Identifier: GPL-3.0-or-later
// Same-origin redirects through the client. Qt 6.4 following them itself crashed in its reply
// decompressor now and then, or sent the first request again and returned that reply; run after
// run, each redirect must end at its target with one request to each address.

#include "net/http_client.h"
#include "support/fake_platform.h"

#include <gtest/gtest.h>

namespace qm::test {
namespace {

TEST(Redirects, ASameOriginRedirectEndsAtItsTargetEveryTime)
{
    // A new client and platform each time: the faults came with the first redirect of a client.
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        FakePlatform platform;
        platform.script("/moved", ScriptedReply::redirect(platform.baseUrl() + "/here?x=1", 302));
        platform.handle(
            "/here", [](const RecordedRequest&) { return ScriptedReply::json(R"({"here": 1})"); });
        net::HttpClient http(std::chrono::seconds(5));
        const net::HttpReply reply = http.send({"GET", platform.baseUrl() + "/moved", {}, {}});
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, R"({"here": 1})");
        EXPECT_EQ(platform.requests().size(), 2u);
        if (reply.body != R"({"here": 1})" || platform.requests().size() != 2) {
            for (const auto& r : platform.requests()) {
                ADD_FAILURE() << r.method.toStdString() << " " << r.path.toStdString() << "?"
                              << r.query.toStdString();
            }
        }
    }
}

} // namespace
} // namespace qm::test
