// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/form_encoding.h"
#include "net/http_client.h"
#include "net/json_value.h"
#include "net/multipart.h"
#include "support/fake_platform.h"

#include <QElapsedTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace qm::net {
namespace {

using test::FakePlatform;
using test::RecordedRequest;
using test::ScriptedReply;

// A token-like secret: if it ever shows up in an error text, the text leaks.
const QByteArray secretQuery = "access_token=24.SeCrEt0123.2592000.1700000000.282335-77";

std::string failureOf(HttpClient& http, const HttpRequest& request)
{
    try {
        const HttpReply reply = http.send(request);
        ADD_FAILURE() << "expected a NetworkError, got status " << reply.status;
        return {};
    } catch (const NetworkError& e) {
        return e.what();
    }
}

void expectRedacted(const std::string& message, const QByteArray& hostAndPath)
{
    EXPECT_EQ(message.find("SeCrEt0123"), std::string::npos) << message;
    EXPECT_EQ(message.find("access_token"), std::string::npos) << message;
    EXPECT_NE(message.find(hostAndPath.toStdString()), std::string::npos)
        << message << " should name " << hostAndPath.toStdString();
}

TEST(HttpClient, SendsRequestExactlyAsGivenAndReadsTheWholeReply)
{
    FakePlatform platform;
    ScriptedReply scripted = ScriptedReply::json(R"({"image": "aGk="})", 200);
    scripted.headers.emplace_back("X-Trace", "abc");
    platform.script("/rest/2.0/image-process/v1/colourize", scripted);

    const QByteArray form = encodeForm({{"image", "iVBOR+w0/KGgo="}, {"option", "图 1"}});
    HttpClient http;
    const HttpReply reply =
        http.send({"POST",
                   platform.baseUrl() + "/rest/2.0/image-process/v1/colourize?" + secretQuery,
                   {{"content-type", "application/x-www-form-urlencoded"}},
                   form});
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, R"({"image": "aGk="})");
    EXPECT_EQ(reply.header("x-trace"), "abc");
    EXPECT_EQ(reply.header("CONTENT-TYPE"), "application/json");
    EXPECT_EQ(reply.header("absent"), "");

    const auto requests = platform.requests();
    ASSERT_EQ(requests.size(), 1u);
    const RecordedRequest& r = requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/rest/2.0/image-process/v1/colourize");
    EXPECT_EQ(r.query, secretQuery);
    EXPECT_EQ(r.headerSpelling("content-type"), QByteArray("content-type"));
    EXPECT_EQ(r.header("content-type"), QByteArray("application/x-www-form-urlencoded"));
    EXPECT_EQ(r.body, "image=iVBOR%2Bw0%2FKGgo%3D&option=%E5%9B%BE+1");
    EXPECT_EQ(r.formField("image"), QByteArray("iVBOR%2Bw0%2FKGgo%3D"));
}

TEST(HttpClient, KeepsQueriesByteForByteAndSendsEachMethod)
{
    FakePlatform platform;
    platform.setDefaultReply(ScriptedReply::json("{}"));
    struct Case
    {
        QByteArray method;
        QByteArray pathAndQuery;
        QByteArray body;
    };
    const Case cases[] = {
        {"GET", "/oauth/2.0/token?grant_type=client_credentials&client_id=Ab1&client_secret=Zz9",
         ""},
        {"POST", "/oauth/2.0/token?grant_type=client_credentials&client_id=Ab1", ""},
        {"GET", "/t?access_token=24.a-b_c~d.e%2Bf", ""},
        {"PUT", "/put?x=1", "payload"},
        {"DELETE", "/delete", ""},
    };
    HttpClient http;
    for (const Case& c : cases) {
        platform.clearRequests();
        const HttpReply reply =
            http.send({c.method, platform.baseUrl() + c.pathAndQuery, {}, c.body});
        EXPECT_EQ(reply.status, 200) << c.pathAndQuery.toStdString();
        const auto requests = platform.requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, c.method);
        EXPECT_EQ(requests[0].path + (requests[0].hasQuery ? "?" + requests[0].query : ""),
                  c.pathAndQuery);
        EXPECT_EQ(requests[0].body, c.body);
    }
}

