#pragma once

// A head office for tests and benchmarks: a QTcpServer on 127.0.0.1 that collects the 1480-byte
// records it is sent and answers each with an acknowledgement of type 201, written whole and
// joined with the others, byte by byte, or not at all.

#include "sales/uploadrecord.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>

#include <functional>

class TestHeadOffice
{
public:
    enum class Answer
    {
        Joined,   // the acknowledgements of what arrived in one write
        ByteWise, // each byte of each acknowledgement in a write of its own
        Silent,   // none
    };

    explicit TestHeadOffice(Answer answer = Answer::Joined) : m_answer(answer)
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *client = m_server.nextPendingConnection()) {
                ++connections;
                m_client = client;
                QObject::connect(client, &QIODevice::readyRead, client,
                                 [this, client] { receive(client); });
            }
        });
    }

    bool listening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }
    QString portText() const { return QString::number(port()); }

    // Closes the connection of the last client, as a head office that goes away.
    void dropClient()
    {
        if (m_client)
            m_client->abort();
    }

    // Writes `bytes` to the client and waits until they have left this side.
    bool send(const QByteArray &bytes)
    {
        if (!m_client || m_client->write(bytes) != bytes.size())
            return false;
        while (m_client->bytesToWrite() > 0) {
            if (!m_client->waitForBytesWritten(5000))
                return false;
        }
        return true;
    }

    // Sends `total` acknowledgements of type 201 to the client, cycling through `guids`, as fast
    // as the client takes them; at most a few writes are held in this side's buffer at a time,
    // so what the process holds is the client's.
    void flood(const QStringList &guids, int total)
    {
        QTcpSocket *client = m_client;
        if (!client || guids.isEmpty())
            return;
        m_flooded = 0;
        const auto more = [this, client, guids, total] {
            constexpr qint64 kAhead = qint64(128) * 1024;
            while (m_flooded < total && client->bytesToWrite() < kAhead) {
                QByteArray chunk;
                for (int i = 0; i < 64 && m_flooded < total; ++i, ++m_flooded)
                    chunk +=
                        UploadAck::encode(UploadAck::kReceived, guids.at(m_flooded % guids.size()));
                client->write(chunk);
            }
        };
        QObject::connect(client, &QIODevice::bytesWritten, client, more);
        more();
    }
    int flooded() const { return m_flooded; }

    // The GuidSign field of a record, for answers.
    static QString guidOf(const QByteArray &record)
    {
        const int length = quint8(record[968]);
        return QString::fromLatin1(record.mid(969, length));
    }

    QList<QByteArray> records;
    int connections = 0;
    // What is answered for a record; by default type 201 with its GuidSign.
    std::function<QByteArray(const QByteArray &record)> answerFor = [](const QByteArray &record) {
        return UploadAck::encode(UploadAck::kReceived, guidOf(record));
    };

private:
    void receive(QTcpSocket *client)
    {
        m_buffer += client->readAll();
        QByteArray answers;
        while (m_buffer.size() >= SaleUploadRecord::kSize) {
            const QByteArray record = m_buffer.left(SaleUploadRecord::kSize);
            m_buffer.remove(0, SaleUploadRecord::kSize);
            records.append(record);
            answers += answerFor(record);
        }
        if (answers.isEmpty() || m_answer == Answer::Silent)
            return;
        if (m_answer == Answer::Joined) {
            client->write(answers);
            client->flush();
            return;
        }
        QPointer<QTcpSocket> alive(client);
        for (const char byte : std::as_const(answers)) {
            if (!alive)
                return;
            alive->write(&byte, 1);
            alive->flush();
            // The client gets a turn to read each byte on its own.
            QCoreApplication::processEvents();
        }
    }

    Answer m_answer;
    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    QByteArray m_buffer;
    int m_flooded = 0;
};
