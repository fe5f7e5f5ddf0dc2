#include "platform/net/HttpClient.h"
#include "common/FixtureHttpServer.h"
#include "common/TestSupport.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QVariantMap>
#include <gtest/gtest.h>
#include <zlib.h>

#include <optional>

using platform::net::HttpClient;
using platform::net::HttpRequestOptions;
using platform::net::HttpResponse;

namespace {

struct Outcome {
    int calls = 0;
    HttpResponse response;
};

// Starts a GET and waits until its completion has been called.
Outcome get(HttpClient& client, const QUrl& url, const HttpRequestOptions& options = {})
{
    Outcome outcome;
    client.get(
        url,
        [&](const HttpResponse& response) {
            ++outcome.calls;
            outcome.response = response;
        },
        options);
    testsupport::waitUntil([&] { return outcome.calls > 0; }, 10000);
    testsupport::processEvents(20); // a second call would show here
    return outcome;
}

// A certificate of its own for 127.0.0.1, which no system trusts.
const char* const TestKey = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgjP9Dom/57VHYo6vT
ka5qSCmdykCEnKBT4jvQ5su3LEKhRANCAATYFXlGqQA//qMW+wL2M+GM8U3t+Ayh
ElIEeqMmgyLYw2s839OmEfo1oqxrove0eoyJ6uqgiMrjWgMzeI2FGZqQ
-----END PRIVATE KEY-----
)";
const char* const TestCertificate = R"(-----BEGIN CERTIFICATE-----
MIIBnDCCAUGgAwIBAgIUcPua9i1ncQCzWI2eOJjnw/EQ4FAwCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIxMTEzMTk1NloYDzIxMjYxMTE3
MTMxOTU2WjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAATYFXlGqQA//qMW+wL2M+GM8U3t+AyhElIEeqMmgyLYw2s839OmEfo1
oqxrove0eoyJ6uqgiMrjWgMzeI2FGZqQo28wbTAdBgNVHQ4EFgQU5dmtOz/ACCYf
6NwWcQ++TyZkVoIwHwYDVR0jBBgwFoAU5dmtOz/ACCYf6NwWcQ++TyZkVoIwDwYD
VR0TAQH/BAUwAwEB/zAaBgNVHREEEzARhwR/AAABgglsb2NhbGhvc3QwCgYIKoZI
zj0EAwIDSQAwRgIhAMfeaJUQuhLBVG56VFn3tGfwo3gD55mMICE36PbNViYXAiEA
3+/Szab4zEcl/lPCJc+vKRcFFHRFg3+xbr8PcMxU1Bs=
-----END CERTIFICATE-----
)";

// `copies` times the bytes, compressed as zlib writes them: gzip (window bits 31),
// zlib-wrapped deflate (15) or bare deflate (-15).
QByteArray compressed(const QByteArray& bytes, int windowBits, int copies = 1)
{
    z_stream stream {};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY)
        != Z_OK)
        return {};
    QByteArray out;
    char buffer[64 * 1024];
    int result = Z_OK;
    for (int copy = 0; copy < copies && result == Z_OK; ++copy) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
        stream.avail_in = uInt(bytes.size());
        const int flush = copy + 1 == copies ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof buffer;
            result = deflate(&stream, flush);
            out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
        } while (stream.avail_out == 0 && result == Z_OK);
    }
    deflateEnd(&stream);
    return result == Z_STREAM_END ? out : QByteArray();
}

FixtureReply encoded(const QByteArray& body, const QByteArray& coding)
{
    FixtureReply reply = FixtureReply::json(body);
    reply.headers = "Content-Encoding: " + coding + "\r\n";
    return reply;
}

} // namespace