TEST(HttpClient, ErrorStatusesAreReplies)
{
    FakePlatform platform;
    struct Case
    {
        int status;
        QByteArray contentType;
        QByteArray body;
    };
    const Case cases[] = {
        {401, "application/json", R"({"error": "invalid_client"})"},
        {403, "application/json", R"({"error_code": 6})"},
        {404, "application/json", R"({"error_code": 3, "image": "aGk="})"},
        {500, "application/json", R"({"error_code": 1})"},
        {502, "text/html", "<html><body>Bad Gateway</body></html>"},
        {201, "image/png", QByteArray("\x89PNG\r\n\x1a\n\0", 9)},
    };
    HttpClient http;
    for (const Case& c : cases) {
        ScriptedReply reply = ScriptedReply::json(c.body, c.status);
        reply.contentType = c.contentType;
        platform.script("/s", reply);
        const HttpReply got =
            http.send({"POST", platform.baseUrl() + "/s?" + secretQuery, {}, "x"});
        EXPECT_EQ(got.status, c.status);
        EXPECT_EQ(got.body, c.body) << c.status;
    }
}

TEST(HttpClient, MultipartBodyIsParsedBackByTheServer)
{
    FakePlatform platform;
    platform.setDefaultReply(ScriptedReply::json("{}"));
    QByteArray picture("\x89PNG\r\n\x1a\n", 8);
    for (int i = 0; i < 70000; ++i) {
        picture.append(static_cast<char>(i * 7 % 256));
    }
    const MultipartBody body = encodeMultipart(
        {{"size", "auto", {}, {}}, {"image_file", picture, "猫 \"1\".png", "image/png"}});
    HttpClient http;
    http.send({"POST",
               platform.baseUrl() + "/v1.0/removebg",
               {{"X-Api-Key", "key123"}, {"Content-Type", body.contentType}},
               body.body});
    const auto requests = platform.requests();
    ASSERT_EQ(requests.size(), 1u);
    const RecordedRequest& r = requests[0];
    ASSERT_TRUE(r.multipartValid);
    ASSERT_EQ(r.parts.size(), 2u);
    EXPECT_EQ(r.parts[0].name, "size");
    EXPECT_EQ(r.parts[0].data, "auto");
    EXPECT_FALSE(r.parts[0].hasFileName);
    EXPECT_EQ(r.parts[1].name, "image_file");
    EXPECT_TRUE(r.parts[1].hasFileName);
    EXPECT_EQ(r.parts[1].fileName, "猫 %221%22.png");
    EXPECT_EQ(r.parts[1].contentType, "image/png");
    EXPECT_EQ(r.parts[1].data, picture);
    EXPECT_EQ(r.header("x-api-key"), QByteArray("key123"));
}

TEST(HttpClient, HttpsNeedsATrustedCertificate)
{
    FakePlatform trustedServer(FakePlatform::Transport::Https);
    FakePlatform strangerServer(FakePlatform::Transport::HttpsUntrusted);
    trustedServer.setDefaultReply(ScriptedReply::json(R"({"ok": 1})"));
    strangerServer.setDefaultReply(ScriptedReply::json(R"({"ok": 1})"));

    HttpClient plain;
    expectRedacted(failureOf(plain, {"GET", trustedServer.baseUrl() + "/a?" + secretQuery, {}, {}}),
                   trustedServer.baseUrl() + "/a");

    HttpClient http;
    http.addTrustedCertificates(FakePlatform::testCaCertificates());
    const HttpReply reply =
        http.send({"GET", trustedServer.baseUrl() + "/a?" + secretQuery, {}, {}});
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, R"({"ok": 1})");
    ASSERT_EQ(trustedServer.requests().size(), 1u);
    EXPECT_EQ(trustedServer.requests()[0].query, secretQuery);

    expectRedacted(failureOf(http, {"GET", strangerServer.baseUrl() + "/b?" + secretQuery, {}, {}}),
                   strangerServer.baseUrl() + "/b");
    EXPECT_TRUE(strangerServer.requests().empty()) << "nothing may be sent to an untrusted peer";

    // "localhost" is on the certificate too; a name that is not must be refused.
    const QByteArray byName = "https://localhost:" + QByteArray::number(trustedServer.port());
    EXPECT_EQ(http.send({"GET", byName + "/c", {}, {}}).status, 200);
}

