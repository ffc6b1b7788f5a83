/*
 * Checks that RawPrinterService gives up on a network printer in time, passes queue jobs on
 * unchanged and refuses bad ones. Local sockets play the failing printers and a recording class
 * replaces the system's queues, so no real printer is needed.
 */
#include "FakeNetworkPrinter.h"
#include "core/RawPrinterService.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

class QueuesThatRecord : public PrinterQueues {
public:
    ServiceResult names(int) const override { return ServiceResult::success(QJsonArray{QStringLiteral("Counter-1")}); }
    ServiceResult sendRaw(const QString &queue, const QByteArray &bytes, int) const override
    {
        *last = queue.toUtf8() + ':' + bytes;
        return ServiceResult::success();
    }
    // Shared, because the service takes ownership of the queues and the test still has to read the
    // record. Being a pointer, it also lets the const sendRaw() write to what it points at.
    std::shared_ptr<QByteArray> last = std::make_shared<QByteArray>();
};

TEST(RawPrinterServiceTest, AnUnreachablePrinterAnswersAClearErrorWithinTheTimeLimit)
{
    quint16 closedPort = 0;
    {
        // Borrows a free port from the system; the server closes at the end of the block, so
        // connections to that port are then refused.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        closedPort = probe.serverPort();
    }
    // A printer that accepts the connection but stops reading, as one out of paper does.
    QTcpServer stalled;
    stalled.listen(QHostAddress::LocalHost);
    const QString setting = QStringLiteral(R"([{"host":"127.0.0.1","port":%1},{"host":"127.0.0.1","port":%2}])").arg(closedPort).arg(stalled.serverPort());
    // The limit is 500 milliseconds, short enough to keep the test quick.
    const RawPrinterService service(std::make_unique<QueuesThatRecord>(), 500);

    const ServiceResult refused = service.send(networkJob(QStringLiteral("127.0.0.1"), closedPort), setting);
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.error.contains(QStringLiteral("cannot be reached"))) << refused.error.toStdString();

    // One byte below the size limit, so the job is not refused for its size, yet it is far more
    // than the printer's side takes in without reading.
    const QByteArray huge(RawPrinterService::maximumJobBytes - 1, 'x');
    QElapsedTimer clock;
    clock.start();
    const ServiceResult stopped = service.send({{QStringLiteral("host"), QStringLiteral("127.0.0.1")},
                                                {QStringLiteral("port"), stalled.serverPort()},
                                                {QStringLiteral("bytes"), QString::fromLatin1(huge.toBase64())}}, setting);
    EXPECT_FALSE(stopped.ok);
    EXPECT_TRUE(stopped.error.contains(QStringLiteral("stopped taking the receipt"))) << stopped.error.toStdString();
    // Half a second to give up, and room for a loaded machine to read the job.
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST(RawPrinterServiceTest, HandsQueueJobsToTheSystemAndRefusesBadJobs)
{
    auto queues = std::make_unique<QueuesThatRecord>();
    // Copied before the queues are moved into the service, as `queues` is empty after that.
    const auto last = queues->last;
    const RawPrinterService service(std::move(queues));

    const ServiceResult sent = service.send({{QStringLiteral("queue"), QStringLiteral("Counter-1")}, {QStringLiteral("bytes"), QString::fromLatin1(rawReceipt.toBase64())}}, {});
    ASSERT_TRUE(sent.ok) << sent.error.toStdString();
    EXPECT_EQ(*last, QByteArray("Counter-1:") + rawReceipt);

    // In turn: bytes that are not base64, no bytes at all, and an empty queue name.
    for (const QJsonObject &bad : {QJsonObject{{QStringLiteral("queue"), QStringLiteral("Counter-1")}, {QStringLiteral("bytes"), QStringLiteral("not base64!")}},
                                   QJsonObject{{QStringLiteral("queue"), QStringLiteral("Counter-1")}, {QStringLiteral("bytes"), QString()}},
                                   QJsonObject{{QStringLiteral("queue"), QString()}, {QStringLiteral("bytes"), QString::fromLatin1(rawReceipt.toBase64())}}}) {
        EXPECT_FALSE(service.send(bad, {}).ok);
    }
    // Only the first entry counts. An empty host, port 0, a fractional port and an entry that is
    // not an object are dropped one by one, without losing the rest of the list.
    EXPECT_EQ(RawPrinterService::networkPrintersFrom(QStringLiteral(R"([{"host":"10.0.0.9","port":9100},{"host":"","port":9100},{"host":"x","port":0},{"host":"y","port":9100.5},"z"])")).size(), 1);
}

} // namespace