TEST(HttpClient, GetsAndPostsJSON)
{
    FixtureHttpServer server;
    ASSERT_TRUE(server.isListening());
    server.serve(QStringLiteral("/list"), FixtureReply::json(R"([{"a":1},{"a":"é"}])"));
    server.route(QStringLiteral("/echo"),
        [](const FixtureRequest& request) { return FixtureReply::json(request.body); });
    HttpClient client;

    const Outcome list = get(client, server.url(QStringLiteral("/list?x=1")));
    EXPECT_EQ(list.calls, 1);
    ASSERT_TRUE(list.response.ok) << qPrintable(list.response.error);
    EXPECT_EQ(list.response.status, 200);
    const QVariantList items = list.response.json().toList();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[1].toMap().value(QStringLiteral("a")).toString(), QStringLiteral("é"));
    EXPECT_EQ(server.requests().value(0).query, QStringLiteral("x=1"));

    Outcome posted;
    client.postJSON(
        server.url(QStringLiteral("/echo")), R"({"Id":"7"})", [&](const HttpResponse& response) {
            ++posted.calls;
            posted.response = response;
        });
    ASSERT_TRUE(testsupport::waitUntil([&] { return posted.calls > 0; }));
    EXPECT_TRUE(posted.response.ok);
    EXPECT_EQ(
        posted.response.json().toMap().value(QStringLiteral("Id")).toString(), QStringLiteral("7"));
    EXPECT_EQ(server.requests().value(1).method, QByteArray("POST"));
    EXPECT_EQ(
        server.requests().value(1).headers.value("content-type"), QByteArray("application/json"));
    EXPECT_EQ(client.pendingCount(), 0);
}

TEST(HttpClient, EveryFailureEndsOnceWithAReason)
{
    FixtureHttpServer server;
    server.serve(QStringLiteral("/text"), FixtureReply::text("<html>no</html>"));
    server.serve(QStringLiteral("/stall"), FixtureReply::stall());
    server.serve(QStringLiteral("/cut"), FixtureReply::cut(QByteArray(200000, 'x')));
    server.serve(QStringLiteral("/big"), FixtureReply::json(QByteArray(300000, ' ') + "[]"));
    FixtureReply closing;
    closing.behaviour = FixtureReply::Close;
    server.serve(QStringLiteral("/close"), closing);
    HttpClient client;

    const Outcome missing = get(client, server.url(QStringLiteral("/nothing")));
    EXPECT_EQ(missing.calls, 1);
    EXPECT_FALSE(missing.response.ok);
    EXPECT_EQ(missing.response.status, 404);
    EXPECT_TRUE(missing.response.error.contains(QStringLiteral("404")))
        << qPrintable(missing.response.error);

    const Outcome text = get(client, server.url(QStringLiteral("/text")));
    ASSERT_TRUE(text.response.ok);
    QString why;
    EXPECT_FALSE(text.response.json(&why).isValid());
    EXPECT_TRUE(why.contains(QStringLiteral("not JSON"))) << qPrintable(why);

    HttpRequestOptions quick;
    quick.timeoutMs = 300;
    const Outcome stalled = get(client, server.url(QStringLiteral("/stall")), quick);
    EXPECT_EQ(stalled.calls, 1);
    EXPECT_TRUE(
        stalled.response.error.contains(QStringLiteral("did not answer within 0.3 seconds")))
        << qPrintable(stalled.response.error);

    const Outcome cut = get(client, server.url(QStringLiteral("/cut")));
    EXPECT_EQ(cut.calls, 1);
    EXPECT_FALSE(cut.response.ok);
    EXPECT_EQ(cut.response.error, QStringLiteral("The server's answer was cut short."));
    EXPECT_TRUE(cut.response.body.isEmpty());

    const Outcome closed = get(client, server.url(QStringLiteral("/close")));
    EXPECT_EQ(closed.calls, 1);
    EXPECT_FALSE(closed.response.ok);
    EXPECT_FALSE(closed.response.error.isEmpty());

    HttpRequestOptions small;
    small.maxBodyBytes = 100000;
    const Outcome big = get(client, server.url(QStringLiteral("/big")), small);
    EXPECT_EQ(big.calls, 1);
    EXPECT_TRUE(big.response.error.contains(QStringLiteral("larger than")))
        << qPrintable(big.response.error);

    server.stop();
    const Outcome down = get(client, server.url(QStringLiteral("/text")));
    EXPECT_EQ(down.calls, 1);
    EXPECT_TRUE(down.response.error.startsWith(QStringLiteral("The server could not be reached")))
        << qPrintable(down.response.error);
    EXPECT_EQ(client.pendingCount(), 0);
}

