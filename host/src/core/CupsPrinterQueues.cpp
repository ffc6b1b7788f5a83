/*
 * Lists printers and sends raw receipts by running lpstat and lp as child processes, blocking the
 * calling thread meanwhile. Both go through run, whose outcome has finished set only after a
 * normal exit, so callers test that before the exit code. sendRaw asks for the list first and fits
 * both commands into one time limit.
 */
#include "core/CupsPrinterQueues.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QProcess>

namespace {

struct ProcessOutcome {
    bool finished = false;
    int exitCode = -1;
    QString output;
    QString error;
};

// The limit applies to the start and to the finish separately, so one call can take nearly twice
// as long, plus up to a second after a kill.
ProcessOutcome run(const QString &program, const QStringList &arguments, const QByteArray &input, int timeoutMs)
{
    QProcess process;
    process.start(program, arguments);
    ProcessOutcome outcome;
    if (!process.waitForStarted(timeoutMs)) {
        outcome.error = QStringLiteral("%1 could not be started: %2").arg(program, process.errorString());
        return outcome;
    }
    if (!input.isEmpty())
        process.write(input);
    // lp reads the receipt from standard input until it ends; without this it would wait for more
    // until the time limit.
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        outcome.error = QStringLiteral("%1 did not finish within %2 s").arg(program).arg(timeoutMs / 1000.0);
        return outcome;
    }
    outcome.finished = process.exitStatus() == QProcess::NormalExit;
    outcome.exitCode = process.exitCode();
    outcome.output = QString::fromLocal8Bit(process.readAllStandardOutput());
    outcome.error = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    return outcome;
}

QStringList queueNames(const QString &listing)
{
    QStringList names;
    for (const QString &line : listing.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Keeps the text before the first space, so "Bar ready" gives Bar.
        const QString name = line.section(QLatin1Char(' '), 0, 0).trimmed();
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

} // namespace

std::unique_ptr<PrinterQueues> PrinterQueues::ofThisSystem()
{
    return std::make_unique<CupsPrinterQueues>();
}

ServiceResult CupsPrinterQueues::names(int timeoutMs) const
{
    const ProcessOutcome listed = run(QStringLiteral("lpstat"), {QStringLiteral("-e")}, {}, timeoutMs);
    if (!listed.finished)
        return ServiceResult::failure(listed.error.isEmpty() ? QStringLiteral("The printer list could not be read.") : listed.error);
    // With no queue at all lpstat answers an error; that is an empty list, not a failure.
    return ServiceResult::success(QJsonArray::fromStringList(listed.exitCode == 0 ? queueNames(listed.output) : QStringList()));
}

ServiceResult CupsPrinterQueues::sendRaw(const QString &queue, const QByteArray &bytes, int timeoutMs) const
{
    QElapsedTimer clock;
    clock.start();
    const ServiceResult installed = names(timeoutMs);
    if (!installed.ok)
        return installed;
    if (!installed.value.toArray().contains(queue))
        return ServiceResult::failure(QStringLiteral("The printer \"%1\" is not installed on this computer.").arg(queue));

    // Of 5000 ms, a listing that took 1200 leaves 3800 for lp. After 4800 it still gets 500 rather
    // than 200, so the total can slightly exceed the limit.
    const int left = std::max(500, timeoutMs - static_cast<int>(clock.elapsed()));
    // The raw option makes CUPS pass the bytes on unfiltered, which printer control codes need.
    const ProcessOutcome sent = run(QStringLiteral("lp"),
                                    {QStringLiteral("-d"), queue, QStringLiteral("-o"), QStringLiteral("raw"),
                                     QStringLiteral("-t"), QStringLiteral("Tavorin receipt")},
                                    bytes, left);
    if (!sent.finished)
        return ServiceResult::failure(sent.error.isEmpty() ? QStringLiteral("The printer \"%1\" did not take the receipt.").arg(queue) : sent.error);
    if (sent.exitCode != 0)
        return ServiceResult::failure(QStringLiteral("The printer \"%1\" did not take the receipt: %2").arg(queue, sent.error));
    // Success means that lp handed over the job, not that the paper has come out.
    return ServiceResult::success();
}