TEST(HttpClient, NoReplyIsANetworkErrorThatNamesOnlyHostAndPath)
{
    FakePlatform platform;
    ScriptedReply silent = ScriptedReply::json("{}");
    silent.delay = std::chrono::seconds(3);
    platform.script("/silent", silent);
    ScriptedReply afterHeaders = ScriptedReply::json(R"({"image": "aGk="})");
    afterHeaders.fault = ScriptedReply::Fault::CloseAfterHeaders;
    platform.script("/after-headers", afterHeaders);
    ScriptedReply midBody = ScriptedReply::json(QByteArray(8192, 'x'));
    midBody.fault = ScriptedReply::Fault::CloseMidBody;
    platform.script("/mid-body", midBody);
    ScriptedReply hugeAnnounced;
    hugeAnnounced.fault = ScriptedReply::Fault::HugeBody;
    hugeAnnounced.hugeBodyBytes = 3 * 1024 * 1024;
    platform.script("/huge-announced", hugeAnnounced);
    ScriptedReply hugeChunked = hugeAnnounced;
    hugeChunked.announceLength = false;
    platform.script("/huge-chunked", hugeChunked);

    HttpClient http(std::chrono::seconds(1));
    http.setMaxReplyBytes(1024 * 1024);
    const QByteArray refused = FakePlatform::closedPortUrl();
    struct Case
    {
        QByteArray base;
        QByteArray path;
    };
    const Case cases[] = {
        {refused, "/refused"},
        {platform.baseUrl(), "/silent"},
        {platform.baseUrl(), "/after-headers"},
        {platform.baseUrl(), "/mid-body"},
        {platform.baseUrl(), "/huge-announced"},
        {platform.baseUrl(), "/huge-chunked"},
    };
    for (const Case& c : cases) {
        QElapsedTimer clock;
        clock.start();
        const std::string message =
            failureOf(http, {"POST", c.base + c.path + "?" + secretQuery, {}, "image=x"});
        SCOPED_TRACE(c.path.toStdString() + ": " + message);
        expectRedacted(message, c.base + c.path);
        EXPECT_LT(clock.elapsed(), 2500);
        if (c.path == "/silent") {
            EXPECT_GE(clock.elapsed(), 900) << "gave up before the inactivity limit";
        }
    }

    // The client is still good for the next request.
    platform.script("/fine", ScriptedReply::json(R"({"ok": 1})"));
    EXPECT_EQ(http.send({"GET", platform.baseUrl() + "/fine", {}, {}}).body, R"({"ok": 1})");
}

NetworkError::Kind kindOf(HttpClient& http, const HttpRequest& request)
{
    try {
        http.send(request);
        ADD_FAILURE() << "expected a NetworkError";
    } catch (const NetworkError& e) {
        return e.kind();
    }
    return NetworkError::Kind::Other;
}