// However the connection layer reports the end of a connection, an answer is whole only
// when it is in as long as its server framed it: each form is tried many times, since what
// gives a cut answer away to the network layer depends on timing.
TEST(HttpClient, AnAnswerCutShortIsRefusedEveryTime)
{
    FixtureHttpServer server;
    const QByteArray body = "[\"" + QByteArray(150000, 'x') + "\"]";
    struct Form {
        const char* path;
        int chunkSize;
        bool saysClose;
    };
    const Form forms[] = {
        { "/length-close", 0, true },
        { "/length", 0, false },
        { "/chunked-close", 4096, true },
        { "/chunked", 4096, false },
        { "/one-chunk", 1 << 20, false },
    };
    for (const Form& form : forms) {
        FixtureReply reply = FixtureReply::cut(body);
        reply.chunkSize = form.chunkSize;
        reply.saysClose = form.saysClose;
        server.serve(QString::fromLatin1(form.path), reply);
    }
    HttpClient client;
    for (int run = 0; run < 25; ++run) {
        for (const Form& form : forms) {
            const Outcome cut = get(client, server.url(QString::fromLatin1(form.path)));
            ASSERT_EQ(cut.calls, 1) << form.path;
            EXPECT_FALSE(cut.response.ok) << form.path << " run " << run;
            EXPECT_EQ(cut.response.error, QStringLiteral("The server's answer was cut short."))
                << form.path << " run " << run;
            EXPECT_TRUE(cut.response.body.isEmpty()) << form.path;
        }
    }
    EXPECT_EQ(client.pendingCount(), 0);
}

// With neither a length nor chunks the connection's end ends the answer; a reset is no end,
// however much came before it.
TEST(HttpClient, AnAnswerToTheConnectionsEndCutByAResetIsRefused)
{
    FixtureHttpServer server;
    const QByteArray body = "[\"" + QByteArray(60000, 'z') + "\"]";
    FixtureReply whole = FixtureReply::json(body);
    whole.toEnd = true;
    server.serve(QStringLiteral("/whole"), whole);
    FixtureReply reset = FixtureReply::reset(body);
    reset.toEnd = true;
    server.serve(QStringLiteral("/reset"), reset);
    server.serve(QStringLiteral("/reset-length"), FixtureReply::reset(body));
    HttpClient client;

    const Outcome read = get(client, server.url(QStringLiteral("/whole")));
    ASSERT_TRUE(read.response.ok) << qPrintable(read.response.error);
    EXPECT_EQ(read.response.body, body);
    for (int run = 0; run < 20; ++run) {
        for (const char* path : { "/reset", "/reset-length" }) {
            const Outcome cut = get(client, server.url(QString::fromLatin1(path)));
            ASSERT_EQ(cut.calls, 1) << path;
            EXPECT_FALSE(cut.response.ok) << path << " run " << run;
            EXPECT_EQ(cut.response.error, QStringLiteral("The server's answer was cut short."))
                << path << " run " << run;
            EXPECT_TRUE(cut.response.body.isEmpty()) << path;
        }
    }
    EXPECT_EQ(client.pendingCount(), 0);
}

