/*
 * Serves the app's HTTP requests on the event loop of the thread that made the object. Each new
 * socket is handed to read(), which gathers its bytes until one request is complete, stores that
 * in `requests` and takes the front entry of `replies`. A test therefore fills `replies` before
 * the app sends, and looks at `requests` afterwards.
 */
#pragma once

// The publishing service on 127.0.0.1, over real HTTP/1.1: reads each request's line, headers
// and Content-Length body, records it and answers with the next scripted reply.

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>

struct RecordedRequest {
    QByteArray method;
    QByteArray target; // path and query, e.g. "/api/?method=create"
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
};

struct ScriptedReply {
    int status = 200;
    QByteArray body = "{}";
    bool silent = false; // never answers
};

class PublishingServiceStandIn {
public:
    PublishingServiceStandIn() {
        // Port 0 lets the system pick a free port; apiPath() reads the chosen one back.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    // The service's API base address.
    QString apiPath() const { return QStringLiteral("http://127.0.0.1:%1/api/").arg(m_server.serverPort()); }

    // Taken in order; once they run out, every request gets 200 with "{}".
    QList<ScriptedReply> replies;
    QList<RecordedRequest> requests;

private:
    void read(QTcpSocket *socket) {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        // readyRead may bring only part of a request, so the bytes wait in m_buffers until the
        // blank line has come.
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        RecordedRequest request;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        for (qsizetype at = 1; at < lines.size(); ++at) {
            const qsizetype colon = lines[at].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[at].left(colon).trimmed().toLower(), lines[at].mid(colon + 1).trimmed());
        }
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        // With the headers ending at 50 and a length of 10, 64 bytes must be there: 50, the 4 of
        // the blank line, and 10.
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        // `buffer` refers into the hash, so the body has to be copied out before this.
        m_buffers.remove(socket);
        requests.append(request);

        const ScriptedReply reply = replies.isEmpty() ? ScriptedReply{} : replies.takeFirst();
        // The request is already recorded and its reply used up; the socket stays open and the
        // client goes on waiting.
        if (reply.silent)
            return;
        socket->write("HTTP/1.1 " + QByteArray::number(reply.status) + " Scripted\r\nContent-Type: application/json\r\n"
                      "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};
