/*
 * A loopback HTTP/1.1 fixture for network tests. Each connection's bytes gather in m_buffers until
 * the headers and the body named by Content-Length are in. The request is then parsed, recorded
 * and answered by the handler for its path. An entry in m_buffers marks a connection as live: stop
 * and the disconnected handler remove it, and readFrom and the reset retries give up without it.
 * The reply's behaviour chooses between a whole answer, silence, a close, a body cut at its
 * middle, and a reset sent once the peer has taken the cut body.
 */
#include "common/FixtureHttpServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

FixtureReply FixtureReply::json(const QByteArray& body, int status)
{
    FixtureReply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}

FixtureReply FixtureReply::text(const QByteArray& body, int status)
{
    // Built on json, so only the content type differs.
    FixtureReply reply = json(body, status);
    reply.contentType = "text/plain; charset=utf-8";
    return reply;
}

FixtureReply FixtureReply::stall()
{
    FixtureReply reply;
    reply.behaviour = Stall;
    return reply;
}

FixtureReply FixtureReply::cut(const QByteArray& body)
{
    FixtureReply reply = json(body);
    reply.behaviour = Cut;
    return reply;
}

FixtureReply FixtureReply::reset(const QByteArray& body)
{
    FixtureReply reply = json(body);
    reply.behaviour = Reset;
    return reply;
}

FixtureHttpServer::FixtureHttpServer()
    : m_server(new QTcpServer(this))
{
    listen();
}

FixtureHttpServer::FixtureHttpServer(const QSslConfiguration& tls)
    : m_tls(true)
{
    auto* server = new QSslServer(this);
    server->setSslConfiguration(tls);
    m_server = server;
    listen();
}

void FixtureHttpServer::listen()
{
    // Port 0 lets the system choose a free port; if listening fails, m_port stays 0 and
    // isListening reports false.
    if (m_server->listen(QHostAddress::LocalHost, 0))
        m_port = m_server->serverPort();
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &FixtureHttpServer::accept);
}

FixtureHttpServer::~FixtureHttpServer()
{
    stop();
}

bool FixtureHttpServer::isListening() const
{
    return m_server->isListening();
}

QUrl FixtureHttpServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3")
                    .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"))
                    .arg(m_port)
                    .arg(path));
}

void FixtureHttpServer::route(const QString& path, Handler handler)
{
    // A later handler for the same path replaces the earlier one.
    m_routes.insert(path, std::move(handler));
}

void FixtureHttpServer::serve(const QString& path, const FixtureReply& reply)
{
    // The reply is copied into the handler, so every request to the path gets the same answer.
    route(path, [reply](const FixtureRequest&) { return reply; });
}

void FixtureHttpServer::stop()
{
    m_server->close();
    const auto sockets = m_buffers.keys();
    m_buffers.clear();
    for (QTcpSocket* socket : sockets) {
        // Disconnected first so the socket's own disconnected handler does not run for it again
        // while it is aborted.
        disconnect(socket, nullptr, this, nullptr);
        socket->abort();
        socket->deleteLater();
    }
}

void FixtureHttpServer::accept()
{
    // Takes every pending connection at once, since one signal may stand for several.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        m_buffers.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // Deleted later, because the socket is still in the middle of emitting.
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void FixtureHttpServer::readFrom(QTcpSocket* socket)
{
    // Ignores sockets that stop has already dropped.
    if (!m_buffers.contains(socket))
        return;
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;

    FixtureRequest request;
    // Split on '\n'; trimming each line removes the '\r'.
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    const QString target = QString::fromUtf8(requestLine.value(1));
    const qsizetype question = target.indexOf(QLatin1Char('?'));
    request.path = question < 0 ? target : target.left(question);
    request.query = question < 0 ? QString() : target.mid(question + 1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            request.headers.insert(
                line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    // A request without a Content-Length is taken to have no body.
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    const qsizetype bodyStart = headerEnd + 4;
    // With the headers ending at 100 and a length of 20, the body starts at 104, so the buffer
    // must hold at least 124 bytes.
    if (buffer.size() - bodyStart < length)
        return; // the rest of the body is still coming
    request.body = buffer.mid(bodyStart, length);
    buffer.clear();
    // Recorded before answering, so a stalled request still shows in requests().
    m_requests.append(request);
    answer(socket, request);
}

void FixtureHttpServer::answer(QTcpSocket* socket, const FixtureRequest& request)
{
    const auto route = m_routes.constFind(request.path);
    const FixtureReply reply = route != m_routes.constEnd()
        ? (*route)(request)
        : FixtureReply::text(QByteArrayLiteral("Not Found"), 404);
    switch (reply.behaviour) {
    case FixtureReply::Stall:
        // The connection stays open and unanswered until the peer or stop closes it.
        return;
    case FixtureReply::Close:
        socket->disconnectFromHost();
        return;
    case FixtureReply::Answer:
    case FixtureReply::Cut:
    case FixtureReply::Reset:
        break;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' '
        + (reply.status < 400 ? "OK" : "Error") + "\r\n";
    head += "Content-Type: " + reply.contentType + "\r\n" + reply.headers;
    const bool cut = reply.behaviour != FixtureReply::Answer;
    QByteArray body;
    // A plain 10-byte body is cut after 5 bytes.
    qsizetype cutAt = reply.body.size() / 2; // where a cut body stops
    if (reply.chunkSize > 0) {
        head += "Transfer-Encoding: chunked\r\n";
        const qsizetype middle = cutAt;
        for (qsizetype at = 0; at < reply.body.size(); at += reply.chunkSize) {
            const QByteArray chunk = reply.body.mid(at, reply.chunkSize);
            body += QByteArray::number(chunk.size(), 16) + "\r\n";
            if (middle >= at && middle < at + chunk.size())
                cutAt = body.size() + qMax<qsizetype>(1, (middle - at)); // inside this chunk's data
            body += chunk + "\r\n";
        }
        body += "0\r\n\r\n";
    } else {
        if (!reply.toEnd)
            head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        body = reply.body;
    }
    if (reply.saysClose)
        head += "Connection: close\r\n";
    head += "\r\n";
    // The head always goes whole; only the body is cut.
    socket->write(head + (cut ? body.left(cutAt) : body));
    if (reply.behaviour == FixtureReply::Reset)
        resetOnceTaken(socket);
    else if (cut || !reply.keepsOpen)
        socket->disconnectFromHost();
}

void FixtureHttpServer::resetOnceTaken(QTcpSocket* socket)
{
    // Qt's buffer is pushed to the kernel. SIOCOUTQ then reports the bytes the peer has not yet
    // acknowledged, and the check is retried every millisecond until none are left.
    socket->flush();
    int unacknowledged = 0;
    const int descriptor = int(socket->socketDescriptor());
    if (socket->bytesToWrite() > 0 || descriptor < 0
        || ::ioctl(descriptor, SIOCOUTQ, &unacknowledged) != 0 || unacknowledged > 0) {
        QTimer::singleShot(1, this, [this, socket = QPointer<QTcpSocket>(socket)] {
            // The retries end once the socket is gone or is no longer live.
            if (socket && m_buffers.contains(socket))
                resetOnceTaken(socket);
        });
        return;
    }
    // Closed with a zero linger time, a connection ends with a reset instead of its end.
    const ::linger reset { 1, 0 };
    ::setsockopt(descriptor, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    socket->abort();
}
