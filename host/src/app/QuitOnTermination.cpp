/*
 * Turns a termination signal into a normal quit: the handler writes one byte to one end of a
 * socket pair, and a notifier on the other end reads it in the event loop, where calling Qt is
 * permitted.
 */
#include "app/QuitOnTermination.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int s_signalSocket[2] = { -1, -1 };

void onTerminationSignal(int)
{
    const char byte = 1;
    // Only async-signal-safe calls here; a full socket means a quit is already on its way.
    [[maybe_unused]] const ssize_t written = ::write(s_signalSocket[0], &byte, 1);
}

} // namespace
#endif

QuitOnTermination::QuitOnTermination(QObject *parent)
    : QObject(parent)
{
#ifdef Q_OS_UNIX
    // The handlers are installed last; if the pair can't be made, none is, and the signals keep
    // their previous effect.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, s_signalSocket) != 0)
        return;
    m_notifier = new QSocketNotifier(s_signalSocket[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(s_signalSocket[1], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : { SIGTERM, SIGINT, SIGHUP })
        ::sigaction(signalNumber, &action, nullptr);
#endif
}