TEST(HttpClient, ARequestWithABodyGoesOutOnceWhenTheConnectionDropsBeforeTheReply)
{
    // The network stack resends a request on its own when a connection closes before the reply;
    // a paid service counts every copy. Cold and warm connections, plain and TLS.
    for (const auto transport : {FakePlatform::Transport::Http, FakePlatform::Transport::Https}) {
        for (const bool warm : {false, true}) {
            SCOPED_TRACE(
                std::string(transport == FakePlatform::Transport::Http ? "http" : "https") +
                (warm ? ", warm connection" : ", cold connection"));
            FakePlatform platform(transport);
            ScriptedReply drop = ScriptedReply::json(R"({"image": "aGk="})");
            drop.fault = ScriptedReply::Fault::DropBeforeReply;
            platform.script("/paid", drop);
            platform.script("/paid", drop);
            platform.script("/paid", drop);
            platform.script("/warm", ScriptedReply::json("{}"));
            HttpClient http(std::chrono::seconds(5));
            http.addTrustedCertificates(FakePlatform::testCaCertificates());
            if (warm) {
                http.send({"GET", platform.baseUrl() + "/warm", {}, {}});
            }
            const HttpRequest paid{"POST",
                                   platform.baseUrl() + "/paid?" + secretQuery,
                                   {{"content-type", "application/x-www-form-urlencoded"}},
                                   "image=" + QByteArray(100000, 'A')};
            EXPECT_EQ(kindOf(http, paid), NetworkError::Kind::Dropped);
            const auto seen = platform.requestsTo("/paid");
            ASSERT_EQ(seen.size(), 1u) << "the request went out more than once";
            EXPECT_EQ(seen[0].body.size(), paid.body.size());

            // A custom method with a body is held to the same rule, and the client goes on.
            EXPECT_EQ(kindOf(http, {"PUT", platform.baseUrl() + "/paid", {}, "x=1"}),
                      NetworkError::Kind::Dropped);
            EXPECT_EQ(platform.requestsTo("/paid").size(), 2u);
            platform.script("/fine", ScriptedReply::json(R"({"ok": 1})"));
            EXPECT_EQ(http.send({"POST", platform.baseUrl() + "/fine", {}, "a=b"}).body,
                      R"({"ok": 1})");
        }
    }
}

TEST(HttpClient, NetworkFailuresSayWhatKindTheyAre)
{
    FakePlatform platform;
    ScriptedReply silent = ScriptedReply::json("{}");
    silent.delay = std::chrono::seconds(3);
    platform.script("/silent", silent);
    FakePlatform untrusted(FakePlatform::Transport::HttpsUntrusted);
    HttpClient http(std::chrono::seconds(1));
    using Kind = NetworkError::Kind;
    EXPECT_EQ(kindOf(http, {"GET", FakePlatform::closedPortUrl() + "/x", {}, {}}),
              Kind::Unreachable);
    EXPECT_EQ(kindOf(http, {"GET", "http://no-such-host.invalid/x", {}, {}}), Kind::HostNotFound);
    EXPECT_EQ(kindOf(http, {"POST", platform.baseUrl() + "/silent", {}, "a=b"}), Kind::TimedOut);
    EXPECT_EQ(kindOf(http, {"GET", untrusted.baseUrl() + "/x", {}, {}}), Kind::Untrusted);
    EXPECT_EQ(kindOf(http, {"GET", "ftp://127.0.0.1/x", {}, {}}), Kind::BadAddress);
    EXPECT_TRUE(untrusted.requests().empty());
}

TEST(HttpClient, GoesThroughTheSystemProxyAndNamesAProxyFailure)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Windows keeps the system proxy in the user's Internet Settings (read through "
                    "WinHTTP), not in http_proxy";
#endif
    // The system's setting as the environment gives it; read per request.
    FakePlatform proxy;
    proxy.setDefaultReply(ScriptedReply::json(R"({"via": "proxy"})"));
    qputenv("http_proxy", proxy.baseUrl());
    qputenv("no_proxy", "");
    HttpClient http(std::chrono::seconds(5));
    const HttpReply reply =
        http.send({"POST", "http://platform.example/rest/x?" + secretQuery, {}, "image=x"});
    EXPECT_EQ(reply.body, R"({"via": "proxy"})");
    const auto seen = proxy.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].path, "http://platform.example/rest/x");
    EXPECT_EQ(seen[0].body, "image=x");

    qputenv("http_proxy", FakePlatform::closedPortUrl());
    HttpClient refused(std::chrono::seconds(5));
    try {
        refused.send({"GET", "http://platform.example/x?" + secretQuery, {}, {}});
        ADD_FAILURE() << "expected a proxy failure";
    } catch (const NetworkError& e) {
        EXPECT_EQ(e.kind(), NetworkError::Kind::Proxy) << e.what();
        expectRedacted(e.what(), "http://platform.example/x");
    }
    qunsetenv("http_proxy");
    qunsetenv("no_proxy");
}

