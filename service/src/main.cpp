// tavorin-service: arguments, database, seed, routes, listen.
#include "app/Clock.h"
#include "app/CommandLine.h"
#include "app/Logger.h"
#include "app/Service.h"
#include "app/Settings.h"
#include "seed/Seeds.h"

#include <csignal>
#include <iostream>
#include <pthread.h>
#include <thread>

// Exits with 2 when the arguments or settings are invalid, 1 when startup or serving fails, and 0
// after an orderly stop.
int main(int argc, char** argv)
{
    Logger logger(std::cerr);
    CommandLine line;
    Settings settings;
    try {
        line = CommandLine::parse(argc, argv);
        settings = Settings::fromEnvironment();
    } catch (const std::invalid_argument& error) {
        std::cerr << error.what() << '\n' << CommandLine::usage() << '\n';
        return 2;
    }

    // Signals are taken by one waiting thread, so stopping the server
    // happens outside a signal handler.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Must come before any thread is started, since threads inherit the mask. A thread with these
    // signals unblocked could receive one and end the whole process by the default action, and
    // `sigwait` needs them blocked.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    SystemClock clock;
    try {
        Service service(settings, line.databasePath, clock, logger);
        // Seeding comes before binding, so no client can connect while the data is still being
        // written.
        if (!line.seed.empty()) {
            const bool applied = Seeds::apply(line.seed, service.database(), service.passwordHasher(), settings, clock);
            logger.info(applied ? "seeded " + line.seed + " data" : line.seed + " data already present");
        }
        const int port = service.bind(line.host, line.port);
        if (port < 0) {
            logger.error("cannot listen on " + line.host + ":" + std::to_string(line.port));
            return 1;
        }
        std::thread signalWaiter([&service, stopSignals] {
            int received = 0;
            sigwait(&stopSignals, &received);
            service.stop();
        });
        // Prints the port actually bound, which differs from the one asked for when that was 0.
        // `endl` flushes, so a process reading this through a pipe sees the line at once.
        std::cout << "listening on http://" << line.host << ":" << port << std::endl;
        service.run();
        // A stop that did not come from a signal still has to release the waiter.
        pthread_kill(signalWaiter.native_handle(), SIGTERM);
        // The waiter uses `service`, so it must end before that is destroyed; destroying a thread
        // that was not joined would also terminate the process.
        signalWaiter.join();
        logger.info("stopped; transactions run again after a clash with another: "
            + std::to_string(service.database().retriedTransactions()));
    } catch (const std::exception& error) {
        logger.error(error.what());
        return 1;
    }
    return 0;
}