// Servers (or proxies before them) compress answers unasked: gzip and deflate, in whatever
// framing, come out as the body they hold; any other coding is refused by its name.
TEST(HttpClient, DecodesGzipAndDeflateAnswersAndRefusesOtherEncodings)
{
    QByteArray body = "[";
    for (int i = 0; i < 5000; ++i)
        body += "{\"row\":" + QByteArray::number(i) + ",\"name\":\"Row " + QByteArray::number(i)
            + "\"},";
    body += "{}]";
    const QByteArray gzip = compressed(body, 31);
    const QByteArray deflate = compressed(body, 15);
    ASSERT_FALSE(gzip.isEmpty());
    ASSERT_LT(gzip.size(), body.size() / 3);

    FixtureHttpServer server;
    server.serve(QStringLiteral("/gzip"), encoded(gzip, "gzip"));
    server.serve(QStringLiteral("/x-gzip"), encoded(gzip, "x-gzip"));
    server.serve(QStringLiteral("/deflate"), encoded(deflate, "deflate"));
    // Some servers send deflate without its zlib wrapping.
    server.serve(QStringLiteral("/bare-deflate"), encoded(compressed(body, -15), "deflate"));
    // Codings are listed in the order they were applied.
    server.serve(QStringLiteral("/both"), encoded(compressed(deflate, 31), "deflate, GZIP"));
    server.serve(QStringLiteral("/identity"), encoded(body, "identity"));
    FixtureReply chunked = encoded(gzip, "gzip");
    chunked.chunkSize = 777;
    server.serve(QStringLiteral("/chunked-gzip"), chunked);
    FixtureReply toEnd = encoded(gzip, "gzip");
    toEnd.toEnd = true;
    server.serve(QStringLiteral("/to-end-gzip"), toEnd);
    HttpClient client;

    for (const char* path : { "/gzip", "/x-gzip", "/deflate", "/bare-deflate", "/both", "/identity",
             "/chunked-gzip", "/to-end-gzip" }) {
        const Outcome decoded = get(client, server.url(QString::fromLatin1(path)));
        ASSERT_TRUE(decoded.response.ok) << path << ' ' << qPrintable(decoded.response.error);
        EXPECT_EQ(decoded.response.body, body) << path;
        EXPECT_EQ(decoded.response.json().toList().size(), 5001) << path;
    }
    // Asked for only because it is decoded.
    EXPECT_EQ(
        server.requests().value(0).headers.value("accept-encoding"), QByteArray("gzip, deflate"));

    server.serve(QStringLiteral("/brotli"), encoded(gzip, "br"));
    server.serve(QStringLiteral("/brotli-after-gzip"), encoded(gzip, "gzip, br"));
    server.serve(QStringLiteral("/broken"),
        encoded(gzip.left(20) + QByteArray(40, 'x') + gzip.mid(60), "gzip"));
    server.serve(QStringLiteral("/cut-gzip"), encoded(gzip.left(gzip.size() - 20), "gzip"));
    server.serve(QStringLiteral("/plain-as-gzip"), encoded(body, "gzip"));
    server.serve(QStringLiteral("/trailing"), encoded(gzip + "[1]", "gzip"));
    const struct {
        const char* path;
        const char* error;
    } refused[] = {
        { "/brotli", "encoded as \u201cbr\u201d" },
        { "/brotli-after-gzip", "encoded as \u201cbr\u201d" },
        { "/broken", "could not be decompressed" },
        { "/cut-gzip", "could not be decompressed" },
        { "/plain-as-gzip", "could not be decompressed" },
        { "/trailing", "could not be decompressed" },
    };
    for (const auto& [path, error] : refused) {
        const Outcome outcome = get(client, server.url(QString::fromLatin1(path)));
        ASSERT_EQ(outcome.calls, 1) << path;
        EXPECT_FALSE(outcome.response.ok) << path;
        EXPECT_TRUE(outcome.response.error.contains(QString::fromUtf8(error)))
            << path << ' ' << qPrintable(outcome.response.error);
        EXPECT_TRUE(outcome.response.body.isEmpty()) << path;
    }
    EXPECT_EQ(client.pendingCount(), 0);
}

// A small answer may hold a huge one: what it decodes to is held to the same limit as a body.
TEST(HttpClient, ADecodedAnswerIsHeldToTheBodyLimit)
{
    constexpr qint64 Limit = 8LL * 1024 * 1024;
    const QByteArray bomb = compressed(QByteArray(1024 * 1024, ' '), 31, 200);
    ASSERT_FALSE(bomb.isEmpty());
    ASSERT_LT(bomb.size(), 1024 * 1024);
    const QByteArray fits = "[\"" + QByteArray(Limit - 4, 'a') + "\"]";
    FixtureHttpServer server;
    server.serve(QStringLiteral("/bomb"), encoded(bomb, "gzip"));
    server.serve(QStringLiteral("/double-bomb"), encoded(compressed(bomb, 31), "gzip, gzip"));
    server.serve(QStringLiteral("/fits"), encoded(compressed(fits, 31), "gzip"));
    server.serve(QStringLiteral("/one-over"), encoded(compressed(fits + ' ', 31), "gzip"));
    HttpClient client;
    HttpRequestOptions options;
    options.maxBodyBytes = Limit;

    for (const char* path : { "/bomb", "/double-bomb", "/one-over" }) {
        const Outcome outcome = get(client, server.url(QString::fromLatin1(path)), options);
        EXPECT_FALSE(outcome.response.ok) << path;
        EXPECT_EQ(
            outcome.response.error, QStringLiteral("The server's answer is larger than 8 MB."))
            << path;
    }
    const Outcome fitting = get(client, server.url(QStringLiteral("/fits")), options);
    ASSERT_TRUE(fitting.response.ok) << qPrintable(fitting.response.error);
    EXPECT_EQ(fitting.response.body.size(), Limit);
}