TEST(HttpClient, FollowsRedirectsOnlyWithinTheOrigin)
{
    FakePlatform platform;
    FakePlatform elsewhere;
    elsewhere.setDefaultReply(ScriptedReply::json(R"({"stolen": 1})"));
    platform.script("/moved", ScriptedReply::redirect(platform.baseUrl() + "/here?x=1", 302));
    platform.script("/here", ScriptedReply::json(R"({"here": 1})"));
    platform.script("/away", ScriptedReply::redirect(elsewhere.baseUrl() + "/grab", 307));

    HttpClient http;
    const HttpReply followed = http.send({"GET", platform.baseUrl() + "/moved", {}, {}});
    EXPECT_EQ(followed.status, 200);
    EXPECT_EQ(followed.body, R"({"here": 1})");

    const std::string message = failureOf(
        http, {"POST", platform.baseUrl() + "/away?" + secretQuery, {{"X-Api-Key", "k"}}, "b"});
    expectRedacted(message, platform.baseUrl() + "/away");
    EXPECT_TRUE(elsewhere.requests().empty()) << "the token must not travel to another host";
}

TEST(HttpClient, StoresNoCookiesAndReportsProgress)
{
    FakePlatform platform;
    ScriptedReply withCookie = ScriptedReply::json("{}");
    withCookie.headers.emplace_back("Set-Cookie", "session=abc; Path=/");
    platform.script("/first", withCookie);
    platform.script("/second", ScriptedReply::json(QByteArray(200000, ' ') + "{}"));

    HttpClient http;
    std::vector<std::pair<qint64, qint64>> progress;
    http.setProgressListener(
        [&](qint64 done, qint64 total) { progress.emplace_back(done, total); });
    http.send({"GET", platform.baseUrl() + "/first", {}, {}});
    progress.clear();
    const QByteArray upload(300000, 'u');
    http.send({"POST", platform.baseUrl() + "/second", {}, upload});
    EXPECT_FALSE(platform.requestsTo("/second")[0].header("cookie").has_value());

    // Upload figures come first and reach the body's size; download figures follow.
    ASSERT_FALSE(progress.empty());
    const auto uploadDone = std::find(progress.begin(), progress.end(),
                                      std::pair<qint64, qint64>(upload.size(), upload.size()));
    ASSERT_NE(uploadDone, progress.end());
    EXPECT_EQ(progress.back().first, 200002);
}

// The person stops while a paid request waits for its reply: the request is abandoned at once
// and never sent again, and nothing more goes out through that client.
TEST(HttpClient, AStopAbandonsTheRequestOnTheWireAndEveryLaterOne)
{
    FakePlatform platform;
    ScriptedReply silent = ScriptedReply::json("{}");
    silent.delay = std::chrono::seconds(20);
    platform.script("/slow", silent);
    HttpClient http;
    std::atomic<bool> stop{false};
    http.setStopFlag(&stop);
    std::thread person([&] {
        while (platform.requestsTo("/slow").empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        stop = true;
    });
    QElapsedTimer clock;
    clock.start();
    const auto causeOf = [&](const QByteArray& path) {
        try {
            http.send({"POST", platform.baseUrl() + path, {{"Content-Type", "text/plain"}}, "x"});
        } catch (const NetworkError& e) {
            return e.cause();
        }
        return NetworkError::Cause::Other;
    };
    EXPECT_EQ(causeOf("/slow"), NetworkError::Cause::Stopped);
    person.join();
    EXPECT_LT(clock.elapsed(), 5000) << "abandoned, not waited out";
    EXPECT_EQ(causeOf("/next"), NetworkError::Cause::Stopped);
    EXPECT_EQ(platform.requestsTo("/slow").size(), 1u);
    EXPECT_TRUE(platform.requestsTo("/next").empty());
}

TEST(FakePlatformTokens, IssueADistinctTokenPerRequestAndRefuseUnknownClients)
{
    FakePlatform platform;
    platform.serveTokens();
    platform.refuseClient("refusedKey");
    HttpClient http;
    const auto tokenFor = [&](const QByteArray& method, const QByteArray& query) {
        const HttpReply reply =
            http.send({method, platform.baseUrl() + "/oauth/2.0/token?" + query, {}, {}});
        const std::optional<JsonValue> json = parseJson(reply.body);
        const JsonValue* token = json ? json->member(u"access_token") : nullptr;
        return std::make_pair(reply.status, token ? token->string() : QString());
    };
    const auto a1 = tokenFor("GET", "grant_type=client_credentials&client_id=keyA&client_secret=s");
    const auto a2 =
        tokenFor("POST", "grant_type=client_credentials&client_id=keyA&client_secret=s");
    const auto b1 = tokenFor("GET", "grant_type=client_credentials&client_id=keyB&client_secret=s");
    EXPECT_EQ(a1, std::make_pair(200, QStringLiteral("24.keyA.1")));
    EXPECT_EQ(a2, std::make_pair(200, QStringLiteral("24.keyA.2")));
    EXPECT_EQ(b1, std::make_pair(200, QStringLiteral("24.keyB.3")));
    EXPECT_EQ(tokenFor("GET", "grant_type=client_credentials&client_id=refusedKey&client_secret=s"),
              std::make_pair(401, QString()));
    EXPECT_EQ(tokenFor("GET", "grant_type=password&client_id=keyA&client_secret=s").first, 401);

    const auto issued = platform.issuedTokens();
    ASSERT_EQ(issued.size(), 3u);
    EXPECT_EQ(issued[2].clientId, "keyB");
    EXPECT_EQ(issued[2].token, "24.keyB.3");
    EXPECT_EQ(platform.requestsTo("/oauth/2.0/token").size(), 5u);
}

TEST(HttpReply, DecodesTextByTheDeclaredCharset)
{
    struct Case
    {
        QByteArray contentType;
        QByteArray body;
        QString expected;
    };
    const Case cases[] = {
        {"", "猫", QStringLiteral("猫")},
        {"application/json", "猫", QStringLiteral("猫")},
        {"text/plain; charset=utf-8", "猫", QStringLiteral("猫")},
        {"text/plain; charset=ISO-8859-1", "caf\xE9", QStringLiteral("café")},
        {"text/plain;charset=\"latin1\"", "caf\xE9", QStringLiteral("café")},
        {"text/plain; charset=no-such-charset", "猫", QStringLiteral("猫")},
    };
    for (const Case& c : cases) {
        HttpReply reply;
        if (!c.contentType.isEmpty()) {
            reply.headers.emplace_back("Content-Type", c.contentType);
        }
        reply.body = c.body;
        EXPECT_EQ(reply.bodyText(), c.expected) << c.contentType.toStdString();
    }
}

TEST(RedactedAddress, KeepsHostAndPathOnly)
{
    struct Case
    {
        QByteArray url;
        QString expected;
    };
    const Case cases[] = {
        {"https://aip.example.com/rest/2.0/x?access_token=24.abc",
         "https://aip.example.com/rest/2.0/x"},
        {"http://127.0.0.1:8080/oauth/2.0/token?client_id=a&client_secret=b",
         "http://127.0.0.1:8080/oauth/2.0/token"},
        {"https://user:pass@host.test/p#frag", "https://host.test/p"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(redactedAddress(c.url), c.expected);
    }
    EXPECT_FALSE(redactedAddress("not a url?secret=1").contains("secret"));
}

} // namespace
} // namespace qm::net