TEST(HttpClient, AnAnswerEndsWhereItsServerFramedIt)
{
    FixtureHttpServer server;
    const QByteArray body = "[\"" + QByteArray(70000, 'y') + "\"]";
    FixtureReply chunked = FixtureReply::json(body);
    chunked.chunkSize = 1000;
    chunked.saysClose = false;
    server.serve(QStringLiteral("/chunked"), chunked);
    // A server that keeps the connection open after a whole answer: its length ends it.
    FixtureReply open = FixtureReply::json(body);
    open.saysClose = false;
    open.keepsOpen = true;
    server.serve(QStringLiteral("/open"), open);
    FixtureReply openChunked = chunked;
    openChunked.keepsOpen = true;
    server.serve(QStringLiteral("/open-chunked"), openChunked);
    HttpClient client;

    for (const char* path : { "/chunked", "/open", "/open-chunked" }) {
        HttpRequestOptions quick;
        quick.timeoutMs = 5000;
        const Outcome whole = get(client, server.url(QString::fromLatin1(path)), quick);
        ASSERT_TRUE(whole.response.ok) << path << ' ' << qPrintable(whole.response.error);
        EXPECT_EQ(whole.response.body, body) << path;
        EXPECT_EQ(whole.response.contentType, QStringLiteral("application/json")) << path;
    }

    HttpRequestOptions small;
    small.maxBodyBytes = 50000;
    const Outcome tooLarge = get(client, server.url(QStringLiteral("/chunked")), small);
    EXPECT_FALSE(tooLarge.response.ok);
    EXPECT_TRUE(tooLarge.response.error.contains(QStringLiteral("larger than")))
        << qPrintable(tooLarge.response.error);
}

TEST(HttpClient, FollowsRedirectsThatStaySafe)
{
    FixtureHttpServer server;
    server.serve(QStringLiteral("/list"), FixtureReply::json("[1]"));
    server.route(QStringLiteral("/echo"), [](const FixtureRequest& request) {
        return FixtureReply::json("{\"method\":\"" + request.method + "\"}");
    });
    const auto redirect = [](int status, const QByteArray& location) {
        FixtureReply reply = FixtureReply::text("moved", status);
        reply.headers = "Location: " + location + "\r\n";
        return reply;
    };
    server.serve(QStringLiteral("/moved"), redirect(301, "list?from=moved"));
    server.serve(QStringLiteral("/see-other"), redirect(303, "/echo"));
    server.serve(QStringLiteral("/temporary"), redirect(307, "/echo"));
    server.serve(QStringLiteral("/loop"), redirect(302, "/loop"));
    server.serve(QStringLiteral("/file"), redirect(302, "file:///etc/passwd"));
    HttpClient client;

    const Outcome moved = get(client, server.url(QStringLiteral("/moved")));
    ASSERT_TRUE(moved.response.ok) << qPrintable(moved.response.error);
    EXPECT_EQ(moved.response.body, QByteArray("[1]"));
    EXPECT_EQ(server.requests().last().query, QStringLiteral("from=moved"));

    for (const auto& [path, method] :
        { std::pair { "/see-other", "GET" }, std::pair { "/temporary", "POST" } }) {
        Outcome posted;
        client.postJSON(
            server.url(QString::fromLatin1(path)), "{}", [&](const HttpResponse& response) {
                ++posted.calls;
                posted.response = response;
            });
        ASSERT_TRUE(testsupport::waitUntil([&] { return posted.calls > 0; }));
        ASSERT_TRUE(posted.response.ok) << path << ' ' << qPrintable(posted.response.error);
        EXPECT_EQ(posted.response.json().toMap().value(QStringLiteral("method")).toString(),
            QString::fromLatin1(method))
            << path;
    }

    const Outcome loop = get(client, server.url(QStringLiteral("/loop")));
    EXPECT_EQ(loop.calls, 1);
    EXPECT_TRUE(loop.response.error.contains(QStringLiteral("too many times")))
        << qPrintable(loop.response.error);
    const Outcome file = get(client, server.url(QStringLiteral("/file")));
    EXPECT_FALSE(file.response.ok);
    EXPECT_TRUE(file.response.error.contains(QStringLiteral("Only http and https")))
        << qPrintable(file.response.error);
    EXPECT_EQ(client.pendingCount(), 0);
}

TEST(HttpClient, SpeaksTlsOnlyToATrustedServerAndIsNeverSentOnToPlainHttp)
{
    const QSslCertificate certificate(QByteArray(TestCertificate), QSsl::Pem);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(certificate);
    tls.setPrivateKey(QSslKey(QByteArray(TestKey), QSsl::Ec, QSsl::Pem));
    FixtureHttpServer secure(tls);
    ASSERT_TRUE(secure.isListening());
    FixtureHttpServer plain;
    secure.serve(QStringLiteral("/list"), FixtureReply::json("[2]"));
    FixtureReply down = FixtureReply::text("moved", 302);
    down.headers = "Location: " + plain.url(QStringLiteral("/list")).toEncoded() + "\r\n";
    secure.serve(QStringLiteral("/down"), down);
    plain.serve(QStringLiteral("/list"), FixtureReply::json("[3]"));
    HttpClient client;

    const Outcome untrusted = get(client, secure.url(QStringLiteral("/list")));
    EXPECT_FALSE(untrusted.response.ok);
    EXPECT_TRUE(
        untrusted.response.error.startsWith(QStringLiteral("The server could not be reached")))
        << qPrintable(untrusted.response.error);

    const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = before;
    trusting.addCaCertificate(certificate);
    QSslConfiguration::setDefaultConfiguration(trusting);
    const Outcome trusted = get(client, secure.url(QStringLiteral("/list")));
    const Outcome lessSafe = get(client, secure.url(QStringLiteral("/down")));
    QSslConfiguration::setDefaultConfiguration(before);

    ASSERT_TRUE(trusted.response.ok) << qPrintable(trusted.response.error);
    EXPECT_EQ(trusted.response.body, QByteArray("[2]"));
    EXPECT_FALSE(lessSafe.response.ok);
    EXPECT_TRUE(lessSafe.response.error.contains(QStringLiteral("less safe")))
        << qPrintable(lessSafe.response.error);
    EXPECT_TRUE(plain.requests().isEmpty());
}

TEST(HttpClient, RefusesOtherSchemesAndAnswersLater)
{
    HttpClient client;
    for (const char* address :
        { "file:///etc/passwd", "ftp://example.org/x", "qrc:/x.json", "http://" }) {
        int calls = 0;
        QString error;
        client.get(QUrl(QString::fromLatin1(address)), [&](const HttpResponse& response) {
            ++calls;
            error = response.error;
        });
        EXPECT_EQ(calls, 0) << address; // never inside the call that started it
        ASSERT_TRUE(testsupport::waitUntil([&] { return calls > 0; })) << address;
        EXPECT_FALSE(error.isEmpty()) << address;
    }
}

TEST(HttpClient, CancelledOrDestroyedRequestsCallNothing)
{
    FixtureHttpServer server;
    server.serve(QStringLiteral("/stall"), FixtureReply::stall());
    server.serve(QStringLiteral("/ok"), FixtureReply::json("[]"));
    int calls = 0;
    {
        HttpClient client;
        const quint64 id
            = client.get(server.url(QStringLiteral("/ok")), [&](const HttpResponse&) { ++calls; });
        client.cancel(id);
        client.get(server.url(QStringLiteral("/stall")), [&](const HttpResponse&) { ++calls; });
        testsupport::processEvents(200);
        EXPECT_EQ(client.pendingCount(), 1);
    }
    testsupport::processEvents(200);
    EXPECT_EQ(calls, 0);
}
